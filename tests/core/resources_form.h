// A real main window for the resource and scenario tests: Qt offscreen, the virtual clock, a
// program folder of the test's own, message boxes recorded instead of shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/mainwindow.h"
#include "platform/base/clock.h"
#include "platform/tempfolder.h"
#include "shared/resolvepath.h"
#include "support/qt_app.h"

namespace vesk::test {

struct FormFixture {
    FormFixture() {
        TestApplication();
        vesk::clock::UseVirtualClock(true, 1000);
        vesk::SetProgramFolder(folder.Path());
        vesk::ui::SetMessageHook([this](const std::string& text, bool isError) {
            messages.push_back((isError ? "error: " : "") + text);
        });
        Application->ResetTerminated();
        form = std::make_unique<TForm1>();
        StoreText(form->FILE_DATA, "veskadv.dat");
        form->adv_mode = Busy;
    }
    ~FormFixture() {
        form.reset();
        vesk::ui::SetMessageHook(nullptr);
        vesk::clock::UseVirtualClock(false);
    }

    TempFolder folder;
    std::unique_ptr<TForm1> form;
    std::vector<std::string> messages;
};

}  // namespace vesk::test
