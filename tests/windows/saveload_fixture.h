// A real offscreen main window with a program folder of its own for the save and load windows:
// modal windows are answered from the test, message boxes and file dialogs recorded.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "engine/windows/loadwindow.h"
#include "engine/windows/saveloadwindow.h"
#include "engine/windows/savewindow.h"
#include "platform/base/sjis.h"
#include "platform/ui/desktop.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/inputquery.h"
#include "platform/testsupport/widgets.h"
#include "support/engine_form.h"

namespace vesk::test {

inline std::string S(const char* utf8) { return vesk::Utf8ToSjis(utf8); }

class SaveLoadTest : public ::testing::Test, public EngineForm {
protected:
    void SetUp() override {
        form->CreateWorkBitmaps();
        form->Timer1->SetEnabled(true);
        vesk::ui::SetDesktopSizeForTests(1024, 768);
    }
    void TearDown() override {
        vesk::ui::SetModalHook(nullptr);
        vesk::ui::SetOpenDialogHook(nullptr);
        vesk::ui::SetSaveDialogHook(nullptr);
        vesk::ui::SetInputQueryHook(nullptr);
        vesk::ui::SetDesktopSizeForTests(0, 0);
        form->FreeWorkBitmaps();
    }

    // Every modal window shown is answered by answer, which sees it and the windows it nests in;
    // a window the answer leaves open is closed through its close box.
    void Answer(std::function<void(TDialog&)> answer) {
        shownCaptions.clear();
        vesk::ui::SetModalHook([this, answer](TDialog& dialog) {
            shownCaptions.push_back(vesk::SjisToUtf8(dialog.Caption()));
            answer(dialog);
            if (dialog.Showing()) vesk::testsupport::Widget(dialog)->close();
        });
    }
    // Answers with a button press per window, by window caption.
    void Press(std::function<void(TForm5&)> atSaveLoad, std::function<void(TForm_SAVE&)> atSave,
               std::function<void(TForm_LOAD&)> atLoad) {
        Answer([=](TDialog& dialog) {
            if (auto* w = dynamic_cast<TForm5*>(&dialog); w && atSaveLoad) atSaveLoad(*w);
            if (auto* w = dynamic_cast<TForm_SAVE*>(&dialog); w && atSave) atSave(*w);
            if (auto* w = dynamic_cast<TForm_LOAD*>(&dialog); w && atLoad) atLoad(*w);
        });
    }

    std::vector<std::string> shownCaptions;
};

}  // namespace vesk::test
