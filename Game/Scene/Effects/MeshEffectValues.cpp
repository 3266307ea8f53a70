// The material side the scene's mesh effects share.
#include "Game/Scene/Effects/MeshEffectValues.h"

#include "Game/Scene/SceneObjects.h"
#include "ScriptingAPI/RendererClasses.h"

namespace Game::MeshEffectValues
{
// The state is const, but its members are references, so what is written through it lands in the
// effect's own fields. An effect without a live renderer or material gets null back, with its
// fields and flags untouched.
VexraEngine::Material* StartEffectMaterial(VexraEngine::MonoBehaviour* effect, const char* who, bool push,
                                           const EffectMaterialState& state)
{
    auto* renderer = effect->GetComponent<VexraEngine::Renderer>();
    if (!IsLiveObject(renderer) || !IsLiveObject(renderer->get_sharedMaterial()))
    {
        VexraEngine::Debug::LogWarning(cv::Concat({cv::Str(who), cv::Str(": "), effect->get_gameObject()->get_name(),
                                                   cv::Str(" has no material to drive")}),
                                       effect);
        return nullptr;
    }
    // The instance becomes the renderer's shared material: nothing else draws with it.
    renderer->set_material(renderer->get_material());
    VexraEngine::Material* material = renderer->get_sharedMaterial();
    if (push)
    {
        material->set_color(state.color);
        material->SetFloat(cv::Str(kValueProperty), state.value);
    }
    else
    {
        state.color = material->get_color();
        state.value = material->GetFloat(cv::Str(kValueProperty));
    }
    // Written whichever way colour and value went, since the scale comes from the object and not
    // from the material: a lossy scale of (1, 2, 3) gives (2 + 1 + 3) / 3 = 2.
    material->SetFloat(cv::Str(kScaleProperty), AverageLossyScale(effect->get_transform()));
    // Material and fields agree at this point in both branches, so a change marked before the
    // start is no longer pending.
    state.colorDirty = false;
    state.valueDirty = false;
    return material;
}

void DrawGizmoPolyline(VexraEngine::Transform* transform, cv::Array<Vector3f>* points)
{
    if (points == nullptr)
        return;
    VexraEngine::Gizmos::set_color(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    // Starting at 1 pairs each point with the one before it, so an empty array or a single point
    // draws nothing.
    for (int32_t i = 1; i < points->Length(); ++i)
        VexraEngine::Gizmos::DrawLine(transform->TransformPoint((*points)[i - 1]), transform->TransformPoint((*points)[i]));
}

void UpdateEffectMaterial(VexraEngine::MonoBehaviour* effect, VexraEngine::Material* material,
                          const EffectMaterialState& state)
{
    // Covers an effect whose start found no material: its flags stay set and nothing is written.
    if (!IsLiveObject(material))
        return;
    if (effect->get_transform()->get_hasChanged())
        material->SetFloat(cv::Str(kScaleProperty), AverageLossyScale(effect->get_transform()));
    if (state.colorDirty)
    {
        material->set_color(state.color);
        // Clearing the flag limits the write to once per change, however many frames follow.
        state.colorDirty = false;
    }
    if (state.valueDirty)
    {
        material->SetFloat(cv::Str(kValueProperty), state.value);
        state.valueDirty = false;
    }
}
}  // namespace Game::MeshEffectValues
