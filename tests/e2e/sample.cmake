# The real engine window on the sample game, under its own Xvfb (tests/e2e/sample_game.py).
find_program(VESK_XVFB Xvfb)
find_program(VESK_XDOTOOL xdotool)
find_program(VESK_IMPORT import)
find_program(VESK_XWININFO xwininfo)
find_package(Python3 COMPONENTS Interpreter)

# The committed game is what its generator makes, and every picture its scenario names is there.
if(Python3_Interpreter_FOUND)
    add_test(NAME e2e.sample.content
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/sample_content.py
                     --game ${CMAKE_SOURCE_DIR}/games/sample)
    set_tests_properties(e2e.sample.content PROPERTIES TIMEOUT 300 LABELS e2e)
endif()

if(TARGET veskadv AND VESK_XVFB AND VESK_XDOTOOL AND VESK_IMPORT AND VESK_XWININFO AND Python3_Interpreter_FOUND)
    # Closes a window as a window manager's close button does; a bare X server has no such button.
    add_executable(e2e_closewindow ${CMAKE_CURRENT_LIST_DIR}/closewindow.cpp)
    target_link_libraries(e2e_closewindow PRIVATE PkgConfig::XCB)

    # A plain coloured window in place of a desktop, under the title window.
    add_executable(e2e_colourwindow ${CMAKE_CURRENT_LIST_DIR}/colourwindow.cpp)
    target_link_libraries(e2e_colourwindow PRIVATE PkgConfig::XCB)

    set(VESK_E2E_ARGS
        --veskadv $<TARGET_FILE:veskadv>
        --game ${CMAKE_SOURCE_DIR}/games/sample
        --out ${CMAKE_BINARY_DIR}/e2e-screenshots
        --closer $<TARGET_FILE:e2e_closewindow>
        --painter $<TARGET_FILE:e2e_colourwindow>)
    # Packs the sample's pictures into a data archive with the builder's writer, for the archive run.
    if(TARGET veskpack_lib)
        add_executable(e2e_packarchive ${CMAKE_CURRENT_LIST_DIR}/packarchive.cpp)
        target_link_libraries(e2e_packarchive PRIVATE veskpack_lib)
        list(APPEND VESK_E2E_ARGS --packer $<TARGET_FILE:e2e_packarchive>)
    endif()
    find_program(VESK_OPENBOX openbox)
    set(VESK_E2E_RUNS startup sigterm play archive keys quit saveload fullscreen smallscreen commandline)
    if(VESK_OPENBOX)
        list(APPEND VESK_E2E_RUNS wm wmsaveload title)
    endif()
    foreach(run ${VESK_E2E_RUNS})
        add_test(NAME e2e.sample.${run}
                 COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/sample_game.py --run ${run} ${VESK_E2E_ARGS})
        set_tests_properties(e2e.sample.${run} PROPERTIES
            TIMEOUT 600 LABELS e2e SKIP_RETURN_CODE 77)
    endforeach()
else()
    message(STATUS "e2e tests of the sample game left out: Xvfb, xdotool, ImageMagick or xwininfo missing")
endif()
