# A tiny run-length picture of a huge size, shown over and over, then SIGTERM (tests/e2e/hugeruns.py).
find_program(VESK_XVFB Xvfb)
find_program(VESK_XDOTOOL xdotool)
find_program(VESK_XWININFO xwininfo)
find_package(Python3 COMPONENTS Interpreter)
if(TARGET veskadv AND VESK_XVFB AND VESK_XDOTOOL AND VESK_XWININFO AND Python3_Interpreter_FOUND)
    add_test(NAME e2e.hugeruns
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/hugeruns.py
                     --veskadv $<TARGET_FILE:veskadv> --game ${CMAKE_SOURCE_DIR}/games/sample)
    set_tests_properties(e2e.hugeruns PROPERTIES TIMEOUT 300 LABELS e2e)
    if(VESK_ASAN)
        set_tests_properties(e2e.hugeruns PROPERTIES ENVIRONMENT VESK_SANITIZED=1)
    endif()
endif()
