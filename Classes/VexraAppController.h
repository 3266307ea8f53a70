#pragma once
// The application delegate: brings the engine up in two halves (without graphics in the launch
// callback, then graphics, the first scene and the frame driver one run-loop turn after the
// application first becomes active), drives every frame from its display link, and turns the
// application's lifecycle into the engine's pause, focus and shutdown.
//
// Launch order: DidFinishLaunching ("-> applicationDidFinishLaunching()": the engine without
// graphics, the window and the game view, CreateUI with the splash screen and the activity
// indicator, PreStartVexra, the keyboard delegate on the application's system keyboard) ->
// DidBecomeActive ("-> applicationDidBecomeActive()": the start scheduled once) -> next turn
// StartVexra (graphics, the accelerometer at the player settings' frequency, the display list,
// the first scene, ShowGameUI taking the splash away, the display link, focus).
//
// Frames: the display link fires every `interval` 60 Hz ticks, the interval following from the
// target frame rate (FrameIntervalForRate); a tick while resigned does nothing; a paused player
// still gets orientation requests applied but runs no input step and no player loop. With a frame
// limit (the player's `-frames N`) the controller terminates after N player-loop frames.
//
// Main thread only.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kits/UIKit/Application.h"
#include "Kits/UIKit/DisplayLink.h"
#include "Kits/UIKit/View.h"
#include "Kits/UIKit/ViewController.h"

class VexraViewControllerBase;
struct ViewControllerHooks;

class SnapshotView;

// The game view: the view the engine renders into and the touches land on.
class VexraView final : public uikit::View, public uikit::TouchResponder
{
public:
    explicit VexraView(uikit::Rect frame) : View(frame) { SetTouchResponder(this); }
    void TouchesBegan(const std::vector<uikit::Touch*>& changed, const std::vector<uikit::Touch*>& all) override;
    void TouchesMoved(const std::vector<uikit::Touch*>& changed, const std::vector<uikit::Touch*>& all) override;
    void TouchesEnded(const std::vector<uikit::Touch*>& changed, const std::vector<uikit::Touch*>& all) override;
    void TouchesCancelled(const std::vector<uikit::Touch*>& changed, const std::vector<uikit::Touch*>& all) override;

    // The surface bookkeeping (VexraAppControllerRendering.h): the size in points, the content
    // orientation, and whether the surface must be rebuilt at the next chance.
    // The content orientation is read on the motion queue's thread too (MotionSensors.h).
    uikit::Size surfaceSize;
    std::atomic<int32_t> curOrientation = 0;
    bool recreateView = false;
};

// The display-link interval for a frame rate: 60 / rate (whole ticks) for rates of 1 or more, 1
// for zero, negative and rates above 60.
int32_t FrameIntervalForRate(int32_t rate);

class VexraAppController : public uikit::ApplicationDelegate
{
public:
    struct LaunchOptions
    {
        std::string bundlePath;
        std::string dataFolder;   // empty: <bundlePath>/Data
        int32_t frameLimit = -1;  // below 0: run until terminated
        void (*quitHandler)() = nullptr;
        // In the manual display mode, called at launch with the manual clock (seconds): the
        // player hands it to the clocks above the shell that decide what a frame draws or sends.
        void (*manualClockHandler)(double (*clock)()) = nullptr;
    };
    static void SetLaunchOptions(const LaunchOptions& options);
    // The running controller (null outside the application loop).
    static VexraAppController* Get();

    VexraAppController();
    ~VexraAppController() override;

    // Launch.
    bool DidFinishLaunching() override;
    virtual std::unique_ptr<VexraView> CreateVexraView();
    void CreateUI();
    virtual void PreStartVexra() {}
    void StartVexra();
    void ShowGameUI();

    // Rendering.
    void CreateDisplayLink();
    void DestroyDisplayLink();
    void Repaint();
    void ProcessTouchEvents();
    void CallbackFramerateChange(int32_t rate);
    bool Paused() const;
    void SetPaused(bool paused);
    uikit::DisplayLink* GetDisplayLink() const { return m_DisplayLink.get(); }
    bool HasExtraInputPass() const { return m_ExtraInputPass; }

    // Lifecycle.
    void DidBecomeActive() override;
    void WillResignActive() override;
    void DidEnterBackground() override;
    void WillEnterForeground() override;
    void DidReceiveMemoryWarning() override;
    void WillTerminate() override;
    // The task switcher's snapshot: queued on the main queue when the application resigns (added
    // over the root view only if it is still inactive when the task runs) and when it becomes
    // active (removed after the activation has returned).
    void RemoveSnapshotView();
    SnapshotView* GetSnapshotView() const { return m_SnapshotView.get(); }

    // Sensors and screens.
    void DidReceiveAcceleration(float x, float y, float z, double timestamp) override;
    void DidChangeDeviceOrientation(int32_t orientation) override;
    // The platform's re-evaluation (an automatic-rotation request, a change of the allowed
    // orientations): the autorotating controller turns to the device's orientation at once.
    void AttemptRotationToDeviceOrientation();
    void DidConnectScreen(int32_t pixelWidth, int32_t pixelHeight, float scale) override;
    void DidDisconnectScreen() override;
    // The on-screen keyboard's input: typed text through the keyboard delegate's filter, then Done
    // or Cancel.
    void DidReceiveKeyboardText(const std::string& text) override;
    void DidFinishKeyboardInput(bool canceled) override;
    void DidChangeKeyState(int32_t code, bool down) override;
    // A scenario's `capture <name>`: the next frame goes to the capture folder (CapturePoints.h).
    void DidReachCapturePoint(const std::string& name) override;
    // The location manager's reports, into the engine's location and heading records.
    void DidUpdateLocation(const uikit::LocationSample& sample) override;
    void DidUpdateHeading(const uikit::HeadingSample& sample) override;
    void DidFailLocation() override;

    // Notifications: each posts its name on the default notification center, then queues what
    // arrived for the scripts (Runtime/Platform/Notifications.h).
    void DidReceiveLocalNotification(const uikit::LocalNotification& notification) override;
    void DidReceiveRemoteNotification(const uikit::PropertyValue& payload) override;
    // The background-fetch form: the completion handler gets 1 (no new data).
    void DidReceiveRemoteNotification(const uikit::PropertyValue& payload, void (*completion)(int32_t result));
    void DidRegisterForRemoteNotifications(const std::string& deviceToken) override;
    void DidFailToRegisterForRemoteNotifications(const std::string& description) override;
    // Posts "kVexraOnOpenURL" with the URL as its payload and a user info of whichever of "url",
    // "sourceApplication" and "annotation" the request carries; answers true.
    bool OpenURL(const std::string& url, const std::string& sourceApplication,
                 const uikit::PropertyValue& annotation) override;

    // Called by the managed quit after the engine shutdown; without one the process exits with 0.
    using QuitHandler = void (*)();
    void SetQuitHandler(QuitHandler handler) { m_QuitHandler = handler; }
    // The quit path: resigned, the display link gone, then the quit handler (or exit 0).
    void Quit();
    VexraView* GetVexraView() const { return m_VexraView.get(); }
    uikit::Window* GetWindow() const { return m_Window.get(); }
    int32_t GetFramesRun() const { return m_FramesRun; }
    // Applies a pending orientation request (at every repaint and once when the game view shows):
    // an automatic-rotation request makes the autorotating controller the root, a fixed one its
    // fixed controller, turning the view when the orientation changes.
    void CheckOrientationRequest();
    // The root view controller (chosen in CreateUI from the pending orientation request, the
    // window's root from ShowGameUI on) and how many times the window's root changed.
    const VexraViewControllerBase* GetRootController() const { return m_RootController; }
    int32_t GetRootControllerSwitches() const { return m_RootControllerSwitches; }
    // The current interface orientation (0 before the first was chosen).
    int32_t InterfaceOrientation() const { return m_CurrentOrientation; }

    // Controllers for interface orientations 1..4. The first makes a new fixed controller; the
    // second answers the kept one, making it on first need. Any other value is a programming error
    // (an assertion failure) and answers null.
    std::unique_ptr<VexraViewControllerBase> CreateVexraViewControllerForOrientation(int32_t orientation);
    VexraViewControllerBase* CreateRootViewControllerForOrientation(int32_t orientation);
    // The controller the last orientation request asks for: the autorotating one, or the fixed one.
    VexraViewControllerBase& CreateRootViewController();
    // The window's root view controller followed through the controllers presented over it.
    uikit::ViewController* TopMostController() const;
    // Makes `controller` the window's root and moves the game view into it. The window's bounds
    // shrink to one point while the root changes and come back after, so the old layout is
    // never laid out with the new controller.
    void TransitionToViewController(VexraViewControllerBase& controller);
    // Turns the interface to a fixed orientation (1..4): rendering finished first once the engine
    // is ready, the keyboard told, the fixed controller made the root and the status bar turned.
    void OrientInterface(int32_t orientation);

protected:
    // The launch's step before CreateUI: the window over the main screen and the game view.
    void CreateWindowAndGameView();
    // Called before the window's root changes from `from` (null at the first) to `to`.
    virtual void WillTransitionToViewController(VexraViewControllerBase& to, VexraViewControllerBase* from)
    {
        (void)to;
        (void)from;
    }
    // Before the interface turns while the engine runs: the device's work finished.
    virtual void FinishRenderingBeforeRotation();

private:
    static void RepaintDisplayLink(void* self);
    void ShowSnapshotView();
    void RenderFrame();
    void ApplyOrientation(int32_t orientation);
    ViewControllerHooks MakeControllerHooks();
    VexraViewControllerBase& RootControllerFor(int32_t kind);
    void UpdateSurfaceSize(int32_t orientation);
    void SendDisplayList();
    void FinishFrameLimit();

    std::unique_ptr<VexraView> m_VexraView;
    std::unique_ptr<uikit::DisplayLink> m_DisplayLink;
    std::unique_ptr<uikit::Window> m_Window;
    std::unique_ptr<SnapshotView> m_SnapshotView;
    uikit::View* m_RootView = nullptr;
    std::vector<std::unique_ptr<uikit::Screen>> m_ExternalScreens;
    int32_t m_CurrentOrientation = 0;
    // The autorotating controller at 0, the fixed ones at their kinds; made on first need.
    std::unique_ptr<VexraViewControllerBase> m_RootControllers[5];
    VexraViewControllerBase* m_RootController = nullptr;
    int32_t m_RootControllerSwitches = 0;
    QuitHandler m_QuitHandler = nullptr;
    bool m_ExtraInputPass = false;
    int32_t m_FramesRun = 0;
    bool m_FrameLimitReached = false;
};

// Registers the delegate class "VexraAppController" with the application loop.
void RegisterVexraAppController();
