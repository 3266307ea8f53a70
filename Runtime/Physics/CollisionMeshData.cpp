/*
 * Turns a mesh's positions and sub-mesh indices into one welded vertex list and one triangle list,
 * stores them as a flat byte stream, and parses such streams back into CookedMeshData. Extraction
 * feeds both cooks; the convex cook then swaps the extracted lists for those of the hull. Freshly
 * cooked bytes go back through ReadCookedMesh, so new and stored data pass the same checks. The
 * hook table at the end offers this to the mesh code as untyped handles, each owning a heap
 * CookedMeshData until a release hook deletes it.
 */
#include "Runtime/Physics/CollisionMeshData.h"

#include <cmath>
#include <cstring>
#include <array>
#include <unordered_map>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshCollisionHooks.h"
#include "Runtime/Physics/PhysicsAdapter.h"

namespace
{
const char* TopologyName(int32_t topology)
{
    // Indexed by the sub-mesh's topology value, so the order is fixed: ExtractCollisionData tests
    // for 0, 1 and 2.
    static const char* const kNames[] = {"Triangles", "TriangleStrip", "Quads", "Lines", "LineStrip", "Points"};
    return topology >= 0 && topology < 6 ? kNames[topology] : "Unknown type";
}

// The mesh named in the errors: the player keeps no asset paths.
core::string Describe(const Mesh& mesh) { return Format(", Mesh asset path \"\" Mesh name \"%s\"", mesh.GetName()); }

void Refuse(const Mesh& mesh, const core::string& message)
{
    const core::string text = Format("%s %s", message.c_str(), Describe(mesh).c_str());
    VEXRA_REPORT(text.c_str(), kLogModeError, mesh.GetInstanceID());
}

constexpr char kMagic[4] = {'V', 'X', 'C', 'M'};
// The tag plus four 32-bit words, 20 bytes; the vertex floats start at this offset.
constexpr size_t kHeaderSize = 4 + 4 * 4;


// Copies the arrays as they lie in memory, so the stream has the byte order and Vector3f layout of
// the machine that wrote it. With 12-byte vectors, 4 vertices and 2 triangles take 20 + 48 + 24 =
// 92 bytes.
void WriteCooked(CookedMeshKind kind, const std::vector<Vector3f>& vertices, const std::vector<uint32_t>& triangles,
                 MemoryStream& out)
{
    out.Clear();
    out.Write(kMagic, 4);
    // The last word counts triangles, not indices. The index list must be a multiple of three
    // long, or the reader's size check refuses the stream.
    const uint32_t header[4] = {kCookedMeshVersion, static_cast<uint32_t>(kind), static_cast<uint32_t>(vertices.size()),
                                static_cast<uint32_t>(triangles.size() / 3)};
    out.Write(header, sizeof(header));
    out.Write(vertices.data(), vertices.size() * sizeof(Vector3f));
    out.Write(triangles.data(), triangles.size() * sizeof(uint32_t));
}
}  // namespace

void AppendStripTriangles(const uint16_t* s, uint32_t count, std::vector<uint32_t>& triangles)
{
    // Written as k + 2 < count because count is unsigned: count - 2 would wrap for a strip of 0 or
    // 1 indices.
    for (uint32_t k = 0; k + 2 < count; ++k)
    {
        // A skipped triangle still advances k, which keeps the parity of the later ones. In 0 1 2
        // 2 3 4, k = 1 (1 2 2) and k = 2 (2 2 3) are dropped, and k = 3 is odd, so 2 3 4 is
        // written as 3 2 4.
        if (s[k] == s[k + 1] || s[k] == s[k + 2] || s[k + 1] == s[k + 2])
            continue;
        if (k % 2 == 0)
            triangles.insert(triangles.end(), {s[k], s[k + 1], s[k + 2]});
        else
            triangles.insert(triangles.end(), {s[k + 1], s[k], s[k + 2]});
    }
}

// Needs each index to be below vertices.size(), since the remap lookup is unchecked. Positions A B
// A C give the remap 0 1 0 2, so triangle 2 1 3 becomes 0 1 2. Vertices that no triangle uses are
// kept. Comparing bits keeps 0.0 and -0.0 apart.
void WeldVertices(std::vector<Vector3f>& vertices, std::vector<uint32_t>& triangles)
{
    struct BitsHash
    {
        size_t operator()(const std::array<uint32_t, 3>& k) const { return (size_t(k[0]) * 73856093u) ^ (size_t(k[1]) * 19349663u) ^ (size_t(k[2]) * 83492791u); }
    };
    std::unordered_map<std::array<uint32_t, 3>, uint32_t, BitsHash> seen;
    std::vector<uint32_t> remap(vertices.size());
    std::vector<Vector3f> welded;
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        std::array<uint32_t, 3> key;
        std::memcpy(key.data(), &vertices[i], 12);
        // The value offered is the slot the vertex would take in welded. If the key is already
        // there, emplace leaves it alone and the iterator gives the first occurrence's slot.
        auto [it, added] = seen.emplace(key, static_cast<uint32_t>(welded.size()));
        if (added)
            welded.push_back(vertices[i]);
        remap[i] = it->second;
    }
    for (uint32_t& index : triangles)
        index = remap[index];
    vertices = std::move(welded);
}

// Use the lists only after a true result: a refused sub-mesh empties the triangles but leaves the
// vertices filled. A readable mesh with no vertices and no sub-meshes succeeds with both lists
// empty.
bool ExtractCollisionData(const Mesh& mesh, std::vector<Vector3f>& vertices, std::vector<uint32_t>& triangles)
{
    vertices.clear();
    triangles.clear();
    const VertexData& data = mesh.GetVertexData();
    const uint32_t count = mesh.GetVertexCount();
    const VertexChannelPointer positions = data.GetChannelPointer(kVertexChannelPosition);
    if (!mesh.IsReadable() || (count > 0 && positions.data == nullptr))
    {
        Refuse(mesh, "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible.");
        return false;
    }
    vertices.resize(count);
    for (uint32_t v = 0; v < count; ++v)
    {
        // Positions may be interleaved with other channels, hence the stride. Widening v first
        // keeps the byte offset from wrapping at 32 bits.
        std::memcpy(&vertices[v], positions.data + static_cast<size_t>(v) * positions.stride, 12);
        const Vector3f& p = vertices[v];
        if (!IsFinite(p))
        {
            Refuse(mesh, Format("Failed extracting collision mesh because vertex at index %i contains a non-finite value "
                                "(%f, %f, %f).",
                                static_cast<int>(v), p.x, p.y, p.z));
            vertices.clear();
            return false;
        }
    }
    const size_t indexBytes = mesh.GetIndexBuffer().size();
    for (int32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& sub = mesh.GetSubMesh(s);
        const uint16_t* indices = mesh.GetSubMeshIndices(s);
        if (indices == nullptr)
        {
            Refuse(mesh, Format("Failed getting triangles. Submesh %u has no indices.", static_cast<unsigned>(s)));
            triangles.clear();
            return false;
        }
        // Stored counts are checked against the buffer and the vertices before any index is read.
        bool valid = uint64_t(sub.firstByte) + uint64_t(sub.indexCount) * 2 <= indexBytes;
        // A failed range check keeps the loop from starting, and the first bad index ends it.
        // WeldVertices relies on this test.
        for (uint32_t i = 0; valid && i < sub.indexCount; ++i)
            valid = indices[i] < count;
        if (!valid)
        {
            Refuse(mesh, Format("Failed getting triangles. Submesh %u has indices outside its mesh.", static_cast<unsigned>(s)));
            triangles.clear();
            return false;
        }
        // Rounds down to whole triangles: 8 indices give 6. A leftover index would shift the
        // triangles of the next sub-mesh.
        if (sub.topology == 0)
            triangles.insert(triangles.end(), indices, indices + sub.indexCount / 3 * 3);
        else if (sub.topology == 1)
            AppendStripTriangles(indices, sub.indexCount, triangles);
        else
        {
            core::string message =
                Format("Failed to extract collision data: Submesh %u uses unsupported primitive type \"%s\". Please use "
                       "either \"%s\" or \"%s\".",
                       static_cast<unsigned>(s), TopologyName(sub.topology), "TriangleStrip", "Triangles");
            if (sub.topology == 2)
                message = Format("%s Please make sure you have unchecked \"Keep Quads\" on your model's Import Settings.",
                                 message.c_str());
            Refuse(mesh, message);
            triangles.clear();
            return false;
        }
    }
    // Welding waits until the last sub-mesh is appended, because the sub-meshes index the same
    // original vertices; welding earlier would leave later indices pointing at the wrong
    // positions.
    WeldVertices(vertices, triangles);
    return true;
}

bool CookTriangleMesh(const Mesh& mesh, MemoryStream& out)
{
    std::vector<Vector3f> vertices;
    std::vector<uint32_t> triangles;
    if (!ExtractCollisionData(mesh, vertices, triangles))
        return false;
    WriteCooked(CookedMeshKind::kTriangles, vertices, triangles, out);
    return true;
}

// The hull is built from the vertices alone; the extracted triangles are dropped. The sub-meshes
// must still pass extraction, so a quad mesh is refused here too. On failure out is left
// untouched.
bool CookConvexMesh(const Mesh& mesh, MemoryStream& out)
{
    std::vector<Vector3f> vertices;
    std::vector<uint32_t> triangles;
    if (!ExtractCollisionData(mesh, vertices, triangles))
        return false;
    std::vector<Vector3f> hull;
    std::vector<uint32_t> hullTriangles;
    if (!physx::PxComputeConvexHull(vertices, hull, hullTriangles))
    {
        VEXRA_REPORT(Format("Failed to create Convex Mesh from source mesh \"%s\". Source mesh is likely have too many "
                            "smooth surface regions. Please reduce the surface smoothness of the source mesh. "
                            "Alternatively turn on Inflate Mesh and increase the Skin Width sufficiently for this mesh.",
                            mesh.GetName())
                         .c_str(),
                     kLogModeError, mesh.GetInstanceID());
        return false;
    }
    WriteCooked(CookedMeshKind::kConvex, hull, hullTriangles, out);
    return true;
}

// Each check guards the step after it: size before the header is copied, counts before the arrays
// are sized, contents last. Whenever the result is false, out is back to its empty default.
bool ReadCookedMesh(const uint8_t* bytes, size_t size, const Mesh& mesh, CookedMeshData& out)
{
    out = CookedMeshData();
    uint32_t header[4] = {};
    if (bytes == nullptr || size < kHeaderSize || std::memcmp(bytes, kMagic, 4) != 0)
    {
        Refuse(mesh, "The cooked collision data stored with the mesh is not ours and cannot be read.");
        return false;
    }
    std::memcpy(header, bytes + 4, sizeof(header));
    if (header[0] != kCookedMeshVersion || header[1] > 1)
    {
        Refuse(mesh, Format("The cooked collision data stored with the mesh is of version %u, not %u.", header[0],
                            kCookedMeshVersion));
        return false;
    }
    const uint64_t left = size - kHeaderSize;
    // Summed in 64 bits, since a large stored count times 12 would wrap in 32. The match must be
    // exact, so trailing bytes are refused as well, and the resizes below cannot exceed what the
    // stream holds. For 4 vertices and 2 triangles, 48 + 24 = 72 = 92 - 20.
    const uint64_t need = uint64_t(header[2]) * sizeof(Vector3f) + uint64_t(header[3]) * 3 * sizeof(uint32_t);
    if (need != left)
    {
        Refuse(mesh, Format("The cooked collision data stored with the mesh holds %llu bytes where its counts need %llu.",
                            static_cast<unsigned long long>(left), static_cast<unsigned long long>(need)));
        return false;
    }
    out.kind = static_cast<CookedMeshKind>(header[1]);
    out.vertices.resize(header[2]);
    out.triangles.resize(size_t(header[3]) * 3);
    std::memcpy(out.vertices.data(), bytes + kHeaderSize, out.vertices.size() * sizeof(Vector3f));
    std::memcpy(out.triangles.data(), bytes + kHeaderSize + out.vertices.size() * sizeof(Vector3f),
                out.triangles.size() * sizeof(uint32_t));
    for (uint32_t index : out.triangles)
        if (index >= out.vertices.size())
        {
            Refuse(mesh, "The cooked collision data stored with the mesh has indices past its vertices.");
            out = CookedMeshData();
            return false;
        }
    for (const Vector3f& v : out.vertices)
        if (!IsFinite(v))
        {
            Refuse(mesh, "The cooked collision data stored with the mesh has vertices that are not finite.");
            out = CookedMeshData();
            return false;
        }
    return true;
}

bool CreateCollisionMesh(const Mesh& mesh, const uint8_t* storedBytes, size_t storedSize, CookedMeshKind kind,
                         CookedMeshData& out)
{
    // Absent stored bytes lead to cooking without an error, while bytes that do not parse report
    // one first. A stream that parses but is of the other kind is passed over silently.
    if (storedBytes != nullptr && storedSize > 0 && ReadCookedMesh(storedBytes, storedSize, mesh, out) && out.kind == kind)
        return true;
    MemoryStream cooked;
    const bool made = kind == CookedMeshKind::kConvex ? CookConvexMesh(mesh, cooked) : CookTriangleMesh(mesh, cooked);
    return made && ReadCookedMesh(cooked.GetData(), cooked.GetWrittenSize(), mesh, out);
}

namespace
{
CookedMeshKind KindOf(bool convex) { return convex ? CookedMeshKind::kConvex : CookedMeshKind::kTriangles; }

// Passes no stored bytes, so the mesh is cooked on each call. The caller owns the handle and gives
// it back through a release hook.
void* CreateFromMesh(Mesh& mesh, bool convex)
{
    auto* data = new CookedMeshData;
    if (CreateCollisionMesh(mesh, nullptr, 0, KindOf(convex), *data))
        return data;
    delete data;
    return nullptr;
}

// Unlike CreateCollisionMesh, does not fall back to cooking: bytes of the wrong kind are an error
// and give null.
void* CreateFromBakedData(Mesh& mesh, const uint8_t* bytes, size_t size, bool convex)
{
    auto* data = new CookedMeshData;
    if (ReadCookedMesh(bytes, size, mesh, *data))
    {
        if (data->kind == KindOf(convex))
            return data;
        Refuse(mesh, Format("The baked %s collision data stored with the mesh holds a %s mesh.",
                            convex ? "convex" : "triangle", convex ? "triangle" : "convex"));
    }
    delete data;
    return nullptr;
}

// The cast back to the real type is what lets delete free the two vectors; a null handle does
// nothing.
void ReleaseCookedMesh(void* handle) { delete static_cast<CookedMeshData*>(handle); }

// Filled by position, so the order must follow the fields of MeshCollisionHooks. One release
// function fills both middle slots because triangle and convex handles are the same type.
const MeshCollisionHooks kMeshHooks = {&CreateFromMesh, &ReleaseCookedMesh, &ReleaseCookedMesh, &CreateFromBakedData};
}  // namespace

const MeshCollisionHooks& GetPhysicsMeshCollisionHooks() { return kMeshHooks; }
