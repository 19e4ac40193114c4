// Inside platform/ only: every toolkit dialog runs its modal loop through here, so that a quit
// ends it.
#pragma once

#include <QDialog>

namespace vesk::ui {

// Runs the dialog's modal loop and returns its result. While the application is quitting no
// loop starts and the result is QDialog::Rejected, as Cancel or the close box give; a quit asked
// for during the run closes the dialog with that result.
int ExecModal(QDialog& dialog);

// Closes every running modal dialog with QDialog::Rejected, the innermost first.
void CloseModalRuns();

}  // namespace vesk::ui
