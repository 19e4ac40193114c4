# Full screen and back, many times on a slow desktop, under openbox and on a bare X server
# (tests/e2e/screenswitch.py).
find_program(VESK_XVFB Xvfb)
find_program(VESK_XDOTOOL xdotool)
find_program(VESK_XWININFO xwininfo)
find_program(VESK_XPROP xprop)
find_package(Python3 COMPONENTS Interpreter)
if(TARGET veskadv AND VESK_XVFB AND VESK_XDOTOOL AND VESK_XWININFO AND VESK_XPROP AND Python3_Interpreter_FOUND)
    vesk_e2e_bare_and_openbox(screenswitch screenswitch.py TIMEOUT 600 ARGS --veskadv $<TARGET_FILE:veskadv>)
endif()
