// A picture control: owns one bitmap and paints it unscaled from its top-left corner. Mouse
// input reaches OnMouseDown / OnMouseMove with control coordinates.
#pragma once

#include <functional>
#include <memory>

#include "platform/control.h"
#include "platform/graphics.h"

// Mouse buttons as the handlers receive them.
enum TMouseButton : int { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

class TImage : public TControl {
public:
    explicit TImage(TControl* parent = nullptr);
    ~TImage() override;

    // The bitmap the control shows; never null.
    TBitmap* Picture() { return bitmap_.get(); }
    const TBitmap* Picture() const { return bitmap_.get(); }
    // The canvas of the shown bitmap; an empty bitmap first takes the control's size (white).
    TCanvas* Canvas();
    // Replaces the shown bitmap by a copy of other.
    void Assign(const TBitmap& other) { bitmap_->Assign(&other); }

    // button (TMouseButton), shift (ShiftState bits of platform/forms.h), x, y.
    std::function<void(int button, unsigned shift, int x, int y)> OnMouseDown;
    std::function<void(unsigned shift, int x, int y)> OnMouseMove;

private:
    std::unique_ptr<TBitmap> bitmap_;
};
