#pragma once
// The master tables of the character, stage, area, enemy, item and equipment data that the
// registry holds, each under its final class name with its record's fields. Their rows are
// compiled in from the row sources of Game/Data/<area>/Rows (each table's Init and AddRow are
// generated from its source). The stage table receives the extra stage rows at the registry's
// start (MasterDataRegistry).
#include "Game/Data/Items/PoolDraws.h"
#include "Game/Data/Master/MasterRecordMacros.h"

namespace Game
{
// A weighted pool row: one pool is the rows that share a poolKey, drawn by weight.
#define GAME_DETAIL_POOL_RECORD(Name, member)                                                        \
    class Name final : public System::Object, public IMasterRecord                                   \
    {                                                                                                \
    public:                                                                                          \
        int32_t id = 0, no = 0;                                                                      \
        GAME_TEXT_FIELDS(poolKey)                                                                    \
        int32_t weight = 0, member = 0;                                                              \
        GAME_MASTER_RECORD(Name, no, id, no, poolKey, weight, member)                                \
    }
// --- characters and skills ----------------------------------------------------------------------

class CharacterRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    // The character's key: the link under which profiles, presets and worn skins name it.
    GAME_TEXT_FIELDS(nameKey)
    int32_t kind = 0, classId = 0, category = 0, initialLevel = 0, baseValueA = 0, baseValueB = 0, baseValueC = 0;
    int32_t rarityId = 0, skillIdA = 0, skillIdB = 0, skillIdC = 0, variant = 0;
    GAME_TEXT_FIELDS(assetKey)
    int32_t price = 0;
    // The character's value set key and growth board key (empty: no board).
    GAME_TEXT_FIELDS(valueSetKey, groupKey)
    int32_t flag2 = 0;
    GAME_MASTER_RECORD(CharacterRecord, no, id, no, nameKey, kind, classId, category, initialLevel, baseValueA,
                       baseValueB, baseValueC, rarityId, skillIdA, skillIdB, skillIdC, variant, assetKey, price,
                       valueSetKey, groupKey, flag2)
};
class CharacterClassRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0, requiredLevel = 0;
    // The equipment category keys allowed in slots 0 to 3.
    GAME_TEXT_FIELDS(equipmentKey1, equipmentKey2, equipmentKey3, equipmentKey4)
    int32_t baseStatA = 0, baseStatB = 0, skillId = 0, one = 0, baseStatC = 0;
    // 1: left out of the class-change list.
    int32_t flag = 0;
    GAME_TEXT_FIELDS(familyKey)
    GAME_MASTER_RECORD(CharacterClassRecord, no, id, no, requiredLevel, equipmentKey1, equipmentKey2, equipmentKey3,
                       equipmentKey4, baseStatA, baseStatB, skillId, one, baseStatC, flag, familyKey)
};
class CharacterParameterRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0;
    GAME_TEXT_FIELDS(nameKey)
    int32_t no = 0;
    float value = 0;
    GAME_MASTER_RECORD(CharacterParameterRecord, no, id, nameKey, no, value)
};
class ValueSetRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    // The set's key: the valueSetKey of the characters the set belongs to.
    GAME_TEXT_FIELDS(setKey)
    int32_t value1 = 0, value2 = 0, value3 = 0, value4 = 0, value5 = 0, value6 = 0;
    GAME_MASTER_RECORD(ValueSetRecord, no, id, no, setKey, value1, value2, value3, value4, value5, value6)
};
class LevelExpRecord final : public System::Object, public IMasterRecord
{
public:
    // The cumulative experience of the level: expA for ordinary units, expB for units whose fourth
    // data property is positive. The number is the level.
    int32_t id = 0, level = 0, expA = 0, expB = 0;
    GAME_MASTER_RECORD(LevelExpRecord, level, id, level, expA, expB)
};
class CharacterRarityRecord final : public System::Object, public IMasterRecord
{
public:
    // Attributes gained per level above 1, and the growth bonus step per level (16-bit signed).
    int32_t id = 0, no = 0, growthA = 0, growthB = 0, growthC = 0;
    int16_t bonusStep = 0;
    GAME_MASTER_RECORD(CharacterRarityRecord, no, id, no, growthA, growthB, growthC, bonusStep)
};
class LevelBandRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(key1)
    // The range of a drawn level cap, the character skill slots open and the flat attribute bonus.
    int32_t capMin = 0, capMax = 0, skillSlots = 0, attributeBonus = 0;
    GAME_MASTER_RECORD(LevelBandRecord, no, id, no, key1, capMin, capMax, skillSlots, attributeBonus)
};
class CharacterLinkRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    // A row of the weighted character pool named poolKey; rows of weight 0 or less take no part.
    GAME_TEXT_FIELDS(poolKey)
    int32_t weight = 0, characterId = 0;
    GAME_MASTER_RECORD(CharacterLinkRecord, no, id, no, poolKey, weight, characterId)
};
// A growth-board node: the stat it raises by valuePerLevel per level up to maxLevel, and the cost
// of each level in the node's own material.
class SceneObjectRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(key1, statKey, key3, key4, key5)
    int32_t maxLevel = 0, baseValue = 0, valuePerLevel = 0;
    GAME_TEXT_FIELDS(materialKind, materialKey)
    int32_t costBase = 0, costPerLevel = 0;
    GAME_TEXT_FIELDS(iconKey)
    int32_t special = 0;
    GAME_MASTER_RECORD(SceneObjectRecord, no, id, no, key1, statKey, key3, key4, key5, maxLevel, baseValue,
                       valuePerLevel, materialKind, materialKey, costBase, costPerLevel, iconKey, special)
};
// A cell of a growth board: the board's key, its page, pyramid row and slot, and its node (0: empty).
class ObjectPlacementRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(groupKey)
    int32_t page = 0, row = 0, slot = 0, objectId = 0;
    GAME_MASTER_RECORD(ObjectPlacementRecord, no, id, no, groupKey, page, row, slot, objectId)
};
// The price of promoting a unit of the class family out of the band.
class CharacterRankRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(nameKey)
    int32_t band = 0;
    GAME_TEXT_FIELDS(familyKey)
    int32_t price = 0;
    GAME_TEXT_FIELDS(materialKind, materialKey)
    int32_t materialCount = 0;
    GAME_MASTER_RECORD(CharacterRankRecord, no, id, no, nameKey, band, familyKey, price, materialKind, materialKey,
                       materialCount)
};
class UpgradeCostRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(key1)
    // The band whose cap steps the row prices, the first currency it costs and the material taken.
    int32_t grade = 0, price = 0;
    GAME_TEXT_FIELDS(materialKind, materialKey)
    int32_t materialCount = 0;
    GAME_MASTER_RECORD(UpgradeCostRecord, no, id, no, key1, grade, price, materialKind, materialKey, materialCount)
};
class CharacterSettingRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    // The material a unit of the band yields.
    GAME_TEXT_FIELDS(nameKey)
    int32_t band = 0;
    GAME_TEXT_FIELDS(materialKind, materialKey)
    int32_t materialCount = 0;
    GAME_MASTER_RECORD(CharacterSettingRecord, no, id, no, nameKey, band, materialKind, materialKey, materialCount)
};
// A regular character's five bond rewards: the bonus definition (CharacterTextTable bonusKey) and
// amount granted when the bond reaches each level.
class CharacterProfileRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0, characterId = 0;
    GAME_TEXT_FIELDS(nameKey)
    int32_t classId = 0;
    GAME_TEXT_FIELDS(rewardKey1)
    int32_t rewardAmount1 = 0;
    GAME_TEXT_FIELDS(rewardKey2)
    int32_t rewardAmount2 = 0;
    GAME_TEXT_FIELDS(rewardKey3)
    int32_t rewardAmount3 = 0;
    GAME_TEXT_FIELDS(rewardKey4)
    int32_t rewardAmount4 = 0;
    GAME_TEXT_FIELDS(rewardKey5)
    int32_t rewardAmount5 = 0;
    GAME_MASTER_RECORD(CharacterProfileRecord, no, id, no, characterId, nameKey, classId, rewardKey1, rewardAmount1,
                       rewardKey2, rewardAmount2, rewardKey3, rewardAmount3, rewardKey4, rewardAmount4, rewardKey5,
                       rewardAmount5)
};
// The bond points a promotion into the band (the number) grants.
class ThresholdRecordA final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(key1)
    int32_t points = 0;
    GAME_MASTER_RECORD(ThresholdRecordA, no, id, no, key1, points)
};
// A bond level and the point total that reaches it; the last total caps the points.
class ThresholdRecordB final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0, level = 0;
    GAME_TEXT_FIELDS(key1)
    int32_t points = 0;
    GAME_MASTER_RECORD(ThresholdRecordB, no, id, no, level, key1, points)
};
// A count stage and the bonus it adds to the character's own bonus record.
class CharacterStageRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(key1)
    int32_t countMin = 0, countMax = 0;
    GAME_TEXT_FIELDS(bonusKind)
    int32_t bonusAmount = 0;
    GAME_MASTER_RECORD(CharacterStageRecord, no, id, no, key1, countMin, countMax, bonusKind, bonusAmount)
};
// A bond bonus definition: the bonus kind it raises in the bonus record of its scope (and family).
class CharacterTextRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(bonusKey, bonusKind, scope, familyKey)
    GAME_MASTER_RECORD(CharacterTextRecord, no, id, no, bonusKey, bonusKind, scope, familyKey)
};
// A skill: its icon, behaviour key and kind, whom it targets over which area, an active skill's
// cost and recharge, and two level-dependent amounts, each a constant part plus a base stat's
// value times a rate. The number is 16-bit signed.
class SkillRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0;
    int16_t no = 0;
    GAME_TEXT_FIELDS(assetName, logicKey, kindKey)
    int32_t activeFlag = 0;
    GAME_TEXT_FIELDS(targetRule)
    int32_t areaCode = 0, recharge = 0, costBase = 0, costGrowth = 0;
    float mainBase = 0, mainGrowth = 0;
    GAME_TEXT_FIELDS(mainStat)
    float mainRate = 0, mainRateGrowth = 0, subBase = 0, subGrowth = 0;
    GAME_TEXT_FIELDS(subStat)
    float subRate = 0, subRateGrowth = 0;
    int32_t grade = 0;
    GAME_TEXT_FIELDS(effectKey, triggerKind)
    GAME_MASTER_RECORD(SkillRecord, no, id, no, assetName, logicKey, kindKey, activeFlag, targetRule, areaCode, recharge,
                       costBase, costGrowth, mainBase, mainGrowth, mainStat, mainRate, mainRateGrowth, subBase,
                       subGrowth, subStat, subRate, subRateGrowth, grade, effectKey, triggerKind)
};
class SkillLinkRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    // A skill id or a skill-pool entry id by the link kind, and up to two bonus and target pairs.
    GAME_TEXT_FIELDS(linkKind)
    int32_t linkedId = 0;
    GAME_TEXT_FIELDS(bonusName, targetKind, spare, bonusName2, targetKind2, spare2)
    GAME_MASTER_RECORD(SkillLinkRecord, no, id, no, linkKind, linkedId, bonusName, targetKind, spare, bonusName2,
                       targetKind2, spare2)
};
class SkillLevelCostRecord final : public System::Object, public IMasterRecord
{
public:
    // Raising a skill from the level: the level-up counter it needs, the first currency it costs
    // and the rate the level-up panel shows.
    int32_t id = 0, no = 0, level = 0, requiredLevelUps = 0, currencyCost = 0, shownRate = 0;
    GAME_MASTER_RECORD(SkillLevelCostRecord, no, id, no, level, requiredLevelUps, currencyCost, shownRate)
};
// A skill level with its amount of the second reward kind. No registry property holds the table.
class SkillLevelRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0, level = 0;
    GAME_TEXT_FIELDS(currencyKey, note)
    int32_t amount = 0;
    GAME_MASTER_RECORD(SkillLevelRecord, no, id, no, level, currencyKey, note, amount)
};
class PresetValueRecord final : public System::Object
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(valueKey)
    int32_t value = 0;
    CV_CLASS(PresetValueRecord, System::Object, CV_SERIALIZED(id, no, valueKey, value));
};
class BattleThresholdRecord final : public System::Object
{
public:
    // A condition band and the share of the three attributes a unit in it loses.
    int32_t id = 0, no = 0, conditionMin = 0, conditionMax = 0, penaltyPercent = 0;
    CV_CLASS(BattleThresholdRecord, System::Object, CV_SERIALIZED(id, no, conditionMin, conditionMax, penaltyPercent));
};
class LevelFormulaRecord final : public System::Object, public IMasterRecord
{
public:
    // The feed value of a unit of the level, one column per level band 1 to 5.
    int32_t id = 0, no = 0, level = 0, value1 = 0, value2 = 0, value3 = 0, value4 = 0, value5 = 0;
    GAME_MASTER_RECORD(LevelFormulaRecord, no, id, no, level, value1, value2, value3, value4, value5)
};
class CharacterPresetRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    // A skin: its key, the skill text value and asset it gives the character named by characterKey,
    // its bonus, and the category and variant it replaces.
    GAME_TEXT_FIELDS(skinKey, key2)
    int32_t skillValue = 0;
    GAME_TEXT_FIELDS(assetKey, characterKey)
    int32_t value2 = 0;
    GAME_TEXT_FIELDS(bonusKind, scope, familyKey)
    int32_t bonusAmount = 0, category = 0, variant = 0;
    GAME_MASTER_RECORD(CharacterPresetRecord, no, id, no, skinKey, key2, skillValue, assetKey, characterKey, value2,
                       bonusKind, scope, familyKey, bonusAmount, category, variant)
};

// --- items and materials ------------------------------------------------------------------------

class ItemRecord final : public System::Object, public IMasterRecord
{
public:
    // An item: the key rewards name it by, its two amounts (valueB 0: it cannot be offered in a
    // selection), its flags and label number, its category, the key its category reads, the number
    // its description shows, its icon and its use kind.
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(nameKey)
    int32_t value = 0, valueB = 0, flag = 0, one = 0, labelNo = 0;
    GAME_TEXT_FIELDS(categoryKey, key2)
    int32_t amount = 0;
    GAME_TEXT_FIELDS(displayKey, key3)
    GAME_MASTER_RECORD(ItemRecord, no, id, no, nameKey, value, valueB, flag, one, labelNo, categoryKey, key2, amount,
                       displayKey, key3)
};
class MaterialRecord final : public System::Object, public IMasterRecord
{
public:
    // A material held in stock: its key, two amounts, the cap of the held count, its category, the
    // value its description shows and its icon.
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(nameKey)
    int32_t value = 0, count = 0, flag = 0, maxStack = 0, flag2 = 0;
    GAME_TEXT_FIELDS(categoryKey, key2)
    int32_t seconds = 0;
    GAME_TEXT_FIELDS(displayKey, key3)
    GAME_MASTER_RECORD(MaterialRecord, no, id, no, nameKey, value, count, flag, maxStack, flag2, categoryKey, key2,
                       seconds, displayKey, key3)
};
class SkillPoolRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(poolKey)
    int32_t skillId = 0, skillLevel = 0, weight = 0;
    GAME_MASTER_RECORD(SkillPoolRecord, no, id, no, poolKey, skillId, skillLevel, weight)
};
GAME_DETAIL_POOL_RECORD(ItemPoolRecord, itemId);
GAME_DETAIL_POOL_RECORD(EquipmentDropPoolRecord, equipmentId);
GAME_DETAIL_POOL_RECORD(MaterialPoolRecord, materialId);
class MaterialExchangeRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    // The group's key, the row's share out of 10000, its amount and the group's material id.
    GAME_TEXT_FIELDS(key1)
    int32_t value1 = 0, value2 = 0, value3 = 0;
    GAME_MASTER_RECORD(MaterialExchangeRecord, no, id, no, key1, value1, value2, value3)
};
class RarityRateRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    // The set's name, then the weights of rarities 1-5 (out of 10000 in the compiled-in rows).
    GAME_TEXT_FIELDS(key)
    int32_t weight1 = 0, weight2 = 0, weight3 = 0, weight4 = 0, weight5 = 0;
    GAME_MASTER_RECORD(RarityRateRecord, no, id, no, key, weight1, weight2, weight3, weight4, weight5)
};
class ItemParameterRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(nameKey)
    int32_t value = 0;
    GAME_MASTER_RECORD(ItemParameterRecord, no, id, no, nameKey, value)
};
class GrowthProfileRecord final : public System::Object, public IMasterRecord
{
public:
    // The profile's equipment level and key, the marks of stats A to E (above 0: the stat takes the
    // growth bonus) and the bonus at growth levels 2 to 10, then 11 in rate1.
    int32_t id = 0, no = 0, value1 = 0;
    GAME_TEXT_FIELDS(key1)
    int32_t value2 = 0, value3 = 0, value4 = 0, value5 = 0, value6 = 0, value7 = 0, value8 = 0;
    int32_t value9 = 0, value10 = 0, value11 = 0, value12 = 0, value13 = 0, value14 = 0, value15 = 0;
    float rate1 = 0;
    GAME_MASTER_RECORD(GrowthProfileRecord, no, id, no, value1, key1, value2, value3, value4, value5, value6, value7,
                       value8, value9, value10, value11, value12, value13, value14, value15, rate1)
};
class EquipmentLevelCostRecord final : public System::Object, public IMasterRecord
{
public:
    // The price, at one equipment level, of the equipment detail screen's operation on a piece:
    // units of its one material by the piece's rarity (1-5) and the first currency's amount
    // (0 or less: the operation is not offered at the level).
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(key)
    int32_t equipmentLevel = 0, materialCountRarity1 = 0, materialCountRarity2 = 0, materialCountRarity3 = 0;
    int32_t materialCountRarity4 = 0, materialCountRarity5 = 0, currencyCost = 0;
    GAME_MASTER_RECORD(EquipmentLevelCostRecord, no, id, no, key, equipmentLevel, materialCountRarity1,
                       materialCountRarity2, materialCountRarity3, materialCountRarity4, materialCountRarity5,
                       currencyCost)
};

// --- equipment ----------------------------------------------------------------------------------

// A kind of equipment piece: its name key, its category (the categoryKey of a category row, which
// gives its slot), rarity 1-5, flag (1: a special piece, worn by condition instead of level), the
// level it needs, the inclusive bounds its five stats are rolled in, the amount giving it up
// yields, the skill-pool keys of its three options (the blank key: no option), its icon sprite and
// the key1 of the growth profile its stat totals add.
class EquipmentRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(nameKey, categoryKey)
    int32_t rarity = 0, flag = 0, level = 0;
    int32_t statAMin = 0, statAMax = 0, statBMin = 0, statBMax = 0, statCMin = 0, statCMax = 0;
    int32_t statDMin = 0, statDMax = 0, statEMin = 0, statEMax = 0;
    int32_t value = 0;
    GAME_TEXT_FIELDS(key1, key2, key3, key4, key5)

    EquipmentRecord() = default;
    // Stores every field as given (null texts stay null).
    EquipmentRecord(int32_t id, int32_t no, cv::Str nameKey, cv::Str categoryKey, int32_t rarity, int32_t flag,
                    int32_t level, int32_t statAMin, int32_t statAMax, int32_t statBMin, int32_t statBMax,
                    int32_t statCMin, int32_t statCMax, int32_t statDMin, int32_t statDMax, int32_t statEMin,
                    int32_t statEMax, int32_t value, cv::Str key1, cv::Str key2, cv::Str key3, cv::Str key4,
                    cv::Str key5);

    GAME_MASTER_RECORD(EquipmentRecord, no, id, no, nameKey, categoryKey, rarity, flag, level, statAMin, statAMax,
                       statBMin, statBMax, statCMin, statCMax, statDMin, statDMax, statEMin, statEMax, value, key1,
                       key2, key3, key4, key5)
};
// An equipment category: its key, the number of its area pattern (0: none) and the key of its
// group, which is the equipment slot its pieces go into (EquipmentSet::SlotOf).
class EquipmentCategoryRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(categoryKey)
    int32_t value = 0;
    GAME_TEXT_FIELDS(key)

    EquipmentCategoryRecord() = default;
    // Stores every field as given (null texts stay null).
    EquipmentCategoryRecord(int32_t id, int32_t no, cv::Str categoryKey, int32_t value, cv::Str key)
        : id(id), no(no), categoryKey(categoryKey), value(value), key(key)
    {
    }

    GAME_MASTER_RECORD(EquipmentCategoryRecord, no, id, no, categoryKey, value, key)
};

// --- enemies ------------------------------------------------------------------------------------

// An enemy: its level, the area patterns of its reach, alert and call, its combat values, three
// skill entries (one is in use only when both its id and level are non-zero), the points of its
// reward, four rewards (a chance in thousandths in front of a kind name, an item key and an amount)
// and the key of its model resource.
class EnemyRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, number = 0, bossFlag = 0, reachPattern = 0, alertPattern = 0, callPattern = 0, level = 0;
    int32_t maxHitPoints = 0, maxGauge = 0, baseValueA = 0, baseValueB = 0, baseValueC = 0;
    int32_t attack = 0, defence = 0, accuracy = 0, evasion = 0, criticalRate = 0, resistance = 0;
    int32_t criticalDamage = 0, behaviourType = 0;
    int32_t skillId1 = 0, skillLevel1 = 0, skillId2 = 0, skillLevel2 = 0, skillId3 = 0, skillLevel3 = 0;
    int32_t rewardPoints = 0, rewardChance1 = 0;
    GAME_TEXT_FIELDS(rewardKind1, rewardKey1)
    int32_t rewardAmount1 = 0, rewardChance2 = 0;
    GAME_TEXT_FIELDS(rewardKind2, rewardKey2)
    int32_t rewardAmount2 = 0, rewardChance3 = 0;
    GAME_TEXT_FIELDS(rewardKind3, rewardKey3)
    int32_t rewardAmount3 = 0, rewardChance4 = 0;
    GAME_TEXT_FIELDS(rewardKind4, rewardKey4)
    int32_t rewardAmount4 = 0;
    GAME_TEXT_FIELDS(modelKey)

    // The number of skill entries in use (0-3).
    int32_t UsableSkillCount() const
    {
        return (skillId1 != 0 && skillLevel1 != 0) + (skillId2 != 0 && skillLevel2 != 0) +
               (skillId3 != 0 && skillLevel3 != 0);
    }

    GAME_MASTER_RECORD(EnemyRecord, number, id, number, bossFlag, reachPattern, alertPattern, callPattern, level,
                       maxHitPoints, maxGauge, baseValueA, baseValueB, baseValueC, attack, defence, accuracy, evasion,
                       criticalRate, resistance, criticalDamage, behaviourType, skillId1, skillLevel1, skillId2,
                       skillLevel2, skillId3, skillLevel3, rewardPoints, rewardChance1, rewardKind1, rewardKey1,
                       rewardAmount1, rewardChance2, rewardKind2, rewardKey2, rewardAmount2, rewardChance3,
                       rewardKind3, rewardKey3, rewardAmount3, rewardChance4, rewardKind4, rewardKey4, rewardAmount4,
                       modelKey)
};

// --- stages and maps ----------------------------------------------------------------------------

// A named constant of the field and play rules; the number is the third field.
class StageParameterRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0;
    GAME_TEXT_FIELDS(nameKey)
    int32_t number = 0, value = 0;
    GAME_MASTER_RECORD(StageParameterRecord, number, id, nameKey, number, value)
};
// The stage row (Game/Data/Stages/Rows): the pools its map, objects, enemies and extra enemy are
// drawn from with the count ranges (both ends included) and the extra enemy's percent chance, the
// rule and cost groups, the area and position, the scene pieces, and three reward triples. The
// extra stage tables share its first 17 fields (GAME_STAGE_FIELDS).
#define GAME_STAGE_FIELDS                                                                            \
    int32_t id = 0, no = 0;                                                                          \
    GAME_TEXT_FIELDS(mapPoolKey, objectPoolKey)                                                      \
    int32_t objectCountMin = 0, objectCountMax = 0;                                                  \
    GAME_TEXT_FIELDS(spawnPoolKey, pickPoolKey)                                                      \
    int32_t pickChance = 0, enemyCountMin = 0, enemyCountMax = 0, stageChance = 0;                   \
    GAME_TEXT_FIELDS(ruleKey)                                                                        \
    int32_t areaNumber = 0, positionInArea = 0;                                                      \
    GAME_TEXT_FIELDS(costGroupKey)                                                                   \
    int32_t scenePieceCount = 0;
#define GAME_STAGE_FIELD_NAMES                                                                       \
    id, no, mapPoolKey, objectPoolKey, objectCountMin, objectCountMax, spawnPoolKey, pickPoolKey, pickChance, \
        enemyCountMin, enemyCountMax, stageChance, ruleKey, areaNumber, positionInArea, costGroupKey,          \
        scenePieceCount
class StageRecord final : public System::Object, public IMasterRecord
{
public:
    GAME_STAGE_FIELDS
    GAME_TEXT_FIELDS(rewardKind1, rewardKey1)
    int32_t rewardAmount1 = 0;
    GAME_TEXT_FIELDS(rewardKind2, rewardKey2)
    int32_t rewardAmount2 = 0;
    GAME_TEXT_FIELDS(rewardKind3, rewardKey3)
    int32_t rewardAmount3 = 0;
    GAME_MASTER_RECORD(StageRecord, no, GAME_STAGE_FIELD_NAMES, rewardKind1, rewardKey1, rewardAmount1, rewardKind2,
                       rewardKey2, rewardAmount2, rewardKind3, rewardKey3, rewardAmount3)
};
// The extra stage rows: the stage layout with the three reward amounts as decimal texts.
#define GAME_DETAIL_EXTRA_STAGE_RECORD(Name)                                                         \
    class Name final : public System::Object, public IMasterRecord                                   \
    {                                                                                                \
    public:                                                                                          \
        GAME_STAGE_FIELDS                                                                            \
        GAME_TEXT_FIELDS(rewardKind1, rewardKey1, rewardAmountText1, rewardKind2, rewardKey2,        \
                         rewardAmountText2, rewardKind3, rewardKey3, rewardAmountText3)              \
        GAME_MASTER_RECORD(Name, no, GAME_STAGE_FIELD_NAMES, rewardKind1, rewardKey1, rewardAmountText1, \
                           rewardKind2, rewardKey2, rewardAmountText2, rewardKind3, rewardKey3,       \
                           rewardAmountText3)                                                         \
    }
GAME_DETAIL_EXTRA_STAGE_RECORD(StageRecordA);
GAME_DETAIL_EXTRA_STAGE_RECORD(StageRecordB);
#undef GAME_DETAIL_EXTRA_STAGE_RECORD
#undef GAME_STAGE_FIELD_NAMES
#undef GAME_STAGE_FIELDS

// A stage object: its type (key1), special flag (flag1, set on one scenario object), rich flag
// (flag2: the rich variant of a pair), prefab name (key2) and the reward triple its pick-up brings:
// kind key (key3), key of the rewarded thing (key4) and amount (value1).
class StageObjectRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(key1)
    int32_t flag1 = 0, flag2 = 0;
    GAME_TEXT_FIELDS(key2, key3, key4)
    int32_t value1 = 0;
    GAME_MASTER_RECORD(StageObjectRecord, no, id, no, key1, flag1, flag2, key2, key3, key4, value1)
};
GAME_DETAIL_POOL_RECORD(StageObjectPoolRecord, objectId);
GAME_DETAIL_POOL_RECORD(StageMapPoolRecord, mapId);
GAME_DETAIL_POOL_RECORD(EnemySpawnPoolRecord, enemyId);
GAME_DETAIL_POOL_RECORD(EnemyPickPoolRecord, enemyId);
GAME_DETAIL_POOL_RECORD(StageExtraPoolRecord, stageId);

// A map: the key the scene builder finds it by, and the distance at which the scene's fog is full.
class StageMapRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(mapKey)
    int32_t fogEndDistance = 0;
    GAME_MASTER_RECORD(StageMapRecord, no, id, no, mapKey, fogEndDistance)
};
// A rule of a rule stop: its group's key (the number is the third field), its weight among the
// group's candidates, its kind (MasterTexts::kRuleKinds), the offer group it opens, and the event
// and goal groups it draws from with their percent chances.
class StageRuleRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0;
    GAME_TEXT_FIELDS(ruleKey)
    int32_t number = 0, weight = 0;
    GAME_TEXT_FIELDS(kindKey)
    int32_t offerGroup = 0;
    GAME_TEXT_FIELDS(eventKey)
    int32_t eventChance = 0;
    GAME_TEXT_FIELDS(goalKey)
    int32_t goalChance = 0;
    GAME_MASTER_RECORD(StageRuleRecord, number, id, ruleKey, number, weight, kindKey, offerGroup, eventKey, eventChance,
                       goalKey, goalChance)
};
// A goods offer of a rule stop: its group, goods key and percent chance, and the ranges (both ends
// included) of its heal and restore percents and of its price.
class StageLevelRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, number = 0, offerGroup = 0;
    GAME_TEXT_FIELDS(goodsKey)
    int32_t chance = 0, healPercentMin = 0, healPercentMax = 0, restorePercentMin = 0, restorePercentMax = 0,
            priceMin = 0, priceMax = 0;
    GAME_MASTER_RECORD(StageLevelRecord, number, id, number, offerGroup, goodsKey, chance, healPercentMin,
                       healPercentMax, restorePercentMin, restorePercentMax, priceMin, priceMax)
};
// An equipment offer of a rule stop: its group and percent chance, the equipment drop pool and
// amount of its reward triple (kind MasterTexts::kKindEquipmentPool), and its price.
class StageBonusRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, number = 0, offerGroup = 0, chance = 0;
    GAME_TEXT_FIELDS(dropPoolKey)
    int32_t amount = 0, price = 0;
    GAME_MASTER_RECORD(StageBonusRecord, number, id, number, offerGroup, chance, dropPoolKey, amount, price)
};
// A visitor event of a rule stop: its group key (key1), weight (value1), kind key (key2), the
// visitors' discount range in percent (value2 to value3, both included), the character link pool
// they come from (key3) and the number of visitor draws (value4). The fields keep these names
// because the profile's event checks read value3 and value4 under them.
class StageEventRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, no = 0;
    GAME_TEXT_FIELDS(key1)
    int32_t value1 = 0;
    GAME_TEXT_FIELDS(key2)
    int32_t value2 = 0, value3 = 0;
    GAME_TEXT_FIELDS(key3)
    int32_t value4 = 0;
    GAME_MASTER_RECORD(StageEventRecord, no, id, no, key1, value1, key2, value2, value3, key3, value4)
};
// A goal of a rule stop: its group key and weight, its kind (MasterTexts::kGoalKinds), the
// payment a payment goal asks for, the two offers of an offer goal (reward triples) and a further
// (kind, amount) pair that travels with the record.
class StageGoalRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, number = 0;
    GAME_TEXT_FIELDS(groupKey)
    int32_t weight = 0;
    GAME_TEXT_FIELDS(kindKey, paymentKindKey)
    int32_t paymentAmount = 0;
    GAME_TEXT_FIELDS(offerAKindKey, offerAItemKey)
    int32_t offerAAmount = 0;
    GAME_TEXT_FIELDS(offerBKindKey, offerBItemKey)
    int32_t offerBAmount = 0;
    GAME_TEXT_FIELDS(extraKindKey)
    int32_t extraAmount = 0;
    GAME_MASTER_RECORD(StageGoalRecord, number, id, number, groupKey, weight, kindKey, paymentKindKey, paymentAmount,
                       offerAKindKey, offerAItemKey, offerAAmount, offerBKindKey, offerBItemKey, offerBAmount,
                       extraKindKey, extraAmount)
};
// A cost row: its group's key, an amount, a reward triple's kind and key, and a count.
class StageCostRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, number = 0;
    GAME_TEXT_FIELDS(costGroupKey)
    int32_t costAmount = 0;
    GAME_TEXT_FIELDS(rewardKind, rewardKey)
    int32_t costCount = 0;
    GAME_MASTER_RECORD(StageCostRecord, number, id, number, costGroupKey, costAmount, rewardKind, rewardKey, costCount)
};
// A prize of an area's reward box: the area's key, its draw weight, the copies the box holds and
// the reward triple one copy pays.
class StageRewardPoolRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, number = 0;
    GAME_TEXT_FIELDS(areaKey)
    int32_t weight = 0, stock = 0;
    GAME_TEXT_FIELDS(rewardKind, rewardKey)
    int32_t rewardAmount = 0;
    GAME_MASTER_RECORD(StageRewardPoolRecord, number, id, number, areaKey, weight, stock, rewardKind, rewardKey,
                       rewardAmount)
};
class StageTierRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, number = 0;
    GAME_TEXT_FIELDS(tierKey)
    int32_t tierValue = 0;
    GAME_MASTER_RECORD(StageTierRecord, number, id, number, tierKey, tierValue)
};
// A stage tip: one-time or not, its weights at a run's advance and at a battle's start, the least
// unit count and the condition (MasterTexts::kTipConditions) with its threshold, and up to four
// lines, each a speaker (MasterTexts::kTipSpeakers, empty for no line) with a tag key.
class StageTextRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, number = 0, oneTimeFlag = 0, advanceWeight = 0, battleWeight = 0, minUnits = 0;
    GAME_TEXT_FIELDS(conditionKey)
    int32_t threshold = 0;
    GAME_TEXT_FIELDS(speakerKey1, lineTagKey1, speakerKey2, lineTagKey2, speakerKey3, lineTagKey3, speakerKey4,
                     lineTagKey4)
    GAME_MASTER_RECORD(StageTextRecord, number, id, number, oneTimeFlag, advanceWeight, battleWeight, minUnits,
                       conditionKey, threshold, speakerKey1, lineTagKey1, speakerKey2, lineTagKey2, speakerKey3,
                       lineTagKey3, speakerKey4, lineTagKey4)
};
// An area: its number (areaNumber equals it), its reward box (areaKey), kind, entry requirements,
// group name key and number within the group, party size limit, the rule group and extra-stage
// pool of its runs with their percent chances, and an item key with a 16-bit count.
class AreaRecord final : public System::Object, public IMasterRecord
{
public:
    int32_t id = 0, number = 0, areaNumber = 0;
    GAME_TEXT_FIELDS(areaKey)
    int32_t awardCount = 0, areaKind = 0, requiredAreaNumber = 0, requiredLevel = 0;
    GAME_TEXT_FIELDS(groupNameKey)
    int32_t subNumber = 0, partySizeLimit = 0, ruleChance = 0;
    GAME_TEXT_FIELDS(ruleKey)
    int32_t extraStageChance = 0;
    GAME_TEXT_FIELDS(extraPoolKey, itemKey)
    int16_t itemCount = 0;
    GAME_MASTER_RECORD(AreaRecord, number, id, number, areaNumber, areaKey, awardCount, areaKind, requiredAreaNumber,
                       requiredLevel, groupNameKey, subNumber, partySizeLimit, ruleChance, ruleKey, extraStageChance,
                       extraPoolKey, itemKey, itemCount)
};

#undef GAME_DETAIL_POOL_RECORD

// --- the tables ---------------------------------------------------------------------------------

GAME_JSON_TABLE(CharacterTable, CharacterRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str nameKey, int32_t kind, int32_t classId, int32_t category,
                            int32_t initialLevel, int32_t baseValueA, int32_t baseValueB, int32_t baseValueC,
                            int32_t rarityId, int32_t skillIdA, int32_t skillIdB, int32_t skillIdC, int32_t variant,
                            cv::Str assetKey, int32_t price, cv::Str valueSetKey, cv::Str groupKey, int32_t flag2););
GAME_JSON_TABLE(CharacterClassTable, CharacterClassRecord,
                bool AddRow(int32_t id, int32_t no, int32_t requiredLevel, cv::Str equipmentKey1, cv::Str equipmentKey2,
                            cv::Str equipmentKey3, cv::Str equipmentKey4, int32_t baseStatA, int32_t baseStatB,
                            int32_t skillId, int32_t one, int32_t baseStatC, int32_t flag, cv::Str familyKey););
GAME_JSON_TABLE(CharacterParameterTable, CharacterParameterRecord,
                bool AddRow(int32_t id, cv::Str nameKey, int32_t no, float value););
GAME_JSON_TABLE(ValueSetTable, ValueSetRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str setKey, int32_t value1, int32_t value2, int32_t value3,
                            int32_t value4, int32_t value5, int32_t value6););
GAME_JSON_TABLE(LevelExpTable, LevelExpRecord, bool AddRow(int32_t id, int32_t level, int32_t expA, int32_t expB););
GAME_JSON_TABLE(CharacterRarityTable, CharacterRarityRecord,
                bool AddRow(int32_t id, int32_t no, int32_t growthA, int32_t growthB, int32_t growthC, int16_t bonusStep););
class LevelBandTable final : public MasterTable<LevelBandRecord>, public IMasterTableJson
{
public:
    void Init() override;
    bool AddRow(int32_t id, int32_t no, cv::Str key1, int32_t capMin, int32_t capMax, int32_t skillSlots,
                int32_t attributeBonus);
    // The level cap of a new unit of the band: the given cap when not 0; else capMin plus a draw
    // of draw(0, capMax - capMin) (upper bound excluded) when capMax - capMin is at least 1, else
    // capMin. 0 for null band.
    static int32_t DrawCap(LevelBandRecord* band, int32_t givenCap, int32_t (*draw)(int32_t min, int32_t max));
    // The number of the first band in row order whose skillSlots reaches the slot (1-3); 0 when no
    // band does, which counts the slot as open.
    int32_t SlotBand(int32_t slot);
    GAME_MASTER_TABLE_JSON()
    CV_CLASS(LevelBandTable, MasterTable<LevelBandRecord>, CV_INTERFACES(IMasterTableJson));
};
GAME_JSON_TABLE(CharacterLinkTable, CharacterLinkRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str poolKey, int32_t weight, int32_t characterId);
                // The pool's rows of positive weight in row order, and their weight sum.
                cv::List<CharacterLinkRecord*>* PoolRows(cv::Str poolKey);
                static int64_t PoolWeight(cv::List<CharacterLinkRecord*>* rows);
                // The character of the first pool row whose running weight total exceeds r (drawn in
                // [0, weight sum)); 0 for r outside that range or a character CharacterTable lacks.
                int32_t CharacterAt(cv::Str poolKey, int64_t r, CharacterTable* characters););
class SceneObjectTable final : public MasterTable<SceneObjectRecord>, public IMasterTableJson
{
public:
    void Init() override;
    bool AddRow(int32_t id, int32_t no, cv::Str key1, cv::Str statKey, cv::Str key3, cv::Str key4, cv::Str key5,
                int32_t maxLevel, int32_t baseValue, int32_t valuePerLevel, cv::Str materialKind, cv::Str materialKey,
                int32_t costBase, int32_t costPerLevel, cv::Str iconKey, int32_t special);
    // The stat code of a node stat text: 1-8 for the eight texts in order, 0 for any other or null.
    static int32_t StatCode(cv::Str statKey);
    // The node's stat value at the level: 0 for stat code 0 or no node, else
    // baseValue + valuePerLevel * (level - 1), saturated to 32 bits.
    static int32_t ValueAt(SceneObjectRecord* node, int32_t level);
    // The material cost of raising a cell standing at the level: costBase at level 0 or below, else
    // costBase + level * costPerLevel; 0 (cannot be raised) at maxLevel or above, for no node and
    // for a cost that is not positive.
    static int32_t RaiseCost(SceneObjectRecord* node, int32_t level);
    GAME_MASTER_TABLE_JSON()
    CV_CLASS(SceneObjectTable, MasterTable<SceneObjectRecord>, CV_INTERFACES(IMasterTableJson));
};
GAME_JSON_TABLE(ObjectPlacementTable, ObjectPlacementRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str groupKey, int32_t page, int32_t row, int32_t slot,
                            int32_t objectId);
                // A character's board: the cells whose key is the board key, in table order; empty for
                // the empty key.
                cv::List<ObjectPlacementRecord*>* Board(cv::Str groupKey););
GAME_JSON_TABLE(CharacterRankTable, CharacterRankRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str nameKey, int32_t band, cv::Str familyKey, int32_t price,
                            cv::Str materialKind, cv::Str materialKey, int32_t materialCount);
                // The promotion row of the family text and band; null when none.
                CharacterRankRecord* FindPromotion(cv::Str familyKey, int32_t band););
GAME_JSON_TABLE(UpgradeCostTable, UpgradeCostRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str key1, int32_t grade, int32_t price, cv::Str materialKind,
                            cv::Str materialKey, int32_t materialCount);
                // The row that prices the cap steps of the band; null when none.
                UpgradeCostRecord* FindGrade(int32_t band););
GAME_JSON_TABLE(CharacterSettingTable, CharacterSettingRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str nameKey, int32_t band, cv::Str materialKind,
                            cv::Str materialKey, int32_t materialCount);
                // The material row of the band; null when none.
                CharacterSettingRecord* FindBand(int32_t band););
GAME_JSON_TABLE(CharacterProfileTable, CharacterProfileRecord,
                bool AddRow(int32_t id, int32_t no, int32_t characterId, cv::Str nameKey, int32_t classId,
                            cv::Str rewardKey1, int32_t rewardAmount1, cv::Str rewardKey2, int32_t rewardAmount2,
                            cv::Str rewardKey3, int32_t rewardAmount3, cv::Str rewardKey4, int32_t rewardAmount4,
                            cv::Str rewardKey5, int32_t rewardAmount5););
GAME_JSON_TABLE(ThresholdTableA, ThresholdRecordA,
                bool AddRow(int32_t id, int32_t no, cv::Str key1, int32_t points););
GAME_JSON_TABLE(ThresholdTableB, ThresholdRecordB,
                bool AddRow(int32_t id, int32_t no, int32_t level, cv::Str key1, int32_t points);
                // The bond levels (1-5) whose totals a rise of the points from one total to another
                // crosses (from < total <= to), lowest first; none when the points do not rise.
                cv::List<int32_t>* LevelsCrossed(int32_t from, int32_t to););
GAME_JSON_TABLE(CharacterStageTable, CharacterStageRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str key1, int32_t countMin, int32_t countMax, cv::Str bonusKind,
                            int32_t bonusAmount);
                // The stage of a count: the first of stages 1-5 whose range holds it, else stage 5
                // (null when the table lacks it).
                CharacterStageRecord* StageOf(int32_t count););
GAME_JSON_TABLE(CharacterTextTable, CharacterTextRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str bonusKey, cv::Str bonusKind, cv::Str scope, cv::Str familyKey););
GAME_JSON_TABLE(ItemTable, ItemRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str nameKey, int32_t value, int32_t valueB, int32_t flag,
                            int32_t one, int32_t labelNo, cv::Str categoryKey, cv::Str key2, int32_t amount,
                            cv::Str displayKey, cv::Str key3););
GAME_JSON_TABLE(MaterialTable, MaterialRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str nameKey, int32_t value, int32_t count, int32_t flag,
                            int32_t maxStack, int32_t flag2, cv::Str categoryKey, cv::Str key2, int32_t seconds,
                            cv::Str displayKey, cv::Str key3);
                // The first row whose nameKey is the key; null when none.
                MaterialRecord* FindByKey(cv::Str key);
                // The held count after adding n to `held`: at most the material's maxStack, never
                // below `held` for a positive n; `held` unchanged for an unknown material.
                int32_t AddToStock(int32_t materialId, int32_t held, int32_t n););
// The equipment catalogue (Game/Data/Equipment/Rows): 2,625 kinds of piece, looked up by id, by
// name key (FindByNameKey) and by level, rarity and slot (FindForList).
GAME_JSON_TABLE(EquipmentTable, EquipmentRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str nameKey, cv::Str categoryKey, int32_t rarity,
                            int32_t flag, int32_t level, int32_t statAMin, int32_t statAMax, int32_t statBMin,
                            int32_t statBMax, int32_t statCMin, int32_t statCMax, int32_t statDMin,
                            int32_t statDMax, int32_t statEMin, int32_t statEMax, int32_t value, cv::Str key1,
                            cv::Str key2, cv::Str key3, cv::Str key4, cv::Str key5);
                // The first row whose nameKey is the text; null when none.
                EquipmentRecord* FindByNameKey(cv::Str nameKey);
                // The rows of the level and rarity whose category goes into the slot, in row order.
                cv::List<EquipmentRecord*>* FindForList(int32_t level, int32_t rarity, int32_t slot););
// The 20 equipment categories: the first row whose categoryKey is a piece's or a class's key is its
// category; the rows of one group key share a slot.
class EquipmentCategoryTable final : public MasterTable<EquipmentCategoryRecord>, public IMasterTableJson
{
public:
    void Init() override;
    bool AddRow(int32_t id, int32_t no, cv::Str categoryKey, int32_t value, cv::Str key);
    // The first row whose categoryKey is the text (through the table's cache of rows by key); null
    // when none.
    EquipmentCategoryRecord* FindByKey(cv::Str categoryKey);
    GAME_MASTER_TABLE_JSON()
    PoolRowsCache* byKey = nullptr;
    CV_CLASS(EquipmentCategoryTable, MasterTable<EquipmentCategoryRecord>, CV_INTERFACES(IMasterTableJson),
             CV_PRIVATE(byKey));
};
class SkillPoolTable final : public MasterTable<SkillPoolRecord>, public IMasterTableJson
{
public:
    void Init() override;
    bool AddRow(int32_t id, int32_t no, cv::Str poolKey, int32_t skillId, int32_t skillLevel, int32_t weight);
    // Rolls slots 1-3 from their pool keys in order: the rows of the key, less (for slots 2 and 3)
    // the skills the earlier slots drew, by weight (PickWeightedIndex). A slot whose key is the
    // no-pool key, or has no eligible row, or whose pick fails, keeps its value; the no-skill row
    // stores 0 and excludes nothing. A pool's rows come from the table's cache of rows by key.
    void RollSlots(const cv::Str (&keys)[3], int32_t (&slots)[3]);
    // The same roll, also giving the pool row each slot drew (null where the slot kept its value or
    // drew the no-skill row), so that a caller resolving the slots need not look the rows up again.
    void RollSlots(const cv::Str (&keys)[3], int32_t (&slots)[3], SkillPoolRecord* (&drawnRows)[3]);
    // The rows of a pool in row order with their skill ids and weights (the table's cache: read it
    // only); null for a key no row holds.
    PoolRows* GetPoolRows(cv::Str poolKey);
    // The skill a stored slot id resolves to, with its level; null for 0, an id without a row, or
    // a row whose skill SkillTable lacks.
    SkillRecord* ResolveSlot(int32_t slotId, int32_t* level);
    // The text that marks a slot without a pool; none of the pool keys.
    static cv::Str NoPoolKey();
    GAME_MASTER_TABLE_JSON()
    PoolRowsCache* poolRows = nullptr;
    CV_CLASS(SkillPoolTable, MasterTable<SkillPoolRecord>, CV_INTERFACES(IMasterTableJson), CV_PRIVATE(poolRows));
};
// The item pools and the equipment drop pools: weighted pools that rewards name by key, whose rows
// of weight 0 or less take no part (neither drawn nor looked up). Each has:
// - GetPool: the rows of a pool in row order that take part in its draws; empty for a key no such
//   row holds;
// - the draw (PickItem, PickEquipment): a row by running total over those rows, exactly as
//   PickWeightedIndex walks them (a one-row pool takes no random number), through the table's
//   cache of each pool's running totals (PoolDraws.h); 0 for an empty pool, a failed pick or a
//   target id its table lacks;
// - IsValidPool: whether a reward may name the pool: it has rows and every row's target exists.
#define GAME_DETAIL_DRAWN_POOL_TABLE(Table, Record, target, Pick)                                   \
    class Table final : public MasterTable<Record>, public IMasterTableJson                          \
    {                                                                                                \
    public:                                                                                          \
        void Init() override;                                                                        \
        bool AddRow(int32_t id, int32_t no, cv::Str poolKey, int32_t weight, int32_t target);        \
        cv::List<Record*>* GetPool(cv::Str poolKey);                                                 \
        int32_t Pick(cv::Str poolKey);                                                               \
        bool IsValidPool(cv::Str poolKey);                                                           \
        GAME_MASTER_TABLE_JSON()                                                                     \
        PoolDrawCache* drawCache = nullptr;                                                          \
        CV_CLASS(Table, MasterTable<Record>, CV_INTERFACES(IMasterTableJson), CV_PRIVATE(drawCache)); \
    }
GAME_DETAIL_DRAWN_POOL_TABLE(ItemPoolTable, ItemPoolRecord, itemId, PickItem);
GAME_DETAIL_DRAWN_POOL_TABLE(EquipmentDropPoolTable, EquipmentDropPoolRecord, equipmentId, PickEquipment);
#undef GAME_DETAIL_DRAWN_POOL_TABLE
GAME_JSON_TABLE(MaterialPoolTable, MaterialPoolRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str poolKey, int32_t weight, int32_t materialId);
                // The rows of a pool in row order; empty for a key no row holds.
                cv::List<MaterialPoolRecord*>* GetPool(cv::Str poolKey);
                // A material drawn by weight (PickWeightedIndex); 0 for an empty pool, a failed pick
                // or a material id the material table lacks.
                int32_t PickMaterial(cv::Str poolKey);
                // Whether a reward may name the pool: it has rows and every row's material exists.
                bool IsValidPool(cv::Str poolKey););
GAME_JSON_TABLE(MaterialExchangeTable, MaterialExchangeRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str key1, int32_t value1, int32_t value2, int32_t value3););
GAME_JSON_TABLE(RarityRateTable, RarityRateRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str key, int32_t weight1, int32_t weight2, int32_t weight3,
                            int32_t weight4, int32_t weight5););
GAME_JSON_TABLE(SkillTable, SkillRecord,
                bool AddRow(int32_t id, int16_t no, cv::Str assetName, cv::Str logicKey, cv::Str kindKey,
                            int32_t activeFlag, cv::Str targetRule, int32_t areaCode, int32_t recharge,
                            int32_t costBase, int32_t costGrowth, float mainBase, float mainGrowth, cv::Str mainStat,
                            float mainRate, float mainRateGrowth, float subBase, float subGrowth, cv::Str subStat,
                            float subRate, float subRateGrowth, int32_t grade, cv::Str effectKey,
                            cv::Str triggerKind););
GAME_JSON_TABLE(SkillLinkTable, SkillLinkRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str linkKind, int32_t linkedId, cv::Str bonusName,
                            cv::Str targetKind, cv::Str spare, cv::Str bonusName2, cv::Str targetKind2,
                            cv::Str spare2););
class SkillLevelCostTable final : public MasterTable<SkillLevelCostRecord>, public IMasterTableJson
{
public:
    void Init() override;
    bool AddRow(int32_t id, int32_t no, int32_t level, int32_t requiredLevelUps, int32_t currencyCost,
                int32_t shownRate);
    // The first row in row order whose level is the given one; null when none.
    SkillLevelCostRecord* FindLevel(int32_t level);
    enum class Raise
    {
        Allowed,
        // At or above the cap, or at a level without a cost row (a server-set cap past the rows):
        // refused with the level-cap message.
        AtCap,
        // The unit's level-up counter is below the row's requirement.
        NeedsLevelUps,
    };
    // Whether a slot at the level may be raised under the cap by a unit with the counter.
    Raise CheckRaise(int32_t level, int32_t cap, int32_t levelUpCounter);
    GAME_MASTER_TABLE_JSON()
    CV_CLASS(SkillLevelCostTable, MasterTable<SkillLevelCostRecord>, CV_INTERFACES(IMasterTableJson));
};
GAME_JSON_TABLE(SkillLevelTable, SkillLevelRecord,
                bool AddRow(int32_t id, int32_t no, int32_t level, cv::Str currencyKey, cv::Str note, int32_t amount););
GAME_JSON_TABLE(StageParameterTable, StageParameterRecord,
                bool AddRow(int32_t id, cv::Str nameKey, int32_t number, int32_t value););
// The stages: 248 of their own, then (MasterDataRegistry::MergeStageTables) the rows of the two
// extra stage tables, appended through AddRow (the 26 fields in order).
GAME_JSON_TABLE(StageTable, StageRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str mapPoolKey, cv::Str objectPoolKey, int32_t objectCountMin,
                            int32_t objectCountMax, cv::Str spawnPoolKey, cv::Str pickPoolKey, int32_t pickChance,
                            int32_t enemyCountMin, int32_t enemyCountMax, int32_t stageChance, cv::Str ruleKey,
                            int32_t areaNumber, int32_t positionInArea, cv::Str costGroupKey, int32_t scenePieceCount,
                            cv::Str rewardKind1, cv::Str rewardKey1, int32_t rewardAmount1, cv::Str rewardKind2,
                            cv::Str rewardKey2, int32_t rewardAmount2, cv::Str rewardKind3, cv::Str rewardKey3,
                            int32_t rewardAmount3););
GAME_JSON_TABLE(StageObjectTable, StageObjectRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str key1, int32_t flag1, int32_t flag2, cv::Str key2,
                            cv::Str key3, cv::Str key4, int32_t value1););
GAME_JSON_TABLE(StageObjectPoolTable, StageObjectPoolRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str poolKey, int32_t weight, int32_t objectId););
GAME_JSON_TABLE(StageMapTable, StageMapRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str mapKey, int32_t fogEndDistance););
GAME_JSON_TABLE(StageMapPoolTable, StageMapPoolRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str poolKey, int32_t weight, int32_t mapId););
GAME_JSON_TABLE(EnemyTable, EnemyRecord,
                bool AddRow(int32_t id, int32_t number, int32_t bossFlag, int32_t reachPattern, int32_t alertPattern,
                            int32_t callPattern, int32_t level, int32_t maxHitPoints, int32_t maxGauge,
                            int32_t baseValueA, int32_t baseValueB, int32_t baseValueC, int32_t attack,
                            int32_t defence, int32_t accuracy, int32_t evasion, int32_t criticalRate,
                            int32_t resistance, int32_t criticalDamage, int32_t behaviourType, int32_t skillId1,
                            int32_t skillLevel1, int32_t skillId2, int32_t skillLevel2, int32_t skillId3,
                            int32_t skillLevel3, int32_t rewardPoints, int32_t rewardChance1, cv::Str rewardKind1,
                            cv::Str rewardKey1, int32_t rewardAmount1, int32_t rewardChance2, cv::Str rewardKind2,
                            cv::Str rewardKey2, int32_t rewardAmount2, int32_t rewardChance3, cv::Str rewardKind3,
                            cv::Str rewardKey3, int32_t rewardAmount3, int32_t rewardChance4, cv::Str rewardKind4,
                            cv::Str rewardKey4, int32_t rewardAmount4, cv::Str modelKey););
// The spawn pools a stage draws its enemies from (no target a boss).
GAME_JSON_TABLE(EnemySpawnPoolTable, EnemySpawnPoolRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str poolKey, int32_t weight, int32_t enemyId););
// The pick pools a stage draws its one extra enemy from (every target a boss).
GAME_JSON_TABLE(EnemyPickPoolTable, EnemyPickPoolRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str poolKey, int32_t weight, int32_t enemyId););
GAME_JSON_TABLE(StageRuleTable, StageRuleRecord,
                bool AddRow(int32_t id, cv::Str ruleKey, int32_t number, int32_t weight, cv::Str kindKey, int32_t offerGroup,
                            cv::Str eventKey, int32_t eventChance, cv::Str goalKey, int32_t goalChance););
GAME_JSON_TABLE(StageLevelTable, StageLevelRecord,
                bool AddRow(int32_t id, int32_t number, int32_t offerGroup, cv::Str goodsKey, int32_t chance,
                            int32_t healPercentMin, int32_t healPercentMax, int32_t restorePercentMin,
                            int32_t restorePercentMax, int32_t priceMin, int32_t priceMax););
GAME_JSON_TABLE(StageBonusTable, StageBonusRecord,
                bool AddRow(int32_t id, int32_t number, int32_t offerGroup, int32_t chance, cv::Str dropPoolKey,
                            int32_t amount, int32_t price););
GAME_JSON_TABLE(StageEventTable, StageEventRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str key1, int32_t value1, cv::Str key2, int32_t value2,
                            int32_t value3, cv::Str key3, int32_t value4););
GAME_JSON_TABLE(StageGoalTable, StageGoalRecord,
                bool AddRow(int32_t id, int32_t number, cv::Str groupKey, int32_t weight, cv::Str kindKey,
                            cv::Str paymentKindKey, int32_t paymentAmount, cv::Str offerAKindKey, cv::Str offerAItemKey,
                            int32_t offerAAmount, cv::Str offerBKindKey, cv::Str offerBItemKey, int32_t offerBAmount,
                            cv::Str extraKindKey, int32_t extraAmount););
GAME_JSON_TABLE(StageCostTable, StageCostRecord,
                bool AddRow(int32_t id, int32_t number, cv::Str costGroupKey, int32_t costAmount, cv::Str rewardKind,
                            cv::Str rewardKey, int32_t costCount););
GAME_JSON_TABLE(StageRewardPoolTable, StageRewardPoolRecord,
                bool AddRow(int32_t id, int32_t number, cv::Str areaKey, int32_t weight, int32_t stock,
                            cv::Str rewardKind, cv::Str rewardKey, int32_t rewardAmount););
// The AddRow of both extra stage tables: the 26 fields in order, the amounts as texts.
#define GAME_DETAIL_EXTRA_STAGE_ADD_ROW                                                              \
    bool AddRow(int32_t id, int32_t no, cv::Str mapPoolKey, cv::Str objectPoolKey, int32_t objectCountMin,        \
                int32_t objectCountMax, cv::Str spawnPoolKey, cv::Str pickPoolKey, int32_t pickChance,            \
                int32_t enemyCountMin, int32_t enemyCountMax, int32_t stageChance, cv::Str ruleKey,               \
                int32_t areaNumber, int32_t positionInArea, cv::Str costGroupKey, int32_t scenePieceCount,        \
                cv::Str rewardKind1, cv::Str rewardKey1, cv::Str rewardAmountText1, cv::Str rewardKind2,          \
                cv::Str rewardKey2, cv::Str rewardAmountText2, cv::Str rewardKind3, cv::Str rewardKey3,           \
                cv::Str rewardAmountText3);
// The 8 stages of the special areas, 610001-610008.
GAME_JSON_TABLE(StageExtraTableB, StageRecordB,
                GAME_DETAIL_EXTRA_STAGE_ADD_ROW);
GAME_PLAIN_TABLE(PresetValueTable, PresetValueRecord,
                 bool AddRow(int32_t id, int32_t no, cv::Str valueKey, int32_t value);
                 // Whether the rows of both keys the game flow's preset check needs are present.
                 bool HoldsPresetKeys(););
GAME_PLAIN_TABLE(BattleThresholdTable, BattleThresholdRecord,
                 bool AddRow(int32_t id, int32_t no, int32_t conditionMin, int32_t conditionMax, int32_t penaltyPercent);
                 // The attribute share lost at the condition: penaltyPercent / 100 of the first band
                 // in row order that holds it; 0 (no loss) when no band does.
                 float PenaltyFactor(int32_t condition););
GAME_JSON_TABLE(StageTierTable, StageTierRecord,
                bool AddRow(int32_t id, int32_t number, cv::Str tierKey, int32_t tierValue););
GAME_JSON_TABLE(StageTextTable, StageTextRecord,
                bool AddRow(int32_t id, int32_t number, int32_t oneTimeFlag, int32_t advanceWeight, int32_t battleWeight,
                            int32_t minUnits, cv::Str conditionKey, int32_t threshold, cv::Str speakerKey1,
                            cv::Str lineTagKey1, cv::Str speakerKey2, cv::Str lineTagKey2, cv::Str speakerKey3,
                            cv::Str lineTagKey3, cv::Str speakerKey4, cv::Str lineTagKey4););
class LevelFormulaTable final : public MasterTable<LevelFormulaRecord>, public IMasterTableJson
{
public:
    void Init() override;
    bool AddRow(int32_t id, int32_t no, int32_t level, int32_t value1, int32_t value2, int32_t value3, int32_t value4,
                int32_t value5);
    // The feed value of a unit of the level and band: of the first row in row order whose level
    // matches, the band's column; 0 for a band outside 1-5 and for a level no row serves.
    int32_t ValueOf(int32_t level, int32_t band);
    GAME_MASTER_TABLE_JSON()
    CV_CLASS(LevelFormulaTable, MasterTable<LevelFormulaRecord>, CV_INTERFACES(IMasterTableJson));
};
GAME_JSON_TABLE(AreaTable, AreaRecord,
                bool AddRow(int32_t id, int32_t number, int32_t areaNumber, cv::Str areaKey, int32_t awardCount,
                            int32_t areaKind, int32_t requiredAreaNumber, int32_t requiredLevel, cv::Str groupNameKey,
                            int32_t subNumber, int32_t partySizeLimit, int32_t ruleChance, cv::Str ruleKey,
                            int32_t extraStageChance, cv::Str extraPoolKey, cv::Str itemKey, int16_t itemCount););
// The extra-stage pools of the main areas, six stages of StageExtraTableA each.
GAME_JSON_TABLE(StageExtraPoolTable, StageExtraPoolRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str poolKey, int32_t weight, int32_t stageId););
// The 268 extra stages, 430001-430268.
GAME_JSON_TABLE(StageExtraTableA, StageRecordA,
                GAME_DETAIL_EXTRA_STAGE_ADD_ROW);
#undef GAME_DETAIL_EXTRA_STAGE_ADD_ROW
GAME_JSON_TABLE(CharacterPresetTable, CharacterPresetRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str skinKey, cv::Str key2, int32_t skillValue, cv::Str assetKey,
                            cv::Str characterKey, int32_t value2, cv::Str bonusKind, cv::Str scope, cv::Str familyKey,
                            int32_t bonusAmount, int32_t category, int32_t variant););
// The item parameters, merged into the parameter store by name; row 21 ("equipment_level_cost") is
// the first-currency cost per equipment level of the equipment detail screen's operation.
GAME_JSON_TABLE(ItemParameterTable, ItemParameterRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str nameKey, int32_t value););
GAME_JSON_TABLE(GrowthProfileTable, GrowthProfileRecord,
                bool AddRow(int32_t id, int32_t no, int32_t value1, cv::Str key1, int32_t value2, int32_t value3,
                            int32_t value4, int32_t value5, int32_t value6, int32_t value7, int32_t value8,
                            int32_t value9, int32_t value10, int32_t value11, int32_t value12, int32_t value13,
                            int32_t value14, int32_t value15, float rate1););
// The equipment operation's price per equipment level. The screen finds a piece's row by its
// level, takes the material count of the piece's rarity and checks, in this order, that a piece
// is selected, that the level offers the operation, that the player holds enough of the material
// and enough of the first currency; a failed check changes nothing.
GAME_JSON_TABLE(EquipmentLevelCostTable, EquipmentLevelCostRecord,
                bool AddRow(int32_t id, int32_t no, cv::Str key, int32_t equipmentLevel, int32_t materialCountRarity1,
                            int32_t materialCountRarity2, int32_t materialCountRarity3, int32_t materialCountRarity4,
                            int32_t materialCountRarity5, int32_t currencyCost);
                // The first row in row order whose equipmentLevel is the level; null when none.
                EquipmentLevelCostRecord* FindLevel(int32_t level);
                // The material units a piece of the rarity needs at the row; 0 for a rarity
                // outside 1-5 and for no row.
                static int32_t MaterialCount(EquipmentLevelCostRecord* row, int32_t rarity);
                enum class Operation {
                    Allowed,
                    // No piece is selected (its id is 0 or less).
                    NoPiece,
                    // The level has no row, or its currencyCost is 0 or less (levels 1 and 5).
                    NotOffered,
                    // No stock entry of the material, or fewer units than the count.
                    ShortOfMaterial,
                    // A first-currency balance below currencyCost.
                    ShortOfCurrency,
                };
                // Whether the operation may start on the piece of the level and rarity, for a
                // player holding `held` units of the material (null: no stock entry) and the
                // balance of the first currency.
                Operation CheckOperation(int64_t pieceId, int32_t level, int32_t rarity, const int32_t* held,
                                         int64_t balance););
}  // namespace Game
