// A picture control: owns one bitmap and paints it unscaled from its top-left corner. Mouse
// input reaches OnMouseDown / OnMouseMove with control coordinates.
#pragma once

#include <functional>
#include <memory>

#include "platform/base/stagemapping.h"
#include "platform/ui/control.h"
#include "platform/picture/graphics.h"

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
    // Paints the part of the control that shows the bitmap's rectangle r at once, as Repaint does
    // for the whole control: a small change costs a small paint.
    void RepaintArea(const TRect& r);
    // Paints the control at once, as Repaint does, unless it last painted all of its bitmap and
    // the bitmap has not changed since: drawing on another picture costs no paint.
    void RepaintIfChanged();
    // Called by the paint of the whole bitmap: what it showed.
    void PaintedWhole(uint64_t version) { paintedVersion_ = version; }

    // A picture painted over the shown bitmap with its top-left corner at (left, top), as part of
    // this control (so it scales with it): a playing movie. A click on it goes to OnOverlayClick.
    TBitmap* Overlay() { return overlay_.get(); }
    const TBitmap* Overlay() const { return overlay_.get(); }
    void ShowOverlay(int left, int top);
    void HideOverlay();
    bool OverlayShown() const { return overlayShown_; }
    int OverlayLeft() const { return overlayLeft_; }
    int OverlayTop() const { return overlayTop_; }
    std::function<void()> OnOverlayClick;

    // Shows the bitmap scaled and placed by mapping on black (full screen), mouse positions
    // mapped back to bitmap pixels and presses on the bars ignored; null shows it as it is.
    void SetStageMapping(const vesk::StageMapping* mapping);
    bool Scaled() const { return scaled_; }
    const vesk::StageMapping& Mapping() const { return mapping_; }
    // The bitmap pixel under a control position; false on the bars.
    bool PixelAt(int controlX, int controlY, int& x, int& y) const;

    // button (TMouseButton), shift (ShiftState bits of platform/ui/forms.h), x, y.
    std::function<void(int button, unsigned shift, int x, int y)> OnMouseDown;
    std::function<void(unsigned shift, int x, int y)> OnMouseMove;

private:
    std::unique_ptr<TBitmap> bitmap_;
    std::unique_ptr<TBitmap> overlay_;
    bool overlayShown_ = false;
    int overlayLeft_ = 0, overlayTop_ = 0;
    bool scaled_ = false;
    vesk::StageMapping mapping_;
    static constexpr uint64_t kNothingPainted = ~uint64_t{0};
    uint64_t paintedVersion_ = kNothingPainted;
};

class TForm;

namespace vesk::ui {
// Full screen without a display-mode change: the form loses border and caption under any window
// manager, covers the whole screen, and stage shows its picture scaled by the largest whole
// factor and centred on black. While it lasts the engine's screen is the stage's size
// (EngineScreenSize).
void ShowStageFullScreen(TForm& form, TImage& stage);
// Back to a window with its caption: client area and stage at the stage's size, at left, top.
void ShowStageInWindow(TForm& form, TImage& stage, int left, int top);
}  // namespace vesk::ui
