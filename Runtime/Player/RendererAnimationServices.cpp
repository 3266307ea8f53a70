/*
 * Gives legacy animation access to renderers through one constant table of functions. The lookup
 * hands the renderer out as a plain Object, and the visibility, material count and write calls
 * cast it back. The material writes share one slot check, so a slot out of range changes nothing.
 */
#include "Runtime/Player/RendererAnimationServices.h"

#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/Mesh.h"

namespace
{
Object* FindRenderer(GameObject& gameObject)
{
    return gameObject.QueryComponent<Renderer>();
}

bool IsVisible(Object& renderer)
{
    // The cast is unchecked, so the object must really be a Renderer, such as one from
    // FindRenderer.
    return static_cast<Renderer&>(renderer).IsVisibleInScene();
}

int32_t MaterialCount(Object& renderer)
{
    return static_cast<Renderer&>(renderer).GetMaterialCount();
}

// The renderer's own copy of the slot's material; null for a slot it does not have.
Material* OwnMaterial(Object& renderer, int32_t slot)
{
    Renderer& r = static_cast<Renderer&>(renderer);
    // With two materials, slots 0 and 1 pass; -1 and 2 give null and the setters skip the write.
    if (slot < 0 || slot >= r.GetMaterialCount())
        return nullptr;
    return r.GetMaterialInstance(slot, kInstantiateMaterialQuiet);
}

void SetFloat(Object& renderer, int32_t slot, int32_t propertyID, float value)
{
    if (Material* material = OwnMaterial(renderer, slot))
        material->SetFloat(propertyID, value);
}

void SetVectorComponent(Object& renderer, int32_t slot, int32_t propertyID, int32_t component, float value)
{
    if (Material* material = OwnMaterial(renderer, slot))
        material->SetColorIndexed(propertyID, component, value);
}

void SetScaleOffsetComponent(Object& renderer, int32_t slot, int32_t propertyID, int32_t component, float value)
{
    if (Material* material = OwnMaterial(renderer, slot))
        material->SetTextureScaleAndOffsetIndexed(propertyID, component, value);
}

bool SkinnedRootBoneHash(GameObject& gameObject, uint32_t& hash)
{
    const SkinnedMeshRenderer* renderer = gameObject.QueryComponent<SkinnedMeshRenderer>();
    const Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    // Without a skinned renderer or a mesh, hash keeps its old value, so callers must test the
    // result first.
    if (mesh == nullptr)
        return false;
    hash = mesh->GetRootBoneNameHash();
    return true;
}

// Filled by position: the order here must match the field order of AnimationRendererServices.
constexpr AnimationRendererServices kServices = {&FindRenderer, &IsVisible, &MaterialCount, &SetFloat,
                                                 &SetVectorComponent, &SetScaleOffsetComponent, &SkinnedRootBoneHash};
}  // namespace

const AnimationRendererServices& GetRendererAnimationServices()
{
    return kServices;
}
