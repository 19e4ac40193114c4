# A held shortcut key opens its window once, on a busy engine, under openbox and on a bare X
# server (tests/e2e/heldkey.py). Its busy loops take the engine's two cores, which one such test
# at a time holds.
find_program(VESK_XVFB Xvfb)
find_program(VESK_XDOTOOL xdotool)
find_program(VESK_XWININFO xwininfo)
find_package(Python3 COMPONENTS Interpreter)
if(TARGET veskadv AND VESK_XVFB AND VESK_XDOTOOL AND VESK_XWININFO AND Python3_Interpreter_FOUND)
    vesk_e2e_bare_and_openbox(heldkey heldkey.py TIMEOUT 300
                              ARGS --veskadv $<TARGET_FILE:veskadv>
                              PROPERTIES PROCESSORS ${VESK_COMPUTE_SLOTS} RESOURCE_LOCK vesk_engine_cores)
endif()
