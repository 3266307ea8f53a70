#include "Game/Data/Model/DataEntry.h"

#include <cmath>
#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"

namespace Game
{
namespace
{
// min plus a uniform whole number from 0 to max - min, both ends included; no draw when max does
// not exceed min. Spans and sums are taken in 64 bits, so a merged row with extreme bounds draws
// inside 32 bits instead of overflowing.
int32_t RollStat(int32_t low, int32_t high)
{
    if (high <= low)
        return low;
    const int64_t span = int64_t(high) - low;
    const int32_t upper = span >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(span + 1);
    const int64_t rolled = low + int64_t(RandomUtil::Range(0, upper));
    return static_cast<int32_t>(rolled > high ? high : rolled);
}

int32_t& StoredStat(DataEntryValue* value, int32_t stat)
{
    int32_t* stats[] = {&value->statA, &value->statB, &value->statC, &value->statD, &value->statE};
    return *stats[stat];
}

int32_t Mark(GrowthProfileRecord* profile, int32_t stat)
{
    const int32_t marks[] = {profile->value2, profile->value3, profile->value4, profile->value5, profile->value6};
    return marks[stat];
}

}  // namespace

bool DataEntryOption::Resolve(int32_t rowId)
{
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    return Resolve(rowId, data->get_SkillPoolTable(), data->get_SkillTable());
}

bool DataEntryOption::Resolve(int32_t rowId, SkillPoolTable* pools, SkillTable* skills)
{
    SkillPoolRecord* poolRow = pools->Get(rowId);
    SkillRecord* found = poolRow == nullptr ? nullptr : skills->Get(poolRow->skillId);
    if (found == nullptr)
        return false;
    row = poolRow;
    skill = found;
    skillId = poolRow->skillId;
    skillLevel = poolRow->skillLevel;
    return true;
}

bool DataEntry::Bind(bool roll)
{
    if (value == nullptr)
        return false;
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    EquipmentRecord* row = data->get_EquipmentTable()->Get(value->equipmentId);
    EquipmentCategoryRecord* kind = row == nullptr ? nullptr : data->get_EquipmentCategoryTable()->FindByKey(row->categoryKey);
    if (kind == nullptr)
        return false;
    record = row;
    category = kind;
    m_GrowthKeyReported = false;
    if (roll)
    {
        const int32_t bounds[5][2] = {{row->statAMin, row->statAMax},
                                      {row->statBMin, row->statBMax},
                                      {row->statCMin, row->statCMax},
                                      {row->statDMin, row->statDMax},
                                      {row->statEMin, row->statEMax}};
        for (int32_t stat = 0; stat < 5; ++stat)
            StoredStat(value, stat) = RollStat(bounds[stat][0], bounds[stat][1]);
        const cv::Str keys[3] = {row->key1, row->key2, row->key3};
        int32_t slots[3] = {value->option1, value->option2, value->option3};
        data->get_SkillPoolTable()->RollSlots(keys, slots);
        value->option1 = slots[0], value->option2 = slots[1], value->option3 = slots[2];
    }
    RebuildOptions(data->get_SkillPoolTable(), data->get_SkillTable());
    if (value->values == nullptr)
        value->values = cv::New<cv::List<int32_t>>();
    if (value->values->get_Count() == 0)
        value->values->Add(0);
    return true;
}

void DataEntry::RebuildOptions()
{
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    RebuildOptions(data->get_SkillPoolTable(), data->get_SkillTable());
}

void DataEntry::RebuildOptions(SkillPoolTable* pools, SkillTable* skills)
{
    options = cv::New<cv::List<DataEntryOption*>>();
    if (value == nullptr || (value->option1 == 0 && value->option2 == 0 && value->option3 == 0))
        return;
    for (int32_t id : {value->option1, value->option2, value->option3})
    {
        if (id == 0)
            continue;
        auto* option = cv::New<DataEntryOption>();
        if (option->Resolve(id, pools, skills))
            options->Add(option);
    }
}

int32_t DataEntry::GrowthPoint(GrowthProfileRecord* profile, int32_t growthLevel)
{
    if (profile == nullptr || growthLevel < 2 || growthLevel > 11)
        return 0;
    if (growthLevel == 11)
    {
        // Truncated toward zero; a merged rate outside 32 bits (or not a number) adds nothing.
        const float rate = profile->rate1;
        return std::isfinite(rate) && std::fabs(rate) < 2147483520.0f ? static_cast<int32_t>(rate) : 0;
    }
    const int32_t points[] = {profile->value7,  profile->value8,  profile->value9,
                              profile->value10, profile->value11, profile->value12,
                              profile->value13, profile->value14, profile->value15};
    return points[growthLevel - 2];
}

int32_t DataEntry::GrowthBonus(int32_t stat)
{
    if (value == nullptr || record == nullptr || value->growthLevel <= 0 || stat < 0 || stat > 4)
        return 0;
    const cv::Str key = record->key5;
    GrowthProfileRecord* profile = key.IsNull() ? nullptr
        : MasterDataRegistry::get_Instance()->get_GrowthProfileTable()->Find(
              [&](GrowthProfileRecord* r) { return r->key1 == key; });
    if (profile == nullptr)
    {
        if (!m_GrowthKeyReported)
        {
            m_GrowthKeyReported = true;
            GameLog::Error(cv::Str(("Equipment " + std::to_string(record->id) + ": growth key \"").c_str()) + key +
                           cv::Str("\" names no growth profile; its stats take no growth bonus"));
        }
        return 0;
    }
    return Mark(profile, stat) > 0 ? GrowthPoint(profile, value->growthLevel) : 0;
}

float DataEntry::StatTotal(int32_t stat)
{
    if (value == nullptr)
        return 0;
    return static_cast<float>(StoredStat(value, stat)) + static_cast<float>(GrowthBonus(stat));
}

int32_t LinkedSet::SlotOfKey(cv::Str key)
{
    if (key.IsNull())
        return -1;
    const System::String* slots[] = {&MasterTexts::kEquipSlot0, &MasterTexts::kEquipSlot1, &MasterTexts::kEquipSlot2,
                                     &MasterTexts::kEquipSlot3, &MasterTexts::kEquipSlot4};
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        if (key == RowText(slots[slot]))
            return slot;
    return -1;
}

int32_t LinkedSet::SlotOfRecord(EquipmentRecord* row)
{
    if (row == nullptr)
        return -1;
    EquipmentCategoryRecord* kind = MasterDataRegistry::get_Instance()->get_EquipmentCategoryTable()->FindByKey(row->categoryKey);
    return kind == nullptr ? -1 : SlotOfKey(kind->key);
}

bool LinkedSet::Put(DataEntry* piece)
{
    const int32_t slot = piece == nullptr ? -1 : SlotOfRecord(piece->record);
    if (slot < 0)
        return false;
    if (m_Places == nullptr)
    {
        m_Places = cv::New<cv::List<DataEntry*>>();
        for (int32_t i = 0; i < kSlotCount; ++i)
            m_Places->Add(nullptr);
    }
    (*m_Places)[slot] = piece;
    return true;
}

DataEntry* LinkedSet::GetAt(int32_t slot)
{
    return m_Places == nullptr || slot < 0 || slot >= kSlotCount ? nullptr : (*m_Places)[slot];
}

int32_t LinkedSet::SumStat(int32_t stat)
{
    int32_t sum = 0;
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
    {
        DataEntry* piece = GetAt(slot);
        if (piece != nullptr && piece->record != nullptr)
            sum += static_cast<int32_t>(piece->StatTotal(stat));
    }
    return sum;
}
}  // namespace Game
