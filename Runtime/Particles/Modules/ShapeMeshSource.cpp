// The shape module's mesh source: which mesh it emits from (the mesh, a mesh renderer's or a
// skinned renderer's), that mesh's bounds, its table of triangles by area and one colour per
// included sub-mesh, and the references one update holds on the mesh data and the skin. The module is on the mesh's list of users, so the owning system hears of the
// mesh's changes ("OnDidModifyMesh" rebuilds the table) and deletion ("OnDidModifyMeshDelete"
// forgets the mesh). Main thread only, while the system's update job is synced.
#include <algorithm>
#include <cmath>

#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Graphics/SkinnedMeshRenderer.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/VertexData/VertexChannelLayout.h"

ShapeMeshUser::~ShapeMeshUser() { Mesh::RemoveUser(node); }

void ShapeModule::DetachFromMesh()
{
    ReleaseMeshData();
    Mesh::RemoveUser(meshUser.node);
    meshUser.node.owner = nullptr;
}

void ShapeModule::Refresh(Object& owner)
{
    DetachFromMesh();
    meshUser.node.owner = &owner;
    UpdateMeshCache();
}

namespace shape_mesh_source
{
const FastPropertyName kColorProperty = {"_Color"};
const FastPropertyName kTintColorProperty = {"_TintColor"};

Renderer* SourceRenderer(const ShapeModule& shape)
{
    if (shape.type == ShapeModule::kMeshRenderer)
        return shape.meshRenderer.Get();
    if (shape.type == ShapeModule::kSkinnedMeshRenderer)
        return shape.skinnedMeshRenderer.Get();
    return nullptr;
}

Mesh* SourceMesh(const ShapeModule& shape)
{
    if (shape.type == ShapeModule::kMeshRenderer)
    {
        MeshRenderer* renderer = shape.meshRenderer.Get();
        return renderer != nullptr ? renderer->GetCachedMesh() : nullptr;
    }
    if (shape.type == ShapeModule::kSkinnedMeshRenderer)
    {
        SkinnedMeshRenderer* renderer = shape.skinnedMeshRenderer.Get();
        return renderer != nullptr ? renderer->GetMesh() : nullptr;
    }
    return shape.mesh.Get();
}
}  // namespace shape_mesh_source

void ShapeModule::UpdateMeshCache()
{
    Mesh* source = shape_mesh_source::SourceMesh(*this);
    cachedMesh = source;
    cachedBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    if (source != nullptr)
    {
        if (Renderer* renderer = shape_mesh_source::SourceRenderer(*this))
            cachedBounds = renderer->GetTransformCache().worldAABB;
        else if (source->GetSubMeshCount() > 0)
            cachedBounds = source->GetSubMesh(0).localAABB;
        Mesh::RemoveUser(meshUser.node);
        if (meshUser.node.owner != nullptr)
            source->AddUser(meshUser.node);
        meshMaterialIndex = std::max(std::min(meshMaterialIndex, source->GetSubMeshCount() - 1), 0);
    }
    BuildTriangleTable();
}

void ShapeModule::UpdateSubMeshColors()
{
    Mesh* source = cachedMesh;
    if (!useMeshColors || source == nullptr || source->GetSubMeshCount() == 0)
        return;
    Renderer* renderer = shape_mesh_source::SourceRenderer(*this);
    size_t ordinal = 0;
    for (int32_t s = 0; s < source->GetSubMeshCount() && ordinal < subMeshColors.size(); ++s)
    {
        if (useMeshMaterialIndex && s != meshMaterialIndex)
            continue;
        uint32_t color = 0xFFFFFFFFu;
        Material* material = renderer != nullptr && s < renderer->GetMaterialCount() ? renderer->GetMaterial(s).Get() : nullptr;
        if (material != nullptr)
        {
            if (material->HasProperty(shape_mesh_source::kColorProperty.index))
                color = ColorRGBA32(material->GetColor(shape_mesh_source::kColorProperty.index)).AsUInt32();
            else if (material->HasProperty(shape_mesh_source::kTintColorProperty.index))
                color = ColorRGBA32(material->GetColor(shape_mesh_source::kTintColorProperty.index)).AsUInt32();
        }
        subMeshColors[ordinal++] = color;
    }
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
    cumulativeAreas.clear();
    subMeshColors.clear();
    totalArea = 0.0f;
    maxTriangleIndex = 0;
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
        cumulativeAreas.clear();
        subMeshColors.clear();
        totalArea = 0.0f;
    };
    // No sub-meshes, or positions that are not three floats: nothing to read.
    if (source->GetSubMeshCount() == 0 || positions.data == nullptr || channel.format != kChannelFormatFloat ||
        channel.dimension < 3)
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
        // A stored range past the index buffer is damaged data: the source is unusable.
        if (sub.firstByte > indexBytes || (indexBytes - sub.firstByte) / 2 < sub.indexCount)
            return unusable();
        const size_t count = sub.indexCount;
        // A triangle whose vertices do not all exist is left out.
        const auto add = [&](uint32_t a, uint32_t b, uint32_t c) {
            if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
                return;
            ShapeTriangle t;
            t.area = TriangleArea(positions, a, b, c);
            t.index0 = static_cast<uint16_t>(a);
            t.index1 = static_cast<uint16_t>(b);
            t.index2 = static_cast<uint16_t>(c);
            t.subMeshOrdinal = ordinal;
            maxTriangleIndex = std::max({maxTriangleIndex, a, b, c});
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
    subMeshColors.resize_initialized(ordinal, 0xFFFFFFFFu);
    UpdateSubMeshColors();
    std::stable_sort(triangles.begin(), triangles.end(),
                     [](const ShapeTriangle& x, const ShapeTriangle& y) { return x.area > y.area; });
    cumulativeAreas.resize_uninitialized(triangles.size());
    float sum = 0.0f;
    for (size_t t = 0; t < triangles.size(); ++t)
    {
        sum += triangles[t].area;
        cumulativeAreas[t] = sum;
    }
}

void ShapeModule::PrepareMeshData(const Matrix4x4f& worldToLocal)
{
    if ((type != kMesh && type != kMeshRenderer && type != kSkinnedMeshRenderer) || sharedMeshData != nullptr)
        return;
    // The source must still give the cached mesh.
    Mesh* current = shape_mesh_source::SourceMesh(*this);
    if (current != cachedMesh || cachedMesh == nullptr)
    {
        cachedMesh = nullptr;
        cachedBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        UpdateMeshCache();
    }
    if (cachedMesh != nullptr)
    {
        sharedMeshData = cachedMesh->AcquireSharedMeshData();
        UpdateSubMeshColors();
    }
    skinRefused = false;
    if (type != kSkinnedMeshRenderer)
        return;
    SkinnedMeshRenderer* renderer = skinnedMeshRenderer.Get();
    if (renderer == nullptr || cachedMesh == nullptr)
        return;
    const int32_t bindPoses = static_cast<int32_t>(cachedMesh->GetBindPoses().size());
    const int32_t bones = static_cast<int32_t>(renderer->GetBones().size());
    if (bones != bindPoses)
    {
        // Indexing the bones by the skin would read past them: nothing from this renderer now.
        skinRefused = true;
        return;
    }
    ShapeSkinSnapshot* snapshot = VEXRA_NEW(ShapeSkinSnapshot, MemLabel::Particles)();
    const int32_t quality = renderer->GetQuality();
    snapshot->bonesPerVertex = quality == 1 || quality == 2 ? quality : 4;
    if (bones > 0)
    {
        snapshot->skinMatrices.resize_uninitialized(static_cast<size_t>(bones));
        if (!renderer->GetSkinMatrices(worldToLocal, cachedMesh->GetBindPoses().data(), snapshot->skinMatrices.data(),
                                       bones))
            snapshot->skinMatrices.clear();
    }
    const BlendShapeData& shapes = cachedMesh->GetBlendShapes();
    const dynamic_array<float>& weights = renderer->GetBlendShapeWeights();
    bool active = false;
    for (size_t c = 0; c < weights.size() && c < shapes.channels.size(); ++c)
        active |= weights[c] > 0.0001f;
    if (active)
    {
        snapshot->weights.assign(weights.data(), weights.data() + std::min(weights.size(), shapes.channels.size()));
        snapshot->shapes.vertices = shapes.vertices;
        snapshot->shapes.shapes = shapes.shapes;
        snapshot->shapes.channels = shapes.channels;
        snapshot->shapes.fullWeights = shapes.fullWeights;
    }
    skinSnapshot = snapshot;
}

void ShapeModule::ReleaseMeshData()
{
    if (sharedMeshData != nullptr)
    {
        sharedMeshData->Release();
        sharedMeshData = nullptr;
    }
    if (skinSnapshot != nullptr)
    {
        VEXRA_DELETE(skinSnapshot, MemLabel::Particles);
        skinSnapshot = nullptr;
    }
}
