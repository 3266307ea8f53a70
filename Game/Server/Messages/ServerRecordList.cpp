/*
 * Turns lists of loosely typed objects into typed server records, reads boxed column values by
 * index, and merges record lists by id. Of passes each element through One. Lists hold pointers,
 * so Copy and MergeById share the record objects rather than cloning them.
 */
#include "Game/Server/Messages/ServerRecordList.h"

#include "Kits/Corvic/Runtime.h"

namespace Game
{
// A boxed int32 is widened to 64 bits; anything else goes to the int64 unbox, since unboxing does
// not convert between widths.
int64_t ExactLong(System::Object* value)
{
    if (value != nullptr && cv::CanUnboxAs(value->GetClass(), cv::TypeOf<int32_t>()))
        return cv::UnboxAs<int32_t>(value);
    return cv::UnboxAs<int64_t>(value);
}

cv::List<ServerRecord*>* ServerRecords::Of(cv::List<System::Object*>* list)
{
    // A null list stays null, distinct from an empty one.
    if (list == nullptr)
        return nullptr;
    auto* records = cv::New<cv::List<ServerRecord*>>();
    for (System::Object* element : *list)
        records->Add(One(element));
    return records;
}

ServerRecord* ServerRecords::One(System::Object* element)
{
    if (element == nullptr)
        cv::ThrowNullReference();
    return cv::Cast<ServerRecord>(element);
}

int32_t ServerRecords::Int(ServerRecord* record, int32_t index) { return cv::UnboxAs<int32_t>(record->ValueAt(index)); }

int64_t ServerRecords::Long(ServerRecord* record, int32_t index) { return ExactLong(record->ValueAt(index)); }

float ServerRecords::Float(ServerRecord* record, int32_t index) { return cv::UnboxAs<float>(record->ValueAt(index)); }

cv::Str ServerRecords::Text(ServerRecord* record, int32_t index)
{
    return cv::Str(cv::Cast<System::String>(record->ValueAt(index)));
}

cv::List<ServerRecord*>* ServerRecords::Copy(cv::List<ServerRecord*>* records)
{
    if (records == nullptr)
        cv::ThrowNullReference();
    auto* copy = cv::New<cv::List<ServerRecord*>>();
    for (ServerRecord* record : *records)
        copy->Add(record);
    return copy;
}

// Updates held in place: a matching id keeps its position, and new ids go to the end. With held
// ids 1, 2 and incoming 2, 3, the result is 1, 2 (new), 3.
void ServerRecords::MergeById(cv::List<ServerRecord*>* held, cv::List<ServerRecord*>* records)
{
    for (ServerRecord* record : *records)
    {
        const int64_t id = Id(record);
        bool replaced = false;
        // The count is reread for each record, so a repeated incoming id replaces the one just
        // added.
        for (int32_t i = 0; i < held->get_Count() && !replaced; ++i)
            if (Id(held->get_Item(i)) == id)
            {
                held->set_Item(i, record);
                replaced = true;
            }
        if (!replaced)
            held->Add(record);
    }
}
}  // namespace Game
