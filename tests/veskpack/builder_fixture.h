// The builder's window made offscreen in a temporary program folder, with message boxes and the
// open dialog answered by hooks.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/sjis.h"
#include "platform/ui/filedialogs.h"
#include "platform/picture/fonts.h"
#include "platform/ui/forms.h"
#include "support/qt_app.h"
#include "platform/ui/grid.h"
#include "platform/tempfolder.h"
#include "shared/resolvepath.h"
#include "tools/veskpack/builderwindow.h"

namespace veskpack::test {

// Each test gets a fresh temporary folder set as the program folder, and hooks stand in for the
// message box and the open dialog, so tests read what was shown from messages and errors and steer
// the dialog through dialogAnswer.
class BuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        vesk::SetProgramFolder(folder.Path());
        // Shown texts arrive in Shift-JIS and are stored as UTF-8, so expectations can be written
        // as UTF-8 literals; isError picks the vector.
        vesk::ui::SetMessageHook([this](const std::string& text, bool isError) {
            (isError ? errors : messages).push_back(vesk::SjisToUtf8(text));
        });
        vesk::ui::SetOpenDialogHook([this](const std::string& filter, std::string& chosen) {
            dialogFilter = filter;
            // The filter is recorded even on cancel; an empty dialogAnswer makes the dialog report
            // cancel and leaves chosen untouched.
            if (dialogAnswer.empty()) return false;
            chosen = dialogAnswer;
            return true;
        });
    }
    void TearDown() override {
        form.reset();
        // The hooks are global and their lambdas capture this, so they are cleared here to keep
        // them from outliving the test.
        vesk::ui::SetMessageHook(nullptr);
        vesk::ui::SetOpenDialogHook(nullptr);
    }

    // Creates the window as the program does.
    veskpack::TForm1& Start() {
        form = std::make_unique<veskpack::TForm1>();
        form->FormCreate();
        return *form;
    }
    std::string Cell(int col, int row) const { return form->StringGrid1->Cell(col, row); }
    int Rows() const { return form->StringGrid1->RowCount(); }
    // The name cells of the data rows, as UTF-8.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // Row 0 is the header, so data rows start at 1; column 1 holds the name.
        for (int r = 1; r < Rows(); ++r) names.push_back(vesk::SjisToUtf8(Cell(1, r)));
        return names;
    }
    std::string CannotOpen(const std::string& path) const { return "ファイル「" + path + "」をオープンできません。"; }

    vesk::test::TempFolder folder;
    std::unique_ptr<veskpack::TForm1> form;
    std::vector<std::string> messages, errors;
    std::string dialogAnswer, dialogFilter;
};

}  // namespace veskpack::test
