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
double NextRepeatDateAfter(double date, int32_t repeatInterval, double now)
{
    const double next = NextRepeatDate(date, repeatInterval);
    if (!(next > date))
        return date;
    if (next > now)
        return next;
    if (repeatInterval != kCalendarUnitMonth && repeatInterval != kCalendarUnitYear)
    {
        const double step = next - date;
        const double moved = date + (std::floor((now - date) / step) + 1) * step;
        return moved > now ? moved : moved + step;
    }
    // Months and years differ in length: walked, a bounded number of times (a date centuries
    // behind gives up rather than stall the loop).
    double at = next;
    for (int i = 0; i < 100000 && at <= now; ++i)
    {
        const double later = NextRepeatDate(at, repeatInterval);
        if (!(later > at))
            return date;
        at = later;
    }
    return at > now ? at : date;
}
}  // namespace uikit
