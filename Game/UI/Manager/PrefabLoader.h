#pragma once
// The loader of the event views (the screens a field event of the first or second event opens),
// in its least form until the event views are built: each view shown is recorded (its event and
// number) and logged. The flow reaches ShowEventView through PlayStageLink::showEventView, which
// the UI's registration sets (InstallUiHooks).
//
//     PrefabLoader::GetInstance()->ShowEventView(1);   // event 1's next view
//
// ShowEventView opens, for event 1 or 2, that event's view numbered with the views it has shown so
// far plus one; any other id opens nothing. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class PrefabLoader final : public LazySingleton<PrefabLoader>
{
public:
    // The views shown, in order: event * 1000 + number.
    cv::List<int32_t>* shownViews = nullptr;
    int32_t eventOneCount = 0, eventTwoCount = 0;
    static PrefabLoader* GetInstance() { return get_Instance(); }
    void ShowEventView(int32_t eventId);
    void ShowEventOneView(int32_t number) { Record(1, number); }
    void ShowEventTwoView(int32_t number) { Record(2, number); }
    CV_CLASS(PrefabLoader, LazySingleton<PrefabLoader>, CV_NONSERIALIZED(shownViews, eventOneCount, eventTwoCount));

private:
    void Record(int32_t eventId, int32_t number);
};
}  // namespace Game
