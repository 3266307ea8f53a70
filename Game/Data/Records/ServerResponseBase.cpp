/*
 * Forwards keyed field access to the table returned by the virtual FieldTable(); with no table
 * there are no keys, reads give null and writes are ignored.
 */
#include "Game/Data/Records/ServerResponseBase.h"

namespace Game
{
cv::List<cv::Str>* ServerResponseBase::GetKeys() const
{
    const RecordFieldTable* table = FieldTable();
    return table != nullptr ? table->Keys() : cv::New<cv::List<cv::Str>>();
}

System::Object* ServerResponseBase::GetValue(cv::Str key)
{
    const RecordFieldTable* table = FieldTable();
    return table != nullptr ? table->Get(this, key) : nullptr;
}

void ServerResponseBase::SetValue(cv::Str key, System::Object* value)
{
    if (const RecordFieldTable* table = FieldTable())
        table->Set(this, key, value);
}
}  // namespace Game
