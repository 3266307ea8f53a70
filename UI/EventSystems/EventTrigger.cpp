// The event trigger's entries and their firing.
#include "UI/EventSystems/EventTrigger.h"

namespace VexraEngine::EventSystems
{
// Creates trigger entries with a callback ready to use and fires them: EventTrigger's receiver
// methods pass their kind number to Fire, which scans the entry list.
TriggerEntry* TriggerEntry::Create()
{
    TriggerEntry* entry = cv::New<TriggerEntry>();
    entry->callback = cv::New<TriggerCallback>();
    return entry;
}

cv::List<TriggerEntry*>* EventTrigger::get_triggers()
{
    if (entries == nullptr)
        entries = cv::New<cv::List<TriggerEntry*>>();
    return entries;
}

void EventTrigger::Fire(int32_t kind, SystemEventData* data)
{
    cv::List<TriggerEntry*>* list = get_triggers();
    for (int32_t i = 0; i < list->get_Count(); ++i)
    {
        TriggerEntry* entry = (*list)[i];
        // Null entries and entries without a callback are skipped, not treated as errors.
        if (entry != nullptr && entry->kind == kind && entry->callback != nullptr)
            entry->callback->Invoke(data);
    }
}
}  // namespace VexraEngine::EventSystems
