// The kit's view controllers and transforms, the motion queue's delivery thread, the controller
// registry, and the system keyboard and location reports driven by scenario lines.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

#include "Kits/UIKit/GameController.h"
#include "Kits/UIKit/Motion.h"
#include "Kits/UIKit/ViewController.h"

namespace
{
// Stands in for an application's controller: it offers a settable orientation mask and notes the
// angle, in whole degrees, of each transform passed to WillTransition.
struct RecordingController : uikit::ViewController
{
    uint32_t mask = uikit::kOrientationMaskPortrait | uikit::kOrientationMaskLandscapeRight;
    std::vector<double> angles;
    uint32_t SupportedInterfaceOrientations() const override { return mask; }
    void WillTransition(const uikit::AffineTransform& t) override
    {
        angles.push_back(std::round(std::atan2(t.b, t.a) * 180 / std::numbers::pi));  // a half turn reads as 180 or -180
    }
};

// Checks which requests turn the controller, which merely reach the callback, and that a rotation
// joined with its inverse gives the identity.
TEST(KitViewController, TransitionsCarryTheTurnAndFollowTheMask)
{
    RecordingController c;
    EXPECT_TRUE(c.TransitionToOrientation(3));
    EXPECT_EQ(c.GetInterfaceOrientation(), 3);
    EXPECT_FALSE(c.TransitionToOrientation(4));  // outside the mask: told, but not turned
    EXPECT_EQ(c.GetInterfaceOrientation(), 3);
    EXPECT_FALSE(c.TransitionToOrientation(3));  // already there: no callback
    EXPECT_FALSE(c.TransitionToOrientation(9));
    // Four requests leave two angles: the turn to 3 and the refused turn to 4. Neither the
    // repeated 3 nor the invalid 9 reached the callback.
    ASSERT_EQ(c.angles.size(), 2u);
    EXPECT_EQ(c.angles[0], 90);
    EXPECT_EQ(std::fabs(c.angles[1]), 180);
    const uikit::AffineTransform r = uikit::MakeRotation(0.5);
    // The products of sines and cosines may be off by rounding, so the checks below allow a tiny
    // difference instead of asking for exactly 1 and 0.
    const uikit::AffineTransform id = uikit::Concat(r, uikit::Invert(r));
    EXPECT_NEAR(id.a, 1, 1e-12);
    EXPECT_NEAR(id.b, 0, 1e-12);
}

// Follows samples through a background queue, then through a stop, and at last through
// DeliverPending, which hands over what is waiting without regard to the interval.
TEST(KitMotion, SamplesArriveInOrderOnTheQueueThread)
{
    uikit::OperationQueue queue;
    uikit::MotionManager motion;
    std::atomic<int> count{0};
    // Starts true and is cleared if a handler call runs on the test's own thread, so a single
    // wrong call is enough to fail the check.
    std::atomic<bool> offMain{true};
    std::vector<double> seen;
    const std::thread::id main = std::this_thread::get_id();
    motion.StartAccelerometerUpdates(&queue, [&](const uikit::AccelerometerSample& s) {
        if (std::this_thread::get_id() == main)
            offMain = false;
        // The vector has no lock of its own. The sample is stored before the atomic count rises,
        // so once the test reads a count of 3 the three values are visible to it.
        seen.push_back(s.x);
        ++count;
    });
    motion.SetAccelerometerUpdateInterval(0.001);
    for (int i = 0; i < 3; ++i)
        motion.PushAccelerometerSample({static_cast<double>(i), 0, 0, i * 0.01});
    // Polls for up to 400 times 5 ms, about two seconds, and leaves early once three samples have
    // arrived; a slow machine gets time without slowing the usual run.
    for (int i = 0; i < 400 && count < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    motion.StopAccelerometerUpdates();
    EXPECT_EQ(seen, (std::vector<double>{0, 1, 2}));
    EXPECT_TRUE(offMain);
    // Stopped: later samples wait, nothing is delivered, not even when handed over at once.
    motion.PushAccelerometerSample({9, 0, 0, 1});
    // Gives the queue's thread a chance to deliver wrongly before the count is checked; the sample
    // pushed above must still be waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    motion.DeliverPending();
    EXPECT_EQ(count, 3);
    // The device's sensors: a compass and no gyroscope, until a scenario says otherwise.
    EXPECT_FALSE(motion.IsGyroAvailable());
    EXPECT_TRUE(uikit::LocationManager::IsHeadingAvailable());
    // The first flag is the gyroscope and the second the compass, as the two checks after it show.
    uikit::SetSensorHardware({true, false});
    EXPECT_TRUE(motion.IsGyroAvailable());
    EXPECT_FALSE(uikit::LocationManager::IsHeadingAvailable());
    // Puts the default hardware back, since the setting is shared and would carry over into later
    // tests.
    uikit::SetSensorHardware({});

    // Handed over at once (a scripted run's samples): every waiting one has reached the handler,
    // in order, when DeliverPending returns, however long the queue's interval.
    std::mutex lock;
    // Filled by the handler and read by the test, so both sides take the lock.
    std::vector<double> handed;
    motion.StartAccelerometerUpdates(&queue, [&](const uikit::AccelerometerSample& s) {
        std::lock_guard<std::mutex> guard(lock);
        handed.push_back(s.x);
    });
    // An interval this long keeps the queue's own timing out of the result, so delivery has to
    // come from DeliverPending.
    motion.SetAccelerometerUpdateInterval(3600);
    motion.PushAccelerometerSample({4, 0, 0, 2});
    motion.PushAccelerometerSample({5, 0, 0, 3});
    motion.DeliverPending();
    {
        std::lock_guard<std::mutex> guard(lock);
        // The 9 was pushed while updates were stopped and kept its place, so it comes out ahead of
        // 4 and 5.
        EXPECT_EQ(handed, (std::vector<double>{9, 4, 5}));
    }
    motion.StopAccelerometerUpdates();
}

// Exercises the registry directly, without scenario lines: class look-up, pause handlers, and how
// indices move after a disconnect.
TEST(KitGameControllers, ConnectDisconnectAndPause)
{
    // The registry is shared by the whole process, so the test clears it at both ends to stay
    // independent of its neighbours.
    uikit::ResetGameControllers();
    EXPECT_FALSE(uikit::LookUpControllerClass());
    uikit::GameController* a = uikit::ConnectGameController(uikit::GameController::Extended("A"));
    uikit::ConnectGameController(uikit::GameController::Basic("B"));
    EXPECT_TRUE(uikit::LookUpControllerClass());
    // Both look-ups count, including the one that found nothing before a controller was connected.
    EXPECT_EQ(uikit::GetControllerClassLookUps(), 2);
    int pauses = 0;
    a->PressPause();  // no handler yet
    a->pausedHandler = [&](uikit::GameController&) { ++pauses; };
    a->PressPause();
    EXPECT_EQ(pauses, 1);
    // Two controllers hold indices 0 and 1, so 2 names none.
    EXPECT_FALSE(uikit::DisconnectGameController(2));
    EXPECT_TRUE(uikit::DisconnectGameController(0));
    // Removing index 0 moves "B" down to that index, which the next checks rely on.
    ASSERT_EQ(uikit::GetGameControllers().size(), 1u);
    EXPECT_EQ(uikit::GetGameControllers()[0]->vendorName, "B");
    EXPECT_FALSE(uikit::GetGameControllers()[0]->extended.has_value());
    uikit::ResetGameControllers();
    EXPECT_TRUE(uikit::GetGameControllers().empty());
}
}  // namespace

#include "Kits/UIKit/Scenario.h"

namespace
{
// Runs controller lines from text to registry, taking them tick by tick so that the state can be
// checked between steps.
TEST(KitGameControllers, ScenarioLinesDriveTheRegistry)
{
    uikit::ResetGameControllers();
    uikit::Scenario scenario;
    std::string error;
    ASSERT_TRUE(scenario.Parse("1 controller-connect profile=extended vendor=\"Pad One\"\n"
                               "1 controller-connect profile=basic\n"
                               "2 controller-button index=0 button=a\n"
                               "2 controller-button index=0 button=left-trigger value=0.4\n"
                               "2 controller-stick index=0 stick=left x=0 y=1\n"
                               "2 controller-button index=1 button=left-trigger\n"
                               "3 controller-pause index=1\n"
                               "4 controller-disconnect index=0\n"
                               "4 controller-button index=5 button=a\n",
                               error))
        << error;
    std::vector<bool> applied;
    // Takes the six events of ticks 1 and 2: two connects, two buttons, a stick, and the trigger
    // aimed at the basic pad.
    for (const uikit::ScenarioEvent& e : scenario.TakeEventsUpTo(2))
        applied.push_back(uikit::ApplyControllerEvent(e));
    EXPECT_EQ(applied, (std::vector<bool>{true, true, true, true, true, false}));  // a basic pad has no trigger
    // The reference is used while controller 0 is connected; the events of tick 4 remove it, and
    // nothing reads it after that.
    const uikit::GameController& pad = *uikit::GetGameControllers()[0];
    EXPECT_EQ(pad.vendorName, "Pad One");
    // The line gave neither value nor pressed, so the default value of 1 applies and, being above
    // 0.5, counts as pressed.
    EXPECT_TRUE(pad.extended->buttons[uikit::kButtonA].pressed);
    EXPECT_FALSE(pad.extended->buttons[uikit::kLeftTrigger].pressed);  // 0.4: not pressed
    EXPECT_EQ(pad.extended->buttons[uikit::kLeftTrigger].value, 0.4f);
    EXPECT_EQ(pad.extended->leftY, 1.0f);
    int pauses = 0;
    uikit::GetGameControllers()[1]->pausedHandler = [&](uikit::GameController&) { ++pauses; };
    // The earlier events are already taken, so this returns just the pause of tick 3.
    for (const uikit::ScenarioEvent& e : scenario.TakeEventsUpTo(3))
        EXPECT_TRUE(uikit::ApplyControllerEvent(e));
    EXPECT_EQ(pauses, 1);
    applied.clear();
    for (const uikit::ScenarioEvent& e : scenario.TakeEventsUpTo(4))
        applied.push_back(uikit::ApplyControllerEvent(e));
    // Disconnecting index 0 works; index 5 names no controller, so its button is skipped with
    // false.
    EXPECT_EQ(applied, (std::vector<bool>{true, false}));
    EXPECT_EQ(uikit::GetGameControllers().size(), 1u);
    // Bad values fail the text.
    uikit::Scenario bad;
    // Each text fails on one field: an unknown button, an unknown profile, and a pressed value
    // outside 0 to 1.
    EXPECT_FALSE(bad.Parse("1 controller-button index=0 button=turbo\n", error));
    EXPECT_FALSE(bad.Parse("1 controller-connect profile=wheel\n", error));
    EXPECT_FALSE(bad.Parse("1 controller-button index=0 button=a pressed=2\n", error));
    uikit::ResetGameControllers();
}
}  // namespace

// --- The system keyboard and the location lines through the application loop -------------------

#include "Kits/UIKit/Application.h"
#include "Kits/UIKit/Keyboard.h"

namespace
{
// Kept at file level because the listener is created through the registered factory, so the test
// holds no pointer to it.
std::vector<std::string> g_Heard;

// Writes a frame as top+height/width in whole points, such as "213+162/667"; the left edge is not
// part of the text.
std::string RectText(uikit::Rect r)
{
    return std::to_string(static_cast<int>(r.origin.y)) + "+" + std::to_string(static_cast<int>(r.size.height)) + "/" +
           std::to_string(static_cast<int>(r.size.width));
}

// Shows the keyboard and starts the location and compass updates at launch (over a landscape
// window), stops the updates at the fourth tick; writes down what the keyboard and the scenario's
// keyboard and location lines tell it.
struct KeyboardListener final : uikit::ApplicationDelegate, uikit::KeyboardObserver
{
    // The listener owns the link, while the application is handed a plain pointer to it.
    std::unique_ptr<uikit::DisplayLink> link;
    int32_t ticks = 0;

    bool DidFinishLaunching() override
    {
        uikit::PlatformApplication& app = uikit::PlatformApplication::Get();
        app.GetSystemKeyboard().SetObserver(this);
        app.GetSystemKeyboard().Show(app.GetMainScreen().GetBounds());
        app.GetSystemKeyboard().Show(app.GetMainScreen().GetBounds());  // already up: nothing
        app.GetLocationManager().StartUpdatingLocation(100, 10);
        app.GetLocationManager().StartUpdatingHeading();
        link = std::make_unique<uikit::DisplayLink>(&Tick, this, app.GetDisplayLinkMode(), app.GetClock());
        app.AddDisplayLink(link.get());
        return true;
    }
    // A static function because the link takes a plain callback and a context pointer; self is the
    // listener given at construction.
    static void Tick(void* self)
    {
        auto& listener = *static_cast<KeyboardListener*>(self);
        // The stop at tick 4 falls between the location lines of tick 3, which must be heard, and
        // those of tick 5, which must not.
        if (++listener.ticks == 4)
        {
            uikit::PlatformApplication::Get().GetLocationManager().StopUpdatingLocation();
            uikit::PlatformApplication::Get().GetLocationManager().StopUpdatingHeading();
        }
        // Hiding at tick 5 puts the keyboard down before the frame line of tick 6 arrives.
        if (listener.ticks == 5)
            uikit::PlatformApplication::Get().GetSystemKeyboard().Hide();
        // Ends the run two ticks after the hide, late enough for the ignored tick 6 frame to have
        // had its turn.
        if (listener.ticks == 7)
        {
            uikit::PlatformApplication::Get().GetSystemKeyboard().SetObserver(nullptr);
            uikit::PlatformApplication::Get().Stop();
        }
    }
    void KeyboardDidShow(uikit::Rect frame) override { g_Heard.push_back("show " + RectText(frame)); }
    void KeyboardDidChangeFrame(uikit::Rect frame) override { g_Heard.push_back("frame " + RectText(frame)); }
    void KeyboardWillHide() override { g_Heard.push_back("hide"); }
    void DidReceiveKeyboardText(const std::string& text) override { g_Heard.push_back("text " + text); }
    void DidFinishKeyboardInput(bool canceled) override { g_Heard.push_back(canceled ? "cancel" : "done"); }
    void DidChangeKeyState(int32_t code, bool down) override
    {
        g_Heard.push_back("key " + std::to_string(code) + (down ? " down" : " up"));
    }
    void DidUpdateLocation(const uikit::LocationSample& s) override
    {
        g_Heard.push_back("location " + std::to_string(s.latitude) + " " + std::to_string(s.longitude) + " " +
                          std::to_string(s.altitude) + " " + std::to_string(s.horizontalAccuracy) + " " +
                          std::to_string(s.verticalAccuracy) + " " + std::to_string(s.timestamp));
    }
    void DidUpdateHeading(const uikit::HeadingSample& s) override
    {
        // The heading line carries no time, so its timestamp differs from run to run; the
        // comparison reduces it to a stable "1" in the text.
        g_Heard.push_back("heading " + std::to_string(s.magneticHeading) + " " + std::to_string(s.trueHeading) + " " +
                          std::to_string(s.x) + " " + std::to_string(s.timestamp > 978307200.0));
    }
    void DidFailLocation() override { g_Heard.push_back("failed"); }
};

// Matches the plain function pointer that RegisterDelegateClass takes and makes a new listener on
// each call.
uikit::ApplicationDelegate* MakeKeyboardListener() { return new KeyboardListener(); }

// Plays the scenario through the real application loop and compares the full list of callbacks in
// order, so an extra, missing or misplaced one fails the test.
TEST(KitKeyboard, ShowsAlongTheBottomFollowsScenarioFramesAndHidesAndKeysReachTheDelegate)
{
    uikit::RegisterDelegateClass("KeyboardListener", &MakeKeyboardListener);
    // Clears what an earlier run in the same process may have left.
    g_Heard.clear();
    uikit::ApplicationOptions options;
    options.mode = uikit::DisplayLinkMode::Manual;
    options.screenPoints = {667, 375};
    std::string error;
    // Parsed before the run starts, so a mistake in the text shows its line number instead of a
    // puzzling difference in the list below.
    ASSERT_TRUE(options.scenario.Parse("1 keyboard text=\"ab\"\n"
                                       "1 keyboard-frame x=0 y=100 width=667 height=275\n"
                                       "2 keyboard-done\n2 keyboard-cancel\n2 key down code=27\n2 key up code=27\n"
                                       "3 location latitude=48.5 longitude=-2.25 altitude=12 accuracy=65 "
                                       "vertical-accuracy=10 time=1500000000\n"
                                       "3 heading magnetic=350 true=351.5 x=20\n"
                                       "3 location-fail\n"
                                       // the updates stopped: nothing passes
                                       "5 location latitude=1 longitude=1\n5 heading magnetic=1 true=1\n5 location-fail\n"
                                       "6 keyboard-frame x=0 y=0 width=667 height=100\n",  // down: ignored
                                       error))
        << error;
    // Returns once the listener calls Stop on its seventh tick. The options are moved in and not
    // used afterwards.
    ASSERT_EQ(uikit::PlatformApplication::Run(std::move(options), "KeyboardListener"), 0);
    // One "show" although Show was called twice, and nothing from ticks 5 and 6 but "hide", since
    // by then the updates had stopped and the keyboard was down.
    const std::vector<std::string> expected = {
        "show 213+162/667",  // landscape: 162 points high
        "text ab",
        "frame 100+275/667",
        "done",
        "cancel",
        "key 27 down",
        "key 27 up",
        "location 48.500000 -2.250000 12.000000 65.000000 10.000000 1500000000.000000",
        "heading 350.000000 351.500000 20.000000 1",  // the time: the application's date since 1970
        "failed",
        "hide",
    };
    EXPECT_EQ(g_Heard, expected);
}
}  // namespace
