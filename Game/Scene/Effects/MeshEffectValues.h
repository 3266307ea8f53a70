#pragma once
// What the scene's mesh effects share: the two float properties they write to their material
// instance (the effect's value and the object's average scale), that average scale, and the mark
// of the effects' accessors that an object inspector shows in place of their hidden fields.
#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/RenderingClasses.h"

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

// What an effect keeps of its material: its colour and value, and which of them must still be
// written to the material.
struct EffectMaterialState
{
    bool& colorDirty;
    bool& valueDirty;
    ColorRGBAf& color;
    float& value;
};

// The effect's start: the renderer gets its own instance of its material (returned; null, logged
// as "<who>: <object> has no material to drive", when there is none). With `push` the colour and
// value go into it, else they are read from it; the object's average scale goes into the scale
// property; both dirty flags are cleared.
VexraEngine::Material* StartEffectMaterial(VexraEngine::MonoBehaviour* effect, const char* who, bool push,
                                           const EffectMaterialState& state);
// The editor's green gizmo lines between consecutive points, in the transform's space (none for
// no points).
void DrawGizmoPolyline(VexraEngine::Transform* transform, cv::Array<Vector3f>* points);

// The effect's update: the scale again when the transform reports a change (the change flag is
// left for others to clear, so this repeats until they do), then the pending colour and value.
void UpdateEffectMaterial(VexraEngine::MonoBehaviour* effect, VexraEngine::Material* material,
                          const EffectMaterialState& state);
}  // namespace Game::MeshEffectValues
