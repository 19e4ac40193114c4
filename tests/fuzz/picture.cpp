// Picture decoding: any bytes given as a BMP or JPEG file either decode into a bitmap of sane
// size or raise the picture error; the result is then drawn centred and saved as JPEG again.
#include <cstddef>
#include <cstdint>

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
    if (picture.Width() > kMaxBitmapSide || picture.Height() > kMaxBitmapSide) __builtin_trap();
    DrawCentred(picture);
    return 0;
}
