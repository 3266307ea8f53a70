/*
 * Keeps a mesh's geometry in a reference-counted CPU record and its buffers in a reference-counted
 * GPU record, and moves data from the first to the second when it has changed. Render nodes hold
 * references to both records, so the mesh copies or replaces a shared record before it writes to
 * it. Changes set dirty bits and notify the users linked in a ring; the next PrepareForRendering
 * or GetMeshBuffers uploads through CreateGpuBuffers, and a mesh that is not readable may then
 * drop its CPU copy. Draws ask for streams, declaration and index range, either from the mesh or
 * from a MeshNodeData that holds the records. References are released through the device where
 * queued work may still read the record.
 */
#include "Runtime/Meshes/Mesh.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/UniqueIDGenerator.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(Mesh)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Mesh)

namespace
{
constexpr uint32_t kPositionBit = 1u << kVertexChannelPosition;
// A bare pointer to a table owned by whoever set it. While it is null no collision shape is baked.
constinit const MeshCollisionHooks* s_CollisionHooks = nullptr;

// Lets go of one of the mesh's references through the current device, which releases it once the
// work it queued before no longer reads the record (a direct device at once, with the record's own
// label); without a device at once. The last release of a GPU record deletes its buffers, so a
// threaded device keeps them alive until the draws already queued with them have run.
void ReleaseThroughDevice(ThreadSharedObject* record)
{
    if (record == nullptr)
        return;
    if (IsGfxDevice())
        CurrentGraphicsDevice().ReleaseSharedObjectNow(record);
    else
        record->Release();
}
}  // namespace

void SetMeshCollisionHooks(const MeshCollisionHooks* hooks)
{
    s_CollisionHooks = hooks;
}

const MeshCollisionHooks* GetMeshCollisionHooks()
{
    return s_CollisionHooks;
}

// --- Shared data --------------------------------------------------------------------------------

SharedMeshData::SharedMeshData(MemoryLabel label)
    : ThreadSharedObject(label), m_VertexData(label), m_IndexBuffer(MemLabel::Geometry), m_SubMeshes(label),
      m_BindPose(MemLabel::Geometry), m_Skin(MemLabel::Geometry), m_TwoBoneWeights(MemLabel::Geometry),
      m_OneBoneIndices(MemLabel::Geometry)
{
}

// The base is built from the label and not copied, so the copy starts with a reference count of
// its own while the geometry is duplicated.
SharedMeshData::SharedMeshData(const SharedMeshData& source)
    : ThreadSharedObject(source.GetMemoryLabel()), m_VertexData(source.m_VertexData), m_IndexBuffer(source.m_IndexBuffer),
      m_SubMeshes(source.m_SubMeshes), m_BindPose(source.m_BindPose), m_Skin(source.m_Skin),
      m_TwoBoneWeights(source.m_TwoBoneWeights), m_OneBoneIndices(source.m_OneBoneIndices)
{
}

// --- Strips and quads ---------------------------------------------------------------------------

void AppendStripTriangles(const uint16_t* indices, uint32_t count, dynamic_array<uint32_t>& out)
{
    // Each index from the third on closes a triangle with the two before it. Writing the test as l
    // + 2 < count keeps counts below 3 from wrapping round.
    for (uint32_t l = 0; l + 2 < count; ++l)
    {
        uint32_t a = indices[l], b = indices[l + 1];
        const uint32_t c = indices[l + 2];
        // Triangles with a repeated index have no area and only join strips. They are dropped, but
        // l still counts them, so the winding of later triangles stays right.
        if (a == b || b == c || a == c)
            continue;
        // Every second triangle of a strip runs the other way round: 0 1 2 3 gives 0 1 2 and,
        // swapped, 2 1 3.
        if (l & 1u)
            std::swap(a, b);
        out.push_back(a);
        out.push_back(b);
        out.push_back(c);
    }
}

void AppendQuadTriangles(const uint16_t* indices, uint32_t count, dynamic_array<uint32_t>& out)
{
    // Four indices a b c d become a b c and a c d: 0 1 2 3 gives 0 1 2 0 2 3. One to three indices
    // left over at the end are ignored.
    for (uint32_t q = 0; q + 3 < count; q += 4)
    {
        const uint32_t a = indices[q], b = indices[q + 1], c = indices[q + 2], d = indices[q + 3];
        for (const uint32_t index : {a, b, c, a, c, d})
            out.push_back(index);
    }
}

// --- Object -------------------------------------------------------------------------------------

Mesh::Mesh(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_MeshData(VEXRA_NEW(SharedMeshData, label)(label)),
      m_RenderingData(VEXRA_NEW(SharedMeshRenderingData, label)(label)), m_Shapes(label), m_BoneNameHashes(label)
{
    // A new mesh has one empty sub-mesh, not none.
    m_MeshData->m_SubMeshes.push_back(SubMesh());
    // The user list is a ring through this head node. An empty ring points at itself, so linking
    // and unlinking need no special case for the ends.
    m_Users.next = &m_Users;
    m_Users.previous = &m_Users;
}

Mesh::~Mesh()
{
    ReleaseCollisionData();
    ReleaseSkinningBuffers();
    if (m_UniqueID != 0)
        GetUniqueIDGenerator().Release(m_UniqueID);
    if (m_MeshData != nullptr)
        m_MeshData->Release();
    // The CPU record above is released directly, but this one owns buffers that queued draws may
    // still use, so its release goes through the device.
    ReleaseThroughDevice(m_RenderingData);   // the last holder deletes the buffers
    m_RenderingData = nullptr;
}

void Mesh::MainThreadCleanup()
{
    // Users hear of the deletion while they are still linked; the loop then unlinks whoever has
    // not left by itself.
    NotifyUsers(kOnDidModifyMeshDelete);
    while (m_Users.next != &m_Users)
        RemoveUser(*m_Users.next);
    m_Listeners.NotifyAndClear(*this);
    ReleaseCollisionData();
    // Render nodes that share the GPU record keep it with its buffers. Without this step
    // ReleaseAll would delete buffers they still draw with.
    UnshareRenderingData();
    if (GfxDevice* device = GetDevice())
        m_RenderingData->ReleaseAll(*device);
    ReleaseSkinningBuffers();
    m_State |= kVerticesDirty | kIndicesDirty;
    if (m_UniqueID != 0)
        GetUniqueIDGenerator().Release(m_UniqueID);
    // Zero marks the id as given back, so the destructor does not release it a second time.
    m_UniqueID = 0;
    Super::MainThreadCleanup();
}

void Mesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A mesh that scripts need not read may lose its CPU copy in this call, once the data has been
    // uploaded.
    PrepareForRendering(!m_IsReadable);
    if (m_UniqueID == 0)
        m_UniqueID = GetUniqueIDGenerator().Create();
}

void Mesh::PostLoad()
{
    Super::PostLoad();
    BakeCollisionData();
}

// --- Collision data -----------------------------------------------------------------------------

void Mesh::BakeCollisionData()
{
    const MeshCollisionHooks* hooks = s_CollisionHooks;
    if (hooks == nullptr)
        return;
    // A shape is baked when its usage flag asks for it and none exists yet, so repeated calls do
    // not build it twice.
    if ((m_MeshUsageFlags & kUsageTriangleCollision) && m_CollisionData.triangleMesh == nullptr)
        m_CollisionData.triangleMesh = hooks->createFromMesh(*this, false);
    if ((m_MeshUsageFlags & kUsageConvexCollision) && m_CollisionData.convexMesh == nullptr)
        m_CollisionData.convexMesh = hooks->createFromMesh(*this, true);
}

void Mesh::MarkCollisionDataStale()
{
    // Only a baked shape can be out of date; a mesh without one has nothing to mark.
    if (m_CollisionData.triangleMesh != nullptr || m_CollisionData.convexMesh != nullptr)
        m_CollisionData.stale = true;
}

void Mesh::ReleaseCollisionData()
{
    const MeshCollisionHooks* hooks = s_CollisionHooks;
    // Shapes can be freed only through the hooks, so the hooks have to stay set for as long as a
    // mesh holds a shape.
    VEXRA_ASSERT_MSG(hooks != nullptr || (m_CollisionData.triangleMesh == nullptr && m_CollisionData.convexMesh == nullptr),
                     "the physics module stopped while a mesh held its collision data");
    if (hooks != nullptr && m_CollisionData.triangleMesh != nullptr)
        hooks->releaseTriangleMesh(m_CollisionData.triangleMesh);
    if (hooks != nullptr && m_CollisionData.convexMesh != nullptr)
        hooks->releaseConvexMesh(m_CollisionData.convexMesh);
    m_CollisionData.triangleMesh = nullptr;
    m_CollisionData.convexMesh = nullptr;   // the geometry-changed mark stays
}

// --- Skinning data ------------------------------------------------------------------------------

void Mesh::SetCachedBonesBounds(const MinMaxAABB* boxes, size_t count)
{
    m_CachedBonesAABB.assign(boxes, boxes + count);
}

int32_t Mesh::GetMaxBoneIndex()
{
    // -1 means not worked out yet and -2 that some influence names a negative bone. A skin with
    // bones 0, 3 and 1 gives 3. An empty skin gives -1 and is simply walked again on the next
    // call.
    if (m_MaxBoneIndex != -1)
        return m_MaxBoneIndex;
    int32_t highest = -1;
    for (const BoneInfluence& influence : m_MeshData->m_Skin)
        for (const int32_t bone : influence.boneIndex)
        {
            if (bone < 0)
                return m_MaxBoneIndex = -2;
            highest = bone > highest ? bone : highest;
        }
    return m_MaxBoneIndex = highest;
}

void Mesh::SetSkinningBuffer(SkinningBuffer which, GfxBuffer* buffer)
{
    // The mesh owns the buffer it is given and deletes the one it replaces. Setting the same
    // buffer again must return early, or it would be deleted while still in use.
    if (m_SkinningBuffers[which] == buffer)
        return;
    if (m_SkinningBuffers[which] != nullptr)
        if (GfxDevice* device = GetDevice())
            device->DeleteBuffer(m_SkinningBuffers[which]);
    m_SkinningBuffers[which] = buffer;
}

void Mesh::ReleaseSkinningBuffers()
{
    for (GfxBuffer*& buffer : m_SkinningBuffers)
    {
        if (buffer == nullptr)
            continue;
        // Without a device the buffers went with it.
        if (GfxDevice* device = GetDevice())
            device->DeleteBuffer(buffer);
        buffer = nullptr;
    }
}

GfxDevice* Mesh::GetDevice() const
{
    return IsGfxDevice() ? &CurrentGraphicsDevice() : nullptr;
}

SharedMeshData* Mesh::AcquireSharedMeshData() const
{
    // The caller gets a reference of its own and has to release it.
    m_MeshData->Retain();
    return m_MeshData;
}

SharedMeshRenderingData* Mesh::AcquireSharedRenderingData() const
{
    m_RenderingData->Retain();
    return m_RenderingData;
}

void Mesh::UnshareMeshData()
{
    UnshareThreadSharedObject(m_MeshData, GetMemoryLabel());
}

SharedMeshData& Mesh::GetWritableMeshData()
{
    // Call this before taking pointers into the data: when the record is shared the mesh moves to
    // a copy, and older pointers still lead to the record the others hold.
    UnshareMeshData();
    return *m_MeshData;
}

void Mesh::UnshareRenderingData()
{
    if (m_RenderingData->GetRefCount() == 1)
        return;
    // The holders keep the old record and its buffers (deleted with it); the mesh starts a record
    // without buffers and uploads everything into it next time. Its reference on the old record
    // goes through the device, after the draws queued with it.
    SharedMeshRenderingData* const shared = m_RenderingData;
    m_RenderingData = VEXRA_NEW(SharedMeshRenderingData, GetMemoryLabel())(*shared);
    // The copy names the same buffers as the record it was made from. Forgetting them leaves that
    // record as their one owner, so they are not deleted twice.
    m_RenderingData->ForgetBuffers();
    ReleaseThroughDevice(shared);
    m_State |= kVerticesDirty | kIndicesDirty;
}

BlendShapeData& Mesh::GetWritableBlendShapes()
{
    // The per-bone boxes take the shapes' deltas in.
    m_CachedBonesAABB.clear_dealloc();
    return m_Shapes;
}

const uint16_t* Mesh::GetSubMeshIndices(int32_t subMesh) const
{
    // The sub-mesh number is not checked and must be in range. Null is returned when there are no
    // indices on the CPU or the sub-mesh starts behind their end.
    const SubMesh& sub = m_MeshData->m_SubMeshes[subMesh];
    if (m_MeshData->m_IndexBuffer.empty() || sub.firstByte >= m_MeshData->m_IndexBuffer.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(m_MeshData->m_IndexBuffer.data() + sub.firstByte);
}

// --- Users and changes --------------------------------------------------------------------------

void Mesh::AddUser(MeshUserNode& node)
{
    // A node can sit in one ring only, so it leaves its old place before it joins at the tail.
    if (node.IsLinked())
        RemoveUser(node);
    node.previous = m_Users.previous;
    node.next = &m_Users;
    m_Users.previous->next = &node;
    m_Users.previous = &node;
}

void Mesh::RemoveUser(MeshUserNode& node)
{
    if (!node.IsLinked())
        return;
    node.previous->next = node.next;
    node.next->previous = node.previous;
    // Null links mark the node as free, so that a second removal finds nothing to do.
    node.next = nullptr;
    node.previous = nullptr;
}

size_t Mesh::GetUserCount() const
{
    size_t count = 0;
    for (const MeshUserNode* node = m_Users.next; node != &m_Users; node = node->next)
        ++count;
    return count;
}

// Messages go out in the order users were added. The next node is read before the handler runs, so
// a handler may unlink its own node but must leave the one after it in the ring.
void Mesh::NotifyUsers(const MessageIdentifier& message)
{
    for (MeshUserNode* node = m_Users.next; node != &m_Users;)
    {
        MeshUserNode* const next = node->next;   // a user may unlink itself
        Object* owner = node->owner;
        if (owner != nullptr)
        {
            const int32_t classIndex = static_cast<int32_t>(owner->GetRuntimeTypeIndex());
            // Owners whose class does not handle the message are passed over before any message
            // data is built.
            if (MessageHandler::Get().HasMessageCallback(classIndex, message))
            {
                MessageData data;
                data.SetObject(this, GetClassTypeStatic());
                MessageHandler::Get().HandleMessage(owner, classIndex, message, data);
            }
        }
        node = next;
    }
}

void Mesh::SetChannelsDirty(uint32_t channelMask, bool indicesChanged)
{
    if (channelMask != 0)
        m_State |= kVerticesDirty;
    if (indicesChanged)
        m_State |= kIndicesDirty;
    // Collision shapes and per-bone boxes depend on positions and indices alone, so a change of
    // colours or texture coordinates leaves them valid. Users are notified in either case.
    if (indicesChanged || (channelMask & kPositionBit))
    {
        MarkCollisionDataStale();
        m_CachedBonesAABB.clear_dealloc();
    }
    NotifyUsers(kOnDidModifyMesh);
}

void Mesh::ClearSkinCache()
{
    // These three belong to the mesh itself and go at once; the weight caches below may be shared
    // with render nodes.
    m_CachedBonesAABB.clear_dealloc();
    m_MaxBoneIndex = -1;
    ReleaseSkinningBuffers();
    // The caches sit in the shared record: a record others hold is copied before they go.
    if (m_MeshData->m_TwoBoneWeights.empty() && m_MeshData->m_OneBoneIndices.empty())
        return;
    UnshareMeshData();
    m_MeshData->m_TwoBoneWeights.clear_dealloc();
    m_MeshData->m_OneBoneIndices.clear_dealloc();
}

void Mesh::SetBounds(const AABB& bounds)
{
    // The box is stored before anyone is told, so users and listeners that ask for it get the new
    // one.
    m_LocalAABB = bounds;
    NotifyUsers(kOnDidModifyMeshBounds);
    m_Listeners.NotifyBoundsChanged(*this);
}

void Mesh::MarkDynamic()
{
    if (m_State & kDynamic)
        return;
    // The buffer mode is chosen at upload, so everything is marked dirty to have the buffers made
    // again as dynamic. The flag is set first because SetChannelsDirty notifies users, who may ask
    // for buffers right away.
    m_State |= kDynamic;
    SetChannelsDirty(GetChannelMask(), true);
}

// --- Upload -------------------------------------------------------------------------------------

void Mesh::BuildTriangulatedIndices(dynamic_array<uint16_t>& out)
{
    // The original indices stay in front, so existing sub-mesh offsets remain valid, and the
    // triangle lists are appended. The caller unshares the record first, since the ranges are
    // written into its sub-meshes.
    const SharedMeshData& data = *m_MeshData;
    out.assign(data.GetIndices(), data.GetIndices() + data.GetIndexCount());
    dynamic_array<uint32_t> triangles(MemLabel::TempAlloc);
    for (SubMesh& sub : m_MeshData->m_SubMeshes)
    {
        if (sub.topology != kPrimitiveTriangleStrip && sub.topology != kPrimitiveQuads)
            continue;
        triangles.clear();
        const uint16_t* first = data.GetIndices() + sub.firstByte / 2;
        if (sub.topology == kPrimitiveTriangleStrip)
            AppendStripTriangles(first, sub.indexCount, triangles);
        else
            AppendQuadTriangles(first, sub.indexCount, triangles);
        // Byte offset in the combined buffer. Two strips of four indices each take 16 bytes; their
        // lists of six indices then start at bytes 16 and 28.
        sub.triangulatedFirstByte = static_cast<uint32_t>(out.size() * 2);
        sub.triangulatedIndexCount = static_cast<uint32_t>(triangles.size());
        for (const uint32_t index : triangles)
            out.push_back(static_cast<uint16_t>(index));
    }
}

// Uploads what the dirty bits name. The bits are cleared at the very end, so a call without a
// device changes nothing and the upload is made by a later call.
void Mesh::CreateGpuBuffers()
{
    GfxDevice* const device = GetDevice();
    if (device == nullptr)
        return;
    // One test for three axes: NaN or infinity in any coordinate carries through the squares and
    // the sum. A finite centre so far out that its square overflows, such as 1e20, is caught as
    // well.
    const float centerLength = m_LocalAABB.m_Center.x * m_LocalAABB.m_Center.x +
                               m_LocalAABB.m_Center.y * m_LocalAABB.m_Center.y +
                               m_LocalAABB.m_Center.z * m_LocalAABB.m_Center.z;
    if (!std::isfinite(centerLength))
    {
        const Vector3f& c = m_LocalAABB.m_Center;
        const Vector3f& e = m_LocalAABB.m_Extent;
        const core::string message = Format(
            "Mesh '%s': abnormal mesh bounds - most likely it has some invalid vertices (+/-inifinity or NANs) due "
            "to errors exporting.\nMesh bounds min=(%.2f, %.2f, %.2f), max=(%.2f, %.2f, %.2f). Please make sure the "
            "mesh is exported without any errors.",
            GetName(), c.x - e.x, c.y - e.y, c.z - e.z, c.x + e.x, c.y + e.y, c.z + e.z);
        ErrorStringObject(message.c_str(), GetInstanceID());
        m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        Clear(true);
        return;
    }

    // A record that render nodes share is left to them before anything is read of the state.
    UnshareRenderingData();
    dynamic_array<uint16_t> triangulated(MemLabel::TempAlloc);
    bool madeTriangulated = false;
    if ((m_State & kIndicesDirty) && !m_MeshData->m_IndexBuffer.empty())
    {
        // Quads and strips need a triangle list next to their own indices; a mesh without either
        // uploads its index array as it is.
        for (const SubMesh& sub : m_MeshData->m_SubMeshes)
            madeTriangulated |= sub.topology == kPrimitiveTriangleStrip || sub.topology == kPrimitiveQuads;
        if (madeTriangulated)
        {
            UnshareMeshData();
            BuildTriangulatedIndices(triangulated);
        }
    }

    // Taken after the unsharing above, so that it is the record with the new ranges. The reference
    // keeps the vertex and index memory alive while a threaded device has yet to read it.
    SharedMeshData* const held = AcquireSharedMeshData();
    const int32_t mode = (m_State & kDynamic) ? kGfxBufferModeDynamic : kGfxBufferModeImmutable;
    if (m_State & kVerticesDirty)
    {
        ReleaseSkinningBuffers();
        const VertexData& vertices = held->m_VertexData;
        for (int32_t s = 0; s < kMaxVertexStreams; ++s)
        {
            const StreamInfo& stream = vertices.GetStream(s);
            // A stream that has lost its data gives up its buffer, so that draws do not go on with
            // old vertices.
            if (stream.channelMask == 0 || vertices.GetVertexCount() == 0 || vertices.GetDataPtr() == nullptr)
            {
                m_RenderingData->ReleaseVertexStream(*device, s);
                continue;
            }
            GfxBufferDesc desc;
            desc.size = static_cast<uint32_t>(stream.stride) * vertices.GetVertexCount();
            desc.target = kGfxBufferTargetVertex;
            desc.mode = mode;
            m_RenderingData->UpdateVertexStream(*device, s, desc, stream.stride, vertices.GetDataPtr() + stream.offset, 0);
            device->SetBufferName(m_RenderingData->GetVertexBuffer(s), GetName());
        }
        m_RenderingData->SetVertexFormat(GetMeshVertexFormatManager().GetMeshVertexFormat(vertices.GetLayout()));
        // The count is 0 when the CPU data is gone, which makes BuildMeshBuffers refuse the
        // record.
        m_RenderingData->SetVertexCount(vertices.GetDataPtr() != nullptr ? vertices.GetVertexCount() : 0);
    }
    if (m_State & kIndicesDirty)
    {
        const uint32_t count = madeTriangulated ? static_cast<uint32_t>(triangulated.size()) : held->GetIndexCount();
        if (count < 1)
            m_RenderingData->ReleaseIndexBuffer(*device);
        else
        {
            GfxBufferDesc desc;
            desc.size = 2 * count;
            desc.target = kGfxBufferTargetIndex;
            desc.mode = mode;
            m_RenderingData->UpdateIndexBuffer(*device, desc, madeTriangulated ? triangulated.data() : held->GetIndices(), 0);
            device->SetBufferName(m_RenderingData->GetIndexBuffer(), GetName());
        }
    }
    // A threaded device lets go of the data once its queued uploads have read it; the record goes
    // with its own label.
    device->ReleaseSharedObjectNow(held);
    // Only these two bits are cleared; the dynamic bit shares the same byte and has to survive.
    m_State &= static_cast<uint8_t>(~(kVerticesDirty | kIndicesDirty));
    ReleaseSkinningBuffers();
}

// The order matters: formats are converted before the upload, and the CPU copy is dropped only
// after it.
void Mesh::PrepareForRendering(bool markNoLongerReadable)
{
    if (markNoLongerReadable)
        m_IsReadable = false;
    ClearSkinCache();
    // Formats the device cannot read become floats.
    const VertexData& vertices = m_MeshData->m_VertexData;
    uint32_t force = 0;
    ChannelFormat formats[kVertexChannelCount];
    vertices.GetChannelFormats(formats);
    for (int32_t i = 0; i < kVertexChannelCount; ++i)
    {
        const uint8_t format = formats[i].format;
        if (!vertices.HasChannel(i))
            continue;
        // Half floats are converted only when the device lacks them, signed bytes in every case.
        if ((format == kChannelFormatFloat16 && !GetGraphicsCaps().hasHalfVertexAttributes) || format == kChannelFormatSNorm8)
        {
            formats[i].format = kChannelFormatFloat;
            // A packed normal may be stored wider than three components; as floats it needs just
            // x, y and z.
            if (i == kVertexChannelNormal)
                formats[i].dimension = 3;
            force |= 1u << i;
        }
    }
    if (force != 0)
    {
        // The current stream masks are passed on, so each channel stays in its stream and only the
        // formats in the force mask change.
        uint32_t masks[kMaxVertexStreams];
        vertices.GetStreamMasks(masks);
        ResizeVertices(vertices.GetVertexCount(), vertices.GetChannelMask(), force, formats, masks);
    }
    if (m_State & (kVerticesDirty | kIndicesDirty))
        CreateGpuBuffers();
    // A skinned mesh keeps its CPU data even when it is not readable.
    if (m_IsReadable || !m_MeshData->m_Skin.empty())
        return;
    // Other holders of the record keep the vertices and indices; only the mesh's own record is
    // emptied.
    UnshareMeshData();
    if (!m_KeepVertices)
    {
        VertexData empty(GetMemoryLabel());
        // After the swap the local object owns the old vertices and frees them at the end of the
        // block.
        m_MeshData->m_VertexData.Swap(empty);
    }
    if (!m_KeepIndices)
        m_MeshData->m_IndexBuffer.clear_dealloc();
}

namespace
{
// Appends the non-empty streams of a GPU record (up to the draw's limit); whether any was added.
bool AppendStreams(MeshBuffers& out, const SharedMeshRenderingData& rendering, bool stopAtFirstEmpty)
{
    bool any = false;
    for (int32_t s = 0; s < kMaxVertexStreams && out.streamCount < kMaxDrawVertexStreams; ++s)
    {
        if (rendering.GetVertexBuffer(s) == nullptr)
        {
            // The main record ends at its first gap, while an additional record may fill any
            // slots, so there gaps are stepped over and the streams close up in the output.
            if (stopAtFirstEmpty)
                break;
            continue;
        }
        out.streams[out.streamCount++] = VertexStreamSource{rendering.GetVertexBuffer(s), rendering.GetVertexStride(s)};
        any = true;
    }
    return any;
}

// The buffers of a mesh's GPU record (and of an additional-streams record) for the wanted
// channels; once the streams are in, adjust may change them, the channels and the second format
// of the declaration lookup.
// addedDefaults, when given, tells whether the device's default buffers were added (those buffers
// belong to the device and may be replaced by another draw's larger request).
template <class Adjust>
bool BuildMeshBuffers(MeshBuffers& out, uint32_t wantedChannels, const SharedMeshRenderingData& rendering,
                      uint32_t channelMask, const SharedMeshRenderingData* additional, uint32_t additionalMask,
                      bool append, Adjust&& adjust, bool* addedDefaults = nullptr)
{
    // A record that was never uploaded has no format or no vertices. The output is emptied even
    // when appending, so a failed call leaves no earlier streams behind.
    if (rendering.GetVertexFormat() == nullptr || rendering.GetVertexCount() == 0)
    {
        out = MeshBuffers();
        return false;
    }
    // When appending, the index buffer and the declaration of the first call stay and only streams
    // are added.
    if (!append)
    {
        out.indexBuffer = rendering.GetIndexBuffer();
        out.streamCount = 0;
    }
    AppendStreams(out, rendering, true);
    uint32_t available = channelMask;
    const MeshVertexFormat* second = nullptr;
    // The second format and the extra channels count only if the additional record really gave a
    // stream; otherwise the declaration would describe data that is not bound.
    if (additional != nullptr && AppendStreams(out, *additional, false))
    {
        available |= additionalMask;
        second = additional->GetVertexFormat();
    }
    // This runs before the default streams are added, so a channel it supplies is not filled with
    // a default too.
    adjust(out, wantedChannels, available, second);
    if (!append)
    {
        const int32_t ownStreams = out.streamCount;
        if (IsGfxDevice())
            AddDefaultVertexStreams(CurrentGraphicsDevice(), out.streams, out.streamCount, rendering.GetVertexCount(),
                                    wantedChannels, available);
        // The helper may raise the stream count; a difference shows that buffers of the device are
        // now part of the answer.
        if (addedDefaults != nullptr)
            *addedDefaults = out.streamCount != ownStreams;
        out.declaration = rendering.GetVertexFormat()->GetVertexDeclaration(wantedChannels, second, false);
    }
    return out.indexBuffer != nullptr || out.streamCount > 0;
}
}  // namespace

bool Mesh::GetMeshBuffers(MeshBuffers& out, uint32_t wantedChannels, const Mesh* additionalStreams, bool append)
{
    // An upload is made only while the CPU data may still be there. For a mesh that dropped it,
    // uploading would replace good buffers with nothing.
    if ((m_IsReadable || m_KeepVertices) && (m_State & (kVerticesDirty | kIndicesDirty)))
        CreateGpuBuffers();
    return BuildMeshBuffers(out, wantedChannels, *m_RenderingData, GetChannelMask(),
                            additionalStreams != nullptr ? additionalStreams->m_RenderingData : nullptr,
                            additionalStreams != nullptr ? additionalStreams->GetChannelMask() : 0u, append,
                            [](MeshBuffers&, uint32_t&, uint32_t&, const MeshVertexFormat*&) {});
}

MeshDrawRange GetSubMeshDrawRange(const SubMesh& sub, bool tessellationActive)
{
    // The vertex range stays the same in both forms, since the triangle lists name the same
    // vertices. Quads turn into triangles unless tessellation is on, strips only when it is on;
    // other topologies pass through. The triangulated fields are filled during an upload, so they
    // mean nothing before it.
    MeshDrawRange range{sub.topology, sub.firstByte, sub.indexCount, sub.firstVertex, sub.vertexCount};
    if ((sub.topology == kPrimitiveQuads && !tessellationActive) || (sub.topology == kPrimitiveTriangleStrip && tessellationActive))
    {
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = sub.triangulatedFirstByte;
        range.indexCount = sub.triangulatedIndexCount;
    }
    return range;
}

// --- Render nodes -------------------------------------------------------------------------------

MeshVertexFormat* GetNormalStreamVertexFormat()
{
    // Entered into the static formats and resolved on first use (main thread, like every format
    // lookup).
    static StaticVertexFormat s_NormalStream;
    if (s_NormalStream.format == nullptr)
    {
        // A channel mask of 0 shows that the format is not registered yet. Testing it apart from
        // the pointer keeps a second lookup from registering it again.
        if (s_NormalStream.channelMask == 0)
            StaticRegistrationList::Add(s_NormalStream, 1u << kVertexChannelNormal);
        VertexChannelLayout layout{};
        BuildPackedChannelLayout(s_NormalStream.channelMask, GetDefaultChannelFormats(), layout.channels);
        s_NormalStream.format = GetMeshVertexFormatManager().GetMeshVertexFormat(layout);
    }
    return s_NormalStream.format;
}

namespace
{
template <class T>
void LetGo(ThreadSharedReferenceTally& tally, T*& record)
{
    tally.Release(record);
    // The pointer is cleared with the release, so the node cannot give back the same reference
    // twice.
    record = nullptr;
}
}  // namespace

void MeshNodeData::Fill(const Mesh& mesh, const Mesh* additionalStreams, int32_t rendererID,
                        SharedMeshRenderingData* replacement, SharedMeshRenderingData* normals)
{
    ThreadSharedReferenceTally tally;
    Fill(mesh, additionalStreams, rendererID, tally, replacement, normals);
}

void MeshNodeData::Fill(const Mesh& mesh, const Mesh* additionalStreams, int32_t rendererID, ThreadSharedReferenceTally& tally,
                        SharedMeshRenderingData* replacement, SharedMeshRenderingData* normals)
{
    // A node may be filled again without a release by the caller: its old references go first.
    Release(tally);
    meshData = mesh.AcquireSharedMeshData(tally);
    renderingData = mesh.AcquireSharedRenderingData(tally);
    if (additionalStreams != nullptr)
    {
        additionalMeshData = additionalStreams->AcquireSharedMeshData(tally);
        additionalRenderingData = additionalStreams->AcquireSharedRenderingData(tally);
    }
    rendererInstanceID = rendererID;
    replacementStream = tally.Retain(replacement);
    normalStream = tally.Retain(normals);
}

void MeshNodeData::Release()
{
    ThreadSharedReferenceTally tally;
    Release(tally);
}

void MeshNodeData::Release(ThreadSharedReferenceTally& tally)
{
    LetGo(tally, meshData);
    LetGo(tally, additionalMeshData);
    LetGo(tally, renderingData);
    LetGo(tally, additionalRenderingData);
    LetGo(tally, replacementStream);
    LetGo(tally, normalStream);
    rendererInstanceID = 0;
}

namespace
{
// The last record MeshNodeData::GetMeshBuffers built (not appended) and what it was built from:
// draw after draw of one unchanged mesh asks the same again. The GPU records are known by their
// stamps alone (a change, or a record freed and another made at its address, has a new one), the
// device by its serial (a new device has new declarations). Main thread only, like the vertex
// formats the records' declarations come from.
struct MeshBuffersKey
{
    uint64_t rendering;   // 0: nothing kept
    uint64_t additional;
    uint64_t replacement;
    uint64_t normals;
    uint32_t channelMask;
    uint32_t additionalMask;
    uint32_t wantedChannels;
    uint32_t deviceSerial;
};
static_assert(sizeof(MeshBuffersKey) == 48, "the key is compared as bytes: no padding");
struct LastMeshBuffers
{
    MeshBuffersKey key{};
    MeshBuffers buffers;
};
constinit LastMeshBuffers s_LastMeshBuffers;

uint64_t StampOf(const SharedMeshRenderingData* record)
{
    // An absent record counts as 0, so a node without a replacement has a different key from one
    // with it.
    return record != nullptr ? record->GetStamp() : 0;
}
}  // namespace

bool MeshNodeData::GetMeshBuffers(uint32_t wantedChannels, MeshBuffers& out, bool append, bool addNormalStream) const
{
    if (renderingData == nullptr || meshData == nullptr)
    {
        out = MeshBuffers();
        return false;
    }
    const SharedMeshRenderingData* replacement = replacementStream;
    const SharedMeshRenderingData* normals = normalStream;
    MeshBuffersKey key;
    // An appended answer also depends on what the output already holds, which the key does not
    // cover, so it is neither looked up nor kept.
    if (!append)
    {
        key.rendering = renderingData->GetStamp();
        key.additional = StampOf(additionalRenderingData);
        key.replacement = StampOf(replacement);
        // A normal stream that the call does not ask for is left out of the key, as it does not
        // affect the answer.
        key.normals = addNormalStream ? StampOf(normals) : 0;
        // The mask comes from the record the node holds, not from the mesh, which may have moved
        // on to other data since the node was filled.
        key.channelMask = meshData->m_VertexData.GetChannelMask();
        key.additionalMask = additionalMeshData != nullptr ? additionalMeshData->m_VertexData.GetChannelMask() : 0u;
        key.wantedChannels = wantedChannels;
        key.deviceSerial = IsGfxDevice() ? CurrentGraphicsDevice().GetSerial() : 0u;
        // A match can return true at once, because only successful answers are stored.
        if (std::memcmp(&key, &s_LastMeshBuffers.key, sizeof(key)) == 0)
        {
            std::memcpy(&out, &s_LastMeshBuffers.buffers, sizeof(out));
            return true;
        }
    }
    bool addedDefaults = false;
    const bool built = BuildMeshBuffers(
        out, wantedChannels, *renderingData, meshData->m_VertexData.GetChannelMask(), additionalRenderingData,
        additionalMeshData != nullptr ? additionalMeshData->m_VertexData.GetChannelMask() : 0u, append,
        [&](MeshBuffers& buffers, uint32_t& wanted, uint32_t& available, const MeshVertexFormat*& second) {
            if (replacement != nullptr && replacement->GetVertexBuffer(0) != nullptr)
            {
                // Only the buffer changes and the stride of stream 0 stays, so the replacement
                // must have the same vertex layout as the stream it stands in for.
                buffers.streams[0].buffer = replacement->GetVertexBuffer(0);
                if (buffers.streamCount < 1)
                    buffers.streamCount = 1;
            }
            if (addNormalStream && normals != nullptr && normals->GetVertexBuffer(0) != nullptr &&
                buffers.streamCount < kMaxDrawVertexStreams)
            {
                buffers.streams[buffers.streamCount++] = VertexStreamSource{normals->GetVertexBuffer(0), buffers.streams[0].stride};
                // Normals are added to the wanted channels so that the declaration includes them,
                // and to the available ones so that no default stream is added for them.
                wanted |= 1u << kVertexChannelNormal;
                available |= 1u << kVertexChannelNormal;
                second = GetNormalStreamVertexFormat();
            }
        },
        &addedDefaults);
    // Only answers that stand on the records alone are kept (not the device's default buffers).
    if (!append && built && !addedDefaults)
    {
        s_LastMeshBuffers.key = key;
        s_LastMeshBuffers.buffers = out;
    }
    return built;
}

bool MeshNodeData::GetDrawRange(uint32_t wantedChannels, int32_t subMesh, MeshBuffers& out, MeshDrawRange& range,
                                bool append) const
{
    if (!GetMeshBuffers(wantedChannels, out, append) || meshData->m_SubMeshes.empty())
        return false;
    // The number is brought into range: with two sub-meshes -1 draws the first and 5 the second.
    // The test for an empty list comes before this, since last would be -1.
    const int32_t last = static_cast<int32_t>(meshData->m_SubMeshes.size()) - 1;
    // Nothing here knows the program's stages: tessellated draws ask Mesh::GetSubMeshDrawRange.
    range = ::GetSubMeshDrawRange(meshData->m_SubMeshes[subMesh < 0 ? 0 : subMesh > last ? last : subMesh], false);
    return true;
}

// --- Bounds -------------------------------------------------------------------------------------

namespace
{
struct PositionReader
{
    VertexChannelPointer pointer;
    uint32_t count;
    bool Valid() const { return pointer.data != nullptr; }
    Vector3f operator[](uint32_t v) const
    {
        float p[3];
        // Vertices are interleaved, so each position is found by stride and its 12 bytes are
        // copied out.
        std::memcpy(p, pointer.data + static_cast<size_t>(v) * pointer.stride, 12);
        return Vector3f(p[0], p[1], p[2]);
    }
};

PositionReader Positions(const VertexData& vertices)
{
    const ChannelInfo& channel = vertices.GetChannel(kVertexChannelPosition);
    // Positions are read as three plain floats. Any other format gives a reader that is not valid,
    // and the bounds then become zero boxes.
    if (channel.format != kChannelFormatFloat || channel.dimension < 3)
        return PositionReader{{nullptr, 0}, 0};
    return PositionReader{vertices.GetChannelPointer(kVertexChannelPosition), vertices.GetVertexCount()};
}

AABB BoundsOf(const Vector3f& min, const Vector3f& max)
{
    // Centre and half size: from 0 to 3 gives a centre of 1.5 and an extent of 1.5.
    return AABB(Vector3f((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f),
                Vector3f((max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f, (max.z - min.z) * 0.5f));
}

// The smallest box around points, as a chain of std::fmin and std::fmax from the first point would
// give it (a NaN coordinate is passed over; an axis with no number at all is NaN), but with plain
// comparisons from infinite ends, which compile to min and max instructions without branches.
struct Extent
{
    Vector3f min = Vector3f(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::infinity());
    Vector3f max = Vector3f(-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity());

    void Add(const Vector3f& p)
    {
        // A comparison with NaN is false and so keeps the old end. The order of the operands
        // matters: turned round, NaN would get into the box.
        min.x = p.x < min.x ? p.x : min.x;
        min.y = p.y < min.y ? p.y : min.y;
        min.z = p.z < min.z ? p.z : min.z;
        max.x = p.x > max.x ? p.x : max.x;
        max.y = p.y > max.y ? p.y : max.y;
        max.z = p.z > max.z ? p.z : max.z;
    }
    AABB Bounds() const
    {
        Vector3f low = min, high = max;
        constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
        for (int axis = 0; axis < 3; ++axis)
            if (low[axis] > high[axis])
                low[axis] = high[axis] = kNaN;
        return BoundsOf(low, high);
    }
};
}  // namespace

void Mesh::RecalculateBounds()
{
    // The boxes of the sub-meshes are written into the shared record, so it is unshared first, and
    // before the reader takes a pointer into it.
    UnshareMeshData();
    const PositionReader positions = Positions(m_MeshData->m_VertexData);
    const uint32_t count = positions.Valid() ? positions.count : 0;
    if (count == 0)
        m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    else
    {
        Extent extent;
        for (uint32_t v = 0; v < count; ++v)
            extent.Add(positions[v]);
        // Each shape vertex widens the box by its full offset from the base position: a vertex at
        // z = 0 lifted by 3 makes the box reach from 0 to 3. Shapes are taken one by one and not
        // added up. Vertex numbers outside the mesh are ignored.
        for (const BlendShapeVertex& shape : m_Shapes.vertices)
            if (shape.index < count)
            {
                const Vector3f base = positions[shape.index];
                extent.Add(Vector3f(base.x + shape.vertex.x, base.y + shape.vertex.y, base.z + shape.vertex.z));
            }
        m_LocalAABB = extent.Bounds();
    }
    // Sub-mesh boxes cover the indexed base positions alone, without blend shapes.
    for (SubMesh& sub : m_MeshData->m_SubMeshes)
    {
        const uint16_t* indices = nullptr;
        if (sub.firstByte < m_MeshData->m_IndexBuffer.size())
            indices = reinterpret_cast<const uint16_t*>(m_MeshData->m_IndexBuffer.data() + sub.firstByte);
        bool any = false;
        Extent extent;
        for (uint32_t i = 0; indices != nullptr && i < sub.indexCount && positions.Valid(); ++i)
        {
            // Indices beyond the vertices are skipped. If none is left the box is zero rather than
            // the crossed infinite ends of an empty Extent.
            if (indices[i] >= count)
                continue;
            extent.Add(positions[indices[i]]);
            any = true;
        }
        sub.localAABB = any ? extent.Bounds() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    }
    NotifyUsers(kOnDidModifyMeshBounds);
    m_Listeners.NotifyBoundsChanged(*this);
}
