# SIGTERM in the states of veskpack and veskconf (tests/e2e/toolquit.py).
find_program(VESK_XVFB Xvfb)
find_program(VESK_XDOTOOL xdotool)
find_package(Python3 COMPONENTS Interpreter)
if(TARGET veskpack AND TARGET veskconf AND VESK_XVFB AND VESK_XDOTOOL AND Python3_Interpreter_FOUND)
    add_test(NAME e2e.toolquit
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/toolquit.py
                     --veskpack $<TARGET_FILE:veskpack> --veskconf $<TARGET_FILE:veskconf>)
    set_tests_properties(e2e.toolquit PROPERTIES TIMEOUT 300 LABELS e2e)
endif()
