// A scrolling box (TScrollBox): controls are placed on its contents in contents coordinates,
// and the scrolling range reaches the lowest and rightmost control.
#pragma once

#include "platform/ui/control.h"
#include "platform/ui/forms.h"

class TScrollBox : public TControl {
public:
    explicit TScrollBox(TControl* parent);

    // The parent for the box's controls; Tab goes through them where the box stands.
    TControl* Contents() const { return contents_; }
    // Makes the scrolling range reach the box's lowest and rightmost control; call after a layout.
    void UpdateRange();
    int VerticalPosition() const;
    void SetVerticalPosition(int y);

private:
    TPanel* contents_;
};
