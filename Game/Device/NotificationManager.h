#pragma once
// The game's one gateway to the device's notifications: local notifications scheduled (once or
// repeating), shown at once, cancelled and dismissed by a numeric id, the badge number, and the
// switches for notifications and remote notifications remembered in the player preferences. While
// notifications are switched off, the scheduled ones leave the system and are parked in a file in
// the persistent data folder; switching on puts them back.
//
//     auto* manager = Game::NotificationManager::get_Instance();     // a scene object, kept
//     manager->Setup(false, 0, false);                                // across scene loads
//     manager->ScheduleIn(3600, CV_LIT(u"Stamina"), CV_LIT(u"Full again"), 12, nullptr, nullptr, -1);
//
// Every notification carries the id ("id") and the moment it was built ("timestamp", 100-ns
// intervals since 1601-01-01 UTC) in its user info; at most one exists per id. The fire dates
// are the current UTC time (the managed clock, which tests can fix) moved by the seconds given.
// Remote notifications are registered for only while the notification settings asset
// (NotificationSettings.h) allows them.
// Before Setup the operations that need it log "NotificationManager: Setup has not been called."
// and do nothing. Main thread only.
#include "Game/Device/ParkedNotifications.h"
#include "ScriptingAPI/NotificationClasses.h"

namespace Game
{
// A notification the application received, as the game's handlers get it.
class IncomingNotification final : public System::Object
{
public:
    cv::Str title;
    cv::Str text;
    int32_t id = -1;  // -1: the notification carries no id
    NotificationTextMap* userData = nullptr;  // without the id entry
    cv::Str profile;
    int32_t badge = 0;
    CV_CLASS(IncomingNotification, System::Object, CV_NONSERIALIZED(title, text, id, userData, profile, badge));
};
using IncomingList = cv::List<IncomingNotification*>;
using InitializedHandler = cv::Delegate<void()>;
using RegistrationIdHandler = cv::Delegate<void(cv::Str, cv::Str)>;
using NotificationOpenedHandler = cv::Delegate<void(IncomingNotification*)>;
using NotificationsArrivedHandler = cv::Delegate<void(IncomingList*)>;

// Seconds for the scheduling operations: from now to a date (truncated toward zero and held to
// the int32 range) and from minutes, hours, days and weeks (int32 products, wrapping as the base
// library's unchecked arithmetic does).
class NotificationTime final : public System::Object
{
public:
    static int32_t SecondsFromNow(System::DateTime date);
    static int32_t MinutesToSeconds(int32_t n) { return static_cast<int32_t>(static_cast<int64_t>(n) * 60); }
    static int32_t HoursToSeconds(int32_t n) { return static_cast<int32_t>(static_cast<int64_t>(n) * 3600); }
    static int32_t DaysToSeconds(int32_t n) { return static_cast<int32_t>(static_cast<int64_t>(n) * 86400); }
    static int32_t WeeksToSeconds(int32_t n) { return static_cast<int32_t>(static_cast<int64_t>(n) * 604800); }
    CV_CLASS(NotificationTime, System::Object);
};

class NotificationManager : public VexraEngine::MonoBehaviour
{
public:
    // The handler lists (added and removed with compare-and-swap): Setup's end, a remote
    // registration's id (provider, id), the notification that opened the application, and the
    // notifications that arrived.
    InitializedHandler* initializedHandlers = nullptr;
    RegistrationIdHandler* registrationIdHandlers = nullptr;
    NotificationOpenedHandler* openedHandlers = nullptr;
    NotificationsArrivedHandler* arrivedHandlers = nullptr;
    void add_Initialized(InitializedHandler* h);
    void remove_Initialized(InitializedHandler* h);
    void add_RegistrationIdReceived(RegistrationIdHandler* h);
    void remove_RegistrationIdReceived(RegistrationIdHandler* h);
    void add_NotificationOpened(NotificationOpenedHandler* h);
    void remove_NotificationOpened(NotificationOpenedHandler* h);
    void add_NotificationsArrived(NotificationsArrivedHandler* h);
    void remove_NotificationsArrived(NotificationsArrivedHandler* h);
    // Sets the flag; setting it true raises the Initialized handlers.
    void set_initialized(bool value);

    // The one manager (made on first use unless the game is quitting: then null).
    static NotificationManager* get_Instance();
    bool initialized = false;
    bool CheckInitialized();
    // ScheduleIn and ScheduleRepeatingIn with the seconds from now to the date.
    void ScheduleAt(System::DateTime date, cv::Str title, cv::Str text, int32_t id, NotificationTextMap* userData,
                    cv::Str profile, int32_t badge);
    void ScheduleRepeatingAt(System::DateTime date, int32_t intervalSeconds, cv::Str title, cv::Str text, int32_t id,
                             NotificationTextMap* userData, cv::Str profile, int32_t badge);

    // The platform implementation overrides these; the base does nothing.
    virtual bool Setup(bool, int32_t, bool) { return false; }
    virtual void ShowNow(cv::Str, cv::Str, int32_t, NotificationTextMap*, cv::Str, int32_t) {}
    virtual void ScheduleIn(int32_t, cv::Str, cv::Str, int32_t, NotificationTextMap*, cv::Str, int32_t) {}
    virtual void ScheduleRepeatingIn(int32_t, int32_t, cv::Str, cv::Str, int32_t, NotificationTextMap*, cv::Str, int32_t) {}
    virtual bool IsEnabled() { return false; }
    virtual void SetEnabled(bool) {}
    virtual void Cancel(int32_t) {}
    virtual void CancelAll() {}
    virtual int32_t GetBadge() { return 0; }
    virtual void SetBadge(int32_t) {}

    void OnApplicationQuit();
    // Forgets the manager and lets a new one be made (tests).
    static void ResetForTests();

    CV_CLASS(NotificationManager, VexraEngine::MonoBehaviour,
             CV_NONSERIALIZED(initialized, initializedHandlers, registrationIdHandlers, openedHandlers, arrivedHandlers));
};

class LocalNotificationScheduler final : public NotificationManager
{
public:
    // User-info keys (the push messages' id key is the same).
    static constexpr const char16_t kIdKey[] = u"id";
    static constexpr const char16_t kTimestampKey[] = u"timestamp";

    bool handleReceived = false;
    bool remoteRegistrationPending = false;
    int32_t nextId = 0;
    bool incrementalIds = false;
    bool enabled = false;
    bool remoteEnabled = false;
    float lastDuplicateCheck = 0;
    ParkedList* parked = nullptr;

    bool Setup(bool handleReceived, int32_t firstId, bool incrementalIds) override;
    void ShowNow(cv::Str title, cv::Str text, int32_t id, NotificationTextMap* userData, cv::Str profile,
                 int32_t badge) override;
    void ScheduleIn(int32_t seconds, cv::Str title, cv::Str text, int32_t id, NotificationTextMap* userData,
                    cv::Str profile, int32_t badge) override;
    void ScheduleRepeatingIn(int32_t firstSeconds, int32_t intervalSeconds, cv::Str title, cv::Str text, int32_t id,
                             NotificationTextMap* userData, cv::Str profile, int32_t badge) override;
    bool IsEnabled() override;
    void SetEnabled(bool on) override { SetEnabledCore(on, false); }
    // Whether the system lets the application notify (the plug-in's answer).
    bool IsAllowedBySystem();
    // Remote notifications: on only while allowed, switched on and notifications are on.
    bool IsRemoteEnabled();
    bool SetRemoteEnabled(bool on);
    void Cancel(int32_t id) override;
    // Removes a delivered notification from view (a repeating one stays scheduled).
    void Dismiss(int32_t id);
    void CancelAll() override;
    void DismissAll();
    int32_t GetBadge() override;
    void SetBadge(int32_t n) override;

    // The per-frame poll: the remote registration's outcome, duplicate ids (at most every 1.1
    // seconds of unscaled time), and the received and opened notifications for the handlers.
    void Update();
    // A body's title and text (split at its first line feed) and an id text's number (-1: none).
    static void SplitBody(cv::Str body, cv::Str& title, cv::Str& text);
    static int32_t ParseId(VexraEngine::iOS::NotificationUserInfo* userInfo);

    // The repeat unit of an interval, and the next fire date of a unit from now.
    static int32_t RepeatUnitFor(int32_t intervalSeconds);
    static System::DateTime NextFireDate(int32_t unit);
    // The parked file's path.
    static cv::Str ParkedFilePath();

    CV_CLASS(LocalNotificationScheduler, NotificationManager,
             CV_NONSERIALIZED(handleReceived, remoteRegistrationPending, nextId, incrementalIds, enabled, remoteEnabled,
                              lastDuplicateCheck, parked));

private:
    void SetEnabledCore(bool on, bool force);
    void Register();
    VexraEngine::iOS::LocalNotification* Build(cv::Str title, cv::Str text, int32_t id, NotificationTextMap* userData,
                                               cv::Str profile, int32_t badge);
    void Schedule(VexraEngine::iOS::LocalNotification* notification, System::DateTime fireDate, int32_t repeatUnit);
    void LoadParked();
    void SaveParked();
    IncomingNotification* FromUserInfo(VexraEngine::iOS::NotificationUserInfo* info, cv::Str body, cv::Str sound,
                                       int32_t badge, bool remote);
    void RemoveDuplicates();
    void DismissDelivered(VexraEngine::iOS::LocalNotification* delivered);
};
}  // namespace Game
