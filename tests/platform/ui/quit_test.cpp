// A quit asked for by a terminate signal or by Terminate() ends every modal run as its Cancel
// would, lets none open afterwards, and is seen before any message has been processed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/dialogs.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/forms.h"
#include "platform/ui/inputquery.h"
#include "platform/ui/programstart.h"
#include "support/qt_app.h"

namespace {

// Closes a modal run that did not end by itself, so that a fault fails the test instead of
// hanging it.
class Watchdog {
public:
    Watchdog() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                fired_ = true;
                modal->close();
                timer_.start(100);
            }
        });
        timer_.start(5000);
    }
    bool Fired() const { return fired_; }

private:
    QTimer timer_;
    bool fired_ = false;
};

// One kind of modal run and what it gives back when cancelled.
struct ModalKind {
    const char* name;
    std::function<std::string()> run;
    std::string cancelled;
};

std::vector<ModalKind> Kinds() {
    return {
        {"window",
         [] {
             TDialog dialog;
             dialog.SetClientSize(120, 80);
             return std::to_string(dialog.ShowModal());
         },
         "0"},
        {"message box",
         [] {
             ShowMessage("text");
             return std::string("returned");
         },
         "returned"},
        {"error box",
         [] {
             ShowErrorBox("text");
             return std::string("returned");
         },
         "returned"},
        {"input box",
         [] {
             std::string value = "as it was";
             const bool confirmed = InputQuery("caption", "prompt", value);
             return (confirmed ? "confirmed " : "cancelled ") + value;
         },
         "cancelled as it was"},
        {"open dialog",
         [] {
             TOpenDialog dialog(nullptr);
             dialog.Filter = "all|*.*";
             return std::string(dialog.Execute() ? "chosen" : "cancelled");
         },
         "cancelled"},
        {"save dialog",
         [] {
             TSaveDialog dialog(nullptr);
             return std::string(dialog.Execute() ? "chosen" : "cancelled");
         },
         "cancelled"},
    };
}

// The two ways a quit is asked for: a terminate signal, and Terminate() as the main window's
// close handler calls it.
struct QuitWay {
    const char* name;
    std::function<void()> ask;
};

const QuitWay kQuitWays[] = {
    {"SIGTERM", [] { std::raise(SIGTERM); }},
    {"SIGINT", [] { std::raise(SIGINT); }},
    {"Terminate", [] { Application->Terminate(); }},
};

class QuitTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        vesk::ui::CatchTerminateSignals();
        vesk::ui::WatchTerminateSignals();
        vesk::ui::SetMessageHook(nullptr);
        Application->ResetTerminated();
    }
    void TearDown() override {
        vesk::ui::SetModalHook(nullptr);
        // A signal byte still in the pipe is taken now, not in the next test.
        QApplication::processEvents();
        Application->ResetTerminated();
    }
};

TEST_F(QuitTest, AQuitDuringAModalRunEndsItAsCancel) {
    for (const QuitWay& way : kQuitWays) {
        for (const ModalKind& kind : Kinds()) {
            SCOPED_TRACE(std::string(kind.name) + " quit by " + way.name);
            Application->ResetTerminated();
            bool askedWhileOpen = false;
            // Asked from inside the modal run, once its window is up.
            QTimer::singleShot(50, [&] {
                askedWhileOpen = QApplication::activeModalWidget() != nullptr;
                way.ask();
            });
            Watchdog watchdog;
            testing::internal::CaptureStderr();
            const std::string result = kind.run();
            testing::internal::GetCapturedStderr();
            EXPECT_TRUE(askedWhileOpen);
            EXPECT_FALSE(watchdog.Fired()) << "the run was still open after the quit";
            EXPECT_EQ(result, kind.cancelled);
            EXPECT_TRUE(Application->Terminated());
            QApplication::processEvents();
        }
    }
}

TEST_F(QuitTest, NoModalRunOpensWhileQuitting) {
    for (const ModalKind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        // Noted as a signal handler notes it: no message has been processed since.
        TApplication::NoteQuitSignal();
        bool shown = false;
        QTimer::singleShot(0, [&] { shown = QApplication::activeModalWidget() != nullptr; });
        Watchdog watchdog;
        testing::internal::CaptureStderr();
        const std::string result = kind.run();
        testing::internal::GetCapturedStderr();
        QApplication::processEvents();
        EXPECT_FALSE(watchdog.Fired() || shown) << "a modal run opened while quitting";
        EXPECT_EQ(result, kind.cancelled);
        Application->ResetTerminated();
    }
}

TEST_F(QuitTest, ABoxThatAQuitKeepsShutStillWritesItsText) {
    for (bool isError : {false, true}) {
        SCOPED_TRACE(isError ? "error box" : "message box");
        Application->Terminate();
        testing::internal::CaptureStderr();
        if (isError) ShowErrorBox("disk full");
        else ShowMessage("disk full");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "disk full\n");
        Application->ResetTerminated();
    }
}

TEST_F(QuitTest, ASignalIsSeenBeforeAnyMessageIsProcessed) {
    EXPECT_FALSE(Application->Terminated());
    std::raise(SIGTERM);
    EXPECT_TRUE(Application->Terminated()) << "a loop that processes no messages must see the signal";
    QApplication::processEvents();
    EXPECT_TRUE(Application->Terminated());
    Application->ResetTerminated();
    EXPECT_FALSE(Application->Terminated());
}

// A box opened from a box: the signal ends both, the inner one first, and the outer one's own
// handler opens nothing new once quitting.
TEST_F(QuitTest, NestedRunsEndInnermostFirst) {
    std::vector<std::string> ended;
    int depth = 0;
    vesk::ui::SetModalHook([&](TDialog&) {
        if (++depth == 1) {
            TDialog inner;
            inner.SetClientSize(60, 40);
            inner.ShowModal();
            ended.push_back("inner");
            TDialog later;
            later.ShowModal();
            ended.push_back("later returned");
        } else {
            std::raise(SIGTERM);
        }
    });
    Watchdog watchdog;
    TDialog outer;
    outer.SetClientSize(120, 80);
    EXPECT_EQ(outer.ShowModal(), 0);
    ended.push_back("outer");
    EXPECT_FALSE(watchdog.Fired());
    EXPECT_EQ(depth, 2) << "the window opened after the quit must not run its hook";
    EXPECT_EQ(ended, (std::vector<std::string>{"inner", "later returned", "outer"}));
}

// The window named for the signals is closed through its own close handler, as its close box
// would; that handler's quit then ends the run.
TEST_F(QuitTest, ASignalClosesTheNamedWindow) {
    TForm window;
    int closed = 0;
    window.OnClose = [&] {
        ++closed;
        Application->Terminate();
    };
    vesk::ui::CloseOnTerminateSignals(window);
    window.Show();
    std::raise(SIGTERM);
    for (int i = 0; i < 100 && closed == 0; ++i) Application->ProcessMessagesAndIdle(10);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(window.Visible());
}

}  // namespace
