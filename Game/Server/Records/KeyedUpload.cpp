#include "Game/Server/Records/KeyedUpload.h"

#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/ValueConvert.h"

namespace Game
{
cv::List<RecordFieldEntry*>* KeyedUpload::Entries(System::Object* record, const RecordFieldTable& table,
                                                   cv::List<cv::Str>* keys)
{
    auto* entries = cv::New<cv::List<RecordFieldEntry*>>();
    if (record == nullptr || keys == nullptr)
        return entries;
    for (cv::Str key : *keys)
    {
        System::Object* value = table.Get(record, key);
        if (value == nullptr)
            continue;
        auto* entry = cv::New<RecordFieldEntry>();
        entry->key = key;
        entry->value = RecordConvert::ToText(value);
        entries->Add(entry);
    }
    return entries;
}

cv::Str KeyedUpload::Json(System::Object* record, const RecordFieldTable& table, cv::List<cv::Str>* keys)
{
    cv::List<RecordFieldEntry*>* entries = Entries(record, table, keys);
    return entries->get_Count() == 0 ? cv::Str() : JsonUtil::Serialize(entries);
}

void KeyedUpload::UpdateFrom(System::Object* record, const RecordFieldTable& table, ParamBag* bag)
{
    if (record == nullptr || bag == nullptr)
        return;
    // What each written field held before, so that a refusal part-way leaves the record whole.
    auto* written = cv::New<cv::List<int32_t>>();
    auto* before = cv::New<cv::List<System::Object*>>();
    try
    {
        for (cv::Str key : *table.Keys())
        {
            if (!bag->Contains(key))
                continue;
            System::Object* value = bag->Get(key);
            if (value == nullptr)
                continue;
            const int32_t index = table.Find(key);
            written->Add(index);
            before->Add(table.RawAt(record, index));
            table.SetAt(record, index, value);
        }
    }
    catch (System::Exception*)
    {
        for (int32_t i = written->get_Count() - 1; i >= 0; --i)
            table.RestoreAt(record, written->get_Item(i), before->get_Item(i));
        throw;
    }
}

void RegisterKeyedUploadClasses(cv::Image* image) { cv::RegisterClass<RecordFieldEntry>(image); }
}  // namespace Game
