/*
 * Looks up one-time rewards by index and marks them done; an index outside the list yields null or
 * false.
 */
#include "Game/Player/Results/ExchangeRecords.h"

namespace Game
{
OneTimeReward* OneTimeRewardList::GetAt(int32_t index) const
{
    if (index < 0 || index >= records->get_Count())
        return nullptr;
    return records->get_Item(index);
}

bool OneTimeRewardList::MarkDone(int32_t index)
{
    OneTimeReward* record = GetAt(index);
    if (record == nullptr)
        return false;
    record->done = true;
    return true;
}
}  // namespace Game
