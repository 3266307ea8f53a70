// The kit on its own: scripted input, the display link's modes, the application loop's turns and
// lifecycle, views, notifications, the bundle and user defaults with their file.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Kits/UIKit/Application.h"
#include "Kits/UIKit/Bundle.h"
#include "Kits/UIKit/Diagnostics.h"
#include "Kits/UIKit/DisplayLink.h"
#include "Kits/UIKit/NotificationCenter.h"
#include "Kits/UIKit/PropertyList.h"
#include "Kits/UIKit/Scenario.h"
#include "Kits/UIKit/UserDefaults.h"
#include "Kits/UIKit/View.h"
#include "Kits/UIKit/WebView.h"

namespace uikit
{
namespace
{
// Makes a fresh folder under /tmp and returns its path, or an empty string when mkdtemp fails. A
// test that gets a folder has to hand it to RemoveFolder at its end.
std::string MakeTempFolder()
{
    // mkdtemp writes the chosen name over the six X characters, so the pattern has to be a
    // writable array and not a pointer to a literal. The returned string is a copy, made before
    // the array goes out of scope.
    char pattern[] = "/tmp/uikit-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made != nullptr ? made : "";
}

void RemoveFolder(const std::string& folder)
{
    // An empty path is what a failed MakeTempFolder leaves behind, so nothing is run for it. The
    // path is put between single quotes for the shell and must not contain one itself; the names
    // made above do not.
    if (!folder.empty())
        std::system(("rm -rf '" + folder + "'").c_str());
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes it. The next line of a test can therefore open the file and see all the bytes. An
    // existing file is truncated first.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Returns the whole file byte for byte. A file that cannot be opened reads as an empty string, the
// same as an empty file, so a test that cares about the difference has to check for the file
// separately.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The diagnostic handler is a plain function that gets only the text, with no user pointer, so the
// captured lines have to live in a global.
std::vector<std::string> g_Diagnostics;
void CaptureDiagnostic(const char* text) { g_Diagnostics.push_back(text); }

// Routes diagnostics into g_Diagnostics for the length of a scope. It starts from an empty list
// and puts the null handler back at the end. Captures do not nest: an inner one would clear the
// lines of the outer one and, on leaving, switch capturing off for both.
struct DiagnosticCapture
{
    DiagnosticCapture()
    {
        g_Diagnostics.clear();
        SetDiagnosticHandler(&CaptureDiagnostic);
    }
    ~DiagnosticCapture() { SetDiagnosticHandler(nullptr); }
};

// --- Scenario ------------------------------------------------------------------------------------

TEST(Scenario, ReadsEveryEventKindWithItsFields)
{
    Scenario scenario;
    std::string error;
    // The sixteen lines of this script give fourteen events, because the comment line gives none
    // and the two-field lines still count as one each. The quoted values show that spaces inside
    // quotes do not end a field.
    ASSERT_TRUE(scenario.Parse("# a comment\n"
                               "3 touch began finger=2 x=10.5 y=20 taps=2 force=0.5 maxforce=6 radius=4 variance=1 time=0.25 type=stylus\n"
                               "3 accel x=0.1 y=-0.2 z=-0.9 time=0.3\n"
                               "5 rotate orientation=3   # trailing comment\n"
                               "6 screen-connect size=1920x1080@1\n"
                               "7 keyboard text=\"two words\"\n"
                               "8 notification name=kSomething\n"
                               "9 resign\n10 active\n11 memory-warning\n12 quit\n"
                               "13 remote-notification payload=\"<plist><dict><key>aps</key><dict><key>alert</key>"
                               "<string>two words</string></dict><key>id</key><integer>7</integer></dict></plist>\"\n"
                               "14 open-url url=game://open?x=1 source=com.example.other annotation=\"from a mail\"\n"
                               "15 open-url url=game://bare\n"
                               "16 capture home-after_2\n",
                               error))
        << error;
    // Tick 100 lies past the last scripted tick, 16, so this one call drains the scenario; the
    // Empty check at the end of the test relies on that.
    std::vector<ScenarioEvent> events = scenario.TakeEventsUpTo(100);
    ASSERT_EQ(events.size(), 14u);
    const ScenarioEvent& touch = events[0];
    EXPECT_EQ(touch.tick, 3u);
    EXPECT_EQ(touch.phase, TouchPhase::Began);
    EXPECT_EQ(touch.finger, 2);
    EXPECT_FLOAT_EQ(touch.x, 10.5f);
    EXPECT_EQ(touch.taps, 2);
    EXPECT_FLOAT_EQ(touch.force, 0.5f);
    EXPECT_FLOAT_EQ(touch.maximumForce, 6.0f);
    EXPECT_FLOAT_EQ(touch.radius, 4.0f);
    EXPECT_DOUBLE_EQ(touch.time, 0.25);
    EXPECT_EQ(touch.touchType, TouchType::Stylus);
    EXPECT_EQ(events[1].kind, ScenarioEventKind::Acceleration);
    EXPECT_FLOAT_EQ(events[1].z, -0.9f);
    EXPECT_EQ(events[2].orientation, 3);
    EXPECT_EQ(events[3].width, 1920);
    EXPECT_EQ(events[4].text, "two words");
    EXPECT_EQ(events[5].text, "kSomething");
    EXPECT_EQ(events[9].kind, ScenarioEventKind::Quit);
    EXPECT_EQ(events[10].kind, ScenarioEventKind::RemoteNotification);
    EXPECT_EQ(events[10].payload,
              PropertyValue::Dictionary({{"aps", PropertyValue::Dictionary({{"alert", PropertyValue::String("two words")}})},
                                         {"id", PropertyValue::Integer(7)}}));
    EXPECT_EQ(events[11].kind, ScenarioEventKind::OpenURL);
    EXPECT_EQ(events[11].text, "game://open?x=1");
    EXPECT_EQ(events[11].source, "com.example.other");
    // The annotation of an open-url line travels in the same payload member that carries the
    // dictionary of a remote notification, here as a plain string value. The bare line that
    // follows leaves it without a value and the source empty.
    EXPECT_EQ(events[11].payload, PropertyValue::String("from a mail"));
    EXPECT_EQ(events[12].source, "");
    EXPECT_TRUE(events[12].payload.IsNone());
    EXPECT_EQ(events[13].kind, ScenarioEventKind::Capture);
    EXPECT_EQ(events[13].text, "home-after_2");
    EXPECT_TRUE(scenario.Empty());
}

TEST(Scenario, RefusesBadLinesWithTheLineNumberAndTakesNothing)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"1 touch began finger=1 x=1 y=1\nx resign\n", "line 2: bad tick 'x'"},
        {"1 jump\n", "line 1: unknown event 'jump'"},
        {"1 touch x=1\n", "line 1: touch needs a phase"},
        {"1 touch began x=abc\n", "line 1: bad value 'abc' for x"},
        {"1 touch began x=1e999\n", "line 1: bad value '1e999' for x"},
        {"1 rotate orientation=9\n", "line 1: bad value '9' for orientation"},
        {"1 touch began colour=red\n", "line 1: unknown field 'colour'"},
        {"1 keyboard text=\"open\n", "line 1: unclosed quote"},
        {"1 screen-connect\n", "line 1: screen-connect needs size"},
        {"1 screen-connect size=10x0@1\n", "line 1: bad value '10x0@1' for size"},
        {"-1 resign\n", "line 1: bad tick '-1'"},
        {"1 accel time=-2\n", "line 1: bad value '-2' for time"},
        {"1 remote-notification\n", "line 1: remote-notification needs payload"},
        {"1 remote-notification payload=\"<plist><dict><key>a</key></plist>\"\n", "line 1: bad value"},
        {"1 remote-notification payload=\"<plist><string>x</string></plist>\"\n", "line 1: bad value"},
        {"1 open-url source=x\n", "line 1: open-url needs url"},
        {"1 keyboard-frame x=0 y=0\n", "line 1: keyboard-frame needs width=<points> height=<points>"},
        {"1 keyboard-frame width=-1 height=5\n", "line 1: bad value '-1' for width"},
        {"1 location latitude=91\n", "line 1: bad value '91' for latitude"},
        {"1 location longitude=-181\n", "line 1: bad value '-181' for longitude"},
        {"1 heading magnetic=360\n", "line 1: bad value '360' for magnetic"},
        {"1 location altitude=high\n", "line 1: bad value 'high' for altitude"},
        {"1 key code=27\n", "line 1: key needs a phase (down, up)"},
        {"1 key pressed code=27\n", "line 1: key needs a phase (down, up)"},
        {"1 key down\n", "line 1: key needs code=<0..569>"},
        {"1 key down code=570\n", "line 1: bad value '570' for code"},
        {"1 key up code=-1\n", "line 1: bad value '-1' for code"},
        {"1 key down code=esc\n", "line 1: bad value 'esc' for code"},
        // A capture point names a file in the capture folder: one name, no path, no extension.
        {"1 capture\n", "line 1: capture needs one name"},
        {"1 capture ../up\n", "line 1: capture needs one name"},
        {"1 capture a.png\n", "line 1: capture needs one name"},
        {"1 capture a b\n", "line 1: capture needs one name"},
    };
    for (const auto& c : cases)
    {
        Scenario scenario;
        std::string error;
        EXPECT_FALSE(scenario.Parse(c.text, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
        EXPECT_TRUE(scenario.Empty()) << c.text;
    }
}

TEST(Scenario, KeyLinesCarryTheirCodeAndPhase)
{
    Scenario scenario;
    std::string error;
    // Codes 0 and 569 are the two ends of the accepted range; the refusals above cover -1 and 570,
    // one step outside it. Tick 4 holds both the press and the release, so the order of the text
    // must survive within one tick.
    ASSERT_TRUE(scenario.Parse("4 key down code=27\n4 key up code=27\n5 key down code=0\n6 key up code=569 # last\n", error))
        << error;
    const std::vector<ScenarioEvent> events = scenario.TakeEventsUpTo(10);
    ASSERT_EQ(events.size(), 4u);
    const struct
    {
        uint64_t tick;
        int32_t code;
        bool down;
    } expected[] = {{4, 27, true}, {4, 27, false}, {5, 0, true}, {6, 569, false}};
    for (size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_EQ(events[i].kind, ScenarioEventKind::Key) << i;
        EXPECT_EQ(events[i].tick, expected[i].tick) << i;
        EXPECT_EQ(events[i].keyCode, expected[i].code) << i;
        EXPECT_EQ(events[i].keyDown, expected[i].down) << i;
    }
}

TEST(Scenario, KeepsTickOrderAndTextOrderWithinATick)
{
    Scenario scenario;
    std::string error;
    // The lines are deliberately out of tick order. Sorted by tick, with ties left in text order,
    // they become 2 began, 2 ended, 5 resign, 5 active.
    ASSERT_TRUE(scenario.Parse("5 resign\n2 touch began finger=1\n5 active\n2 touch ended finger=1\n", error));
    ScenarioEvent pushed;
    pushed.tick = 2;
    pushed.kind = ScenarioEventKind::MemoryWarning;
    // An event pushed after parsing goes behind those already waiting for its tick: the memory
    // warning comes out third at tick 2, after both touch lines, and still ahead of tick 5.
    scenario.Push(pushed);
    const std::vector<ScenarioEvent> early = scenario.TakeEventsUpTo(2);
    ASSERT_EQ(early.size(), 3u);
    EXPECT_EQ(early[0].phase, TouchPhase::Began);
    EXPECT_EQ(early[1].phase, TouchPhase::Ended);
    EXPECT_EQ(early[2].kind, ScenarioEventKind::MemoryWarning);
    // The events of tick 2 were removed when they were taken, and the next ones wait for tick 5,
    // so asking up to tick 4 gives nothing and loses nothing.
    EXPECT_TRUE(scenario.TakeEventsUpTo(4).empty());
    const std::vector<ScenarioEvent> late = scenario.TakeEventsUpTo(5);
    ASSERT_EQ(late.size(), 2u);
    EXPECT_EQ(late[0].kind, ScenarioEventKind::Resign);
    EXPECT_EQ(late[1].kind, ScenarioEventKind::Active);
}

TEST(Scenario, ScreenSizes)
{
    // The accepted form is width, x, height, @ and scale, with whole points and a scale that may
    // be a fraction. A missing scale, a scale in the wrong place, a zero in one of the numbers, an
    // oversized width and letters are all refused.
    const struct
    {
        const char* text;
        bool ok;
        int32_t width, height;
        float scale;
    } cases[] = {
        {"667x375@2", true, 667, 375, 2.0f}, {"1x1@0.5", true, 1, 1, 0.5f}, {"667x375", false, 0, 0, 0},
        {"667@2x375", false, 0, 0, 0},       {"0x375@2", false, 0, 0, 0},   {"667x375@0", false, 0, 0, 0},
        {"99999x1@1", false, 0, 0, 0},       {"axb@c", false, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        int32_t w = 0, h = 0;
        float s = 0;
        EXPECT_EQ(ParseScreenSize(c.text, w, h, s), c.ok) << c.text;
        // The outputs are compared only after a success; what a refused text leaves in them is not
        // part of what this test fixes.
        if (c.ok)
        {
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(h, c.height);
            EXPECT_FLOAT_EQ(s, c.scale);
        }
    }
    // The screen is given in points and reports pixels as points times scale: 667 * 2 = 1334 and
    // 375 * 2 = 750.
    Screen screen({667, 375}, 2);
    EXPECT_EQ(screen.GetPixelWidth(), 1334);
    EXPECT_EQ(screen.GetPixelHeight(), 750);
}

// --- Display link --------------------------------------------------------------------------------

void CountFrame(void* userData) { ++*static_cast<int*>(userData); }

TEST(DisplayLink, ManualClockFiresOnTheTickGridOfItsInterval)
{
    // The clock moves only through Advance, so the test has no real waiting. The link keeps
    // reading this object, which is why it is declared first and destroyed last.
    ManualClock clock;
    int frames = 0;
    DisplayLink link(&CountFrame, &frames, DisplayLinkMode::Manual, clock);
    link.SetFrameInterval(2);
    ASSERT_TRUE(link.IsDue());  // the first tick is due at once
    link.Fire();
    EXPECT_EQ(frames, 1);
    // With an interval of 2 the grid is 0, 2, 4 and so on in ticks. Firing at 0 makes tick 2 the
    // next due time, so the link is not due after one tick and is due after the second.
    EXPECT_EQ(link.NextDueNanoseconds(), 2 * kDisplayTickNanoseconds);
    clock.Advance(kDisplayTickNanoseconds);
    EXPECT_FALSE(link.IsDue());
    clock.Advance(kDisplayTickNanoseconds);
    EXPECT_TRUE(link.IsDue());
    link.SetPaused(true);
    link.Fire();  // reached, not called
    EXPECT_EQ(frames, 1);
    // A paused link still moves along its grid: the tick count goes to 2 while the callback count
    // stays at 1. Time spent paused therefore leaves no backlog of frames to make up.
    EXPECT_EQ(link.GetTickCount(), 2u);
    link.SetPaused(false);
    link.SetFrameInterval(0);  // below 1 counts as 1
    EXPECT_EQ(link.GetFrameInterval(), 1);
}

TEST(DisplayLink, RealTimeSkipsTicksAnOverlongFrameMissed)
{
    ManualClock clock;
    int frames = 0;
    DisplayLink link(&CountFrame, &frames, DisplayLinkMode::RealTime, clock);
    link.Fire();
    // The extra 10 nanoseconds put the clock just past tick 5, so the first grid point after now
    // is tick 6.
    clock.Advance(5 * kDisplayTickNanoseconds + 10);  // a long frame
    link.Fire();
    // The next tick is the first grid tick after now, not one of the missed ones.
    EXPECT_EQ(link.NextDueNanoseconds(), 6 * kDisplayTickNanoseconds);
    // Five ticks went by, but they cost one callback and not five: one frame from each Fire call.
    EXPECT_EQ(frames, 2);
}

// --- Application loop ----------------------------------------------------------------------------

struct Recorder : ApplicationDelegate, TouchResponder
{
    // A recorder is built by MakeRecorder without arguments, so a test cannot hand it anything
    // directly. The log and the two hooks are static for that reason, and they keep their values
    // from one run to the next until the fixture resets them.
    static inline std::vector<std::string>* log = nullptr;
    // Runs at the end of DidFinishLaunching, when the window is already key. Tests start their
    // display link here and make whatever calls must happen during the launch.
    static inline std::function<void(Recorder&)> onLaunch;
    // Runs inside the last frame, just before Stop, while the application can still be asked for
    // its state.
    static inline std::function<void()> onLastFrame;
    // The order of these members matters. They are destroyed from the last to the first, so the
    // link goes first, then the overlay, the view and the window. A subview is linked to its
    // parent by a raw pointer, and this order takes every child out before its parent dies.
    std::unique_ptr<Window> window;
    std::unique_ptr<View> view, overlay;
    std::unique_ptr<DisplayLink> link;
    int frames = 0;
    // The number of the frame that stops the run. Frame adds to the counter before it compares, so
    // the initial 0 never matches.
    int stopAfter = 0;

    // Builds the tree the touch tests rely on: a window and a view that fill the screen, with a 50
    // by 50 overlay in the top left corner. "launch" is logged before the hook runs, so whatever
    // the hook causes comes after it in the log.
    bool DidFinishLaunching() override
    {
        log->push_back("launch");
        Screen& screen = PlatformApplication::Get().GetMainScreen();
        window = std::make_unique<Window>(screen.GetBounds());
        view = std::make_unique<View>(screen.GetBounds());
        overlay = std::make_unique<View>(Rect{{0, 0}, {50, 50}});
        window->AddSubview(view.get());
        view->AddSubview(overlay.get());
        // Only the large view has a responder. A touch that lands on the overlay is still
        // recorded, because it is passed up to this view, while its `view` member keeps naming the
        // overlay.
        view->SetTouchResponder(this);
        window->MakeKeyAndVisible();
        PlatformApplication::Get().SetKeyWindow(window.get());
        if (onLaunch)
            onLaunch(*this);
        return true;
    }
    void DidBecomeActive() override { log->push_back("active"); }
    void WillResignActive() override { log->push_back("resign"); }
    void DidEnterBackground() override { log->push_back("background"); }
    void WillEnterForeground() override { log->push_back("foreground"); }
    void WillTerminate() override { log->push_back("terminate"); }
    void DidReceiveMemoryWarning() override { log->push_back("memory"); }
    void DidReceiveLocalNotification(const LocalNotification& n) override
    {
        log->push_back("local " + n.alertBody.value_or("?"));
    }
    void DidRegisterForRemoteNotifications(const std::string& token) override
    {
        // Logs the length of the token and not its bytes, so that expected logs need not know its
        // contents.
        log->push_back("token " + std::to_string(token.size()));
    }
    void DidReceiveAcceleration(float x, float, float, double) override
    {
        // Tenths cut to a whole number keep the log free of float formatting: an x of 0.5 is
        // logged as "accel 5".
        log->push_back("accel " + std::to_string(static_cast<int>(x * 10)));
    }

    // Writes one line for a touch callback from the first changed touch, which must exist. The
    // coordinates are cut to whole points, and "of N" counts all touches the callback was given.
    // For example "moved 110,200 prev 100 of 2" is a move from x 100 to x 110 while two fingers
    // are down.
    void Record(const char* phase, const std::vector<Touch*>& changed, const std::vector<Touch*>& all)
    {
        const Touch& t = *changed[0];
        log->push_back(std::string(phase) + " " + std::to_string(static_cast<int>(t.location.x)) + "," +
                       std::to_string(static_cast<int>(t.location.y)) + " prev " +
                       std::to_string(static_cast<int>(t.previousLocation.x)) + " of " + std::to_string(all.size()) +
                       (t.view == overlay.get() ? " overlay" : ""));
    }
    void TouchesBegan(const std::vector<Touch*>& c, const std::vector<Touch*>& a) override { Record("began", c, a); }
    void TouchesMoved(const std::vector<Touch*>& c, const std::vector<Touch*>& a) override { Record("moved", c, a); }
    void TouchesEnded(const std::vector<Touch*>& c, const std::vector<Touch*>& a) override { Record("ended", c, a); }
    void TouchesCancelled(const std::vector<Touch*>& c, const std::vector<Touch*>& a) override { Record("cancelled", c, a); }

    // The callback of the display link, static because the link takes a plain function and a user
    // pointer; StartLink passes the recorder as that pointer.
    static void Frame(void* self)
    {
        Recorder& r = *static_cast<Recorder*>(self);
        ++r.frames;
        log->push_back("frame " + std::to_string(r.frames));
        // Tested for equality, so the hook and Stop run once per recorder even if further frames
        // were to follow.
        if (r.frames == r.stopAfter)
        {
            if (onLastFrame)
                onLastFrame();
            // Stop ends the loop without the calls of a termination: the logs of runs limited this
            // way end in their last frame, with no resign, background or terminate after it.
            PlatformApplication::Get().Stop();
        }
    }
    // Starts the recorder's one link and lets it run for the given number of frames. Mode and
    // clock come from the application, so the link is paced the way the options of the run ask
    // for.
    void StartLink(int stop)
    {
        stopAfter = stop;
        PlatformApplication& app = PlatformApplication::Get();
        link = std::make_unique<DisplayLink>(&Frame, this, app.GetDisplayLinkMode(), app.GetClock());
        app.AddDisplayLink(link.get());
    }
};

// Run is given the delegate's name as a string and reaches this function through the registration
// in SetUp. It makes a new recorder, so frames and views start afresh for each run, unlike the
// static members.
ApplicationDelegate* MakeRecorder() { return new Recorder(); }

struct LoopTest : ::testing::Test
{
    std::vector<std::string> log;
    void SetUp() override
    {
        // Every test has its own fixture object and so its own log; the static pointer has to be
        // aimed at the new one before a run.
        Recorder::log = &log;
        Recorder::onLaunch = nullptr;
        RegisterDelegateClass("Recorder", &MakeRecorder);
    }
    // The hooks outlive the test that set them. Without this reset a later test that sets no hook
    // would run the one of an earlier test, with pointers to things that are gone.
    void TearDown() override
    {
        Recorder::onLaunch = nullptr;
        Recorder::onLastFrame = nullptr;
    }
};

TEST_F(LoopTest, ATaskPostedDuringATurnRunsInTheNextTurn)
{
    // Tasks are plain functions with a user pointer, so their lambdas cannot capture the log; they
    // reach it through this static pointer, which is set again whenever the test runs.
    static std::vector<std::string>* s_log;
    s_log = &log;
    Recorder::onLaunch = [](Recorder& r) {
        PlatformApplication::Get().PostToMainQueue(
            [](void*) {
                s_log->push_back("task 1");
                PlatformApplication::Get().PostToMainQueue([](void*) { s_log->push_back("task 2"); }, nullptr);
            },
            nullptr);
        // Two frames are enough to tell the turns apart. "task 1" runs before frame 1 and posts
        // "task 2", which waits for the next turn and lands between the frames. A queue emptied
        // until nothing is left would put both ahead of frame 1.
        r.StartLink(2);
    };
    ApplicationOptions options;
    options.mode = DisplayLinkMode::Manual;
    EXPECT_EQ(PlatformApplication::Run(std::move(options), "Recorder"), 0);
    const std::vector<std::string> expected = {"launch", "active", "task 1", "frame 1", "task 2", "frame 2"};
    EXPECT_EQ(log, expected);
}

// Ticks count from 0 and frames from 1, so an event of tick n is delivered after frame n and
// before frame n + 1. The touches of tick 1 thus stand between "frame 1" and "frame 2" in the
// expected log.
TEST_F(LoopTest, ScenarioEventsArriveBeforeTheirTickAndTouchesReachTheViewUnderThem)
{
    Recorder::onLaunch = [](Recorder& r) { r.StartLink(4); };
    ApplicationOptions options;
    options.mode = DisplayLinkMode::Fast;
    std::string error;
    // The point 100,200 lies outside the 50 by 50 overlay and 10,10 lies inside it, so the two
    // fingers land on different views. Finger 3 moves without ever having begun, which must give a
    // diagnostic and no callback.
    ASSERT_TRUE(options.scenario.Parse("1 touch began finger=1 x=100 y=200\n"
                                       "1 touch began finger=2 x=10 y=10\n"
                                       "2 touch moved finger=1 x=110 y=200\n"
                                       "2 accel x=0.5 y=0 z=0\n"
                                       "3 touch ended finger=1 x=110 y=200\n"
                                       "3 touch moved finger=3 x=1 y=1\n"
                                       "3 memory-warning\n",
                                       error));
    DiagnosticCapture capture;
    EXPECT_EQ(PlatformApplication::Run(std::move(options), "Recorder"), 0);
    // A touch that begins reports its own position as the previous one, and the two touches of one
    // tick arrive as two callbacks. A finger being lifted still counts among all touches, hence
    // "of 2" on the ended line.
    const std::vector<std::string> expected = {
        "launch",  "active", "frame 1", "began 100,200 prev 100 of 1", "began 10,10 prev 10 of 2 overlay",
        "frame 2", "moved 110,200 prev 100 of 2", "accel 5", "frame 3", "ended 110,200 prev 110 of 2",
        "memory",  "frame 4"};
    EXPECT_EQ(log, expected);
    ASSERT_EQ(g_Diagnostics.size(), 1u);
    EXPECT_EQ(g_Diagnostics[0], "scenario: finger 3 is not down");
}

// A scripted run settles before each frame of its link, ahead of the tick's events, and reports a
// settler whose deadline passed; a fast run without a scenario never calls the settlers.
TEST_F(LoopTest, ScriptedFramesSettleFirstAndAnExpiredSettleIsReported)
{
    static std::vector<std::string>* s_log;
    static int s_settles;
    s_log = &log;
    s_settles = 0;
    // Settlers are kept in a list outside the application and survive a run. Clearing it first
    // keeps the settlers of others out of the expected log.
    ClearScriptedFrameSettlers();
    AddScriptedFrameSettler("the test's work", [](uint64_t deadline) {
        // The deadline is read against the steady clock. The present is taken here, after the
        // deadline was set, so the deadline can be at most the full settle time ahead, and it must
        // not have passed yet.
        const uint64_t now = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                       std::chrono::steady_clock::now().time_since_epoch())
                                                       .count());
        EXPECT_GT(deadline, now);
        EXPECT_LE(deadline, now + uint64_t{kScriptedSettleMilliseconds} * 1'000'000);
        s_log->push_back("settle");
        // Returns false on the second call only, which stands for a settler that ran out of time.
        // The second call belongs to tick 1, since ticks count from 0, and that is the tick the
        // diagnostic names. The run goes on: "frame 2" follows as usual.
        return ++s_settles != 2;
    });
    Recorder::onLaunch = [](Recorder& r) { r.StartLink(3); };
    ApplicationOptions options;
    options.mode = DisplayLinkMode::Manual;
    std::string error;
    // An event at tick 2 shows the order within a tick: settle, then the event, then frame 3.
    ASSERT_TRUE(options.scenario.Parse("2 memory-warning\n", error));
    DiagnosticCapture capture;
    EXPECT_EQ(PlatformApplication::Run(std::move(options), "Recorder"), 0);
    const std::vector<std::string> expected = {"launch", "active", "settle", "frame 1", "settle", "frame 2",
                                               "settle", "memory", "frame 3"};
    EXPECT_EQ(log, expected);
    ASSERT_EQ(g_Diagnostics.size(), 1u);
    EXPECT_EQ(g_Diagnostics[0], "Scripted tick 1: the test's work did not settle within 30000 ms");

    // The second run reuses the same launch hook and the settler that is still registered. Its log
    // has no "settle" because there is no scenario and the mode is fast.
    log.clear();
    ApplicationOptions unscripted;
    unscripted.mode = DisplayLinkMode::Fast;
    EXPECT_EQ(PlatformApplication::Run(std::move(unscripted), "Recorder"), 0);
    const std::vector<std::string> unsettled = {"launch", "active", "frame 1", "frame 2", "frame 3"};
    EXPECT_EQ(log, unsettled);
    // The settler writes through a pointer to this test's log, so it must not stay registered once
    // the test is over.
    ClearScriptedFrameSettlers();
}

// Covers the ways to end or suspend a run from outside. Run must return 0 in each of them, and a
// step already taken is not repeated: after a scripted resign, the quit goes straight to
// background and terminate.
TEST_F(LoopTest, TerminationRunsResignBackgroundAndTerminateAndReturns)
{
    const struct
    {
        const char* name;
        const char* scenario;
        // Zero means that the scenario drives the case. Otherwise the launch hook raises this
        // signal, and SIGUSR1 is followed by SIGUSR2, which log as a resign and an active.
        int signal;
        std::vector<std::string> expected;
    } cases[] = {
        {"quit event", "2 quit\n", 0, {"launch", "active", "frame 1", "frame 2", "resign", "background", "terminate"}},
        {"resign then quit", "1 resign\n2 quit\n", 0, {"launch", "active", "frame 1", "resign", "frame 2", "background", "terminate"}},
        {"SIGTERM", "", SIGTERM, {"launch", "active", "resign", "background", "terminate"}},
        {"SIGUSR1 and SIGUSR2", "", SIGUSR1, {"launch", "active", "resign", "active", "frame 1", "frame 2", "frame 3"}},
    };
    for (const auto& c : cases)
    {
        log.clear();
        static int s_signal;
        s_signal = c.signal;
        Recorder::onLaunch = [](Recorder& r) {
            if (s_signal == 0)
            {
                // The limit of 100 frames is far beyond the quit at tick 2, so if the quit had no
                // effect the log would show it as many extra frames. The SIGTERM case starts no
                // link at all and depends on the signal to end the loop.
                r.StartLink(100);
                return;
            }
            // Raised before the loop waits: the signalfd reads them at the first turn.
            raise(s_signal);
            // Both signals are pending when the loop first reads them, so "resign" and "active"
            // come before "frame 1". The three frames then end the run, since these signals do
            // not.
            if (s_signal == SIGUSR1)
            {
                raise(SIGUSR2);
                r.StartLink(3);
            }
        };
        ApplicationOptions options;
        options.mode = DisplayLinkMode::Manual;
        std::string error;
        ASSERT_TRUE(options.scenario.Parse(c.scenario, error));
        // Must come before Run. The launch hook raises signals whose default action ends the
        // process; blocked, they stay pending until the loop reads them from its descriptor.
        BlockApplicationSignals();
        EXPECT_EQ(PlatformApplication::Run(std::move(options), "Recorder"), 0) << c.name;
        EXPECT_EQ(log, c.expected) << c.name;
    }
}

// A return to the foreground makes the application active again, as the system does, whether or not
// the scenario says `active` too: a scenario that leaves it out must not leave the player resigned
// (its frames are not drawn then, so a frame limit is never reached and the manual loop spins).
TEST_F(LoopTest, TheForegroundMakesTheApplicationActiveOnceWithOrWithoutAnActiveLine)
{
    // In every case the frame limit of 3 has to be reached after the return. The last case returns
    // to the foreground from a plain resign, without a background step, and gets the same two
    // calls. In the second the extra `active` line finds the application already active and adds
    // nothing.
    const struct
    {
        const char* name;
        const char* scenario;
        std::vector<std::string> expected;
    } cases[] = {
        {"background, foreground", "1 background\n2 foreground\n",
         {"launch", "active", "frame 1", "resign", "background", "frame 2", "foreground", "active", "frame 3"}},
        {"background, foreground, active", "1 background\n2 foreground\n2 active\n",
         {"launch", "active", "frame 1", "resign", "background", "frame 2", "foreground", "active", "frame 3"}},
        {"resign, foreground", "1 resign\n2 foreground\n",
         {"launch", "active", "frame 1", "resign", "frame 2", "foreground", "active", "frame 3"}},
    };
    for (const auto& c : cases)
    {
        log.clear();
        Recorder::onLaunch = [](Recorder& r) { r.StartLink(3); };
        ApplicationOptions options;
        // The manual clock keeps the link firing while the application is in the background, which
        // is why "frame 2" appears between "background" and "foreground".
        options.mode = DisplayLinkMode::Manual;
        std::string error;
        ASSERT_TRUE(options.scenario.Parse(c.scenario, error)) << error;
        EXPECT_EQ(PlatformApplication::Run(std::move(options), "Recorder"), 0) << c.name;
        EXPECT_EQ(log, c.expected) << c.name;
    }
}

TEST_F(LoopTest, RealTimeModePacesFramesAtTheFrameInterval)
{
    Recorder::onLaunch = [](Recorder& r) {
        r.StartLink(4);
        r.link->SetFrameInterval(3);  // 20 frames a second
    };
    // The time is measured around the whole run with the real clock, and the default options are
    // used as they are, because their mode is the real-time one.
    const uint64_t start = SystemClock().NowNanoseconds();
    EXPECT_EQ(PlatformApplication::Run(ApplicationOptions(), "Recorder"), 0);
    const uint64_t elapsed = SystemClock().NowNanoseconds() - start;
    // Three waits of three ticks between the four frames.
    EXPECT_GE(elapsed, 9 * kDisplayTickNanoseconds - 1'000'000);
}

TEST_F(LoopTest, LocalNotificationsFireInDateOrderWhenTheClockPassesTheirDate)
{
    Recorder::onLaunch = [](Recorder& r) {
        PlatformApplication& app = PlatformApplication::Get();
        // The application's date begins at the startDate of the options, here 1000, and moves with
        // the manual clock. That makes the fire dates below exact offsets from the launch.
        EXPECT_DOUBLE_EQ(app.CurrentDate(), 1000.0);
        // Builds a notification from a body, an offset in seconds from the launch date and an
        // optional repeat unit. Without the unit it fires once.
        const auto note = [](const char* body, double date, int32_t repeat = 0) {
            LocalNotification n;
            n.alertBody = body;
            n.fireDate = 1000.0 + date;
            n.repeatInterval = repeat;
            return n;
        };
        // Scheduled out of date order; "gone" is cancelled (an equal copy finds it).
        app.ScheduleLocalNotification(note("late", 0.09));
        // Due at 0.02 s, well inside the run. If the cancellation below missed it, "local gone"
        // would show up in the log before frame 3.
        app.ScheduleLocalNotification(note("gone", 0.02));
        app.ScheduleLocalNotification(note("early", 0.04));
        // A date five seconds before the launch is not dropped: it is delivered once, before the
        // first frame.
        app.ScheduleLocalNotification(note("past", -5));
        app.ScheduleLocalNotification(note("hourly", 0.05, kCalendarUnitHour));
        app.CancelLocalNotification(note("gone", 0.02));
        // The fire date of 500 s ahead is ignored and the notification is delivered in this run.
        // It is not delivered inside the call, though: the hook runs during the launch, and the
        // log has "local now" after "active".
        app.PresentLocalNotificationNow(note("now", 500));
        app.RegisterForRemoteNotifications();
        r.StartLink(7);
    };
    ApplicationOptions options;
    options.mode = DisplayLinkMode::Manual;
    options.startDate = 1000.0;
    // The list is copied in the last frame, while the application is still running, and looked at
    // after Run has returned.
    static std::vector<LocalNotification> s_left;
    Recorder::onLastFrame = [] { s_left = PlatformApplication::Get().GetScheduledLocalNotifications(); };
    ASSERT_EQ(PlatformApplication::Run(std::move(options), "Recorder"), 0);
    // Only the repeating one stays, an hour on.
    ASSERT_EQ(s_left.size(), 1u);
    EXPECT_EQ(s_left[0].alertBody, "hourly");
    // The next date is counted from the notification's own fire date, 1000.05, and not from the
    // moment it was delivered, so a repeat does not drift by the lateness of a frame.
    EXPECT_DOUBLE_EQ(s_left[0].fireDate, 1000.05 + 3600);
    // Frame n runs at (n - 1) / 60 s: the notifications of 0.04 s and 0.05 s come before frame 4
    // (0.05 s), that of 0.09 s before frame 7 (0.1 s); the one already past before the first.
    const std::vector<std::string> expected = {"launch",  "active",  "local now", "token 32",    "local past",
                                               "frame 1", "frame 2", "frame 3",   "local early", "local hourly",
                                               "frame 4", "frame 5", "frame 6",   "local late",  "frame 7"};
    EXPECT_EQ(log, expected);
}

TEST(LocalNotification, RepeatsMoveByOneCalendarUnit)
{
    // Turns a calendar date in UTC into seconds from the reference date. The tm fields count years
    // from 1900 and months from 0, hence the subtractions. timegm ignores the local time zone, so
    // the expected dates do not depend on the machine or on daylight saving.
    const auto date = [](int year, int month, int day, int hour) {
        tm parts{};
        parts.tm_year = year - 1900;
        parts.tm_mon = month - 1;
        parts.tm_mday = day;
        parts.tm_hour = hour;
        return static_cast<double>(timegm(&parts)) - kReferenceDateUnixSeconds;
    };
    // Units without a usable repeat, 0 and the era, give the date back unchanged. Month and year
    // steps follow the calendar and fall back to the last day when the target month is too short:
    // 31 January goes to 28 February, or to the 29th in a leap year. The time of day, with its
    // fraction of a second, is kept.
    const struct
    {
        const char* name;
        double from;
        int32_t unit;
        double to;
    } cases[] = {
        {"once", date(2021, 3, 4, 5), 0, date(2021, 3, 4, 5)},
        {"era cannot repeat", date(2021, 3, 4, 5), kCalendarUnitEra, date(2021, 3, 4, 5)},
        {"minute", date(2021, 3, 4, 5), kCalendarUnitMinute, date(2021, 3, 4, 5) + 60},
        {"day", date(2021, 3, 4, 5), kCalendarUnitDay, date(2021, 3, 5, 5)},
        {"week", date(2021, 12, 30, 5), kCalendarUnitWeek, date(2022, 1, 6, 5)},
        {"month keeps the time of day", date(2021, 3, 4, 5) + 0.25, kCalendarUnitMonth, date(2021, 4, 4, 5) + 0.25},
        {"month over the year's end", date(2021, 12, 15, 5), kCalendarUnitMonth, date(2022, 1, 15, 5)},
        {"the 31st into February", date(2021, 1, 31, 5), kCalendarUnitMonth, date(2021, 2, 28, 5)},
        {"the 31st into a leap February", date(2020, 1, 31, 5), kCalendarUnitMonth, date(2020, 2, 29, 5)},
        {"a leap day's year", date(2020, 2, 29, 5), kCalendarUnitYear, date(2021, 2, 28, 5)},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(NextRepeatDate(c.from, c.unit), c.to) << c.name;

    // A notification far behind skips what it missed at once, landing just past now.
    EXPECT_DOUBLE_EQ(NextRepeatDateAfter(-1e12, kCalendarUnitSecond, 100.5), 101);
    // The result must lie strictly after now: 0 + 3600 equals now, so one more hour is added and
    // 7200 comes out.
    EXPECT_DOUBLE_EQ(NextRepeatDateAfter(0, kCalendarUnitHour, 3600), 7200);
    // Starting from 15 January, the February date is still before 1 March, so the answer is two
    // months on, 15 March, with the hour kept.
    EXPECT_DOUBLE_EQ(NextRepeatDateAfter(date(2021, 1, 15, 5), kCalendarUnitMonth, date(2021, 3, 1, 0)),
                     date(2021, 3, 15, 5));
    // A unit of 0 gives the date back even though 5 is before now, so a caller cannot take the
    // result to be in the future without comparing it.
    EXPECT_DOUBLE_EQ(NextRepeatDateAfter(5, 0, 100), 5);
    // Ages behind by months is given up without stalling.
    EXPECT_DOUBLE_EQ(NextRepeatDateAfter(-1e13, kCalendarUnitMonth, 0), -1e13);
}

TEST_F(LoopTest, UnknownDelegateAndBadOptionsFail)
{
    DiagnosticCapture capture;
    // A delegate name that was never registered makes Run return 1, where a finished run returns
    // 0.
    EXPECT_EQ(PlatformApplication::Run(ApplicationOptions(), "NoSuchDelegate"), 1);
    const char* bad[][3] = {{"app", "-screen", "12x"}, {"app", "-display-mode", "slow"}, {"app", "-scenario", "/nonexistent/file"}};
    for (const auto& argv : bad)
    {
        ApplicationOptions options;
        std::string error;
        EXPECT_FALSE(ParseApplicationOptions(3, argv, options, error)) << argv[1];
        // The message has to start with the option at fault, so each case is checked against its
        // own option name at index 1. Index 0 is the program name, as in main.
        EXPECT_EQ(error.rfind(argv[1], 0), 0u) << error;
    }
    const char* good[] = {"app", "-screen", "667x375@2", "-display-mode", "manual"};
    ApplicationOptions options;
    std::string error;
    ASSERT_TRUE(ParseApplicationOptions(5, good, options, error)) << error;
    EXPECT_EQ(options.mode, DisplayLinkMode::Manual);
    EXPECT_FLOAT_EQ(options.screenPoints.width, 667.0f);
    EXPECT_FLOAT_EQ(options.screenScale, 2.0f);
}

// --- Views and notifications ---------------------------------------------------------------------

TEST(View, HitTestFindsTheFrontMostVisibleViewAndTreeEditsKeepParentsRight)
{
    Window window({{0, 0}, {100, 100}});
    View back({{10, 10}, {50, 50}});
    View front({{20, 20}, {50, 50}});
    // The views hold each other by raw pointers, and all of them live on the stack. The window is
    // declared first, so both children are destroyed, and leave it, before it goes.
    window.AddSubview(&back);
    window.AddSubview(&front);
    // The back view covers 10 to 60 and the front one 20 to 70 on both axes. Point 30,30 is in
    // both, and the view added last wins; 15,15 is in the back view alone.
    EXPECT_EQ(window.HitTest({30, 30}), &front);
    EXPECT_EQ(window.HitTest({15, 15}), &back);
    window.BringSubviewToFront(&back);
    EXPECT_EQ(window.HitTest({30, 30}), &back);
    back.SetHidden(true);
    // A hidden view is passed over even when it is the frontmost one. Where no child is hit the
    // window itself answers, and a point outside the window gives null.
    EXPECT_EQ(window.HitTest({30, 30}), &front);
    EXPECT_EQ(window.HitTest({5, 5}), &window);
    EXPECT_EQ(window.HitTest({150, 5}), nullptr);
    {
        View child({{5, 5}, {10, 10}});
        front.AddSubview(&child);
        // Origins add up along the parents: the child sits at 5 in a view that sits at 20, which
        // makes 25 in the root.
        EXPECT_FLOAT_EQ(child.OriginInRoot().x, 25.0f);
        Touch touch;
        touch.view = &child;
        touch.location = {1, 2};
        // The touch position is relative to the touch's own view. For the parent the child's
        // origin is added, 1 + 5 = 6. For the unrelated back view it goes through the root, 2 + 5
        // + 20 = 27, less that view's origin of 10, which leaves 17.
        EXPECT_FLOAT_EQ(touch.LocationInView(&front).x, 6.0f);
        EXPECT_FLOAT_EQ(touch.LocationInView(&back).y, 17.0f);
    }
    EXPECT_TRUE(front.GetSubviews().empty());  // a destroyed view leaves its parent
    // New bounds keep the centre; a turned view is hit where its frame lies.
    front.SetTransform(MakeRotation(1.5707963267948966));
    front.SetBoundsSize({30, 70});
    EXPECT_FLOAT_EQ(front.GetFrame().origin.x, 30.0f);
    EXPECT_FLOAT_EQ(front.GetFrame().origin.y, 10.0f);
    EXPECT_EQ(window.HitTest({35, 75}), &front);
}

TEST(NotificationCenter, PostsSynchronouslyInOrderAndSkipsObserversRemovedMeanwhile)
{
    NotificationCenter center;
    // Observers are plain functions here, so what they share with the test has to be static. The
    // list is cleared because a static keeps its contents if the test is repeated in the same
    // process.
    static std::vector<std::string> seen;
    static uint64_t second = 0;
    static NotificationCenter* s_center;
    seen.clear();
    s_center = &center;
    center.AddObserver("note", [](const char*, const char* payload, void*) {
        seen.push_back(std::string("first ") + payload);
        // Removes an observer of the very post that is being delivered. The id is read when the
        // lambda runs, so it may be assigned after this observer was added. The second post
        // removes the same id once more, which must do no harm.
        s_center->RemoveObserver(second);
    }, nullptr);
    second = center.AddObserver("note", [](const char*, const char*, void*) { seen.push_back("second"); }, nullptr);
    center.AddObserver("other", [](const char*, const char*, void*) { seen.push_back("other"); }, nullptr);
    // The result counts the observers actually called. Two are registered for the name, but the
    // first removes the second before its turn, so the count is 1; the observer of "other" plays
    // no part.
    EXPECT_EQ(center.Post("note", "p"), 1);
    EXPECT_EQ(center.Post("note"), 1);
    const std::vector<std::string> expected = {"first p", "first "};
    EXPECT_EQ(seen, expected);
}

TEST(NotificationCenter, ObserversReadTheUserInfoOfThePostTheyAreCalledFor)
{
    NotificationCenter center;
    static std::vector<std::string> seen;
    static NotificationCenter* s_center;
    seen.clear();
    s_center = &center;
    const auto describe = [](const char* name) {
        const PropertyValue* info = s_center->CurrentUserInfo();
        const PropertyValue* url = info != nullptr ? info->Find("url") : nullptr;
        seen.push_back(std::string(name) + " " + (url != nullptr ? url->GetString() : "none"));
    };
    // A lambda that captures nothing converts to a function pointer, and being static that pointer
    // can be used by the observers, which cannot capture either.
    static void (*s_describe)(const char*) = describe;
    center.AddObserver("outer", [](const char* name, const char*, void*) {
        s_describe(name);
        // Posts from inside an observer. The inner post has no user info, so its observer must see
        // none and not the dictionary of the outer post. The call after it checks that the outer
        // dictionary is back in place once the inner post has returned.
        s_center->Post("inner");
        s_describe(name);
    }, nullptr);
    center.AddObserver("inner", [](const char* name, const char*, void*) { s_describe(name); }, nullptr);
    const PropertyValue info = PropertyValue::Dictionary({{"url", PropertyValue::String("game://x")}});
    center.Post("outer", "", &info);
    // Outside a post there is no current user info. The pointer is only good for the length of the
    // delivery, so an observer that needs the values later has to copy them.
    EXPECT_EQ(center.CurrentUserInfo(), nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"outer game://x", "inner none", "outer game://x"}));
}

// --- Bundle and property lists -------------------------------------------------------------------

TEST(Bundle, ReadsInfoPlistAndReportsADamagedOne)
{
    const std::string folder = MakeTempFolder();
    // The three kinds show how the integer getter converts: an integer is read as it is, a true
    // boolean reads as 1, and a string gives the fallback.
    PropertyValue info = PropertyValue::Dictionary(
        {{"Vexra_LoadingActivityIndicatorStyle", PropertyValue::Integer(2)},
         {"CFBundleIdentifier", PropertyValue::String("com.example.game")},
         {"UIRequiresFullScreen", PropertyValue::Boolean(true)}});
    std::string bytes;
    ASSERT_TRUE(EncodePropertyList(info, bytes));
    WriteFile(folder + "/Info.plist", bytes);
    Bundle bundle(folder);
    EXPECT_TRUE(bundle.GetLoadError().empty());
    EXPECT_EQ(bundle.GetInfoInteger("Vexra_LoadingActivityIndicatorStyle", -1), 2);
    EXPECT_EQ(bundle.GetInfoInteger("UIRequiresFullScreen", -1), 1);
    EXPECT_EQ(bundle.GetInfoInteger("CFBundleIdentifier", -1), -1);
    EXPECT_EQ(bundle.GetInfoString("CFBundleIdentifier", ""), "com.example.game");
    EXPECT_EQ(bundle.GetInfoInteger("Missing", -1), -1);

    // A well-formed property list whose top level is an array gets an error of its own, different
    // from the one for bytes that are no property list at all.
    WriteFile(folder + "/Info.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer></array></plist>");
    EXPECT_EQ(Bundle(folder).GetLoadError(), "Info.plist: the top level is not a dictionary");
    WriteFile(folder + "/Info.plist", "garbage");
    EXPECT_EQ(Bundle(folder).GetLoadError(), "Info.plist: not a property list");
    // With a damaged file the getters still work and give their fallbacks, so the load error is
    // the one sign that something went wrong.
    EXPECT_EQ(Bundle(folder).GetInfoInteger("Vexra_LoadingActivityIndicatorStyle", -1), -1);
    // A folder without an Info.plist counts as an empty bundle and not as an error.
    EXPECT_TRUE(Bundle(folder + "/none").GetLoadError().empty());
    RemoveFolder(folder);
}

TEST(PropertyList, EveryKindSurvivesTheBinaryFormAndDamageIsRefused)
{
    // The values are picked for the spots where an encoder slips: a negative number, one that
    // needs more than 32 bits, text outside ASCII, a date with a fraction, and containers inside
    // each other. The data value gives its length explicitly, since its first byte is zero and
    // would otherwise end the string.
    const PropertyValue value = PropertyValue::Dictionary({
        {"int", PropertyValue::Integer(-5)},
        {"big", PropertyValue::Integer(int64_t(1) << 40)},
        {"real", PropertyValue::Real(0.5)},
        {"bool", PropertyValue::Boolean(true)},
        {"text", PropertyValue::String("h\xc3\xa9llo")},
        {"data", PropertyValue::Data(std::string("\0\1\2", 3))},
        {"date", PropertyValue::Date(567890123.25)},
        {"list", PropertyValue::Array({PropertyValue::Integer(1), PropertyValue::Dictionary({{"k", PropertyValue::String("v")}})})},
    });
    std::string bytes;
    ASSERT_TRUE(EncodePropertyList(value, bytes));
    PropertyValue back;
    std::string error;
    ASSERT_TRUE(DecodePropertyList(bytes, back, error)) << error;
    EXPECT_TRUE(back == value);
    // Every cut of the file is refused or read as some complete value, never a crash.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
    {
        PropertyValue partial;
        // The result is ignored on purpose, as either answer is accepted for a cut file. What is
        // tested is that the decoder returns for every length without reading past the end.
        DecodePropertyList(bytes.substr(0, cut), partial, error);
    }
    EXPECT_FALSE(DecodePropertyList("bplist00garbage", back, error));
    // Nesting past the depth bound is refused.
    std::string deep = "<plist version=\"1.0\">";
    for (int i = 0; i < kMaxPropertyListDepth + 2; ++i)
        deep += "<array>";
    // As many arrays are closed as were opened, so the document is well formed and the nesting
    // alone can be the cause of the refusal.
    for (int i = 0; i < kMaxPropertyListDepth + 2; ++i)
        deep += "</array>";
    deep += "</plist>";
    EXPECT_FALSE(DecodePropertyList(deep, back, error));
}

// --- User defaults -------------------------------------------------------------------------------

struct DefaultsTest : ::testing::Test
{
    std::string folder;
    // The two subfolders do not exist yet, so the first Synchronize has to create them.
    void SetUp() override { folder = MakeTempFolder() + "/Library/Preferences"; }
    void TearDown() override
    {
        // The hook belongs to the class and not to one store, so a hook left in place would act on
        // the stores of later tests.
        UserDefaults::SetSynchronizeStepHook(nullptr);
        // Cuts the fixed suffix off again to get back to the temporary folder itself, so the whole
        // tree goes and not just its innermost folder.
        RemoveFolder(folder.substr(0, folder.size() - std::string("/Library/Preferences").size()));
    }
    std::string File() const { return folder + "/com.example.game.plist"; }
};

TEST_F(DefaultsTest, ValuesPersistInAPrivateFileAcrossStores)
{
    {
        UserDefaults defaults(folder, "com.example.game");
        defaults.SetInteger("count", 7);
        defaults.SetReal("ratio", 0.25);
        defaults.SetString("name", "abc");
        defaults.SetValue("blob", PropertyValue::Data("xyz"));
        defaults.SetInteger("gone", 1);
        // Set and removed before the first write: the key must not reach the file, and a second
        // store must not see it.
        defaults.RemoveObject("gone");
        ASSERT_TRUE(defaults.Synchronize());
    }
    struct stat info{};
    ASSERT_EQ(stat(File().c_str(), &info), 0);
    // Read and write for the owner and nothing for others. This has to hold for the file after the
    // rename, whatever mode the temporary file started with.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(access((File() + ".tmp").c_str(), F_OK), 0);
    // A second store on the same folder has nothing but the file to go by, so these checks show
    // what was really written. Kinds have to survive as well as values: 7 stays an integer and
    // 0.25 a real.
    UserDefaults again(folder, "com.example.game");
    EXPECT_EQ(again.ValueForKey("count").GetKind(), PropertyValue::Kind::Integer);
    EXPECT_EQ(again.ValueForKey("count").GetInteger(), 7);
    EXPECT_EQ(again.ValueForKey("ratio").GetKind(), PropertyValue::Kind::Real);
    EXPECT_EQ(again.ValueForKey("name").GetString(), "abc");
    EXPECT_EQ(again.ValueForKey("blob").GetKind(), PropertyValue::Kind::Data);
    EXPECT_TRUE(again.ValueForKey("gone").IsNone());
    // The keys come back sorted, not in the order in which they were set.
    const std::vector<std::string> keys = {"blob", "count", "name", "ratio"};
    EXPECT_EQ(again.ApplicationKeys(), keys);
}

TEST_F(DefaultsTest, ArgumentsOverrideTheApplicationDomainWhichOverridesTheGlobalOne)
{
    UserDefaults defaults(folder, "com.example.game");
    // Arguments are read in pairs of a dashed name and a value, and the value gets its kind from
    // its text: 3 is an integer, 0.5 a real, "given" a string. The last one, -flag, has no value
    // after it and so defines nothing.
    const char* argv[] = {"app", "-Volume", "3", "-Name", "given", "-Ratio", "0.5", "-flag"};
    defaults.SetArgumentDomain(8, argv);
    // Writes always go to the application domain. The 9 is stored there, but reads of the key keep
    // giving the argument's 3.
    defaults.SetInteger("Volume", 9);
    defaults.SetInteger("Other", 1);
    defaults.SetLanguagesFromLocale("de_CH.UTF-8");
    EXPECT_EQ(defaults.ValueForKey("Volume").GetInteger(), 3);
    EXPECT_EQ(defaults.ValueForKey("Name").GetString(), "given");
    EXPECT_EQ(defaults.ValueForKey("Ratio").GetKind(), PropertyValue::Kind::Real);
    EXPECT_TRUE(defaults.ValueForKey("flag").IsNone());
    EXPECT_EQ(defaults.ValueForKey("Other").GetInteger(), 1);
    // The string copy follows the same domain order and refuses a value of another kind (the
    // buffer is left as it was).
    defaults.SetString("Name", "hidden");
    defaults.SetString("Text", "kept");
    std::string copied = "before";
    EXPECT_TRUE(defaults.CopyString("Name", copied));
    EXPECT_EQ(copied, "given");
    EXPECT_TRUE(defaults.CopyString("Text", copied));
    EXPECT_EQ(copied, "kept");
    // Integers, an array and keys without a value are all refused alike. The copy does not turn
    // numbers into text, so the 3 given for Volume on the command line does not come back as a
    // string.
    for (const char* other : {"Volume", "Other", "flag", "AppleLanguages", "missing"})
    {
        copied = "before";
        EXPECT_FALSE(defaults.CopyString(other, copied)) << other;
        EXPECT_EQ(copied, "before") << other;
    }
    defaults.RemoveObject("Text");
    // Takes away the application's value and not the argument's, which is out of reach of
    // RemoveObject. The key list below therefore holds the two remaining integers and no Name.
    defaults.RemoveObject("Name");
    const PropertyValue merged = defaults.DictionaryRepresentation();
    EXPECT_EQ(merged.Find("Volume")->GetInteger(), 3);
    // The argument and global domains are not the application's.
    const std::vector<std::string> keys = {"Other", "Volume"};
    EXPECT_EQ(defaults.ApplicationKeys(), keys);

    const struct
    {
        const char* lang;
        const char* language;  // null: no entry
    } locales[] = {{"de_CH.UTF-8", "de-CH"}, {"en_US", "en-US"}, {"fr", "fr"}, {"sr_RS@latin", "sr-RS"},
                   {"C", nullptr},           {"POSIX", nullptr}, {"", nullptr},  {nullptr, nullptr}};
    for (const auto& c : locales)
    {
        // Replaces the list from the call before. The part from the dot or the at sign onwards is
        // dropped and the underscore becomes a hyphen, so "de_CH.UTF-8" gives "de-CH". Names that
        // stand for no language give an empty array, and the key itself stays present.
        defaults.SetLanguagesFromLocale(c.lang);
        const PropertyValue languages = defaults.ValueForKey("AppleLanguages");
        ASSERT_EQ(languages.GetKind(), PropertyValue::Kind::Array);
        if (c.language == nullptr)
            EXPECT_TRUE(languages.GetArray().empty()) << (c.lang ? c.lang : "null");
        else
            EXPECT_EQ(languages.GetArray().at(0).GetString(), c.language);
    }
}

TEST_F(DefaultsTest, ADamagedFileGivesAnEmptyStoreAndOneWarningAndIsReplacedAtTheNextWrite)
{
    {
        UserDefaults defaults(folder, "com.example.game");
        defaults.SetInteger("keep", 1);
        ASSERT_TRUE(defaults.Synchronize());
    }
    const std::string good = ReadFile(File());
    // Four sorts of damage: a file cut in half, plain text, a correct header followed by nonsense,
    // and an empty file. Even the empty one counts as damaged and must be warned about, unlike a
    // missing one.
    const std::string damaged[] = {good.substr(0, good.size() / 2), "garbage", std::string("bplist00") + std::string(40, '\xff'), ""};
    for (const std::string& bytes : damaged)
    {
        WriteFile(File(), bytes);
        // Has to be in place before the store is made, because the file is read, and the warning
        // given, in the constructor.
        DiagnosticCapture capture;
        UserDefaults defaults(folder, "com.example.game");
        EXPECT_TRUE(defaults.ApplicationKeys().empty());
        ASSERT_EQ(g_Diagnostics.size(), 1u);
        EXPECT_EQ(g_Diagnostics[0].rfind("Preferences file '" + File() + "'", 0), 0u) << g_Diagnostics[0];
        defaults.SetInteger("fresh", 2);
        ASSERT_TRUE(defaults.Synchronize());
        UserDefaults reread(folder, "com.example.game");
        EXPECT_EQ(reread.ValueForKey("fresh").GetInteger(), 2);
        // Still the one warning from the first load: reading the replaced file added none, so the
        // write left a complete file behind.
        EXPECT_EQ(g_Diagnostics.size(), 1u);
    }
}

TEST_F(DefaultsTest, AProcessKilledBetweenTheTemporaryFileAndTheRenameLeavesThePreviousFile)
{
    {
        UserDefaults defaults(folder, "com.example.game");
        defaults.SetInteger("score", 1);
        ASSERT_TRUE(defaults.Synchronize());
    }
    // The kill has to hit a separate process. The child sets the hook in its own copy of the
    // memory, so the parent's stores are not affected by it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        UserDefaults::SetSynchronizeStepHook([](int32_t step) {
            // SIGKILL cannot be caught, so no destructor or flush can tidy up and the disk stays
            // exactly as the write had left it at that step.
            if (step == 1)
                raise(SIGKILL);
        });
        UserDefaults defaults(folder, "com.example.game");
        defaults.SetInteger("score", 2);
        // Gives the new file many keys, one of which is looked for afterwards to show that none of
        // the unfinished write is visible.
        for (int i = 0; i < 1000; ++i)
            defaults.SetInteger("key" + std::to_string(i), i);
        defaults.Synchronize();
        // Reached only if the kill did not happen. _exit leaves without running the rest of the
        // test or its TearDown in the child, and the parent then fails on the missing signal.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(access((File() + ".tmp").c_str(), F_OK), 0);  // the killed write's leftover
    DiagnosticCapture capture;
    UserDefaults after(folder, "com.example.game");
    EXPECT_EQ(after.ValueForKey("score").GetInteger(), 1);
    EXPECT_TRUE(after.ValueForKey("key5").IsNone());
    // The leftover temporary file is neither read nor reported at load, and the write that follows
    // succeeds although it is there.
    EXPECT_TRUE(g_Diagnostics.empty());
    after.SetInteger("score", 3);
    ASSERT_TRUE(after.Synchronize());
    EXPECT_EQ(UserDefaults(folder, "com.example.game").ValueForKey("score").GetInteger(), 3);
}

TEST_F(DefaultsTest, AFailedWriteWarnsAndKeepsTheChangePending)
{
    // The parent of the preferences folder. It is created as a real folder, so the trouble starts
    // one level lower, at a single file that the test can remove again.
    const std::string blocker = folder.substr(0, folder.rfind('/'));
    std::system(("mkdir -p '" + blocker + "' && touch '" + folder + "'").c_str());  // a file where the folder goes
    DiagnosticCapture capture;
    UserDefaults defaults(folder, "com.example.game");
    defaults.SetInteger("a", 1);
    g_Diagnostics.clear();  // the unreadable file of the load
    EXPECT_FALSE(defaults.Synchronize());
    ASSERT_EQ(g_Diagnostics.size(), 1u);
    EXPECT_NE(g_Diagnostics[0].find("creating the folder failed"), std::string::npos);
    std::remove(folder.c_str());
    // No value is set again between the two calls. The change from before the failure is still
    // pending, and this call writes it once the path is free.
    EXPECT_TRUE(defaults.Synchronize());
    EXPECT_EQ(UserDefaults(folder, "com.example.game").ValueForKey("a").GetInteger(), 1);
}
}  // namespace
}  // namespace uikit

namespace uikit
{
namespace
{
// Notes the calls in the order they come. The finish entry includes the view's content, which
// shows that the page is already in place when the delegate hears of it.
struct RecordingWebDelegate final : WebViewDelegate
{
    std::vector<std::string> calls;
    void WebViewDidStartLoad(WebView*) override { calls.push_back("start"); }
    void WebViewDidFinishLoad(WebView* view) override { calls.push_back("finish " + view->GetContent()); }
    void WebViewDidFailLoadWithError(WebView*, const std::string& text) override { calls.push_back("fail " + text); }
};
}  // namespace

TEST(WebView, URLsTheLoaderAnswersAndTheDelegateHearsInOrder)
{
    // A string passes if it begins with a scheme that starts with a letter; the slashes are not
    // required, as the mailto case shows. Spaces, angle brackets and control characters are
    // refused.
    const struct
    {
        const char* text;
        bool valid;
    } urls[] = {
        {"https://example.org/a?b=c#d", true}, {"file:///tmp/page.html", true}, {"mailto:x@example.org", true},
        {"", false}, {"example.org/page", false}, {"http://exa mple.org", false}, {"http://example.org/<x>", false},
        {"1http://example.org", false}, {"http://example.org/\n", false},
    };
    for (const auto& url : urls)
        EXPECT_EQ(IsValidURLString(url.text), url.valid) << url.text;

    RecordingWebDelegate delegate;
    WebView view({{0, 16}, {320, 432}});
    view.SetDelegate(&delegate);
    // No loader is installed yet, so this request starts and then fails with the message about it.
    // The next one is not a valid URL and leaves no trace, neither in the calls nor in the
    // history.
    view.LoadRequest("https://example.org/");
    view.LoadRequest("not a url");
    SetWebPageLoader([](const std::string& url) {
        WebPageResult result;
        // Content and error are both filled in whatever the outcome, so the view has to go by
        // `loaded` alone to choose which of them it passes on.
        result.loaded = url == "https://example.org/ok";
        result.content = "<p>ok</p>";
        result.errorDescription = "refused";
        return result;
    });
    view.LoadRequest("https://example.org/ok");
    view.LoadRequest("https://example.org/no");
    view.LoadHTMLString("<b>shown</b>", "");
    // The loader is shared by all web views and has to be taken out again before other tests run.
    SetWebPageLoader(nullptr);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"start", "fail No page loader is installed.", "start",
                                                        "finish <p>ok</p>", "start", "fail refused"}));
    // Failed requests stay in the history. Markup shown directly is entered with an "html:" prefix
    // and makes no delegate calls, which is why the list above ends with the refused request.
    EXPECT_EQ(view.GetHistory(), (std::vector<std::string>{"https://example.org/", "https://example.org/ok",
                                                           "https://example.org/no", "html:<b>shown</b>"}));
    EXPECT_EQ(view.GetContent(), "<b>shown</b>");

    int taps = 0;
    Button button(1, {{0, 448}, {320, 32}});
    // The lambda holds a reference to the local counter, which is declared before the button and
    // so outlives it.
    button.AddTarget([&taps](Button*) { ++taps; }, kControlEventTouchUpInside);
    button.SendActions(1);  // touch down: not this action's event
    button.SendActions(kControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);
}
}  // namespace uikit
