# A held shortcut key opens its window once, on a busy engine, under openbox and on a bare X
# server (tests/e2e/heldkey.py). Its busy loops take the engine's two cores, which one such test
# at a time holds.
find_program(VESK_XVFB Xvfb)
find_program(VESK_XDOTOOL xdotool)
find_program(VESK_XWININFO xwininfo)
find_program(VESK_OPENBOX openbox)
find_package(Python3 COMPONENTS Interpreter)
if(TARGET veskadv AND VESK_XVFB AND VESK_XDOTOOL AND VESK_XWININFO AND Python3_Interpreter_FOUND)
    set(VESK_HELDKEY_RUNS bare)
    if(VESK_OPENBOX)
        list(APPEND VESK_HELDKEY_RUNS openbox)
    endif()
    foreach(run ${VESK_HELDKEY_RUNS})
        set(flags)
        if(run STREQUAL "openbox")
            set(flags --wm)
        endif()
        add_test(NAME e2e.heldkey.${run}
                 COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/heldkey.py
                         --veskadv $<TARGET_FILE:veskadv> ${flags})
        set_tests_properties(e2e.heldkey.${run} PROPERTIES TIMEOUT 300 LABELS e2e SKIP_RETURN_CODE 77
                             PROCESSORS ${VESK_COMPUTE_SLOTS} RESOURCE_LOCK vesk_engine_cores)
    endforeach()
endif()
