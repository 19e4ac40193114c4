// The byte rules of scenario loading, as pure functions (scenariotext.cpp: no files, no window).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vesk {

// Scenarios beyond this size are refused; no script comes near it.
constexpr size_t kMaxScenarioBytes = size_t{64} << 20;

// The script held in a scenario file's bytes, read the way a text-mode reader gives it: CR LF
// arrives as LF and a Ctrl-Z ends the file; a lone CR that still arrives ends its piece of at
// most 2047 bytes as a line end; a NUL ends its piece. A first byte "X" marks the letter-pair
// form: its lines are joined (each cut at its first CR) and decoded. encoded tells which form it
// was.
std::string ScenarioTextFromFile(std::string_view bytes, bool& encoded);

// The script held in a downloaded body: the text up to its first NUL; behind a first "X" the
// letters without their CR and LF bytes, decoded; otherwise the text without its CR bytes.
std::string ScenarioTextFromBody(std::string_view body, bool& encoded);

// The letters of an encoded scenario decoded with the base letters they were written with.
std::string DecodeScenarioLetters(std::string_view letters);

// A name whose first five bytes are "http:" in any letter case.
bool IsScenarioUrl(std::string_view name);

// Whether a saved game's scenario name names the scenario now loaded: local names by their file
// name part (behind the last "\\", "/" or ":", byte for byte); a URL only by its whole text.
bool IsSameScenario(std::string_view current, std::string_view saved);

}  // namespace vesk
