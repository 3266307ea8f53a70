// The engine's platform side without the application loop: touch tracking and the accelerometer
// queue, the frame interval, device information, the screen state, the player preferences, the
// pause bookkeeping, the display table, script messages and the uncaught-exception logging.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Classes/DeviceInformation.h"
#include "Classes/EngineInterface.h"
#include "Runtime/Platform/PlayerPrefs.h"
#include "Classes/ProcessHooks.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/ScriptMessages.h"
#include "Classes/ShellFlags.h"
#include "Classes/TouchTracking.h"
#include "Classes/VexraAppController.h"
#include "Kits/UIKit/NotificationCenter.h"
#include "Kits/UIKit/UserDefaults.h"
#include "Kits/UIKit/View.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Platform/Notifications.h"
#include "Runtime/Player/PlayerLoop.h"

namespace
{
// --- Touches -------------------------------------------------------------------------------------

// A game view of 667 x 375 points on a 1334 x 750 pixel screen, and fingers moved frame by frame.
struct TouchTest : ::testing::Test
{
    // Two pixels per point on both axes (1334 / 667 and 750 / 375), so a finger that moves 10
    // points shows up in the tables as a delta of 20.
    uikit::View view{uikit::Rect{{0, 0}, {667, 375}}};
    // Covers the bottom strip of the view, y from 335 to 375 points. A toolbar event at y 360
    // therefore lies at y 25 in the toolbar's own coordinates.
    uikit::View toolbar{uikit::Rect{{0, 335}, {667, 40}}};
    // Owns the fingers now on the screen, keyed by the test's own finger number, which is not the
    // finger id that the readable table reports. The tracking calls get raw pointers into this
    // map.
    std::map<int, std::unique_ptr<uikit::Touch>> down;
    double time = 0;

    // The screen state is reset before the surface size goes in, so that the tests start from
    // exactly this size. The tracker is reset last, once the views it works with are known.
    void SetUp() override
    {
        view.AddSubview(&toolbar);
        SetScreenManager(&GetScreenManagerIPhone());
        ResetIOSScreenState();
        IOSUpdateSurfaceSize(1334, 750, 3);
        SetSystemVersionFlags("10.0");
        SetTouchGameView(&view);
        IOSRegisterTouchView(&toolbar, 0);
        ResetTouchTracking();
    }
    void TearDown() override
    {
        // The game view and the toolbar are members of the fixture and end with it, while the
        // tracker is global. Its pointer to the game view is cleared here so that it can't outlive
        // the view.
        IOSRegisterTouchView(&toolbar, 2);
        SetTouchGameView(nullptr);
        ResetTouchTracking();
        SetScreenManager(nullptr);
    }

    // "began 1 100 200", "moved 1 110 200", "ended 1", "cancelled 1", "vanish 1" (gone from the
    // event without an end), "began 1 10 360 toolbar".
    void Event(const std::string& text)
    {
        // Trailing fields may be left out: "ended 1" leaves x and y at zero and `where` empty.
        // That does no harm, since the position is read only for "began" and "moved" and the view
        // only for "began".
        std::istringstream in(text);
        std::string phase, where;
        int finger = 0;
        float x = 0, y = 0;
        in >> phase >> finger >> x >> y >> where;
        // Each event is 4 ms later than the one before, so that no two touches of a test share a
        // timestamp.
        time += 0.004;
        if (phase == "vanish")
        {
            // The finger leaves the map first and then a move with no changed touches is sent. The
            // tracker can learn of the loss only by missing the finger in the full list, which is
            // what the cancelled case in the table relies on.
            down.erase(finger);
            std::vector<uikit::Touch*> all;
            for (auto& [f, t] : down)
                all.push_back(t.get());
            IOSTouchesMoved({}, all);
            return;
        }
        uikit::Touch* touch = nullptr;
        if (phase == "began")
        {
            auto made = std::make_unique<uikit::Touch>();
            made->view = where == "toolbar" ? &toolbar : &view;
            // A location is relative to the touch's own view, hence the 335 taken off for the
            // toolbar. The previous location starts out equal to it, which gives a new touch a
            // zero delta.
            made->location = made->previousLocation = {x, where == "toolbar" ? y - 335 : y};
            made->phase = uikit::TouchPhase::Began;
            touch = made.get();
            down[finger] = std::move(made);
        }
        else
        {
            // at() throws std::out_of_range for a finger that is not down, so a scenario that
            // moves or ends an unknown finger fails instead of passing quietly.
            touch = down.at(finger).get();
            // Saved before the new location is written, so each move carries just its own step.
            // For "ended" and "cancelled" the location stays, which makes the step zero.
            touch->previousLocation = touch->location;
            if (phase == "moved")
                touch->location = {x, y};
            // The last branch takes every word other than "moved" and "ended", so a misspelt phase
            // acts as a cancel.
            touch->phase = phase == "moved" ? uikit::TouchPhase::Moved
                           : phase == "ended" ? uikit::TouchPhase::Ended
                                              : uikit::TouchPhase::Cancelled;
        }
        touch->timestamp = time;
        std::vector<uikit::Touch*> all;
        // The full list still holds the finger that is ending or being cancelled, as it is part of
        // its own last event.
        for (auto& [f, t] : down)
            all.push_back(t.get());
        const std::vector<uikit::Touch*> changed = {touch};
        if (phase == "began")
            IOSTouchesBegan(changed, all);
        else if (phase == "moved")
            IOSTouchesMoved(changed, all);
        else if (phase == "ended")
            IOSTouchesEnded(changed, all);
        else
            IOSTouchesCancelled(changed, all);
        // Erased only after the call above, because erasing frees the Touch that `changed` and
        // `all` point to.
        if (phase == "ended" || phase == "cancelled")
            down.erase(finger);
    }

    // The readable table after the frame: "<finger id>:<phase> d<dx>,<dy>" separated by blanks.
    std::string Frame(const std::vector<std::string>& events)
    {
        // The events only feed the tracker; the update after them makes the table for this frame.
        // An empty list is a frame in which nothing happened, which is how a touch becomes
        // stationary or an ended one leaves the table.
        for (const std::string& event : events)
            Event(event);
        UpdateTouchesForFrame();
        // Indexed by TouchRecord::phase, so the order of the words must match the numeric phases:
        // 0 is began, 4 is cancelled.
        static const char* const kPhases[] = {"began", "moved", "stationary", "ended", "cancelled"};
        std::string table;
        for (int32_t i = 0; i < GetTouchCount(); ++i)
        {
            TouchRecord record{};
            EXPECT_TRUE(GetTouch(i, record));
            if (!table.empty())
                table += " ";
            // The deltas are pixels as floats; the cast drops any fraction so that the tables can
            // be compared as text.
            table += std::to_string(record.fingerId) + ":" + kPhases[record.phase] + " d" +
                     std::to_string(static_cast<int>(record.deltaPositionX)) + "," +
                     std::to_string(static_cast<int>(record.deltaPositionY));
        }
        return table;
    }
};

// Runs lists of per-frame events and compares the table after every frame. When a touch begins and
// ends in one frame, the end is held back a frame so that a script sees both phases. The move from
// (100, 200) to (110, 190) gives d20,20: 10 points right are 20 pixels, and 10 points up count as
// positive because screen y grows upwards. An ended touch keeps its slot for the frame that shows
// it, so a new finger can take the slot one frame later.
TEST_F(TouchTest, TheReadableTableShowsEachFrameAsScriptsMustSeeIt)
{
    const struct
    {
        const char* name;
        // One inner list for each frame. `tables` needs an entry for each of them, since the loop
        // below uses the same index for both.
        std::vector<std::vector<std::string>> frames;
        std::vector<std::string> tables;
    } cases[] = {
        {"began and ended in one frame shows began, then ended, then frees the slot",
         {{"began 1 100 200", "ended 1"}, {}, {}},
         {"0:began d0,0", "0:ended d0,0", ""}},
        {"moved, then stationary with zero delta",
         {{"began 1 100 200"}, {"moved 1 110 190"}, {}, {"ended 1"}},
         {"0:began d0,0", "0:moved d20,20", "0:stationary d0,0", "0:ended d0,0"}},
        {"began then moved in one frame stays began, deltas add up",
         {{"began 1 100 200", "moved 1 105 200", "moved 1 110 200"}, {}},
         {"0:began d20,0", "0:stationary d0,0"}},
        {"a second finger takes the next slot, a freed slot is taken again",
         {{"began 1 10 10"}, {"began 2 20 20"}, {"ended 1"}, {"began 3 30 30"}},
         {"0:began d0,0", "0:stationary d0,0 1:began d0,0", "0:ended d0,0 1:stationary d0,0",
          "0:began d0,0 1:stationary d0,0"}},
        {"a touch that leaves the event without an end is cancelled",
         {{"began 1 10 10", "began 2 20 20"}, {"vanish 1"}, {}},
         {"0:began d0,0 1:began d0,0", "0:cancelled d0,0 1:stationary d0,0", "1:stationary d0,0"}},
        {"touches on the keyboard toolbar never appear",
         {{"began 1 10 360 toolbar"}, {"ended 1"}},
         {"", ""}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Some cases leave fingers down, for example fingers 2 and 3 in the fourth one. The
        // tracker is reset while the touches it was given still exist, and only then are they
        // freed.
        ResetTouchTracking();
        down.clear();
        for (size_t f = 0; f < c.frames.size(); ++f)
            EXPECT_EQ(Frame(c.frames[f]), c.tables[f]) << "frame " << f;
    }
}

// The position is scaled to pixels and flipped to count from the bottom: x is 100 * 1334 / 667 =
// 200. The raw position stays in points from the top left, as the touch gave it.
TEST_F(TouchTest, PositionsAreScreenPixelsFromTheBottomLeftAndTheRecordKeepsItsFields)
{
    Event("began 1 100 75");
    down[1]->tapCount = 2;
    Frame({});
    TouchRecord record{};
    ASSERT_TRUE(GetTouch(0, record));
    EXPECT_FLOAT_EQ(record.positionX, 200.0f);
    EXPECT_FLOAT_EQ(record.positionY, 600.0f);  // 750 * (1 - 75 / 375)
    EXPECT_FLOAT_EQ(record.rawPositionX, 100.0f);
    EXPECT_FLOAT_EQ(record.rawPositionY, 75.0f);
    EXPECT_FLOAT_EQ(record.pressure, 1.0f);  // no force touch on this screen
    EXPECT_EQ(record.altitudeAngle, 0.0f);
    // One touch is down, so index 0 is the only valid one. An index past the end and a negative
    // one are refused by the return value.
    EXPECT_FALSE(GetTouch(1, record));
    EXPECT_FALSE(GetTouch(-1, record));
    EXPECT_EQ(GetActiveTouchCount(), 1);
}

// Fingers 0 to 127 fill the slots and finger 128 is turned away with a single error. The reported
// finger id is the slot's number, so finger 500 comes back as id 5 after finger 5 has gone.
TEST_F(TouchTest, The129thFingerIsRefusedWithAnErrorUntilASlotFrees)
{
    LogCapture log;
    std::vector<std::string> began;
    for (int finger = 0; finger < 129; ++finger)
        began.push_back("began " + std::to_string(finger) + " 1 1");
    Frame(began);
    EXPECT_EQ(GetTouchCount(), kTouchSlotCount);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].message, "Out of free touches!");
    EXPECT_EQ(log.Messages()[0].mode, kLogModeError);
    // A frame of its own is needed between the end and the next begin: slot 5 shows "ended" in
    // this frame and can be taken in the one after.
    Frame({"ended 5"});
    Frame({"began 500 2 2"});
    TouchRecord record{};
    ASSERT_TRUE(GetTouch(5, record));
    EXPECT_EQ(record.fingerId, 5);
    EXPECT_EQ(record.phase, 0);
    EXPECT_EQ(GetTouchCount(), kTouchSlotCount);
    // The refused finger is still down and is in the full list of both later events, yet it does
    // not log the error again.
    EXPECT_EQ(log.Count(), 1u);
}

// The list and the last value part ways on overflow: samples 0 to 119 stay in the list and 120 to
// 129 are dropped from it, but the last value still follows sample 129.
TEST_F(TouchTest, AnAccelerometerBurstKeepsTheFirst120SamplesAndTheLastValue)
{
    for (int i = 0; i < 130; ++i)
        IOSQueueAcceleration(static_cast<float>(i), 0.5f, -1.0f, 1.0 + i * 0.01);
    const std::vector<AccelerationEvent> events = GetAccelerationEvents();
    ASSERT_EQ(events.size(), static_cast<size_t>(kMaxAccelerationEventsPerFrame));
    // The first sample has none before it to measure from, so its delta is zero. The later ones
    // are the difference of the timestamps, 0.01 s here, compared with a tolerance because of the
    // rounding to float.
    EXPECT_FLOAT_EQ(events[0].deltaTime, 0.0f);
    EXPECT_NEAR(events[1].deltaTime, 0.01f, 1e-4f);
    EXPECT_FLOAT_EQ(events[119].x, 119.0f);
    float last[3] = {};
    GetLastAcceleration(last);
    EXPECT_FLOAT_EQ(last[0], 129.0f);
    // The next frame's first sample starts a new list.
    UpdateTouchesForFrame();
    EXPECT_TRUE(GetAccelerationEvents().empty());
    // Samples may come from a thread other than the one that reads them. The join makes sure the
    // sample is queued before the checks.
    std::thread sensor([] { IOSQueueAcceleration(7, 0, 0, 3.0); });
    sensor.join();
    ASSERT_EQ(GetAccelerationEvents().size(), 1u);
    EXPECT_FLOAT_EQ(GetAccelerationEvents()[0].x, 7.0f);
}

// --- Frame interval, device information, screen state ----------------------------------------

TEST(FrameDriver, TheIntervalFollowsTheTargetFrameRate)
{
    const struct
    {
        // The results fit 60 divided by the rate with the remainder dropped and 1 as the lower
        // limit: 45 gives 1, 25 gives 2, and 120 would give 0 but is held at 1. Zero and negative
        // rates can't be divided by and give 1 too.
        int32_t rate, interval;
    } cases[] = {{45, 1}, {20, 3}, {60, 1}, {120, 1}, {30, 2}, {0, 1}, {-1, 1}, {1, 60}, {25, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(FrameIntervalForRate(c.rate), c.interval) << c.rate;

    const struct
    {
        // The rate a script sets and the rate the shell starts with: zero or a negative value
        // means the default of 30, and 90 is cut to 60.
        int32_t scriptRate, startRate;
    } start[] = {{0, 30}, {-1, 30}, {45, 45}, {90, 60}};
    for (const auto& c : start)
    {
        SetTargetFrameRate(c.scriptRate);
        EXPECT_EQ(IOSGetTargetFrameRate(), c.startRate) << c.scriptRate;
    }
    // An unset rate must go through IOSGetTargetFrameRate, which turns it into 30 and so into an
    // interval of 2. Given straight to FrameIntervalForRate, zero would yield 1.
    SetTargetFrameRate(0);
    EXPECT_EQ(FrameIntervalForRate(IOSGetTargetFrameRate()), 2);
}

// Model names must match as a whole: "iPhone2,10" is not taken for "iPhone2,1". A model that is
// not in the table but belongs to a known family gets that family's catch-all generation, 10001
// for iPhone, 10002 for iPad and 10003 for iPod, and still has a usable DPI. A name of no known
// family gives 0 for both.
TEST(DeviceInformation, GenerationAndDPIFollowTheModelTable)
{
    const struct
    {
        const char* model;
        int32_t generation;
        float dpi;
    } cases[] = {
        {"iPhone10,6", 39, 458}, {"iPhone10,3", 39, 458}, {"iPhone2,1", 3, 163},  {"iPhone2,10", 10001, 326},
        {"iPhone5,2", 13, 326},  {"iPhone5,3", 17, 326},  {"iPhone7,2", 21, 326}, {"iPhone7,1", 22, 401},
        {"iPad7,3", 36, 264},    {"iPad5,0", 10002, 264}, {"iPad6,5", 10002, 264}, {"iPad4,5", 20, 326},
        {"iPad2,5", 15, 163},    {"iPod4,1", 9, 326},     {"iPod9,1", 10003, 326}, {"x86_64", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(DeviceGenerationForModel(c.model), c.generation) << c.model;
        // Looked up from the expected generation and not from the one just computed, so a wrong
        // model lookup does not also show up as a wrong DPI.
        EXPECT_FLOAT_EQ(ScreenDPIForGeneration(c.generation), c.dpi) << c.model;
    }
    // The environment variable overrides the model, but the answer is cached. The cache has to be
    // dropped after the variable is set and again after it is removed, or later tests would still
    // see this iPad.
    setenv("VEXRA_DEVICE_MODEL", "iPad7,3", 1);
    ResetDeviceInformationCache();
    EXPECT_STREQ(IOSGetDeviceModel(), "iPad7,3");
    EXPECT_EQ(IOSIsIPadPro(), 1);
    EXPECT_FLOAT_EQ(IOSGetScreenDPI(), 264.0f);
    unsetenv("VEXRA_DEVICE_MODEL");
    ResetDeviceInformationCache();
    EXPECT_GT(IOSGetCpuCount(), 0);
    EXPECT_EQ(IOSGetVendorIdentifier(), nullptr);
}

// The language comes from the locale name given to the defaults: "fr_CA.UTF-8" loses its encoding
// and gets a hyphen for the underscore. The "C" locale names no language and gives null, so
// callers have to check for it.
TEST(DeviceInformation, ThePreferredLanguageIsTheFirstOfAppleLanguages)
{
    const struct
    {
        const char* lang;
        const char* language;
    } cases[] = {{"fr_CA.UTF-8", "fr-CA"}, {"C", nullptr}};
    for (const auto& c : cases)
    {
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, c.lang);
        // The language is cached like the model, so the new locale is seen only after this reset.
        ResetDeviceInformationCache();
        if (c.language == nullptr)
            EXPECT_EQ(IOSGetPreferredLanguage(), nullptr);
        else
            EXPECT_STREQ(IOSGetPreferredLanguage(), c.language);
    }
    ResetDeviceInformationCache();
}

// The last argument of IOSUpdateSurfaceSize is an orientation and the result is the one that fits
// the surface's shape. On a wide surface 1 becomes 3 and 2 becomes 4; on a tall one 3 becomes 2
// and 4 becomes 1; 0 is passed through.
TEST(ScreenState, SurfaceShapesCorrectOrientationsAndRequestsFitThem)
{
    ScreenManagerIPhone& screen = GetScreenManagerIPhone();
    SetScreenManager(&screen);
    ResetIOSScreenState();
    EXPECT_EQ(IOSUpdateSurfaceSize(2048, 1536, 1), 3);
    EXPECT_EQ(IOSUpdateSurfaceSize(2048, 1536, 2), 4);
    EXPECT_EQ(IOSUpdateSurfaceSize(750, 1334, 3), 2);
    EXPECT_EQ(IOSUpdateSurfaceSize(750, 1334, 4), 1);
    EXPECT_EQ(IOSUpdateSurfaceSize(750, 1334, 0), 0);
    IOSUpdateSurfaceSize(750, 1334, 1);
    // Asked for as 1280 x 720 on a tall surface, so the sides are swapped to 720 x 1280. The
    // request is only stored at this point; the size changes with the next surface update below.
    screen.RequestResolution(1280, 720, true, 0);
    EXPECT_EQ(GetIOSScreenState().requestedWidth, 720);
    EXPECT_EQ(GetIOSScreenState().requestedHeight, 1280);
    IOSUpdateSurfaceSize(750, 1334, 1);
    EXPECT_EQ(screen.GetWidth(), 720);
    EXPECT_EQ(screen.GetHeight(), 1280);
    int32_t w = 0, h = 0;
    IOSGetRenderSurfaceSize(&w, &h);
    EXPECT_EQ(w, 720);
    EXPECT_EQ(screen.GetCurrentResolution().refreshRate, 60);

    // 5 asks for automatic rotation. It stays pending until it is cleared, and until then it is
    // what the getter returns.
    screen.RequestOrientation(5);
    EXPECT_TRUE(IOSAutoRotationRequested());
    EXPECT_TRUE(IOSOrientationRequestPending());
    EXPECT_EQ(IOSGetRequestedOrientation(), 5);
    IOSClearOrientationRequest();
    EXPECT_EQ(IOSGetRequestedOrientation(), 1);  // the current one once none is pending
    screen.RequestOrientation(3);
    EXPECT_EQ(GetIOSScreenState().requestedWidth, 1280);  // refitted for landscape

    LogCapture log;
    // This setter must not be used on this platform: it logs the message and leaves the
    // orientation at 1. Changes go through RequestOrientation.
    screen.SetScreenOrientation(2);
    EXPECT_EQ(log.Console(), "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
    EXPECT_EQ(screen.GetScreenOrientation(), 1);

    screen.SetScreenTimeout(-1);
    EXPECT_EQ(screen.GetScreenTimeout(), -1);
    screen.SetScreenTimeout(30);
    // The 30 that was set is not kept: a timeout in seconds reads back as 15, whereas -1 above
    // comes back unchanged.
    EXPECT_EQ(screen.GetScreenTimeout(), 15);

    screen.SetAllowedAutorotation(1, true);
    screen.SetAllowedAutorotation(8, true);
    screen.SetAllowedAutorotation(8, false);
    EXPECT_TRUE(IOSIsOrientationEnabled(1));
    EXPECT_FALSE(IOSIsOrientationEnabled(4));
    // 7 is no orientation a screen can be in and is answered with false.
    EXPECT_FALSE(IOSIsOrientationEnabled(7));
    ResetIOSScreenState();
    SetScreenManager(nullptr);
}

// --- Preferences ---------------------------------------------------------------------------------

struct PrefsTest : ::testing::Test
{
    std::string sandbox;
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array and not a pointer to a literal. Each test gets a directory of its own.
        char pattern[] = "/tmp/shell-prefs-XXXXXX";
        sandbox = mkdtemp(pattern);
        Configure();
    }
    void TearDown() override
    {
        // The standard store is moved off the sandbox before the directory is deleted.
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        std::system(("rm -rf '" + sandbox + "'").c_str());
    }
    // Each call sets up the standard store anew over the same directory. Calling it again in a
    // test stands for a restart: what was only in memory is gone and what reached the disk is read
    // back.
    void Configure() { uikit::UserDefaults::ConfigureStandard(sandbox + "/Library/Preferences", "com.example", 0, nullptr, nullptr); }
};

// A getter gives the caller's default when the stored value is of another kind: "count" holds the
// integer 4, but GetFloat returns its default 2.5 and not 4.0. "@best" and "_best" lead to the
// same entry, so keys that differ only in such a character collide.
TEST_F(PrefsTest, KindsReadBackOnlyAsTheyWereWritten)
{
    PlayerPrefs::SetInt("@best", 7);
    EXPECT_EQ(PlayerPrefs::GetInt("_best", 0), 7);
    EXPECT_TRUE(PlayerPrefs::HasKey("@best"));
    PlayerPrefs::SetFloat("ratio", 0.5f);
    PlayerPrefs::SetInt("count", 4);
    PlayerPrefs::SetString("name", "abc");
    // Written past PlayerPrefs because SetInt can't hold it. GetInt returns the low 32 bits: 2^33
    // + 5 reads as 5.
    uikit::UserDefaults::Standard().SetInteger("wide", (int64_t(1) << 33) + 5);
    const struct
    {
        const char* key;
        int32_t intDefault, intRead;
        float floatDefault, floatRead;
        const char* stringRead;  // with the default "def"
    } cases[] = {
        {"ratio", 3, 3, 1.0f, 0.5f, "def"},
        {"count", 9, 4, 2.5f, 2.5f, "def"},
        {"name", 9, 9, 1.5f, 1.5f, "abc"},
        {"missing", 1, 1, 0.25f, 0.25f, "def"},
        {"wide", 0, 5, 0.0f, 0.0f, "def"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, c.intDefault), c.intRead) << c.key;
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(c.key, c.floatDefault), c.floatRead) << c.key;
        EXPECT_EQ(PlayerPrefs::GetString(c.key, "def"), c.stringRead) << c.key;
    }
    PlayerPrefs::DeleteKey("_best");
    EXPECT_FALSE(PlayerPrefs::HasKey("@best"));
}

TEST_F(PrefsTest, ValuesSurviveASyncAndANewStoreAndDeleteAllWipesThemWithItsCallbacks)
{
    PlayerPrefs::SetInt("level", 3);
    PlayerPrefs::SetString("player", "Ada");
    ASSERT_TRUE(PlayerPrefs::Sync());
    Configure();  // a second run of the player
    EXPECT_EQ(PlayerPrefs::GetInt("level", 0), 3);
    EXPECT_EQ(PlayerPrefs::GetString("player", ""), "Ada");

    // Static because the callback below has no captures and can reach the list only this way. It
    // outlives the test, hence the clear for a repeated run.
    static std::vector<std::string> calls;
    calls.clear();
    auto record = [](int32_t phase) {
        // Phase 0 runs before the wipe, while the key can still be read, and phase 1 after it.
        // Noting whether "level" exists proves that order.
        calls.push_back(std::to_string(phase) + (PlayerPrefs::HasKey("level") ? " with" : " without"));
    };
    PlayerPrefs::GetDeleteAllCallbacks().Register(record);
    PlayerPrefs::DeleteAll();
    // The callback list is global, so the callback must be taken out again or later wipes would
    // call it too.
    PlayerPrefs::GetDeleteAllCallbacks().Unregister(record);
    const std::vector<std::string> expected = {"0 with", "1 without"};
    EXPECT_EQ(calls, expected);
    // There is no Sync between DeleteAll and this new store, so the wipe must have reached the
    // directory by itself.
    Configure();
    EXPECT_FALSE(PlayerPrefs::HasKey("level"));
    EXPECT_FALSE(PlayerPrefs::HasKey("player"));
}

// --- Pause bookkeeping, displays, script messages --------------------------------------------

TEST(Pause, QueuedPauseAndResumeMessagesWaitForEachOther)
{
    const struct
    {
        const char* name;
        int32_t pauseState;
        bool pendingPause, pendingResume;
        bool queuePause;  // else queue a resume
        bool expectPause, expectResume;
    } cases[] = {
        {"pause while running", 0, false, false, true, true, false},
        {"pause while paused", 2, false, false, true, false, false},
        {"pause while a resume is pending", 0, false, true, true, false, true},
        {"resume while paused", 2, false, false, false, false, true},
        {"resume while running", 0, false, false, false, false, false},
        {"resume while a pause is pending", 2, true, false, false, true, false},
    };
    for (const auto& c : cases)
    {
        // All three values are global and are set for every case, so no case depends on the one
        // before.
        SetPlayerPauseState(c.pauseState);
        SetPendingPauseMessage(c.pendingPause);
        SetPendingResumeMessage(c.pendingResume);
        if (c.queuePause)
            IOSQueuePauseEvent();
        else
            IOSQueueResumeEvent();
        EXPECT_EQ(IsPauseMessagePending(), c.expectPause) << c.name;
        EXPECT_EQ(IsResumeMessagePending(), c.expectResume) << c.name;
    }
    SetPendingPauseMessage(false);
    SetPendingResumeMessage(false);
    SetPlayerPauseState(0);

    LogCapture log;
    std::thread other([] { IOSWarnIfNotMainThread(); });
    other.join();
    EXPECT_EQ(log.Console(), "Warning: Calling VexraPause functions should be done on the main thread!");
}

TEST(Displays, ANinthDisplayIsIgnoredAndAHoleIsFilledByTheNextNewOne)
{
    // Only the addresses matter, as opaque display handles; the integers are never read. Nine go
    // into the first list and the tenth is kept for the display that arrives later.
    int handles[10];
    std::vector<void*> list;
    for (int i = 0; i < 9; ++i)
        list.push_back(&handles[i]);
    IOSResetDisplayList();
    IOSUpdateDisplayList(list.data(), 9);
    EXPECT_EQ(IOSGetDisplayCount(), 8);
    EXPECT_EQ(IOSActivateDisplay(8), nullptr);
    EXPECT_EQ(IOSActivateDisplay(-1), nullptr);
    // Display 2 disappears: its record stays as a hole, which the next new display takes.
    list.erase(list.begin() + 2);
    // Drops the ninth handle, which never got a record. If it stayed in the list it would count as
    // new and take the hole itself. Handles 0, 1 and 3 to 7 remain.
    list.pop_back();
    IOSUpdateDisplayList(list.data(), static_cast<int32_t>(list.size()));
    // The count includes the hole, so the indices of the other displays don't shift. Activating
    // the hole gives null.
    EXPECT_EQ(IOSGetDisplayCount(), 8);
    EXPECT_EQ(IOSActivateDisplay(2), nullptr);
    list.push_back(&handles[9]);
    IOSUpdateDisplayList(list.data(), static_cast<int32_t>(list.size()));
    ASSERT_NE(IOSActivateDisplay(2), nullptr);
    EXPECT_EQ(IOSActivateDisplay(2)->nativeDisplay, &handles[9]);
    IOSResetDisplayList();
    EXPECT_EQ(IOSGetDisplayCount(), 0);
    IOSSendDisplayListEvents();  // the changed-list flag is cleared
}

// Messages may be queued from any thread, but they are delivered here by one call after all the
// senders have been joined. "Once" in the name is meant per message: 100 messages to a missing
// object give 100 equal lines.
TEST(ScriptMessages, MessagesFromManyThreadsAreDeliveredAndAMissingObjectIsReportedOnce)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 25; ++i)
                QueueScriptMessage("NoSuchObject", "OnMessage", "payload");
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(GetQueuedScriptMessageCount(), 100u);
    LogCapture log;
    DeliverScriptMessages();
    EXPECT_EQ(GetQueuedScriptMessageCount(), 0u);
    std::string expected;
    for (int i = 0; i < 100; ++i)
        expected += "SendMessage: object NoSuchObject not found!\n";
    EXPECT_EQ(log.Console(), expected);
    DeliverScriptMessages();
    EXPECT_EQ(log.Console(), expected);  // delivered messages never come again
}

// --- Uncaught exceptions ---------------------------------------------------------------------

TEST(UncaughtExceptions, AreLoggedOnceAndThenReachTheHandlerInstalledBefore)
{
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Neither lambda below can capture, as std::set_terminate takes a plain function pointer,
        // so they reach the pipe through a static.
        static int out;
        out = pipeFds[1];
        // Has to be set before the shell's handler is installed: that one passes control on to the
        // handler it finds in place.
        std::set_terminate([] {
            const char marker[] = "previous handler\n";
            [[maybe_unused]] const ssize_t wrote = write(out, marker, sizeof(marker) - 1);
            // _exit skips the exit handlers and does not flush the stdio buffers the child copied
            // from the parent, which would print test output twice. Status 3 tells the parent that
            // this handler was reached.
            _exit(3);
        });
        SetUncaughtExceptionWriter([](const char* text) {
            [[maybe_unused]] const ssize_t wrote = write(out, text, std::strlen(text));
            [[maybe_unused]] const ssize_t nl = write(out, "\n", 1);
        });
        IOSInstallUncaughtExceptionHandler();
        // An exception that leaves a thread's function calls std::terminate. Thrown in the test
        // body itself, it could be caught by the test framework before it got that far.
        std::thread([] { throw std::runtime_error("boom"); }).join();
        // Reached only if the exception did not end the process; status 0 then fails the parent's
        // check for 3.
        _exit(0);
    }
    // The parent must close its own writing end, or the read loop would never see the end of the
    // data, even after the child is gone.
    close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipeFds[0], buffer, sizeof(buffer))) > 0)
        text.append(buffer, static_cast<size_t>(got));
    close(pipeFds[0]);
    int status = 0;
    // Waiting comes after the pipe has been read to its end, so the child can't hang on a full
    // pipe while the parent waits for it.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    // rfind with position 0 looks only at the start of the text, so this checks the prefix.
    EXPECT_EQ(text.rfind("Uncaught exception: std::runtime_error: boom\n", 0), 0u) << text;
    const size_t stackEnd = text.find('\n', std::string("Uncaught exception: std::runtime_error: boom\n").size());
    ASSERT_NE(stackEnd, std::string::npos);  // the stack is one line
    // Nothing but the marker may follow the stack line, which also shows that the exception was
    // logged just once.
    EXPECT_EQ(text.substr(stackEnd + 1), "previous handler\n");
}

// The parts are compared as numbers, so 8.10 is newer than 8.2, and a missing part counts as zero,
// so 9.1 equals 9.1.0. Only the sign of the result is checked, not its size.
TEST(ShellFlags, VersionsCompareNumerically)
{
    const struct
    {
        const char* a;
        const char* b;
        int32_t sign;
    } cases[] = {{"10.0", "9.1", 1}, {"9.1", "9.1.0", 0}, {"8.10", "8.2", 1}, {"7", "7.0.1", -1}, {"", "0", 0}};
    for (const auto& c : cases)
    {
        const int32_t result = CompareVersions(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " " << c.b;
    }
    SetSystemVersionFlags("9.0");
    EXPECT_TRUE(GetShellFlags().systemVersion90);
    EXPECT_FALSE(GetShellFlags().systemVersion91);
    // The flags are global; this puts back the version that the touch fixture also uses.
    SetSystemVersionFlags("10.0");
}
}  // namespace

// --- Scripted touches through the application loop -------------------------------------------

namespace ScriptedTouches
{
// The delegate is created by the application from a class name, so the test can't pass it
// anything. These globals carry the number of frames in and the tables out.
std::vector<std::string> g_Frames;
int g_FramesLeft = 0;

// A delegate with the game view and a manual display link whose frames run the input step and
// write down the readable table (and the accelerometer samples the frame got).
struct Delegate final : uikit::ApplicationDelegate
{
    // Members are destroyed in reverse order, so the display link goes first, then the view and
    // the window.
    std::unique_ptr<uikit::Window> window;
    std::unique_ptr<VexraView> view;
    std::unique_ptr<uikit::DisplayLink> link;

    bool DidFinishLaunching() override
    {
        uikit::PlatformApplication& app = uikit::PlatformApplication::Get();
        window = std::make_unique<uikit::Window>(app.GetMainScreen().GetBounds());
        view = std::make_unique<VexraView>(app.GetMainScreen().GetBounds());
        window->AddSubview(view.get());
        app.SetKeyWindow(window.get());
        SetTouchGameView(view.get());
        link = std::make_unique<uikit::DisplayLink>(&Frame, this, app.GetDisplayLinkMode(), app.GetClock());
        app.AddDisplayLink(link.get());
        return true;
    }
    void DidReceiveAcceleration(float x, float y, float z, double timestamp) override { IOSQueueAcceleration(x, y, z, timestamp); }

    static void Frame(void*)
    {
        static const char* const kPhases[] = {"began", "moved", "stationary", "ended", "cancelled"};
        std::string table;
        // Must be read before UpdateTouchesForFrame, which empties the sample list for the next
        // frame.
        const std::vector<AccelerationEvent> samples = GetAccelerationEvents();
        if (!samples.empty())
            table = "accel " + std::to_string(samples.size()) + " ";
        UpdateTouchesForFrame();
        int32_t shown = 0;
        // Lists three touches at most and sums up the rest below: with 128 fingers down the line
        // ends in "+125".
        for (int32_t i = 0; i < GetTouchCount() && shown < 3; ++i, ++shown)
        {
            TouchRecord record{};
            GetTouch(i, record);
            table += std::to_string(record.fingerId) + ":" + kPhases[record.phase] + " ";
        }
        if (GetTouchCount() > 3)
            table += "+" + std::to_string(GetTouchCount() - 3);
        g_Frames.push_back(table);
        // Stops the application after the planned number of frames. The table is stored first, so
        // the last frame counts as well.
        if (--g_FramesLeft == 0)
            uikit::PlatformApplication::Get().Stop();
    }
};

uikit::ApplicationDelegate* Make() { return new Delegate(); }
}  // namespace ScriptedTouches

// Feeds the same situations as the direct tests as scenario text, so that they pass through the
// application loop and the view. The number that starts a scenario line is the tick at which it
// happens.
TEST(ScriptedTouches, ScenarioTouchesReachTheReadableTableThroughTheGameView)
{
    std::string manyFingers;
    for (int finger = 0; finger < 129; ++finger)
        manyFingers += "1 touch began finger=" + std::to_string(finger) + " x=" + std::to_string(finger * 2) + " y=5\n";
    // Finger 0 ends at tick 2 and finger 500 begins at tick 3, when slot 0 is free again and shows
    // "0:began" for the new finger.
    manyFingers += "2 touch ended finger=0 x=0 y=5\n3 touch began finger=500 x=1 y=1\n";
    std::string burst;
    for (int i = 0; i < 130; ++i)
        burst += "1 accel x=" + std::to_string(i) + " y=0 z=-1\n";
    const struct
    {
        const char* name;
        std::string scenario;
        std::vector<std::string> frames;  // from tick 1
    } cases[] = {
        {"began and ended in one frame", "1 touch began finger=1 x=100 y=200\n1 touch ended finger=1 x=100 y=200\n",
         {"0:began ", "0:ended ", ""}},
        {"moved, then stationary", "1 touch began finger=1 x=100 y=200\n2 touch moved finger=1 x=120 y=200\n",
         {"0:began ", "0:moved ", "0:stationary "}},
        {"129 fingers", manyFingers, {"0:began 1:began 2:began +125", "0:ended 1:stationary 2:stationary +125",
                                      "0:began 1:stationary 2:stationary +125"}},
        {"accelerometer burst", burst, {"accel 120 ", "", ""}},
    };
    uikit::RegisterDelegateClass("ScriptedTouches", &ScriptedTouches::Make);
    SetScreenManager(&GetScreenManagerIPhone());
    IOSUpdateSurfaceSize(750, 1334, 1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetTouchTracking();
        ScriptedTouches::g_Frames.clear();
        // One frame more than expected, for tick 0, which runs before any scenario line. It is cut
        // off again below, so three expected tables need four frames.
        ScriptedTouches::g_FramesLeft = 1 + static_cast<int>(c.frames.size());
        uikit::ApplicationOptions options;
        options.mode = uikit::DisplayLinkMode::Manual;
        std::string error;
        ASSERT_TRUE(options.scenario.Parse(c.scenario, error)) << error;
        LogCapture log;
        ASSERT_EQ(uikit::PlatformApplication::Run(std::move(options), "ScriptedTouches"), 0);
        const std::vector<std::string> frames(ScriptedTouches::g_Frames.begin() + 1, ScriptedTouches::g_Frames.end());
        EXPECT_EQ(frames, c.frames);
        // The error must appear in the case with 129 fingers and in no other.
        EXPECT_EQ(log.Contains("Out of free touches!"), c.scenario == manyFingers);
    }
    // The view belonged to the delegate and not to this test, so the global pointer to it is
    // cleared.
    SetTouchGameView(nullptr);
    ResetTouchTracking();
    SetScreenManager(nullptr);
}

TEST(NotificationCallbacks, EachPostsItsNameAndQueuesWhatArrivedForTheScripts)
{
    static std::vector<std::string> s_Posted;
    // Starts at a value that the handler isn't expected to pass, so a handler that was never
    // called can be told apart.
    static int32_t s_FetchResult = -1;
    s_Posted.clear();
    std::vector<uint64_t> tokens;
    for (const char* name : {"kVexraDidReceiveLocalNotification", "kVexraDidReceiveRemoteNotification",
                             "kVexraDidRegisterForRemoteNotificationsWithDeviceToken",
                             "kVexraDidFailToRegisterForRemoteNotificationsWithError"})
        tokens.push_back(uikit::NotificationCenter::Default().AddObserver(
            name, [](const char* posted, const char*, void*) { s_Posted.emplace_back(posted); }, nullptr));
    ClearLocalNotifications();
    ClearRemoteNotifications();
    {
        // The controller and the local notification end with this block, before the checks. What
        // they queued must therefore stand on its own.
        VexraAppController controller;
        uikit::LocalNotification local;
        local.alertBody = "hi";
        controller.DidReceiveLocalNotification(local);
        using uikit::PropertyValue;
        controller.DidReceiveRemoteNotification(
            PropertyValue::Dictionary({{"aps", PropertyValue::Dictionary({{"alert", PropertyValue::String("remote")}})}}),
            [](int32_t result) { s_FetchResult = result; });
        controller.DidRegisterForRemoteNotifications("token");
        controller.DidFailToRegisterForRemoteNotifications("");
    }
    for (uint64_t token : tokens)
        uikit::NotificationCenter::Default().RemoveObserver(token);
    const std::vector<std::string> expected = {
        "kVexraDidReceiveLocalNotification", "kVexraDidReceiveRemoteNotification",
        "kVexraDidRegisterForRemoteNotificationsWithDeviceToken", "kVexraDidFailToRegisterForRemoteNotificationsWithError"};
    EXPECT_EQ(s_Posted, expected);
    ASSERT_EQ(GetLocalNotificationCount(), 1);
    LocalNotificationHandle* received = GetLocalNotification(0);
    EXPECT_EQ(received->Get()->alertBody, "hi");
    // The handle was given out to the test, which has to release it before the list is cleared.
    DestroyLocalNotificationHandle(received);
    ASSERT_EQ(GetRemoteNotifications().size(), 1u);
    EXPECT_EQ(GetRemoteNotifications()[0].alertBody, "remote");
    // The background fetch is told there was no new data.
    EXPECT_EQ(s_FetchResult, 1);
    EXPECT_EQ(GetDeviceToken(), "token");
    EXPECT_EQ(GetRegistrationError(), "unknown error");
    ClearLocalNotifications();
    ClearRemoteNotifications();
    ClearRegistrationState();
}

TEST(NotificationCallbacks, OpeningAURLPostsWhatTheRequestCarries)
{
    using uikit::PropertyValue;
    static std::vector<std::string> s_Seen;
    s_Seen.clear();
    const uint64_t token = uikit::NotificationCenter::Default().AddObserver(
        "kVexraOnOpenURL",
        [](const char*, const char* payload, void*) {
            // The payload is the URL. The user info is read inside the callback because it belongs
            // to the notification being posted at that moment.
            std::string line = payload;
            for (const auto& [key, value] : uikit::NotificationCenter::Default().CurrentUserInfo()->GetDictionary())
                line += " " + key + "=" + value.GetString();
            s_Seen.push_back(line);
        },
        nullptr);
    {
        VexraAppController controller;
        EXPECT_TRUE(controller.OpenURL("game://a", "com.example.mail", PropertyValue::String("note")));
        // Without a source application and an annotation their keys are left out altogether, so
        // the second line has just the URL.
        EXPECT_TRUE(controller.OpenURL("game://b", "", PropertyValue()));
    }
    uikit::NotificationCenter::Default().RemoveObserver(token);
    // The keys appear in alphabetical order and not in the order of the arguments; the expected
    // text depends on how the dictionary iterates.
    EXPECT_EQ(s_Seen, (std::vector<std::string>{"game://a annotation=note sourceApplication=com.example.mail url=game://a",
                                                "game://b url=game://b"}));
}
