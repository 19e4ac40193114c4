# veskadv started from a terminal: no display, a dead display, Ctrl+C, control characters in a
# printed name, and no sound device (tests/e2e/terminal.py).
find_package(Python3 COMPONENTS Interpreter)
if(TARGET veskadv AND Python3_Interpreter_FOUND)
    foreach(run nodisplay deaddisplay sigint controlname nosound)
        add_test(NAME e2e.terminal.${run}
                 COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/terminal.py ${run} $<TARGET_FILE:veskadv>)
        set_tests_properties(e2e.terminal.${run} PROPERTIES TIMEOUT 120 LABELS e2e)
    endforeach()
endif()
