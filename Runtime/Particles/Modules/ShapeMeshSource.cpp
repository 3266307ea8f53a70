// The shape module's mesh source: which mesh it emits from, that mesh's bounds and its table of
// triangles by area. The module is on the mesh's list of users, so the owning system hears of the
// mesh's changes ("OnDidModifyMesh" rebuilds the table) and deletion ("OnDidModifyMeshDelete"
// forgets the mesh). Main thread only, while the system's update job is synced.
#include <algorithm>
#include <cmath>

#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/VertexData/VertexChannelLayout.h"

ShapeMeshUser::~ShapeMeshUser() { Mesh::RemoveUser(node); }

void ShapeModule::DetachFromMesh()
{
    Mesh::RemoveUser(meshUser.node);
    meshUser.node.owner = nullptr;
}

void ShapeModule::Refresh(Object& owner)
{
    DetachFromMesh();
    meshUser.node.owner = &owner;
    UpdateMeshCache();
}

void ShapeModule::UpdateMeshCache()
{
    Mesh* source = type == 13 || type == 14 ? nullptr : mesh.Get();
    cachedMesh = source;
    cachedBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    if (source != nullptr)
    {
        if (source->GetSubMeshCount() > 0)
            cachedBounds = source->GetSubMesh(0).localAABB;
        Mesh::RemoveUser(meshUser.node);
        if (meshUser.node.owner != nullptr)
            source->AddUser(meshUser.node);
        meshMaterialIndex = std::max(std::min(meshMaterialIndex, source->GetSubMeshCount() - 1), 0);
    }
    BuildTriangleTable();
}

namespace
{
float TriangleArea(const VertexChannelPointer& positions, uint32_t a, uint32_t b, uint32_t c)
{
    const auto at = [&](uint32_t i) {
        const float* f = reinterpret_cast<const float*>(positions.data + static_cast<size_t>(i) * positions.stride);
        return Vector3f(f[0], f[1], f[2]);
    };
    const Vector3f p0 = at(a);
    const Vector3f n = Cross(at(b) - p0, at(c) - p0);
    return 0.5f * std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
}
}  // namespace

void ShapeModule::BuildTriangleTable()
{
    triangles.clear();
    totalArea = 0.0f;
    Mesh* source = cachedMesh;
    if (source == nullptr)
        return;
    const VertexData& vertices = source->GetVertexData();
    const ChannelInfo& channel = vertices.GetChannel(kVertexChannelPosition);
    const VertexChannelPointer positions = vertices.GetChannelPointer(kVertexChannelPosition, 0);
    const uint32_t vertexCount = source->GetVertexCount();
    const auto unusable = [&] {
        cachedMesh = nullptr;
        triangles.clear();
        totalArea = 0.0f;
    };
    if (positions.data == nullptr || channel.format != kChannelFormatFloat || channel.dimension < 3)
        return unusable();
    const size_t indexBytes = source->GetIndexBuffer().size();
    uint16_t ordinal = 0;
    for (int32_t s = 0; s < source->GetSubMeshCount(); ++s)
    {
        if (useMeshMaterialIndex && s != meshMaterialIndex)
            continue;
        const SubMesh& sub = source->GetSubMesh(s);
        const uint16_t* indices = source->GetSubMeshIndices(s);
        if (indices == nullptr || (sub.topology != 0 && sub.topology != 1))
            return unusable();
        // Only the indices the buffer holds, and only triangles whose vertices exist.
        const size_t count = std::min<size_t>(sub.indexCount, (indexBytes - sub.firstByte) / 2);
        const auto add = [&](uint32_t a, uint32_t b, uint32_t c) {
            if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
                return;
            ShapeTriangle t;
            t.area = TriangleArea(positions, a, b, c);
            t.index0 = static_cast<uint16_t>(a);
            t.index1 = static_cast<uint16_t>(b);
            t.index2 = static_cast<uint16_t>(c);
            t.subMeshOrdinal = ordinal;
            triangles.push_back(t);
            totalArea += t.area;
        };
        if (sub.topology == 0)
        {
            for (size_t k = 0; k + 3 <= count; k += 3)
                add(indices[k], indices[k + 1], indices[k + 2]);
        }
        else
        {
            for (size_t k = 0; k + 3 <= count; ++k)
            {
                const uint16_t a = indices[k], b = indices[k + 1], c = indices[k + 2];
                if (a == b || b == c || a == c)
                    continue;
                if (k % 2 == 0)
                    add(a, b, c);
                else
                    add(b, a, c);
            }
        }
        ++ordinal;
    }
    std::stable_sort(triangles.begin(), triangles.end(),
                     [](const ShapeTriangle& x, const ShapeTriangle& y) { return x.area > y.area; });
}
