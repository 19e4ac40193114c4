// The toolkit's own reader of Windows bitmap files, as it is: a reference that shares none of
// the engine's code, for the kinds it reads as the format says.
// Nothing outside tests/ includes this.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/picture/graphics.h"

namespace vesk::testsupport {

// False when the toolkit refuses the file; else width, height and its pixels (blue, green, red,
// top row first, width * 3 bytes a row).
inline bool QtBmpDecode(const std::string& bytes, int& width, int& height, std::vector<uint8_t>& bgr) {
    QByteArray array(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&array);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "BMP");
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull()) return false;
    image = image.convertToFormat(QImage::Format_BGR888);
    width = image.width();
    height = image.height();
    bgr.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y)
        std::memcpy(bgr.data() + static_cast<size_t>(y) * width * 3, image.constScanLine(y), static_cast<size_t>(width) * 3);
    return true;
}

}  // namespace vesk::testsupport
