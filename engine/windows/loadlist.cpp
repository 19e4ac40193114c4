/*
 * Builds the load window's name lists from a folder's regular files. Each disk name is first
 * turned into its Shift-JIS shown form where it has one, then filtered and sorted per extension by
 * MatchingNames. ListFolder reads the folder only once. It also picks out the write temporaries
 * whose target is a listed saved game, matching them against the disk spelling. The last two
 * helpers strip a folder and an extension for display.
 */
#include "engine/windows/loadlist.h"

#include <algorithm>
#include <unordered_set>

#include "platform/base/atomicfile.h"
#include "platform/base/asciicase.h"
#include "platform/base/files.h"
#include "platform/base/sjis.h"

namespace vesk::loadlist {

std::vector<std::string> MatchingNames(const std::vector<std::string>& entries, const char* extension) {
    const std::string dotted = std::string(".") + extension;
    std::vector<std::string> names;
    for (const std::string& entry : entries) {
        // Callers pass shown forms, so the kMaxNameBytes limit is checked on the shown name. Empty
        // and hidden names are dropped before any extension match.
        if (entry.empty() || entry[0] == '.' || entry.size() > kMaxNameBytes) continue;
        if (HasExtension(entry, dotted)) names.push_back(entry);
    }
    // std::string compares bytes as unsigned values.
    std::sort(names.begin(), names.end());
    // Cutting only after the sort keeps the kMaxNames names that sort first, so 150 matches leave
    // the lowest 100.
    if (names.size() > kMaxNames) names.resize(kMaxNames);
    return names;
}

namespace {

std::string ShownForm(const std::string& diskName) {
    std::string sjis;
    // When the conversion fails the disk name is used unchanged, so a name with no Shift-JIS form
    // is still listed as it stands.
    return TryUtf8ToSjis(diskName, sjis) ? sjis : diskName;
}

}  // namespace

std::vector<std::string> FindFiles(const std::string& folder, const char* extension) {
    std::vector<std::string> entries = RegularFileNamesIn(folder);
    for (std::string& entry : entries) entry = ShownForm(entry);
    return MatchingNames(entries, extension);
}

FolderListing ListFolder(const std::string& folder) {
    const std::vector<std::string> onDisk = RegularFileNamesIn(folder);
    std::vector<std::string> shown;
    shown.reserve(onDisk.size());
    for (const std::string& entry : onDisk) shown.push_back(ShownForm(entry));
    FolderListing listing;
    listing.savedGames = MatchingNames(shown, "znd");
    listing.scenarios = MatchingNames(shown, "zns");
    // A temporary names its target as the disk spells it; the listed names are in their shown form.
    const std::unordered_set<std::string> listed(listing.savedGames.begin(), listing.savedGames.end());
    std::unordered_set<std::string> listedOnDisk;
    // onDisk and shown run in step, entry i in both, which maps each listed shown name back to its
    // disk spelling.
    for (size_t i = 0; i < onDisk.size(); ++i)
        if (listed.count(shown[i])) listedOnDisk.insert(onDisk[i]);
    for (const std::string& entry : onDisk) {
        const std::string_view target = TemporaryFileTarget(entry);
        if (target.empty()) continue;
        for (const std::string& game : listedOnDisk) {
            // The temporary's name holds its target cut to a length; a long target is matched whole.
            if (game.size() < target.size() || game.compare(0, target.size(), target) != 0) continue;
            // The prefix test only filters; IsTemporaryFileOf decides. The break keeps a temporary
            // from being added twice when several games share its prefix.
            if (IsTemporaryFileOf(game, entry)) {
                listing.saveTemporaries.push_back(entry);
                break;
            }
        }
    }
    return listing;
}

std::string WithoutExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    // With no dot the whole name comes back; "a.b.znd" gives "a.b".
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ShownName(const std::string& path) {
    // Both backslash and slash count as separators, so "saves\DATA1.znd" gives "DATA1".
    const size_t separator = path.find_last_of("\\/");
    return WithoutExtension(separator == std::string::npos ? path : path.substr(separator + 1));
}

}  // namespace vesk::loadlist
