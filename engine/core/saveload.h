// What a load request names, told by the name alone.
#pragma once

#include <string>

namespace vesk::saveload {

enum class LoadKind { Scenario, SavedGame, Url, Unsupported };

// The extension of a file name: the text from the last '.' that stands behind the last '\',
// '/' and ':'; empty when there is none. '/' counts too, since the file dialogs return paths of
// this system ("/home/a.b/save" has no extension).
std::string FileExtension(const std::string& name);

// ".zns…" is a scenario and ".znd…" a saved game (the first four bytes, any case); otherwise a
// name that begins with "http:" (any case) is a scenario address.
LoadKind LoadKindOf(const std::string& name);

}  // namespace vesk::saveload
