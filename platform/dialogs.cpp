/*
 * TDialog wraps a modal QDialog with Shift-JIS captions and fonts, explicit sizes and its own key
 * handling. Two function-local statics hold process-wide hooks. ShowModal runs the modal hook once
 * exec's event loop is running. OpenWebLink hands links to the URL opener in place of the desktop
 * service. OnShow runs on the first show only.
 */
#include "platform/dialogs.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "platform/base/sjis.h"
#include "platform/desktop.h"
#include "platform/controls.h"
#include "platform/forms.h"

namespace {
vesk::ui::ModalHook& Hook() {
    static vesk::ui::ModalHook hook;
    return hook;
}
vesk::ui::UrlOpener& Opener() {
    static vesk::ui::UrlOpener opener;
    return opener;
}
}  // namespace

TDialog::TDialog(QWidget* parent) : QDialog(parent) {
    setModal(true);
    setSizeGripEnabled(false);
}

void TDialog::SetCaption(const std::string& sjisCaption) {
    setWindowTitle(QString::fromStdString(vesk::SjisToUtf8(sjisCaption)));
}

std::string TDialog::Caption() const { return vesk::Utf8ToSjis(windowTitle().toStdString()); }

void TDialog::SetClientSize(int width, int height) { resize(width, height); }

void TDialog::SetOuterSize(int width, int height) {
    // Two frame widths come off across, and two frames plus the caption height come off down,
    // leaving the client size.
    resize(width - 2 * kSizeableFrame, height - 2 * kSizeableFrame - kCaptionHeight);
}

void TDialog::CentreOnScreen() {
    const vesk::ui::DesktopSize screen = vesk::ui::GetDesktopSize();
    // A dialog larger than the screen gets a negative position, still centred.
    SetPosition((screen.width - OuterWidth()) / 2, (screen.height - OuterHeight()) / 2);
}

void TDialog::SetFontFace(const std::string& sjisFace, int pixels) {
    QFont font(QString::fromStdString(vesk::SjisToUtf8(sjisFace)));
    font.setPixelSize(pixels);
    setFont(font);
}

void TDialog::SetBorderless() { setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint); }

// A hidden control is passed over, as Tab passes over it.
void TDialog::FocusFirstControl() {
    QWidget* const first = vesk::ui::ApplyTabOrder(this);
    QWidget* control = first;
    // Follows Qt's focus chain from the first tagged control. Coming back to it, or reaching the
    // dialog itself, means no control qualifies, so focus is left unset.
    while (control && (control->isHidden() || !(control->focusPolicy() & Qt::TabFocus))) {
        control = control->nextInFocusChain();
        if (control == first || control == this) control = nullptr;
    }
    if (control) control->setFocus();
}

int TDialog::ShowModal() {
    if (Hook()) {
        QPointer<TDialog> self(this);
        // The zero timer runs the hook inside exec's loop. QPointer covers deletion before then,
        // and the hook is checked again in case it was cleared.
        QTimer::singleShot(0, this, [self] {
            if (self && Hook()) Hook()(*self);
        });
    }
    return exec();
}

// Keys reach the focused control only; the window itself neither closes on Esc nor presses a
// default button on Enter.
void TDialog::keyPressEvent(QKeyEvent* e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Enter needs no modifiers, while Esc ignores them; either button is clicked only when it is
    // set and enabled.
    if (enter && e->modifiers() == Qt::NoModifier && DefaultButton && DefaultButton->isEnabled()) {
        DefaultButton->click();
        return;
    }
    if (e->key() == Qt::Key_Escape && CancelButton && CancelButton->isEnabled()) {
        CancelButton->click();
        return;
    }
    const QWidget* focused = focusWidget();
    // OnKeyDown gets a key only when no child holds the focus and VirtualKeyFromQt maps the key to
    // a nonzero code.
    if (OnKeyDown && (!focused || focused == this)) {
        uint16_t key = VirtualKeyFromQt(e->key());
        if (key != 0) {
            unsigned shift = 0;
            if (e->modifiers() & Qt::ShiftModifier) shift |= ssShift;
            if (e->modifiers() & Qt::ControlModifier) shift |= ssCtrl;
            if (e->modifiers() & Qt::AltModifier) shift |= ssAlt;
            RunHandler([&] { OnKeyDown(key, shift); });
            return;
        }
    }
    // Ignored keys go to the parent instead of QDialog's own handling, so Esc never rejects the
    // dialog there.
    e->ignore();
}

void TDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // OnShow runs once even if the dialog is hidden and shown again.
    if (!shownOnce_) {
        shownOnce_ = true;
        if (OnShow) OnShow();
    }
}

void TDialog::closeEvent(QCloseEvent* e) { QDialog::closeEvent(e); }

namespace vesk::ui {
void SetModalHook(ModalHook hook) { Hook() = std::move(hook); }

void SetUrlOpenerForTests(UrlOpener opener) { Opener() = std::move(opener); }

void OpenWebLink(const std::string& url) {
    const QUrl link(QString::fromStdString(url));
    const QString scheme = link.scheme().toLower();
    // Only valid http and https links pass, with the scheme compared case-insensitively; anything
    // else returns without effect.
    if (!link.isValid() || (scheme != "http" && scheme != "https")) return;
    // A set opener receives the caller's original string.
    if (Opener()) {
        Opener()(url);
        return;
    }
    QDesktopServices::openUrl(link);
}
}  // namespace vesk::ui
