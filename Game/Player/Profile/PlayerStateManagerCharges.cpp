// The player state's counters and timers: the charges regained locally between server updates, the
// points, and the weekly reset with its window. Every time is the server clock's.
#include <cmath>
#include <map>
#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Common/ServerClock.h"
#include "Game/Player/Profile/PlayerStateManager.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Player/Links/GameUi.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
using System::DateTime;
using System::TimeSpan;

// Keeps a player's regenerating charges and capped points, and works out when the weekly reset
// falls. Charges are driven by chargeLastTime, the start of the running interval: SetCharges loads
// it with the count, UpdateCharges turns elapsed whole intervals into charges and moves it
// forward, and GetTimeToNextCharge measures from it. A default DateTime there means no interval is
// running yet. The weekly functions store nothing; they recompute from the table's settings on
// each call, and a setting outside its range is logged and replaced by its default.
constexpr int32_t kDefaultWeekday = 1;
constexpr int32_t kDefaultHour = 12;
constexpr int32_t kDefaultMinute = 0;
constexpr int32_t kDefaultWindowSeconds = 600;
constexpr int32_t kWeekSeconds = 7 * 24 * 3600;
// These bounds are checked before seconds are multiplied by 1000, so the product stays well within
// int64_t.
constexpr int64_t kUnixSecondsMin = -62135596800;  // 0001-01-01
constexpr int64_t kUnixSecondsMax = 253402300799;  // 9999-12-31 23:59:59

// The value out of range last logged per key: the screens poll every frame, so a bad value is
// logged once, and again only after the key held a good one.
std::map<std::u16string, int64_t>& LoggedValues()
{
    static std::map<std::u16string, int64_t> logged;
    return logged;
}

std::u16string KeyText(cv::Str key) { return std::u16string(key.Chars(), static_cast<size_t>(key.Length())); }

void LogOutOfRange(cv::Str key, int64_t value, int64_t used)
{
    // insert leaves an existing entry alone, so added is false for a known key and at->second is
    // still the earlier value. Polling 99, 99, 98 logs twice: for the first 99 and for 98.
    auto [at, added] = LoggedValues().insert({KeyText(key), value});
    if (!added && at->second == value)
        return;
    at->second = value;
    GameLog::Error(cv::Format(CV_LIT(u"Parameter '{0}' holds {1}, out of its range; {2} is used."), key, value, used));
}

void ForgetOutOfRange(cv::Str key)
{
    // With nothing logged, the usual case, this skips building a string for the lookup.
    if (!LoggedValues().empty())
        LoggedValues().erase(KeyText(key));
}

// A named int of the table in [low, high]; out of range: logged, and the fallback.
int32_t BoundedTunable(cv::Str key, int32_t fallback, int32_t low, int32_t high)
{
    const int32_t value = ModelTable::get_Instance()->GetInt(key, fallback);
    if (value >= low && value <= high)
    {
        ForgetOutOfRange(key);
        return value;
    }
    LogOutOfRange(key, value, fallback);
    return fallback;
}

struct WeeklyReset
{
    int32_t weekday;
    int32_t hour;
    int32_t minute;
    int32_t windowSeconds;
};

// Each setting falls back on its own, so one bad hour does not discard a valid weekday. Weekdays
// run from 0 for Sunday to 6, matching DayOfWeek.
WeeklyReset ReadWeeklyReset()
{
    return {BoundedTunable(PlayerStateManager::ResetWeekdayKey(), kDefaultWeekday, 0, 6),
            BoundedTunable(PlayerStateManager::ResetHourKey(), kDefaultHour, 0, 23),
            BoundedTunable(PlayerStateManager::ResetMinuteKey(), kDefaultMinute, 0, 59),
            BoundedTunable(PlayerStateManager::ResetWindowKey(), kDefaultWindowSeconds, 0, kWeekSeconds)};
}

// Keeps the date and kind of day and sets the seconds to zero.
DateTime AtTimeOfDay(DateTime day, int32_t hour, int32_t minute)
{
    return DateTime(day.get_Year(), day.get_Month(), day.get_Day(), hour, minute, 0, day.get_Kind());
}
}  // namespace

PlayerStateManager::PlayerStateManager()
    : status(cv::New<PlayerStatusRecord>()),
      timedEntries(cv::New<cv::List<TimedEntry*>>()),
      players(cv::New<cv::List<PlayerModel*>>()),
      tallyEvents(cv::New<cv::List<TallyEvent*>>()),
      builtUnits(cv::New<cv::List<CharacterUnitModel*>>()),
      weeklyList(cv::New<cv::List<ServerRecord*>>()),
      pendingList(cv::New<cv::List<PendingEntry*>>()),
      tally(cv::New<cv::Dictionary<System::Object*, TallyValue*>>()),
      tallyPairs(cv::New<cv::List<TallyPair*>>()),
      ownedPresets(cv::New<cv::Dictionary<int32_t, CharacterPresetRecord*>>()),
      unitItems(cv::New<cv::Dictionary<int64_t, cv::List<DataEntryValue*>*>>())
{
    // Both values are read at construction, and Reset leaves them as they are.
    ModelTable* table = ModelTable::get_Instance();
    chargeMax = table->GetInt(ChargeMaxKey(), kDefaultChargeMax);
    chargeSeconds = table->GetInt(ChargeSecondsKey(), kDefaultChargeSeconds);
}

void PlayerStateManager::Reset()
{
    // The status record is replaced by a new one, while the lists are emptied in place and keep
    // their identity.
    status = cv::New<PlayerStatusRecord>();
    chargeLastTime = DateTime();
    attachTime = DateTime();
    tallyEvents->Clear();
    tallyPairs->Clear();
    tally->Clear();
    settings = nullptr;
    timedEntries->Clear();
    timedEntriesExpiry = DateTime();
    currentPlayer = nullptr;
    players->Clear();
    builtUnits->Clear();
    weeklyList->Clear();
    pendingList->Clear();
    ownedPresets->Clear();
    weeklyListBusy = false;
}

// Returns false and leaves date untouched when the seconds lie outside the range of DateTime.
bool PlayerStateManager::TryUnixSecondsToDate(int64_t unixSeconds, DateTime& date)
{
    if (unixSeconds < kUnixSecondsMin || unixSeconds > kUnixSecondsMax)
        return false;
    date = ServerClockState::FromUnixMillis(unixSeconds * 1000);
    return true;
}

void PlayerStateManager::StartChargeInterval(int64_t unixSeconds)
{
    if (!TryUnixSecondsToDate(unixSeconds, chargeLastTime))
    {
        // A time no date can hold: the interval starts at the next update instead.
        GameLog::Error(cv::Format(CV_LIT(u"The charge time {0} is not a date; the recovery starts now."), unixSeconds));
        chargeLastTime = DateTime();
    }
}

// --- Charges -----------------------------------------------------------------------------------

bool PlayerStateManager::UpdateCharges()
{
    // A full count returns before chargeLastTime is touched; RecoverCharges moves the time in that
    // case.
    if (status->chargeCount >= chargeMax)
        return true;
    const DateTime now = ServerClock::Now();
    if (chargeLastTime == DateTime())
    {
        // The first call only starts the interval; charges come from later calls.
        chargeLastTime = now;
        return true;
    }
    const int32_t interval = ModelTable::get_Instance()->GetInt(ChargeSecondsKey(), 0);
    const double elapsed = (now - chargeLastTime).get_TotalSeconds();
    if (elapsed < interval)
        return true;
    // No interval regains nothing: the count waits for the server's next update.
    int64_t gained = 0;
    if (interval > 0)
    {
        ForgetOutOfRange(ChargeSecondsKey());
        // Only whole intervals count: 150 seconds at an interval of 60 gives 2. The division is
        // reached only with a positive interval.
        gained = static_cast<int64_t>(std::trunc(elapsed)) / interval;
    }
    else
        LogOutOfRange(ChargeSecondsKey(), interval, 0);
    if (gained > chargeMax)
        gained = chargeMax;
    else if (gained < 0)
        gained = 0;
    // Added in 64 bits, so the sum cannot wrap before it is compared with the maximum.
    const int64_t count = int64_t{status->chargeCount} + gained;
    if (count < chargeMax)
    {
        status->chargeCount = static_cast<int32_t>(count);
        // Advances by the intervals paid out, not to now, so the remainder counts towards the next
        // charge. In the example of 150 seconds it moves 120, and 30 stay credited.
        chargeLastTime = chargeLastTime.AddTicks(gained * interval * TimeSpan::TicksPerSecond);
        return false;
    }
    status->chargeCount = chargeMax;
    chargeLastTime = now;
    return true;
}

// Brings the count up to date and keeps the start time usable. The result of UpdateCharges is also
// true while an interval is merely running, hence the separate test for a full count.
void PlayerStateManager::RecoverCharges()
{
    const DateTime now = ServerClock::Now();
    // Must come before UpdateCharges: a start in the future gives a negative elapsed time, and
    // nothing would be regained until the clock caught up.
    if (chargeLastTime != DateTime() && chargeLastTime > now)
    {
        GameLog::Error(CV_LIT(u"The charge time lies after the server time; the recovery starts now."));
        chargeLastTime = now;
    }
    // While the count is full the start follows the clock, so a charge spent later does not
    // benefit from time that passed at the maximum.
    if (UpdateCharges() && status->chargeCount >= chargeMax)
        chargeLastTime = now;
}

// Zero means the count is full, no interval has started, or the next charge is already due. With
// chargeSeconds at 300 and 120 seconds elapsed, 180 remain.
TimeSpan PlayerStateManager::GetTimeToNextCharge() const
{
    if (status->chargeCount >= chargeMax || chargeLastTime == DateTime())
        return TimeSpan();
    const TimeSpan elapsed = ServerClock::Now() - chargeLastTime;
    const TimeSpan interval(int64_t{chargeSeconds} * TimeSpan::TicksPerSecond);
    if (elapsed >= interval)
        return TimeSpan();
    // A start later than the clock would give more than one interval, so the wait is held to a
    // full one.
    if (elapsed.get_Ticks() < 0)
        return interval;
    return TimeSpan(interval.get_Ticks() - elapsed.get_Ticks());
}

// Overwrites the locally regained count and restarts the interval from the update's time. A null
// update throws before anything changes.
void PlayerStateManager::SetCharges(ChargeUpdate* update)
{
    if (update == nullptr)
        cv::ThrowNullReference();
    status->chargeCount = update->count;
    status->chargeTime = update->time;
    StartChargeInterval(update->time);
}

// --- Points ------------------------------------------------------------------------------------

void PlayerStateManager::AddPoints(int32_t amount)
{
    // Widened first, so a large amount cannot overflow before the limits are applied.
    const int64_t sum = int64_t{status->pointCount} + amount;
    status->pointCount = sum < 100000 ? static_cast<int32_t>(sum < INT32_MIN ? INT32_MIN : sum) : kPointsCap;
    GameUi::RefreshPointsDisplay();
}

void PlayerStateManager::SetPoints(int32_t value)
{
    status->pointCount = value;
    GameUi::RefreshPointsDisplay();
}

// --- Weekly reset ------------------------------------------------------------------------------

int32_t PlayerStateManager::DayOfWeek(DateTime time)
{
    // 0001-01-01 was a Monday.
    return static_cast<int32_t>((time.get_Ticks() / TimeSpan::TicksPerDay + 1) % 7);
}

// Finds the day offset, zero or negative, to the latest reset. For Monday (1) at 12:00, a Sunday
// (0) gives 1 - 0 - 7 = -6 and a Wednesday (3) gives -2. On Monday itself, 11:59 gives -7 and
// 12:00 gives 0, so the reset minute already belongs to the new week.
DateTime PlayerStateManager::GetLastWeeklyReset()
{
    const WeeklyReset reset = ReadWeeklyReset();
    const DateTime now = ServerClock::Now();
    const int32_t today = DayOfWeek(now);
    int32_t offset = 0;
    if (today < reset.weekday)
        offset = reset.weekday - today - 7;
    else if (today > reset.weekday)
        offset = reset.weekday - today;
    else if (now.get_Hour() < reset.hour || (now.get_Hour() == reset.hour && now.get_Minute() < reset.minute))
        offset = -7;
    return AtTimeOfDay(now, reset.hour, reset.minute).AddTicks(int64_t{offset} * TimeSpan::TicksPerDay);
}

DateTime PlayerStateManager::GetNextWeeklyReset() { return GetLastWeeklyReset().AddTicks(7 * TimeSpan::TicksPerDay); }

TimeSpan PlayerStateManager::GetTimeToWeeklyReset() { return GetNextWeeklyReset() - ServerClock::Now(); }

bool PlayerStateManager::IsInWeeklyResetWindow(DateTime time)
{
    const WeeklyReset reset = ReadWeeklyReset();
    if (DayOfWeek(time) != reset.weekday)
        return false;
    // The window opens on the day of the time passed in, which the weekday test has just matched,
    // so no offset is needed.
    const DateTime start = AtTimeOfDay(time, reset.hour, reset.minute);
    return ServerClock::IsInRange(start, start.AddTicks(int64_t{reset.windowSeconds} * TimeSpan::TicksPerSecond), time);
}

bool PlayerStateManager::IsInWeeklyResetWindowNow() { return IsInWeeklyResetWindow(ServerClock::Now()); }
}  // namespace Game
