/*
 * Keeps a list of entries and a current index from which the list is read as a ring.
 */
#include "Game/Battle/ActionOrderQueue.h"

namespace Game
{
void ActionOrderQueue::set_Current(int32_t index)
{
    const int32_t count = entries->get_Count();
    current = count == 0 ? 0 : (index < 0 ? 0 : (index >= count ? count - 1 : index));
}

void ActionOrderQueue::Add(int64_t unitKey, cv::Str iconName, int32_t value)
{
    auto* entry = cv::New<ActionOrderEntry>();
    entry->unitKey = unitKey;
    entry->iconName = iconName;
    entry->value = value;
    entries->Add(entry);
}

void ActionOrderQueue::Clear()
{
    entries->Clear();
    current = 0;
}

ActionOrderEntry* ActionOrderQueue::EntryAfterCurrent(int32_t steps)
{
    const int32_t count = entries->get_Count();
    if (count == 0)
        return nullptr;
    // The remainder keeps its sign, so count is added before wrapping: with 5 entries, current 1
    // and steps -7, 1 - 2 + 5 gives 4.
    return entries->get_Item((current + steps % count + count) % count);
}
}  // namespace Game
