// Windows bitmap files decoded straight into a bitmap's 24-bit rows: every depth (1, 4, 8, 16,
// 24, 32 bits), palettes, run-length data, bit fields, rows in either order.
#pragma once

#include <cstddef>
#include <cstdint>

class TBitmap;

namespace vesk::bmp {

// Enough leading bytes of a file to judge it by its header.
constexpr size_t kHeadBytes = 4096;

// How many bytes from its start the decoder reads of a file of fileSize bytes that begins with
// head (kHeadBytes of it, or all of a shorter file); 0 when the header alone refuses the file.
uint64_t BytesToRead(const uint8_t* head, size_t headSize, uint64_t fileSize);

// Decodes the file into out, reusing its memory where the size allows, and tags out with the
// file's depth. False, out unchanged, when the bytes are no valid bitmap of sane size.
bool Decode(const uint8_t* data, size_t size, TBitmap& out);

}  // namespace vesk::bmp
