// The open dialog (TOpenDialog). Its filter has the form "text|*.a;*.b|text|*.c", converted to
// the toolkit's. Tests answer it through a hook instead of a modal dialog.
#pragma once

#include <functional>
#include <string>

class TControl;

namespace vesk::ui {
// Qt's filter for a filter text (both UTF-8): "A|*.a;*.b|B|*.c" gives "A (*.a *.b);;B (*.c)".
// A last text without its patterns is dropped.
std::string QtFilterFromVcl(const std::string& utf8Filter);

// While a hook is set, Execute() asks it instead of showing the dialog: it gets the filter
// (Shift-JIS) and fills in the chosen full path; false means cancelled.
using OpenDialogHook = std::function<bool(const std::string& sjisFilter, std::string& fileName)>;
void SetOpenDialogHook(OpenDialogHook hook);
}  // namespace vesk::ui

class TOpenDialog {
public:
    explicit TOpenDialog(TControl* owner) : owner_(owner) {}

    std::string Filter;    // Shift-JIS
    std::string FileName;  // the chosen full path: Shift-JIS where the name has a Shift-JIS form

    // Shows the dialog modally; true when a file was chosen.
    bool Execute();

private:
    TControl* owner_;
};
