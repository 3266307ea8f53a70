// The application controller driving the interaction layer inside the application loop, without
// the engine: orientation requests switching its root controllers and turning the game view, and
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
#include "Classes/SplashScreen.h"
#include "Classes/VexraAppController.h"
#include "Classes/VexraViewControllers.h"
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
