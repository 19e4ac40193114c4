// The engine's main window for the engine tests: a real TForm1 on the offscreen platform, on the
// virtual clock, whose program folder is a temporary game folder of the test's own, with its
// message boxes recorded instead of shown. Nothing runs until a test loads a script: the run
// state is Busy. Helpers write the game's files and load or run script lines.
//
// A GoogleTest fixture derives from ::testing::Test and from this; its own SetUp changes only
// what its tests need beyond this.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/mainwindow.h"
#include "engine/present/fadehooks.h"
#include "platform/base/clock.h"
#include "platform/picture/graphics.h"
#include "platform/ui/image.h"
#include "platform/ui/keys.h"
#include "platform/tempfolder.h"
#include "shared/resolvepath.h"
#include "shared/settingskeys.h"
#include "support/qt_app.h"

namespace vesk::test {

class EngineForm {
public:
    // Non-zero, since a "start" at clock 0 would read as no "start".
    static constexpr uint32_t kClockStart = 100000;
    static constexpr const char* kErrorPrefix = "error: ";

    EngineForm() : savedProgramFolder_(vesk::ProgramFolder()) {
        TestApplication();
        vesk::clock::UseVirtualClock(true, kClockStart);
        vesk::keys::ReleaseAllKeys();
        vesk::SetProgramFolder(folder.Path());
        vesk::ui::SetMessageHook([this](const std::string& text, bool isError) {
            messages.push_back((isError ? kErrorPrefix : "") + text);
        });
        Application->ResetTerminated();
        NewForm();
    }
    virtual ~EngineForm() {
        vesk::present::SetFadeFrameObserver(nullptr);
        form.reset();
        vesk::ui::SetMessageHook(nullptr);
        vesk::keys::ReleaseAllKeys();
        vesk::SetProgramFolder(savedProgramFolder_);
        Application->ResetTerminated();
        vesk::clock::UseVirtualClock(false);
    }
    EngineForm(const EngineForm&) = delete;
    EngineForm& operator=(const EngineForm&) = delete;

    // A window of its own in place of the current one, as a new start of the program makes it.
    void NewForm() {
        form.reset();
        form = std::make_unique<TForm1>();
        StoreText(form->FILE_DATA, vesk::settings::FileData.textDefault);
        form->adv_mode = Busy;
    }

    // The message window, its wait icon and its blink as the settings place them when the file
    // names none of them.
    void UseDefaultMessageWindow() {
        namespace keys = vesk::settings;
        form->MESSAGEX = keys::PosMessageX.numberDefault;
        form->MESSAGEY = keys::PosMessageY.numberDefault;
        form->MESSAGELINE = keys::PosMessageLine.numberDefault;
        form->MESSAGEMOJISUU = keys::PosMessageMojisuu.numberDefault;
        form->MESSAGEWIDTH = keys::PosMessageWidth.numberDefault;
        form->MESSAGEPX = keys::PosMessagePX.numberDefault;
        form->MESSAGEPY = keys::PosMessagePY.numberDefault;
        form->MESSAGE_INTERVAL = keys::MessageInterval.numberDefault;
    }

    // A file of the game folder.
    void Write(const std::string& name, const std::string& bytes) const { folder.Write(name, bytes); }
    std::string Read(const std::string& name) const { return folder.Read(name); }

    // The text as the loaded scenario, positioned at its first line; loops waiting on the old
    // script end.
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
    // Loads the text and runs its lines, as the handlers run them, from the first one for as
    // long as the run state stays Ready; a script that never waits stops at its end.
    void Run(const std::string& text) {
        Load(text);
        form->adv_mode = Ready;
        for (int i = 0; i < kRunStepLimit && form->adv_mode == Ready && form->ScriptBuffer[form->ScriptPos] != 0; ++i)
            RunHandler([this] { form->ExecuteScriptStep(); });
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
        for (size_t i = form->ScriptPos;
             i < form->ScriptBuffer.size() && form->ScriptBuffer[i] && form->ScriptBuffer[i] != '\n'; ++i)
            s += form->ScriptBuffer[i];
        return s;
    }
    // A variable's value, "<none>" when the table has no such variable.
    std::string Var(const char* name) const {
        for (const VariableSlot& slot : form->VariableTable)
            if (std::string(slot.name) == name) return slot.value;
        return "<none>";
    }
    // The back buffer, where scenes are composed, and the screen the player sees.
    TBitmap& Back() { return *form->Image1->Picture(); }
    TBitmap& Screen() { return *form->Image2->Picture(); }
    TColor BackPixel(int x, int y) { return Back().Canvas()->GetPixel(x, y); }
    TColor ScreenPixel(int x, int y) { return Screen().Canvas()->GetPixel(x, y); }

    // Whether the message at index was an error box.
    bool IsError(size_t index) const { return messages.at(index).rfind(kErrorPrefix, 0) == 0; }
    // The message at index without its error mark.
    std::string MessageText(size_t index) const {
        return IsError(index) ? messages.at(index).substr(std::string(kErrorPrefix).size()) : messages.at(index);
    }

    TempFolder folder;
    std::unique_ptr<TForm1> form;
    std::vector<std::string> messages;  // every box shown, kErrorPrefix before an error box's text

private:
    // Steps a run takes at most: a script that loops without waiting ends the run there.
    static constexpr int kRunStepLimit = 100;
    std::string savedProgramFolder_;
};

}  // namespace vesk::test
