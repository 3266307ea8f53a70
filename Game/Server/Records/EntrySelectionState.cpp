/*
 * Restarts and moves the player's place in the entry catalog. Begin refills the step and progress
 * records, then hands the id to SelectEntry, which caches the row and copies two of its values.
 */
#include "Game/Server/Records/EntrySelectionState.h"

#include "Game/Data/Master/MasterDataRegistry.h"

namespace Game
{
void EntrySelectionState::Reset()
{
    // A state built without its records raises a null-reference exception, not a crash.
    const cv::Ref<EntryStep> step(this->step);
    const cv::Ref<EntryProgress> progress(this->progress);
    step->kind = 0;
    step->text = cv::EmptyString();
    step->position = 0;
    progress->value = -1;
    progress->count = 0;
    entryValue = 0;
    entryText = cv::EmptyString();
    entry = nullptr;
}

bool EntrySelectionState::Begin(cv::Dictionary<cv::Str, System::Object*>* payload, int32_t kind, int32_t entryId)
{
    const cv::Ref<EntryStep> step(this->step);
    const cv::Ref<EntryProgress> progress(this->progress);
    // The step's text and position are not touched here, so they restart only if Reset ran first.
    step->payload = payload;
    step->kind = kind;
    progress->value = -1;
    progress->count = 0;
    // With id 0 the previously selected row and its copies stay beside the new payload.
    SelectEntry(entryId);
    return true;
}

bool EntrySelectionState::SelectEntry(int32_t entryId)
{
    if (entryId == 0)
        return false;
    entry = MasterDataRegistry::get_Instance()->get_EntryCatalogTable()->Get(entryId);
    if (entry == nullptr)
        return false;
    entryValue = entry->step;
    entryText = entry->key5;
    return true;
}
}  // namespace Game
