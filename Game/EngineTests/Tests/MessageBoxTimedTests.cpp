// The message boxes on the engine's clock: the timed choice (kind 4) filling its bar over 5 s of
// game time and closing with its second action once, a message replacing it, the timers standing
// still at time scale 0, and the kinds that cannot be drawn (outside 0 to 4, a box that cannot be
// loaded) logged without leaving the touch blocker up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/UI/MessageBoxManager.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"

namespace MessageBoxTimedTests
{
using Game::MessageBoxManager;

std::vector<std::string>& Actions()
{
    static std::vector<std::string> names;
    return names;
}
std::vector<std::string>& Errors()
{
    static std::vector<std::string> lines;
    return lines;
}
void KeepLine(bool error, cv::Str line)
{
    if (error)
        Errors().push_back(Utf8Of(line));
}
cv::Delegate<void()>* Named(const char* name)
{
    return cv::Delegate<void()>::FromLambda([name] { Actions().push_back(name); });
}
cv::Str None() { return cv::Str(cv::EmptyString()); }

class MessageBoxTimedTest : public GameClockSceneTest
{
protected:
    void SetUp() override
    {
        GameClockSceneTest::SetUp();
        Actions().clear();
        Errors().clear();
        Game::GameLog::SetSink(&KeepLine);
        auto* object = cv::New<VexraEngine::GameObject>();
        object->Construct(cv::Str(MessageBoxManager::kObjectName));
        m_Manager = object->AddComponent<MessageBoxManager>();
        m_Manager->Awake();
        // Kind 3 has no box: its prefab is not in this program's resources.
        for (int32_t kind : {0, 1, 2, 4})
            m_Manager->AdoptPopup(kind, MakeBox(kind, object->get_transform()));
        Warm();
    }
    void TearDown() override
    {
        Game::GameLog::SetSink(nullptr);
        if (Game::MessageDialog* last = MessageBoxManager::LastDialog())
            last->open = false;
        VexraEngine::Object::DestroyImmediate(m_Manager->get_gameObject());
        GameClockSceneTest::TearDown();
    }
    // Frames of 0.1 s until the clock's frame time is that.
    void Warm() { Step(3); }

    static VexraEngine::GameObject* Child(VexraEngine::Transform* parent, const char* name)
    {
        auto* child = cv::New<VexraEngine::GameObject>();
        child->Construct(cv::Str(name));
        child->get_transform()->SetParent(parent, false);
        return child;
    }
    static VexraEngine::Transform* MakeBox(int32_t kind, VexraEngine::Transform* parent)
    {
        VexraEngine::Transform* box = Child(parent, ("Box" + std::to_string(kind)).c_str())->get_transform();
        Child(box, MessageBoxManager::kMessageChild)->AddComponent<NGUI::UILabel>();
        for (const char* name : {MessageBoxManager::kFirstButtonChild, MessageBoxManager::kSecondButtonChild})
        {
            if (kind == 0 || (kind == 1 && name == MessageBoxManager::kSecondButtonChild))
                continue;
            VexraEngine::GameObject* button = Child(box, name);
            button->AddComponent<NGUI::UIButton>();
            if (kind == 4)
            {
                Child(button->get_transform(), MessageBoxManager::kDetailChild)->AddComponent<NGUI::UILabel>();
                Child(button->get_transform(), MessageBoxManager::kButtonIconChild)->AddComponent<NGUI::UISprite>();
            }
        }
        if (kind == 4)
            Child(box, MessageBoxManager::kProgressChild)->AddComponent<NGUI::UIProgressBar>();
        box->get_gameObject()->SetActive(false);
        return box;
    }
    bool Shown(int32_t kind) { return m_Manager->PopupOf(kind)->get_gameObject()->get_activeInHierarchy(); }
    template <class T>
    T* Part(int32_t kind, const char* path)
    {
        return m_Manager->PopupOf(kind)->Find(cv::Str(path))->GetComponent<T>();
    }
    void ShowTimed()
    {
        MessageBoxManager::Show(4, cv::Str("Watch a video?"), Named("watch"), Named("timed out"), cv::Str("icon_video"),
                                cv::Str("x3"), cv::Str("icon_close"), cv::Str("Later"));
    }

    MessageBoxManager* m_Manager = nullptr;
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
    Step(26);
    EXPECT_NEAR(bar->get_value(), 0.5f, 0.03f) << "half the bar after 2.5 s";
    EXPECT_TRUE(Shown(4));
    Step(23);
    EXPECT_TRUE(Shown(4)) << "not yet at 4.8 s";
    EXPECT_TRUE(Actions().empty());
    Step(4);
    EXPECT_FALSE(Shown(4));
    EXPECT_FALSE(m_Manager->get_gameObject()->get_activeSelf()) << "the touch blocker is gone";
    Step(20);
    EXPECT_EQ(Actions(), std::vector<std::string>{"timed out"});
}

TEST_F(MessageBoxTimedTest, AMessageReplacesATimedBoxWithoutItsSecondAction)
{
    ShowTimed();
    Step(5);
    MessageBoxManager::Show(0, cv::Str("Saved"), nullptr, nullptr, None(), None(), None(), None());
    EXPECT_FALSE(Shown(4));
    EXPECT_TRUE(Shown(0));
    Step(80);
    EXPECT_TRUE(Actions().empty()) << "the replaced box's timer stopped";
    EXPECT_FALSE(Shown(0)) << "the notice closed by itself";
}

TEST_F(MessageBoxTimedTest, TimersStandStillAtTimeScaleZero)
{
    MessageBoxManager::Show(0, cv::Str("Paused notice"), nullptr, nullptr, None(), None(), None(), None());
    m_Time.time->SetTimeScale(0.0f);
    Step(60);
    EXPECT_TRUE(Shown(0)) << "a notice waits in game time";
    m_Time.time->SetTimeScale(1.0f);
    Step(25);
    EXPECT_FALSE(Shown(0));

    ShowTimed();
    m_Time.time->SetTimeScale(0.0f);
    Step(80);
    EXPECT_TRUE(Shown(4));
    EXPECT_TRUE(Actions().empty());
    EXPECT_FLOAT_EQ(Part<NGUI::UIProgressBar>(4, MessageBoxManager::kProgressChild)->get_value(), 0.0f);
}

TEST_F(MessageBoxTimedTest, AKindThatCannotBeDrawnIsLoggedAndLeavesNoBlocker)
{
    MessageBoxManager::Show(7, cv::Str("Odd"), Named("odd"), nullptr, None(), None(), None(), None());
    EXPECT_FALSE(m_Manager->get_gameObject()->get_activeSelf());
    MessageBoxManager::Show(3, cv::Str("Choose"), Named("a"), Named("b"), None(), cv::Str("extra"), None(), None());
    EXPECT_FALSE(m_Manager->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Message box: the type 7 is not one of 0 to 4",
                                                  "Message box: the box \"UI/MessageBox/MessageBox3\" cannot be loaded"}));
    // The next box shows as usual.
    MessageBoxManager::Show(1, cv::Str("OK?"), Named("ok"), nullptr, None(), None(), None(), None());
    EXPECT_TRUE(Shown(1));
    NGUI::EventDelegate::Execute(Part<NGUI::UIButton>(1, MessageBoxManager::kFirstButtonChild)->onClick);
    EXPECT_EQ(Actions(), std::vector<std::string>{"ok"});
}
}  // namespace MessageBoxTimedTests
