#pragma once
// Deforming a mesh's vertices: blend shapes and bone skinning over the mesh's shared data.
//
//     SkinDeformInfo* info = CreateSkinDeformInfo(boneCount, activeBlendShapes);
//     if (FillSkinDeformInfo(mesh, *info, bonesPerVertex, destination))
//     {
//         ... fill info->skinMatrices (bone world x bind pose, in the root's space) ...
//         DeformSkinnedMesh(*info);   // or ScheduleJob(fence, DeformSkinnedMeshJob, info)
//     }
//     ReleaseSkinDeformInfo(info);
//
// The skinned stream is the mesh's first vertex stream: float positions at offset 0, optional
// float normals right after them and float tangents (x, y, z, w) after those; at most 48 bytes a
// vertex. FillSkinDeformInfo checks this and the skin against the vertices and the bones, and
// refuses a mesh that does not fit with "Mesh '<name>': ..." (the caller then draws it unskinned).
//
// Deformation: blend shapes first (into a temporary copy of the source), then the bones through
// the vector kernels (VectorKernels.h) when the stream is exactly their layout, else through the
// portable loops, which give the same bytes. Weights are used as stored (not renormalised),
// normals and tangents are not renormalised, the tangent's w is copied.
#include <cstdint>

#include "Runtime/Core/Threads/JobTypes.h"
#include "Runtime/Meshes/Mesh.h"

// The largest skinned vertex: position, normal and tangent take 40 bytes.
enum : uint32_t { kMaxSkinnedVertexStride = 48 };

// What blend-shape evaluation reads: the source vertices (stride bytes a vertex), where normals
// and tangents sit in a vertex, the channel weights (in the units of the frames' full weights)
// and the mesh's blend-shape data.
struct BlendShapeInput
{
    const uint8_t* source = nullptr;
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
    uint32_t normalOffset = 0;
    uint32_t tangentOffset = 0;
    bool hasNormals = false;
    bool hasTangents = false;
    const float* weights = nullptr;
    uint32_t weightCount = 0;
    const BlendShapeData* shapes = nullptr;
};

// Copies the source to destination (stride x vertex count bytes) and adds every channel's
// deltas. A weight above 1e-4 picks its frames: below the first frame's full weight (or with one
// frame) the first frame at weight / full weight; between two frames both, interpolated; at or
// past the last frame's full weight the last frame at 1. A frame applies at most fully.
// Channels, frames and vertex indices outside the data are skipped.
void ApplyBlendShapes(const BlendShapeInput& input, uint8_t* destination);
// The deltas the same weights add to four vertices: positions and normals (may be null) as
// x[4], y[4], z[4]; the slots are added to, not cleared.
void ApplyBlendShapesToFourVertices(const BlendShapeInput& input, const uint32_t vertices[4], float positions[12],
                                    float normals[12]);

// What animation curves name blend-shape weights by: the attribute "blendShape." followed by a
// channel's name (the channel found by the CRC-32 of the name, MeshBlendShapeChannel::nameHash),
// and the renderer's stored path "m_BlendShapeWeights.Array.data[" index "]".
//
// The hash of the name after "blendShape."; false for any other attribute.
bool ParseBlendShapeAttribute(const char* attribute, uint32_t& nameHash);
// The first channel with that name hash, or -1.
int32_t FindBlendShapeChannel(const BlendShapeData& shapes, uint32_t nameHash);
// "blendShape." + the channel's name for a stored path of an index below the channel count
// ("blendShape." alone for a negative index); "" for other paths and indices.
core::string GetBlendShapeAttributeForPath(const BlendShapeData& shapes, const char* path);
core::string GetBlendShapePathForIndex(int32_t index);

// One deformation request: a single 64-byte aligned block of the job allocator, the header
// followed by the skin matrices and the blend-shape weights. Reference counted: the last release
// waits on the fence, lets go of the mesh data and frees the block.
struct SkinDeformInfo
{
    uint8_t* mappedDestination;   // when set (by the device), replaces destination
    int32_t bonesPerVertex;       // 1, 2 or 4; other values skin nothing
    const void* boneWeights;      // BoneInfluence1, 2 or 4 per vertex (VectorKernels.h)
    int32_t boneCount;            // skin matrices; 0 = no bone skinning
    const uint8_t* source;
    uint8_t* destination;
    uint32_t sourceStride;
    uint32_t destinationStride;
    uint32_t normalOffset;
    uint32_t tangentOffset;
    bool skinNormals;
    bool skinTangents;
    int32_t vertexCount;
    Matrix4x4f* skinMatrices;
    float* blendShapeWeights;
    int32_t activeBlendShapeCount;
    const BlendShapeData* blendShapes;
    JobFence fence;               // the job that fills the skin matrices
    bool releaseAfterJob;
    bool gpuSkinning;
    GfxBuffer* gpuBoneWeights;
    SharedMeshData* meshData;     // held while set
    int32_t referenceCount;
};

SkinDeformInfo* CreateSkinDeformInfo(int32_t boneCount, int32_t blendShapeCount);
void RetainSkinDeformInfo(SkinDeformInfo* info);
void ReleaseSkinDeformInfo(SkinDeformInfo* info);

// One more than the highest channel index below min(weightCount, channelCount) whose weight is
// above 1e-4; 0 when none.
int32_t CountActiveBlendShapes(const float* weights, int32_t weightCount, int32_t channelCount);

// Points info at mesh's skinned stream and, for bones (info.boneCount > 0), at the weights for
// bonesPerVertex; copies the active blend-shape weights from weights. False, with the mesh's
// error, when the stream or the skin cannot be skinned: the caller draws the mesh as it is.
// Holds a reference on the mesh data in info.
bool FillSkinDeformInfo(Mesh& mesh, SkinDeformInfo& info, int32_t bonesPerVertex, uint8_t* destination,
                        const float* weights = nullptr, int32_t weightCount = 0);

// The CPU deformation (waits on info.fence first). The job form takes a SkinDeformInfo and
// releases it when releaseAfterJob is set.
void DeformSkinnedMesh(SkinDeformInfo& info);
void DeformSkinnedMeshJob(void* info);

// The two bone-skinning routines over info's bones, weights, strides and channels, from source
// to destination. The vectorised one declines (false) unless the stream is exactly 12, 24 or 40
// bytes of the skinned channels; it skins nothing and answers true for other bones-per-vertex
// values. The portable one skins any stride up to 48 bytes and refuses larger ones (false,
// nothing written).
bool SkinVerticesVectorized(const SkinDeformInfo& info, const uint8_t* source, uint8_t* destination);
bool SkinVerticesPortable(const SkinDeformInfo& info, const uint8_t* source, uint8_t* destination);

// Bounds of skinned vertices: each bone's box (in bind-pose space, Mesh::ComputeCachedBonesBounds)
// transformed by the bone's matrix (its world matrix in the space the vertices are skinned into),
// joined. Empty boxes (bones no vertex uses) are left out.
MinMaxAABB CalculateSkinnedBounds(const MinMaxAABB* boneBoxes, const Matrix4x4f* boneMatrices, int32_t boneCount);
