// The play controller's input: the any-key state as press, hold and release, the UI's presses,
// the destination tile and the leave popup.
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Scene/StageField.h"

namespace Game
{
namespace
{
// Set by the tests and the scripted scenarios: plain static storage.
PlayInputSource inputSource;

// A scripted source takes the place of the real input when it is set. Otherwise a held key counts
// as the pointer just as a mouse button does, so HandleInput meets the escape key as a press.
bool PointerDown()
{
    return inputSource.pointerDown != nullptr ? inputSource.pointerDown() : VexraEngine::Input::get_anyKey();
}
bool EscapeDown()
{
    return inputSource.escapeDown != nullptr ? inputSource.escapeDown()
                                             : VexraEngine::Input::GetKeyDownInt(PlayStage::kEscapeKey);
}

// What a camera's ray through the pointer hits within the length on the layers.
VexraEngine::Transform* CastFrom(VexraEngine::Camera* camera, float length, int32_t mask)
{
    // A camera that is not live gives null, the same as a ray that hits nothing, so callers have
    // one case to test.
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

// Outside battle a press is open at once; in battle it needs an acting unit that is not on the
// opposing side.
bool PlayWalk::CanSelect()
{
    if (!play.battleMode)
        return true;
    return play.actingUnit != nullptr && !play.actingUnit->IsOpposing();
}

// Compares the key state now with pointerHeld, the state kept from earlier calls: down and held is
// a hold, down alone a press, held alone a release, and neither falls through to true.
bool PlayWalk::HandleInput()
{
    const bool down = PointerDown();
    const PlayStageLink& link = PlayStageLink::Get();
    if (down && play.pointerHeld)
    {
        // A press that began on the UI stays the UI's until its release, even when the pointer
        // slides off onto a tile.
        if (play.pointerOverUi || (play.battleMode && !play.stage.HoldInBattle()))
            return false;
        VexraEngine::Transform* tile = inputSource.tileHit != nullptr ? inputSource.tileHit()
                                                                      : CastFrom(play.mainCamera, PlayStage::kTileRayLength, play.tileLayerMask);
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
            // Marked as a UI press, so the hold and the release that follow pick no tile and
            // confirm no walk.
            play.pointerOverUi = true;
            play.pointerHeld = true;
            return false;
        }
        // Returns before pointerHeld is set, so a key still down when the lock lifts is taken as a
        // new press then.
        if (play.inputLocked)
            return false;
        if (link.openPopupCount != nullptr && link.openPopupCount() > 0)
            play.pointerOverUi = true;
        else if (inputSource.uiHit != nullptr ? inputSource.uiHit() : CastFrom(play.uiCamera, PlayStage::kUiRayLength, play.uiLayerMask) != nullptr)
            play.pointerOverUi = true;
        else if (play.battleMode)
        {
            if (!CanSelect())
                return false;
        }
        else
        {
            // A new field press drops the callback waiting on the earlier walk's arrival.
            play.arrivalCallback = nullptr;
            if (play.stageField != nullptr)
                play.stageField->ShowUnitRanges(true);
            if (link.beginFieldPress != nullptr)
                link.beginFieldPress();
        }
        play.pointerHeld = true;
        return true;
    }
    if (play.pointerHeld)
    {
        // Cleared ahead of the branches, so each way out of a release leaves the next press to
        // start afresh.
        play.pointerHeld = false;
        if (play.pointerOverUi)
        {
            play.pointerOverUi = false;
            return false;
        }
        if (play.battleMode)
        {
            if (!play.stage.ReleaseInBattle())
                return false;
            if (link.endFieldPress != nullptr)
                link.endFieldPress();
            return true;
        }
        HideMarkers();
        if (play.stageField != nullptr)
            play.stageField->HideUnitRanges();
        // A walk held back during the press is let go here, the flag first and then the confirm.
        if (play.walkHalted)
        {
            play.walkHalted = false;
            ConfirmDestination();
        }
        if (link.endFieldPress != nullptr)
            link.endFieldPress();
        return true;
    }
    return true;
}
}  // namespace Game
