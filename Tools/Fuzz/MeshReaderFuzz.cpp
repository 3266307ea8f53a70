// Fuzz target of the mesh reader: any bytes read as a Mesh in the plain and the byte-swapped kind,
// then woken (upload to a spy device), drawn and written again. Built with clang's
// -fsanitize=fuzzer (VEXRA_FUZZ) it is a libFuzzer target; otherwise its own main runs the files
// named on the command line, then random mutations of seed meshes (--rounds N, --seed S): a
// skinned two-sub-mesh mesh stored raw and compressed.
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Meshes/Tests/MeshObjectModel.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Tools/Fuzz/FuzzMainThread.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
SpyGfxDevice* s_Device = nullptr;

void Start()
{
    if (s_Device != nullptr)
        return;
    StartFuzzMainThread();
    s_Device = new SpyGfxDevice;
    StartMeshObjectModel(*s_Device);
}

std::string Write(Mesh& mesh)
{
    dynamic_array<uint8_t> bytes(MemLabel::Test);
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(kReadWriteFromSerializedFile);
    writer.SetCacheWriter(cacher);
    mesh.VirtualTransfer(writer);
    writer.CompleteWriting();
    return std::string(bytes.begin(), bytes.end());
}

void ReadMesh(const uint8_t* data, size_t size)
{
    // What the reader reports about bad input is expected here; it is kept off the console.
    LogCapture quiet;
    dynamic_array<uint8_t> bytes(MemLabel::Test);
    bytes.assign(data, data + size);
    for (const TransferOptions options : {TransferOptions(kReadWriteFromSerializedFile), TransferOptions(kReadWriteFromSerializedFile | kSwapEndianess)})
    {
        Mesh* mesh = Object::Produce<Mesh>();
        mesh->Reset();
        MemoryCacheReader cacher(bytes);
        StreamedBinaryRead reader;
        reader.Init(options, MemLabel::Test);
        reader.InitRead(cacher, 0, bytes.size());
        mesh->VirtualTransfer(reader);
        reader.EndReading();
        mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
        MeshBuffers buffers;
        mesh->GetMeshBuffers(buffers, 0xFF);
        dynamic_array<uint32_t> triangles(MemLabel::Test);
        mesh->GetTriangles(triangles, -1);
        mesh->RecalculateBounds();
        Write(*mesh);
        mesh->MainThreadCleanup();
        Object::Delete(mesh);
    }
}

std::vector<std::string> Seeds()
{
    std::vector<std::string> seeds;
    for (const uint8_t compression : {0, 1, 3})
    {
        Mesh* mesh = Object::Produce<Mesh>();
        mesh->Reset();
        mesh->SetName("Seed");
        const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0.6f, 0.8f}, {0, 0, -1}};
        const Vector4f tangents[4] = {{1, 0, 0, 1}, {1, 0, 0, -1}, {1, 0, 0, 1}, {1, 0, 0, 1}};
        const uint32_t colors[4] = {0xFF0000FFu, 0xFF00FF00u, 0x80FF0000u, 0xFFFFFFFFu};
        const float uvs[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
        const uint32_t triangles[6] = {0, 1, 2, 2, 1, 3};
        const uint32_t strip[4] = {0, 1, 2, 3};
        const BoneInfluence skin[4] = {{{1, 0, 0, 0}, {1, 0, 0, 0}}, {{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}},
                                       {{0.2f, 0.2f, 0.2f, 0.4f}, {0, 1, 0, 1}}, {{1, 0, 0, 0}, {0, 0, 0, 0}}};
        const Matrix4x4f poses[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
        mesh->SetVertices(positions, 4);
        mesh->SetNormals(normals, 4);
        mesh->SetTangents(tangents, 4);
        mesh->SetColors32(colors, 4);
        mesh->SetUVs(0, uvs, 3, 4);
        mesh->SetSubMeshCount(2);
        mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles);
        mesh->SetIndices(strip, 4, 1, kPrimitiveTriangleStrip);
        mesh->SetBindPoses(poses, 2);
        mesh->SetSkin(skin, 4);
        mesh->SetMeshCompression(compression);
        seeds.push_back(Write(*mesh));
        mesh->MainThreadCleanup();
        Object::Delete(mesh);
    }
    return seeds;
}

void Run(const uint8_t* data, size_t size)
{
    Start();
    ReadMesh(data, size);
}

std::vector<std::string> StartedSeeds()
{
    Start();
    return Seeds();
}

const FuzzTarget kTarget{"mesh reader", &Run, &StartedSeeds, 1000};
}  // namespace

VEXRA_FUZZ_ENTRY_POINTS(kTarget)
