/*
 * Takes an element's id from its first boxed int32 value and walks a list until one element passes
 * that test.
 */
#include "Game/Player/Results/StartupRecords.h"

#include "Game/Server/Messages/MessageTable.h"

namespace Game
{
bool GroupEntryMatch::ReadId(System::Object* element, int32_t& id)
{
    auto* record = cv::As<ServerRecord>(element);
    if (record == nullptr)
        return false;
    for (int32_t i = 0; i < record->ValueCount(); ++i)
    {
        System::Object* value = record->ValueAt(i);
        // Values of another class are passed over, not converted: a record holding a text, 7 and 9
        // has the id 7.
        if (value != nullptr && value->GetClass() == cv::TypeOf<int32_t>())
        {
            id = cv::UnboxAs<int32_t>(value);
            return true;
        }
    }
    return false;
}

System::Object* GroupEntryMatch::MatchFirst(cv::List<System::Object*>* list) const
{
    if (list == nullptr)
        return nullptr;
    for (int32_t i = 0; i < list->get_Count(); ++i)
        if (Matches((*list)[i]))
            return (*list)[i];
    return nullptr;
}
}  // namespace Game
