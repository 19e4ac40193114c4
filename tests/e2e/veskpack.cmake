# veskpack under Xvfb: the window, a screenshot, the end command writes list, archive and settings
# (tests/e2e/veskpack.py).
find_program(VESK_XVFB Xvfb)
find_program(VESK_XDOTOOL xdotool)
find_program(VESK_IMPORT import)
find_program(VESK_XWININFO xwininfo)
find_package(Python3 COMPONENTS Interpreter)
if(TARGET veskpack AND VESK_XVFB AND VESK_XDOTOOL AND VESK_IMPORT AND VESK_XWININFO AND Python3_Interpreter_FOUND)
    add_test(NAME e2e.veskpack
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/veskpack.py
                     --veskpack $<TARGET_FILE:veskpack> --out ${CMAKE_BINARY_DIR}/e2e-screenshots)
    set_tests_properties(e2e.veskpack PROPERTIES TIMEOUT 180 LABELS e2e SKIP_RETURN_CODE 77)
endif()
