#pragma once
// The system tables of the game data: tuning parameters, guided steps, tiers, group bonuses,
// recipes and prices, ladders and level curves, the group-battle entry catalogue, id ranges,
// feature nodes, the shop, named parameters, capacity tracks, arena bands, grade prices and
// affinities, scenario steps, message presets, reward bundles and sets, and exchange entries.
// Each record lists its fields in their stored order (the order of its JSON members); each table
// adds its compiled-in rows in Init (SystemTableRows*.cpp) through AddRow, whose arguments are
// the record's fields in order.
#include "Game/Data/Master/MasterRecordMacros.h"

namespace Game
{
// Declares the three fields of a reward triple: kind name, id text, amount.
#define GAME_REWARD_TRIPLE(n)                                                                        \
    cv::Str rewardKind##n = cv::EmptyString();                                                       \
    cv::Str rewardId##n = cv::EmptyString();                                                         \
    int32_t rewardAmount##n = 0;

class SystemParameterRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0;
    GAME_TEXT_FIELDS(nameKey)
    int32_t no = 0;
    float value = 0;
    GAME_MASTER_RECORD(SystemParameterRecord, no, id, nameKey, no, value)
};
GAME_JSON_TABLE(SystemParameterTable, SystemParameterRecord, bool AddRow(int32_t id, cv::Str nameKey, int32_t no, float value););

class StepRewardRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(key1, destinationKey)
    int32_t value1 = 0, targetValue = 0;
    GAME_TEXT_FIELDS(rewardKind, rewardId)
    int32_t rewardAmount = 0;
    GAME_MASTER_RECORD(StepRewardRecord, no, id, no, key1, destinationKey, value1, targetValue, rewardKind, rewardId,
                       rewardAmount)
};
GAME_JSON_TABLE(StepRewardTable, StepRewardRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str key1, cv::Str destinationKey, int32_t value1,
                            int32_t targetValue, cv::Str rewardKind, cv::Str rewardId, int32_t rewardAmount););

class DurationTierRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0, tier = 0, durationSeconds = 0;
    GAME_TEXT_FIELDS(itemKey)
    int32_t value3 = 0;
    GAME_MASTER_RECORD(DurationTierRecord, no, id, no, tier, durationSeconds, itemKey, value3)
};
GAME_JSON_TABLE(DurationTierTable, DurationTierRecord,
                bool AddRow(int32_t id, int32_t no, int32_t tier, int32_t durationSeconds, cv::Str itemKey, int32_t value3););

class CostTierRecordA final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0, tier = 0;
    GAME_TEXT_FIELDS(currencyKind)
    int32_t cost = 0;
    GAME_MASTER_RECORD(CostTierRecordA, no, id, no, tier, currencyKind, cost)
};
GAME_JSON_TABLE(CostTierTableA, CostTierRecordA,
                bool AddRow(int32_t id, int32_t no, int32_t tier, cv::Str currencyKind, int32_t cost););

class FlaggedTextRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0, value1 = 0, value2 = 0;
    GAME_TEXT_FIELDS(destinationKey, targetKey, iconSprite)
    GAME_MASTER_RECORD(FlaggedTextRecord, no, id, no, value1, value2, destinationKey, targetKey, iconSprite)
};
GAME_JSON_TABLE(FlaggedTextTable, FlaggedTextRecord,
                bool AddRow(int32_t id, int32_t no, int32_t value1, int32_t value2, cv::Str destinationKey,
                            cv::Str targetKey, cv::Str iconSprite););

class CharacterGroupRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(nameKey, categoryKey, statName, targetKind, targetKey)
    int32_t bonusValue = 0;
    GAME_TEXT_FIELDS(key6)
    int32_t member1 = 0, member2 = 0, member3 = 0, member4 = 0, member5 = 0, member6 = 0, member7 = 0, member8 = 0;
    int32_t member9 = 0, member10 = 0;
    GAME_TEXT_FIELDS(key7)
    int32_t level = 0, value3 = 0;
    GAME_REWARD_TRIPLE()
    GAME_MASTER_RECORD(CharacterGroupRecord, no, id, no, nameKey, categoryKey, statName, targetKind, targetKey,
                       bonusValue, key6, member1, member2, member3, member4, member5, member6, member7, member8,
                       member9, member10, key7, level, value3, rewardKind, rewardId, rewardAmount)
};
GAME_JSON_TABLE(CharacterGroupTable, CharacterGroupRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str nameKey, cv::Str categoryKey, cv::Str statName,
                            cv::Str targetKind, cv::Str targetKey, int32_t bonusValue, cv::Str key6, int32_t member1,
                            int32_t member2, int32_t member3, int32_t member4, int32_t member5, int32_t member6,
                            int32_t member7, int32_t member8, int32_t member9, int32_t member10, cv::Str key7,
                            int32_t level, int32_t value3, cv::Str rewardKind, cv::Str rewardId, int32_t rewardAmount););

class ItemCombineRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(inputKind, inputKey)
    int32_t inputCount = 0, cost = 0;
    GAME_TEXT_FIELDS(outputKind, outputKey)
    int32_t outputCount = 0;
    GAME_MASTER_RECORD(ItemCombineRecord, no, id, no, inputKind, inputKey, inputCount, cost, outputKind, outputKey,
                       outputCount)
};
GAME_JSON_TABLE(ItemCombineTable, ItemCombineRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str inputKind, cv::Str inputKey, int32_t inputCount,
                            int32_t cost, cv::Str outputKind, cv::Str outputKey, int32_t outputCount););

class PriceListRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(kindName, itemKey)
    int32_t count = 0, value2 = 0;
    GAME_MASTER_RECORD(PriceListRecord, no, id, no, kindName, itemKey, count, value2)
};
GAME_JSON_TABLE(PriceListTable, PriceListRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str kindName, cv::Str itemKey, int32_t count, int32_t value2););

class CombineLevelRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0, price = 0;
    GAME_MASTER_RECORD(CombineLevelRecord, no, id, no, price)
};
GAME_JSON_TABLE(CombineLevelTable, CombineLevelRecord, bool AddRow(int32_t id, int32_t no, int32_t price););

class CostTierRecordB final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0, capacityA = 0;
    GAME_TEXT_FIELDS(priceKindA)
    int32_t priceA = 0, capacityB = 0;
    GAME_TEXT_FIELDS(priceKindB)
    int32_t priceB = 0;
    GAME_MASTER_RECORD(CostTierRecordB, no, id, no, capacityA, priceKindA, priceA, capacityB, priceKindB, priceB)
};
GAME_JSON_TABLE(CostTierTableB, CostTierRecordB,
                bool AddRow(int32_t id, int32_t no, int32_t capacityA, cv::Str priceKindA, int32_t priceA,
                            int32_t capacityB, cv::Str priceKindB, int32_t priceB););

#define GAME_DETAIL_LEVEL_CURVE(Record, Table)                                                       \
    class Record final : public System::Object, public IMasterRecord                                 \
    {                                                                                                \
    public:                                                                                          \
        int32_t id = 0, no = 0;                                                                      \
        GAME_TEXT_FIELDS(key1)                                                                       \
        int32_t level = 0, threshold = 0, value3 = 0, bonus = 0;                                     \
        GAME_MASTER_RECORD(Record, no, id, no, key1, level, threshold, value3, bonus)                \
    };                                                                                               \
    GAME_JSON_TABLE(Table, Record,                                                                   \
                    bool AddRow(int32_t id, int32_t no, cv::Str key1, int32_t level, int32_t threshold, \
                                int32_t value3, int32_t bonus);)
GAME_DETAIL_LEVEL_CURVE(LevelCurveRecordA, LevelCurveTableA);
GAME_DETAIL_LEVEL_CURVE(LevelCurveRecordB, LevelCurveTableB);
#undef GAME_DETAIL_LEVEL_CURVE

class EntryCatalogRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(entryKey)
    int32_t grade = 0;
    GAME_TEXT_FIELDS(groupKey)
    int32_t step = 0;
    GAME_TEXT_FIELDS(enemyPoolKey)
    int32_t enemyCount = 0;
    GAME_TEXT_FIELDS(bossPoolKey)
    int32_t hasBoss = 0;
    GAME_TEXT_FIELDS(key5)
    GAME_MASTER_RECORD(EntryCatalogRecord, no, id, no, entryKey, grade, groupKey, step, enemyPoolKey, enemyCount,
                       bossPoolKey, hasBoss, key5)
};
class EntryCatalogTable final : public MasterTable<EntryCatalogRecord>, public IMasterTableJson
{
public:
    void Init() override;
    bool AddRow(int32_t id, int32_t no, cv::Str entryKey, int32_t grade, cv::Str groupKey, int32_t step,
                cv::Str enemyPoolKey, int32_t enemyCount, cv::Str bossPoolKey, int32_t hasBoss, cv::Str key5);
    // The sequence of a group battle of mode 1: the ids of the rows whose entryKey contains the
    // text (ordinal), in row order, at most the first ten of them (fewer when fewer match).
    cv::List<int32_t>* SequenceByEntryText(cv::Str text);
    // The sequence of mode 2: the ids of every row of the grade whose groupKey contains the text.
    cv::List<int32_t>* SequenceByGroup(cv::Str text, int32_t grade);
    static constexpr int32_t kEntryTextSequenceLength = 10;
    GAME_MASTER_TABLE_JSON()
    CV_CLASS(EntryCatalogTable, MasterTable<EntryCatalogRecord>, CV_INTERFACES(IMasterTableJson));
};

class IdRangeRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, maxId = 0;
    GAME_TEXT_FIELDS(name)
    // Id ranges have no number: every row is stored under number 0.
    GAME_MASTER_RECORD(IdRangeRecord, 0, id, maxId, name)
};
GAME_JSON_TABLE(IdRangeTable, IdRangeRecord, bool AddRow(int32_t id, int32_t maxId, cv::Str name););

// A named setting kept as text; no IMasterRecord, so its table has no JSON entry points.
class SettingRecordA final : public System::Object
{
public:
    int32_t id = 0;
    GAME_TEXT_FIELDS(nameKey)
    int32_t no = 0;
    GAME_TEXT_FIELDS(text)
    CV_CLASS(SettingRecordA, System::Object, CV_SERIALIZED(id, nameKey, no, text));
};
GAME_PLAIN_TABLE(SettingTableA, SettingRecordA, bool AddRow(int32_t id, cv::Str nameKey, int32_t no, cv::Str text););

class FeatureUnlockRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0;
    GAME_TEXT_FIELDS(bonusKey)
    int32_t number = 0, requiredLevel = 0;
    GAME_TEXT_FIELDS(statKey, key3, key4)
    int32_t maxLevel = 0, bonusBase = 0, bonusPerLevel = 0;
    GAME_TEXT_FIELDS(costKind, costId)
    int32_t costBase = 0, costPerLevel = 0;
    GAME_TEXT_FIELDS(unlockCostKind, unlockCostId)
    int32_t unlockCost = 0, value8 = 0;
    GAME_TEXT_FIELDS(iconName)
    GAME_MASTER_RECORD(FeatureUnlockRecord, number, id, bonusKey, number, requiredLevel, statKey, key3, key4, maxLevel,
                       bonusBase, bonusPerLevel, costKind, costId, costBase, costPerLevel, unlockCostKind,
                       unlockCostId, unlockCost, value8, iconName)
};
GAME_JSON_TABLE(FeatureUnlockTable, FeatureUnlockRecord,
                bool AddRow(int32_t id, cv::Str bonusKey, int32_t number, int32_t requiredLevel, cv::Str statKey,
                            cv::Str key3, cv::Str key4, int32_t maxLevel, int32_t bonusBase, int32_t bonusPerLevel,
                            cv::Str costKind, cv::Str costId, int32_t costBase, int32_t costPerLevel,
                            cv::Str unlockCostKind, cv::Str unlockCostId, int32_t unlockCost, int32_t value8,
                            cv::Str iconName););

class PurchaseProductRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(productId)
    int32_t value1 = 0;
    GAME_TEXT_FIELDS(category)
    int32_t rewardBundleId = 0, durationDays = 0;
    GAME_TEXT_FIELDS(key3)
    int32_t bonusPercent = 0, sortOrder = 0;
    GAME_TEXT_FIELDS(badge)
    int32_t purchaseLimit = 0, value7 = 0;
    GAME_REWARD_TRIPLE()
    int32_t price = 0;
    GAME_TEXT_FIELDS(storeIdA, storeIdB)
    int32_t value10 = 0;
    GAME_TEXT_FIELDS(key9, key10)
    int32_t notInStore = 0, value12 = 0;
    GAME_MASTER_RECORD(PurchaseProductRecord, no, id, no, productId, value1, category, rewardBundleId, durationDays,
                       key3, bonusPercent, sortOrder, badge, purchaseLimit, value7, rewardKind, rewardId,
                       rewardAmount, price, storeIdA, storeIdB, value10, key9, key10, notInStore, value12)
};
GAME_JSON_TABLE(PurchaseProductTable, PurchaseProductRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str productId, int32_t value1, cv::Str category,
                            int32_t rewardBundleId, int32_t durationDays, cv::Str key3, int32_t bonusPercent,
                            int32_t sortOrder, cv::Str badge, int32_t purchaseLimit, int32_t value7,
                            cv::Str rewardKind, cv::Str rewardId, int32_t rewardAmount, int32_t price,
                            cv::Str storeIdA, cv::Str storeIdB, int32_t value10, cv::Str key9, cv::Str key10,
                            int32_t notInStore, int32_t value12););

class ShopItemRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(itemKey, category)
    int32_t order = 0;
    GAME_TEXT_FIELDS(badge, priceKind, priceId)
    int32_t price = 0, value3 = 0, value4 = 0;
    GAME_REWARD_TRIPLE()
    GAME_TEXT_FIELDS(key8)
    GAME_MASTER_RECORD(ShopItemRecord, no, id, no, itemKey, category, order, badge, priceKind, priceId, price, value3,
                       value4, rewardKind, rewardId, rewardAmount, key8)
};
GAME_JSON_TABLE(ShopItemTable, ShopItemRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str itemKey, cv::Str category, int32_t order, cv::Str badge,
                            cv::Str priceKind, cv::Str priceId, int32_t price, int32_t value3, int32_t value4,
                            cv::Str rewardKind, cv::Str rewardId, int32_t rewardAmount, cv::Str key8););

// The three named integer parameter tables share one layout.
#define GAME_DETAIL_NAMED_PARAMETER(Record, Table)                                                   \
    class Record final : public System::Object, public IMasterRecord                                 \
    {                                                                                                \
    public:                                                                                          \
        int32_t id = 0, no = 0;                                                                      \
        GAME_TEXT_FIELDS(nameKey)                                                                    \
        int32_t value = 0;                                                                           \
        GAME_MASTER_RECORD(Record, no, id, no, nameKey, value)                                       \
    };                                                                                               \
    GAME_JSON_TABLE(Table, Record, bool AddRow(int32_t id, int32_t no, cv::Str nameKey, int32_t value);)
GAME_DETAIL_NAMED_PARAMETER(SystemIntParameterRecord, SystemIntParameterTable);
GAME_DETAIL_NAMED_PARAMETER(EventParameterRecord, EventParameterTable);
GAME_DETAIL_NAMED_PARAMETER(ActivityParameterRecord, ActivityParameterTable);
#undef GAME_DETAIL_NAMED_PARAMETER

// The three capacity expansion tracks share one layout.
#define GAME_DETAIL_LEVEL_COST(Record, Table)                                                        \
    class Record final : public System::Object, public IMasterRecord                                 \
    {                                                                                                \
    public:                                                                                          \
        int32_t id = 0, step = 0, capacity = 0;                                                      \
        GAME_TEXT_FIELDS(priceKind)                                                                  \
        int32_t price = 0;                                                                           \
        GAME_MASTER_RECORD(Record, step, id, step, capacity, priceKind, price)                       \
    };                                                                                               \
    GAME_JSON_TABLE(Table, Record,                                                                   \
                    bool AddRow(int32_t id, int32_t step, int32_t capacity, cv::Str priceKind, int32_t price);)
GAME_DETAIL_LEVEL_COST(LevelCostRecordC, LevelCostTableC);
GAME_DETAIL_LEVEL_COST(LevelCostRecordB, LevelCostTableB);
GAME_DETAIL_LEVEL_COST(LevelCostRecordA, LevelCostTableA);
#undef GAME_DETAIL_LEVEL_COST

class ActivityTierRecordA final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(key1)
    int32_t rangeMin = 0, rangeMax = 0, value3 = 0, value4 = 0, value5 = 0;
    GAME_REWARD_TRIPLE()
    GAME_MASTER_RECORD(ActivityTierRecordA, no, id, no, key1, rangeMin, rangeMax, value3, value4, value5, rewardKind,
                       rewardId, rewardAmount)
};
GAME_JSON_TABLE(ActivityTierTableA, ActivityTierRecordA,
                bool AddRow(int32_t id, int32_t no, cv::Str key1, int32_t rangeMin, int32_t rangeMax, int32_t value3,
                            int32_t value4, int32_t value5, cv::Str rewardKind, cv::Str rewardId, int32_t rewardAmount););

class ActivityTierRecordB final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(key1)
    int32_t rangeMin = 0, rangeMax = 0;
    GAME_REWARD_TRIPLE()
    GAME_MASTER_RECORD(ActivityTierRecordB, no, id, no, key1, rangeMin, rangeMax, rewardKind, rewardId, rewardAmount)
};
GAME_JSON_TABLE(ActivityTierTableB, ActivityTierRecordB,
                bool AddRow(int32_t id, int32_t no, cv::Str key1, int32_t rangeMin, int32_t rangeMax,
                            cv::Str rewardKind, cv::Str rewardId, int32_t rewardAmount););

class ActivityTextRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(key1, key2, key3)
    int32_t value1 = 0, value2 = 0;
    GAME_MASTER_RECORD(ActivityTextRecord, no, id, no, key1, key2, key3, value1, value2)
};
GAME_JSON_TABLE(ActivityTextTable, ActivityTextRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str key1, cv::Str key2, cv::Str key3, int32_t value1,
                            int32_t value2););

class ActivityLevelRecordA final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(key1)
    int32_t level = 0, value2 = 0;
    GAME_TEXT_FIELDS(groupKey, key3, key4, key5)
    int32_t effect = 0;
    GAME_MASTER_RECORD(ActivityLevelRecordA, no, id, no, key1, level, value2, groupKey, key3, key4, key5, effect)
};
GAME_JSON_TABLE(ActivityLevelTableA, ActivityLevelRecordA,
                bool AddRow(int32_t id, int32_t no, cv::Str key1, int32_t level, int32_t value2, cv::Str groupKey,
                            cv::Str key3, cv::Str key4, cv::Str key5, int32_t effect););

class SystemLinkRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(key1, key2, key3)
    int32_t value1 = 0;
    GAME_TEXT_FIELDS(key4, key5)
    int32_t value2 = 0;
    GAME_MASTER_RECORD(SystemLinkRecord, no, id, no, key1, key2, key3, value1, key4, key5, value2)
};
GAME_JSON_TABLE(SystemLinkTable, SystemLinkRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str key1, cv::Str key2, cv::Str key3, int32_t value1,
                            cv::Str key4, cv::Str key5, int32_t value2););

class SystemTierRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(key1)
    int32_t value1 = 0, price = 0;
    GAME_MASTER_RECORD(SystemTierRecord, no, id, no, key1, value1, price)
};
GAME_JSON_TABLE(SystemTierTable, SystemTierRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str key1, int32_t value1, int32_t price););

class TextPairRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(pairKey, grade)
    GAME_MASTER_RECORD(TextPairRecord, no, id, no, pairKey, grade)
};
GAME_JSON_TABLE(TextPairTable, TextPairRecord, bool AddRow(int32_t id, int32_t no, cv::Str pairKey, cv::Str grade););

class ScenarioStepRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, number = 0, episode = 0, stepNo = 0, nextStepNo = 0, waitHundredths = 0;
    GAME_TEXT_FIELDS(sceneKey, command, key3, actor, param1, param2, boxStyle, key8, allowedPopups)
    int32_t fontSize = 0;
    GAME_MASTER_RECORD(ScenarioStepRecord, number, id, number, episode, stepNo, nextStepNo, waitHundredths, sceneKey,
                       command, key3, actor, param1, param2, boxStyle, key8, allowedPopups, fontSize)
};
GAME_JSON_TABLE(ScenarioStepTable, ScenarioStepRecord,
                bool AddRow(int32_t id, int32_t number, int32_t episode, int32_t stepNo, int32_t nextStepNo,
                            int32_t waitHundredths, cv::Str sceneKey, cv::Str command, cv::Str key3, cv::Str actor,
                            cv::Str param1, cv::Str param2, cv::Str boxStyle, cv::Str key8, cv::Str allowedPopups,
                            int32_t fontSize);
                // The kind of a command name (its index among the 17), -1 for a message line.
                static int32_t CommandIndex(cv::Str command);
                static constexpr int32_t kCommandCount = 17;);

// A message preset; no IMasterRecord, so its table has no JSON entry points.
class PresetTextRecord final : public System::Object
{
public:
    int32_t id = 0, number = 0;
    GAME_TEXT_FIELDS(key1, key2, key3)
    int32_t value2 = 0, value3 = 0, value4 = 0;
    GAME_TEXT_FIELDS(key4, key5)
    int32_t value5 = 0;
    CV_CLASS(PresetTextRecord, System::Object,
             CV_SERIALIZED(id, number, key1, key2, key3, value2, value3, value4, key4, key5, value5));
};
GAME_PLAIN_TABLE(PresetTextTable, PresetTextRecord,
                 bool AddRow(int32_t id, int32_t number, cv::Str key1, cv::Str key2, cv::Str key3, int32_t value2,
                             int32_t value3, int32_t value4, cv::Str key4, cv::Str key5, int32_t value5););

class RewardBundleRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, number = 0;
    GAME_TEXT_FIELDS(nameKey)
    GAME_REWARD_TRIPLE(1)
    GAME_REWARD_TRIPLE(2)
    GAME_REWARD_TRIPLE(3)
    GAME_REWARD_TRIPLE(4)
    GAME_REWARD_TRIPLE(5)
    GAME_REWARD_TRIPLE(6)
    GAME_REWARD_TRIPLE(7)
    GAME_REWARD_TRIPLE(8)
    GAME_REWARD_TRIPLE(9)
    GAME_REWARD_TRIPLE(10)
    GAME_MASTER_RECORD(RewardBundleRecord, number, id, number, nameKey, rewardKind1, rewardId1, rewardAmount1,
                       rewardKind2, rewardId2, rewardAmount2, rewardKind3, rewardId3, rewardAmount3, rewardKind4,
                       rewardId4, rewardAmount4, rewardKind5, rewardId5, rewardAmount5, rewardKind6, rewardId6,
                       rewardAmount6, rewardKind7, rewardId7, rewardAmount7, rewardKind8, rewardId8, rewardAmount8,
                       rewardKind9, rewardId9, rewardAmount9, rewardKind10, rewardId10, rewardAmount10)
};
GAME_JSON_TABLE(RewardBundleTable, RewardBundleRecord);

class RewardSetRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, number = 0;
    GAME_TEXT_FIELDS(nameKey)
    int32_t setNo = 0;
    GAME_REWARD_TRIPLE(1)
    GAME_REWARD_TRIPLE(2)
    GAME_REWARD_TRIPLE(3)
    GAME_REWARD_TRIPLE(4)
    GAME_REWARD_TRIPLE(5)
    GAME_MASTER_RECORD(RewardSetRecord, number, id, number, nameKey, setNo, rewardKind1, rewardId1, rewardAmount1,
                       rewardKind2, rewardId2, rewardAmount2, rewardKind3, rewardId3, rewardAmount3, rewardKind4,
                       rewardId4, rewardAmount4, rewardKind5, rewardId5, rewardAmount5)
};
GAME_JSON_TABLE(RewardSetTable, RewardSetRecord);

class EventEntryRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, number = 0;
    GAME_TEXT_FIELDS(entryKey)
    int32_t value1 = 0;
    GAME_REWARD_TRIPLE()
    int32_t price = 0, discountPercent = 0;
    GAME_MASTER_RECORD(EventEntryRecord, number, id, number, entryKey, value1, rewardKind, rewardId, rewardAmount, price,
                       discountPercent)
};
GAME_JSON_TABLE(EventEntryTable, EventEntryRecord,
                bool AddRow(int32_t id, int32_t number, cv::Str entryKey, int32_t value1, cv::Str rewardKind,
                            cv::Str rewardId, int32_t rewardAmount, int32_t price, int32_t discountPercent););

// The events whose progress the server reports: key1 is the event's kind (it selects the level
// bonuses or flags that the event grants), value3 its duration in days (0 or less: no time
// limit) and value6 a flag that keeps the event open after its end. No rows are compiled in;
// the server's master-data patches fill the table (the registry holds it beside its numbered
// tables, under the record's name).
class EventRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(key1)
    int32_t value1 = 0, value2 = 0, value3 = 0, value4 = 0, value5 = 0, value6 = 0;
    GAME_MASTER_RECORD(EventRecord, no, id, no, key1, value1, value2, value3, value4, value5, value6)
};
GAME_JSON_TABLE(EventTable, EventRecord);
#undef GAME_REWARD_TRIPLE
}  // namespace Game
