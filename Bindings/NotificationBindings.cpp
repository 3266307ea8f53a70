// The native side of VexraEngine.iOS's notification classes over the platform's notifications
// (Runtime/Platform/Notifications.h). A managed local notification holds a LocalNotificationHandle
// in its first field, a remote one its own RemoteNotificationRecord copy; a holder whose platform
// notification is missing reads null, 0 or false and ignores setters. Texts cross as UTF-8, a null
// managed string clearing the text; user info through the payload conversions
// (NotificationConversions.h). Main thread only.
#include <cstring>
#include <optional>
#include <string>

#include "Bindings/BindingsCalls.h"
#include "Bindings/NotificationConversions.h"
#include "Runtime/Platform/Notifications.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
namespace Managed = VexraEngine::iOS;

// Returned by reference so that callers can both read the field and swap it. The same cast serves
// remote notifications and is sound only because both classes keep the field at the same offset;
// moving it in one class would make the record reads here hit the wrong memory. It dereferences
// self, so callers test for null first.
void*& HolderField(ScriptingObject* self)
{
    // Both notification classes keep their record at byte 16 (asserted with the classes).
    return static_cast<Managed::LocalNotification*>(self)->notificationWrapper;
}

const uikit::LocalNotification* NotificationOf(ScriptingObject* self)
{
    // Null comes back for a null object, an empty holder field, or a handle whose Get() has
    // nothing, so getters need one test to cover all three.
    auto* handle = self != nullptr ? static_cast<LocalNotificationHandle*>(HolderField(self)) : nullptr;
    return handle != nullptr ? handle->Get() : nullptr;
}

// The wrapper's own notification, for a setter.
uikit::LocalNotification* MutableNotificationOf(ScriptingObject* self)
{
    // Setters go through Mutable() where getters use Get(); the const result of the read path
    // keeps a getter from writing by accident.
    auto* handle = self != nullptr ? static_cast<LocalNotificationHandle*>(HolderField(self)) : nullptr;
    return handle != nullptr ? handle->Mutable() : nullptr;
}

// For callers that need the handle rather than the notification inside it: replacing or destroying
// it, passing it to the platform calls, and the calendar and badge functions that take a handle.
LocalNotificationHandle* HandleOf(ScriptingObject* self)
{
    return self != nullptr ? static_cast<LocalNotificationHandle*>(HolderField(self)) : nullptr;
}

// The cast is unchecked: a local notification passed here would have its handle read as a record,
// so only the RemoteNotification functions may call this.
const RemoteNotificationRecord* RecordOf(ScriptingObject* self)
{
    return self != nullptr ? static_cast<const RemoteNotificationRecord*>(HolderField(self)) : nullptr;
}

// An absent text becomes managed null while a present but empty one becomes an empty string, so
// the two stay distinct for scripts.
ScriptingStringPtr NewOptionalString(const std::optional<std::string>& text)
{
    return text ? Scripting::NewStringWithLength(text->data(), text->size()) : nullptr;
}

// The reverse of NewOptionalString: null gives an absent value, and an empty managed string gives
// a present, empty one.
std::optional<std::string> OptionalText(ScriptingStringPtr text)
{
    if (text == nullptr)
        return std::nullopt;
    return std::string(ScriptingStringToCoreString(&text).c_str());
}

// Getters and setters of a local notification's optional texts.
template <std::optional<std::string> uikit::LocalNotification::*Field>
ScriptingStringPtr GetText(ScriptingObject* self)
{
    // The property is chosen by the member pointer in the template argument, so the text getters
    // below share this one path and differ only in the field they name.
    const uikit::LocalNotification* notification = NotificationOf(self);
    return notification != nullptr ? NewOptionalString(notification->*Field) : nullptr;
}

// Assigning OptionalText's result covers both cases: a null string resets the field, other text
// replaces it.
template <std::optional<std::string> uikit::LocalNotification::*Field>
void SetText(ScriptingObject* self, ScriptingStringPtr text)
{
    if (uikit::LocalNotification* notification = MutableNotificationOf(self))
        notification->*Field = OptionalText(text);
}

// The wrapper takes over the handle: LocalNotification_Destroy later destroys whatever its field
// holds. A caller must therefore pass a handle that no other wrapper holds, or it would be
// destroyed twice.
ScriptingObject* NewLocalNotificationWrapper(LocalNotificationHandle* handle)
{
    auto* wrapper = cv::New<Managed::LocalNotification>();
    wrapper->notificationWrapper = handle;
    return wrapper;
}

// The notification a schedule, present or cancel call hands the platform: "(null)" for none.
const LocalNotificationHandle& ArgumentHandle(ScriptingObject* notification)
{
    // A null managed object raises here, whereas an object whose handle is missing passes on and
    // is answered with the empty handle below.
    Scripting::NullCheck(notification);
    // Static because the function returns a reference: a local handle would be gone before the
    // platform call could read it. It is const and shared between calls.
    static const LocalNotificationHandle kEmpty;
    const LocalNotificationHandle* handle = HandleOf(notification);
    return handle != nullptr ? *handle : kEmpty;
}

// Accepts 0 to count - 1: with a count of 3, index 2 passes and 3 or -1 raises, and with a count
// of 0 no index passes. Callers index right after this call, so it has to come first.
void CheckIndex(int32_t index, int32_t count)
{
    if (index < 0 || index >= count)
        Scripting::RaiseVexraException("Index out of bounds.");
}
}  // namespace

// --- VexraEngine.iOS.LocalNotification ---------------------------------------------------------

void LocalNotification_InitWrapper(ScriptingObject* self)
{
    // The old handle is read before the field is overwritten and destroyed only after the new one
    // is stored, so the field does not point at a destroyed handle at any step, and a repeated
    // call does not leak the earlier one.
    LocalNotificationHandle* previous = HandleOf(self);
    HolderField(self) = NewLocalNotificationHandle();
    DestroyLocalNotificationHandle(previous);
}

void LocalNotification_Destroy(ScriptingObject* self)
{
    LocalNotificationHandle* handle = HandleOf(self);
    if (handle == nullptr)
        return;
    // Cleared before the handle is destroyed, so a second call finds null and returns above
    // instead of destroying it again.
    HolderField(self) = nullptr;
    DestroyLocalNotificationHandle(handle);
}

double LocalNotification_GetFireDate(ScriptingObject* self)
{
    // The stored number is passed through unconverted. A result of 0 can mean either a stored 0 or
    // a missing notification.
    const uikit::LocalNotification* notification = NotificationOf(self);
    return notification != nullptr ? notification->fireDate : 0;
}

void LocalNotification_SetFireDate(ScriptingObject* self, double seconds)
{
    if (uikit::LocalNotification* notification = MutableNotificationOf(self))
        notification->fireDate = seconds;
}

ScriptingStringPtr LocalNotification_get_timeZone(ScriptingObject* self)
{
    return GetText<&uikit::LocalNotification::timeZone>(self);
}
void LocalNotification_set_timeZone(ScriptingObject* self, ScriptingStringPtr zone)
{
    SetText<&uikit::LocalNotification::timeZone>(self, zone);
}
ScriptingStringPtr LocalNotification_get_alertBody(ScriptingObject* self)
{
    return GetText<&uikit::LocalNotification::alertBody>(self);
}
void LocalNotification_set_alertBody(ScriptingObject* self, ScriptingStringPtr text)
{
    SetText<&uikit::LocalNotification::alertBody>(self, text);
}
ScriptingStringPtr LocalNotification_get_alertAction(ScriptingObject* self)
{
    return GetText<&uikit::LocalNotification::alertAction>(self);
}
void LocalNotification_set_alertAction(ScriptingObject* self, ScriptingStringPtr text)
{
    SetText<&uikit::LocalNotification::alertAction>(self, text);
}
ScriptingStringPtr LocalNotification_get_alertLaunchImage(ScriptingObject* self)
{
    return GetText<&uikit::LocalNotification::alertLaunchImage>(self);
}
void LocalNotification_set_alertLaunchImage(ScriptingObject* self, ScriptingStringPtr text)
{
    SetText<&uikit::LocalNotification::alertLaunchImage>(self, text);
}
ScriptingStringPtr LocalNotification_get_soundName(ScriptingObject* self)
{
    return GetText<&uikit::LocalNotification::soundName>(self);
}
void LocalNotification_set_soundName(ScriptingObject* self, ScriptingStringPtr text)
{
    SetText<&uikit::LocalNotification::soundName>(self, text);
}

int32_t LocalNotification_get_repeatInterval(ScriptingObject* self)
{
    const uikit::LocalNotification* notification = NotificationOf(self);
    return notification != nullptr ? notification->repeatInterval : 0;
}

void LocalNotification_set_repeatInterval(ScriptingObject* self, int32_t unit)
{
    if (uikit::LocalNotification* notification = MutableNotificationOf(self))
        notification->repeatInterval = unit;
}

int32_t LocalNotification_get_repeatCalendar(ScriptingObject* self)
{
    // Works on the handle, not on the notification's fields: the calendar crosses to scripts as a
    // number, and GetRepeatCalendarNumber supplies it.
    const LocalNotificationHandle* handle = HandleOf(self);
    return handle != nullptr ? GetRepeatCalendarNumber(*handle) : 0;
}

void LocalNotification_set_repeatCalendar(ScriptingObject* self, int32_t calendar)
{
    // Goes through the same handle-level pair as the getter, so both sides agree on what the
    // number means; a wrapper without a handle ignores the call.
    if (LocalNotificationHandle* handle = HandleOf(self))
        SetRepeatCalendarNumber(*handle, calendar);
}

int32_t LocalNotification_get_hasAction(ScriptingObject* self)
{
    const uikit::LocalNotification* notification = NotificationOf(self);
    // Booleans cross this boundary as int32_t, so the answer is reduced to exactly 0 or 1; the
    // setter takes any nonzero value as true.
    return notification != nullptr && notification->hasAction ? 1 : 0;
}

void LocalNotification_set_hasAction(ScriptingObject* self, int32_t hasAction)
{
    if (uikit::LocalNotification* notification = MutableNotificationOf(self))
        notification->hasAction = hasAction != 0;
}

int32_t LocalNotification_get_applicationIconBadgeNumber(ScriptingObject* self)
{
    const uikit::LocalNotification* notification = NotificationOf(self);
    return notification != nullptr ? notification->applicationIconBadgeNumber : 0;
}

void LocalNotification_set_applicationIconBadgeNumber(ScriptingObject* self, int32_t number)
{
    // Unlike the getter, which reads the field directly, the write is left to
    // SetApplicationIconBadgeNumber and needs the handle.
    if (LocalNotificationHandle* handle = HandleOf(self))
        SetApplicationIconBadgeNumber(*handle, number);
}

ScriptingStringPtr LocalNotification_get_defaultSoundName() { return Scripting::NewString(GetDefaultSoundName()); }

ScriptingObject* LocalNotification_get_userInfo(ScriptingObject* self)
{
    const uikit::LocalNotification* notification = NotificationOf(self);
    // Null answers both a missing notification and one without user info.
    if (notification == nullptr || !notification->userInfo)
        return nullptr;
    // A new dictionary is built on each call, so changes a script makes to the result do not reach
    // the notification until it is assigned back through the setter. An unsupported value inside
    // raises.
    return cv::ObjectOf(ToManagedDictionary(*notification->userInfo));
}

void LocalNotification_set_userInfo(ScriptingObject* self, ScriptingObject* dictionary)
{
    uikit::LocalNotification* notification = MutableNotificationOf(self);
    if (notification == nullptr)
        return;
    if (dictionary == nullptr)
    {
        // Null removes the user info, so the getter then returns null; an empty dictionary is
        // stored as such and reads back as an empty dictionary.
        notification->userInfo.reset();
        return;
    }
    // Converted first: a refused dictionary leaves the old user info in place.
    notification->userInfo = ToPlatformDictionary(dictionary);
}

// --- VexraEngine.iOS.RemoteNotification --------------------------------------------------------

ScriptingStringPtr RemoteNotification_get_alertBody(ScriptingObject* self)
{
    const RemoteNotificationRecord* record = RecordOf(self);
    // The record's texts are not optional: an empty body reads as an empty string, and null means
    // only that the record is missing.
    return record != nullptr ? Scripting::NewStringWithLength(record->alertBody.data(), record->alertBody.size()) : nullptr;
}

int32_t RemoteNotification_get_hasAction(ScriptingObject* self)
{
    const RemoteNotificationRecord* record = RecordOf(self);
    return record != nullptr && record->hasAction ? 1 : 0;
}

int32_t RemoteNotification_get_applicationIconBadgeNumber(ScriptingObject* self)
{
    const RemoteNotificationRecord* record = RecordOf(self);
    return record != nullptr ? record->badge : 0;
}

ScriptingStringPtr RemoteNotification_get_soundName(ScriptingObject* self)
{
    const RemoteNotificationRecord* record = RecordOf(self);
    return record != nullptr ? Scripting::NewStringWithLength(record->soundName.data(), record->soundName.size()) : nullptr;
}

ScriptingObject* RemoteNotification_get_userInfo(ScriptingObject* self)
{
    const RemoteNotificationRecord* record = RecordOf(self);
    // The separate flag tells a payload without user info (null) from one whose user info is empty
    // (an empty dictionary).
    if (record == nullptr || !record->hasUserInfo)
        return nullptr;
    return cv::ObjectOf(ToManagedDictionary(record->userInfo));
}

void RemoteNotification_Destroy(ScriptingObject* self)
{
    const RemoteNotificationRecord* record = RecordOf(self);
    if (record == nullptr)
        return;
    // Cleared before the delete, for the same reason as in LocalNotification_Destroy. The delete
    // matches the new in NotificationServices_GetRemoteNotification, which gave this wrapper its
    // own copy.
    HolderField(self) = nullptr;
    delete record;
}

// --- VexraEngine.iOS.NotificationServices ------------------------------------------------------

int32_t NotificationServices_get_localNotificationCount() { return GetLocalNotificationCount(); }

ScriptingObject* NotificationServices_GetLocalNotification(int32_t index)
{
    // Checked against the current count, before the index reaches the platform call.
    CheckIndex(index, GetLocalNotificationCount());
    return NewLocalNotificationWrapper(GetLocalNotification(index));
}

void NotificationServices_ScheduleLocalNotification(ScriptingObject* notification)
{
    // ArgumentHandle raises on a null notification before the platform is called; present and
    // cancel below follow the same rule.
    ScheduleLocalNotification(ArgumentHandle(notification));
}

void NotificationServices_PresentLocalNotificationNow(ScriptingObject* notification)
{
    PresentLocalNotificationNow(ArgumentHandle(notification));
}

void NotificationServices_CancelLocalNotification(ScriptingObject* notification)
{
    CancelLocalNotification(ArgumentHandle(notification));
}

void NotificationServices_CancelAllLocalNotifications() { CancelAllLocalNotifications(); }

ScriptingArrayPtr NotificationServices_get_scheduledLocalNotifications()
{
    // Each returned handle passes to one new wrapper in the loop below, which then owns it. With
    // nothing scheduled the script gets an empty array, not null.
    std::vector<LocalNotificationHandle*> handles = GetScheduledLocalNotifications();
    auto* notifications = cv::Array<Managed::LocalNotification*>::New(static_cast<int32_t>(handles.size()));
    for (size_t i = 0; i < handles.size(); ++i)
        (*notifications)[static_cast<int32_t>(i)] =
            static_cast<Managed::LocalNotification*>(NewLocalNotificationWrapper(handles[i]));
    return notifications;
}

int32_t NotificationServices_get_remoteNotificationCount()
{
    return static_cast<int32_t>(GetRemoteNotifications().size());
}

ScriptingObject* NotificationServices_GetRemoteNotification(int32_t index)
{
    const std::vector<RemoteNotificationRecord>& received = GetRemoteNotifications();
    CheckIndex(index, static_cast<int32_t>(received.size()));
    auto* wrapper = cv::New<Managed::RemoteNotification>();
    // Copied, so the wrapper stays valid after the received list is cleared or grows; a pointer
    // into the vector would dangle.
    wrapper->notificationWrapper = new RemoteNotificationRecord(received[static_cast<size_t>(index)]);
    return wrapper;
}

void NotificationServices_ClearLocalNotifications() { ClearLocalNotifications(); }
void NotificationServices_ClearRemoteNotifications() { ClearRemoteNotifications(); }

void NotificationServices_RegisterForNotifications(int32_t types, int32_t remote)
{
    // The type bits go through unchanged; only the managed flag is turned into a bool.
    RegisterForNotifications(types, remote != 0);
}

void NotificationServices_UnregisterForRemoteNotifications() { UnregisterForRemoteNotifications(); }

ScriptingArrayPtr NotificationServices_get_deviceToken()
{
    const std::string& token = GetDeviceToken();
    // Without a token the script gets null rather than an empty array.
    if (token.empty())
        return nullptr;
    cv::Array<uint8_t>* bytes = cv::Array<uint8_t>::New(static_cast<int32_t>(token.size()));
    // The token is raw bytes, not text, so it is copied by length and zero bytes survive: a
    // 32-byte token gives a 32-element array.
    std::memcpy(bytes->Elements(), token.data(), token.size());
    return bytes;
}

ScriptingStringPtr NotificationServices_get_registrationError()
{
    const std::string& error = GetRegistrationError();
    // Null stands for no error, so scripts can test the result against null instead of comparing
    // texts.
    return error.empty() ? nullptr : Scripting::NewStringWithLength(error.data(), error.size());
}
