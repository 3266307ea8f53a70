#pragma once
// Entries by id that count how often they were granted and keep the last value the server sent
// with them (reward kind 5). Ids of 0 or less are not accepted. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class CountedEntry final : public System::Object
{
public:
    int32_t id = 0;
    int32_t uses = 0;
    int32_t value = 0;
    CV_CLASS(CountedEntry, System::Object, CV_NONSERIALIZED(id, uses, value));
};

class CountedEntryStore final : public LazySingleton<CountedEntryStore>
{
public:
    cv::Dictionary<int32_t, CountedEntry*>* entries = nullptr;

    CountedEntryStore() : entries(cv::New<cv::Dictionary<int32_t, CountedEntry*>>()) {}
    // Adds one use to the entry of the id and stores the value in it, creating the entry when
    // absent; false (nothing changed) for an id the store does not accept.
    bool Add(int32_t id, int32_t value)
    {
        if (id <= 0)
            return false;
        CountedEntry* entry = nullptr;
        if (!entries->TryGetValue(id, entry))
        {
            entry = cv::New<CountedEntry>();
            entry->id = id;
            entries->set_Item(id, entry);
        }
        ++entry->uses;
        entry->value = value;
        return true;
    }
    // Null when the id has no entry.
    CountedEntry* Find(int32_t id)
    {
        CountedEntry* entry = nullptr;
        return entries->TryGetValue(id, entry) ? entry : nullptr;
    }
    void Clear() { entries->Clear(); }
    CV_CLASS(CountedEntryStore, LazySingleton<CountedEntryStore>, CV_NONSERIALIZED(entries));
};
}  // namespace Game
