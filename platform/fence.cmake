# The platform line as a build rule: units of engine/, shared/, tools/ and platform/base (which
# sees no toolkit at all) reach the toolkits only through the facades of platform/. Their include
# path starts with a folder of stand-in headers, one for every header of Qt, SDL, libjpeg, xcb,
# FFmpeg and libcdio, of platform/qt and platform/testsupport and of the widget host
# platform/ui/host.h, each of which stops the compile with #error. The toolkits' own folders are
# still on the compiler's default path, so without these stand-ins <SDL2/SDL.h> would compile.
set(VESK_FENCE_DIR ${CMAKE_BINARY_DIR}/toolkit-fence)
set(VESK_FENCE_RULE "engine/, shared/, tools/ and platform/base reach Qt, SDL, libjpeg, xcb, FFmpeg and libcdio only through the facades of platform/")

# Writes the stand-in for include name rel (as it is written between the brackets).
function(vesk_fence_header rel)
    set(file ${VESK_FENCE_DIR}/${rel})
    if(NOT EXISTS ${file})
        file(WRITE ${file} "#error \"${rel}: ${VESK_FENCE_RULE}\"\n")
    endif()
endfunction()

# Stand-ins for every header under root/folder, named as folder/...
function(vesk_fence_folder root folder)
    file(GLOB_RECURSE headers LIST_DIRECTORIES false RELATIVE ${root} ${root}/${folder}/*)
    foreach(h ${headers})
        vesk_fence_header(${h})
    endforeach()
endfunction()

# The folders a toolkit header sits in on the compiler's default path, each found by one header.
set(VESK_FENCED_FOLDERS
    "SDL2 SDL2/SDL.h" "xcb xcb/xcb.h" "cdio cdio/cdio.h" "qt6 qt6/QtCore/QtCore"
    "libavformat libavformat/avformat.h" "libavcodec libavcodec/avcodec.h" "libavutil libavutil/avutil.h"
    "libavdevice libavdevice/avdevice.h" "libavfilter libavfilter/avfilter.h"
    "libswscale libswscale/swscale.h" "libswresample libswresample/swresample.h")
foreach(pair ${VESK_FENCED_FOLDERS})
    separate_arguments(pair)
    list(GET pair 0 folder)
    list(GET pair 1 probe)
    string(MAKE_C_IDENTIFIER "VESK_FENCE_ROOT_${folder}" var)
    find_path(${var} ${probe})
    if(${var})
        vesk_fence_folder(${${var}} ${folder})
    endif()
endforeach()
foreach(h jpeglib.h jerror.h jmorecfg.h jconfig.h jpegint.h)
    vesk_fence_header(${h})
endforeach()
# platform's own toolkit-facing headers, reachable through the source root on the include path.
vesk_fence_folder(${CMAKE_SOURCE_DIR} platform/qt)
vesk_fence_folder(${CMAKE_SOURCE_DIR} platform/testsupport)
vesk_fence_header(platform/ui/host.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/qt
             ${CMAKE_SOURCE_DIR}/platform/testsupport)

# Puts the stand-ins first on the include path of each target; PRIVATE, so the tests and platform/
# that link these targets keep their own path.
function(vesk_outside_platform)
    foreach(t ${ARGN})
        if(TARGET ${t})
            target_include_directories(${t} BEFORE PRIVATE ${VESK_FENCE_DIR})
        endif()
    endforeach()
endfunction()
