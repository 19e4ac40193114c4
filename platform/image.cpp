#include "platform/image.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "platform/forms.h"

namespace {

unsigned ShiftOf(Qt::KeyboardModifiers m, Qt::MouseButtons buttons) {
    unsigned shift = 0;
    if (m & Qt::ShiftModifier) shift |= ssShift;
    if (m & Qt::ControlModifier) shift |= ssCtrl;
    if (m & Qt::AltModifier) shift |= ssAlt;
    if (buttons & Qt::LeftButton) shift |= ssLeft;
    if (buttons & Qt::RightButton) shift |= ssRight;
    if (buttons & Qt::MiddleButton) shift |= ssMiddle;
    return shift;
}

}  // namespace

TImage::TImage(QWidget* parent)
    : QWidget(parent), bitmap_(std::make_unique<TBitmap>()), overlay_(std::make_unique<TBitmap>()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

TImage::~TImage() = default;

TCanvas* TImage::Canvas() {
    if (bitmap_->Empty() && width() > 0 && height() > 0) bitmap_->SetSize(width(), height());
    return bitmap_->Canvas();
}

void TImage::Repaint() {
    if (isVisible()) repaint();
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const TBitmap& b = *bitmap_;
    // what the bitmap does not cover shows the window's background
    painter.fillRect(rect(), palette().window());
    if (b.Empty()) return;
    QImage view(b.Bits(), b.Width(), b.Height(), b.RowBytes(), QImage::Format_BGR888);
    painter.drawImage(QPoint(0, 0), view);
    const TBitmap& o = *overlay_;
    if (!overlayShown_ || o.Empty()) return;
    QImage over(o.Bits(), o.Width(), o.Height(), o.RowBytes(), QImage::Format_BGR888);
    painter.drawImage(QPoint(overlayLeft_, overlayTop_), over);
}

void TImage::ShowOverlay(int left, int top) {
    overlayShown_ = true;
    overlayLeft_ = left;
    overlayTop_ = top;
    update();
}

void TImage::HideOverlay() {
    if (!overlayShown_) return;
    overlayShown_ = false;
    update();
}

void TImage::mousePressEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    if (overlayShown_ && OnOverlayClick && e->button() == Qt::LeftButton &&
        QRect(overlayLeft_, overlayTop_, overlay_->Width(), overlay_->Height()).contains(at)) {
        RunHandler([&] { OnOverlayClick(); });
        return;
    }
    if (!OnMouseDown) return;
    int button = mbLeft;
    if (e->button() == Qt::RightButton) button = mbRight;
    else if (e->button() == Qt::MiddleButton) button = mbMiddle;
    else if (e->button() != Qt::LeftButton) return;
    const QPoint p = e->position().toPoint();
    const unsigned shift = ShiftOf(e->modifiers(), e->buttons());
    RunHandler([&] { OnMouseDown(button, shift, p.x(), p.y()); });
}

void TImage::mouseMoveEvent(QMouseEvent* e) {
    if (!OnMouseMove) return;
    const QPoint p = e->position().toPoint();
    const unsigned shift = ShiftOf(e->modifiers(), e->buttons());
    RunHandler([&] { OnMouseMove(shift, p.x(), p.y()); });
}
