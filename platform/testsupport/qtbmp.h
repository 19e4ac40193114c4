// The toolkit's own reader of Windows bitmap files, with the checks the engine made around it:
// the reference our decoder is compared with on damaged and unusual files.
// Nothing outside tests/ includes this.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/picture/graphics.h"

namespace vesk::testsupport {

inline uint32_t QtBmpLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// False when the file is refused; else out holds its pixels (blue, green, red rows).
inline bool QtBmpDecode(const std::string& bytes, TBitmap& out) {
    const auto* d = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t size = bytes.size();
    if (size < 26 || d[0] != 'B' || d[1] != 'M') return false;
    const uint32_t infoSize = QtBmpLe32(d + 14);
    int64_t width = 0, height = 0;
    int bits = 0;
    uint32_t compression = 0;
    if (infoSize == 12) {
        width = d[18] | (d[19] << 8);
        height = d[20] | (d[21] << 8);
        bits = d[24] | (d[25] << 8);
    } else {
        if (size < 30) return false;
        width = static_cast<int32_t>(QtBmpLe32(d + 18));
        height = static_cast<int32_t>(QtBmpLe32(d + 22));
        bits = d[28] | (d[29] << 8);
        if (size >= 34) compression = QtBmpLe32(d + 30);
    }
    if (height < 0) height = -height;
    if (!vesk::gfx::FitsPictureBudget(width, height)) return false;
    if (compression == 0 || compression == 3) {
        const uint64_t rowBytes = ((static_cast<uint64_t>(width) * static_cast<uint64_t>(bits) + 31) / 32) * 4;
        if (QtBmpLe32(d + 10) + rowBytes * static_cast<uint64_t>(height) > size) return false;
    }
    QByteArray array(bytes.data(), static_cast<qsizetype>(size));
    QBuffer buffer(&array);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "BMP");
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull() || image.width() != width || image.height() != height) return false;
    image = image.convertToFormat(QImage::Format_BGR888);
    out.SetSize(image.width(), image.height());
    for (int y = 0; y < out.Height(); ++y)
        std::memcpy(out.ScanLine(y), image.constScanLine(y), static_cast<size_t>(out.Width()) * 3);
    return true;
}

}  // namespace vesk::testsupport
