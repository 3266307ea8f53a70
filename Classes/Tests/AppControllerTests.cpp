// The application controller driving the interaction layer inside the application loop, without
// the engine: orientation requests switching its root controllers and turning the game view, and
// the on-screen keyboard's delegate fed by the scenario's keyboard lines.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Classes/KeyboardDelegate.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/ScriptMessages.h"
#include "Classes/SplashScreen.h"
#include "Classes/VexraAppController.h"
#include "Classes/VexraViewControllers.h"
#include "Runtime/Platform/Keyboard.h"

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
        {"automatic rotation: the autorotating controller", 5, "0/2 1334x750 o3"},
        {"it follows the device", -1, "0/2 750x1334 o1"},
        {"a second automatic request switches nothing", 5, "0/2 750x1334 o1"},
        {"the same orientation under the autorotating controller switches", 1, "1/3 750x1334 o1"},
        {"landscape left from portrait", 4, "3/4 1334x750 o4"},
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
            c.DidChangeDeviceOrientation(-step.request);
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
}  // namespace
