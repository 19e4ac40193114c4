/*
 * Wraps Qt menus and a painted status bar behind Shift-JIS captions and texts. TMainMenu's items
 * each own a QMenu, and TMenuItem::Add puts actions on that menu, so only items made by the main
 * menu can hold children; each owner keeps its items in items_, and a triggered action reaches
 * OnClick through RunHandler. TStatusBar stores panel widths and texts and draws them in
 * paintEvent.
 */
#include "platform/menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

#include "platform/base/sjis.h"
#include "platform/forms.h"

namespace {

QString FromSjis(const std::string& sjis) { return QString::fromStdString(vesk::SjisToUtf8(sjis)); }

}  // namespace

TMenuItem* TMenuItem::Add(const std::string& sjisCaption) {
    // Action items have no menu of their own, so nothing can be added under them.
    if (!menu_) return nullptr;
    auto item = std::make_unique<TMenuItem>();
    item->caption_ = sjisCaption;
    item->action_ = menu_->addAction(FromSjis(sjisCaption));
    TMenuItem* raw = item.get();
    // The raw pointer stays valid because items_ owns the item; the menu as context drops the
    // connection when the menu goes.
    QObject::connect(item->action_, &QAction::triggered, menu_, [raw] { raw->Click(); });
    items_.push_back(std::move(item));
    return raw;
}

void TMenuItem::Click() {
    if (OnClick) RunHandler([this] { OnClick(); });
}

TMainMenu::TMainMenu(QWidget* form) : bar_(new QMenuBar(form)) {
    // The bar belongs to the form itself, never to a desktop-wide menu.
    bar_->setNativeMenuBar(false);
}

TMainMenu::~TMainMenu() = default;

TMenuItem* TMainMenu::Add(const std::string& sjisCaption) {
    auto item = std::make_unique<TMenuItem>();
    item->caption_ = sjisCaption;
    item->menu_ = bar_->addMenu(FromSjis(sjisCaption));
    TMenuItem* raw = item.get();
    items_.push_back(std::move(item));
    return raw;
}

void TMainMenu::PlaceAtTop(int width) { bar_->setGeometry(0, 0, width, Height()); }

int TMainMenu::Height() const { return bar_->sizeHint().height(); }

// A new bar starts with one panel.
TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) { panels_.resize(1); }

void TStatusBar::SetPanelCount(int n) {
    // A negative count gives no panels.
    panels_.resize(static_cast<size_t>(n < 0 ? 0 : n));
    update();
}

void TStatusBar::SetPanelWidth(int i, int width) {
    // An index out of range is ignored, as in SetPanelText; the getters return 0 or an empty text
    // for one.
    if (i < 0 || i >= PanelCount()) return;
    panels_[static_cast<size_t>(i)].width = width;
    update();
}

int TStatusBar::PanelWidth(int i) const {
    return i >= 0 && i < PanelCount() ? panels_[static_cast<size_t>(i)].width : 0;
}

void TStatusBar::SetPanelText(int i, const std::string& sjisText) {
    if (i < 0 || i >= PanelCount()) return;
    panels_[static_cast<size_t>(i)].text = sjisText;
    update();
}

std::string TStatusBar::PanelText(int i) const {
    return i >= 0 && i < PanelCount() ? panels_[static_cast<size_t>(i)].text : std::string();
}

void TStatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    int x = 0;
    for (int i = 0; i < PanelCount(); ++i) {
        const Panel& p = panels_[static_cast<size_t>(i)];
        // The last panel takes the rest of the bar. Example: three panels of 100 and 50 on a
        // 300-pixel bar leave 150 for the last.
        const int w = i + 1 == PanelCount() ? width() - x : p.width;
        // Each cell starts 2 pixels down and is 2 pixels narrower than its share, leaving a gap
        // before the next.
        const QRect cell(x, 2, w - 2, height() - 2);
        painter.setPen(palette().mid().color());
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        painter.setPen(palette().windowText().color());
        // The clip keeps long text inside the panel's border; it is lifted before the next panel.
        painter.setClipRect(cell.adjusted(2, 1, -2, -1));
        painter.drawText(cell.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         FromSjis(p.text));
        painter.setClipping(false);
        x += w;
    }
}
