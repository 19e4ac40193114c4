#include "platform/ui/scrollbox.h"

#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

#include "platform/ui/host.h"

using vesk::ui::WidgetAs;
using vesk::ui::WidgetOf;

namespace {
class ScrollBoxWidget : public vesk::ui::Host<QScrollArea> {
public:
    ScrollBoxWidget(TScrollBox& box, QWidget* parent) : Host(box, parent) {
        setWidgetResizable(false);
        // The box takes no focus itself; its viewport counts in the tab chain so that the
        // contents' controls come where the box stands.
        setFocusPolicy(Qt::NoFocus);
        viewport()->setProperty("veskTabOrder", 0);
        // The contents move while the thumb is dragged.
        verticalScrollBar()->setTracking(true);
    }
};
}  // namespace

TScrollBox::TScrollBox(TControl* parent) {
    auto* area = new ScrollBoxWidget(*this, WidgetOf(parent));
    contents_ = new TPanel(this);
    contents_->SetTabOrder(0);
    area->setWidget(WidgetOf(contents_));
}

void TScrollBox::UpdateRange() {
    QWidget* contents = WidgetOf(contents_);
    int right = 0, bottom = 0;
    for (QObject* child : contents->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (!control || control->isHidden()) continue;
        right = std::max(right, control->geometry().right() + 1);
        bottom = std::max(bottom, control->geometry().bottom() + 1);
    }
    contents->resize(std::max(right, WidgetAs<QScrollArea>(this)->viewport()->width()), bottom);
}

int TScrollBox::VerticalPosition() const { return WidgetAs<QScrollArea>(this)->verticalScrollBar()->value(); }
void TScrollBox::SetVerticalPosition(int y) { WidgetAs<QScrollArea>(this)->verticalScrollBar()->setValue(y); }
