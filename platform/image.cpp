/*
 * The picture control and the Qt widget that shows it. TImage owns a picture bitmap and an overlay
 * bitmap. ImageWidget fills its area with the window background, draws the picture unscaled at
 * 0,0, and then draws the overlay at its position when it is shown. A left press on a shown
 * overlay goes to OnOverlayClick; other presses and moves go to OnMouseDown and OnMouseMove in
 * widget coordinates, each through RunHandler.
 */
#include "platform/image.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "platform/forms.h"
#include "platform/qt/host.h"

namespace {

// Wraps the bitmap's pixels without copying: 3 bytes per pixel in BGR order, with rows RowBytes
// apart. The QImage is valid only while the bitmap is unchanged, which holds for one paint call.
QImage ViewOf(const TBitmap& b) { return QImage(b.Bits(), b.Width(), b.Height(), b.RowBytes(), QImage::Format_BGR888); }

class ImageWidget : public vesk::ui::Host<QWidget> {
public:
    ImageWidget(TImage& image, QWidget* parent) : Host(image, parent) {
        // Qt does not erase before painting, so paintEvent must cover the whole rect itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // what the bitmap does not cover shows the window's background
        painter.fillRect(rect(), palette().window());
        TImage* image = ControlAs<TImage>();
        if (!image || image->Picture()->Empty()) return;
        painter.drawImage(QPoint(0, 0), ViewOf(*image->Picture()));
        const TBitmap& o = *image->Overlay();
        // The overlay is drawn only while shown and non-empty, and always above the picture.
        if (!image->OverlayShown() || o.Empty()) return;
        painter.drawImage(QPoint(image->OverlayLeft(), image->OverlayTop()), ViewOf(o));
    }

    void mousePressEvent(QMouseEvent* e) override {
        TImage* image = ControlAs<TImage>();
        if (!image) return;
        const QPoint at = e->position().toPoint();
        const TBitmap& o = *image->Overlay();
        // A left click inside the shown overlay goes only to the overlay handler and never reaches
        // OnMouseDown.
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
        const QPoint p = e->position().toPoint();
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
    // An empty bitmap takes the control's current size the first time its canvas is asked for; a
    // control of zero size leaves it empty.
    if (bitmap_->Empty() && Width() > 0 && Height() > 0) bitmap_->SetSize(Width(), Height());
    return bitmap_->Canvas();
}

void TImage::ShowOverlay(int left, int top) {
    overlayShown_ = true;
    overlayLeft_ = left;
    overlayTop_ = top;
    // Showing always repaints, so calling it again with a new position moves the overlay; hiding
    // skips the repaint when the overlay is already hidden.
    Invalidate();
}

void TImage::HideOverlay() {
    if (!overlayShown_) return;
    overlayShown_ = false;
    Invalidate();
}
