// The play's cell traps: laying a trap with its marker from the pool under the trap parent, and
// clearing the first trap of a cell, whose marker goes back to the pool.
#include "Game/Flow/Play/PlayController.h"
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Common/GameLog.h"
#include "Game/Flow/Scene/GameSceneManager.h"

namespace Game
{
namespace TrapDetail
{
// The first inactive marker under the parent, activated; null when every marker is in use.
VexraEngine::Transform* TakePooledMarker(VexraEngine::Transform* parent)
{
    const int32_t count = parent->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        // A marker counts as free by its active flag alone. It is activated before it is returned,
        // so the next call cannot hand the same one out again.
        VexraEngine::Transform* child = parent->GetChild(i);
        VexraEngine::GameObject* object = child->get_gameObject();
        if (!object->get_activeSelf())
        {
            object->SetActive(true);
            return child;
        }
    }
    return nullptr;
}

// The linked function answers first, then a scene manager that already exists. With neither, the
// grid coordinates serve as world coordinates at height 0, the cell's y becoming the world z: cell
// (3, 5) gives (3, 0, 5).
Vector3f CellTop(GridCell cell)
{
    const PlayController::FieldPlayLink& link = PlayFieldEvents::GetFieldPlayLink();
    if (link.cellTop != nullptr)
        return link.cellTop(cell);
    if (GameSceneManager* manager = GameSceneManager::GetExisting())
        return manager->GetCellTopPosition(cell);
    return Vector3f(static_cast<float>(cell.x), 0.0f, static_cast<float>(cell.y));
}
}  // namespace TrapDetail

// The record joins the list with or without a marker, so trap->marker may be null. A cell that
// already holds a trap gets a second record; the earlier one stays first in the list.
void PlayFieldEvents::PlaceCellTrap(GridCell cell, BattleUnit* owner, float power)
{
    auto* trap = cv::New<CellTrapRecord>();
    trap->active = true;
    trap->cell = cell;
    trap->owner = owner;
    trap->power = power;
    if (PlayController::IsLive(play.cellTrapParent))
    {
        VexraEngine::Transform* marker = TrapDetail::TakePooledMarker(play.cellTrapParent);
        if (marker == nullptr && PlayController::IsLive(play.cellTrapPrefab))
        {
            // The new marker is made under the same parent the pool is searched in, so once it is
            // deactivated a later trap reuses it instead of making another.
            auto* made = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(play.cellTrapPrefab, play.cellTrapParent));
            if (PlayController::IsLive(made))
            {
                ++play.markersMade;
                made->SetActive(true);
                marker = made->get_transform();
            }
        }
        if (marker != nullptr)
        {
            marker->set_position(TrapDetail::CellTop(cell));
            trap->marker = marker;
        }
        else
            GameLog::Error(CV_LIT(u"PlayController: no cell trap marker (the trap prefab is not set)"));
    }
    if (play.cellTraps == nullptr)
        play.cellTraps = cv::New<cv::List<CellTrapRecord*>>();
    play.cellTraps->Add(trap);
}

// Takes one trap per call, the earliest laid on the cell; a second one there stays until the next
// call. A cell without a trap changes nothing.
void PlayFieldEvents::RemoveCellTrap(GridCell cell)
{
    if (play.cellTraps == nullptr)
        return;
    for (int32_t i = 0; i < play.cellTraps->get_Count(); ++i)
    {
        CellTrapRecord* trap = (*play.cellTraps)[i];
        if (trap == nullptr || !(trap->cell == cell))
            continue;
        // Deactivating the marker is what returns it to the pool; destroying it would force a new
        // one for the next trap.
        if (PlayController::IsLive(trap->marker))
            trap->marker->get_gameObject()->SetActive(false);
        trap->marker = nullptr;
        trap->active = false;
        // RemoveAt shifts the later records down, which is harmless here because the loop is left
        // at once.
        play.cellTraps->RemoveAt(i);
        return;
    }
}
}  // namespace Game
