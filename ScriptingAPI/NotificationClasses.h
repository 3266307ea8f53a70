#pragma once
// The engine assembly's notification classes: VexraEngine.iOS's local notification a script builds and schedules, the received
// remote notification, and the static notification services. A notification object holds its
// native record in its first field (null once destroyed: every property then reads null, 0 or
// false and setters do nothing); the finalizer lets the record go.
//
//     auto* note = LocalNotification::Create();
//     note->set_fireDate(System::DateTime::get_UtcNow().AddSeconds(60));
//     note->set_alertBody(CV_LIT(u"Your stamina is full"));
//     NotificationServices::ScheduleLocalNotification(note);
//     ... once it fired: NotificationServices::get_localNotifications(), then ClearLocalNotifications()
//
// Dates cross as seconds since the platform's reference date, 2001-01-01 00:00:00 UTC; user info
// is a dictionary of string keys (Bindings/NotificationConversions.h gives the value kinds).
#include "ScriptingAPI/EngineObjectClasses.h"

#define VEXRA_ROW VEXRA_ROW_DECLARE

#include "Kits/Corvic/Collections.h"

namespace VexraEngine::iOS
{
CV_NAMESPACE("VexraEngine.iOS");

// The platform's calendar units; a repeat interval passes them through unchanged.
enum class CalendarUnit : int32_t
{
    Era = 2,
    Year = 4,
    Month = 8,
    Day = 16,
    Hour = 32,
    Minute = 64,
    Second = 128,
    Week = 256,
    Weekday = 512,
    WeekdayOrdinal = 1024,
    Quarter = 2048,
};
CV_ENUM(CalendarUnit)

// The calendars a repeat calendar can name.
enum class CalendarIdentifier : int32_t
{
    GregorianCalendar = 0,
    BuddhistCalendar = 1,
    ChineseCalendar = 2,
    HebrewCalendar = 3,
    IslamicCalendar = 4,
    IslamicCivilCalendar = 5,
    JapaneseCalendar = 6,
    RepublicOfChinaCalendar = 7,
    PersianCalendar = 8,
    IndianCalendar = 9,
    ISO8601Calendar = 10,
};
CV_ENUM(CalendarIdentifier)

// The user-notification types (bits), passed through unchanged.
enum class NotificationType : int32_t
{
    None = 0,
    Badge = 1,
    Sound = 2,
    Alert = 4,
};
CV_ENUM(NotificationType)

using NotificationUserInfo = cv::Dictionary<cv::Str, System::Object*>;

class LocalNotification final : public System::Object
{
public:
    void* notificationWrapper = nullptr;
    // The managed ticks of the reference date.
    static constexpr int64_t kReferenceDateTicks = 631139040000000000;
#include "ScriptingAPI/Members/LocalNotificationMembers.h"
    // A new notification with a fresh native one (what the managed constructor does).
    static LocalNotification* Create();
    // The fire date as a UTC time of kind unspecified (the reference date while none is set).
    System::DateTime get_fireDate();
    // Any kind: a local or unspecified value is taken as local time.
    void set_fireDate(System::DateTime value);
    void Finalize();
    CV_CLASS(LocalNotification, System::Object, CV_NATIVE(notificationWrapper), CV_FINALIZER(),
             CV_METHODS(get_fireDate, set_fireDate));
};
CV_ASSERT_OFFSET(LocalNotification, notificationWrapper, 16)

// A received push notification (made by the native side only; its constructor is never called).
class RemoteNotification final : public System::Object
{
public:
    void* notificationWrapper = nullptr;
#include "ScriptingAPI/Members/RemoteNotificationMembers.h"
    void Finalize();
    CV_CLASS(RemoteNotification, System::Object, CV_NATIVE(notificationWrapper), CV_FINALIZER());
};
CV_ASSERT_OFFSET(RemoteNotification, notificationWrapper, 16)

class NotificationServices final : public System::Object
{
public:
#include "ScriptingAPI/Members/NotificationServicesMembers.h"
    // Each a new wrapper around its own copy: clearing the received lists later leaves them valid.
    // Empty arrays, never null.
    static cv::Array<LocalNotification*>* get_localNotifications();
    static cv::Array<RemoteNotification*>* get_remoteNotifications();
    CV_CLASS(NotificationServices, System::Object, CV_METHODS(get_localNotifications, get_remoteNotifications));
};

// Registers the classes above (part of RegisterEngineScriptingClasses).
void RegisterNotificationClasses(cv::Image* image);
}  // namespace VexraEngine::iOS

#undef VEXRA_ROW
