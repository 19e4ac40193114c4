// The white fades the player sees when the game starts over: the "#MENU" reset, Ctrl+L's reload of
// the scenario and a scenario load each fade the screen to white in 500 ms, timed on the virtual
// clock frame by frame.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/present/fadehooks.h"
#include "present/message_fixture.h"

namespace vesk::test {
namespace {

constexpr uint32_t kFrameStep = 10;
constexpr uint32_t kWhiteFadeMs = 500;

class WhiteFades : public TextTest {
protected:
    // Every frame of every fade that the action runs moves the clock on by kFrameStep; the
    // fades' lengths come back, each from its first frame (of ratio 0) to its last one but the
    // final frame, which the observer does not see.
    std::vector<uint32_t> FadeLengths(const std::function<void()>& action) {
        std::vector<uint32_t> lengths;
        uint32_t first = 0;
        vesk::present::SetFadeFrameObserver([&](uint32_t ratio) {
            if (ratio == 0 || lengths.empty()) {
                first = timeGetTime();
                lengths.push_back(0);
            }
            lengths.back() = timeGetTime() - first;
            vesk::clock::Advance(kFrameStep);
        });
        action();
        vesk::present::SetFadeFrameObserver(nullptr);
        return lengths;
    }
};

TEST_F(WhiteFades, EachResetFadesToWhiteInHalfASecond) {
    Write("story.zns", "#START\n[set]story=1\n");
    Write("next.zns", "#START\n[set]next=1\n");
    struct Case {
        const char* what;
        std::function<void()> setUp, action;
        std::vector<uint32_t> want;  // the fades' lengths in ms
    };
    const Case cases[] = {
        {"#MENU jump", [this] { Load("[text]waiting\n#MENU\n[set]menu=1\n"); Tick(); },
         [this] {
             StoreText(form->JumpRequest, "#MENU");
             Tick();
         },
         {kWhiteFadeMs}},
        // The screen goes white, then the scenario's own load fades in its white screen again.
        {"Ctrl+L", [this] { StoreText(form->script, "story.zns"); Load("[text]waiting\n"); Tick(); },
         [this] { Key(Qt::Key_L, Qt::ControlModifier); },
         {kWhiteFadeMs, kWhiteFadeMs}},
        {"load command", [this] { Load("[load]next.zns\n"); }, [this] { Tick(); },
         {kWhiteFadeMs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        const uint32_t start = timeGetTime();
        const std::vector<uint32_t> lengths = FadeLengths([&] { c.action(); });
        EXPECT_EQ(lengths, c.want);
        EXPECT_GE(timeGetTime() - start, kWhiteFadeMs * c.want.size());
        EXPECT_EQ(ScreenPixel(320, 5), clWhite) << "the screen ends white above the message frame";
    }
}

}  // namespace
}  // namespace vesk::test
