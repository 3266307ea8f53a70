#pragma once
// The application: its loop on the main thread, the delegate that receives its lifecycle, its
// main queue, its display links, its screen and window, and the scripted input it replays.
//
//     int main(int argc, char** argv)
//     {
//         uikit::BlockApplicationSignals();                  // first, before any thread starts
//         uikit::RegisterDelegateClass("GameDelegate", &MakeGameDelegate);
//         return uikit::PlatformApplication::Run(argc, argv, "GameDelegate");
//     }
//
// Run makes the delegate of the named class, calls WillFinishLaunching, DidFinishLaunching and
// DidBecomeActive, then turns the loop until Stop (or a termination) and returns 0 (1 when its
// options are bad or the class is unknown). One turn waits in poll() for:
//   - the main queue (an eventfd): tasks posted during a turn run in the next turn;
//   - the display links: a kernel timer at the next due tick in real-time mode, no wait in fast
//     mode, the manual clock moved to the next due tick in manual mode;
//   - signals (a signalfd): SIGTERM terminates (will resign when active, did enter background,
//     will terminate, then Run returns 0); SIGUSR1 resigns, SIGUSR2 becomes active.
// Before the first display link's tick T fires, the scripted events stamped with ticks up to T
// are delivered: touches to the responder of the view under them, accelerometer samples,
// keyboard input, location reports and lifecycle events to the delegate, keyboard frames to the
// system keyboard, notifications to the default notification center.
//
// Options from the command line: `-screen <w>x<h>@<scale>` (points and scale; 375x667@2 when
// absent), `-scenario <file>`, `-display-mode realtime|fast|manual` (real time when absent).
//
// Main thread only, except PostToMainQueue (any thread).
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Kits/UIKit/Clock.h"
#include "Kits/UIKit/DisplayLink.h"
#include "Kits/UIKit/Keyboard.h"
#include "Kits/UIKit/LocalNotification.h"
#include "Kits/UIKit/Motion.h"
#include "Kits/UIKit/Scenario.h"
#include "Kits/UIKit/View.h"

namespace uikit
{
class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool WillFinishLaunching() { return true; }
    virtual bool DidFinishLaunching() = 0;
    virtual void DidBecomeActive() {}
    virtual void WillResignActive() {}
    virtual void DidEnterBackground() {}
    virtual void WillEnterForeground() {}
    virtual void DidReceiveMemoryWarning() {}
    virtual void WillTerminate() {}
    // Scripted sensors and screens.
    virtual void DidReceiveAcceleration(float /*x*/, float /*y*/, float /*z*/, double /*timestamp*/) {}
    virtual void DidChangeDeviceOrientation(int32_t /*orientation*/) {}
    virtual void DidConnectScreen(int32_t /*pixelWidth*/, int32_t /*pixelHeight*/, float /*scale*/) {}
    virtual void DidDisconnectScreen() {}
    // The user typed into the focused text input, or pressed its Done or Cancel button.
    virtual void DidReceiveKeyboardText(const std::string& /*text*/) {}
    virtual void DidFinishKeyboardInput(bool /*canceled*/) {}
    // A hardware key went down or up (the engine's key code).
    virtual void DidChangeKeyState(int32_t /*code*/, bool /*down*/) {}
    // A scenario's capture point (`capture <name>`), before the frame of its tick.
    virtual void DidReachCapturePoint(const std::string& /*name*/) {}
    // The location manager's reports: a fix, a compass reading, a failure.
    virtual void DidUpdateLocation(const LocationSample& /*sample*/) {}
    virtual void DidUpdateHeading(const HeadingSample& /*sample*/) {}
    virtual void DidFailLocation() {}
    // A local notification whose date passed, or one presented now (a copy).
    virtual void DidReceiveLocalNotification(const LocalNotification& /*notification*/) {}
    // Remote-notification registration's answer: the device token's bytes, or the failure's
    // description.
    virtual void DidRegisterForRemoteNotifications(const std::string& /*deviceToken*/) {}
    virtual void DidFailToRegisterForRemoteNotifications(const std::string& /*description*/) {}
    // A remote notification's payload (a dictionary).
    virtual void DidReceiveRemoteNotification(const PropertyValue& /*payload*/) {}
    // Another application asks this one to open a URL; `sourceApplication` is empty and
    // `annotation` None when the request carries none. True when the URL was handled.
    virtual bool OpenURL(const std::string& /*url*/, const std::string& /*sourceApplication*/,
                         const PropertyValue& /*annotation*/)
    {
        return false;
    }
};

// The system as the kit presents it: its name and the interface level the kit offers (the
// shell's system-version checks compare against it).
inline constexpr const char kSystemName[] = "Linux";
inline constexpr const char kPlatformInterfaceVersion[] = "10.0";

// The device token remote registration answers with (32 bytes, as the platform's tokens).
inline constexpr const char kRemoteNotificationTestToken[] = "vexra-remote-notification-token!";

using DelegateFactory = ApplicationDelegate* (*)();
// The delegate classes Run can make by name (registered before Run).
void RegisterDelegateClass(const char* name, DelegateFactory factory);

// Blocks the signals the application loop reads (SIGTERM, SIGUSR1, SIGUSR2) in the calling
// thread; threads started afterwards inherit the mask, so only the loop sees them.
void BlockApplicationSignals();

struct ApplicationOptions
{
    Size screenPoints{375, 667};
    float screenScale = 2;
    DisplayLinkMode mode = DisplayLinkMode::RealTime;
    Clock* clock = nullptr;  // null: the system clock (the manual mode makes its own ManualClock)
    // The date (seconds since the reference date) when the loop starts; NaN: the system's time.
    double startDate = std::numeric_limits<double>::quiet_NaN();
    Scenario scenario;
};

// False (with the fault in `error`) for a bad value of one of the options above.
bool ParseApplicationOptions(int argc, const char* const* argv, ApplicationOptions& options, std::string& error);

// Scripted runs (a run whose scenario holds events when the loop starts, or one in the manual
// display mode, whose frames step a manual clock) settle the program's work outside the frame before each frame of the scenario's display link, right before the tick's
// events are delivered: what a frame sent (a web request, a game server request) has been answered
// and handed on by the next frame, however loaded the machine is. A settler waits until its work
// is settled or the deadline (steady-clock nanoseconds) passes, and returns false when the
// deadline came first: the loop then reports (ReportDiagnostic) "Scripted tick T: <name> did not
// settle within <ms> ms" and fires the frame; the settler waits no more for what was pending then.
// The settlers of one frame share one deadline, kScriptedSettleMilliseconds away: long enough that
// only a hang reaches it, not a loaded machine (a scripted run's checks fail on the line). Any other run
// (real-time or fast, without a scenario) never calls them, so its frames never block. Added by the shell before Run; main thread.
using ScriptedFrameSettler = bool (*)(uint64_t deadlineNanoseconds);
inline constexpr uint32_t kScriptedSettleMilliseconds = 30000;
void AddScriptedFrameSettler(const char* name, ScriptedFrameSettler settler);
void ClearScriptedFrameSettlers();

class PlatformApplication
{
public:
    using Task = void (*)(void* userData);

    static int Run(int argc, char** argv, const char* delegateClassName);
    static int Run(ApplicationOptions options, const char* delegateClassName);
    // The running application (only inside Run).
    static PlatformApplication& Get();
    static bool IsRunning();

    ApplicationDelegate* GetDelegate() const { return m_Delegate.get(); }
    Screen& GetMainScreen() { return m_Screen; }
    Clock& GetClock() { return *m_Clock; }
    DisplayLinkMode GetDisplayLinkMode() const { return m_Options.mode; }
    // A scripted run (its scenario held events at the start, or the manual display mode): its
    // frames settle first (AddScriptedFrameSettler).
    bool IsScripted() const { return m_Scripted; }
    bool IsActive() const { return m_Active; }
    bool IsIgnoringInteractionEvents() const { return false; }
    void SetIdleTimerDisabled(bool disabled) { m_IdleTimerDisabled = disabled; }
    bool IsIdleTimerDisabled() const { return m_IdleTimerDisabled; }
    // The key window (the delegate sets it).
    void SetKeyWindow(Window* window) { m_KeyWindow = window; }
    Window* GetKeyWindow() const { return m_KeyWindow; }
    // The system keyboard (scenario `keyboard-frame` lines move it).
    SystemKeyboard& GetSystemKeyboard() { return m_Keyboard; }
    // The location manager (scenario location reports pass only while its updates run).
    LocationManager& GetLocationManager() { return m_LocationManager; }
    // The device's orientation, 0 (unknown) until RotateDevice (a scenario `rotate` line) turns it
    // and tells the delegate.
    int32_t GetDeviceOrientation() const { return m_DeviceOrientation; }
    void RotateDevice(int32_t orientation);
    // The status bar's interface orientation (1 portrait until set) and how many times it was set
    // (recorded for tests: no status bar is drawn here).
    void SetStatusBarOrientation(int32_t orientation)
    {
        m_StatusBarOrientation = orientation;
        ++m_StatusBarOrientationSets;
    }
    int32_t GetStatusBarOrientation() const { return m_StatusBarOrientation; }
    int32_t GetStatusBarOrientationSets() const { return m_StatusBarOrientationSets; }

    // Any thread: runs in a later turn of the loop, in posting order.
    void PostToMainQueue(Task task, void* userData);
    // The loop fires the link while it is valid; the first link added drives the scenario.
    void AddDisplayLink(DisplayLink* link);
    void RemoveDisplayLink(DisplayLink* link);
    // Scripted events pushed while running (tests).
    Scenario& GetScenario() { return m_Options.scenario; }
    // Handles signals that are already pending, without waiting (the extra input pass).
    void AcceptPendingInput();
    // Local notifications. The current date is the start date moved on by the application's
    // clock; at each scenario step the scheduled notifications whose date has passed go to the
    // delegate in date order (a repeating one is scheduled again one unit later, the others are
    // removed). Present-now delivers at the next turn. Cancel removes every scheduled copy equal
    // to the notification.
    double CurrentDate();
    // The current date in seconds since 1970.
    double UnixDate() { return CurrentDate() + kReferenceDateUnixSeconds; }
    void ScheduleLocalNotification(const LocalNotification& notification);
    void PresentLocalNotificationNow(const LocalNotification& notification);
    void CancelLocalNotification(const LocalNotification& notification);
    void CancelAllLocalNotifications() { m_Scheduled.clear(); }
    const std::vector<LocalNotification>& GetScheduledLocalNotifications() const { return m_Scheduled; }
    // Remote notifications: the user-notification types registered (the platform's bits), and
    // registration, answered at the next turn with kRemoteNotificationTestToken (no push service
    // exists here).
    void RegisterUserNotificationSettings(int32_t types) { m_UserNotificationTypes = types; }
    int32_t GetUserNotificationTypes() const { return m_UserNotificationTypes; }
    void RegisterForRemoteNotifications();
    void UnregisterForRemoteNotifications() { m_RegisteredForRemote = false; }
    bool IsRegisteredForRemoteNotifications() const { return m_RegisteredForRemote; }
    void SetApplicationIconBadgeNumber(int32_t number) { m_BadgeNumber = number; }
    int32_t GetApplicationIconBadgeNumber() const { return m_BadgeNumber; }

    // Run returns at the end of the current turn.
    void Stop() { m_StopRequested = true; }
    // Will resign (when active), did enter background, will terminate, then Stop.
    void Terminate();
    void ResignActive();
    void BecomeActive();

private:
    explicit PlatformApplication(ApplicationOptions options);
    ~PlatformApplication();
    int Loop();
    void Turn();
    void RunMainQueue();
    void HandleSignals();
    void DeliverScenario(uint64_t tick);
    void SettleScriptedFrame(uint64_t tick);
    void DeliverTouch(const ScenarioEvent& event);
    void DeliverDueLocalNotifications();

    ApplicationOptions m_Options;
    ManualClock m_ManualClock;
    Clock* m_Clock = nullptr;
    Screen m_Screen;
    std::unique_ptr<ApplicationDelegate> m_Delegate;
    Window* m_KeyWindow = nullptr;
    SystemKeyboard m_Keyboard;
    LocationManager m_LocationManager;
    int m_EventFd = -1, m_TimerFd = -1, m_SignalFd = -1;
    std::mutex m_QueueMutex;
    std::vector<std::pair<Task, void*>> m_Queue;
    std::vector<DisplayLink*> m_Links;
    DisplayLink* m_ScenarioLink = nullptr;
    bool m_Scripted = false;   // the scenario held events at the start: frames settle first
    struct ActiveTouch
    {
        int32_t finger;
        std::unique_ptr<Touch> touch;
    };
    std::vector<ActiveTouch> m_Touches;
    bool m_Active = false;
    bool m_StopRequested = false;
    bool m_Terminated = false;
    bool m_IdleTimerDisabled = false;
    double m_StartDate = 0;
    uint64_t m_StartNanoseconds = 0;
    std::vector<LocalNotification> m_Scheduled;
    std::vector<LocalNotification> m_PresentNow;
    int32_t m_BadgeNumber = 0;
    int32_t m_DeviceOrientation = 0;
    int32_t m_StatusBarOrientation = 1;
    int32_t m_StatusBarOrientationSets = 0;
    int32_t m_UserNotificationTypes = 0;
    bool m_RegisteredForRemote = false;
};
}  // namespace uikit
