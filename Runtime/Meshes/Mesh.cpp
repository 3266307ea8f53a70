#include "Runtime/Meshes/Mesh.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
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
}  // namespace

// --- Shared data --------------------------------------------------------------------------------

SharedMeshData::SharedMeshData(MemoryLabel label)
    : ThreadSharedObject(label), m_VertexData(label), m_IndexBuffer(MemLabel::Geometry), m_SubMeshes(label),
      m_BindPose(MemLabel::Geometry), m_Skin(MemLabel::Geometry), m_TwoBoneWeights(MemLabel::Geometry),
      m_OneBoneIndices(MemLabel::Geometry)
{
}

SharedMeshData::SharedMeshData(const SharedMeshData& source)
    : ThreadSharedObject(source.GetMemoryLabel()), m_VertexData(source.m_VertexData), m_IndexBuffer(source.m_IndexBuffer),
      m_SubMeshes(source.m_SubMeshes), m_BindPose(source.m_BindPose), m_Skin(source.m_Skin),
      m_TwoBoneWeights(source.m_TwoBoneWeights), m_OneBoneIndices(source.m_OneBoneIndices)
{
}

// --- Strips and quads ---------------------------------------------------------------------------

void AppendStripTriangles(const uint16_t* indices, uint32_t count, dynamic_array<uint32_t>& out)
{
    for (uint32_t l = 0; l + 2 < count; ++l)
    {
        uint32_t a = indices[l], b = indices[l + 1];
        const uint32_t c = indices[l + 2];
        if (a == b || b == c || a == c)
            continue;
        if (l & 1u)
            std::swap(a, b);
        out.push_back(a);
        out.push_back(b);
        out.push_back(c);
    }
}

void AppendQuadTriangles(const uint16_t* indices, uint32_t count, dynamic_array<uint32_t>& out)
{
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
    m_MeshData->m_SubMeshes.push_back(SubMesh());
    m_Users.next = &m_Users;
    m_Users.previous = &m_Users;
}

Mesh::~Mesh()
{
    if (m_MeshData != nullptr)
        m_MeshData->Release();
    if (m_RenderingData != nullptr)
    {
        if (m_RenderingData->GetRefCount() == 1 && IsGfxDevice())
            m_RenderingData->ReleaseAll(CurrentGraphicsDevice());
        m_RenderingData->Release();
    }
}

void Mesh::MainThreadCleanup()
{
    NotifyUsers(kOnDidModifyMeshDelete);
    while (m_Users.next != &m_Users)
        RemoveUser(*m_Users.next);
    UnshareRenderingData();
    if (GfxDevice* device = GetDevice())
        m_RenderingData->ReleaseAll(*device);
    m_State |= kVerticesDirty | kIndicesDirty;
    Super::MainThreadCleanup();
}

void Mesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    PrepareForRendering(!m_IsReadable);
}

GfxDevice* Mesh::GetDevice() const
{
    return IsGfxDevice() ? &CurrentGraphicsDevice() : nullptr;
}

SharedMeshData* Mesh::AcquireSharedMeshData() const
{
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
    UnshareMeshData();
    return *m_MeshData;
}

void Mesh::UnshareRenderingData()
{
    UnshareThreadSharedObject(m_RenderingData, GetMemoryLabel());
}

BlendShapeData& Mesh::GetWritableBlendShapes()
{
    return m_Shapes;
}

const uint16_t* Mesh::GetSubMeshIndices(int32_t subMesh) const
{
    const SubMesh& sub = m_MeshData->m_SubMeshes[subMesh];
    if (m_MeshData->m_IndexBuffer.empty() || sub.firstByte >= m_MeshData->m_IndexBuffer.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(m_MeshData->m_IndexBuffer.data() + sub.firstByte);
}

// --- Users and changes --------------------------------------------------------------------------

void Mesh::AddUser(MeshUserNode& node)
{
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

void Mesh::NotifyUsers(const MessageIdentifier& message)
{
    for (MeshUserNode* node = m_Users.next; node != &m_Users;)
    {
        MeshUserNode* const next = node->next;   // a user may unlink itself
        Object* owner = node->owner;
        if (owner != nullptr)
        {
            const int32_t classIndex = static_cast<int32_t>(owner->GetRuntimeTypeIndex());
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
    if (indicesChanged || (channelMask & kPositionBit))
        ClearSkinCache();
    NotifyUsers(kOnDidModifyMesh);
}

void Mesh::ClearSkinCache()
{
    m_MeshData->m_TwoBoneWeights.clear_dealloc();
    m_MeshData->m_OneBoneIndices.clear_dealloc();
}

void Mesh::MarkDynamic()
{
    if (m_State & kDynamic)
        return;
    m_State |= kDynamic;
    SetChannelsDirty(GetChannelMask(), true);
}

// --- Upload -------------------------------------------------------------------------------------

void Mesh::BuildTriangulatedIndices(dynamic_array<uint16_t>& out)
{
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
        sub.triangulatedFirstByte = static_cast<uint32_t>(out.size() * 2);
        sub.triangulatedIndexCount = static_cast<uint32_t>(triangles.size());
        for (const uint32_t index : triangles)
            out.push_back(static_cast<uint16_t>(index));
    }
}

void Mesh::CreateGpuBuffers()
{
    GfxDevice* const device = GetDevice();
    if (device == nullptr)
        return;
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

    dynamic_array<uint16_t> triangulated(MemLabel::TempAlloc);
    bool madeTriangulated = false;
    if ((m_State & kIndicesDirty) && !m_MeshData->m_IndexBuffer.empty())
    {
        for (const SubMesh& sub : m_MeshData->m_SubMeshes)
            madeTriangulated |= sub.topology == kPrimitiveTriangleStrip || sub.topology == kPrimitiveQuads;
        if (madeTriangulated)
        {
            UnshareMeshData();
            BuildTriangulatedIndices(triangulated);
        }
    }

    SharedMeshData* const held = AcquireSharedMeshData();
    UnshareRenderingData();
    const int32_t mode = (m_State & kDynamic) ? kGfxBufferModeDynamic : kGfxBufferModeImmutable;
    if (m_State & kVerticesDirty)
    {
        const VertexData& vertices = held->m_VertexData;
        for (int32_t s = 0; s < kMaxVertexStreams; ++s)
        {
            const StreamInfo& stream = vertices.GetStream(s);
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
    // A threaded device lets go of the data once its queued uploads have read it.
    device->ReleaseSharedObjectGfx(held);
    m_State &= static_cast<uint8_t>(~(kVerticesDirty | kIndicesDirty));
}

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
        if ((format == kChannelFormatFloat16 && !GetGraphicsCaps().hasHalfVertexAttributes) || format == kChannelFormatSNorm8)
        {
            formats[i].format = kChannelFormatFloat;
            if (i == kVertexChannelNormal)
                formats[i].dimension = 3;
            force |= 1u << i;
        }
    }
    if (force != 0)
    {
        uint32_t masks[kMaxVertexStreams];
        vertices.GetStreamMasks(masks);
        ResizeVertices(vertices.GetVertexCount(), vertices.GetChannelMask(), force, formats, masks);
    }
    if (m_State & (kVerticesDirty | kIndicesDirty))
        CreateGpuBuffers();
    if (m_IsReadable || !m_MeshData->m_Skin.empty())
        return;
    UnshareMeshData();
    if (!m_KeepVertices)
    {
        VertexData empty(GetMemoryLabel());
        m_MeshData->m_VertexData.Swap(empty);
    }
    if (!m_KeepIndices)
        m_MeshData->m_IndexBuffer.clear_dealloc();
}

bool Mesh::GetMeshBuffers(MeshBuffers& out, uint32_t wantedChannels, const Mesh* additionalStreams, bool append)
{
    if ((m_IsReadable || m_KeepVertices) && (m_State & (kVerticesDirty | kIndicesDirty)))
        CreateGpuBuffers();
    const SharedMeshRenderingData& rendering = *m_RenderingData;
    if (rendering.GetVertexFormat() == nullptr || GetVertexCount() == 0)
    {
        out = MeshBuffers();
        return false;
    }
    if (!append)
    {
        out.indexBuffer = rendering.GetIndexBuffer();
        out.streamCount = 0;
    }
    for (int32_t s = 0; s < kMaxVertexStreams && rendering.GetVertexBuffer(s) != nullptr && out.streamCount < kMaxDrawVertexStreams; ++s)
        out.streams[out.streamCount++] = VertexStreamSource{rendering.GetVertexBuffer(s), rendering.GetVertexStride(s)};
    uint32_t available = GetChannelMask();
    const MeshVertexFormat* second = nullptr;
    if (additionalStreams != nullptr)
    {
        const SharedMeshRenderingData& extra = *additionalStreams->m_RenderingData;
        bool any = false;
        for (int32_t s = 0; s < kMaxVertexStreams && out.streamCount < kMaxDrawVertexStreams; ++s)
            if (extra.GetVertexBuffer(s) != nullptr)
            {
                out.streams[out.streamCount++] = VertexStreamSource{extra.GetVertexBuffer(s), extra.GetVertexStride(s)};
                any = true;
            }
        if (any)
        {
            available |= additionalStreams->GetChannelMask();
            second = extra.GetVertexFormat();
        }
    }
    if (!append)
    {
        if (GfxDevice* device = GetDevice())
            AddDefaultVertexStreams(*device, out.streams, out.streamCount, GetVertexCount(), wantedChannels, available);
        out.declaration = rendering.GetVertexFormat()->GetVertexDeclaration(wantedChannels, second, false);
    }
    return out.indexBuffer != nullptr || out.streamCount > 0;
}

MeshDrawRange Mesh::GetSubMeshDrawRange(int32_t subMesh, bool tessellationActive) const
{
    const SubMesh& sub = m_MeshData->m_SubMeshes[subMesh];
    MeshDrawRange range{sub.topology, sub.firstByte, sub.indexCount, sub.firstVertex, sub.vertexCount};
    if ((sub.topology == kPrimitiveQuads && !tessellationActive) || (sub.topology == kPrimitiveTriangleStrip && tessellationActive))
    {
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = sub.triangulatedFirstByte;
        range.indexCount = sub.triangulatedIndexCount;
    }
    return range;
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
        std::memcpy(p, pointer.data + static_cast<size_t>(v) * pointer.stride, 12);
        return Vector3f(p[0], p[1], p[2]);
    }
};

PositionReader Positions(const VertexData& vertices)
{
    const ChannelInfo& channel = vertices.GetChannel(kVertexChannelPosition);
    if (channel.format != kChannelFormatFloat || channel.dimension < 3)
        return PositionReader{{nullptr, 0}, 0};
    return PositionReader{vertices.GetChannelPointer(kVertexChannelPosition), vertices.GetVertexCount()};
}

AABB BoundsOf(const Vector3f& min, const Vector3f& max)
{
    return AABB(Vector3f((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f),
                Vector3f((max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f, (max.z - min.z) * 0.5f));
}

void Extend(Vector3f& min, Vector3f& max, const Vector3f& p)
{
    min = Vector3f(std::fmin(min.x, p.x), std::fmin(min.y, p.y), std::fmin(min.z, p.z));
    max = Vector3f(std::fmax(max.x, p.x), std::fmax(max.y, p.y), std::fmax(max.z, p.z));
}
}  // namespace

void Mesh::RecalculateBounds()
{
    UnshareMeshData();
    const PositionReader positions = Positions(m_MeshData->m_VertexData);
    const uint32_t count = positions.Valid() ? positions.count : 0;
    if (count == 0)
        m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    else
    {
        Vector3f min = positions[0], max = positions[0];
        for (uint32_t v = 1; v < count; ++v)
            Extend(min, max, positions[v]);
        for (const BlendShapeVertex& shape : m_Shapes.vertices)
            if (shape.index < count)
            {
                const Vector3f base = positions[shape.index];
                Extend(min, max, Vector3f(base.x + shape.vertex.x, base.y + shape.vertex.y, base.z + shape.vertex.z));
            }
        m_LocalAABB = BoundsOf(min, max);
    }
    for (SubMesh& sub : m_MeshData->m_SubMeshes)
    {
        const uint16_t* indices = nullptr;
        if (sub.firstByte < m_MeshData->m_IndexBuffer.size())
            indices = reinterpret_cast<const uint16_t*>(m_MeshData->m_IndexBuffer.data() + sub.firstByte);
        bool any = false;
        Vector3f min(0, 0, 0), max(0, 0, 0);
        for (uint32_t i = 0; indices != nullptr && i < sub.indexCount && positions.Valid(); ++i)
        {
            if (indices[i] >= count)
                continue;
            const Vector3f p = positions[indices[i]];
            if (!any)
                min = max = p;
            else
                Extend(min, max, p);
            any = true;
        }
        sub.localAABB = any ? BoundsOf(min, max) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    }
    NotifyUsers(kOnDidModifyMeshBounds);
}
