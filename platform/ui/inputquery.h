// The one-line input box (InputQuery): a caption, a prompt, an edit prefilled with a text, OK
// and Cancel. Texts are Shift-JIS.
#pragma once

#include <functional>
#include <string>

// True when the player confirmed; value then holds the edit text (possibly empty). Cancel or the
// close box leave value as it was; so does a quit, and once quitting the box does not open.
bool InputQuery(const std::string& sjisCaption, const std::string& sjisPrompt, std::string& value);

namespace vesk::ui {
// While a hook is set, InputQuery asks it instead of showing the box.
using InputQueryHook =
    std::function<bool(const std::string& sjisCaption, const std::string& sjisPrompt, std::string& value)>;
void SetInputQueryHook(InputQueryHook hook);
}  // namespace vesk::ui
