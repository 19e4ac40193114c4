// CD audio discs as the media player sees them: a table of tracks in sectors (75 a second,
// 2352 bytes of 44.1 kHz 16-bit stereo audio each), read from a CUE sheet with its BIN files or
// from a drive. Positions in milliseconds convert to sectors and back without drift.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vesk::media {

constexpr uint32_t kCdSectorBytes = 2352;
constexpr uint32_t kCdSectorsPerSecond = 75;

// Milliseconds of a sector count, rounded down; MsToSectors rounds up, so that
// MsToSectors(SectorsToMs(s)) == s for every s, and a track's last millisecond lies in its last sector.
uint32_t SectorsToMs(uint32_t sectors);
uint32_t MsToSectors(uint32_t ms);

struct CdTrack {
    int number = 0;
    bool audio = false;
    uint32_t start = 0;    // first sector on the disc (INDEX 01)
    uint32_t sectors = 0;  // up to the next track's start or the end of its file
};

// One disc: its tracks in order and the bytes of its audio sectors.
class CdDisc {
public:
    virtual ~CdDisc() = default;
    const std::vector<CdTrack>& Tracks() const { return tracks_; }
    const CdTrack* Track(int number) const;
    uint32_t EndSector() const;  // behind the last track
    // Reads count raw sectors from the disc sector first into out (count * 2352 bytes); false
    // when a sector lies outside an audio track or cannot be read.
    virtual bool ReadAudioSectors(uint32_t first, uint32_t count, uint8_t* out) = 0;

protected:
    std::vector<CdTrack> tracks_;
};

// A CUE sheet's tracks and where their sectors lie in the BIN files, which are looked up beside
// the sheet without regard to case. None when the sheet or a BIN file is missing or unusable.
std::unique_ptr<CdDisc> OpenCueImage(const std::string& cuePath);

// The parsed sheet alone (no files read), for tests of the format.
struct CueFile {
    std::string name;
    struct Track {
        int number = 0;
        bool audio = false;
        uint32_t sectorBytes = kCdSectorBytes;
        uint32_t index1 = 0;  // sectors from the start of the file
    };
    std::vector<Track> tracks;
};
bool ParseCueSheet(const std::string& text, std::vector<CueFile>& files);

// The disc in a drive: name empty or a drive letter ("D:") for the default drive, else a device
// path. None when there is no drive or no disc.
std::unique_ptr<CdDisc> OpenCdDrive(const std::string& name);

}  // namespace vesk::media
