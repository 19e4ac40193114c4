// The open dialog (TOpenDialog) on QFileDialog. Its filter uses the described platform's syntax,
// "text|*.a;*.b|text|*.c", converted to Qt's. Tests answer it through a hook instead of a modal
// dialog.
#pragma once

#include <functional>
#include <string>

class QWidget;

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
    explicit TOpenDialog(QWidget* owner) : owner_(owner) {}

    std::string Filter;    // Shift-JIS
    std::string FileName;  // the chosen full path: Shift-JIS where the name has a Shift-JIS form

    // Shows the dialog modally; true when a file was chosen.
    bool Execute();

private:
    QWidget* owner_;
};
