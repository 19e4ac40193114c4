// A short PCM WAV of silence, for the media player's tests.
#pragma once

#include <cstdint>
#include <string>

inline std::string MakeWav(int ms) {
    const uint32_t rate = 22050, samples = rate * static_cast<uint32_t>(ms) / 1000, data = samples * 2;
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    return "RIFF" + u32(36 + data) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(rate) + u32(rate * 2) + u16(2) +
           u16(16) + "data" + u32(data) + std::string(data, '\0');
}
