/*
 * Maps the program's controls and menu items to the Qt widgets, menus, actions and menu bars
 * behind them, through the host's widget lookups and each menu object's Link().
 */
#include "platform/testsupport/widgets.h"

#include "platform/ui/host.h"
#include "platform/ui/menus.h"

namespace vesk::testsupport {

QWidget* Widget(const TControl* control) { return vesk::ui::WidgetOf(control); }
TControl* ControlOf(QWidget* widget) { return vesk::ui::ControlOf(widget); }

QMenu* MenuOf(const TMenuItem& item) { return item.Link().menu; }
QAction* ActionOf(const TMenuItem& item) { return item.Link().action; }
QMenuBar* BarOf(const TMainMenu& menu) { return menu.Link().bar; }

}  // namespace vesk::testsupport
