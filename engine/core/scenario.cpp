// Scenario loading (file, letter-pair encoded file, URL) and the letter-pair text methods.
#include "engine/core/scenariotext.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/mainwindow.h"
#include "platform/base/files.h"
#include "platform/base/sjis.h"
#include "platform/net/http.h"
#include "shared/letterpair.h"
#include "shared/resolvepath.h"

namespace {

// The error the platform raises for a file that cannot be opened: the system's text for it.
[[noreturn]] void RaiseOpenError(int error) {
    throw EngineError(vesk::Utf8ToSjis(std::strerror(error ? error : ENOENT)));
}

// Why path cannot be opened as a scenario file, or 0. Only a regular file holds a scenario: a
// folder, FIFO or device fails here like a missing file, never as a file that cannot be read.
int ScenarioFileError(const char* path) {
    if (vesk::RegularFileExists(path)) return 0;
    if (vesk::DirectoryExists(path)) return EISDIR;
    std::string found;
    return vesk::FindPath(path, found) ? EINVAL : ENOENT;
}

}  // namespace

namespace vesk {

bool ReadScenarioFile(const char* path, ByteBlock& text, bool& encoded, size_t pieceBytes) {
    text.clear();
    RegularFileReader file(path);
    if (!file.IsOpen() || file.Size() > kMaxScenarioBytes || pieceBytes == 0) return false;
    // Read once, into the block the script keeps, and translated piece by piece where it lands;
    // one byte more than the size shows a file that grew meanwhile, and holds the NUL.
    text.resize(static_cast<size_t>(file.Size()) + 1);
    TextModeReading reading;
    while (!reading.ended) {
        if (reading.Next() == text.size()) {
            if (text.size() > kMaxScenarioBytes) return false;
            text.resize(std::min(text.size() * 2, kMaxScenarioBytes + 1));
        }
        const long n = file.ReadSome(text.data() + reading.Next(), std::min(pieceBytes, text.size() - reading.Next()));
        if (n < 0) return false;
        if (n == 0) break;
        reading.Arrived(text.data(), static_cast<size_t>(n));
    }
    reading.Finish();
    text.resize(ScriptTextInPlace(text.data(), reading.done, encoded, reading.unusual));
    text.push_back(0);
    return true;
}

}  // namespace vesk

int TForm1::LoadScenario(const char* name) {
    if (!name || !*name) return 1;
    // A download already waits and lets keys run; a second load would nest inside it.
    if (DownloadInProgress) return 1;
    // A name cut to fit `script` would name another file; saved games store that field.
    if (std::strlen(name) >= sizeof script) return 1;
    const std::string wanted = name;  // name may live in a field this load changes

    // The new script, zero-terminated; it becomes ScriptBuffer as it stands.
    vesk::ByteBlock text;
    bool encoded = false;
    if (vesk::IsScenarioUrl(wanted)) {
        if (!NMHTTP1) NMHTTP1 = new TNMHTTP();
        NMHTTP1->OnFailure = [this] { NMHTTP1Failure(); };
        DownloadInProgress = true;
        bool fetched = false;
        try {
            fetched = NMHTTP1->Get(wanted);
        } catch (...) {
            DownloadInProgress = false;
            throw;
        }
        DownloadInProgress = false;
        // A failure status has run the closing sequence meanwhile: nothing is loaded.
        if (!fetched) return 1;
        const std::string body = vesk::ScenarioTextFromBody(NMHTTP1->Body, encoded);
        NMHTTP1->Body.clear();
        text.reserve(body.size() + 1);
        text.assign(body.begin(), body.end());
        text.push_back(0);
    } else {
        char path[512];
        if (!ResolvePath(wanted.c_str(), path)) return 1;
        if (const int error = ScenarioFileError(path)) RaiseOpenError(error);
        if (!vesk::ReadScenarioFile(path, text, encoded)) return 1;
    }
    if (text.size() > vesk::kMaxScenarioBytes) return 1;  // the text and its NUL

    FreeScript();
    ScriptBuffer = std::move(text);
    ScriptPos = 0;
    BumpGeneration();
    FillBackBuffer(0xFFFFFF);
    CrossFade(kWhiteFadeDuration);
    if (encoded) {
        if (DebugMonitorState == MonitorRequested) DebugMonitorState = MonitorNone;
        else if (DebugMonitorState == MonitorOpen) DebugMonitorState = MonitorToClose;
    }
    StoreText(script, wanted.c_str());
    return 0;
}

void TForm1::FreeScript() {
    ScriptBuffer.clear();
    ScriptBuffer.shrink_to_fit();
    ScriptPos = kNoPosition;
}

// The server answered with a failure status: the game ends.
void TForm1::NMHTTP1Failure() { RunEnding(); }

void TForm1::EncodeLetterText(char* output, const char* input) {
    const std::string letters = vesk::EncodeLetterPairs(input ? input : "");
    std::memcpy(output, letters.data(), letters.size());
    output[letters.size()] = 0;
}

void TForm1::DecodeLetterText(char* output, const char* input) {
    const std::string text = vesk::DecodeLetterPairs(input ? input : "", LetterPairBases);
    std::memcpy(output, text.data(), text.size());
    output[text.size()] = 0;
}

const char* TForm1::DecodeLetterPair(char* output, const char* pair) {
    // Looks at no more than the two letters (or the one before the text's end).
    const size_t available = pair[0] == 0 ? 0 : (pair[1] == 0 ? 1 : 2);
    std::string piece;
    const size_t next = vesk::DecodeLetterPairAt(std::string_view(pair, available), 0, piece, LetterPairBases);
    std::memcpy(output, piece.data(), piece.size());
    output[piece.size()] = 0;
    return pair + next;
}

void TForm1::UseSavedGameLetterBases(const char* firstLineLetters) {
    LetterPairBases = vesk::FindSavedGameLetterBases(firstLineLetters ? firstLineLetters : "");
}
