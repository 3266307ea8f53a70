// The mesh's stored form as a type tree, node by node ("<type> <name> <byte size>", "v<n>" for
// versions other than 1, "align" where the stream is aligned after the node), against the golden
// text Golden/MeshTypeTree.txt. VEXRA_WRITE_GOLDEN=1 writes the golden text anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Runtime/Meshes/Tests/MeshObjectModel.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"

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
}  // namespace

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
