# The engine's scenario download from a server that never ends its reply (tests/e2e/httpbody.py).
find_program(VESK_XVFB Xvfb)
find_package(Python3 COMPONENTS Interpreter)
if(TARGET veskadv AND VESK_XVFB AND Python3_Interpreter_FOUND)
    foreach(mode endless trickle)
        add_test(NAME e2e.httpbody.${mode}
                 COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/httpbody.py ${mode}
                         --veskadv $<TARGET_FILE:veskadv> --game ${CMAKE_SOURCE_DIR}/games/sample
                         --out ${CMAKE_BINARY_DIR}/e2e-screenshots)
        set_tests_properties(e2e.httpbody.${mode} PROPERTIES TIMEOUT 300 LABELS e2e SKIP_RETURN_CODE 77)
        if(VESK_ASAN)
            set_tests_properties(e2e.httpbody.${mode} PROPERTIES ENVIRONMENT VESK_SANITIZED=1)
        endif()
    endforeach()
endif()
