/*
 * Keeps the mission board: the offered missions, the current one, the gauge and the cooldown.
 * Server answers arrive in the result handlers at the end, which read them in full and pass them
 * to ApplyState, LoadMissions or MarkStarted; the boost, option and close actions apply their own
 * answers in listeners. Most of the code hangs on currentMission, which is either an entry of
 * missions or a separate object built by ApplyState, so matches go by id and not by pointer. A
 * running mission gets its details from LoadMissions only if the state was applied first. Times
 * are measured on the server clock.
 */
#include "Game/Player/Results/MissionBoard.h"

#include <string>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/ServerClock.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Stores/ServerDataList.h"
#include "Game/Common/Localization.h"
#include "Game/Data/UiNameCode.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
using System::DateTime;
using System::TimeSpan;

namespace
{
// Declared ahead because CheckedEntry uses it before its definition.
cv::Str BoardKey(const char16_t* key);

// The wire records lead with one field of their own before the record's fields.
constexpr int32_t kWireLead = 1;

// The fields are read by position, so a record of another kind could give plausible but wrong
// values; the kind is therefore compared before anything is read.
ServerRecord* CheckedEntry(ServerRecord* entry, const char16_t* kind)
{
    if (entry == nullptr)
        cv::ThrowNullReference();
    if (!(entry->kind == BoardKey(kind)))
        cv::Throw(cv::NewException(System::InvalidCastException::StaticClass(),
                                   "A mission board answer holds a record of another kind."));
    return entry;
}
// Field numbers leave out the lead value: field 0 is value 1 of the entry, field 10 is value 11.
int32_t WireIntAt(ServerRecord* entry, int32_t field)
{
    return cv::UnboxAs<int32_t>(entry->ValueAt(kWireLead + field));
}
int64_t WireLongAt(ServerRecord* entry, int32_t field)
{
    System::Object* value = entry->ValueAt(kWireLead + field);
    // A long may arrive boxed as int32; it is unboxed as that type and then widened. A null goes
    // on to the int64 unboxing.
    if (value != nullptr && value->GetClass() == cv::TypeOf<int32_t>())
        return cv::UnboxAs<int32_t>(value);
    return cv::UnboxAs<int64_t>(value);
}
cv::Str WireTextAt(ServerRecord* entry, int32_t field)
{
    return cv::Str(cv::Cast<System::String>(entry->ValueAt(kWireLead + field)));
}

cv::Str BoardKey(const char16_t* key)
{
    // The length is found by the terminating zero, so the key must be a terminated literal.
    return cv::Str(cv::NewString(key, static_cast<int32_t>(std::char_traits<char16_t>::length(key))));
}

// Visits the roster's unit of each key in order; a key that names no unit is logged and skipped.
template <class Visit>
void ForEachRosterUnit(cv::List<int64_t>* keys, Visit visit)
{
    if (keys == nullptr)
        return;
    // The roster is asked anew on each visit, so keys of units that have since left it do no more
    // than write a log line.
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    for (int64_t key : *keys)
    {
        if (CharacterUnitModel* unit = roster->TryGet(key))
            visit(unit);
        else
            GameLog::Error(cv::Format(CV_LIT(u"Mission board: unit {0} is not in the roster and was skipped"), key));
    }
}

// Whole seconds of a span, truncated toward zero.
int64_t WholeSeconds(TimeSpan span) { return span.get_Ticks() / TimeSpan::TicksPerSecond; }
// The way back from WholeSeconds; the fraction of a second dropped there does not return.
TimeSpan Seconds(int64_t seconds) { return TimeSpan(seconds * TimeSpan::TicksPerSecond); }
}  // namespace

// The field numbers 0 to 10 are the wire order and must change together with the server's record.
// A null entry or one of another kind throws before a record is made.
MissionSlotRecord* MissionSlotRecord::FromEntry(ServerRecord* entry)
{
    CheckedEntry(entry, u"ServerEntry1227");
    auto* r = cv::New<MissionSlotRecord>();
    r->id = WireIntAt(entry, 0);
    r->requirementKind = WireTextAt(entry, 1);
    r->requirementValue = WireIntAt(entry, 2);
    r->durationSeconds = WireIntAt(entry, 3);
    r->valueA = WireIntAt(entry, 4);
    r->bonusClassId = WireIntAt(entry, 5);
    r->rewardKindName = WireTextAt(entry, 6);
    r->textA = WireTextAt(entry, 7);
    r->valueB = WireIntAt(entry, 8);
    r->bonusAmount = WireIntAt(entry, 9);
    r->textB = WireTextAt(entry, 10);
    return r;
}

// Same scheme with fields 0 to 14. The two unix times go through WireLongAt because they may come
// as int32 or int64; the remaining numbers must be int32.
MissionBoardStateRecord* MissionBoardStateRecord::FromEntry(ServerRecord* entry)
{
    CheckedEntry(entry, u"ServerEntry1226");
    auto* r = cv::New<MissionBoardStateRecord>();
    r->leading = WireIntAt(entry, 0);
    r->boardLevel = WireIntAt(entry, 1);
    r->gaugeValue = WireIntAt(entry, 2);
    r->counterB = WireIntAt(entry, 3);
    r->boardValue = WireIntAt(entry, 4);
    r->state = WireIntAt(entry, 5);
    r->missionId = WireIntAt(entry, 6);
    r->unitKeysJson = WireTextAt(entry, 7);
    r->startUnixSeconds = WireLongAt(entry, 8);
    r->gaugeMax = WireIntAt(entry, 9);
    r->cooldownSeconds = WireIntAt(entry, 10);
    r->boostCostA = WireIntAt(entry, 11);
    r->boostCostB = WireIntAt(entry, 12);
    r->cooldownBaseUnixSeconds = WireLongAt(entry, 13);
    r->gaugeMin = WireIntAt(entry, 14);
    return r;
}

MissionBoard::MissionBoard() : missions(cv::New<cv::List<MissionBoardEntry*>>())
{
    // Both times start at the present, so a new board has no cooldown to wait for once the clock
    // has moved on.
    cooldownEnd = missionStart = ServerClock::Now();
}

cv::Str MissionBoard::RequirementKindText(int32_t kind)
{
    switch (kind)
    {
    case 0: return CV_LIT(u"param1");
    case 1: return CV_LIT(u"param2");
    case 2: return CV_LIT(u"param3");
    default: return cv::Str();
    }
}

// Kind 0 is not tried because it is also the fallback: "param3" gives 2, while "param1" and an
// unknown text both give 0.
int32_t MissionBoard::RequirementKindOf(cv::Str text)
{
    for (int32_t kind = 1; kind <= 2; ++kind)
        if (text == RequirementKindText(kind))
            return kind;
    return 0;
}

// An option other than 0 or 1 gives the null text, which Boost takes as a sign to send its action
// without an argument.
cv::Str MissionBoard::BoostOptionText(int32_t option)
{
    if (option == 0)
        return CV_LIT(u"boost_coin");
    if (option == 1)
        return CV_LIT(u"boost_gem");
    return cv::Str();
}

// A kind outside 0 to 2 gives the null text, which GetRequirementText turns into an empty one.
cv::Str MissionBoard::RequirementFormatKey(int32_t kind)
{
    switch (kind)
    {
    case 0: return CV_LIT(u"mission_requirement_param1");
    case 1: return CV_LIT(u"mission_requirement_param2");
    case 2: return CV_LIT(u"mission_requirement_param3");
    default: return cv::Str();
    }
}

// Unlike RequirementFormatKey this falls back to the first stat, in step with StatOfKind, so label
// and number stay about the same stat.
cv::Str MissionBoard::StatNameKey(int32_t kind)
{
    if (kind == 2)
        return CV_LIT(u"stat_name_param3");
    if (kind == 1)
        return CV_LIT(u"stat_name_param2");
    return CV_LIT(u"stat_name_param1");
}

DateTime MissionBoard::TimeOfUnixSeconds(int64_t seconds)
{
    // Keeps the multiplication below within int64, where an overflow would be undefined. The
    // largest accepted value, 9223372036854775 seconds, becomes 9223372036854775000 milliseconds.
    constexpr int64_t kLimit = INT64_MAX / 1000;
    if (seconds > kLimit || seconds < -kLimit)
        cv::Throw(cv::NewException(System::ArgumentOutOfRangeException::StaticClass(),
                                   "The added or subtracted value results in an un-representable DateTime."));
    return ServerClockState::FromUnixMillis(seconds * 1000);
}

// --- State and loading ----------------------------------------------------------------------------

void MissionBoard::ApplyState(MissionBoardStateRecord* r)
{
    // A null record is ignored, so JSON that yields no record leaves the board as it was.
    if (r == nullptr)
        return;
    // Times first: a date the server cannot mean fails the answer before anything changes.
    const DateTime cooldownBase = TimeOfUnixSeconds(r->cooldownBaseUnixSeconds);
    // Only a non-zero id that differs from the current mission's counts as new. For the same id
    // the held entry keeps its units, state and start time, and id 0 does not remove the current
    // mission; the board's own numbers are updated in each case.
    const bool newMission = r->missionId != 0 && (currentMission == nullptr || currentMission->id != r->missionId);
    const DateTime start = newMission ? TimeOfUnixSeconds(r->startUnixSeconds) : missionStart;
    boardLevel = r->boardLevel;
    boostCostA = r->boostCostA;
    boostCostB = r->boostCostB;
    counterB = r->counterB;
    gaugeValue = static_cast<float>(r->gaugeValue);
    gaugeMax = static_cast<float>(r->gaugeMax);
    gaugeMin = static_cast<float>(r->gaugeMin);
    cooldownSeconds = r->cooldownSeconds;
    boardValue = r->boardValue;
    // Uses the cooldownSeconds stored just above: a base of 12:00:00 with 90 seconds ends at
    // 12:01:30.
    cooldownEnd = cooldownBase.AddSeconds(static_cast<double>(cooldownSeconds));
    if (!newMission)
        return;
    // This entry is not added to missions. It carries id, units and state only; LoadMissions later
    // fills in requirement, reward and duration when it meets the same id with a non-zero state.
    auto* entry = cv::New<MissionBoardEntry>();
    entry->id = r->missionId;
    cv::List<int64_t>* keys = nullptr;
    if (!cv::Str::IsNullOrEmpty(r->unitKeysJson))
    {
        // Damaged unit JSON costs only the unit list, not the whole answer: the error is logged
        // and the mission is still taken over.
        try
        {
            keys = JsonUtil::Deserialize<cv::List<int64_t>>(r->unitKeysJson);
        }
        catch (System::Exception* e)
        {
            GameLog::Error(cv::Format(CV_LIT(u"Mission board: the unit list of mission {0} is damaged and was dropped: {1}"),
                                      r->missionId, e->get_Message()));
        }
    }
    // Covers an empty text, a damaged list and JSON that yields null, so the new entry has a list
    // in each case.
    entry->unitKeys = keys != nullptr ? keys : cv::New<cv::List<int64_t>>();
    entry->state = r->state;
    currentMission = entry;
    currentMissionId = r->missionId;
    missionStart = start;
}

void MissionBoard::LoadMissions(cv::List<MissionSlotRecord*>* records)
{
    // The old entries leave the list here, but currentMission is not touched: it may go on
    // pointing to an entry that is no longer in missions while a new one has the same id.
    missions->Clear();
    if (records == nullptr)
        cv::ThrowNullReference();
    for (MissionSlotRecord* r : *records)
    {
        if (r == nullptr)
            cv::ThrowNullReference();
        auto* entry = cv::New<MissionBoardEntry>();
        entry->id = r->id;
        // An unknown requirement text becomes kind 0 and is then checked against the first stat.
        entry->requirement->kind = RequirementKindOf(r->requirementKind);
        entry->requirement->value = r->requirementValue;
        entry->valueA = r->valueA;
        // An offered mission has not begun, so its remaining time is the full duration.
        entry->remainingSeconds = r->durationSeconds;
        entry->durationSeconds = r->durationSeconds;
        entry->rewardKindName = r->rewardKindName;
        entry->textA = r->textA;
        entry->valueB = r->valueB;
        entry->textB = r->textB;
        entry->bonusClassId = r->bonusClassId;
        entry->bonusAmount = r->bonusAmount;
        missions->Add(entry);
        // The running mission is a different object from the entry just added, so the fresh
        // details are copied into it. Its units and state stay. A mission that is only selected,
        // with state 0, is not refreshed.
        if (currentMission != nullptr && currentMission->state != 0 && currentMission->id == r->id)
        {
            // A requirement object of its own, so that a later change to the list's entry does not
            // reach the running mission.
            auto* requirement = cv::New<MissionRequirement>();
            requirement->kind = entry->requirement->kind;
            requirement->value = entry->requirement->value;
            currentMission->requirement = requirement;
            currentMission->rewardKindName = r->rewardKindName;
            currentMission->textA = r->textA;
            currentMission->valueB = r->valueB;
            currentMission->valueA = r->valueA;
            currentMission->textB = r->textB;
            currentMission->bonusClassId = r->bonusClassId;
            currentMission->bonusAmount = r->bonusAmount;
            currentMission->durationSeconds = r->durationSeconds;
            // Counted from missionStart: a duration of 3600 started 600 seconds ago leaves 3000,
            // and a mission past its end is stored as 0.
            const int64_t left = RemainingWholeSeconds(r->durationSeconds);
            currentMission->remainingSeconds = left < 0 ? 0 : left;
        }
    }
}

// The second and fourth values are accepted and dropped; counterB is set by ApplyState instead.
void MissionBoard::SetCounters(int32_t a, int32_t, int32_t c, int32_t)
{
    counterA = a;
    counterC = c;
}

void MissionBoard::MarkStarted(int32_t id)
{
    // An id that is not among the offered missions changes nothing.
    for (MissionBoardEntry* entry : *missions)
    {
        if (entry->id != id)
            continue;
        // The current mission becomes the list's own entry. SelectMission hands out that same
        // object, so the unit keys StartMission put on it are still there unless the list was
        // reloaded in between.
        currentMission = entry;
        currentMissionId = id;
        entry->state = 1;
        // The start is the moment the answer is handled; a start time from the server comes only
        // through ApplyState.
        missionStart = ServerClock::Now();
    }
}

// The emptied list also makes the next EnsureMissions ask the server again.
void MissionBoard::Reset()
{
    currentMission = nullptr;
    missions->Clear();
    boardLevel = 0;
    // The server-corrected clock like every other time of the board (never the device's own).
    cooldownEnd = ServerClock::Now();
}

// --- Selection and lookup -------------------------------------------------------------------------

bool MissionBoard::SelectMission(int32_t id)
{
    // Id 0 stands for no mission across the board and is never looked up.
    if (id == 0 || missions == nullptr)
        return false;
    const int32_t index = IndexOfMission(id);
    if (index < 0)
        return false;
    // Changes only the selection. currentMissionId keeps the mission last started or reported by
    // the server, which lets SendMissionOption return to it.
    currentMission = (*missions)[index];
    return true;
}

// Gives the first match, or -1 when no entry has the id.
int32_t MissionBoard::IndexOfMission(int32_t id) const
{
    for (int32_t i = 0; i < missions->get_Count(); ++i)
        if ((*missions)[i]->id == id)
            return i;
    return -1;
}

MissionBoardEntry* MissionBoard::EntryAt(int32_t index) const
{
    // An index at or past the end gives null, which the getters below turn into 0 or an empty
    // text.
    if (index >= GetMissionCount())
        return nullptr;
    return (*missions)[index];  // a negative index raises, as the list does
}

int32_t MissionBoard::GetMissionId(int32_t index) const
{
    MissionBoardEntry* e = EntryAt(index);
    return e != nullptr ? e->id : 0;
}

int32_t MissionBoard::GetMissionValueA(int32_t index) const
{
    MissionBoardEntry* e = EntryAt(index);
    return e != nullptr ? e->valueA : 0;
}

int32_t MissionBoard::GetMissionValueB(int32_t index) const
{
    MissionBoardEntry* e = EntryAt(index);
    return e != nullptr ? e->valueB : 0;
}

cv::Str MissionBoard::GetMissionTextA(int32_t index) const
{
    MissionBoardEntry* e = EntryAt(index);
    return e != nullptr ? e->textA : cv::Str(cv::EmptyString());
}

cv::Str MissionBoard::GetMissionTextB(int32_t index) const
{
    MissionBoardEntry* e = EntryAt(index);
    return e != nullptr ? e->textB : cv::Str(cv::EmptyString());
}

int32_t MissionBoard::GetMissionRewardKind(int32_t index) const
{
    MissionBoardEntry* e = EntryAt(index);
    // The entry keeps the kind as its server name; the code is worked out on each call.
    return e != nullptr ? UiNameCode::FromName(e->rewardKindName) : 0;
}

// Takes a mission id, not an index like its neighbours. The time is the value stored at loading
// and does not count down; GetRemainingTime gives the live value for the current mission. An
// unknown id gives a zero span.
TimeSpan MissionBoard::GetMissionTime(int32_t id) const
{
    const int32_t index = IndexOfMission(id);
    return index < 0 ? TimeSpan() : Seconds((*missions)[index]->remainingSeconds);
}

cv::Str MissionBoard::GetRequirementText(int32_t index) const
{
    MissionBoardEntry* e = EntryAt(index);
    if (e == nullptr || e->requirement == nullptr)
        return cv::EmptyString();
    // A null key means that the kind has no text, so nothing is looked up.
    const cv::Str key = RequirementFormatKey(e->requirement->kind);
    if (key.IsNull())
        return cv::EmptyString();
    return Localization::Format(key, e->requirement->value);
}

cv::Str MissionBoard::GetBonusTextA(int32_t index) const
{
    MissionBoardEntry* e = EntryAt(index);
    if (e == nullptr)
        return cv::EmptyString();
    // The name's key is the class id in decimal followed by a fixed suffix, so class 12 looks up
    // "12" plus that suffix. The name and the amount are then put into the translated format.
    const cv::Str name = Localization::Get(cv::DecimalText(e->bonusClassId) + BonusNameSuffix());
    return Localization::Format(BonusFormatKeyA(), name.Get(), cv::BoxValue<int32_t>(e->bonusAmount));
}

cv::Str MissionBoard::GetBonusTextB(int32_t index) const
{
    MissionBoardEntry* e = EntryAt(index);
    if (e == nullptr)
        return cv::EmptyString();
    // Same name and amount as GetBonusTextA, in the second format.
    const cv::Str name = Localization::Get(cv::DecimalText(e->bonusClassId) + BonusNameSuffix());
    return Localization::Format(BonusFormatKeyB(), name.Get(), cv::BoxValue<int32_t>(e->bonusAmount));
}

// --- Current mission ------------------------------------------------------------------------------

int32_t MissionBoard::GetActiveMissionId() const
{
    // A mission that is selected but not active gives 0, the same as no mission.
    return currentMission != nullptr && currentMission->IsActive() ? currentMission->id : 0;
}

int32_t MissionBoard::GetCurrentBonusAmountRequired() const
{
    if (currentMission == nullptr)
        cv::ThrowNullReference();
    return currentMission->bonusAmount;
}

int32_t MissionBoard::GetCurrentUnitCount() const
{
    if (currentMission == nullptr)
        cv::ThrowNullReference();
    // Counts the stored keys, also those whose unit is no longer in the roster, so it can be
    // higher than the number of names or keys the next two methods return.
    return currentMission->unitKeys != nullptr ? currentMission->unitKeys->get_Count() : 0;
}

cv::List<cv::Str>* MissionBoard::GetCurrentUnitNames() const
{
    if (currentMission == nullptr)
        cv::ThrowNullReference();
    auto* names = cv::New<cv::List<cv::Str>>();
    // Units missing from the roster are left out, so a position in this list need not match the
    // position in unitKeys.
    ForEachRosterUnit(currentMission->unitKeys, [&](CharacterUnitModel* unit) { names->Add(unit->GetDisplayName()); });
    return names;
}

cv::List<int64_t>* MissionBoard::GetCurrentUnitKeys() const
{
    if (currentMission == nullptr)
        cv::ThrowNullReference();
    // A new list, so the caller can change it without touching the mission's own keys.
    auto* keys = cv::New<cv::List<int64_t>>();
    ForEachRosterUnit(currentMission->unitKeys, [&](CharacterUnitModel* unit) { keys->Add(unit->GetUnitKey()); });
    return keys;
}

bool MissionBoard::AnyUnitHasBonusClass(cv::List<int64_t>* keys) const
{
    if (currentMission == nullptr || keys == nullptr)
        return false;
    // The visit cannot stop early: after a hit the remaining keys are still looked up, and missing
    // units are still logged.
    bool any = false;
    ForEachRosterUnit(keys, [&](CharacterUnitModel* unit) {
        // The class record is checked first; a unit without one never matches.
        if (unit->get_ClassRecord() != nullptr && unit->GetClassId() == currentMission->bonusClassId)
            any = true;
    });
    return any;
}

// Negative once the mission is over. Because of the truncation toward zero, half a second before
// or after the end both give 0.
int64_t MissionBoard::RemainingWholeSeconds(int32_t durationSeconds) const
{
    const DateTime end = missionStart.AddSeconds(static_cast<double>(durationSeconds));
    return WholeSeconds(end - ServerClock::Now());
}

TimeSpan MissionBoard::GetRemainingTime() const
{
    if (currentMission == nullptr)
        return TimeSpan();
    // The board holds a single missionStart, not one per entry, so the current mission's duration
    // is always measured from the last start.
    const int64_t left = RemainingWholeSeconds(currentMission->durationSeconds);
    return Seconds(left < 0 ? 0 : left);
}

float MissionBoard::GetProgress() const
{
    if (currentMission == nullptr)
        return 0;
    const int64_t left = RemainingWholeSeconds(currentMission->durationSeconds);
    // With a duration of 200 and 50 seconds left this is 1 - 50/200 = 0.75. The remaining time is
    // not held at 0 here, so the value rises above 1 after the end.
    return 1.0f - static_cast<float>(left) / static_cast<float>(currentMission->durationSeconds);
}

// --- Units and the requirement --------------------------------------------------------------------

int32_t MissionBoard::StatOfKind(CharacterUnitModel* unit, int32_t kind)
{
    VEXRA_ASSERT(unit != nullptr);
    // Kinds other than 1 and 2 read the first stat, the same fallback as in StatNameKey.
    return kind == 2 ? unit->GetParam3Total() : kind == 1 ? unit->GetParam2Total() : unit->GetParam1Total();
}

bool MissionBoard::IsUnitEligible(CharacterUnitModel* unit) const
{
    // Rules out units with a negative state or a current stat A below 1, whatever the requirement
    // says.
    if (unit == nullptr || currentMission == nullptr || unit->GetState() < 0 || unit->GetCurrentStatA() < 1)
        return false;
    MissionRequirement* requirement = currentMission->requirement;
    // Without a requirement, or with a kind outside 0 to 2, there is no stat to check and the unit
    // is accepted.
    if (requirement == nullptr || requirement->kind < 0 || requirement->kind > 2)
        return true;
    // The stat must exceed the value: with a requirement of 50, a unit at 50 is refused and one at
    // 51 accepted.
    return StatOfKind(unit, requirement->kind) > requirement->value;
}

int32_t MissionBoard::CompareUnitsByRequiredStat(CharacterUnitModel* a, CharacterUnitModel* b) const
{
    if (currentMission == nullptr || currentMission->requirement == nullptr)
        cv::ThrowNullReference();
    const int32_t kind = currentMission->requirement->kind;
    // An unknown kind makes the units equal instead of ordering them by the fallback stat.
    if (kind < 0 || kind > 2)
        return 0;
    const int32_t sa = StatOfKind(a, kind), sb = StatOfKind(b, kind);
    // Highest first: 80 against 60 gives -1, so the unit with 80 comes before. Comparing instead
    // of subtracting avoids an overflow.
    return sb < sa ? -1 : sb > sa ? 1 : 0;
}

void MissionBoard::SortByRequiredStat(cv::List<CharacterUnitModel*>* units) const
{
    // Sort is given a "comes before" test, so the three-way result is reduced to below 0; equal
    // stats answer false both ways, as an ordering needs. The comparison throws without a current
    // mission or its requirement.
    units->Sort([this](CharacterUnitModel* a, CharacterUnitModel* b) { return CompareUnitsByRequiredStat(a, b) < 0; });
}

int32_t MissionBoard::GetRequiredStatOf(CharacterUnitModel* unit) const
{
    if (currentMission == nullptr || currentMission->requirement == nullptr)
        cv::ThrowNullReference();
    // Does not check the kind's range, so an unknown kind gives the first stat although the sort
    // treats such units as equal.
    return StatOfKind(unit, currentMission->requirement->kind);
}

cv::Str MissionBoard::GetRequiredStatLabel() const
{
    if (currentMission == nullptr || currentMission->requirement == nullptr)
        cv::ThrowNullReference();
    return Localization::Get(StatNameKey(currentMission->requirement->kind));
}

// --- Gauge, cooldown, level -----------------------------------------------------------------------

bool MissionBoard::IsCooldownOver() const { return ServerClock::Now() > cooldownEnd; }

// Negative once the cooldown has passed; callers that show it must expect that.
TimeSpan MissionBoard::GetCooldownRemaining() const { return cooldownEnd - ServerClock::Now(); }

int32_t MissionBoard::GetServerSetting() { return ServerDataList::get_Instance()->GetValueByKey(ServerSettingKey()); }

// --- Server actions -------------------------------------------------------------------------------

void MissionBoard::EnsureMissions(Callback* callback)
{
    // Stored before the request goes out so that OnMissionsLoaded finds it. There is one slot: a
    // second call before the answer replaces the first callback.
    pendingCallback = callback;
    if (missions->get_Count() == 0)
    {
        auto* params = cv::New<ParamBag>();
        params->Set(BoardKey(ResultKeys::mode), cv::BoxValue<int32_t>(0));
        // The default handler for 1227 applies the answer to the board; OnMissionsLoaded changes
        // no missions and only runs the waiting callback.
        ServerCallGate::Send(1227, params, true, ServerResultHandlers::DefaultHandler(1227),
                             cv::Bind<&MissionBoard::OnMissionsLoaded>(this), nullptr, nullptr);
        return;
    }
    // With missions at hand a callback is required. Only the loading path accepts null, because
    // OnMissionsLoaded ignores it.
    if (callback == nullptr)
        cv::ThrowNullReference();
    callback->Invoke();
    pendingCallback = nullptr;
}

void MissionBoard::OnMissionsLoaded(ServerRequest*)
{
    if (pendingCallback == nullptr)
        return;
    Callback* callback = pendingCallback;
    // Cleared before the call, so a callback that calls EnsureMissions again can store its own
    // without having it wiped here.
    pendingCallback = nullptr;
    callback->Invoke();
}

void MissionBoard::StartMission(cv::List<int64_t>* unitKeys, RequestListener* onSuccess, RequestListener* onFailure)
{
    // The listener below captures this entry, so a failure clears the units of the mission that
    // was sent even if another has been selected since.
    MissionBoardEntry* mission = currentMission;
    if (mission == nullptr)
        return;
    if (mission->unitKeys == nullptr)
        mission->unitKeys = cv::New<cv::List<int64_t>>();
    // The keys are added to those already on the mission, and the combined list is what gets sent.
    if (unitKeys != nullptr)
        for (int64_t key : *unitKeys)
            mission->unitKeys->Add(key);
    auto* params = cv::New<ParamBag>();
    params->Set(BoardKey(ResultKeys::kind), cv::BoxValue<int32_t>(1));
    // The id travels as decimal text; the answer names the mission in the same form, and
    // OnResult1326 passes it to MarkStarted, which sets the state.
    params->Set(BoardKey(ResultKeys::argA), cv::DecimalText(mission->id).Get());
    params->Set(BoardKey(ResultKeys::argB), JsonUtil::Serialize(mission->unitKeys).Get());
    params->Set(BoardKey(ResultKeys::argC), cv::EmptyString());
    auto* failed = RequestListener::FromLambda([mission, onFailure](ServerRequest* request) {
        // Without this a retry would add the units a second time: keys 5 and 7 would be sent as 5,
        // 7, 5, 7.
        mission->unitKeys->Clear();
        if (onFailure != nullptr)
            onFailure->Invoke(request);
    });
    ServerCallGate::Send(1326, params, true, ServerResultHandlers::DefaultHandler(1326), onSuccess, failed, nullptr);
}

cv::List<MissionSlotRecord*>* MissionBoard::MissionsOfAnswer(ServerRequest* request, int32_t* number)
{
    // The action's answer record: its number is the board value, its first text the offered
    // missions as a JSON list.
    auto* bag = request != nullptr ? cv::As<ParamBag>(request->get_Result()) : nullptr;
    // A missing request, a result of another type and an empty record all throw, so the callers
    // handle each bad answer in one catch.
    if (bag == nullptr)
        cv::ThrowNullReference();
    UserValueRecord* record = JsonUtil::Deserialize<UserValueRecord>(bag->GetText(RewardManager::ActionDataKey()));
    if (record == nullptr)
        cv::ThrowNullReference();
    // Written before the mission list is read, so it may be set even when the call then throws;
    // SendMissionOption receives it in a local for that reason.
    if (number != nullptr)
        *number = record->number;
    auto* list = cv::Str::IsNullOrEmpty(record->text1) ? nullptr
                                                         : JsonUtil::Deserialize<cv::List<MissionSlotRecord*>>(record->text1);
    // An empty text or a null list becomes an empty list, so callers never pass null to
    // LoadMissions.
    return list != nullptr ? list : cv::New<cv::List<MissionSlotRecord*>>();
}

void MissionBoard::SendMissionOption(int32_t option, Callback* callback)
{
    // Goes back from a mere selection to the mission last started or reported. When that id is 0
    // or no longer offered, the selection stays as it is.
    SelectMission(currentMissionId);
    MissionBoard* self = this;
    auto* done = RequestListener::FromLambda([self, callback](ServerRequest* request) {
        try
        {
            int32_t value = 0;
            cv::List<MissionSlotRecord*>* list = MissionsOfAnswer(request, &value);
            // Reached only when the whole answer could be read; until then the board keeps its old
            // value and missions.
            self->boardValue = value;
            self->LoadMissions(list);
        }
        catch (System::Exception* e)
        {
            GameLog::Error(cv::Format(CV_LIT(u"Mission board: the answer to action {0} was not applied: {1}"), kOptionCode,
                                      e->get_Message()));
            // The callback is not run for an answer that could not be applied; the caller gets
            // only the log line.
            return;
        }
        if (callback != nullptr)
            callback->Invoke();
    });
    RewardManager::get_Instance()->SendUserAction(UserValueRecord::Make(kOptionCode, {cv::DecimalText(option)}), done,
                                                  nullptr, 0);
}

void MissionBoard::CloseMission(Callback* callback)
{
    // Cleared when the action is sent, not when it is answered, so a SendMissionOption made in the
    // meantime does not reselect this mission.
    currentMissionId = 0;
    MissionBoard* self = this;
    auto* done = RequestListener::FromLambda([self, callback](ServerRequest* request) {
        cv::List<MissionSlotRecord*>* list = nullptr;
        try
        {
            list = MissionsOfAnswer(request, nullptr);
        }
        catch (System::Exception* e)
        {
            GameLog::Error(cv::Format(CV_LIT(u"Mission board: the answer to action {0} was not applied: {1}"), kCloseCode,
                                      e->get_Message()));
            return;
        }
        // The mission closed is the one current when the answer arrives, and it may be none.
        if (MissionBoardEntry* mission = self->currentMission)
        {
            // Must happen while the mission still holds its unit keys; units no longer in the
            // roster are logged and skipped.
            ForEachRosterUnit(mission->unitKeys, [](CharacterUnitModel* unit) { unit->SetFlag1(0, true); });
            mission->state = 0;
            // The list may hold another object with the same id, because ApplyState builds its
            // entry outside the list; both are set to 0.
            for (MissionBoardEntry* entry : *self->missions)
                if (entry->id == mission->id)
                    entry->state = 0;
        }
        // Cleared before the new list is loaded, so LoadMissions copies no details into the closed
        // mission.
        self->currentMission = nullptr;
        self->LoadMissions(list);
        if (callback != nullptr)
            callback->Invoke();
    });
    RewardManager::get_Instance()->SendUserAction(cv::New<UserValueRecord>(kCloseCode), done, nullptr, 0);
}

void MissionBoard::Boost(int32_t option, BoostCallback* callback)
{
    // The gain is added to the gauge as it was when the action was sent: 40 at sending and a gain
    // of 15 give 55, even if a state answer has set the gauge to 45 in the meantime.
    const float remembered = gaugeValue;
    MissionBoard* self = this;
    auto* done = RequestListener::FromLambda([self, remembered, callback](ServerRequest* request) {
        MissionBoostResult* result = nullptr;
        try
        {
            auto* bag = request != nullptr ? cv::As<ParamBag>(request->get_Result()) : nullptr;
            if (bag == nullptr)
                cv::ThrowNullReference();
            UserValueRecord* record = JsonUtil::Deserialize<UserValueRecord>(bag->GetText(RewardManager::ActionDataKey()));
            if (record == nullptr)
                cv::ThrowNullReference();
            auto* range = JsonUtil::Deserialize<cv::List<int32_t>>(record->text1);
            result = JsonUtil::Deserialize<MissionBoostResult>(record->text2);
            // The first text must hold at least two numbers, the gauge's lower and upper end, and
            // the second text the result.
            if (range == nullptr || range->get_Count() < 2 || result == nullptr)
                cv::ThrowNullReference();
            // Converted before the first assignment, since a time out of range throws and must
            // leave gauge and cooldown unchanged.
            const DateTime base = TimeOfUnixSeconds(result->time);
            self->gaugeMin = static_cast<float>((*range)[0]);
            self->gaugeMax = static_cast<float>((*range)[1]);
            self->gaugeValue = remembered + static_cast<float>(result->gain);
            // The length of the cooldown is the one from the last applied state; the answer brings
            // only its starting time.
            self->cooldownEnd = base.AddSeconds(static_cast<double>(self->cooldownSeconds));
        }
        catch (System::Exception* e)
        {
            GameLog::Error(cv::Format(CV_LIT(u"Mission board: the answer to action {0} was not applied: {1}"), kBoostCode,
                                      e->get_Message()));
            // The result may already be set when the time conversion throws, so it is taken back
            // to tell the caller of the failure.
            result = nullptr;
        }
        // Unlike the option and close actions, a boost reports each outcome: null means that it
        // failed, either here or in the listener below.
        if (callback != nullptr)
            callback->Invoke(result);
    });
    auto* failed = RequestListener::FromLambda([callback](ServerRequest*) {
        if (callback != nullptr)
            callback->Invoke(nullptr);
    });
    const cv::Str text = BoostOptionText(option);
    // Without an option text the record carries the action code alone.
    UserValueRecord* record = text.IsNull() ? cv::New<UserValueRecord>(kBoostCode) : UserValueRecord::Make(kBoostCode, {text});
    RewardManager::get_Instance()->SendUserAction(record, done, failed, 0);
}

// --- Result handlers ------------------------------------------------------------------------------

// The board state as JSON text in argC (mode, argA and argB are read and not used).
void ServerResultHandlers::OnResult1105(int32_t, RequestCallbacks* request)
{
    GuardedResult(1105, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        // These values are read although unused, so an answer that lacks a proper one fails before
        // the board is touched.
        ResultReader::Int(answer, BoardKey(ResultKeys::mode));
        ResultReader::Text(answer, BoardKey(ResultKeys::argA));
        ResultReader::Text(answer, BoardKey(ResultKeys::argB));
        const cv::Str text = ResultReader::Text(answer, BoardKey(ResultKeys::argC));
        MissionBoard::get_Instance()->ApplyState(JsonUtil::Deserialize<MissionBoardStateRecord>(text));
    });
}

// The board state record, when the answer holds one.
void ServerResultHandlers::OnResult1226(int32_t, RequestCallbacks* request)
{
    GuardedResult(1226, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        ResultReader::Int(answer, BoardKey(ResultKeys::mode));
        System::Object* value = answer->Get(CV_LIT(u"f1226a"));
        // An answer without a state record is valid and leaves the board as it is.
        if (value == nullptr)
            return;
        MissionBoard::get_Instance()->ApplyState(MissionBoardStateRecord::FromEntry(cv::Cast<ServerRecord>(value)));
    });
}

// The offered missions and eight counters; everything is read before the board changes.
void ServerResultHandlers::OnResult1227(int32_t, RequestCallbacks* request)
{
    GuardedResult(1227, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        ResultReader::Int(answer, BoardKey(ResultKeys::mode));
        cv::List<System::Object*>* list = ResultReader::List(answer, CV_LIT(u"f1227a"));
        cv::List<MissionSlotRecord*>* records = nullptr;
        // A missing list and an empty one differ: without a list the offered missions stay and
        // only the counters change, while an empty list clears the missions.
        if (list != nullptr)
        {
            records = cv::New<cv::List<MissionSlotRecord*>>();
            for (System::Object* element : *list)
                records->Add(MissionSlotRecord::FromEntry(cv::Cast<ServerRecord>(element)));
        }
        static constexpr const char16_t* kCounters[] = {u"f1227b", u"f1227c", u"f1227d", u"f1227e",
                                                        u"f1227f", u"f1227g", u"f1227h", u"f1227i"};
        int32_t c[8] = {};
        // All eight are read so that a bad one stops the answer before LoadMissions has replaced
        // anything.
        for (int32_t i = 0; i < 8; ++i)
            c[i] = ResultReader::Int(answer, BoardKey(kCounters[i]));
        MissionBoard* board = MissionBoard::get_Instance();
        if (records != nullptr)
            board->LoadMissions(records);
        // SetCounters keeps only its first and third arguments, so of the eight values f1227b and
        // f1227d reach the board.
        board->SetCounters(c[0], c[1], c[2], c[4]);
    });
}

// The start of a mission: the answer names it in argA.
void ServerResultHandlers::OnResult1326(int32_t, RequestCallbacks* request)
{
    GuardedResult(1326, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const cv::Str id = ResultReader::Text(answer, BoardKey(ResultKeys::argA));
        // The mission is looked up among the offered ones, so the list must still hold it when
        // this answer arrives.
        MissionBoard::get_Instance()->MarkStarted(CommonUtil::ToInt(id.Get()));
    });
}
}  // namespace Game
