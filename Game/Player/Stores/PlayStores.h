#pragma once
// The play's stores that a return home resets (the stage run's is in Stages/StageRunManager.h), in
// their least form until their areas are built: each holds the lists its reset empties and the one
// operation the scene manager's returns call (GameSceneReturns.cpp).
//
//     StoryTriggerList::get_Instance()->Reset();         // no trigger entries, none selected
//     WeeklyEventManager::get_Instance()->ClearAll();    // every event list empty, the flag cleared
//     UserStateHelperA::get_Instance()->SetMode(1);
//     PendingRecordSet::get_Instance()->ClearLists();    // four lists empty, the flag cleared
//     PendingRecordSet::get_Instance()->Flush();         // the first list's record ids as JSON
//
// WeeklyEventManager is WeeklyEventManager.h. Least forms: StoryTriggerList's entries hold plain
// objects (their record type comes with the story); PendingRecordSet's
// Flush keeps its JSON text (flushedText) rather than handing it to the store the user profile's
// state selects, which is not built. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{

class StoryTriggerList final : public LazySingleton<StoryTriggerList>
{
public:
    cv::List<System::Object*>* entries = nullptr;
    System::Object* selected = nullptr;
    StoryTriggerList();
    // The trigger entries emptied, the selected entry forgotten.
    void Reset();
    CV_CLASS(StoryTriggerList, LazySingleton<StoryTriggerList>, CV_NONSERIALIZED(entries, selected));
};

class UserStateHelperA final : public LazySingleton<UserStateHelperA>
{
public:
    int32_t mode = 0;
    // Set when the hub's badges must be refreshed the next time the hub is shown again.
    bool refreshFlag = false;
    void SetMode(int32_t value) { mode = value; }
    void SetRefreshFlag(bool on) { refreshFlag = on; }
    bool GetRefreshFlag() const { return refreshFlag; }
    CV_CLASS(UserStateHelperA, LazySingleton<UserStateHelperA>, CV_NONSERIALIZED(mode, refreshFlag));
};

// The records a play gathers before they are handed on: the first list's records carry ids.
class PendingRecordSet final : public LazySingleton<PendingRecordSet>
{
public:
    cv::List<int64_t>* recordIds = nullptr;
    cv::List<System::Object*>* secondList = nullptr;
    cv::List<System::Object*>* thirdList = nullptr;
    cv::List<System::Object*>* fourthList = nullptr;
    bool flag = false;
    cv::Str flushedText = cv::EmptyString();
    PendingRecordSet();
    // The flag cleared and the four lists emptied.
    void ClearLists();
    // The first list's ids as a JSON list ("[]" when empty), kept in flushedText.
    void Flush();
    CV_CLASS(PendingRecordSet, LazySingleton<PendingRecordSet>,
             CV_NONSERIALIZED(recordIds, secondList, thirdList, fourthList, flag, flushedText));
};
}  // namespace Game
