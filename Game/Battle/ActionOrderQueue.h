#pragma once
// The battle's action order as the field's HUD shows it: the entries in order (each a unit key,
// the unit's icon sprite name and a number the HUD does not read) and the current entry, from
// which the order is read round the list. A least form until the turn order's own queue is built
// (that work fills it and replaces this): the battle or a scripted run adds the entries. Main
// thread only.
//
//     ActionOrderQueue* queue = ActionOrderQueue::get_Instance();
//     queue->Add(unit->GetControllerData(), icon, 0);
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class ActionOrderEntry final : public System::Object
{
public:
    int64_t unitKey = 0;
    cv::Str iconName = cv::EmptyString();
    int32_t value = 0;
    CV_CLASS(ActionOrderEntry, System::Object, CV_NONSERIALIZED(unitKey, iconName, value));
};

class ActionOrderQueue final : public LazySingleton<ActionOrderQueue>
{
public:
    cv::List<ActionOrderEntry*>* entries = nullptr;
    // The index of the current entry (0 for an empty queue).
    int32_t current = 0;

    ActionOrderQueue() { entries = cv::New<cv::List<ActionOrderEntry*>>(); }
    cv::List<ActionOrderEntry*>* get_Entries() { return entries; }
    int32_t get_Current() const { return current; }
    // The current entry moves to the index (kept within the list; 0 when it is empty).
    void set_Current(int32_t index);
    void Add(int64_t unitKey, cv::Str iconName, int32_t value);
    void Clear();
    // The entry `steps` after the current one, round the list (null for an empty queue).
    ActionOrderEntry* EntryAfterCurrent(int32_t steps);

    CV_CLASS(ActionOrderQueue, LazySingleton<ActionOrderQueue>, CV_NONSERIALIZED(entries, current));
};
}  // namespace Game
