// Any letter text decodes the same whole and pair by pair, and any text survives encoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shared/letterpair.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    // The bases come from the input itself, so the whole decode and the pairwise decode below use
    // the same ones.
    const vesk::LetterBases bases = vesk::FindScenarioLetterBases(input);
    const std::string whole = vesk::DecodeLetterPairs(input, bases);
    std::string pairwise, piece;
    size_t pos = 0;
    while (pos < input.size()) {
        size_t next = vesk::DecodeLetterPairAt(input, pos, piece, bases);
        // Every step must advance and stay within the input. Otherwise the loop could spin forever
        // or read past the end.
        if (next <= pos || next > input.size()) std::abort();
        pairwise += piece;
        pos = next;
    }
    // Decoding never lengthens the text and never yields a NUL.
    if (pairwise != whole || whole.size() > input.size() || whole.find('\0') != std::string::npos) std::abort();
    vesk::FindSavedGameLetterBases(input);

    // Only the text before the first NUL is round-tripped, because decoded text cannot hold a NUL.
    const std::string text = input.substr(0, input.find('\0'));
    const std::string letters = vesk::EncodeLetterPairs(text);
    // Encoding at most doubles the length: 3 bytes give at most 6 letters.
    if (letters.size() > 2 * text.size() || vesk::DecodeLetterPairs(letters) != text) std::abort();
    return 0;
}
