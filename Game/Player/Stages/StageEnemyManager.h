#pragma once
// The enemies of the player's current stage as enemy unit models, in the order they were added
// (the kind-1 enemies also listed apart), drawn from the enemy pools, removed, saved and restored,
// and the removed ones reported to the server (request 1400).
//
//     Game::StageEnemyManager* enemies = Game::StageEnemyManager::get_Instance();
//     enemies->GenerateFromEntry(entry);                    // new enemies from the entry's pool
//     enemies->RemoveAndSave(uid, true);                    // one less, the states saved
//     enemies->ReportRemovedEnemies(uids, text, 1, done, failed);
//
// Draws: a pool is the rows of EnemySpawnPoolTable (or EnemyPickPoolTable) whose poolKey equals
// the key ordinally, in row order; each pick is one PickWeightedIndex over their weights (a pool
// without a positive weight gives nothing), so one row can be picked several times. All
// randomness comes from RandomUtil in the order the operations below give.
//
// Saved forms: the states as one JSON array (EnemyState objects, in list order) go to the current
// area run (play mode 1) or to the session's current record (mode 2); the placements as one JSON
// array under PlacementsKey in SecurePrefs. Read back they are outside input: at most
// kMaxSavedEnemies entries are taken, a state whose enemy id the table lacks is skipped with one
// log line, placements of unknown uids are skipped, and a text that is not such an array logs one
// line and restores nothing. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Player/Units/EnemyUnitModel.h"
#include "Game/Data/Master/SystemTables.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class AreaRun;
class EnemyRecord;
class EntryCatalogRecord;
class StageRecord;

// What the stage enemy manager needs of the area run in progress. The area-run manager installs
// its implementation (StageEnemyManager::SetRunLink); without one the states of play mode 1 are
// not stored, the special-chain test does not hold and the report's answer sets no run values.
class StageEnemyRunLink
{
public:
    // Stores the enemy-state text in the current run (and saves the run when save is set).
    virtual void SetEnemySaveText(cv::Str text, bool save) = 0;
    // The run's special-chain test: while it holds, removals are not reported.
    virtual bool CheckFirstValueLimit() = 0;
    virtual void SetStageValue(int32_t value) = 0;
    virtual void SetStartParameter(int32_t value) = 0;

protected:
    ~StageEnemyRunLink() = default;
};

// The rows of one spawn pool (EnemySpawnPoolTable rows whose poolKey equals the key), in row
// order, with their weights: matched once, drawn from many times.
class SpawnPool final : public System::Object
{
public:
    cv::Str poolKey;
    cv::List<EnemySpawnPoolRecord*>* rows = nullptr;
    cv::List<int32_t>* weights = nullptr;
    CV_CLASS(SpawnPool, System::Object, CV_NONSERIALIZED(poolKey, rows, weights));
};

// The entry a stage is entered from: the saved enemy-state text and the row giving the spawn-pool
// key (enemyPoolKey) and the enemy count (enemyCount).
class StageEnemyEntry final : public System::Object
{
public:
    cv::Str enemyText = cv::EmptyString();
    EntryCatalogRecord* row = nullptr;
    CV_CLASS(StageEnemyEntry, System::Object, CV_NONSERIALIZED(enemyText, row));
};

class StageEnemyManager final : public Singleton<StageEnemyManager>
{
public:
    // The request removals are reported with, and the first value of its record.
    static constexpr int32_t kReportRequest = 1400;
    static constexpr int32_t kReportCode = 4;
    // The most saved states or placements read back; the rest is dropped with one log line.
    static constexpr int32_t kMaxSavedEnemies = 1000;

    // The generation marker (key and value), the placements key and the two flag values of the
    // removal report.
    static cv::Str MarkerKey();
    static cv::Str MarkerValue();
    static cv::Str PlacementsKey();
    static cv::Str FlagOnText();
    static cv::Str FlagOffText();

    bool isReady = false;
    cv::List<EnemyUnitModel*>* enemies = nullptr;
    cv::List<EnemyUnitModel*>* kindOneEnemies = nullptr;
    cv::List<EnemyUnitModel*>* removedEnemies = nullptr;
    int32_t requestCounter = 0;

    StageEnemyManager();

    // The area run's side (not owned; null removes it).
    static void SetRunLink(StageEnemyRunLink* link);
    static StageEnemyRunLink* GetRunLink();

    bool get_IsReady() const { return isReady; }
    cv::List<EnemyUnitModel*>* get_Enemies() const { return enemies; }
    cv::List<EnemyUnitModel*>* get_KindOneEnemies() const { return kindOneEnemies; }
    cv::List<EnemyUnitModel*>* get_RemovedEnemies() const { return removedEnemies; }
    int32_t get_RequestCounter() const { return requestCounter; }

    // Not ready; the three lists emptied.
    void Reset();
    // EnemyUnitModel::Create, listed on success; null (nothing listed) for an id the table lacks.
    EnemyUnitModel* AddNewEnemy(int64_t uid, int32_t enemyId);
    // The model of the two records, listed. A state whose enemy id the table lacks is not listed
    // (one log line): false.
    bool AddSavedEnemy(EnemyState* savedState, EnemyPlacement* savedPlacement);
    // Find, then Remove; false when no enemy has the uid.
    bool RemoveAndSave(int64_t uid, bool save);
    // Appends the model to the removed list, takes it out of both lists and, when it was listed
    // and save is set, saves the states. Whether it was listed.
    bool Remove(EnemyUnitModel* model, bool save);
    // The first listed enemy whose state has the enemy id (or the uid); null when none.
    EnemyUnitModel* FindByEnemyId(int32_t enemyId);
    EnemyUnitModel* Find(int64_t uid);
    // Null outside 0 .. count - 1.
    EnemyUnitModel* GetKindOneAt(int32_t index);
    bool HasKindOne();

    // The stage's spawn pool with its count range.
    static cv::List<EnemyRecord*>* PickStageEnemies(StageRecord* stage);
    // Empty when the run has no current stage, else PickStageEnemies of it. Defined with AreaRun.
    static cv::List<EnemyRecord*>* PickRunEnemies(AreaRun* run);
    // A count drawn from minimum to maximum (both included; below 1 picks nothing), then that many
    // weighted picks from the spawn pool of the key; a pool without a positive weight or a picked
    // enemy id the table lacks ends the picking.
    static cv::List<EnemyRecord*>* PickEnemies(cv::Str poolKey, int32_t minimum, int32_t maximum);
    // The same over a pool matched before (a caller drawing from one pool many times).
    static cv::List<EnemyRecord*>* PickEnemies(SpawnPool* pool, int32_t minimum, int32_t maximum);
    static SpawnPool* MatchSpawnPool(cv::Str poolKey);
    // One weighted pick; null for no match, no positive weight or an id the table lacks.
    static EnemyRecord* PickFromPickPool(cv::Str poolKey);
    static EnemyRecord* PickFromSpawnPool(cv::Str poolKey);
    static EnemyRecord* PickFromSpawnPool(SpawnPool* pool);
    // The area run's operations, defined with AreaRun.
    static EnemyRecord* PickSpecialEnemy(StageRecord* stage);
    bool BuildForAreaRun(AreaRun* run);
    void RestoreForAreaRun(AreaRun* run);

    // Reset, the generation marker set, the entry row's count of enemies from its pool, the
    // states saved; ready. True.
    bool GenerateFromEntry(StageEnemyEntry* entry);
    // Reset; outside play mode 2 only ready; without the marker or a saved text a generation;
    // otherwise the saved states and placements restored; ready.
    void LoadOrGenerateFromEntry(StageEnemyEntry* entry);
    // The states to the run (mode 1) or the session's record (mode 2), then SavePlacements.
    void SaveState();
    void SavePlacements();
    // SaveState when the uid is listed; whether it is.
    bool SaveIfListed(int64_t uid);
    void OnInit() {}
    void OnReset() {}
    void ResetRequestCounter() { requestCounter = 0; }
    void IncrementRequestCounter() { ++requestCounter; }

    // Sends request 1400 with the removed enemies among the uids (uid and flag byte each, in the
    // uids' order), the counter, the text and the flag's text. False for an empty uid list or
    // while the run's special-chain test holds. The answer resets the counter, sets the run's
    // stage value and start parameter, applies the unit results to the roster's units and runs
    // onSuccess; a failure runs onFailure and changes nothing. Either callback may be null.
    bool ReportRemovedEnemies(cv::List<int64_t>* uids, cv::Str text, int32_t flag, cv::Delegate<void()>* onSuccess,
                              cv::Delegate<void()>* onFailure);

    // The states as one JSON array, in list order.
    cv::Str StatesText() const;
    // The placements as one JSON array, in list order.
    cv::Str PlacementsText() const;

    CV_CLASS(StageEnemyManager, Singleton<StageEnemyManager>,
             CV_NONSERIALIZED(isReady, enemies, kindOneEnemies, removedEnemies, requestCounter));

private:
    void List(EnemyUnitModel* model);
    // The saved states and placements read back (capped, unknown ids skipped, bad text logged).
    void RestoreStates(cv::Str statesText);
    void RestorePlacements(cv::Str placementsText);
};

// The enemy records, models and the manager (after the unit-model base), the item stack and its
// record, the session's stage record.
void RegisterEnemyClasses(cv::Image* image);
}  // namespace Game
