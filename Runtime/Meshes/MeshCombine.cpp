/*
 * Builds a mesh out of others: Mesh::CopyTransformed takes one whole mesh through a matrix, and
 * CombineMeshes gathers one sub-mesh of each of several instances. CombineMeshes works in passes
 * over a filtered list: it drops unusable instances, settles the channels and their widths, writes
 * vertices and skin, then the indices. The vertex pass and the index pass each count up their own
 * running vertex offset, so both must walk the list in the same order. The destination is changed
 * only after the checks that refuse the whole call.
 */
#include "Runtime/Meshes/MeshCombine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Meshes/Mesh.h"

namespace
{
// Serves three tests: a direction shorter than this counts as zero, a squared axis length this
// close to 1 counts as unit, and an axis ratio below 1.00001 counts as uniform scale.
constexpr float kTolerance = 1e-5f;

bool IsIdentityScaleOffset(const Vector4f& v)
{
    // The comparison is exact, so a value that is off by rounding is applied as a real mapping,
    // which changes next to nothing.
    return v.x == 1.0f && v.y == 1.0f && v.z == 0.0f && v.w == 0.0f;
}

// The mesh that provides a channel of an instance: its additional-streams mesh when that has it.
const Mesh& Provider(const CombineInstance& instance, int32_t channel)
{
    // The choice is made per channel, so one instance can take colours from one mesh and positions
    // from the other. The result is indexed by the instance's own vertex numbers, which is why
    // CombineMeshes insists on equal vertex counts.
    if (instance.additionalStreams != nullptr && instance.additionalStreams->HasChannel(channel))
        return *instance.additionalStreams;
    return *instance.mesh;
}

uint32_t ChannelsOf(const CombineInstance& instance)
{
    // A channel counts as present when either mesh has it; Provider then tells which of the two to
    // read.
    return instance.mesh->GetChannelMask() | (instance.additionalStreams ? instance.additionalStreams->GetChannelMask() : 0);
}

std::vector<float> Floats(const Mesh& mesh, int32_t channel, uint8_t dimension)
{
    // Packed layout: component c of vertex v is at v * dimension + c, which is how the loops in
    // CombineMeshes index it.
    std::vector<float> out(static_cast<size_t>(mesh.GetVertexCount()) * dimension, 0.0f);
    CopyChannelAsFloats(mesh.GetVertexData(), channel, dimension, out.data());
    return out;
}

float Length(float x, float y, float z)
{
    return std::sqrt(x * x + y * y + z * z);
}

// How a direction is transformed: unchanged 3x3, the 3x3 over a uniform scale, or (normals: the
// inverse transpose, tangents: the plain 3x3) normalised.
struct DirectionTransform
{
    float m[9];   // row-major 3x3
    bool normalise;
    // No translation is added, so this suits directions only; points go through MultiplyPoint3.
    Vector3f Apply(const Vector3f& v) const
    {
        Vector3f r(m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
                   m[6] * v.x + m[7] * v.y + m[8] * v.z);
        if (normalise)
        {
            const float length = Length(r.x, r.y, r.z);
            // A collapsed vector becomes zero, since dividing by a length near zero would give
            // huge or non-finite components.
            r = length < kTolerance ? Vector3f(0, 0, 0) : Vector3f(r.x / length, r.y / length, r.z / length);
        }
        return r;
    }
};

// The 3x3 replaced by its inverse transpose: the cofactor matrix over the determinant (zero when
// the determinant is).
void InvertTranspose(DirectionTransform& t)
{
    // This points into t.m itself, so the nine cofactors and the determinant are all taken before
    // the loop below overwrites the matrix.
    const float* a = t.m;
    const float cof[9] = {a[4] * a[8] - a[5] * a[7], a[5] * a[6] - a[3] * a[8], a[3] * a[7] - a[4] * a[6],
                          a[2] * a[7] - a[1] * a[8], a[0] * a[8] - a[2] * a[6], a[1] * a[6] - a[0] * a[7],
                          a[1] * a[5] - a[2] * a[4], a[2] * a[3] - a[0] * a[5], a[0] * a[4] - a[1] * a[3]};
    // For a scale of (2, 1, 1) the diagonal cofactors are 1, 2, 2 and the determinant is 2, which
    // leaves 0.5, 1, 1: normals shrink along the axis that was stretched.
    const float det = a[0] * cof[0] + a[1] * cof[1] + a[2] * cof[2];
    for (int i = 0; i < 9; ++i)
        t.m[i] = det != 0.0f ? cof[i] / det : 0.0f;
}

// The matrix's upper-left 3x3, always normalising.
DirectionTransform NormalisingTransform(const Matrix4x4f& matrix, bool normals)
{
    DirectionTransform t{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t.m[r * 3 + c] = matrix.Get(r, c);
    // Unlike in Classify, a plain rotation is not singled out, so directions come out with length
    // one, or zero, whatever length the source stored.
    t.normalise = true;
    if (normals)
        InvertTranspose(t);
    return t;
}

// Sorts the matrix by the lengths of its columns, the images of the three axes. All unit: used as
// it is. All equal: divided by that length. Otherwise Apply normalises, and normals take the
// inverse transpose. For a rotation with uniform scale the inverse transpose points the same way
// as the matrix itself, so normals need no inversion there, and directions keep their source
// length.
DirectionTransform Classify(const Matrix4x4f& matrix, bool normals)
{
    DirectionTransform t{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t.m[r * 3 + c] = matrix.Get(r, c);
    float axes[3];
    bool unit = true;
    for (int c = 0; c < 3; ++c)
    {
        const float squared = t.m[c] * t.m[c] + t.m[3 + c] * t.m[3 + c] + t.m[6 + c] * t.m[6 + c];
        axes[c] = std::sqrt(squared);
        unit &= std::fabs(squared - 1.0f) <= kTolerance;
    }
    if (unit)
        return t;
    const float longest = std::fmax(axes[0], std::fmax(axes[1], axes[2]));
    const float shortest = std::fmin(axes[0], std::fmin(axes[1], axes[2]));
    // The test for a positive length keeps a zero column out of the division. A uniform scale of 2
    // gives axes 2, 2, 2, and each entry is halved.
    if (shortest > 0.0f && longest / shortest < 1.0f + kTolerance)
    {
        for (float& value : t.m)
            value /= axes[0];
        return t;
    }
    // With a scale of (2, 1, 1) tangents and normals part ways: the tangent (1, 1, 0) goes to (2,
    // 1, 0) and the normal (1, -1, 0) to (0.5, -1, 0), still perpendicular, and Apply brings both
    // to length one.
    t.normalise = true;
    if (normals)
        InvertTranspose(t);
    return t;
}

// CombineMeshes looks only at the sign: negative means the matrix mirrors, as a scale of (-1, 1,
// 1) does with its determinant of -1.
float Determinant3x3(const Matrix4x4f& m)
{
    return m.Get(0, 0) * (m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1)) -
           m.Get(0, 1) * (m.Get(1, 0) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 0)) +
           m.Get(0, 2) * (m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0));
}

// Copies the floats with no conversion, so the channel must be stored as floats with at least
// count components. A channel without data is skipped.
void Write(VertexData& data, int32_t channel, uint32_t vertex, const float* values, size_t count)
{
    const VertexChannelPointer p = data.GetChannelPointer(channel, vertex);
    if (p.data != nullptr)
        std::memcpy(p.data, values, count * sizeof(float));
}
// Writes vertex count x dimension packed floats into the channel, converted to its format.
void WriteChannelFloats(VertexData& data, int32_t channel, const float* values, uint8_t dimension)
{
    // The packed array is described as a vertex buffer whose single stream holds this channel
    // alone, so ConvertVertexChannels can do the conversion. A dimension of 3 gives 12 bytes per
    // vertex.
    StreamInfo streams[kMaxVertexStreams] = {};
    streams[0] = StreamInfo{1u << channel, 0, static_cast<uint8_t>(dimension * sizeof(float))};
    ChannelInfo channels[kVertexChannelCount] = {};
    channels[channel] = ChannelInfo{0, 0, kChannelFormatFloat, dimension};
    ConvertVertexChannels(data.GetVertexCount(), 1u << channel, streams, channels, reinterpret_cast<const uint8_t*>(values),
                          data.GetStreams(), data.GetChannels(), data.GetDataPtr());
}
}  // namespace

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    if (&source == this)
        return;
    // Unsharing comes before the reference is taken, so the writes below land in this mesh's own
    // data and not in data it shares.
    UnshareMeshData();
    SharedMeshData& data = *m_MeshData;
    const SharedMeshData& from = *source.m_MeshData;
    // The copy is built whole and then swapped in; the previous vertex data ends up in this local
    // and goes with it.
    VertexData copy(from.m_VertexData, from.m_VertexData.GetChannelMask(), data.m_VertexData.GetOwnerLabel());
    data.m_VertexData.Swap(copy);
    VertexData& out = data.m_VertexData;
    const uint32_t n = out.GetVertexCount();
    struct Geometry
    {
        int32_t channel;
        bool normal;
    };
    for (const Geometry geometry : {Geometry{kVertexChannelPosition, false}, Geometry{kVertexChannelNormal, true},
                                    Geometry{kVertexChannelTangent, false}})
    {
        const uint8_t dimension = out.GetChannel(geometry.channel).dimension;
        if (dimension == 0)
            continue;
        std::vector<float> values(static_cast<size_t>(n) * dimension, 0.0f);
        CopyChannelAsFloats(out, geometry.channel, dimension, values.data());
        const DirectionTransform direction = NormalisingTransform(matrix, geometry.normal);
        for (uint32_t v = 0; v < n; ++v)
        {
            float* value = &values[static_cast<size_t>(v) * dimension];
            Vector3f xyz(value[0], dimension > 1 ? value[1] : 0.0f, dimension > 2 ? value[2] : 0.0f);
            // Points take the matrix's translation, normals and tangents only its 3x3. Components
            // the channel does not store were read as zero.
            xyz = geometry.channel == kVertexChannelPosition ? matrix.MultiplyPoint3(xyz) : direction.Apply(xyz);
            const float moved[3] = {xyz.x, xyz.y, xyz.z};
            // At most three components are written back, so the fourth one of a tangent, its
            // handedness, keeps the source's value.
            std::memcpy(value, moved, std::min<size_t>(dimension, 3) * sizeof(float));
        }
        WriteChannelFloats(out, geometry.channel, values.data(), dimension);
    }
    data.m_IndexBuffer = from.m_IndexBuffer;
    data.m_SubMeshes = from.m_SubMeshes;
    data.m_Skin = from.m_Skin;
    // The colour bytes were copied as they stand, so the flag that tells their order must come
    // from the source as well; the other state bits stay this mesh's own.
    m_State = static_cast<uint8_t>((m_State & ~kColorsInDeviceOrder) | (source.m_State & kColorsInDeviceOrder));
    m_LocalAABB = source.m_LocalAABB;
    SetChannelsDirty(out.GetChannelMask(), true);
    ClearSkinCache();
}

void CombineMeshes(const CombineInstance* instances, size_t count, Mesh& destination, bool mergeSubMeshes,
                   bool useMatrices)
{
    if (!destination.IsReadable())
    {
        ErrorStringObject(Format("Cannot combine into mesh that does not allow access: %s", destination.GetName()).c_str(),
                          destination.GetInstanceID());
        return;
    }
    // Later passes read this list and not the input, so its order fixes the vertex offsets and the
    // numbering of the destination's sub-meshes.
    std::vector<CombineInstance> work;
    for (size_t i = 0; i < count; ++i)
    {
        const CombineInstance& instance = instances[i];
        if (instance.mesh == nullptr)
        {
            WarningStringObject(Format("Combine mesh instance %zu is null.", i).c_str(), destination.GetInstanceID());
            continue;
        }
        Mesh& mesh = *instance.mesh;
        // Ends the call instead of dropping the instance: Clear below would empty the destination
        // before it could be read as a source.
        if (&mesh == &destination || instance.additionalStreams == &destination)
        {
            ErrorStringObject(Format("Cannot combine into a mesh that is also in the CombineInstances input: %s",
                                     destination.GetName())
                                  .c_str(),
                              destination.GetInstanceID());
            return;
        }
        if (instance.subMeshIndex < 0 || instance.subMeshIndex >= mesh.GetSubMeshCount())
        {
            WarningStringObject(Format("Submesh index %d is invalid for mesh %s.", instance.subMeshIndex, mesh.GetName()).c_str(),
                                mesh.GetInstanceID());
            continue;
        }
        if (!mesh.IsReadable())
        {
            WarningStringObject(Format("Cannot combine mesh that does not allow access: %s", mesh.GetName()).c_str(),
                                mesh.GetInstanceID());
            continue;
        }
        // Dropped without a warning. When sub-meshes are not merged, a dropped instance gets none,
        // so the later ones move down: with instance 1 of 0 to 2 dropped, instance 2 becomes
        // sub-mesh 1.
        if (mesh.GetVertexCount() == 0)
            continue;
        if (mesh.GetVertexData().GetDataPtr() == nullptr ||
            (instance.additionalStreams != nullptr && instance.additionalStreams->GetVertexCount() != mesh.GetVertexCount()))
        {
            WarningStringObject(Format("Cannot combine mesh: %s", mesh.GetName()).c_str(), mesh.GetInstanceID());
            continue;
        }
        work.push_back(instance);
    }

    // The vertex set: channels, formats and the total count.
    uint64_t total = 0;
    uint32_t mask = 1u << kVertexChannelPosition;
    uint8_t uvDimension[4] = {};
    bool bones = false;
    for (const CombineInstance& instance : work)
    {
        total += instance.mesh->GetVertexCount();
        uint32_t channels = ChannelsOf(instance);
        uint8_t dims[4];
        for (int32_t k = 0; k < 4; ++k)
            dims[k] = Provider(instance, kVertexChannelTexCoord0 + k).GetVertexData().GetChannel(kVertexChannelTexCoord0 + k).dimension;
        const uint32_t uv0 = 1u << kVertexChannelTexCoord0, uv1 = 1u << kVertexChannelTexCoord1, uv2 = 1u << kVertexChannelTexCoord2;
        // A source without uv2 is given one as soon as its lightmap mapping does something. The
        // local width is set too, so that the new channel is as wide as the uv it is filled from.
        if ((channels & uv0) && !(channels & uv1) && !IsIdentityScaleOffset(instance.lightmapScaleOffset))
        {
            channels |= uv1;
            dims[1] = dims[0];
        }
        if ((channels & uv0) && !(channels & uv2) && !IsIdentityScaleOffset(instance.realtimeLightmapScaleOffset))
        {
            channels |= uv2;
            dims[2] = dims[0];
        }
        mask |= channels;
        for (int32_t k = 0; k < 4; ++k)
            uvDimension[k] = dims[k] > uvDimension[k] ? dims[k] : uvDimension[k];
        bones |= !instance.mesh->GetSkin().empty() && !instance.mesh->GetBindPoses().empty();
    }
    // The sum is kept in 64 bits and cannot wrap, and the test sits before Clear, while the
    // destination is still untouched.
    if (total > Mesh::kMaxVertexCount)
    {
        ErrorStringObject(Format("Cannot combine meshes into %s: %llu vertices are more than the 65535 that 16-bit "
                                 "indices reach",
                                 destination.GetName(), static_cast<unsigned long long>(total))
                              .c_str(),
                          destination.GetInstanceID());
        return;
    }
    ChannelFormat formats[kVertexChannelCount];
    std::memcpy(formats, GetDefaultChannelFormats(), sizeof(formats));
    for (int32_t k = 0; k < 4; ++k)
    {
        const int32_t channel = kVertexChannelTexCoord0 + k;
        // An instance that lacks this channel is filled from a lower one, so each is made at least
        // as wide as the one below it: with 4 components in uv and 2 in uv2, uv2 becomes 4. Going
        // upwards carries the widening on.
        if (k > 0 && (mask & (1u << channel)) && uvDimension[k] < uvDimension[k - 1])
            uvDimension[k] = uvDimension[k - 1];
        if (uvDimension[k] == 0)
            uvDimension[k] = 2;
        formats[channel].dimension = uvDimension[k];
    }
    const uint32_t n = static_cast<uint32_t>(total);

    destination.Clear(true);
    // The mask is passed as both the kept and the forced channels, so each is laid out anew in the
    // formats above, whatever layout Clear(true) left behind.
    destination.ResizeVertices(n, mask, mask, formats, bones ? kSplitStreamMasks : kSingleStreamMasks);
    VertexData& out = destination.GetWritableMeshData().m_VertexData;

    std::vector<BoneInfluence> skin;
    std::vector<Matrix4x4f> poses;
    uint32_t first = 0;
    for (const CombineInstance& instance : work)
    {
        const Mesh& mesh = *instance.mesh;
        const uint32_t vertices = mesh.GetVertexCount();
        const std::vector<float> positions = Floats(Provider(instance, kVertexChannelPosition), kVertexChannelPosition, 3);
        for (uint32_t v = 0; v < vertices; ++v)
        {
            Vector3f p(positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]);
            if (useMatrices)
                p = instance.transform.MultiplyPoint3(p);
            Write(out, kVertexChannelPosition, first + v, &p.x, 3);
        }
        if (mask & (1u << kVertexChannelNormal))
        {
            const bool has = (ChannelsOf(instance) & (1u << kVertexChannelNormal)) != 0;
            const std::vector<float> normals = has ? Floats(Provider(instance, kVertexChannelNormal), kVertexChannelNormal, 3) : std::vector<float>();
            const DirectionTransform t = Classify(instance.transform, true);
            for (uint32_t v = 0; v < vertices; ++v)
            {
                // A source without normals gets (0, 1, 0), and that default is not transformed.
                Vector3f normal = has ? Vector3f(normals[3 * v], normals[3 * v + 1], normals[3 * v + 2]) : Vector3f(0, 1, 0);
                if (useMatrices && has)
                    normal = t.Apply(normal);
                Write(out, kVertexChannelNormal, first + v, &normal.x, 3);
            }
        }
        if (mask & (1u << kVertexChannelTangent))
        {
            const bool has = (ChannelsOf(instance) & (1u << kVertexChannelTangent)) != 0;
            const std::vector<float> tangents = has ? Floats(Provider(instance, kVertexChannelTangent), kVertexChannelTangent, 4) : std::vector<float>();
            const DirectionTransform t = Classify(instance.transform, false);
            for (uint32_t v = 0; v < vertices; ++v)
            {
                float tangent[4] = {1, 0, 0, 1};
                if (has)
                    std::memcpy(tangent, &tangents[4 * v], 16);
                if (useMatrices && has)
                {
                    const Vector3f d = t.Apply(Vector3f(tangent[0], tangent[1], tangent[2]));
                    tangent[0] = d.x, tangent[1] = d.y, tangent[2] = d.z;
                }
                Write(out, kVertexChannelTangent, first + v, tangent, 4);
            }
        }
        for (int32_t k = 0; k < 4; ++k)
        {
            const int32_t channel = kVertexChannelTexCoord0 + k;
            if ((mask & (1u << channel)) == 0)
                continue;
            // The same channel, or the nearest lower one the source has.
            int32_t source = channel;
            // Stops one below the first uv channel when the source has none, and the values then
            // stay zero. The range test comes first, so the shift never sees a channel below that.
            // For a source with uv and uv2 only, uv4 comes from uv2.
            while (source >= kVertexChannelTexCoord0 && !(ChannelsOf(instance) & (1u << source)))
                --source;
            const uint8_t dimension = uvDimension[k];
            std::vector<float> values(static_cast<size_t>(vertices) * dimension, 0.0f);
            if (source >= kVertexChannelTexCoord0)
            {
                const Mesh& provider = Provider(instance, source);
                const uint8_t sourceDimension = provider.GetVertexData().GetChannel(source).dimension;
                const std::vector<float> read = Floats(provider, source, sourceDimension);
                const uint8_t copied = sourceDimension < dimension ? sourceDimension : dimension;
                for (uint32_t v = 0; v < vertices; ++v)
                    std::memcpy(&values[static_cast<size_t>(v) * dimension], &read[static_cast<size_t>(v) * sourceDimension],
                                copied * sizeof(float));
            }
            const Vector4f* scaleOffset = k == 1 ? &instance.lightmapScaleOffset : k == 2 ? &instance.realtimeLightmapScaleOffset : nullptr;
            for (uint32_t v = 0; v < vertices; ++v)
            {
                float* uv = &values[static_cast<size_t>(v) * dimension];
                // Applies to a source's own uv2 and uv3 as well as to filled ones. With (0.5, 0.5,
                // 0.25, 0) the point (0.5, 1) becomes 0.25 + 0.5 * 0.5 = 0.5 and 0 + 0.5 * 1 =
                // 0.5.
                if (scaleOffset != nullptr && dimension >= 2 && !IsIdentityScaleOffset(*scaleOffset))
                {
                    uv[0] = scaleOffset->z + scaleOffset->x * uv[0];
                    uv[1] = scaleOffset->w + scaleOffset->y * uv[1];
                }
                Write(out, channel, first + v, uv, dimension);
            }
        }
        if (mask & (1u << kVertexChannelColor))
        {
            const bool has = (ChannelsOf(instance) & (1u << kVertexChannelColor)) != 0;
            const std::vector<float> colors = has ? Floats(Provider(instance, kVertexChannelColor), kVertexChannelColor, 4) : std::vector<float>();
            for (uint32_t v = 0; v < vertices; ++v)
            {
                const VertexChannelPointer p = out.GetChannelPointer(kVertexChannelColor, first + v);
                for (int i = 0; i < 4 && p.data != nullptr; ++i)
                {
                    const float value = has ? colors[4 * v + i] : 1.0f;
                    // The negated test sends NaN to zero too, so no such value reaches the cast to
                    // a byte. Adding 0.5 below rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
                    const float clamped = !(value > 0.0f) ? 0.0f : value > 1.0f ? 1.0f : value;
                    p.data[i] = static_cast<uint8_t>(clamped * 255.0f + 0.5f);
                }
            }
        }
        if (bones)
        {
            // Bone indices are moved past the poses gathered so far: bone 3 of a mesh that follows
            // 20 poses becomes 23.
            const int32_t offset = static_cast<int32_t>(poses.size());
            for (uint32_t v = 0; v < vertices; ++v)
            {
                // An instance without a skin still adds one zeroed influence per vertex, which
                // keeps the skin aligned with the vertices.
                BoneInfluence influence{};
                if (!mesh.GetSkin().empty())
                {
                    influence = mesh.GetSkin()[v];
                    for (int32_t& bone : influence.boneIndex)
                        bone += offset;
                }
                skin.push_back(influence);
            }
            for (const Matrix4x4f& pose : mesh.GetBindPoses())
                poses.push_back(pose);
        }
        first += vertices;
    }
    if (bones)
    {
        destination.SetBindPoses(poses.data(), static_cast<uint32_t>(poses.size()));
        destination.SetSkin(skin.data(), static_cast<uint32_t>(skin.size()));
    }

    // Indices: each instance's triangles moved by its vertex offset, reversed when mirrored.
    std::vector<std::vector<uint32_t>> perInstance;
    first = 0;
    dynamic_array<uint32_t> triangles(MemLabel::TempAlloc);
    for (const CombineInstance& instance : work)
    {
        // Strips and quads arrive as triangle lists. A sub-mesh of lines or points logs an error
        // and yields no indices, though its vertices are already in the destination.
        instance.mesh->GetTriangles(triangles, instance.subMeshIndex);
        std::vector<uint32_t> moved(triangles.begin(), triangles.end());
        for (uint32_t& index : moved)
            index += first;
        // Reversing the whole list flips the winding of each triangle along with their order: 0 1
        // 2 3 4 5 becomes 5 4 3 2 1 0. Without it a mirrored instance would turn its back faces
        // outwards.
        if (Determinant3x3(instance.transform) < 0.0f)
            std::vector<uint32_t>(moved.rbegin(), moved.rend()).swap(moved);
        perInstance.push_back(std::move(moved));
        first += instance.mesh->GetVertexCount();
    }
    if (mergeSubMeshes)
    {
        std::vector<uint32_t> all;
        for (const std::vector<uint32_t>& instanceIndices : perInstance)
            all.insert(all.end(), instanceIndices.begin(), instanceIndices.end());
        destination.SetSubMeshCount(1, false);
        destination.SetIndices(all.data(), static_cast<uint32_t>(all.size()), 0, kPrimitiveTriangles);
    }
    else
    {
        // With no instance left the count is zero and the destination ends up without sub-meshes,
        // whereas the merged branch leaves one empty sub-mesh.
        destination.SetSubMeshCount(static_cast<int32_t>(perInstance.size()), false);
        for (size_t i = 0; i < perInstance.size(); ++i)
            destination.SetIndices(perInstance[i].data(), static_cast<uint32_t>(perInstance[i].size()), static_cast<int32_t>(i),
                                   kPrimitiveTriangles);
    }
    destination.RecalculateBounds();
}
