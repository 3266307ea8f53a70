/*
 * Carries notifications between the platform application and the scripts. Received remote payloads
 * are parsed into records and queued, received local ones are queued as they come, and scripts
 * read both until they clear them. A script holds a local notification through a handle whose
 * record may be shared, so each setter here goes through Mutable(), which splits off a private
 * copy first. Calls meant for the platform do nothing when no application runs, while the queues
 * and the registration state work without one.
 */
#include "Runtime/Platform/Notifications.h"

#include <mutex>

#include <utility>

#include "Kits/UIKit/Application.h"
#include "Runtime/Core/Startup/Log.h"

namespace
{
struct NotificationQueues
{
    std::vector<uikit::LocalNotification> local;
    std::vector<RemoteNotificationRecord> remote;
    std::string deviceToken;
    std::string registrationError;
};

NotificationQueues& Queues()
{
    static NotificationQueues s_Queues;
    return s_Queues;
}
}  // namespace

// Walks the tree with its own stack instead of recursion, so a deeply nested payload can't exhaust
// the call stack while it is being measured. The root counts as 1: {"aps": {"alert": "hi"}} visits
// the inner dictionary at 2 and the string at 3, giving 3. An empty dictionary gives 1.
int32_t PropertyValueDepth(const uikit::PropertyValue& value)
{
    // Only containers are pushed; scalars count where they are met.
    std::vector<std::pair<const uikit::PropertyValue*, int32_t>> pending{{&value, 1}};
    int32_t deepest = 1;
    const auto visit = [&](const uikit::PropertyValue& child, int32_t depth) {
        deepest = depth > deepest ? depth : deepest;
        if (child.GetKind() == uikit::PropertyValue::Kind::Array || child.GetKind() == uikit::PropertyValue::Kind::Dictionary)
            pending.emplace_back(&child, depth);
    };
    while (!pending.empty())
    {
        // Copied out before pop_back, which destroys the entry; the visits below may also
        // reallocate the vector.
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (node->GetKind() == uikit::PropertyValue::Kind::Array)
            for (const uikit::PropertyValue& child : node->GetArray())
                visit(child, depth + 1);
        else
            for (const auto& entry : node->GetDictionary())
                visit(entry.second, depth + 1);
    }
    return deepest;
}

bool ParseRemoteNotification(const uikit::PropertyValue& payload, RemoteNotificationRecord& record)
{
    // Cleared before any check, so a rejected payload leaves a blank record rather than values
    // from an earlier use.
    record = RemoteNotificationRecord();
    if (payload.GetKind() != uikit::PropertyValue::Kind::Dictionary)
    {
        ErrorString("Remote notification payload is not a dictionary.");
        return false;
    }
    // Checked before any of the payload is copied into the record.
    if (PropertyValueDepth(payload) > kMaxNotificationPayloadDepth)
    {
        ErrorString("Remote notification payload is nested too deeply.");
        return false;
    }
    for (const auto& [key, value] : payload.GetDictionary())
    {
        if (key != "aps")
        {
            // The dictionary is made at the first key other than "aps", so a payload holding only
            // "aps" leaves hasUserInfo unset.
            if (!record.hasUserInfo)
            {
                record.userInfo = uikit::PropertyValue::Dictionary();
                record.hasUserInfo = true;
            }
            // The payload's keys come sorted: each one goes to the end.
            auto& userInfo = record.userInfo.GetDictionary();
            userInfo.emplace_hint(userInfo.end(), key, value);
            continue;
        }
        if (const uikit::PropertyValue* alert = value.Find("alert"))
        {
            // An alert is either a plain string, which is the body itself, or a dictionary with
            // "body" and "show-view". Only the dictionary form can change hasAction.
            if (alert->GetKind() == uikit::PropertyValue::Kind::Dictionary)
            {
                const uikit::PropertyValue* body = alert->Find("body");
                if (body != nullptr && body->GetKind() == uikit::PropertyValue::Kind::String)
                    record.alertBody = body->GetString();
                if (const uikit::PropertyValue* show = alert->Find("show-view"))
                    record.hasAction = show->GetInteger() != 0;
            }
            else if (alert->GetKind() == uikit::PropertyValue::Kind::String)
                record.alertBody = alert->GetString();
        }
        const uikit::PropertyValue* badge = value.Find("badge");
        // A badge may come as an integer, a boolean or a real, and a real loses its fraction (3.7
        // becomes 3). Any other kind is ignored and the fresh record's value stays.
        if (badge != nullptr && (badge->GetKind() == uikit::PropertyValue::Kind::Integer ||
                                 badge->GetKind() == uikit::PropertyValue::Kind::Boolean))
            record.badge = static_cast<int32_t>(badge->GetInteger());
        else if (badge != nullptr && badge->GetKind() == uikit::PropertyValue::Kind::Real)
            record.badge = static_cast<int32_t>(badge->GetReal());
        const uikit::PropertyValue* sound = value.Find("sound");
        if (sound != nullptr && sound->GetKind() == uikit::PropertyValue::Kind::String)
            record.soundName = sound->GetString();
    }
    return true;
}

bool QueueRemoteNotification(const uikit::PropertyValue& payload)
{
    // Parsed into a local record and moved in only on success, so a rejected payload never reaches
    // the queue.
    RemoteNotificationRecord record;
    if (!ParseRemoteNotification(payload, record))
        return false;
    Queues().remote.push_back(std::move(record));
    return true;
}

const std::vector<RemoteNotificationRecord>& GetRemoteNotifications() { return Queues().remote; }
void ClearRemoteNotifications() { Queues().remote.clear(); }

void SetDeviceToken(const std::string& token) { Queues().deviceToken = token; }
const std::string& GetDeviceToken() { return Queues().deviceToken; }

void SetRegistrationError(const char* description)
{
    // Null and "" both become a text, so an empty registration error can only mean that none was
    // reported since the last clear.
    Queues().registrationError = description != nullptr && description[0] != 0 ? description : "unknown error";
}
const std::string& GetRegistrationError() { return Queues().registrationError; }

void ClearRegistrationState()
{
    Queues().deviceToken.clear();
    Queues().registrationError.clear();
}

// --- Local notifications -----------------------------------------------------------------------

LocalNotificationHandle* NewLocalNotificationHandle()
{
    return NewLocalNotificationHandle(uikit::LocalNotification());
}

// The handle gets its own copy of the record, so later edits don't reach the argument. The caller
// owns the handle and ends it with DestroyLocalNotificationHandle.
LocalNotificationHandle* NewLocalNotificationHandle(const uikit::LocalNotification& copy)
{
    auto* handle = new LocalNotificationHandle();
    handle->notification = std::make_shared<uikit::LocalNotification>(copy);
    return handle;
}

// Copy on write: a record that others share, such as the snapshot in
// GetScheduledLocalNotifications, is duplicated before it is handed out for writing. Writing
// through a shared record would change what other handles show. The handle keeps ownership, and a
// later call may swap the record, so the pointer shouldn't be kept. Null when the handle has no
// record.
uikit::LocalNotification* LocalNotificationHandle::Mutable()
{
    if (notification != nullptr && notification.use_count() > 1)
        notification = std::make_shared<uikit::LocalNotification>(*notification);
    return notification.get();
}

void DestroyLocalNotificationHandle(LocalNotificationHandle* handle) { delete handle; }

namespace
{
// The position in this table is the number scripts use, so 2 is "chinese" and 7 is "roc".
// Reordering or inserting entries would change the meaning of numbers already in use; new ones
// belong at the end.
constexpr const char* kCalendarIdentifiers[] = {
    "gregorian", "buddhist", "chinese", "hebrew", "islamic", "islamic-civil",
    "japanese",  "roc",      "persian", "indian", "iso8601",
};
constexpr int32_t kCalendarCount = static_cast<int32_t>(sizeof(kCalendarIdentifiers) / sizeof(kCalendarIdentifiers[0]));

uikit::PlatformApplication* RunningApplication()
{
    return uikit::PlatformApplication::IsRunning() ? &uikit::PlatformApplication::Get() : nullptr;
}
}  // namespace

const char* CalendarIdentifierForNumber(int32_t number)
{
    return number >= 0 && number < kCalendarCount ? kCalendarIdentifiers[number] : nullptr;
}

int32_t CalendarNumberForIdentifier(const std::string& identifier)
{
    for (int32_t i = 0; i < kCalendarCount; ++i)
        if (identifier == kCalendarIdentifiers[i])
            return i;
    return -1;
}

int32_t GetRepeatCalendarNumber(const LocalNotificationHandle& handle)
{
    if (handle.Get() == nullptr)
        return 0;
    const std::optional<std::string>& calendar = handle.Get()->repeatCalendar;
    // A notification without a calendar counts as "gregorian", and an identifier that isn't in the
    // table turns from -1 into 0 below. An answer of 0 therefore doesn't prove that a calendar was
    // set.
    const int32_t number = CalendarNumberForIdentifier(calendar ? *calendar : kCalendarIdentifiers[0]);
    return number < 0 ? 0 : number;
}

void SetRepeatCalendarNumber(LocalNotificationHandle& handle, int32_t number)
{
    // The range is tested before Mutable(), so a rejected number such as 11 neither changes the
    // record nor splits a shared one.
    if (handle.Get() != nullptr && number >= 0 && number < kCalendarCount)
        handle.Mutable()->repeatCalendar = kCalendarIdentifiers[number];
}

void SetApplicationIconBadgeNumber(LocalNotificationHandle& handle, int32_t number)
{
    // Negative numbers are stored as 0.
    if (handle.Get() != nullptr)
        handle.Mutable()->applicationIconBadgeNumber = number < 0 ? 0 : number;
}

const char* GetDefaultSoundName() { return uikit::kLocalNotificationDefaultSoundName; }

double CurrentNotificationDate()
{
    uikit::PlatformApplication* app = RunningApplication();
    // 0 when no application runs.
    return app != nullptr ? app->CurrentDate() : 0;
}

void ScheduleLocalNotification(const LocalNotificationHandle& handle)
{
    if (uikit::PlatformApplication* app = RunningApplication(); app != nullptr && handle.Get() != nullptr)
        app->ScheduleLocalNotification(*handle.Get());
}

void PresentLocalNotificationNow(const LocalNotificationHandle& handle)
{
    if (uikit::PlatformApplication* app = RunningApplication(); app != nullptr && handle.Get() != nullptr)
        app->PresentLocalNotificationNow(*handle.Get());
}

void CancelLocalNotification(const LocalNotificationHandle& handle)
{
    if (uikit::PlatformApplication* app = RunningApplication(); app != nullptr && handle.Get() != nullptr)
        app->CancelLocalNotification(*handle.Get());
}

void CancelAllLocalNotifications()
{
    if (uikit::PlatformApplication* app = RunningApplication())
        app->CancelAllLocalNotifications();
}

std::vector<LocalNotificationHandle*> GetScheduledLocalNotifications()
{
    // The last read's records, one per scheduled notification: an entry still equal to the
    // schedule's is shared again instead of copied (a game reads the whole schedule often).
    static std::mutex snapshotMutex;
    static std::vector<std::shared_ptr<uikit::LocalNotification>> snapshot;
    std::vector<LocalNotificationHandle*> handles;
    uikit::PlatformApplication* app = RunningApplication();
    if (app == nullptr)
        return handles;
    const std::vector<uikit::LocalNotification>& scheduled = app->GetScheduledLocalNotifications();
    std::lock_guard<std::mutex> lock(snapshotMutex);
    // Entries are matched by position. If the schedule goes from A, B, C to A, C, slot 0 is shared
    // again, slot 1 gets a new copy of C and slot 2 is dropped. Added slots start null and are
    // filled in the loop. Records dropped here live on while a handle still holds them.
    snapshot.resize(scheduled.size());
    handles.reserve(scheduled.size());
    for (size_t i = 0; i < scheduled.size(); ++i)
    {
        // A changed entry gets a new object instead of being assigned in place, because handles
        // from an earlier read may still point to the old one.
        if (snapshot[i] == nullptr || !(*snapshot[i] == scheduled[i]))
            snapshot[i] = std::make_shared<uikit::LocalNotification>(scheduled[i]);
        auto* handle = new LocalNotificationHandle();
        // The snapshot and the handle now both hold the record, so the first Mutable() on this
        // handle makes a copy and the snapshot stays equal to what was read.
        handle->notification = snapshot[i];
        handles.push_back(handle);
    }
    return handles;
}

void QueueReceivedLocalNotification(const uikit::LocalNotification& notification)
{
    Queues().local.push_back(notification);
}

int32_t GetLocalNotificationCount() { return static_cast<int32_t>(Queues().local.size()); }

LocalNotificationHandle* GetLocalNotification(int32_t index)
{
    if (index < 0 || index >= GetLocalNotificationCount())
        return nullptr;
    // Hands out a copy, so a script's edits don't alter the queued notification, and the handle
    // stays usable after the queue is cleared.
    return NewLocalNotificationHandle(Queues().local[static_cast<size_t>(index)]);
}

void ClearLocalNotifications()
{
    uikit::PlatformApplication* app = RunningApplication();
    if (app != nullptr)
        app->SetApplicationIconBadgeNumber(0);
    std::vector<uikit::LocalNotification> received;
    // The queue is emptied by the swap before anything is canceled, so the loop runs over a
    // private list that no call into the application can change. The queue is emptied even when no
    // application runs.
    received.swap(Queues().local);
    if (app != nullptr)
        for (const uikit::LocalNotification& notification : received)
            app->CancelLocalNotification(notification);
}

void RegisterForNotifications(int32_t types, bool remote)
{
    uikit::PlatformApplication* app = RunningApplication();
    if (app != nullptr)
        app->RegisterUserNotificationSettings(types);
    if (!remote)
        return;
    // Must come before the request: an answer delivered during the call would otherwise be wiped,
    // and a token or error from an earlier attempt could pass for this one's.
    ClearRegistrationState();
    if (app != nullptr)
        app->RegisterForRemoteNotifications();
}

void UnregisterForRemoteNotifications()
{
    // The old token and error are dropped even when there is no application to tell.
    ClearRegistrationState();
    if (uikit::PlatformApplication* app = RunningApplication())
        app->UnregisterForRemoteNotifications();
}
