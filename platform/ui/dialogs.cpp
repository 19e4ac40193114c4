/*
 * Builds the modal dialog on QDialog and handles its keys, border, sizing and modal run. Enter and
 * Esc become clicks on DefaultButton and CancelButton, other keys reach OnKeyDown only when no
 * control holds the focus, and OnShow runs on the first show. A dialog border combines Qt window
 * flags with Motif hints written straight to the X server, and a shared event filter rewrites the
 * hints at every show. ShowModal queues the modal hook, when set, to run from inside the loop,
 * then enters ExecModal.
 */
#include "platform/ui/dialogs.h"

#include <QDialog>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <xcb/xcb.h>

#include <cstdlib>

#include "platform/base/sjis.h"
#include "platform/ui/controls.h"
#include "platform/ui/desktop.h"
#include "platform/ui/forms.h"
#include "platform/ui/placement.h"
#include "platform/qt/dialogborder.h"
#include "platform/ui/host.h"
#include "platform/qt/modalrun.h"
#include "platform/qt/xconnection.h"

using vesk::ui::QtXConnection;
using vesk::ui::WidgetAs;
using vesk::ui::WidgetOf;

namespace {
vesk::ui::ModalHook& Hook() {
    // Function-local statics exist from first use, whatever the order of static initialisation.
    static vesk::ui::ModalHook hook;
    return hook;
}
vesk::ui::UrlOpener& Opener() {
    static vesk::ui::UrlOpener opener;
    return opener;
}
}  // namespace

namespace {

// The Motif hints' fields: which of them are set, what the window manager may do with the
// window, and which parts of the frame it draws.
constexpr uint32_t kMotifFunctions = 1, kMotifDecorations = 2;
constexpr uint32_t kMotifMove = 4, kMotifClose = 32;
constexpr uint32_t kMotifBorder = 2, kMotifTitle = 8, kMotifMenu = 16;

// Qt declares every framed window resizable in its Motif hints, with resize handles, even at a
// fixed size; a dialog border declares moving and closing only. Written once the native window
// exists and before it is mapped, where the window manager reads it.
void DeclareDialogFrame(QWidget& window) {
    xcb_connection_t* c = QtXConnection();
    // With no X connection the hints are not written.
    if (!c) return;
    const xcb_atom_t hintsAtom = vesk::ui::InternAtom(c, "_MOTIF_WM_HINTS");
    if (hintsAtom == XCB_ATOM_NONE) return;
    // Five words: which fields are set, functions (move and close, no resize), decorations
    // (border, title, menu, no resize handles), then input mode and status.
    const uint32_t hints[5] = {kMotifFunctions | kMotifDecorations, kMotifMove | kMotifClose,
                               kMotifBorder | kMotifTitle | kMotifMenu, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), hintsAtom, hintsAtom, 32,
                        5, hints);
    // Flushed so the property reaches the server before the window is mapped.
    xcb_flush(c);
}

// Qt writes its own Motif hints whenever it makes the native window or changes its flags, so
// the dialog frame is declared again at every show.
class DialogFrameKeeper : public QObject {
public:
    static DialogFrameKeeper& Instance() {
        // Never deleted, so it outlives every window it filters.
        static auto* keeper = new DialogFrameKeeper;
        return *keeper;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Returning false lets the show event continue to the window.
        if (e->type() == QEvent::Show && watched->isWidgetType()) DeclareDialogFrame(*static_cast<QWidget*>(watched));
        return false;
    }
};

class DialogWidget : public vesk::ui::Host<QDialog> {
public:
    DialogWidget(TDialog& dialog, QWidget* owner) : Host(dialog, owner) {
        setModal(true);
        setSizeGripEnabled(false);
    }

protected:
    // Keys reach the focused control only; the window itself neither closes on Esc nor presses a
    // default button on Enter.
    void keyPressEvent(QKeyEvent* e) override {
        TDialog* dialog = ControlAs<TDialog>();
        // A null or disabled default or cancel button leaves the key to the later steps.
        QWidget* button = dialog ? WidgetOf(dialog->DefaultButton) : nullptr;
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        // Click goes through QPushButton::click, so OnClick runs as it would for a mouse click.
        if (enter && e->modifiers() == Qt::NoModifier && button && button->isEnabled()) {
            dialog->DefaultButton->Click();
            return;
        }
        QWidget* cancel = dialog ? WidgetOf(dialog->CancelButton) : nullptr;
        if (e->key() == Qt::Key_Escape && cancel && cancel->isEnabled()) {
            dialog->CancelButton->Click();
            return;
        }
        const QWidget* focused = focusWidget();
        const uint16_t key = vesk::ui::VirtualKeyFromQt(e->key());
        // Only keys the mapping knows (nonzero), and only while nothing or the dialog itself has
        // the focus.
        if (dialog && dialog->OnKeyDown && key != 0 && (!focused || focused == this)) {
            uint16_t code = key;
            const unsigned shift = vesk::ui::ShiftStateOf(e->modifiers());
            RunHandler([&] { dialog->OnKeyDown(code, shift); });
            return;
        }
        // Ignoring the key instead of calling QDialog's handler keeps Esc from rejecting the
        // dialog.
        e->ignore();
    }

    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        TDialog* dialog = ControlAs<TDialog>();
        // Later shows of the same dialog skip OnShow.
        if (!shownOnce_ && dialog) {
            shownOnce_ = true;
            if (dialog->OnShow) dialog->OnShow();
        }
    }

private:
    bool shownOnce_ = false;
};

}  // namespace

TDialog::TDialog(TControl* owner) {
    new DialogWidget(*this, WidgetOf(owner));
    vesk::ui::SetDesignFrame(*this, {kSizeableFrame, kCaptionHeight});
}

void TDialog::SetCaption(const std::string& sjisCaption) {
    WidgetOf(this)->setWindowTitle(vesk::ui::FromSjis(sjisCaption));
}

std::string TDialog::Caption() const { return vesk::ui::ToSjis(WidgetOf(this)->windowTitle()); }

void TDialog::SetBorderStyle(TFormBorderStyle style) {
    borderStyle_ = style;
    if (style == bsDialog) vesk::ui::UseDialogBorder(*WidgetOf(this), Qt::Dialog);
    else vesk::ui::DropDialogBorder(*WidgetOf(this));
    // Reapplied at the current size so the new style's fixed or free sizing takes effect.
    SetClientSize(Width(), Height());
}

void TDialog::SetClientSize(int width, int height) {
    QWidget* w = WidgetOf(this);
    // A sizeable dialog has its limits lifted; any other style is fixed at the given size.
    if (borderStyle_ == bsSizeable) {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        SetSize(width, height);
    } else {
        w->setFixedSize(width, height);
    }
}

void TDialog::SetOuterSize(int width, int height) {
    // Width loses two frame widths; height loses two frames and the caption height.
    SetClientSize(width - 2 * kSizeableFrame, height - 2 * kSizeableFrame - kCaptionHeight);
}

int TDialog::OuterWidth() const { return vesk::ui::OuterWidthOf(*this); }
int TDialog::OuterHeight() const { return vesk::ui::OuterHeightOf(*this); }

void TDialog::CentreOnScreen() { vesk::ui::CentreWindowOnScreen(*this, vesk::ui::Halving::TowardZero); }

int TDialog::ShowModal() {
    auto* dialog = WidgetAs<QDialog>(this);
    // Scheduled only when a hook is set and the application is not terminating.
    if (Hook() && !Application->Terminated()) {
        QPointer<QDialog> alive(dialog);
        // A zero timer fires from inside the modal loop; the QPointer catches a dialog destroyed
        // first, and isVisible one already closed.
        QTimer::singleShot(0, dialog, [this, alive] {
            if (alive && alive->isVisible() && Hook()) Hook()(*this);
        });
    }
    return vesk::ui::ExecModal(*dialog);
}

// Ends the modal run with result 0.
void TDialog::Close() { WidgetAs<QDialog>(this)->done(0); }

void TDialog::SetBorderless() { WidgetOf(this)->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint); }

// A hidden control is passed over, as Tab passes over it.
void TDialog::FocusFirstControl() {
    TControl* first = vesk::ui::ApplyTabOrder(*this);
    QWidget* const start = WidgetOf(first);
    QWidget* control = start;
    // Walks the focus chain from the first control. Coming back to the start or reaching the
    // dialog ends the search with nothing focused.
    while (control && (control->isHidden() || !(control->focusPolicy() & Qt::TabFocus))) {
        control = control->nextInFocusChain();
        if (control == start || control == WidgetOf(this)) control = nullptr;
    }
    if (control) control->setFocus();
}

namespace vesk::ui {
void UseDialogBorder(QWidget& window, Qt::WindowType type) {
    // setWindowFlags hides a visible window, so it is shown again afterwards.
    const bool shown = window.isVisible();
    window.setWindowFlags(type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint);
    // Installing the same filter again only moves it, so repeated calls do not stack.
    window.installEventFilter(&DialogFrameKeeper::Instance());
    if (shown) window.show();
}

void DropDialogBorder(QWidget& window) { window.removeEventFilter(&DialogFrameKeeper::Instance()); }

void SetModalHook(ModalHook hook) { Hook() = std::move(hook); }

void SetUrlOpenerForTests(UrlOpener opener) { Opener() = std::move(opener); }

void OpenWebLink(const std::string& url) {
    const QUrl link(QString::fromStdString(url));
    const QString scheme = link.scheme().toLower();
    // Anything else is dropped silently, e.g. a file: link or an unparsable string.
    if (!link.isValid() || (scheme != "http" && scheme != "https")) return;
    // A test opener replaces the desktop call and receives the string as given.
    if (Opener()) {
        Opener()(url);
        return;
    }
    QDesktopServices::openUrl(link);
}
}  // namespace vesk::ui
