// The open dialog (TOpenDialog). Its filter has the form "text|*.a;*.b|text|*.c", converted to
// the toolkit's. Tests answer it through a hook instead of a modal dialog.
#pragma once

#include <functional>
#include <string>

class TControl;

namespace vesk::ui {
// Qt's filter for a filter text (both UTF-8): "A|*.a;*.b|B|*.c" gives "A (*.a *.b);;B (*.c)".
// A last text without its patterns is dropped.
std::string QtFilterFromBarList(const std::string& utf8Filter);

// While a hook is set, Execute() asks it instead of showing the dialog: it gets the filter
// (Shift-JIS) and fills in the chosen full path; false means cancelled.
using OpenDialogHook = std::function<bool(const std::string& sjisFilter, std::string& fileName)>;
void SetOpenDialogHook(OpenDialogHook hook);
// The same for the save dialog.
void SetSaveDialogHook(OpenDialogHook hook);
}  // namespace vesk::ui

// Qt's own dialog, never the desktop's native one (whose look and behaviour differ from desktop
// to desktop).
class TOpenDialog {
public:
    explicit TOpenDialog(TControl* owner) : owner_(owner) {}
    virtual ~TOpenDialog() = default;

    std::string Filter;      // Shift-JIS
    std::string FileName;    // the chosen full path: Shift-JIS where the name has a Shift-JIS form
    std::string InitialDir;  // the folder the dialog opens in, as the disk spells it; empty: Qt's choice
    std::string DefaultExt;  // added to a typed name without an extension ("znd"); empty: none
    std::string Title;       // Shift-JIS; empty: Qt's own

    // Shows the dialog modally; true when a file was chosen. A quit cancels it, and once quitting
    // it does not open.
    bool Execute();

protected:
    virtual bool Saving() const { return false; }

private:
    TControl* owner_;
};

// A save dialog: any name may be typed; the caller warns about an existing file itself.
class TSaveDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;

protected:
    bool Saving() const override { return true; }
};
