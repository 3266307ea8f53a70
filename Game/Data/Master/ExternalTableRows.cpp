// The rows of the character, stage and enemy tables that exist so far. Every other table
// of these data sets starts empty until its own rows arrive.
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterTexts.h"

namespace Game
{
// The tables whose rows arrive with their own data sets.
#define GAME_DETAIL_NO_ROWS_YET(Table) \
    void Table::Init() {}
GAME_DETAIL_NO_ROWS_YET(StageParameterTable)
GAME_DETAIL_NO_ROWS_YET(StageRuleTable)
GAME_DETAIL_NO_ROWS_YET(StageLevelTable)
GAME_DETAIL_NO_ROWS_YET(StageBonusTable)
GAME_DETAIL_NO_ROWS_YET(StageEventTable)
GAME_DETAIL_NO_ROWS_YET(StageGoalTable)
GAME_DETAIL_NO_ROWS_YET(StageCostTable)
GAME_DETAIL_NO_ROWS_YET(StageRewardPoolTable)
GAME_DETAIL_NO_ROWS_YET(StageTierTable)
GAME_DETAIL_NO_ROWS_YET(StageTextTable)
GAME_DETAIL_NO_ROWS_YET(AreaTable)
#undef GAME_DETAIL_NO_ROWS_YET

}  // namespace Game
