// The main menu (TMainMenu with TMenuItem) and the status bar with panels. Captions are
// Shift-JIS and keep their "&" accelerators.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace vesk::ui {
struct MenuLink;
}

class TMenuItem {
public:
    TMenuItem();
    ~TMenuItem();
    TMenuItem(const TMenuItem&) = delete;
    TMenuItem& operator=(const TMenuItem&) = delete;

    const std::string& Caption() const { return caption_; }
    // Items of a menu on the bar, in order.
    TMenuItem* Item(size_t i) const { return i < items_.size() ? items_[i].get() : nullptr; }
    size_t Count() const { return items_.size(); }
    // Adds an item to this menu (only items on the bar hold items).
    TMenuItem* Add(const std::string& sjisCaption);
    // What choosing the item does: runs OnClick through the handler wrapper.
    void Click();

    std::function<void()> OnClick;

    // The toolkit side, for platform/ and its test support.
    vesk::ui::MenuLink& Link() const { return *link_; }

private:
    friend class TMainMenu;
    std::string caption_;
    std::unique_ptr<vesk::ui::MenuLink> link_;
    std::vector<std::unique_ptr<TMenuItem>> items_;
};

class TMainMenu {
public:
    // The bar sits at the top of the form, outside its client area.
    explicit TMainMenu(TControl* form);
    ~TMainMenu();
    TMainMenu(const TMainMenu&) = delete;
    TMainMenu& operator=(const TMainMenu&) = delete;

    TMenuItem* Add(const std::string& sjisCaption);
    TMenuItem* Item(size_t i) const { return i < items_.size() ? items_[i].get() : nullptr; }
    size_t Count() const { return items_.size(); }
    // Lays the bar over the top of the form, width pixels wide.
    void PlaceAtTop(int width);
    // Height of the bar in pixels.
    int Height() const;

    // The toolkit side, for platform/ and its test support.
    vesk::ui::MenuLink& Link() const { return *link_; }

private:
    std::unique_ptr<vesk::ui::MenuLink> link_;
    std::vector<std::unique_ptr<TMenuItem>> items_;
};

// A status bar of panels, each of a fixed width (the last one takes what is left); texts are
// Shift-JIS, drawn plain and clipped to their panel.
class TStatusBar : public TControl {
public:
    explicit TStatusBar(TControl* parent);

    void SetPanelCount(int n);
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    void SetPanelWidth(int i, int width);
    int PanelWidth(int i) const;
    void SetPanelText(int i, const std::string& sjisText);
    std::string PanelText(int i) const;

    static constexpr int kHeight = 19;

    struct Panel {
        int width = 50;
        std::string text;
    };
    const std::vector<Panel>& Panels() const { return panels_; }

private:
    std::vector<Panel> panels_;
};
