# Where the windows stand, by their outer rectangle, under openbox and on a bare X server
# (tests/e2e/placement.py).
find_program(VESK_XVFB Xvfb)
find_program(VESK_XDOTOOL xdotool)
find_program(VESK_IMPORT import)
find_program(VESK_XWININFO xwininfo)
find_program(VESK_XPROP xprop)
find_program(VESK_OPENBOX openbox)
find_package(Python3 COMPONENTS Interpreter)
if(TARGET veskadv AND TARGET veskconf AND VESK_XVFB AND VESK_XDOTOOL AND VESK_IMPORT AND VESK_XWININFO
   AND VESK_XPROP AND Python3_Interpreter_FOUND)
    set(VESK_PLACEMENT_RUNS bare)
    if(VESK_OPENBOX)
        list(APPEND VESK_PLACEMENT_RUNS openbox)
    endif()
    foreach(run ${VESK_PLACEMENT_RUNS})
        set(flags)
        if(run STREQUAL "openbox")
            set(flags --wm)
        endif()
        add_test(NAME e2e.placement.${run}
                 COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/placement.py
                         --veskadv $<TARGET_FILE:veskadv> --veskconf $<TARGET_FILE:veskconf>
                         --out ${CMAKE_BINARY_DIR}/e2e-screenshots ${flags})
        set_tests_properties(e2e.placement.${run} PROPERTIES TIMEOUT 300 LABELS e2e SKIP_RETURN_CODE 77)
    endforeach()
endif()
