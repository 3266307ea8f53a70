// Mesh editing: vertices, channels, indices and sub-meshes, Clear and normals; the checks of
// stored geometry after a read.
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/BuiltinMessages.h"

namespace
{
// One bit per channel: bits 0, 1 and 7 go to stream 0 and bits 2 to 6 to stream 1, so each of the
// eight bits has exactly one stream.
constexpr uint32_t kSkinnedStreams[kMaxVertexStreams] = {0x83, 0x7C, 0, 0};

void ReportObjectError(const core::string& text, int32_t instanceID)
{
    ErrorStringObject(text.c_str(), instanceID);
}

// The highest of count 16-bit indices (0 for none). Loaded meshes are checked with it, so it runs
// over every index of every mesh read: eight indices at a time where the processor has SSE2.
uint32_t HighestIndex(const uint16_t* indices, uint32_t count)
{
    // Both loops share this counter: the plain loop goes on where the vector loop stopped. Of 37
    // indices the vector loop takes 32 and the plain loop the last 5; without SSE2 the plain loop
    // takes them all.
    uint32_t i = 0;
    uint32_t highest = 0;
#if defined(__SSE2__)
    // SSE2 compares signed 16-bit lanes only: the indices are biased by 0x8000 on the way in and out.
    const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
    // Flipping the top bit turns unsigned order into signed order: 0 becomes -32768 and 65535
    // becomes 32767. Starting from the bias therefore means starting from index 0, and fewer than
    // 16 indices leave the lanes at 0.
    __m128i a = bias, b = bias;
    for (; i + 16 <= count; i += 16)
    {
        a = _mm_max_epi16(a, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i)), bias));
        b = _mm_max_epi16(b, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i + 8)), bias));
    }
    uint16_t lanes[8];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), _mm_xor_si128(_mm_max_epi16(a, b), bias));
    for (const uint16_t lane : lanes)
        highest = lane > highest ? lane : highest;
#endif
    for (; i < count; ++i)
        highest = indices[i] > highest ? indices[i] : highest;
    return highest;
}
}  // namespace

// Tells the setters which stream each channel belongs to when they call ResizeVertices. A mesh
// with a skin or blend shapes gets the fixed split; otherwise the present layout is kept.
void Mesh::GetStreamsLayout(uint32_t masks[kMaxVertexStreams]) const
{
    if (!m_MeshData->m_Skin.empty() || !m_Shapes.channels.empty())
    {
        std::memcpy(masks, kSkinnedStreams, sizeof(kSkinnedStreams));
        return;
    }
    m_MeshData->m_VertexData.GetStreamMasks(masks);
    // Stream 0 takes whatever the other streams do not claim, including channels the mesh does not
    // have yet, so a channel that a setter adds has a place.
    masks[0] = kAllVertexChannelsMask & ~(masks[1] | masks[2] | masks[3]);
}

// Here keep is the set of channels to end up with, and force names those among them to lay out
// anew although they exist, which is how a channel changes its format.
void Mesh::ResizeVertices(uint32_t vertexCount, uint32_t keep, uint32_t force, const ChannelFormat formats[kVertexChannelCount],
                          const uint32_t streamMasks[kMaxVertexStreams])
{
    VertexData& vertices = m_MeshData->m_VertexData;
    // Returns before unsharing, so a call that changes nothing leaves shared data shared. The
    // formats are not compared here: a caller that wants a new format must name the channel in
    // force.
    if (vertexCount == vertices.GetVertexCount() && force == 0 && keep == vertices.GetChannelMask())
        return;
    UnshareMeshData();
    // Fetched again because UnshareMeshData may have put other data behind m_MeshData; the
    // reference above must not be used past that call.
    VertexData& data = m_MeshData->m_VertexData;
    const uint32_t current = data.GetChannelMask();
    if ((force & current & (1u << kVertexChannelColor)) && formats[kVertexChannelColor].format != kChannelFormatUNorm8)
        m_State &= static_cast<uint8_t>(~kColorsInDeviceOrder);
    // Arguments two and three are the channels to add and to remove. With position and normal
    // present and position and uv kept, uv is added and normal removed.
    data.Reshape(vertexCount, force | (keep & ~current), current & ~keep, streamMasks, formats);
    // A skin holds one influence per vertex, so it follows the vertex count; added vertices get a
    // zeroed influence.
    if (!m_MeshData->m_Skin.empty())
        m_MeshData->m_Skin.resize_initialized(vertexCount, BoneInfluence{});
    m_State |= kVerticesDirty;
}

void Mesh::ApplyOldVertexArrays(const OldVertexArrays& old)
{
    // The positions decide the vertex count; the other arrays are fitted to it below.
    const uint32_t n = static_cast<uint32_t>(old.positions.size());
    struct Source
    {
        int32_t channel;
        const void* values;
        size_t count;
        uint8_t format, dimension;
        size_t elementSize;
    };
    const Source sources[] = {
        {kVertexChannelPosition, old.positions.data(), old.positions.size(), kChannelFormatFloat, 3, sizeof(Vector3f)},
        {kVertexChannelNormal, old.normals.data(), old.normals.size(), kChannelFormatFloat, 3, sizeof(Vector3f)},
        {kVertexChannelColor, old.colors.data(), old.colors.size(), kChannelFormatUNorm8, 4, sizeof(OldStoredColor)},
        {kVertexChannelTexCoord0, old.uv.data(), old.uv.size(), kChannelFormatFloat, 2, sizeof(Vector2f)},
        {kVertexChannelTexCoord1, old.uv1.data(), old.uv1.size(), kChannelFormatFloat, 2, sizeof(Vector2f)},
        {kVertexChannelTangent, old.tangents.data(), old.tangents.size(), kChannelFormatFloat, 4, sizeof(Vector4f)},
    };
    uint32_t mask = 0;
    for (const Source& source : sources)
        if (source.count != 0)
            mask |= 1u << source.channel;
    const VertexData& current = m_MeshData->m_VertexData;
    // Only arrays that hold something get a channel. When count and channels already match, the
    // layout and its formats stay, which is why the copy loop checks each format.
    if (current.GetVertexCount() != n || current.GetChannelMask() != mask)
    {
        uint32_t streams[kMaxVertexStreams];
        GetStreamsLayout(streams);
        ResizeVertices(n, mask, mask, GetDefaultChannelFormats(), streams);
    }
    UnshareMeshData();
    const VertexData& data = m_MeshData->m_VertexData;
    for (const Source& source : sources)
    {
        // Only into a channel of the expected format: another format has no place for the values.
        const ChannelInfo& channel = data.GetChannel(source.channel);
        if (source.count == 0 || channel.format != source.format || channel.dimension != source.dimension)
            continue;
        // A short array fills only the first vertices and a long one is cut at the vertex count,
        // so neither side is overrun.
        const uint32_t copied = static_cast<uint32_t>(std::min<size_t>(n, source.count));
        for (uint32_t v = 0; v < copied; ++v)
            std::memcpy(data.GetChannelPointer(source.channel, v).data,
                        static_cast<const uint8_t*>(source.values) + v * source.elementSize, channel.GetSize());
    }
    m_State |= kVerticesDirty;
}

bool Mesh::SetVertices(const Vector3f* positions, uint32_t count)
{
    if (count > kMaxVertexCount)
    {
        ReportObjectError("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", GetInstanceID());
        return false;
    }
    const SharedMeshData& current = *m_MeshData;
    if (count < current.m_VertexData.GetVertexCount())
    {
        // Shrinking must not leave an index without its vertex: with 10 vertices and an index of
        // 8, a count of 8 is refused and the mesh stays as it was. A count that does not shrink
        // cannot break an index, so the scan is skipped.
        for (uint32_t i = 0; i < current.GetIndexCount(); ++i)
            if (current.GetIndices()[i] >= count)
            {
                ReportObjectError("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                                  "referenced by the triangles array.",
                                  GetInstanceID());
                return false;
            }
    }
    UnshareMeshData();
    const uint32_t before = GetVertexCount();
    uint32_t masks[kMaxVertexStreams];
    GetStreamsLayout(masks);
    ChannelFormat formats[kVertexChannelCount];
    // The other channels keep their present formats; only position is set to its default one.
    m_MeshData->m_VertexData.GetChannelFormats(formats);
    formats[kVertexChannelPosition] = GetDefaultChannelFormats()[kVertexChannelPosition];
    const ChannelInfo& position = m_MeshData->m_VertexData.GetChannel(kVertexChannelPosition);
    const bool positionIsFloat3 = position.format == kChannelFormatFloat && position.dimension == 3;
    // Position is forced only when it is not already three floats, so an update with the same
    // count and layout returns early from ResizeVertices and is written in place.
    ResizeVertices(count, GetChannelMask() | (1u << kVertexChannelPosition), positionIsFloat3 ? 0 : 1u << kVertexChannelPosition,
                   formats, masks);
    // Vertices added to a mesh that already had some need values in the other channels. Position
    // is left out because the loop below writes it for each vertex.
    if (count > before && before != 0)
        FillChannelDefaults(before, count - before, GetChannelMask() & ~(1u << kVertexChannelPosition), m_MeshData->m_VertexData);
    const VertexChannelPointer pointer = m_MeshData->m_VertexData.GetChannelPointer(kVertexChannelPosition);
    for (uint32_t v = 0; pointer.data != nullptr && v < count; ++v)
        std::memcpy(pointer.data + static_cast<size_t>(v) * pointer.stride, &positions[v], 12);
    SetChannelsDirty(1u << kVertexChannelPosition, false);
    // Moving vertices without changing their number leaves the bounds as they are, so a caller who
    // needs new ones calls RecalculateBounds.
    if (count != before)
        RecalculateBounds();
    return true;
}

namespace
{
// Copies `count` values of `size` bytes into a channel: one block when the channel is packed, else
// a copy of a size known here per vertex (a copy of a size known only at run time is a library
// call per vertex).
template <uint32_t Size>
void CopyStrided(const VertexChannelPointer& pointer, const uint8_t* values, uint32_t count)
{
    for (uint32_t v = 0; v < count; ++v)
        std::memcpy(pointer.data + static_cast<size_t>(v) * pointer.stride, values + static_cast<size_t>(v) * Size, Size);
}

void CopyToChannel(const VertexChannelPointer& pointer, const uint8_t* values, uint32_t count, uint32_t size)
{
    if (pointer.data == nullptr || count == 0)
        return;
    // Stride and size are equal only when the channel has its stream to itself without padding, so
    // the values lie back to back as they do in the source.
    if (pointer.stride == size)
    {
        std::memcpy(pointer.data, values, static_cast<size_t>(count) * size);
        return;
    }
    // The listed sizes are those of one to four floats; 4 also covers the four colour bytes of
    // SetColors32.
    switch (size)
    {
    case 4:
        return CopyStrided<4>(pointer, values, count);
    case 8:
        return CopyStrided<8>(pointer, values, count);
    case 12:
        return CopyStrided<12>(pointer, values, count);
    case 16:
        return CopyStrided<16>(pointer, values, count);
    default:
        for (uint32_t v = 0; v < count; ++v)
            std::memcpy(pointer.data + static_cast<size_t>(v) * pointer.stride, values + static_cast<size_t>(v) * size, size);
    }
}
}  // namespace

// Shared path of the channel setters. Despite the name, the values need not be floats: they are
// count packed elements already in the given format, and SetColors32 passes bytes.
bool Mesh::SetChannelFloats(int32_t channel, const void* values, uint32_t count, uint8_t format, uint8_t dimension,
                            const char* name)
{
    UnshareMeshData();
    uint32_t masks[kMaxVertexStreams];
    GetStreamsLayout(masks);
    ChannelFormat formats[kVertexChannelCount];
    m_MeshData->m_VertexData.GetChannelFormats(formats);
    const uint32_t bit = 1u << channel;
    // Passing nothing removes the channel: its bit is left out of the kept set, and the vertex
    // count stays.
    if (values == nullptr || count == 0)
    {
        ResizeVertices(GetVertexCount(), GetChannelMask() & ~bit, 0, formats, masks);
        SetChannelsDirty(bit, false);
        return true;
    }
    if (count != GetVertexCount())
    {
        ReportObjectError(Format("Mesh.%s is out of bounds. The supplied array needs to be the same size as the "
                                 "Mesh.vertices array.",
                                 name),
                          GetInstanceID());
        return false;
    }
    formats[channel] = ChannelFormat{format, dimension};
    const ChannelInfo& info = m_MeshData->m_VertexData.GetChannel(channel);
    // Compared before ResizeVertices, since info refers to the layout which that call may change.
    // When the format matches, nothing is forced and the existing channel is overwritten.
    const bool same = info.format == format && info.dimension == dimension;
    ResizeVertices(count, GetChannelMask() | bit, same ? 0 : bit, formats, masks);
    const VertexChannelPointer pointer = m_MeshData->m_VertexData.GetChannelPointer(channel);
    // Bytes per vertex in the source array: three floats make 12, four 8-bit colour components
    // make 4.
    const uint32_t size = GetChannelFormatSize(format) * dimension;
    CopyToChannel(pointer, static_cast<const uint8_t*>(values), count, size);
    SetChannelsDirty(bit, false);
    return true;
}

bool Mesh::SetNormals(const Vector3f* normals, uint32_t count)
{
    return SetChannelFloats(kVertexChannelNormal, normals, count, kChannelFormatFloat, 3, "normals");
}

bool Mesh::SetTangents(const Vector4f* tangents, uint32_t count)
{
    return SetChannelFloats(kVertexChannelTangent, tangents, count, kChannelFormatFloat, 4, "tangents");
}

bool Mesh::SetColors(const ColorRGBAf* colors, uint32_t count)
{
    // The new colours replace those whose order the flag describes, so it must not stay set for
    // them.
    m_State &= static_cast<uint8_t>(~kColorsInDeviceOrder);
    return SetChannelFloats(kVertexChannelColor, colors, count, kChannelFormatFloat, 4, "colors");
}

bool Mesh::SetColors32(const uint32_t* colors, uint32_t count)
{
    m_State &= static_cast<uint8_t>(~kColorsInDeviceOrder);   // the devices keep the stored order
    return SetChannelFloats(kVertexChannelColor, colors, count, kChannelFormatUNorm8, 4, "colors");
}

bool Mesh::SetUVs(int32_t uvIndex, const float* values, int32_t dimension, uint32_t count)
{
    static const char* const kNames[4] = {"uv", "uv2", "uv3", "uv4"};
    // A bad index or dimension is refused with false alone, without a log entry. The test also
    // keeps kNames within its four entries.
    if (uvIndex < 0 || uvIndex > 3 || dimension < 1 || dimension > 4)
        return false;
    return SetChannelFloats(kVertexChannelTexCoord0 + uvIndex, values, count, kChannelFormatFloat,
                            static_cast<uint8_t>(dimension), kNames[uvIndex]);
}

bool Mesh::SetIndices(const uint32_t* indices, uint32_t count, int32_t subMesh, int32_t topology, bool calculateBounds)
{
    return SetIndicesInternal(indices, count, subMesh, topology, false, calculateBounds);
}

bool Mesh::SetIndices16(const uint16_t* indices, uint32_t count, int32_t subMesh, int32_t topology, bool calculateBounds)
{
    return SetIndicesInternal(indices, count, subMesh, topology, true, calculateBounds);
}

// Replaces one sub-mesh's slice of the index buffer that all sub-meshes share. The input is
// checked in full, a new buffer is put together from the bytes before the slice, the new indices
// and the bytes after it, and the sub-meshes behind it are then moved to their new starts.
bool Mesh::SetIndicesInternal(const void* indices, uint32_t count, int32_t subMesh, int32_t topology, bool input16,
                              bool calculateBounds)
{
    // A sub-mesh of -1 stands for the whole mesh: it is cut down or grown to one sub-mesh, which
    // then takes the indices.
    if (subMesh == -1)
    {
        SetSubMeshCount(1, false);
        subMesh = 0;
    }
    UnshareMeshData();
    auto index = [&](uint32_t i) -> uint32_t {
        return input16 ? static_cast<const uint16_t*>(indices)[i] : static_cast<const uint32_t*>(indices)[i];
    };
    // A null pointer with a count of zero passes and empties the sub-mesh; CombineMeshes relies on
    // this when it has no indices to set.
    if (indices == nullptr && count != 0)
    {
        ReportObjectError("failed setting triangles. triangles is NULL", GetInstanceID());
        return false;
    }
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        ReportObjectError("Failed setting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        ReportObjectError("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
                          GetInstanceID());
        return false;
    }
    const uint32_t vertexCount = GetVertexCount();
    uint32_t lowest = 0xFFFFFFFFu, highest = 0;
    // One pass checks each index before the buffer is touched and finds the vertex range used.
    // Passing means each value lies below the vertex count, so the later cast to 16 bits keeps it
    // while that count is within kMaxVertexCount.
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t value = index(i);
        if (value >= vertexCount)
        {
            ReportObjectError(Format("Failed setting triangles. Some indices are referencing out of bounds vertices. "
                                     "IndexCount: %d, VertexCount: %d",
                                     static_cast<int>(count), static_cast<int>(vertexCount)),
                              GetInstanceID());
            return false;
        }
        lowest = value < lowest ? value : lowest;
        highest = value > highest ? value : highest;
    }
    SharedMeshData& data = *m_MeshData;
    SubMesh& sub = data.m_SubMeshes[subMesh];
    // Start and end are both clamped to the buffer, so a stored range that reaches past it cannot
    // make the copies below read outside.
    const size_t start = sub.firstByte <= data.m_IndexBuffer.size() ? sub.firstByte : data.m_IndexBuffer.size();
    const size_t oldEnd = start + 2ull * sub.indexCount <= data.m_IndexBuffer.size() ? start + 2ull * sub.indexCount
                                                                                     : data.m_IndexBuffer.size();
    const size_t newBytes = 2ull * count;
    dynamic_array<uint8_t> rebuilt(MemLabel::Geometry);
    // Say 24 bytes hold two sub-meshes of 6 indices each. Giving sub-mesh 0 nine indices makes
    // start 0, oldEnd 12 and newBytes 18, so the result is 24 - 12 + 18 = 30 bytes and sub-mesh 1
    // moves from byte 12 to byte 18.
    rebuilt.reserve(data.m_IndexBuffer.size() - (oldEnd - start) + newBytes);
    rebuilt.assign(data.m_IndexBuffer.data(), data.m_IndexBuffer.data() + start);
    rebuilt.resize_initialized(start + newBytes, 0);
    uint16_t* out = reinterpret_cast<uint16_t*>(rebuilt.data() + start);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = static_cast<uint16_t>(index(i));
    for (size_t b = oldEnd; b < data.m_IndexBuffer.size(); ++b)
        rebuilt.push_back(data.m_IndexBuffer[b]);
    data.m_IndexBuffer.swap(rebuilt);
    sub.firstByte = static_cast<uint32_t>(start);
    sub.indexCount = count;
    sub.topology = topology;
    // Each later sub-mesh starts where the one before it ends. This relies on sub-meshes lying in
    // the buffer in list order with no gaps.
    for (size_t s = static_cast<size_t>(subMesh) + 1; s < data.m_SubMeshes.size(); ++s)
        data.m_SubMeshes[s].firstByte = data.m_SubMeshes[s - 1].firstByte + 2 * data.m_SubMeshes[s - 1].indexCount;
    // The range covers the vertices between the lowest and highest index: 4 to 9 gives first 4 and
    // count 9 - 4 + 1 = 6. An empty sub-mesh needs the zeros, because lowest is then still
    // 0xFFFFFFFF.
    sub.firstVertex = count != 0 ? lowest : 0;
    sub.vertexCount = count != 0 ? highest - lowest + 1 : 0;
    if (calculateBounds)
        RecalculateBounds();
    SetChannelsDirty(0, true);
    return true;
}

bool Mesh::GetTriangles(dynamic_array<uint32_t>& out, int32_t subMesh) const
{
    // Emptied before the checks, so a refused call leaves nothing over from an earlier use of the
    // array.
    out.clear();
    if (subMesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed getting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    // A negative sub-mesh means all of them, appended in order; RecalculateNormals uses this.
    const int32_t first = subMesh < 0 ? 0 : subMesh;
    const int32_t last = subMesh < 0 ? GetSubMeshCount() : subMesh + 1;
    const SharedMeshData& data = *m_MeshData;
    for (int32_t s = first; s < last; ++s)
    {
        const SubMesh& sub = data.m_SubMeshes[s];
        // Computed in 64 bits so that a large count cannot wrap. A sub-mesh that reaches past the
        // buffer is skipped without a message.
        if (2ull * sub.indexCount + sub.firstByte > data.m_IndexBuffer.size())
            continue;
        const uint16_t* indices = data.GetIndices() + sub.firstByte / 2;
        switch (sub.topology)
        {
        case kPrimitiveTriangles:
            for (uint32_t i = 0; i < sub.indexCount; ++i)
                out.push_back(indices[i]);
            break;
        case kPrimitiveTriangleStrip: AppendStripTriangles(indices, sub.indexCount, out); break;
        case kPrimitiveQuads: AppendQuadTriangles(indices, sub.indexCount, out); break;
        // Lines and points add nothing, yet the loop goes on and the result is still true, so a
        // caller has to look at the list itself to see whether it got triangles.
        default: ErrorStringObject("Failed getting triangles. Submesh topology is lines or points.", GetInstanceID()); break;
        }
    }
    return true;
}

// Unlike GetTriangles this hands out the indices as stored, whatever the topology, and a negative
// sub-mesh is refused.
bool Mesh::GetIndices(dynamic_array<uint32_t>& out, int32_t subMesh) const
{
    out.clear();
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed getting indices. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    const SubMesh& sub = m_MeshData->m_SubMeshes[subMesh];
    // A range outside the buffer counts as an empty sub-mesh, not as a failure.
    if (2ull * sub.indexCount + sub.firstByte > m_MeshData->m_IndexBuffer.size())
        return true;
    const uint16_t* indices = m_MeshData->GetIndices() + sub.firstByte / 2;
    for (uint32_t i = 0; i < sub.indexCount; ++i)
        out.push_back(indices[i]);
    return true;
}

void Mesh::SetSubMeshCount(int32_t count, bool recalculateBounds)
{
    UnshareMeshData();
    SharedMeshData& data = *m_MeshData;
    // Leaves no sub-mesh at all, unlike Clear, which leaves an empty one.
    if (count <= 0)
    {
        data.m_IndexBuffer.clear_dealloc();
        data.m_SubMeshes.clear_dealloc();
        return;
    }
    const size_t wanted = static_cast<size_t>(count);
    if (wanted < data.m_SubMeshes.size())
    {
        // Sub-meshes lie in ascending order, so cutting the buffer where the first dropped one
        // starts removes just the dropped indices: with starts 0, 12 and 30, a count of 2 keeps 30
        // bytes.
        const size_t cut = data.m_SubMeshes[wanted].firstByte;
        if (cut < data.m_IndexBuffer.size())
            data.m_IndexBuffer.resize_uninitialized(cut);
        data.m_SubMeshes.resize_uninitialized(wanted);
        return;
    }
    const bool growing = wanted > data.m_SubMeshes.size();
    while (data.m_SubMeshes.size() < wanted)
    {
        SubMesh sub;
        // A new sub-mesh is empty and starts at the end of the buffer, which keeps the gapless
        // order that SetIndicesInternal builds on.
        sub.firstByte = static_cast<uint32_t>(data.m_IndexBuffer.size());
        data.m_SubMeshes.push_back(sub);
    }
    if (growing && recalculateBounds)
        RecalculateBounds();
}

void Mesh::Clear(bool keepVertexLayout)
{
    UnshareMeshData();
    SharedMeshData& data = *m_MeshData;
    // Remembered before the layout may go, because SetChannelsDirty at the end has to name the
    // channels that were there.
    const uint32_t previous = data.m_VertexData.GetChannelMask();
    data.m_SubMeshes.clear();
    // One empty sub-mesh remains, so indices can be set for sub-mesh 0 right after a Clear.
    data.m_SubMeshes.push_back(SubMesh());
    m_Shapes.Clear();
    data.m_IndexBuffer.clear_dealloc();
    if (data.m_VertexData.GetVertexCount() != 0 || data.m_VertexData.GetDataPtr() != nullptr)
    {
        if (keepVertexLayout)
        {
            uint32_t masks[kMaxVertexStreams];
            ChannelFormat formats[kVertexChannelCount];
            data.m_VertexData.GetStreamMasks(masks);
            data.m_VertexData.GetChannelFormats(formats);
            // Zero vertices with no channel added or removed: the streams and formats survive for
            // the next fill, where the other branch drops them with the data.
            data.m_VertexData.Reshape(0, 0, 0, masks, formats);
        }
        else
        {
            VertexData empty(GetMemoryLabel());
            data.m_VertexData.Swap(empty);
        }
        m_State |= kVerticesDirty;
    }
    // The skin goes with the vertices it belonged to, but the bind poses stay; ReportLoadFault
    // drops those itself.
    data.m_Skin.clear_dealloc();
    m_State &= static_cast<uint8_t>(~kColorsInDeviceOrder);
    ClearSkinCache();
    SetChannelsDirty(previous, true);
}

void Mesh::RecalculateNormals()
{
    UnshareMeshData();
    if (GetVertexCount() != 0)
    {
        uint32_t masks[kMaxVertexStreams];
        GetStreamsLayout(masks);
        ChannelFormat formats[kVertexChannelCount];
        m_MeshData->m_VertexData.GetChannelFormats(formats);
        formats[kVertexChannelPosition] = GetDefaultChannelFormats()[kVertexChannelPosition];
        formats[kVertexChannelNormal] = GetDefaultChannelFormats()[kVertexChannelNormal];
        // The normals are computed through raw pointers and strides, so both channels must be
        // three floats. One that is stored otherwise, or a normal channel that is absent, is
        // forced into that format first.
        uint32_t force = 0;
        for (const int32_t channel : {kVertexChannelPosition, kVertexChannelNormal})
        {
            const ChannelInfo& info = m_MeshData->m_VertexData.GetChannel(channel);
            if (info.format != kChannelFormatFloat || info.dimension != 3)
                force |= 1u << channel;
        }
        ResizeVertices(GetVertexCount(), GetChannelMask() | (1u << kVertexChannelNormal) | (1u << kVertexChannelPosition), force,
                       formats, masks);
        dynamic_array<uint32_t> triangles(MemLabel::TempAlloc);
        // All sub-meshes are taken together, so a vertex shared by two of them is computed from
        // the triangles on both sides.
        GetTriangles(triangles, -1);
        // Taken only after ResizeVertices, which may move the vertex data and would leave earlier
        // pointers dangling.
        const VertexChannelPointer positions = m_MeshData->m_VertexData.GetChannelPointer(kVertexChannelPosition);
        const VertexChannelPointer normals = m_MeshData->m_VertexData.GetChannelPointer(kVertexChannelNormal);
        if (positions.data != nullptr && normals.data != nullptr)
            ComputeVertexNormalsFromTriangles(positions.data, positions.stride, triangles.data(), GetVertexCount(),
                                              static_cast<uint32_t>(triangles.size() / 3), normals.data, normals.stride);
    }
    SetChannelsDirty(1u << kVertexChannelNormal, false);
}

void SwapIndexByteOrder(dynamic_array<uint8_t>& bytes)
{
    // Swaps pairs in place, so 34 12 becomes 12 34. The bound i + 1 leaves a lone last byte
    // untouched and makes an empty buffer do nothing.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        std::swap(bytes[i], bytes[i + 1]);
}

void Mesh::SwapIndexBytes()
{
    UnshareMeshData();
    SwapIndexByteOrder(m_MeshData->m_IndexBuffer);
}

void Mesh::SetSkin(const BoneInfluence* influences, uint32_t count)
{
    UnshareMeshData();
    // The caller passes one influence per vertex; the count is not compared here. ResizeVertices
    // resizes the skin from then on.
    m_MeshData->m_Skin.assign(influences, influences + count);
    ClearSkinCache();
    m_State |= kVerticesDirty;
}

void Mesh::SetBindPoses(const Matrix4x4f* poses, uint32_t count)
{
    UnshareMeshData();
    m_MeshData->m_BindPose.assign(poses, poses + count);
    ClearSkinCache();
}

// --- Stored geometry ----------------------------------------------------------------------------

void Mesh::ReportLoadFault(const char* fault)
{
    // Logged before the mesh is emptied. The callers format their text first, so it can quote
    // values that Clear is about to drop.
    ReportObjectError(Format("Mesh '%s': %s; the mesh is left empty", GetName(), fault), GetInstanceID());
    Clear(false);
    m_MeshData->m_BindPose.clear_dealloc();
    m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// Stops at the first fault, and must: ReportLoadFault has then emptied the arrays that the loops
// walk, so going on would read released memory. The comma after each report yields the false
// result.
bool Mesh::ValidateLoadedGeometry()
{
    const SharedMeshData& data = *m_MeshData;
    const VertexData& vertices = data.m_VertexData;
    if (vertices.GetReadFault() != nullptr)
        return ReportLoadFault(Format("its vertex data was refused (%s)", vertices.GetReadFault()).c_str()), false;
    const uint32_t vertexCount = vertices.GetVertexCount();
    if (vertexCount > kMaxVertexCount)
        return ReportLoadFault(Format("%u vertices are more than 16-bit indices reach", vertexCount).c_str()), false;
    // Indices are two bytes each, so an odd size would end in half an index.
    if (data.m_IndexBuffer.size() % 2 != 0)
        return ReportLoadFault("its index data has an odd byte count"), false;
    // The highest index first; the first index past the vertices is looked for only when there is
    // one.
    const uint16_t* const indices = data.GetIndices();
    const uint32_t indexCount = data.GetIndexCount();
    if (indexCount != 0 && HighestIndex(indices, indexCount) >= vertexCount)
        for (uint32_t i = 0; i < indexCount; ++i)
            if (indices[i] >= vertexCount)
                return ReportLoadFault(Format("index %u refers past its %u vertices", indices[i], vertexCount).c_str()), false;
    for (size_t s = 0; s < data.m_SubMeshes.size(); ++s)
    {
        const SubMesh& sub = data.m_SubMeshes[s];
        // An odd start would split indices in two, since the readers turn firstByte into an
        // element position by halving it. The sum is taken in 64 bits so that it cannot wrap past
        // the test.
        if (sub.firstByte % 2 != 0 || 2ull * sub.indexCount + sub.firstByte > data.m_IndexBuffer.size())
            return ReportLoadFault(Format("sub-mesh %zu lies outside its index data", s).c_str()), false;
        // A range test is enough as long as triangles and points are the first and last topology
        // values.
        if (sub.topology < kPrimitiveTriangles || sub.topology > kPrimitivePoints)
            return ReportLoadFault(Format("sub-mesh %zu has the unknown topology %d", s, sub.topology).c_str()), false;
    }
    if (!data.m_Skin.empty())
    {
        if (data.m_Skin.size() != vertexCount)
            return ReportLoadFault(Format("its skin holds %zu influences for %u vertices", data.m_Skin.size(), vertexCount).c_str()),
                   false;
        const size_t bones = data.m_BindPose.size();
        for (const BoneInfluence& influence : data.m_Skin)
            for (int k = 0; k < 4; ++k)
                if (influence.boneIndex[k] < 0 || (bones != 0 && static_cast<size_t>(influence.boneIndex[k]) >= bones))
                    return ReportLoadFault(Format("bone index %d is outside its %zu bind poses", influence.boneIndex[k], bones).c_str()),
                           false;
    }
    // Blend shapes: every frame's vertices, every vertex's index and every channel's frames lie
    // inside the data, and the full weights are finite and positive (they divide the weights).
    const BlendShapeData& shapes = m_Shapes;
    for (size_t f = 0; f < shapes.shapes.size(); ++f)
        if (static_cast<uint64_t>(shapes.shapes[f].firstVertex) + shapes.shapes[f].vertexCount > shapes.vertices.size())
            return ReportLoadFault(Format("blend-shape frame %zu lies outside its %zu blend-shape vertices", f,
                                          shapes.vertices.size())
                                       .c_str()),
                   false;
    for (const BlendShapeVertex& delta : shapes.vertices)
        if (delta.index >= vertexCount)
            return ReportLoadFault(
                       Format("a blend-shape vertex refers to vertex %u past its %u vertices", delta.index, vertexCount).c_str()),
                   false;
    for (size_t c = 0; c < shapes.channels.size(); ++c)
    {
        const MeshBlendShapeChannel& channel = shapes.channels[c];
        const int64_t end = static_cast<int64_t>(channel.frameIndex) + channel.frameCount;
        // A channel needs at least one frame, and its frames index both the shapes and the full
        // weights, so the end must fit both lists. Frame index 2 with 2 frames ends at 4 and needs
        // four entries in each.
        if (channel.frameIndex < 0 || channel.frameCount < 1 || end > static_cast<int64_t>(shapes.shapes.size()) ||
            end > static_cast<int64_t>(shapes.fullWeights.size()))
            return ReportLoadFault(Format("blend-shape channel '%s' names frames outside its %zu frames",
                                          channel.name.c_str(), shapes.shapes.size())
                                       .c_str()),
                   false;
    }
    for (const float weight : shapes.fullWeights)
        if (!(weight > 0.0f) || !std::isfinite(weight))
            return ReportLoadFault(Format("a blend-shape frame has the full weight %g", weight).c_str()), false;
    return true;
}

void Mesh::AfterTransferRead(bool swapIndices, bool swapVertices, const dynamic_array<uint8_t>& bakedConvex,
                             const dynamic_array<uint8_t>& bakedTriangles)
{
    // Byte order is put right before anything else, since the steps below, the index checks above
    // all, read the data as native numbers.
    if (swapIndices)
        SwapIndexBytes();
    if (swapVertices)
        SwapVertexDataEndianness(m_MeshData->m_VertexData);
    const MeshCollisionHooks* hooks = GetMeshCollisionHooks();
    if (hooks != nullptr && hooks->createFromBakedData != nullptr)
    {
        // The physics module parses the cooked bytes; a handle of an earlier read is let go first.
        if (!bakedTriangles.empty())
        {
            if (m_CollisionData.triangleMesh != nullptr)
                hooks->releaseTriangleMesh(m_CollisionData.triangleMesh);
            m_CollisionData.triangleMesh = hooks->createFromBakedData(*this, bakedTriangles.data(), bakedTriangles.size(), false);
        }
        // The two kinds are handled apart: empty bytes leave that handle as it was, and bytes that
        // do not parse store null in it.
        if (!bakedConvex.empty())
        {
            if (m_CollisionData.convexMesh != nullptr)
                hooks->releaseConvexMesh(m_CollisionData.convexMesh);
            m_CollisionData.convexMesh = hooks->createFromBakedData(*this, bakedConvex.data(), bakedConvex.size(), true);
        }
    }
    else if (!bakedConvex.empty() || !bakedTriangles.empty())
        WarningStringObject(Format("Mesh '%s': its baked collision data cannot be read here and is skipped; collision is "
                                   "built from the mesh itself",
                                   GetName())
                                .c_str(),
                            GetInstanceID());
    // The result is not needed here, because on a fault the mesh has already been reported and
    // emptied. Both marks below are set either way, since an emptied mesh has changed too.
    ValidateLoadedGeometry();
    m_State |= kVerticesDirty | kIndicesDirty;
}
