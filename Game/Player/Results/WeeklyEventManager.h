#pragma once
// The weekly event against other players' teams: the event's server record (answer 1218) with its
// dates, the weekly reset and when to ask the server for it, the opponent candidates and the chosen
// opponent built from another player's team record (or made up), the event log request and the
// lists the event battle reads.
//
//     WeeklyEventManager* weekly = WeeklyEventManager::get_Instance();
//     weekly->SetEventRecord(entry);          // from the answer to 1218
//     bool running = weekly->CheckWeeklyReset();   // past the reset: request 1218, once a process
//     weekly->StartWithOpponent(record);      // the opponent's team, then the event battle scene
//     weekly->SendLog(12, 3, done, failed);   // request 1309: kind 2, "12", "0", "3", "", ""
//
// The weekly reset (the day, hour and minute, and its window) is the player state's
// (PlayerStateManager: the same tunables, the same local wall-clock rule on the server clock);
// every date is on the server clock (ServerClock::Now), the record's times Unix milliseconds read
// as wall-clock values. A team record's JSON texts that do not read are logged and count as
// absent (the display falls back to its default, the lists to empty). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Common/ValuePair.h"
#include "Game/Player/Profile/PlayerStateManager.h"
#include "Game/Player/Results/TeamSnapshot.h"
#include "Game/Server/Records/DataResponseRecords.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
// The display part of a team record: the icon's number, two tags and the pairs of its layout.
class TeamDisplayRecord final : public System::Object
{
public:
    int32_t value = 0;
    int32_t tagA = 0, tagB = 0;
    cv::List<ValuePair<int32_t, int32_t>*>* pairs = nullptr;
    CV_CLASS(TeamDisplayRecord, System::Object, CV_SERIALIZED(value, tagA, tagB, pairs));
};

// A stat bonus of a team record: its type (1 every unit, 7 one unit's slot, 6 a keyed set, 2 to 4
// an element's set), the unit id or key it names, the stat code and the amount.
class TeamBonusRecord final : public System::Object
{
public:
    int32_t type = 0;
    int64_t target = 0;
    int32_t stat = 0;
    float amount = 0.0f;
    CV_CLASS(TeamBonusRecord, System::Object, CV_SERIALIZED(type, target, stat, amount));
};

class WeeklyEventManager final : public LazySingleton<WeeklyEventManager>
{
public:
    static constexpr int32_t kResetRequest = 1218;
    static constexpr int32_t kLogKind = 2;
    static constexpr int32_t kCooldownSeconds = 10;
    // The scene the event battle runs in (the flow's event scene).
    static constexpr char16_t kBattleScene[] = u"Event";
    // The team icons' sprite names are this prefix and the icon's number.
    static constexpr char16_t kIconPrefix[] = u"icon_team_";
    // The stored parameter and the tunables of this manager (the reset's are the player state's).
    static cv::Str StoredValueKey() { return CV_LIT(u"weekly_event_value"); }
    static cv::Str ThirdSecondsKey() { return CV_LIT(u"weekly_event_third_seconds"); }
    static cv::Str ParamAKey() { return CV_LIT(u"weekly_event_param_a"); }
    static cv::Str ParamBKey() { return CV_LIT(u"weekly_event_param_b"); }

    TeamSnapshot* currentOpponent = nullptr;
    int32_t storedValue = 0;
    Response1218Entry* eventRecord = nullptr;
    System::DateTime startAt;
    System::DateTime endAt;
    System::DateTime thirdAt;
    cv::List<System::Object*>* eventListA = nullptr;
    bool resetRequested = false;
    System::DateTime cooldownAtA;
    System::DateTime cooldownAtB;
    cv::List<TeamSnapshot*>* opponentCandidates = nullptr;
    cv::List<System::Object*>* eventListB = nullptr;
    cv::List<System::Object*>* eventListC = nullptr;
    int32_t paramA = 0, paramB = 0;
    cv::List<System::Object*>* eventListD = nullptr;
    bool eventFlag = false;
    cv::List<System::Object*>* eventListE = nullptr;
    cv::Dictionary<int32_t, System::Object*>* eventTable = nullptr;
    cv::List<System::Object*>* eventListF = nullptr;
    cv::List<ValuePair<int32_t, int32_t>*>* opponentCodes = nullptr;

    WeeklyEventManager();

    // The record, its start, its end plus 7 x the reset weekday days, its third time plus the
    // tunable seconds, and the stored parameter. A null record raises NullReferenceException.
    void SetEventRecord(Response1218Entry* record);
    int32_t GetStoredValue() const { return storedValue; }
    void SetStoredValue(int32_t value) { storedValue = value; }
    Response1218Entry* GetEventRecord() const { return eventRecord; }
    cv::List<System::Object*>* GetEventListC() const { return eventListC; }
    // The record's start time (the default date-time without a record).
    System::DateTime GetStartTime() const;

    // When the last reset is later than the record's end, the reset window is not open and 1218 has
    // not been asked for in this process: asks for it. Whether the record's count is above 0
    // (false without a record).
    bool CheckWeeklyReset();
    static System::DateTime LastWeeklyReset() { return PlayerStateManager::GetLastWeeklyReset(); }
    static bool IsInResetWindow() { return PlayerStateManager::IsInWeeklyResetWindowNow(); }
    // Request 1218 (int 0), tracked, with this manager's own result handler and the callback.
    static bool RequestWeeklyReset(RequestListener* onSuccess);
    // The handler of that request, made once: the answer read as the default handler reads it (the
    // status to the player state, the event record here).
    static ResultHandler* ResetHandler();

    bool CooldownAOver() const;
    bool CooldownBOver() const;
    cv::Str GetOpponentIconName() const;
    int32_t GetOpponentIconIndex() const;
    // The candidate at the index becomes the current opponent (ArgumentOutOfRangeException past the
    // list).
    TeamSnapshot* SelectOpponent(int32_t index);
    // No current opponent; the candidates, the event lists and table and the opponent codes
    // emptied; the event flag cleared.
    void ClearAll();
    // Request 1309: kind 2, a, 0 and b in decimal, two empty texts; tracked.
    bool SendLog(int32_t a, int32_t b, RequestListener* onSuccess, RequestListener* onError);
    void StartRandomOpponent();
    // The opponent of the record (a made-up team with four random units without one), then the
    // game data prepared and the event battle scene.
    void StartWithOpponent(OpponentTeamRecord* record);
    // The snapshot of a team record, without the scene change (StartWithOpponent's first step).
    TeamSnapshot* BuildOpponent(OpponentTeamRecord* record);

    CV_CLASS(WeeklyEventManager, LazySingleton<WeeklyEventManager>,
             CV_NONSERIALIZED(currentOpponent, storedValue, eventRecord, startAt, endAt, thirdAt, eventListA,
                              resetRequested, cooldownAtA, cooldownAtB, opponentCandidates, eventListB, eventListC,
                              paramA, paramB, eventListD, eventFlag, eventListE, eventTable, eventListF, opponentCodes));
};
}  // namespace Game
