#pragma once
// The model of one character unit the player owns: its data record (UserUnitData) joined with the
// master rows of its character (character, rarity, class and band rows), its linked equipment
// slot set, its character's placed objects and its extra-state record.
//
//     Game::CharacterUnitModel* unit = Game::CharacterUnitModel::Create(0, 0, 0, 0, 100, 0);
//     if (unit != nullptr && unit->TryLevelUp() > 0) roster->SaveUnits();
//
// Creation (Create, CreateCustom) never raises: a missing row or any other error gives null. The
// two constructors that can fail are the factories FromStored (a stored record: a missing record
// or character row raises ArgumentException) and FromArguments (Create's arguments: no unit
// raises ArgumentException). cv::New<CharacterUnitModel>() is the empty unit the roster keeps as
// its placeholder. Main thread only.
//
// Levels: the XP needed to be at level L is the LevelExpTable row L's cumulative value (expA for a
// state of 0 or less, expB above; 0 without a row). Levelling stops at the cap, when XP runs
// short, and at the table's highest level: levels the table does not reach are never entered, so
// a huge cap over a short or empty table ends at once.
//
// Statistics (CharacterUnitStats.cpp) and skills (CharacterUnitSkills.cpp) are described in their
// blocks below; for the skill formulas the unit is an IBattleController whose three stats are its
// parameter totals.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Units/BattleController.h"
#include "Game/Player/UserEquipment/EquipmentSet.h"
#include "Game/Player/Units/PlacedObjectManager.h"
#include "Game/Player/Units/UnitExtraState.h"
#include "Game/Player/Units/UnitModel.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class CharacterClassRecord;
class CharacterPlacedObjects;
class CharacterRarityRecord;
class CharacterRecord;
class DataEntry;
class EquipmentRecord;
class LevelBandRecord;
class ParamBag;
class SkillLevelCostRecord;
class SkillRecord;
class StatBlock;

class CharacterUnitModel final : public UnitModel, public IBattleController
{
public:
    static constexpr int32_t kLeaderRole = 2;
    static constexpr int32_t kSkillLevelUpRequest = 32;
    static constexpr int32_t kHireOffer = 11;
    static constexpr int32_t kAllocationAction = 3;
    static constexpr int32_t kFlagListItems = 4;

    // The rarity row of the character row's rarity id.
    CharacterRarityRecord* growth = nullptr;
    // The character's class, or for the player's own unit (state 2) the class chosen in the profile.
    CharacterClassRecord* classRow = nullptr;
    LevelBandRecord* band = nullptr;
    // The unit's linked equipment slot set: its key and five entries.
    EquipmentSet* linkedSet = nullptr;
    // The placed objects of the unit's character, whose totals add to its statistics.
    CharacterPlacedObjects* characterRecord = nullptr;
    // After a character id, the character's name key.
    static constexpr const char16_t nameKeySuffix[] = u"_name";
    // The parsed custom data (GetCustomData), cached.
    System::Object* customData = nullptr;
    int32_t elementCode = 0;
    // A unit of another player, built from that player's loaded record: no roster or account
    // bonuses, no notices, and names from that player's presets.
    bool remoteUnit = false;
    // recomputing while RefreshEffects runs; recomputed (the effects applied) once it has finished.
    bool recomputing = false, recomputed = false;
    // What a play leaves on the unit for its length, in its least form until the play's unit
    // states are built; a return home clears it (UnitRosterManager::ResetUnitStates).
    System::Object* temporaryState = nullptr;

    // The empty unit: a fresh data and extra-state record, no rows, element 0, an empty slot set
    // for key 0 and a default placed-object record.
    CharacterUnitModel();

    // The unit of stored records: the character row by the record's character id, its rarity row
    // and the record's band row (absent ones stay null), the class (for state 2 the profile's,
    // which is first set to the character's class when 0), a new slot set told the class, the
    // character's placed objects, the custom data and the skill slots. ArgumentException for a
    // null record or an unknown character id.
    static CharacterUnitModel* FromStored(UserUnitData* record, UnitExtraState* extra);
    // Create (arguments) adopted into a unit with its own slot set for the key; ArgumentException
    // when Create gives nothing.
    static CharacterUnitModel* FromArguments(int64_t key, int32_t characterId, int32_t category, int32_t state,
                                             int32_t bandInput, int32_t capPreset);

    // A new unit of a character (0: drawn from the table's rows 2 and later, never the two rows of
    // the player's own unit), its band rolled from bandInput and its cap drawn within the band
    // unless capPreset is not 0; key 0 draws a new key of kind 1. Null when anything is missing.
    static CharacterUnitModel* Create(int64_t key, int32_t characterId, int32_t category, int32_t state,
                                      int32_t bandInput, int32_t capPreset);
    // Another player's unit as that player's record gives it: the given class and band, level,
    // skill levels (at most four) and skill ids; the slot set from the items the player state
    // manager keeps for the key; the bonus set plus extraBonuses. It keeps a cap of 1, so it does
    // not level. Null for character id 0 and for any missing row or error.
    static CharacterUnitModel* CreateCustom(int64_t key, int32_t characterId, int32_t band, int32_t classId,
                                            int32_t state, int32_t level, cv::List<int32_t>* skillLevels,
                                            cv::List<int32_t>* skillIds, StatBlock* extraBonuses);
    // 1-5 unchanged; 100 and 101 draw from their RarityRateTable row's five weights (index + 1, 1
    // when the draw fails or the row is missing); anything else gives 1.
    static int32_t RollBandNumber(int32_t input);

    // --- data, rows and records -------------------------------------------------------------------
    UserUnitData* get_Data() const { return data; }
    void set_Data(UserUnitData* value) { data = value; }
    void SetUnitData(UserUnitData* value) { data = value; }
    void set_ExtraState(UnitExtraState* value) { extraState = value; }
    void SetExtraState(UnitExtraState* value) { extraState = value; }
    CharacterRarityRecord* get_Rarity() const { return growth; }
    void set_Rarity(CharacterRarityRecord* value) { growth = value; }
    CharacterClassRecord* get_ClassRecord() const { return classRow; }
    void set_ClassRecord(CharacterClassRecord* value) { classRow = value; }
    LevelBandRecord* get_BandRecord() const { return band; }
    void set_BandRecord(LevelBandRecord* value) { band = value; }
    EquipmentSet* get_LinkedSet() const { return linkedSet; }
    void set_LinkedSet(EquipmentSet* value) { linkedSet = value; }
    CharacterPlacedObjects* get_CharacterRecord() const { return characterRecord; }
    System::Object* get_CustomData() const { return customData; }
    void set_CustomData(System::Object* value) { customData = value; }
    bool get_RemoteUnit() const { return remoteUnit; }
    void set_RemoteUnit(bool value) { remoteUnit = value; }
    bool get_EffectsApplied() const { return recomputed; }
    void set_EffectsApplied(bool value) { recomputed = value; }
    bool get_Flag() const override { return remoteUnit; }
    // The data record's key; 0 without a record.
    int64_t GetUnitKey() const;
    bool IsLeader() const { return data != nullptr && data->state == kLeaderRole; }
    // A data record, an extra-state record, the character, rarity and class rows, a key and a
    // character id that are not 0, and a slot set.
    bool IsComplete() const;

    // --- set-up -----------------------------------------------------------------------------------
    // The four slots' skill ids (the class skill, then the character's three, or for the player's
    // own unit the three chosen in the profile) given to SetSkills; nothing without a character row.
    void BuildSkillSlots();
    // The slot ids in the order BuildSkillSlots gives them.
    cv::List<int32_t>* SkillIdList();
    // Keeps the ids and looks up each non-zero id's skill row; gives the number of ids. A fifth id
    // raises IndexOutOfRangeException.
    int32_t SetSkills(cv::List<int32_t>* ids);
    // Property 22 becomes a list of at least two ints.
    void EnsureFlagList();
    // The given record, or a new one: a default one for character id 0, else the character's.
    void SetCharacterRecord(CharacterPlacedObjects* record);
    // With the custom-data flag 1 and a custom text: the cached object, else the text parsed as
    // JSON and cached (a text that is not JSON logs and gives null). Otherwise null.
    System::Object* GetCustomData();
    // The player's own unit takes another class: the slot set is told it, the profile's three
    // chosen skills are cleared and the four skill levels become 1.
    void ChangeClass(CharacterClassRecord* row);
    // Stores the class row and its element code.
    void SetClassRecord(CharacterClassRecord* row);
    // 1, 2 or 3 for the class's element key; 0 for any other key, no key or no row.
    static int32_t GetElementCode(CharacterClassRecord* row);
    // The element code of the class of the character's class id; 0 for no row.
    static int32_t GetElementCodeOfCharacter(CharacterRecord* row);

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
    //   stat B            = int((int(u20 + r20) / 100 + 1) * (GrowStatSecond(class B base, level,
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
    void AddBonuses(StatBlock* set) override;
    // A fresh all-zero own bonus set.
    void ResetBonuses();
    // The own bonus set (made on first use).
    StatBlock* GetBonuses() override;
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
    int32_t GetSkillLevel(int32_t slot) override;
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
    // the server's answer arrives (HandleLevelUpAnswer / HandleResetAnswer): the action record's
    // JSON in it, read with the game's JSON library, gives the outcome (B text) and the skill points
    // (C text) as ints; an answer without them is logged and read as a failed one (level up) or
    // leaves the skill points (reset). True when the action went out: then exactly one of onDone
    // and onFail runs later (onFail for a failed outcome or a request error, so that a screen can
    // release its in-flight state); false when a client check refused it and neither runs. Either
    // callback may be null.
    bool LevelUpSkill(int32_t slot, cv::Delegate<void()>* onDone, cv::Delegate<void()>* onFail = nullptr);
    bool ResetSkillSlot(int32_t slot, cv::Delegate<void(int32_t)>* onDone, cv::Delegate<void()>* onFail = nullptr);
    // The level-up's price in currency 1 of a cost row (0 for none), the one value the check and
    // the screens' labels use: the row's cost, the lowest int read as the highest (its negation
    // would overflow).
    static int32_t SkillLevelUpPrice(SkillLevelCostRecord* row);
    // The reset's price in currency 2: "skill_slot_reset_cost" (default 100), the one value the
    // check, the charge and the screens' labels use.
    static int32_t SkillSlotResetPrice();
    // The answers: level up on result 1 raises the slot's level by one and takes the server's skill
    // points, then onDone, a confirmation popup and the effect refresh; another result shows the
    // failure popup, then onFail. Reset: level 1, skill points = b, the effect refresh, then onDone (a).
    void HandleLevelUpAnswer(int32_t slot, int32_t result, int32_t skillPoints, cv::Delegate<void()>* onDone,
                             cv::Delegate<void()>* onFail = nullptr);
    void HandleResetAnswer(int32_t slot, int32_t a, int32_t b, cv::Delegate<void(int32_t)>* onDone);
    // Skill points = points; every skill level becomes 1.
    void SetSkillPointsAndResetLevels(int32_t points);
    static constexpr int32_t kSkillSlotResetRequest = 85;
    static cv::Str PartyEffectKind();
    static cv::Str SelfEffectKind();
    static cv::Str SkillMaxLevelMessage();
    static cv::Str SkillPointsShortMessage();

    // Skill inheritance (CharacterUnitInherit.cpp): the player's own unit (state 2) takes into
    // targetSlot the skill of another unit's slot, with that unit's level of it. Action 33 {this
    // unit's key, targetSlot, the other unit's key, its slot} goes out through
    // RewardManager::SendUserAction; the answer's action record names the slot (C text), the skill
    // id (D) and the level (E), each a decimal int, which ApplyInheritAnswer takes before onDone
    // runs. An answer without them, or naming another slot than the one asked for, a skill without
    // a row or a level below 1, is logged, changes nothing and runs onFail, as a request error
    // does. False (nothing sent, neither callback) for any other unit, a slot outside 0-3 or a
    // source key of 0. Either callback may be null.
    static constexpr int32_t kSkillInheritRequest = 33;
    bool SendSkillInherit(int32_t targetSlot, int64_t sourceKey, int32_t sourceSlot, cv::Delegate<void()>* onDone,
                          cv::Delegate<void()>* onFail);
    // Slot 1-3: the profile's chosen skill of the slot becomes the id (slot 0, the class skill,
    // keeps its id); the slot's level becomes the level, the slots are rebuilt, the effects
    // refreshed and the roster saved. False (nothing changed) for a slot outside 0-3, a level
    // below 1, an id without a skill row or a unit that is not the own one.
    bool ApplyInheritAnswer(int32_t slot, int32_t skillId, int32_t level);

    // --- levels, XP and growth points -------------------------------------------------------------
    // The XP needed to be at a level for this unit's curve; 0 when the table has no such row.
    int32_t GetExpForLevel(int32_t level) const;
    // (XP - need(level)) / (need(level + 1) - need(level)); 1 when that span is not positive.
    float GetLevelProgress() const;
    bool CanReachNextLevel(int32_t level, int32_t cap, int32_t xp) const;
    // Levels gained from the current XP: 0 in state 1, at the cap, or with too little XP.
    int32_t TryLevelUp();
    // Enters levels from `level` on while the XP reaches the next one and the cap and the XP
    // table allow; each level entered grants its rewards.
    void ApplyLevelsFrom(int32_t level);
    // Growth points + the rarity row's points per level; skill points + 1.
    void GrantLevelRewards();
    // Writes the four values; a rise in XP has the UI show the gain for the unit.
    void SetProgress(int32_t level, int32_t xp, int32_t skillPoints, int32_t growthPoints);
    // State, XP, level, skill points and growth points from the server's record, then RefillStats.
    void ApplyServerUpdate(UserUnitData* update);
    bool SetLevelCap(int32_t cap, bool save);
    bool SetBandAndCap(int32_t bandNumber, int32_t cap, bool save);
    // One unspent growth point onto parameter 1, 2 or 3; false for an incomplete unit or no points.
    bool AllocateToParam1();
    bool AllocateToParam2();
    bool AllocateToParam3();
    // Takes amounts[0..2] back from parameters 1-3 and returns every amount to the growth points.
    void RevertAllocation(cv::List<int32_t>* amounts);
    // Sends the amounts (unit action 3); the answer's three allocated values and growth points
    // overwrite the record, then onDone. False for an incomplete unit and for a send the session
    // refuses (not ready: nothing goes out and neither callback runs).
    bool SendAllocation(cv::List<int32_t>* amounts, cv::Delegate<void()>* onDone, cv::Delegate<void()>* onFail);
    // Applies an allocation answer's values: the three allocated points and the growth points.
    // False (and nothing changed) when the answer lacks them.
    bool ApplyAllocationAnswer(ParamBag* answer);
    int32_t GetLevel() const override { return data == nullptr ? 0 : data->level; }
    int32_t GetLevelCap() const { return data == nullptr ? 0 : data->levelCap; }
    int32_t GetBand() const { return data == nullptr ? 0 : data->band; }
    // The allocation answer's keys: the three allocated values (a JSON list) and the unspent growth
    // points (decimal text), the unit action's second and third texts.
    static cv::Str AllocationListKey();
    static cv::Str AllocationPointsKey();

    // --- equipment, price, texts and small state --------------------------------------------------
    // The class row's equipment category key of slot type 0-3; the empty text otherwise.
    cv::Str GetEquipCategory(int32_t slotType) const;
    bool CanEquipCategory(int32_t slotType, cv::Str category) const;
    bool CanEquip(EquipmentRecord* equipment) const;
    bool CanEquipById(int32_t equipmentId) const;
    bool CanEquipEntry(DataEntry* entry) const;
    bool MeetsEquipRequirement(DataEntry* entry) const;
    // The character's price; a reserve unit's is discounted by the reserve list's entry `index`.
    int32_t GetPrice(int32_t index) const;
    // The price of a unit (0 for none); kept for the screens that ask the class.
    static int32_t GetPrice(CharacterUnitModel* unit, int32_t listIndex);

    cv::Str GetDisplayName() const;
    cv::Str GetDisplayText() const;
    cv::Str GetSlotText(int32_t slot) const;
    cv::Str GetNameTextKey() const;
    cv::Str GetNameKey() const;
    cv::Str GetClassTextKey() const;
    cv::Str GetLevelText() const;
    // A character's asset name, flag value and grade, a preset's in their place (the loaded
    // player's for `remote`, else the one in use here).
    static cv::Str GetCharacterName(int32_t characterId, bool remote = false);
    static int32_t GetCharacterFlagValue(int32_t characterId, bool remote = false);
    static int32_t GetCharacterGrade(int32_t characterId, bool remote = false);
    // The same three under their older names (the asset name, category and variant of a worn skin).
    static int32_t GetCategoryOf(int32_t characterId, bool flagged = false);
    static int32_t GetVariantOf(int32_t characterId, bool flagged = false);
    static cv::Str GetAssetNameOf(int32_t characterId, bool flagged = false);
    int32_t GetMasterId() const;
    // The class row's id; NullReferenceException without one.
    int32_t GetClassId() const;
    // An effect row's value, doubled when the unit is its target: 0 unless the kind text is the
    // matched kind; the target "all" gives the value, "flag_1" / "flag_0" double it when the
    // character's flag value is 1 / 0, and a target holding "cls_" doubles it when the number from
    // its fifth character on is the character's class id (a text too short or not a number there
    // matches no class).
    int32_t GetMatchedValue(cv::Str kind, int32_t value, cv::Str target) const;

    int32_t GetFlag0();
    void SetFlag0(int32_t value, bool save);
    int32_t ConsumeFlag1();
    void SetFlag1(int32_t value, bool save);

    void SetPlaceCell(GridPair cell, bool save);
    bool SetPlaceOrder(int32_t order, bool save);
    void SetCustomData(int32_t flag, cv::Str text);

    int32_t GetState() const { return data == nullptr ? 0 : data->state; }
    void SetState(int32_t state);
    bool IsAvailable() const { return GetState() >= 0; }
    bool IsAway() const { return GetState() < 0; }
    bool IsInPartyList(bool requireAvailable) const;
    int32_t GetProperty18() const { return data == nullptr ? 0 : data->property18; }
    void SetProperty18(int32_t value);
    int32_t GetBaseAnswerA() const { return 0; }
    int32_t GetBaseAnswerB() const { return 1; }


    // --- the battle unit's controller (IUnitController, through UnitModel) -----------------------
    void RefreshModel() override { RefreshEffects(); }
    int32_t GetScalingStat1() override { return GetStatA(); }
    int32_t GetScalingStat2() override { return GetStatB(); }
    int32_t GetSpeed() override { return GetStatC(); }
    int32_t GetSkillValue(int32_t slot, int32_t valueKind) override { return GetSkillEffectValue(slot, valueKind); }
    int32_t GetKind() const override { return kCharacterKind; }
    int32_t GetHp() override { return GetCurrentStatA(); }
    void SetHp(int32_t value) override { SetCurrentStatA(value); }
    int32_t GetSp() override { return GetCurrentStatB(); }
    void SetSp(int32_t value) override { SetCurrentStatB(value); }
    int32_t GetMaxHp() override { return ComputeStatA(); }
    int32_t GetMaxSp() override { return ComputeStatB(); }
    int32_t GetAttack() override { return GetDerivedStat1(); }
    int32_t GetDefense() override { return GetDerivedStat2(); }
    int32_t GetMagicDefense() override { return GetDerivedStat3(); }
    int32_t GetStatusPower() override { return GetDerivedStat4(); }
    int32_t GetStatusResistance() override { return GetDerivedStat5(); }
    int32_t GetCriticalRate() override { return GetDerivedStat6(); }
    int32_t GetCriticalDamage() override { return GetClassStat(); }
    int32_t GetModelId() override { return GetMasterId(); }
    SkillRecord* GetSkill(int32_t slot) const override
    {
        return skills != nullptr && slot >= 0 && slot < kSlotCount ? (*skills)[slot] : nullptr;
    }
    // A character stands where its battle unit puts it: nothing to store.
    void MoveTo(GridCell, bool) override {}
    void ChangeHp(bool save, float amount) override { AdjustStatA(save, amount); }
    void ChangeSp(bool save, float amount) override { AdjustStatB(save, amount); }
    // Another player's unit fights on the enemy side.
    bool GetTeam() override { return remoteUnit; }

    // The fixed texts of the unit's keys and matches.
    static cv::Str TextKeySuffix();
    static cv::Str NameKeySuffix();
    static cv::Str LevelTextPrefix();
    static cv::Str FlagListField();

    CV_CLASS(CharacterUnitModel, UnitModel, CV_INTERFACES(IBattleController),
             CV_NONSERIALIZED(growth, classRow, band, linkedSet, characterRecord, customData, elementCode, remoteUnit,
                              recomputing, recomputed, temporaryState));
};
}  // namespace Game
