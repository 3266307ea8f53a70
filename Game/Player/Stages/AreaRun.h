#pragma once
// An area run: the player's progress through one area, kept in its progress record
// (AreaRunProgress: area number, 1-based current position and one id list per position) and
// everything derived from it for the current position: its kind, stage, map and area rows, the rule
// position and the extra stage, and one row list per position. A new run takes the area's stages
// in table order and, for an area of three or more stages, inserts at most one rule position and
// at most one extra stage at inner places (never first, never last); every stage position gets a
// map and, by chance, a special enemy. The run owns the rule state of its rule position.
//
//     AreaRun* run = AreaRunManager::get_Instance()->get_Run();
//     run->Start(3, 1);                 // area 3, position 1: rolls the run, then the position
//     run->MoveTo(3, 2);                // the next position's objects and enemies
//     int32_t floor = run->FloorNumber();
//
// Position kinds (GrowthKindNames::StageCategory): 1 a stage (400000-400999, 610000-610999), 2 a
// rule position (411000-411999, a StageRuleRecord id), 3 an extra stage (430000-434999). Every roll
// takes the game's one generator (RandomUtil) in a fixed order, so a seed and the master data
// decide a run: the rule (chance, then pick) and its inner place, the extra stage (chance, pick)
// and its place, then per position its map and its special enemy (chance, pick), then the rule's
// own rolls, then the current position's objects and enemies.
//
// Start fills the current stage id, map id and id-range name at once (as Refresh does), so the
// first position gets its objects and the run counts as active from its start. Main thread only.
#include <cstdint>

#include "Game/Data/Master/ExternalTables.h"
#include "Game/Player/Stages/StageRuleState.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/String.h"

namespace Game
{
// Saved and server record of an area run; its JSON members are the field names.
class AreaRunProgress final : public System::Object
{
public:
    int32_t areaNo = 0, stageNo = 0;
    cv::List<int32_t>* stageIds = nullptr;
    int32_t value1 = 0, stageValue = 0;
    cv::Str objectSaveText = cv::EmptyString(), enemySaveText = cv::EmptyString();
    cv::List<int32_t>* mapIds = nullptr;
    cv::List<int32_t>* specialEnemyIds = nullptr;
    int32_t startParameter = 0, value2 = 0;

    AreaRunProgress() { Reset(); }
    // 0, empty texts and new empty lists.
    void Reset();
    // The id at the 1-based position of the list; 0 outside it (or for a null list).
    static int32_t At(cv::List<int32_t>* list, int32_t position);
    int32_t StageIdAt(int32_t position) const { return At(stageIds, position); }
    int32_t CurrentStageId() const { return At(stageIds, stageNo); }
    int32_t CurrentMapId() const { return At(mapIds, stageNo); }
    // The kind of the current position's id (0 outside the list).
    int32_t CurrentKind() const;
    CV_CLASS(AreaRunProgress, System::Object,
             CV_SERIALIZED(areaNo, stageNo, stageIds, value1, stageValue, objectSaveText, enemySaveText, mapIds,
                           specialEnemyIds, startParameter, value2));
};

class AreaRun final : public System::Object
{
public:
    // The stage parameter whose value a run's first position starts with.
    static constexpr const char16_t StartParameterName[] = u"stage_gauge_full";

    AreaRunProgress* progress = nullptr;
    StageRuleState* ruleState = nullptr;
    int32_t currentKind = 0, currentStageId = 0, currentMapId = 0;
    int32_t ruleStageId = 0, rulePosition = 0, extraStageId = 0, extraPosition = 0;
    cv::Str rangeName = cv::EmptyString();
    AreaRecord* area = nullptr;
    StageRecord* currentStage = nullptr;
    StageMapRecord* currentMap = nullptr;
    cv::List<int32_t>* positionKinds = nullptr;
    cv::List<StageRecord*>* positionStages = nullptr;
    cv::List<StageMapRecord*>* positionMaps = nullptr;
    cv::List<EnemyRecord*>* positionEnemies = nullptr;
    int32_t runValue = 0;

    AreaRun();
    // The derived fields: ints 0, no rows, the empty range name, new empty position lists.
    void Reset();
    // The progress record emptied, the rule state cleared when asked, then Reset.
    void ResetAll(bool includeRule);

    // A new run of the area at the position; false (the run unchanged) for numbers below 1, an
    // area the table lacks, an area without stages, or a position id, stage or map that is missing.
    // A position beyond the run's end still starts the run, with no current stage.
    bool Start(int32_t areaNo, int32_t stageNo);
    // Adopts a saved record: one with area 0 or position 0 is ignored (true, nothing changed) unless
    // its area is 100; then the objects and enemies are restored.
    bool Load(AreaRunProgress* saved);
    // The derived fields from the progress record: false and Reset for a current kind of 0 or an
    // area the table lacks; false (fields kept) for a current stage or map the tables lack.
    bool Refresh();
    bool CanMoveTo(int32_t areaNo, int32_t stageNo) const;
    bool MoveTo(int32_t areaNo, int32_t stageNo);
    void RebuildPositionLists();
    // The position's stage value and start parameter, then the objects, enemies and roster anew.
    void PublishPosition(int32_t stageNo);
    void ApplyStartParameter();

    static StageMapRecord* PickStageMap(StageRecord* stage);
    static StageMapRecord* PickStageMapAlt(StageRecord* stage) { return PickStageMap(stage); }
    // With the area's extra-stage chance, one weighted pick among its extra pool's rows of
    // positive weight; 0 for none.
    static int32_t PickExtraStageId(AreaRecord* area);

    int32_t AreaNo() const { return progress->areaNo; }
    int32_t StageNo() const { return progress->stageNo; }
    int32_t GetStageNo() const { return progress->stageNo; }
    bool HasPosition() const;
    int32_t MapIdAt(int32_t position) const { return AreaRunProgress::At(progress->mapIds, position); }
    int32_t SpecialEnemyIdAt(int32_t position) const
    {
        return AreaRunProgress::At(progress->specialEnemyIds, position);
    }
    // stageNo + 1 when the run has that position; 0 otherwise and for position 0.
    int32_t NextStageNo() const;
    // The positions up to the current one that count as floors: rule positions, the first two
    // positions' stages and stages not right after a rule position; extra stages never count.
    int32_t FloorNumber() const;
    cv::Str CurrentMapKey() const;
    int32_t FindRuleStageId() const { return FindOfKind(2, false); }
    int32_t FindRulePosition() const { return FindOfKind(2, true); }
    int32_t FindExtraStageId() const { return FindOfKind(3, false); }
    int32_t FindExtraPosition() const { return FindOfKind(3, true); }
    static int32_t CountStagesInArea(StageRecord* stage);
    static int32_t StageSortValue(StageRecord* stage);
    static bool AlwaysTrue() { return true; }
    bool IsRunArea(AreaRecord* candidate) const;
    static bool IsStartParameter(StageParameterRecord* parameter);

    AreaRunProgress* get_Progress() const { return progress; }
    StageRuleState* get_RuleState() const { return ruleState; }
    int32_t get_CurrentKind() const { return currentKind; }
    int32_t get_CurrentStageId() const { return currentStageId; }
    void set_CurrentStageId(int32_t value) { currentStageId = value; }
    int32_t get_CurrentMapId() const { return currentMapId; }
    int32_t get_RuleStageId() const { return ruleStageId; }
    int32_t get_RulePosition() const { return rulePosition; }
    int32_t get_ExtraStageId() const { return extraStageId; }
    int32_t get_ExtraPosition() const { return extraPosition; }
    cv::Str get_RangeName() const { return rangeName; }
    AreaRecord* get_Area() const { return area; }
    StageRecord* get_CurrentStage() const { return currentStage; }
    StageMapRecord* get_CurrentMap() const { return currentMap; }
    int32_t get_RunValue() const { return runValue; }
    void set_RunValue(int32_t value) { runValue = value; }

    CV_CLASS(AreaRun, System::Object,
             CV_NONSERIALIZED(progress, ruleState, currentKind, currentStageId, currentMapId, ruleStageId,
                              rulePosition, extraStageId, extraPosition, rangeName, area, currentStage, currentMap,
                              positionKinds, positionStages, positionMaps, positionEnemies, runValue));

private:
    // The id (or its 1-based position) of the first id of the kind in stageIds; 0 for none.
    int32_t FindOfKind(int32_t kind, bool position) const;
    // The current stage id, map id and range name from the progress record.
    void TakeCurrentIds();
};
}  // namespace Game
