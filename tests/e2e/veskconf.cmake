# veskconf under Xvfb: the dialog's window, a screenshot, OK writes the settings (tests/e2e/veskconf.py).
find_program(VESK_XVFB Xvfb)
find_program(VESK_XDOTOOL xdotool)
find_program(VESK_IMPORT import)
find_program(VESK_XWININFO xwininfo)
find_package(Python3 COMPONENTS Interpreter)
if(TARGET veskconf AND VESK_XVFB AND VESK_XDOTOOL AND VESK_IMPORT AND VESK_XWININFO AND Python3_Interpreter_FOUND)
    add_test(NAME e2e.veskconf
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/veskconf.py
                     --veskconf $<TARGET_FILE:veskconf> --out ${CMAKE_BINARY_DIR}/e2e-screenshots)
    set_tests_properties(e2e.veskconf PROPERTIES TIMEOUT 180 LABELS e2e SKIP_RETURN_CODE 77)
endif()
