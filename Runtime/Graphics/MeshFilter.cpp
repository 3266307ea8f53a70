/*
 * Keeps the mesh id in the MeshRenderer of the same game object in step with the filter's own, and
 * gives scripts a private mesh on request. Awake and the component-added message share one push
 * that skips an id the renderer already holds, while a script assignment always pushes. On an
 * attached filter each of these ends with kOnMeshFilterChanged. Destruction zeroes the renderer's
 * id before the base class tears the component down.
 */
#include "Runtime/Graphics/MeshFilter.h"

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Serialize/FieldNameConversion.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(MeshFilter)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(MeshFilter)

namespace
{
// Null both for an unattached component and for a game object without a MeshRenderer, so callers
// need a single check.
MeshRenderer* RendererOf(const Component& component)
{
    return component.IsAttached() ? component.GetGameObject().QueryComponent<MeshRenderer>() : nullptr;
}

void SendMeshFilterChanged(Component& component)
{
    if (!component.IsAttached())
        return;
    MessageData data;
    component.SendMessageToGameObject(kOnMeshFilterChanged, data);
}
}  // namespace

MeshFilter::MeshFilter(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode)
{
}

MeshFilter::~MeshFilter() = default;

void MeshFilter::InitializeClass()
{
    RegisterFieldNameConversion("MeshFilter", "m_LodMesh", "m_Mesh");
    // A filter that awakes before its game object has a renderer finds nothing to push to; this
    // message repeats the push once a component is added.
    MessageHandler::Get().RegisterMessageCallback(GetClassTypeStatic(), kOnDidAddComponent, &OnDidAddComponent, nullptr);
}

void MeshFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    AssignMeshToRenderer();
}

void MeshFilter::OnDidAddComponent(Object* receiver, int32_t, MessageData&)
{
    static_cast<MeshFilter*>(receiver)->AssignMeshToRenderer();
}

void MeshFilter::AssignMeshToRenderer()
{
    if (!IsAttached())
        return;
    if (MeshRenderer* renderer = RendererOf(*this))
    {
        if (renderer->GetSharedMeshID() != m_Mesh.GetInstanceID())
            renderer->SetSharedMeshID(m_Mesh.GetInstanceID());
    }
    // Sent even when the id already matched or there is no renderer, so listeners must accept a
    // message without a real change.
    SendMeshFilterChanged(*this);
}

// The base call comes last because both the renderer lookup and the message need the component
// still attached.
void MeshFilter::WillDestroyComponent()
{
    if (MeshRenderer* renderer = RendererOf(*this))
    {
        if (renderer->GetSharedMeshID() != 0)
            renderer->SetSharedMeshID(0);
    }
    SendMeshFilterChanged(*this);
    Super::WillDestroyComponent();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    // Unlike AssignMeshToRenderer this does not compare ids, so the renderer resolves its mesh
    // again even when the same id is assigned.
    if (MeshRenderer* renderer = RendererOf(*this))
        renderer->SetSharedMeshID(m_Mesh.GetInstanceID());
    SendMeshFilterChanged(*this);
}

Mesh* MeshFilter::GetMesh()
{
    Mesh* shared = m_Mesh;
    // The mesh carries the id of the filter that instantiated it; a match means an earlier call
    // already made it private, so repeated calls return the same mesh.
    if (shared != nullptr && shared->GetInstantiatingFilter() == GetInstanceID())
        return shared;
    if (!IsWorldPlaying())
        ReportMessage("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. Please use "
                      "MeshFilter.sharedMesh instead.",
                      0, "", 0, kLogModeError, GetInstanceID());
    Mesh* result = nullptr;
    if (shared != nullptr && shared->GetVertexCount() > 0)
    {
        result = static_cast<Mesh*>(CloneObject(*shared));
        const core::string name = core::string(shared->GetName()) + " Instance";
        result->SetName(name.c_str());
    }
    else if (shared != nullptr)
    {
        // A mesh without vertex data is adopted as it is.
        result = shared;
        result->SetName(GetName());
    }
    else
    {
        result = Object::Produce<Mesh>(MemLabel::BaseObject);
        result->SetName(GetName());
    }
    // This mark is what lets the next call return early; without it every call would clone again.
    result->SetInstantiatingFilter(GetInstanceID());
    if (shared == nullptr)
        result->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // An adopted mesh keeps its id and needs no push; a clone or a new mesh does.
    if (result->GetInstanceID() != m_Mesh.GetInstanceID())
    {
        MeshRenderer* renderer = RendererOf(*this);
        // Read before SetSharedMesh, because the renderer clears its batch range when its cached
        // mesh is replaced. A range of first 2, count 3 is put back unchanged afterwards.
        const uint16_t first = renderer != nullptr ? renderer->GetFirstSubMesh() : 0;
        const uint16_t count = renderer != nullptr ? renderer->GetStaticSubMeshCount() : 0;
        SetSharedMesh(PPtr<Mesh>(result));
        if (renderer != nullptr)
            renderer->SetStaticBatchInfo(first, count);
    }
    return result;
}
