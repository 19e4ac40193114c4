// Files for the benchmarks: the pictures of a scene (a photograph-like background, keyed
// characters and the message frame) and archives of many entries.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/picture/graphics.h"
#include "shared/archive.h"

namespace vesk::bench {

// Smooth shading with fine detail, like a photograph, so the encoders have real work.
inline void PaintScene(TBitmap& b, int w, int h, int seed) {
    b.SetSize(w, h);
    b.SetPixelFormat(pf24bit);
    uint32_t noise = 12345u + static_cast<uint32_t>(seed);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int i = 0; i < w * 3; ++i) {
            noise = noise * 1103515245u + 12345u;
            row[i] = static_cast<uint8_t>((i / 3 + y + seed * 40) / 4 + ((noise >> 16) & 15));
        }
    }
}

inline TBitmap Scene(int w, int h, int seed) {
    TBitmap b;
    PaintScene(b, w, h, seed);
    return b;
}

inline std::string FileBytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A character: its key colour (green) around an oval figure.
inline std::string CharacterFile(int w, int h) {
    TBitmap b = Scene(w, h, 7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x - w / 2.0) / (w / 2.0 - 4), dy = (y - h / 2.0) / (h / 2.0 - 4);
            if (dx * dx + dy * dy >= 1.0) std::memcpy(b.ScanLine(y) + x * 3, "\x00\xff\x00", 3);
        }
    return FileBytes(b.SaveToBytes());
}

// The frame picture (a border, its key colour black on the outer edge and inside) or its
// shadow picture (white under the border, grey inside).
inline std::string FrameFile(bool shadow) {
    TBitmap b(640, 150);
    b.SetPixelFormat(pf24bit);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 640; ++x) {
            uint8_t* p = b.ScanLine(y) + x * 3;
            const bool edge = y == 0 || y == 149 || x == 0 || x == 639;
            const bool border = !edge && (y < 6 || y > 143 || x < 6 || x > 633);
            if (shadow) std::memset(p, border ? 255 : 128, 3);
            else std::memcpy(p, border ? "\x40\x80\xc0" : "\x00\x00\x00", 3);
        }
    return FileBytes(b.SaveToBytes());
}

// The bytes of an archive of entries picture0.bmp ... whose last one is the given bytes, the rest
// small. Written in one piece, it sits in the page cache as a copied archive or one read from
// disk does; thousands of tiny writes leave it in single pages that cost more to read than any
// disk.
inline std::string ManyEntryArchive(int entries, const std::string& last, size_t fillerBytes = 2048) {
    const std::string filler(fillerBytes, 'p');
    std::string bytes;
    for (int i = 0; i < entries; ++i) {
        const std::string& data = i + 1 == entries ? last : filler;
        bytes += vesk::ArchiveEntryLines("picture" + std::to_string(i) + ".bmp", static_cast<uint32_t>(data.size()));
        bytes += data;
    }
    return bytes;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// bg.bmp, a.bmp, b.bmp and frame/frame.bmp, frame/frame2.bmp in folder.
inline void WriteSceneFiles(const std::string& folder) {
    WriteFile(folder + "/bg.bmp", FileBytes(Scene(640, 480, 1).SaveToBytes()));
    WriteFile(folder + "/a.bmp", CharacterFile(300, 400));
    WriteFile(folder + "/b.bmp", CharacterFile(260, 380));
    ::mkdir((folder + "/frame").c_str(), 0755);
    WriteFile(folder + "/frame/frame.bmp", FrameFile(false));
    WriteFile(folder + "/frame/frame2.bmp", FrameFile(true));
}

inline void RemoveSceneFiles(const std::string& folder) {
    for (const char* leaf : {"bg.bmp", "a.bmp", "b.bmp", "frame/frame.bmp", "frame/frame2.bmp"})
        std::remove((folder + "/" + leaf).c_str());
    ::rmdir((folder + "/frame").c_str());
}

}  // namespace vesk::bench
