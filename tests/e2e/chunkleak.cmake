# The leak suppressions do not hide a leaked mixer chunk (tests/e2e/chunkleak.py); sanitizer build only.
find_package(Python3 COMPONENTS Interpreter)
if(VESK_ASAN AND Python3_Interpreter_FOUND)
    add_executable(e2e_chunkleak ${CMAKE_CURRENT_LIST_DIR}/chunkleak.cpp)
    target_link_libraries(e2e_chunkleak PRIVATE PkgConfig::SDL2MIXER)
    add_test(NAME e2e.chunkleak
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/chunkleak.py $<TARGET_FILE:e2e_chunkleak>)
    set_tests_properties(e2e.chunkleak PROPERTIES TIMEOUT 120 LABELS e2e)
endif()
