/*
 * Checks ForTerminal, which readies text for a terminal: valid UTF-8, line feed and tab pass
 * through, while other control bytes, DEL, UTF-8-encoded C1 controls and bytes that form no
 * complete character are each written as a backslash, "x" and two lowercase hex digits, so a
 * printed name cannot retitle the window, clear the screen or overwrite a line.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/terminaltext.h"

namespace {

TEST(TerminalText, ControlCharactersAndBrokenBytesAreEscaped) {
    struct Case {
        const char* what;
        std::string text, want;
    } const cases[] = {
        {"plain text", "Cannot open the file \"bgm01.mid\"", "Cannot open the file \"bgm01.mid\""},
        {"Japanese text stays", "\xe8\x83\x8c\xe6\x99\xaf.bmp", "\xe8\x83\x8c\xe6\x99\xaf.bmp"},
        {"line feed and tab stay", "a\nb\tc", "a\nb\tc"},
        {"window title sequence", "\x1b]0;owned\x07.mid", "\\x1b]0;owned\\x07.mid"},
        {"clear screen", "\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},
        {"carriage return and backspace", "ok\r\bfake", "ok\\x0d\\x08fake"},
        {"NUL and DEL", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
        {"C1 control sequence introducer", "\xc2\x9b" "2J", "\\xc2\\x9b2J"},
        {"the next character after C1 stays", "\xc2\xa0x", "\xc2\xa0x"},
        {"a lone high byte", "\x9b" "2J", "\\x9b2J"},
        {"a cut sequence at the end", "ab\xe8\x83", "ab\\xe8\\x83"},
    };
    for (const Case& c : cases) EXPECT_EQ(vesk::ForTerminal(c.text), c.want) << c.what;
}

}  // namespace
