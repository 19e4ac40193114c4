/*
 * Presents CD audio through the CdDisc interface, from either a cue sheet with its data files or a
 * physical drive through libcdio. ParseCueSheet turns sheet text into files whose tracks carry
 * their number, mode, sector size and INDEX 01 position. CueImage::Build opens each file and lays
 * its tracks out as spans at consecutive disc sectors, and ReadAudioSectors reads raw sectors from
 * them with pread. DriveDisc copies the drive's table of contents into tracks and reads audio
 * sectors through libcdio.
 */
#include "platform/media/cdimage.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <sstream>

#include "platform/base/asciicase.h"
#include "platform/base/files.h"

namespace vesk::media {

// The 64-bit product keeps large sector counts from overflowing. Milliseconds round down here and
// up in MsToSectors, so a time never maps to a sector before it.
uint32_t SectorsToMs(uint32_t sectors) { return static_cast<uint32_t>(uint64_t{sectors} * 1000 / kCdSectorsPerSecond); }

uint32_t MsToSectors(uint32_t ms) { return static_cast<uint32_t>((uint64_t{ms} * kCdSectorsPerSecond + 999) / 1000); }

const CdTrack* CdDisc::Track(int number) const {
    for (const CdTrack& t : tracks_)
        if (t.number == number) return &t;
    return nullptr;
}

// One past the last track's final sector, or 0 when there are no tracks.
uint32_t CdDisc::EndSector() const { return tracks_.empty() ? 0 : tracks_.back().start + tracks_.back().sectors; }

namespace {

// Sheets are a few hundred bytes; anything far larger is not one.
constexpr size_t kMaxCueBytes = 256 * 1024;
constexpr int kMaxTracks = 99;

// "mm:ss:ff" in sectors; false when malformed (seconds 0..59, frames 0..74).
bool ParseMsf(const std::string& text, uint32_t& sectors) {
    unsigned m = 0, s = 0, f = 0;
    char tail = 0;
    // A character after the frames makes sscanf return 4, so "01:02:03x" is rejected. "01:02:03"
    // gives (60 + 2) × sectors per second + 3.
    if (std::sscanf(text.c_str(), "%3u:%2u:%2u%c", &m, &s, &f, &tail) != 3) return false;
    if (s >= 60 || f >= kCdSectorsPerSecond) return false;
    sectors = (m * 60 + s) * kCdSectorsPerSecond + f;
    return true;
}

// The quoted or bare file name behind FILE, without the type word at the end.
std::string FileNameOf(const std::string& rest) {
    size_t i = rest.find_first_not_of(" \t");
    if (i == std::string::npos) return std::string();
    // A quoted name may contain spaces; an unclosed quote yields an empty name, which the parser
    // rejects.
    if (rest[i] == '"') {
        const size_t end = rest.find('"', i + 1);
        return end == std::string::npos ? std::string() : rest.substr(i + 1, end - i - 1);
    }
    const size_t end = rest.find_first_of(" \t", i);
    return rest.substr(i, end == std::string::npos ? std::string::npos : end - i);
}

bool ModeOf(const std::string& mode, CueFile::Track& track) {
    const std::string m = AsciiUppered(mode);
    // The audio flag is set before the mode is checked; an unknown mode fails the whole sheet
    // anyway.
    track.audio = m == "AUDIO";
    if (m == "AUDIO" || m == "MODE1/2352" || m == "MODE2/2352" || m == "CDG") track.sectorBytes = kCdSectorBytes;
    else if (m == "MODE1/2048" || m == "MODE2/2048") track.sectorBytes = 2048;
    else if (m == "MODE2/2336") track.sectorBytes = 2336;
    else return false;
    return true;
}

class CueImage : public CdDisc {
public:
    struct Span {
        int fd = -1;
        uint32_t start = 0, sectors = 0;  // disc sectors
        off_t offset = 0;                 // byte of the first sector in its file
        uint32_t sectorBytes = kCdSectorBytes;
        bool audio = false;
    };

    ~CueImage() override {
        // Closes every descriptor opened during Build, including those of a Build that failed
        // partway.
        for (int fd : fds_) ::close(fd);
    }

    bool Build(const std::string& cuePath, const std::vector<CueFile>& files) {
        const std::string folder = FolderOf(cuePath);
        uint32_t base = 0;
        for (const CueFile& file : files) {
            std::string found;
            if (!FindRegularFile(folder + file.name, found)) return false;
            const int fd = OpenRegularFile(found);
            if (fd < 0) return false;
            fds_.push_back(fd);
            struct stat st {};
            if (fstat(fd, &st) != 0) return false;
            if (!AddFileTracks(fd, static_cast<uint64_t>(st.st_size), base, file)) return false;
            // The next file's tracks start right after the last sector laid out so far.
            base = EndSector();
        }
        return !tracks_.empty();
    }

    bool ReadAudioSectors(uint32_t first, uint32_t count, uint8_t* out) override {
        for (uint32_t i = 0; i < count; ++i) {
            const Span* span = SpanOf(first + i);
            if (!span || !span->audio) return false;
            // The byte offset is the span's file offset plus the sectors into the span times the
            // span's sector size.
            const off_t at = span->offset + off_t{first + i - span->start} * span->sectorBytes;
            uint8_t* dst = out + size_t{i} * kCdSectorBytes;
            // A short read or an error fails the whole call; out may already hold some sectors.
            if (::pread(span->fd, dst, kCdSectorBytes, at) != static_cast<ssize_t>(kCdSectorBytes)) return false;
        }
        return true;
    }

private:
    bool AddFileTracks(int fd, uint64_t size, uint32_t base, const CueFile& file) {
        off_t offset = 0;
        uint32_t previousIndex = 0;
        for (size_t k = 0; k < file.tracks.size(); ++k) {
            const CueFile::Track& t = file.tracks[k];
            if (t.index1 < previousIndex) return false;
            // Each gap is measured in the previous track's sector size, since modes in one file
            // differ. A MODE1/2048 track at 0 followed by an AUDIO track at 1000 puts the audio at
            // byte 2,048,000.
            if (k > 0) offset += off_t{t.index1 - previousIndex} * file.tracks[k - 1].sectorBytes;
            else offset = off_t{t.index1} * t.sectorBytes;
            if (static_cast<uint64_t>(offset) > size) return false;
            // A track's span runs from its INDEX 01 to the next track's INDEX 01, so any gap
            // before the next INDEX 01 counts toward this track.
            Span span{fd, base + t.index1, 0, offset, t.sectorBytes, t.audio};
            if (k + 1 < file.tracks.size()) {
                if (file.tracks[k + 1].index1 < t.index1) return false;
                span.sectors = file.tracks[k + 1].index1 - t.index1;
            } else {
                // The file's last track runs to the end of the file, in whole sectors only.
                span.sectors = static_cast<uint32_t>((size - static_cast<uint64_t>(offset)) / t.sectorBytes);
            }
            // A span reaching past the end of its file fails the build.
            if (static_cast<uint64_t>(offset) + uint64_t{span.sectors} * t.sectorBytes > size) return false;
            spans_.push_back(span);
            tracks_.push_back(CdTrack{t.number, t.audio, span.start, span.sectors});
            previousIndex = t.index1;
        }
        return true;
    }

    const Span* SpanOf(uint32_t sector) const {
        for (const Span& s : spans_)
            if (sector >= s.start && sector - s.start < s.sectors) return &s;
        return nullptr;
    }

    std::vector<int> fds_;
    std::vector<Span> spans_;
};

// libcdio prints to stderr by default; a drive without a disc is no news to the player.
void QuietCdioLog(cdio_log_level_t, const char*) {}

class DriveDisc : public CdDisc {
public:
    explicit DriveDisc(CdIo_t* cdio) : cdio_(cdio) {}
    ~DriveDisc() override { cdio_destroy(cdio_); }

    bool ReadToc() {
        const track_t firstTrack = cdio_get_first_track_num(cdio_);
        const track_t count = cdio_get_num_tracks(cdio_);
        if (firstTrack == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return false;
        // The loop stops at kMaxTracks, whatever count the drive reports.
        for (track_t i = firstTrack; i < firstTrack + count && i <= kMaxTracks; ++i) {
            const lsn_t first = cdio_get_track_lsn(cdio_, i);
            const lsn_t last = cdio_get_track_last_lsn(cdio_, i);
            if (first == CDIO_INVALID_LSN || last == CDIO_INVALID_LSN || last < first) return false;
            const bool audio = cdio_get_track_format(cdio_, i) == TRACK_FORMAT_AUDIO;
            // The last sector is inclusive, hence last − first + 1.
            tracks_.push_back(CdTrack{i, audio, static_cast<uint32_t>(first), static_cast<uint32_t>(last - first + 1)});
        }
        return !tracks_.empty();
    }

    bool ReadAudioSectors(uint32_t first, uint32_t count, uint8_t* out) override {
        return cdio_read_audio_sectors(cdio_, out, static_cast<lsn_t>(first), count) == DRIVER_OP_SUCCESS;
    }

private:
    CdIo_t* cdio_;
};

bool IsDriveLetter(const std::string& name) {
    // A name like "D:" is taken as the default drive rather than as a device path.
    return name.size() == 2 && IsAsciiLetter(name[0]) && name[1] == ':';
}

}  // namespace

bool ParseCueSheet(const std::string& text, std::vector<CueFile>& files) {
    files.clear();
    if (text.size() > kMaxCueBytes) return false;
    std::istringstream in(text);
    std::string line;
    int tracks = 0;
    CueFile::Track* current = nullptr;
    while (std::getline(in, line)) {
        // Strips the carriage return of CRLF sheets before the words are split.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        keyword = AsciiUppered(keyword);
        std::string rest;
        std::getline(words, rest);
        if (keyword == "FILE") {
            CueFile file;
            file.name = FileNameOf(rest);
            if (file.name.empty()) return false;
            files.push_back(file);
            current = nullptr;
        } else if (keyword == "TRACK") {
            // A TRACK before any FILE fails, and the count is capped across all files together.
            if (files.empty() || ++tracks > kMaxTracks) return false;
            std::istringstream parts(rest);
            int number = 0;
            std::string mode;
            if (!(parts >> number >> mode) || number < 1 || number > kMaxTracks) return false;
            CueFile::Track track;
            track.number = number;
            if (!ModeOf(mode, track)) return false;
            files.back().tracks.push_back(track);
            current = &files.back().tracks.back();
            // UINT32_MAX marks a track still without INDEX 01; the check after the loop rejects
            // any track left so.
            current->index1 = UINT32_MAX;
        } else if (keyword == "INDEX") {
            std::istringstream parts(rest);
            int index = -1;
            std::string msf;
            if (!current || !(parts >> index >> msf)) return false;
            uint32_t sectors = 0;
            if (!ParseMsf(msf, sectors)) return false;
            // Other indexes, such as 00, must parse but are otherwise ignored.
            if (index == 1) current->index1 = sectors;
        }
    }
    for (const CueFile& file : files)
        for (const CueFile::Track& t : file.tracks)
            if (t.index1 == UINT32_MAX) return false;
    // A sheet with files but no tracks is rejected.
    return tracks > 0;
}

std::unique_ptr<CdDisc> OpenCueImage(const std::string& cuePath) {
    std::string text;
    if (!ReadWholeFile(cuePath, text, kMaxCueBytes)) return nullptr;
    std::vector<CueFile> files;
    if (!ParseCueSheet(text, files)) return nullptr;
    std::string found;
    // The sheet's found path supplies the folder in which Build looks for the data files.
    FindRegularFile(cuePath, found);
    auto image = std::make_unique<CueImage>();
    if (!image->Build(found, files)) return nullptr;
    return image;
}

std::unique_ptr<CdDisc> OpenCdDrive(const std::string& name) {
    static std::once_flag quiet;
    // The silent log handler is installed once per process, even when drives are opened from
    // several threads.
    std::call_once(quiet, [] { cdio_log_set_handler(QuietCdioLog); });
    const bool defaultDrive = name.empty() || IsDriveLetter(name);
    // A null name asks libcdio for its default device.
    CdIo_t* cdio = cdio_open(defaultDrive ? nullptr : name.c_str(), DRIVER_DEVICE);
    if (!cdio) return nullptr;
    auto disc = std::make_unique<DriveDisc>(cdio);
    // A drive without a readable table of contents yields nullptr; the DriveDisc destructor
    // releases the libcdio handle.
    if (!disc->ReadToc()) return nullptr;
    return disc;
}

}  // namespace vesk::media
