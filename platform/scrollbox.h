// A scrolling box (TScrollBox): controls are placed on its contents in contents coordinates,
// and the scrolling range reaches the lowest and rightmost control.
#pragma once

#include <QScrollArea>

#include "platform/controls.h"

class TScrollBox : public vesk::ui::TControl<QScrollArea> {
public:
    explicit TScrollBox(QWidget* parent);

    // The parent for the box's controls.
    QWidget* Contents() const { return widget(); }
    // Makes the scrolling range reach the box's lowest and rightmost control; call after a layout.
    void UpdateRange();
    int VerticalPosition() const;
    void SetVerticalPosition(int y);
};
