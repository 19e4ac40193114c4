// A dialog border, on a form or a modal window, set before or after the window is shown: a
// caption with the close box, no minimise or maximise box, and a size the user cannot change.
#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <memory>

#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/testsupport/widgets.h"
#include "support/qt_app.h"

using vesk::testsupport::Widget;

namespace {

struct BorderCase {
    const char* name;
    std::function<std::unique_ptr<TControl>()> make;  // the window with a 200 x 120 client area
    bool shownFirst;
};

template <class Window>
std::unique_ptr<TControl> Made(bool shownFirst) {
    auto window = std::make_unique<Window>();
    window->SetClientSize(200, 120);
    if (shownFirst) window->Show();
    window->SetBorderStyle(bsDialog);
    window->SetClientSize(200, 120);
    return window;
}

TEST(DialogBorder, OffersTheCloseBoxOnlyAndKeepsItsSize) {
    TestApplication();
    const BorderCase cases[] = {
        {"form", [] { return Made<TForm>(false); }, false},
        {"form already shown", [] { return Made<TForm>(true); }, true},
        {"modal window", [] { return Made<TDialog>(false); }, false},
    };
    for (const BorderCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TControl> window = c.make();
        QWidget* w = Widget(window.get());
        const Qt::WindowFlags flags = w->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint)) << "the toolkit's own buttons would be added";
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(w->minimumSize(), QSize(200, 120));
        EXPECT_EQ(w->maximumSize(), QSize(200, 120));
        EXPECT_EQ(w->isVisible(), c.shownFirst) << "a shown window is shown again with its new frame";
    }
}

}  // namespace
