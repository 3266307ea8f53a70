#pragma once
// MeshFilter: names the mesh a game object's MeshRenderer draws. The renderer does not read the
// filter at draw time: the filter pushes its mesh id into the renderer whenever it changes (on
// awake, when either component is added, when scripts set it, and 0 before the filter goes).
//
// Persistent layout (after the Component's "m_GameObject"): "m_Mesh" (PPtr<Mesh>); files that still
// carry "m_LodMesh" load into it. Main thread only.
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/PPtr.h"

class MeshFilter : public Component
{
    VEXRA_DECLARE_OBJECT_CLASS(MeshFilter, Component)
public:
    MeshFilter(MemoryLabel label, ObjectCreationMode mode);
    ~MeshFilter() override;

    static ClassID GetClassIDStatic() { return 33; }

    // The mesh assignment, after the component's awake.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The game object's renderer forgets the mesh; then "OnMeshFilterChanged".
    void WillDestroyComponent() override;

    // m_Mesh = mesh; the game object's MeshRenderer takes it; then "OnMeshFilterChanged".
    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    // The filter's own instance of its mesh, made on first use: a copy named "<name> Instance" of
    // the shared mesh, or a new empty mesh named after the game object when there is none. A
    // statically batched renderer keeps its batch range.
    Mesh* GetMesh();
    void SetMesh(Mesh* mesh) { SetSharedMesh(PPtr<Mesh>(mesh)); }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static void InitializeClass();
    static void CleanupClass() {}

private:
    // Pushes m_Mesh into the game object's MeshRenderer (when it differs), then "OnMeshFilterChanged".
    void AssignMeshToRenderer();
    static void OnDidAddComponent(Object* receiver, int32_t, MessageData& data);

    PPtr<Mesh> m_Mesh;
};

template <class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
}
