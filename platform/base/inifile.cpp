#include "platform/base/inifile.h"

#include <cstdint>
#include <vector>

#include "platform/base/files.h"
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

std::vector<Line> ParseLines(std::string_view bytes) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < bytes.size()) {
        Line line;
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
        lines.push_back(line);
        pos = line.next;
    }
    return lines;
}

// Index of the first key line of section/key, looking through every section of that name.
long FindKeyLine(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (l.kind == LineKind::Section)
            inSection = SameNameIgnoringCase(l.name, section);
        else if (inSection && l.kind == LineKind::Key && SameNameIgnoringCase(l.name, key))
            return static_cast<long>(i);
    }
    return -1;
}

long FindSectionLine(const std::vector<Line>& lines, std::string_view section) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == LineKind::Section && SameNameIgnoringCase(lines[i].name, section))
            return static_cast<long>(i);
    return -1;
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
    if (value.size() <= kMaxValueBytes) return value;
    size_t i = 0;
    while (i < kMaxValueBytes) {
        size_t step = IsLeadByteSjis(static_cast<uint8_t>(value[i])) ? 2 : 1;
        if (i + step > kMaxValueBytes) break;
        i += step;
    }
    return value.substr(0, i);
}

}  // namespace

bool ReadValue(std::string_view bytes, std::string_view section, std::string_view key, std::string& value) {
    std::vector<Line> lines = ParseLines(bytes);
    long at = FindKeyLine(lines, section, key);
    if (at < 0) return false;
    std::string_view v = lines[static_cast<size_t>(at)].value;
    // A settings text ends at a zero byte, as the fields that receive it do.
    v = v.substr(0, v.find('\0'));
    value.assign(FitValue(v));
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

std::string WriteValue(std::string_view bytes, std::string_view section, std::string_view key,
                       std::string_view value) {
    std::vector<Line> lines = ParseLines(bytes);
    std::string entry = std::string(key) + "=" + std::string(FirstLineOf(value));
    std::string eol = LineEndOf(bytes);
    std::string out;
    long at = FindKeyLine(lines, section, key);
    if (at >= 0) {
        const Line& l = lines[static_cast<size_t>(at)];
        out.append(bytes.substr(0, l.begin));
        out.append(entry);
        out.append(bytes.substr(l.end));
        return out;
    }
    long sec = FindSectionLine(lines, section);
    if (sec >= 0) {
        // After the last line of the section that is not blank, so blank lines before the next
        // section stay where they are.
        size_t last = static_cast<size_t>(sec);
        for (size_t i = last + 1; i < lines.size() && lines[i].kind != LineKind::Section; ++i)
            if (!Trim(bytes.substr(lines[i].begin, lines[i].end - lines[i].begin)).empty()) last = i;
        const Line& l = lines[last];
        out.append(bytes.substr(0, l.end));
        out.append(eol);
        out.append(entry);
        if (l.next > l.end)
            out.append(bytes.substr(l.end));
        else
            out.append(eol);
        return out;
    }
    out.assign(bytes);
    if (!out.empty() && out.back() != '\n') out.append(eol);
    out.append("[" + std::string(section) + "]" + eol + entry + eol);
    return out;
}

std::string DeleteKey(std::string_view bytes, std::string_view section, std::string_view key) {
    std::vector<Line> lines = ParseLines(bytes);
    std::vector<bool> drop(lines.size(), false);
    bool any = false;
    long header = -1;
    auto closeSection = [&](size_t endLine) {
        // A section emptied here (only blank lines left) goes with its header.
        if (header < 0 || !any) return;
        for (size_t i = static_cast<size_t>(header) + 1; i < endLine; ++i)
            if (!drop[i] && !Trim(bytes.substr(lines[i].begin, lines[i].end - lines[i].begin)).empty()) return;
        for (size_t i = static_cast<size_t>(header); i < endLine; ++i) drop[i] = true;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (l.kind == LineKind::Section) {
            closeSection(i);
            any = false;
            header = SameNameIgnoringCase(l.name, section) ? static_cast<long>(i) : -1;
        } else if (header >= 0 && l.kind == LineKind::Key && SameNameIgnoringCase(l.name, key)) {
            drop[i] = true;
            any = true;
        }
    }
    closeSection(lines.size());
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i)
        if (!drop[i]) out.append(bytes.substr(lines[i].begin, lines[i].next - lines[i].begin));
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
