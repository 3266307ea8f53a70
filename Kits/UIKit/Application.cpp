/*
 * Runs an application's main loop: Run creates the delegate from a registered factory, launches it
 * and then takes turns until a stop is requested. A turn waits in poll for a posted task, a timer
 * or a signal, then handles signals, runs the posted tasks and fires the display links that are
 * due. One link also paces the scenario, whose events for a tick reach the delegate before that
 * link fires. Signals and scenario events change the active state through the same ResignActive,
 * BecomeActive and Terminate. The task queue is guarded by a mutex; the links, touches and
 * notifications have no lock and belong to the loop's thread.
 */
#include "Kits/UIKit/Application.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <csignal>
#include <cstring>
#include <map>
#include <string>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include "Kits/UIKit/NotificationCenter.h"
#include "Kits/UIKit/Diagnostics.h"
#include "Kits/UIKit/GameController.h"

namespace uikit
{
namespace
{
// Built on first use, so a registration made by another file's static initialiser finds the map
// ready whatever the order of initialisation.
std::map<std::string, DelegateFactory>& DelegateClasses()
{
    static std::map<std::string, DelegateFactory> classes;
    return classes;
}

// Set while Run is looping and null otherwise. Get dereferences it unchecked, so callers outside
// the loop must ask IsRunning first.
PlatformApplication* s_Application = nullptr;

struct NamedSettler
{
    std::string name;
    ScriptedFrameSettler settle;
};

// Settlers run in the order they were added, and adding one twice runs it twice.
std::vector<NamedSettler>& ScriptedFrameSettlers()
{
    static std::vector<NamedSettler> settlers;
    return settlers;
}

// Shared by the signal mask and the signalfd, which must agree: a signal that is read from the
// descriptor but not blocked would still take its default action.
sigset_t ApplicationSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGUSR1);
    sigaddset(&set, SIGUSR2);
    return set;
}

const char* ArgumentValue(int argc, const char* const* argv, const char* flag)
{
    // A flag in last place has no value and counts as absent. When a flag is repeated, the first
    // one counts.
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] != nullptr && std::strcmp(argv[i], flag) == 0)
            return argv[i + 1];
    return nullptr;
}
}  // namespace

void AddScriptedFrameSettler(const char* name, ScriptedFrameSettler settler)
{
    if (name != nullptr && settler != nullptr)
        ScriptedFrameSettlers().push_back({name, settler});
}

void ClearScriptedFrameSettlers() { ScriptedFrameSettlers().clear(); }

void RegisterDelegateClass(const char* name, DelegateFactory factory)
{
    // A later registration under the same name replaces the earlier one.
    DelegateClasses()[name] = factory;
}

// New threads inherit the mask of the thread that creates them, so this has to run before other
// threads start. Otherwise the kernel may hand a signal for the process to a thread that does not
// block it, and the default action of these signals ends the process.
void BlockApplicationSignals()
{
    const sigset_t set = ApplicationSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// A flag that is absent leaves its option as the caller set it. The flags are applied one after
// another, so after a failure the options may already hold the values of earlier flags, and the
// error text names the one that was refused.
bool ParseApplicationOptions(int argc, const char* const* argv, ApplicationOptions& options, std::string& error)
{
    if (const char* screen = ArgumentValue(argc, argv, "-screen"))
    {
        int32_t width = 0, height = 0;
        float scale = 0;
        if (!ParseScreenSize(screen, width, height, scale))
        {
            error = std::string("-screen: expected <width>x<height>@<scale>, got '") + screen + "'";
            return false;
        }
        options.screenPoints = {static_cast<float>(width), static_cast<float>(height)};
        options.screenScale = scale;
    }
    if (const char* mode = ArgumentValue(argc, argv, "-display-mode"))
    {
        if (std::strcmp(mode, "realtime") == 0)
            options.mode = DisplayLinkMode::RealTime;
        else if (std::strcmp(mode, "fast") == 0)
            options.mode = DisplayLinkMode::Fast;
        else if (std::strcmp(mode, "manual") == 0)
            options.mode = DisplayLinkMode::Manual;
        else
        {
            error = std::string("-display-mode: expected realtime, fast or manual, got '") + mode + "'";
            return false;
        }
    }
    if (const char* scenario = ArgumentValue(argc, argv, "-scenario"))
        if (!options.scenario.ParseFile(scenario, error))
        {
            error = "-scenario: " + error;
            return false;
        }
    return true;
}

// The screen is built from m_Options because the parameter has been moved from by then; this
// relies on m_Options being declared before m_Screen.
PlatformApplication::PlatformApplication(ApplicationOptions options)
    : m_Options(std::move(options)), m_Screen(m_Options.screenPoints, m_Options.screenScale)
{
    // A clock given by the caller wins over the one the mode would choose.
    if (m_Options.clock != nullptr)
        m_Clock = m_Options.clock;
    else if (m_Options.mode == DisplayLinkMode::Manual)
        m_Clock = &m_ManualClock;
    else
        m_Clock = &SystemClock();
    // The descriptors do not block, so a read that finds nothing returns at once instead of
    // holding up the loop.
    m_EventFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_TimerFd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    const sigset_t set = ApplicationSignals();
    // Blocked here too, for a caller that did not use BlockApplicationSignals; the signals must
    // stay pending for the signalfd to report them.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    m_SignalFd = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    // The zero point of CurrentDate, which adds the clock's progress since this moment to
    // m_StartDate.
    m_StartNanoseconds = m_Clock->NowNanoseconds();
    // In a scripted run, work in progress is given time to settle before a tick's events are
    // delivered.
    m_Scripted = !m_Options.scenario.Empty() || m_Options.mode == DisplayLinkMode::Manual;
    // A scenario that drives game controllers runs on a device with the controller framework, so
    // the engine's first poll already finds it (it looks it up once).
    if (m_Options.scenario.DrivesControllers())
        SetGameControllerFrameworkAvailable(true);
    // NaN stands for no given start date: the wall clock is taken and moved from the Unix epoch to
    // the reference date.
    if (std::isnan(m_Options.startDate))
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        m_StartDate = static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9 - kReferenceDateUnixSeconds;
    }
    else
        m_StartDate = m_Options.startDate;
}

PlatformApplication::~PlatformApplication()
{
    // The delegate goes first, while the descriptors and the other members still exist. Run has
    // cleared s_Application by this time, so the delegate's destructor cannot use Get.
    m_Delegate.reset();
    for (int fd : {m_EventFd, m_TimerFd, m_SignalFd})
        if (fd >= 0)
            close(fd);
}

int PlatformApplication::Run(int argc, char** argv, const char* delegateClassName)
{
    ApplicationOptions options;
    std::string error;
    if (!ParseApplicationOptions(argc, argv, options, error))
    {
        ReportDiagnostic(error.c_str());
        return 1;
    }
    return Run(std::move(options), delegateClassName);
}

int PlatformApplication::Run(ApplicationOptions options, const char* delegateClassName)
{
    // A null name is looked up as the empty string, as std::string cannot be built from null.
    const auto factory = DelegateClasses().find(delegateClassName != nullptr ? delegateClassName : "");
    if (factory == DelegateClasses().end() || s_Application != nullptr)
    {
        ReportDiagnostic(s_Application != nullptr ? "the application loop is already running"
                                                  : "unknown application delegate class");
        return 1;
    }
    PlatformApplication application(std::move(options));
    // Set before the factory runs, so the delegate's constructor can already call Get.
    s_Application = &application;
    // The application owns the delegate from here on. A factory that returns null is caught at the
    // start of Loop.
    application.m_Delegate.reset(factory->second());
    const int code = application.Loop();
    s_Application = nullptr;
    return code;
}

PlatformApplication& PlatformApplication::Get() { return *s_Application; }
bool PlatformApplication::IsRunning() { return s_Application != nullptr; }

int PlatformApplication::Loop()
{
    if (m_Delegate == nullptr || m_EventFd < 0 || m_TimerFd < 0 || m_SignalFd < 0)
    {
        ReportDiagnostic("the application loop cannot start");
        return 1;
    }
    m_Delegate->WillFinishLaunching();
    m_Delegate->DidFinishLaunching();
    // The delegate may ask to stop while it launches; it is then not made active and no turn runs.
    if (!m_StopRequested)
        BecomeActive();
    while (!m_StopRequested)
        Turn();
    return 0;
}

void PlatformApplication::Turn()
{
    // How long to wait: not at all for due links in fast or manual mode (a manual clock is moved
    // to the tick), until the earliest due tick of real-time links on the kernel timer.
    int timeout = -1;
    // Stays at this value when no link waits on the kernel timer.
    uint64_t earliest = UINT64_MAX;
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        // Tasks posted after this check still end the wait, because the eventfd stays readable
        // until it is read.
        if (!m_Queue.empty())
            timeout = 0;
    }
    for (DisplayLink* link : m_Links)
    {
        if (!link->IsValid())
            continue;
        // The kernel timer counts CLOCK_MONOTONIC, so it serves links on the system clock alone. A
        // real-time link on another clock is brought to its tick by that clock's SleepUntil.
        if (link->GetMode() == DisplayLinkMode::RealTime && link->GetClock().IsSystemClock())
            earliest = std::min(earliest, link->NextDueNanoseconds());
        else
        {
            if (link->GetMode() == DisplayLinkMode::Manual || link->GetMode() == DisplayLinkMode::RealTime)
                link->GetClock().SleepUntil(link->NextDueNanoseconds());
            timeout = 0;
        }
    }
    if (earliest != UINT64_MAX && timeout != 0)
    {
        // The due time is absolute: 2'500'000'000 ns becomes 2 s and 500'000'000 ns. A time
        // already past expires at once, and each setting replaces the one before.
        itimerspec due{};
        due.it_value.tv_sec = static_cast<time_t>(earliest / 1'000'000'000ull);
        due.it_value.tv_nsec = static_cast<long>(earliest % 1'000'000'000ull);
        if (due.it_value.tv_sec == 0 && due.it_value.tv_nsec == 0)
            due.it_value.tv_nsec = 1;  // 0 would disarm the timer
        timerfd_settime(m_TimerFd, TFD_TIMER_ABSTIME, &due, nullptr);
    }
    pollfd fds[3] = {{m_EventFd, POLLIN, 0}, {m_TimerFd, POLLIN, 0}, {m_SignalFd, POLLIN, 0}};
    // With no link and no task the timeout is still -1, and the loop sleeps until a post or a
    // signal arrives.
    if (poll(fds, 3, timeout) < 0)
        return;  // EINTR: the next turn looks again
    if (fds[0].revents & POLLIN)
    {
        // The read sets the counter back to zero, so several posts cost one wake-up. Left unread,
        // it would make each later poll return at once.
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = read(m_EventFd, &count, sizeof(count));
    }
    if (fds[1].revents & POLLIN)
    {
        // Reading the count makes the timer's descriptor quiet again until the next expiry.
        uint64_t expirations = 0;
        [[maybe_unused]] const ssize_t got = read(m_TimerFd, &expirations, sizeof(expirations));
    }
    if (fds[2].revents & POLLIN)
        HandleSignals();
    RunMainQueue();
    // Links added or removed by a callback take effect in the next turn.
    const std::vector<DisplayLink*> links = m_Links;
    for (DisplayLink* link : links)
    {
        if (m_StopRequested)
            break;
        // The list is searched first because that compares pointers only: a link that an earlier
        // callback removed may be gone and must not be dereferenced.
        if (std::find(m_Links.begin(), m_Links.end(), link) == m_Links.end() || !link->IsValid() || !link->IsDue())
            continue;
        // Events come before Fire so that the frame of this tick already sees them.
        if (link == m_ScenarioLink)
        {
            if (m_Scripted)
                SettleScriptedFrame(link->GetTickCount());
            DeliverScenario(link->GetTickCount());
            // An event may have stopped the loop or removed this very link, so the checks are made
            // again before it is used.
            if (m_StopRequested || std::find(m_Links.begin(), m_Links.end(), link) == m_Links.end() || !link->IsValid())
                continue;
        }
        link->Fire();
    }
    // Drops links that became invalid without a call to RemoveDisplayLink.
    m_Links.erase(std::remove_if(m_Links.begin(), m_Links.end(), [](DisplayLink* l) { return !l->IsValid(); }),
                  m_Links.end());
}

void PlatformApplication::RotateDevice(int32_t orientation)
{
    // Stored before the delegate is told, so code it calls already finds the new value.
    m_DeviceOrientation = orientation;
    if (m_Delegate)
        m_Delegate->DidChangeDeviceOrientation(orientation);
}

void PlatformApplication::RunMainQueue()
{
    std::vector<std::pair<Task, void*>> tasks;
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        // The tasks run from a local list with the mutex released, so a task may post another
        // without a deadlock. What it posts waits for the next turn, which sees the filled queue
        // and does not sleep.
        tasks.swap(m_Queue);
    }
    for (const auto& [task, userData] : tasks)
        task(userData);
}

// Can be called from another thread: the mutex guards the queue and the write ends the loop's
// wait. Tasks run in the order posted. The pointer is passed on as it is, so what it points to
// must live until the task has run.
void PlatformApplication::PostToMainQueue(Task task, void* userData)
{
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        m_Queue.emplace_back(task, userData);
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t wrote = write(m_EventFd, &one, sizeof(one));
}

void PlatformApplication::AddDisplayLink(DisplayLink* link)
{
    if (link == nullptr || std::find(m_Links.begin(), m_Links.end(), link) != m_Links.end())
        return;
    m_Links.push_back(link);
    // The first link added paces the scenario. Once it is removed, the next link to be added takes
    // over, not one already in the list.
    if (m_ScenarioLink == nullptr)
        m_ScenarioLink = link;
}

void PlatformApplication::RemoveDisplayLink(DisplayLink* link)
{
    m_Links.erase(std::remove(m_Links.begin(), m_Links.end(), link), m_Links.end());
    if (m_ScenarioLink == link)
        m_ScenarioLink = nullptr;
}

void PlatformApplication::HandleSignals()
{
    signalfd_siginfo info{};
    // Reads until nothing is left. Equal signals that are pending together merge, so two quick
    // SIGUSR1 may arrive as one.
    while (read(m_SignalFd, &info, sizeof(info)) == static_cast<ssize_t>(sizeof(info)))
    {
        if (info.ssi_signo == SIGTERM)
            Terminate();
        else if (info.ssi_signo == SIGUSR1)
            ResignActive();
        else if (info.ssi_signo == SIGUSR2)
            BecomeActive();
    }
}

// Lets code that runs long inside a turn react to signals without returning to the loop. The zero
// timeout keeps it from waiting; posted tasks and scenario events stay where they are.
void PlatformApplication::AcceptPendingInput()
{
    pollfd fd = {m_SignalFd, POLLIN, 0};
    if (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN))
        HandleSignals();
}

// The guard keeps the delegate's calls in pairs: resigning twice, or before ever being active,
// tells it nothing. The flag changes before the call, so a nested ResignActive returns at once.
void PlatformApplication::ResignActive()
{
    if (!m_Active || m_Terminated)
        return;
    m_Active = false;
    m_Delegate->WillResignActive();
}

void PlatformApplication::BecomeActive()
{
    // After termination nothing makes the application active again, not even a later SIGUSR2.
    if (m_Active || m_Terminated)
        return;
    m_Active = true;
    m_Delegate->DidBecomeActive();
}

void PlatformApplication::Terminate()
{
    if (m_Terminated)
        return;
    // Must come before m_Terminated is set, since ResignActive does nothing afterwards and the
    // delegate would miss the call.
    ResignActive();
    // Set before the last two calls, so a Terminate made from within them is ignored.
    m_Terminated = true;
    m_Delegate->DidEnterBackground();
    m_Delegate->WillTerminate();
    Stop();
}

void PlatformApplication::SettleScriptedFrame(uint64_t tick)
{
    using namespace std::chrono;
    // One deadline serves all settlers, so a slow one leaves less time for those after it. It is
    // taken from steady_clock because the application's own clock may be a manual one that stands
    // still meanwhile.
    const uint64_t deadline = static_cast<uint64_t>(
        duration_cast<nanoseconds>((steady_clock::now() + milliseconds(kScriptedSettleMilliseconds)).time_since_epoch())
            .count());
    // A settler that misses the deadline is reported, and the tick goes ahead all the same.
    for (const NamedSettler& settler : ScriptedFrameSettlers())
        if (!settler.settle(deadline))
        {
            const std::string text = "Scripted tick " + std::to_string(tick) + ": " + settler.name +
                                     " did not settle within " + std::to_string(kScriptedSettleMilliseconds) + " ms";
            ReportDiagnostic(text.c_str());
        }
}

void PlatformApplication::DeliverScenario(uint64_t tick)
{
    for (const ScenarioEvent& event : m_Options.scenario.TakeEventsUpTo(tick))
    {
        // Checked before each event: once one of them terminates the application, the rest of the
        // batch is dropped.
        if (m_Terminated)
            return;
        switch (event.kind)
        {
            case ScenarioEventKind::Touch: DeliverTouch(event); break;
            case ScenarioEventKind::Acceleration:
                // A negative event time means none was given, and the clock's time in seconds is
                // used.
                m_Delegate->DidReceiveAcceleration(event.x, event.y, event.z,
                                                   event.time >= 0 ? event.time : m_Clock->NowNanoseconds() / 1e9);
                break;
            case ScenarioEventKind::Resign: ResignActive(); break;
            case ScenarioEventKind::Active: BecomeActive(); break;
            // Resigning first gives the delegate the full sequence; an application that is already
            // inactive goes straight to the background call.
            case ScenarioEventKind::Background: ResignActive(), m_Delegate->DidEnterBackground(); break;
            // Back in the foreground the application becomes active, as the system makes it; an
            // `active` after it changes nothing.
            case ScenarioEventKind::Foreground: m_Delegate->WillEnterForeground(), BecomeActive(); break;
            case ScenarioEventKind::MemoryWarning: m_Delegate->DidReceiveMemoryWarning(); break;
            case ScenarioEventKind::Terminate:
            case ScenarioEventKind::Quit: Terminate(); break;
            case ScenarioEventKind::Rotate: RotateDevice(event.orientation); break;
            case ScenarioEventKind::ScreenConnect:
                // Points become pixels, and adding 0.5 before the cast rounds to the nearest: 333
                // points at scale 1.5 are 499.5 and become 500.
                m_Delegate->DidConnectScreen(static_cast<int32_t>(event.width * event.scale + 0.5f),
                                             static_cast<int32_t>(event.height * event.scale + 0.5f), event.scale);
                break;
            case ScenarioEventKind::ScreenDisconnect: m_Delegate->DidDisconnectScreen(); break;
            case ScenarioEventKind::Keyboard: m_Delegate->DidReceiveKeyboardText(event.text); break;
            case ScenarioEventKind::KeyboardDone: m_Delegate->DidFinishKeyboardInput(false); break;
            case ScenarioEventKind::KeyboardCancel: m_Delegate->DidFinishKeyboardInput(true); break;
            case ScenarioEventKind::Key: m_Delegate->DidChangeKeyState(event.keyCode, event.keyDown); break;
            case ScenarioEventKind::Capture: m_Delegate->DidReachCapturePoint(event.text); break;
            case ScenarioEventKind::KeyboardFrame:
                m_Keyboard.ChangeFrame({{event.x, event.y}, {event.frameWidth, event.frameHeight}});
                break;
            case ScenarioEventKind::Location:
                // Fixes reach the delegate only while location updates are switched on; otherwise
                // the event is used up without effect.
                if (m_LocationManager.IsUpdatingLocation())
                    m_Delegate->DidUpdateLocation({event.time >= 0 ? event.time : UnixDate(), event.latitude, event.longitude,
                                                  event.altitude, event.horizontalAccuracy, event.verticalAccuracy});
                break;
            case ScenarioEventKind::Heading:
                if (m_LocationManager.IsUpdatingHeading())
                    m_Delegate->DidUpdateHeading({event.magneticHeading, event.trueHeading, event.x, event.y, event.z,
                                                 event.time >= 0 ? event.time : UnixDate()});
                break;
            case ScenarioEventKind::LocationFailure:
                // One failure call covers both services, so it is enough that either is running.
                if (m_LocationManager.IsUpdatingLocation() || m_LocationManager.IsUpdatingHeading())
                    m_Delegate->DidFailLocation();
                break;
            case ScenarioEventKind::Notification: NotificationCenter::Default().Post(event.text.c_str()); break;
            case ScenarioEventKind::RemoteNotification: m_Delegate->DidReceiveRemoteNotification(event.payload); break;
            case ScenarioEventKind::ControllerConnect:
            case ScenarioEventKind::ControllerDisconnect:
            case ScenarioEventKind::ControllerButton:
            case ScenarioEventKind::ControllerStick:
            case ScenarioEventKind::ControllerPause:
                // A controller event that cannot be applied is reported and the scenario carries
                // on.
                if (!ApplyControllerEvent(event))
                    ReportDiagnostic(("scenario: no controller " + std::to_string(event.controllerIndex) +
                                      " with that element; the event is skipped")
                                         .c_str());
                break;
            case ScenarioEventKind::OpenURL: m_Delegate->OpenURL(event.text, event.source, event.payload); break;
        }
    }
    // Runs on each tick of the scenario link, even one without events. Without such a link,
    // scheduled notifications are not delivered.
    if (!m_Terminated)
        DeliverDueLocalNotifications();
}

double PlatformApplication::CurrentDate()
{
    const uint64_t now = m_Clock->NowNanoseconds();
    // With a start date of 1000 and a clock 2.5 s past its start this gives 1002.5. A clock behind
    // its start counts as no progress, as the unsigned subtraction would wrap to a huge value.
    return m_StartDate + static_cast<double>(now > m_StartNanoseconds ? now - m_StartNanoseconds : 0) / 1e9;
}

void PlatformApplication::ScheduleLocalNotification(const LocalNotification& notification)
{
    // Stores a copy. A fire date already past is due at the next check.
    m_Scheduled.push_back(notification);
}

// Goes through the queue so that the delegate is not called from inside the caller.
void PlatformApplication::PresentLocalNotificationNow(const LocalNotification& notification)
{
    m_PresentNow.push_back(notification);
    PostToMainQueue(
        [](void*) {
            PlatformApplication& app = Get();
            std::vector<LocalNotification> now;
            // The first task takes all that has gathered, and later tasks may find the list empty.
            // A notification presented by the delegate during the loop lands in the emptied list
            // and gets a task of its own.
            now.swap(app.m_PresentNow);
            for (const LocalNotification& n : now)
                app.m_Delegate->DidReceiveLocalNotification(n);
        },
        nullptr);
}

// The answer comes from a queued task, after the caller has returned, and the flag is set before
// the delegate hears of it.
void PlatformApplication::RegisterForRemoteNotifications()
{
    PostToMainQueue(
        [](void*) {
            PlatformApplication& app = Get();
            app.m_RegisteredForRemote = true;
            app.m_Delegate->DidRegisterForRemoteNotifications(kRemoteNotificationTestToken);
        },
        nullptr);
}

void PlatformApplication::CancelLocalNotification(const LocalNotification& notification)
{
    // Removes every scheduled entry equal to this one. Copies that are already being delivered are
    // not affected.
    m_Scheduled.erase(std::remove(m_Scheduled.begin(), m_Scheduled.end(), notification), m_Scheduled.end());
}

// Works in two passes: the first collects what is due and reschedules or removes it, the second
// calls the delegate. This way m_Scheduled is not being walked while the delegate changes it.
void PlatformApplication::DeliverDueLocalNotifications()
{
    const double now = CurrentDate();
    std::vector<LocalNotification> due;
    for (auto it = m_Scheduled.begin(); it != m_Scheduled.end();)
    {
        if (it->fireDate > now)
        {
            ++it;
            continue;
        }
        // Copied before the date moves on, so the delegate and the sort below see the date that
        // came due.
        due.push_back(*it);
        // A repeat that fell behind (the loop stalled) fires once and moves past now.
        const double next = NextRepeatDateAfter(it->fireDate, it->repeatInterval, now);
        // A next date that is not later means there is no repeat, and the entry is removed.
        if (next > it->fireDate)
        {
            it->fireDate = next;
            ++it;
        }
        else
            it = m_Scheduled.erase(it);
    }
    // Stable, so notifications with the same date keep the order in which they are stored.
    std::stable_sort(due.begin(), due.end(),
                     [](const LocalNotification& a, const LocalNotification& b) { return a.fireDate < b.fireDate; });
    // The delegate may schedule or cancel while it is called: it sees the copies.
    for (const LocalNotification& notification : due)
    {
        if (m_Terminated)
            return;
        m_Delegate->DidReceiveLocalNotification(notification);
    }
}

// Keeps one Touch per finger from Began to Ended or Cancelled. The view hit at the start stays its
// view, so later phases go there even when the finger has left it. Events that do not fit, such as
// a second Began or a move of a finger that is not down, are reported and dropped.
void PlatformApplication::DeliverTouch(const ScenarioEvent& event)
{
    auto found = std::find_if(m_Touches.begin(), m_Touches.end(),
                              [&](const ActiveTouch& t) { return t.finger == event.finger; });
    const Point point{event.x, event.y};
    if (event.phase == TouchPhase::Began)
    {
        if (found != m_Touches.end())
        {
            ReportDiagnostic(("scenario: finger " + std::to_string(event.finger) + " is already down").c_str());
            return;
        }
        View* view = m_KeyWindow != nullptr ? m_KeyWindow->HitTest(point) : nullptr;
        // No touch is recorded, so later events of this finger are reported as not down.
        if (view == nullptr)
            return;  // outside every view: the platform delivers it nowhere
        auto touch = std::make_unique<Touch>();
        touch->view = view;
        const Point origin = view->OriginInRoot();
        // Locations are relative to the view: a point at 120, 80 in a view whose origin is 100, 50
        // is stored as 20, 30. Both locations start equal, so a new touch shows no movement.
        touch->location = touch->previousLocation = {point.x - origin.x, point.y - origin.y};
        m_Touches.push_back({event.finger, std::move(touch)});
        // The insertion may have moved the vector's storage, which makes the old iterator invalid.
        found = m_Touches.end() - 1;
    }
    else if (found == m_Touches.end())
    {
        ReportDiagnostic(("scenario: finger " + std::to_string(event.finger) + " is not down").c_str());
        return;
    }
    Touch& touch = *found->touch;
    if (event.phase != TouchPhase::Began)
    {
        touch.previousLocation = touch.location;
        // The origin is read again because the view may have moved since the last event.
        const Point origin = touch.view->OriginInRoot();
        touch.location = {point.x - origin.x, point.y - origin.y};
    }
    touch.phase = event.phase;
    touch.type = event.touchType;
    touch.timestamp = event.time >= 0 ? event.time : m_Clock->NowNanoseconds() / 1e9;
    touch.tapCount = event.taps;
    touch.force = event.force;
    touch.maximumPossibleForce = event.maximumForce;
    touch.majorRadius = event.radius;
    touch.majorRadiusTolerance = event.radiusVariance;

    TouchResponder* responder = touch.view->FindTouchResponder();
    // Without a responder the touch is still updated above and removed below, so the finger can
    // come down again.
    if (responder != nullptr)
    {
        // Gathers the touches whose views lead to the same responder, this one included. The
        // changed list holds one touch, since an event describes one finger.
        std::vector<Touch*> all;
        for (const ActiveTouch& active : m_Touches)
            if (active.touch->view->FindTouchResponder() == responder)
                all.push_back(active.touch.get());
        const std::vector<Touch*> changed = {&touch};
        switch (event.phase)
        {
            case TouchPhase::Began: responder->TouchesBegan(changed, all); break;
            case TouchPhase::Moved:
            // A finger that rests is reported as moved.
            case TouchPhase::Stationary: responder->TouchesMoved(changed, all); break;
            case TouchPhase::Ended: responder->TouchesEnded(changed, all); break;
            case TouchPhase::Cancelled: responder->TouchesCancelled(changed, all); break;
        }
    }
    if (event.phase == TouchPhase::Ended || event.phase == TouchPhase::Cancelled)
    {
        // Looked up again because the responder's callback may have changed m_Touches. The removal
        // waits until after the callback, which still receives pointers to the ending touch.
        found = std::find_if(m_Touches.begin(), m_Touches.end(),
                             [&](const ActiveTouch& t) { return t.finger == event.finger; });
        if (found != m_Touches.end())
            m_Touches.erase(found);
    }
}
}  // namespace uikit
