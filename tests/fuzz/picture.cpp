// Picture decoding: any bytes given as a BMP or JPEG file either decode into a bitmap of sane
// size or raise the picture error; the result is then drawn centred and saved as JPEG again. A
// BMP file read only as far as its header says decoding goes decodes as the whole file does.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/ui/forms.h"
#include "platform/picture/graphics.h"
#include "platform/picture/jpeg.h"

namespace {

void DrawCentred(const TBitmap& picture) {
    TBitmap area(64, 48);
    area.Canvas()->Draw((64 - picture.Width()) >> 1, (48 - picture.Height()) >> 1, picture);
    TBitmap work(picture.Width() > 64 ? 64 : picture.Width(), picture.Height() > 48 ? 48 : picture.Height());
    work.Canvas()->CopyRect(Rect(0, 0, work.Width(), work.Height()), *picture.Canvas(),
                            Rect(-3, -3, work.Width() - 3, work.Height() - 3));
    (void)vesk::jpeg::Encode(work, 90);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // the first byte picks the decoder, so one corpus serves both
    const bool asJpeg = data[0] & 1;
    TBitmap picture;
    try {
        if (asJpeg) {
            TJPEGImage jpeg;
            jpeg.LoadFromBytes(data + 1, size - 1);
            picture.Assign(&jpeg.Bitmap());
        } else {
            picture.LoadFromBytes(data + 1, size - 1);
        }
    } catch (const EngineError&) {
        return 0;
    }
    if (!asJpeg) {
        const uint8_t* file = data + 1;
        const size_t fileSize = size - 1;
        const TBitmap::FileReader read = [&](uint64_t at, uint8_t* dst, size_t count) -> size_t {
            if (at >= fileSize) return 0;
            const size_t n = count < fileSize - at ? count : static_cast<size_t>(fileSize - at);
            std::memcpy(dst, file + at, n);
            return n;
        };
        TBitmap prefix;
        prefix.LoadFromBytes(file, static_cast<size_t>(TBitmap::FileBytesToDecode(read, fileSize)));
        if (prefix.Width() != picture.Width() || prefix.Height() != picture.Height()) __builtin_trap();
        for (int y = 0; y < picture.Height(); ++y)
            if (std::memcmp(prefix.ScanLine(y), picture.ScanLine(y), static_cast<size_t>(picture.Width()) * 3))
                __builtin_trap();
    }
    if (picture.Width() > kMaxBitmapSide || picture.Height() > kMaxBitmapSide) __builtin_trap();
    DrawCentred(picture);
    return 0;
}
