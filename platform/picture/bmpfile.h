// Windows bitmap files decoded straight into a bitmap's 24-bit rows: every depth (1, 4, 8, 16,
// 24, 32 bits), palettes, run-length data, bit fields, rows in either order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

class TBitmap;

namespace vesk::bmp {

// Enough leading bytes of a file to judge it by its header.
constexpr size_t kHeadBytes = 4096;

// Reads count bytes of the file from offset into dst; how many it read.
using Reader = std::function<size_t(uint64_t offset, uint8_t* dst, size_t count)>;

// How many bytes from its start the decoder reads of a file of fileSize bytes read through read:
// the header, and the pixel data as far as decoding goes (for run-length data found by following
// the runs); 0 when the header alone refuses the file.
uint64_t BytesToRead(const Reader& read, uint64_t fileSize);

// Rows of a file read straight into memory: leadBytes into lead, then count rows of rowBytes each,
// one after another in the file from offset, into rows[0] .. rows[count - 1]; how many bytes it
// read in all.
using RowsReader = std::function<size_t(uint64_t offset, uint8_t* lead, size_t leadBytes, uint8_t* const* rows,
                                        size_t rowBytes, size_t count)>;

enum class DirectRead { NotStoredAsRows, Done, Failed };
// A file whose pixels are stored as the bitmap's own rows (24 bits, uncompressed, all there) is
// read with one gather read straight into out's rows: Done. Failed (out empty) when the read came
// short; NotStoredAsRows, out unchanged, for every other file: decode those from their bytes.
DirectRead ReadStoredRows(const Reader& read, const RowsReader& readRows, uint64_t fileSize, TBitmap& out);

// Decodes the file into out, reusing its memory where the size allows, and tags out with the
// file's depth. False, out unchanged, when the bytes are no valid bitmap of sane size; false with
// out empty when a decode stop (vesk::gfx::DecodeStopped) came first.
bool Decode(const uint8_t* data, size_t size, TBitmap& out);

}  // namespace vesk::bmp
