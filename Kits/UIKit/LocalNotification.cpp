#include "Kits/UIKit/LocalNotification.h"

#include <cmath>
#include <ctime>

namespace uikit
{
double NextRepeatDate(double date, int32_t repeatInterval)
{
    switch (repeatInterval)
    {
        case kCalendarUnitSecond: return date + 1;
        case kCalendarUnitMinute: return date + 60;
        case kCalendarUnitHour: return date + 3600;
        case kCalendarUnitDay:
        case kCalendarUnitWeekday: return date + 86400;
        case kCalendarUnitWeek:
        case kCalendarUnitWeekOfYear: return date + 7 * 86400;
        case kCalendarUnitMonth:
        case kCalendarUnitYear:
        {
            const double unix = date + kReferenceDateUnixSeconds;
            const double whole = std::floor(unix);
            const time_t seconds = static_cast<time_t>(whole);
            tm parts{};
            if (gmtime_r(&seconds, &parts) == nullptr)
                return date;
            if (repeatInterval == kCalendarUnitMonth)
                parts.tm_mon += 1;
            else
                parts.tm_year += 1;
            // A day past the end of the next month is clamped to its last day (the 31st of
            // January repeats on the last day of February), not rolled into the month after.
            const int day = parts.tm_mday;
            parts.tm_mday = 1;
            time_t moved = timegm(&parts);
            tm check{};
            gmtime_r(&moved, &check);
            static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            const int year = check.tm_year + 1900;
            const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
            const int last = check.tm_mon == 1 && leap ? 29 : kDays[check.tm_mon];
            moved += static_cast<time_t>((day < last ? day : last) - 1) * 86400;
            return static_cast<double>(moved) + (unix - whole) - kReferenceDateUnixSeconds;
        }
        default: return date;
    }
}
}  // namespace uikit
