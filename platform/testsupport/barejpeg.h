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

// Decodes a sound JPEG into rows of red, green, blue (w x h x 3 bytes), with libjpeg's own error
// handling (a damaged file ends the program).
inline std::string BareJpegDecodeRgb(const std::string& bytes, int& w, int& h) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    w = static_cast<int>(info.output_width);
    h = static_cast<int>(info.output_height);
    std::string rows(static_cast<size_t>(w) * h * 3, '\0');
    while (info.output_scanline < info.output_height) {
        JSAMPROW row[1] = {reinterpret_cast<JSAMPLE*>(&rows[static_cast<size_t>(info.output_scanline) * w * 3])};
        jpeg_read_scanlines(&info, row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return rows;
}

}  // namespace vesk::testsupport
