// Inside platform/ only: the Qt widget behind each control and the link between the two.
#pragma once

#include <QMouseEvent>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/base/sjis.h"
#include "platform/ui/control.h"

class QAction;
class QMenu;
class QMenuBar;

namespace vesk::ui {

// Lives as long as the control. The widget pointer stays valid while the control is being
// deleted by its widget, so the control's destructor may still use it.
struct ControlLink {
    QWidget* widget = nullptr;
    TControl* control = nullptr;
};

// A menu on the bar has its QMenu, an item in a menu its QAction; the main menu has the bar.
struct MenuLink {
    QMenu* menu = nullptr;
    QAction* action = nullptr;
    QMenuBar* bar = nullptr;
};

// What every host widget carries, whatever Qt class it derives from.
struct HostBase {
    ControlLink* link = nullptr;
};

// A Qt widget standing for one control. A widget deleted by Qt (with its parent) deletes its
// control first, before any of the widget's own children go.
template <class QtBase>
class Host : public QtBase, public HostBase {
public:
    template <class... Args>
    explicit Host(TControl& control, Args&&... args) : QtBase(std::forward<Args>(args)...) {
        link = &control.Link();
        link->widget = this;
    }
    ~Host() override {
        if (TControl* control = link->control) {
            link->control = nullptr;
            delete control;
        }
        link = nullptr;
    }

    // The control while it exists (none while it is being deleted).
    template <class T>
    T* ControlAs() const {
        return link ? static_cast<T*>(link->control) : nullptr;
    }
};

inline QWidget* WidgetOf(const TControl* control) { return control ? control->Link().widget : nullptr; }

template <class Q>
Q* WidgetAs(const TControl* control) {
    return static_cast<Q*>(WidgetOf(control));
}

// The control a widget stands for; none for a widget of Qt's own.
TControl* ControlOf(QWidget* widget);

inline QString FromSjis(const std::string& s) { return QString::fromStdString(vesk::SjisToUtf8(s)); }
inline std::string ToSjis(const QString& s) { return vesk::Utf8ToSjis(s.toStdString()); }

// Shift state bits of a mouse event (ssShift, ssCtrl, ssLeft, ...).
unsigned ShiftStateOf(const QMouseEvent& e);
// The virtual key code of a Qt key ('A'..'Z' and '0'..'9' map to themselves); 0 when none.
uint16_t VirtualKeyFromQt(int qtKey);
// Shift state bits of the keyboard modifiers alone.
unsigned ShiftStateOf(Qt::KeyboardModifiers m);

}  // namespace vesk::ui
