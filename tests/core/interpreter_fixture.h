// An offscreen TForm1 on the virtual clock with a scenario given as text, for stepping the
// interpreter by hand. Its timer is off unless a test turns it on.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/engine_form.h"

namespace vesk::test {

class InterpreterTest : public ::testing::Test, public EngineForm {
protected:
    void SetUp() override {
        form->Timer1->SetEnabled(false);
        form->ResetGameState();
        form->adv_mode = Ready;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
};

}  // namespace vesk::test
