#pragma once
// A battle unit on the field: its model (the root transform's first child) and how it turns, its
// world point and placement, the renderer it is shown with, and the animator states the play
// controller waits on. The state it works on is the unit's scene handle (root, partRenderer, the
// animator) and its cell; the unit owns it and its callers reach it as unit->field.
//
//     if (!unit->field.IsGone())
//         unit->field.FaceUnit(target, 8.0f);
//     Vector3f at = unit->field.GetWorldPoint();
//
// A unit made without a transform (the headless battles make them so) has no model: the turns do
// nothing, it is never gone and its world point is its cell's surface (BattleUnit::CellPosition)
// or the origin. Main thread only.
#include <cstdint>

#include "Game/Battle/BattleUnitPart.h"
#include "ScriptingAPI/VectorClasses.h"

namespace VexraEngine
{
class AnimatorOverrideController;
class Transform;
}  // namespace VexraEngine

namespace Game
{
class BattleUnit;

class BattleUnitField final : public BattleUnitPart
{
public:
    explicit BattleUnitField(BattleUnit& owner) : BattleUnitPart(owner) {}

    // The model (first child of the transform); null without a transform or a child.
    VexraEngine::Transform* GetModel();
    // The override controller of the model's animator; null without one.
    VexraEngine::AnimatorOverrideController* GetOverrideController();
    // Turns the model's world rotation towards the point about the vertical axis, by deltaTime x
    // rate of the way (nothing when the point is where the model stands).
    void MoveTowards(Vector3f point, float rate);
    // The model's local rotation turns towards the point (height ignored, or not in the 3D form),
    // by deltaTime x rate of the way; false when the point is where the unit stands.
    bool FaceTowards(float rate, Vector3f point);
    bool FaceUnit(BattleUnit* other, float rate);
    bool FaceTowards3D(float rate, Vector3f point);
    // The animator is in the hit-again state, or (with an animator) in the jump state.
    bool IsInAnimation24();
    bool IsInAnimatorState25();

    // The unit's transform was made and is destroyed now (a unit without one is never gone).
    bool IsGone() const;
    // The unit's world position: its transform's, else the surface of its cell (CellPosition), else
    // the origin.
    Vector3f GetWorldPoint();
    // Moves the transform to the point and shows the part renderer cut off at y + offset (nothing
    // without a transform or a renderer).
    void SetWorldPosition(float x, float y, float z, float offset);
    void ShowRenderer(float x, float y, float z, float offset);
};
}  // namespace Game
