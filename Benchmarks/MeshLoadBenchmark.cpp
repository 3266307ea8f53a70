// Loading a 65,000-vertex mesh (positions, normals, colours, one UV set, 16-bit triangles) from a
// serialized file our writer made, against memcpy of the same stored bytes in the same run. The
// load is the persistent read of the object (the type-checked transfer into a new mesh, the checks
// of its geometry included); the upload to a device is not included.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Meshes/Tests/MeshObjectModel.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
constexpr uint32_t kVertices = 65000;

struct MeshFile
{
    std::string path;
    uint64_t objectBytes = 0;
};

// The mesh file, written once: a grid of 250 x 260 vertices.
const MeshFile& GetMeshFile()
{
    static MeshFile file;
    if (!file.path.empty())
        return file;
    file.path = (std::filesystem::temp_directory_path() / "vexra-mesh-load-benchmark.assets").string();
    Mesh* mesh = Object::Produce<Mesh>();
    mesh->Reset();
    mesh->SetName("grid");
    std::vector<Vector3f> positions, normals;
    std::vector<uint32_t> colors;
    std::vector<float> uvs;
    for (uint32_t v = 0; v < kVertices; ++v)
    {
        const float x = static_cast<float>(v % 250), y = static_cast<float>(v / 250);
        positions.push_back(Vector3f(x, y, 0.01f * x * y));
        normals.push_back(Vector3f(0, 0, 1));
        colors.push_back(0xFF000000u | v);
        uvs.push_back(x / 250);
        uvs.push_back(y / 260);
    }
    std::vector<uint32_t> indices;
    for (uint32_t y = 0; y + 1 < 260; ++y)
        for (uint32_t x = 0; x + 1 < 250; ++x)
        {
            const uint32_t a = y * 250 + x;
            for (const uint32_t index : {a, a + 1, a + 250, a + 250, a + 1, a + 251})
                indices.push_back(index);
        }
    mesh->SetVertices(positions.data(), kVertices);
    mesh->SetNormals(normals.data(), kVertices);
    mesh->SetColors32(colors.data(), kVertices);
    mesh->SetUVs(0, uvs.data(), 2, kVertices);
    mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles, false);
    SerializedFileWriter writer{SerializedFileWriterOptions()};
    writer.AddObject(1, *mesh);
    writer.WriteToFile(core::string(file.path.c_str()));
    file.objectBytes = mesh->GetVertexData().GetDataSize() + mesh->GetIndexBuffer().size();
    mesh->MainThreadCleanup();
    Object::Delete(mesh);
    return file;
}

void BM_LoadMeshFromSerializedFile(benchmark::State& state)
{
    const MeshFile& meshFile = GetMeshFile();
    SerializedFile* file = CreateSerializedFile();
    if (file->InitializeRead(core::string(meshFile.path.c_str()), nullptr, 7168, false, 0, 0, 0xFFFFFFFFu) != 0)
    {
        state.SkipWithError("the mesh file could not be opened");
        return;
    }
    for (auto _ : state)
    {
        Mesh* mesh = Object::Produce<Mesh>();
        file->ReadObject(1, 1, false, *mesh);
        benchmark::DoNotOptimize(mesh->GetVertexCount());
        mesh->MainThreadCleanup();
        Object::Delete(mesh);
    }
    file->Release();
    state.SetItemsProcessed(state.iterations() * kVertices);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(meshFile.objectBytes));
}
BENCHMARK(BM_LoadMeshFromSerializedFile)->Unit(benchmark::kMicrosecond);

// The peer: the same vertex and index bytes copied.
void BM_MemcpyMeshBytes(benchmark::State& state)
{
    const MeshFile& meshFile = GetMeshFile();
    std::vector<uint8_t> source(meshFile.objectBytes, 0x5A), target(meshFile.objectBytes);
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(meshFile.objectBytes));
}
BENCHMARK(BM_MemcpyMeshBytes)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    CreateFileSystem();
    SpyGfxDevice device;
    StartMeshObjectModel(device);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopMeshObjectModel();
    DestroyFileSystem();
    std::filesystem::remove(GetMeshFile().path);
    return 0;
}
