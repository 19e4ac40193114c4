# Music and a movie in the real engine under Xvfb (tests/e2e/media.py).
find_program(VESK_XVFB Xvfb)
find_program(VESK_XDOTOOL xdotool)
find_program(VESK_IMPORT import)
find_program(VESK_XWININFO xwininfo)
find_package(Python3 COMPONENTS Interpreter)
if(TARGET veskadv AND TARGET sample_make_movie AND VESK_XVFB AND VESK_XDOTOOL AND VESK_IMPORT AND VESK_XWININFO
   AND Python3_Interpreter_FOUND)
    add_test(NAME e2e.media
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/media.py
                     --veskadv $<TARGET_FILE:veskadv> --game ${CMAKE_SOURCE_DIR}/games/sample
                     --out ${CMAKE_BINARY_DIR}/e2e-screenshots --movie-maker $<TARGET_FILE:sample_make_movie>)
    set_tests_properties(e2e.media PROPERTIES TIMEOUT 300 LABELS e2e SKIP_RETURN_CODE 77)
endif()
