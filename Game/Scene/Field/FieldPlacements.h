#pragma once
// The field objects placed on a stage's grid, as the scene object that animates the field holds
// them (the object tagged kPlacementTag): each placement names a stage object row and its cell.
// Least form of the scene behaviour: it holds the list its builder or the scene data gives it and
// answers it; the field scene's animator behaviour completes it in place. Main thread only.
//
//     for (FieldPlacement* p : *logic->get_Placements()) Place(p->objectId, p->gridX, p->gridY);
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class FieldPlacement final : public System::Object
{
public:
    // A stage object row's id and the grid cell it stands on.
    int32_t objectId = 0;
    int32_t gridX = 0;
    int32_t gridY = 0;
    CV_CLASS(FieldPlacement, System::Object, CV_SERIALIZED(objectId, gridX, gridY));
};

class SceneAnimatorLogic01 final : public VexraEngine::MonoBehaviour
{
public:
    // The tag of the object that carries the placements.
    static constexpr const char kPlacementTag[] = "FieldPlacements";

    cv::List<FieldPlacement*>* placements = nullptr;
    // The placements in order (an empty list before any was given; never null).
    cv::List<FieldPlacement*>* get_Placements();
    // Appends a placement (the builder's and the tests' entry).
    FieldPlacement* AddPlacement(int32_t objectId, int32_t gridX, int32_t gridY);

    CV_CLASS(SceneAnimatorLogic01, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(placements),
             CV_METHODS(get_Placements));
};
}  // namespace Game
