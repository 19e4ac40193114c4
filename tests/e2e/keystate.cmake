# Live key state read from the X server (tests/e2e/keystate.py).
find_program(VESK_XVFB Xvfb)
find_program(VESK_XDOTOOL xdotool)
find_package(Python3 COMPONENTS Interpreter)
if(VESK_XVFB AND VESK_XDOTOOL AND Python3_Interpreter_FOUND)
    add_executable(e2e_keystate ${CMAKE_CURRENT_LIST_DIR}/keystate.cpp)
    target_link_libraries(e2e_keystate PRIVATE vesk_platform_testsupport)
    add_test(NAME e2e.keystate
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/keystate.py $<TARGET_FILE:e2e_keystate>)
    set_tests_properties(e2e.keystate PROPERTIES TIMEOUT 120 LABELS e2e)
endif()
