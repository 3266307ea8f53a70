/*
 * Runs the player's shell on an iOS-style application: it turns application, touch, screen and
 * orientation events into engine calls and decides when frames run. Launch starts the engine
 * without graphics and builds the window, game view and splash; the first activation queues
 * StartVexra, which brings up graphics, loads the first scene and creates the display link. From
 * then on link ticks go through Repaint, which settles orientation and waiting events before
 * RenderFrame runs the player loop. The shared ShellFlags tie the lifecycle callbacks together,
 * and shell callbacks find the controller through s_Controller.
 */
#include "Classes/VexraAppController.h"

#include <atomic>
#include <cmath>
#include <cstdlib>

#include "Classes/AVFoundationMediaLoader.h"
#include "Classes/CapturePoints.h"
#include "Classes/DeviceInformation.h"
#include "Classes/DisplayManager.h"
#include "Classes/DisplaySurfaceGLES.h"
#include "Classes/VexraAppControllerRendering.h"
#include "Classes/EngineInterface.h"
#include "Classes/FullScreenVideoPlayback.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/ShellFlags.h"
#include "Classes/SnapshotView.h"
#include "Classes/TouchTracking.h"
#include "Classes/KeyboardDelegate.h"
#include "Classes/MotionSensors.h"
#include "Classes/SplashScreen.h"
#include "Classes/VexraViewControllers.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/UIKit/Bundle.h"
#include "Kits/UIKit/Motion.h"
#include "Kits/UIKit/NotificationCenter.h"
#include "Kits/UIKit/PropertyList.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Startup/ProcessExit.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Core/Utilities/Time.h"
#include "Runtime/TimeAndInput/InputManager.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Platform/Keyboard.h"
#include "Runtime/Platform/Notifications.h"
#include "Runtime/Player/LogoSplash.h"
#include "Runtime/Player/PlayerSettings.h"

namespace
{
// Must be filled through SetLaunchOptions before the controller is made, since the constructor
// copies the quit handler out of it. The other options are read from here when they are needed,
// the frame limit after every frame.
VexraAppController::LaunchOptions s_LaunchOptions;
// Set by the constructor and cleared by the destructor. The free callbacks below test it on each
// call, so one that arrives before or after the controller's life does nothing.
VexraAppController* s_Controller = nullptr;
// The game view whose content orientation the sensors read (on the motion queue's thread too).
std::atomic<const VexraView*> s_ContentView = nullptr;

// Returns 0 while no game view is published, the same value that stands for "no orientation yet"
// in m_CurrentOrientation. Both loads are atomic because the caller may be on the motion queue's
// thread.
int32_t ContentOrientation()
{
    const VexraView* view = s_ContentView.load();
    return view != nullptr ? view->curOrientation.load() : 0;
}

// "Vexra_LoadingActivityIndicatorStyle" of the property list, -1 when absent.
int32_t LoadingIndicatorStyle(const uikit::PropertyValue& info)
{
    const uikit::PropertyValue* value = info.Find("Vexra_LoadingActivityIndicatorStyle");
    if (value == nullptr || value->GetKind() != uikit::PropertyValue::Kind::Integer)
        return -1;
    // The 64-bit value is range-checked before narrowing, so a number such as 4294967297 gives -1
    // rather than wrapping round to 1. Negative values give -1 as well.
    const int64_t style = value->GetInteger();
    return style >= 0 && style <= INT32_MAX ? static_cast<int32_t>(style) : -1;
}

uikit::PlatformApplication& App() { return uikit::PlatformApplication::Get(); }

// In the manual display mode the game time follows the application's manual clock, which moves
// one display-link tick a frame: frames, and what scripts and animations do in them, are the same
// on every run. After the loop has ended (the engine's shut-down) the clock stands still.
double ManualClockSeconds()
{
    // Keeps the last reading, so that callers after the loop's end still get a time that does not
    // jump back to 0.
    static double s_Last = 0.0;
    if (uikit::PlatformApplication::IsRunning())
        s_Last = static_cast<double>(App().GetClock().NowNanoseconds()) * 1e-9;
    return s_Last;
}

// The managed date in the manual display mode (UTC ticks): the application's date, the date the
// run started on moved on by the manual clock. The main thread reads the clock; other threads get
// the date it read last.
std::atomic<int64_t> s_ManualDateTicks{0};
// Safe to install as a clock source only after one call on the main thread: until then the stored
// value is 0, and that is what another thread would read.
int64_t ManualDateTicks()
{
    // Managed ticks count from year 1 and the application's date from 1970, so the epoch's ticks
    // are the offset. With 10,000,000 ticks a second, a date of 1.5 s past 1970 adds 15,000,000 to
    // it.
    static const int64_t kUnixEpochTicks = System::DateTime(1970, 1, 1).get_Ticks();
    if (uikit::PlatformApplication::IsRunning() && CurrentThreadIsMainThread())
        s_ManualDateTicks.store(kUnixEpochTicks + std::llround(App().UnixDate() * System::TimeSpan::TicksPerSecond));
    return s_ManualDateTicks.load();
}

// The manual display mode's clocks: every clock that decides what a frame draws or sends follows
// the manual clock, so a run's frames are the same however loaded the machine is: the game time,
// the splash, the managed date (DateTime.Now, the server clock and the countdowns drawn from it)
// and, through the launch options' handler, the clocks above the shell.
void UseManualClocks(void (*handler)(double (*clock)()))
{
    TimeManager::SetClock(&ManualClockSeconds);
    SetLogoSplashClock(&ManualClockSeconds);
    // Called for its side effect: it stores a first date before the source is installed, so a
    // thread that asks before the main thread does finds a real date instead of 0.
    ManualDateTicks();
    cv::SetClockSource(&ManualDateTicks);
    if (handler != nullptr)
        handler(&ManualClockSeconds);
}

void OnQuit()
{
    if (VexraAppController* controller = VexraAppController::Get())
        controller->Quit();
}

// Ends the frames but leaves the process and the engine alone, unlike OnQuit, which goes on to the
// quit handler or the process exit.
void OnStop()
{
    if (VexraAppController* controller = VexraAppController::Get())
        controller->DestroyDisplayLink();
}

void OnFramerateChange(int32_t rate)
{
    if (VexraAppController* controller = VexraAppController::Get())
        controller->CallbackFramerateChange(rate);
}

void OnDisplaySize(void* nativeDisplay, int32_t* width, int32_t* height)
{
    // The handle is one of the screen pointers that SendDisplayList hands to the engine, which is
    // why it can be cast back here. It must still be a connected screen.
    const uikit::Screen* screen = static_cast<const uikit::Screen*>(nativeDisplay);
    *width = screen->GetPixelWidth();
    *height = screen->GetPixelHeight();
}

uikit::ApplicationDelegate* MakeController() { return new VexraAppController(); }
}  // namespace

void VexraView::TouchesBegan(const std::vector<uikit::Touch*>& changed, const std::vector<uikit::Touch*>& all)
{
    // A full-screen movie takes the touch first (it may end on it); the touch tracking still sees
    // it, so its later phases find it.
    if (IOSIsFullScreenVideoPlaying())
        HandleFullScreenVideoTouch();
    IOSTouchesBegan(changed, all);
}
void VexraView::TouchesMoved(const std::vector<uikit::Touch*>& changed, const std::vector<uikit::Touch*>& all) { IOSTouchesMoved(changed, all); }
void VexraView::TouchesEnded(const std::vector<uikit::Touch*>& changed, const std::vector<uikit::Touch*>& all) { IOSTouchesEnded(changed, all); }
void VexraView::TouchesCancelled(const std::vector<uikit::Touch*>& changed, const std::vector<uikit::Touch*>& all) { IOSTouchesCancelled(changed, all); }

// Turns a target rate into display-link ticks per frame, on a base of 60 ticks a second. The
// division is cut down to a whole number: 30 gives 2, 25 gives 2 (from 2.4) and 45 gives 1 (from
// 1.33). A rate of 120 gives 0.5, cut to 0 and raised to 1; zero and negative rates give 1 without
// dividing.
int32_t FrameIntervalForRate(int32_t rate)
{
    const int32_t interval = rate >= 1 ? static_cast<int32_t>(60.0 / rate) : 1;
    return interval == 0 ? 1 : interval;
}

void VexraAppController::SetLaunchOptions(const LaunchOptions& options) { s_LaunchOptions = options; }
VexraAppController* VexraAppController::Get() { return s_Controller; }

// The quit handler is copied here, so a later SetLaunchOptions does not change it for this
// controller. From this point the free callbacks can reach the object.
VexraAppController::VexraAppController() : m_QuitHandler(s_LaunchOptions.quitHandler) { s_Controller = this; }

// The display link goes first because its callback holds a raw pointer to this object. The hooks
// and the published view pointers are cleared in the body, before the members are destroyed, since
// the window and the game view die with those members and the globals would be left pointing at
// them.
VexraAppController::~VexraAppController()
{
    DestroyDisplayLink();
    IOSCoreMotionStop();
    DismissSplashScreen();
    RemoveKeyboardViewHooks();
    KeyboardDelegate::Destroy();
    SetContentOrientationSource(nullptr);
    s_ContentView = nullptr;
    SetTouchGameView(nullptr);
    SetShellCallbacks({});
    // A controller made later has already put itself here; the older one must not clear that entry
    // as it goes.
    if (s_Controller == this)
        s_Controller = nullptr;
}

// Must run before the application looks the delegate up by this name; MakeController then builds
// it on demand.
void RegisterVexraAppController() { uikit::RegisterDelegateClass("VexraAppController", &MakeController); }

// --- Launch --------------------------------------------------------------------------------------

bool VexraAppController::DidFinishLaunching()
{
    PrintConsole("-> applicationDidFinishLaunching()\n");
    // Installed before the engine starts, so that a quit, stop, rate or display-size call made
    // during its start already finds a handler.
    SetShellCallbacks({&OnQuit, &OnStop, &OnFramerateChange, &OnDisplaySize});
    // The clocks are switched before the engine starts. Done later, the times taken during its
    // start would come from a different clock than the frames.
    if (App().GetDisplayLinkMode() == uikit::DisplayLinkMode::Manual)
        UseManualClocks(s_LaunchOptions.manualClockHandler);
    if (s_LaunchOptions.dataFolder.empty())
        IOSInitEngineNoGraphics(s_LaunchOptions.bundlePath.c_str());
    else
        IOSInitEngineNoGraphicsWithDataFolder(s_LaunchOptions.bundlePath.c_str(), s_LaunchOptions.dataFolder.c_str());
    // The rendering interface is chosen before any window exists.
    if (!HasARGV("nographics"))
        SelectRenderingAPI();
    // The order from here on is fixed: the main display needs the window and view as raw pointers,
    // and CreateUI asserts that both exist.
    CreateWindowAndGameView();
    uikit::Screen& screen = App().GetMainScreen();
    if (!DisplayManager::Exists())
        DisplayManager::Initialize(screen);
    DisplayManager::Instance().MainDisplay()->CreateWithWindow(m_Window.get(), m_VexraView.get());
    CreateUI();
    PreStartVexra();
    KeyboardDelegate::Instance().SetSystemKeyboard(&App().GetSystemKeyboard());
    InstallKeyboardViewHooks();
    return true;
}

void VexraAppController::CreateWindowAndGameView()
{
    m_Window = std::make_unique<uikit::Window>(App().GetMainScreen().GetBounds());
    m_VexraView = CreateVexraView();
}

std::unique_ptr<VexraView> VexraAppController::CreateVexraView()
{
    uikit::Screen& screen = App().GetMainScreen();
    auto view = std::make_unique<VexraView>(screen.GetBounds());
    // Falls back to the ordinary scale when the screen reports no native one. This factor holds
    // until CreateUI, which sets the view to the screen's ordinary scale.
    const float native = screen.GetNativeScale();
    view->SetContentScaleFactor(native > 0.0f ? native : screen.GetScale());
    return view;
}

void VexraAppController::CreateUI()
{
    VEXRA_ASSERT_MSG(m_VexraView != nullptr, "_vexraView should be inited at this point");
    VEXRA_ASSERT_MSG(m_Window != nullptr, "_window should be inited at this point");
    // The root view controllers come with the view handling: the game view is the root view.
    m_VexraView->SetContentScaleFactor(App().GetMainScreen().GetScale());
    m_VexraView->SetAutoresizingMask(18);
    // A plain pointer to the view that m_VexraView owns. The root view controllers are handed this
    // same view in turn, so it must not be replaced while one of them holds it.
    m_RootView = m_VexraView.get();
    VEXRA_ASSERT_MSG(m_RootView != nullptr, "_rootView  should be inited at this point");
    m_Window->SetRootView(m_RootView);
    m_Window->MakeKeyAndVisible();
    App().SetKeyWindow(m_Window.get());
    SetTouchGameView(m_VexraView.get());
    // Published before the orientation source is installed, so the first reader already finds the
    // view.
    s_ContentView = m_VexraView.get();
    SetContentOrientationSource(&ContentOrientation);
    // The root view controller exists from here on; the window takes it when the game view shows.
    m_RootController = &CreateRootViewController();
    // The launch artwork again until the game view shows, with the loading indicator over it.
    const uikit::Screen& screen = App().GetMainScreen();
    const uikit::PropertyValue& info = uikit::Bundle::Main().GetInfoDictionary();
    const uikit::PropertyValue* storyboard = info.Find("UILaunchStoryboardName");
    const ShellFlags& flags = GetShellFlags();
    SplashDevice device;
    device.bounds = screen.GetBounds().size;
    device.scale = screen.GetScale();
    device.ios7 = flags.systemVersion70;
    device.ios8 = flags.systemVersion80;
    device.launchStoryboardName =
        storyboard != nullptr && storyboard->GetKind() == uikit::PropertyValue::Kind::String ? storyboard->GetString().c_str()
                                                                                           : nullptr;
    PresentSplashScreen(*m_Window, s_LaunchOptions.bundlePath, info, device,
                        m_RootController != nullptr ? ClampOrientation(m_RootController->GetInterfaceOrientation()) : 1);
    // There may be no splash to show, and then no indicator is started.
    if (SplashScreen* splash = GetSplashScreen())
        StartActivityIndicator(&splash->view, LoadingIndicatorStyle(info));
}

// Runs once, from the main queue, after the first DidBecomeActive. The steps build on each other:
// graphics before the first scene, the scene before ShowGameUI renders it, and the display link
// last, so that no tick can come in halfway through the start.
void VexraAppController::StartVexra()
{
    VEXRA_ASSERT_MSG(!GetShellFlags().engineReady, "[VexraAppController startVexra:] called after Vexra has been initialized");
    // A termination that came before this queued start (a signal during the launch) already shut
    // the engine down: nothing is started after it.
    if (IOSIsEngineShutDown())
        return;
    IOSInitEngineGraphics(false);
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    // Without player settings the frequency passed is 0.
    IOSCoreMotionStart(settings != nullptr ? settings->accelerometerFrequency : 0);
    // Screens connected before this point were only stored by DidConnectScreen, because
    // engineReady was not set. This call reports them along with the main screen, before the first
    // scene loads.
    SendDisplayList();
    IOSLoadFirstScene();
    PrintConsole("-> first scene loaded; %zu objects in memory\n", Object::GetLoadedObjectCount());
    ShowGameUI();
    CreateDisplayLink();
    IOSSetPlayerFocus(true);
}

// Replaces the splash with the game view and runs the first frames. Orientation and surface size
// are settled before the first RenderFrame, so that the frame is drawn at its final size.
void VexraAppController::ShowGameUI()
{
    StopActivityIndicator();
    DismissSplashScreen();
    CheckOrientationRequest();
    // CheckOrientationRequest may already have made the switch; this covers the case where no
    // request was pending.
    if (m_Window->GetRootViewController() != m_RootController)
        TransitionToViewController(*m_RootController);
    // Orientation 0 means that no surface size has been sent to the engine yet. Passing 0 lets the
    // view's own shape choose.
    if (m_CurrentOrientation == 0)
        UpdateSurfaceSize(0);
    m_Window->AddSubview(m_RootView);
    m_Window->BringSubviewToFront(m_RootView);
    ShellFlags& flags = GetShellFlags();
    // Set before the frames below, so that a rotation, screen change or lifecycle event from here
    // on takes the path of a running engine.
    flags.engineReady = true;
    flags.skipPresent = true;
    // Unless the engine is paused, two frames run here: this one with skipPresent set, and a
    // second through Repaint with it cleared. Both count in m_FramesRun, so with a frame limit of
    // 1 this frame reaches the limit and the one in Repaint does not run.
    if (!IOSIsPaused())
        RenderFrame();
    flags.skipPresent = false;
    Repaint();
}

// --- Rendering -----------------------------------------------------------------------------------

void VexraAppController::CreateDisplayLink()
{
    // A repeated call keeps the existing link, and after the engine's shut-down no new one is
    // made.
    if (m_DisplayLink != nullptr || IOSIsEngineShutDown())
        return;
    m_DisplayLink = std::make_unique<uikit::DisplayLink>(&RepaintDisplayLink, this, App().GetDisplayLinkMode(), App().GetClock());
    // Needs the link to exist, since CallbackFramerateChange sets the interval only on a live
    // link. It comes before the link is added, so the first tick already has the right interval.
    CallbackFramerateChange(IOSGetTargetFrameRate());
    App().AddDisplayLink(m_DisplayLink.get());
}

// Can be called any number of times: stop, quit, termination, the frame limit and the destructor
// all come through here, and the calls after the first find no link.
void VexraAppController::DestroyDisplayLink()
{
    if (m_DisplayLink == nullptr)
        return;
    m_DisplayLink->Invalidate();
    // The destructor may run after the loop has ended, when there is no running application to
    // remove the link from.
    if (uikit::PlatformApplication::IsRunning())
        App().RemoveDisplayLink(m_DisplayLink.get());
    m_DisplayLink.reset();
}

// One display-link tick. The link is paused while its frame runs, so ticks do not pile up behind a
// slow frame. Afterwards the member is read again instead of the local pointer, which would dangle
// if the frame destroyed the link.
void VexraAppController::RepaintDisplayLink(void* self)
{
    VexraAppController& controller = *static_cast<VexraAppController*>(self);
    uikit::DisplayLink* link = controller.m_DisplayLink.get();
    if (link != nullptr)
        link->SetPaused(true);
    if (!GetShellFlags().resigned)
    {
        controller.Repaint();
        controller.ProcessTouchEvents();
    }
    // The frame may have destroyed the link (stop, quit).
    if (controller.m_DisplayLink != nullptr)
        controller.m_DisplayLink->SetPaused(false);
}

// One pass of the main loop, called by the link, by ShowGameUI and by WillResignActive. The
// orientation request comes first, so that a frame in this pass is drawn at the new size, and UI
// events are delivered before the player loop that may react to them. All but the frame itself
// also happens while the engine is paused.
void VexraAppController::Repaint()
{
    CheckOrientationRequest();
    IOSApplyLocationRequests(App().GetLocationManager());
    IOSDeliverUIEvents();
    // The media main queue and the full-screen movies run while the engine is paused for them;
    // a movie that ended here has resumed the engine before the check below.
    RunMediaLoaderMainQueue();
    TickFullScreenVideo();
    if (!IOSIsPaused())
        RenderFrame();
}

void VexraAppController::RenderFrame()
{
    // Once the limit is reached, the ticks that still come before FinishFrameLimit runs must not
    // add frames to the count.
    if (m_FrameLimitReached || IOSIsEngineShutDown())
        return;
    // Done before the context scope opens, because the scope takes the main display's surface and
    // must get the rebuilt one.
    if (m_VexraView != nullptr)
        RecreateGLESSurfaceIfNeeded(*m_VexraView);
    {
        // Binds the main display's surface for the inner block only; without a display manager or
        // main display it is given a null surface.
        GlesContextScope scope(DisplayManager::Exists() && DisplayManager::Instance().MainDisplay() != nullptr
                                   ? DisplayManager::Instance().MainDisplay()->Surface()
                                   : nullptr);
        // The counter goes up after the frame, so the number of the frame about to run is one
        // more: the first frame is 1.
        CaptureListedFrame(m_FramesRun + 1);
        IOSProcessInput();
        IOSPlayerLoop();
    }
    ++m_FramesRun;
    // A negative limit means none. With a limit of 3 the third frame sets the flag; a limit of 0
    // still lets one frame run, since the test comes after it.
    if (s_LaunchOptions.frameLimit >= 0 && m_FramesRun >= s_LaunchOptions.frameLimit && !m_FrameLimitReached)
    {
        m_FrameLimitReached = true;
        // Posted rather than called, because this code may be inside the display link's callback,
        // and the finish destroys the link and shuts the engine down.
        App().PostToMainQueue([](void* self) { static_cast<VexraAppController*>(self)->FinishFrameLimit(); }, this);
    }
}

void VexraAppController::FinishFrameLimit()
{
    PrintConsole("-> ran %d frames in %.3f s\n", m_FramesRun, GetTimeSinceStartup());
    DestroyDisplayLink();
    WillTerminate();
    App().Stop();
}

// Takes in input that arrived during the frame, so it can count for the next one without waiting
// for another turn of the loop.
void VexraAppController::ProcessTouchEvents()
{
    if (!m_ExtraInputPass || App().IsIgnoringInteractionEvents())
        return;
    App().AcceptPendingInput();
}

void VexraAppController::CallbackFramerateChange(int32_t rate)
{
    const int32_t interval = FrameIntervalForRate(rate);
    // The extra input pass is for full-rate running on more than one processor: a rate of 60 gives
    // interval 1 and allows it, 30 gives 2 and turns it off. The flag is updated even when there
    // is no link.
    m_ExtraInputPass = interval == 1 && IOSGetCpuCount() > 1;
    if (m_DisplayLink != nullptr)
        m_DisplayLink->SetFrameInterval(interval);
}

void VexraAppController::Quit()
{
    // Set before the link goes, so that nothing still on its way through RepaintDisplayLink starts
    // another frame.
    GetShellFlags().resigned = true;
    DestroyDisplayLink();
    if (m_QuitHandler != nullptr)
    {
        // With a handler the function returns to its caller, and ending the process is the
        // handler's task. Without one, std::exit is reached only if ExitProcessWithCode comes
        // back.
        m_QuitHandler();
        return;
    }
    ExitProcessWithCode(0);
    std::exit(0);
}

bool VexraAppController::Paused() const { return IOSIsPaused(); }
void VexraAppController::SetPaused(bool paused) { IOSSetPaused(paused); }

// --- Orientation ---------------------------------------------------------------------------------

void VexraAppController::UpdateSurfaceSize(int32_t orientation)
{
    const uikit::Rect bounds = m_VexraView->GetBounds();
    const float scale = m_VexraView->GetContentScaleFactor();
    // Points become pixels, rounded to the nearest: 414 points at a scale of 2.608 make 1079.712,
    // and adding 0.5 before the cut gives 1080 where a plain cast would give 1079.
    const int32_t width = static_cast<int32_t>(bounds.size.width * scale + 0.5f);
    const int32_t height = static_cast<int32_t>(bounds.size.height * scale + 0.5f);
    // With no orientation given, a view wider than tall counts as landscape (3) and anything else,
    // a square included, as portrait (1).
    if (orientation == 0)
        orientation = width > height ? 3 : 1;
    // The engine's answer is kept, not the argument, so later comparisons with
    // m_CurrentOrientation use what the engine accepted. The copy in the view is the one
    // ContentOrientation reads from other threads.
    m_CurrentOrientation = IOSUpdateSurfaceSize(width, height, orientation);
    m_VexraView->curOrientation = m_CurrentOrientation;
}

// Turns the view, the window and the surface to an orientation. The frames must be set before
// UpdateSurfaceSize, which reads the view's bounds.
void VexraAppController::ApplyOrientation(int32_t orientation)
{
    // The view takes the shape of the orientation: landscape wide, portrait tall.
    uikit::Rect frame = m_VexraView->GetFrame();
    const bool landscape = orientation == 3 || orientation == 4;
    // Swaps only when the shape does not fit: a 375 by 667 frame becomes 667 by 375 for
    // orientation 3, and a following turn to 4 leaves it as it is. A square never counts as wide,
    // so without the last test it would be swapped to no effect.
    if (landscape != (frame.size.width > frame.size.height) && frame.size.width != frame.size.height)
        std::swap(frame.size.width, frame.size.height);
    m_VexraView->SetFrame(frame);
    m_Window->SetFrame(frame);
    UpdateSurfaceSize(orientation);
    // The rotation's end: a changed size rebuilds the surface now.
    ViewLayoutSubviews(*m_VexraView);
    ViewDidRotate(*m_VexraView);
}

ViewControllerHooks VexraAppController::MakeControllerHooks()
{
    // The two orientation hooks capture this object, so a controller built with them must not
    // outlive it. Those in m_RootControllers are its own; one returned by
    // CreateVexraViewControllerForOrientation belongs to the caller.
    ViewControllerHooks hooks;
    hooks.updateAppOrientation = [this](int32_t o) { ApplyOrientation(o); };
    hooks.interfaceWillChangeOrientation = [this](int32_t o) { ApplyOrientation(o); };
    hooks.keyboardStartReorientation = [] {
        if (KeyboardDelegate::Exists())
            KeyboardDelegate::Instance().StartReorientation();
    };
    hooks.keyboardFinishReorientation = [] {
        if (KeyboardDelegate::Exists())
            KeyboardDelegate::Instance().FinishReorientation();
    };
    hooks.orientationEnabled = IOSIsOrientationEnabled;
    hooks.engineAutorotates = IOSAutoRotationRequested;
    hooks.deferSystemGesturesMode = [] {
        const PlayerSettings* settings = GetPlayerSettingsIfExists();
        return settings != nullptr ? settings->deferSystemGesturesMode : 0;
    };
    hooks.hideHomeIndicator = [] {
        const PlayerSettings* settings = GetPlayerSettingsIfExists();
        return settings != nullptr && settings->hideHomeButton;
    };
    return hooks;
}

// Makes the controller of a kind on first use and keeps it. TransitionToViewController compares
// addresses to see whether anything changes, so there must be one object per kind. The kind is the
// index into m_RootControllers and must be a valid one.
VexraViewControllerBase& VexraAppController::RootControllerFor(int32_t kind)
{
    std::unique_ptr<VexraViewControllerBase>& slot = m_RootControllers[kind];
    if (!slot)
        slot = MakeRootViewController(static_cast<RootControllerKind>(kind), MakeControllerHooks());
    return *slot;
}

std::unique_ptr<VexraViewControllerBase> VexraAppController::CreateVexraViewControllerForOrientation(int32_t orientation)
{
    if (orientation < 1 || orientation > 4)
    {
        VEXRA_ASSERT_MSG(false, "bad UIInterfaceOrientation provided");
        return nullptr;
    }
    return MakeRootViewController(RootControllerKindForOrientation(orientation), MakeControllerHooks());
}

VexraViewControllerBase* VexraAppController::CreateRootViewControllerForOrientation(int32_t orientation)
{
    if (orientation == 0)
    {
        VEXRA_ASSERT_MSG(false, "Bad UIInterfaceOrientation provided");
        return nullptr;
    }
    if (orientation < 1 || orientation > 4)
    {
        CreateVexraViewControllerForOrientation(orientation);  // asserts and makes nothing
        return nullptr;
    }
    // The slot is chosen by kind, the same slots that RootControllerFor fills, so both ways lead
    // to the same controller.
    std::unique_ptr<VexraViewControllerBase>& slot = m_RootControllers[static_cast<int32_t>(RootControllerKindForOrientation(orientation))];
    if (!slot)
        slot = CreateVexraViewControllerForOrientation(orientation);
    return slot.get();
}

VexraViewControllerBase& VexraAppController::CreateRootViewController()
{
    if (IOSAutoRotationRequested())
        return RootControllerFor(static_cast<int32_t>(RootControllerKind::kDefault));
    // The requested orientation is the screen manager's, always 1..4 (ClampOrientation reads
    // anything above as portrait; 0 means none was chosen yet).
    const int32_t requested = ClampOrientation(IOSGetRequestedOrientation());
    // A request of 0 becomes 1 (portrait). The argument is therefore within 1..4, which the
    // dereference below relies on, because a bad orientation would return null.
    VexraViewControllerBase* controller = CreateRootViewControllerForOrientation(requested >= 1 ? requested : 1);
    return *controller;
}

// Follows the chain of presented controllers from the window's root to its end. The result is null
// when there is no window or it has no root yet.
uikit::ViewController* VexraAppController::TopMostController() const
{
    uikit::ViewController* top = m_Window != nullptr ? m_Window->GetRootViewController() : nullptr;
    while (top != nullptr && top->GetPresentedViewController() != nullptr)
        top = top->GetPresentedViewController();
    return top;
}

void VexraAppController::FinishRenderingBeforeRotation() { IOSFinishRenderingBeforeRotation(); }

// Makes a controller the window's root and moves the one game view over to it. The current root is
// cast to the shared base class, so the window's root must always be one of these controllers.
void VexraAppController::TransitionToViewController(VexraViewControllerBase& controller)
{
    // The window's root already: nothing moves (the first transition finds no root yet).
    auto* current = static_cast<VexraViewControllerBase*>(m_Window->GetRootViewController());
    if (current == &controller)
        return;
    WillTransitionToViewController(controller, current);
    const uikit::Rect frame = m_Window->GetFrame();
    m_Window->SetFrame({frame.origin, {1, 1}});
    // Both controllers use the same view, so the old one lets go of it before the new one takes
    // it.
    if (current != nullptr)
        current->SetView(nullptr);
    m_Window->SetRootViewController(nullptr);
    m_Window->SetRootViewController(&controller);
    m_RootController = &controller;
    controller.SetView(m_RootView);
    // The window's frame before the change: the main screen's here, whose bounds do not turn
    // with the interface (a landscape window keeps its landscape frame).
    m_Window->SetFrame(frame);
    m_Window->MakeKeyAndVisible();
    ++m_RootControllerSwitches;
    PrintConsole("-> root view controller %s\n", RootControllerClassName(controller.GetKind()));
    // The new controller starts from the orientation now on screen, or portrait if none is set
    // yet, so that its appearing can tell whether a turn is needed.
    controller.SetInterfaceOrientation(m_CurrentOrientation >= 1 ? ClampOrientation(m_CurrentOrientation) : 1);
    // A fixed controller brings its orientation with it.
    controller.ViewWillAppear();
}

// Goes to a fixed orientation: picks the controller for it, makes it the root, and turns the view
// if that is still needed.
void VexraAppController::OrientInterface(int32_t orientation)
{
    // Nothing to do only if a fixed controller is already the root at this orientation. Under the
    // autorotating controller the switch must go on even when the orientation matches, or the view
    // would keep following the device.
    if (orientation == m_CurrentOrientation && m_RootController &&
        m_RootController == m_Window->GetRootViewController() && m_RootController->GetKind() != RootControllerKind::kDefault)
        return;
    VexraViewControllerBase* controller = CreateRootViewControllerForOrientation(orientation);
    if (controller == nullptr)
        return;
    // Before the first frames there is no rendering to finish.
    if (GetShellFlags().engineReady)
        FinishRenderingBeforeRotation();
    if (KeyboardDelegate::Exists())
        KeyboardDelegate::Instance().StartReorientation();
    TransitionToViewController(*controller);
    // The transition may already have applied the orientation through the controller's hooks; this
    // catches the case where it did not, without turning twice.
    if (m_CurrentOrientation != orientation)
        ApplyOrientation(orientation);
    App().SetStatusBarOrientation(orientation);
    if (KeyboardDelegate::Exists())
        KeyboardDelegate::Instance().FinishReorientation();
}

// Carries out a pending orientation request, and returns at once when there is none, which makes
// it cheap enough for every Repaint.
void VexraAppController::CheckOrientationRequest()
{
    if (!IOSOrientationRequestPending())
        return;
    if (IOSAutoRotationRequested())
    {
        TransitionToViewController(CreateRootViewController());
        if (m_CurrentOrientation == 0)
            UpdateSurfaceSize(0);
        // The view takes the device's orientation now, not at the device's next turn.
        AttemptRotationToDeviceOrientation();
    }
    else
    {
        const int32_t requested = IOSGetRequestedOrientation();
        // A request outside 1..4 changes no controller, but the surface still gets a size if it
        // has none.
        if (requested >= 1 && requested <= 4)
            OrientInterface(requested);
        else if (m_CurrentOrientation == 0)
            UpdateSurfaceSize(0);
    }
    // Cleared only after the work, so the request still counts as pending while the transition
    // runs.
    IOSClearOrientationRequest();
}

void VexraAppController::AttemptRotationToDeviceOrientation()
{
    // Only the autorotating controller follows the device, and only a device that reports an
    // orientation.
    const int32_t device = App().GetDeviceOrientation();
    if (device >= 1 && device <= 4 && m_RootController && m_RootController->GetKind() == RootControllerKind::kDefault)
        DidChangeDeviceOrientation(device);
}

void VexraAppController::DidChangeDeviceOrientation(int32_t orientation)
{
    // The device turned: under the autorotating controller the view follows within the enabled
    // orientations; a fixed controller keeps its own.
    if (m_RootController)
    {
        if (m_RootController->GetKind() == RootControllerKind::kDefault)
        {
            // The controller is first told the orientation now shown, so that the transition
            // starts from the real state and not from one it remembers from earlier.
            m_RootController->SetInterfaceOrientation(m_CurrentOrientation >= 1 ? ClampOrientation(m_CurrentOrientation) : 1);
            m_RootController->TransitionToOrientation(orientation);
        }
        return;
    }
    // Reached only before a root controller exists; the view is then turned directly, with the
    // same limits the controller would apply.
    if (IOSAutoRotationRequested() && IOSIsOrientationEnabled(orientation))
        ApplyOrientation(orientation);
}

// --- Displays ------------------------------------------------------------------------------------

void VexraAppController::SendDisplayList()
{
    // The main screen is always the first entry and external screens follow in the order they were
    // connected. The engine gets plain pointers to them.
    std::vector<void*> displays = {&App().GetMainScreen()};
    for (const auto& screen : m_ExternalScreens)
        displays.push_back(screen.get());
    IOSUpdateDisplayList(displays.data(), static_cast<int32_t>(displays.size()));
}

void VexraAppController::DidConnectScreen(int32_t pixelWidth, int32_t pixelHeight, float scale)
{
    // The size comes in pixels and is stored in points: 1920 by 1080 at scale 2 makes a 960 by 540
    // screen. The scale must not be 0. Each screen has its own allocation, so the pointers given
    // to the display manager and the engine stay valid when the vector grows.
    m_ExternalScreens.push_back(
        std::make_unique<uikit::Screen>(uikit::Size{pixelWidth / scale, pixelHeight / scale}, scale));
    if (DisplayManager::Exists())
        DisplayManager::Instance().RegisterScreen(m_ExternalScreens.back().get());
    if (GetShellFlags().engineReady)
        SendDisplayList();
}

// The event does not say which screen went, so the one connected last is removed: after A and then
// B, the first disconnect takes B. With no external screen it does nothing.
void VexraAppController::DidDisconnectScreen()
{
    if (m_ExternalScreens.empty())
        return;
    // The engine and the display manager let go of the screen while it still exists; the shortened
    // list is sent only after it is destroyed, so it holds no pointer to it.
    IOSClearDisplayActivation(m_ExternalScreens.back().get());
    // Cameras are pointed away from its surface before the surface goes.
    if (DisplayManager::Exists())
        DisplayManager::Instance().ScreenDidDisconnect(m_ExternalScreens.back().get());
    m_ExternalScreens.pop_back();
    if (GetShellFlags().engineReady)
        SendDisplayList();
}

void VexraAppController::DidReceiveKeyboardText(const std::string& text)
{
    // Text with an emoji is refused by the delegate's filter and changes nothing.
    if (KeyboardDelegate::Exists() && KeyboardDelegate::Instance().IsActive())
        KeyboardDelegate::Instance().Type(text);
}

void VexraAppController::DidChangeKeyState(int32_t code, bool down)
{
    // A key before the engine is up has no input manager to reach and is dropped.
    if (InputManager* input = GetInputManagerIfExists())
        input->SetKeyState(code, down);
}

void VexraAppController::DidReachCapturePoint(const std::string& name) { CaptureNamedPoint(name); }

// Ends the running input: cancelled input goes through Cancel, finished input through Hide. With
// no active keyboard the event is ignored.
void VexraAppController::DidFinishKeyboardInput(bool canceled)
{
    if (!KeyboardDelegate::Exists() || !KeyboardDelegate::Instance().IsActive())
        return;
    if (canceled)
        KeyboardDelegate::Instance().Cancel();
    else
        KeyboardDelegate::Instance().Hide();
}

void VexraAppController::DidUpdateLocation(const uikit::LocationSample& s)
{
    LocationDidUpdate(s.timestamp, s.latitude, s.longitude, s.altitude, s.horizontalAccuracy, s.verticalAccuracy);
}

// The timestamp comes last here, while LocationDidUpdate takes it first; all the arguments are
// numbers, so a mix-up would compile.
void VexraAppController::DidUpdateHeading(const uikit::HeadingSample& s)
{
    LocationDidUpdateHeading(s.magneticHeading, s.trueHeading, s.x, s.y, s.z, s.timestamp);
}

void VexraAppController::DidFailLocation() { LocationDidFail(); }

// --- Notifications -------------------------------------------------------------------------------

void VexraAppController::DidReceiveLocalNotification(const uikit::LocalNotification& notification)
{
    // Observers are told first and the notification is queued after; the remote notification and
    // registration handlers below keep the same order.
    uikit::NotificationCenter::Default().Post("kVexraDidReceiveLocalNotification");
    QueueReceivedLocalNotification(notification);
}

void VexraAppController::DidReceiveRemoteNotification(const uikit::PropertyValue& payload)
{
    uikit::NotificationCenter::Default().Post("kVexraDidReceiveRemoteNotification");
    QueueRemoteNotification(payload);
}

void VexraAppController::DidReceiveRemoteNotification(const uikit::PropertyValue& payload,
                                                      void (*completion)(int32_t result))
{
    // The completion is called as soon as the payload is queued, with the same result for any
    // payload, so it does not tell whether the game has handled it.
    DidReceiveRemoteNotification(payload);
    if (completion != nullptr)
        completion(1);
}

void VexraAppController::DidRegisterForRemoteNotifications(const std::string& deviceToken)
{
    uikit::NotificationCenter::Default().Post("kVexraDidRegisterForRemoteNotificationsWithDeviceToken");
    SetDeviceToken(deviceToken);
}

void VexraAppController::DidFailToRegisterForRemoteNotifications(const std::string& description)
{
    uikit::NotificationCenter::Default().Post("kVexraDidFailToRegisterForRemoteNotificationsWithError");
    SetRegistrationError(description.c_str());
}

bool VexraAppController::OpenURL(const std::string& url, const std::string& sourceApplication,
                                 const uikit::PropertyValue& annotation)
{
    // Keys are added only for values that are present, so an observer must expect each of them to
    // be missing. The dictionary and the URL pointer live only for this call and must be copied if
    // kept.
    uikit::PropertyValue info = uikit::PropertyValue::Dictionary();
    if (!url.empty())
        info.GetDictionary()["url"] = uikit::PropertyValue::String(url);
    if (!sourceApplication.empty())
        info.GetDictionary()["sourceApplication"] = uikit::PropertyValue::String(sourceApplication);
    if (!annotation.IsNone())
        info.GetDictionary()["annotation"] = annotation;
    uikit::NotificationCenter::Default().Post("kVexraOnOpenURL", url.c_str(), &info);
    return true;
}

// --- Lifecycle -----------------------------------------------------------------------------------

void VexraAppController::DidBecomeActive()
{
    PrintConsole("-> applicationDidBecomeActive()\n");
    // Only queued here. If the snapshot's own job has not run yet, it will find resigned cleared
    // at the end of this function and add nothing.
    RemoveSnapshotView();
    ShellFlags& flags = GetShellFlags();
    if (flags.engineReady)
    {
        // Lifts only the pause that WillResignActive made. An engine that was already paused when
        // the application resigned stays paused.
        if (IOSIsPaused() && !flags.pausedAtResign)
        {
            IOSQueueResumeEvent();
            IOSSetPaused(false);
        }
        IOSSetPlayerFocus(true);
    }
    else if (!flags.startScheduled)
    {
        flags.startScheduled = true;
        App().PostToMainQueue([](void* self) { static_cast<VexraAppController*>(self)->StartVexra(); }, this);
    }
    flags.resigned = false;
}

void VexraAppController::WillResignActive()
{
    PrintConsole("-> applicationWillResignActive()\n");
    ShellFlags& flags = GetShellFlags();
    if (flags.engineReady && !IOSIsEngineShutDown())
    {
        IOSSetPlayerFocus(false);
        // Recorded before the pause below, or that pause would look like the game's own and would
        // not be lifted on return.
        flags.pausedAtResign = IOSIsPaused();
        // The cast makes this one test for 0 or 1: a behaviour of -1 becomes 4294967295 and does
        // not pause.
        if (!flags.pausedAtResign && static_cast<uint32_t>(IOSGetBackgroundBehaviour()) < 2)
        {
            // The order matters. The pause event is queued first, the Repaint then gives the game
            // one more frame to react to it, and only then is the engine paused, because Repaint
            // renders nothing once it is.
            IOSQueuePauseEvent();
            Repaint();
            IOSSetPaused(true);
            App().PostToMainQueue([](void* self) { static_cast<VexraAppController*>(self)->ShowSnapshotView(); }, this);
        }
    }
    // Stops the link's ticks from rendering, and lets the queued ShowSnapshotView see that the
    // application is still inactive when it runs.
    flags.resigned = true;
}

void VexraAppController::ShowSnapshotView()
{
    // The job was queued earlier, so the state is checked again: the application may have become
    // active since, and a snapshot already shown is kept.
    if (!GetShellFlags().resigned || m_RootView == nullptr || m_SnapshotView != nullptr)
        return;
    m_SnapshotView = CreateSnapshotView(*m_RootView);
    if (m_SnapshotView != nullptr)
        m_RootView->AddSubview(m_SnapshotView.get());
}

void VexraAppController::RemoveSnapshotView()
{
    App().PostToMainQueue(
        [](void* self) {
            // Destroying the view takes it out of its superview.
            static_cast<VexraAppController*>(self)->m_SnapshotView.reset();
        },
        this);
}

void VexraAppController::DidEnterBackground() { PrintConsole("-> applicationDidEnterBackground()\n"); }

void VexraAppController::WillEnterForeground()
{
    PrintConsole("-> applicationWillEnterForeground()\n");
    // The main surface's recreation comes with the graphics device.
}

void VexraAppController::DidReceiveMemoryWarning()
{
    PrintConsole("WARNING -> applicationDidReceiveMemoryWarning()\n");
    IOSLowMemory();
}

// Frames and motion samples are stopped before the engine goes down, so that neither reaches it
// afterwards. Later calls see the shut-down through IOSIsEngineShutDown: StartVexra, RenderFrame
// and CreateDisplayLink then do nothing.
void VexraAppController::WillTerminate()
{
    PrintConsole("-> applicationWillTerminate()\n");
    DestroyDisplayLink();
    IOSCoreMotionStop();
    IOSShutdownEngine();
}

void VexraAppController::DidReceiveAcceleration(float x, float y, float z, double timestamp)
{
    // The device's samples reach the engine only while the accelerometer runs, on its queue; a
    // scripted run's at once, so a script reads the sample in the frame of its tick however loaded
    // the machine is.
    uikit::MotionManager* motion = GetMotionManager();
    // A sample that arrives while the accelerometer is stopped is dropped, not kept for later.
    if (motion != nullptr && motion->IsAccelerometerActive())
    {
        motion->PushAccelerometerSample({x, y, z, timestamp});
        if (App().IsScripted())
            motion->DeliverPending();
    }
}
