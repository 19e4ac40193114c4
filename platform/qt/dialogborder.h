// Inside platform/ only: the frame of a window with a dialog border.
#pragma once

#include <QWidget>

namespace vesk::ui {

// A caption with the system menu and the close box, no minimise or maximise box and no resizing
// (the caller keeps the size fixed). type is Qt::Window or Qt::Dialog. A shown window is shown again.
void UseDialogBorder(QWidget& window, Qt::WindowType type);
// Back to the frame the window's own flags give it.
void DropDialogBorder(QWidget& window);

}  // namespace vesk::ui
