/*
 * Keeps a sprite's geometry on the CPU and a copy of it in device buffers, each in its own
 * reference-counted record. Geometry comes from GenerateMesh, from stored data or from
 * SetOldGeometry; writers go through GetWritableSharedMeshData, which first splits off a copy when
 * others hold the record. Two flags carry the work forward: dirty asks
 * RegenerateTextureCoordinates to recompute the coordinates from the texture placement, and upload
 * asks UploadMesh to rebuild the buffers. Regenerate before uploading, since regeneration sets
 * upload again. Stored geometry goes through CheckReadGeometry after it is read, which drops what
 * cannot be drawn.
 */
#include "Runtime/Meshes/SpriteRenderData.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Meshes/SharedMeshData.h"
#include "Runtime/Meshes/SharedMeshRenderingData.h"

SpriteRenderData::SpriteRenderData(MemoryLabel label) : m_Label(label)
{
}

SpriteRenderData::~SpriteRenderData()
{
    ReleaseMesh();
}

// Copy on write: other holders keep the old record unchanged, and this object gives up its
// reference to it. A reference taken from an earlier call can therefore point to a record that is
// no longer this sprite's.
SharedMeshData& SpriteRenderData::GetWritableSharedMeshData()
{
    if (m_SharedMeshData == nullptr)
        m_SharedMeshData = VEXRA_NEW(SharedMeshData, m_Label)(m_Label);
    else if (m_SharedMeshData->GetRefCount() != 1)
    {
        SharedMeshData* copy = VEXRA_NEW(SharedMeshData, m_Label)(*m_SharedMeshData);
        m_SharedMeshData->Release();
        m_SharedMeshData = copy;
    }
    return *m_SharedMeshData;
}

void SpriteRenderData::GenerateMesh(const Vector2f& pivot, const Rectf& rect, float pixelsToUnits)
{
    // The record now has one holder, so the nested call in RegenerateTextureCoordinates gets this
    // same record and data stays valid to the end.
    SharedMeshData& data = GetWritableSharedMeshData();
    ResizeSpriteVertexData(data, 4);
    ResizeSpriteIndexData(data, 6);
    // The pivot is a fraction of the rectangle and lands on the origin. Pivot 0.5, width 100 and
    // 100 pixels per unit give scale 0.01, left -0.5 and right 0.5. With 0 pixels per unit the
    // quad shrinks to a point.
    const float scale = pixelsToUnits != 0.0f ? 1.0f / pixelsToUnits : 0.0f;
    const float left = -pivot.x * rect.width * scale;
    const float bottom = -pivot.y * rect.height * scale;
    const float right = left + rect.width * scale;
    const float top = bottom + rect.height * scale;
    const Vector3f positions[4] = {{left, bottom, 0.0f}, {left, top, 0.0f}, {right, top, 0.0f}, {right, bottom, 0.0f}};

    float tw = 1.0f, th = 1.0f;
    if (Texture2D* t = texture.Get())
    {
        tw = static_cast<float>(t->GetDataWidth());
        th = static_cast<float>(t->GetDataHeight());
    }
    // These coordinates remain in place when there is no texture, or when it has no size and the
    // regeneration below declines. Without a texture the divisors are 1, so they are the
    // rectangle's plain values.
    const float u0 = textureRect.x / tw, u1 = (textureRect.x + textureRect.width) / tw;
    const float v0 = textureRect.y / th, v1 = (textureRect.y + textureRect.height) / th;
    const Vector2f uvs[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};

    VertexChannelPointer pos = data.m_VertexData.GetChannelPointer(kVertexChannelPosition);
    VertexChannelPointer uv = data.m_VertexData.GetChannelPointer(kVertexChannelTexCoord0);
    for (int i = 0; i < 4; ++i)
    {
        std::memcpy(pos.data + i * pos.stride, &positions[i], sizeof(Vector3f));
        std::memcpy(uv.data + i * uv.stride, &uvs[i], sizeof(Vector2f));
    }
    // With a texture the coordinates follow the positions through the packing (rotation included).
    if (texture.Get() != nullptr)
        RegenerateTextureCoordinates(true, pivot, rect, pixelsToUnits);
    // The corners run bottom left, top left, top right, bottom right. Both triangles share the
    // diagonal from 0 to 2 and turn the same way, so neither is culled alone.
    const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    std::memcpy(data.m_IndexBuffer.data(), indices, sizeof(indices));
    data.m_SubMeshes.resize_initialized(1, SubMesh());
    SubMesh& subMesh = data.m_SubMeshes[0];
    subMesh.firstByte = 0;
    subMesh.indexCount = 6;
    subMesh.vertexCount = 4;
    // The box is given as centre and half size: left -0.5 and right 0.5 become centre 0 and extent
    // 0.5.
    subMesh.localAABB = AABB(Vector3f((left + right) * 0.5f, (bottom + top) * 0.5f, 0.0f),
                             Vector3f((right - left) * 0.5f, (top - bottom) * 0.5f, 0.0f));
    dirty = false;
    upload = true;
}

// The caller owes one Release. While it holds the reference the count is above 1, so the next
// write here goes to a copy and the caller's data stays as it was. The answer is an empty record,
// not null, when there was no geometry.
SharedMeshData* SpriteRenderData::AcquireReadOnlyMeshData()
{
    if (m_SharedMeshData == nullptr)
        m_SharedMeshData = VEXRA_NEW(SharedMeshData, m_Label)(m_Label);
    m_SharedMeshData->Retain();
    return m_SharedMeshData;
}

// The caller owes one Release and should drop it before this sprite writes again: with the extra
// reference the next GetWritableSharedMeshData splits off a copy, and the caller's later writes no
// longer reach the sprite. The upload flag is not set here.
SharedMeshData* SpriteRenderData::AcquireWritableMeshData()
{
    SharedMeshData& data = GetWritableSharedMeshData();
    data.Retain();
    return &data;
}

// Answers null until UploadMesh has made a record; otherwise the caller owes one Release.
SharedMeshRenderingData* SpriteRenderData::AcquireRenderingData() const
{
    if (m_RenderingData != nullptr)
        m_RenderingData->Retain();
    return m_RenderingData;
}

void SpriteRenderData::ReleaseRenderingData()
{
    if (m_RenderingData == nullptr)
        return;
    // The last holder deletes the buffers; when that is this record, through the current device.
    if (m_RenderingData->GetRefCount() == 1 && IsGfxDevice())
        m_RenderingData->ReleaseAll(CurrentGraphicsDevice());
    if (IsGfxDevice())
        CurrentGraphicsDevice().ReleaseSharedObjectNow(m_RenderingData);
    else
        m_RenderingData->Release();
    // The record may be gone by now, so the pointer must not be kept.
    m_RenderingData = nullptr;
}

// Drops the device side but keeps the CPU geometry, from which the next regeneration and upload
// rebuild everything.
void SpriteRenderData::Invalidate()
{
    ReleaseRenderingData();
    m_HasDeviceBuffers = false;
    dirty = true;
    upload = true;
}

// Does nothing until upload is set, so it can be called before each draw at little cost. It asks
// the vertex format manager for a format, which ties it to the main thread.
void SpriteRenderData::UploadMesh()
{
    if (!upload)
        return;
    upload = false;
    if (!IsGfxDevice() || m_SharedMeshData == nullptr)
    {
        // Without a device the flag just says whether there is geometry.
        m_HasDeviceBuffers = m_SharedMeshData != nullptr;
        return;
    }
    GfxDevice& device = CurrentGraphicsDevice();
    // A record nodes still draw from stays theirs.
    if (m_RenderingData != nullptr && m_RenderingData->GetRefCount() != 1)
        ReleaseRenderingData();
    if (m_RenderingData == nullptr)
        m_RenderingData = VEXRA_NEW(SharedMeshRenderingData, m_Label)(m_Label);
    // Empties the record first, so a stream skipped below has no buffer left from the previous
    // geometry.
    m_RenderingData->ReleaseAll(device);
    const SharedMeshData& data = *m_SharedMeshData;
    const VertexData& vertices = data.m_VertexData;
    bool any = false;
    for (int32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& stream = vertices.GetStream(s);
        if (vertices.GetVertexCount() == 0 || stream.channelMask == 0 || vertices.GetDataPtr() == nullptr)
        {
            m_RenderingData->ReleaseVertexStream(device, s);
            continue;
        }
        GfxBufferDesc desc;
        // One buffer covers one stream: the streams lie one after another in a single data block,
        // each from its own offset on.
        desc.size = static_cast<uint32_t>(stream.stride) * vertices.GetVertexCount();
        desc.target = kGfxBufferTargetVertex;
        desc.mode = kGfxBufferModeImmutable;
        m_RenderingData->UpdateVertexStream(device, s, desc, stream.stride, vertices.GetDataPtr() + stream.offset, 0);
        device.SetBufferName(m_RenderingData->GetVertexBuffer(s), "Sprite-Mesh-VB");
        any = true;
    }
    m_RenderingData->SetVertexFormat(GetMeshVertexFormatManager().GetMeshVertexFormat(vertices.GetLayout()));
    m_RenderingData->SetVertexCount(vertices.GetVertexCount());
    if (data.GetIndexCount() != 0)
    {
        GfxBufferDesc desc;
        // Indices take 2 bytes each, so the 6 of a generated quad need 12 bytes.
        desc.size = data.GetIndexCount() * 2;
        desc.target = kGfxBufferTargetIndex;
        desc.mode = kGfxBufferModeImmutable;
        m_RenderingData->UpdateIndexBuffer(device, desc, data.GetIndices(), 0);
        device.SetBufferName(m_RenderingData->GetIndexBuffer(), "Sprite-Mesh-IB");
    }
    else
        m_RenderingData->ReleaseIndexBuffer(device);
    // Counts vertex buffers only; an index buffer alone does not make the sprite drawable.
    m_HasDeviceBuffers = any;
}

void SpriteRenderData::ReleaseMesh()
{
    if (m_SharedMeshData != nullptr)
    {
        m_SharedMeshData->Release();
        m_SharedMeshData = nullptr;
    }
    ReleaseRenderingData();
    m_HasDeviceBuffers = false;
}

// Gives the vertices just a position and a first texture coordinate, the pair that GenerateMesh
// and SetOldGeometry fill and FindGeometryFault insists on.
void ResizeSpriteVertexData(SharedMeshData& data, uint32_t vertexCount)
{
    constexpr uint32_t kSpriteChannels = (1u << kVertexChannelPosition) | (1u << kVertexChannelTexCoord0);
    data.m_VertexData.Reshape(vertexCount, kSpriteChannels, kAllVertexChannelsMask & ~kSpriteChannels, kSingleStreamMasks,
                              GetDefaultChannelFormats());
}

void ResizeSpriteIndexData(SharedMeshData& data, uint32_t indexCount)
{
    // The new bytes are not initialised, so the caller must write each index afterwards.
    data.m_IndexBuffer.resize_uninitialized(static_cast<size_t>(indexCount) * 2);
}

// Reading overwrites the record, so it needs an unshared one. Writing only looks at it and must
// not create geometry as a side effect, so sprites without any share one static empty record.
SharedMeshData& SpriteRenderData::GetGeometryForTransfer(bool reading)
{
    if (reading || m_SharedMeshData != nullptr)
        return reading ? GetWritableSharedMeshData() : *m_SharedMeshData;
    // Written (never changed) when there is no geometry.
    static SharedMeshData s_Empty(MemLabel::Sprites);
    return s_Empty;
}

namespace
{
// Why stored sprite geometry cannot be drawn, or null.
const char* FindGeometryFault(const SharedMeshData& data)
{
    const VertexData& vertices = data.m_VertexData;
    if (vertices.GetReadFault() != nullptr)
        return vertices.GetReadFault();
    // The mask must match exactly, and the types too, because other code here copies whole
    // Vector3f and Vector2f values through these channels.
    const uint32_t wanted = (1u << kVertexChannelPosition) | (1u << kVertexChannelTexCoord0);
    const ChannelInfo& position = vertices.GetChannel(kVertexChannelPosition);
    const ChannelInfo& uv = vertices.GetChannel(kVertexChannelTexCoord0);
    if (vertices.GetChannelMask() != wanted || position.format != kChannelFormatFloat || position.dimension != 3 ||
        uv.format != kChannelFormatFloat || uv.dimension != 2 || vertices.GetDataPtr() == nullptr)
        return "the vertices are not float positions and texture coordinates";
    if (data.m_IndexBuffer.size() % 2 != 0)
        return "the index buffer holds an odd number of bytes";
    const uint32_t vertexCount = vertices.GetVertexCount();
    // Checked after the byte count is known to be even. With 4 vertices the highest index allowed
    // is 3.
    for (uint32_t i = 0; i < data.GetIndexCount(); ++i)
        if (data.GetIndices()[i] >= vertexCount)
            return "an index lies past the vertices";
    for (const SubMesh& sub : data.m_SubMeshes)
    {
        // The sums are taken in 64 bits: a first vertex of 0xFFFFFFFF plus a count of 2 would wrap
        // to 1 in 32 bits and pass.
        if (sub.firstByte % 2 != 0 || uint64_t{sub.firstByte} + uint64_t{sub.indexCount} * 2 > data.m_IndexBuffer.size())
            return "a sub-mesh lies outside the indices";
        if (uint64_t{sub.firstVertex} + sub.vertexCount > vertexCount || sub.topology < 0 || sub.topology > 5)
            return "a sub-mesh lies outside the vertices";
    }
    return nullptr;
}
}  // namespace

// Call it after a read through GetGeometryForTransfer(true), which guarantees that the record
// exists. An empty record answers false without a message and is kept; a faulty one is reported
// and released together with the device buffers.
bool SpriteRenderData::CheckReadGeometry()
{
    SharedMeshData& data = *m_SharedMeshData;
    if (data.m_VertexData.GetVertexCount() == 0 && data.m_IndexBuffer.empty() && data.m_SubMeshes.empty() &&
        data.m_VertexData.GetReadFault() == nullptr)
        return false;
    if (const char* fault = FindGeometryFault(data))
    {
        ErrorString(Format("Sprite render data: %s; its geometry is dropped", fault).c_str());
        ReleaseMesh();
        return false;
    }
    return true;
}

void SpriteRenderData::SetOldGeometry(const dynamic_array<SpriteVertex>& vertices, const dynamic_array<uint16_t>& indices)
{
    SharedMeshData& data = GetWritableSharedMeshData();
    // More than 0xFFFF vertices would not fit 16-bit indices. In that case, or when either list is
    // empty, the geometry is cut to nothing instead of being partly filled.
    const bool present = !vertices.empty() && !indices.empty() && vertices.size() <= 0xFFFF;
    ResizeSpriteVertexData(data, present ? static_cast<uint32_t>(vertices.size()) : 0);
    ResizeSpriteIndexData(data, present ? static_cast<uint32_t>(indices.size()) : 0);
    data.m_SubMeshes.clear();
    if (!present)
        return;
    std::memcpy(data.m_IndexBuffer.data(), indices.data(), indices.size() * sizeof(uint16_t));
    VertexChannelPointer pos = data.m_VertexData.GetChannelPointer(kVertexChannelPosition);
    VertexChannelPointer uv = data.m_VertexData.GetChannelPointer(kVertexChannelTexCoord0);
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        std::memcpy(pos.data + i * pos.stride, &vertices[i].pos, sizeof(Vector3f));
        std::memcpy(uv.data + i * uv.stride, &vertices[i].uv, sizeof(Vector2f));
    }
    // The defaults already describe a triangle list from byte 0 and vertex 0, so only the counts
    // are set.
    SubMesh sub;
    sub.indexCount = static_cast<uint32_t>(indices.size());
    sub.vertexCount = static_cast<uint32_t>(vertices.size());
    data.m_SubMeshes.push_back(sub);
}

// Turns positions in units into texture coordinates. With scale 100, offset 50 and a texture 256
// wide, x = -0.5 gives 0 and x = 0.5 gives 100 / 256 = 0.39. The texture size must not be 0, which
// GetUVPlacement makes sure of.
void GenerateSpriteUVs(uint8_t* uvs, uint32_t uvStride, const uint8_t* positions, uint32_t positionStride,
                       uint32_t count, const Texture& texture, const SpriteUVPlacement& p, uint32_t rotation)
{
    // Packing 0 leaves the axes alone, 1 mirrors u, 2 mirrors v, 3 mirrors both and 4 swaps the
    // axes. With a higher value the coordinates stay as they were.
    if (rotation > 4)
        return;
    const float tw = static_cast<float>(texture.GetDataWidth());
    const float th = static_cast<float>(texture.GetDataHeight());
    for (uint32_t i = 0; i < count; ++i)
    {
        float position[2];
        // Copied through memcpy because the channels are interleaved bytes; z is not read.
        std::memcpy(position, positions + static_cast<size_t>(i) * positionStride, sizeof(position));
        const float x = rotation == 4 ? position[1] : position[0];
        const float y = rotation == 4 ? position[0] : position[1];
        float uv[2] = {(x * p.scaleX + p.offsetX) / tw, (y * p.scaleY + p.offsetY) / th};
        // Mirrors inside the sprite's own rectangle, not the whole texture: between left 0.25 and
        // right 0.75, u = 0.25 becomes 0.75.
        if (rotation == 1 || rotation == 3)
            uv[0] = p.left + p.right - uv[0];
        if (rotation == 2 || rotation == 3)
            uv[1] = p.bottom + p.top - uv[1];
        std::memcpy(uvs + static_cast<size_t>(i) * uvStride, uv, sizeof(uv));
    }
}

namespace
{
// Pixels per unit as the mapping takes them: not above 0 (or an infinite inverse) count as 1.
float UsablePixelsToUnits(float pixelsToUnits)
{
    // NaN fails the first test, and a value so small that its inverse overflows fails the second.
    return pixelsToUnits > 0.0f && std::isfinite(1.0f / pixelsToUnits) ? pixelsToUnits : 1.0f;
}

float FiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}
}  // namespace

bool SpriteRenderData::GetUVPlacement(const Vector2f& pivot, const Rectf& rect, float pixelsToUnits,
                                      SpriteUVPlacement& out) const
{
    const Texture2D* t = texture.Get();
    if (t == nullptr || t->GetDataWidth() <= 0 || t->GetDataHeight() <= 0)
        return false;
    const float tw = static_cast<float>(t->GetDataWidth()), th = static_cast<float>(t->GetDataHeight());
    const float ppu = UsablePixelsToUnits(pixelsToUnits);
    // Where the sprite's rectangle starts in the texture: the packer's atlas offset when it set
    // one, else the texture rectangle less its offset inside the sprite's rectangle.
    const bool atlasSet = atlasRectOffset.x >= 0.0f && atlasRectOffset.y >= 0.0f;
    // A texture rectangle at 64 with an offset of 4 puts the sprite's origin at 60. With pivot 0.5
    // and width 100 the offset becomes 50 + 60 = 110, so at 100 pixels per unit the left edge, x =
    // -0.5, falls on pixel 60.
    const float originX = atlasSet ? atlasRectOffset.x : textureRect.x - textureRectOffset.x;
    const float originY = atlasSet ? atlasRectOffset.y : textureRect.y - textureRectOffset.y;
    const float pivotX = FiniteOrZero(pivot.x) * rect.width, pivotY = FiniteOrZero(pivot.y) * rect.height;
    // Axes swapped in the atlas: u follows the sprite's y (and its pivot), v its x.
    const bool swapped = GetPackingRotation() == 4;
    out.scaleX = ppu;
    out.scaleY = ppu;
    out.offsetX = FiniteOrZero((swapped ? pivotY : pivotX) + originX);
    out.offsetY = FiniteOrZero((swapped ? pivotX : pivotY) + originY);
    // The edges are fractions of the texture, unlike the offsets, which are pixels; the mirroring
    // works on finished coordinates.
    out.left = textureRect.x / tw;
    out.right = (textureRect.x + textureRect.width) / tw;
    out.bottom = textureRect.y / th;
    out.top = (textureRect.y + textureRect.height) / th;
    return true;
}

// Answers whether the coordinates were brought up to date. When no usable texture is there yet it
// returns false with dirty still set, so a later call tries again.
bool SpriteRenderData::RegenerateTextureCoordinates(bool force, const Vector2f& pivot, const Rectf& rect, float pixelsToUnits)
{
    if (!dirty && !force)
        return false;
    SpriteUVPlacement placement;
    if (!GetUVPlacement(pivot, rect, pixelsToUnits, placement))
        return false;
    // Taken after the placement succeeded, so a failed call does not copy a shared record for
    // nothing.
    SharedMeshData& data = GetWritableSharedMeshData();
    VertexData& vertices = data.m_VertexData;
    const VertexChannelPointer position = vertices.GetChannelPointer(kVertexChannelPosition);
    const VertexChannelPointer uv = vertices.GetChannelPointer(kVertexChannelTexCoord0);
    const uint32_t count = vertices.GetVertexCount();
    // Only float positions and float pairs (the sprite layout) are rewritten.
    if (count != 0 && position.data != nullptr && uv.data != nullptr &&
        vertices.GetChannel(kVertexChannelPosition).format == kChannelFormatFloat &&
        vertices.GetChannel(kVertexChannelTexCoord0).format == kChannelFormatFloat &&
        vertices.GetChannel(kVertexChannelTexCoord0).dimension >= 2 && vertices.GetChannel(kVertexChannelPosition).dimension >= 2)
        GenerateSpriteUVs(uv.data, uv.stride, position.data, position.stride, count, *texture.Get(), placement,
                          GetPackingRotation());
    // Both flags change even when the layout did not allow a rewrite, so such geometry is not
    // tried again on each call.
    dirty = false;
    upload = true;
    return true;
}
