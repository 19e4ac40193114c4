// The closing sequence. Its picture and sound come with the presentation; until then it ends the
// program the way the sequence does at its end.
#include <QMetaObject>

#include "engine/core/mainwindow.h"

void TForm1::RunEnding() {
    WAVLOOP = 0;
    // Only asks the window to close, through the message loop: the caller finishes its handler
    // first (it may be inside a nested loop, or in FormCreate before the loop has started), and
    // the shut-down runs once control is back in the message loop.
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}
