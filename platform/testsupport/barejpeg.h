// A JPEG written straight with libjpeg, without our facade: what a test compares the facade
// against, or feeds it as a file made by another program; the benchmarks' floor for encoding.
// Nothing outside tests/ and bench/ includes this.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

extern "C" {
#include <jpeglib.h>
}

namespace vesk::testsupport {

// Encodes w x h pixels of the given components and colour space at quality; row(y) gives the
// bytes of row y.
inline std::string BareJpegEncode(int w, int h, int components, J_COLOR_SPACE space, int quality,
                                  const std::function<const uint8_t*(int y)>& row) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {const_cast<uint8_t*>(row(static_cast<int>(info.next_scanline)))};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

}  // namespace vesk::testsupport
