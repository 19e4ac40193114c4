// An offscreen TForm1 on the virtual clock with a scenario given as text, for stepping the
// interpreter by hand. Its timer is off unless a test turns it on.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/qt_app.h"
#include "engine/core/mainwindow.h"
#include "platform/base/clock.h"

namespace vesk::test {

class InterpreterTest : public ::testing::Test {
protected:
    // Non-zero, since a "start" at clock 0 would read as no "start".
    static constexpr uint32_t kClockStart = 100000;

    void SetUp() override {
        TestApplication();
        vesk::clock::UseVirtualClock(true, kClockStart);
        Application->ResetTerminated();
        form = std::make_unique<TForm1>();
        form->Timer1->SetEnabled(false);
        form->ResetGameState();
        form->adv_mode = Ready;
    }
    void TearDown() override {
        form.reset();
        Application->ResetTerminated();
        vesk::clock::UseVirtualClock(false);
    }

    void Load(const std::string& text) {
        form->ScriptBuffer.assign(text.begin(), text.end());
        form->ScriptBuffer.push_back(0);
        form->ScriptPos = 0;
        form->BumpGeneration();
    }
    // One step as the main loop runs it: only while the run state is Ready.
    void Step() {
        if (form->adv_mode == Ready) form->ExecuteScriptStep();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
    // 1-based line of ScriptPos (a position inside a line counts as that line).
    int Line() const {
        int line = 1;
        for (size_t i = 0; i < form->ScriptPos && i < form->ScriptBuffer.size(); ++i)
            if (form->ScriptBuffer[i] == '\n') ++line;
        return line;
    }
    // Text from ScriptPos to the end of its line.
    std::string Rest() const {
        std::string s;
        for (size_t i = form->ScriptPos; i < form->ScriptBuffer.size() && form->ScriptBuffer[i] && form->ScriptBuffer[i] != '\n'; ++i)
            s += form->ScriptBuffer[i];
        return s;
    }
    std::string Var(const char* name) const {
        for (const VariableSlot& slot : form->VariableTable)
            if (std::string(slot.name) == name) return slot.value;
        return "<none>";
    }

    std::unique_ptr<TForm1> form;
};

}  // namespace vesk::test
