# veskadv started from a terminal: no display, a dead display, and Ctrl+C (tests/e2e/terminal.sh).
if(TARGET veskadv)
    foreach(run nodisplay deaddisplay sigint)
        add_test(NAME e2e.terminal.${run}
                 COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/terminal.sh ${run} $<TARGET_FILE:veskadv>)
        set_tests_properties(e2e.terminal.${run} PROPERTIES TIMEOUT 120 LABELS e2e)
    endforeach()
endif()
