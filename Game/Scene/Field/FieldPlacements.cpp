/*
 * Keeps the stage's placements in a list made on first request; appending goes through the getter,
 * so a placement can be added before anyone has asked for the list.
 */
#include "Game/Scene/Field/FieldPlacements.h"

namespace Game
{
cv::List<FieldPlacement*>* SceneAnimatorLogic01::get_Placements()
{
    if (placements == nullptr)
        placements = cv::New<cv::List<FieldPlacement*>>();
    return placements;
}

FieldPlacement* SceneAnimatorLogic01::AddPlacement(int32_t objectId, int32_t gridX, int32_t gridY)
{
    auto* placement = cv::New<FieldPlacement>();
    placement->objectId = objectId;
    placement->gridX = gridX;
    placement->gridY = gridY;
    get_Placements()->Add(placement);
    return placement;
}
}  // namespace Game
