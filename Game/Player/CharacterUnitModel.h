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
// (state 2) sets the player's class to the character's class.
//
// Levels: GainExperience raises the level one by one while it is below the cap and the experience
// reaches the next level's cumulative requirement (LevelExpTable by number: expA for a state of 0
// or less, expB above); state 1 never gains a level, and a level without a row is not reached.
// Each level gained adds bonusStep to the growth bonus and 1 to the level-up count.
//
// Statistics (CharacterUnitStats.cpp) and skills (CharacterUnitSkills.cpp) are described in their
// blocks below. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/UserValueRecord.h"
#include "Game/Server/UserUnitData.h"
#include "Game/Data/UserEquipment/EquipmentSet.h"
#include "Game/Battle/BattleController.h"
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

class CharacterUnitModel final : public System::Object, public IBattleController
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
    // The unit's own bonus set (51 float slots), which its skills write.
    StatBlock* bonuses = nullptr;
    // The battle side's signed adjustments of the three parameters.
    int32_t battleAdjust1 = 0, battleAdjust2 = 0, battleAdjust3 = 0;
    // A unit of a loaded player's record: no roster or account bonuses, no UI notices.
    bool remoteUnit = false;
    // recomputing while RefreshEffects runs; recomputed (the effects applied) once it has finished.
    bool recomputing = false, recomputed = false;
    // The record kept for the unit's character id (placed-object totals).
    CharacterPlacedObjects* characterRecord = nullptr;
    // The pieces the unit wears (made for its uid when the roster adds it) and its field-scene
    // record.
    EquipmentSet* linkedSet = nullptr;
    UnitExtraState* extraState = nullptr;

    static CharacterUnitModel* Create(cv::Str owner, int32_t characterId, int32_t offerKind, int32_t role,
                                      int32_t bandInput, int32_t givenCap);
    // 1-5 unchanged; 100 and 101 draw from their RarityRateTable row's five weights (index + 1, 1
    // when the draw fails or the row is missing); anything else gives 1.
    static int32_t RollBandNumber(int32_t input);
    UserUnitData* get_UnitData() { return data; }
    EquipmentSet* get_LinkedSet() const { return linkedSet; }
    CharacterClassRecord* get_ClassRecord() const { return classRow; }
    UnitExtraState* get_ExtraState() const { return extraState; }
    bool IsLeader() const { return data != nullptr && data->state == kLeaderRole; }

    // The cumulative experience of a level for the role's curve; 0 when no row has the level.
    static int32_t RequiredExperience(int32_t level, int32_t role);
    // Adds experience (saturating) and raises levels; gives the number of levels gained.
    int32_t GainExperience(int32_t amount);
    // (experience - required(L)) / (required(L + 1) - required(L)), 1 when that span is not positive.
    float LevelProgress();

    // The skill list: class skillId, then the character's skillIdA-C (the leader's from the profile).
    cv::List<int32_t>* SkillIdList();
    // Keeps the ids and fills the four slots with their SkillTable rows (empty for 0 or an unknown id).
    void SetSkills(cv::List<int32_t>* ids);
    // 1, 2 or 3 for the class's first, second or third family text; 0 for any other, or no row.
    static int32_t GetElementCode(CharacterClassRecord* classRow);
    // The character's price; for a hire offer (offer kind 11) less the roster's hire discount of
    // that index in percent, in single precision, cut toward zero, then down to a multiple of 100
    // unless at most 100; 0 when that is negative (a discount past 100
    // percent), for no unit or no character row.
    static int32_t GetPrice(CharacterUnitModel* unit, int32_t listIndex);

    // A character's category, variant and asset name with a worn skin's in their place; for a
    // flagged unit model, the skin of the registry's second list instead.
    static int32_t GetCategoryOf(int32_t characterId, bool flagged = false);
    static int32_t GetVariantOf(int32_t characterId, bool flagged = false);
    static cv::Str GetAssetNameOf(int32_t characterId, bool flagged = false);

    // A unit with its data and extra-state records, its character, rarity and class rows, a
    // character id and a slot set; the statistics and slot actions answer 0 or false otherwise.
    bool IsComplete() const;
    // The data record's key; 0 without a record.
    int64_t GetUnitKey() const;
    bool get_EffectsApplied() const { return recomputed; }
    void set_EffectsApplied(bool value) { recomputed = value; }

    // Statistics
    //
    // Every value is recomputed on each call from the unit's rows, its data record, its own bonus
    // set u, the battle registry's set r for the unit (BattleRegistry::FoldBonuses), the account
    // bonus table, the slot set's sums and the placed-object totals of its character record; all in
    // single precision, int(x) truncating toward zero (TruncToInt32) at the steps named:
    //   parameter base i  = int(((u48 + r48) / 100 + 1) * s), s = the character's base i (+ the
    //                       band's bonus unless state 2) + the rarity's growth i * (level - 1) from
    //                       level 2 + the allocated points i;
    //   parameter total i = base i + slot-set sum i + the account's bonus i for the element code
    //                       (gated) + battle adjustment i + int(u[i-1]) + int(r[i-1]) + int(r47);
    //   stat A            = int(((u18 + r18) / 100 + 1) * (GrowStat(class A base, level, total 1)
    //                       + placed 1 + account stat A bonus (gated) + int(u17) + int(r17)));
    //   stat B            = int((int(u20 + r20) / 100 + 1) * (GrowStatB(class B base, level,
    //                       total 3) + account stat B bonus (gated) + placed 2 + int(u19) + int(r19)));
    //   derived 1-6       = scaled part + flat part (see CharacterUnitStats.cpp);
    //   class stat        = the class value + int(u12) + int(r12); battle extras A-D = int(u[n]) +
    //                       int(r[n]) for n = 35-38.
    // "Gated" account bonuses are 0 for a remoteUnit. Operations marked complete answer 0 for an
    // incomplete unit; the scaled and flat parts and the extras need the bonus set, slot set and
    // character record. Nothing allocates.
    struct Statistics
    {
        int32_t paramBase[3] = {}, paramTotal[3] = {};
        int32_t statA = 0, statB = 0;
        int32_t derived[6] = {};
        int32_t classStat = 0;
        int32_t battleExtra[4] = {};
    };
    // Every statistic at once, from one read of each bonus source (all 0 for an incomplete unit,
    // except the battle extras).
    void ComputeStatistics(Statistics& out);
    int32_t GetParam1Base();
    int32_t GetParam2Base();
    int32_t GetParam3Base();
    int32_t GetParam1Total();
    int32_t GetParam2Total();
    int32_t GetParam3Total();
    int32_t ComputeStatA();
    int32_t ComputeStatB();
    int32_t GetDerivedStat1();
    int32_t GetDerivedStat2();
    int32_t GetDerivedStat3();
    int32_t GetDerivedStat4();
    int32_t GetDerivedStat5();
    int32_t GetDerivedStat6();
    int32_t GetDerivedStat1Scaled();
    int32_t GetDerivedStat2Scaled();
    int32_t GetDerivedStat3Scaled();
    int32_t GetDerivedStat4Scaled();
    int32_t GetDerivedStat5Scaled();
    int32_t GetDerivedStat6Scaled();
    int32_t GetDerivedStat1Flat();
    int32_t GetDerivedStat2Flat();
    int32_t GetDerivedStat3Flat();
    int32_t GetDerivedStat4Flat();
    int32_t GetDerivedStat5Flat();
    int32_t GetDerivedStat6Flat();
    int32_t GetClassStat();
    int32_t GetBattleExtraA();
    int32_t GetBattleExtraB();
    int32_t GetBattleExtraC();
    int32_t GetBattleExtraD();
    // Current stat A and B (data record properties 6 and 7).
    int32_t GetCurrentStatA() const;
    int32_t GetCurrentStatB() const;
    void SetCurrentStatA(int32_t value);
    void SetCurrentStatB(int32_t value);
    // Current / full value as float divisions (a full value of 0 gives an infinite or NaN ratio).
    float GetStatARatio();
    float GetStatBRatio();
    // Current = clamp(int(delta) + current, 0, full); stat A of a unit in state -1 becomes 0. The UI
    // manager hears of the change unless remoteUnit; with save the roster sends the unit's items
    // request (1 and "statA" for stat A, 2 and "statB" for stat B: the record's member names).
    void AdjustStatA(bool save, float delta);
    void AdjustStatB(bool save, float delta);
    // Above state 0 both current values become the full ones; property 18 becomes 0 in any case.
    void RefillStats();
    // The own bonus set becomes its element-wise sum with the set (nothing for null).
    void AddBonuses(StatBlock* set);
    // A fresh all-zero own bonus set.
    void ResetBonuses();
    // The own bonus set (made on first use).
    StatBlock* GetBonuses();
    // The stats a skill formula scales with: the three parameter totals.
    int32_t GetStatA() override { return GetParam1Total(); }
    int32_t GetStatB() override { return GetParam2Total(); }
    int32_t GetStatC() override { return GetParam3Total(); }
    System::Object* CvObject() noexcept override { return this; }
    static cv::Str CurrentStatAField();
    static cv::Str CurrentStatBField();

    // Skills
    //
    // Slot 0 holds the class skill, slots 1-3 the character's (the player's own unit's from the
    // profile). A slot is enabled when it has a skill id and, for the player's own unit, its level
    // reaches UnitRosterManager::GetUnlockLevel (slot), for any other unit its band number reaches
    // UnitRosterManager::GetLevelBandNumber (slot). Skill levels are the data record's list
    // (1, 1, 1, 1 when missing); skill points are its property 15.
    bool IsSlotEnabled(int32_t slot);
    // The slot's entry of the level list; 0 beyond it.
    int32_t GetSkillLevel(int32_t slot);
    // Null for a slot outside 0-3 or an empty slot.
    SkillRecord* GetSkillRow(int32_t slot);
    // The first of the four rows with the id; null when none.
    SkillRecord* FindSkillRow(int32_t skillId);
    // The first slot whose row is active (its first int above 0); -1 when none.
    int32_t FindFirstActiveSlot();
    // base + perLevel * max(0, skill level - 1) of the slot's row (an empty slot gives 0).
    int32_t GetSkillScaledValue(int32_t slot);
    // base + perLevel * (level - 1), without a lower bound; 0 for no row.
    static int32_t GetSkillValueAt(SkillRecord* skill, int32_t level);
    // BattleCalc::GetEffectValue of the slot's row for this unit at the level (formula 1 the first
    // block, any other the second); 0 for an incomplete unit or an empty slot.
    float GetSkillEffect(int32_t slot, int32_t formula, int32_t level);
    float GetSkillEffectAtSlotLevel(int32_t slot, int32_t formula);
    int32_t GetSkillEffectValue(int32_t slot, int32_t formula);
    int32_t GetSkillEffectValueAt(int32_t slot, int32_t formula, int32_t level);
    // BattleCalc::GetKindByName of the slot's row; 0 for an empty slot.
    int32_t GetSkillCategory(int32_t slot);
    // Rebuilds what the skills add: a fresh own set, the slot set's entry skills and the enabled
    // self-kind slot skills into it, then the registry's party and neutral sets reset and every
    // member of the current party applying its party skills.
    void RefreshEffects();
    // Every enabled party-kind slot's skill to SkillRegistry::ApplyPartySkill at its level.
    void ApplyPartySkills();
    // A self-kind skill to SkillRegistry::ApplySelfSkill, only while no refresh has finished.
    void ApplySelfSkill(SkillRecord* skill, int32_t level);
    // The slot's row when it is passive (first int 0 or less) and the slot enabled.
    void ApplySlotSkill(int32_t slot);
    // The paid slot actions. Level up: the slot must be enabled and below "skill_level_max"
    // (default 10: else the maximum-level message), its SkillLevelCostTable row's required skill
    // points must be there (else the short-of-points message), currency 1 must cover the cost
    // (RewardManager::CanApply); then action 32 {unit key, slot} goes out through
    // RewardManager::SendUserAction and the roster saves. Reset: enabled slot, currency 2 must
    // cover "skill_slot_reset_cost" (default 100); action 85. The level and points change only when
    // the server's answer arrives (HandleLevelUpAnswer / HandleResetAnswer). onDone may be null.
    bool LevelUpSkill(int32_t slot, cv::Delegate<void()>* onDone);
    bool ResetSkillSlot(int32_t slot, cv::Delegate<void(int32_t)>* onDone);
    // The answers: level up on result 1 raises the slot's level by one and takes the server's skill
    // points, then onDone, a confirmation popup and the effect refresh; another result shows the
    // failure popup. Reset: level 1, skill points = b, the effect refresh, then onDone (a).
    void HandleLevelUpAnswer(int32_t slot, int32_t result, int32_t skillPoints, cv::Delegate<void()>* onDone);
    void HandleResetAnswer(int32_t slot, int32_t a, int32_t b, cv::Delegate<void(int32_t)>* onDone);
    // Skill points = points; every skill level becomes 1.
    void SetSkillPointsAndResetLevels(int32_t points);
    static constexpr int32_t kSkillSlotResetRequest = 85;
    // The keys of the two ints of the slot actions' answer (A: the result, B: the skill points).
    static cv::Str SkillAnswerAKey();
    static cv::Str SkillAnswerBKey();
    static cv::Str PartyEffectKind();
    static cv::Str SelfEffectKind();
    static cv::Str SkillMaxLevelMessage();
    static cv::Str SkillPointsShortMessage();

    CV_CLASS(CharacterUnitModel, System::Object, CV_INTERFACES(IBattleController),
             CV_NONSERIALIZED(data, character, classRow, growth, band, skillIds, skills, bonuses, battleAdjust1,
                              battleAdjust2, battleAdjust3, remoteUnit, recomputing, recomputed, characterRecord, linkedSet,
                              extraState));
};
}  // namespace Game
