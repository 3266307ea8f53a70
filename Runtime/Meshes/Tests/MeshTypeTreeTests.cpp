// The mesh's stored form as a type tree, node by node ("<type> <name> <byte size>", "v<n>" for
// versions other than 1, "align" where the stream is aligned after the node), against the golden
// text Golden/MeshTypeTree.txt. VEXRA_WRITE_GOLDEN=1 writes the golden text anew. Meshes of the
// old stored form (version 5: six vertex arrays, strip flags on the sub-meshes) read through their
// stored type tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Meshes/Tests/MeshObjectModel.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Serialize/CheckedBinaryReader.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"

namespace
{
std::string DumpTypeTree(const TypeTree& tree)
{
    std::ostringstream dump;
    for (uint32_t i = 0; i < tree.Root().SubtreeSize(); ++i)
    {
        const TypeTreeIterator node(&tree, i);
        const TypeTreeNode& n = node.GetNode();
        dump << std::string(2u * n.m_Level, ' ') << node.Type() << ' ' << node.Name() << ' ' << n.m_ByteSize;
        if (n.m_Version != 1)
            dump << " v" << n.m_Version;
        if (n.m_MetaFlag & kAlignBytesFlag)
            dump << " align";
        dump << '\n';
    }
    return dump.str();
}

// A sub-mesh as version 1 stored it: a strip flag after the fields.
struct OldSubMesh
{
    SubMesh record;
    uint32_t isTriStrip = 0;
    static const char* GetTypeString() { return "SubMesh"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        record.TransferFields(transfer);
        transfer.Transfer(isTriStrip, "isTriStrip");
    }
};

// A mesh as version 5 stored it (the fields the reader needs).
struct OldMesh
{
    core::string name;
    dynamic_array<OldSubMesh> subMeshes{MemLabel::Test};
    dynamic_array<uint8_t> indexBuffer = dynamic_array<uint8_t>(MemLabel::Test);
    dynamic_array<BoneInfluence> skin{MemLabel::Test};
    OldVertexArrays arrays;
    static const char* GetTypeString() { return "Mesh"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(5);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(subMeshes, "m_SubMeshes");
        transfer.Transfer(indexBuffer, "m_IndexBuffer");
        transfer.Align();
        transfer.Transfer(skin, "m_Skin");
        transfer.Transfer(arrays.positions, "m_Vertices");
        transfer.Transfer(arrays.uv, "m_UV");
        transfer.Transfer(arrays.uv1, "m_UV1");
        transfer.Transfer(arrays.tangents, "m_Tangents");
        transfer.Transfer(arrays.normals, "m_Normals");
        transfer.Transfer(arrays.colors, "m_Colors");
    }
};

// The old mesh written and read into mesh through its own type tree, in either byte order.
void ReadOldMesh(OldMesh& old, Mesh& mesh, TransferOptions options)
{
    ASSERT_TRUE(ReadThroughOwnTypeTree(old, mesh, options));
}

std::vector<float> FloatsOf(const Mesh& mesh, int32_t channel, int32_t dimension)
{
    std::vector<float> out;
    for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
    {
        const float* values = reinterpret_cast<const float*>(mesh.GetVertexData().GetChannelPointer(channel, v).data);
        out.insert(out.end(), values, values + dimension);
    }
    return out;
}
}  // namespace

TEST(MeshTypeTree, OldMeshesWithSixVertexArraysAreReadIntoVertexData)
{
    SpyGfxDevice device;
    StartMeshObjectModel(device);
    struct Case
    {
        const char* name;
        bool normals, colors, uv1, tangents;
        size_t uvCount;   // fewer than the vertices: only that many are copied
        uint32_t mask;
    };
    const Case cases[] = {
        {"all six arrays", true, true, true, true, 3, 0x9F},
        {"positions and a short uv", false, false, false, false, 2, 0x09},
        {"positions only", false, false, false, false, 0, 0x01},
    };
    // Each case in both byte orders.
    for (size_t round = 0; round < 2 * std::size(cases); ++round)
    {
        const Case& c = cases[round / 2];
        const bool swapped = round % 2 != 0;
        const TransferOptions options = swapped ? kSwapEndianess : kNoTransferOptions;
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(swapped ? "swapped" : "native");
        OldMesh old;
        old.name = "Old";
        OldSubMesh strip;
        strip.record.indexCount = 3;
        strip.record.vertexCount = 3;
        strip.isTriStrip = 1;
        old.subMeshes.push_back(strip);
        // A big-endian file holds the index bytes swapped; the writer swaps every value it writes.
        const uint16_t indices[3] = {0, static_cast<uint16_t>(swapped ? 0x100 : 1), static_cast<uint16_t>(swapped ? 0x200 : 2)};
        old.indexBuffer.resize_initialized(sizeof(indices), 0);
        std::memcpy(old.indexBuffer.data(), indices, sizeof(indices));
        old.arrays.positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        for (size_t i = 0; i < c.uvCount; ++i)
            old.arrays.uv.push_back(Vector2f(0.25f * static_cast<float>(i), 0.5f));
        if (c.uv1)
            old.arrays.uv1 = {Vector2f(1, 1), Vector2f(2, 2), Vector2f(3, 3)};
        if (c.tangents)
            old.arrays.tangents = {Vector4f(1, 0, 0, -1), Vector4f(1, 0, 0, 1), Vector4f(0, 1, 0, 1)};
        if (c.normals)
            old.arrays.normals = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
        if (c.colors)
        {
            const uint8_t rgba[3][4] = {{10, 20, 30, 40}, {50, 60, 70, 80}, {90, 100, 110, 120}};
            for (const auto& bytes : rgba)
            {
                OldStoredColor color;
                std::memcpy(&color.rgba, bytes, 4);
                if (swapped)   // the bytes keep their stream order in both byte orders
                    SwapEndianBytes(color.rgba);
                old.arrays.colors.push_back(color);
            }
        }
        Mesh* mesh = Object::Produce<Mesh>();
        mesh->Reset();
        ReadOldMesh(old, *mesh, options);
        EXPECT_EQ(3u, mesh->GetVertexCount());
        EXPECT_EQ(c.mask, mesh->GetChannelMask());
        EXPECT_EQ((std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}), FloatsOf(*mesh, kVertexChannelPosition, 3));
        ASSERT_EQ(1, mesh->GetSubMeshCount());
        EXPECT_EQ(1, mesh->GetSubMesh(0).topology);   // the strip flag
        const uint16_t* read = reinterpret_cast<const uint16_t*>(mesh->GetIndexBuffer().data());
        ASSERT_EQ(6u, mesh->GetIndexBuffer().size());
        EXPECT_EQ((std::vector<uint16_t>{0, 1, 2}), std::vector<uint16_t>(read, read + 3));
        if (c.uvCount != 0)
        {
            std::vector<float> uv{0, 0.5f, 0.25f, 0.5f, 0.5f, 0.5f};
            uv.resize(2 * c.uvCount);
            uv.resize(6, 0.0f);   // vertices past the stored array stay zero
            EXPECT_EQ(uv, FloatsOf(*mesh, kVertexChannelTexCoord0, 2));
        }
        if (c.normals)
        {
            EXPECT_EQ((std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, -1}), FloatsOf(*mesh, kVertexChannelNormal, 3));
        }
        if (c.tangents)
        {
            EXPECT_EQ((std::vector<float>{1, 0, 0, -1, 1, 0, 0, 1, 0, 1, 0, 1}), FloatsOf(*mesh, kVertexChannelTangent, 4));
        }
        if (c.uv1)
        {
            EXPECT_EQ((std::vector<float>{1, 1, 2, 2, 3, 3}), FloatsOf(*mesh, kVertexChannelTexCoord1, 2));
        }
        if (c.colors)
        {
            // r, g, b, a in stream order.
            const uint8_t* color = mesh->GetVertexData().GetChannelPointer(kVertexChannelColor, 2).data;
            EXPECT_EQ((std::vector<uint8_t>{90, 100, 110, 120}), std::vector<uint8_t>(color, color + 4));
        }
        mesh->MainThreadCleanup();
        Object::Delete(mesh);
    }
    StopMeshObjectModel();
}

TEST(MeshTypeTree, EqualsTheGoldenText)
{
    SpyGfxDevice device;
    StartMeshObjectModel(device);
    Mesh* mesh = Object::Produce<Mesh>();
    mesh->Reset();
    TypeTree tree;
    GenerateTypeTree(*mesh, tree, kNoTransferOptions);
    const std::string dump = DumpTypeTree(tree);
    mesh->MainThreadCleanup();
    Object::Delete(mesh);
    StopMeshObjectModel();

    const char* golden = VEXRA_SOURCE_DIR "/Runtime/Meshes/Tests/Golden/MeshTypeTree.txt";
    if (const char* write = std::getenv("VEXRA_WRITE_GOLDEN"); write != nullptr && std::string(write) == "1")
        std::ofstream(golden) << dump;
    std::ifstream in(golden);
    ASSERT_TRUE(in) << golden;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(expected.str(), dump);
}
