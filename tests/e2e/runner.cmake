# The shared e2e runner's teardown and sanitizer-report scan (tests/e2e/runner_test.py).
find_program(VESK_XVFB Xvfb)
find_package(Python3 COMPONENTS Interpreter)
if(VESK_XVFB AND Python3_Interpreter_FOUND)
    add_test(NAME e2e.runner COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/runner_test.py)
    set_tests_properties(e2e.runner PROPERTIES TIMEOUT 120 LABELS e2e
        ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
endif()
