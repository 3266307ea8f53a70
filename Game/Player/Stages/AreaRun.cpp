/*
 * Rolls, restores and moves through an area run, and builds the stage enemies for its current
 * position. Start draws the whole run into local lists and adopts them only when each position has
 * its rows, while Load and MoveTo change the progress record and let Refresh derive the rest from
 * it. The id lists and stageNo of that record are the source for the current rows, the rule and
 * extra positions and the per-position row lists. PublishPosition comes last for a new position,
 * because the enemy builder reads the run's current stage. The enemy manager's methods either roll
 * new enemies or restore them from the text kept in the record.
 */
#include "Game/Player/Stages/AreaRun.h"

#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Model/GrowthBonusTotals.h"
#include "Game/Player/Stages/AreaRunManager.h"
#include "Game/Data/Stages/StageDraws.h"
#include "Game/Player/Stages/StageEnemyManager.h"
#include "Game/Player/Stages/StageObjectManager.h"
#include "Game/Player/Stages/StageRuleState.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Records/UserUnitData.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace
{
// An inner place of a list of count ids: 1 + a draw from 0 to count - 2, so an id inserted there
// is neither first nor last.
int32_t InnerPlace(int32_t count) { return 1 + RandomUtil::Range(0, count - 1); }
}  // namespace

void AreaRunProgress::Reset()
{
    areaNo = stageNo = value1 = stageValue = startParameter = value2 = 0;
    // New list objects instead of cleared ones, so a holder of the old lists keeps their contents.
    // They must exist even when empty, since NextStageNo and FindOfKind read stageIds without a
    // null test.
    stageIds = cv::New<cv::List<int32_t>>();
    mapIds = cv::New<cv::List<int32_t>>();
    specialEnemyIds = cv::New<cv::List<int32_t>>();
    objectSaveText = cv::EmptyString();
    enemySaveText = cv::EmptyString();
}

int32_t AreaRunProgress::At(cv::List<int32_t>* list, int32_t position)
{
    // For a list of three ids, position 3 reads index 2, while positions 0 and 4 give 0. Callers
    // can therefore ask for the neighbour on either side of a position without a range check of
    // their own.
    return list == nullptr || position <= 0 || position > list->get_Count() ? 0 : (*list)[position - 1];
}

// Worked out from the id on each call, so it follows a changed stageNo even before Refresh has
// updated currentKind.
int32_t AreaRunProgress::CurrentKind() const { return GrowthKindNames::StageCategory(CurrentStageId()); }

// Reset makes the four position lists, which RebuildPositionLists clears without a null test.
AreaRun::AreaRun() : progress(cv::New<AreaRunProgress>()), ruleState(cv::New<StageRuleState>()) { Reset(); }

void AreaRun::Reset()
{
    // progress and ruleState are left out, so Refresh can drop the derived fields after a failed
    // lookup and still keep the record and the rule.
    currentKind = currentStageId = currentMapId = 0;
    ruleStageId = rulePosition = extraStageId = extraPosition = 0;
    runValue = 0;
    rangeName = cv::EmptyString();
    area = nullptr;
    currentStage = nullptr;
    currentMap = nullptr;
    positionKinds = cv::New<cv::List<int32_t>>();
    positionStages = cv::New<cv::List<StageRecord*>>();
    positionMaps = cv::New<cv::List<StageMapRecord*>>();
    positionEnemies = cv::New<cv::List<EnemyRecord*>>();
}

// Start passes true because it brings its own rule; the manager's StartRun passes false, so the
// rule state survives the change to another record.
void AreaRun::ResetAll(bool includeRule)
{
    progress->Reset();
    if (includeRule)
        ruleState->Clear();
    Reset();
}

// Everything up to ResetAll works on locals, so each early false leaves the run's fields as they
// were. Random draws made by then stay used up.
bool AreaRun::Start(int32_t areaNo, int32_t stageNo)
{
    if (stageNo < 1 || areaNo < 1)
        return false;
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    AreaRecord* foundArea = data->get_AreaTable()->Find([&](AreaRecord* a) { return a->areaNumber == areaNo; });
    if (foundArea == nullptr)
        return false;
    auto* ids = cv::New<cv::List<int32_t>>();
    auto* maps = cv::New<cv::List<int32_t>>();
    auto* enemies = cv::New<cv::List<int32_t>>();
    for (StageRecord* s : *data->get_StageTable()->FindAll([&](StageRecord* s) { return s->areaNumber == areaNo; }))
        ids->Add(s->id);
    if (ids->get_Count() == 0)
        return false;
    int32_t ruleId = 0, extraId = 0;
    // Three stages are the least that get an insertion. The rule then goes to index 1 or 2; the
    // extra stage is placed among four ids, at index 1, 2 or 3, so it can stand before or after
    // the rule.
    if (ids->get_Count() >= 3)
    {
        if (StageRuleRecord* rule = StageRuleState::PickRule(foundArea))
        {
            ruleId = rule->id;
            ids->Insert(InnerPlace(ids->get_Count()), ruleId);
        }
        // Drawn after the rule is in the list, since the range of its place counts the rule
        // position too. Swapping the two would also change the run a given seed produces.
        extraId = PickExtraStageId(foundArea);
        if (extraId != 0)
            ids->Insert(InnerPlace(ids->get_Count()), extraId);
    }
    int32_t kindAtStage = 0, rulePlace = 0, extraPlace = 0;
    StageRecord* stageAtStage = nullptr;
    StageMapRecord* mapAtStage = nullptr;
    for (int32_t i = 1; i <= ids->get_Count(); ++i)
    {
        const int32_t id = (*ids)[i - 1];
        const int32_t kind = GrowthKindNames::StageCategory(id);
        // Refresh treats a current id of kind 0 as no position at all and resets, so a run holding
        // such an id is refused before it is adopted.
        if (kind == 0)
            return false;
        if (i == stageNo)
            kindAtStage = kind;
        // With no extra stage extraId is 0, which cannot match here because an id of 0 has already
        // failed as kind 0.
        if (id == extraId && id != ruleId)
            extraPlace = i;
        if (id == ruleId)
            rulePlace = i;
        // A rule position has no map or special enemy, but it still adds a 0 to both lists, so
        // that one index means the same position in all three. CanMoveTo refuses a run whose lists
        // differ in length.
        if (kind == 2)
        {
            maps->Add(0);
            enemies->Add(0);
            continue;
        }
        StageRecord* stage = data->get_StageTable()->Get(id);
        if (stage == nullptr)
            return false;
        // Map and special enemy are drawn for each stage position now, not only for the one
        // entered, so their ids are saved with the run and stay the same after a reload.
        StageMapRecord* map = PickStageMap(stage);
        if (map == nullptr)
            return false;
        maps->Add(map->id);
        // Only the entered position's rows are kept. For a rule position both stay null, and
        // PublishPosition then sets a stage value of 0.
        if (i == stageNo)
        {
            stageAtStage = stage;
            mapAtStage = map;
        }
        EnemyRecord* special = StageEnemyManager::PickSpecialEnemy(stage);
        enemies->Add(special == nullptr ? 0 : special->id);
    }
    // From here on the old run is replaced. ResetAll has to come before the assignments, as it
    // empties the record and the derived fields, and before ResetAndApply, as it clears the rule
    // state.
    ResetAll(true);
    if (ruleId != 0)
        ruleState->ResetAndApply(ruleId);
    progress->areaNo = areaNo;
    progress->stageNo = stageNo;
    progress->stageIds = ids;
    progress->mapIds = maps;
    progress->specialEnemyIds = enemies;
    // Set by hand and not through Refresh, which would reset these fields and report failure for a
    // stageNo beyond the run's end.
    currentKind = kindAtStage;
    ruleStageId = ruleId;
    rulePosition = rulePlace;
    extraStageId = extraId;
    extraPosition = extraPlace;
    area = foundArea;
    currentStage = stageAtStage;
    currentMap = mapAtStage;
    // Reads the lists and stageNo just stored in the record, so it must follow those assignments.
    TakeCurrentIds();
    RebuildPositionLists();
    PublishPosition(stageNo);
    return true;
}

// For a position outside the lists both ids become 0, and the range name is then looked up for id
// 0.
void AreaRun::TakeCurrentIds()
{
    currentStageId = progress->CurrentStageId();
    currentMapId = progress->CurrentMapId();
    rangeName = MasterDataRegistry::get_Instance()->FindRangeName(currentStageId);
}

// The record is adopted by pointer, so later changes to the run write into the caller's object.
// True means accepted or ignored, not that the stage was found; StartServedRun tests currentStage
// as well for that reason.
bool AreaRun::Load(AreaRunProgress* saved)
{
    if (saved == nullptr)
        return false;
    // Area 3 with position 0 is ignored. Area 100 with position 0 is adopted, though Refresh then
    // finds kind 0 and leaves the derived fields empty.
    if (saved->areaNo != 100 && (saved->areaNo == 0 || saved->stageNo == 0))
        return true;
    progress = saved;
    // Has to run before the enemies are restored: without a saved enemy text they are built from
    // currentStage, which is set here.
    Refresh();
    StageObjectManager::get_Instance()->Restore(this);
    StageEnemyManager::get_Instance()->RestoreForAreaRun(this);
    return true;
}

bool AreaRun::Refresh()
{
    const int32_t kind = progress->CurrentKind();
    if (kind == 0)
    {
        Reset();
        return false;
    }
    area = MasterDataRegistry::get_Instance()->get_AreaTable()->Find([&](AreaRecord* a) { return IsRunArea(a); });
    if (area == nullptr)
    {
        Reset();
        return false;
    }
    currentKind = kind;
    // Start knows these four from its draws. Here they are recovered from the kinds of the saved
    // ids, so the record need not store them.
    ruleStageId = FindRuleStageId();
    rulePosition = FindRulePosition();
    extraStageId = FindExtraStageId();
    extraPosition = FindExtraPosition();
    TakeCurrentIds();
    // Cleared before the lookups, so neither a rule position nor a failed lookup keeps the rows of
    // the position before.
    currentStage = nullptr;
    currentMap = nullptr;
    // A rule position has no stage or map row, so it skips the lookups and succeeds with both
    // null. A missing row returns before the position lists are rebuilt.
    if (kind == 1 || kind == 3)
    {
        MasterDataRegistry* data = MasterDataRegistry::get_Instance();
        currentStage = data->get_StageTable()->Get(currentStageId);
        if (currentStage == nullptr)
            return false;
        currentMap = data->get_StageMapTable()->Get(currentMapId);
        if (currentMap == nullptr)
            return false;
    }
    RebuildPositionLists();
    return true;
}

// Nothing demands a neighbouring position: a move may go forward, back or over several positions,
// but it stays within the run's area.
bool AreaRun::CanMoveTo(int32_t areaNo, int32_t stageNo) const
{
    if (progress->areaNo == 0 || progress->stageNo == 0)
        return false;
    const int32_t count = progress->stageIds->get_Count();
    // The three lists are columns of one table. With unequal lengths a position could lack its map
    // or enemy id, so no move is allowed.
    if (count == 0 || count != progress->mapIds->get_Count() || count != progress->specialEnemyIds->get_Count())
        return false;
    if (stageNo <= 0 || areaNo != progress->areaNo || count < stageNo)
        return false;
    const int32_t id = (*progress->stageIds)[stageNo - 1];
    const int32_t kind = GrowthKindNames::StageCategory(id);
    if (kind == 0)
        return false;
    // A rule position opens only while the rule state holds that very rule: for id 411003 a ruleId
    // of 0 or 411004 refuses the move. Stages and extra stages pass without this test.
    return kind != 2 || (ruleState->progress->ruleId != 0 && ruleState->progress->ruleId == id);
}

bool AreaRun::MoveTo(int32_t areaNo, int32_t stageNo)
{
    // Refusing the current position keeps its objects and enemies from being generated a second
    // time.
    if (!CanMoveTo(areaNo, stageNo) || stageNo == progress->stageNo)
        return false;
    progress->areaNo = areaNo;
    progress->stageNo = stageNo;
    if (!Refresh())
        return false;
    PublishPosition(stageNo);
    return true;
}

void AreaRun::RebuildPositionLists()
{
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    positionKinds->Clear();
    positionStages->Clear();
    positionMaps->Clear();
    positionEnemies->Clear();
    for (int32_t id : *progress->stageIds)
    {
        const int32_t kind = GrowthKindNames::StageCategory(id);
        positionKinds->Add(kind);
        StageRecord* stage = kind == 1 || kind == 3 ? data->get_StageTable()->Get(id) : nullptr;
        // An empty row stands for a rule position or an id the table lacks, so the list keeps one
        // entry per position and stageNo - 1 remains the right index.
        positionStages->Add(stage != nullptr ? stage : cv::New<StageRecord>());
    }
    for (int32_t id : *progress->mapIds)
    {
        StageMapRecord* map = data->get_StageMapTable()->Get(id);
        positionMaps->Add(map != nullptr ? map : cv::New<StageMapRecord>());
    }
    // An id of 0 means no special enemy was rolled there; the empty row keeps index and position
    // in step.
    for (int32_t id : *progress->specialEnemyIds)
        positionEnemies->Add(id == 0 ? cv::New<EnemyRecord>() : data->get_EnemyTable()->Get(id));
}

void AreaRun::PublishPosition(int32_t stageNo)
{
    progress->value1 = 0;
    progress->stageValue = currentStage != nullptr ? currentStage->scenePieceCount : 0;
    // Moving back to position 1 sets the start parameter anew too, not only a fresh run.
    if (stageNo == 1)
        ApplyStartParameter();
    // Objects and enemies draw from the same random generator, so exchanging these calls would
    // change what a seed gives.
    StageObjectManager::get_Instance()->Generate(this);
    StageEnemyManager::get_Instance()->BuildForAreaRun(this);
    UnitRosterManager::get_Instance()->RefreshAll();
}

void AreaRun::ApplyStartParameter()
{
    StageParameterRecord* row = MasterDataRegistry::get_Instance()->get_StageParameterTable()->Find(
        [](StageParameterRecord* p) { return IsStartParameter(p); });
    progress->startParameter = row != nullptr ? row->value : 0;
}

StageMapRecord* AreaRun::PickStageMap(StageRecord* stage) { return StageDraws::DrawMap(stage); }

int32_t AreaRun::PickExtraStageId(AreaRecord* forArea)
{
    // Leaves before the chance is rolled, so an area without a pool takes no random number here.
    // Moving this test below the roll would shift the later draws of a seeded run.
    if (forArea == nullptr || forArea->extraPoolKey.IsNull() || forArea->extraPoolKey.Length() == 0)
        return 0;
    if (!RandomUtil::ChancePercent(forArea->extraStageChance))
        return 0;
    const cv::Str key = forArea->extraPoolKey;
    auto* rows = MasterDataRegistry::get_Instance()->get_StageExtraPoolTable()->FindAll(
        [&](StageExtraPoolRecord* r) { return r->poolKey == key && r->weight > 0; });
    if (rows->get_Count() == 0)
        return 0;
    // Built in the order of rows, so the picked index is valid for both lists. Filtering one of
    // them alone would return the wrong stage.
    auto* weights = cv::New<cv::List<int32_t>>();
    for (StageExtraPoolRecord* r : *rows)
        weights->Add(r->weight);
    const int32_t index = PickWeightedIndex(weights);
    return index < 0 ? 0 : (*rows)[index]->stageId;
}

// Looks at derived ids only, so it is false after Reset even while the progress record is still
// filled.
bool AreaRun::HasPosition() const
{
    return currentStageId != 0 || currentMapId != 0 || ruleStageId != 0 || extraStageId != 0;
}

int32_t AreaRun::NextStageNo() const
{
    const int32_t stageNo = progress->stageNo;
    if (stageNo == 0)
        return 0;
    // In a run of five, position 4 gives 5 and position 5 gives 0.
    return progress->stageIds->get_Count() >= stageNo + 1 ? stageNo + 1 : 0;
}

// A stage right after a rule position shares that rule's floor. Example: for 400001, 411003,
// 400002, 430001, 400003 at position 5, the first stage gives floor 1 and the rule 2, 400002 and
// the extra stage add nothing, and 400003 makes it 3.
int32_t AreaRun::FloorNumber() const
{
    int32_t floors = 0;
    cv::List<int32_t>* ids = progress->stageIds;
    for (int32_t j = 0; j < ids->get_Count() && j < progress->stageNo; ++j)
    {
        const int32_t kind = GrowthKindNames::StageCategory((*ids)[j]);
        if (kind == 2)
            ++floors;
        else if (kind == 1 && (j < 2 || GrowthKindNames::StageCategory((*ids)[j - 1]) != 2))
            ++floors;
    }
    return floors;
}

cv::Str AreaRun::CurrentMapKey() const { return currentMap != nullptr ? currentMap->mapKey : cv::Str(cv::EmptyString()); }

// One scan serves the id and the position queries and stops at the first match, so both answers
// belong to the same entry.
int32_t AreaRun::FindOfKind(int32_t kind, bool position) const
{
    cv::List<int32_t>* ids = progress->stageIds;
    for (int32_t i = 0; i < ids->get_Count(); ++i)
        if (GrowthKindNames::StageCategory((*ids)[i]) == kind)
            return position ? i + 1 : (*ids)[i];
    return 0;
}

// Counts rows of the stage table, not positions of a run, so a rule position inserted into a run
// adds nothing.
int32_t AreaRun::CountStagesInArea(StageRecord* stage)
{
    if (stage == nullptr)
        return 0;
    const int32_t number = stage->areaNumber;
    return MasterDataRegistry::get_Instance()->get_StageTable()->FindAll([&](StageRecord* s) {
        return s->areaNumber == number;
    })->get_Count();
}

int32_t AreaRun::StageSortValue(StageRecord* stage) { return stage != nullptr ? stage->positionInArea : 0; }

bool AreaRun::IsRunArea(AreaRecord* candidate) const
{
    return candidate != nullptr && candidate->areaNumber == progress->areaNo;
}

bool AreaRun::IsStartParameter(StageParameterRecord* parameter)
{
    return parameter != nullptr && parameter->nameKey == cv::Str(CV_LIT(StartParameterName));
}

// --- the stage enemies of the run's position ---------------------------------------------------------

cv::List<EnemyRecord*>* StageEnemyManager::PickRunEnemies(AreaRun* run)
{
    if (run == nullptr || run->currentStage == nullptr)
        return cv::New<cv::List<EnemyRecord*>>();
    return PickStageEnemies(run->currentStage);
}

EnemyRecord* StageEnemyManager::PickSpecialEnemy(StageRecord* stage)
{
    // A null stage takes no random number, and a failed chance ends before the pool pick, so the
    // draws that follow depend on the outcome here.
    if (stage == nullptr || !RandomUtil::ChancePercent(stage->pickChance))
        return nullptr;
    return PickFromPickPool(stage->pickPoolKey);
}

bool StageEnemyManager::BuildForAreaRun(AreaRun* run)
{
    Reset();
    SecurePrefs::SetString(MarkerKey(), MarkerValue());
    // A rule position has no current stage and returns here, before an enemy is added or the state
    // is saved.
    if (run == nullptr || run->currentStage == nullptr)
        return false;
    for (EnemyRecord* row : *PickRunEnemies(run))
        AddNewEnemy(0, row->id);
    // At most one special enemy is added: a new roll comes first, and the id drawn by Start serves
    // only when that roll gives none. Stage 610001 goes this way; stage 400001 gets no special
    // enemy here.
    if (AreaRunManager::IsIdAbove599999(run->currentStageId))
    {
        if (EnemyRecord* special = PickSpecialEnemy(run->currentStage))
            AddNewEnemy(0, special->id);
        else
        {
            // The special enemy the run rolled for this position when it was made.
            const int32_t id = run->SpecialEnemyIdAt(run->progress->stageNo);
            if (id != 0 && MasterDataRegistry::get_Instance()->get_EnemyTable()->Exists(id))
                AddNewEnemy(0, id);
        }
    }
    // Saved after the special enemy has been added, so that it is part of the stored state.
    SaveState();
    isReady = true;
    return true;
}

void StageEnemyManager::RestoreForAreaRun(AreaRun* run)
{
    VEXRA_ASSERT_MSG(run != nullptr && run->progress != nullptr, "a run with its progress");
    Reset();
    const cv::Str text = run->progress->enemySaveText;
    // Without a saved text the enemies are rolled anew. BuildForAreaRun does its own saving and
    // sets isReady, so nothing is left to do here.
    if (cv::Str::IsNullOrEmpty(text))
    {
        BuildForAreaRun(run);
        return;
    }
    RestoreStates(text);
    // The states come from the run's record, but the placements from a preference entry of their
    // own, so emptying the record does not clear them.
    RestorePlacements(SecurePrefs::GetString(PlacementsKey(), cv::EmptyString()));
    isReady = true;
}
}  // namespace Game
