# SIGTERM in every state of the engine that blocks (tests/e2e/quitsignal.py).
find_program(VESK_XVFB Xvfb)
find_program(VESK_XDOTOOL xdotool)
find_program(VESK_XWININFO xwininfo)
find_package(Python3 COMPONENTS Interpreter)
if(TARGET veskadv AND TARGET sample_make_movie AND VESK_XVFB AND VESK_XDOTOOL AND VESK_XWININFO
   AND Python3_Interpreter_FOUND)
    add_test(NAME e2e.quitsignal
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/quitsignal.py
                     --veskadv $<TARGET_FILE:veskadv> --game ${CMAKE_SOURCE_DIR}/games/sample
                     --movie-maker $<TARGET_FILE:sample_make_movie>)
    set_tests_properties(e2e.quitsignal PROPERTIES TIMEOUT 600 LABELS e2e)
endif()
