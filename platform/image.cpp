#include "platform/image.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "platform/desktop.h"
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
    if (bitmap_->Empty() && scaled_) bitmap_->SetSize(mapping_.stageWidth, mapping_.stageHeight);
    if (bitmap_->Empty() && width() > 0 && height() > 0) bitmap_->SetSize(width(), height());
    return bitmap_->Canvas();
}

void TImage::Repaint() {
    if (isVisible()) repaint();
}

void TImage::SetStageMapping(const vesk::StageMapping* mapping) {
    scaled_ = mapping != nullptr;
    if (mapping) mapping_ = *mapping;
    update();
}

bool TImage::PixelAt(const QPoint& p, int& x, int& y) const {
    x = p.x();
    y = p.y();
    return !scaled_ || vesk::StagePointOfScreen(mapping_, p.x(), p.y(), x, y);
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // What the bitmap does not cover shows the window's background, black bars in full screen.
    painter.fillRect(rect(), scaled_ ? QBrush(Qt::black) : palette().window());
    const TBitmap& b = *bitmap_;
    if (b.Empty()) return;
    if (scaled_) {
        painter.translate(mapping_.left, mapping_.top);
        painter.scale(mapping_.factor, mapping_.factor);
    }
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
    int x, y;
    if (!PixelAt(e->position().toPoint(), x, y)) return;
    if (overlayShown_ && OnOverlayClick && e->button() == Qt::LeftButton &&
        QRect(overlayLeft_, overlayTop_, overlay_->Width(), overlay_->Height()).contains(QPoint(x, y))) {
        RunHandler([&] { OnOverlayClick(); });
        return;
    }
    if (!OnMouseDown) return;
    int button = mbLeft;
    if (e->button() == Qt::RightButton) button = mbRight;
    else if (e->button() == Qt::MiddleButton) button = mbMiddle;
    else if (e->button() != Qt::LeftButton) return;
    const unsigned shift = ShiftOf(e->modifiers(), e->buttons());
    RunHandler([&] { OnMouseDown(button, shift, x, y); });
}

void TImage::mouseMoveEvent(QMouseEvent* e) {
    if (!OnMouseMove) return;
    int x, y;
    if (!PixelAt(e->position().toPoint(), x, y)) return;
    const unsigned shift = ShiftOf(e->modifiers(), e->buttons());
    RunHandler([&] { OnMouseMove(shift, x, y); });
}

namespace vesk::ui {

namespace {
// The stage's own size: its picture's, or the control's while it has none.
void StageSize(const TImage& stage, int& width, int& height) {
    const TBitmap* picture = stage.Picture();
    width = picture->Empty() ? stage.width() : picture->Width();
    height = picture->Empty() ? stage.height() : picture->Height();
}
}  // namespace

void ShowStageFullScreen(TForm& form, TImage& stage) {
    int stageWidth = 0, stageHeight = 0;
    StageSize(stage, stageWidth, stageHeight);
    const DesktopSize screen = GetDesktopSize();
    const bool shown = form.isVisible();
    // The whole set of flags is replaced: a title hint kept beside the frameless one still gets
    // a title bar from some window managers.
    form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    form.setFixedSize(screen.width, screen.height);
    form.move(0, 0);
    stage.setGeometry(0, 0, screen.width, screen.height);
    const StageMapping mapping = FitStage(screen.width, screen.height, stageWidth, stageHeight);
    stage.SetStageMapping(&mapping);
    SetStageFullScreen(true, stageWidth, stageHeight);
    form.setWindowState(Qt::WindowFullScreen);
    if (shown) form.show();
}

void ShowStageInWindow(TForm& form, TImage& stage, int left, int top) {
    int stageWidth = 0, stageHeight = 0;
    StageSize(stage, stageWidth, stageHeight);
    const bool shown = form.isVisible();
    SetStageFullScreen(false, 0, 0);
    form.setWindowState(Qt::WindowNoState);
    form.setWindowFlags(Qt::Window);
    form.RemoveMaximizeButton();
    stage.SetStageMapping(nullptr);
    stage.setGeometry(0, 0, stageWidth, stageHeight);
    form.SetClientSize(stageWidth, stageHeight);
    form.SetPosition(left, top);
    if (shown) form.show();
}

}  // namespace vesk::ui
