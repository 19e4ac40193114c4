#include "platform/image.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "platform/forms.h"
#include "platform/qt/host.h"

namespace {

class ImageWidget : public vesk::ui::Host<QWidget> {
public:
    ImageWidget(TImage& image, QWidget* parent) : Host(image, parent) {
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
        const TBitmap& b = *image->Picture();
        QImage view(b.Bits(), b.Width(), b.Height(), b.RowBytes(), QImage::Format_BGR888);
        painter.drawImage(QPoint(0, 0), view);
    }

    void mousePressEvent(QMouseEvent* e) override {
        TImage* image = ControlAs<TImage>();
        if (!image || !image->OnMouseDown) return;
        int button = mbLeft;
        if (e->button() == Qt::RightButton) button = mbRight;
        else if (e->button() == Qt::MiddleButton) button = mbMiddle;
        else if (e->button() != Qt::LeftButton) return;
        const QPoint p = e->position().toPoint();
        const unsigned shift = vesk::ui::ShiftStateOf(*e);
        RunHandler([&] { image->OnMouseDown(button, shift, p.x(), p.y()); });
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

TImage::TImage(TControl* parent) : bitmap_(std::make_unique<TBitmap>()) {
    new ImageWidget(*this, vesk::ui::WidgetOf(parent));
}

TImage::~TImage() = default;

TCanvas* TImage::Canvas() {
    if (bitmap_->Empty() && Width() > 0 && Height() > 0) bitmap_->SetSize(Width(), Height());
    return bitmap_->Canvas();
}
