// The application controller driving the interaction layer inside the application loop, without
// the engine: orientation requests switching its root controllers and turning the game view, the
// launch's root controller and the window's root changes, the status bar and the rendering finished
// before a turn, the controller factories' bad orientations, and
// the on-screen keyboard's delegate fed by the scenario's keyboard lines, and the full-screen movie
// players run by its repaint over a clip the fixture tool writes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Classes/AVFoundationMediaLoader.h"
#include "Classes/EngineInterface.h"
#include "Classes/FullScreenVideoPlayback.h"
#include "Classes/KeyboardDelegate.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/ScriptMessages.h"
#include "Classes/ShellFlags.h"
#include "Classes/SplashScreen.h"
#include "Classes/VexraAppController.h"
#include "Classes/VexraViewControllers.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Platform/Keyboard.h"
#include "Runtime/Player/PlayerLoop.h"

namespace
{
// The controller's launch up to its user interface (window, game view, splash), with no engine
// start; each display-link tick runs `frame` until it answers false.
struct InterfaceOnlyController final : VexraAppController
{
    static std::function<bool(InterfaceOnlyController&)> frame;
    std::unique_ptr<uikit::DisplayLink> link;

    bool DidFinishLaunching() override
    {
        CreateWindowAndGameView();
        CreateUI();
        KeyboardDelegate::Instance().SetSystemKeyboard(&uikit::PlatformApplication::Get().GetSystemKeyboard());
        uikit::PlatformApplication& app = uikit::PlatformApplication::Get();
        link = std::make_unique<uikit::DisplayLink>(&Tick, this, app.GetDisplayLinkMode(), app.GetClock());
        app.AddDisplayLink(link.get());
        return true;
    }
    void DidBecomeActive() override {}
    void WillResignActive() override {}
    void WillTerminate() override {}

    // What the view handling hands its hooks: "<to kind><from kind or -> <window bounds>".
    std::vector<std::string> transitions;
    int32_t finishedRenderings = 0;
    std::function<void()> duringTransition;  // run from the transition hook
    void WillTransitionToViewController(VexraViewControllerBase& to, VexraViewControllerBase* from) override
    {
        const uikit::Size bounds = GetWindow()->GetBounds().size;
        transitions.push_back(std::to_string(static_cast<int32_t>(to.GetKind())) + "<" +
                              (from ? std::to_string(static_cast<int32_t>(from->GetKind())) : std::string("-")) + " " +
                              std::to_string(static_cast<int32_t>(bounds.width)) + "x" +
                              std::to_string(static_cast<int32_t>(bounds.height)));
        if (duringTransition)
            duringTransition();
    }
    void FinishRenderingBeforeRotation() override { ++finishedRenderings; }

    static void Tick(void* self)
    {
        auto& controller = *static_cast<InterfaceOnlyController*>(self);
        if (!frame(controller))
        {
            controller.link->Invalidate();
            uikit::PlatformApplication::Get().Stop();
        }
    }
};
std::function<bool(InterfaceOnlyController&)> InterfaceOnlyController::frame;

uikit::ApplicationDelegate* MakeInterfaceOnly() { return new InterfaceOnlyController(); }

struct AppControllerTest : ::testing::Test
{
    void SetUp() override
    {
        uikit::RegisterDelegateClass("InterfaceOnlyController", &MakeInterfaceOnly);
        SetScreenManager(&GetScreenManagerIPhone());
        ResetIOSScreenState();
        GetScreenManagerIPhone().InitAutorotationFromPlayerSettings(true, true, true, true);
        ResetKeyboard();
    }
    void TearDown() override
    {
        InterfaceOnlyController::frame = nullptr;
        ResetKeyboard();
        ResetIOSScreenState();
        SetScreenManager(nullptr);
    }
    // Runs the loop on a 375 x 667 point screen at scale 2 over the scenario.
    void Run(const std::string& scenario)
    {
        uikit::ApplicationOptions options;
        options.mode = uikit::DisplayLinkMode::Manual;
        std::string error;
        ASSERT_TRUE(options.scenario.Parse(scenario, error)) << error;
        ASSERT_EQ(uikit::PlatformApplication::Run(std::move(options), "InterfaceOnlyController"), 0);
    }
};

// What a repaint's orientation step leaves: "<root kind>/<switches> <screen width>x<height> o<orientation>".
std::string Shown(const VexraAppController& c)
{
    const IOSScreenState& s = GetIOSScreenState();
    const int32_t kind = c.GetRootController() ? static_cast<int32_t>(c.GetRootController()->GetKind()) : -1;
    return std::to_string(kind) + "/" + std::to_string(c.GetRootControllerSwitches()) + " " +
           std::to_string(s.screenWidth) + "x" + std::to_string(s.screenHeight) + " o" +
           std::to_string(s.currentOrientation);
}

TEST_F(AppControllerTest, OrientationRequestsSwitchTheRootControllerAndTurnTheView)
{
    // Kinds: 0 autorotating, 1 portrait, 2 upside down, 3 landscape left (4), 4 landscape right (3).
    struct Step
    {
        const char* what;
        int32_t request;  // 0: none; -N: the device turns to N
        const char* shown;
    };
    static const Step kSteps[] = {
        {"the first request: landscape right", 3, "4/1 1334x750 o3"},
        {"the orientation already shown only clears the request", 3, "4/1 1334x750 o3"},
        {"a fixed controller ignores the device", -1, "4/1 1334x750 o3"},
        {"automatic rotation takes the device's orientation at once", 5, "0/2 750x1334 o1"},
        {"it follows the device", -4, "0/2 1334x750 o4"},
        {"a second automatic request switches nothing", 5, "0/2 1334x750 o4"},
        {"the same orientation under the autorotating controller switches", 4, "3/3 1334x750 o4"},
        {"portrait from landscape left", 1, "1/4 750x1334 o1"},
    };
    size_t next = 0;
    InterfaceOnlyController::frame = [&](InterfaceOnlyController& c) {
        if (next == 0)
        {
            EXPECT_NE(GetSplashScreen(), nullptr) << "the splash shows until the game view does";
        }
        if (next == std::size(kSteps))
            return false;
        const Step& step = kSteps[next++];
        if (step.request > 0)
            GetScreenManagerIPhone().RequestOrientation(step.request);
        else
            uikit::PlatformApplication::Get().RotateDevice(-step.request);
        c.CheckOrientationRequest();
        EXPECT_FALSE(IOSOrientationRequestPending()) << step.what;
        const uikit::Size view = c.GetVexraView()->GetBounds().size;
        EXPECT_EQ(view.width > view.height, GetIOSScreenState().screenWidth > GetIOSScreenState().screenHeight)
            << step.what;
        EXPECT_EQ(c.GetVexraView()->curOrientation.load(), GetIOSScreenState().currentOrientation) << step.what;
        EXPECT_EQ(Shown(c), step.shown) << step.what;
        return true;
    };
    Run("");
    EXPECT_EQ(next, std::size(kSteps)) << "the loop ended before the last step";
    EXPECT_EQ(GetSplashScreen(), nullptr);
}

// Runs one display-link tick of the interface-only controller over `tick`.
void RunOneTick(AppControllerTest& test, const std::function<void(InterfaceOnlyController&)>& tick)
{
    InterfaceOnlyController::frame = [&](InterfaceOnlyController& c) {
        tick(c);
        return false;
    };
    test.Run("");
    InterfaceOnlyController::frame = nullptr;
}

// Applies a request (1..5) or, for -N, turns the device to N.
void Request(VexraAppController& c, int32_t request)
{
    if (request > 0)
        GetScreenManagerIPhone().RequestOrientation(request);
    else
        uikit::PlatformApplication::Get().RotateDevice(-request);
    c.CheckOrientationRequest();
}

int32_t KindOf(const uikit::ViewController* controller)
{
    const auto* ours = dynamic_cast<const VexraViewControllerBase*>(controller);
    return ours != nullptr ? static_cast<int32_t>(ours->GetKind()) : -1;
}

TEST_F(AppControllerTest, TheLaunchControllerBecomesTheWindowsRootAndTransitionsMoveTheGameView)
{
    // Kinds: 0 autorotating, 1 portrait, 2 upside down, 3 landscape left (4), 4 landscape right (3).
    struct Case
    {
        int32_t launchRequest;  // made before the launch; 0 none
        int32_t launchKind;
        int32_t next;  // the fixed orientation transitioned to afterwards, of the same shape
        int32_t nextKind;
    };
    static const Case kCases[] = {
        {0, 1, 2, 2},  // no request: the portrait controller
        {5, 0, 1, 1},
        {3, 4, 4, 3},
        {2, 2, 1, 1},
    };
    for (const Case& k : kCases)
    {
        ResetIOSScreenState();
        GetScreenManagerIPhone().InitAutorotationFromPlayerSettings(true, true, true, true);
        if (k.launchRequest != 0)
            GetScreenManagerIPhone().RequestOrientation(k.launchRequest);
        const std::string what = "launch request " + std::to_string(k.launchRequest);
        bool ran = false;
        RunOneTick(*this, [&](InterfaceOnlyController& c) {
            ran = true;
            uikit::Window& window = *c.GetWindow();
            ASSERT_NE(c.GetRootController(), nullptr) << what;
            EXPECT_EQ(KindOf(c.GetRootController()), k.launchKind) << what;
            EXPECT_EQ(window.GetRootViewController(), nullptr) << what << ": the window takes it when the game view shows";
            EXPECT_EQ(c.TopMostController(), nullptr) << what;
            VexraViewControllerBase& launch = c.CreateRootViewController();
            EXPECT_EQ(&launch, c.GetRootController()) << what << ": the same request answers the kept controller";
            const auto sizeText = [&] {
                const uikit::Size size = window.GetBounds().size;
                return std::to_string(static_cast<int32_t>(size.width)) + "x" + std::to_string(static_cast<int32_t>(size.height));
            };
            const std::string launchSize = sizeText();

            c.TransitionToViewController(launch);
            c.TransitionToViewController(launch);  // already the root: nothing changes
            EXPECT_EQ(window.GetRootViewController(), &launch) << what;
            EXPECT_EQ(launch.GetView(), c.GetVexraView()) << what;
            VexraViewControllerBase* next = c.CreateRootViewControllerForOrientation(k.next);
            ASSERT_NE(next, nullptr) << what;
            EXPECT_EQ(KindOf(next), k.nextKind) << what;
            // A fixed controller turns the window to its orientation as it appears.
            const uikit::Rect frame = window.GetFrame();
            const std::string nextSize = sizeText();
            c.TransitionToViewController(*next);
            EXPECT_EQ(window.GetRootViewController(), next) << what;
            EXPECT_EQ(c.GetRootController(), next) << what;
            EXPECT_EQ(next->GetView(), c.GetVexraView()) << what << ": the game view moves to the new root";
            EXPECT_EQ(launch.GetView(), nullptr) << what << ": and leaves the old one";
            EXPECT_EQ(c.GetRootControllerSwitches(), 2) << what;

            // Each change clears the root, then sets it, with the window shrunk to one point.
            const std::vector<uikit::Window::RootControllerChange>& changes = window.GetRootControllerChanges();
            const uikit::ViewController* expected[] = {nullptr, &launch, nullptr, next};
            ASSERT_EQ(changes.size(), std::size(expected)) << what;
            for (size_t i = 0; i < changes.size(); ++i)
            {
                EXPECT_EQ(changes[i].controller, expected[i]) << what << " change " << i;
                EXPECT_EQ(changes[i].bounds.width, 1.0f) << what << " change " << i;
                EXPECT_EQ(changes[i].bounds.height, 1.0f) << what << " change " << i;
            }
            // ... and given its frame back after (the turn to the new orientation follows the
            // transition), key and visible.
            EXPECT_EQ(window.GetFrame().size.width, frame.size.width) << what;
            EXPECT_EQ(window.GetFrame().size.height, frame.size.height) << what;
            EXPECT_EQ(window.GetFrame().origin.x, frame.origin.x) << what;
            EXPECT_EQ(window.GetFrame().origin.y, frame.origin.y) << what;
            EXPECT_TRUE(window.IsKeyAndVisible()) << what;
            // The hook hears each change before it, with the window still at full size.
            const std::vector<std::string> transitions = {
                std::to_string(k.launchKind) + "<- " + launchSize,
                std::to_string(k.nextKind) + "<" + std::to_string(k.launchKind) + " " + nextSize};
            EXPECT_EQ(c.transitions, transitions) << what;

            // The top-most controller follows what is presented over the root.
            uikit::ViewController sheet, alert;
            EXPECT_EQ(c.TopMostController(), next) << what;
            next->PresentViewController(&sheet);
            sheet.PresentViewController(&alert);
            EXPECT_EQ(c.TopMostController(), &alert) << what;
            sheet.DismissPresentedViewController();
            EXPECT_EQ(c.TopMostController(), &sheet) << what;
            next->DismissPresentedViewController();
            EXPECT_EQ(c.TopMostController(), next) << what;
        });
        EXPECT_TRUE(ran) << what;
    }
}

TEST_F(AppControllerTest, TurningToAFixedOrientationFinishesRenderingOnceTheEngineRunsAndTurnsTheStatusBar)
{
    struct Step
    {
        bool engineReady;
        int32_t request;
        int32_t finishedRenderings;  // in total
        int32_t statusBar;
        int32_t statusBarSets;  // in total
    };
    // The engine-ready steps keep the view's shape: a change of shape would run the engine's loop.
    static const Step kSteps[] = {
        {false, 3, 0, 3, 1},  // no engine yet: nothing to finish
        {true, 4, 1, 4, 2},
        {true, 4, 1, 4, 2},  // the orientation already shown: nothing at all
        {true, 5, 1, 4, 2},  // automatic rotation turns no status bar itself
        {true, 3, 2, 3, 3},  // the same shape under the autorotating controller still switches
        {false, 1, 2, 1, 4},
    };
    RunOneTick(*this, [&](InterfaceOnlyController& c) {
        const uikit::PlatformApplication& app = uikit::PlatformApplication::Get();
        EXPECT_EQ(app.GetStatusBarOrientationSets(), 0);
        for (const Step& step : kSteps)
        {
            const std::string what = std::string(step.engineReady ? "ready, " : "") + "request " + std::to_string(step.request);
            GetShellFlags().engineReady = step.engineReady;
            Request(c, step.request);
            GetShellFlags().engineReady = false;
            EXPECT_EQ(c.finishedRenderings, step.finishedRenderings) << what;
            EXPECT_EQ(app.GetStatusBarOrientation(), step.statusBar) << what;
            EXPECT_EQ(app.GetStatusBarOrientationSets(), step.statusBarSets) << what;
        }
    });
}

TEST_F(AppControllerTest, TheOpenKeyboardKeepsItsInputWhileTheInterfaceTurns)
{
    // The system keyboard's will-hide during a turn is the turn's, not the user's: the input line
    // stays. After the turn the same notification hides it.
    struct Case
    {
        std::vector<int32_t> before;  // requests, -N the device turning to N
        int32_t request;
    };
    static const Case kCases[] = {
        {{}, 3},       // from the launch's portrait controller
        {{3}, 4},      // between the two landscape controllers
        {{5, -2}, 2},  // from the autorotating controller, the orientation already shown
    };
    for (const Case& k : kCases)
    {
        ResetIOSScreenState();
        GetScreenManagerIPhone().InitAutorotationFromPlayerSettings(true, true, true, true);
        const std::string what = "request " + std::to_string(k.request);
        RunOneTick(*this, [&](InterfaceOnlyController& c) {
            for (int32_t request : k.before)
                Request(c, request);
            IOSKeyboardSetParams(0, 1, 0, 0, 0, "Hi", "");
            RequestKeyboardShow();
            IOSShowKeyboardIfRequested();
            KeyboardDelegate& keyboard = KeyboardDelegate::Instance();
            ASSERT_TRUE(keyboard.IsActive()) << what;
            bool hiddenDuring = true;
            c.duringTransition = [&] {
                keyboard.KeyboardWillHide();
                hiddenDuring = keyboard.GetEditView().IsHidden();
            };
            const size_t transitions = c.transitions.size();
            Request(c, k.request);
            c.duringTransition = nullptr;
            EXPECT_EQ(c.transitions.size(), transitions + 1) << what << ": the request turns the interface";
            EXPECT_FALSE(hiddenDuring) << what;
            EXPECT_FALSE(keyboard.GetEditView().IsHidden()) << what;
            keyboard.KeyboardWillHide();
            EXPECT_TRUE(keyboard.GetEditView().IsHidden()) << what << ": the turn has ended";
        });
    }
}

TEST_F(AppControllerTest, OrientationRequestEdgeCases)
{
    // Kinds: 0 autorotating, 3 landscape left (4), 4 landscape right (3).
    struct Case
    {
        const char* what;
        std::vector<int32_t> before;  // requests, -N the device turning to N
        int32_t request;
        int32_t switches;  // made by the request
        int32_t statusBarSets;
        int32_t kind;
        int32_t orientation;
        bool paused = false;  // the request applied by a display-link repaint of a paused player
    };
    static const Case kCases[] = {
        {"the orientation already shown under a fixed controller only clears the request", {3}, 3, 0, 0, 4, 3},
        {"a fixed request under the autorotating controller switches though the orientation is shown", {5, -4}, 4, 1, 1, 3, 4},
        {"an automatic request under the autorotating controller only re-reads the device", {5, -4}, 5, 0, 0, 0, 4},
        {"an automatic request under a fixed controller turns to the device at once", {3, -1}, 5, 1, 0, 0, 1},
        {"a request made while paused is applied at the next repaint", {5}, 4, 1, 1, 3, 4, true},
        {"an automatic request made while paused too", {3, -1}, 5, 1, 0, 0, 1, true},
    };
    for (const Case& k : kCases)
    {
        ResetIOSScreenState();
        GetScreenManagerIPhone().InitAutorotationFromPlayerSettings(true, true, true, true);
        RunOneTick(*this, [&](InterfaceOnlyController& c) {
            for (int32_t request : k.before)
                Request(c, request);
            const int32_t switches = c.GetRootControllerSwitches();
            const int32_t sets = uikit::PlatformApplication::Get().GetStatusBarOrientationSets();
            if (k.paused)
            {
                SetPlayerPauseState(2);
                GetScreenManagerIPhone().RequestOrientation(k.request);
                c.Repaint();
                SetPlayerPauseState(0);
            }
            else
                Request(c, k.request);
            EXPECT_FALSE(IOSOrientationRequestPending()) << k.what;
            EXPECT_EQ(c.GetRootControllerSwitches() - switches, k.switches) << k.what;
            EXPECT_EQ(uikit::PlatformApplication::Get().GetStatusBarOrientationSets() - sets, k.statusBarSets) << k.what;
            EXPECT_EQ(KindOf(c.GetWindow()->GetRootViewController()), k.kind) << k.what;
            EXPECT_EQ(c.InterfaceOrientation(), k.orientation) << k.what;
        });
    }
}

TEST_F(AppControllerTest, BadOrientationsAreProgrammingErrorsAndMakeNoController)
{
    struct Case
    {
        bool kept;  // CreateRootViewControllerForOrientation, else the new-controller factory
        int32_t orientation;
        const char* failure;  // the assertion's message; null for none
        int32_t kind;         // -1: no controller
    };
    static const Case kCases[] = {
        {false, 0, "bad UIInterfaceOrientation provided", -1},
        {false, 5, "bad UIInterfaceOrientation provided", -1},
        {false, -1, "bad UIInterfaceOrientation provided", -1},
        {true, 0, "Bad UIInterfaceOrientation provided", -1},
        {true, 6, "bad UIInterfaceOrientation provided", -1},
        {false, 1, nullptr, 1},
        {false, 3, nullptr, 4},
        {true, 2, nullptr, 2},
        {true, 4, nullptr, 3},
    };
    static std::vector<std::string>* s_Failures = nullptr;
    std::vector<std::string> failures;
    s_Failures = &failures;
    RunOneTick(*this, [&](InterfaceOnlyController& c) {
        const AssertionHook saved = GetAssertionHook();
        SetAssertionHook([](const char* text, const char*, int32_t) { s_Failures->push_back(text); });
        for (const Case& k : kCases)
        {
            const std::string what = std::string(k.kept ? "kept " : "new ") + std::to_string(k.orientation);
            failures.clear();
            int32_t kind = -1;
            if (k.kept)
            {
                VexraViewControllerBase* controller = c.CreateRootViewControllerForOrientation(k.orientation);
                kind = KindOf(controller);
                if (controller != nullptr)
                {
                    EXPECT_EQ(c.CreateRootViewControllerForOrientation(k.orientation), controller) << what << ": kept";
                }
            }
            else
            {
                std::unique_ptr<VexraViewControllerBase> controller = c.CreateVexraViewControllerForOrientation(k.orientation);
                kind = KindOf(controller.get());
            }
            EXPECT_EQ(kind, k.kind) << what;
#if VEXRA_ASSERTIONS
            EXPECT_EQ(failures.size(), k.failure != nullptr ? 1u : 0u) << what;
            if (k.failure != nullptr && !failures.empty())
                EXPECT_NE(failures[0].find(k.failure), std::string::npos) << what << ": " << failures[0];
#endif
        }
        SetAssertionHook(saved);
    });
    s_Failures = nullptr;
}

TEST_F(AppControllerTest, ScenarioKeyboardLinesReachTheScriptsKeyboardThroughTheDelegate)
{
    // Each tick: "<text>|<active><done><canceled> <area>" of the engine's keyboard, after the
    // scenario's events and a repaint's keyboard step.
    std::vector<std::string> seen;
    InterfaceOnlyController::frame = [&](InterfaceOnlyController&) {
        if (seen.size() == 1 || seen.size() == 7)
        {
            IOSKeyboardSetParams(0, 1, 0, 0, 0, seen.size() == 1 ? "Hi" : "draft", "");
            RequestKeyboardShow();
        }
        IOSShowKeyboardIfRequested();
        const KeyboardArea a = IOSKeyboardGetArea();
        seen.push_back(IOSKeyboardGetText() + "|" + std::to_string(IOSKeyboardIsActive()) +
                       std::to_string(IOSKeyboardIsDone()) + std::to_string(IOSKeyboardWasCanceled()) + " " +
                       std::to_string(static_cast<int>(a.y)) + "+" + std::to_string(static_cast<int>(a.height)));
        return seen.size() < 10;
    };
    // The first tick is 0; the script's keyboard opens at 1 and again at 7.
    Run("2 keyboard text=\" there\"\n"
        "3 keyboard text=\"\xF0\x9F\x98\x80\"\n"           // a smiley: refused
        "3 keyboard text=\"\xE6\x97\xA5!\"\n"              // CJK and punctuation pass
        "4 keyboard-frame x=0 y=400 width=375 height=267\n"
        "5 keyboard-frame x=0 y=667 width=375 height=267\n"  // off screen
        "6 keyboard-done\n"
        "8 keyboard text=\" more\"\n"
        "9 keyboard-cancel\n");
    const std::vector<std::string> expected = {
        "|000 0+0",
        // Opened over 216 points of keyboard on the 667-point view, the input line 40 above it.
        "Hi|100 411+256",
        "Hi there|100 411+256",
        "Hi there\xE6\x97\xA5!|100 411+256",
        "Hi there\xE6\x97\xA5!|100 360+307",
        "Hi there\xE6\x97\xA5!|100 0+0",
        "Hi there\xE6\x97\xA5!|010 0+0",
        "draft|100 411+256",
        "draft more|100 411+256",
        "draft|011 0+0",
    };
    EXPECT_EQ(seen, expected);
}
// The media kit's clock is the application's (manual) clock.
double ApplicationSeconds() { return uikit::PlatformApplication::Get().GetClock().NowNanoseconds() / 1e9; }

TEST_F(AppControllerTest, RepaintsRunAFullScreenMovieToItsEndOrFirstTouchWhileTheEngineWaits)
{
    const std::string folder = VEXRA_MEDIA_LOADER_TESTS_FOLDER;
    const std::string clip = folder + "/repaint-clip.mp4";
    std::filesystem::create_directories(folder);
    if (!std::filesystem::exists(clip))
    {
        const std::string command = std::string(VEXRA_VIDEO_FIXTURE) + " " + clip + " -seconds 2 -size 32x32 -fps 10 -audio 0";
        ASSERT_EQ(0, std::system(command.c_str())) << command;
    }
    // The engine's pause state without an engine behind it: the repaint's pause check reads it.
    SetFullScreenVideoPauseHooks([](bool paused) { SetPlayerPauseState(paused ? 2 : 0); }, nullptr);
    struct Case
    {
        const char* name;
        bool avkit;
        bool touch;  // a touch on the game view half a second into the movie
    };
    const Case cases[] = {{"movie player, to the end", false, false},
                          {"player view controller, first touch", true, true},
                          {"movie player, first touch", false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<FullScreenMovie> movie;
        double started = -1, ended = -1;
        bool pausedWhilePlaying = true;
        int loadingFrames = 0;
        InterfaceOnlyController::frame = [&](InterfaceOnlyController& controller) {
            if (movie == nullptr)
            {
                SetMediaLoaderMainThread();
                av::AVSetClock(&ApplicationSeconds);
                const av::NSURL url = av::NSURL::fileURLWithPath(clip);
                if (c.avkit)
                    movie = std::make_unique<AVKitVideoPlayback>(url, MovieColor{0, 0, 0, 1}, false, kVideoGravityResizeAspect, true);
                else
                    movie = std::make_unique<MPVideoPlayback>(url, MovieColor{0, 0, 0, 1}, 0, kMovieScalingAspectFit, true);
                EXPECT_TRUE(IOSIsPaused());
                return true;
            }
            const bool playing = movie->Player() != nullptr && movie->Player()->IsPlaying();
            if (playing && started < 0)
                started = ApplicationSeconds();
            if (c.touch && started >= 0 && ApplicationSeconds() - started >= 0.5)
                controller.GetVexraView()->TouchesBegan({}, {});
            if (IOSIsFullScreenVideoPlaying())
                pausedWhilePlaying = pausedWhilePlaying && IOSIsPaused();
            controller.Repaint();
            if (!IOSIsFullScreenVideoPlaying())
            {
                ended = ApplicationSeconds();
                return false;
            }
            // Loading runs on the media kit's threads in real time (up to about 3 s of it).
            if (started < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return started >= 0 ? ApplicationSeconds() - started < 10 : ++loadingFrames < 3000;
        };
        Run("");
        av::AVSetClock(nullptr);
        ASSERT_GE(started, 0) << "the movie never played";
        // Played to the end of the 2-second clip on the shell's clock, or ended by the touch.
        EXPECT_NEAR(c.touch ? 0.5 : 2.0, ended - started, 0.1);
        EXPECT_TRUE(pausedWhilePlaying);
        EXPECT_FALSE(IOSIsPaused()) << "the engine resumed";
        EXPECT_EQ(nullptr, movie->Player());
        movie.reset();
        RunMediaLoaderMainQueue();
    }
    SetFullScreenVideoPauseHooks(nullptr, nullptr);
    SetPlayerPauseState(0);
}
}  // namespace
