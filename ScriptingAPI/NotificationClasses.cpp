// The managed logic of the notification classes: the fire date's conversion between date-times
// and reference-date seconds, the received lists built from count-and-index calls, and the
// finalizers that let a native record go.
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/FinalizerRelease.h"

namespace VexraEngine::iOS
{
LocalNotification* LocalNotification::Create()
{
    LocalNotification* notification = cv::New<LocalNotification>();
    notification->InitWrapper();
    return notification;
}

System::DateTime LocalNotification::get_fireDate()
{
    // Truncated toward zero: a value can come back one tick nearer to the reference date.
    const int64_t ticks = static_cast<int64_t>(GetFireDate() * 10000000.0);
    return System::DateTime(ticks + kReferenceDateTicks);
}

void LocalNotification::set_fireDate(System::DateTime value)
{
    const int64_t ticks = value.ToUniversalTime().get_Ticks() - kReferenceDateTicks;
    SetFireDate(static_cast<double>(ticks) / 10000000.0);
}

void LocalNotification::Finalize()
{
    ReleaseFromFinalizer("LocalNotification: its notification could not be released.", [&] { Destroy(); });
}

void RemoteNotification::Finalize()
{
    ReleaseFromFinalizer("RemoteNotification: its notification could not be released.", [&] { Destroy(); });
}

namespace
{
// A new array of wrappers from a received list's count and index calls (the count read once).
template <class T>
cv::Array<T*>* ReceivedArray(int32_t (*count)(), T* (*at)(int32_t))
{
    const int32_t length = count();
    auto* notifications = cv::Array<T*>::New(length);
    for (int32_t i = 0; i < length; ++i)
        (*notifications)[i] = at(i);
    return notifications;
}
}  // namespace

cv::Array<LocalNotification*>* NotificationServices::get_localNotifications()
{
    return ReceivedArray(&get_localNotificationCount, &GetLocalNotification);
}

cv::Array<RemoteNotification*>* NotificationServices::get_remoteNotifications()
{
    return ReceivedArray(&get_remoteNotificationCount, &GetRemoteNotification);
}

void RegisterNotificationClasses(cv::Image* image)
{
    static constexpr const char* kUnitNames[] = {"Era",    "Year", "Month",   "Day",            "Hour",   "Minute",
                                                 "Second", "Week", "Weekday", "WeekdayOrdinal", "Quarter"};
    static constexpr int64_t kUnitValues[] = {2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048};
    cv::RegisterEnum<CalendarUnit>(image, "CalendarUnit", "VexraEngine.iOS", kUnitNames, kUnitValues, 11);
    static constexpr const char* kCalendarNames[] = {
        "GregorianCalendar", "BuddhistCalendar",     "ChineseCalendar",         "HebrewCalendar",
        "IslamicCalendar",   "IslamicCivilCalendar", "JapaneseCalendar",        "RepublicOfChinaCalendar",
        "PersianCalendar",   "IndianCalendar",       "ISO8601Calendar"};
    static constexpr int64_t kCalendarValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    cv::RegisterEnum<CalendarIdentifier>(image, "CalendarIdentifier", "VexraEngine.iOS", kCalendarNames,
                                         kCalendarValues, 11);
    static constexpr const char* kTypeNames[] = {"None", "Badge", "Sound", "Alert"};
    static constexpr int64_t kTypeValues[] = {0, 1, 2, 4};
    cv::RegisterEnum<NotificationType>(image, "NotificationType", "VexraEngine.iOS", kTypeNames, kTypeValues, 4);
    cv::RegisterClass<LocalNotification>(image);
    cv::RegisterClass<RemoteNotification>(image);
    cv::RegisterClass<NotificationServices>(image);
}
}  // namespace VexraEngine::iOS
