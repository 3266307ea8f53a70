#pragma once
// The game flow's central manager, as far as the request layer calls it: the loading indicator's
// visibility. The flow's own work (scenes, the grid, overlays) comes with it later; until then the
// indicator is the recorded flag, and GetInstance is whatever SetInstance last stored (null when
// none: the request layer then keeps its count and shows nothing). Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"

namespace Game
{
class GameSceneManager : public System::Object
{
public:
    bool loadingVisible = false;
    bool keepLoadingVisible = false;
    int32_t loadingShows = 0;  // times the indicator went from hidden to shown

    static GameSceneManager* GetInstance();
    static void SetInstance(GameSceneManager* manager);
    // Records the flag; hiding while keepLoadingVisible is set records the flag only.
    void SetLoadingVisible(bool visible);
    bool IsLoadingVisible() const { return loadingVisible; }
    CV_CLASS(GameSceneManager, System::Object, CV_NONSERIALIZED(loadingVisible, keepLoadingVisible, loadingShows));
};
}  // namespace Game
