# Full screen and back, many times on a slow desktop, under openbox and on a bare X server
# (tests/e2e/screenswitch.py).
find_program(VESK_XVFB Xvfb)
find_program(VESK_XDOTOOL xdotool)
find_program(VESK_XWININFO xwininfo)
find_program(VESK_XPROP xprop)
find_program(VESK_OPENBOX openbox)
find_package(Python3 COMPONENTS Interpreter)
if(TARGET veskadv AND VESK_XVFB AND VESK_XDOTOOL AND VESK_XWININFO AND VESK_XPROP AND Python3_Interpreter_FOUND)
    set(VESK_SCREENSWITCH_RUNS bare)
    if(VESK_OPENBOX)
        list(APPEND VESK_SCREENSWITCH_RUNS openbox)
    endif()
    foreach(run ${VESK_SCREENSWITCH_RUNS})
        set(flags)
        if(run STREQUAL "openbox")
            set(flags --wm)
        endif()
        add_test(NAME e2e.screenswitch.${run}
                 COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/screenswitch.py
                         --veskadv $<TARGET_FILE:veskadv> ${flags})
        set_tests_properties(e2e.screenswitch.${run} PROPERTIES TIMEOUT 600 LABELS e2e SKIP_RETURN_CODE 77)
    endforeach()
endif()
