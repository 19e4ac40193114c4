# `make run` leaves the source tree's sample game as it was (tests/e2e/makerun.py).
find_program(VESK_XVFB Xvfb)
find_program(VESK_XDOTOOL xdotool)
find_program(VESK_MAKE make)
find_package(Python3 COMPONENTS Interpreter)
if(TARGET veskadv AND VESK_XVFB AND VESK_XDOTOOL AND VESK_MAKE AND Python3_Interpreter_FOUND)
    # e2e_closewindow is made by sample.cmake.
    add_test(NAME e2e.makerun
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/makerun.py --source ${CMAKE_SOURCE_DIR}
                     --build ${CMAKE_BINARY_DIR} --closer $<TARGET_FILE:e2e_closewindow>)
    set_tests_properties(e2e.makerun PROPERTIES TIMEOUT 300 LABELS e2e)
endif()

# What `make run` and `make check` build (tests/e2e/maketargets.py); a dry run, nothing is built.
if(VESK_MAKE AND Python3_Interpreter_FOUND)
    add_test(NAME make.targets
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/maketargets.py --source ${CMAKE_SOURCE_DIR}
                     --build ${CMAKE_BINARY_DIR})
    set_tests_properties(make.targets PROPERTIES TIMEOUT 300)
endif()
