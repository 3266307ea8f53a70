#pragma once
// Collision data from meshes: the welded vertex positions and triangle list of a mesh, cooked
// into our own stored form (MemoryStream) and made into triangle or convex collision meshes.
//
//     std::vector<Vector3f> vertices;
//     std::vector<uint32_t> triangles;
//     if (ExtractCollisionData(mesh, vertices, triangles)) ...
//     MemoryStream cooked;
//     CookTriangleMesh(mesh, cooked);          // or CookConvexMesh
//     CookedMeshData data;
//     ReadCookedMesh(cooked.GetData(), cooked.GetWrittenSize(), mesh, data);
//
// Every refusal reports one error naming the mesh and gives false: a mesh whose vertices are not
// readable ("non-accessible"), a vertex that is not finite, a sub-mesh without indices or with
// indices past its buffer or vertices, a sub-mesh that is not triangles or a strip. The cooked
// form: "VXCM", version, kind (0 triangles, 1 convex), vertex count, triangle count, the floats,
// the indices; every count is checked against the bytes left. Cooked bytes of another origin or
// version are refused and the mesh is cooked anew (CreateCollisionMesh). Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics/PhysicsHost.h"

class Mesh;


enum class CookedMeshKind : uint32_t
{
    kTriangles = 0,
    kConvex = 1,
};

struct CookedMeshData
{
    CookedMeshKind kind = CookedMeshKind::kTriangles;
    std::vector<Vector3f> vertices;
    std::vector<uint32_t> triangles;
};

inline constexpr uint32_t kCookedMeshVersion = 1;

bool ExtractCollisionData(const Mesh& mesh, std::vector<Vector3f>& vertices, std::vector<uint32_t>& triangles);
// The non-degenerate triangles of a strip, odd ones turned: (0 1 2 2 3 4) gives (0 1 2) (3 2 4).
void AppendStripTriangles(const uint16_t* strip, uint32_t count, std::vector<uint32_t>& triangles);
// Bit-identical positions become one vertex (first occurrence order); the triangles are rewritten.
void WeldVertices(std::vector<Vector3f>& vertices, std::vector<uint32_t>& triangles);

bool CookTriangleMesh(const Mesh& mesh, MemoryStream& out);
// The convex hull of the mesh's vertices.
bool CookConvexMesh(const Mesh& mesh, MemoryStream& out);
// Reads a cooked form; refuses (with an error naming the mesh) a short stream, another version or
// counts past the bytes left.
bool ReadCookedMesh(const uint8_t* bytes, size_t size, const Mesh& mesh, CookedMeshData& out);
// The collision data of a mesh from its stored cooked bytes when they are ours, else cooked anew
// from its vertices.
bool CreateCollisionMesh(const Mesh& mesh, const uint8_t* storedBytes, size_t storedSize, CookedMeshKind kind,
                         CookedMeshData& out);

// The mesh hooks the physics module installs (Runtime/Meshes/MeshCollisionHooks.h): each handle is
// a CookedMeshData of its kind. Built from the mesh with CreateCollisionMesh; from baked bytes with
// ReadCookedMesh, which refuses (one error naming the mesh, a null handle) bytes that do not parse
// or are of the other kind.
struct MeshCollisionHooks;
const MeshCollisionHooks& GetPhysicsMeshCollisionHooks();
