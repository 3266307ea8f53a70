// The scene manager's count-up labels and gauge fills on the engine's clock, at 60 and at 4 frames
// a second: the texts and scales a label shows frame by frame, the step and end callbacks, the
// bar's fill and its lap callbacks.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Game/EngineTests/Tests/SteppedFrames.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
using Game::GameSceneManager;
using Game::PlayRoutine;

// Puts a scene manager on a clock that the tests advance by hand. Time moves only through Step, so
// a test chooses the frame length and can look at the labels and bars between frames.
class CountUpGaugeTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        SteppedFrames::Begin(m_Time);
        m_Manager = AddScript<GameSceneManager>(MakeGameObject("SceneManager"));
        GameSceneManager::SetInstance(m_Manager);
    }
    void TearDown() override
    {
        // The shared instance is cleared before the base tears down, and the stepped clock is
        // ended after it, so the base teardown still runs on that clock.
        GameSceneManager::SetInstance(nullptr);
        FieldSceneTest::TearDown();
        SteppedFrames::End(m_Time);
    }
    // One frame `seconds` after the last: the clock, then the coroutines.
    void Step(double seconds)
    {
        SteppedFrames::StepBy(m_Time, seconds);
    }
    // Frames of `seconds` until the frame time is that.
    void Warm(double seconds)
    {
        // The tests switch from 1/60 to 0.25 seconds in one run; these frames keep the earlier
        // length from counting in the next routine's first step.
        for (int i = 0; i < 3; ++i)
            Step(seconds);
    }
    NGUI::UILabel* MakeLabel() { return AddScript<NGUI::UILabel>(MakeGameObject("Count")); }
    NGUI::UIProgressBar* MakeBar() { return AddScript<NGUI::UIProgressBar>(MakeGameObject("Bar")); }
    // Reads x alone as the label's scale; y and z are not compared.
    static float Scale(NGUI::UILabel* label) { return label->get_transform()->get_localScale().x; }

    TestTimeAndInputManagers m_Time;
    GameSceneManager* m_Manager = nullptr;
};

// Tallies callback calls. The delegates hold a pointer to a Counter on the test's stack, so it has
// to outlive the routine that calls them.
struct Counter
{
    int steps = 0;
    int done = 0;
};

TEST_F(CountUpGaugeTest, TheCountUpShowsTheIntegerEachFrameScaledThenTheSuffixAtScaleOne)
{
    for (const double seconds : {1.0 / 60.0, 0.25})
    {
        SCOPED_TRACE(seconds);
        // Rounded, because 1.0 / (1.0 / 60.0) may land just below 60 and a plain cast would then
        // give 59.
        const int perSecond = static_cast<int>(std::lround(1.0 / seconds));
        Warm(seconds);
        NGUI::UILabel* label = MakeLabel();
        Counter counter;
        Counter* seen = &counter;
        auto* onStep = cv::Delegate<void()>::FromLambda([seen] { ++seen->steps; });
        auto* onDone = cv::Delegate<void()>::FromLambda([seen] { ++seen->done; });
        // The suffix comes before the prefix in the argument list. The four numbers at the end are
        // delay, duration, from and to.
        PlayRoutine* routine = GameSceneManager::CountUpRoutine(label, CV_LIT(u" XP"), onDone, cv::EmptyString(),
                                                                CV_LIT(u"+"), onStep, 0.0f, 1.0f, 0.0f, 100.0f);
        // Starting the coroutine already runs it to its first yield, so the text and scale are
        // checked before any frame has passed.
        m_Manager->StartCoroutine(routine);
        EXPECT_EQ(Utf8Of(label->get_text()), "0") << "the bare number at once";
        EXPECT_FLOAT_EQ(Scale(label), 1.2f);

        int frames = 0;
        int changes = 0;
        int last = 0;
        // The frame limit turns a routine that never finishes into a failed check instead of a
        // hang.
        while (!routine->IsFinished() && frames < 1000)
        {
            Step(seconds);
            ++frames;
            const std::string text = Utf8Of(label->get_text());
            // ASSERT stops the test here, before std::stoi could be given a text without the
            // expected prefix and suffix.
            ASSERT_EQ(text.substr(0, 1), "+");
            ASSERT_EQ(text.substr(text.size() - 3), " XP");
            // Leaves out one character of prefix and three of suffix: "+25 XP" has six characters,
            // so two are read from index 1, giving 25.
            const int shown = std::stoi(text.substr(1, text.size() - 4));
            // The label shows an integer while the expected value has a fraction, so they may
            // differ by almost one; the extra 0.01 absorbs rounding. The cap at 100 covers a last
            // frame that runs past the end.
            EXPECT_NEAR(shown, std::min(100.0, frames * seconds * 100.0), 1.01) << "frame " << frames;
            // Counts a frame once even when the number jumps by several units; last starts at 0 to
            // match the first text.
            changes += shown != last ? 1 : 0;
            last = shown;
            // The finishing frame resets the scale and calls the end callback, so these checks
            // hold only while the routine runs.
            if (!routine->IsFinished())
            {
                EXPECT_FLOAT_EQ(Scale(label), 1.2f) << "frame " << frames;
                EXPECT_EQ(counter.done, 0);
            }
        }
        EXPECT_NEAR(frames, perSecond, 1);
        EXPECT_EQ(Utf8Of(label->get_text()), "+100 XP");
        EXPECT_FLOAT_EQ(Scale(label), 1.0f);
        EXPECT_EQ(counter.done, 1);
        EXPECT_EQ(counter.steps, changes) << "once per change of the integer part, however many units a frame passes";
        if (perSecond == 4)
        {
            EXPECT_EQ(counter.steps, 4) << "25 units a frame, one call each";
        }
    }
}

// Cases of one count each: (from, to, duration, format, delay) → the first text, the frames it
// takes, the step calls and the last text.
TEST_F(CountUpGaugeTest, TheCountUpsCasesAtSixtyAndFourFramesASecond)
{
    struct Case
    {
        const char* name;
        float from, to, duration, delay;
        const char* format;
        const char* firstText;
        double seconds;  // of counting, after the delay
        int steps60, steps4;  // step calls at 60 and at 4 frames a second
        const char* lastText;
    };
    // The step counts follow the integer part. Counting from 10 to 3 passes seven integers at 60
    // frames a second, but at 4 it shows 8.25, 6.5, 4.75 and 3, which is four changes. From 5 to
    // 5.5 the integer part stays 5, so no step is called although counting takes half a second.
    const Case cases[] = {
        {"duration 0 jumps in the first counting frame", 0, 100, 0, 0, "", "0", 0, 1, 1, "<100>"},
        {"less than one unit runs at one a second", 5, 5.5f, 3, 0, "", "5", 0.5, 0, 0, "<5>"},
        {"counting down", 10, 3, 1, 0, "", "10", 1, 7, 4, "<3>"},
        {"a format: the first text bare, the others with prefix and suffix", 2, 4, 1, 0, "F1", "2.0", 1, 2, 2,
         "<4.0>"},
        {"equal ends finish at once, in the first step", 7, 7, 1, 0, "", "<7>", 0, 0, 0, "<7>"},
        {"a delay before counting", 0, 10, 1, 0.5f, "", "0", 1.5, 10, 4, "<10>"},
    };
    for (const double seconds : {1.0 / 60.0, 0.25})
    {
        Warm(seconds);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(seconds));
            NGUI::UILabel* label = MakeLabel();
            Counter counter;
            Counter* seen = &counter;
            auto* onStep = cv::Delegate<void()>::FromLambda([seen] { ++seen->steps; });
            auto* onDone = cv::Delegate<void()>::FromLambda([seen] { ++seen->done; });
            m_Manager->StartSequenceCoroutine(label, CV_LIT(u">"), onDone, cv::Str(c.format), CV_LIT(u"<"), onStep,
                                              c.delay, c.duration, c.from, c.to);
            EXPECT_EQ(Utf8Of(label->get_text()), c.firstText);
            // The condition groups as (delay or equal ends) ? 1.0 : 1.2.
            EXPECT_FLOAT_EQ(Scale(label), c.delay > 0.0f || c.from == c.to ? 1.0f : 1.2f)
                << "scaled after the delay; equal ends finish in the same step";
            int frames = 0;
            // No routine is kept from this starter, so the end callback tells when the count is
            // over. With equal ends it has already been called and the loop is not entered.
            while (counter.done == 0 && frames < 1000)
            {
                Step(seconds);
                ++frames;
                // The small margin leaves out the frame on which the delay ends, where rounding
                // could put the product just under it: frame 30 at 1/60, or frame 2 at 0.25, for a
                // delay of 0.5.
                if (c.delay > 0.0f && frames * seconds < c.delay - 1e-6)
                {
                    EXPECT_FLOAT_EQ(Scale(label), 1.0f) << "not scaled during the delay";
                    EXPECT_EQ(Utf8Of(label->get_text()), c.firstText);
                }
            }
            if (c.from == c.to)
            {
                EXPECT_EQ(counter.done, 1);
            }
            else
            {
                // Allows one frame of rounding, and one more with a delay, since the delay also
                // ends on a frame boundary.
                EXPECT_NEAR(frames * seconds, c.seconds, seconds * 1.01 + (c.delay > 0 ? seconds : 0.0))
                    << frames << " frames";
            }
            EXPECT_EQ(counter.steps, seconds > 0.2 ? c.steps4 : c.steps60);
            EXPECT_EQ(counter.done, 1);
            EXPECT_EQ(Utf8Of(label->get_text()), c.lastText);
            EXPECT_FLOAT_EQ(Scale(label), 1.0f);
        }
    }
}

TEST_F(CountUpGaugeTest, ACountUpWhoseLabelIsDestroyedEndsWithoutItsEndCallback)
{
    Warm(0.1);
    NGUI::UILabel* label = MakeLabel();
    Counter counter;
    Counter* seen = &counter;
    auto* onDone = cv::Delegate<void()>::FromLambda([seen] { ++seen->done; });
    // Lasts one second, so after the two frames of 0.1 below the count is still under way when its
    // label goes. The step callback is null, which the routine has to accept.
    PlayRoutine* routine = GameSceneManager::CountUpRoutine(label, cv::EmptyString(), onDone, cv::EmptyString(),
                                                            cv::EmptyString(), nullptr, 0.0f, 1.0f, 0.0f, 50.0f);
    m_Manager->StartCoroutine(routine);
    Step(0.1);
    Step(0.1);
    // Destroyed at once rather than at the end of a frame, so the very next step meets a dead
    // label.
    VexraEngine::Object::DestroyImmediate(label->get_gameObject());
    Step(0.1);
    EXPECT_TRUE(routine->IsFinished());
    EXPECT_EQ(counter.done, 0);
    // A null label raises at once, as its first use.
    EXPECT_THROW(GameSceneManager::CountUpRoutine(nullptr, cv::EmptyString(), nullptr, cv::EmptyString(),
                                                  cv::EmptyString(), nullptr, 0.0f, 1.0f, 0.0f, 5.0f)
                     ->MoveNext(),
                 System::NullReferenceException*);
}

// Fills of a bar: (start, laps, end, duration) → the lap calls with the laps left, the time taken
// and exactly the end fill at the end.
TEST_F(CountUpGaugeTest, TheGaugeFillsWrapOncePerLapAndEndOnTheirFill)
{
    struct Case
    {
        const char* name;
        float startFill;
        int32_t laps;
        float endFill, duration, delay;
        // The laps left passed to each callback, in call order; empty when no call is expected.
        std::vector<int32_t> lapsLeft;
        double seconds;
    };
    // The distance is laps + end - start: 2 + 0.25 - 0.4 = 1.85 in the first case. In the second
    // it is negative, so the routine takes no time, yet the bar must still be left on 0.3.
    const Case cases[] = {
        {"two laps: 1.85 units at 0.925 a second", 0.4f, 2, 0.25f, 2.0f, 0.0f, {1, 0}, 2.0},
        {"no laps and an end below the start: nothing moves", 0.8f, 0, 0.3f, 1.0f, 0.0f, {}, 0.0},
        {"an end of 1 without laps calls no lap back", 0.5f, 0, 1.0f, 0.5f, 0.0f, {}, 0.5},
        {"no time: every lap at once", 0.2f, 2, 0.6f, 0.0f, 0.0f, {1, 0}, 0.0},
        {"a delay first", 0.0f, 1, 0.5f, 1.0f, 0.5f, {0}, 1.5},
    };
    for (const double seconds : {1.0 / 60.0, 0.25})
    {
        Warm(seconds);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(seconds));
            NGUI::UIProgressBar* bar = MakeBar();
            cv::ScannedVector<std::pair<System::Object*, int32_t>> calls;
            auto* record = &calls;
            auto* onLap = GameSceneManager::LapCallback::FromLambda(
                [record](System::Object* argument, int32_t left) { record->push_back({argument, left}); });
            // Compared by pointer further down, so the callback must hand back this very object;
            // an equal boxed 7 would not pass.
            System::Object* argument = cv::BoxValue<int32_t>(7);
            PlayRoutine* routine = GameSceneManager::FillGaugeRoutine(bar, c.laps, onLap, argument, c.delay,
                                                                      c.duration, c.startFill, c.endFill);
            m_Manager->StartCoroutine(routine);
            int frames = 0;
            // Start at the opposite extremes so that the first sampled value replaces both.
            // Sampling is once a frame, after the step.
            float lowest = 1.0f, highest = 0.0f;
            while (!routine->IsFinished() && frames < 1000)
            {
                Step(seconds);
                ++frames;
                lowest = std::min(lowest, bar->get_value());
                highest = std::max(highest, bar->get_value());
            }
            EXPECT_TRUE(routine->IsFinished());
            EXPECT_NEAR(frames * seconds, c.seconds, seconds * 1.01 + (c.delay > 0 ? seconds : 0.0)) << frames;
            EXPECT_EQ(bar->get_value(), c.endFill) << "exactly the end fill";
            std::vector<int32_t> left;
            for (const auto& [object, count] : calls)
            {
                EXPECT_EQ(object, argument);
                left.push_back(count);
            }
            EXPECT_EQ(left, c.lapsLeft);
            // Without a duration there are no frames in between to sample. The limits also suit
            // the coarse rate: the first case moves 0.23125 a frame there, going from 0.8625 to
            // 0.09375 across the wrap.
            if (c.laps > 0 && c.duration > 0.0f)
            {
                EXPECT_LT(lowest, 0.2f) << "the bar wrapped";
                EXPECT_GT(highest, 0.7f);
            }
        }
    }
    // The starter runs the same fill on the manager.
    NGUI::UIProgressBar* bar = MakeBar();
    m_Manager->FillGauge(bar, 0, nullptr, nullptr, 0.0f, 0.5f, 0.0f, 0.5f);
    // FillGauge is used without keeping a routine to poll, so a fixed ten seconds are run, far
    // more than the half second of the fill.
    for (int i = 0; i < 40; ++i)
        Step(0.25);
    EXPECT_EQ(bar->get_value(), 0.5f);
}

TEST_F(CountUpGaugeTest, TheGaugeLapsCountTheLapsDoneOnTheLabel)
{
    for (const double seconds : {1.0 / 60.0, 0.25})
    {
        SCOPED_TRACE(seconds);
        Warm(seconds);
        for (const int32_t laps : {0, 2})
        {
            NGUI::UIProgressBar* bar = MakeBar();
            NGUI::UILabel* label = MakeLabel();
            // A text the routine would not write, so the "0" expected below proves that starting
            // it sets the label.
            label->set_text(CV_LIT(u"before"));
            PlayRoutine* routine = GameSceneManager::GaugeLapsRoutine(bar, laps, label, 0.0f, 2.0f, 0.5f);
            m_Manager->StartCoroutine(routine);
            EXPECT_EQ(Utf8Of(label->get_text()), "0") << "the initial text";
            std::vector<std::string> texts;
            int frames = 0;
            while (!routine->IsFinished() && frames < 1000)
            {
                Step(seconds);
                ++frames;
                const std::string text = Utf8Of(label->get_text());
                // Repeated texts are folded into one, which makes the expected list the same at
                // both frame rates.
                if (texts.empty() || texts.back() != text)
                    texts.push_back(text);
            }
            EXPECT_EQ(bar->get_value(), 0.5f);
            // The 2.0 acts as fills per second: a whole lap takes 0.5 seconds and the last half
            // fill 0.25, so two laps take 1.25. Each lap, and the final fill, may round up to a
            // frame, hence the tolerance that grows with laps.
            EXPECT_NEAR(frames * seconds, laps * 0.5 + 0.25, (laps + 1) * seconds * 1.01 + seconds);
            if (laps == 0)
            {
                // Without laps the count stays at its initial text while the bar still fills to
                // 0.5.
                EXPECT_EQ(texts, std::vector<std::string>({"0"}));
            }
            else
            {
                EXPECT_EQ(texts, std::vector<std::string>({"0", "1", "2"}));
            }
        }
    }
}
}  // namespace
