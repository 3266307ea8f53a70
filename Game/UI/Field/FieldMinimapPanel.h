#pragma once
// The field's minimap: a map picture, a marker for the tracked object (the player's object, tagged
// kPlayerTag: the one that carries the play controller) and one icon for every field object placed
// on the stage (the placements of the object tagged SceneAnimatorLogic01::kPlacementTag). World X
// and Z map to the map's local x and y at kMapScale; a placement's grid cell is centred by
// kGridCentre first. Icons are copies of `iconRoot`'s first child, made as the placements need
// them and then reused; a new one is turned kIconTurn degrees about the view axis, the turn of the
// map picture. Each icon shows its object row's prefab name without kSpriteMarker as its sprite
// and the localised text of the row id followed by kNameSuffix on its first child's label.
//
// UpdateMap runs from LateUpdate, every frame once the tracked object moved for it. Without the
// profile's map-icon flag the icons keep what they showed; a missing tracked or placement object
// stops the update at that step; a placement whose object id has no row leaves its icon shown as
// it was. Main thread only.
//
//     panel->UpdateMap();   // picture, marker, icons
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class FieldMinimapPanel final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr float kMapScale = 8.4f;
    static constexpr float kGridCentre = 29.4f;
    static constexpr float kIconTurn = -45.0f;
    static constexpr const char kPlayerTag[] = "PlayController";
    static constexpr const char16_t kSpriteMarker[] = u"prefab_";
    static constexpr const char16_t kNameSuffix[] = u"_name";

    VexraEngine::Component* mapSurface = nullptr;
    VexraEngine::Transform* positionMarker = nullptr;
    VexraEngine::Transform* iconRoot = nullptr;
    VexraEngine::Transform* trackedTarget = nullptr;

    void UpdateMap();
    void LateUpdate() { UpdateMap(); }
    // A placement's icon position: ((grid - kGridCentre) * kMapScale) on both axes.
    static Vector3f IconPosition(int32_t gridX, int32_t gridY);
    // The marker's position for a world position: (x * kMapScale, z * kMapScale, 0).
    static Vector3f MarkerPosition(Vector3f world);

    CV_CLASS(FieldMinimapPanel, VexraEngine::MonoBehaviour, CV_SERIALIZED(mapSurface, positionMarker, iconRoot),
             CV_NONSERIALIZED(trackedTarget), CV_METHODS(UpdateMap, LateUpdate));
};
}  // namespace Game
