// The profile's stamina: recovery of one point per interval up to the maximum on the server's
// clock, spending and granting, the server's values, the countdown to the next point; and the
// daily period and date stamp.
#include <algorithm>
#include "Game/Common/ValueConvert.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include <cmath>

#include "Game/Common/Conversions.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/ServerClock.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Stores/CharacterPresetStore.h"
#include "Game/Player/Profile/ProfileParameters.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace Game
{
namespace
{
using System::DateTime;
using System::TimeSpan;

constexpr int32_t kRecoveryIntervalRow = 700001;
constexpr int32_t kStaminaMaxRow = 700002;
constexpr int32_t kResetHourRow = 925001;
constexpr int64_t kEpochSeconds = 62135596800;  // 0001-01-01 to 1970-01-01
}  // namespace

// The result counts seconds, as UpdateStaminaRecovery compares it with TotalSeconds; 1800 is half
// an hour.
int32_t UserProfile::GetRecoveryInterval()
{
    return ProfileParameters::RowInt(MasterDataRegistry::get_Instance()->get_SystemIntParameterTable(),
                                     kRecoveryIntervalRow, 1800);
}

int32_t UserProfile::GetStaminaMax()
{
    // The presets' bonus is cut toward zero; a bonus sum from the rows never overflows the maximum.
    return SaturateToInt32(
        int64_t{ProfileParameters::RowInt(MasterDataRegistry::get_Instance()->get_SystemIntParameterTable(), kStaminaMaxRow, 5)} +
        ClampToInt32(CharacterPresetStore::get_Instance()->SumCategoryZeroBonus()));
}

// Turns the whole intervals since StaminaTime into points and keeps the remainder. With interval
// 1800, maximum 5, stamina 2 and 4000 seconds elapsed, 2 points are added and StaminaTime moves on
// by 3600, so 400 seconds still count toward the next point. It returns true on every path, so the
// result does not tell whether anything changed.
bool UserProfile::UpdateStaminaRecovery(bool save)
{
    UserProfileData* record = Record();
    const int32_t max = GetStaminaMax();
    const DateTime now = ServerClock::Now();
    // At or above the maximum StaminaTime is left alone and grows stale, which is why AddStamina
    // restarts it when a spend drops below the maximum.
    if (record->Stamina >= max)
        return true;
    // The minimum date means recovery has not started. Counting from it would fill the stamina at
    // once, so the interval starts now and no point is given.
    if (record->StaminaTime == DateTime::get_MinValue())
    {
        record->StaminaTime = now;
        if (save)
            Save();
        return true;
    }
    const int32_t interval = GetRecoveryInterval();
    const double elapsed = (now - record->StaminaTime).get_TotalSeconds();
    // Also catches a StaminaTime later than now, where elapsed is negative.
    if (elapsed < interval)
        return true;
    int64_t points = interval > 0 ? static_cast<int64_t>(std::trunc(elapsed)) / interval : 0;
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires. The
    // bound also keeps points * interval within 64 bits.
    points = std::clamp<int64_t>(points, 0, std::max(max, 0));
    if (points == 0)
        return true;  // nothing recovered (an interval of 0): nothing to save
    record->Stamina = static_cast<int32_t>(std::min<int64_t>(int64_t{record->Stamina} + points, INT32_MAX));
    if (record->Stamina < max)
        record->StaminaTime = record->StaminaTime.AddSeconds(static_cast<double>(points * interval));
    else
    {
        // No remainder is carried over once full: 10000 seconds at 1800 give 5 points, and stamina
        // 2 ends at 5, not 7.
        record->Stamina = max;
        record->StaminaTime = now;
    }
    if (save)
        Save();
    return true;
}

int32_t UserProfile::GetStamina()
{
    // Reading has a side effect: due points are added and saved before the value is returned.
    UpdateStaminaRecovery(true);
    return Record()->Stamina;
}

// A negative amount spends. Zero, or a spend larger than the recovered stamina, returns false and
// takes nothing. A grant may go past the maximum; only the int32 limit cuts it.
bool UserProfile::AddStamina(int32_t amount, bool save)
{
    if (amount == 0)
        return false;
    const int32_t current = GetStamina();
    const int64_t added = int64_t{current} + amount;
    if (added < 0)
        return false;
    const int32_t max = GetStaminaMax();
    const int32_t value = static_cast<int32_t>(std::min<int64_t>(added, INT32_MAX));
    // Crossing from full to below the maximum starts a new interval, as from 5 to 4 with a maximum
    // of 5. From 3 to 2 the time stays, so progress toward the next point is kept.
    if (value < max && current >= max)
        Record()->StaminaTime = ServerClock::Now();
    Record()->Stamina = value;
    if (save)
        Save();
    return true;
}

void UserProfile::FillStamina(bool save)
{
    const int32_t max = GetStaminaMax();
    // Stamina already above the maximum through a grant is not cut back.
    if (Record()->Stamina >= max)
        return;
    Record()->Stamina = max;
    Record()->StaminaTime = ServerClock::Now();
    if (save)
        Save();
}

bool UserProfile::ApplyStaminaFromServer(System::Object* source, bool save)
{
    StaminaStatusRecord* status = nullptr;
    try
    {
        status = StaminaStatusRecord::From(source);
    }
    catch (System::InvalidCastException*)
    {
        // A source of the wrong type counts as a refusal here, while SetStaminaFromServer lets the
        // exception reach its caller.
        return false;
    }
    if (status == nullptr)
        return false;
    // A base time no date-time can hold is refused (server input).
    constexpr int64_t kMaxSeconds = DateTime::MaxTicks / TimeSpan::TicksPerSecond - kEpochSeconds;
    // Tested before the record is touched and before the multiplication by 1000, which therefore
    // cannot overflow.
    if (status->baseTime > kMaxSeconds || status->baseTime < -kEpochSeconds)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The server's stamina time {0} is out of range; stamina was not set."),
                                  status->baseTime));
        return false;
    }
    Record()->Stamina = status->stamina;
    Record()->StaminaTime = ServerClockState::FromUnixMillis(status->baseTime * 1000);
    // The server's stamina belongs to its base time, so the points due since then are added on
    // top.
    UpdateStaminaRecovery(save);
    return true;
}

// Sets the number alone: StaminaTime stays, no recovery is run and nothing is saved.
void UserProfile::SetStaminaFromServer(System::Object* source)
{
    StaminaStatusRecord* status = StaminaStatusRecord::From(source);
    if (status == nullptr)
        cv::ThrowNullReference();
    Record()->Stamina = status->stamina;
}

TimeSpan UserProfile::GetTimeUntilNextStamina(StaminaRecoveredCallback* callback)
{
    UserProfileData* record = Record();
    const int32_t max = GetStaminaMax();
    const DateTime now = ServerClock::Now();
    if (record->Stamina >= max || record->StaminaTime == DateTime::get_MinValue())
        return TimeSpan();
    const int32_t interval = GetRecoveryInterval();
    // Widened before multiplying, since 1800 seconds are already 18,000,000,000 ticks, beyond
    // int32.
    const TimeSpan span(int64_t{interval} * TimeSpan::TicksPerSecond);
    const TimeSpan elapsed = now - record->StaminaTime;
    // With an interval of 1800 and 400 seconds elapsed, 1400 seconds remain.
    if (elapsed.get_TotalSeconds() < interval)
        return TimeSpan(span.get_Ticks() - elapsed.get_Ticks());
    UpdateStaminaRecovery(true);
    const double x = (now - record->StaminaTime).get_TotalSeconds() - interval;
    // Runs only when a full interval had passed, and after the recovery, so the callback sees the
    // updated stamina.
    if (callback != nullptr)
        callback->Invoke();
    return TimeSpan(static_cast<int64_t>(std::trunc(x)) * TimeSpan::TicksPerSecond);
}

int32_t UserProfile::GetDailyResetHour()
{
    const int32_t hour =
        ProfileParameters::RowInt(MasterDataRegistry::get_Instance()->get_SettingTableA(), kResetHourRow, 0);
    // A server-set hour outside the day would make no period: the day starts at midnight then.
    return hour >= 0 && hour <= 23 ? hour : 0;
}

bool UserProfile::IsInCurrentDay(DateTime time) { return ServerClock::IsInCurrentDay(GetDailyResetHour(), time); }

TimeSpan UserProfile::GetTimeUntilDailyReset() { return ServerClock::TimeUntilNextDay(GetDailyResetHour()); }

// Returns true only when the stamp changed. Receiving the same stamp again does not clear the
// daily state a second time.
bool UserProfile::SetDateStamp(DateTime stamp)
{
    if (Record()->DateStamp.get_Ticks() == stamp.get_Ticks())
        return false;
    Record()->DateStamp = stamp;
    ResetDailyState();
    return true;
}

// The two counters live in PlayerPrefs and not in the record, so they have to be cleared
// separately.
void UserProfile::ResetDailyState()
{
    ServerRequestManager::RollDailyParameter();
    VexraEngine::PlayerPrefs::SetInt(DailyCounterKeyA(), 0);
    VexraEngine::PlayerPrefs::SetInt(DailyCounterKeyB(), 0);
}
// A field update: kind 3 moves the date stamp to the second value's Unix seconds when the two
// values differ and neither is 0; kind 2 stores the daily state the request manager rolls.
void ServerResultHandlers::OnResult1302(int32_t, RequestCallbacks* request)
{
    GuardedResult(1302, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const int32_t kind = ResultReader::Int(answer, CV_LIT(u"leadNumber"));
        const cv::Str a = ResultReader::Text(answer, CV_LIT(u"firstText"));
        const cv::Str b = ResultReader::Text(answer, CV_LIT(u"secondText"));
        ResultReader::Text(answer, CV_LIT(u"thirdText"));
        if (kind == 3)
        {
            // The texts are compared as numbers, and a 0 on either side leaves the stamp
            // unchanged.
            const int64_t x = ValueConvert::ToLong(a.Get());
            const int64_t y = ValueConvert::ToLong(b.Get());
            // Seconds past the last representable date cannot be a stamp.
            constexpr int64_t kLastSeconds = INT64_C(253402300799);
            if (x != y && x != 0 && y != 0)
            {
                // The range is checked before y * 1000, so the product fits in 64 bits; the limit
                // is the last second of the year 9999.
                if (y < 0 || y > kLastSeconds)
                    GameLog::Error(cv::Format(CV_LIT(u"A date stamp of {0} seconds is out of range and skipped"), y));
                else
                    UserProfile::get_Instance()->SetDateStamp(ServerClockState::FromUnixMillis(y * 1000));
            }
        }
        else if (kind == 2)
            ParameterStore::Set(ServerRequestManager::DailyStateKey(), cv::BoxValue<int32_t>(ValueConvert::ToInt(b.Get())));
    });
}
}  // namespace Game
