// The load window's lists: the saved games and scenarios of a folder, sorted by name.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vesk::loadlist {

constexpr size_t kMaxNames = 100;      // buttons per kind
constexpr size_t kMaxNameBytes = 255;  // a row of the list

// The names among entries whose extension (from the last '.') is "." + extension in any case,
// ascending by unsigned byte value (case-sensitive: "DATA10" before "DATA2", capitals before
// small letters), at most kMaxNames. All matches are sorted before the list is cut, so the list
// is the same on every run whatever order the folder gives. Hidden names (a leading '.') and
// names longer than a row are left out: a cut name would name another file.
std::vector<std::string> MatchingNames(const std::vector<std::string>& entries, const char* extension);

// The same over the regular files of a folder, each name in Shift-JIS where it has that form.
std::vector<std::string> FindFiles(const std::string& folder, const char* extension);

// What the load window takes from its folder, read once: the saved games and scenarios as
// FindFiles gives them, and the names (as the disk spells them) of the files that are write
// temporaries of a listed saved game.
struct FolderListing {
    std::vector<std::string> savedGames, scenarios, saveTemporaries;
};
FolderListing ListFolder(const std::string& folder);

// A name without its extension (the text before the last '.'), for a button or a memo line.
std::string WithoutExtension(const std::string& name);

// A file's name without folder and extension, as the save and load windows show a choice.
std::string ShownName(const std::string& path);

}  // namespace vesk::loadlist
