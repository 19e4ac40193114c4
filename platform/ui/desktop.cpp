/*
 * Answers questions about the screen from Qt's primary screen, with two file-level overrides. A
 * test size with both sides positive replaces the real desktop. A full-screen stage size replaces
 * what EngineScreenSize reports. Each screen read first checks that a QGuiApplication is running
 * and otherwise falls back to the stage size or a black capture. CaptureScreenArea grabs the
 * requested desktop rectangle and copies it into a 24-bit bitmap, swapping the red and blue bytes.
 */
#include "platform/ui/desktop.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

#include "platform/base/stage.h"
#include "platform/picture/graphics.h"

namespace vesk::ui {
namespace {
// A zero in either side means no override.
DesktopSize g_testSize;
DesktopSize g_fullScreenStage;  // 0 x 0 while in a window
}  // namespace

DesktopSize GetDesktopSize() {
    if (g_testSize.width > 0 && g_testSize.height > 0) return g_testSize;
    // Only a GUI application is asked for a screen; a core-only application or none falls back.
    QScreen* screen =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen) return DesktopSize{kStageWidth, kStageHeight};
    QRect g = screen->geometry();
    return DesktopSize{g.width(), g.height()};
}

void SetDesktopSizeForTests(int width, int height) { g_testSize = DesktopSize{width, height}; }

DesktopSize EngineScreenSize() {
    if (g_fullScreenStage.width > 0 && g_fullScreenStage.height > 0) return g_fullScreenStage;
    return GetDesktopSize();
}

void SetStageFullScreen(bool on, int stageWidth, int stageHeight) {
    g_fullScreenStage = on ? DesktopSize{stageWidth, stageHeight} : DesktopSize{};
}

namespace {
void FillBlack(TBitmap& out) {
    for (int y = 0; y < out.Height(); ++y) std::fill_n(out.ScanLine(y), out.Width() * 3, uint8_t{0});
}
}  // namespace

void CaptureScreenArea(int left, int top, int width, int height, TBitmap& out) {
    out.SetSize(width, height);
    out.SetPixelFormat(pf24bit);
    // Black first, so every early return and any area the grab misses stays black.
    FillBlack(out);
    QScreen* screen =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen || out.Empty()) return;
    const QImage shot =
        screen->grabWindow(0, left, top, width, height).toImage().convertToFormat(QImage::Format_RGB888);
    if (shot.isNull()) return;
    // The grab can come back smaller, e.g. off the screen's edge; only the overlap is copied.
    const int rows = std::min(shot.height(), out.Height());
    const int columns = std::min(shot.width(), out.Width());
    for (int y = 0; y < rows; ++y) {
        const uint8_t* from = shot.constScanLine(y);
        uint8_t* to = out.ScanLine(y);
        for (int x = 0; x < columns; ++x) {
            // Red and blue are swapped, so each bitmap pixel is stored blue, green, red.
            to[3 * x] = from[3 * x + 2];
            to[3 * x + 1] = from[3 * x + 1];
            to[3 * x + 2] = from[3 * x];
        }
    }
}

}  // namespace vesk::ui

namespace vesk::ui {
TPoint MouseCursorPos() {
    const QPoint p = QCursor::pos();
    return TPoint{p.x(), p.y()};
}
}  // namespace vesk::ui
