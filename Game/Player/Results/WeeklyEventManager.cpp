/*
 * Keeps the state of the weekly team event and turns another player's team record into the
 * opponent of the event battle. SetEventRecord stores the server's record and derives dates from
 * it; CheckWeeklyReset later compares that record with the last reset and may ask the server for a
 * new one. StartWithOpponent runs BuildOpponent, sets up the game data and changes the scene.
 * BuildOpponent reads each JSON field of the record separately, so a field that fails to read
 * costs only its own part of the team.
 */
#include "Game/Player/Results/WeeklyEventManager.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/ServerClock.h"
#include "Game/Data/Model/GameDataContainers.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Links/FlowLink.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
using System::DateTime;
using System::TimeSpan;

// A tunable as an int: an absent value (stored as nothing: the reset weekday keeps the player
// state's own default) or one that is no int reads as 0.
int32_t WeeklyTunable(cv::Str key)
{
    // TryParseInt gives false for an absent, fractional or too large text, and all of these become
    // 0 without a log line.
    int32_t value = 0;
    return UserValueRecord::TryParseInt(ModelTable::get_Instance()->GetValueOrEmpty(key), value) ? value : 0;
}

// The team record's JSON text as a T; null for an empty text, and for one that does not read, with
// a line naming the field.
template <class T>
T* ReadTeamJson(cv::Str text, const char* field, int64_t teamId)
{
    if (cv::Str::IsNullOrEmpty(text))
        return nullptr;
    // The exception stops here, so the caller sees null just as for an empty field and goes on
    // with the next one.
    try
    {
        return JsonUtil::Deserialize<T>(text);
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Weekly event: team {1}'s {0} text was not read: {2}"), cv::Str(field), teamId,
                                  e->get_Message()));
        return nullptr;
    }
}

ValuePair<int32_t, int32_t>* Pair(int32_t first, int32_t second)
{
    return cv::New<ValuePair<int32_t, int32_t>>(first, second);
}

// The display without one in the record: icon 1, tags 1 and 1, the four pairs of the plain layout.
TeamDisplayRecord* DefaultDisplay()
{
    auto* display = cv::New<TeamDisplayRecord>();
    display->value = 1, display->tagA = 1, display->tagB = 1;
    display->pairs = cv::New<cv::List<ValuePair<int32_t, int32_t>*>>();
    // Gives the pairs (2, 1), (2, 0), (2, -1) and (2, -2), in this order.
    for (int32_t second : {1, 0, -1, -2})
        display->pairs->Add(Pair(2, second));
    return display;
}
}  // namespace

WeeklyEventManager::WeeklyEventManager()
    : eventListA(cv::New<cv::List<System::Object*>>()), opponentCandidates(cv::New<cv::List<TeamSnapshot*>>()),
      eventListB(cv::New<cv::List<System::Object*>>()), eventListC(cv::New<cv::List<System::Object*>>()),
      eventListD(cv::New<cv::List<System::Object*>>()), eventListE(cv::New<cv::List<System::Object*>>()),
      eventTable(cv::New<cv::Dictionary<int32_t, System::Object*>>()), eventListF(cv::New<cv::List<System::Object*>>()),
      opponentCodes(cv::New<cv::List<ValuePair<int32_t, int32_t>*>>())
{
    // Read once, when the manager is constructed, whereas SetEventRecord reads its tunables again
    // at each call.
    paramA = WeeklyTunable(ParamAKey());
    paramB = WeeklyTunable(ParamBKey());
}

void WeeklyEventManager::SetEventRecord(Response1218Entry* record)
{
    if (record == nullptr)
        cv::ThrowNullReference();
    eventRecord = record;
    startAt = ServerClockState::FromUnixMillis(record->StartAt);
    // A reset weekday of 2 moves the end by 14 days, and 0 leaves it in place. The product starts
    // from an int64_t so that it is worked out in 64 bits: the ticks of a single day are already
    // beyond 32 bits.
    endAt = ServerClockState::FromUnixMillis(record->EndAt)
                .AddTicks(int64_t{7} * WeeklyTunable(PlayerStateManager::ResetWeekdayKey()) * TimeSpan::TicksPerDay);
    thirdAt = ServerClockState::FromUnixMillis(record->ThirdAt)
                  .AddTicks(int64_t{WeeklyTunable(ThirdSecondsKey())} * TimeSpan::TicksPerSecond);
    // A stored text that is no int counts as 0, the same value as the default handed to the store.
    int32_t stored = 0;
    storedValue = UserValueRecord::TryParseInt(ParameterStore::Get(StoredValueKey(), cv::BoxValue<int32_t>(0)), stored)
                      ? stored
                      : 0;
}

DateTime WeeklyEventManager::GetStartTime() const
{
    return eventRecord != nullptr ? ServerClockState::FromUnixMillis(eventRecord->StartAt) : DateTime();
}

bool WeeklyEventManager::CheckWeeklyReset()
{
    if (eventRecord == nullptr)
        return false;
    // Compares with the EndAt the server sent, not with the endAt member, which SetEventRecord has
    // moved by whole weeks. A reset at exactly the end does not count as later.
    if (LastWeeklyReset() > ServerClockState::FromUnixMillis(eventRecord->EndAt) && !IsInResetWindow() && !resetRequested)
    {
        // Set before the request goes out, so another check made meanwhile does not send a second
        // one. ClearAll leaves this flag alone.
        resetRequested = true;
        RequestWeeklyReset(nullptr);
    }
    // Depends on the record's RankValue alone, whether or not a request was just made.
    return eventRecord->RankValue > 0;
}

ResultHandler* WeeklyEventManager::ResetHandler()
{
    // The initializer runs on the first call only, so every request shares one delegate.
    static ResultHandler* const handler = [] {
        auto* made = ResultHandler::FromLambda(
            [](int32_t code, RequestCallbacks* request) { ServerResultHandlers::OnResult1218(code, request); });
        // The strong handle keeps the delegate alive for the later calls that return the same
        // pointer.
        cv::NewStrongHandle(cv::ObjectOf(made));
        return made;
    }();
    return handler;
}

bool WeeklyEventManager::RequestWeeklyReset(RequestListener* onSuccess)
{
    auto* params = cv::New<ParamBag>();
    params->Set(CV_LIT(u"mainArg"), cv::BoxValue<int32_t>(0));
    return ServerCallGate::Send(kResetRequest, params, true, ResetHandler(), onSuccess, nullptr, nullptr);
}

bool WeeklyEventManager::CooldownAOver() const
{
    // Exactly 10 seconds already counts as over. A time that was never set is the default
    // date-time, far in the past, so the cooldown is over then too.
    return ServerClock::Now() - cooldownAtA >= TimeSpan(int64_t{kCooldownSeconds} * TimeSpan::TicksPerSecond);
}

bool WeeklyEventManager::CooldownBOver() const
{
    return ServerClock::Now() - cooldownAtB >= TimeSpan(int64_t{kCooldownSeconds} * TimeSpan::TicksPerSecond);
}

cv::Str WeeklyEventManager::GetOpponentIconName() const
{
    return currentOpponent != nullptr ? currentOpponent->get_IconName() : cv::Str(cv::EmptyString());
}

int32_t WeeklyEventManager::GetOpponentIconIndex() const
{
    return currentOpponent != nullptr ? currentOpponent->get_IconIndex() : 0;
}

TeamSnapshot* WeeklyEventManager::SelectOpponent(int32_t index)
{
    // An index past the list raises before the assignment, so the previous opponent stays chosen.
    currentOpponent = opponentCandidates->get_Item(index);
    return currentOpponent;
}

void WeeklyEventManager::ClearAll()
{
    // The containers are emptied in place, not replaced, so code holding one of them sees it
    // empty. The event record, its dates, eventListA, the stored value and the cooldown times are
    // kept.
    currentOpponent = nullptr;
    opponentCandidates->Clear();
    eventListC->Clear();
    eventListB->Clear();
    eventTable->Clear();
    eventListF->Clear();
    eventFlag = false;
    eventListD->Clear();
    eventListE->Clear();
    opponentCodes->Clear();
}

bool WeeklyEventManager::SendLog(int32_t a, int32_t b, RequestListener* onSuccess, RequestListener* onError)
{
    // The play log's request of kind 2 with a, 0 and b.
    static_assert(kLogKind == 2, "the log goes as the play start's kind");
    return DataRecordSet::get_Instance()->SendStart(a, 0, b, onSuccess, onError);
}

void WeeklyEventManager::StartRandomOpponent()
{
    // The null record passed on makes BuildOpponent take its random branch; the team made there
    // becomes the current opponent but is not added to the candidates.
    opponentCandidates->Clear();
    StartWithOpponent(nullptr);
}

TeamSnapshot* WeeklyEventManager::BuildOpponent(OpponentTeamRecord* record)
{
    if (record == nullptr)
    {
        TeamSnapshot* team = TeamSnapshot::CreateRandom(0);
        PlayerStateManager* state = PlayerStateManager::get_Instance();
        for (int32_t i = 0; i < PlayerStateManager::kRandomUnitCount; ++i)
            team->get_Units()->Add(state->CreateRandomUnitData());
        return team;
    }
    const int64_t id = record->TeamId;
    TeamSnapshot* team = TeamSnapshot::Create(id, record->ProfileText);
    team->Comment = record->CommentText;
    team->ValueA = record->GroupValue;
    team->ValueB = record->Level;

    TeamDisplayRecord* display = ReadTeamJson<TeamDisplayRecord>(record->DisplayText, "display", id);
    // Covers an empty field as well as one that could not be read.
    if (display == nullptr)
        display = DefaultDisplay();
    team->IconIndex = display->value;
    // The number is appended as it is: 3 gives "icon_team_3".
    team->IconName = cv::Format(CV_LIT(u"{0}{1}"), cv::Str(CV_LIT(kIconPrefix)), display->value);
    team->TagA = display->tagA, team->TagB = display->tagB;
    // A display that was read but has no pairs gets an empty list here, not the four default
    // pairs, so Extra is set to a list in either case.
    team->Extra = cv::ObjectOf(display->pairs != nullptr ? display->pairs : cv::New<cv::List<ValuePair<int32_t, int32_t>*>>());

    PlayerStateManager* state = PlayerStateManager::get_Instance();
    // A null result skips the loop, leaving the team without units from the record.
    if (auto* units = ReadTeamJson<cv::List<ServerUnitEntry*>>(record->TeamUnits, "units", id))
        for (ServerUnitEntry* entry : *units)
        {
            if (entry == nullptr)
                continue;
            UserUnitData* data = state->CreateUnitDataFromEntry(entry);
            // The entry is dropped before anything is added for it. Each entry that is kept adds
            // one item to the units and one to UnitCodes, which keeps the two in step.
            if (data == nullptr)
            {
                GameLog::Error(cv::Format(CV_LIT(u"Weekly event: team {0}'s unit {1} has character {2}, which the table lacks"),
                                          id, entry->key, entry->characterId));
                continue;
            }
            team->get_Units()->Add(data);
            cv::List<int32_t>* values = ReadTeamJson<cv::List<int32_t>>(entry->skillIds, "unit values", id);
            // Unreadable or empty skillIds still give the unit an entry, with an empty list in
            // place of null.
            team->AddUnitEntry(data->unitKey, values != nullptr ? values : cv::New<cv::List<int32_t>>());
            team->UnitCodes->Add(entry->classId);
        }

    if (auto* bonuses = ReadTeamJson<cv::List<TeamBonusRecord*>>(record->Tags, "bonuses", id))
        for (TeamBonusRecord* bonus : *bonuses)
        {
            if (bonus == nullptr)
                continue;
            // What target means depends on the type: 7 uses it as the unit id in full, 6 narrows
            // it to a 32-bit key, and 1 to 4 ignore it. Types 2 to 4 pass the type itself as the
            // key, so a bonus of type 3 goes under key 3. Other types add nothing.
            switch (bonus->type)
            {
            case 1: team->AddTotalBonus(bonus->stat, bonus->amount); break;
            case 7: team->AddSlotBonusByUnit(bonus->target, bonus->stat, bonus->amount); break;
            case 6: team->AddKeyBonusB(static_cast<int32_t>(bonus->target), bonus->stat, bonus->amount); break;
            case 2:
            case 3:
            case 4: team->AddKeyBonus(bonus->type, bonus->stat, bonus->amount); break;
            default: break;
            }
        }

    if (auto* worn = ReadTeamJson<cv::List<UserEquipmentData*>>(record->WornEquipment, "worn pieces", id))
        for (UserEquipmentData* piece : *worn)
            if (piece != nullptr)
                team->AddEquipment(piece);

    // The codes live on the manager, not on the snapshot, so building a team from a record changes
    // shared state even when no battle starts. Clearing first keeps the previous record's codes
    // out, also when this one has none.
    opponentCodes->Clear();
    if (auto* codes = ReadTeamJson<cv::List<ValuePair<int32_t, int32_t>*>>(record->TeamCodes, "codes", id))
        for (ValuePair<int32_t, int32_t>* code : *codes)
            if (code != nullptr)
                opponentCodes->Add(Pair(code->first, code->second));
    return team;
}

void WeeklyEventManager::StartWithOpponent(OpponentTeamRecord* record)
{
    // The opponent and the game data are put in place before the scene change, so that the battle
    // scene can find both.
    currentOpponent = BuildOpponent(record);
    GameDataContainer::get_Instance()->Setup(1);
    FlowLink::ChangeScene(cv::Str(CV_LIT(kBattleScene)));
}
}  // namespace Game
