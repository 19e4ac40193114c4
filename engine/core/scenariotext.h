// The byte rules of scenario loading, as pure functions (scenariotext.cpp: no files, no window).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/files.h"

namespace vesk {

// Scenarios beyond this size are refused; no script comes near it.
constexpr size_t kMaxScenarioBytes = size_t{64} << 20;

// The script held in a scenario file's bytes, read the way a text-mode reader gives it: CR LF
// arrives as LF and a Ctrl-Z ends the file; a lone CR that still arrives ends its piece of at
// most 2047 bytes as a line end; a NUL ends its piece. A first byte "X" marks the letter-pair
// form: its lines are joined (each cut at its first CR) and decoded. encoded tells which form it
// was.
std::string ScenarioTextFromFile(std::string_view bytes, bool& encoded);
// The same in place: the script text replaces the size bytes it came from (it is never longer);
// its length.
size_t ScenarioTextInPlace(char* bytes, size_t size, bool& encoded);

// The text-mode translation of a file's bytes done in place as they arrive, while each piece is
// fresh in the cache: bytes[0, done) is translated text. A CR that ends a piece is held at
// bytes[done] until the next byte tells whether an LF follows it.
struct TextModeReading {
    static constexpr size_t kNone = SIZE_MAX;
    size_t done = 0;
    size_t unusual = kNone;  // the first NUL or lone CR of the translated text
    bool heldCr = false;
    bool ended = false;  // a Ctrl-Z came: the file ends there, and later bytes are dropped
    // Where the next bytes go: behind the translated text and a held CR.
    size_t Next() const { return done + (heldCr ? 1 : 0); }
    // Translates the count bytes that were put at Next().
    void Arrived(char* bytes, size_t count);
    // At the end of the file a held CR is a lone CR, and stays.
    void Finish();
};

// The rest of ScenarioTextInPlace, on text that the text-mode translation gave, of which
// bytes[1, clean) holds no NUL and no CR.
size_t ScriptTextInPlace(char* bytes, size_t size, bool& encoded, size_t clean = 0);

// The script held in a downloaded body: the text up to its first NUL; behind a first "X" the
// letters without their CR and LF bytes, decoded; otherwise the text without its CR bytes.
std::string ScenarioTextFromBody(std::string_view body, bool& encoded);

// The letters of an encoded scenario decoded with the base letters they were written with.
std::string DecodeScenarioLetters(std::string_view letters);

// Reads a scenario file whole into text, once, in pieces of pieceBytes, and makes it the script
// text in place, with its terminating NUL (scenario.cpp). False when the file cannot be read or
// is too large.
constexpr size_t kScenarioReadPiece = 256 * 1024;
bool ReadScenarioFile(const char* path, ByteBlock& text, bool& encoded, size_t pieceBytes = kScenarioReadPiece);

// A name whose first five bytes are "http:" in any letter case.
bool IsScenarioUrl(std::string_view name);

// Whether a saved game's scenario name names the scenario now loaded: local names by their file
// name part (behind the last "\\", "/" or ":", byte for byte); a URL only by its whole text.
bool IsSameScenario(std::string_view current, std::string_view saved);

}  // namespace vesk
