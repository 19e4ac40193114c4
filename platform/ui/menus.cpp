/*
 * Wraps toolkit menus and a self-painted status bar behind TMainMenu, TMenuItem and TStatusBar.
 * TMainMenu::Add puts a drop-down menu on the bar and returns an item holding it; TMenuItem::Add
 * on that item appends an action whose trigger calls Click, which runs OnClick through RunHandler.
 * Each object owns the items it added, so the returned raw pointers stay valid while the owner
 * lives. TStatusBar keeps panel widths and texts, and each setter invalidates the control so
 * paintEvent redraws from Panels().
 */
#include "platform/ui/menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

#include "platform/ui/forms.h"
#include "platform/ui/host.h"

using vesk::ui::FromSjis;

TMenuItem::TMenuItem() : link_(std::make_unique<vesk::ui::MenuLink>()) {}

TMenuItem::~TMenuItem() = default;

TMenuItem* TMenuItem::Add(const std::string& sjisCaption) {
    QMenu* menu = link_->menu;
    // Only items made by TMainMenu::Add hold a menu, so adding under an item of a drop-down
    // returns nullptr.
    if (!menu) return nullptr;
    auto item = std::make_unique<TMenuItem>();
    item->caption_ = sjisCaption;
    item->link_->action = menu->addAction(FromSjis(sjisCaption));
    TMenuItem* raw = item.get();
    // The raw pointer stays valid because items_ keeps the item alive; the connection has menu as
    // its context, so it ends with the menu.
    QObject::connect(item->link_->action, &QAction::triggered, menu, [raw] { raw->Click(); });
    items_.push_back(std::move(item));
    return raw;
}

void TMenuItem::Click() {
    // An item with no OnClick does nothing when chosen.
    if (OnClick) RunHandler([this] { OnClick(); });
}

TMainMenu::TMainMenu(TControl* form) : link_(std::make_unique<vesk::ui::MenuLink>()) {
    link_->bar = new QMenuBar(vesk::ui::WidgetOf(form));
    // The bar belongs to the form itself, never to a desktop-wide menu.
    link_->bar->setNativeMenuBar(false);
}

TMainMenu::~TMainMenu() = default;

TMenuItem* TMainMenu::Add(const std::string& sjisCaption) {
    auto item = std::make_unique<TMenuItem>();
    item->caption_ = sjisCaption;
    item->link_->menu = link_->bar->addMenu(FromSjis(sjisCaption));
    TMenuItem* raw = item.get();
    items_.push_back(std::move(item));
    return raw;
}

void TMainMenu::PlaceAtTop(int width) { link_->bar->setGeometry(0, 0, width, Height()); }

int TMainMenu::Height() const { return link_->bar->sizeHint().height(); }

namespace {

class StatusBarWidget : public vesk::ui::Host<QWidget> {
public:
    StatusBarWidget(TStatusBar& bar, QWidget* parent) : Host(bar, parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        TStatusBar* bar = ControlAs<TStatusBar>();
        if (!bar) return;
        const auto& panels = bar->Panels();
        int x = 0;
        for (size_t i = 0; i < panels.size(); ++i) {
            const TStatusBar::Panel& p = panels[i];
            // The last panel ignores its own width: widget 300 wide, panels 50, 50, any: the last
            // gets 300 - 100 = 200.
            const int w = i + 1 == panels.size() ? width() - x : p.width;
            const QRect cell(x, 2, w - 2, height() - 2);
            painter.setPen(palette().mid().color());
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
            painter.setPen(palette().windowText().color());
            // Clipping inside the border keeps a long text out of the next panel.
            painter.setClipRect(cell.adjusted(2, 1, -2, -1));
            painter.drawText(cell.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             FromSjis(p.text));
            painter.setClipping(false);
            x += w;
        }
    }
};

}  // namespace

TStatusBar::TStatusBar(TControl* parent) {
    new StatusBarWidget(*this, vesk::ui::WidgetOf(parent));
    // A new bar starts with one panel, 50 wide and empty.
    panels_.resize(1);
}

void TStatusBar::SetPanelCount(int n) {
    // A negative count clamps to 0; added panels get width 50 and empty text.
    panels_.resize(static_cast<size_t>(n < 0 ? 0 : n));
    Invalidate();
}

void TStatusBar::SetPanelWidth(int i, int width) {
    // An index out of range is ignored here; the getters return 0 or an empty string for it.
    if (i < 0 || i >= PanelCount()) return;
    panels_[static_cast<size_t>(i)].width = width;
    Invalidate();
}

int TStatusBar::PanelWidth(int i) const {
    return i >= 0 && i < PanelCount() ? panels_[static_cast<size_t>(i)].width : 0;
}

void TStatusBar::SetPanelText(int i, const std::string& sjisText) {
    if (i < 0 || i >= PanelCount()) return;
    panels_[static_cast<size_t>(i)].text = sjisText;
    Invalidate();
}

std::string TStatusBar::PanelText(int i) const {
    return i >= 0 && i < PanelCount() ? panels_[static_cast<size_t>(i)].text : std::string();
}
