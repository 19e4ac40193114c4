# Music and movies in the real engine under Xvfb, bare and under openbox (tests/e2e/media.py).
find_program(VESK_XVFB Xvfb)
find_program(VESK_XDOTOOL xdotool)
find_program(VESK_IMPORT import)
find_program(VESK_XWININFO xwininfo)
find_program(VESK_OPENBOX openbox)
find_package(Python3 COMPONENTS Interpreter)
if(TARGET veskadv AND TARGET sample_make_movie AND VESK_XVFB AND VESK_XDOTOOL AND VESK_IMPORT AND VESK_XWININFO
   AND Python3_Interpreter_FOUND)
    set(media_runs none)
    if(VESK_OPENBOX)
        list(APPEND media_runs openbox)
    endif()
    foreach(wm ${media_runs})
        set(name e2e.media)
        if(NOT wm STREQUAL "none")
            set(name e2e.media.${wm})
        endif()
        add_test(NAME ${name}
                 COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/media.py
                         --veskadv $<TARGET_FILE:veskadv> --game ${CMAKE_SOURCE_DIR}/games/sample
                         --out ${CMAKE_BINARY_DIR}/e2e-screenshots --movie-maker $<TARGET_FILE:sample_make_movie>
                         --window-manager ${wm})
        set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS e2e SKIP_RETURN_CODE 77)
    endforeach()
endif()
