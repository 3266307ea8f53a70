// The rows of the character, stage and enemy tables that exist so far. Every other table
// of these data sets starts empty until its own rows arrive.
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterTexts.h"

namespace Game
{
bool StageTable::AddRow(int32_t id, int32_t no, cv::Str nameKey, cv::Str objectPoolKey, int32_t objectCountMin,
                        int32_t objectCountMax, cv::Str spawnPoolKey, cv::Str kindKey, int32_t value1,
                        int32_t enemyCountMin, int32_t enemyCountMax, int32_t value2, cv::Str key1, int32_t value3,
                        int32_t value4, cv::Str key2, int32_t value5, cv::Str rewardKind1, cv::Str rewardKey1,
                        int32_t rewardAmount1, cv::Str rewardKind2, cv::Str rewardKey2, int32_t rewardAmount2,
                        cv::Str rewardKind3, cv::Str rewardKey3, int32_t rewardAmount3)
{
    auto* r = cv::New<StageRecord>();
    r->id = id, r->no = no, r->nameKey = nameKey, r->objectPoolKey = objectPoolKey;
    r->objectCountMin = objectCountMin, r->objectCountMax = objectCountMax;
    r->spawnPoolKey = spawnPoolKey, r->kindKey = kindKey, r->value1 = value1;
    r->enemyCountMin = enemyCountMin, r->enemyCountMax = enemyCountMax, r->value2 = value2;
    r->key1 = key1, r->value3 = value3, r->value4 = value4, r->key2 = key2, r->value5 = value5;
    r->rewardKind1 = rewardKind1, r->rewardKey1 = rewardKey1, r->rewardAmount1 = rewardAmount1;
    r->rewardKind2 = rewardKind2, r->rewardKey2 = rewardKey2, r->rewardAmount2 = rewardAmount2;
    r->rewardKind3 = rewardKind3, r->rewardKey3 = rewardKey3, r->rewardAmount3 = rewardAmount3;
    return Add(id, 0, no, r);
}

// The tables whose rows arrive with their own data sets.
#define GAME_DETAIL_NO_ROWS_YET(Table) \
    void Table::Init() {}
GAME_DETAIL_NO_ROWS_YET(StageParameterTable)
GAME_DETAIL_NO_ROWS_YET(StageTable)
GAME_DETAIL_NO_ROWS_YET(StageObjectTable)
GAME_DETAIL_NO_ROWS_YET(StageObjectPoolTable)
GAME_DETAIL_NO_ROWS_YET(StageMapTable)
GAME_DETAIL_NO_ROWS_YET(StageMapPoolTable)
GAME_DETAIL_NO_ROWS_YET(StageRuleTable)
GAME_DETAIL_NO_ROWS_YET(StageLevelTable)
GAME_DETAIL_NO_ROWS_YET(StageBonusTable)
GAME_DETAIL_NO_ROWS_YET(StageEventTable)
GAME_DETAIL_NO_ROWS_YET(StageGoalTable)
GAME_DETAIL_NO_ROWS_YET(StageCostTable)
GAME_DETAIL_NO_ROWS_YET(StageRewardPoolTable)
GAME_DETAIL_NO_ROWS_YET(StageExtraTableB)
GAME_DETAIL_NO_ROWS_YET(StageTierTable)
GAME_DETAIL_NO_ROWS_YET(StageTextTable)
GAME_DETAIL_NO_ROWS_YET(AreaTable)
GAME_DETAIL_NO_ROWS_YET(StageExtraPoolTable)
GAME_DETAIL_NO_ROWS_YET(StageExtraTableA)
#undef GAME_DETAIL_NO_ROWS_YET

}  // namespace Game
