// The scenario name as the settings file keeps it at exit (settingspaths.cpp, no window).
#pragma once

#include <string>

namespace vesk {

// The settings file holds Shift-JIS: names found on a UTF-8 disk go back to Shift-JIS, and
// letters are lower-cased with double-byte characters untouched.
std::string ToSettingsText(const std::string& diskName);

// The scenario file's path relative to the program folder, "\"-separated and lower-cased.
std::string RelativeToProgramFolder(const std::string& scenarioOnDisk);

}  // namespace vesk
