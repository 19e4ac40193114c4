#include <gtest/gtest.h>

#include <string>

#include "platform/base/clock.h"
#include "platform/base/sjis.h"

namespace {

class VirtualClockTest : public ::testing::Test {
protected:
    void TearDown() override { vesk::clock::UseVirtualClock(false); }
};

TEST_F(VirtualClockTest, MovesOnlyWhenToldAndWraps) {
    vesk::clock::UseVirtualClock(true, 1000);
    EXPECT_TRUE(vesk::clock::IsVirtual());
    EXPECT_EQ(timeGetTime(), 1000u);
    EXPECT_EQ(timeGetTime(), 1000u);
    Sleep(250);
    EXPECT_EQ(timeGetTime(), 1250u);
    vesk::clock::Advance(50);
    EXPECT_EQ(timeGetTime(), 1300u);

    // The 32-bit clock wraps; differences taken modulo 2^32 stay right across the wrap.
    vesk::clock::UseVirtualClock(true, 0xFFFFFF00u);
    uint32_t before = timeGetTime();
    Sleep(0x200);
    EXPECT_EQ(timeGetTime(), 0x100u);
    EXPECT_EQ(timeGetTime() - before, 0x200u);
}

TEST_F(VirtualClockTest, RealClockAdvancesWithSleep) {
    vesk::clock::UseVirtualClock(false);
    EXPECT_FALSE(vesk::clock::IsVirtual());
    uint32_t before = timeGetTime();
    Sleep(20);
    EXPECT_GE(timeGetTime() - before, 20u);  // at least the sleep; no upper bound is asserted
    EXPECT_GT(vesk::clock::CalendarSeconds(), 1600000000);
}

struct SjisCase {
    const char* sjis;
    const char* utf8;
};

TEST(ShiftJis, ConvertsBothWays) {
    const SjisCase cases[] = {
        {"plain ASCII", "plain ASCII"},
        {"\x82\xA0\x82\xA2", "あい"},
        {"\x95\x5C\x8E\xA6", "表示"},  // second byte 0x5C
        {"\x83\x5C\x83\x74\x83\x67", "ソフト"},
        {"\x81\x5C", "―"},   // CP932's own mapping of 0x815C
        {"\x87\x40", "①"},   // NEC special characters are CP932 only
        {"\xB1\xB2", "ｱｲ"},  // half-width katakana
        {"\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E", "ＭＳ ゴシック"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vesk::SjisToUtf8(c.sjis), c.utf8) << c.utf8;
        EXPECT_EQ(vesk::Utf8ToSjis(c.utf8), c.sjis) << c.utf8;
        std::string out;
        EXPECT_TRUE(vesk::TrySjisToUtf8(c.sjis, out)) << c.utf8;
        EXPECT_TRUE(vesk::TryUtf8ToSjis(c.utf8, out)) << c.utf8;
    }
}

TEST(ShiftJis, InvalidBytesBecomeQuestionMarksOrFailTheStrictForm) {
    std::string out;
    // A lead byte with no second byte, and a byte that starts nothing.
    EXPECT_FALSE(vesk::TrySjisToUtf8("ab\x82", out));
    EXPECT_FALSE(vesk::TrySjisToUtf8("\xFF", out));
    EXPECT_EQ(vesk::SjisToUtf8("a\xFF"
                               "b"),
              "a?b");
    // Characters with no Shift-JIS form.
    EXPECT_FALSE(vesk::TryUtf8ToSjis("\xF0\x9F\x98\x80", out));
    EXPECT_EQ(vesk::Utf8ToSjis("x\xC3\xA9y").find('x'), 0u);
    EXPECT_NE(vesk::Utf8ToSjis("x\xC3\xA9y").find('y'), std::string::npos);
    // A long text converts whole (the buffer grows as needed).
    std::string longSjis;
    for (int i = 0; i < 5000; ++i) longSjis += "\x82\xA0";
    std::string utf8 = vesk::SjisToUtf8(longSjis);
    EXPECT_EQ(utf8.size(), 15000u);
    EXPECT_EQ(vesk::Utf8ToSjis(utf8), longSjis);
}

TEST(ShiftJis, LeadAndTrailBytes) {
    for (int b = 0; b < 256; ++b) {
        const bool script = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF);
        const bool codePage = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        const bool trail = (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
        EXPECT_EQ(vesk::IsScriptLeadByte(static_cast<uint8_t>(b)), script) << b;
        EXPECT_EQ(vesk::IsCodePageLeadByte(static_cast<uint8_t>(b)), codePage) << b;
        EXPECT_EQ(vesk::IsCodePageTrailByte(static_cast<uint8_t>(b)), trail) << b;
    }
}

TEST(ShiftJis, BareFileNameSplitsOnlyAtRealSeparators) {
    struct Case {
        const char* path;
        const char* separators;
        const char* bare;
    };
    const Case cases[] = {
        {"pic\\bg\\room.bmp", "\\/:", "room.bmp"},
        {"D:room.bmp", "\\/:", "room.bmp"},
        {"/tmp/\xE3\x81\x82/bg.bmp", "\\/:", "bg.bmp"},  // UTF-8 "あ" ends in 0x82
        {"\x95\x5C.bmp", "\\/:", "\x95\x5C.bmp"},        // 0x5C as a second byte
        {"a\\\x95\x5C\\b.bmp", "\\/:", "b.bmp"},
        {"x\x81", "\\/:", "x\x81"},  // a lead byte at the end stands alone
        {"a/b\\c", "\\:", "c"},      // '/' only where the caller names it
        {"a\\b/c", "\\:", "b/c"},
        {"dir\\", "\\/:", ""},
        {"", "\\/:", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(vesk::BareFileName(c.path, c.separators), c.bare) << c.path;
}

}  // namespace
