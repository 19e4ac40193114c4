/*
 * Tests the line scrambler: ScrambledLine with each given key must undo itself, keep the length,
 * leave CR and LF as they are and never turn another byte into NUL, CR or LF. The in-place
 * ScrambleText must match it with the default constant.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shared/scramble.h"

namespace {

std::string AllBytesButNul() {
    std::string s;
    for (int b = 1; b < 256; ++b) s.push_back(static_cast<char>(b));
    return s;
}

TEST(ScrambleText, IsItsOwnInverseAndNeverMakesLineBreaksOrNul) {
    // The key list includes the values of LF and CR themselves and both extremes.
    for (int key : {0x00, 0x0A, 0x0D, 0x5C, 0xA7, 0xFF}) {
        // Every byte value at every position of a long line.
        std::string text;
        for (int rep = 0; rep < 4; ++rep) text += AllBytesButNul();
        std::string once = vesk::ScrambledLine(text, static_cast<uint8_t>(key));
        ASSERT_EQ(once.size(), text.size());
        for (size_t i = 0; i < once.size(); ++i) {
            uint8_t b = static_cast<uint8_t>(once[i]);
            if (text[i] == '\n' || text[i] == '\r') {
                EXPECT_EQ(once[i], text[i]) << "key " << key << " at " << i;
            } else {
                EXPECT_NE(b, 0) << "key " << key << " at " << i;
                EXPECT_NE(b, '\n') << "key " << key << " at " << i;
                EXPECT_NE(b, '\r') << "key " << key << " at " << i;
            }
        }
        EXPECT_EQ(vesk::ScrambledLine(once, static_cast<uint8_t>(key)), text) << "key " << key;
    }
}

TEST(ScrambleText, InPlaceRoutineUsesOurConstantAndStopsAtNul) {
    char text[16] = "frame.bmp";
    ScrambleText(text);
    EXPECT_EQ(std::string(text), vesk::ScrambledLine("frame.bmp"));
    // The length stays 9, so no byte became NUL.
    EXPECT_EQ(std::strlen(text), 9u);
    ScrambleText(text);
    EXPECT_STREQ(text, "frame.bmp");
}

TEST(ScrambleText, GoldenBytesOfOurConstant) {
    // name "ab" and size "300", the lines an archive entry starts with
    EXPECT_EQ(vesk::ScrambledLine("ab"), "FD");
    EXPECT_EQ(vesk::ScrambledLine("300"), "tvu");
}

}  // namespace
