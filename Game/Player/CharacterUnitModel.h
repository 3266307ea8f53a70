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
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Data/UserEquipment/EquipmentSet.h"
#include "Game/Player/PlacedObjectManager.h"
#include "Game/Player/UnitExtraState.h"
#include "Game/Player/UnitModel.h"
#include "Game/Player/UserValueRecord.h"
#include "Game/Server/UserUnitData.h"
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
class SkillRecord;
class StatBlock;

class CharacterUnitModel final : public UnitModel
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

    // --- Statistics -------------------------------------------------------------------------------
    // Attribute A, B or C (index 0-2; 0 for any other): (the character's base value + the band's
    // attributeBonus unless the unit is the leader + growth * (level - 1) above level 1 + the
    // unit's allocated points) * (1 + the attribute percentage bonus / 100), cut toward zero, in
    // single precision. The percentage bonus is the sum of the unit's bond records (its own, the
    // global one and its class family's) under the attribute percentage kind name.
    int32_t GetAttribute(int32_t index);
    // The two class stats: StatFormula::GrowStat (class baseStatA, level, attribute A) and
    // StatFormula::GrowStatB (baseStatB, level, attribute C), each plus the class-stat bonus of the
    // unit's own record and its side's, times 1 + their percentage bonus / 100, cut toward zero; 0
    // while the model is incomplete.
    int32_t ComputeStatA();
    int32_t ComputeStatB();
    // The text of the attribute percentage bonus kind.
    static cv::Str AttributePercentKind();
    // The current stats A and B recomputed into the data record.
    void RefillStats()
    {
        if (data == nullptr)
            return;
        data->statA = ComputeStatA();
        data->statB = ComputeStatB();
    }

    // --- Skills -----------------------------------------------------------------------------------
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
    // The message keys LevelUpSkill shows.
    static cv::Str SkillAtCapKey();
    static cv::Str SkillNeedsLevelUpsKey();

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
    // overwrite the record, then onDone. False for an incomplete unit.
    bool SendAllocation(cv::List<int32_t>* amounts, cv::Delegate<void()>* onDone, cv::Delegate<void()>* onFail);
    // Applies an allocation answer's values: the three allocated points and the growth points.
    // False (and nothing changed) when the answer lacks them.
    bool ApplyAllocationAnswer(ParamBag* answer);
    int32_t GetLevel() const { return data == nullptr ? 0 : data->level; }
    int32_t GetLevelCap() const { return data == nullptr ? 0 : data->levelCap; }
    int32_t GetBand() const { return data == nullptr ? 0 : data->band; }
    // The answer's parameter keys of the allocation answer.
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

    // The fixed texts of the unit's keys and matches.
    static cv::Str TextKeySuffix();
    static cv::Str NameKeySuffix();
    static cv::Str LevelTextPrefix();
    static cv::Str FlagListField();

    CV_CLASS(CharacterUnitModel, UnitModel,
             CV_NONSERIALIZED(growth, classRow, band, linkedSet, characterRecord, customData, elementCode, remoteUnit,
                              recomputing, recomputed));
};
}  // namespace Game
