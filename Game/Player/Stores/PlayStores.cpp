/*
 * Empties the lists of two stores and turns the gathered record ids into text. The lists are
 * emptied in place, not replaced, so a pointer to one stays valid across a reset.
 */
#include "Game/Player/Stores/PlayStores.h"

#include <string>

namespace Game
{
StoryTriggerList::StoryTriggerList() : entries(cv::New<cv::List<System::Object*>>()) {}

void StoryTriggerList::Reset()
{
    entries->Clear();
    selected = nullptr;
}

PendingRecordSet::PendingRecordSet()
    : recordIds(cv::New<cv::List<int64_t>>()), secondList(cv::New<cv::List<System::Object*>>()),
      thirdList(cv::New<cv::List<System::Object*>>()), fourthList(cv::New<cv::List<System::Object*>>())
{
}

void PendingRecordSet::ClearLists()
{
    // flushedText is left alone, so the last flushed text outlives the clear.
    flag = false;
    recordIds->Clear();
    secondList->Clear();
    thirdList->Clear();
    fourthList->Clear();
}

void PendingRecordSet::Flush()
{
    std::string text = "[";
    // Ids 5 and 7 give "[5,7]". The ids stay in the list, so a second flush writes them again.
    for (int32_t i = 0; i < recordIds->get_Count(); ++i)
        text += (i > 0 ? "," : "") + std::to_string(recordIds->get_Item(i));
    flushedText = cv::Str((text + "]").c_str());
}
}  // namespace Game
