#pragma once
// Mesh (class 43): the engine's geometry asset. Vertex data in up to eight channels, 16-bit
// indices cut into sub-meshes, bounds, blend shapes, bind poses and bone influences.
//
//     Mesh* mesh = Object::Produce<Mesh>();
//     mesh->Reset();
//     mesh->SetVertices(positions, 4);
//     mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
//     MeshBuffers buffers;
//     if (mesh->GetMeshBuffers(buffers, wantedChannels))   // uploads what changed first
//         device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, ...);
//
// The CPU data (SharedMeshData) and the GPU buffers (SharedMeshRenderingData) are reference-counted
// records: copies of a mesh and render nodes share them, and every write first makes the mesh's
// record private, so holders keep what they took. Edits only mark what changed (state bits 0 and 1)
// and tell the users ("OnDidModifyMesh"); the upload happens at the next draw request or after load.
// Listeners (MeshListener.h) hear of new bounds after the users and of the mesh's destruction.
// A static mesh gets new buffers on every upload; a dynamic one (MarkDynamic) updates them in place.
//
// Stored form (version 8): "m_Name", "m_SubMeshes", "m_Shapes", "m_BindPose", "m_BoneNameHashes",
// "m_RootBoneNameHash", "m_MeshCompression", "m_IsReadable", "m_KeepVertices", "m_KeepIndices",
// "m_IndexBuffer", "m_Skin", "m_VertexData", "m_CompressedMesh", "m_LocalAABB", "m_MeshUsageFlags",
// "m_BakedConvexCollisionMesh", "m_BakedTriangleCollisionMesh". A compressed mesh (compression 1 to
// 3) stores its geometry in "m_CompressedMesh" and the raw fields empty, except in an object clone.
// Stored data comes from files and bundles: after a read the geometry is checked (vertex records,
// vertex count, index range, sub-mesh ranges, bone indices, skin length); a mesh that fails logs
// "Mesh '<name>': ..." and is left empty. Baked collision data is skipped with a warning; after load
// the mesh asks the physics module (MeshCollisionHooks.h) for the collision data its usage flags
// name. In the other byte order (a big-endian player's files) every value is swapped, the 16-bit
// indices and the float vertex components included, in both directions.
//
// Render nodes draw from a MeshNodeData: references on the mesh's records taken when the node is
// made, so the draw works after the mesh changed or died.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/CompressedMesh.h"
#include "Runtime/Meshes/MeshCollisionHooks.h"
#include "Runtime/Meshes/MeshListener.h"
#include "Runtime/Meshes/SharedMeshData.h"
#include "Runtime/Meshes/SharedMeshRenderingData.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Serialize/TransferTypes.h"

class GfxDevice;
class VertexDeclaration;
struct MessageIdentifier;

// What a draw receives from a mesh.
struct MeshBuffers
{
    GfxBuffer* indexBuffer = nullptr;
    int32_t streamCount = 0;
    VertexStreamSource streams[kMaxDrawVertexStreams] = {};
    VertexDeclaration* declaration = nullptr;
};

// One sub-mesh as a draw takes it.
struct MeshDrawRange
{
    int32_t topology = 0;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

// The draw range of a sub-mesh: strips (when tessellating) and quads (when not) become their
// triangle-list copy.
MeshDrawRange GetSubMeshDrawRange(const SubMesh& subMesh, bool tessellationActive);

class Mesh;

// What a render node keeps of a mesh for drawing on the render thread; every pointer holds a
// reference (Fill takes them, Release gives them back). The two optional holders are GPU records
// of other producers: the first one's stream 0 buffer replaces the mesh's stream 0 (a skinned
// copy of the vertices), the second one's stream 0 buffer is added as a stream of normals.
struct MeshNodeData
{
    SharedMeshData* meshData = nullptr;
    SharedMeshData* additionalMeshData = nullptr;
    SharedMeshRenderingData* renderingData = nullptr;
    SharedMeshRenderingData* additionalRenderingData = nullptr;
    int32_t rendererInstanceID = 0;
    SharedMeshRenderingData* replacementStream = nullptr;
    SharedMeshRenderingData* normalStream = nullptr;

    void Fill(const Mesh& mesh, const Mesh* additionalStreams, int32_t rendererID,
              SharedMeshRenderingData* replacement = nullptr, SharedMeshRenderingData* normals = nullptr);
    // The same with the references taken and let go through tally (render-node jobs: many nodes
    // of one mesh at once).
    void Fill(const Mesh& mesh, const Mesh* additionalStreams, int32_t rendererID, ThreadSharedReferenceTally& tally,
              SharedMeshRenderingData* replacement = nullptr, SharedMeshRenderingData* normals = nullptr);
    void Release();
    void Release(ThreadSharedReferenceTally& tally);
    // Mesh::GetMeshBuffers from the references, without uploading; addNormalStream appends the
    // second holder's buffer (when fewer than four streams are present). The last answer that
    // needed none of the device's default buffers is kept (main thread) and given again while the
    // GPU records' stamps, the channels and the device are the same.
    bool GetMeshBuffers(uint32_t wantedChannels, MeshBuffers& out, bool append = false, bool addNormalStream = false) const;
    // The buffers and the range of a sub-mesh (clamped to the last one); false without buffers or
    // sub-meshes.
    bool GetDrawRange(uint32_t wantedChannels, int32_t subMesh, MeshBuffers& out, MeshDrawRange& range,
                      bool append = false) const;
};

// The vertex format of a single stream holding Normal alone (the normals added by MeshNodeData).
MeshVertexFormat* GetNormalStreamVertexFormat();

// Blend shapes as stored (evaluation comes with skinning).
struct BlendShapeVertex
{
    Vector3f vertex = Vector3f(0, 0, 0);
    Vector3f normal = Vector3f(0, 0, 0);
    Vector3f tangent = Vector3f(0, 0, 0);
    uint32_t index = 0;
    static const char* GetTypeString() { return "BlendShapeVertex"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 40;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertex, "vertex");
        transfer.Transfer(normal, "normal");
        transfer.Transfer(tangent, "tangent");
        transfer.Transfer(index, "index");
    }
};
struct MeshBlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;
    static const char* GetTypeString() { return "MeshBlendShape"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 12;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(hasNormals, "hasNormals");
        transfer.Transfer(hasTangents, "hasTangents");
        transfer.Align();
    }
};
struct MeshBlendShapeChannel
{
    core::string name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;
    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 16;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(nameHash, "nameHash");
        transfer.Transfer(frameIndex, "frameIndex");
        transfer.Transfer(frameCount, "frameCount");
    }
};
struct BlendShapeData
{
    explicit BlendShapeData(MemoryLabel label) : vertices(label), shapes(label), channels(label), fullWeights(label) {}
    dynamic_array<BlendShapeVertex> vertices;
    dynamic_array<MeshBlendShape> shapes;
    dynamic_array<MeshBlendShapeChannel> channels;
    dynamic_array<float> fullWeights;
    void Clear()
    {
        vertices.clear_dealloc();
        shapes.clear_dealloc();
        channels.clear_dealloc();
        fullWeights.clear_dealloc();
    }
    static const char* GetTypeString() { return "BlendShapeData"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 16;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(shapes, "shapes");
        transfer.Transfer(channels, "channels");
        transfer.Transfer(fullWeights, "fullWeights");
    }
};

// Meshes stored with version 5 or lower hold six vertex arrays where later ones hold "m_VertexData".
// Their colours are "ColorRGBA" records of version 2: one unsigned int "rgba" whose four bytes are
// r, g, b, a in stream order.
struct OldStoredColor
{
    uint32_t rgba = 0;
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(rgba, "rgba");
    }
};

struct OldVertexArrays
{
    dynamic_array<Vector3f> positions{MemLabel::TempAlloc}, normals{MemLabel::TempAlloc};
    dynamic_array<Vector2f> uv{MemLabel::TempAlloc}, uv1{MemLabel::TempAlloc};
    dynamic_array<Vector4f> tangents{MemLabel::TempAlloc};
    dynamic_array<OldStoredColor> colors{MemLabel::TempAlloc};
};

// A component that uses a mesh links one of these into the mesh's user list; it receives the
// mesh messages and drops its mesh on "OnDidModifyMeshDelete".
struct MeshUserNode
{
    MeshUserNode* next = nullptr;
    MeshUserNode* previous = nullptr;
    Object* owner = nullptr;
    bool IsLinked() const { return previous != nullptr; }
};

class Mesh : public NamedObject
{
    VEXRA_DECLARE_OBJECT_CLASS(Mesh, NamedObject)
public:
    // State bits.
    enum : uint8_t
    {
        kVerticesDirty = 1u << 0,
        kIndicesDirty = 1u << 1,
        kDynamic = 1u << 2,
        kSecondUsage = 1u << 3,
        kColorsInDeviceOrder = 1u << 4,
    };
    enum : uint32_t { kMaxVertexCount = 65535 };

    // Skinning weight buffers by bones per vertex.
    enum SkinningBuffer : int32_t { kFourBoneWeights = 0, kTwoBoneWeights, kOneBoneWeights, kSkinningBufferCount };
    // Bits of the usage flags: collision data baked after load.
    enum : int32_t { kUsageConvexCollision = 2, kUsageTriangleCollision = 4 };

    Mesh(MemoryLabel label, ObjectCreationMode mode);
    ~Mesh() override;
    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // After load: the collision bake.
    void PostLoad() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Data access.
    const SharedMeshData& GetSharedMeshData() const { return *m_MeshData; }
    SharedMeshData* AcquireSharedMeshData() const;
    SharedMeshRenderingData* AcquireSharedRenderingData() const;
    // The same with the reference counted in tally (applied when the tally applies).
    SharedMeshData* AcquireSharedMeshData(ThreadSharedReferenceTally& tally) const { return tally.Retain(m_MeshData); }
    SharedMeshRenderingData* AcquireSharedRenderingData(ThreadSharedReferenceTally& tally) const
    {
        return tally.Retain(m_RenderingData);
    }
    const VertexData& GetVertexData() const { return m_MeshData->m_VertexData; }
    uint32_t GetVertexCount() const { return m_MeshData->m_VertexData.GetVertexCount(); }
    uint32_t GetChannelMask() const { return m_MeshData->m_VertexData.GetChannelMask(); }
    bool HasChannel(int32_t channel) const { return m_MeshData->m_VertexData.HasChannel(channel); }
    int32_t GetSubMeshCount() const { return static_cast<int32_t>(m_MeshData->m_SubMeshes.size()); }
    const SubMesh& GetSubMesh(int32_t index) const { return m_MeshData->m_SubMeshes[index]; }
    const dynamic_array<uint8_t>& GetIndexBuffer() const { return m_MeshData->m_IndexBuffer; }
    const dynamic_array<BoneInfluence, 16>& GetSkin() const { return m_MeshData->m_Skin; }
    const dynamic_array<Matrix4x4f, 16>& GetBindPoses() const { return m_MeshData->m_BindPose; }
    // The sub-mesh's first index, or null when the index buffer is empty or firstByte lies beyond it.
    const uint16_t* GetSubMeshIndices(int32_t subMesh) const;
    // Four floats per vertex, tightly packed: 8-bit colours as byte / 255 in memory order, other
    // formats converted; nothing without colours.
    void GetColorsAsFloats(float* out) const;
    // Texture-coordinate set uvIndex (0 to 3) as dimension (1 to 4) floats per vertex, tightly
    // packed; nothing for other sets or dimensions.
    void GetTexCoordsAsFloats(int32_t uvIndex, float* out, int32_t dimension) const;
    const AABB& GetBounds() const { return m_LocalAABB; }
    // Sets the bounds as they are and sends "OnDidModifyMeshBounds".
    void SetBounds(const AABB& bounds);
    uint8_t GetStateFlags() const { return m_State; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t compression) { m_MeshCompression = compression; }
    const BlendShapeData& GetBlendShapes() const { return m_Shapes; }
    BlendShapeData& GetWritableBlendShapes();
    const dynamic_array<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    // The bones' name hashes (one per bind pose) and the root bone's, as an animator binds them.
    void SetBoneNameHashes(const uint32_t* hashes, uint32_t count, uint32_t rootHash)
    {
        m_BoneNameHashes.assign(hashes, hashes + count);
        m_RootBoneNameHash = rootHash;
    }
    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int32_t flags) { m_MeshUsageFlags = flags; }

    // The 24-bit id taken after load (0 until then), released with the mesh.
    uint32_t GetUniqueID() const { return m_UniqueID; }
    // The instance id of the mesh filter whose mesh getter made this mesh; 0 otherwise.
    int32_t GetInstantiatingFilter() const { return m_InstantiatingFilter; }
    void SetInstantiatingFilter(int32_t filterInstanceID) { m_InstantiatingFilter = filterInstanceID; }

    // Skinning data derived from the skin and kept until the geometry changes. Per-bone bounds:
    // one box per bind pose in bind-pose space, empty while not computed.
    const dynamic_array<MinMaxAABB>& GetCachedBonesBounds() const { return m_CachedBonesAABB; }
    void SetCachedBonesBounds(const MinMaxAABB* boxes, size_t count);
    // The highest bone index of the skin (computed once): -1 without a skin, -2 when some index is
    // negative.
    int32_t GetMaxBoneIndex();
    // The weight buffers are made by the skinning code; the mesh owns them from then on and
    // deletes them whenever its geometry or skin changes.
    GfxBuffer* GetSkinningBuffer(SkinningBuffer which) const { return m_SkinningBuffers[which]; }
    void SetSkinningBuffer(SkinningBuffer which, GfxBuffer* buffer);
    void ReleaseSkinningBuffers();
    // The skin's bone indices all lie below boneCount (none negative).
    bool VerifyBoneIndices(int32_t boneCount);
    // The per-bone boxes, computed when their count is not the bind-pose count: every influence
    // with a weight grows its bone's box by the vertex in bind-pose space (and by the vertex moved
    // by each blend-shape delta naming it). Bone indices past the bind poses log "Bone influences
    // index is not within the number of bones." and leave the array empty.
    const dynamic_array<MinMaxAABB>& ComputeCachedBonesBounds();
    // The skin for 1, 2 or 4 bones a vertex (BoneInfluence1, 2 or 4, VectorKernels.h): 4 is the
    // skin itself, 2 and 1 are derived once (two weights normalised to their sum; a vertex whose
    // two weights sum to 0 takes its first bone fully). Null for other counts or without a skin.
    const void* GetBoneWeights(int32_t bonesPerVertex);
    // The same as a vertex buffer of the current device (32, 16 or 4 bytes a vertex), made once
    // and owned by the mesh; null without weights or without the mesh's draw buffers.
    GfxBuffer* GetSkinningWeightsBuffer(int32_t bonesPerVertex);

    // Collision data: asks the physics module for the kinds the usage flags name and the mesh does
    // not hold yet (nothing while no physics module is installed).
    void BakeCollisionData();
    const MeshCollisionData& GetCollisionData() const { return m_CollisionData; }

    // Copy-on-write of the CPU data and of the GPU record.
    void UnshareMeshData();
    void UnshareRenderingData();
    SharedMeshData& GetWritableMeshData();

    // Changes.
    void SetChannelsDirty(uint32_t channelMask, bool indicesChanged);
    void NotifyUsers(const MessageIdentifier& message);
    void AddUser(MeshUserNode& node);
    static void RemoveUser(MeshUserNode& node);
    size_t GetUserCount() const;
    // Listeners hear of bounds changes and of the mesh's destruction (MeshListener.h); they unlink
    // with MeshListener::StopListening.
    void AddListener(MeshListener& listener) { m_Listeners.Add(listener); }
    size_t GetListenerCount() const { return m_Listeners.Count(); }

    // The GPU side.
    void CreateGpuBuffers();
    void PrepareForRendering(bool markNoLongerReadable);
    bool GetMeshBuffers(MeshBuffers& out, uint32_t wantedChannels, const Mesh* additionalStreams = nullptr,
                        bool append = false);
    MeshDrawRange GetSubMeshDrawRange(int32_t subMesh, bool tessellationActive) const
    {
        return ::GetSubMeshDrawRange(m_MeshData->m_SubMeshes[subMesh], tessellationActive);
    }
    const SharedMeshRenderingData& GetRenderingData() const { return *m_RenderingData; }

    void RecalculateBounds();
    void MarkDynamic();

    // Editing (script access goes through these).
    bool SetVertices(const Vector3f* positions, uint32_t count);
    bool SetNormals(const Vector3f* normals, uint32_t count);
    bool SetTangents(const Vector4f* tangents, uint32_t count);
    bool SetColors(const ColorRGBAf* colors, uint32_t count);
    bool SetColors32(const uint32_t* colors, uint32_t count);
    bool SetUVs(int32_t uvIndex, const float* values, int32_t dimension, uint32_t count);
    // 32-bit indices of a sub-mesh (-1 collapses to one sub-mesh); false after its error.
    bool SetIndices(const uint32_t* indices, uint32_t count, int32_t subMesh, int32_t topology,
                    bool calculateBounds = true);
    bool SetIndices16(const uint16_t* indices, uint32_t count, int32_t subMesh, int32_t topology,
                      bool calculateBounds = true);
    // The triangles of a sub-mesh (-1: every sub-mesh), strips and quads as triangle lists.
    bool GetTriangles(dynamic_array<uint32_t>& out, int32_t subMesh) const;
    bool GetIndices(dynamic_array<uint32_t>& out, int32_t subMesh) const;
    void SetSubMeshCount(int32_t count, bool recalculateBounds = true);
    void Clear(bool keepVertexLayout);
    void RecalculateNormals();
    void SwapIndexBytes();
    void SetSkin(const BoneInfluence* influences, uint32_t count);
    // This mesh becomes a copy of source (same channels, streams and formats) with positions moved
    // by matrix, normals by its inverse transpose and tangents by its upper-left 3x3, both normalised
    // (zero when shorter than 1e-5, tangent w kept). The bounds are source's: the caller sets ones
    // that fit the transform.
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);
    void SetBindPoses(const Matrix4x4f* poses, uint32_t count);
    // Resizes the vertex data: keep lists the channels kept or added, force those re-created in the
    // given formats; streamMasks the stream layout.
    void ResizeVertices(uint32_t vertexCount, uint32_t keep, uint32_t force, const ChannelFormat formats[kVertexChannelCount],
                        const uint32_t streamMasks[kMaxVertexStreams]);
    // The stream layout channels are added with: fixed split streams for skinned or blend-shaped
    // meshes, else the current streams with new channels in stream 0.
    void GetStreamsLayout(uint32_t masks[kMaxVertexStreams]) const;

    // The raw stored geometry checked against itself; false (logged, the mesh emptied) when it is
    // not usable.
    bool ValidateLoadedGeometry();

private:
    bool SetChannelFloats(int32_t channel, const void* values, uint32_t count, uint8_t format, uint8_t dimension,
                          const char* name);
    bool SetIndicesInternal(const void* indices, uint32_t count, int32_t subMesh, int32_t topology, bool input16,
                            bool calculateBounds);
    void BuildTriangulatedIndices(dynamic_array<uint16_t>& out);
    void ClearSkinCache();
    void MarkCollisionDataStale();
    void ReleaseCollisionData();
    void ReportLoadFault(const char* fault);
    template <class TransferFunction>
    void TransferOldVertexArrays(TransferFunction& transfer);
    void ApplyOldVertexArrays(const OldVertexArrays& old);
    // swapIndices / swapVertices: raw bytes of the other byte order (the six old vertex arrays are
    // read value by value and need no swap).
    void AfterTransferRead(bool swapIndices, bool swapVertices, const dynamic_array<uint8_t>& bakedConvex,
                           const dynamic_array<uint8_t>& bakedTriangles);
    GfxDevice* GetDevice() const;

    SharedMeshData* m_MeshData;
    SharedMeshRenderingData* m_RenderingData;
    uint8_t m_MeshCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    uint8_t m_State = kVerticesDirty | kIndicesDirty;
    AABB m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    BlendShapeData m_Shapes;
    dynamic_array<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;
    int32_t m_MeshUsageFlags = 0;
    dynamic_array<MinMaxAABB> m_CachedBonesAABB;
    int32_t m_MaxBoneIndex = -1;
    GfxBuffer* m_SkinningBuffers[kSkinningBufferCount] = {};
    MeshCollisionData m_CollisionData;
    uint32_t m_UniqueID = 0;
    int32_t m_InstantiatingFilter = 0;
    MeshUserNode m_Users;   // the list head
    MeshListenerList m_Listeners;
};

// The triangle list of a strip (degenerate triangles dropped, odd ones with their first two
// indices swapped) or of quads, appended to out.
void AppendStripTriangles(const uint16_t* indices, uint32_t count, dynamic_array<uint32_t>& out);
// Swaps the two bytes of every 16-bit index in place (an odd last byte stays).
void SwapIndexByteOrder(dynamic_array<uint8_t>& indexBytes);
void AppendQuadTriangles(const uint16_t* indices, uint32_t count, dynamic_array<uint32_t>& out);

template <class TransferFunction>
void Mesh::TransferOldVertexArrays(TransferFunction& transfer)
{
    OldVertexArrays old;
    transfer.Transfer(old.positions, "m_Vertices");
    transfer.Transfer(old.uv, "m_UV");
    transfer.Transfer(old.uv1, "m_UV1");
    transfer.Transfer(old.tangents, "m_Tangents");
    transfer.Transfer(old.normals, "m_Normals");
    transfer.Transfer(old.colors, "m_Colors");
    // The four colour bytes keep their stream order in swapped streams too.
    if (transfer.ConvertEndianess())
        for (OldStoredColor& color : old.colors)
            color.rgba = (color.rgba >> 24) | ((color.rgba >> 8) & 0xFF00u) | ((color.rgba << 8) & 0xFF0000u) | (color.rgba << 24);
    ApplyOldVertexArrays(old);
}

template <class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(8);
    UnshareMeshData();
    SharedMeshData& data = *m_MeshData;
    transfer.Transfer(data.m_SubMeshes, "m_SubMeshes");
    transfer.Transfer(m_Shapes, "m_Shapes");
    transfer.Transfer(data.m_BindPose, "m_BindPose");
    transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes");
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash");
    transfer.Transfer(m_MeshCompression, "m_MeshCompression");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_KeepVertices, "m_KeepVertices");
    transfer.Transfer(m_KeepIndices, "m_KeepIndices");
    transfer.Align();

    const bool raw = m_MeshCompression == 0 || (transfer.GetFlags() & kSkipObjectLinks) != 0;
    const bool oldVertexArrays = transfer.IsStoredVersionAtMost(5);
    if (raw && transfer.IsWriting() && transfer.ConvertEndianess())
    {
        // Written for the other byte order: the index and vertex blocks go out in that order too,
        // as the readers take them; the mesh itself is left as it is.
        dynamic_array<uint8_t> indices(data.m_IndexBuffer, MemLabel::TempAlloc);
        SwapIndexByteOrder(indices);
        VertexData vertices(data.m_VertexData);
        SwapVertexDataEndianness(vertices);
        transfer.Transfer(indices, "m_IndexBuffer");
        transfer.Align();
        transfer.Transfer(data.m_Skin, "m_Skin");
        transfer.Transfer(vertices, "m_VertexData");
    }
    else if (raw)
    {
        transfer.Transfer(data.m_IndexBuffer, "m_IndexBuffer");
        transfer.Align();
        transfer.Transfer(data.m_Skin, "m_Skin");
        if (oldVertexArrays)
            TransferOldVertexArrays(transfer);
        else
            transfer.Transfer(data.m_VertexData, "m_VertexData");
    }
    else
    {
        dynamic_array<uint8_t> indices(MemLabel::TempAlloc);
        dynamic_array<BoneInfluence, 16> skin(MemLabel::TempAlloc);
        VertexData vertices(MemLabel::TempAlloc);
        transfer.Transfer(indices, "m_IndexBuffer");
        transfer.Align();
        transfer.Transfer(skin, "m_Skin");
        transfer.Transfer(vertices, "m_VertexData");
    }
    transfer.Align();

    CompressedMesh compressed;
    if (transfer.IsWriting() && !raw)
        compressed.Compress(*this, m_MeshCompression);
    transfer.Transfer(compressed, "m_CompressedMesh");
    if (transfer.IsReading() && !raw && compressed.WasRead() && !compressed.Decompress(*this))
        Clear(false);

    transfer.Transfer(m_LocalAABB, "m_LocalAABB");
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags");
    dynamic_array<uint8_t> bakedConvex(MemLabel::TempAlloc), bakedTriangles(MemLabel::TempAlloc);
    transfer.Transfer(bakedConvex, "m_BakedConvexCollisionMesh");
    transfer.Align();
    transfer.Transfer(bakedTriangles, "m_BakedTriangleCollisionMesh");
    transfer.Align();
    if (transfer.IsReading())
        AfterTransferRead(raw && transfer.ConvertEndianess(), raw && transfer.ConvertEndianess() && !oldVertexArrays,
                          bakedConvex, bakedTriangles);
}
