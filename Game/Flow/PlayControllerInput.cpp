// The play controller's input: the any-key state as press, hold and release, the UI's presses,
// the destination tile and the leave popup.
#include "Game/Flow/PlayControllerTypes.h"

#include "Game/Flow/GameSceneManager.h"
#include "Game/Scene/StageField.h"

namespace Game
{
namespace
{
// Set by the tests and the scripted scenarios: plain static storage.
PlayInputSource inputSource;

bool PointerDown()
{
    return inputSource.pointerDown != nullptr ? inputSource.pointerDown() : VexraEngine::Input::get_anyKey();
}
bool EscapeDown()
{
    return inputSource.escapeDown != nullptr ? inputSource.escapeDown()
                                             : VexraEngine::Input::GetKeyDownInt(PlayController::kEscapeKey);
}

// What a camera's ray through the pointer hits within the length on the layers.
VexraEngine::Transform* CastFrom(VexraEngine::Camera* camera, float length, int32_t mask)
{
    if (!PlayController::IsLive(camera))
        return nullptr;
    const Ray ray = camera->ScreenPointToRay(VexraEngine::Input::get_mousePosition());
    VexraEngine::RaycastHit hit;
    if (!VexraEngine::Physics::Raycast(ray.GetOrigin(), ray.GetDirection(), &hit, length, mask))
        return nullptr;
    return hit.get_transform();
}
}  // namespace

void PlayInputSource::Set(const PlayInputSource& source) { inputSource = source; }
const PlayInputSource& PlayInputSource::Get() { return inputSource; }

bool PlayController::CanSelect()
{
    if (!battleMode)
        return true;
    return actingUnit != nullptr && !actingUnit->IsOpposing();
}

bool PlayController::HandleInput()
{
    const bool down = PointerDown();
    const PlayStageLink& link = PlayStageLink::Get();
    if (down && pointerHeld)
    {
        if (pointerOverUi || (battleMode && !HoldInBattle()))
            return false;
        VexraEngine::Transform* tile = inputSource.tileHit != nullptr ? inputSource.tileHit()
                                                                      : CastFrom(mainCamera, kTileRayLength, tileLayerMask);
        if (tile != nullptr)
            SelectDestination(tile);
        return true;
    }
    if (down)
    {
        GameSceneManager* manager = GameSceneManager::GetExisting();
        if (EscapeDown() && (manager == nullptr || !manager->IsUiLocked()))
        {
            if ((link.popupBusy == nullptr || !link.popupBusy()) && link.openLeavePopup != nullptr)
                link.openLeavePopup();
            pointerOverUi = true;
            pointerHeld = true;
            return false;
        }
        if (inputLocked)
            return false;
        if (link.openPopupCount != nullptr && link.openPopupCount() > 0)
            pointerOverUi = true;
        else if (inputSource.uiHit != nullptr ? inputSource.uiHit() : CastFrom(uiCamera, kUiRayLength, uiLayerMask) != nullptr)
            pointerOverUi = true;
        else if (battleMode)
        {
            if (!CanSelect())
                return false;
        }
        else
        {
            arrivalCallback = nullptr;
            if (stageField != nullptr)
                stageField->ShowUnitRanges(true);
            if (link.beginFieldPress != nullptr)
                link.beginFieldPress();
        }
        pointerHeld = true;
        return true;
    }
    if (pointerHeld)
    {
        pointerHeld = false;
        if (pointerOverUi)
        {
            pointerOverUi = false;
            return false;
        }
        if (battleMode)
        {
            if (!ReleaseInBattle())
                return false;
            if (link.endFieldPress != nullptr)
                link.endFieldPress();
            return true;
        }
        HideMarkers();
        if (stageField != nullptr)
            stageField->HideUnitRanges();
        if (walkHalted)
        {
            walkHalted = false;
            ConfirmDestination();
        }
        if (link.endFieldPress != nullptr)
            link.endFieldPress();
        return true;
    }
    return true;
}
}  // namespace Game
