// The engine's version, as the "%v" escape of texts and the version box show it.
#pragma once

namespace vesk {

constexpr const char kEngineVersionText[] = "1.18";
// The system name: the main window's caption and the title picture's first line.
constexpr const char kSystemNameText[] = "VESK Adventure SYSTEM";

}  // namespace vesk
