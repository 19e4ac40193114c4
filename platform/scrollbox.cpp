#include "platform/scrollbox.h"

#include <QScrollBar>

#include <algorithm>

TScrollBox::TScrollBox(QWidget* parent) : TControl(parent) {
    setWidget(new QWidget);
    setWidgetResizable(false);
    // The box itself takes no focus: Tab goes through its controls where the box stands.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The contents move while the thumb is dragged.
    verticalScrollBar()->setTracking(true);
}

void TScrollBox::UpdateRange() {
    int right = 0, bottom = 0;
    for (QObject* child : widget()->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (!control || control->isHidden()) continue;
        right = std::max(right, control->geometry().right() + 1);
        bottom = std::max(bottom, control->geometry().bottom() + 1);
    }
    widget()->resize(std::max(right, viewport()->width()), bottom);
}

int TScrollBox::VerticalPosition() const { return verticalScrollBar()->value(); }
void TScrollBox::SetVerticalPosition(int y) { verticalScrollBar()->setValue(y); }
