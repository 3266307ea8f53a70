// What the HUD's elements read of the play scene: the play controller and its busy state.
#include "Game/UI/Manager/UIManager.h"

#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Flow/Play/PlayController.h"

namespace Game
{
// The tagged lookup runs only while the cached reference is null, so a controller that was
// destroyed is looked for again on the next call. Outside state 3 the result is null even when the
// cache still holds one.
PlayController* UIManager::GetPlayController()
{
    if (!UserProfile::get_Instance()->IsState3())
        return nullptr;
    if (playController.IsNull())
        playController = PlayController::FindTagged();
    return playController.IsNull() ? nullptr : static_cast<PlayController*>(playController.Get());
}

bool UIManager::IsPlayBusy()
{
    // Tested first, so no controller is looked up outside scene index 2.
    if (!GameSceneManager::IsSceneIndex2())
        return false;
    PlayController* controller = GetPlayController();
    return controller != nullptr && controller->GetBusyFlag();
}

void UIManager::NotifyPlayController(int32_t kind)
{
    if (UserProfile::get_Instance()->IsState3())
        Record(kPlayControllerNotice, kind, nullptr, 0);
}
}  // namespace Game
