#include "engine/windows/loadlist.h"

#include <algorithm>

#include "platform/base/asciicase.h"
#include "platform/base/files.h"
#include "platform/base/sjis.h"

namespace vesk::loadlist {

std::vector<std::string> MatchingNames(const std::vector<std::string>& entries, const char* extension) {
    const std::string dotted = std::string(".") + extension;
    std::vector<std::string> names;
    for (const std::string& entry : entries) {
        if (entry.empty() || entry[0] == '.' || entry.size() > kMaxNameBytes) continue;
        if (HasExtension(entry, dotted)) names.push_back(entry);
    }
    // std::string compares bytes as unsigned values.
    std::sort(names.begin(), names.end());
    if (names.size() > kMaxNames) names.resize(kMaxNames);
    return names;
}

std::vector<std::string> FindFiles(const std::string& folder, const char* extension) {
    std::vector<std::string> entries = RegularFileNamesIn(folder);
    for (std::string& entry : entries) {
        std::string sjis;
        if (TryUtf8ToSjis(entry, sjis)) entry = sjis;
    }
    return MatchingNames(entries, extension);
}

std::string WithoutExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ShownName(const std::string& path) {
    const size_t separator = path.find_last_of("\\/");
    return WithoutExtension(separator == std::string::npos ? path : path.substr(separator + 1));
}

}  // namespace vesk::loadlist
