#pragma once
// An owned piece of equipment: its stored data (DataEntryValue), bound to the catalogue row it is
// made from and that row's category (DataEntry::Bind), its resolved options, and its stat totals
// with the growth bonus; and a character's equipment set of five slots (LinkedSet).
//
//     auto* piece = cv::New<DataEntry>();
//     piece->value = cv::New<DataEntryValue>();
//     piece->value->equipmentId = 210106;
//     piece->Bind(true);                    // a new piece: rolls its stats and options
//     float attack = piece->GetStatATotal();
//
// A roll draws each stat as min + RandomUtil::Range(0, max - min + 1) where the row's max exceeds
// its min (a fixed range draws nothing), in the order A to E, then the options from the row's
// three skill-pool keys (SkillPoolTable::RollSlots). Main thread only, as the tables are.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class EquipmentRecord;
class EquipmentCategoryRecord;
class GrowthProfileRecord;
class SkillPoolRecord;
class SkillPoolTable;
class SkillRecord;
class SkillTable;

class DataEntryValue final : public System::Object
{
public:
    int32_t equipmentId = 0;
    int32_t statA = 0, statB = 0, statC = 0, statD = 0, statE = 0;
    // The SkillPoolTable row ids drawn for option slots 1-3; 0 for none.
    int32_t option1 = 0, option2 = 0, option3 = 0;
    // The piece's growth level: 2-11 add the growth profile's points 1-10 to the marked stats.
    int32_t growthLevel = 0;
    cv::List<int32_t>* values = nullptr;

    CV_CLASS(DataEntryValue, System::Object,
             CV_SERIALIZED(equipmentId, statA, statB, statC, statD, statE, option1, option2, option3, growthLevel,
                           values));
};

class DataEntryOption final : public System::Object
{
public:
    SkillPoolRecord* row = nullptr;
    SkillRecord* skill = nullptr;
    int32_t skillId = 0, skillLevel = 0;

    // Keeps the pool row of the id and its skill, with the row's skill id and level; false (and
    // nothing kept) when the row or its skill is missing.
    bool Resolve(int32_t rowId);
    bool Resolve(int32_t rowId, SkillPoolTable* pools, SkillTable* skills);

    CV_CLASS(DataEntryOption, System::Object, CV_PRIVATE(row, skill, skillId, skillLevel));
};

class DataEntry final : public System::Object
{
public:
    DataEntryValue* value = nullptr;
    EquipmentRecord* record = nullptr;
    EquipmentCategoryRecord* category = nullptr;
    cv::List<DataEntryOption*>* options = nullptr;

    DataEntryValue* get_Value() const { return value; }
    EquipmentRecord* get_Second() const { return record; }

    // Binds the piece to the EquipmentTable row of its equipment id and that row's category; false
    // (nothing rolled) when either is missing. With roll, the stats and options are drawn first;
    // then the option list is rebuilt and the value's list of ints given at least one entry.
    bool Bind(bool roll);
    // The options of slots 1-3 that are non-zero and resolve, in slot order.
    void RebuildOptions();

    // The stored stat plus its growth bonus.
    float GetStatATotal() { return StatTotal(0); }
    float GetStatBTotal() { return StatTotal(1); }
    float GetStatCTotal() { return StatTotal(2); }
    float GetStatDTotal() { return StatTotal(3); }
    float GetStatETotal() { return StatTotal(4); }
    // The total of stat 0-4 (A-E).
    float StatTotal(int32_t stat);
    // The bonus of stat 0-4 (A-E): 0 unless the growth level is above 0 and the growth profile
    // whose key1 is the row's key5 marks the stat; then growth levels 2-10 take points 1-9
    // (value7-value15) and 11 takes point 10 (rate1, truncated); other levels add 0. A growth key
    // that names no profile (only a merge can make one) gives 0 and is reported once per piece.
    int32_t GrowthBonus(int32_t stat);
    // The profile's point for a growth level (0 outside 2-11).
    static int32_t GrowthPoint(GrowthProfileRecord* profile, int32_t growthLevel);

private:
    void RebuildOptions(SkillPoolTable* pools, SkillTable* skills);
    bool m_GrowthKeyReported = false;

public:
    CV_CLASS(DataEntry, System::Object, CV_PRIVATE(value, record, category, options, m_GrowthKeyReported));
};

// A character's equipment set: five places, place i holding the piece worn in equipment slot i.
class LinkedSet final : public System::Object
{
public:
    static constexpr int32_t kSlotCount = 5;

    // The slot of a category group key: 0-3 for the four slot keys of the category rows 200001,
    // 200012, 200013 and 200014, 4 for row 200011's key, -1 for any other text.
    static int32_t SlotOfKey(cv::Str key);
    // The slot of the first category whose categoryKey is the row's; -1 when none is (or no row).
    static int32_t SlotOfRecord(EquipmentRecord* row);

    // Puts a bound piece into the place of its slot, replacing the piece held there; false (the
    // set unchanged) for a piece without a row or whose category has no slot.
    bool Put(DataEntry* piece);
    DataEntry* GetAt(int32_t slot);
    // The sum over the places holding a bound piece of the piece's stat total, each truncated.
    int32_t SumStatA() { return SumStat(0); }
    int32_t SumStatB() { return SumStat(1); }
    int32_t SumStatC() { return SumStat(2); }
    int32_t SumStatD() { return SumStat(3); }
    int32_t SumStatE() { return SumStat(4); }

private:
    int32_t SumStat(int32_t stat);
    cv::List<DataEntry*>* m_Places = nullptr;

public:
    CV_CLASS(LinkedSet, System::Object, CV_PRIVATE(m_Places));
};
}  // namespace Game
