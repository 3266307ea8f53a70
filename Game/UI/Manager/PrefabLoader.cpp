/*
 * Numbers the views of events 1 and 2 from 1, with one counter per event, and records each in a
 * list and the log.
 */
#include "Game/UI/Manager/PrefabLoader.h"

#include "Game/Common/GameLog.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
void PrefabLoader::ShowEventView(int32_t eventId)
{
    if (eventId == 1)
        ShowEventOneView(++eventOneCount);
    else if (eventId == 2)
        ShowEventTwoView(++eventTwoCount);
}

void PrefabLoader::Record(int32_t eventId, int32_t number)
{
    if (shownViews == nullptr)
        shownViews = cv::New<cv::List<int32_t>>();
    // Event 2's third view is stored as 2003.
    shownViews->Add(eventId * 1000 + number);
    GameLog::Info(cv::Format(CV_LIT(u"Prefab loader: view {0} of event {1}"), number, eventId));
}
}  // namespace Game
