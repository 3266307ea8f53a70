/*
 * Builds and empties the lists of three in-memory stores, and writes one store's record ids out as
 * text. The constructors create each list once and the clearing methods empty it in place, so the
 * list objects stay the same throughout.
 */
#include "Game/Player/PlayStores.h"

#include <string>

namespace Game
{
StoryTriggerList::StoryTriggerList() : entries(cv::New<cv::List<System::Object*>>()) {}

// The selection is dropped along with the entries, so it cannot point at one no longer listed.
void StoryTriggerList::Reset()
{
    entries->Clear();
    selected = nullptr;
}

WeeklyEventManager::WeeklyEventManager()
    : opponentCandidates(cv::New<cv::List<System::Object*>>()), eventListB(cv::New<cv::List<System::Object*>>()),
      eventListC(cv::New<cv::List<System::Object*>>()), eventTable(cv::New<cv::List<System::Object*>>()),
      eventListD(cv::New<cv::List<System::Object*>>()), eventListE(cv::New<cv::List<System::Object*>>()),
      eventListF(cv::New<cv::List<System::Object*>>()), opponentCodes(cv::New<cv::List<System::Object*>>())
{
}

void WeeklyEventManager::ClearAll()
{
    currentOpponent = nullptr;
    opponentCandidates->Clear();
    eventListC->Clear();
    eventListB->Clear();
    eventTable->Clear();
    eventListF->Clear();
    eventFlag = false;
    eventListD->Clear();
    eventListE->Clear();
    opponentCodes->Clear();
}

PendingRecordSet::PendingRecordSet()
    : recordIds(cv::New<cv::List<int64_t>>()), secondList(cv::New<cv::List<System::Object*>>()),
      thirdList(cv::New<cv::List<System::Object*>>()), fourthList(cv::New<cv::List<System::Object*>>())
{
}

// Leaves flushedText alone, so text from an earlier Flush outlives the ids it was made from.
void PendingRecordSet::ClearLists()
{
    flag = false;
    recordIds->Clear();
    secondList->Clear();
    thirdList->Clear();
    fourthList->Clear();
}

// Ids 5 and 9 give [5,9] and no ids give []. The ids stay in the list, and each call replaces the
// previous text.
void PendingRecordSet::Flush()
{
    std::string text = "[";
    for (int32_t i = 0; i < recordIds->get_Count(); ++i)
        text += (i > 0 ? "," : "") + std::to_string(recordIds->get_Item(i));
    flushedText = cv::Str((text + "]").c_str());
}
}  // namespace Game
