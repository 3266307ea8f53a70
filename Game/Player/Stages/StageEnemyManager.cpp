/*
 * Keeps the enemies of the current stage: picks them from weighted master-data pools, restores
 * them from saved text, removes them and reports the removed ones to the server. A stage starts
 * through GenerateFromEntry or LoadOrGenerateFromEntry, which reset the lists, fill them and set
 * isReady last. States and placements are saved as two separate texts, joined again by uid on
 * restore. Removed models stay in removedEnemies until the next reset, because the report reads
 * their flags from there.
 */
#include "Game/Player/Stages/StageEnemyManager.h"
#include "Game/Player/Stages/StageRunManager.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Items/UserItemStack.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Session/ServerSessionData.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/Player/Links/GameUi.h"
#include "Kits/Corvic/Convert.h"

namespace Game
{
namespace
{
// Null until SetRunLink is called, so each use has to check it first. It is shared state outside
// the manager, and Reset leaves it alone.
StageEnemyRunLink* gRunLink = nullptr;

// The play modes that decide where the enemy states are stored.
constexpr int32_t kRunMode = 1;
constexpr int32_t kSessionMode = 2;

int32_t PlayMode() { return UserProfile::get_Instance()->GetModeCode(); }

// The rows of a pool table whose poolKey equals the key ordinally, in row order, with their weights
// gathered in the same pass.
template <class TRow, class TTable>
cv::List<TRow*>* Matches(TTable* table, cv::Str poolKey, cv::List<int32_t>* weights)
{
    // Rows and weights are filled side by side, so an index picked from the weights is also the
    // index of its row. A null key matches nothing and leaves both empty.
    auto* rows = cv::New<cv::List<TRow*>>();
    if (poolKey.IsNull())
        return rows;
    for (TRow* row : *table->GetAll())
        if (row->poolKey == poolKey)
        {
            rows->Add(row);
            weights->Add(row->weight);
        }
    return rows;
}

// One weighted pick straight from a table. Null means that no row has the key, that the weights
// gave no index, or that the enemy table returned null for the picked id.
template <class TRow, class TTable>
EnemyRecord* PickOne(TTable* table, cv::Str poolKey)
{
    auto* weights = cv::New<cv::List<int32_t>>();
    cv::List<TRow*>* rows = Matches<TRow>(table, poolKey, weights);
    if (rows->get_Count() == 0)
        return nullptr;
    const int32_t index = PickWeightedIndex(weights);
    if (index < 0)
        return nullptr;
    return MasterDataRegistry::get_Instance()->get_EnemyTable()->Get((*rows)[index]->enemyId);
}

// One removed enemy as the report names it.
class RemovedEnemyEntry final : public System::Object
{
public:
    int64_t uid = 0;
    // 1 when the removed model's base flag is set, else 0.
    int32_t flag = 0;
    CV_CLASS(RemovedEnemyEntry, System::Object, CV_SERIALIZED(uid, flag));
};

// One unit's result in the report's answer: the unit's uid, then its XP, level, growth points and
// skill points.
class RemovalUnitResult final : public System::Object
{
public:
    // The result's uid is looked up in the roster, and the four numbers replace that unit's
    // progress; see the end of the answer handler for their order.
    int64_t uid = 0;
    int32_t r1 = 0, r2 = 0, r3 = 0, r4 = 0;
    CV_CLASS(RemovalUnitResult, System::Object, CV_SERIALIZED(uid, r1, r2, r3, r4));
};

// The report's answer record: the run's stage value and start parameter, and the unit results as
// one JSON array text.
class RemovalAnswer final : public System::Object
{
public:
    // Both numbers arrive as text and are converted while the answer is checked, so text that is
    // no number rejects the whole answer.
    cv::Str stageValue = cv::EmptyString();
    cv::Str startParameter = cv::EmptyString();
    cv::Str unitResults = cv::EmptyString();
    CV_CLASS(RemovalAnswer, System::Object, CV_SERIALIZED(stageValue, startParameter, unitResults));
};

void Run(cv::Delegate<void()>* callback)
{
    if (callback != nullptr)
        callback->Invoke();
}
}  // namespace

void RegisterEnemyClasses(cv::Image* image)
{
    cv::RegisterClass<EnemyState>(image);
    cv::RegisterClass<EnemyPlacement>(image);
    cv::RegisterClass<EnemyUnitModel>(image);
    cv::RegisterClass<SpawnPool>(image);
    cv::RegisterClass<PlayRunState>(image);
    cv::RegisterClass<PlayRunProgress>(image);
    cv::RegisterClass<PlayEntryContext>(image);
    cv::RegisterClass<LazySingleton<StageRunManager>>(image);
    cv::RegisterClass<StageRunManager>(image);
    cv::RegisterClass<StageEnemyEntry>(image);
    cv::RegisterClass<Singleton<StageEnemyManager>>(image);
    cv::RegisterClass<StageEnemyManager>(image);
    // These three answer and report types are local to this source, so their registration has to
    // happen here.
    cv::RegisterClass<RemovedEnemyEntry>(image);
    cv::RegisterClass<RemovalUnitResult>(image);
    cv::RegisterClass<RemovalAnswer>(image);
    cv::RegisterClass<SessionStageRecord>(image);
    cv::RegisterClass<UserItemData>(image);
    cv::RegisterClass<UserItemStack>(image);
}

cv::Str StageEnemyManager::MarkerKey() { return CV_LIT(u"stage_enemy_marker"); }
cv::Str StageEnemyManager::MarkerValue() { return CV_LIT(u"stage_enemy_generated"); }
cv::Str StageEnemyManager::PlacementsKey() { return CV_LIT(u"stage_enemy_placements"); }
cv::Str StageEnemyManager::FlagOnText() { return CV_LIT(u"1"); }
cv::Str StageEnemyManager::FlagOffText() { return CV_LIT(u"0"); }

StageEnemyManager::StageEnemyManager()
    : enemies(cv::New<cv::List<EnemyUnitModel*>>()),
      kindOneEnemies(cv::New<cv::List<EnemyUnitModel*>>()),
      removedEnemies(cv::New<cv::List<EnemyUnitModel*>>())
{
}

void StageEnemyManager::SetRunLink(StageEnemyRunLink* link) { gRunLink = link; }
StageEnemyRunLink* StageEnemyManager::GetRunLink() { return gRunLink; }

void StageEnemyManager::Reset()
{
    // Only memory is cleared: the stored marker, states and placements stay, and so does
    // requestCounter. Readiness drops first and is set again by the generate and load methods.
    isReady = false;
    enemies->Clear();
    kindOneEnemies->Clear();
    removedEnemies->Clear();
}

void StageEnemyManager::List(EnemyUnitModel* model)
{
    // Each kind-one model sits in both lists. Adding to enemies directly would hide it from
    // GetKindOneAt and HasKindOne.
    enemies->Add(model);
    if (model->IsKindOne())
        kindOneEnemies->Add(model);
}

EnemyUnitModel* StageEnemyManager::AddNewEnemy(int64_t uid, int32_t enemyId)
{
    EnemyUnitModel* model = EnemyUnitModel::Create(uid, enemyId);
    // A failed creation lists nothing, and the caller gets the null back.
    if (model != nullptr)
        List(model);
    return model;
}

bool StageEnemyManager::AddSavedEnemy(EnemyState* savedState, EnemyPlacement* savedPlacement)
{
    auto* model = cv::New<EnemyUnitModel>(savedState, savedPlacement);
    if (model->get_EnemyRow() == nullptr)
    {
        // A model without its row answers 0 to every question the battle asks; it is not listed.
        GameLog::Error(cv::Concat({CV_LIT(u"Saved enemy "), cv::DecimalText(savedState->uid),
                                   CV_LIT(u" skipped: enemy id "), cv::DecimalText(savedState->enemyId),
                                   CV_LIT(u" is not in the enemy table")}));
        return false;
    }
    List(model);
    return true;
}

bool StageEnemyManager::RemoveAndSave(int64_t uid, bool save)
{
    EnemyUnitModel* model = Find(uid);
    // An unknown uid returns false before Remove runs, so nothing is recorded or saved.
    return model != nullptr && Remove(model, save);
}

bool StageEnemyManager::Remove(EnemyUnitModel* model, bool save)
{
    // Recorded before the lists are searched, so the model can still be reported after it has left
    // them, even when it was not listed.
    removedEnemies->Add(model);
    if (model != nullptr && model->IsKindOne())
        kindOneEnemies->Remove(model);
    const bool listed = enemies->Remove(model);
    // Saves only when the enemy list really changed. A caller removing several enemies can pass
    // false and save once at the end.
    if (listed && save)
        SaveState();
    return listed;
}

EnemyUnitModel* StageEnemyManager::FindByEnemyId(int32_t enemyId)
{
    // Several enemies can share an enemy id; the first in list order wins.
    for (EnemyUnitModel* model : *enemies)
        if (model->state != nullptr && model->state->enemyId == enemyId)
            return model;
    return nullptr;
}

EnemyUnitModel* StageEnemyManager::Find(int64_t uid)
{
    for (EnemyUnitModel* model : *enemies)
        if (model->state != nullptr && model->state->uid == uid)
            return model;
    return nullptr;
}

EnemyUnitModel* StageEnemyManager::GetKindOneAt(int32_t index)
{
    // Any index outside the list gives null instead of throwing, which lets HasKindOne simply ask
    // for index 0.
    return index < 0 || index >= kindOneEnemies->get_Count() ? nullptr : (*kindOneEnemies)[index];
}

bool StageEnemyManager::HasKindOne() { return GetKindOneAt(0) != nullptr; }

cv::List<EnemyRecord*>* StageEnemyManager::PickStageEnemies(StageRecord* stage)
{
    if (stage == nullptr)
        cv::ThrowNullReference();
    return PickEnemies(stage->spawnPoolKey, stage->enemyCountMin, stage->enemyCountMax);
}

SpawnPool* StageEnemyManager::MatchSpawnPool(cv::Str poolKey)
{
    // The matched rows and weights travel together, so a caller that keeps the pool can pick
    // repeatedly without scanning the table again.
    auto* pool = cv::New<SpawnPool>();
    pool->poolKey = poolKey;
    pool->weights = cv::New<cv::List<int32_t>>();
    pool->rows = Matches<EnemySpawnPoolRecord>(MasterDataRegistry::get_Instance()->get_EnemySpawnPoolTable(), poolKey,
                                               pool->weights);
    return pool;
}

cv::List<EnemyRecord*>* StageEnemyManager::PickEnemies(cv::Str poolKey, int32_t minimum, int32_t maximum)
{
    return PickEnemies(MatchSpawnPool(poolKey), minimum, maximum);
}

cv::List<EnemyRecord*>* StageEnemyManager::PickEnemies(SpawnPool* pool, int32_t minimum, int32_t maximum)
{
    if (pool == nullptr)
        cv::ThrowNullReference();
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    auto* picked = cv::New<cv::List<EnemyRecord*>>();
    cv::List<int32_t>* weights = pool->weights;
    cv::List<EnemySpawnPoolRecord*>* rows = pool->rows;
    const cv::Str poolKey = pool->poolKey;
    // An empty pool is answered before the range check and the random call, with an empty list
    // rather than null.
    if (rows->get_Count() == 0)
        return picked;
    // A maximum below the minimum (or at INT_MAX) cannot make a range: no count, no picks.
    if (maximum < minimum || maximum == INT32_MAX)
        return picked;
    // The upper bound is passed as maximum + 1, which is why INT32_MAX is turned away above: the
    // sum would overflow. A minimum of 2 and a maximum of 4 call Range(2, 5).
    const int32_t count = RandomUtil::Range(minimum, maximum + 1);
    EnemyTable* table = data->get_EnemyTable();
    for (int32_t i = 0; i < count; ++i)
    {
        // Picked rows stay in the pool with their weights unchanged, so the same enemy can come up
        // more than once in one call.
        const int32_t index = PickWeightedIndex(weights);
        if (index < 0)
            break;
        // A row that names an unknown enemy ends the picking. The enemies picked so far are still
        // returned, so the list may be shorter than count.
        EnemyRecord* enemy = table->Get((*rows)[index]->enemyId);
        if (enemy == nullptr)
        {
            GameLog::Error(cv::Concat({CV_LIT(u"Spawn pool \""), poolKey, CV_LIT(u"\" names enemy "),
                                       cv::DecimalText((*rows)[index]->enemyId),
                                       CV_LIT(u", which is not in the enemy table; "),
                                       cv::DecimalText(picked->get_Count()), CV_LIT(u" of "), cv::DecimalText(count),
                                       CV_LIT(u" picked")}));
            break;
        }
        picked->Add(enemy);
    }
    return picked;
}

EnemyRecord* StageEnemyManager::PickFromPickPool(cv::Str poolKey)
{
    return PickOne<EnemyPickPoolRecord>(MasterDataRegistry::get_Instance()->get_EnemyPickPoolTable(), poolKey);
}

EnemyRecord* StageEnemyManager::PickFromSpawnPool(SpawnPool* pool)
{
    if (pool == nullptr)
        cv::ThrowNullReference();
    if (pool->rows->get_Count() == 0)
        return nullptr;
    const int32_t index = PickWeightedIndex(pool->weights);
    // A negative index means that the weights gave no pick; it must not reach the row list.
    return index < 0 ? nullptr : MasterDataRegistry::get_Instance()->get_EnemyTable()->Get((*pool->rows)[index]->enemyId);
}

EnemyRecord* StageEnemyManager::PickFromSpawnPool(cv::Str poolKey)
{
    return PickFromSpawnPool(MatchSpawnPool(poolKey));
}

bool StageEnemyManager::GenerateFromEntry(StageEnemyEntry* entry)
{
    if (entry == nullptr || entry->row == nullptr)
        cv::ThrowNullReference();
    Reset();
    // The marker records that enemies were generated. Without it LoadOrGenerateFromEntry ignores
    // saved text and generates again.
    SecurePrefs::SetString(MarkerKey(), MarkerValue());
    // Passed as both minimum and maximum, so the number is fixed: 3 leads to Range(3, 4). Fewer
    // enemies appear when the pool runs into an unknown one.
    const int32_t count = entry->row->enemyCount;
    for (EnemyRecord* row : *PickEnemies(entry->row->enemyPoolKey, count, count))
        AddNewEnemy(0, row->id);
    // Saved once after the whole list is built, and before isReady is set, so a ready stage
    // already has its stored texts.
    SaveState();
    isReady = true;
    return true;
}

void StageEnemyManager::LoadOrGenerateFromEntry(StageEnemyEntry* entry)
{
    if (entry == nullptr)
        cv::ThrowNullReference();
    Reset();
    // Outside session mode nothing is restored or generated here: the stage becomes ready with
    // empty lists, and the entry's text is not looked at.
    if (PlayMode() != kSessionMode)
    {
        isReady = true;
        return;
    }
    // Restoring needs both the marker and a saved text. If either is missing, a new set is
    // generated, which also writes the marker and both texts.
    if (!(SecurePrefs::GetString(MarkerKey(), cv::EmptyString()) == MarkerValue()) ||
        cv::Str::IsNullOrEmpty(entry->enemyText))
    {
        GenerateFromEntry(entry);
        return;
    }
    // States go first: the placements are attached by uid to models that must already be listed.
    // Text that cannot be read is logged and the stage still becomes ready, with whatever was
    // restored.
    RestoreStates(entry->enemyText);
    RestorePlacements(SecurePrefs::GetString(PlacementsKey(), cv::EmptyString()));
    isReady = true;
}

void StageEnemyManager::RestoreStates(cv::Str statesText)
{
    cv::List<EnemyState*>* states = nullptr;
    try
    {
        states = JsonUtil::Deserialize<cv::List<EnemyState*>>(statesText);
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Concat({CV_LIT(u"The saved enemies were not read, the stage starts without them: "),
                                   e->get_Message()}));
        return;
    }
    if (states == nullptr)
        return;
    // Counts entries read, not models listed: null entries and enemies missing from the table use
    // up the limit too.
    int32_t taken = 0;
    for (EnemyState* state : *states)
    {
        if (taken == kMaxSavedEnemies)
        {
            GameLog::Error(cv::Concat({CV_LIT(u"The saved enemies past the first "), cv::DecimalText(kMaxSavedEnemies),
                                       CV_LIT(u" were dropped")}));
            break;
        }
        ++taken;
        if (state == nullptr)
            continue;
        // Starts with a default placement, which stays when the placements text holds none for
        // this uid.
        AddSavedEnemy(state, cv::New<EnemyPlacement>());
    }
}

void StageEnemyManager::RestorePlacements(cv::Str placementsText)
{
    if (cv::Str::IsNullOrEmpty(placementsText))
        return;
    cv::List<EnemyPlacement*>* placements = nullptr;
    try
    {
        placements = JsonUtil::Deserialize<cv::List<EnemyPlacement*>>(placementsText);
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Concat({CV_LIT(u"The saved enemy placements were not read: "), e->get_Message()}));
        return;
    }
    if (placements == nullptr)
        return;
    int32_t read = 0;
    for (EnemyPlacement* placement : *placements)
    {
        // Compared before the increment, so exactly kMaxSavedEnemies entries are handled and the
        // next one stops the loop. Null entries and those without a matching enemy count as well.
        if (read++ == kMaxSavedEnemies)
        {
            GameLog::Error(cv::Concat({CV_LIT(u"The saved enemy placements past the first "),
                                       cv::DecimalText(kMaxSavedEnemies), CV_LIT(u" were dropped")}));
            break;
        }
        if (placement == nullptr)
            continue;
        // A placement whose enemy is no longer listed is ignored. If a uid appears twice, the
        // later placement is set last.
        if (EnemyUnitModel* model = Find(placement->uid))
            model->SetPlacement(placement);
    }
}

cv::Str StageEnemyManager::StatesText() const
{
    auto* states = cv::New<cv::List<EnemyState*>>();
    // Only listed enemies are written, in list order, so a removed enemy is gone from the text at
    // the next save.
    for (EnemyUnitModel* model : *enemies)
        states->Add(model->state);
    return JsonUtil::Serialize(states);
}

cv::Str StageEnemyManager::PlacementsText() const
{
    auto* placements = cv::New<cv::List<EnemyPlacement*>>();
    for (EnemyUnitModel* model : *enemies)
        placements->Add(model->placement);
    return JsonUtil::Serialize(placements);
}

void StageEnemyManager::SaveState()
{
    const cv::Str text = StatesText();
    // The mode chooses where the states go: the run link in run mode, the session data in session
    // mode. In other modes the states text is not stored.
    const int32_t mode = PlayMode();
    if (mode == kRunMode)
    {
        if (gRunLink != nullptr)
            gRunLink->SetEnemySaveText(text, true);
    }
    else if (mode == kSessionMode)
        ServerSessionData::get_Instance()->SetEnemyText(text);
    // Placements go to the same preference key in each mode, and are written after the states so
    // that both texts describe the same list.
    SavePlacements();
}

void StageEnemyManager::SavePlacements() { SecurePrefs::SetString(PlacementsKey(), PlacementsText()); }

bool StageEnemyManager::SaveIfListed(int64_t uid)
{
    // The uid only serves as a check; the save then writes the whole list, not just this enemy.
    if (Find(uid) == nullptr)
        return false;
    SaveState();
    return true;
}

bool StageEnemyManager::ReportRemovedEnemies(cv::List<int64_t>* uids, cv::Str text, int32_t flag,
                                             cv::Delegate<void()>* onSuccess, cv::Delegate<void()>* onFailure)
{
    // Both early exits send nothing and call neither callback, so the caller has to act on the
    // false itself.
    if (uids == nullptr || uids->get_Count() == 0)
        return false;
    if (gRunLink != nullptr && gRunLink->CheckFirstValueLimit())
        return false;
    // Builds one entry per requested uid from the first removed model that has it; the break
    // prevents a second entry when a model was recorded twice. Uids without a removed model are
    // left out, and the report is still sent.
    auto* removed = cv::New<cv::List<RemovedEnemyEntry*>>();
    for (int64_t uid : *uids)
        for (EnemyUnitModel* model : *removedEnemies)
            if (model != nullptr && model->GetUid() == uid)
            {
                auto* entry = cv::New<RemovedEnemyEntry>();
                entry->uid = uid;
                entry->flag = model->get_BaseFlag() ? 1 : 0;
                removed->Add(entry);
                break;
            }
    auto* record = cv::New<UserValueRecord>();
    record->SetA(kReportCode);
    record->SetB(JsonUtil::Serialize(removed));
    record->SetC(cv::DecimalText(requestCounter));
    record->SetD(text);
    record->SetE(flag != 0 ? FlagOnText() : FlagOffText());

    // Runs when the answer arrives, after this method has returned, so it captures the manager and
    // both callbacks instead of relying on locals.
    auto* answered = RequestListener::FromLambda([this, onSuccess, onFailure](ServerRequest* request) {
        // The whole answer is read before anything changes: a bad one changes nothing.
        int32_t stageValue = 0, startParameter = 0;
        cv::List<RemovalUnitResult*>* results = nullptr;
        try
        {
            auto* bag = request != nullptr ? dynamic_cast<ParamBag*>(request->get_Result()) : nullptr;
            if (bag == nullptr)
                cv::ThrowNullReference();
            ResultReader::Int(bag, RewardManager::ActionModeKey());
            RemovalAnswer* answer = JsonUtil::Deserialize<RemovalAnswer>(ResultReader::Text(bag, RewardManager::ActionDataKey()));
            if (answer == nullptr)
                cv::ThrowNullReference();
            // Converted as the base library converts a text (FormatException when it is not one).
            stageValue = System::Convert::ToInt32(answer->stageValue.Get());
            startParameter = System::Convert::ToInt32(answer->startParameter.Get());
            // No unit results is a valid answer that changes no units, whereas text that fails to
            // parse throws and rejects everything.
            results = cv::Str::IsNullOrEmpty(answer->unitResults)
                          ? cv::New<cv::List<RemovalUnitResult*>>()
                          : JsonUtil::Deserialize<cv::List<RemovalUnitResult*>>(answer->unitResults);
            if (results == nullptr)
                results = cv::New<cv::List<RemovalUnitResult*>>();
        }
        catch (System::Exception* e)
        {
            GameLog::Error(cv::Concat({CV_LIT(u"The answer to the removed enemies' report was not applied: "),
                                       e->get_Message()}));
            Run(onFailure);
            return;
        }
        // Reset only once the answer has been read in full; after a failure the counter keeps its
        // value for the next report.
        requestCounter = 0;
        if (gRunLink != nullptr)
        {
            gRunLink->SetStageValue(stageValue);
            gRunLink->SetStartParameter(startParameter);
        }
        GameUi::StartRefreshRoutine(0);
        GameUi::RequestUpdate();
        UnitRosterManager* roster = UnitRosterManager::get_Instance();
        // SetProgress takes the values in another order than the record holds them: r1 = 500, r2 =
        // 7, r3 = 2, r4 = 1 become SetProgress(7, 500, 1, 2), which is level, XP, skill points,
        // growth points. Units not in the roster are skipped.
        for (RemovalUnitResult* result : *results)
            if (result != nullptr)
                if (CharacterUnitModel* unit = roster->TryGet(result->uid))
                    unit->SetProgress(result->r2, result->r1, result->r4, result->r3);
        Run(onSuccess);
    });
    // A failed request changes no state here: the counter, the run link and the units stay as they
    // were, and only the failure callback runs.
    auto* failed = RequestListener::FromLambda([onFailure](ServerRequest*) { Run(onFailure); });
    // The result is that of the sending; whether the report was applied is known only through the
    // callbacks.
    return RewardManager::get_Instance()->SendUserAction(record, answered, failed, 1);
}
}  // namespace Game
