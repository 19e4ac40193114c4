# Dialog borders under openbox: close box only, no resizing (tests/e2e/dialogborder.py).
find_program(VESK_XVFB Xvfb)
find_program(VESK_XDOTOOL xdotool)
find_program(VESK_XPROP xprop)
find_program(VESK_OPENBOX openbox)
find_package(Python3 COMPONENTS Interpreter)
if(TARGET veskconf AND TARGET veskadv AND VESK_XVFB AND VESK_XDOTOOL AND VESK_XPROP AND VESK_OPENBOX
   AND Python3_Interpreter_FOUND)
    add_test(NAME e2e.dialogborder
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/dialogborder.py
                     --veskconf $<TARGET_FILE:veskconf> --veskadv $<TARGET_FILE:veskadv>
                     --game ${CMAKE_SOURCE_DIR}/games/sample)
    set_tests_properties(e2e.dialogborder PROPERTIES TIMEOUT 300 LABELS e2e)
endif()
