#pragma once
// The player's mission board: timed missions the server offers, each asking for units whose value
// in one of three statistics exceeds a threshold, with a bonus for units of one class. The player
// picks a mission, sends units on it (request 1326), waits for its duration and ends it through a
// player action. Beside the missions the board keeps a gauge that a paid boost raises, the boost's
// cooldown, a board level and three counters. The board is filled from server answers only: 1105
// and 1226 carry its state (ApplyState), 1227 its missions and counters, 1326 the start.
//
//     Game::MissionBoard* board = Game::MissionBoard::get_Instance();
//     board->EnsureMissions(onReady);                  // 1227 when no mission is held yet
//     board->SelectMission(id);
//     board->StartMission(keys, onStarted, onFailed);  // the units go on the selected mission
//     System::TimeSpan left = board->GetRemainingTime();
//
// Every time reads the server-corrected clock. Lookups past the end of the missions answer 0, the
// empty text or the zero span; the accessors that need a current mission and name no default raise
// NullReferenceException without one. Unit keys that name no unit of the roster are skipped with a
// log line. CompareUnitsByRequiredStat is a consistent three-way comparison (0 for equal
// statistics). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class ServerRequest;
class CharacterUnitModel;
class ServerRecord;

// A mission's statistic requirement: kind 0, 1 or 2 and the threshold.
class MissionRequirement final : public System::Object
{
public:
    int32_t kind = 0;
    int32_t value = 0;
    CV_CLASS(MissionRequirement, System::Object, CV_SERIALIZED(kind, value));
};

class MissionBoardEntry final : public System::Object
{
public:
    int32_t id = 0;
    MissionRequirement* requirement = nullptr;
    int32_t valueA = 0;
    int64_t remainingSeconds = 0;
    cv::Str rewardKindName;
    cv::Str textA;
    int32_t valueB = 0;
    cv::List<int64_t>* unitKeys = nullptr;
    cv::Str textB;
    int32_t bonusClassId = 0;
    int32_t bonusAmount = 0;
    int32_t state = 0;
    int32_t durationSeconds = 0;

    MissionBoardEntry() : requirement(cv::New<MissionRequirement>()) {}
    bool IsActive() const { return state == 1 || state == 2; }
    CV_CLASS(MissionBoardEntry, System::Object,
             CV_NONSERIALIZED(id, requirement, valueA, remainingSeconds, rewardKindName, textA, valueB, unitKeys, textB,
                              bonusClassId, bonusAmount, state, durationSeconds));
};

// One offered mission as the server sends it (1227's list, the action answers' lists).
class MissionSlotRecord final : public System::Object
{
public:
    int32_t id = 0;
    cv::Str requirementKind;
    int32_t requirementValue = 0;
    int32_t durationSeconds = 0;
    int32_t valueA = 0;
    int32_t bonusClassId = 0;
    cv::Str rewardKindName;
    cv::Str textA;
    int32_t valueB = 0;
    int32_t bonusAmount = 0;
    cv::Str textB;

    // The record of a 1227 list entry; the wire record leads with a field of its own, then these
    // fields in order. Exact-type reads: another class raises InvalidCastException.
    static MissionSlotRecord* FromEntry(ServerRecord* entry);
    CV_CLASS(MissionSlotRecord, System::Object,
             CV_SERIALIZED(id, requirementKind, requirementValue, durationSeconds, valueA, bonusClassId, rewardKindName,
                           textA, valueB, bonusAmount, textB));
};

// The board's state as the server sends it (1226's record, 1105's JSON text).
class MissionBoardStateRecord final : public System::Object
{
public:
    int32_t leading = 0;
    int32_t boardLevel = 0;
    int32_t gaugeValue = 0;
    int32_t counterB = 0;
    int32_t boardValue = 0;
    int32_t state = 0;
    int32_t missionId = 0;
    cv::Str unitKeysJson;
    int64_t startUnixSeconds = 0;
    int32_t gaugeMax = 0;
    int32_t cooldownSeconds = 0;
    int32_t boostCostA = 0;
    int32_t boostCostB = 0;
    int64_t cooldownBaseUnixSeconds = 0;
    int32_t gaugeMin = 0;

    // As MissionSlotRecord::FromEntry, for a 1226 record.
    static MissionBoardStateRecord* FromEntry(ServerRecord* entry);
    CV_CLASS(MissionBoardStateRecord, System::Object,
             CV_SERIALIZED(leading, boardLevel, gaugeValue, counterB, boardValue, state, missionId, unitKeysJson,
                           startUnixSeconds, gaugeMax, cooldownSeconds, boostCostA, boostCostB, cooldownBaseUnixSeconds,
                           gaugeMin));
};

// The boost's outcome as the server answers it: the gauge's gain and the Unix time (seconds) the
// cooldown counts from.
class MissionBoostResult final : public System::Object
{
public:
    int32_t gain = 0;
    // How many effects the boost set off (the screen shows its effect while positive).
    int32_t effectCount = 0;
    int64_t time = 0;
    // The board levels the gain crossed.
    int32_t levelsGained = 0;
    CV_CLASS(MissionBoostResult, System::Object, CV_SERIALIZED(gain, effectCount, time, levelsGained));
};

class MissionBoard final : public LazySingleton<MissionBoard>
{
public:
    using Callback = cv::Delegate<void()>;
    using BoostCallback = cv::Delegate<void(MissionBoostResult*)>;

    static constexpr int32_t kOptionCode = 74, kCloseCode = 75, kBoostCode = 76;

    int32_t currentMissionId = 0;
    MissionBoardEntry* currentMission = nullptr;
    cv::List<MissionBoardEntry*>* missions = nullptr;
    int32_t boardValue = 0;
    int32_t boardLevel = 1;
    int32_t boostCostA = 0;
    int32_t boostCostB = 0;
    float gaugeValue = 0;
    float gaugeMax = 0;
    float gaugeMin = 0;
    int32_t counterA = 0;
    int32_t counterB = 0;
    int32_t counterC = 0;
    System::DateTime cooldownEnd;
    System::DateTime missionStart;
    int64_t cooldownSeconds = 0;
    Callback* pendingCallback = nullptr;

    MissionBoard();

    // The requirement kind texts (kinds 0, 1, 2), the boost option texts, the localisation keys
    // and the server setting's key.
    static cv::Str RequirementKindText(int32_t kind);
    static int32_t RequirementKindOf(cv::Str text);
    static cv::Str BoostOptionText(int32_t option);
    static cv::Str RequirementFormatKey(int32_t kind);
    static cv::Str StatNameKey(int32_t kind);
    static cv::Str BonusFormatKeyA() { return CV_LIT(u"mission_bonus_format_a"); }
    static cv::Str BonusFormatKeyB() { return CV_LIT(u"mission_bonus_format_b"); }
    static cv::Str BonusNameSuffix() { return CV_LIT(u"_class_name"); }
    static cv::Str ServerSettingKey() { return CV_LIT(u"mission_board_setting"); }
    // A Unix time in seconds as the game's date-time; ArgumentOutOfRangeException outside the
    // date range.
    static System::DateTime TimeOfUnixSeconds(int64_t seconds);

    // --- State and loading ------------------------------------------------------------------------
    void ApplyState(MissionBoardStateRecord* record);
    // NullReferenceException for a null list, after the clear.
    void LoadMissions(cv::List<MissionSlotRecord*>* records);
    void SetCounters(int32_t a, int32_t b, int32_t c, int32_t d);
    void MarkStarted(int32_t id);
    void Reset();
    // The profile's reset.
    void Clear() { Reset(); }

    // --- Selection and lookup ---------------------------------------------------------------------
    bool SelectMission(int32_t id);
    int32_t IndexOfMission(int32_t id) const;
    int32_t GetMissionCount() const { return missions != nullptr ? missions->get_Count() : 0; }
    int32_t GetMissionId(int32_t index) const;
    int32_t GetMissionValueA(int32_t index) const;
    int32_t GetMissionValueB(int32_t index) const;
    cv::Str GetMissionTextA(int32_t index) const;
    cv::Str GetMissionTextB(int32_t index) const;
    int32_t GetMissionRewardKind(int32_t index) const;
    System::TimeSpan GetMissionTime(int32_t id) const;
    cv::Str GetRequirementText(int32_t index) const;
    cv::Str GetBonusTextA(int32_t index) const;
    cv::Str GetBonusTextB(int32_t index) const;

    // --- Current mission --------------------------------------------------------------------------
    int32_t GetActiveMissionId() const;
    bool IsCurrentMissionActive() const { return GetActiveMissionId() != 0; }
    // Whether a mission is under way (the unit screens' test).
    bool HasActiveMission() const { return IsCurrentMissionActive(); }
    int32_t GetCurrentValueA() const { return currentMission != nullptr ? currentMission->valueA : 0; }
    int32_t GetCurrentValueA2() const { return GetCurrentValueA(); }
    int32_t GetCurrentBonusAmount() const { return currentMission != nullptr ? currentMission->bonusAmount : 0; }
    // NullReferenceException without a current mission.
    int32_t GetCurrentBonusAmountRequired() const;
    int32_t GetCurrentMissionState() const { return currentMission != nullptr ? currentMission->state : 0; }
    int32_t GetCurrentUnitCount() const;
    cv::List<cv::Str>* GetCurrentUnitNames() const;
    cv::List<int64_t>* GetCurrentUnitKeys() const;
    bool AnyUnitHasBonusClass(cv::List<int64_t>* keys) const;
    System::TimeSpan GetRemainingTime() const;
    float GetProgress() const;

    // --- Units and the requirement ----------------------------------------------------------------
    bool IsUnitEligible(CharacterUnitModel* unit) const;
    // -1 when a's statistic is the higher, 1 when b's is, 0 when equal (highest first).
    int32_t CompareUnitsByRequiredStat(CharacterUnitModel* a, CharacterUnitModel* b) const;
    // Sorts the units highest statistic first.
    void SortByRequiredStat(cv::List<CharacterUnitModel*>* units) const;
    int32_t GetRequiredStatOf(CharacterUnitModel* unit) const;
    cv::Str GetRequiredStatLabel() const;
    static int32_t StatOfKind(CharacterUnitModel* unit, int32_t kind);

    // --- Gauge, cooldown, level -------------------------------------------------------------------
    float GetGaugeRatio() const { return (gaugeValue - gaugeMin) / (gaugeMax - gaugeMin); }
    bool IsCooldownOver() const;
    System::TimeSpan GetCooldownRemaining() const;
    int32_t GetBoardLevel() const { return boardLevel; }
    int32_t GetBoardValue() const { return boardValue; }
    int32_t GetBoostCostA() const { return boostCostA; }
    int32_t GetBoostCostB() const { return boostCostB; }
    bool HasCounterB() const { return counterB > 0; }
    // The counters by their use on the dispatch screen: counterA the most dispatches, counterB the
    // dispatches left, counterC the most free refreshes; boardValue the free refreshes left.
    int32_t GetMaxDispatches() const { return counterA; }
    int32_t GetRemainingDispatches() const { return counterB; }
    int32_t GetMaxFreeRefreshes() const { return counterC; }
    int32_t GetFreeRefreshes() const { return boardValue; }
    bool CanDispatch() const { return HasCounterB(); }
    // The server list's key of the refresh tickets held.
    static cv::Str TicketKey() { return CV_LIT(u"dispatch_ticket"); }
    static int32_t GetServerSetting();

    // --- Server actions ---------------------------------------------------------------------------
    void EnsureMissions(Callback* callback);
    void OnMissionsLoaded(ServerRequest* request);
    void StartMission(cv::List<int64_t>* unitKeys, cv::Delegate<void(ServerRequest*)>* onSuccess, cv::Delegate<void(ServerRequest*)>* onFailure);
    // The answers of the three player actions are the action record (the 1400 answer's JSON):
    // action 74's number is the new board value and its first text the offered missions as a JSON
    // list of MissionSlotRecord, as is action 75's first text; action 76's first text is the
    // gauge's new range as a JSON list [min, max] and its second text the MissionBoostResult. A
    // damaged answer is logged and changes nothing (a boost then reports null).
    void SendMissionOption(int32_t option, Callback* callback);
    void CloseMission(Callback* callback);
    void Boost(int32_t option, BoostCallback* callback);

    CV_CLASS(MissionBoard, LazySingleton<MissionBoard>,
             CV_NONSERIALIZED(currentMissionId, currentMission, missions, boardValue, boardLevel, boostCostA, boostCostB,
                              gaugeValue, gaugeMax, gaugeMin, counterA, counterB, counterC, cooldownEnd, missionStart,
                              cooldownSeconds, pendingCallback));

private:
    // Whole seconds from now to the current mission's end (truncated toward zero, may be negative).
    int64_t RemainingWholeSeconds(int32_t durationSeconds) const;
    MissionBoardEntry* EntryAt(int32_t index) const;
    // The answer's record of a user action (null when it has none).
    static cv::List<MissionSlotRecord*>* MissionsOfAnswer(ServerRequest* request, int32_t* number);
};
}  // namespace Game
