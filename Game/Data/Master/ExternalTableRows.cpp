// The rows of the character, stage, enemy, item and equipment tables that exist so far: the least
// item and material rows that the system tables name by key. Every other table of these data sets
// starts empty until its own rows arrive.
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterTexts.h"

namespace Game
{
namespace
{
using namespace MasterTexts;

struct KeyRow
{
    int32_t id;
    const System::String* key;
};
constexpr KeyRow kItemRows[] = {
    {203001, &kItem203001}, {203002, &kItem203002}, {203003, &kItem203003}, {203004, &kItem203004},
    {203005, &kItem203005}, {203006, &kItem203006}, {203007, &kItem203007}, {203008, &kItem203008},
    {203009, &kItem203009}, {203010, &kItem203010}, {203011, &kItem203011}, {203012, &kItem203012},
    {203013, &kItem203013}, {203014, &kItem203014}, {203015, &kItem203015}, {203016, &kItem203016},
    {203017, &kItem203017}, {203018, &kItem203018}, {203019, &kItem203019}, {203020, &kItem203020},
    {203021, &kItem203021}, {203022, &kItem203022}, {203023, &kItem203023}, {203024, &kItem203024},
    {203025, &kItem203025}, {203026, &kItem203026}, {203027, &kItem203027}, {203028, &kItem203028},
    {203029, &kItem203029}, {203030, &kItem203030}, {203031, &kItem203031}, {203034, &kItem203034},
    {203081, &kItem203081}, {203082, &kItem203082}, {203083, &kItem203083},
};
// The count limit of a stack of one item.
constexpr int32_t kItemCountLimit = 999;
}  // namespace

// Items: the key doubles as the picture name until the item data brings its own.
void ItemTable::Init()
{
    for (const KeyRow& row : kItemRows)
        AddRow(row.id, row.id - 203000, RowText(row.key), RowText(row.key), kItemCountLimit);
}
bool ItemTable::AddRow(int32_t id, int32_t no, cv::Str key, cv::Str iconName, int32_t countLimit)
{
    auto* r = cv::New<ItemRecord>();
    r->id = id, r->no = no, r->key = key, r->iconName = iconName, r->countLimit = countLimit;
    return Add(id, 0, no, r);
}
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
GAME_DETAIL_NO_ROWS_YET(EquipmentTable)
GAME_DETAIL_NO_ROWS_YET(EquipmentCategoryTable)
GAME_DETAIL_NO_ROWS_YET(StageParameterTable)
GAME_DETAIL_NO_ROWS_YET(StageTable)
GAME_DETAIL_NO_ROWS_YET(StageObjectTable)
GAME_DETAIL_NO_ROWS_YET(StageObjectPoolTable)
GAME_DETAIL_NO_ROWS_YET(StageMapTable)
GAME_DETAIL_NO_ROWS_YET(StageMapPoolTable)
GAME_DETAIL_NO_ROWS_YET(EnemyTable)
GAME_DETAIL_NO_ROWS_YET(EnemySpawnPoolTable)
GAME_DETAIL_NO_ROWS_YET(EnemyPickPoolTable)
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
GAME_DETAIL_NO_ROWS_YET(EquipmentSlotTable)
#undef GAME_DETAIL_NO_ROWS_YET

}  // namespace Game
