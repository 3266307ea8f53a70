// Skinning on the GPU through transform feedback: the captured vertices equal a plain CPU loop
// over the same matrices and weights within float rounding, for 1, 2 and 4 bones a vertex and
// every channel set; jobs the device cannot run write nothing and leave the pose buffer empty.
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/GfxDevice/GpuSkinning.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTest.h"
#include "Runtime/VertexData/VertexChannelLayout.h"

namespace
{
// Bits of a job's channel mask. SkinOnCpu walks the stream in this order: three floats of
// position, then three of normal if its bit is set, then four of tangent if its bit is set.
constexpr uint32_t kPosition = 1u << kVertexChannelPosition, kNormal = 1u << kVertexChannelNormal,
                   kTangent = 1u << kVertexChannelTangent;

// Describes a vertex buffer of size bytes. The mode separates the inputs, which are immutable,
// from the destinations, which the GPU writes.
GfxBufferDesc VertexDesc(size_t size, int32_t mode)
{
    GfxBufferDesc desc;
    desc.size = static_cast<uint32_t>(size);
    desc.target = kGfxBufferTargetVertex;
    desc.mode = mode;
    return desc;
}

// The weights buffer of bonesPerVertex bones: weights then indices (4 bones: 4 + 4, 2: 2 + 2),
// or the index alone (1).
std::vector<uint8_t> Weights(int32_t bonesPerVertex, const std::vector<float>& weights, const std::vector<int32_t>& bones)
{
    std::vector<uint8_t> out;
    // The input arrays hold four entries per vertex whatever bonesPerVertex is, so 1200 bones mean
    // 300 vertices. Just the first bonesPerVertex of each four are packed, which gives 4, 16 or 32
    // bytes a vertex for 1, 2 or 4 bones.
    const size_t vertices = bones.size() / 4;
    for (size_t v = 0; v < vertices; ++v)
    {
        if (bonesPerVertex > 1)
            for (int32_t k = 0; k < bonesPerVertex; ++k)
            {
                const float w = weights[v * 4 + k];
                out.insert(out.end(), reinterpret_cast<const uint8_t*>(&w), reinterpret_cast<const uint8_t*>(&w) + 4);
            }
        for (int32_t k = 0; k < bonesPerVertex; ++k)
        {
            const int32_t b = bones[v * 4 + k];
            out.insert(out.end(), reinterpret_cast<const uint8_t*>(&b), reinterpret_cast<const uint8_t*>(&b) + 4);
        }
    }
    return out;
}

// The reference: the blended matrix applied to the position (w 1), normal and tangent (w 0).
std::vector<float> SkinOnCpu(const std::vector<float>& source, uint32_t channels, const std::vector<Matrix4x4f>& poses,
                             int32_t bonesPerVertex, const std::vector<float>& weights, const std::vector<int32_t>& bones)
{
    // The stride is in bytes and the arrays hold floats. With all three channels the walk below
    // uses 3 + 3 + 4 = 10 floats a vertex.
    const uint32_t floats = GPUSkinStreamStride(channels) / 4;
    std::vector<float> out(source.size());
    for (size_t v = 0; v < source.size() / floats; ++v)
    {
        float m[16] = {};
        for (int32_t k = 0; k < bonesPerVertex; ++k)
        {
            // A single bone counts fully, since its buffer carries no weight. With two bones the
            // first two of four weights are used as they are, so their sum can stay below 1; the
            // GPU is given the same numbers, so neither side may normalize them.
            const float w = bonesPerVertex == 1 ? 1.0f : weights[v * 4 + k];
            for (int e = 0; e < 16; ++e)
                m[e] += poses[static_cast<size_t>(bones[v * 4 + k])].m_Data[e] * w;
        }
        const float* in = &source[v * floats];
        float* o = &out[v * floats];
        auto apply = [&](const float* x, float* y, float w) {
            // Matrices are stored by columns: elements 12 to 14 are the translation, and w 0 drops
            // it for directions. The fourth row is not needed because the output has three
            // components.
            for (int r = 0; r < 3; ++r)
                y[r] = m[r] * x[0] + m[4 + r] * x[1] + m[8 + r] * x[2] + m[12 + r] * w;
        };
        apply(in, o, 1.0f);
        size_t at = 3;
        if ((channels & kNormal) != 0)
        {
            apply(in + at, o + at, 0.0f);
            // The tangent starts at float 6 behind a normal and at float 3 without one.
            at += 3;
        }
        if ((channels & kTangent) != 0)
        {
            apply(in + at, o + at, 0.0f);
            // The fourth tangent component is carried over unchanged; the matrix does not touch
            // it.
            o[at + 3] = in[at + 3];
        }
    }
    return out;
}

// Copies the start of a buffer into client memory by mapping it for reading. If the map fails, the
// result keeps the zeros it was created with.
std::vector<float> ReadBack(GfxBuffer* buffer, size_t floats)
{
    std::vector<float> out(floats);
    DataBufferGLES* data = GfxDeviceGLES::GetDataBuffer(buffer);
    const void* mapped = data->Map(0, floats * 4, GL_MAP_READ_BIT);
    if (mapped != nullptr)
        std::memcpy(out.data(), mapped, floats * 4);
    data->Unmap();
    return out;
}

TEST_F(GlesDevice, SkinningOnTheGpuMatchesTheCpuLoop)
{
    GfxDeviceGLES& device = MakeDevice();
    if (!GetGraphicsCaps().gles.hasTransformFeedback)
        GTEST_SKIP() << "no transform feedback";
    // Draws need a complete framebuffer, rasterizer off or not: the skinning stage runs with the
    // back buffer bound.
    UseRenderbufferBackBuffer(4, 4);
    BeginBackBufferFrame(4, 4);
    // Detection leaves GPU skinning off; the player's setting turns it on.
    EXPECT_EQ(nullptr, device.CreateGPUSkinPoseBuffer());
    GetGraphicsCaps().hasGPUSkinning = true;
    GPUSkinPoseBuffer* poses = device.CreateGPUSkinPoseBuffer();
    ASSERT_NE(nullptr, poses);

    // The fixed seed makes the generator repeat its sequence, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<Matrix4x4f> matrices(20);
    for (Matrix4x4f& m : matrices)
    {
        // The x scale lies between 0.5 and 1.5 while y and z stay 1, so the matrices are not pure
        // rotations. Normals still go through the plain blended matrix in the reference, and the
        // GPU has to do the same.
        m.SetTRS(Vector3f(unit(random), unit(random), unit(random)),
                 EulerToQuaternion(Vector3f(unit(random) * 3, unit(random) * 3, unit(random) * 3)),
                 Vector3f(1 + unit(random) * 0.5f, 1, 1));
    }

    const int32_t vertexCount = 300;
    std::vector<float> weights(vertexCount * 4);
    std::vector<int32_t> bones(vertexCount * 4);
    for (int32_t v = 0; v < vertexCount; ++v)
    {
        float sum = 0;
        for (int k = 0; k < 4; ++k)
        {
            // Shifting the range to 0 to 2 keeps weights from being negative; the division below
            // then makes the four of a vertex add up to 1.
            weights[v * 4 + k] = unit(random) + 1.0f;
            sum += weights[v * 4 + k];
            bones[v * 4 + k] = static_cast<int32_t>(random() % matrices.size());
        }
        for (int k = 0; k < 4; ++k)
            weights[v * 4 + k] /= sum;
    }
    for (const uint32_t channels : {kPosition, kPosition | kNormal, kPosition | kTangent, kPosition | kNormal | kTangent})
        for (const int32_t bonesPerVertex : {1, 2, 4})
        {
            SCOPED_TRACE(testing::Message() << "channels " << channels << " bones " << bonesPerVertex);
            // The poses are uploaded again in each round because the refused jobs at the end of
            // the round before left the pose buffer empty.
            device.UpdateSkinPoseBuffer(poses, matrices.data(), static_cast<int32_t>(matrices.size()));
            ASSERT_EQ(20, poses->GetBoneCount());
            // Floats in the whole stream: with positions alone, 3 x 300 = 900.
            const size_t floats = GPUSkinStreamStride(channels) / 4 * vertexCount;
            std::vector<float> source(floats);
            for (float& f : source)
                f = unit(random);
            const std::vector<uint8_t> weightBytes = Weights(bonesPerVertex, weights, bones);
            GfxBuffer* sourceBuffer = device.CreateBuffer(VertexDesc(floats * 4, kGfxBufferModeImmutable), source.data(), 0);
            GfxBuffer* weightBuffer =
                device.CreateBuffer(VertexDesc(weightBytes.size(), kGfxBufferModeImmutable), weightBytes.data(), 0);
            const std::vector<float> zeros(floats, 0.0f);
            // The destination starts as zeros, so vertices the GPU fails to write differ from the
            // reference.
            GfxBuffer* destination = device.CreateBuffer(VertexDesc(floats * 4, kGfxBufferModeGpuWritten), zeros.data(), 0);
            GPUSkinJob job;
            job.source = sourceBuffer;
            job.boneWeights = weightBuffer;
            job.poses = poses;
            job.destination = destination;
            job.vertexCount = vertexCount;
            job.bonesPerVertex = bonesPerVertex;
            job.channelMask = channels;
            job.lastOfBatch = true;
            device.SkinOnGPU(job);
            // An accepted job leaves the bone count as it was; a drop to 0 is how a refusal shows.
            EXPECT_EQ(20, poses->GetBoneCount());
            const std::vector<float> expected = SkinOnCpu(source, channels, matrices, bonesPerVertex, weights, bones);
            const std::vector<float> actual = ReadBack(destination, floats);
            // The largest difference over the stream is compared once, rather than reporting each
            // float.
            float worst = 0;
            for (size_t i = 0; i < floats; ++i)
                worst = std::max(worst, std::fabs(expected[i] - actual[i]));
            EXPECT_LT(worst, 1e-4f);

            // A job past the buffers or of a stream layout the programs do not take writes nothing.
            GfxBuffer* untouched = device.CreateBuffer(VertexDesc(floats * 4, kGfxBufferModeGpuWritten), zeros.data(), 0);
            job.destination = untouched;
            // The pose buffer is left empty, which tells the caller.
            job.vertexCount = vertexCount + 1;
            // The buffers hold 300 vertices, so 301 reaches one past their end.
            device.SkinOnGPU(job);
            EXPECT_EQ(0, poses->GetBoneCount());
            // Refilling the poses makes the next count of 0 the work of the second refusal and not
            // a leftover of the first. The vertex count is put back too, so the colour bit is the
            // sole reason to refuse.
            device.UpdateSkinPoseBuffer(poses, matrices.data(), static_cast<int32_t>(matrices.size()));
            job.vertexCount = vertexCount;
            job.channelMask = channels | (1u << kVertexChannelColor);
            device.SkinOnGPU(job);
            EXPECT_EQ(0, poses->GetBoneCount());
            // Both refused jobs had this buffer as their destination, so one read covers them.
            EXPECT_EQ(zeros, ReadBack(untouched, floats));
            for (GfxBuffer* b : {sourceBuffer, weightBuffer, destination, untouched})
                device.DeleteBuffer(b);
        }
    // More bones than a pose buffer holds: its count says nothing can be skinned with it.
    std::vector<Matrix4x4f> many(kMaxGPUSkinBones + 1, Matrix4x4f::identity);
    device.UpdateSkinPoseBuffer(poses, many.data(), static_cast<int32_t>(many.size()));
    EXPECT_EQ(0, poses->GetBoneCount());
    device.DeleteGPUSkinPoseBuffer(poses);
    // GL keeps an error flag until it is read, so this one query also catches errors raised
    // earlier in the test that nothing has fetched since.
    EXPECT_EQ(static_cast<uint32_t>(GL_NO_ERROR), device.GetApi().gl.glGetError());
    ReleaseBackBuffer();
}
}  // namespace
