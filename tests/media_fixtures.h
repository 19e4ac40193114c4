// Small media files made at test time: a WAV of one sample value, a standard MIDI file, a CUE/BIN
// image with a data track and audio tracks of distinct sample values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vesk::test {

inline std::string LittleEndian(uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// 16-bit stereo PCM at 22050 Hz, every sample the same value.
inline std::string MakeToneWav(int ms, int16_t value = 0) {
    const uint32_t rate = 22050, frames = rate * static_cast<uint32_t>(ms) / 1000, data = frames * 4;
    std::string samples;
    samples.reserve(data);
    for (uint32_t i = 0; i < frames * 2; ++i) samples += LittleEndian(static_cast<uint16_t>(value), 2);
    return "RIFF" + LittleEndian(36 + data, 4) + "WAVEfmt " + LittleEndian(16, 4) + LittleEndian(1, 2) +
           LittleEndian(2, 2) + LittleEndian(rate, 4) + LittleEndian(rate * 4, 4) + LittleEndian(4, 2) +
           LittleEndian(16, 2) + "data" + LittleEndian(data, 4) + samples;
}

inline std::string BigEndian(uint32_t v, int bytes) {
    std::string s;
    for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// A format-0 MIDI file at 480 ticks a quarter: `notes` quarter notes at the tempo (microseconds a
// quarter), so it lasts notes * tempo / 1000 ms.
inline std::string MakeMidi(int notes, uint32_t tempo = 500000) {
    std::string track = std::string("\x00\xFF\x51\x03", 4) + BigEndian(tempo, 3);
    for (int i = 0; i < notes; ++i) {
        track += std::string("\x00\x90\x3C\x60", 4);
        track += std::string("\x83\x60\x80\x3C\x40", 5);  // 480 ticks later: note off
    }
    track += std::string("\x00\xFF\x2F\x00", 4);
    return "MThd" + BigEndian(6, 4) + BigEndian(0, 2) + BigEndian(1, 2) + BigEndian(480, 2) + "MTrk" +
           BigEndian(static_cast<uint32_t>(track.size()), 4) + track;
}

struct CdImageLayout {
    uint32_t dataSectors = 150;
    std::vector<uint32_t> audioSectors = {30, 45};  // track 2, 3, ...
};

// The audio sample value of track n (n >= 2) of MakeCdImage.
inline int16_t CdTrackSample(int track) { return static_cast<int16_t>(0x1111 * (track - 1)); }

// The BIN bytes: a MODE1/2352 data track of 0xAB bytes, then the audio tracks.
inline std::string MakeCdBin(const CdImageLayout& layout = {}) {
    std::string bin(size_t{layout.dataSectors} * 2352, '\xAB');
    for (size_t k = 0; k < layout.audioSectors.size(); ++k) {
        const std::string sample = LittleEndian(static_cast<uint16_t>(CdTrackSample(static_cast<int>(k) + 2)), 2);
        for (uint32_t i = 0; i < layout.audioSectors[k] * 2352 / 2; ++i) bin += sample;
    }
    return bin;
}

inline std::string Msf(uint32_t sectors) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", sectors / 75 / 60, sectors / 75 % 60, sectors % 75);
    return text;
}

inline std::string MakeCueSheet(const std::string& binName, const CdImageLayout& layout = {}) {
    std::string cue = "FILE \"" + binName + "\" BINARY\r\n  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n";
    uint32_t at = layout.dataSectors;
    for (size_t k = 0; k < layout.audioSectors.size(); ++k) {
        char line[64];
        std::snprintf(line, sizeof line, "  TRACK %02zu AUDIO\r\n", k + 2);
        cue += line;
        cue += "    INDEX 01 " + Msf(at) + "\r\n";
        at += layout.audioSectors[k];
    }
    return cue;
}

}  // namespace vesk::test
