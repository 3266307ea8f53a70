#pragma once
// Collision data that the physics module builds from a mesh. The meshes only keep the handles
// (Mesh::BakeCollisionData after load, released with the mesh); building and releasing belong to
// the physics module, which installs its functions here when it starts and clears them (null)
// when it stops, after every mesh let go of its handles. While unset, meshes build nothing and
// hold no handles.
//
//     static const MeshCollisionHooks hooks = {&CreateFromMesh, &ReleaseTriangleMesh, &ReleaseConvexMesh,
//                                              &CreateFromBakedData};
//     SetMeshCollisionHooks(&hooks);     // physics start-up
//     ...
//     SetMeshCollisionHooks(nullptr);    // physics clean-up
#include <cstddef>
#include <cstdint>

class Mesh;

struct MeshCollisionHooks
{
    // Triangle (convex false) or convex collision data built from the mesh; null, with the
    // reason in the log, when the mesh cannot give one.
    void* (*createFromMesh)(Mesh& mesh, bool convex);
    void (*releaseTriangleMesh)(void* handle);
    void (*releaseConvexMesh)(void* handle);
    // Triangle or convex collision data from the cooked bytes a mesh was read with
    // ("m_BakedTriangleCollisionMesh", "m_BakedConvexCollisionMesh"); null, after one error naming
    // the mesh, for bytes that do not parse. Called while the mesh is read (the reading thread).
    // Null: the bytes are skipped with a warning.
    void* (*createFromBakedData)(Mesh& mesh, const uint8_t* bytes, size_t size, bool convex);
};

// Main thread only.
void SetMeshCollisionHooks(const MeshCollisionHooks* hooks);
const MeshCollisionHooks* GetMeshCollisionHooks();

// A mesh's baked collision data: the two handles and whether the geometry changed since they were
// built (the physics module rebuilds stale data when it next needs it). Releasing the handles
// keeps the mark: nothing sets it back.
struct MeshCollisionData
{
    void* triangleMesh = nullptr;
    void* convexMesh = nullptr;
    bool stale = false;
};
