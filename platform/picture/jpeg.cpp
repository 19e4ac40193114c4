#include "platform/picture/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/base/sjis.h"
#include "platform/base/engineerror.h"

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

namespace {

// libjpeg's default error manager calls exit(); ours jumps back with the message number.
struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
};

void OnJpegError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    longjmp(manager->jump, 1);
}

// Warnings are not shown. But picture data that ends (at the file's end or its closing marker)
// before the picture is complete is damage: libjpeg would make the rest up as grey, and a short
// file that claims a huge size would keep it busy for seconds. A file that lacks only its closing
// marker, or has a stray marker inside its data, still decodes.
void OnJpegMessage(j_common_ptr info, int level) {
    if (level >= 0 || !info->is_decompressor) return;
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (info->err->msg_code == JWRN_HIT_MARKER && decompress->unread_marker == JPEG_EOI)
        longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

}  // namespace

namespace vesk::jpeg {

namespace {

// The libjpeg calls run in these small functions, which hold only trivially destructible locals,
// so the jump back from the error handler skips no destructor.
// Huffman-coded data spends at least one bit on every block of every component (its DC
// coefficient), so data shorter than that cannot hold the picture: a short file that declares a
// huge one is refused here rather than decoded into grey for seconds.
bool DataCanHoldEveryBlock(const jpeg_decompress_struct& info) {
    uint64_t blocks = 0;
    for (int c = 0; c < info.num_components; ++c)
        blocks += static_cast<uint64_t>(info.comp_info[c].width_in_blocks) * info.comp_info[c].height_in_blocks;
    return static_cast<uint64_t>(info.src->bytes_in_buffer) * 8 >= blocks;
}

int ReadHeader(jpeg_decompress_struct& info, ErrorManager& errors, const uint8_t* data, size_t size) {
    if (setjmp(errors.jump)) return errors.base.msg_code > 0 ? errors.base.msg_code : 1;
    jpeg_mem_src(&info, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (!vesk::gfx::FitsPictureBudget(info.image_width, info.image_height)) return JERR_IMAGE_TOO_BIG;
    // The classic library reads no arithmetic-coded files, and for them no size says how much
    // data a picture needs.
    if (info.arith_code) return JERR_ARITH_NOTIMPL;
    if (!DataCanHoldEveryBlock(info)) return JERR_INPUT_EOF;
    info.out_color_space = JCS_EXT_BGR;  // the bitmap's own order: no swap afterwards
    jpeg_start_decompress(&info);
    if (info.output_components != 3) return JERR_BAD_IN_COLORSPACE;
    return 0;
}

// The first row is read before the bitmap is made, so a short file that claims a huge picture is
// found damaged before its pixels are allocated.
int ReadFirstRow(jpeg_decompress_struct& info, ErrorManager& errors, uint8_t* row) {
    if (setjmp(errors.jump)) return errors.base.msg_code > 0 ? errors.base.msg_code : 1;
    JSAMPROW rows[1] = {row};
    if (jpeg_read_scanlines(&info, rows, 1) != 1) return JERR_INPUT_EOF;
    return 0;
}

// The rest straight into the bitmap's rows, a few at a time.
int ReadRows(jpeg_decompress_struct& info, ErrorManager& errors, TBitmap& out) {
    if (setjmp(errors.jump)) return errors.base.msg_code > 0 ? errors.base.msg_code : 1;
    constexpr int kBatch = 8;
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[kBatch];
        const int y = static_cast<int>(info.output_scanline);
        const int n = std::min<int>(kBatch, static_cast<int>(info.output_height) - y);
        for (int i = 0; i < n; ++i) rows[i] = out.ScanLine(y + i);
        if (jpeg_read_scanlines(&info, rows, static_cast<JDIMENSION>(n)) == 0) return JERR_INPUT_EOF;
    }
    jpeg_finish_decompress(&info);
    return 0;
}

}  // namespace

int Decode(const uint8_t* data, size_t size, TBitmap& out) {
    if (!data || size == 0) return JERR_INPUT_EMPTY;
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnJpegError;
    errors.base.emit_message = OnJpegMessage;
    jpeg_create_decompress(&info);
    int result = ReadHeader(info, errors, data, size);
    if (result == 0) {
        std::vector<uint8_t> row(static_cast<size_t>(info.output_width) * 3);
        result = ReadFirstRow(info, errors, row.data());
        if (result == 0) {
            out.Reshape(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
            std::memcpy(out.ScanLine(0), row.data(), row.size());
            result = ReadRows(info, errors, out);
            if (result != 0) out.Assign(nullptr);
        }
        if (result == 0) out.SetPixelFormat(pf24bit);
    }
    jpeg_destroy_decompress(&info);
    return result;
}

namespace {

// Big-endian 16 bits at offset, as JPEG markers write them.
bool ReadBe16(const TBitmap::FileReader& read, uint64_t offset, uint32_t& value) {
    uint8_t b[2];
    if (read(offset, b, 2) != 2) return false;
    value = static_cast<uint32_t>(b[0] << 8 | b[1]);
    return true;
}

bool IsFrameMarker(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

}  // namespace

uint64_t BytesToRead(const TBitmap::FileReader& read, uint64_t fileSize) {
    uint32_t soi = 0;
    // no start marker: the decoder refuses from the first two bytes
    if (!ReadBe16(read, 0, soi) || soi != 0xFFD8) return std::min<uint64_t>(fileSize, 2);
    // The segments up to the frame header, each skipped by its length; anything unexpected is
    // left to the decoder, which then needs the whole file.
    uint64_t at = 2;
    while (at + 4 <= fileSize) {
        uint8_t marker[2];
        if (read(at, marker, 2) != 2 || marker[0] != 0xFF) return fileSize;
        if (marker[1] == 0xFF) {
            ++at;
            continue;
        }
        uint32_t length = 0;
        if (!ReadBe16(read, at + 2, length) || length < 2) return fileSize;
        if (IsFrameMarker(marker[1])) {
            uint32_t height = 0, width = 0;
            if (!ReadBe16(read, at + 5, height) || !ReadBe16(read, at + 7, width)) return fileSize;
            if (width > 0 && height > 0 && !vesk::gfx::FitsPictureBudget(width, height))
                throw EngineError(JpegErrorText(JERR_IMAGE_TOO_BIG));
            return fileSize;
        }
        if (marker[1] == 0xDA || marker[1] == 0xD9) return fileSize;
        at += 2 + length;
    }
    return fileSize;
}

namespace {

// The bitmap's blue, green, red rows go to libjpeg as they are: no converted copy.
int WriteAll(jpeg_compress_struct& info, ErrorManager& errors, const TBitmap& bitmap, int quality,
             unsigned char** buffer, unsigned long* bufferSize) {
    if (setjmp(errors.jump)) return 1;
    jpeg_mem_dest(&info, buffer, bufferSize);
    info.image_width = static_cast<JDIMENSION>(bitmap.Width());
    info.image_height = static_cast<JDIMENSION>(bitmap.Height());
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg only reads the rows it is given
        JSAMPROW rows[1] = {const_cast<uint8_t*>(bitmap.ScanLine(static_cast<int>(info.next_scanline)))};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    return 0;
}

}  // namespace

std::vector<uint8_t> Encode(const TBitmap& bitmap, int quality) {
    std::vector<uint8_t> result;
    if (bitmap.Empty()) return result;
    jpeg_compress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnJpegError;
    errors.base.emit_message = OnJpegMessage;
    unsigned char* buffer = nullptr;
    unsigned long bufferSize = 0;
    jpeg_create_compress(&info);
    if (WriteAll(info, errors, bitmap, quality, &buffer, &bufferSize) == 0) result.assign(buffer, buffer + bufferSize);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return result;
}

}  // namespace vesk::jpeg

std::string JpegErrorText(int messageNumber) {
    return vesk::Utf8ToSjis("JPEG エラー #" + std::to_string(messageNumber));
}

void TJPEGImage::LoadFromBytes(const uint8_t* data, size_t size) {
    const int error = vesk::jpeg::Decode(data, size, bitmap_);
    if (error != 0) throw EngineError(JpegErrorText(error));
}
