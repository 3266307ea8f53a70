#pragma once
// What the scene's mesh effects share: the two float properties they write to their material
// instance (the effect's value and the object's average scale) and that average scale.
#include "Game/Common/GameNamespace.h"
#include "ScriptingAPI/EngineClasses.h"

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
