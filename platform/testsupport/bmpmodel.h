// A plain model of Windows bitmap files, written from the file format and sharing nothing with the
// engine's decoder: slow and simple, for comparing pixels where the toolkit's reader does not follow
// the format (colour fields wider or narrower than 8 bits, 52- and 56-byte headers, what run-length
// data leaves unwritten). It knows no size limits: give it small pictures only.
// Nothing outside tests/ includes this.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace vesk::testsupport {

struct ModelPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> bgr;      // top row first, width * 3 bytes a row
    std::vector<uint8_t> written;  // per pixel: 1 where the file gave the pixel, 0 where runs skipped it
};

namespace model {

inline uint32_t U16(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s[at]) | (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8);
}
inline uint32_t U32(const std::string& s, size_t at) { return U16(s, at) | (U16(s, at + 2) << 16); }

// A colour field scaled so that its largest value is 255; a field of more than 8 bits keeps its
// top 8.
inline uint8_t Field(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    int low = 0;
    while (!((mask >> low) & 1)) ++low;
    const uint32_t top = mask >> low;
    int bits = 0;
    while (bits < 32 && (top >> bits)) ++bits;
    const uint32_t v = (pixel & mask) >> low;
    if (bits > 8) return static_cast<uint8_t>(v >> (bits - 8));
    // a mask with gaps is damage: its value is still taken against the field's full width
    const uint32_t full = (1u << bits) - 1;
    return static_cast<uint8_t>((v * 255 + full / 2) / full);
}

}  // namespace model

// False when the file is no sound bitmap; else out holds its pixels.
inline bool ModelBmpDecode(const std::string& f, ModelPicture& out) {
    using model::U16;
    using model::U32;
    if (f.size() < 18 || f[0] != 'B' || f[1] != 'M') return false;
    const uint32_t header = U32(f, 14);
    const bool core = header == 12;
    if (!core && header != 40 && header != 52 && header != 56 && header != 64 && header != 108 && header != 124)
        return false;
    if (f.size() < 14 + (core ? 12u : 40u)) return false;
    const int64_t width = core ? static_cast<int16_t>(U16(f, 18)) : static_cast<int32_t>(U32(f, 18));
    const int64_t rawHeight = core ? static_cast<int16_t>(U16(f, 20)) : static_cast<int32_t>(U32(f, 22));
    const uint32_t planes = U16(f, core ? 22 : 26), bits = U16(f, core ? 24 : 28);
    const uint32_t compression = core ? 0 : U32(f, 30);
    const uint32_t used = core ? 0 : U32(f, 46);
    if (planes != 1 || width <= 0 || rawHeight == 0) return false;
    const bool topDown = rawHeight < 0;
    const int64_t height = topDown ? -rawHeight : rawHeight;
    const bool depthKnown = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    const bool fits = compression == 0 || (compression == 1 && bits == 8) || (compression == 2 && bits == 4) ||
                      (compression == 3 && (bits == 16 || bits == 32));
    if (!depthKnown || !fits) return false;

    // colour masks
    uint32_t masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
    if (bits == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    size_t masksEnd = 0;
    if (compression == 3) {
        const size_t at = 14 + 40;
        if (f.size() < at + 12) return false;
        for (int i = 0; i < 3; ++i) masks[i] = U32(f, at + 4 * i);
        for (uint32_t m : masks)
            if (m == 0xFFFFFFFF) return false;
        if (header == 40 || header == 64) masksEnd = at + 12;
    }

    // palette
    const size_t entry = core ? 3 : 4;
    const size_t paletteAt = 14 + header;
    size_t colours = 0;
    if (bits <= 8) {
        colours = used ? used : (size_t{1} << bits);
        if (colours > 256) return false;
    }
    if (colours > 0 && paletteAt + colours * entry >= f.size()) return false;
    std::vector<uint8_t> palette(256 * 3, 0);
    for (size_t i = 0; i < colours; ++i)
        for (int c = 0; c < 3; ++c) palette[i * 3 + c] = static_cast<uint8_t>(f[paletteAt + i * entry + c]);
    if (bits == 1 && colours < 2) palette[3] = palette[4] = palette[5] = 255;

    // pixel data starts at the offset, unless that points back into the headers
    const size_t headersEnd = std::max({paletteAt + colours * entry, masksEnd, size_t{14} + header});
    const int32_t offset = static_cast<int32_t>(U32(f, 10));
    const size_t start = offset > 0 && static_cast<size_t>(offset) > headersEnd ? static_cast<size_t>(offset) : headersEnd;

    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.bgr.assign(static_cast<size_t>(width * height * 3), 0);
    out.written.assign(static_cast<size_t>(width * height), 0);
    auto set = [&](int64_t fileRow, int64_t x, const uint8_t* bgr) {
        const int64_t y = topDown ? fileRow : height - 1 - fileRow;
        const size_t at = static_cast<size_t>(y * width + x);
        std::copy(bgr, bgr + 3, out.bgr.begin() + static_cast<std::ptrdiff_t>(at * 3));
        out.written[at] = 1;
    };

    if (compression == 0 || compression == 3) {
        // The rows must be in the file where its offset says. Read from a start that headers
        // longer than the offset allows pushed back, rows past the end of the file are black.
        const uint64_t rowBytes = static_cast<uint64_t>((width * bits + 31) / 32 * 4);
        if (U32(f, 10) + rowBytes * static_cast<uint64_t>(height) > f.size()) return false;
        for (int64_t r = 0; r < height; ++r) {
            const size_t row = start + static_cast<size_t>(r * rowBytes);
            for (int64_t x = 0; x < width; ++x) {
                uint8_t bgr[3] = {0, 0, 0};
                if (row + rowBytes > f.size()) {
                    set(r, x, bgr);
                    continue;
                }
                if (bits <= 8) {
                    const size_t bit = static_cast<size_t>(x) * bits;
                    const uint32_t byte = static_cast<uint8_t>(f[row + bit / 8]);
                    const uint32_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                    std::copy(&palette[index * 3], &palette[index * 3] + 3, bgr);
                } else if (bits == 24) {
                    for (int c = 0; c < 3; ++c) bgr[c] = static_cast<uint8_t>(f[row + static_cast<size_t>(x) * 3 + c]);
                } else {
                    const size_t at = row + static_cast<size_t>(x) * (bits / 8);
                    const uint32_t pixel = bits == 16 ? U16(f, at) : U32(f, at);
                    bgr[0] = model::Field(pixel, masks[2]);
                    bgr[1] = model::Field(pixel, masks[1]);
                    bgr[2] = model::Field(pixel, masks[0]);
                }
                set(r, x, bgr);
            }
        }
        return true;
    }

    // Run-length data. Rows are taken as the width rounded up to 4 cells; a run that passes the end
    // of its row goes on, through the cells past the width, into the file's row before it, and
    // stops at the end of the file's first row. Missing bytes repeat the value read before.
    const bool four = bits == 4;
    const int64_t pitch = (width + 3) / 4 * 4;
    size_t at = start;
    uint8_t value = 0;
    auto next = [&](uint8_t& b) {
        if (at >= f.size()) return false;
        b = static_cast<uint8_t>(f[at++]);
        return true;
    };
    int64_t x = 0, y = 0;             // where the file's commands place the next pixel
    int64_t cursorRow = 0, cursor = 0;  // where it really goes: a row of the file and a cell in it
    auto put = [&](uint8_t index) {
        if (cursorRow < 0) return;
        if (cursor >= pitch) {
            cursor = 0;
            --cursorRow;
        }
        if (cursorRow < 0) return;
        if (cursorRow == 0 && cursor >= width) return;
        if (cursor < width) set(cursorRow, cursor, &palette[static_cast<size_t>(index) * 3]);
        ++cursor;
        ++x;
    };
    auto nibble = [&](uint8_t b, int i) { return four ? static_cast<uint8_t>(i % 2 ? b & 15 : b >> 4) : b; };
    while (y < height) {
        uint8_t count = 0;
        if (!next(count)) break;
        if (count) {
            next(value);
            for (int i = 0; i < count; ++i) put(nibble(value, i));
            continue;
        }
        uint8_t code = 0;
        if (!next(code) || code == 1) break;
        if (code == 0) {
            x = 0;
            ++y;
            cursorRow = y < height ? y : -1;
            cursor = 0;
        } else if (code == 2) {
            uint8_t dx = 0, dy = 0;
            next(dx);
            next(dy);
            x = std::min<int64_t>(x + dx, width - 1);
            y = std::min<int64_t>(y + dy, height - 1);
            cursorRow = y;
            cursor = x;
        } else {
            const size_t stored = four ? (code + 1u) / 2 : code;
            if (!four && at + stored > f.size()) return false;
            for (int i = 0; i < code; ++i) {
                if (!four || i % 2 == 0) next(value);
                put(nibble(value, i));
            }
            if (stored % 2) ++at;
        }
    }
    return true;
}

}  // namespace vesk::testsupport
