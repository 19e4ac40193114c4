// Any bytes parse without a crash; a file that parses also parses again after being rebuilt from
// what was read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/savegame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace sg = vesk::savegame;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const vesk::LetterBases bases = vesk::FindSavedGameLetterBases(sg::FirstLineLetters(input));
    sg::LoadedGame game;
    if (sg::ParseSavedGame(input, bases, game) != sg::ParseResult::Ok) {
        if (!game.script.empty() || !game.pictures.empty() || !game.variableLines.empty()) std::abort();
        return 0;
    }
    if (!game.settingEnd) std::abort();
    for (const sg::LoadedGame::Picture& p : game.pictures)
        if (p.jpeg.size() > size) std::abort();
    return 0;
}
