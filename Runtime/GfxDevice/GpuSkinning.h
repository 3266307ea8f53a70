#pragma once
// Skinning on the GPU: a device that can (GraphicsCaps::hasGPUSkinning) makes pose buffers
// (CreateGPUSkinPoseBuffer), takes a renderer's skin matrices into one (UpdateSkinPoseBuffer) and
// writes the deformed vertices of a mesh's first stream into a destination vertex buffer
// (SkinOnGPU), without the CPU reading them back.
//
//     GPUSkinPoseBuffer* poses = device.CreateGPUSkinPoseBuffer();   // null: skin on the CPU
//     device.UpdateSkinPoseBuffer(poses, skinMatrices, boneCount);
//     GPUSkinJob job;   // source, weights, poses, destination, counts, channels
//     device.SkinOnGPU(job);
//     ...
//     device.DeleteGPUSkinPoseBuffer(poses);
//
// The source stream holds exactly float position, then optional float normal and float tangent
// (12, 24, 28 or 40 bytes a vertex); the destination gets the same layout. The weights are the
// mesh's skinning weights buffer for the bones per vertex (Mesh::GetSkinningWeightsBuffer: 32, 16
// or 4 bytes a vertex). A job the device cannot run (a bone count past kMaxGPUSkinBones, another
// layout, buffers too small, a program that does not build) writes nothing and leaves its pose
// buffer with a bone count of 0, so the caller sees it and skins on the CPU instead.
#include <cstdint>

class GfxBuffer;

enum : int32_t
{
    kMaxGPUSkinBones = 256,   // matrices a pose buffer holds
};

class GPUSkinPoseBuffer
{
public:
    virtual ~GPUSkinPoseBuffer() = default;
    // The bone count of the last update (0 before the first).
    int32_t GetBoneCount() const { return m_BoneCount; }

protected:
    int32_t m_BoneCount = 0;
};

struct GPUSkinJob
{
    GfxBuffer* source = nullptr;
    GfxBuffer* boneWeights = nullptr;
    GPUSkinPoseBuffer* poses = nullptr;
    GfxBuffer* destination = nullptr;
    int32_t vertexCount = 0;
    int32_t bonesPerVertex = 0;   // 1, 2 or 4
    uint32_t channelMask = 0;     // position, with or without normal and tangent
    bool lastOfBatch = false;
};

// The stride of a GPU-skinnable stream of these channels (0 when the set cannot be skinned there:
// no position, or channels other than position, normal and tangent).
uint32_t GPUSkinStreamStride(uint32_t channelMask);
