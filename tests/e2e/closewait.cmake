# Closing the engine window while a script step waits (tests/e2e/closewait.py).
find_program(VESK_XVFB Xvfb)
find_program(VESK_XDOTOOL xdotool)
find_program(VESK_IMPORT import)
find_program(VESK_XWININFO xwininfo)
find_package(Python3 COMPONENTS Interpreter)
if(TARGET veskadv AND VESK_XVFB AND VESK_XDOTOOL AND VESK_IMPORT AND VESK_XWININFO AND Python3_Interpreter_FOUND)
    # e2e_closewindow is made by sample.cmake.
    add_test(NAME e2e.closewait
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/closewait.py
                     --veskadv $<TARGET_FILE:veskadv> --game ${CMAKE_SOURCE_DIR}/games/sample
                     --out ${CMAKE_BINARY_DIR}/e2e-screenshots --closer $<TARGET_FILE:e2e_closewindow>)
    set_tests_properties(e2e.closewait PROPERTIES TIMEOUT 300 LABELS e2e SKIP_RETURN_CODE 77)
endif()
