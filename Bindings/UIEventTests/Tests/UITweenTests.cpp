// The tweens: the fractions a run applies over frames, durations of zero, unscaled time, the
// colour channels kept, and the driver's refusals and shortcuts.
#include "Bindings/UIEventTests/Tests/UIEventTestSupport.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "UI/Core/Tweens.h"

namespace UIEventTests
{
using namespace VexraEngine::UI;

namespace
{
// Runs tweens against a clock that the tests move themselves and compares the values handed to the
// listener. The listener captures nothing, so it appends to this one static list, which outlives a
// test and is emptied in SetUp. A run takes its step from the time manager's last update, so the
// clock has to be advanced before the MoveNext that should see the step. The driver tests play the
// same tweens through a host behaviour and look at the run the driver holds.
std::vector<float>& Applied()
{
    static std::vector<float> values;
    return values;
}

class TweenTest : public UIEventTest
{
protected:
    void SetUp() override
    {
        UIEventTest::SetUp();
        Applied().clear();
        // Without a time manager of the fixture's own the clock is left alone. Tests that depend
        // on exact steps assert m_MadeTime first.
        if (m_MadeTime != nullptr)
        {
            // Raises the cap on a single step, so that advances of 0.25 and 0.5 seconds arrive
            // whole.
            m_MadeTime->SetMaximumTimestep(10.0f);
            Advance(0.25);  // the first updates report a default step, not the clock's
            Advance(0.25);
        }
    }
    void TearDown() override
    {
        // One test sets the time scale to zero, which would stop scaled time for whatever runs
        // next. It is restored before the base class takes its things down.
        if (TimeManager* time = GetTimeManagerIfExists())
            time->SetTimeScale(1.0f);
        UIEventTest::TearDown();
    }
    // Running from 0 to 1 makes each applied value equal to the elapsed fraction of the duration.
    static FloatTween Tween(float seconds, bool unscaled = false)
    {
        FloatTween tween;
        tween.set_fromValue(0.0f);
        tween.set_toValue(1.0f);
        tween.set_seconds(seconds);
        tween.set_unscaledTime(unscaled);
        tween.AddChangeListener(FloatTweenEvent::Action::FromLambda([](float value) { Applied().push_back(value); }));
        return tween;
    }
    // Moves the clock on and updates the time manager.
    void Advance(double seconds)
    {
        s_Now += seconds;
        GetTimeManager().Update();
    }
    std::string AppliedText()
    {
        std::string text;
        // Cuts each number to four characters without rounding, so 0.25 reads "0.25" and a value
        // just short of 1 would read "0.99".
        for (float value : Applied())
            text += std::to_string(value).substr(0, 4) + " ";
        return text;
    }
};

TEST_F(TweenTest, ARunAppliesEachFrameFractionAndEndsWithTheEndValueOnceMore)
{
    ASSERT_NE(m_MadeTime, nullptr) << "the test sets the clock";
    TweenRun<FloatTween>* run = Keep(TweenDriver<FloatTween>::Run(Tween(1.0f)));
    for (int i = 0; i < 4; ++i)
    {
        Advance(0.25);
        EXPECT_TRUE(run->MoveNext());
    }
    Advance(0.25);
    // Four quarter steps have used up the whole second, so this call applies the end value again
    // and finishes the run. The call after it applies nothing, which leaves five values in the
    // list.
    EXPECT_FALSE(run->MoveNext());
    EXPECT_FALSE(run->MoveNext());
    EXPECT_EQ(AppliedText(), "0.25 0.50 0.75 1.00 1.00 ");
    EXPECT_EQ(run->get_Current(), nullptr);
    EXPECT_THROW(run->Reset(), System::Exception*);
}

TEST_F(TweenTest, ZeroOrNegativeDurationsApplyTheEndAtOnceAndATweenWithoutTargetAppliesNothing)
{
    // With no time to spend, the first MoveNext applies the end value and finishes, and the
    // duration is not used as a divisor.
    for (float seconds : {0.0f, -1.0f})
    {
        Applied().clear();
        TweenRun<FloatTween>* run = Keep(TweenDriver<FloatTween>::Run(Tween(seconds)));
        EXPECT_FALSE(run->MoveNext());
        EXPECT_EQ(AppliedText(), "1.00 ");
    }
    // No listener was added, so the run ends on its first call although its second has not passed.
    FloatTween silent;
    silent.set_seconds(1.0f);
    EXPECT_FALSE(Keep(TweenDriver<FloatTween>::Run(silent))->MoveNext());
}

TEST_F(TweenTest, UnscaledTimeAdvancesUnderATimeScaleOfZeroAndScaledTimeStandsStill)
{
    ASSERT_NE(m_MadeTime, nullptr);
    GetTimeManager().SetTimeScale(0.0f);
    TweenRun<FloatTween>* unscaled = Keep(TweenDriver<FloatTween>::Run(Tween(1.0f, true)));
    TweenRun<FloatTween>* scaled = Keep(TweenDriver<FloatTween>::Run(Tween(1.0f, false)));
    // Half a second of real time is 0.5 of the unscaled tween and, times a scale of zero, 0 of the
    // scaled one. The list shows them in the order the runs are stepped.
    Advance(0.5);
    unscaled->MoveNext();
    scaled->MoveNext();
    EXPECT_EQ(AppliedText(), "0.50 0.00 ");
}

TEST_F(TweenTest, ColorChannelsKeepTheStartsAlphaOrItsColour)
{
    struct Case
    {
        ColorTweenChannels channels;
        ColorRGBAf expected;
    };
    // Halfway, all four channels give (0.5, 0, 0.5, 0.5). AlphaOnly keeps the start's red, and
    // ColorOnly keeps the start's alpha of 1.
    const Case cases[] = {
        {ColorTweenChannels::AlphaOnly, ColorRGBAf(1.0f, 0.0f, 0.0f, 0.5f)},
        {ColorTweenChannels::ColorOnly, ColorRGBAf(0.5f, 0.0f, 0.5f, 1.0f)},
        {ColorTweenChannels::All, ColorRGBAf(0.5f, 0.0f, 0.5f, 0.5f)},
    };
    for (const Case& c : cases)
    {
        static ColorRGBAf s_Reported;
        ColorTween tween;
        tween.set_fromColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
        tween.set_toColor(ColorRGBAf(0.0f, 0.0f, 1.0f, 0.0f));
        tween.set_channels(c.channels);
        tween.AddChangeListener(ColorTweenEvent::Action::FromLambda([](ColorRGBAf value) { s_Reported = value; }));
        // Takes the fraction directly, so neither a run nor the clock is needed.
        tween.Apply(0.5f);
        EXPECT_EQ(s_Reported, c.expected) << static_cast<int>(c.channels);
    }
}

TEST_F(TweenTest, PlayWithoutHostWarnsAndAnInactiveHostGetsTheEndAtOnce)
{
    TweenDriver<FloatTween>* orphan = Keep(TweenDriver<FloatTween>::Create(nullptr));
    {
        LogCapture log;
        orphan->Play(Tween(1.0f));
        EXPECT_NE(log.Console().find("no live behaviour"), std::string::npos) << log.Console();
    }
    // With no host the tween is dropped with a warning, and not even its end value is applied.
    EXPECT_TRUE(Applied().empty());
    VexraEngine::GameObject* object = Make("Host");
    Receiver* host = Add<Receiver>(object);
    // An inactive host cannot carry a run, so Play applies the end value straight away and leaves
    // no run behind.
    object->SetActive(false);
    TweenDriver<FloatTween>* driver = Keep(TweenDriver<FloatTween>::Create(host));
    driver->Play(Tween(1.0f));
    EXPECT_EQ(AppliedText(), "1.00 ");
    EXPECT_EQ(driver->m_Running, nullptr);
}

TEST_F(TweenTest, PlayOnAnActiveHostStartsTheRunAndPlayingAgainStopsIt)
{
    VexraEngine::GameObject* object = Make("Host");
    Receiver* host = Add<Receiver>(object);
    TweenDriver<FloatTween>* driver = Keep(TweenDriver<FloatTween>::Create(host));
    driver->Play(Tween(1.0f));
    TweenRun<FloatTween>* first = driver->m_Running;
    ASSERT_NE(first, nullptr);
    // A driver holds one run at a time, so playing again replaces the run it held.
    driver->Play(Tween(1.0f));
    EXPECT_NE(driver->m_Running, first);
    driver->Stop();
    EXPECT_EQ(driver->m_Running, nullptr);
}
}  // namespace
}  // namespace UIEventTests
