/*
 * Shows the open-file dialog, or answers it from a test hook when one is set. Execute turns the
 * Shift-JIS filter into UTF-8 and then into Qt's "text (patterns);;…" form. It then runs a modal
 * Qt dialog that picks one existing file, and stores the chosen absolute path, in Shift-JIS when
 * the name has a Shift-JIS form. The hook is held in one function-local static that
 * SetOpenDialogHook writes and Execute reads.
 */
#include "platform/filedialogs.h"

#include <QFileDialog>
#include <QFileInfo>

#include "platform/base/sjis.h"
#include "platform/qt/host.h"

namespace vesk::ui {

namespace {
OpenDialogHook& Hook() {
    static OpenDialogHook hook;
    return hook;
}
}  // namespace

void SetOpenDialogHook(OpenDialogHook hook) { Hook() = std::move(hook); }

std::string QtFilterFromVcl(const std::string& utf8Filter) {
    std::string out;
    size_t pos = 0;
    // Walks text|patterns pairs: for "A|*.a;*.b|B|*.c" the first pass takes "A" and "*.a *.b" and
    // moves pos to 10, and the second takes "B" and "*.c" and stops at the end. A text with no bar
    // after it ends the loop and is dropped.
    while (pos <= utf8Filter.size()) {
        size_t bar = utf8Filter.find('|', pos);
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
    if (vesk::ui::Hook()) {
        std::string chosen;
        // The hook sees the Shift-JIS filter unconverted; FileName changes only when the hook
        // reports a choice.
        if (!vesk::ui::Hook()(Filter, chosen)) return false;
        FileName = chosen;
        return true;
    }
    const QString filter = QString::fromStdString(vesk::ui::QtFilterFromVcl(vesk::SjisToUtf8(Filter)));
    QFileDialog dialog(vesk::ui::WidgetOf(owner_), QString(), QString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Cancel or an empty selection returns false and leaves FileName as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    const std::string utf8 = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath().toStdString();
    // The program works on Shift-JIS texts; a name with no Shift-JIS form stays as the disk has it.
    std::string sjis;
    FileName = vesk::TryUtf8ToSjis(utf8, sjis) ? sjis : utf8;
    return true;
}
