// For tests that drive real toolkit events: the Qt widget behind a control, and the menu
// objects behind the main menu. Nothing outside tests/ includes this.
#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <initializer_list>
#include <vector>

#include "platform/ui/control.h"

class QAction;
class QMenu;
class QMenuBar;
class TMainMenu;
class TMenuItem;

namespace vesk::testsupport {

QWidget* Widget(const TControl* control);
inline QWidget* Widget(const TControl& control) { return Widget(&control); }
// The control a widget stands for; none for a widget of Qt's own.
TControl* ControlOf(QWidget* widget);

inline std::vector<QWidget*> Widgets(std::initializer_list<const TControl*> controls) {
    std::vector<QWidget*> widgets;
    for (const TControl* c : controls) widgets.push_back(Widget(c));
    return widgets;
}

// The widget as the Qt class it is; none when it is another.
template <class Q>
Q* WidgetAs(const TControl& control) {
    return qobject_cast<Q*>(Widget(control));
}

// A click as the user makes it on a button, check box or radio button.
inline void ClickAsUser(const TControl& control) {
    if (auto* button = WidgetAs<QAbstractButton>(control)) button->click();
}

QMenu* MenuOf(const TMenuItem& item);
QAction* ActionOf(const TMenuItem& item);
QMenuBar* BarOf(const TMainMenu& menu);

}  // namespace vesk::testsupport
