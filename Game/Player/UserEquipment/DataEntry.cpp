/*
 * Joins an equipment piece's saved record with its master rows and skill options, and derives its
 * stats and level from both. Refresh is the centre: it resolves the equipment row, then the
 * category and slot, rolls new values into the record when asked, and rebuilds the options from
 * the ids stored there. The constructors that take arguments drop its result, so IsValid tells
 * whether a piece resolved. Stat totals and the effective level are computed on each read, not
 * stored.
 */
#include "Game/Player/UserEquipment/DataEntry.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Common/ServerClock.h"
#include "Game/Common/UidGenerator.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/UserEquipment/EquipmentSet.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Player/Links/BattleLink.h"

namespace Game
{
namespace
{
MasterDataRegistry* EquipmentTables() { return MasterDataRegistry::get_Instance(); }

// A stat drawn uniformly in [min, max]; min when max is not above it.
int32_t RollStat(int32_t min, int32_t max)
{
    // Taken in 64 bits because max - min can exceed int32. span + 1 counts both ends: 5 to 8 has
    // span 3 and passes 4. From INT32_MAX up the draw is capped, as span + 1 would not fit the
    // cast.
    const int64_t span = int64_t{max} - min;
    if (span < 1 || span >= INT32_MAX)
        return span < 1 ? min : min + RandomUtil::Range(0, INT32_MAX);
    return min + RandomUtil::Range(0, static_cast<int32_t>(span + 1));
}

// Set with the skill table at hand (a rebuild resolves up to three options against one table).
bool SetOption(EquipmentSkillOption* option, SkillPoolRecord* row, SkillTable* skills)
{
    if (row == nullptr)
        return false;
    option->poolRow = row;
    SkillRecord* found = skills->Get(row->skillId);
    if (found == nullptr)
        return false;
    // The id and level are written only once the skill is found, so a new option whose skill is
    // missing keeps skillId 0 and fails IsValid.
    option->skill = found;
    option->skillId = row->skillId;
    option->skillLevel = row->skillLevel;
    return true;
}
}  // namespace

// --- DataEntryValue -----------------------------------------------------------------------------

DataEntryValue::DataEntryValue() : marks(cv::New<cv::List<int32_t>>()) { marks->Add(0); }

DataEntryValue::DataEntryValue(int32_t kind, int32_t equipment, int32_t level) : DataEntryValue()
{
    uid = UidGenerator::NewUid(kUidKind);
    code = kind;
    equipmentId = equipment;
    plusLevel = level;
    acquiredAt = ServerClock::Now();
}

DataEntryValue* DataEntryValue::Copy(DataEntryValue* source)
{
    if (source == nullptr)
        cv::ThrowNullReference();
    auto* copy = cv::New<DataEntryValue>(*source);
    // The copy constructor duplicates only the pointer, so without a new list both records would
    // share their marks.
    copy->marks = cv::New<cv::List<int32_t>>();
    if (source->marks != nullptr)
        for (int32_t mark : *source->marks)
            copy->marks->Add(mark);
    return copy;
}

void DataEntryValue::Reset()
{
    uid = 0;
    equipmentId = 0;
    plusLevel = 0;
    acquiredAt = System::DateTime();
    statA = statB = statC = statD = statE = 0;
    option1Id = option2Id = option3Id = 0;
    ownerUid = 0;
    marks = cv::New<cv::List<int32_t>>();
    marks->Add(0);
}

// --- EquipmentSkillOption -----------------------------------------------------------------------

void EquipmentSkillOption::Reset()
{
    skillId = skillLevel = 0;
    poolRow = nullptr;
    skill = nullptr;
}

bool EquipmentSkillOption::Set(int32_t poolRowId)
{
    return Set(EquipmentTables()->get_SkillPoolTable()->Get(poolRowId));
}

bool EquipmentSkillOption::Set(SkillPoolRecord* row)
{
    return SetOption(this, row, EquipmentTables()->get_SkillTable());
}

// --- DataEntry ------------------------------------------------------------------------------------

cv::List<EquipmentSkillOption*>* DataEntry::NewOptionList()
{
    // Room for the three slots from the start: a rebuild then never grows the list.
    auto* list = cv::New<cv::List<EquipmentSkillOption*>>();
    list->EnsureCapacity(3);
    return list;
}

DataEntry::DataEntry() : value(cv::New<DataEntryValue>()), options(NewOptionList()) {}

// Works on a copy, so a roll never writes into the caller's record. fits starts true here, whereas
// a new piece stays false until CheckFits runs.
DataEntry::DataEntry(DataEntryValue* source, bool roll)
    : value(DataEntryValue::Copy(source)), options(NewOptionList()), fits(true)
{
    Refresh(roll);
}

DataEntry::DataEntry(int32_t code, int32_t equipmentId, int32_t plusLevel, bool roll)
    : value(cv::New<DataEntryValue>(code, equipmentId, plusLevel)), options(NewOptionList())
{
    Refresh(roll);
}

bool DataEntry::Refresh(bool roll)
{
    MasterDataRegistry* data = EquipmentTables();
    EquipmentTable* table = data->get_EquipmentTable();
    if (equipment == nullptr)
    {
        equipment = table->Get(value->equipmentId);
        if (equipment == nullptr)
            return false;
    }
    // The category is looked up when none is cached or when the equipment changed. An unknown new
    // id returns before the cached rows are touched, so the old equipment and category stay.
    bool resolve = category == nullptr;
    if (equipment->id != value->equipmentId)
    {
        EquipmentRecord* changed = table->Get(value->equipmentId);
        if (changed == nullptr)
            return false;
        equipment = changed;
        category = nullptr;
        resolve = true;
        // The report-once flag concerns one equipment row's growth key, so a different row may
        // report its own.
        m_GrowthKeyReported = false;
    }
    if (resolve)
    {
        category = data->get_EquipmentCategoryTable()->FindByKey(equipment->categoryKey);
        if (category == nullptr)
            return false;
        slot = EquipmentSet::SlotOf(category->key);
    }
    SkillPoolRecord* drawnRows[3] = {nullptr, nullptr, nullptr};
    if (roll)
        Roll(data, drawnRows);
    RebuildOptions(data, drawnRows);
    EnsureMarks();
    return true;
}

void DataEntry::Roll(MasterDataRegistry* data, SkillPoolRecord* (&drawnRows)[3])
{
    value->statA = RollStat(equipment->statAMin, equipment->statAMax);
    value->statB = RollStat(equipment->statBMin, equipment->statBMax);
    value->statC = RollStat(equipment->statCMin, equipment->statCMax);
    value->statD = RollStat(equipment->statDMin, equipment->statDMax);
    value->statE = RollStat(equipment->statEMin, equipment->statEMax);
    const cv::Str keys[3] = {equipment->key1, equipment->key2, equipment->key3};
    // The current ids go in and the resulting ones come back in the same array, so a slot the
    // table leaves alone keeps its option.
    int32_t ids[3] = {value->option1Id, value->option2Id, value->option3Id};
    data->get_SkillPoolTable()->RollSlots(keys, ids, drawnRows);
    value->option1Id = ids[0];
    value->option2Id = ids[1];
    value->option3Id = ids[2];
}

void DataEntry::RebuildOptions()
{
    SkillPoolRecord* const none[3] = {nullptr, nullptr, nullptr};
    RebuildOptions(none);
}

void DataEntry::RebuildOptions(SkillPoolRecord* const (&drawnRows)[3]) { RebuildOptions(EquipmentTables(), drawnRows); }

void DataEntry::RebuildOptions(MasterDataRegistry* data, SkillPoolRecord* const (&drawnRows)[3])
{
    // The piece keeps one option list and refills it (nothing reads an earlier list's contents
    // after a rebuild); the option objects are new, so an option taken from the list keeps its
    // values.
    if (options == nullptr)
        options = NewOptionList();
    else
        options->Clear();
    SkillTable* skills = data->get_SkillTable();
    const int32_t ids[3] = {value->option1Id, value->option2Id, value->option3Id};
    for (int32_t slot = 0; slot < 3; ++slot)
    {
        const int32_t id = ids[slot];
        // Empty slots are skipped, so the list is packed and its index is not the slot number: ids
        // 12, 0, 7 give at most two options, with 7 at index 1 when both resolve.
        if (id == 0)
            continue;
        // A row the roll just drew for this id is the table's row of that id (the pool cache is
        // rebuilt from the current rows before a draw): no second lookup.
        SkillPoolRecord* row = drawnRows[slot] != nullptr && drawnRows[slot]->id == id
            ? drawnRows[slot] : data->get_SkillPoolTable()->Get(id);
        auto* option = cv::New<EquipmentSkillOption>();
        if (SetOption(option, row, skills))
            options->Add(option);
    }
}

// GetFirstMark and SetFirstMark index element 0 directly, so a null or empty list must gain a 0
// first. Existing marks are kept.
void DataEntry::EnsureMarks()
{
    if (value->marks == nullptr)
        value->marks = cv::New<cv::List<int32_t>>();
    while (value->marks->get_Count() < 1)
        value->marks->Add(0);
}

void DataEntry::Reset()
{
    value->Reset();
    equipment = nullptr;
    category = nullptr;
    slot = -1;
}

// The rows stay null and the slot -1 until Refresh resolves them. The IfValid getters build on
// this check, so an empty placeholder reads 0 throughout.
bool DataEntry::IsValid() const
{
    return value != nullptr && value->uid != 0 && value->equipmentId != 0 && equipment != nullptr &&
           category != nullptr && slot != -1;
}

int32_t DataEntry::GetEquipmentIdIfValid() const { return IsValid() ? value->equipmentId : 0; }
int64_t DataEntry::GetUidIfValid() const { return IsValid() ? value->uid : 0; }
int32_t DataEntry::GetFirstValueIfValid() const { return IsValid() ? value->plusLevel : 0; }
int32_t DataEntry::GetCodeIfValid() const { return IsValid() ? value->code : 0; }

bool DataEntry::IsEquipped() const
{
    return IsValid() && value->code == DataEntryValue::kWornCode && value->ownerUid != 0;
}

bool DataEntry::SaveKind()
{
    UserStorage::get_Instance()->SaveKind(value->code);
    return true;
}

// Refresh may replace the cached equipment row and then fail on the category, so after the old
// record is put back a second Refresh realigns the rows with it. Neither call rolls, so saved
// stats and option ids stay.
bool DataEntry::ReplaceValue(DataEntryValue* other)
{
    DataEntryValue* kept = value;
    value = other;
    if (Refresh(false))
        return true;
    value = kept;
    Refresh(false);
    return false;
}

// The id is checked before anything is written, so an unknown one leaves the piece untouched. Once
// its rows resolve, a known one rerolls the five stats and the options from the new row's ranges
// and pool keys; uid and plus level stay.
bool DataEntry::ChangeEquipment(int32_t equipmentId)
{
    if (EquipmentTables()->get_EquipmentTable()->Get(equipmentId) == nullptr)
        return false;
    value->equipmentId = equipmentId;
    Refresh(true);
    return true;
}

// On a failed refresh the whole record is cleared, not just the level; only its code survives, and
// the piece is no longer valid.
bool DataEntry::SetPlusLevel(int32_t level)
{
    value->plusLevel = level;
    if (Refresh(false))
        return true;
    Reset();
    return false;
}

// The sum is made in 64 bits and clamped, so INT32_MAX plus 1 stays INT32_MAX. No refresh is
// needed: rows and options do not depend on the plus level, and TotalStat reads it on each call.
bool DataEntry::AddPlusLevel(int32_t delta)
{
    if (!IsValid())
        return false;
    value->plusLevel = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{value->plusLevel} + delta, INT32_MIN, INT32_MAX));
    return true;
}

EquipmentSkillOption* DataEntry::GetOption(int32_t index)
{
    if (options == nullptr || index < 0 || index >= options->get_Count())
        return nullptr;
    EquipmentSkillOption* option = (*options)[index];
    return option != nullptr && option->IsValid() ? option : nullptr;
}

int32_t DataEntry::GetOptionSkillId(int32_t index)
{
    EquipmentSkillOption* option = GetOption(index);
    return option != nullptr ? option->skillId : 0;
}

int32_t DataEntry::GetOptionSkillLevel(int32_t index)
{
    EquipmentSkillOption* option = GetOption(index);
    return option != nullptr ? option->skillLevel : 0;
}

SkillRecord* DataEntry::GetOptionSkill(int32_t index)
{
    EquipmentSkillOption* option = GetOption(index);
    return option != nullptr ? option->skill : nullptr;
}

bool DataEntry::CheckFits(CharacterClassRecord* classRow)
{
    if (classRow == nullptr)
        cv::ThrowNullReference();
    const cv::Str keys[4] = {classRow->equipmentKey1, classRow->equipmentKey2, classRow->equipmentKey3,
                             classRow->equipmentKey4};
    // Slots 0 to 3 compare with the class key at the same position, so a piece in slot 2 needs
    // equipmentKey3. Slot 4 fits every class, and any other slot, such as -1, leaves the earlier
    // answer in place.
    if (slot >= 0 && slot <= 3)
    {
        if (equipment == nullptr)
            cv::ThrowNullReference();
        fits = equipment->categoryKey == keys[slot];
    }
    else if (slot == 4)
        fits = true;
    return fits;
}

int32_t DataEntry::GetFirstMark()
{
    EnsureMarks();
    return (*value->marks)[0];
}

void DataEntry::SetFirstMark(int32_t mark)
{
    EnsureMarks();
    (*value->marks)[0] = mark;
}

int32_t DataEntry::GetSecondValue()
{
    if (equipment == nullptr)
        cv::ThrowNullReference();
    return equipment->level;
}

// Level 30 with two lowering options of 5 and 3 gives 22. The clamp only keeps the result within
// int32, so it can go below 0.
int32_t DataEntry::GetEffectiveLevel()
{
    int64_t sum = 0;
    if (options != nullptr)
        for (EquipmentSkillOption* option : *options)
            if (option != nullptr && option->skill != nullptr && option->skill->logicKey == LevelLoweringEffectKey())
                sum += BattleLink::BaseValue(option->skill, option->skillLevel, 1);
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{GetSecondValue()} - sum, INT32_MIN, INT32_MAX));
}

float DataEntry::GetGrowthBonus(GrowthProfileRecord* row, int32_t plusLevel)
{
    if (row == nullptr)
        return 0;
    const int32_t columns[9] = {row->value7,  row->value8,  row->value9,  row->value10, row->value11,
                                row->value12, row->value13, row->value14, row->value15};
    // The columns start at plus level 2, hence the offset: 2 reads value7 and 10 reads value15.
    // Level 1 and anything above 11 earn 0.
    if (plusLevel >= 2 && plusLevel <= 10)
        return static_cast<float>(columns[plusLevel - 2]);
    return plusLevel == 11 ? row->rate1 : 0.0f;
}

float DataEntry::TotalStat(int32_t stat)
{
    const int32_t base[5] = {value->statA, value->statB, value->statC, value->statD, value->statE};
    float bonus = 0;
    // An invalid piece reads level 0 and skips the growth part, so equipment is not read while
    // null.
    const int32_t plusLevel = GetFirstValueIfValid();
    if (plusLevel >= 1)
    {
        const cv::Str key = equipment->key5;
        GrowthProfileRecord* row = key.IsNull() ? nullptr
            : EquipmentTables()->get_GrowthProfileTable()->Find([&](GrowthProfileRecord* r) { return r->key1 == key; });
        // The master data gives every growth key a row; only a merge can leave one without. Such a
        // piece takes no bonus, and says so once.
        if (row == nullptr && !m_GrowthKeyReported)
        {
            m_GrowthKeyReported = true;
            GameLog::Error(cv::Str(("Equipment " + std::to_string(equipment->id) + ": growth key \"").c_str()) +
                           key + cv::Str("\" names no growth profile; its stats take no growth bonus"));
        }
        if (row != nullptr)
        {
            // Each stat has its own switch, in the order A to E. With statB 40, plus level 3,
            // value3 at 1 and value8 at 6, TotalStat(1) gives 46; with value3 at 0 it gives 40.
            // Truncation matters at level 11, where the bonus comes from rate1.
            const int32_t switches[5] = {row->value2, row->value3, row->value4, row->value5, row->value6};
            if (switches[stat] >= 1)
                bonus = std::trunc(GetGrowthBonus(row, plusLevel));
        }
    }
    return bonus + static_cast<float>(base[stat]);
}
}  // namespace Game
