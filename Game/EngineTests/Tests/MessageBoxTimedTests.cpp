// The message boxes on the engine's clock: the timed choice (kind 4) filling its bar over 5 s of
// game time and closing with its second action once, a message replacing it, the timers standing
// still at time scale 0, and the kinds that cannot be drawn (outside 0 to 4, a box that cannot be
// loaded) logged without leaving the touch blocker up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/EngineTests/Tests/MessageBoxFixture.h"
#include "Game/EngineTests/Tests/SteppedFrames.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace MessageBoxTimedTests
{
using Game::MessageBoxManager;

// Error lines kept by KeepLine for a test to compare. The list is a local static because the log
// sink is a plain function that cannot reach the fixture; SetUp clears it so that lines of an
// earlier test do not count.
std::vector<std::string>& Errors()
{
    static std::vector<std::string> lines;
    return lines;
}
// Keeps only lines flagged as errors, so ordinary log output cannot upset a comparison of the
// whole list.
void KeepLine(bool error, cv::Str line)
{
    if (error)
        Errors().push_back(Utf8Of(line));
}

class MessageBoxTimedTest : public MessageBoxFixture
{
protected:
    // The manager comes first, as the boxes are adopted into it. The clock is warmed last, so the
    // frames a test counts start from a settled frame time.
    void SetUp() override
    {
        MessageBoxFixture::SetUp();
        SteppedFrames::Begin(m_Time);
        Errors().clear();
        Game::GameLog::SetSink(&KeepLine);
        // Kind 3 has no box: its prefab is not in this program's resources.
        for (int32_t kind : {0, 1, 2, 4})
            m_Manager->AdoptPopup(kind, MakeBox(kind, Holder()));
        Warm();
    }
    // The sink is taken off first, and the manager with its boxes is destroyed while the stepped
    // clock is still in place; the clock ends last.
    void TearDown() override
    {
        Game::GameLog::SetSink(nullptr);
        MessageBoxFixture::TearDown();
        SteppedFrames::End(m_Time);
    }

    // Frames of 0.1 s until the clock's frame time is that.
    void Warm()
    {
        for (int i = 0; i < 3; ++i)
            Step();
    }
    void Step(int frames = 1) { SteppedFrames::Step(m_Time, frames); }

    // Gives each kind only its own parts: kind 0 a message, kind 1 one button, kind 2 two, kind 4
    // two buttons with a label and icon each, and a bar.
    static VexraEngine::Transform* MakeBox(int32_t kind, VexraEngine::Transform* parent)
    {
        VexraEngine::Transform* box = Child(parent, ("Box" + std::to_string(kind)).c_str())->get_transform();
        Child(box, MessageBoxManager::kMessageChild)->AddComponent<NGUI::UILabel>();
        for (const char* name : {MessageBoxManager::kFirstButtonChild, MessageBoxManager::kSecondButtonChild})
        {
            // The name is compared by pointer, which works because the loop's list takes it from
            // the same constant.
            if (kind == 0 || (kind == 1 && name == MessageBoxManager::kSecondButtonChild))
                continue;
            VexraEngine::GameObject* button = Child(box, name);
            button->AddComponent<NGUI::UIButton>();
            if (kind == 4)
            {
                // These hang under the button, not the box, hence paths such as
                // "FirstButton/Detail".
                Child(button->get_transform(), MessageBoxManager::kDetailChild)->AddComponent<NGUI::UILabel>();
                Child(button->get_transform(), MessageBoxManager::kButtonIconChild)->AddComponent<NGUI::UISprite>();
            }
        }
        if (kind == 4)
            Child(box, MessageBoxManager::kProgressChild)->AddComponent<NGUI::UIProgressBar>();
        // Returned hidden, so Shown turns true only once the manager shows the box.
        box->get_gameObject()->SetActive(false);
        return box;
    }
    void ShowTimed()
    {
        // The last four texts go in pairs of icon and label: the first pair to the first button,
        // the second to the second.
        MessageBoxManager::Show(4, cv::Str("Watch a video?"), Action("watch"), Action("timed out"), cv::Str("icon_video"),
                                cv::Str("x3"), cv::Str("icon_close"), cv::Str("Later"));
    }

    // Its time scale is set directly by the tests; Begin, Step and End all need this same object.
    TestTimeAndInputManagers m_Time;
};

TEST_F(MessageBoxTimedTest, ATimedBoxLeftAloneClosesAfterFiveSecondsWithItsSecondActionOnce)
{
    ShowTimed();
    ASSERT_TRUE(Shown(4));
    EXPECT_EQ(Utf8Of(Part<NGUI::UILabel>(4, "FirstButton/Detail")->get_text()), "x3");
    EXPECT_EQ(Utf8Of(Part<NGUI::UISprite>(4, "FirstButton/Icon")->get_spriteName()), "icon_video");
    EXPECT_EQ(Utf8Of(Part<NGUI::UILabel>(4, "SecondButton/Detail")->get_text()), "Later");
    EXPECT_EQ(Utf8Of(Part<NGUI::UISprite>(4, "SecondButton/Icon")->get_spriteName()), "icon_close");
    NGUI::UIProgressBar* bar = Part<NGUI::UIProgressBar>(4, MessageBoxManager::kProgressChild);
    // 26 frames are 2.6 s, or 0.52 of a 5 s bar. The tolerance of 0.03 leaves room for one frame,
    // which is 0.02 of the bar.
    Step(26);
    EXPECT_NEAR(bar->get_value(), 0.5f, 0.03f) << "half the bar after 2.5 s";
    EXPECT_TRUE(Shown(4));
    // 49 frames in all, 4.9 s at most, so the box must still wait.
    Step(23);
    EXPECT_TRUE(Shown(4)) << "not yet at 4.8 s";
    EXPECT_TRUE(Ran().empty());
    // 53 frames pass the 5 s limit.
    Step(4);
    EXPECT_FALSE(Shown(4));
    EXPECT_FALSE(m_Manager->get_gameObject()->get_activeSelf()) << "the touch blocker is gone";
    // Two more seconds would reveal a timer that ran the second action again.
    Step(20);
    EXPECT_EQ(Ran(), std::vector<std::string>{"timed out"});
}

TEST_F(MessageBoxTimedTest, AMessageReplacesATimedBoxWithoutItsSecondAction)
{
    ShowTimed();
    // Half a second in, so 4.5 s of the choice are left when the notice replaces it.
    Step(5);
    MessageBoxManager::Show(0, cv::Str("Saved"), nullptr, nullptr, Empty(), Empty(), Empty(), Empty());
    EXPECT_FALSE(Shown(4));
    EXPECT_TRUE(Shown(0));
    // 8 s outlast both the rest of the old timer and the notice, whose five characters give the
    // shortest stay of 1 s.
    Step(80);
    EXPECT_TRUE(Ran().empty()) << "the replaced box's timer stopped";
    EXPECT_FALSE(Shown(0)) << "the notice closed by itself";
}

TEST_F(MessageBoxTimedTest, TimersStandStillAtTimeScaleZero)
{
    MessageBoxManager::Show(0, cv::Str("Paused notice"), nullptr, nullptr, Empty(), Empty(), Empty(), Empty());
    m_Time.time->SetTimeScale(0.0f);
    // 6 s of frames at scale 1, far beyond the 1 s this notice of 13 characters stays.
    Step(60);
    EXPECT_TRUE(Shown(0)) << "a notice waits in game time";
    m_Time.time->SetTimeScale(1.0f);
    Step(25);
    EXPECT_FALSE(Shown(0));

    ShowTimed();
    // Stopped before the first frame after showing, so the bar must read exactly 0 even after 80
    // frames.
    m_Time.time->SetTimeScale(0.0f);
    Step(80);
    EXPECT_TRUE(Shown(4));
    EXPECT_TRUE(Ran().empty());
    EXPECT_FLOAT_EQ(Part<NGUI::UIProgressBar>(4, MessageBoxManager::kProgressChild)->get_value(), 0.0f);
}

TEST_F(MessageBoxTimedTest, AKindThatCannotBeDrawnIsLoggedAndLeavesNoBlocker)
{
    // Refused by its number alone, before a box is looked for.
    MessageBoxManager::Show(7, cv::Str("Odd"), Action("odd"), nullptr, Empty(), Empty(), Empty(), Empty());
    EXPECT_FALSE(m_Manager->get_gameObject()->get_activeSelf());
    // In range but not adopted in SetUp, so the manager tries to load it and fails; the message
    // then names the path, not the kind.
    MessageBoxManager::Show(3, cv::Str("Choose"), Action("a"), Action("b"), Empty(), cv::Str("extra"), Empty(), Empty());
    EXPECT_FALSE(m_Manager->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Message box: the type 7 is not one of 0 to 4",
                                                  "Message box: the box \"UI/MessageBox/MessageBox3\" cannot be loaded"}));
    // The next box shows as usual.
    MessageBoxManager::Show(1, cv::Str("OK?"), Action("ok"), nullptr, Empty(), Empty(), Empty(), Empty());
    EXPECT_TRUE(Shown(1));
    NGUI::EventDelegate::Execute(Part<NGUI::UIButton>(1, MessageBoxManager::kFirstButtonChild)->onClick);
    EXPECT_EQ(Ran(), std::vector<std::string>{"ok"});
}
}  // namespace MessageBoxTimedTests
