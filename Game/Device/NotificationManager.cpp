/*
 * Schedules, parks and cancels the game's local notifications and polls delivered ones into
 * events. get_Instance makes one LocalNotificationScheduler in the scene, and Setup has to run
 * before the scheduling calls, which otherwise log an error and do nothing. While notifications
 * are enabled a built notification goes to the platform's schedule; while they are disabled it
 * waits in the parked list, mirrored in a file, until SetEnabledCore turns them on again. Update
 * reports the push token, prunes doubled ids and hands opened and arrived notifications to the
 * handlers.
 */
#include "Game/Device/NotificationManager.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <atomic>
#include <sstream>
#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Game/Device/NotificationSettings.h"
#include "Game/Plugins/iOS/DevicePlugin.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/File.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Corvic/Scanned.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace
{
using VexraEngine::Debug;
using VexraEngine::PlayerPrefs;
using VexraEngine::iOS::LocalNotification;
using VexraEngine::iOS::NotificationServices;
using VexraEngine::iOS::NotificationUserInfo;

constexpr char16_t kEnabledKey[] = u"vexra.notifications.enabled";
constexpr char16_t kRemoteKey[] = u"vexra.notifications.remote";
constexpr char16_t kBadgeKey[] = u"vexra.notifications.badge";
// Begins with a slash because ParkedFilePath appends it straight to the folder.
constexpr char kParkedFileName[] = "/ParkedNotifications.bin";
// Build puts this in front of a profile name to form the sound name, and FromUserInfo takes it out
// again, so both must use the same text.
constexpr char kSoundPrefix[] = "Sounds/";
constexpr char kManagerObjectName[] = "NotificationManager";
// Ticks between 0001-01-01 and 1601-01-01.
constexpr int64_t kFileTimeEpochTicks = 504911232000000000;
constexpr char kPushProvider[] = "APNS";
// The least time between two runs of RemoveDuplicates, which reads the whole schedule and is too
// much work for every frame.
constexpr float kDuplicateCheckSeconds = 1.1f;

struct ManagerStatics
{
    NotificationManager* instance = nullptr;
    // Set when the application quits; from then on get_Instance returns null instead of making a
    // new scene object.
    bool quitting = false;
};
ManagerStatics& NotificationState() { return cv::Statics<ManagerStatics>(); }

System::DateTime UtcNow() { return System::DateTime(System::DateTime::get_UtcNow().get_Ticks(), System::DateTimeKind::Utc); }

// A fire date read back from a notification is a UTC value of kind unspecified.
System::DateTime AsUtc(System::DateTime date) { return System::DateTime(date.get_Ticks(), System::DateTimeKind::Utc); }

// Without a settings asset remote notifications count as not allowed.
bool RemoteAllowed()
{
    NotificationSettingsAsset* settings = NotificationSettingsAsset::get_Instance();
    return settings != nullptr && settings->get_remoteNotificationsAllowed();
}

// Ids are stored in the user info as decimal text, so searches by id compare texts in this form.
cv::Str IdText(int32_t id) { return cv::ToText(cv::BoxValue<int32_t>(id)); }

// The text entries of a platform user info.
NotificationTextMap* ToTextMap(NotificationUserInfo* info)
{
    auto* map = cv::New<NotificationTextMap>();
    if (info != nullptr)
        info->ForEach([&](cv::Str& key, System::Object*& value) {
            // Values that are not text fail the cast and are left out; a null info gives an empty
            // map, not null.
            if (auto* text = dynamic_cast<System::String*>(value))
                map->set_Item(key, cv::Str(text));
        });
    return map;
}

// The counterpart of ToTextMap: a null map gives an empty info, so Build can add its own entries
// without a check.
NotificationUserInfo* ToUserInfo(NotificationTextMap* map)
{
    auto* info = cv::New<NotificationUserInfo>();
    if (map != nullptr)
        map->ForEach([&](cv::Str& key, cv::Str& value) { info->set_Item(key, value.Get()); });
    return info;
}

bool HasId(LocalNotification* notification, const cv::Str& idText)
{
    NotificationUserInfo* info = notification->get_userInfo();
    System::Object* value = nullptr;
    return info != nullptr && info->TryGetValue(CV_LIT(LocalNotificationScheduler::kIdKey), value) &&
           cv::Str(dynamic_cast<System::String*>(value)) == idText;
}

// Copies what is needed to schedule the notification again later. The user info goes along with
// its id and timestamp entries, so Cancel can find a parked record by id.
ParkedNotification* Park(LocalNotification* notification, const System::DateTime& now)
{
    auto* record = cv::New<ParkedNotification>();
    record->badge = notification->get_applicationIconBadgeNumber();
    record->action = notification->get_alertAction();
    record->body = notification->get_alertBody();
    const System::DateTime fire = AsUtc(notification->get_fireDate());
    // A fire date already passed is stored as the zero date, which tells SetEnabledCore to work
    // out the next one from the repeat unit. A daily notification first fired last week therefore
    // resumes one day after it is turned on again.
    record->fireDate = fire > now ? fire : System::DateTime();
    record->repeatUnit = static_cast<int32_t>(notification->get_repeatInterval());
    record->userInfo = ToTextMap(notification->get_userInfo());
    record->sound = notification->get_soundName();
    return record;
}

std::string ToUtf8(const cv::Str& text)
{
    char* bytes = cv::StringToUTF8Malloc(text.Get());
    std::string result = bytes != nullptr ? bytes : "";
    std::free(bytes);
    return result;
}
}  // namespace

// --- NotificationManager -------------------------------------------------------------------------

NotificationManager* NotificationManager::get_Instance()
{
    VEXRA_ASSERT_MAIN_THREAD();  // it makes a scene object
    ManagerStatics& statics = NotificationState();
    // Quitting wins over a living instance: once it is set the answer is null, whatever the field
    // holds.
    if (cv::Ref<VexraEngine::Object>(statics.instance) != nullptr || statics.quitting)
        return statics.quitting ? nullptr : statics.instance;
    auto* gameObject = cv::New<VexraEngine::GameObject>();
    VexraEngine::GameObject::Internal_CreateGameObject(gameObject, cv::Str(kManagerObjectName));
    // The component made is the concrete scheduler; callers see it through the base class.
    statics.instance = cv::Cast<LocalNotificationScheduler>(
        gameObject->Internal_AddComponentWithType(cv::TypeObjectForClass(LocalNotificationScheduler::StaticClass())));
    // Keeps the object across scene loads, so the handlers and the parked list are not lost with
    // the scene.
    VexraEngine::Object::DontDestroyOnLoad(gameObject);
    return statics.instance;
}

void NotificationManager::OnApplicationQuit()
{
    NotificationState().instance = nullptr;
    NotificationState().quitting = true;
}

// Clears the quitting mark as well, since otherwise get_Instance would go on returning null in the
// next test.
void NotificationManager::ResetForTests()
{
    NotificationState().instance = nullptr;
    NotificationState().quitting = false;
}

namespace
{
// Adds or removes a handler without a lock. The new chain is computed from the value last read and
// stored only if the field still holds that value.
template <class D>
void Combine(D*& field, D* handler, bool add)
{
    std::atomic_ref<D*> slot(field);
    D* current = slot.load();
    // A failed exchange reloads current with the field's present value, so the next round combines
    // with that and no other thread's change is lost. The weak form may also fail for no reason,
    // which the loop absorbs.
    while (!slot.compare_exchange_weak(current, add ? D::Combine(current, handler) : D::Remove(current, handler)))
    {
    }
}
}  // namespace

void NotificationManager::add_Initialized(InitializedHandler* h) { Combine(initializedHandlers, h, true); }
void NotificationManager::remove_Initialized(InitializedHandler* h) { Combine(initializedHandlers, h, false); }
void NotificationManager::add_RegistrationIdReceived(RegistrationIdHandler* h) { Combine(registrationIdHandlers, h, true); }
void NotificationManager::remove_RegistrationIdReceived(RegistrationIdHandler* h) { Combine(registrationIdHandlers, h, false); }
void NotificationManager::add_NotificationOpened(NotificationOpenedHandler* h) { Combine(openedHandlers, h, true); }
void NotificationManager::remove_NotificationOpened(NotificationOpenedHandler* h) { Combine(openedHandlers, h, false); }
void NotificationManager::add_NotificationsArrived(NotificationsArrivedHandler* h) { Combine(arrivedHandlers, h, true); }
void NotificationManager::remove_NotificationsArrived(NotificationsArrivedHandler* h) { Combine(arrivedHandlers, h, false); }

void NotificationManager::set_initialized(bool value)
{
    initialized = value;
    // Each call with true invokes the handlers, even if the flag was already set; a handler added
    // afterwards is not called for the earlier one.
    if (value && initializedHandlers != nullptr)
        initializedHandlers->Invoke();
}

// Logs the error itself, so callers simply return when it gives false.
bool NotificationManager::CheckInitialized()
{
    if (!initialized)
        Debug::LogError(CV_LIT(u"NotificationManager: Setup has not been called."));
    return initialized;
}

void NotificationManager::ScheduleAt(System::DateTime date, cv::Str title, cv::Str text, int32_t id,
                                     NotificationTextMap* userData, cv::Str profile, int32_t badge)
{
    // The date becomes whole seconds from now, and ScheduleIn adds them to the time again, so the
    // fraction of a second is dropped: 90.7 seconds ahead is scheduled as 90.
    ScheduleIn(NotificationTime::SecondsFromNow(date), title, text, id, userData, profile, badge);
}

void NotificationManager::ScheduleRepeatingAt(System::DateTime date, int32_t intervalSeconds, cv::Str title, cv::Str text,
                                              int32_t id, NotificationTextMap* userData, cv::Str profile, int32_t badge)
{
    ScheduleRepeatingIn(NotificationTime::SecondsFromNow(date), intervalSeconds, title, text, id, userData, profile, badge);
}

int32_t NotificationTime::SecondsFromNow(System::DateTime date)
{
    const double seconds = (date.ToUniversalTime() - System::DateTime::get_UtcNow().ToUniversalTime()).get_TotalSeconds();
    // Converting a double outside the int32 range is undefined, so both ends are clamped first.
    // The negated comparison also catches a value that is not a number.
    if (!(seconds > INT32_MIN))
        return INT32_MIN;
    if (!(seconds < INT32_MAX))
        return INT32_MAX;
    // Truncates toward zero, so a date half a second ago gives 0, not -1.
    return static_cast<int32_t>(seconds);
}

// --- LocalNotificationScheduler ------------------------------------------------------------------

cv::Str LocalNotificationScheduler::ParkedFilePath()
{
    // Without a persistent folder there is nowhere to park: not the root of the file system.
    const cv::Str folder = VexraEngine::Application::get_persistentDataPath();
    if (folder.IsNull() || folder.Length() == 0)
        return CV_LIT(u"");
    return folder + cv::Str(kParkedFileName);
}

// Picks the calendar unit nearest in scale to an interval; the interval itself is not kept. Both
// 3600 and 7200 seconds pass the first two rows and fall below 10800, so both give unit 32, which
// NextFireDate advances by one hour.
int32_t LocalNotificationScheduler::RepeatUnitFor(int32_t intervalSeconds)
{
    // Rows must stay in ascending order, because the first limit above the interval wins. The
    // limits are exclusive: 179 gives 64, while 180 gives 32. Zero and negative intervals land in
    // the first row.
    static constexpr struct
    {
        int32_t below, unit;
    } kUnits[] = {{3, 128},         {180, 64},        {10800, 32},       {259200, 16},
                  {1814400, 256},   {5356800, 8},     {15811200, 2048},  {94608000, 4}};
    for (const auto& row : kUnits)
        if (intervalSeconds < row.below)
            return row.unit;
    Debug::LogWarning(cv::Str("NotificationManager: a repeat interval this long repeats once an era: ") +
                      cv::ToText(cv::BoxValue<int32_t>(intervalSeconds)));
    return 2;
}

// Counts one repeat unit on from the present moment, not from the notification's old fire date.
// The unit numbers are those of the table in RepeatUnitFor.
System::DateTime LocalNotificationScheduler::NextFireDate(int32_t unit)
{
    const System::DateTime now = UtcNow();
    switch (unit)
    {
        case 4: return now.AddMonths(12);
        case 8: return now.AddMonths(1);
        case 16: return now.AddDays(1);
        case 32: return now.AddHours(1);
        case 64: return now.AddSeconds(60);
        case 128: return now.AddSeconds(1);
        case 256: return now.AddDays(7);
        case 2048: return now.AddMonths(3);
        default: break;
    }
    Debug::LogWarning(cv::Str("NotificationManager: a repeat unit it does not know: ") +
                      cv::ToText(cv::BoxValue<int32_t>(unit)));
    // Units without a case above, 0 and 2 among them, get the latest possible date after the
    // warning.
    return System::DateTime(System::DateTime::MaxTicks, System::DateTimeKind::Utc);
}

// Makes a notification with everything but its fire date and repeat unit, which Schedule sets.
// Callers check for Setup and, in ShowNow, for the enabled state first, since building already
// cancels.
LocalNotification* LocalNotificationScheduler::Build(cv::Str title, cv::Str text, int32_t id,
                                                      NotificationTextMap* userData, cv::Str profile, int32_t badge)
{
    // Asking again for an id replaces the earlier notification under it. Cancel stops at its first
    // match among the delivered and then the scheduled ones; doubles left in the schedule are
    // pruned by RemoveDuplicates.
    Cancel(id);
    LocalNotification* notification = LocalNotification::Create();
    // A negative badge means leave the number alone, while 0 is a real value and is set.
    if (badge >= 0)
        notification->set_applicationIconBadgeNumber(badge);
    notification->set_alertAction(title);
    // Title and text travel in one body with a line break between them; SplitBody takes them apart
    // at the first break when the notification comes back.
    notification->set_alertBody(cv::Str::IsNullOrEmpty(title) ? text : title + CV_LIT(u"\n") + text);
    notification->set_hasAction(true);
    notification->set_soundName(cv::Str::IsNullOrEmpty(profile) ? LocalNotification::get_defaultSoundName()
                                                                : cv::Str(kSoundPrefix) + profile);
    NotificationUserInfo* info = ToUserInfo(userData);
    // The id and the timestamp go in after the caller's entries, so they replace any the caller
    // stored under the same keys.
    info->set_Item(CV_LIT(kIdKey), IdText(id).Get());
    // The build time in ticks since 1601, as decimal text. RemoveDuplicates compares these to find
    // the newest of several notifications under one id.
    info->set_Item(CV_LIT(kTimestampKey),
                   cv::ToText(cv::BoxValue<int64_t>(System::DateTime::get_UtcNow().get_Ticks() - kFileTimeEpochTicks)).Get());
    notification->set_userInfo(info);
    return notification;
}

bool LocalNotificationScheduler::Setup(bool handleReceived_, int32_t firstId, bool incrementalIds_)
{
    VEXRA_ASSERT_MAIN_THREAD();
    // The order matters: SetEnabledCore below may schedule the parked list and register for remote
    // notifications, so the list and remoteEnabled have to be loaded first.
    LoadParked();
    remoteEnabled = PlayerPrefs::GetInt(CV_LIT(kRemoteKey), 1) != 0;
    // With no stored preference notifications start enabled. The force argument gives the call its
    // full effect although Setup has not finished.
    SetEnabledCore(PlayerPrefs::GetInt(CV_LIT(kEnabledKey), 1) != 0, true);
    handleReceived = handleReceived_;
    nextId = firstId;
    incrementalIds = incrementalIds_;
    // Comes last so that the Initialized handlers find the ids and the enabled state already in
    // place.
    set_initialized(true);
    return true;
}

void LocalNotificationScheduler::ShowNow(cv::Str title, cv::Str text, int32_t id, NotificationTextMap* userData,
                                         cv::Str profile, int32_t badge)
{
    // A notification shown while disabled is dropped, not parked, and nothing under its id is
    // cancelled because Build does not run.
    if (CheckInitialized() && enabled)
        NotificationServices::PresentLocalNotificationNow(Build(title, text, id, userData, profile, badge));
}

void LocalNotificationScheduler::Schedule(LocalNotification* notification, System::DateTime fireDate, int32_t repeatUnit)
{
    notification->set_fireDate(fireDate);
    notification->set_repeatInterval(static_cast<VexraEngine::iOS::CalendarUnit>(repeatUnit));
    // Enabled notifications go to the platform at once; the others are parked and written to the
    // file right away, so they outlast the end of the program.
    if (enabled)
    {
        NotificationServices::ScheduleLocalNotification(notification);
        return;
    }
    if (parked == nullptr)
        parked = cv::New<ParkedList>();
    parked->Add(Park(notification, UtcNow()));
    SaveParked();
}

void LocalNotificationScheduler::ScheduleIn(int32_t seconds, cv::Str title, cv::Str text, int32_t id,
                                            NotificationTextMap* userData, cv::Str profile, int32_t badge)
{
    // Repeat unit 0 marks a notification that fires once.
    if (CheckInitialized())
        Schedule(Build(title, text, id, userData, profile, badge), UtcNow().AddSeconds(seconds), 0);
}

void LocalNotificationScheduler::ScheduleRepeatingIn(int32_t firstSeconds, int32_t intervalSeconds, cv::Str title,
                                                     cv::Str text, int32_t id, NotificationTextMap* userData,
                                                     cv::Str profile, int32_t badge)
{
    if (CheckInitialized())
        Schedule(Build(title, text, id, userData, profile, badge), UtcNow().AddSeconds(firstSeconds),
                 RepeatUnitFor(intervalSeconds));
}

bool LocalNotificationScheduler::IsEnabled()
{
    // Before Setup the field has not been loaded, so the stored preference answers.
    return initialized ? enabled : PlayerPrefs::GetInt(CV_LIT(kEnabledKey), 1) != 0;
}

void LocalNotificationScheduler::Register()
{
    const bool remote = RemoteAllowed() && remoteEnabled;
    // Tells Update to watch for the device token or a registration error, neither of which is read
    // here.
    remoteRegistrationPending = remote;
    // The engine's own registration is the fallback, used when the plug-in's function returns 0.
    if (RegisterForNotifications(remote ? 1 : 0) == 0)
        NotificationServices::RegisterForNotifications(VexraEngine::iOS::NotificationType(7), remote);
}

void LocalNotificationScheduler::SetEnabledCore(bool on, bool force)
{
    PlayerPrefs::SetInt(CV_LIT(kEnabledKey), on ? 1 : 0);
    // Without force, a change before Setup is only remembered in the preferences, and Setup
    // applies it later; turning off also unregisters from remote notifications at once.
    if (!force && !initialized)
    {
        if (!on)
            NotificationServices::UnregisterForRemoteNotifications();
        return;
    }
    // A value already in effect ends here, so turning on twice does not register twice.
    if (on == enabled)
        return;
    enabled = on;
    if (on)
    {
        Register();
        if (parked != nullptr)
        {
            const System::DateTime now = UtcNow();
            for (int32_t i = 0; i < parked->get_Count(); ++i)
            {
                ParkedNotification* record = (*parked)[i];
                LocalNotification* notification = LocalNotification::Create();
                if (record->badge >= 0)
                    notification->set_applicationIconBadgeNumber(record->badge);
                notification->set_alertAction(record->action);
                notification->set_alertBody(record->body);
                notification->set_hasAction(true);
                notification->set_soundName(record->sound);
                notification->set_userInfo(ToUserInfo(record->userInfo));
                const System::DateTime fire = record->fireDate.ToUniversalTime();
                // A fire date still ahead is kept. One that passed while parked fires two seconds
                // from now, so it is late but not lost. The zero date, stored by Park for a date
                // already past, takes the next date of the repeat unit instead.
                notification->set_fireDate(record->fireDate.get_Ticks() != 0 && fire > now ? fire
                                           : record->fireDate.get_Ticks() != 0 ? now.AddSeconds(2)
                                                                                : NextFireDate(record->repeatUnit));
                notification->set_repeatInterval(static_cast<VexraEngine::iOS::CalendarUnit>(record->repeatUnit));
                NotificationServices::ScheduleLocalNotification(notification);
            }
            // Clearing the list makes SaveParked delete the file; if it stayed, the next Setup
            // would load the same notifications and schedule them a second time.
            parked = nullptr;
            SaveParked();
        }
        // Full effect also inside Setup, before initialized is set.
        const bool wasInitialized = initialized;
        // GetBadge and SetBadge refuse to work while this is false. The field is written directly
        // because set_initialized would invoke the Initialized handlers too early.
        initialized = true;
        // Puts the stored number back on the icon: turning off sets the icon to 0 but leaves the
        // preference, and enabled is true again by now.
        SetBadge(GetBadge());
        initialized = wasInitialized;
        return;
    }
    // The schedule is copied into records before CancelAll below empties it.
    cv::Array<LocalNotification*>* scheduled = NotificationServices::get_scheduledLocalNotifications();
    ParkedList* list = nullptr;
    if (scheduled->Length() > 0)
    {
        const System::DateTime now = UtcNow();
        list = cv::New<ParkedList>();
        for (LocalNotification* notification : *scheduled)
            list->Add(Park(notification, now));
    }
    const bool wasInitialized = initialized;
    // CancelAll needs the flag too, also when Setup finds notifications turned off; it is put back
    // afterwards.
    initialized = true;
    CancelAll();
    initialized = wasInitialized;
    NotificationServices::UnregisterForRemoteNotifications();
    if (list != nullptr)
    {
        // Has to follow CancelAll, which clears the parked list and deletes its file.
        parked = list;
        SaveParked();
    }
    // Only the icon is cleared; the stored badge stays for when notifications are turned on again.
    SetApplicationBadge(0);
}

// Looks for the id among the delivered, then the scheduled, then the parked notifications. A match
// in either of the first two ends the search, while in the parked list each match is removed.
void LocalNotificationScheduler::Cancel(int32_t id)
{
    if (!CheckInitialized())
        return;
    const cv::Str idText = IdText(id);
    for (int32_t i = 0; i < NotificationServices::get_localNotificationCount(); ++i)
        if (LocalNotification* delivered = NotificationServices::GetLocalNotification(i); HasId(delivered, idText))
        {
            NotificationServices::CancelLocalNotification(delivered);
            return;
        }
    for (LocalNotification* scheduled : *NotificationServices::get_scheduledLocalNotifications())
        if (HasId(scheduled, idText))
        {
            NotificationServices::CancelLocalNotification(scheduled);
            return;
        }
    if (parked == nullptr)
        return;
    bool removed = false;
    // Runs from the end because RemoveAt moves the later records down; going forward would skip
    // the one after each removal.
    for (int32_t i = parked->get_Count() - 1; i >= 0; --i)
    {
        cv::Str value;
        NotificationTextMap* info = (*parked)[i]->userInfo;
        if (info != nullptr && info->TryGetValue(CV_LIT(kIdKey), value) && value == idText)
            parked->RemoveAt(i), removed = true;
    }
    // The file is rewritten only if a record went, which spares a write on the many calls that
    // Build makes with an unused id.
    if (removed)
        SaveParked();
}

bool LocalNotificationScheduler::IsAllowedBySystem() { return AreNotificationsEnabled() != 0; }

bool LocalNotificationScheduler::IsRemoteEnabled()
{
    const bool remote = initialized ? remoteEnabled : PlayerPrefs::GetInt(CV_LIT(kRemoteKey), 1) != 0;
    // True only if the player's choice, the settings asset and the general switch all agree.
    return remote && RemoteAllowed() && IsEnabled();
}

bool LocalNotificationScheduler::SetRemoteEnabled(bool on)
{
    // The choice is stored even when the settings forbid remote notifications; the returned value
    // tells whether it has any effect now.
    PlayerPrefs::SetInt(CV_LIT(kRemoteKey), on ? 1 : 0);
    if (on && !RemoteAllowed())
        Debug::LogWarning(CV_LIT(u"NotificationManager: remote notifications are not allowed by the notification settings."));
    if (initialized && on != remoteEnabled)
    {
        remoteEnabled = on;
        // While notifications are disabled only the field changes; Register reads it when they are
        // turned on again.
        if (enabled && RemoteAllowed())
        {
            if (on)
                Register();
            else
                NotificationServices::UnregisterForRemoteNotifications();
        }
    }
    return IsRemoteEnabled();
}

// Takes a delivered notification away without ending its repetition: a repeating one is first
// scheduled again from a copy, dated one unit from now.
void LocalNotificationScheduler::DismissDelivered(LocalNotification* delivered)
{
    VEXRA_ASSERT(delivered != nullptr);
    const int32_t unit = static_cast<int32_t>(delivered->get_repeatInterval());
    // Leaves out 0, which fires once, and 2, for which NextFireDate has no step.
    if (unit >= 3)
    {
        LocalNotification* copy = LocalNotification::Create();
        copy->set_applicationIconBadgeNumber(delivered->get_applicationIconBadgeNumber());
        copy->set_alertAction(delivered->get_alertAction());
        copy->set_alertBody(delivered->get_alertBody());
        copy->set_repeatInterval(delivered->get_repeatInterval());
        copy->set_hasAction(delivered->get_hasAction());
        copy->set_soundName(delivered->get_soundName());
        copy->set_userInfo(delivered->get_userInfo());
        copy->set_fireDate(NextFireDate(unit));
        NotificationServices::ScheduleLocalNotification(copy);
    }
    NotificationServices::CancelLocalNotification(delivered);
}

void LocalNotificationScheduler::Dismiss(int32_t id)
{
    // Only delivered notifications are dismissed; one still scheduled or parked under the id stays
    // as it is.
    if (!CheckInitialized() || NotificationServices::get_localNotificationCount() == 0)
        return;
    const cv::Str idText = IdText(id);
    for (int32_t i = 0; i < NotificationServices::get_localNotificationCount(); ++i)
        if (LocalNotification* delivered = NotificationServices::GetLocalNotification(i); HasId(delivered, idText))
        {
            DismissDelivered(delivered);
            return;
        }
}

void LocalNotificationScheduler::DismissAll()
{
    if (!CheckInitialized())
        return;
    if (const int32_t delivered = NotificationServices::get_localNotificationCount(); delivered > 0)
    {
        for (int32_t i = 0; i < delivered; ++i)
            DismissDelivered(NotificationServices::GetLocalNotification(i));
        NotificationServices::ClearLocalNotifications();
    }
    if (NotificationServices::get_remoteNotificationCount() > 0)
        NotificationServices::ClearRemoteNotifications();
    ClearDeliveredNotifications();
}

void LocalNotificationScheduler::CancelAll()
{
    if (!CheckInitialized())
        return;
    // Dismissing comes first because it schedules repeating notifications anew; the next call then
    // cancels those copies as well.
    DismissAll();
    NotificationServices::CancelAllLocalNotifications();
    parked = nullptr;
    // With the list gone this deletes the file, so a later Setup does not bring the parked
    // notifications back.
    SaveParked();
}

int32_t LocalNotificationScheduler::GetBadge()
{
    if (!CheckInitialized())
        return 0;
    const int32_t stored = PlayerPrefs::GetInt(CV_LIT(kBadgeKey), 0);
    const int32_t shown = GetApplicationBadge();
    // The larger of the two counts: stored 3 and shown 5 give 5. While notifications are disabled
    // the icon was set to 0, so the stored number answers.
    return stored > shown ? stored : shown;
}

void LocalNotificationScheduler::SetBadge(int32_t n)
{
    if (!CheckInitialized())
        return;
    // While disabled the number is only stored, and the icon receives it when notifications are
    // turned on.
    if (enabled)
        SetApplicationBadge(n);
    PlayerPrefs::SetInt(CV_LIT(kBadgeKey), n);
}

void LocalNotificationScheduler::LoadParked()
{
    const std::string path = ToUtf8(ParkedFilePath());
    std::ifstream file;
    if (!path.empty())
        file.open(path, std::ios::binary);
    // No file, or no folder to look in, simply means that nothing is parked.
    if (!file.is_open())
    {
        parked = nullptr;
        return;
    }
    std::stringstream bytes;
    // An empty file sets the fail bit of the string stream, but its text is still the empty string
    // that the reader gets.
    bytes << file.rdbuf();
    parked = cv::New<ParkedList>();
    std::string error;
    // The reader adds to the list as it goes, so damage costs the rest of the file and not the
    // records already read.
    if (!ReadParkedNotifications(bytes.str(), parked, error))
        Debug::LogError(cv::Str("NotificationManager: the parked notifications file is damaged (") +
                        cv::Str(error.c_str()) + CV_LIT(u"); the notifications read before the damage are kept."));
}

void LocalNotificationScheduler::SaveParked()
{
    const std::string path = ToUtf8(ParkedFilePath());
    if (path.empty())
    {
        // A missing folder is reported only when there is something to lose.
        if (parked != nullptr && parked->get_Count() > 0)
            Debug::LogError(CV_LIT(u"NotificationManager: there is no persistent folder to park the notifications in."));
        return;
    }
    if (parked == nullptr || parked->get_Count() == 0)
    {
        // An empty list is stored as no file at all; leaving the old one would revive cancelled
        // notifications at the next Setup.
        std::remove(path.c_str());
        return;
    }
    // The file is replaced as a whole, so a write that breaks off does not leave half a list
    // behind.
    if (!cv::WriteFileAtomically(path, WriteParkedNotifications(parked)))
        Debug::LogError(cv::Str("NotificationManager: the parked notifications cannot be written to '") +
                        cv::Str(path.c_str()) + CV_LIT(u"'."));
}
// --- The per-frame poll ---------------------------------------------------------------------------

void LocalNotificationScheduler::SplitBody(cv::Str body, cv::Str& title, cv::Str& text)
{
    // Both results are set first, so a null body gives two empty texts.
    title = CV_LIT(u"");
    text = CV_LIT(u"");
    if (body.IsNull())
        return;
    const char16_t* units = body.Chars();
    for (int32_t i = 0; i < body.Length(); ++i)
        if (units[i] == u'\n')
        {
            // Only the first line break divides: "Hi\nOne\nTwo" gives the title "Hi" and the text
            // "One\nTwo". A body without a break has no title and is all text.
            title = cv::Str(cv::NewString(units, i));
            text = cv::Str(cv::NewString(units + i + 1, body.Length() - i - 1));
            return;
        }
    text = body;
}

namespace
{
// A decimal entry of a user info: none when absent; FormatException when it is not a number.
template <class T>
std::optional<T> DecimalEntry(VexraEngine::iOS::NotificationUserInfo* info, const char16_t* key)
{
    System::Object* value = nullptr;
    if (info == nullptr || !info->TryGetValue(cv::Str(cv::NewString(key, static_cast<int32_t>(std::char_traits<char16_t>::length(key)))), value))
        return std::nullopt;
    const cv::Str text(dynamic_cast<System::String*>(value));
    bool negative = false, overflow = false;
    uint64_t magnitude = 0;
    // The negative range reaches one further than the positive: for int32_t a magnitude of
    // 2147483648 passes only with a minus sign. A value that is not text fails here as well, since
    // the cast leaves a null text.
    if (text.IsNull() || !cv::ParseInteger(text.Chars(), text.Length(), negative, magnitude, overflow) || overflow ||
        magnitude > static_cast<uint64_t>(std::numeric_limits<T>::max()) + (negative ? 1 : 0))
        cv::ThrowByName("System", "FormatException", "Input string was not in a correct format.");
    // Negated while still unsigned, because the lowest value of T has no positive counterpart to
    // negate.
    return negative ? static_cast<T>(0 - magnitude) : static_cast<T>(magnitude);
}
}  // namespace

int32_t LocalNotificationScheduler::ParseId(VexraEngine::iOS::NotificationUserInfo* userInfo)
{
    // An absent id reads as -1, which FromUserInfo takes as the sign to give a remote notification
    // an id of its own.
    return DecimalEntry<int32_t>(userInfo, kIdKey).value_or(-1);
}

// Builds the record handed to the handlers and undoes what Build packed: the id entry, the joined
// body and the sound prefix.
IncomingNotification* LocalNotificationScheduler::FromUserInfo(VexraEngine::iOS::NotificationUserInfo* info,
                                                               cv::Str body, cv::Str sound, int32_t badge, bool remote)
{
    auto* incoming = cv::New<IncomingNotification>();
    incoming->userData = ToTextMap(info);
    // The id is removed from the copied map only; ParseId below still reads it from the platform's
    // info.
    incoming->userData->Remove(CV_LIT(kIdKey));
    SplitBody(body, incoming->title, incoming->text);
    incoming->id = ParseId(info);
    if (remote && incoming->id < 0)
    {
        // Remote notifications without an id take nextId, starting at Setup's firstId. With
        // incremental ids and a first id of 100 they get 100, 101 and so on; otherwise each gets
        // 100.
        incoming->id = nextId;
        if (incrementalIds)
            ++nextId;
    }
    const cv::Str defaultSound = LocalNotification::get_defaultSoundName();
    if (cv::Str::IsNullOrEmpty(sound) || sound == defaultSound)
        incoming->profile = CV_LIT(u"");
    else
    {
        std::u16string text(sound.Chars(), static_cast<size_t>(sound.Length()));
        // One less than the array's size, to leave out the terminating zero.
        const std::u16string prefix(kSoundPrefix, kSoundPrefix + sizeof kSoundPrefix - 1);
        // Searches again from the same place, since the rest of the text has moved up to it.
        // "Sounds/chime" becomes "chime", the profile name given to Build.
        for (size_t at = text.find(prefix); at != std::u16string::npos; at = text.find(prefix, at))
            text.erase(at, prefix.size());
        incoming->profile = cv::Str(cv::NewString(text.data(), static_cast<int32_t>(text.size())));
    }
    incoming->badge = badge;
    return incoming;
}

void LocalNotificationScheduler::RemoveDuplicates()
{
    // The scheduled notifications sorted by id and then by place in the schedule (one list, no
    // allocation per id); the ids found more than once are handled in the order of their first
    // notification.
    struct Entry
    {
        int32_t id;
        int32_t place;
        LocalNotification* notification;
    };
    cv::Array<LocalNotification*>* const scheduled = NotificationServices::get_scheduledLocalNotifications();
    cv::ScannedVector<Entry> entries;
    entries.reserve(static_cast<size_t>(scheduled->Length()));
    for (LocalNotification* notification : *scheduled)
        entries.push_back({ParseId(notification->get_userInfo()), static_cast<int32_t>(entries.size()), notification});
    // The place breaks ties, so the order is the same on every run and each group begins with its
    // earliest notification.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.id != b.id ? a.id < b.id : a.place < b.place; });
    std::vector<std::pair<size_t, size_t>> groups;  // [first, end) of each id found twice or more
    // Finds runs of equal ids: for the sorted ids 3, 5, 5, 7 the one group is [1, 3).
    for (size_t first = 0, end = 0; first < entries.size(); first = end)
    {
        for (end = first + 1; end < entries.size() && entries[end].id == entries[first].id;)
            ++end;
        if (end - first > 1)
            groups.emplace_back(first, end);
    }
    // Must come before the groups are sorted by time below, because it takes the first entry of
    // each group to be its earliest in the schedule.
    std::sort(groups.begin(), groups.end(), [&entries](const auto& a, const auto& b) {
        return entries[a.first].place < entries[b.first].place;
    });
    for (const auto& [first, end] : groups)
    {
        Debug::Log(cv::Str("NotificationManager: notifications scheduled twice under id ") + IdText(entries[first].id) +
                   CV_LIT(u"; the newest is kept."));
        // Newest first, with a missing timestamp counting as 0 and so as oldest. Equal times keep
        // their place order, and the entry that ends up first is the one not cancelled.
        std::stable_sort(entries.begin() + first, entries.begin() + end, [](const Entry& a, const Entry& b) {
            return DecimalEntry<int64_t>(a.notification->get_userInfo(), kTimestampKey).value_or(0) >
                   DecimalEntry<int64_t>(b.notification->get_userInfo(), kTimestampKey).value_or(0);
        });
        for (size_t i = first + 1; i < end; ++i)
            NotificationServices::CancelLocalNotification(entries[i].notification);
    }
}

void LocalNotificationScheduler::Update()
{
    VEXRA_ASSERT_MAIN_THREAD();
    if (!initialized)
        return;
    if (remoteRegistrationPending)
    {
        const cv::Str error = NotificationServices::get_registrationError();
        cv::Array<uint8_t>* token = NotificationServices::get_deviceToken();
        // An error is checked ahead of the token and ends the wait, so it is logged once and not
        // on every frame.
        if (!cv::Str::IsNullOrEmpty(error))
        {
            remoteRegistrationPending = false;
            Debug::LogError(cv::Str("NotificationManager: remote registration failed: ") + error);
        }
        else if (token != nullptr && token->Length() > 0 && registrationIdHandlers != nullptr)
        {
            remoteRegistrationPending = false;
            static constexpr char kDigits[] = "0123456789abcdef";
            std::string text;
            for (const uint8_t b : *token)
                text.push_back(kDigits[b >> 4]), text.push_back(kDigits[b & 15]);
            registrationIdHandlers->Invoke(cv::Str(kPushProvider), cv::Str(text.c_str()));
        }
    }
    // Unscaled time keeps the check running when the game's time scale is 0.
    const float now = VexraEngine::Time::get_unscaledTime();
    if (now - lastDuplicateCheck >= kDuplicateCheckSeconds)
    {
        lastDuplicateCheck = now;
        RemoveDuplicates();
    }
    const int32_t locals = NotificationServices::get_localNotificationCount();
    const int32_t remotes = NotificationServices::get_remoteNotificationCount();
    // Arrived notifications are gathered only if Setup asked for it and someone listens; otherwise
    // the loops below look just for opened ones.
    const bool collect = (locals > 0 || remotes > 0) && handleReceived && arrivedHandlers != nullptr;
    if (!collect && openedHandlers == nullptr)
        return;
    IncomingList* arrived = collect ? cv::New<IncomingList>() : nullptr;
    for (int32_t i = 0; i < locals; ++i)
    {
        LocalNotification* note = NotificationServices::GetLocalNotification(i);
        IncomingNotification* incoming = nullptr;
        // Local notifications are matched by id to learn whether the player opened them.
        if (openedHandlers != nullptr && WasLocalNotificationOpened(ParseId(note->get_userInfo())) != 0)
        {
            incoming = FromUserInfo(note->get_userInfo(), note->get_alertBody(), note->get_soundName(),
                                    note->get_applicationIconBadgeNumber(), false);
            openedHandlers->Invoke(incoming);
            // When nothing is gathered, the first opened one is all that is wanted from this loop.
            if (!collect)
                break;
        }
        // One that was also opened reuses its record, so both events carry the same object.
        if (collect)
            arrived->Add(incoming != nullptr ? incoming
                                             : FromUserInfo(note->get_userInfo(), note->get_alertBody(), note->get_soundName(),
                                                            note->get_applicationIconBadgeNumber(), false));
    }
    for (int32_t i = 0; i < remotes; ++i)
    {
        VexraEngine::iOS::RemoteNotification* note = NotificationServices::GetRemoteNotification(i);
        IncomingNotification* incoming = nullptr;
        const std::string alert = ToUtf8(note->get_alertBody());
        // A remote notification may carry no id, so it is matched by its alert text instead.
        if (openedHandlers != nullptr && WasRemoteNotificationOpened(alert.c_str()) != 0)
        {
            incoming = FromUserInfo(note->get_userInfo(), note->get_alertBody(), note->get_soundName(),
                                    note->get_applicationIconBadgeNumber(), true);
            openedHandlers->Invoke(incoming);
            if (!collect)
                return;
        }
        // Reusing the record matters more here: a second FromUserInfo call could take another
        // number from nextId and give one notification two ids.
        if (collect)
            arrived->Add(incoming != nullptr ? incoming
                                             : FromUserInfo(note->get_userInfo(), note->get_alertBody(), note->get_soundName(),
                                                            note->get_applicationIconBadgeNumber(), true));
    }
    if (collect && arrived->get_Count() > 0)
    {
        // Dismissed before the handlers run, so the next frame does not gather the same
        // notifications again, even if a handler throws.
        DismissAll();
        arrivedHandlers->Invoke(arrived);
    }
}
}  // namespace Game
