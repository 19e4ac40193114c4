/*
 * Lets the user pick a file to open or save, either through Qt's own file dialog or, while a test
 * hook is set, through that hook. Execute picks the save or open hook by Saving(). With no hook
 * set, it turns the Shift-JIS bar filter into Qt's form with QtFilterFromBarList, runs the dialog
 * through ExecModal and stores the absolute path in FileName.
 */
#include "platform/ui/filedialogs.h"

#include <QFileDialog>
#include <QFileInfo>

#include "platform/base/sjis.h"
#include "platform/ui/forms.h"
#include "platform/ui/host.h"
#include "platform/qt/modalrun.h"

namespace vesk::ui {

namespace {
OpenDialogHook& Hook() {
    static OpenDialogHook hook;
    return hook;
}
}  // namespace

OpenDialogHook& SaveHook() {
    static OpenDialogHook hook;
    return hook;
}

void SetOpenDialogHook(OpenDialogHook hook) { Hook() = std::move(hook); }
void SetSaveDialogHook(OpenDialogHook hook) { SaveHook() = std::move(hook); }

// Reads text and pattern pairs: "A|*.a;*.b|B|*.c" gives "A (*.a *.b)", then pos 10 and ";;B
// (*.c)", and stops where no bar follows.
std::string QtFilterFromBarList(const std::string& utf8Filter) {
    std::string out;
    size_t pos = 0;
    while (pos <= utf8Filter.size()) {
        size_t bar = utf8Filter.find('|', pos);
        // A trailing text with no bar after it never reaches out.
        if (bar == std::string::npos) break;
        std::string text = utf8Filter.substr(pos, bar - pos);
        size_t end = utf8Filter.find('|', bar + 1);
        std::string patterns = utf8Filter.substr(bar + 1, end == std::string::npos ? std::string::npos : end - bar - 1);
        for (char& c : patterns)
            if (c == ';') c = ' ';
        if (!out.empty()) out += ";;";
        out += text + " (" + patterns + ")";
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return out;
}

}  // namespace vesk::ui

bool TOpenDialog::Execute() {
    if (Application->Terminated()) return false;
    // Each mode has its own hook, so a test may answer saving without answering opening.
    const vesk::ui::OpenDialogHook& hook = Saving() ? vesk::ui::SaveHook() : vesk::ui::Hook();
    if (hook) {
        std::string chosen;
        if (!hook(Filter, chosen)) return false;
        FileName = chosen;
        return true;
    }
    const QString filter = QString::fromStdString(vesk::ui::QtFilterFromBarList(vesk::SjisToUtf8(Filter)));
    QFileDialog dialog(vesk::ui::WidgetOf(owner_), vesk::ui::FromSjis(Title), QString::fromStdString(InitialDir),
                       filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(Saving() ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setAcceptMode(Saving() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Overwrite warnings are the caller's job.
    if (Saving()) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!DefaultExt.empty()) dialog.setDefaultSuffix(vesk::ui::FromSjis(DefaultExt));
    // A quit makes ExecModal reject, so Execute returns false without a file.
    if (vesk::ui::ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    const std::string utf8 = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath().toStdString();
    // The program works on Shift-JIS texts; a name with no Shift-JIS form stays as the disk has it.
    std::string sjis;
    FileName = vesk::TryUtf8ToSjis(utf8, sjis) ? sjis : utf8;
    return true;
}
