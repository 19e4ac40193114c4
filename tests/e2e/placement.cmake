# Where the windows stand, by their outer rectangle, under openbox and on a bare X server
# (tests/e2e/placement.py).
find_program(VESK_XVFB Xvfb)
find_program(VESK_XDOTOOL xdotool)
find_program(VESK_IMPORT import)
find_program(VESK_XWININFO xwininfo)
find_program(VESK_XPROP xprop)
find_package(Python3 COMPONENTS Interpreter)
if(TARGET veskadv AND TARGET veskconf AND VESK_XVFB AND VESK_XDOTOOL AND VESK_IMPORT AND VESK_XWININFO
   AND VESK_XPROP AND Python3_Interpreter_FOUND)
    vesk_e2e_bare_and_openbox(placement placement.py TIMEOUT 300
                              ARGS --veskadv $<TARGET_FILE:veskadv> --veskconf $<TARGET_FILE:veskconf>
                                   --out ${CMAKE_BINARY_DIR}/e2e-screenshots)
endif()
