// The kit's tweens on the engine's clocks: a tween on the real clock moves and finishes at time
// scale 0 and runs its finished list once with itself as current, while one on the game's clock
// stands still until time runs again; a reversed alpha tween waits out its delay; loops and
// ping-pongs never finish. The spring mover glides by the spring's share of what is left, lands
// exactly, finishes once and takes a new target mid-glide; the typewriter types its label's text
// at its speed, stands still at time scale 0, keeps markup symbols and surrogate pairs whole and
// starts over on ResetToBeginning.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/SpringPosition.h"
#include "Kits/NGUI/TypewriterEffect.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UITweener.h"
#include "Kits/NGUI/UIWidget.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"
#include "Kits/Corvic/Scanned.h"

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
    void Step(int frames, cv::ScannedVector<NGUI::UITweener*> tweens = {})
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
// A position tween played forward to its end and then in reverse comes back to its start values
// exactly; a reset in reverse puts it at its end again.
TEST_F(KitTweenTest, ATweenPlayedForwardThenInReverseReturnsToItsStart)
{
    auto* move = m_Object->AddComponent<NGUI::TweenPosition>();
    move->from = Vector3f(10.0f, -4.0f, 0.0f);
    move->to = Vector3f(60.0f, 20.0f, 0.0f);
    move->duration = 0.5f;
    move->ResetToBeginning();
    move->PlayForward();
    Step(8, {move});
    EXPECT_EQ(m_Object->get_transform()->get_localPosition(), move->to);
    move->PlayReverse();
    Step(3, {move});
    EXPECT_NE(m_Object->get_transform()->get_localPosition(), move->from) << "half-way back";
    Step(5, {move});
    EXPECT_EQ(m_Object->get_transform()->get_localPosition(), move->from);
    EXPECT_FALSE(move->get_enabled());
    move->ResetToBeginning();
    move->Sample(move->get_tweenFactor());
    EXPECT_EQ(m_Object->get_transform()->get_localPosition(), move->to) << "reversed, the start is the end";
}

// The spring mover and the typewriter on the same clock, each frame running the update given.
class KitMoverTest : public KitTweenTest
{
protected:
    using KitTweenTest::Step;
    template <class Update>
    void Step(int frames, Update update)
    {
        for (int i = 0; i < frames; ++i)
        {
            TestTimeAndInputManagers::now += 0.1;
            m_Time.time->Update();
            update();
        }
    }
};

TEST_F(KitMoverTest, TheSpringGlidesByItsShareLandsExactlyAndFinishesOnce)
{
    int finished = 0;
    NGUI::SpringPosition* mover = NGUI::SpringPosition::Begin(m_Object, Vector3f(100.0f, 200.0f, 0.0f), 10.0f);
    NGUI::EventDelegate::Add(mover->onFinished, cv::Delegate<void()>::FromLambda([&] {
                                 EXPECT_EQ(NGUI::SpringPosition::current, mover);
                                 ++finished;
                             }));
    auto update = [&] {
        if (mover->get_enabled())
            mover->Update();
    };
    Step(1, update);
    const float share = 1.0f - std::exp(-1.0f);
    EXPECT_NEAR(m_Object->get_transform()->get_localPosition().x, 100.0f * share, 1e-3f);
    EXPECT_NEAR(m_Object->get_transform()->get_localPosition().y, 200.0f * share, 1e-3f);
    Step(1, update);
    EXPECT_NEAR(m_Object->get_transform()->get_localPosition().x, 100.0f * (1.0f - std::exp(-2.0f)), 1e-3f);
    // A new target mid-glide: the same mover bends toward it, its finished list cleared.
    EXPECT_EQ(NGUI::SpringPosition::Begin(m_Object, Vector3f(-50.0f, 200.0f, 0.0f), 10.0f), mover);
    NGUI::EventDelegate::Add(mover->onFinished, cv::Delegate<void()>::FromLambda([&] { ++finished; }));
    Step(1, update);
    EXPECT_LT(m_Object->get_transform()->get_localPosition().x, 100.0f * (1.0f - std::exp(-2.0f)));
    Step(30, update);
    EXPECT_EQ(m_Object->get_transform()->get_localPosition(), Vector3f(-50.0f, 200.0f, 0.0f)) << "landed exactly";
    EXPECT_FALSE(mover->get_enabled());
    EXPECT_EQ(finished, 1);
    // At time scale 0 a scaled mover stands still; one on the real clock goes on.
    m_Time.time->SetTimeScale(0.0f);
    NGUI::SpringPosition::Begin(m_Object, Vector3f(0.0f, 0.0f, 0.0f), 10.0f);
    Step(3, update);
    EXPECT_EQ(m_Object->get_transform()->get_localPosition(), Vector3f(-50.0f, 200.0f, 0.0f));
    mover->ignoreTimeScale = true;
    Step(1, update);
    EXPECT_NE(m_Object->get_transform()->get_localPosition(), Vector3f(-50.0f, 200.0f, 0.0f));
    EXPECT_EQ(NGUI::SpringPosition::SpringShare(std::nanf(""), 0.1f), 0.0f);
}

TEST_F(KitMoverTest, TheTypewriterTypesItsLabelAtItsSpeedOnTheScaledClockAndStartsOver)
{
    auto* label = m_Object->AddComponent<NGUI::UILabel>();
    label->set_text(cv::Str("Hello"));
    auto* typing = m_Object->AddComponent<NGUI::TypewriterEffect>();
    typing->charsPerSecond = 10;
    int finished = 0;
    NGUI::EventDelegate::Add(typing->onFinished, cv::Delegate<void()>::FromLambda([&] { ++finished; }));
    std::vector<std::string> shown;
    auto update = [&] {
        if (typing->get_enabled())
            typing->Update();
        shown.push_back(Utf8Of(label->get_text()));
    };
    Step(6, update);
    EXPECT_EQ(shown, (std::vector<std::string>{"H", "He", "Hel", "Hell", "Hello", "Hello"}));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(typing->get_isActive());

    // A restart takes the label's new text, empties the label at once, and stands still at time
    // scale 0.
    label->set_text(cv::Str("Bye"));
    typing->ResetToBeginning();
    EXPECT_EQ(Utf8Of(label->get_text()), "");
    EXPECT_TRUE(typing->get_isActive());
    m_Time.time->SetTimeScale(0.0f);
    shown.clear();
    Step(3, update);
    EXPECT_EQ(shown, (std::vector<std::string>{"", "", ""}));
    m_Time.time->SetTimeScale(1.0f);
    typing->charsPerSecond = 20;
    shown.clear();
    Step(2, update);
    EXPECT_EQ(shown, (std::vector<std::string>{"By", "Bye"}));
    EXPECT_EQ(finished, 2);
    label->set_text(cv::Str("Again"));
    typing->ResetToBeginning();
    typing->Finish();
    EXPECT_EQ(Utf8Of(label->get_text()), "Again");
    EXPECT_EQ(finished, 3);
}

TEST_F(KitMoverTest, ATypedPrefixKeepsMarkupSymbolsAndSurrogatePairsWhole)
{
    const cv::Str coloured("[ff0000]ab[-]c");
    struct Case
    {
        int32_t visible;
        bool markup;
        int32_t end;
    };
    for (const Case& c : {Case{0, true, 0}, Case{1, true, 9}, Case{2, true, 13}, Case{3, true, 14}, Case{9, true, 14},
                          Case{1, false, 1}, Case{2, false, 2}})
        EXPECT_EQ(NGUI::TypewriterEffect::PrefixEnd(coloured, c.visible, c.markup), c.end) << c.visible << " " << c.markup;
    const char16_t pair[] = {u'a', 0xD83D, 0xDE00, u'b'};
    const cv::Str emoji(cv::NewString(pair, 4));
    EXPECT_EQ(NGUI::TypewriterEffect::PrefixEnd(emoji, 2, true), 3) << "the pair is one character";
    EXPECT_EQ(NGUI::TypewriterEffect::PrefixEnd(cv::Str(), 3, true), 0);
}
}  // namespace KitTweenTests
