// Fuzz target of the skin and blend-shape readers: any bytes read as a Mesh (both byte orders),
// woken, then deformed the way skinned drawing does it: per-bone boxes, the weights for 1, 2 and 4
// bones, blend shapes at weights below, between and past their frames, and the four-vertex
// evaluation. Without libFuzzer its own main runs files, a corpus or random mutations of seed
// meshes (FuzzSupport.h): a two-bone strip with two blend-shape channels (one of two frames),
// stored raw and compressed.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Meshes/MeshSkinning.h"
#include "Runtime/Meshes/Tests/MeshObjectModel.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Tools/Fuzz/FuzzMainThread.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
// Feeds arbitrary bytes to the mesh reader and runs the skinning and blend-shape code on whatever
// comes out. Run and StartedSeeds both call Start first, because reading a mesh and writing a seed
// need the same thread, device and object model. Seeds builds meshes and stores them through
// Write, the mirror of the path ReadMesh takes back in. ReadMesh hands each loaded mesh to Deform
// before destroying it, so no mesh outlives one input; only the device is kept between inputs.
SpyGfxDevice* s_Device = nullptr;

// The device doubles as the "already started" mark, so a second call returns at once. The object
// model is given a reference to the device, which is why the device is made first and is kept for
// the rest of the run.
void Start()
{
    if (s_Device != nullptr)
        return;
    StartFuzzMainThread();
    s_Device = new SpyGfxDevice;
    StartMeshObjectModel(*s_Device);
}

// Sizes each buffer from the counts of the loaded mesh, since those counts come from the input and
// no fixed size would hold.
void Deform(Mesh& mesh)
{
    mesh.ComputeCachedBonesBounds();
    const int32_t bones = static_cast<int32_t>(mesh.GetBindPoses().size());
    const int32_t channels = static_cast<int32_t>(mesh.GetBlendShapes().channels.size());
    // One weight more than there are channels: the list is not empty for a mesh without channels,
    // and the weight count passed on is larger than the channel count.
    std::vector<float> weights(static_cast<size_t>(channels) + 1);
    for (size_t i = 0; i < weights.size(); ++i)
        weights[i] = static_cast<float>(i % 4) * 50.0f;   // 0, 50, 100, 150, ...
    // Room for the widest skinned vertex for each vertex, whatever layout the mesh has; the three
    // rounds below overwrite the same buffer.
    std::vector<uint8_t> destination(static_cast<size_t>(mesh.GetVertexCount()) * kMaxSkinnedVertexStride);
    for (const int32_t bonesPerVertex : {1, 2, 4})
    {
        SkinDeformInfo* info = CreateSkinDeformInfo(bones, channels);
        // When the fill refuses the mesh, the deformation is skipped, but the info is still
        // released below.
        if (FillSkinDeformInfo(mesh, *info, bonesPerVertex, destination.data(), weights.data(),
                               static_cast<int32_t>(weights.size())))
        {
            // The matrices have to be set before deforming. Identity keeps the result dependent on
            // the mesh's own data alone.
            for (int32_t b = 0; b < bones; ++b)
                info->skinMatrices[b] = Matrix4x4f::identity;
            DeformSkinnedMesh(*info);
            // The portable skinning also runs by itself over the same source and destination; it
            // is left out when the info has no bones.
            if (info->boneCount > 0)
                SkinVerticesPortable(*info, info->source, destination.data());
        }
        ReleaseSkinDeformInfo(info);
    }
    BlendShapeInput input;
    input.weights = weights.data();
    input.weightCount = static_cast<uint32_t>(weights.size());
    input.shapes = &mesh.GetBlendShapes();
    // The last index lies beyond the vertices of a mesh, so the lookup of a vertex that no shape
    // lists is exercised too. Each of the four vertices has three floats, hence arrays of 12.
    const uint32_t four[4] = {0, 1, 2, 0xFFFFFFFFu};
    float positions[12] = {}, normals[12] = {};
    ApplyBlendShapesToFourVertices(input, four, positions, normals);
}

void ReadMesh(const uint8_t* data, size_t size)
{
    LogCapture quiet;
    dynamic_array<uint8_t> bytes(MemLabel::Test);
    bytes.assign(data, data + size);
    // The same bytes are read twice, each time into a fresh mesh, so that nothing from the
    // native-order pass leaks into the swapped one.
    for (const TransferOptions options :
         {TransferOptions(kReadWriteFromSerializedFile), TransferOptions(kReadWriteFromSerializedFile | kSwapEndianess)})
    {
        Mesh* mesh = Object::Produce<Mesh>();
        // Reset gives the fields their defaults before the transfer, which may leave some of them
        // unset on damaged input.
        mesh->Reset();
        MemoryCacheReader cacher(bytes);
        StreamedBinaryRead reader;
        reader.Init(options, MemLabel::Test);
        reader.InitRead(cacher, 0, bytes.size());
        mesh->VirtualTransfer(reader);
        reader.EndReading();
        mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
        Deform(*mesh);
        mesh->MainThreadCleanup();
        Object::Delete(mesh);
    }
}

// Bytes are taken only after CompleteWriting, when the writer has handed over what it holds. The
// string is built from a range, so zero bytes inside the data are kept.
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

std::vector<std::string> Seeds()
{
    std::vector<std::string> seeds;
    for (const uint8_t compression : {0, 1})
    {
        Mesh* mesh = Object::Produce<Mesh>();
        mesh->Reset();
        mesh->SetName("Seed");
        // The weights of each vertex sum to 1. The third uses four slots on two bones: bone 0 gets
        // 0.2 + 0.2 = 0.4 and bone 1 gets 0.2 + 0.4 = 0.6.
        const BoneInfluence skin[4] = {{{1, 0, 0, 0}, {0, 0, 0, 0}}, {{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}},
                                       {{0.2f, 0.2f, 0.2f, 0.4f}, {0, 1, 0, 1}}, {{0, 1, 0, 0}, {0, 1, 0, 0}}};
        mesh->SetSkin(skin, 4);
        const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0.6f, 0.8f}, {0, 0, -1}};
        const Vector4f tangents[4] = {{1, 0, 0, 1}, {1, 0, 0, -1}, {1, 0, 0, 1}, {1, 0, 0, 1}};
        const uint32_t strip[4] = {0, 1, 2, 3};
        mesh->SetVertices(positions, 4);
        mesh->SetNormals(normals, 4);
        mesh->SetTangents(tangents, 4);
        mesh->SetIndices(strip, 4, 0, kPrimitiveTriangleStrip);
        const Matrix4x4f poses[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
        mesh->SetBindPoses(poses, 2);
        BlendShapeData& shapes = mesh->GetWritableBlendShapes();
        const Vector3f up(0, 0, 1), none(0, 0, 0);
        shapes.vertices.push_back(BlendShapeVertex{up, up, up, 1});
        shapes.vertices.push_back(BlendShapeVertex{up, none, none, 2});
        shapes.vertices.push_back(BlendShapeVertex{up, up, none, 0});
        shapes.vertices.push_back(BlendShapeVertex{up, none, none, 3});
        // The three frames cut the list of four shape vertices into the runs 0-1, 2 and 3. A run
        // that reached past the list would make the seed invalid.
        shapes.shapes.push_back(MeshBlendShape{0, 2, true, true});
        shapes.shapes.push_back(MeshBlendShape{2, 1, true, false});
        shapes.shapes.push_back(MeshBlendShape{3, 1, false, false});
        MeshBlendShapeChannel two, one;
        two.name = "two";
        two.frameCount = 2;
        one.name = "one";
        one.frameIndex = 2;
        one.frameCount = 1;
        shapes.channels.push_back(two);
        shapes.channels.push_back(one);
        // One full weight for each frame, in frame order: 50 and 100 for "two", 100 for "one".
        // Deform gives these channels the weights 0 and 50, so "one" is evaluated halfway to its
        // only frame.
        shapes.fullWeights.push_back(50.0f);
        shapes.fullWeights.push_back(100.0f);
        shapes.fullWeights.push_back(100.0f);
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

// Seeds may be asked for before the first input runs, and building them already needs the object
// model.
std::vector<std::string> StartedSeeds()
{
    Start();
    return Seeds();
}

const FuzzTarget kTarget{"skin reader", &Run, &StartedSeeds, 1000};
}  // namespace

VEXRA_FUZZ_ENTRY_POINTS(kTarget)
