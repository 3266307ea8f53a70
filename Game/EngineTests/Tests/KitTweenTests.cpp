// The kit's tweens on the engine's clocks: a tween on the real clock moves and finishes at time
// scale 0 and runs its finished list once with itself as current, while one on the game's clock
// stands still until time runs again; a reversed alpha tween waits out its delay; loops and
// ping-pongs never finish.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UITweener.h"
#include "Kits/NGUI/UIWidget.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace KitTweenTests
{
std::vector<std::string>& Finished()
{
    static std::vector<std::string> names;
    return names;
}

class KitTweenTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Time.Make(10.0);
        m_Time.time->ResetTime(true);
        Finished().clear();
        m_Object = cv::New<VexraEngine::GameObject>();
        m_Object->Construct(cv::Str("Tweened"));
        Step(3);  // the clock's frame time settles at 0.1 s
    }
    void TearDown() override
    {
        VexraEngine::Object::DestroyImmediate(m_Object);
        m_Time.time->SetTimeScale(1.0f);
        FieldSceneTest::TearDown();
        m_Time.Destroy();
    }
    // Frames of 0.1 s of real time, each updating the enabled tweens.
    void Step(int frames, std::vector<NGUI::UITweener*> tweens = {})
    {
        for (int i = 0; i < frames; ++i)
        {
            TestTimeAndInputManagers::now += 0.1;
            m_Time.time->Update();
            for (NGUI::UITweener* tween : tweens)
                if (tween->get_enabled())
                    tween->Update();
        }
    }
    static void OnFinished(NGUI::UITweener* tween, const char* name, bool oneShot)
    {
        NGUI::EventDelegate::Add(tween->onFinished, cv::Delegate<void()>::FromLambda([tween, name] {
                                     Finished().push_back(std::string(name) +
                                                          (NGUI::UITweener::current == tween ? "" : " (not current)"));
                                 }),
                                 oneShot);
    }

    TestTimeAndInputManagers m_Time;
    VexraEngine::GameObject* m_Object = nullptr;
};

TEST_F(KitTweenTest, ATweenOnRealTimeFinishesAtTimeScaleZeroAndRunsItsFinishedListOnce)
{
    auto* move = m_Object->AddComponent<NGUI::TweenPosition>();
    move->from = Vector3f(0.0f, 0.0f, 0.0f);
    move->to = Vector3f(10.0f, -20.0f, 0.0f);
    OnFinished(move, "moved", true);
    OnFinished(move, "moved again", false);
    auto* grow = m_Object->AddComponent<NGUI::TweenScale>();
    grow->ignoreTimeScale = false;
    grow->to = Vector3f(2.0f, 2.0f, 2.0f);
    OnFinished(grow, "grown", false);
    m_Time.time->SetTimeScale(0.0f);

    Step(5, {move, grow});
    EXPECT_NEAR(m_Object->get_transform()->get_localPosition().x, 4.0f, 0.15f) << "the first frame starts it";
    EXPECT_FLOAT_EQ(grow->get_tweenFactor(), 0.0f) << "the game's clock stands still";
    Step(7, {move, grow});
    EXPECT_EQ(m_Object->get_transform()->get_localPosition(), Vector3f(10.0f, -20.0f, 0.0f)) << "the end value";
    EXPECT_FALSE(move->get_enabled());
    EXPECT_EQ(Finished(), (std::vector<std::string>{"moved", "moved again"}));
    EXPECT_EQ(move->onFinished->get_Count(), 1) << "the one-shot entry is gone";
    EXPECT_EQ(m_Object->get_transform()->get_localScale(), Vector3f(1.0f, 1.0f, 1.0f));

    // Played again, the finished list runs its lasting entry; time running again finishes the other.
    Finished().clear();
    move->ResetToBeginning();
    move->PlayForward();
    m_Time.time->SetTimeScale(1.0f);
    Step(12, {move, grow});
    EXPECT_EQ(Finished(), (std::vector<std::string>{"grown", "moved again"}));
    EXPECT_EQ(m_Object->get_transform()->get_localScale(), Vector3f(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(NGUI::UITweener::current, nullptr);
}

TEST_F(KitTweenTest, AReversedAlphaWaitsOutItsDelayAndLoopsNeverFinish)
{
    auto* widget = m_Object->AddComponent<NGUI::UIWidget>();
    auto* fade = m_Object->AddComponent<NGUI::TweenAlpha>();
    fade->from = 0.0f;
    fade->to = 1.0f;
    fade->duration = 0.5f;
    fade->delay = 0.3f;
    fade->PlayReverse();
    fade->ResetToBeginning();
    OnFinished(fade, "faded", false);
    EXPECT_FLOAT_EQ(widget->get_alpha(), 1.0f) << "a reversed tween starts from its end";
    Step(3, {fade});
    EXPECT_FLOAT_EQ(widget->get_alpha(), 1.0f) << "still within the delay";
    Step(3, {fade});
    EXPECT_NEAR(widget->get_alpha(), 0.6f, 0.05f);
    Step(4, {fade});
    EXPECT_FLOAT_EQ(widget->get_alpha(), 0.0f);
    EXPECT_EQ(Finished(), std::vector<std::string>{"faded"});

    for (int32_t style : {NGUI::UITweener::kLoop, NGUI::UITweener::kPingPong})
    {
        Finished().clear();
        fade->style = style;
        fade->delay = 0.0f;
        fade->PlayForward();
        fade->ResetToBeginning();
        Step(27, {fade});
        EXPECT_TRUE(Finished().empty()) << style;
        EXPECT_TRUE(fade->get_enabled()) << style;
        // 2.6 s of a 0.5 s tween after the starting frame: 0.2 into a loop, or 0.2 back from the end
        // of a ping-pong.
        EXPECT_NEAR(fade->get_tweenFactor(), style == NGUI::UITweener::kLoop ? 0.2f : 0.8f, 0.05f) << style;
    }
}
}  // namespace KitTweenTests
