#pragma once
// The model of one owned character unit: its data record and the master rows it was built from
// (character, class, growth and band), its experience and levels, its four skill slots and the
// skill level-up request.
//
//     Game::CharacterUnitModel* unit = Game::CharacterUnitModel::Create(owner, 0, 0, 0, 100, 0);
//     if (unit != nullptr && unit->IsSlotEnabled(1)) unit->LevelUpSkill(1, done);
//
// Create: character id 0 draws a row index from [2, row count) with RandomUtil::Range (never the
// two leader rows; a table of two rows or fewer gives nothing), then the character, its growth row
// (rarityId), its class (classId) and the band row by number (RollBandNumber) are looked up; any of
// them missing gives nothing. The record gets level initialLevel, the band number, the cap
// (LevelBandTable::DrawCap with RandomUtil::Range), above level 1 the growth bonus bonusStep *
// (level - 1) and the level-up count level / d (d the parameter "start_level_divisor", default
// 10; 0 when d is 0), and the condition "unit_condition_initial" (default 1000). Creating the leader
// (role 2) sets the player's class to the character's class.
//
// Levels: GainExperience raises the level one by one while it is below the cap and the experience
// reaches the next level's cumulative requirement (LevelExpTable by number: expA for a role of 0
// or less, expB above); role 1 never gains a level, and a level without a row is not reached.
// Each level gained adds bonusStep to the growth bonus and 1 to the level-up count.
//
// LevelUpSkill: the slot must be enabled; at or above the cap ("skill_level_max", default 10) or
// at a level without a SkillLevelCostTable row the first message is shown; a level-up count below
// the row's requirement shows the second; the first currency must cover the cost (checked, not
// taken); then request 32 {owner, slot} is sent and the roster refreshed. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/UserValueRecord.h"
#include "Game/Server/UserUnitData.h"
#include "Game/Data/UserEquipment/EquipmentSet.h"
#include "Game/Player/PlacedObjectManager.h"
#include "Game/Player/UnitExtraState.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class CharacterRecord;
class CharacterClassRecord;
class CharacterRarityRecord;
class LevelBandRecord;
class SkillRecord;
class StatBlock;

class CharacterUnitModel final : public System::Object
{
public:
    static constexpr int32_t kSlotCount = 4;
    static constexpr int32_t kLeaderRole = 2;
    static constexpr int32_t kSkillLevelUpRequest = 32;
    static constexpr int32_t kHireOffer = 11;

    UserUnitData* data = nullptr;
    CharacterRecord* character = nullptr;
    CharacterClassRecord* classRow = nullptr;
    CharacterRarityRecord* growth = nullptr;
    LevelBandRecord* band = nullptr;
    cv::List<int32_t>* skillIds = nullptr;
    cv::Array<SkillRecord*>* skills = nullptr;
    // The derived state: the unit's own stat bonus record, which its skills write.
    StatBlock* bonuses = nullptr;
    bool recomputing = false, recomputed = false;
    // The pieces the unit wears (made for its uid when the roster adds it) and its field-scene
    // record.
    EquipmentSet* linkedSet = nullptr;
    UnitExtraState* extraState = nullptr;
    // The placed objects of the unit's character.
    CharacterPlacedObjects* characterRecord = nullptr;

    static CharacterUnitModel* Create(cv::Str owner, int32_t characterId, int32_t offerKind, int32_t role,
                                      int32_t bandInput, int32_t givenCap);
    // The empty unit (no rows), and a unit rebuilt from a stored or received data record and its
    // extra state (the rows looked up by the record's ids; a missing character row leaves them
    // null, which IsComplete tells).
    static CharacterUnitModel* FromStored(UserUnitData* record, UnitExtraState* extra);
    // Create under a 64-bit key: key 0 draws a new one (kind 1); the unit gets an empty equipment
    // set for its key and a fresh extra state.
    static CharacterUnitModel* Create(int64_t key, int32_t characterId, int32_t category, int32_t state,
                                      int32_t bandInput, int32_t capPreset);
    bool IsComplete() const { return data != nullptr && character != nullptr && classRow != nullptr; }
    CharacterPlacedObjects* get_CharacterRecord() const { return characterRecord; }
    // The given record, or one of the unit's own (a default one for character id 0).
    void SetCharacterRecord(CharacterPlacedObjects* record);
    int64_t GetUnitKey() const { return data != nullptr ? data->unitKey : 0; }
    float GetLevelProgress() { return LevelProgress(); }
    // The current stat A recomputed into the data record.
    void RefillStats()
    {
        if (data != nullptr)
            data->currentStatA = ComputeStatA();
    }
    // State, XP, level, skill points and growth points from the server's record, then RefillStats.
    void ApplyServerUpdate(UserUnitData* update);
    // 1-5 unchanged; 100 and 101 draw from their RarityRateTable row's five weights (index + 1, 1
    // when the draw fails or the row is missing); anything else gives 1.
    static int32_t RollBandNumber(int32_t input);
    UserUnitData* get_UnitData() { return data; }
    EquipmentSet* get_LinkedSet() const { return linkedSet; }
    CharacterClassRecord* get_ClassRecord() const { return classRow; }
    UnitExtraState* get_ExtraState() const { return extraState; }
    bool IsLeader() const { return data != nullptr && data->role == kLeaderRole; }

    // The cumulative experience of a level for the role's curve; 0 when no row has the level.
    static int32_t RequiredExperience(int32_t level, int32_t role);
    // Adds experience (saturating) and raises levels; gives the number of levels gained.
    int32_t GainExperience(int32_t amount);
    // (experience - required(L)) / (required(L + 1) - required(L)), 1 when that span is not positive.
    float LevelProgress();

    // Attribute A, B or C (index 0-2; 0 for any other): (the character's base value + the band's
    // attributeBonus unless the unit is the leader + growth * (level - 1) above level 1 + the
    // unit's extra value) * (1 + the attribute percentage bonus / 100), cut toward zero, in single
    // precision. The percentage bonus is the sum of the unit's bond records (its own, the global
    // one and its class family's) under the attribute percentage kind name.
    int32_t GetAttribute(int32_t index);
    // The two class stats: StatFormula::GrowStat (class baseStatA, level, attribute A) and
    // StatFormula::GrowStatB (baseStatB, level, attribute C), each plus the class-stat bonus of the
    // unit's own record and its side's, times 1 + their percentage bonus / 100, cut toward zero; 0
    // while the model is incomplete.
    int32_t ComputeStatA();
    int32_t ComputeStatB();
    // The text of the attribute percentage bonus kind.
    static cv::Str AttributePercentKind();

    // The skill list: class skillId, then the character's skillIdA-C (the leader's from the profile).
    cv::List<int32_t>* SkillIdList();
    // Keeps the ids and fills the four slots with their SkillTable rows (empty for 0 or an unknown id).
    void SetSkills(cv::List<int32_t>* ids);
    bool IsSlotEnabled(int32_t slot);
    int32_t GetSkillLevel(int32_t slot);
    int32_t GetSkillCost(int32_t slot);
    int32_t GetActiveSlot();
    bool LevelUpSkill(int32_t slot, RequestDone* callback);

    // The own stat bonus record (made on first use).
    StatBlock* GetBonuses();
    // A passive-kind skill goes to SkillRegistry::ApplyPassive while the model recomputes; any other
    // skill, or a call outside the recompute, does nothing.
    void TriggerPassives(SkillRecord* skill, int32_t level);
    // Every enabled party-kind slot's skill to SkillRegistry::ApplyPassiveSecondary for the target
    // (this model when null), with the slot's level.
    void ApplyPartyPassives(CharacterUnitModel* target = nullptr);
    // Clears the own record, applies each enabled slot's passive with its level, then has every
    // member of the roster's current party apply its party skills to this model, and marks the
    // state recomputed.
    void RefreshEffects();
    // 1, 2 or 3 for the class's first, second or third family text; 0 for any other, or no row.
    static int32_t GetElementCode(CharacterClassRecord* classRow);
    // The character's price; for a hire offer (offer kind 11) less the roster's hire discount of
    // that index in percent, in single precision, cut toward zero, then down to a multiple of 100
    // unless at most 100; 0 when that is negative (a discount past 100
    // percent), for no unit or no character row.
    static int32_t GetPrice(CharacterUnitModel* unit, int32_t listIndex);

    // The message keys LevelUpSkill shows.
    static cv::Str SkillAtCapKey();
    static cv::Str SkillNeedsLevelUpsKey();

    // A character's category, variant and asset name with a worn skin's in their place; for a
    // flagged unit model, the skin of the registry's second list instead.
    static int32_t GetCategoryOf(int32_t characterId, bool flagged = false);
    static int32_t GetVariantOf(int32_t characterId, bool flagged = false);
    static cv::Str GetAssetNameOf(int32_t characterId, bool flagged = false);

    CV_CLASS(CharacterUnitModel, System::Object,
             CV_NONSERIALIZED(data, character, classRow, growth, band, skillIds, skills, bonuses, recomputing, recomputed,
                              linkedSet, extraState, characterRecord));
};
}  // namespace Game
