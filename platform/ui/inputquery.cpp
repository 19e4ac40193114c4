/*
 * Shows a modal one-line input box built from Qt widgets: the Shift-JIS caption, prompt and
 * starting value are converted for Qt, and the text the player confirms is converted back. A hook
 * set through SetInputQueryHook replaces the box entirely, and once the application is terminating
 * nothing is asked.
 */
#include "platform/ui/inputquery.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/base/sjis.h"
#include "platform/ui/forms.h"
#include "platform/qt/modalrun.h"

namespace vesk::ui {
namespace {
InputQueryHook& Hook() {
    // The hook is a function-local static, so it exists the first time it is set or checked.
    static InputQueryHook hook;
    return hook;
}
QString FromSjis(const std::string& s) { return QString::fromStdString(vesk::SjisToUtf8(s)); }
}  // namespace

void SetInputQueryHook(InputQueryHook hook) { Hook() = std::move(hook); }
}  // namespace vesk::ui

bool InputQuery(const std::string& sjisCaption, const std::string& sjisPrompt, std::string& value) {
    if (Application->Terminated()) return false;
    if (vesk::ui::Hook()) return vesk::ui::Hook()(sjisCaption, sjisPrompt, value);
    QDialog box;
    box.setWindowTitle(vesk::ui::FromSjis(sjisCaption));
    auto* layout = new QVBoxLayout(&box);
    auto* prompt = new QLabel(vesk::ui::FromSjis(sjisPrompt), &box);
    // Plain text, so the prompt is shown as it is and never read as rich text.
    prompt->setTextFormat(Qt::PlainText);
    auto* edit = new QLineEdit(vesk::ui::FromSjis(value), &box);
    edit->setMinimumWidth(320);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    layout->addWidget(prompt);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    // Cancel, the close box or any result other than Accepted returns here with value untouched.
    if (vesk::ui::ExecModal(box) != QDialog::Accepted) return false;
    // Characters that Shift-JIS cannot hold read as '?', as in every edit of the engine.
    value = vesk::Utf8ToSjis(edit->text().toStdString());
    return true;
}
