// The saved-game file format: writer and parser over bytes (no Qt).
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "platform/base/asciicase.h"
#include "platform/base/fixedtext.h"
#include "engine/core/runstate.h"
#include "engine/core/savegame.h"

namespace vesk::savegame {

namespace {

constexpr char kLf = '\n';
// A logical line keeps at most this many bytes; in the encoded form a decoded piece that would
// pass it is dropped, while the reading still goes on to the line's LF.
constexpr size_t kLogicalLineLimit = 8191;
// One read of the file takes at most this much; the rest of a longer line is the next read. Our
// own files never split a letter pair so: the first read takes the odd "X" beyond it, and every
// later line starts on a pair and the length is even.
constexpr size_t kPhysicalReadLimit = 8190;
// A variable's value is cut so that it fits in this many bytes, with SjisFitLength choosing the
// cut.
constexpr size_t kVariableValueLimit = 255;

void AppendLine(std::string& out, const char* key, const std::string& value) {
    out += key;
    out += value;
    out += kLf;
}

// std::to_string writes a negative value with its '-', which ReadNumber reads back as the same
// number.
void AppendLine(std::string& out, const char* key, int value) { AppendLine(out, key, std::to_string(value)); }

// The key line of a picture goes with the text before it; the picture's bytes are a piece of
// their own, handed on as they are.
void PictureLine(std::string& text, PictureTarget target, const SavedPicture& picture, const SavedGamePieces& write) {
    // An absent picture writes no key line, so the reader gets no entry for that target.
    if (!picture.present) return;
    // The key and the byte count are encoded together; the raw LF that follows ends the physical
    // line, so once the reader has decoded this key line its position stands on the first JPEG
    // byte.
    text += EncodeLetterPairs(std::string(PictureKey(target)) + std::to_string(picture.jpeg.size()) + kLf);
    text += kLf;
    // The text gathered so far goes out before the picture's bytes, so the pieces reach write in
    // file order; clearing it starts the next piece empty.
    write(text);
    text.clear();
    write(picture.jpeg);
}

// The text behind key when line starts with it.
bool MatchKey(const std::string& line, const char* key, std::string& rest) {
    // A case-sensitive prefix test: everything after the key, even an empty value, becomes rest.
    const size_t n = std::strlen(key);
    if (line.compare(0, n, key) != 0) return false;
    rest = line.substr(n);
    return true;
}

// The header key line starts with, or none.
const HeaderKeyRow* MatchHeaderKey(const std::string& line, std::string& rest) {
    for (size_t i = 0; i < kHeaderKeyCount; ++i)
        if (MatchKey(line, kHeaderKeys[i].key, rest)) return &kHeaderKeys[i];
    return nullptr;
}

// Reads the file one physical line (up to and with its LF, at most kPhysicalReadLimit bytes) at
// a time; picture bytes are taken from the same position.
class FileReader {
public:
    explicit FileReader(std::string_view bytes) : bytes_(bytes) {}
    // Gives the bytes up to and with the next LF, cut at limit; a line without LF gives the rest
    // of the file. For example, with limit 8190 a 10000-byte line comes as 8190 bytes, then 1810.
    bool ReadLine(std::string_view& line, size_t limit = kPhysicalReadLimit) {
        if (pos_ >= bytes_.size()) return false;
        size_t lf = bytes_.find(kLf, pos_);
        size_t end = lf == std::string_view::npos ? bytes_.size() : lf + 1;
        end = std::min(end, pos_ + limit);
        line = bytes_.substr(pos_, end - pos_);
        pos_ = end;
        return true;
    }
    // substr stops at the end of the bytes, so a short file gives fewer than n bytes and pos_
    // never passes the end.
    void ReadBlock(size_t n, std::string& out) {
        out.assign(bytes_.substr(pos_, n));
        pos_ += out.size();
    }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
};

std::string_view CutAtLineEnd(std::string_view line) {
    // The view of length 3 makes the NUL one of the stop bytes, so the NUL the writer puts at the
    // end also ends a line.
    size_t end = line.find_first_of(std::string_view("\r\n\0", 3));
    return end == std::string_view::npos ? line : line.substr(0, end);
}

class Parser {
public:
    Parser(std::string_view bytes, LetterBases bases, LoadedGame& out, const PictureRead& onPicture)
        : file_(bytes), bases_(bases), out_(out), onPicture_(onPicture) {}

    // Reads to the end of the file; a file cut short gives what it holds.
    ParseResult Run(std::string_view bytes) {
        // An empty file gives Truncated, and out keeps its start values.
        if (bytes.empty()) return ParseResult::Truncated;
        std::string_view first;
        // Without snapshots an encoded file is one long line: its letters are read in pairs.
        file_.ReadLine(first, bytes[0] == 'X' ? kPhysicalReadLimit + 1 : kPhysicalReadLimit);
        // first is never empty here, because bytes is not empty and the limit is at least 8190.
        encoded_ = first[0] == 'X';
        out_.plain = !encoded_;
        if (encoded_) {
            // The letters start behind the "X"; anything after the first CR, LF or NUL is not part
            // of them.
            current_ = CutAtLineEnd(first.substr(1));
            readPoint_ = 0;
        }
        std::string line;
        bool more = true;
        bool firstPlain = !encoded_;
        while (more) {
            if (encoded_) {
                more = BuildEncodedLine(line);
            } else {
                std::string_view physical;
                if (firstPlain) {
                    physical = first;
                    firstPlain = false;
                } else if (!file_.ReadLine(physical)) {
                    break;
                }
                line.assign(physical.substr(0, std::min(physical.size(), kLogicalLineLimit)));
            }
            // Drops the CR or LF that ended the logical line, and anything behind a NUL. Run still
            // handles the partial line that BuildEncodedLine gathered before the file ended.
            line = std::string(CutAtLineEnd(line));
            HandleLine(line);
        }
        // Ok depends only on having read "SETTING_END", not on having reached the end of the
        // bytes.
        return out_.settingEnd ? ParseResult::Ok : ParseResult::Truncated;
    }

private:
    // One logical line of the encoded form; false once the file has ended.
    bool BuildEncodedLine(std::string& line) {
        line.clear();
        std::string piece;
        for (;;) {
            // With fewer than two letters left, the next physical line replaces current_. At the
            // file's end this returns false and leaves the text gathered so far in line.
            while (current_.size() - readPoint_ < 2) {
                std::string_view physical;
                if (!file_.ReadLine(physical)) return false;
                current_ = CutAtLineEnd(physical);
                readPoint_ = 0;
            }
            readPoint_ = DecodeLetterPairAt(current_, readPoint_, piece, bases_);
            if (line.size() + piece.size() <= kLogicalLineLimit) line += piece;
            // A logical line ends with the piece that holds a CR or LF.
            if (piece.find_first_of("\r\n") != std::string::npos) return true;
        }
    }

    void HandleLine(const std::string& line) {
        // Once "SETTING_END" has been read, every later line is taken as a variable line.
        if (out_.settingEnd) {
            HandleVariableLine(line);
        } else {
            HandleSettingLine(line);
        }
    }

    void HandleVariableLine(const std::string& line) {
        // A line without '=' is skipped. Otherwise the text after the first '=' is quoted: "hp=12"
        // gives 'hp="12"'.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) return;
        const std::string value = line.substr(eq + 1);
        const size_t keep = SjisFitLength(value.data(), value.size(), kVariableValueLimit);
        out_.variableLines.push_back(line.substr(0, eq) + "=\"" + value.substr(0, keep) + "\"");
    }

    void HandleSettingLine(const std::string& line) {
        std::string rest;
        if (const HeaderKeyRow* row = MatchHeaderKey(line, rest)) {
            ReadHeaderValue(*row, rest);
        } else if (MatchKey(line, kSelectTextKey, rest)) {
            // The writer encodes the choice text once more inside its line, so the rest of the
            // line is decoded a second time here.
            out_.selectText = DecodeLetterPairs(rest, bases_);
            out_.hasSelectText = true;
        } else if (line == "SETTING_END") {
            out_.settingEnd = true;
        } else {
            // Picture keys are tried last; a line that matches nothing is passed over.
            for (const PictureTarget target : {ScreenPicture, BufferPicture, MessagePicture})
                if (MatchKey(line, PictureKey(target), rest)) return ReadPicture(target, rest);
        }
    }

    void ReadHeaderValue(const HeaderKeyRow& row, const std::string& rest) {
        switch (row.kind) {
            case HeaderKeyRow::Text:
                out_.*row.loadedText = rest;
                // The "script:" row has no loadedHas, so the flag is set only for rows that have
                // one.
                if (row.loadedHas) out_.*row.loadedHas = true;
                break;
            case HeaderKeyRow::Number:
                (out_.*row.loadedNumber).set = true;
                (out_.*row.loadedNumber).value = ReadNumber(rest);
                break;
            case HeaderKeyRow::Held:
            // The writer always writes 1 for "wait_mode:", but the reader stores whatever number
            // is there.
            case HeaderKeyRow::WaitFlag: out_.*row.loadedHeld = ReadNumber(rest); break;
            case HeaderKeyRow::IconKind: {
                const int kind = ReadNumber(rest);
                // A kind outside 1..4 leaves the earlier value in place, so the last valid
                // "wait_bmp:" wins.
                if (kind >= 1 && kind <= 4) out_.waitIconKind = kind;
                break;
            }
        }
    }

    // n bytes from where the reading stands; a file that ends first gives the bytes it has.
    void ReadPicture(PictureTarget target, const std::string& rest) {
        // For n <= 0 no bytes are taken, yet an entry with an empty jpeg is still added. The
        // callback runs after the push, so out_.pictures.back() is this picture.
        const int n = ReadNumber(rest);
        LoadedGame::Picture picture{target, std::string()};
        if (n > 0) file_.ReadBlock(static_cast<size_t>(n), picture.jpeg);
        out_.pictures.push_back(std::move(picture));
        if (onPicture_) onPicture_(out_);
    }

    FileReader file_;
    LetterBases bases_;
    LoadedGame& out_;
    // Held by reference; the Parser exists only during ParseSavedGame's call, within the lifetime
    // of its argument.
    const PictureRead& onPicture_;
    bool encoded_ = false;
    // A view into the parsed bytes, so those bytes must stay alive while the parser reads.
    std::string_view current_;
    size_t readPoint_ = 0;
};

}  // namespace

namespace {
using Row = HeaderKeyRow;
using H = SaveHeader;
using G = LoadedGame;
// The helpers set to nullptr the member pointers that their kind never reads.
constexpr Row TextKey(const char* key, std::string H::*saved, std::string G::*loaded, bool G::*has) {
    return Row{key, Row::Text, Row::Always, saved, nullptr, loaded, has, nullptr, nullptr};
}
constexpr Row NumberKey(const char* key, int H::*saved, G::Number G::*loaded, Row::When when = Row::Always) {
    return Row{key, Row::Number, when, nullptr, saved, nullptr, nullptr, loaded, nullptr};
}
constexpr Row HeldKey(const char* key, int H::*saved, int G::*loaded) {
    return Row{key, Row::Held, Row::Always, nullptr, saved, nullptr, nullptr, nullptr, loaded};
}
}  // namespace

// clang-format off
const HeaderKeyRow kHeaderKeys[] = {
    TextKey("script:", &H::script, &G::script, nullptr),
    TextKey("scene:", &H::scene, &G::scene, &G::hasScene),
    HeldKey("now:", &H::now, &G::now),
    TextKey("picture:", &H::picture, &G::picture, &G::hasPicture),
    TextKey("bgm:", &H::bgm, &G::bgm, &G::hasBgm),
    TextKey("wav:", &H::wav, &G::wav, &G::hasWav),
    TextKey("chara:", &H::chara, &G::chara, &G::hasChara),
    HeldKey("FRAME:", &H::FRAME, &G::FRAME),
    HeldKey("BGMLOOP:", &H::BGMLOOP, &G::BGMLOOP),
    HeldKey("WAVLOOP:", &H::WAVLOOP, &G::WAVLOOP),
    NumberKey("textcolor:", &H::textcolor, &G::textcolor),
    NumberKey("bgtextcolor:", &H::bgtextcolor, &G::bgtextcolor),
    NumberKey("selectcolor:", &H::selectcolor, &G::selectcolor),
    NumberKey("selectbackcolor:", &H::selectbackcolor, &G::selectbackcolor),
    NumberKey("selecttextcolor:", &H::selecttextcolor, &G::selecttextcolor),
    NumberKey("graphicpencolor:", &H::graphicpencolor, &G::graphicpencolor),
    NumberKey("graphicbrushcolor:", &H::graphicbrushcolor, &G::graphicbrushcolor),
    NumberKey("soundfadetime:", &H::soundfadetime, &G::soundfadetime),
    HeldKey("adv_mode:", &H::adv_mode, &G::adv_mode),
    Row{"wait_mode:", Row::WaitFlag, Row::WithWaitIcon, nullptr, nullptr, nullptr, nullptr, nullptr, &G::wait_mode},
    NumberKey("skip_mode:", &H::skip_mode, &G::skip_mode),
    NumberKey("message_exist:", &H::message_exist, &G::message_exist),
    NumberKey("select_x:", &H::select_x, &G::select_x),
    NumberKey("select_y:", &H::select_y, &G::select_y),
    Row{"wait_bmp:", Row::IconKind, Row::WithWaitIcon, nullptr, &H::waitIconKind, nullptr, nullptr, nullptr, nullptr},
    NumberKey("select_now:", &H::select_now, &G::select_now, Row::WithChoiceIcon),
    NumberKey("select_number:", &H::select_number, &G::select_number, Row::WithChoiceIcon),
};
// clang-format on
const size_t kHeaderKeyCount = sizeof kHeaderKeys / sizeof kHeaderKeys[0];

const char* PictureKey(PictureTarget target) {
    switch (target) {
        case ScreenPicture: return "bDISPLAY_IMAGE:";
        case BufferPicture: return "bBUFFER_IMAGE:";
        case MessagePicture: return "bMESSAAGE_BAK:";
    }
    // A value outside the enum gives an empty key.
    return "";
}

bool WritesKey(const HeaderKeyRow& row, const SaveHeader& h) {
    switch (row.when) {
        case HeaderKeyRow::Always: return true;
        case HeaderKeyRow::WithWaitIcon: return h.waitIcon;
        // The select keys need both an active wait icon and the icon kind 4.
        case HeaderKeyRow::WithChoiceIcon: return h.waitIcon && h.waitIconKind == 4;
    }
    return false;
}

std::string HeaderText(const SaveHeader& h) {
    std::string out;
    for (size_t i = 0; i < kHeaderKeyCount; ++i) {
        const HeaderKeyRow& row = kHeaderKeys[i];
        if (!WritesKey(row, h)) continue;
        switch (row.kind) {
            case HeaderKeyRow::Text: AppendLine(out, row.key, h.*row.savedText); break;
            // WaitFlag writes a constant 1; "wait_mode:" is written only with a wait icon, so its
            // presence alone says that one was active.
            case HeaderKeyRow::WaitFlag: AppendLine(out, row.key, 1); break;
            default: AppendLine(out, row.key, h.*row.savedNumber); break;
        }
    }
    return out;
}

void WriteSavedGame(const SaveContents& c, const SavedGamePieces& write) {
    std::string text = "X";
    // The encoded header follows the "X" directly, on the first physical line.
    text += EncodeLetterPairs(HeaderText(c.header));
    PictureLine(text, ScreenPicture, c.screen, write);
    PictureLine(text, BufferPicture, c.buffer, write);
    PictureLine(text, MessagePicture, c.message, write);
    // The reader takes "select_text:" whatever adv_mode holds; only the writer checks it here.
    if (c.header.adv_mode == SelectWait) {
        text += EncodeLetterPairs(kSelectTextKey + EncodeLetterPairs(c.selectText) + kLf);
        text += kLf;
    }
    // Without pictures or choice text, the header, "SETTING_END" and the variables form one
    // physical line, which is why the reader's first read is one byte longer.
    text += EncodeLetterPairs(std::string("SETTING_END") + kLf);
    text += EncodeLetterPairs(c.variableText);
    // The closing NUL stops CutAtLineEnd, so nothing behind it is decoded.
    text += '\0';
    write(text);
}

std::string BuildSavedGame(const SaveContents& c) {
    std::string out;
    // Gathers the same pieces that WriteSavedGame hands out into one block.
    WriteSavedGame(c, [&](std::string_view piece) { out += piece; });
    return out;
}

size_t ResumeOffset(const char* text, size_t size, size_t pos) {
    // A pos past size is taken as size.
    if (!text || pos > size) pos = size;
    for (size_t q = pos; q > 0; --q) {
        // Only a line start after an LF counts, so offset 0 is never checked. For "a\n[text]x"
        // with pos 8 this gives 2; for "a\n[sel]x" it gives pos.
        if (text[q - 1] == kLf && q < size && text[q] == '[') {
            return size - q >= 6 && std::memcmp(text + q, "[text]", 6) == 0 ? q : pos;
        }
    }
    return 0;
}

std::string WithSavedGameExtension(std::string_view path) {
    std::string out(path);
    // For example, "save.ZND" stays as it is, while "save.txt" becomes "save.txt.znd".
    if (!HasExtension(BareFileName(path), ".znd")) out += ".znd";
    return out;
}

int ReadNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<uint8_t>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Holding value at INT_MAX + 1 keeps the int64 from overflowing, and it lets "-2147483648"
        // read exactly. "-99999999999" gives INT_MIN, "12abc" gives 12 and "" gives 0.
        if (value > int64_t{INT_MAX} + 1) value = int64_t{INT_MAX} + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return static_cast<int>(value);
}

std::string_view FirstLineLetters(std::string_view bytes) {
    // A plain file, or an empty one, has no letters to give.
    if (bytes.empty() || bytes[0] != 'X') return {};
    return CutAtLineEnd(bytes.substr(1));
}

ParseResult ParseSavedGame(std::string_view bytes, LetterBases bases, LoadedGame& out, const PictureRead& onPicture) {
    // out is reset first, so keys the file lacks keep their start values and nothing from an
    // earlier parse remains.
    out = LoadedGame();
    return Parser(bytes, bases, out, onPicture).Run(bytes);
}

}  // namespace vesk::savegame
