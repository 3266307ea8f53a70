/*
 * Connects a text mesh to its game object's mesh renderer, passing the mesh by instance ID.
 */
#include "Runtime/Player/TextMeshRendererHook.h"

#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Objects/GameObject.h"

bool HandTextMeshToMeshRenderer(GameObject& gameObject, Mesh& mesh, Material* emptySlotMaterial)
{
    MeshRenderer* renderer = gameObject.QueryComponent<MeshRenderer>();
    if (renderer == nullptr)
        return false;
    renderer->SetSharedMeshID(mesh.GetInstanceID());
    // The count is tested before slot 0 is read, as a renderer may have no slots.
    if (emptySlotMaterial != nullptr && renderer->GetMaterialCount() > 0 && !renderer->GetMaterial(0).IsValid())
        renderer->SetMaterial(PPtr<Material>(emptySlotMaterial), 0);
    return true;
}
