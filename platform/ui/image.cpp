/*
 * Paints a TImage's three-byte BGR bitmap on its Qt widget, either unscaled from the top-left
 * corner or moved and scaled by a stage mapping on black, with an optional overlay bitmap drawn on
 * top. Mouse positions become bitmap pixels through PixelAt before they reach OnOverlayClick,
 * OnMouseDown or OnMouseMove. paintedVersion_ holds the bitmap version that the last full paint
 * showed. RepaintIfChanged checks it to skip paints, and each overlay or mapping change resets it
 * to kNothingPainted.
 */
#include "platform/ui/image.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "platform/ui/desktop.h"
#include "platform/ui/forms.h"
#include "platform/ui/host.h"

namespace {

// The QImage reads the bitmap's own memory, RowBytes per row, with no copy of the pixels.
QImage ViewOf(const TBitmap& b) { return QImage(b.Bits(), b.Width(), b.Height(), b.RowBytes(), QImage::Format_BGR888); }

// The part r of b, sharing its pixels: drawing it converts only those pixels.
QImage ViewOf(const TBitmap& b, const QRect& r) {
    // The bytes of pixel (left, top): for example left 10 and top 2 with 1920-byte rows start
    // 2·1920 + 10·3 = 3870 bytes in.
    const uchar* first =
        b.Bits() + static_cast<size_t>(r.top()) * static_cast<size_t>(b.RowBytes()) + static_cast<size_t>(r.left()) * 3;
    return QImage(first, r.width(), r.height(), b.RowBytes(), QImage::Format_BGR888);
}

// When this fails, as on the black bars while scaled, pixel is left unchanged.
bool PixelOf(const TImage& image, const QPoint& at, QPoint& pixel) {
    int x = 0, y = 0;
    if (!image.PixelAt(at.x(), at.y(), x, y)) return false;
    pixel = QPoint(x, y);
    return true;
}

class ImageWidget : public vesk::ui::Host<QWidget> {
public:
    ImageWidget(TImage& image, QWidget* parent) : Host(image, parent) {
        // Each paint fills its whole area itself, so Qt skips clearing it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Tracking delivers moves with no button held, for OnMouseMove.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter painter(this);
        TImage* image = ControlAs<TImage>();
        const TBitmap* picture = image ? image->Picture() : nullptr;
        // shown stays empty while scaled or without a picture, so in those cases the fill below
        // always runs.
        const QRect shown = picture && !image->Scaled() ? QRect(0, 0, picture->Width(), picture->Height()) : QRect();
        // What the bitmap does not cover shows the window's background, black bars in full screen.
        if (!shown.contains(e->rect()))
            painter.fillRect(rect(), image && image->Scaled() ? QBrush(Qt::black) : palette().window());
        if (!image || picture->Empty()) return;
        // A paint counts as whole when scaled, where all of the bitmap is drawn, or when its area
        // covers all of the bitmap; only then can RepaintIfChanged skip the next paint.
        if (image->Scaled() || e->rect().contains(shown)) image->PaintedWhole(picture->Version());
        if (image->Scaled()) {
            // A bitmap pixel (x, y) lands at (left + x·factor, top + y·factor): with factor 2 and
            // left 160, x 10 lands at 180.
            painter.translate(image->Mapping().left, image->Mapping().top);
            painter.scale(image->Mapping().factor, image->Mapping().factor);
            painter.drawImage(QPoint(0, 0), ViewOf(*picture));
        } else {
            // Unscaled, only the part to be painted is converted and drawn.
            const QRect part = e->rect() & shown;
            if (!part.isEmpty()) painter.drawImage(part.topLeft(), ViewOf(*picture, part));
        }
        // The overlay is drawn under the same transform, so it scales with the stage.
        const TBitmap& o = *image->Overlay();
        if (!image->OverlayShown() || o.Empty()) return;
        painter.drawImage(QPoint(image->OverlayLeft(), image->OverlayTop()), ViewOf(o));
    }

    void mousePressEvent(QMouseEvent* e) override {
        TImage* image = ControlAs<TImage>();
        if (!image) return;
        QPoint at;
        if (!PixelOf(*image, e->position().toPoint(), at)) return;
        const TBitmap& o = *image->Overlay();
        // A left press inside the overlay's rectangle, in bitmap pixels, goes to OnOverlayClick
        // instead of OnMouseDown.
        if (image->OverlayShown() && image->OnOverlayClick && e->button() == Qt::LeftButton &&
            QRect(image->OverlayLeft(), image->OverlayTop(), o.Width(), o.Height()).contains(at)) {
            RunHandler([&] { image->OnOverlayClick(); });
            return;
        }
        if (!image->OnMouseDown) return;
        int button = mbLeft;
        if (e->button() == Qt::RightButton) button = mbRight;
        else if (e->button() == Qt::MiddleButton) button = mbMiddle;
        else if (e->button() != Qt::LeftButton) return;
        const unsigned shift = vesk::ui::ShiftStateOf(*e);
        RunHandler([&] { image->OnMouseDown(button, shift, at.x(), at.y()); });
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        TImage* image = ControlAs<TImage>();
        if (!image || !image->OnMouseMove) return;
        QPoint p;
        if (!PixelOf(*image, e->position().toPoint(), p)) return;
        const unsigned shift = vesk::ui::ShiftStateOf(*e);
        RunHandler([&] { image->OnMouseMove(shift, p.x(), p.y()); });
    }
};

}  // namespace

TImage::TImage(TControl* parent) : bitmap_(std::make_unique<TBitmap>()), overlay_(std::make_unique<TBitmap>()) {
    new ImageWidget(*this, vesk::ui::WidgetOf(parent));
}

TImage::~TImage() = default;

TCanvas* TImage::Canvas() {
    // An empty bitmap takes the stage's size while scaled, otherwise the control's; a control with
    // no area leaves it empty.
    if (bitmap_->Empty() && scaled_) bitmap_->SetSize(mapping_.stageWidth, mapping_.stageHeight);
    if (bitmap_->Empty() && Width() > 0 && Height() > 0) bitmap_->SetSize(Width(), Height());
    return bitmap_->Canvas();
}

void TImage::RepaintArea(const TRect& r) {
    QWidget* w = vesk::ui::WidgetOf(this);
    if (!w->isVisible()) return;
    // Scaled, a bitmap pixel covers several of the control's; the whole stage is painted then.
    if (scaled_) {
        w->repaint();
        return;
    }
    // TRect's Right and Bottom are exclusive while QRect's corners are inclusive: (0, 0, 10, 10)
    // becomes 10×10 from (0, 0), clipped to the widget.
    const QRect area = QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)) & w->rect();
    if (!area.isEmpty()) w->repaint(area);
}

void TImage::RepaintIfChanged() {
    // While the overlay is shown, every call paints.
    if (!overlayShown_ && paintedVersion_ == bitmap_->Version()) return;
    Repaint();
}

void TImage::ShowOverlay(int left, int top) {
    // Resetting the version makes the next RepaintIfChanged paint.
    paintedVersion_ = kNothingPainted;
    overlayShown_ = true;
    overlayLeft_ = left;
    overlayTop_ = top;
    Invalidate();
}

void TImage::HideOverlay() {
    paintedVersion_ = kNothingPainted;
    // The painted version is reset even when the overlay was already hidden.
    if (!overlayShown_) return;
    overlayShown_ = false;
    Invalidate();
}

void TImage::SetStageMapping(const vesk::StageMapping* mapping) {
    paintedVersion_ = kNothingPainted;
    scaled_ = mapping != nullptr;
    // With null the previous mapping is kept but no longer used, since scaled_ is false.
    if (mapping) mapping_ = *mapping;
    Invalidate();
}

bool TImage::PixelAt(int controlX, int controlY, int& x, int& y) const {
    x = controlX;
    y = controlY;
    return !scaled_ || vesk::StagePointOfScreen(mapping_, controlX, controlY, x, y);
}

namespace vesk::ui {

namespace {
// The stage's own size: its picture's, or the control's while it has none.
void StageSize(const TImage& stage, int& width, int& height) {
    const TBitmap* picture = stage.Picture();
    // Until the picture has pixels, the control's size stands in for the stage's.
    width = picture->Empty() ? stage.Width() : picture->Width();
    height = picture->Empty() ? stage.Height() : picture->Height();
}
}  // namespace

void ShowStageFullScreen(TForm& form, TImage& stage) {
    int stageWidth = 0, stageHeight = 0;
    // Measured before SetBounds changes the control, which StageSize falls back on when the
    // picture is empty.
    StageSize(stage, stageWidth, stageHeight);
    const DesktopSize screen = GetDesktopSize();
    QWidget* window = WidgetOf(&form);
    // Kept so that the window is shown again at the end only if it was visible before.
    const bool shown = window->isVisible();
    form.SetBorderStyle(bsNone);
    window->setFixedSize(screen.width, screen.height);
    window->move(0, 0);
    stage.SetBounds(0, 0, screen.width, screen.height);
    // The mapping is computed from the stage size taken before the control was resized.
    const StageMapping mapping = FitStage(screen.width, screen.height, stageWidth, stageHeight);
    stage.SetStageMapping(&mapping);
    SetStageFullScreen(true, stageWidth, stageHeight);
    window->setWindowState(Qt::WindowFullScreen);
    if (shown) window->show();
}

void ShowStageInWindow(TForm& form, TImage& stage, int left, int top) {
    int stageWidth = 0, stageHeight = 0;
    StageSize(stage, stageWidth, stageHeight);
    QWidget* window = WidgetOf(&form);
    const bool shown = window->isVisible();
    SetStageFullScreen(false, 0, 0);
    // The whole screen's size hint goes first, so the window manager is free to shrink the window
    // as soon as it leaves full screen.
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->setWindowState(Qt::WindowNoState);
    form.SetBorderStyle(bsSingle);
    form.RemoveMaximizeButton();
    // The mapping is cleared before the stage goes back to its own size, so it paints unscaled.
    stage.SetStageMapping(nullptr);
    stage.SetBounds(0, 0, stageWidth, stageHeight);
    form.SetClientSize(stageWidth, stageHeight);
    form.SetPosition(left, top);
    if (shown) window->show();
}

}  // namespace vesk::ui
