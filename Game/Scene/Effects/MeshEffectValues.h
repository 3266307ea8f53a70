#pragma once
// What the scene's mesh effects share: the two float properties they write to their material
// instance (the effect's value and the object's average scale), that average scale, and the mark
// of the effects' accessors that an object inspector shows in place of their hidden fields.
#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
// On an effect's getter and setter: an inspector edits the value through them (the stored field
// stays hidden). Nothing reads it at run time.
class ExposePropertyAttribute final : public System::Attribute
{
public:
    CV_CLASS(ExposePropertyAttribute, System::Attribute);
};
}  // namespace Game

namespace Game::MeshEffectValues
{
// The float property that receives the effect's value (the polyline band's width in pixels).
inline constexpr const char* kValueProperty = "_EffectValue";
// The float property that receives the object's average scale.
inline constexpr const char* kScaleProperty = "_ObjectScale";

// The mean of the transform's world-space scale, summed y, x, then z.
inline float AverageLossyScale(VexraEngine::Transform* transform)
{
    const Vector3f scale = transform->get_lossyScale();
    return (scale.y + scale.x + scale.z) / 3.0f;
}
}  // namespace Game::MeshEffectValues
