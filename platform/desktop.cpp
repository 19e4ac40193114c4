/*
 * Reports the primary screen's size and the pointer's position. A test size overrides the screen
 * only while both its sides are positive.
 */
#include "platform/desktop.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace vesk::ui {
namespace {
DesktopSize g_testSize;
}

DesktopSize GetDesktopSize() {
    if (g_testSize.width > 0 && g_testSize.height > 0) return g_testSize;
    // qobject_cast on the application instance means primaryScreen is consulted only when a GUI
    // application exists.
    QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen()
                                                                                    : nullptr;
    if (!screen) return DesktopSize{640, 480};
    QRect g = screen->geometry();
    return DesktopSize{g.width(), g.height()};
}

void SetDesktopSizeForTests(int width, int height) { g_testSize = DesktopSize{width, height}; }

}  // namespace vesk::ui

namespace vesk::ui {
TPoint MouseCursorPos() {
    const QPoint p = QCursor::pos();
    return TPoint{p.x(), p.y()};
}
}  // namespace vesk::ui
