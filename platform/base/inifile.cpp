#include "platform/base/inifile.h"

#include <cstdint>

#include "platform/base/atomicfile.h"
#include "platform/base/files.h"
#include "platform/base/fixedtext.h"
#include "platform/base/sjis.h"

namespace vesk::ini {
namespace {

enum class LineKind { Other, Section, Key };

struct Line {
    size_t begin = 0;  // first byte of the line
    size_t end = 0;    // end of its text, line end excluded
    size_t next = 0;   // first byte of the next line
    LineKind kind = LineKind::Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key value, trimmed
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Reads the line that starts at pos and moves pos to the next one; false at the end. Lines are
// read one at a time, so even a file of millions of empty lines needs no table of them.
bool NextLine(std::string_view bytes, size_t& pos, Line& line) {
    if (pos >= bytes.size()) return false;
    line = Line{};
    line.begin = pos;
    size_t lf = bytes.find('\n', pos);
    line.next = lf == std::string_view::npos ? bytes.size() : lf + 1;
    line.end = lf == std::string_view::npos ? bytes.size() : lf;
    if (line.end > line.begin && bytes[line.end - 1] == '\r') --line.end;
    std::string_view text = Trim(bytes.substr(line.begin, line.end - line.begin));
    if (!text.empty() && text.front() == '[') {
        size_t close = text.find(']');
        if (close != std::string_view::npos) {
            line.kind = LineKind::Section;
            line.name = Trim(text.substr(1, close - 1));
        }
    } else if (size_t eq = text.find('='); eq != std::string_view::npos) {
        line.kind = LineKind::Key;
        line.name = Trim(text.substr(0, eq));
        line.value = Trim(text.substr(eq + 1));
    }
    pos = line.next;
    return true;
}

bool IsBlankLine(std::string_view bytes, const Line& l) { return Trim(bytes.substr(l.begin, l.end - l.begin)).empty(); }

// The first key line of section/key, looking through every section of that name.
bool FindKeyLine(std::string_view bytes, std::string_view section, std::string_view key, Line& found) {
    bool inSection = false;
    size_t pos = 0;
    Line l;
    while (NextLine(bytes, pos, l)) {
        if (l.kind == LineKind::Section) inSection = SameNameIgnoringCase(l.name, section);
        else if (inSection && l.kind == LineKind::Key && SameNameIgnoringCase(l.name, key)) {
            found = l;
            return true;
        }
    }
    return false;
}

// The last line of the first section of that name that is not blank (its header when it has
// no such line); false when there is no such section.
bool FindSectionEnd(std::string_view bytes, std::string_view section, Line& last) {
    bool inSection = false, seen = false;
    size_t pos = 0;
    Line l;
    while (NextLine(bytes, pos, l)) {
        if (l.kind == LineKind::Section) {
            if (inSection) return true;
            if (!seen && SameNameIgnoringCase(l.name, section)) {
                inSection = seen = true;
                last = l;
            }
        } else if (inSection && !IsBlankLine(bytes, l)) {
            last = l;
        }
    }
    return seen;
}

std::string LineEndOf(std::string_view bytes) {
    size_t lf = bytes.find('\n');
    if (lf == std::string_view::npos) return "\r\n";
    return (lf > 0 && bytes[lf - 1] == '\r') ? "\r\n" : "\n";
}

std::string_view FirstLineOf(std::string_view value) {
    size_t cut = value.find_first_of("\r\n");
    return cut == std::string_view::npos ? value : value.substr(0, cut);
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Hexadecimal digits up to 32 bits; the bit pattern is the value, so "$FFFFFFFF" is -1.
bool ParseHex(std::string_view digits, uint32_t& out) {
    if (digits.empty()) return false;
    uint64_t v = 0;
    for (char c : digits) {
        if (!IsHexDigit(c)) return false;
        v = v * 16 + static_cast<uint64_t>(HexValue(c));
        if (v > 0xFFFFFFFFull) return false;
    }
    out = static_cast<uint32_t>(v);
    return true;
}

// Cuts at a character boundary, so a long value never ends in half a double-byte character.
std::string_view FitValue(std::string_view value) {
    return value.substr(0, SjisFitLength(value.data(), value.size(), kMaxValueBytes));
}

// The profile reader drops one pair of enclosing quotes, double or single: SCENARIO="story.zns"
// names story.zns. What stands inside the quotes is kept as it is, blanks included.
std::string_view WithoutEnclosingQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

bool ReadValue(std::string_view bytes, std::string_view section, std::string_view key, std::string& value) {
    Line l;
    if (!FindKeyLine(bytes, section, key, l)) return false;
    std::string_view v = l.value;
    // A settings text ends at a zero byte, as the fields that receive it do.
    v = v.substr(0, v.find('\0'));
    value.assign(FitValue(WithoutEnclosingQuotes(v)));
    return true;
}

int ParseNumber(std::string_view text, int def) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        uint32_t v = 0;
        return ParseHex(text.substr(2), v) ? static_cast<int>(v) : def;
    }
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return def;
    if (text[0] == '$') {
        uint32_t v = 0;
        if (!ParseHex(text.substr(1), v)) return def;
        return negative ? static_cast<int>(0u - v) : static_cast<int>(v);
    }
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return def;
        v = v * 10 + (c - '0');
        if (v > 2147483648LL) return def;
    }
    if (negative) v = -v;
    if (v > 2147483647LL) return def;
    return static_cast<int>(v);
}

std::string WriteValue(std::string_view bytes, std::string_view section, std::string_view key, std::string_view value) {
    std::string entry = std::string(key) + "=" + std::string(FirstLineOf(value));
    std::string eol = LineEndOf(bytes);
    std::string out;
    Line l;
    if (FindKeyLine(bytes, section, key, l)) {
        out.append(bytes.substr(0, l.begin));
        out.append(entry);
        out.append(bytes.substr(l.end));
        return out;
    }
    // After the last line of the section that is not blank, so blank lines before the next
    // section stay where they are.
    if (FindSectionEnd(bytes, section, l)) {
        out.append(bytes.substr(0, l.end));
        out.append(eol);
        out.append(entry);
        if (l.next > l.end) out.append(bytes.substr(l.end));
        else out.append(eol);
        return out;
    }
    out.assign(bytes);
    if (!out.empty() && out.back() != '\n') out.append(eol);
    out.append("[" + std::string(section) + "]" + eol + entry + eol);
    return out;
}

std::string DeleteKey(std::string_view bytes, std::string_view section, std::string_view key) {
    // Kept bytes are gathered section by section: the lines of the current section wait in
    // pending until its end shows whether a delete emptied it (then its header goes as well).
    std::string out, pending;
    bool inSection = false, deleted = false, kept = false;
    auto flush = [&] {
        if (!(inSection && deleted && !kept)) out += pending;
        pending.clear();
    };
    size_t pos = 0;
    Line l;
    while (NextLine(bytes, pos, l)) {
        std::string_view whole = bytes.substr(l.begin, l.next - l.begin);
        if (l.kind == LineKind::Section) {
            flush();
            inSection = SameNameIgnoringCase(l.name, section);
            deleted = kept = false;
            pending.append(whole);
        } else if (inSection && l.kind == LineKind::Key && SameNameIgnoringCase(l.name, key)) {
            deleted = true;
        } else {
            if (inSection && !IsBlankLine(bytes, l)) kept = true;
            pending.append(whole);
        }
    }
    flush();
    return out;
}

}  // namespace vesk::ini

TIniFile::TIniFile(std::string path) : path_(std::move(path)) {
    std::string found;
    if (!vesk::FindPath(path_, found)) return;  // no file yet: every key takes its default
    if (!vesk::ReadWholeFile(path_, bytes_, vesk::ini::kMaxFileBytes)) {
        bytes_.clear();
        readable_ = false;
    }
}

TIniFile::~TIniFile() {
    if (dirty_) UpdateFile();
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    std::string value;
    if (!vesk::ini::ReadValue(bytes_, section, key, value)) return std::string(def);
    return value;
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    return vesk::ini::ParseNumber(ReadString(section, key, ""), def);
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    std::string value;
    return vesk::ini::ReadValue(bytes_, section, key, value);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    bytes_ = vesk::ini::WriteValue(bytes_, section, key, value);
    dirty_ = true;
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    std::string after = vesk::ini::DeleteKey(bytes_, section, key);
    if (after != bytes_) {
        bytes_.swap(after);
        dirty_ = true;
    }
}

bool TIniFile::UpdateFile() {
    if (!readable_) return false;
    if (!vesk::WriteFileAtomic(path_, bytes_)) return false;
    dirty_ = false;
    return true;
}
