// JPEG pictures on libjpeg (6.2 API): decoding to 24-bit bitmaps and baseline encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/picture/graphics.h"

namespace vesk::jpeg {

// Decodes a JPEG straight into the rows of out, reusing its memory. Returns 0 on success, else
// libjpeg's message number (a positive value); out is then unchanged, or empty when the damage
// lay past the first row. Pictures with no pixels, over kMaxBitmapSide a side or over
// kMaxPictureBytes of pixels are refused from the header.
int Decode(const uint8_t* data, size_t size, TBitmap& out);
// Of a JPEG file of fileSize bytes, read through read: how many bytes from its start its decoding
// needs. Throws the JPEG error, as decoding would, when its frame header declares a picture over
// the budget, so such a file is refused before it is read.
uint64_t BytesToRead(const TBitmap::FileReader& read, uint64_t fileSize);
// Baseline JPEG of the bitmap at the given quality; empty for an empty bitmap.
std::vector<uint8_t> Encode(const TBitmap& bitmap, int quality);

}  // namespace vesk::jpeg

// A JPEG picture object. Loading damaged bytes raises EngineError with the text
// "JPEG エラー #n" (Shift-JIS), n being libjpeg's message number.
class TJPEGImage {
public:
    int Width() const { return bitmap_.Width(); }
    int Height() const { return bitmap_.Height(); }
    bool Empty() const { return bitmap_.Empty(); }

    void LoadFromBytes(const uint8_t* data, size_t size);
    void LoadFromBytes(const std::vector<uint8_t>& bytes) { LoadFromBytes(bytes.data(), bytes.size()); }
    // Takes the picture of a bitmap, for saving.
    void Assign(const TBitmap& bitmap) {
        bitmap_.Assign(&bitmap);
        bitmap_.SetPixelFormat(pf24bit);
    }
    std::vector<uint8_t> SaveToBytes() const { return vesk::jpeg::Encode(bitmap_, CompressionQuality); }

    // The decoded picture, 24-bit.
    const TBitmap& Bitmap() const { return bitmap_; }

    int CompressionQuality = 90;

private:
    TBitmap bitmap_;
};

// The text of the error raised for libjpeg's message number n, Shift-JIS.
std::string JpegErrorText(int messageNumber);
