/*
 * Turns a mesh's vertex data, indices and skin into packed bit vectors and back. Compress picks
 * bit sizes by level and stores each channel as one flat list, leaving out what can be rebuilt:
 * the size of a normal's z, and the fourth skin weight. Decompress first asks IsConsistent whether
 * the stored counts agree, and only then writes to the mesh: indices, a new vertex layout, the
 * channels, and the skin last. The two directions share unwritten conventions, such as the order
 * of texture coordinate sets, the interleaving of tangent signs and the sum of 31 that ends a
 * vertex's weights, so a change to one needs the same change in the other.
 */
#include "Runtime/Meshes/CompressedMesh.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Meshes/Mesh.h"

namespace
{
// Bits per stored number for one compression level.
struct BitSizes
{
    int positions, normals, uvs, colors;
};
// Row 0 is level 1. Fewer bits mean coarser steps: a position has 2^20 - 1 steps over its range at
// level 1 and 1023 at level 3.
constexpr BitSizes kBitSizes[3] = {{20, 8, 16, 8}, {16, 8, 10, 6}, {10, 6, 8, 4}};

// A channel as dimension floats per vertex, whatever its stored format.
void ChannelAsFloats(const VertexData& vertices, int32_t channel, uint8_t dimension, dynamic_array<float>& out)
{
    // Emptying the array first makes the resize fill it with zeros throughout, so nothing from the
    // channel converted before remains.
    out.clear();
    out.resize_initialized(static_cast<size_t>(vertices.GetVertexCount()) * dimension, 0.0f);
    CopyChannelAsFloats(vertices, channel, dimension, out.data());
}

dynamic_array<uint32_t> UnpackToInts(const PackedIntVector& vector)
{
    dynamic_array<uint32_t> values(MemLabel::TempAlloc);
    values.resize_initialized(vector.GetNumItems(), 0);
    vector.UnpackInts(values.data());
    return values;
}

// z (and the sign) of a unit vector from its x and y.
void RebuildZ(float& x, float& y, float& z, bool positive)
{
    // For a unit vector z * z is what x and y leave of 1: x = 0.6, y = 0 leaves 0.64, so z = 0.8.
    // Rounding in the packed values can push x and y past length 1; a root of the negative rest
    // would be NaN, so the pair is scaled back to length 1 and z is 0. The divisor is above 1 in
    // that case.
    const float rest = 1.0f - x * x - y * y;
    if (rest >= 0.0f)
        z = std::sqrt(rest);
    else
    {
        const float length = std::sqrt(x * x + y * y);
        x /= length;
        y /= length;
        z = 0.0f;
    }
    if (!positive)
        z = -z;
}
}  // namespace

// Channels the mesh lacks are skipped without clearing their vectors, so the record should be a
// fresh one.
void CompressedMesh::Compress(const Mesh& mesh, int32_t level)
{
    const BitSizes& bits = kBitSizes[(level >= 1 && level <= 3 ? level : 1) - 1];
    const VertexData& vertices = mesh.GetVertexData();
    const uint32_t n = vertices.GetVertexCount();
    dynamic_array<float> floats(MemLabel::TempAlloc);

    if (vertices.HasChannel(kVertexChannelPosition))
    {
        ChannelAsFloats(vertices, kVertexChannelPosition, 3, floats);
        // x, y and z go in as one list of 3 * n numbers; IsConsistent and Decompress get the
        // vertex count back by dividing by 3.
        m_Vertices.PackFloats(floats.data(), floats.size(), bits.positions, false);
    }

    const dynamic_array<uint8_t>& indexBytes = mesh.GetIndexBuffer();
    dynamic_array<uint32_t> ints(MemLabel::TempAlloc);
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(indexBytes.data());
    for (size_t i = 0; i < indexBytes.size() / 2; ++i)
        ints.push_back(indices[i]);
    m_Triangles.PackInts(ints.data(), ints.size());

    m_UVInfo = 0;
    dynamic_array<float> uvs(MemLabel::TempAlloc);
    for (int32_t k = 0; k < 4; ++k)
    {
        const uint8_t dimension = vertices.GetChannel(kVertexChannelTexCoord0 + k).dimension;
        if (dimension == 0)
            continue;
        // Four bits per set: a 2D set 0 gives 1 | 4 = 5, a 3D set 1 gives (2 | 4) << 4 = 0x60,
        // together 0x65. The 4 tells a one-dimensional set, whose low bits are 0, from an absent
        // one.
        m_UVInfo |= ((dimension - 1u) | 4u) << (4 * k);
        floats.clear();
        floats.resize_initialized(static_cast<size_t>(n) * dimension, 0.0f);
        mesh.GetTexCoordsAsFloats(k, floats.data(), dimension);
        // Whole sets follow one another and absent sets take no room. Decompress finds each by
        // adding up the sizes of those before it.
        for (const float value : floats)
            uvs.push_back(value);
    }
    if (!uvs.empty())
        m_UV.PackFloats(uvs.data(), uvs.size(), bits.uvs, true);

    for (const int32_t channel : {kVertexChannelNormal, kVertexChannelTangent})
    {
        if (!vertices.HasChannel(channel))
            continue;
        const bool tangent = channel == kVertexChannelTangent;
        ChannelAsFloats(vertices, channel, tangent ? 4 : 3, floats);
        const uint32_t stride = tangent ? 4 : 3;
        dynamic_array<float> xy(MemLabel::TempAlloc);
        ints.clear();
        for (uint32_t v = 0; v < n; ++v)
        {
            const float* value = floats.data() + static_cast<size_t>(v) * stride;
            xy.push_back(value[0]);
            xy.push_back(value[1]);
            // One bit keeps the side z lies on; its size comes back from x and y. A tangent adds a
            // second bit for w right after it, so tangent signs hold 2 * n items and normal signs
            // n.
            ints.push_back(value[2] > 0.0f ? 1u : 0u);
            if (tangent)
                ints.push_back(value[3] > 0.0f ? 1u : 0u);
        }
        (tangent ? m_Tangents : m_Normals).PackFloats(xy.data(), xy.size(), bits.normals, false);
        (tangent ? m_TangentSigns : m_NormalSigns).PackInts(ints.data(), ints.size());
    }

    if (vertices.HasChannel(kVertexChannelColor))
    {
        floats.clear();
        floats.resize_initialized(static_cast<size_t>(n) * 4, 0.0f);
        mesh.GetColorsAsFloats(floats.data());
        m_FloatColors.PackFloats(floats.data(), floats.size(), bits.colors, false);
    }

    const dynamic_array<BoneInfluence, 16>& skin = mesh.GetSkin();
    if (!skin.empty())
    {
        dynamic_array<uint32_t> weights(MemLabel::TempAlloc), bones(MemLabel::TempAlloc);
        // Each vertex writes one to three weights in 31sts and the reader finds its end without a
        // count: a running sum of 31 closes the vertex, and so does a third weight, after which
        // the fourth is what is missing to 31. Weights of 0.25 four times become 7, 7, 7 and four
        // bones; the fourth reads back as 10/31.
        for (const BoneInfluence& influence : skin)
        {
            // Trailing zero weights are not stored. The search stops at slot 0, so a vertex whose
            // weights are all zero still writes one entry and the reader stays in step.
            int32_t last = 3;
            while (last > 0 && influence.weight[last] == 0.0f)
                --last;
            uint32_t sum = 0;
            for (int32_t j = 0; j <= last && sum <= 30 && j < 3; ++j)
            {
                const float scaled = influence.weight[j] * 31.0f;
                // The comparisons also bring negative and NaN weights to 0 and hold anything from
                // 1 upwards at 31.
                const uint32_t q = scaled > 0.0f ? (scaled < 31.0f ? static_cast<uint32_t>(scaled) : 31u) : 0u;
                weights.push_back(q);
                bones.push_back(static_cast<uint32_t>(influence.boneIndex[j]));
                sum += q;
            }
            if (last <= 2)
            {
                // Cutting off fractions leaves the sum short, so the last weight takes the rest:
                // 0.5 and 0.5 give 15 and 15, stored as 15 and 16. Without this the reader would
                // not see the vertex end and would take the next one's weights.
                if (sum <= 30)
                    weights.back() += 31 - sum;
            }
            else if (sum <= 30)
                bones.push_back(static_cast<uint32_t>(influence.boneIndex[3]));
        }
        m_Weights.PackInts(weights.data(), weights.size());
        m_BoneIndices.PackInts(bones.data(), bones.size());
    }
}

bool CompressedMesh::IsConsistent() const
{
    // A stored count of 2^31 or more turns negative here and is refused. The 64-bit type keeps the
    // products with n below from wrapping.
    const int64_t v = static_cast<int32_t>(m_Vertices.GetNumItems());
    if (v < 0 || v % 3 != 0)
        return false;
    const int64_t n = v / 3;
    if (m_Normals.GetNumItems() != 0 && (m_Normals.GetNumItems() != 2 * n || m_NormalSigns.GetNumItems() != n))
        return false;
    if (m_Tangents.GetNumItems() != 0 && (m_Tangents.GetNumItems() != 2 * n || m_TangentSigns.GetNumItems() != 2 * n))
        return false;
    if (m_FloatColors.GetNumItems() != 0 && m_FloatColors.GetNumItems() != 4 * n)
        return false;
    // Stored counts drive allocations: they stay within what a mesh can hold and what the data
    // bytes carry.
    if (n > Mesh::kMaxVertexCount || m_UV.GetNumItems() > 16 * n || m_Weights.GetNumItems() > 4 * n ||
        m_BoneIndices.GetNumItems() > 4 * n)
        return false;
    // Wider indices would be cut when written as 16 bits. With a bit size of 0 the items take up
    // no data bytes that could limit their number, so that count has its own ceiling.
    if (m_Triangles.GetBitSize() > 16 || (m_Triangles.GetBitSize() == 0 && m_Triangles.GetNumItems() > 3u * Mesh::kMaxVertexCount))
        return false;
    for (const PackedFloatVector* vector : {&m_Vertices, &m_UV, &m_Normals, &m_Tangents, &m_FloatColors})
        if (!vector->IsConsistent())
            return false;
    for (const PackedIntVector* vector : {&m_Weights, &m_NormalSigns, &m_TangentSigns, &m_BoneIndices, &m_Triangles})
        if (!vector->IsConsistent())
            return false;
    return true;
}

bool CompressedMesh::Decompress(Mesh& mesh) const
{
    if (!IsConsistent())
    {
        ErrorStringObject("Corrupt compressed mesh", mesh.GetInstanceID());
        return false;
    }
    // A record shared with render nodes is copied here, so they keep the geometry they hold while
    // this one is overwritten.
    SharedMeshData& data = mesh.GetWritableMeshData();
    const dynamic_array<uint32_t> indices = UnpackToInts(m_Triangles);
    data.m_IndexBuffer.resize_initialized(indices.size() * 2, 0);
    uint16_t* out = reinterpret_cast<uint16_t*>(data.m_IndexBuffer.data());
    for (size_t i = 0; i < indices.size(); ++i)
        out[i] = static_cast<uint16_t>(indices[i]);

    const uint32_t n = m_Vertices.GetNumItems() / 3;
    uint32_t mask = 0;
    ChannelFormat formats[kVertexChannelCount];
    std::memcpy(formats, GetDefaultChannelFormats(), sizeof(formats));
    if (m_Vertices.GetNumItems() != 0)
        mask |= 1u << kVertexChannelPosition;
    if (m_Normals.GetNumItems() != 0)
        mask |= 1u << kVertexChannelNormal;
    // Each group of four bits is one set: 0x65 gives set 0 two dimensions and set 1 three. Without
    // the word the number of values decides: 4 * n stands for two sets, any other number above
    // zero for one, in the default format.
    if (m_UVInfo != 0)
    {
        for (int32_t k = 0; k < 4; ++k)
        {
            const uint32_t info = (m_UVInfo >> (4 * k)) & 0xFu;
            if ((info & 4u) == 0)
                continue;
            mask |= 1u << (kVertexChannelTexCoord0 + k);
            formats[kVertexChannelTexCoord0 + k] = ChannelFormat{kChannelFormatFloat, static_cast<uint8_t>((info & 3u) + 1)};
        }
    }
    else
    {
        if (m_UV.GetNumItems() != 0)
            mask |= 1u << kVertexChannelTexCoord0;
        if (n != 0 && m_UV.GetNumItems() == 4 * n)
            mask |= 1u << kVertexChannelTexCoord1;
    }
    if (m_Tangents.GetNumItems() != 0)
        mask |= 1u << kVertexChannelTangent;
    // Byte colours can hold 0 to 1 only; a packed range that reaches outside keeps the channel as
    // four floats.
    const bool floatColors = m_FloatColors.GetStart() < 0.0f || m_FloatColors.GetStart() + m_FloatColors.GetRange() > 1.0f;
    if (m_FloatColors.GetNumItems() != 0)
    {
        mask |= 1u << kVertexChannelColor;
        if (floatColors)
            formats[kVertexChannelColor] = ChannelFormat{kChannelFormatFloat, 4};
    }
    uint32_t masks[kMaxVertexStreams];
    mesh.GetStreamsLayout(masks);
    // The resize lays out the new vertex memory, so channel pointers are fetched after it.
    mesh.ResizeVertices(n, mask, mask, formats, masks);
    const VertexData& vertices = data.m_VertexData;

    auto channel = [&](int32_t c) { return vertices.GetChannelPointer(c); };
    if (mask & (1u << kVertexChannelPosition))
    {
        const VertexChannelPointer p = channel(kVertexChannelPosition);
        if (p.data != nullptr)
            m_Vertices.UnpackFloats(reinterpret_cast<float*>(p.data), 3, static_cast<int>(p.stride), 0, static_cast<int>(n));
    }
    // Position of the current set in the packed list. With 100 vertices a 2D set 0 fills items 0
    // to 199 and the next present set starts at 200.
    int first = 0;
    for (int32_t k = 0; k < 4; ++k)
    {
        const int32_t c = kVertexChannelTexCoord0 + k;
        if ((mask & (1u << c)) == 0)
            continue;
        const VertexChannelPointer p = channel(c);
        const int dimension = formats[c].dimension;
        if (p.data != nullptr)
            m_UV.UnpackFloats(reinterpret_cast<float*>(p.data), dimension, static_cast<int>(p.stride), first, static_cast<int>(n));
        first += dimension * static_cast<int>(n);
    }
    for (const int32_t c : {kVertexChannelNormal, kVertexChannelTangent})
    {
        const bool tangent = c == kVertexChannelTangent;
        const VertexChannelPointer p = channel(c);
        if ((mask & (1u << c)) == 0 || n < 1 || p.data == nullptr)
            continue;
        dynamic_array<float> xy(MemLabel::TempAlloc);
        // x and y are unpacked side by side, 8 bytes per vertex, and only then merged with the
        // signs into the vertex memory, which has its own stride.
        xy.resize_initialized(2ull * n, 0.0f);
        (tangent ? m_Tangents : m_Normals).UnpackFloats(xy.data(), 2, 8);
        const dynamic_array<uint32_t> signs = UnpackToInts(tangent ? m_TangentSigns : m_NormalSigns);
        for (uint32_t v = 0; v < n; ++v)
        {
            float value[4] = {xy[2 * v], xy[2 * v + 1], 0.0f, 0.0f};
            RebuildZ(value[0], value[1], value[2], signs[tangent ? 2 * v : v] != 0);
            if (tangent)
                value[3] = signs[2 * v + 1] != 0 ? 1.0f : -1.0f;
            std::memcpy(p.data + static_cast<size_t>(v) * p.stride, value, tangent ? 16 : 12);
        }
    }
    if (mask & (1u << kVertexChannelColor))
    {
        const VertexChannelPointer p = channel(kVertexChannelColor);
        dynamic_array<float> colors(MemLabel::TempAlloc);
        colors.resize_initialized(4ull * n, 0.0f);
        m_FloatColors.UnpackFloats(colors.data(), 4, 16);
        for (uint32_t v = 0; p.data != nullptr && v < n; ++v)
        {
            uint8_t* target = p.data + static_cast<size_t>(v) * p.stride;
            if (floatColors)
            {
                std::memcpy(target, &colors[4 * v], 16);
                continue;
            }
            for (int i = 0; i < 4; ++i)
            {
                const float value = colors[4 * v + i];
                // Written as "not above 0" so that NaN becomes 0 as well. Adding 0.5 before the
                // cut rounds to the nearest byte: 0.5 gives 128.
                const float clamped = !(value > 0.0f) ? 0.0f : value > 1.0f ? 1.0f : value;
                target[i] = static_cast<uint8_t>(clamped * 255.0f + 0.5f);
            }
        }
    }
    if (m_Weights.GetNumItems() != 0)
    {
        const dynamic_array<uint32_t> weights = UnpackToInts(m_Weights);
        const dynamic_array<uint32_t> bones = UnpackToInts(m_BoneIndices);
        dynamic_array<BoneInfluence, 16> skin(MemLabel::Geometry);
        skin.resize_initialized(n, BoneInfluence{});   // vertices the walk does not reach stay zero
        // k is the vertex, l its weight slot and sum the 31sts read so far for it; c runs on its
        // own through the bones, since a vertex with four influences has four bones but three
        // stored weights.
        uint32_t k = 0, l = 0, sum = 0;
        size_t c = 0;
        auto bone = [&]() -> int32_t { return c < bones.size() ? static_cast<int32_t>(bones[c++]) : 0; };
        for (size_t i = 0; i < weights.size() && k < n; ++i)
        {
            const uint32_t q = weights[i];
            BoneInfluence& influence = skin[k];
            influence.weight[l] = static_cast<float>(static_cast<double>(q) / 31.0);
            influence.boneIndex[l] = bone();
            sum += q;
            if (sum >= 31)
            {
                for (uint32_t rest = l + 1; rest < 4; ++rest)
                {
                    influence.weight[rest] = 0.0f;
                    influence.boneIndex[rest] = 0;
                }
                ++k, l = 0, sum = 0;
            }
            else if (l == 2)
            {
                // The third weight left the sum below 31, so the fourth weight is the remainder
                // and only its bone is stored: after 7, 7, 7 it is 10/31.
                influence.weight[3] = static_cast<float>(static_cast<double>(31 - sum) / 31.0);
                influence.boneIndex[3] = bone();
                ++k, l = 0, sum = 0;
            }
            else
                ++l;
        }
        mesh.SetSkin(skin.data(), static_cast<uint32_t>(skin.size()));
    }
    return true;
}
