#pragma once
// One equipment piece the player owns: its saved record (DataEntryValue, what the server and the
// local store exchange) joined with the master rows that describe it (its EquipmentRecord, the
// category row and the slot kind the category names) and the skill options it carries.
//
//     auto* piece = cv::New<Game::DataEntry>(1, equipmentId, 1, true);   // a new piece, rolled
//     if (piece->IsValid()) storage->AddEntry(piece, true, false);
//     float attack = piece->GetTotalStatA();                              // with its growth bonus
//
// A new piece takes a fresh uid from the game's id generator (kind 4), so uids never repeat. A
// roll draws each stat uniformly in [min, max], in the order A to E (a range with max = min draws
// no random number), then the three skill options from the equipment's pool keys (an option never
// repeats an earlier option's skill; the no-pool key keeps the option as it was). A stat total adds
// the growth profile's bonus for the plus level; a growth key that names no profile (only a merge
// can make one) adds nothing and is logged once per piece. Nothing here saves but SaveKind. Main
// thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Data/Master/ExternalTables.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class EquipmentRecord;
class EquipmentCategoryRecord;
class SkillPoolRecord;
class SkillRecord;
class GrowthProfileRecord;
class CharacterClassRecord;
class MasterDataRegistry;

// The saved record of a piece.
class DataEntryValue final : public System::Object
{
public:
    static constexpr int32_t kUidKind = 4;
    static constexpr int32_t kWornCode = 100;

    int64_t uid = 0;
    int32_t code = 0;  // the storage kind; 100: worn by a unit
    int32_t equipmentId = 0;
    int32_t plusLevel = 0;
    System::DateTime acquiredAt;
    int64_t ownerUid = 0;  // the wearer while worn
    int32_t statA = 0, statB = 0, statC = 0, statD = 0, statE = 0;
    int32_t option1Id = 0, option2Id = 0, option3Id = 0;  // SkillPoolTable ids, 0: none
    cv::List<int32_t>* marks = nullptr;

    DataEntryValue();
    // A new piece: a fresh uid, acquired now (server clock), no stats or options, one mark 0.
    DataEntryValue(int32_t kind, int32_t equipment, int32_t level);
    // A copy (its own mark list).
    static DataEntryValue* Copy(DataEntryValue* source);
    // Clears everything but the code; one mark 0.
    void Reset();
    CV_CLASS(DataEntryValue, System::Object,
             CV_SERIALIZED(uid, code, equipmentId, plusLevel, acquiredAt, ownerUid, statA, statB, statC, statD, statE,
                           option1Id, option2Id, option3Id, marks));
};

// One resolved skill option of a piece.
class EquipmentSkillOption final : public System::Object
{
public:
    int32_t skillId = 0;
    int32_t skillLevel = 0;
    SkillPoolRecord* poolRow = nullptr;
    SkillRecord* skill = nullptr;

    void Reset();
    // Resolves the pool row and its skill; false (and the other fields kept) when either is missing.
    bool Set(int32_t poolRowId);
    // The same from the pool row itself.
    bool Set(SkillPoolRecord* row);
    bool IsValid() const { return skillId != 0 && poolRow != nullptr && skill != nullptr; }
    CV_CLASS(EquipmentSkillOption, System::Object, CV_NONSERIALIZED(skillId, skillLevel, poolRow, skill));
};

class DataEntry final : public System::Object
{
public:
    DataEntryValue* value = nullptr;
    EquipmentRecord* equipment = nullptr;
    EquipmentCategoryRecord* category = nullptr;
    int32_t slot = -1;
    cv::List<EquipmentSkillOption*>* options = nullptr;
    bool fits = false;

    // The empty-slot placeholder.
    DataEntry();
    // A copy of a saved record, fitting, refreshed (rolled when asked).
    DataEntry(DataEntryValue* source, bool roll);
    // A new piece (a fresh uid), refreshed (rolled when asked).
    DataEntry(int32_t code, int32_t equipmentId, int32_t plusLevel, bool roll);

    DataEntryValue* get_First() const { return value; }
    EquipmentRecord* get_Second() const { return equipment; }
    EquipmentCategoryRecord* get_Category() const { return category; }
    int32_t get_Type() const { return slot; }
    // The piece's option list: the same list for the piece's life, refilled by every refresh and
    // rebuild (copy it to keep the options as they were).
    cv::List<EquipmentSkillOption*>* get_Options() const { return options; }
    bool get_Fits() const { return fits; }

    // Resolves the rows (false when the equipment or its category has no row), rolls when asked,
    // rebuilds the options and ensures the mark list.
    bool Refresh(bool roll);
    void RebuildOptions();
    // The same, taking the pool rows a roll just drew (null: look the slot's id up) in slot order.
    void RebuildOptions(SkillPoolRecord* const (&drawnRows)[3]);
    void EnsureMarks();
    void Reset();
    bool IsValid() const;
    int32_t GetEquipmentIdIfValid() const;
    int64_t GetUidIfValid() const;
    int32_t GetFirstValueIfValid() const;
    int32_t GetCodeIfValid() const;
    bool IsEquipped() const;
    bool SaveKind();
    // Puts the other record in place (itself, not a copy); on a failed refresh the old record
    // comes back and false is returned.
    bool ReplaceValue(DataEntryValue* other);
    bool ChangeEquipment(int32_t equipmentId);
    bool SetPlusLevel(int32_t level);
    bool AddPlusLevel(int32_t delta);
    EquipmentSkillOption* GetOption(int32_t index);
    int32_t GetOptionSkillId(int32_t index);
    int32_t GetOptionSkillLevel(int32_t index);
    SkillRecord* GetOptionSkill(int32_t index);
    bool CheckFits(CharacterClassRecord* classRow);
    int32_t GetFirstMark();
    void SetFirstMark(int32_t mark);
    // The equipment's level less the level-lowering options' amounts.
    int32_t GetEffectiveLevel();
    int32_t GetSecondValue();
    float GetBaseStatA() const { return static_cast<float>(value->statA); }
    float GetBaseStatB() const { return static_cast<float>(value->statB); }
    float GetBaseStatC() const { return static_cast<float>(value->statC); }
    float GetBaseStatD() const { return static_cast<float>(value->statD); }
    float GetBaseStatE() const { return static_cast<float>(value->statE); }
    float GetTotalStatA() { return TotalStat(0); }
    float GetTotalStatB() { return TotalStat(1); }
    float GetTotalStatC() { return TotalStat(2); }
    float GetTotalStatD() { return TotalStat(3); }
    float GetTotalStatE() { return TotalStat(4); }
    // The growth column for the plus level (2-10 the int columns, 11 rate1, else 0).
    static float GetGrowthBonus(GrowthProfileRecord* row, int32_t plusLevel);
    // The skill effect key whose options lower the effective level.
    static cv::Str LevelLoweringEffectKey() { return CV_LIT(u"equipment_level_down"); }

    CV_CLASS(DataEntry, System::Object,
             CV_NONSERIALIZED(value, equipment, category, slot, options, fits), CV_PRIVATE(m_GrowthKeyReported));

private:
    float TotalStat(int32_t stat);
    static cv::List<EquipmentSkillOption*>* NewOptionList();
    // Both with the registry the refresh took once.
    void Roll(MasterDataRegistry* data, SkillPoolRecord* (&drawnRows)[3]);
    void RebuildOptions(MasterDataRegistry* data, SkillPoolRecord* const (&drawnRows)[3]);
    // Whether the piece has reported its growth key naming no growth profile.
    bool m_GrowthKeyReported = false;
};
}  // namespace Game
