// The engine form for the boxes to report to, and a way to answer a modal box from a test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <functional>
#include <memory>

#include "platform/ui/desktop.h"
#include "platform/ui/dialogs.h"
#include "platform/testsupport/widgets.h"
#include "support/engine_form.h"

using vesk::testsupport::Widget;

namespace vesk::test {

class BoxTest : public ::testing::Test, public EngineForm {
protected:
    void SetUp() override {
        form->Timer1->SetEnabled(false);
        vesk::ui::SetDesktopSizeForTests(1024, 768);
    }
    void TearDown() override {
        vesk::ui::SetModalHook(nullptr);
        vesk::ui::SetUrlOpenerForTests(nullptr);
        vesk::ui::SetDesktopSizeForTests(0, 0);
        form.reset();
    }

    // Each box shown runs answer (as box type B) inside its modal run; a box the answer leaves
    // open is closed through its close box.
    template <class B>
    void Answer(std::function<void(B&)> answer) {
        shown = 0;
        vesk::ui::SetModalHook([this, answer](TDialog& dialog) {
            ++shown;
            B* box = dynamic_cast<B*>(&dialog);
            ASSERT_NE(box, nullptr);
            answer(*box);
            if (Widget(dialog)->isVisible()) Widget(dialog)->close();
        });
    }

    static void PressKey(QWidget* target, int qtKey) {
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }
    // The key as the box's focused control receives it.
    static void PressKeyInBox(TDialog& box, int qtKey) {
        QWidget* focused = Widget(box)->focusWidget();
        PressKey(focused ? focused : Widget(box), qtKey);
    }

    int shown = 0;
};

}  // namespace vesk::test
