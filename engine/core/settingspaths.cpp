// The scenario name as the settings file keeps it: a path relative to the program folder (no window).
#include "engine/core/settingspaths.h"

#include <vector>

#include "platform/base/asciicase.h"
#include "platform/base/sjis.h"
#include "shared/resolvepath.h"

namespace vesk {
namespace {

// Lexical full path: "." dropped, ".." takes the folder before it away.
std::vector<std::string> FullPathComponents(const std::string& path) {
    // Splits only on '/' and drops empty parts. A ".." at the top is discarded, so "/a/./b/../c"
    // gives {a, c}. The loop runs while start <= size so that the last part is also taken.
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    return parts;
}

}  // namespace

// Falls back to the bytes as given when they cannot be converted. Only single-byte characters are
// lowercased; the second byte of a two-byte character is skipped, so it is never altered.
std::string ToSettingsText(const std::string& diskName) {
    std::string sjis;
    if (!TryUtf8ToSjis(diskName, sjis)) sjis = diskName;
    for (size_t i = 0; i < sjis.size(); ++i) {
        if (CodePageCharLength(sjis, i) == 2) {
            ++i;
            continue;
        }
        sjis[i] = AsciiLower(sjis[i]);
    }
    return sjis;
}

std::string RelativeToProgramFolder(const std::string& scenarioOnDisk) {
    std::vector<std::string> target = FullPathComponents(scenarioOnDisk);
    std::vector<std::string> base = FullPathComponents(ProgramFolder());
    for (auto& p : target) p = ToSettingsText(p);
    for (auto& p : base) p = ToSettingsText(p);
    size_t common = 0;
    while (common < base.size() && common + 1 < target.size() && base[common] == target[common]) ++common;
    std::string out;
    // The relative form is written with backslash separators, one "..\" for each folder of the
    // base that is not shared.
    for (size_t i = common; i < base.size(); ++i) out += "..\\";
    for (size_t i = common; i < target.size(); ++i) {
        if (i > common) out += "\\";
        out += target[i];
    }
    return out;
}

}  // namespace vesk
