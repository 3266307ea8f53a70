#include "Game/Common/MasterTableCore.h"

#include <atomic>

#include "Game/Common/Json/JsonUtil.h"

namespace Game
{
namespace
{
std::atomic<TableConstructedHook> g_TableConstructed{nullptr};

// A record's id, sub-key and number; false for a record without IMasterRecord.
bool ReadKeys(System::Object* record, int32_t& id, int32_t& subKey, int32_t& number)
{
    IMasterRecord* keys = cv::As<IMasterRecord>(record);
    if (keys == nullptr)
        return false;
    id = keys->GetId();
    subKey = keys->GetSubKey();
    number = keys->GetNumber();
    return true;
}
}  // namespace

void SetTableConstructedHook(TableConstructedHook hook) { g_TableConstructed.store(hook); }

void MasterTableCore::Construct(cv::Class* recordType)
{
    m_RecordClass = recordType;
    name = cv::Str(recordType->name);
    keys = cv::New<cv::List<MasterKeyEntry*>>();
    rows = cv::New<cv::List<System::Object*>>();
    byId = cv::New<cv::Dictionary<int32_t, System::Object*>>();
}

void MasterTableCore::Constructed()
{
    if (TableConstructedHook hook = g_TableConstructed.load())
        hook(name);
}

void MasterTableCore::Clear()
{
    keys->Clear();
    rows->Clear();
    byId->Clear();
}

int32_t MasterTableCore::Count() { return rows->get_Count(); }

bool MasterTableCore::Exists(int32_t id) { return GetRecord(id) != nullptr; }

bool MasterTableCore::ExistsByNumber(int32_t number) { return GetRecordByNumber(number) != nullptr; }

bool MasterTableCore::AddRecord(int32_t id, int32_t subKey, int32_t number, System::Object* record)
{
    if (id == 0)
        return false;
    if (subKey != 0 && Exists(subKey))
        return false;
    if (byId->ContainsKey(id))
        return false;
    byId->set_Item(id, record);
    auto* entry = cv::New<MasterKeyEntry>();
    entry->id = id;
    entry->subKey = subKey;
    entry->number = number;
    keys->Add(entry);
    rows->Add(record);
    return true;
}

bool MasterTableCore::AddOrReplaceRecord(int32_t id, int32_t subKey, int32_t number, System::Object* record)
{
    if (!byId->ContainsKey(id))
        return AddRecord(id, subKey, number, record);
    const int32_t count = keys->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        MasterKeyEntry* entry = (*keys)[i];
        if (entry->id == id)
        {
            entry->subKey = subKey;
            entry->number = number;
            rows->set_Item(i, record);
            break;
        }
    }
    byId->set_Item(id, record);
    return true;
}

System::Object* MasterTableCore::GetRecord(int32_t id)
{
    System::Object* record = nullptr;
    return byId->TryGetValue(id, record) ? record : nullptr;
}

System::Object* MasterTableCore::GetRecordByNumber(int32_t number)
{
    const int32_t count = keys->get_Count();
    for (int32_t i = 0; i < count; ++i)
        if ((*keys)[i]->number == number)
            return (*rows)[i];
    return nullptr;
}

System::Object* MasterTableCore::GetRecordAt(int32_t index)
{
    if (index < 0 || index >= rows->get_Count())
        return nullptr;
    return (*rows)[index];
}

cv::Str MasterTableCore::GetRecordJsonCore(int32_t id)
{
    System::Object* record = GetRecord(id);
    if (record == nullptr)
        return cv::EmptyString();
    return JsonUtil::Serialize(record);
}

cv::Str MasterTableCore::GetAllJsonCore() { return JsonUtil::Serialize(rows); }

bool MasterTableCore::MergeRecordJsonCore(cv::Str json)
{
    System::Object* record = JsonUtil::DeserializeAs(json, m_RecordClass);
    int32_t id = 0, subKey = 0, number = 0;
    if (record == nullptr || !ReadKeys(record, id, subKey, number) || id == 0)
        return false;
    return AddOrReplaceRecord(id, subKey, number, record);
}

int32_t MasterTableCore::MergeAllJsonCore(cv::Str json)
{
    auto* list = static_cast<System::Array*>(JsonUtil::DeserializeAs(json, cv::GetArrayClass(m_RecordClass)));
    if (list == nullptr)
        return 0;
    int32_t count = 0;
    System::Object* const* records = static_cast<System::Object* const*>(list->Data());
    for (int32_t i = 0; i < list->Length(); ++i)
    {
        int32_t id = 0, subKey = 0, number = 0;
        if (records[i] == nullptr || !ReadKeys(records[i], id, subKey, number) || id == 0)
            continue;
        AddOrReplaceRecord(id, subKey, number, records[i]);
        ++count;
    }
    return count;
}
}  // namespace Game
