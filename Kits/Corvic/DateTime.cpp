// The calendar date-time of the core library: proleptic Gregorian days from 0001-01-01, local
// time through the process's zone (localtime_r, mktime).
#include <atomic>
#include <cmath>
#include <ctime>

#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/CoarseClock.h"

namespace System
{
namespace
{
// Keeps a moment as one 64-bit word, a count of 100 ns ticks from 0001-01-01 with the kind in the
// top two bits, and turns it into calendar fields and back. Constructors go through Pack, which
// holds the range check, and arithmetic builds a new value instead of changing the old one. Fields
// are read by dividing ticks into days for CivilFromDays; dates go the other way through
// DaysFromCivil. The current time comes from the system clock or from the source in g_Clock, the
// shared mutable state here, and zone offsets come from localtime_r.
constexpr int64_t kTicksPerDay = TimeSpan::TicksPerDay;
constexpr int64_t kTicksPerSecond = TimeSpan::TicksPerSecond;
// 1970-01-01 in ticks.
constexpr int64_t kUnixEpochTicks = 621355968000000000;

// Null means the system clock. Readers load it once into a local, then test and call that copy, so
// a change from another thread cannot slip in between.
std::atomic<cv::ClockSource> g_Clock{nullptr};

[[noreturn]] void OutOfRange(const char* what)
{
    cv::Throw(cv::NewException(ArgumentOutOfRangeException::StaticClass(), what));
}

// Days from 0001-01-01 to the date (month 1-12, day 1-31).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before. For 0001-01-01 this gives y = 0, doy = 306 and doe = 306, so the result is
    // 0.
    y -= m <= 2;
    const int64_t era = y / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 306;  // days from 0000-03-01, moved to 0001-01-01
}

void CivilFromDays(int64_t days, int32_t& year, int32_t& month, int32_t& day)
{
    const int64_t z = days + 306;
    const int64_t era = z / 146097;
    const int64_t doe = z - era * 146097;
    // The corrections take out leap days before the division by 365. Day 1460, the 29 February
    // that closes the fourth year, gives (1460 - 1) / 365 = 3, where a plain division would give 4
    // and spill into the next year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int32_t>(yoe + era * 400 + (month <= 2));
}

uint64_t Pack(int64_t ticks, DateTimeKind kind)
{
    // A negative count would already have the kind's bits set, so the range is tested before the
    // two are joined.
    if (ticks < 0 || ticks > DateTime::MaxTicks)
        OutOfRange("Ticks must be between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.");
    return static_cast<uint64_t>(ticks) | (static_cast<uint64_t>(kind) << 62);
}

int64_t UtcTicksNow()
{
    // The source's number is returned unconverted, so it must count ticks from 0001-01-01, not
    // from 1970.
    if (cv::ClockSource source = g_Clock.load())
        return source();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return kUnixEpochTicks + static_cast<int64_t>(now.tv_sec) * kTicksPerSecond + now.tv_nsec / 100;
}

// The zone offset, in seconds, of the local wall clock at a UTC instant.
int64_t LocalOffsetAtUtc(int64_t utcTicks)
{
    // Rounds down, not toward zero, for instants before 1970: one tick before the epoch divides to
    // 0 with remainder -1 and becomes second -1.
    const time_t seconds = static_cast<time_t>((utcTicks - kUnixEpochTicks) / kTicksPerSecond -
                                               ((utcTicks - kUnixEpochTicks) % kTicksPerSecond < 0 ? 1 : 0));
    tm local{};
    // A failed conversion counts as offset 0, which leaves the time equal to UTC.
    if (localtime_r(&seconds, &local) == nullptr)
        return 0;
    return local.tm_gmtoff;
}

// Rounds to whole milliseconds, halves away from zero, before adding: -1.5 ms becomes -2.0 and
// adds -2 ms. The scale must be a whole number of milliseconds.
DateTime AddScaled(const DateTime& date, double value, int64_t scale)
{
    const double millis = value * static_cast<double>(scale / TimeSpan::TicksPerMillisecond);
    const double rounded = millis + (millis >= 0 ? 0.5 : -0.5);
    // The bound is the number of milliseconds in the years 1 to 9999. Written as a negated range
    // test it also rejects NaN, and it keeps the cast and multiplication below within int64.
    if (!(rounded > -315537897600000.0 && rounded < 315537897600000.0))
        OutOfRange("Value to add was out of range.");
    return date.AddTicks(static_cast<int64_t>(rounded) * TimeSpan::TicksPerMillisecond);
}
}  // namespace

DateTime::DateTime(int64_t value, DateTimeKind kind) : ticks(Pack(value, kind)) {}

DateTime::DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                   DateTimeKind kind)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        OutOfRange("Year, Month, and Day parameters describe an un-representable DateTime.");
    // Runs after the month check, because DaysInMonth would otherwise raise its own message for a
    // bad month.
    if (day < 1 || day > DaysInMonth(year, month))
        OutOfRange("Year, Month, and Day parameters describe an un-representable DateTime.");
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        OutOfRange("Hour, Minute, and Second parameters describe an un-representable DateTime.");
    ticks = Pack(DaysFromCivil(year, month, day) * kTicksPerDay +
                     (static_cast<int64_t>(hour) * 3600 + minute * 60 + second) * kTicksPerSecond,
                 kind);
}

int32_t DateTime::get_Year() const
{
    int32_t y, m, d;
    CivilFromDays(get_Ticks() / kTicksPerDay, y, m, d);
    return y;
}
int32_t DateTime::get_Month() const
{
    int32_t y, m, d;
    CivilFromDays(get_Ticks() / kTicksPerDay, y, m, d);
    return m;
}
int32_t DateTime::get_Day() const
{
    int32_t y, m, d;
    CivilFromDays(get_Ticks() / kTicksPerDay, y, m, d);
    return d;
}
int32_t DateTime::get_Hour() const { return static_cast<int32_t>(get_Ticks() / TimeSpan::TicksPerHour % 24); }
int32_t DateTime::get_Minute() const { return static_cast<int32_t>(get_Ticks() / TimeSpan::TicksPerMinute % 60); }
int32_t DateTime::get_Second() const { return static_cast<int32_t>(get_Ticks() / kTicksPerSecond % 60); }
int32_t DateTime::get_Millisecond() const
{
    return static_cast<int32_t>(get_Ticks() / TimeSpan::TicksPerMillisecond % 1000);
}
DateTime DateTime::get_Date() const { return DateTime(get_Ticks() - get_Ticks() % kTicksPerDay, get_Kind()); }

DateTime DateTime::AddTicks(int64_t value) const
{
    const int64_t now = get_Ticks();
    // Compares with the room left on each side instead of forming the sum first, so a huge value
    // cannot overflow int64.
    if (value > MaxTicks - now || value < -now)
        OutOfRange("The added or subtracted value results in an un-representable DateTime.");
    return DateTime(now + value, get_Kind());
}
DateTime DateTime::AddMilliseconds(double value) const { return AddScaled(*this, value, TimeSpan::TicksPerMillisecond); }
DateTime DateTime::AddSeconds(double value) const { return AddScaled(*this, value, kTicksPerSecond); }
DateTime DateTime::AddHours(double value) const { return AddScaled(*this, value, TimeSpan::TicksPerHour); }
DateTime DateTime::AddDays(double value) const { return AddScaled(*this, value, kTicksPerDay); }

DateTime DateTime::AddMonths(int32_t months) const
{
    if (months < -120000 || months > 120000)
        OutOfRange("Months value must be between +/-120000.");
    int32_t y, m, d;
    CivilFromDays(get_Ticks() / kTicksPerDay, y, m, d);
    // Counts months from year 0. 2023-01-31 plus 1 gives 24277, which splits into year 2023 and
    // month 2; the day is then cut to 28.
    int64_t index = static_cast<int64_t>(y) * 12 + (m - 1) + months;
    const int64_t year = index / 12;
    const int32_t month = static_cast<int32_t>(index % 12) + 1;
    // Must come before DaysInMonth: a negative index can leave a month below 1, and those cases
    // have a year below 1 too.
    if (year < 1 || year > 9999)
        OutOfRange("The added or subtracted value results in an un-representable DateTime.");
    const int32_t days = DaysInMonth(static_cast<int32_t>(year), month);
    if (d > days)
        d = days;
    // The time of day and the kind are carried over unchanged.
    return DateTime(DaysFromCivil(year, month, d) * kTicksPerDay + get_Ticks() % kTicksPerDay, get_Kind());
}

// A value that is not marked Local is read as UTC, including one of unspecified kind. A shift past
// either end of the range throws in Pack.
DateTime DateTime::ToLocalTime() const
{
    if (get_Kind() == DateTimeKind::Local)
        return *this;
    const int64_t utc = get_Ticks();
    return DateTime(utc + LocalOffsetAtUtc(utc) * kTicksPerSecond, DateTimeKind::Local);
}

DateTime DateTime::ToUniversalTime() const
{
    if (get_Kind() == DateTimeKind::Utc)
        return *this;
    // The wall clock read in the zone (an ambiguous hour of a changeover takes the zone's choice).
    const int64_t local = get_Ticks();
    // The offset depends on the UTC instant being sought, so it is looked up twice. If a zone goes
    // from +1 to +2 at 01:00 UTC, local 01:30 first gets +2 and the guess 23:30; the offset there
    // is +1, which gives the right 00:30.
    const int64_t guess = local - LocalOffsetAtUtc(local) * kTicksPerSecond;
    const int64_t utc = local - LocalOffsetAtUtc(guess) * kTicksPerSecond;
    return DateTime(utc, DateTimeKind::Utc);
}

bool DateTime::IsLeapYear(int32_t year)
{
    if (year < 1 || year > 9999)
        OutOfRange("Year must be between 1 and 9999.");
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t DateTime::DaysInMonth(int32_t year, int32_t month)
{
    if (month < 1 || month > 12)
        OutOfRange("Month must be between one and twelve.");
    static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

DateTime DateTime::get_UtcNow() { return DateTime(UtcTicksNow(), DateTimeKind::Utc); }
// Goes through get_UtcNow, so a replaced clock source moves local time as well.
DateTime DateTime::get_Now() { return get_UtcNow().ToLocalTime(); }
}  // namespace System

namespace cv
{
void SetClockSource(ClockSource source) { System::g_Clock.store(source); }

int64_t CoarseUtcTicksNow()
{
#ifdef CLOCK_REALTIME_COARSE
    // The same override as in UtcTicksNow, so both clocks follow a replaced source. Without one,
    // the coarse clock is cheaper to read but advances in larger steps.
    if (ClockSource source = System::g_Clock.load())
        return source();
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return System::kUnixEpochTicks + static_cast<int64_t>(now.tv_sec) * System::kTicksPerSecond + now.tv_nsec / 100;
#else
    return System::UtcTicksNow();
#endif
}
}  // namespace cv
