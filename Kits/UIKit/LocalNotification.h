#pragma once
// A local notification: what the application schedules to be shown at a date, and what it
// receives when that date passes. A plain value: scheduling, the scheduled list and delivery all
// work on copies, and two notifications are the same one when every property is equal.
//
// Dates are seconds since the platform's reference date, 2001-01-01 00:00:00 UTC (0: unset).
// Optional texts are absent (not empty) until set.
#include <cstdint>
#include <optional>
#include <string>

#include "Kits/UIKit/PropertyList.h"

namespace uikit
{
// The name scripts pass as a sound name for the platform's default sound.
inline constexpr const char kLocalNotificationDefaultSoundName[] = "UILocalNotificationDefaultSoundName";

// Calendar units of a repeat interval (the platform's bit values).
enum CalendarUnit : int32_t
{
    kCalendarUnitEra = 2,
    kCalendarUnitYear = 4,
    kCalendarUnitMonth = 8,
    kCalendarUnitDay = 16,
    kCalendarUnitHour = 32,
    kCalendarUnitMinute = 64,
    kCalendarUnitSecond = 128,
    kCalendarUnitWeek = 256,
    kCalendarUnitWeekday = 512,
    kCalendarUnitWeekOfYear = 8192,
};

struct LocalNotification
{
    double fireDate = 0;
    std::optional<std::string> timeZone;  // a zone name ("Europe/Helsinki"); absent: the date is absolute
    int32_t repeatInterval = 0;           // a CalendarUnit, 0: fires once
    std::optional<std::string> repeatCalendar;  // a calendar identifier; absent: the current calendar
    std::optional<std::string> alertBody;
    std::optional<std::string> alertAction;
    std::optional<std::string> alertLaunchImage;
    std::optional<std::string> soundName;
    bool hasAction = true;
    int32_t applicationIconBadgeNumber = 0;
    std::optional<PropertyValue> userInfo;  // a dictionary

    bool operator==(const LocalNotification& other) const = default;
};

// The fire date after `date` for a repeat interval: the date moved by one unit (months and years
// on the UTC calendar, keeping the time of day); `date` itself for 0 or a unit that cannot repeat.
double NextRepeatDate(double date, int32_t repeatInterval);
// The first repeat of `date` later than `now` (a notification that fell behind skips the repeats
// it missed, in one step for units of fixed length); `date` itself when it cannot repeat or no
// later repeat can be reached.
double NextRepeatDateAfter(double date, int32_t repeatInterval, double now);
// Seconds between the reference date and the Unix epoch.
inline constexpr double kReferenceDateUnixSeconds = 978307200.0;
}  // namespace uikit
