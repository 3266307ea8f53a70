/*
 * Deforms mesh vertices on the CPU, adding blend shape deltas first and then applying the weighted
 * bone matrices. CreateSkinDeformInfo allocates one block per deform, FillSkinDeformInfo checks
 * the mesh and points the block at its data, DeformSkinnedMesh does the work, directly or as a
 * job, and ReleaseSkinDeformInfo frees the block with its last reference. The code between
 * creation and deform must also write the skin matrices, which are only allocated here. The rest
 * translates blend shape names and property paths, and builds the per-bone boxes and reduced bone
 * weights that the mesh caches.
 */
#include "Runtime/Meshes/MeshSkinning.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
// Weights at or below this count as zero. CountActiveBlendShapes and ForEachAppliedFrame share it,
// so a channel trimmed from the end of the weights is one that would have been skipped anyway.
constexpr float kBlendShapeEpsilon = 1e-4f;

// The field is a bare byte address inside a vertex, so it is read and written through memcpy
// rather than a float pointer. Just three floats change, which leaves the fourth component of a
// tangent as it was.
void AddScaled(uint8_t* field, const Vector3f& delta, float weight)
{
    float value[3];
    std::memcpy(value, field, 12);
    value[0] += weight * delta.x;
    value[1] += weight * delta.y;
    value[2] += weight * delta.z;
    std::memcpy(field, value, 12);
}

// The frames a channel weight applies and at which weights (at most two); false when the
// channel's frames lie outside the data.
struct FramePick
{
    int32_t frame[2];
    float weight[2];
    int32_t count;
};

// With full weights 50 and 100, a channel weight of 25 gives the first frame at 0.5, 75 gives both
// frames at 0.5, and 120 gives the last frame at 1. A channel with one frame always takes the
// first branch, so its weight can exceed 1 here; ForEachAppliedFrame caps it.
bool PickFrames(const BlendShapeData& shapes, const MeshBlendShapeChannel& channel, float w, FramePick& pick)
{
    pick.count = 0;
    // Widened to 64 bits so that first + n cannot overflow before it is compared with the array
    // sizes.
    const int64_t first = channel.frameIndex, n = channel.frameCount;
    if (first < 0 || n < 1 || first + n > static_cast<int64_t>(shapes.shapes.size()) ||
        first + n > static_cast<int64_t>(shapes.fullWeights.size()))
        return false;
    const float* fw = shapes.fullWeights.data() + first;
    if (w < fw[0] || n == 1)
    {
        pick.frame[0] = static_cast<int32_t>(first);
        pick.weight[0] = w / fw[0];
        pick.count = 1;
        return true;
    }
    int64_t j = 0;
    // Stops at the segment whose upper frame is the first to reach w. A w equal to the last full
    // weight therefore ends in the blend below with t = 1, not in the branch for the last frame.
    while (j < n - 1 && fw[j + 1] < w)
        ++j;
    if (j == n - 1)
    {
        // At or past the last frame's full weight: there is no frame after it to blend towards.
        pick.frame[0] = static_cast<int32_t>(first + j);
        pick.weight[0] = 1.0f;
        pick.count = 1;
        return true;
    }
    const float span = fw[j + 1] - fw[j];
    // The span is zero when the first two frames have the same full weight and w equals it, for
    // example 50, 50 and 50. The later frame is then taken whole instead of dividing by zero.
    const float t = span > 0.0f ? (w - fw[j]) / span : 1.0f;
    pick.frame[0] = static_cast<int32_t>(first + j);
    pick.weight[0] = 1.0f - t;
    pick.frame[1] = static_cast<int32_t>(first + j + 1);
    pick.weight[1] = t;
    pick.count = 2;
    return true;
}

// The frame's range of blend-shape vertices, or false when it lies outside them.
bool FrameVertices(const BlendShapeData& shapes, int32_t frame, const BlendShapeVertex*& begin, const BlendShapeVertex*& end)
{
    const MeshBlendShape& shape = shapes.shapes[frame];
    // Added in 64 bits, so a large firstVertex cannot wrap round and pass the test.
    if (static_cast<uint64_t>(shape.firstVertex) + shape.vertexCount > shapes.vertices.size())
        return false;
    begin = shapes.vertices.data() + shape.firstVertex;
    end = begin + shape.vertexCount;
    return true;
}

// Calls apply(shape, begin, end, x) for each frame that contributes, with x above the epsilon and
// at most 1. Channels without a weight count as zero, and a channel or frame whose ranges lie
// outside the data is skipped without stopping the others. Both blend shape functions go through
// here, so they choose frames and weights alike.
template <class ApplyFrame>
void ForEachAppliedFrame(const BlendShapeInput& input, ApplyFrame&& apply)
{
    const BlendShapeData& shapes = *input.shapes;
    const uint32_t channels = std::min<uint32_t>(input.weightCount, static_cast<uint32_t>(shapes.channels.size()));
    for (uint32_t c = 0; c < channels; ++c)
    {
        const float w = input.weights[c];
        // Written as a negated comparison so that a NaN weight is skipped as well.
        if (!(w > kBlendShapeEpsilon))
            continue;
        FramePick pick;
        if (!PickFrames(shapes, shapes.channels[c], w, pick))
            continue;
        for (int32_t k = 0; k < pick.count; ++k)
        {
            float x = pick.weight[k];
            if (!(x > kBlendShapeEpsilon))
                continue;
            // Needed for channels with a single frame: a weight of 120 against a full weight of
            // 100 arrives as 1.2 and is applied as 1.
            x = std::min(x, 1.0f);
            const BlendShapeVertex *begin, *end;
            if (FrameVertices(shapes, pick.frame[k], begin, end))
                apply(shapes.shapes[pick.frame[k]], begin, end, x);
        }
    }
}

// The blend of a vertex's bone matrices, in the vector kernels' order of operations.
struct Blend
{
    float m[16];
};

// The one-bone record has no weight: the bone's matrix is taken whole.
inline void BlendMatrix(const Matrix4x4f* bones, const BoneInfluence1& s, Blend& out)
{
    std::memcpy(out.m, bones[s.index].m_Data, 64);
}

// Sums the matrices element by element, so weights 0.75 and 0.25 give 0.75 * A + 0.25 * B. The
// weights are used as they come, without normalising. Bones at weight zero are still read, so each
// index must lie within the matrices.
template <int N, class Influence>
inline void BlendMatrixN(const Matrix4x4f* bones, const Influence& s, Blend& out)
{
    const float* first = bones[s.index[0]].m_Data;
    for (int e = 0; e < 16; ++e)
        out.m[e] = first[e] * s.weight[0];
    for (int k = 1; k < N; ++k)
    {
        const float* b = bones[s.index[k]].m_Data;
        const float w = s.weight[k];
        for (int e = 0; e < 16; ++e)
            out.m[e] = out.m[e] + b[e] * w;
    }
}
inline void BlendMatrix(const Matrix4x4f* bones, const BoneInfluence2& s, Blend& out) { BlendMatrixN<2>(bones, s, out); }
inline void BlendMatrix(const Matrix4x4f* bones, const BoneInfluence4& s, Blend& out) { BlendMatrixN<4>(bones, s, out); }

// Every vertex goes through two local buffers of 48 bytes: the source vertex, and the skinned one
// (the source's bytes with the skinned fields written over them), of which stride bytes are stored.
template <class Influence>
void SkinPortable(const SkinDeformInfo& info, const uint8_t* src, uint8_t* dst)
{
    const Influence* skin = static_cast<const Influence*>(info.boneWeights);
    const size_t stride = info.sourceStride;
    // Byte offsets become float indices into the local buffers: 12 becomes 3 and 24 becomes 6.
    // This is why SkinVerticesPortable refuses offsets that are not multiples of four.
    const size_t normal = info.normalOffset / 4, tangent = info.tangentOffset / 4;
    for (int32_t v = 0; v < info.vertexCount; ++v)
    {
        // The zero fill matters for strides below the buffer size: the whole of in is copied to
        // out next, including the part the source vertex did not fill.
        float in[kMaxSkinnedVertexStride / 4] = {}, out[kMaxSkinnedVertexStride / 4];
        std::memcpy(in, src, stride);
        std::memcpy(out, in, sizeof(out));
        Blend m;
        BlendMatrix(info.skinMatrices, skin[v], m);
        TransformPointScalar(m.m, in, out);
        if (info.skinNormals)
            TransformDirectionScalar(m.m, in + normal, out + normal);
        // Tangents are turned only together with normals. In a stream with tangents but no normals
        // they keep their source bytes.
        if (info.skinNormals && info.skinTangents)
            TransformDirectionScalar(m.m, in + tangent, out + tangent);
        std::memcpy(dst, out, stride);
        src += stride;
        dst += info.destinationStride;
    }
}

// The kernel receives the end of the source but no strides, so it depends on the layout alone to
// step through both buffers. SkinVerticesVectorized must have checked the packing first.
template <class Influence, class Kernel>
void SkinWithKernel(Kernel kernel, SkinLayout layout, const SkinDeformInfo& info, const uint8_t* src, uint8_t* dst)
{
    kernel(layout, info.skinMatrices, src, src + static_cast<size_t>(info.vertexCount) * info.sourceStride,
           static_cast<const Influence*>(info.boneWeights), dst);
}

// Only logs. Callers write it before a comma and false, so that a single return statement both
// reports the fault and fails.
void ReportMeshError(const Mesh& mesh, const char* fault)
{
    ErrorStringObject(Format("Mesh '%s': %s; it is drawn without skinning", mesh.GetName(), fault).c_str(),
                      mesh.GetInstanceID());
}
}  // namespace

// Copies every vertex first and then adds deltas in place, so several shapes moving the same
// vertex accumulate, and vertices no shape touches are still written. The destination needs stride
// * vertexCount bytes and must not overlap the source. Positions are taken to be at offset 0.
void ApplyBlendShapes(const BlendShapeInput& input, uint8_t* destination)
{
    const size_t stride = input.stride;
    std::memcpy(destination, input.source, stride * input.vertexCount);
    if (input.shapes == nullptr)
        return;
    const bool normals = input.hasNormals && input.normalOffset + 12 <= stride;
    // Tangent deltas need normals as well, in the stream here and in the shape below. Twelve bytes
    // are enough for the test because the deltas have three components.
    const bool tangents = normals && input.hasTangents && input.tangentOffset + 12 <= stride;
    ForEachAppliedFrame(input, [&](const MeshBlendShape& shape, const BlendShapeVertex* begin,
                                   const BlendShapeVertex* end, float x) {
        for (const BlendShapeVertex* d = begin; d != end; ++d)
        {
            // A delta for a vertex past the end would write outside the destination.
            if (d->index >= input.vertexCount)
                continue;
            uint8_t* vertex = destination + stride * d->index;
            AddScaled(vertex, d->vertex, x);
            if (normals && shape.hasNormals)
                AddScaled(vertex + input.normalOffset, d->normal, x);
            if (tangents && shape.hasNormals && shape.hasTangents)
                AddScaled(vertex + input.tangentOffset, d->tangent, x);
        }
    });
}

// Adds the same deltas as ApplyBlendShapes to four chosen vertices, without blending the whole
// mesh. The arrays hold all x, then all y, then all z, so slot 2 uses elements 2, 6 and 10. The
// caller fills them with the base values beforehand; normals may be null.
void ApplyBlendShapesToFourVertices(const BlendShapeInput& input, const uint32_t vertices[4], float positions[12],
                                    float normals[12])
{
    if (input.shapes == nullptr)
        return;
    ForEachAppliedFrame(input, [&](const MeshBlendShape& shape, const BlendShapeVertex* begin,
                                   const BlendShapeVertex* end, float x) {
        for (int slot = 0; slot < 4; ++slot)
        {
            // The binary search requires each frame's deltas to be sorted by vertex index. It
            // takes one delta per vertex and frame.
            const BlendShapeVertex* found = std::lower_bound(
                begin, end, vertices[slot], [](const BlendShapeVertex& d, uint32_t index) { return d.index < index; });
            if (found == end || found->index != vertices[slot])
                continue;
            positions[slot] += x * found->vertex.x;
            positions[4 + slot] += x * found->vertex.y;
            positions[8 + slot] += x * found->vertex.z;
            if (normals != nullptr && shape.hasNormals)
            {
                normals[slot] += x * found->normal.x;
                normals[4 + slot] += x * found->normal.y;
                normals[8 + slot] += x * found->normal.z;
            }
        }
    });
}

namespace
{
constexpr char kBlendShapePrefix[] = "blendShape.";
constexpr char kBlendShapePathPrefix[] = "m_BlendShapeWeights.Array.data[";
}  // namespace

// For "blendShape.Smile" the hash covers "Smile" alone. An empty name after the prefix is
// accepted, and nameHash is left untouched when the function returns false.
bool ParseBlendShapeAttribute(const char* attribute, uint32_t& nameHash)
{
    const size_t prefix = sizeof(kBlendShapePrefix) - 1;
    if (attribute == nullptr || std::strncmp(attribute, kBlendShapePrefix, prefix) != 0)
        return false;
    const char* name = attribute + prefix;
    nameHash = CRC32::Compute(name, std::strlen(name));
    return true;
}

// Channels are matched by hash alone: if two share one, the first is returned. The result is -1
// when there is none.
int32_t FindBlendShapeChannel(const BlendShapeData& shapes, uint32_t nameHash)
{
    for (size_t c = 0; c < shapes.channels.size(); ++c)
        if (shapes.channels[c].nameHash == nameHash)
            return static_cast<int32_t>(c);
    return -1;
}

// Turns "m_BlendShapeWeights.Array.data[2]" into "blendShape." followed by the name of channel 2.
// A malformed path or an index past the channels gives an empty string, while a negative index
// gives the bare prefix. Text after the closing bracket is ignored.
core::string GetBlendShapeAttributeForPath(const BlendShapeData& shapes, const char* path)
{
    const size_t prefix = sizeof(kBlendShapePathPrefix) - 1;
    if (path == nullptr || std::strncmp(path, kBlendShapePathPrefix, prefix) != 0)
        return core::string();
    // The index as written, digits with an optional sign, bounded so it cannot overflow.
    const char* p = path + prefix;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    int64_t index = 0;
    int digits = 0;
    // Ten digits reach at most 9999999999, which fits in 64 bits. An eleventh digit is left
    // unread, so the test for the closing bracket fails.
    while (*p >= '0' && *p <= '9' && digits < 10)
    {
        index = index * 10 + (*p++ - '0');
        ++digits;
    }
    if (digits == 0 || *p != ']')
        return core::string();
    if (negative)
        return core::string(kBlendShapePrefix);
    if (index >= static_cast<int64_t>(shapes.channels.size()))
        return core::string();
    return core::string(kBlendShapePrefix) + shapes.channels[static_cast<size_t>(index)].name;
}

// The reverse of the path parsing above: 3 gives "m_BlendShapeWeights.Array.data[3]". The index is
// not checked against any mesh.
core::string GetBlendShapePathForIndex(int32_t index)
{
    return Format("%s%d]", kBlendShapePathPrefix, index);
}

// Puts the struct, its matrices and its weights in one allocation, so a single free releases all
// three. The caller owns the first reference. Matrices and weights are uninitialised, and
// activeBlendShapeCount starts as the room for weights, which FillSkinDeformInfo relies on.
SkinDeformInfo* CreateSkinDeformInfo(int32_t boneCount, int32_t blendShapeCount)
{
    VEXRA_ASSERT(boneCount >= 0 && blendShapeCount >= 0);
    // Rounds up to a multiple of 64 so that the matrices start on a 64-byte boundary like the
    // block itself; a struct of 200 bytes would take 256.
    const size_t header = (sizeof(SkinDeformInfo) + 63) & ~size_t(63);
    const size_t matrices = sizeof(Matrix4x4f) * static_cast<size_t>(std::max(boneCount, 1));
    const size_t size = header + matrices + sizeof(float) * static_cast<size_t>(blendShapeCount);
    uint8_t* block = static_cast<uint8_t*>(VEXRA_MALLOC_ALIGNED(MemLabel::TempJobAlloc, size, 64));
    std::memset(block, 0, header);
    SkinDeformInfo* info = new (block) SkinDeformInfo{};
    info->skinMatrices = reinterpret_cast<Matrix4x4f*>(block + header);
    info->blendShapeWeights = reinterpret_cast<float*>(block + header + matrices);
    info->boneCount = boneCount;
    info->activeBlendShapeCount = blendShapeCount;
    info->referenceCount = 1;
    return info;
}

// Relaxed order is enough, because the caller must already hold a reference that keeps the block
// alive.
void RetainSkinDeformInfo(SkinDeformInfo* info)
{
    __atomic_add_fetch(&info->referenceCount, 1, __ATOMIC_RELAXED);
}

// Whoever drops the last reference frees the block, so no one may touch info after giving up its
// own. Null is accepted.
void ReleaseSkinDeformInfo(SkinDeformInfo* info)
{
    // The acquire and release ordering makes the other holders' writes visible to the thread that
    // goes on to free the block.
    if (info == nullptr || __atomic_sub_fetch(&info->referenceCount, 1, __ATOMIC_ACQ_REL) != 0)
        return;
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
    // Waits before anything is released, since work behind the fence may still be using the block
    // or the mesh data.
    if (!info->fence.IsEmpty())
        WaitForJobFence(info->fence);
    if (info->meshData != nullptr)
        info->meshData->Release();
    // The struct was built with placement new, so its destructor is called by hand before the raw
    // block is freed.
    info->~SkinDeformInfo();
    VEXRA_FREE(MemLabel::TempJobAlloc, info);
}

// Returns the length of weights worth copying, not the number of active ones: 0, 40, 0, 10, 0
// gives 4. Zeros in the middle stay, because a weight's position is its channel.
int32_t CountActiveBlendShapes(const float* weights, int32_t weightCount, int32_t channelCount)
{
    for (int32_t i = std::min(weightCount, channelCount) - 1; i >= 0; --i)
        if (weights[i] > kBlendShapeEpsilon)
            return i + 1;
    return 0;
}

// Expects an info from CreateSkinDeformInfo, whose boneCount and blend shape room it reads. On
// false the fault has been logged and info may be partly filled, but it still has to be released.
// The skinning loops do not check bone indices or influence counts, so that is done here.
bool FillSkinDeformInfo(Mesh& mesh, SkinDeformInfo& info, int32_t bonesPerVertex, uint8_t* destination,
                        const float* weights, int32_t weightCount)
{
    const VertexData& vertices = mesh.GetVertexData();
    const StreamInfo& stream = vertices.GetStream(0);
    const uint32_t vertexCount = vertices.GetVertexCount();
    if (vertexCount == 0 || vertices.GetDataPtr() == nullptr || (stream.channelMask & 1u) == 0)
        return ReportMeshError(mesh, "it has no positions in its first vertex stream"), false;
    if (stream.stride > kMaxSkinnedVertexStride)
        return ReportMeshError(mesh, Format("its skinned vertex stream holds %u bytes a vertex, more than the %u "
                                            "skinning takes",
                                            stream.stride, kMaxSkinnedVertexStride)
                                         .c_str()),
               false;
    // Float positions first, then float normals and float tangents when the stream holds them.
    const ChannelInfo& position = vertices.GetChannel(kVertexChannelPosition);
    const ChannelInfo& normal = vertices.GetChannel(kVertexChannelNormal);
    const ChannelInfo& tangent = vertices.GetChannel(kVertexChannelTangent);
    const bool hasNormals = (stream.channelMask & (1u << kVertexChannelNormal)) != 0;
    const bool hasTangents = (stream.channelMask & (1u << kVertexChannelTangent)) != 0;
    // A field must be float, have the exact dimension, start on a multiple of four and end within
    // the stride. Tangents have four floats, so one at offset 24 needs a stride of at least 40.
    const auto fits = [&](const ChannelInfo& c, uint32_t dimension) {
        return c.format == kChannelFormatFloat && c.dimension == dimension && c.offset % 4 == 0 &&
               c.offset + 4u * dimension <= stream.stride;
    };
    if (!fits(position, 3) || position.offset != 0 || (hasNormals && !fits(normal, 3)) ||
        (hasTangents && !fits(tangent, 4)))
        return ReportMeshError(mesh, "its skinned vertex stream does not hold float positions, normals and tangents"),
               false;

    info.vertexCount = static_cast<int32_t>(vertexCount);
    info.source = vertices.GetDataPtr() + stream.offset;
    info.destination = destination;
    info.sourceStride = info.destinationStride = stream.stride;
    info.skinNormals = hasNormals;
    info.skinTangents = hasTangents;
    info.normalOffset = hasNormals ? normal.offset : 0;
    info.tangentOffset = hasTangents ? tangent.offset : 0;
    info.bonesPerVertex = bonesPerVertex;
    info.boneWeights = nullptr;
    if (info.boneCount > 0)
    {
        const size_t skin = mesh.GetSkin().size();
        // The skinning loops step through vertices and influences together, so there must be
        // exactly one record per vertex.
        if (skin != vertexCount)
            return ReportMeshError(mesh, Format("its skin holds %zu influences for %u vertices", skin, vertexCount).c_str()),
                   false;
        if (!mesh.VerifyBoneIndices(info.boneCount))
            return ReportMeshError(
                       mesh, Format("its bone influences name bones past its %d bones", info.boneCount).c_str()),
                   false;
        // May build the mesh's one- or two-bone copy, which therefore exists before the deform
        // starts. For a count other than 1, 2 or 4 the result is null, and DeformSkinnedMesh then
        // treats the mesh as having no bones.
        info.boneWeights = mesh.GetBoneWeights(bonesPerVertex);
    }
    const BlendShapeData& shapes = mesh.GetBlendShapes();
    // Limited to the room allocated with the block, since the copy below would otherwise run past
    // its end. With room for 3 weights and channel 4 the last active one, 3 are copied.
    const int32_t active = std::min(info.activeBlendShapeCount, CountActiveBlendShapes(weights, weightCount,
                                                                                       static_cast<int32_t>(shapes.channels.size())));
    info.activeBlendShapeCount = active;
    if (active > 0)
    {
        std::memcpy(info.blendShapeWeights, weights, sizeof(float) * static_cast<size_t>(active));
        // Only the address is kept, so the shapes must stay in place until the deform has run.
        info.blendShapes = &shapes;
    }
    // This reference keeps the shared vertices and weights that info points into alive;
    // ReleaseSkinDeformInfo gives it back. It is taken once, even if info is filled again.
    if (info.meshData == nullptr)
        info.meshData = mesh.AcquireSharedMeshData();
    return true;
}

// Handles only tightly packed streams. False means nothing was written and the caller should use
// SkinVerticesPortable; a position and normal stream with 4 more bytes, stride 28, is such a case.
bool SkinVerticesVectorized(const SkinDeformInfo& info, const uint8_t* source, uint8_t* destination)
{
    // No kernel layout has tangents without normals.
    if (info.skinTangents && !info.skinNormals)
        return false;
    const SkinLayout layout = !info.skinNormals ? kSkinPosition
                              : info.skinTangents ? kSkinPositionNormalTangent
                                                  : kSkinPositionNormal;
    // Indexed by layout: 12 bytes of position, 12 more of normal, 16 more of tangent. The
    // SkinLayout values must keep that order, starting from zero.
    static constexpr uint32_t kStrides[3] = {12, 24, 40};
    if (info.sourceStride != kStrides[layout] || info.destinationStride != kStrides[layout] ||
        (info.skinNormals && info.normalOffset != 12) || (info.skinTangents && info.tangentOffset != 24))
        return false;
    if (info.vertexCount <= 0)
        return true;
    switch (info.bonesPerVertex)
    {
    case 1: SkinWithKernel<BoneInfluence1>(&SkinVertices1Bone, layout, info, source, destination); break;
    case 2: SkinWithKernel<BoneInfluence2>(&SkinVertices2Bones, layout, info, source, destination); break;
    case 4: SkinWithKernel<BoneInfluence4>(&SkinVertices4Bones, layout, info, source, destination); break;
    default: break;
    }
    return true;
}

// Takes any stride from 12 bytes up to the size of the local buffers. The destination stride may
// be larger than the source's, and the bytes in between are left alone. False means nothing was
// written.
bool SkinVerticesPortable(const SkinDeformInfo& info, const uint8_t* source, uint8_t* destination)
{
    if (info.sourceStride > kMaxSkinnedVertexStride || info.destinationStride < info.sourceStride ||
        info.sourceStride < 12 || (info.skinNormals && info.normalOffset + 12 > info.sourceStride) ||
        (info.skinTangents && info.tangentOffset + 16 > info.sourceStride) || info.normalOffset % 4 != 0 ||
        info.tangentOffset % 4 != 0)
        return false;
    switch (info.bonesPerVertex)
    {
    case 1: SkinPortable<BoneInfluence1>(info, source, destination); break;
    case 2: SkinPortable<BoneInfluence2>(info, source, destination); break;
    case 4: SkinPortable<BoneInfluence4>(info, source, destination); break;
    default: break;
    }
    return true;
}

// Without shapes or bones the vertices are copied. With shapes alone the blended vertices are the
// result, and with bones the skinning reads either the blended copy or the source. The fence is
// waited for first, before any input is read.
void DeformSkinnedMesh(SkinDeformInfo& info)
{
    if (!info.fence.IsEmpty())
        JobFence::Sync(info.fence);
    uint8_t* destination = info.mappedDestination != nullptr ? info.mappedDestination : info.destination;
    if (destination == nullptr || info.vertexCount <= 0)
        return;
    // The plain copies below move whole blocks, which relies on source and destination having the
    // same stride, as FillSkinDeformInfo sets them.
    const size_t bytes = static_cast<size_t>(info.vertexCount) * info.sourceStride;
    const bool bones = info.boneCount > 0 && info.boneWeights != nullptr;
    if (info.activeBlendShapeCount == 0 && !bones)
    {
        std::memcpy(destination, info.source, bytes);
        return;
    }
    const uint8_t* source = info.source;
    uint8_t* blended = nullptr;
    if (info.activeBlendShapeCount > 0)
    {
        // Blending goes to a temporary buffer because the source is the mesh's own shared vertex
        // data, which has to stay unchanged. At 1000 vertices of 40 bytes it takes 40000 bytes.
        blended = static_cast<uint8_t*>(VEXRA_MALLOC(MemLabel::TempJobAlloc, bytes));
        BlendShapeInput input;
        input.source = info.source;
        input.stride = info.sourceStride;
        input.vertexCount = static_cast<uint32_t>(info.vertexCount);
        input.normalOffset = info.normalOffset;
        input.tangentOffset = info.tangentOffset;
        input.hasNormals = info.skinNormals;
        input.hasTangents = info.skinTangents;
        input.weights = info.blendShapeWeights;
        input.weightCount = static_cast<uint32_t>(info.activeBlendShapeCount);
        input.shapes = info.blendShapes;
        ApplyBlendShapes(input, blended);
        source = blended;
        if (!bones)
            std::memcpy(destination, blended, bytes);
    }
    if (bones && !SkinVerticesVectorized(info, source, destination))
        SkinVerticesPortable(info, source, destination);
    if (blended != nullptr)
        VEXRA_FREE(MemLabel::TempJobAlloc, blended);
}

// With releaseAfterJob set, the job owns one reference and drops it here. Anyone who needs info
// afterwards must hold another, taken with RetainSkinDeformInfo.
void DeformSkinnedMeshJob(void* data)
{
    SkinDeformInfo* info = static_cast<SkinDeformInfo*>(data);
    DeformSkinnedMesh(*info);
    if (info->releaseAfterJob)
        ReleaseSkinDeformInfo(info);
}

// Expects each box in its bone's own space, as ComputeCachedBonesBounds builds them. All eight
// corners are transformed because a rotation can make any of them the extreme one. Invalid boxes,
// such as those of bones that move no vertex, are skipped; if all are, the bounds stay as
// constructed.
MinMaxAABB CalculateSkinnedBounds(const MinMaxAABB* boneBoxes, const Matrix4x4f* boneMatrices, int32_t boneCount)
{
    MinMaxAABB bounds;
    for (int32_t b = 0; b < boneCount; ++b)
    {
        if (!boneBoxes[b].IsValid())
            continue;
        const Matrix4x4f& m = boneMatrices[b];
        const Vector3f& lo = boneBoxes[b].m_Min;
        const Vector3f& hi = boneBoxes[b].m_Max;
        // Each bit of corner picks the high side of one axis: 5 is binary 101, so it takes hi.x,
        // lo.y and hi.z.
        for (int corner = 0; corner < 8; ++corner)
            bounds.Encapsulate(m.MultiplyPoint3(
                Vector3f(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z)));
    }
    return bounds;
}

// --- The mesh's skinning data ---------------------------------------------------------------------

bool Mesh::VerifyBoneIndices(int32_t boneCount)
{
    const int32_t highest = GetMaxBoneIndex();
    // The value -2 is refused on its own, because it would otherwise pass as lower than boneCount.
    return highest != -2 && highest < boneCount;
}

// Builds one box per bind pose, enclosing in that bone's space the vertices it influences. The
// cache counts as current while its size equals the number of bind poses, so a change of vertices,
// skin or poses that keeps that number must clear it.
const dynamic_array<MinMaxAABB>& Mesh::ComputeCachedBonesBounds()
{
    const SharedMeshData& data = *m_MeshData;
    const size_t bones = data.m_BindPose.size();
    if (m_CachedBonesAABB.size() == bones)
        return m_CachedBonesAABB;
    if (!VerifyBoneIndices(static_cast<int32_t>(bones)))
    {
        ErrorStringObject("Bone influences index is not within the number of bones.", GetInstanceID());
        m_CachedBonesAABB.clear_dealloc();
        return m_CachedBonesAABB;
    }
    // Sized before the early return below, so a mesh without usable positions gets a full set of
    // untouched boxes and is not examined again on each call.
    m_CachedBonesAABB.assign(bones, MinMaxAABB());
    const VertexData& vertices = data.m_VertexData;
    const uint32_t count = std::min<uint32_t>(vertices.GetVertexCount(), static_cast<uint32_t>(data.m_Skin.size()));
    if (count == 0 || !vertices.HasChannel(kVertexChannelPosition) ||
        vertices.GetChannel(kVertexChannelPosition).format != kChannelFormatFloat ||
        vertices.GetChannel(kVertexChannelPosition).dimension < 3)
        return m_CachedBonesAABB;
    const VertexChannelPointer positions = vertices.GetChannelPointer(kVertexChannelPosition, 0);
    // Per vertex the lowest and highest point its blend shapes reach at full weight.
    dynamic_array<MinMaxAABB> reach(MemLabel::TempAlloc);
    // For a base x of 1 and deltas of +2 and -0.5, the reach in x runs from 0.5 to 3.
    if (!m_Shapes.vertices.empty())
    {
        reach.resize_uninitialized(count);
        for (uint32_t v = 0; v < count; ++v)
        {
            Vector3f p;
            std::memcpy(&p, positions.data + static_cast<size_t>(v) * positions.stride, 12);
            reach[v] = MinMaxAABB(p, p);
        }
        // Every delta is added to the vertex's base position (each shape at full weight).
        for (const BlendShapeVertex& d : m_Shapes.vertices)
            if (d.index < count)
            {
                Vector3f p;
                std::memcpy(&p, positions.data + static_cast<size_t>(d.index) * positions.stride, 12);
                reach[d.index].Encapsulate(p + d.vertex);
            }
    }
    for (uint32_t v = 0; v < count; ++v)
    {
        const BoneInfluence& influence = data.m_Skin[v];
        Vector3f lo, hi;
        if (reach.empty())
        {
            std::memcpy(&lo, positions.data + static_cast<size_t>(v) * positions.stride, 12);
            hi = lo;
        }
        else
        {
            lo = reach[v].m_Min;
            hi = reach[v].m_Max;
        }
        for (int k = 0; k < 4; ++k)
        {
            // A bone without weight does not move the vertex, so its box must not grow to include
            // it. The indices used below were checked by VerifyBoneIndices.
            if (!(influence.weight[k] > 0.0f))
                continue;
            const Matrix4x4f& pose = data.m_BindPose[influence.boneIndex[k]];
            MinMaxAABB& box = m_CachedBonesAABB[influence.boneIndex[k]];
            // The corners of the reach (one point without blend shapes): under a rotating bind pose
            // the two extreme corners alone would not contain every point the shapes reach.
            const int corners = reach.empty() ? 1 : 8;
            for (int c = 0; c < corners; ++c)
                box.Encapsulate(pose.MultiplyPoint3(Vector3f(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z)));
        }
    }
    return m_CachedBonesAABB;
}

// The returned array belongs to the shared mesh data, so the caller must not free it. Four bones
// use the skin itself; the shorter forms are built on first use and reused while their length
// matches the skin, so editing influences in place requires clearing them. An empty skin or
// another bone count gives null.
const void* Mesh::GetBoneWeights(int32_t bonesPerVertex)
{
    SharedMeshData& data = *m_MeshData;
    if (data.m_Skin.empty())
        return nullptr;
    static_assert(sizeof(BoneInfluence) == sizeof(BoneInfluence4), "the skin is the four-bone record");
    switch (bonesPerVertex)
    {
    case 4: return data.m_Skin.data();
    case 2:
        if (data.m_TwoBoneWeights.size() != data.m_Skin.size())
        {
            data.m_TwoBoneWeights.resize_uninitialized(data.m_Skin.size());
            for (size_t v = 0; v < data.m_Skin.size(); ++v)
            {
                const BoneInfluence& s = data.m_Skin[v];
                BoneInfluence2& out = data.m_TwoBoneWeights[v];
                // Keeps the first two influences and rescales them to sum to 1: weights 0.5 and
                // 0.3 become 0.625 and 0.375. If the sum is zero, negative or not finite, the
                // first bone takes the whole vertex.
                const float sum = s.weight[0] + s.weight[1];
                const bool usable = sum > 0.0f && std::isfinite(sum);
                out.weight[0] = usable ? s.weight[0] / sum : 1.0f;
                out.weight[1] = usable ? s.weight[1] / sum : 0.0f;
                out.index[0] = s.boneIndex[0];
                out.index[1] = s.boneIndex[1];
            }
        }
        return data.m_TwoBoneWeights.data();
    case 1:
        if (data.m_OneBoneIndices.size() != data.m_Skin.size())
        {
            data.m_OneBoneIndices.resize_uninitialized(data.m_Skin.size());
            // The first bone takes the vertex whole, whatever its weight was.
            for (size_t v = 0; v < data.m_Skin.size(); ++v)
                data.m_OneBoneIndices[v] = data.m_Skin[v].boneIndex[0];
        }
        return data.m_OneBoneIndices.data();
    default: return nullptr;
    }
}

// Creates the GPU copy of the weights on first request and keeps one buffer per bone count. The
// result is null without weights, a device or the mesh's own buffers.
GfxBuffer* Mesh::GetSkinningWeightsBuffer(int32_t bonesPerVertex)
{
    const void* weights = GetBoneWeights(bonesPerVertex);
    GfxDevice* device = GetDevice();
    if (weights == nullptr || device == nullptr)
        return nullptr;
    MeshBuffers buffers;
    // A missing index buffer is a failure only for a mesh that has indices.
    if (!GetMeshBuffers(buffers, GetChannelMask()) || (buffers.indexBuffer == nullptr && !GetIndexBuffer().empty()))
        return nullptr;
    // GetBoneWeights has already turned away counts other than 1, 2 and 4, so the last case here
    // and below means one bone.
    const SkinningBuffer slot = bonesPerVertex == 4 ? kFourBoneWeights : bonesPerVertex == 2 ? kTwoBoneWeights : kOneBoneWeights;
    if (m_SkinningBuffers[slot] != nullptr)
        return m_SkinningBuffers[slot];
    // Bytes per record, which must match what GetBoneWeights returned: 1000 vertices take 32000,
    // 16000 or 4000 bytes.
    const uint32_t perVertex = bonesPerVertex == 4 ? 32 : bonesPerVertex == 2 ? 16 : 4;
    GfxBufferDesc desc;
    desc.size = perVertex * static_cast<uint32_t>(m_MeshData->m_Skin.size());
    desc.target = kGfxBufferTargetVertex;
    m_SkinningBuffers[slot] = device->CreateBuffer(desc, weights, 0);
    return m_SkinningBuffers[slot];
}
