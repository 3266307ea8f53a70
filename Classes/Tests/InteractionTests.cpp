// The shell's interaction layer beyond touches: root view controllers and orientation functions,
// the motion and location readings in the content orientation, the scripts' location requests.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "Classes/MotionSensors.h"
#include "Classes/TouchTracking.h"
#include "Classes/VexraViewControllers.h"
#include "Kits/UIKit/Motion.h"
#include "Kits/UIKit/NotificationCenter.h"
#include "Kits/UIKit/PropertyList.h"
#include "Runtime/Platform/InputState.h"

namespace
{
// --- Orientation -------------------------------------------------------------------------------

TEST(OrientationFunctions, TransformsGiveTheTableOrientation)
{
    struct Case
    {
        int32_t from;
        double degrees;
        int32_t expected;
    };
    // Positive quarter turns step round the ring 1, 3, 2, 4 and back to 1, so 3 by 90 gives 2 and
    // 4 by 90 gives 1. Negative ones go the other way, 1 to 4 and 2 to 3, and a half turn of
    // either sign swaps 1 and 2. The numbering is not the turning order, so adding to the number
    // would give wrong results.
    const Case cases[] = {{3, 90, 2}, {1, -90, 4}, {1, 180, 2}, {2, -180, 1}, {4, 90, 1}, {2, -90, 3}, {3, 0, 3}};
    // The table is in degrees and the call converts to radians. The double nearest to pi/2 has a
    // cosine of about 6e-17, not 0, so the lookup may have to bear a little rounding in the
    // matrix.
    for (const Case& c : cases)
        EXPECT_EQ(OrientationAfterTransform(c.from, uikit::MakeRotation(c.degrees * std::numbers::pi / 180)), c.expected)
            << c.from << " by " << c.degrees;
    // Between two orientations and back through the table.
    for (int32_t from = 1; from <= 4; ++from)
        for (int32_t to = 1; to <= 4; ++to)
            EXPECT_EQ(OrientationAfterTransform(from, RotationBetweenOrientations(from, to)), to) << from << "->" << to;
}

TEST(OrientationFunctions, ClampReadsHighValuesAsPortrait)
{
    // Only the top is clamped: 4 is the last value passed through, 5 and 77 become 1, and 0 stays
    // 0. A caller therefore still has to cope with 0.
    EXPECT_EQ(ClampOrientation(4), 4);
    EXPECT_EQ(ClampOrientation(5), 1);
    EXPECT_EQ(ClampOrientation(77), 1);
    EXPECT_EQ(ClampOrientation(0), 0);
}

TEST(OrientationFunctions, StatusBarAnswersFromTheInfoDictionary)
{
    using uikit::PropertyValue;
    // With the key missing the bar counts as hidden; it takes an explicit false to show it.
    EXPECT_TRUE(StatusBarHiddenFromInfo(PropertyValue::Dictionary()));
    EXPECT_FALSE(StatusBarHiddenFromInfo(PropertyValue::Dictionary({{"UIStatusBarHidden", PropertyValue::Boolean(false)}})));
    // A recognised style name gives 1, while a name outside the known ones, here "Light", falls
    // back to 0 instead of failing.
    EXPECT_EQ(StatusBarStyleFromInfo(PropertyValue::Dictionary(
                  {{"UIStatusBarStyle", PropertyValue::String("UIStatusBarStyleBlackTranslucent")}})), 1);
    EXPECT_EQ(StatusBarStyleFromInfo(PropertyValue::Dictionary({{"UIStatusBarStyle", PropertyValue::String("Light")}})), 0);
    // Computed once: a later change of the dictionary is not seen.
    PropertyValue info = PropertyValue::Dictionary({{"UIStatusBarHidden", PropertyValue::Boolean(false)}});
    SetStatusBarInfo(&info);
    EXPECT_FALSE(IOSPrefersStatusBarHidden());
    info.GetDictionary()["UIStatusBarHidden"] = PropertyValue::Boolean(true);
    EXPECT_FALSE(IOSPrefersStatusBarHidden());
    // The installed pointer is to a local, so it has to be taken back before info dies. Setting
    // null also drops the kept answer: the next query gives the missing-key default, true, and not
    // the earlier false.
    SetStatusBarInfo(nullptr);
    EXPECT_TRUE(IOSPrefersStatusBarHidden());
}

// Records what a controller calls through its hooks. The vectors keep order and repeats, so a test
// can tell a missing call from a doubled one.
struct ControllerTest : ::testing::Test
{
    std::vector<int32_t> willChange, didChange, appeared;
    int32_t keyboardStarts = 0, keyboardFinishes = 0;
    uint32_t enabled = 0;  // mask of orientations the screen manager enables

    // The hooks capture the fixture by pointer, so a controller built from them must not outlive
    // the test; the tests keep theirs in locals. The enabled mask is read at each call, not copied
    // when the hooks are made.
    ViewControllerHooks Hooks()
    {
        ViewControllerHooks h;
        h.updateAppOrientation = [this](int32_t o) { appeared.push_back(o); };
        h.interfaceWillChangeOrientation = [this](int32_t o) { willChange.push_back(o); };
        h.interfaceDidChangeOrientation = [this](int32_t o) { didChange.push_back(o); };
        h.keyboardStartReorientation = [this] { ++keyboardStarts; };
        h.keyboardFinishReorientation = [this] { ++keyboardFinishes; };
        // Bit n stands for orientation n: with enabled at binary 1010, orientations 1 and 3 are
        // allowed and 4 is refused.
        h.orientationEnabled = [this](int32_t o) { return (enabled & (1u << o)) != 0; };
        h.engineAutorotates = [] { return true; };
        return h;
    }
};

// Every root controller answers the status-bar style from the property list and the home
// indicator and deferred gesture edges from the player settings (none without them).
TEST_F(ControllerTest, ControllersAnswerTheStatusBarStyleHomeIndicatorAndGestureEdges)
{
    using uikit::PropertyValue;
    PropertyValue info =
        PropertyValue::Dictionary({{"UIStatusBarStyle", PropertyValue::String("UIStatusBarStyleBlackOpaque")}});
    SetStatusBarInfo(&info);
    // The edges are the low four bits of the mode: 5 and 15 stay as they are, and 31, which has a
    // fifth bit, comes out as 15.
    const struct
    {
        int32_t mode;
        bool hide;
        uint32_t edges;
    } cases[] = {{0, false, 0u}, {5, true, 5u}, {15, false, 15u}, {31, true, 15u}};
    for (const auto& c : cases)
        for (RootControllerKind kind : {RootControllerKind::kDefault, RootControllerKind::kLandscapeLeftOnly})
        {
            ViewControllerHooks hooks = Hooks();
            // The lambdas hold the row by reference. That works because the controller is
            // destroyed at the end of each inner turn, while the row is still alive.
            hooks.deferSystemGesturesMode = [&c] { return c.mode; };
            hooks.hideHomeIndicator = [&c] { return c.hide; };
            auto controller = MakeRootViewController(kind, std::move(hooks));
            EXPECT_EQ(controller->PreferredStatusBarStyle(), 1);
            EXPECT_EQ(controller->PrefersHomeIndicatorAutoHidden(), c.hide) << c.mode;
            EXPECT_EQ(controller->PreferredScreenEdgesDeferringSystemGestures(), c.edges) << c.mode;
        }
    // No hook is set here, so the controller has to notice a missing one and give its default
    // instead of calling it.
    auto bare = MakeRootViewController(RootControllerKind::kPortraitOnly, ViewControllerHooks());
    EXPECT_FALSE(bare->PrefersHomeIndicatorAutoHidden());
    EXPECT_EQ(bare->PreferredScreenEdgesDeferringSystemGestures(), 0u);
    // The property list is a local of this test, so the shared pointer to it is cleared before the
    // test returns.
    SetStatusBarInfo(nullptr);
}

TEST_F(ControllerTest, FixedControllersAllowOneOrientationAndAnnounceIt)
{
    struct Case
    {
        int32_t setting;
        uint32_t mask;
        int32_t announced;
    };
    // The mask has one bit, at the setting's own number: setting 3 gives 1 << 3 = 8, and appearing
    // announces 3.
    for (const Case& c : {Case{1, 2, 1}, Case{2, 4, 2}, Case{3, 8, 3}, Case{4, 16, 4}})
    {
        auto controller = MakeRootViewController(RootControllerKindForOrientation(c.setting), Hooks());
        EXPECT_EQ(controller->SupportedInterfaceOrientations(), c.mask);
        controller->ViewWillAppear();
        // The list grows over the turns of the loop, so its last entry is the one from this turn's
        // controller.
        EXPECT_EQ(appeared.back(), c.announced);
    }
    // A setting past the four fixed orientations selects the default controller, whose mask comes
    // from the orientationEnabled hook, as the next test shows.
    EXPECT_EQ(RootControllerKindForOrientation(5), RootControllerKind::kDefault);
}

TEST_F(ControllerTest, TransitionsOutsideTheMaskNotifyNobody)
{
    enabled = (1u << 1) | (1u << 3);
    auto controller = MakeRootViewController(RootControllerKind::kDefault, Hooks());
    EXPECT_EQ(controller->SupportedInterfaceOrientations(), 2u | 8u);
    // A refused transition has to return before the first hook runs. Otherwise a keyboard start
    // without its finish, or a will-change without its did-change, could be left behind.
    EXPECT_FALSE(controller->TransitionToOrientation(4));
    EXPECT_TRUE(willChange.empty());
    EXPECT_EQ(keyboardStarts, 0);
    EXPECT_EQ(controller->GetInterfaceOrientation(), 1);

    EXPECT_TRUE(controller->TransitionToOrientation(3));
    EXPECT_EQ(willChange, std::vector<int32_t>{3});
    // The two notifications carry different values: will-change gets the new orientation, 3, and
    // did-change the one just left, 1.
    EXPECT_EQ(didChange, std::vector<int32_t>{1});
    EXPECT_EQ(keyboardStarts, 1);
    EXPECT_EQ(keyboardFinishes, 1);
    EXPECT_EQ(controller->GetInterfaceOrientation(), 3);
}

// A listener answering some of the view-controller notifications hears those, with their payload,
// and nothing else; removed (or gone), it hears none.
struct RecordingViewControllerListener : ViewControllerListener
{
    // One bit for each notification the listener wants. The tests fill it in before adding the
    // listener, so it holds whether it is read then or at each post.
    uint32_t answers = 0;
    std::vector<std::string> heard;
    uint32_t Answers() const override { return answers; }
    // The payload is copied into the string, so the caller's buffer need not outlive the call.
    void OnViewControllerNotification(int32_t index, const char* payload) override
    {
        heard.push_back(std::to_string(index) + ":" + payload);
    }
};

TEST(ViewControllerListeners, EachAnsweredNotificationReachesTheListenerUntilItIsRemoved)
{
    RecordingViewControllerListener some, all;
    some.answers = kAnswersViewWillAppear | kAnswersInterfaceDidChangeOrientation | kAnswersViewWillLayoutSubviews;
    all.answers = 0xFFu;
    IOSAddViewControllerListener(&some);
    IOSAddViewControllerListener(&all);
    {
        // Never removed by hand: leaving the block has to unregister it, or the posts below would
        // call into a destroyed object.
        RecordingViewControllerListener gone;
        gone.answers = 0xFFu;
        IOSAddViewControllerListener(&gone);
    }
    // The names are posted in table order, and a listener gets the position in that table as its
    // index. With all eight bits set it hears 0 to 7 in order.
    for (const char* name : kViewControllerNotificationNames)
        uikit::NotificationCenter::Default().Post(name, "p");
    EXPECT_EQ(some.heard, (std::vector<std::string>{"0:p", "4:p", "7:p"}));
    EXPECT_EQ(all.heard, (std::vector<std::string>{"0:p", "1:p", "2:p", "3:p", "4:p", "5:p", "6:p", "7:p"}));
    IOSRemoveViewControllerListener(&some);
    IOSRemoveViewControllerListener(&all);
    // The result of 0 shows that no observer is left for this name once both listeners are
    // removed.
    EXPECT_EQ(uikit::NotificationCenter::Default().Post("kVexraViewWillAppear"), 0);
    EXPECT_EQ(some.heard.size(), 3u);
}

// --- Motion and location -----------------------------------------------------------------------

int32_t g_Orientation = 1;

// The readings, statuses and orientation source are process-wide, so they are reset both before
// and after each test. Otherwise a status left at 3 by one test would show up in the next.
struct SensorTest : ::testing::Test
{
    void SetUp() override
    {
        // The source reads the global when it is called, so a test changes the orientation by
        // assigning g_Orientation, without installing a new source.
        SetContentOrientationSource([] { return g_Orientation; });
        ResetInputState();
        ResetLocationServiceStatus();
        ResetTouchTracking();
    }
    void TearDown() override
    {
        SetContentOrientationSource(nullptr);
        g_Orientation = 1;
        ResetInputState();
        ResetLocationServiceStatus();
    }
};

TEST_F(SensorTest, VectorsTurnIntoTheContentOrientation)
{
    struct Case
    {
        int32_t orientation;
        float x, y;
    };
    // The input is (1, 0) each time. Orientation 2 negates it, 3 gives (0, 1) and 4 gives (0, -1);
    // 0 and 9, outside the four, leave it as 1 does.
    for (const Case& c : {Case{1, 1, 0}, Case{2, -1, 0}, Case{3, 0, 1}, Case{4, 0, -1}, Case{0, 1, 0}, Case{9, 1, 0}})
    {
        g_Orientation = c.orientation;
        float x = 1, y = 0;
        IOSReorientVector(x, y);
        EXPECT_EQ(x, c.x) << c.orientation;
        EXPECT_EQ(y, c.y) << c.orientation;
    }
}

TEST_F(SensorTest, HeadingsTurnWithTheOrientation)
{
    struct Case
    {
        int32_t orientation;
        float in, out;
    };
    // Orientation 3 adds 90 degrees, 2 adds 180 and 4 adds 270, wrapped at 360: 350 + 270 = 620
    // gives 260. Leaving out the wrap would break the first row.
    for (const Case& c : {Case{4, 350, 260}, Case{1, 350, 350}, Case{3, 10, 100}, Case{2, 90, 270}, Case{1, 0, 0}})
    {
        g_Orientation = c.orientation;
        LocationDidUpdateHeading(c.in, c.in, 1, 0, 5, 100.0);
        EXPECT_FLOAT_EQ(GetHeadingState().magneticHeading, c.out) << c.orientation << " " << c.in;
        EXPECT_FLOAT_EQ(GetHeadingState().trueHeading, c.out);
        EXPECT_EQ(GetHeadingState().rawZ, 5.0f);
    }
    // The two services keep separate statuses: heading updates move heading to 2 and leave
    // location at 0.
    EXPECT_EQ(GetLocationServiceStatus().heading, 2);
    EXPECT_EQ(GetLocationServiceStatus().location, 0);
}

TEST_F(SensorTest, AFailureSetsBothStatuses)
{
    LocationDidUpdate(1.0e9, 48.5, 11.25, 500, 65, 10);
    EXPECT_EQ(GetLocationServiceStatus().location, 2);
    EXPECT_EQ(GetLocationState().longitude, 11.25f);
    LocationDidFail();
    EXPECT_EQ(GetLocationServiceStatus().location, 3);
    // No heading update ran in this test, yet a failure marks that service too, since the call
    // does not say which one failed.
    EXPECT_EQ(GetLocationServiceStatus().heading, 3);
}

TEST_F(SensorTest, ScriptRequestsStartAndStopTheUpdatesAndTheEngineSeesTheStatuses)
{
    uikit::LocationManager manager;
    // "<location status><heading status> <manager: L when updating location, H heading>"
    auto shown = [&] {
        return std::to_string(GetLocationStatus()) + std::to_string(GetHeadingStatus()) + " " +
               (manager.IsUpdatingLocation() ? "L" : "") + (manager.IsUpdatingHeading() ? "H" : "");
    };
    // A request only records what the script wants; the manager changes when the requests are
    // applied. The status then reads 1, started but without a reading, and becomes 2 with the
    // first update.
    RequestLocationUpdates(true, 100, 25);
    IOSApplyLocationRequests(manager);
    EXPECT_EQ(shown(), "10 L");
    EXPECT_EQ(manager.GetDesiredAccuracy(), 100);
    EXPECT_EQ(manager.GetDistanceFilter(), 25);
    LocationDidUpdate(1.0e9, 1, 2, 3, 4, 5);
    // Asking for the heading must not start location again, which would put its status back from 2
    // to 1.
    RequestHeadingUpdates(true);
    IOSApplyLocationRequests(manager);
    EXPECT_EQ(shown(), "21 LH") << "a running service stays running";
    IOSApplyLocationRequests(manager);
    EXPECT_EQ(shown(), "21 LH") << "nothing asked anew";
    // A failure changes the statuses only; the manager goes on updating until a script asks it to
    // stop.
    LocationDidFail();
    EXPECT_EQ(shown(), "33 LH");
    RequestLocationUpdates(false, 0, 0);
    IOSApplyLocationRequests(manager);
    EXPECT_EQ(shown(), "03 H");
    EXPECT_EQ(GetLocationRequest().desiredAccuracy, 100) << "a stop keeps the last start's accuracy";
}

TEST_F(SensorTest, AttitudeTurnsByTheOrientationQuaternion)
{
    g_Orientation = 2;
    float x = 0, y = 0, z = 0, w = 1;
    IOSReorientQuaternion(x, y, z, w);
    EXPECT_FLOAT_EQ(z, 1.0f);
    // EXPECT_FLOAT_EQ allows four units in the last place, which next to 0 is almost nothing. A w
    // taken from the float cosine of pi/2, about -4e-8, would fail, so the half turn about z needs
    // an exact 0.
    EXPECT_FLOAT_EQ(w, 0.0f);
    g_Orientation = 1;
    // No motion manager is started in this test, so the update has to give the rest values: an
    // identity attitude and no gravity.
    IOSUpdateGyroData();
    EXPECT_EQ(GetMotionState().attitude.w, 1.0f);
    EXPECT_EQ(GetMotionState().gravity.x, 0.0f);
}
// Atomic because the motion queue's thread sets it while the test's thread reads it. The thread id
// below needs no lock: it is written before the sensors start and only read afterwards.
std::atomic<bool> g_ReadOffTheMainThread{false};
std::thread::id g_MainThread;

// The gyroscope and compass are the kit's device's: no gyroscope before the motion manager exists,
// then what the device has; the compass whether or not the sensors started.
TEST_F(SensorTest, GyroscopeAndCompassAvailabilityComeFromTheKitsDevice)
{
    const struct
    {
        uikit::SensorHardware hardware;
        bool started, gyroscope, compass;
    } cases[] = {
        {{true, true}, false, false, true},
        {{true, true}, true, true, true},
        {{false, true}, true, false, true},
        {{true, false}, true, true, false},
        {{false, false}, false, false, false},
    };
    for (const auto& row : cases)
    {
        // The hardware is set before the start and is shared by the process, hence the reset to
        // the default after the loop.
        uikit::SetSensorHardware(row.hardware);
        if (row.started)
            IOSCoreMotionStart(0);
        EXPECT_EQ(IOSIsGyroAvailable(), row.gyroscope) << row.hardware.gyroscope << row.started;
        EXPECT_EQ(IOSIsCompassAvailable(), row.compass) << row.hardware.compass;
        // Also called for rows that never started. It makes the next row begin without a motion
        // manager, which the last row needs to read no gyroscope.
        IOSCoreMotionStop();
    }
    uikit::SetSensorHardware({});
}

TEST_F(SensorTest, AccelerometerSamplesArriveOnTheMotionQueueAndAreOnlyQueued)
{
    IOSCoreMotionStart(0);
    ASSERT_NE(GetMotionManager(), nullptr);
    EXPECT_FALSE(GetMotionManager()->IsAccelerometerActive());  // frequency 0: off for the run
    // A running manager keeps its first frequency; to change it, stop and start again.
    IOSCoreMotionStart(60);
    EXPECT_FALSE(GetMotionManager()->IsAccelerometerActive());  // a second start changes nothing
    IOSCoreMotionStop();

    g_MainThread = std::this_thread::get_id();
    g_ReadOffTheMainThread = false;
    // Installed before the start, so the first sample already sees it. It answers 3, which turns
    // the pushed (1, 0) into (0, 1), and notes whether it was called off the test's thread.
    SetContentOrientationSource([] {
        if (std::this_thread::get_id() != g_MainThread)
            g_ReadOffTheMainThread = true;
        return 3;
    });
    IOSCoreMotionStart(100);
    uikit::MotionManager* motion = GetMotionManager();
    EXPECT_EQ(motion->GetAccelerometerStarts(), 1);
    // The division is done in float and then widened, giving about 0.00999999978. Comparing with
    // the double 0.01 would fail.
    EXPECT_DOUBLE_EQ(motion->GetAccelerometerUpdateInterval(), static_cast<double>(1.0f / 100.0f));
    IOSCoreMotionStart(100);
    EXPECT_EQ(motion->GetAccelerometerStarts(), 1);
    motion->PushAccelerometerSample({1, 0, 0.5, 2.0});
    // Delivery is on another thread, so the test polls, for at least two seconds if nothing
    // arrives.
    for (int i = 0; i < 400 && GetAccelerationEvents().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Stopping discards the manager, so the motion pointer is not used after this line.
    IOSCoreMotionStop();
    const std::vector<AccelerationEvent> events = GetAccelerationEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].x, 0.0f);
    EXPECT_EQ(events[0].y, 1.0f);
    EXPECT_EQ(events[0].z, 0.5f);
    // An orientation source therefore has to be callable from the motion queue's thread, not only
    // from the main one.
    EXPECT_TRUE(g_ReadOffTheMainThread);
    EXPECT_EQ(GetMotionManager(), nullptr);
    UpdateTouchesForFrame();  // the touch step takes them
    EXPECT_TRUE(GetAccelerationEvents().empty());
}

TEST_F(SensorTest, FramesMayPassWhileTheMotionQueueDelivers)
{
    // The touch step counts frames on the main thread while the queue's thread stamps its samples
    // with the frame they arrive in.
    SetContentOrientationSource(nullptr);
    IOSCoreMotionStart(1000);
    constexpr int kSamples = 40;
    // x carries the sample's number, so reading 40 means the last one was taken. With no
    // orientation source set, x arrives unturned.
    for (int i = 1; i <= kSamples; ++i)
        GetMotionManager()->PushAccelerometerSample({static_cast<double>(i), 0, -1, i * 0.001});
    float last[3] = {0, 0, 0};
    // Runs frames until the last sample shows, with a bound so that a lost sample fails the test
    // instead of hanging it.
    for (int frame = 0; frame < 4000 && last[0] != kSamples; ++frame)
    {
        UpdateTouchesForFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        GetLastAcceleration(last);
    }
    IOSCoreMotionStop();
    EXPECT_EQ(last[0], static_cast<float>(kSamples));
    EXPECT_EQ(last[2], -1.0f);
}
}  // namespace
