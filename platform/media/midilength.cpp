/*
 * Works out how long a standard MIDI file plays from its raw bytes. ReadHeader finds the MThd
 * header, either at offset 0 or inside the data chunk of a RIFF RMID wrapper. MidiFileLengthMs
 * then walks each MTrk chunk with a bounds-checked Reader and gathers two things: the highest tick
 * any track reaches, and every tempo change, all kept in one map keyed by tick. Those ticks are
 * turned into milliseconds through the tempo map, or directly for an SMPTE division, and the
 * result is capped at one day. IsMidiFile reads the header the same way and also checks that a
 * track chunk follows it.
 */
#include "platform/media/midilength.h"

#include <algorithm>
#include <map>

namespace vesk::media {

namespace {

// Cap on every result: one day, 86,400,000 ms, which fits the uint32_t that is returned.
constexpr uint64_t kMaxLengthMs = 24ull * 60 * 60 * 1000;
constexpr uint32_t kDefaultTempo = 500000;  // microseconds per quarter note

class Reader {
public:
    Reader(const std::string& b, size_t at, size_t end) : b_(b), at_(at), end_(end) {}
    // Written so that a position past end_ reads as nothing left instead of wrapping around.
    bool Left(size_t n) const { return at_ <= end_ && end_ - at_ >= n; }
    bool AtEnd() const { return at_ >= end_; }
    // Byte, Peek and Big do no bounds checks of their own, so every caller checks Left first.
    uint8_t Byte() { return static_cast<uint8_t>(b_[at_++]); }
    uint8_t Peek() const { return static_cast<uint8_t>(b_[at_]); }
    // Reads n bytes big-endian: the bytes 07 A1 20 give 500000.
    uint32_t Big(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | Byte();
        return v;
    }
    // A variable-length quantity of at most four bytes.
    bool VarLen(uint32_t& v) {
        // Each byte gives 7 bits, and a set high bit means another byte follows: 81 00 gives 128.
        // Running out of bytes, or a fifth continuation byte, returns false.
        v = 0;
        for (int i = 0; i < 4; ++i) {
            if (!Left(1)) return false;
            const uint8_t c = Byte();
            v = v << 7 | (c & 0x7F);
            if (!(c & 0x80)) return true;
        }
        return false;
    }
    bool Skip(size_t n) {
        if (!Left(n)) return false;
        at_ += n;
        return true;
    }
    size_t At() const { return at_; }

private:
    const std::string& b_;
    size_t at_, end_;
};

// Walks one track: its last tick, and the tempo changes it holds.
uint64_t ReadTrack(Reader r, std::map<uint64_t, uint32_t>& tempos) {
    uint64_t tick = 0;
    uint8_t status = 0;
    // On damage the loop stops and returns the tick reached so far, so a cut-short track still
    // counts up to its last readable event.
    while (!r.AtEnd()) {
        uint32_t delta = 0;
        if (!r.VarLen(delta) || !r.Left(1)) break;
        tick += delta;
        // Running status: a data byte where a status byte should be repeats the previous status.
        // Meta and sysex events reset status to 0, so data straight after them counts as damage.
        uint8_t first = r.Peek();
        if (first & 0x80) {
            status = r.Byte();
        } else if (status == 0) {
            break;  // data without a status byte: the track is damaged here
        }
        if (status == 0xFF) {
            if (!r.Left(1)) break;
            const uint8_t type = r.Byte();
            uint32_t len = 0;
            if (!r.VarLen(len) || !r.Left(len)) break;
            // The map is keyed by tick, so a tempo at the same tick from a later track replaces
            // the earlier one. A tempo of 0 is dropped because no time would pass.
            if (type == 0x51 && len == 3) {
                const uint32_t tempo = r.Big(3);
                if (tempo > 0) tempos[tick] = tempo;
            } else {
                r.Skip(len);
            }
            // End of track (0x2F) stops the walk even when bytes remain in the chunk.
            if (type == 0x2F) break;
            status = 0;
        } else if (status == 0xF0 || status == 0xF7) {
            uint32_t len = 0;
            if (!r.VarLen(len) || !r.Skip(len)) break;
            status = 0;
        } else {
            const uint8_t kind = status & 0xF0;
            // Program change (0xC0) and channel pressure (0xD0) carry one data byte; the other
            // channel messages carry two.
            const size_t data = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
            // Any other system status (0xF1 to 0xFE) ends the track here.
            if (status >= 0xF0 || !r.Skip(data)) break;
        }
    }
    return tick;
}

// Where the MIDI header starts: at 0, or inside the "data" chunk of a RIFF "RMID" file.
size_t MidiHeaderAt(const std::string& bytes) {
    // Shorter than 20 bytes, or not RIFF/RMID, means the header is looked for at offset 0.
    if (bytes.size() < 20 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "RMID") != 0) return 0;
    Reader r(bytes, 12, bytes.size());
    while (r.Left(8)) {
        const size_t at = r.At();
        r.Skip(4);
        uint32_t size = 0;
        // RIFF chunk sizes are little-endian, unlike the big-endian fields inside MIDI.
        for (int i = 0; i < 4; ++i) size |= uint32_t{r.Byte()} << (8 * i);
        if (bytes.compare(at, 4, "data") == 0) return r.At();
        // RIFF chunks are padded to an even size. The sum is done in size_t, so a size of
        // 0xFFFFFFFF cannot wrap.
        if (!r.Skip(size_t{size} + (size & 1))) break;
    }
    return 0;
}

struct MidiHeader {
    uint32_t trackCount = 0, division = 0;
    size_t tracksAt = 0;
};

bool ReadHeader(const std::string& bytes, MidiHeader& header) {
    const size_t start = MidiHeaderAt(bytes);
    Reader head(bytes, start, bytes.size());
    // The header needs 14 bytes: "MThd", a 4-byte length, then the format, track count and
    // division fields.
    if (!head.Left(14) || bytes.compare(start, 4, "MThd") != 0) return false;
    head.Skip(4);
    const uint32_t headerLength = head.Big(4);
    if (headerLength < 6 || !head.Left(headerLength)) return false;
    // The format field is read past and not used.
    head.Big(2);
    header.trackCount = head.Big(2);
    header.division = head.Big(2);
    head.Skip(headerLength - 6);
    header.tracksAt = head.At();
    // A division of 0 is refused because the length is later divided by it.
    return header.division != 0;
}

}  // namespace

bool IsMidiFile(const std::string& bytes) {
    MidiHeader header;
    return ReadHeader(bytes, header) && header.trackCount > 0 && bytes.size() >= header.tracksAt + 8 &&
           bytes.compare(header.tracksAt, 4, "MTrk") == 0;
}

uint32_t MidiFileLengthMs(const std::string& bytes) {
    MidiHeader header;
    if (!ReadHeader(bytes, header)) return 0;
    const uint32_t trackCount = header.trackCount;
    const uint32_t division = header.division;
    Reader head(bytes, header.tracksAt, bytes.size());

    std::map<uint64_t, uint32_t> tempos;
    uint64_t lastTick = 0;
    // Stops after trackCount chunks, or when fewer than 8 bytes are left for a chunk header.
    for (uint32_t i = 0; i < trackCount && head.Left(8); ++i) {
        const size_t at = head.At();
        head.Skip(4);
        const uint32_t length = head.Big(4);
        // The chunk end is clamped to the bytes present, so a chunk that claims more than the file
        // holds is read to the file's end.
        const size_t end = head.At() + std::min<uint64_t>(length, bytes.size() - head.At());
        // Chunks with any other id are skipped by their length.
        if (bytes.compare(at, 4, "MTrk") == 0)
            lastTick = std::max(lastTick, ReadTrack(Reader(bytes, head.At(), end), tempos));
        if (!head.Skip(end - head.At())) break;
    }

    // SMPTE division: frames per second and ticks per frame, no tempo.
    if (division & 0x8000) {
        // The high byte is the negative frame rate as a signed value, and the low byte is ticks
        // per frame. For 0xE728: 0xE7 is -25, so 25 fps, and 0x28 is 40 ticks per frame; that
        // makes 1000 ticks a second, so tick 5000 is 5000 ms.
        const int fps = -static_cast<int8_t>(division >> 8);
        const uint32_t perFrame = division & 0xFF;
        if (fps <= 0 || perFrame == 0) return 0;
        return static_cast<uint32_t>(std::min<uint64_t>(lastTick * 1000 / (uint64_t(fps) * perFrame), kMaxLengthMs));
    }
    // Each span between tempo changes lasts ticks × tempo / division µs. Division 480 with no
    // tempo events and a last tick of 960 gives 960 × 500000 / 480 = 1,000,000 µs, which is 1000
    // ms. Tempo changes from every track apply to all tracks.
    double us = 0;
    uint64_t tick = 0;
    uint32_t tempo = kDefaultTempo;
    for (const auto& [at, next] : tempos) {
        // Tempo changes at or after the last tick add no time.
        if (at >= lastTick) break;
        us += double(at - tick) * tempo / division;
        tick = at;
        tempo = next;
    }
    us += double(lastTick - tick) * tempo / division;
    return static_cast<uint32_t>(std::min<double>(us / 1000.0, double(kMaxLengthMs)));
}

}  // namespace vesk::media
