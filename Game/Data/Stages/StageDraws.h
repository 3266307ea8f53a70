#pragma once
// What a stage is built from, drawn from the master data's pools: its map, its objects, its
// enemies, its extra enemy, and the extra stage of an area's pool. A pool is the rows of a pool
// table whose poolKey equals the key, in row order, gathered in one pass; a row is drawn by the
// weighted pick (PickWeightedIndex: rows of weight 0 never win, a pool without a positive weight
// gives no row). A stage draw makes count independent draws from one gathered pool, the count
// drawn uniformly between the stage's minimum and maximum, both included.
//
//     StageRecord* stage = registry->get_StageTable()->Get(400001);
//     cv::List<EnemyRecord*>* enemies = StageDraws::DrawEnemies(stage);   // 16 to 18 enemies
//
// A drawn row whose target its table lacks (only a patch can make one) ends a stage draw there,
// keeping what was drawn before, with one line to the log; a single draw then gives nothing. All
// randomness comes from RandomUtil, in the order the draws are listed here. Main thread only.
#include "Game/Data/Master/MasterDataRegistry.h"

namespace Game
{
class StageDraws final : public System::Object
{
public:
    // A count between min and max, both included; 0 when max is below 1 or below min (no draw).
    static int32_t DrawCount(int32_t min, int32_t max);
    // One map from the stage's map pool; null for no stage, an empty or weightless pool, or a map
    // id the map table lacks.
    static StageMapRecord* DrawMap(StageRecord* stage);
    // The maps DrawMap can give the stage: its map pool's rows of positive weight that name a map
    // of the map table, in row order, each map once. Empty for no stage.
    static cv::List<StageMapRecord*>* MapChoices(StageRecord* stage);
    // The stage's objects in draw order: a count between objectCountMin and objectCountMax, then
    // that many draws from its object pool. Empty for no stage, a count below 1 or an empty pool.
    static cv::List<StageObjectRecord*>* DrawObjects(StageRecord* stage);
    // The stage's enemies in draw order, from its spawn pool with enemyCountMin and enemyCountMax.
    static cv::List<EnemyRecord*>* DrawEnemies(StageRecord* stage);
    // The stage's extra enemy: with the chance pickChance percent (0 or below never, 100 or above
    // always), one draw from its pick pool; null otherwise and when the draw gives none.
    static EnemyRecord* DrawPickEnemy(StageRecord* stage);
    // The id of an extra stage drawn from the extra-stage pool of the key; 0 when the pool gives
    // none or the drawn id is not a stage of StageExtraTableA.
    static int32_t DrawExtraStage(cv::Str poolKey);
    // The stage's theme (1 to 6: the field's colour tables and its map group, Field/Maps/<theme>/):
    // the number ending the group key of the stage's area ("area_group_3": 3); 1 for no stage, an
    // area the area table lacks (the extra stages' 0) or a number outside 1 to 6. Draws nothing.
    static constexpr int32_t kFirstTheme = 1, kLastTheme = 6;
    static int32_t Theme(StageRecord* stage);

    CV_CLASS(StageDraws, System::Object);
};
}  // namespace Game
