// The graphics device's hot paths: the texture id map's Find beside a standard hash map holding
// the same ids, a dynamic batch of 1,000 small meshes beside the bare vertex-transform kernel over
// the same vertices, and setting the built-in matrices per draw.
#include <benchmark/benchmark.h>

#include <cstring>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/VectorKernels.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/VertexData/VertexTransform.h"

namespace
{
constexpr uint32_t kTextureCount = 1000;
// A batch totals 24,000 vertices and 36,000 indices, and 24,000 is within the 65,536 vertices a
// 16-bit index can address.
constexpr uint32_t kMeshCount = 1000;
constexpr uint32_t kMeshVertices = 24;
constexpr uint32_t kMeshIndices = 36;

// Texture ids as the device hands them out: from 11 up, with a few deleted in between.
std::vector<uint32_t> TextureIDs()
{
    std::vector<uint32_t> ids;
    for (uint32_t id = 11; ids.size() < kTextureCount; ++id)
    {
        // Multiples of 7 are left out, so the sequence runs 11, 12, 13, 15 and so on, and the
        // 1,000th id is 1177.
        if (id % 7 != 0)
            ids.push_back(id);
    }
    return ids;
}

void BM_TextureHandleMapFind(benchmark::State& state)
{
    const std::vector<uint32_t> ids = TextureIDs();
    // The map is reached through static calls, so it is created before the ids are stored and
    // destroyed after the loop, leaving nothing for a later run.
    TextureHandleMap::Create();
    for (uint32_t id : ids)
        TextureHandleMap::Set(id, 0x10000u + id);
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(TextureHandleMap::Find(ids[i]));
        // The index wraps by comparison, which keeps a division out of the timed lookup. Every id
        // searched for was stored above, so hits alone are measured.
        i = i + 1 == ids.size() ? 0 : i + 1;
    }
    TextureHandleMap::Destroy();
}
BENCHMARK(BM_TextureHandleMapFind);

void BM_StdUnorderedMapFind(benchmark::State& state)
{
    const std::vector<uint32_t> ids = TextureIDs();
    std::unordered_map<uint32_t, uintptr_t> map;
    for (uint32_t id : ids)
        map[id] = 0x10000u + id;
    size_t i = 0;
    for (auto _ : state)
    {
        const auto it = map.find(ids[i]);
        benchmark::DoNotOptimize(it != map.end() ? it->second : 0);
        i = i + 1 == ids.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_StdUnorderedMapFind);

// Position and normal, 24 bytes a vertex.
struct BatchMeshes
{
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    std::vector<Matrix4x4f> matrices;
    BatchMeshes()
    {
        // Six floats a vertex: 1,000 x 24 x 6 = 144,000 floats. The fill below repeats every 97
        // values, from 0 to 12 in steps of 0.125.
        vertices.resize(static_cast<size_t>(kMeshCount) * kMeshVertices * 6);
        for (size_t i = 0; i < vertices.size(); ++i)
            vertices[i] = static_cast<float>(i % 97) * 0.125f;
        // One index list serves all the meshes: 0 to 23, then 0 to 11 again, each counted from the
        // mesh's own first vertex.
        for (uint32_t i = 0; i < kMeshIndices; ++i)
            indices.push_back(static_cast<uint16_t>(i % kMeshVertices));
        for (uint32_t m = 0; m < kMeshCount; ++m)
        {
            Matrix4x4f matrix = Matrix4x4f::identity;
            // Element 12 is the x translation, so mesh m is moved by m units and no two meshes
            // share a matrix.
            matrix[12] = static_cast<float>(m);
            matrices.push_back(matrix);
        }
    }
    // Points into the vertices without copying, so the BatchMeshes must outlive the result. Mesh
    // 2, for example, starts at float 2 x 24 x 6 = 288, which is byte 1,152.
    VertexTransformInput Input(uint32_t mesh) const
    {
        VertexTransformInput input;
        input.vertices = reinterpret_cast<const uint8_t*>(vertices.data() + static_cast<size_t>(mesh) * kMeshVertices * 6);
        input.stride = 24;
        input.vertexCount = kMeshVertices;
        input.channels = kVertexPositionNormal;
        return input;
    }
};

// A device whose dynamic vertex buffer draws nothing, so that the batch itself is measured.
class BatchingDevice final : public SpyGfxDevice
{
public:
    DynamicVBO* CreateDynamicVBO() override
    {
        return VEXRA_NEW(CpuDynamicVBO, MemLabel::GfxDevice)(nullptr, nullptr, MemLabel::GfxDevice);
    }
};

void BM_DynamicBatchOf1000Meshes(benchmark::State& state)
{
    const BatchMeshes meshes;
    BatchingDevice device;
    uint32_t frame = 0;
    for (auto _ : state)
    {
        // The limits passed are the exact totals of the loop below, so raising the vertices or
        // indices per mesh must raise them too.
        device.BeginDynamicBatching(3, 3, 24, nullptr, kMeshCount * kMeshVertices, kMeshCount * kMeshIndices,
                                    kPrimitiveTriangles);
        for (uint32_t m = 0; m < kMeshCount; ++m)
            device.DynamicBatchMesh(meshes.Input(m), meshes.matrices[m], 0, kMeshVertices, meshes.indices.data(),
                                    kMeshIndices);
        device.EndDynamicBatching(0);
        // Ends the frame inside the timed loop, so each iteration includes the reset. The counter
        // is raised first, so the first reset gets frame 1.
        device.ResetDynamicResources(++frame);
    }
    // Items are meshes here and in the kernel benchmark, so the two rates can be compared
    // directly.
    state.SetItemsProcessed(state.iterations() * kMeshCount);
}
BENCHMARK(BM_DynamicBatchOf1000Meshes);

// The baseline for the batch: the same vertices and matrices go through the transform alone, with
// no indices handled and no device involved.
void BM_VertexTransformKernelOf1000Meshes(benchmark::State& state)
{
    const BatchMeshes meshes;
    std::vector<uint8_t> destination(static_cast<size_t>(kMeshCount) * kMeshVertices * 24);
    // Chosen once outside the loop, so the selection is not part of the measured time.
    const VertexTransformKernel kernel = GetVertexTransformKernel(kVertexPositionNormal, 0);
    for (auto _ : state)
    {
        uint8_t* out = destination.data();
        for (uint32_t m = 0; m < kMeshCount; ++m)
        {
            const uint8_t* begin = meshes.Input(m).vertices;
            // The source range is one mesh, 24 x 24 = 576 bytes. The output moves on by the same
            // amount, packing the meshes one after another into the destination.
            kernel(begin, begin + kMeshVertices * 24, begin, meshes.matrices[m], out, 24, begin);
            out += kMeshVertices * 24;
        }
        benchmark::DoNotOptimize(destination.data());
        // Makes the compiler treat the written vertices as read, so the stores cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMeshCount);
}
BENCHMARK(BM_VertexTransformKernelOf1000Meshes);

// Per draw: the object's world matrix and type, and the world-view matrix a back end reads.
void BM_SetBuiltinMatricesPerDraw(benchmark::State& state)
{
    SpyGfxDevice device;
    Matrix4x4f view = Matrix4x4f::identity;
    view[14] = -10.0f;
    device.SetViewMatrix(view);
    // The count is a power of two, so the index can wrap with a mask of 255 below.
    std::vector<Matrix4x4f> worlds(256, Matrix4x4f::identity);
    for (size_t i = 0; i < worlds.size(); ++i)
        worlds[i][12] = static_cast<float>(i);
    size_t i = 0;
    for (auto _ : state)
    {
        // The matrix changes on every draw and the type alternates, 0 for even and 4 for odd i, so
        // consecutive draws never repeat the same values.
        device.SetWorldMatrixAndType(worlds[i], (i & 1) != 0 ? 4u : 0u);
        // Reading the product back each draw puts its cost in the loop. The view only translates
        // along z, so element 12 is still i.
        benchmark::DoNotOptimize(device.GetWorldViewMatrix().m_Data[12]);
        i = (i + 1) & 255;
    }
}
BENCHMARK(BM_SetBuiltinMatricesPerDraw);
}  // namespace

BENCHMARK_MAIN();
