// Meshes written from ".mesh" sources load from serialized files in both byte orders, raw and
// compressed, and upload; bad sources give errors naming their line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Meshes/Tests/MeshObjectModel.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/MeshSource/MeshSource.h"
#include "Runtime/MeshSource/Tests/MeshFiles.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// The corners sit at -1 and 1 on each axis, so the box has an extent of 1, and the twelve
// triangles give 36 indices. The test reads corner 6, at (1, 1, 1), and the third colour row,
// 0000ffff.
const char* const kCube = R"(Mesh name="cube"   # eight corners, twelve triangles
vertices
-1 -1 -1
1 -1 -1
1 1 -1
-1 1 -1
-1 -1 1
1 -1 1
1 1 1
-1 1 1
colors
ff0000ff
00ff00ff
0000ffff
ffffffff
ff0000ff
00ff00ff
0000ffff
ffffffff
uv 2
0 0
1 0
1 1
0 1
0 0
1 0
1 1
0 1
submesh triangles
0 2 1 0 3 2  4 5 6 4 6 7  0 1 5 0 5 4
3 6 2 3 7 6  0 4 7 0 7 3  1 2 6 1 6 5
)";

// WithCompression puts a level number in place of the word COMPRESSION before the text is parsed.
// The first strip has four 16-bit indices, so the second starts at byte 8. A skin row is read as
// pairs of weight and bone: the second row gives 0.5 to bone 0 and 0.5 to bone 1.
const char* const kStrips = R"(Mesh name="strips" compression=COMPRESSION
vertices
0 0 0
1 0 0
0 1 0
1 1 0
0 2 0
1 2 0
normals
0 0 1
0 0 1
0 0 1
0 0 1
0 0 1
0 0 1
skin
1 0 0 0 0 0 0 0
0.5 0 0.5 1 0 0 0 0
1 1 0 0 0 0 0 0
1 1 0 0 0 0 0 0
1 0 0 0 0 0 0 0
1 0 0 0 0 0 0 0
bindpose
1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
bindpose
1 0 0 5  0 1 0 0  0 0 1 0  0 0 0 1
submesh strip
0 1 2 3
submesh strip
2 3 4 5
blendshape lift
4 0 0 3
)";

// The device is a member, so it is alive before SetUp hands it to the object model and until after
// TearDown has stopped that model.
class MeshSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/vexra-mesh-source-XXXXXX";
        // mkdtemp writes the unique name over the six X characters, so the template has to be a
        // writable array and not a string literal.
        ASSERT_NE(nullptr, mkdtemp(folder));
        m_Folder = folder;
        CreateFileSystem();
        StartMeshObjectModel(device);
    }
    // The meshes go first, because their cleanup deletes buffers through the current device; the
    // object model, the file system and the folder follow in that order.
    void TearDown() override
    {
        for (Mesh* mesh : m_Loaded)
        {
            mesh->MainThreadCleanup();
            Object::Delete(mesh);
        }
        StopMeshObjectModel();
        DestroyFileSystem();
        std::filesystem::remove_all(m_Folder);
    }
    // The path depends on the byte order alone, so the raw and the compressed run of one byte
    // order use the same file name.
    std::vector<Mesh*> WriteAndLoad(const std::vector<std::string>& sources, bool bigEndian)
    {
        return WriteAndLoadMeshes(sources, m_Folder + (bigEndian ? "/big.assets" : "/little.assets"), bigEndian, m_Loaded);
    }
    // 11 is the length of the word COMPRESSION. The word must be in kStrips: replace throws when
    // find returns npos.
    static std::string WithCompression(int level)
    {
        std::string text = kStrips;
        text.replace(text.find("COMPRESSION"), 11, std::to_string(level));
        return text;
    }

    SpyGfxDevice device;
    std::string m_Folder;
    std::vector<Mesh*> m_Loaded;
};
}  // namespace

TEST_F(MeshSourceTest, SourcesLoadInBothByteOrdersRawAndCompressed)
{
    for (const bool big : {false, true})
        for (const int compression : {0, 2})
        {
            SCOPED_TRACE(std::string(big ? "big-endian" : "little-endian") + " compression " + std::to_string(compression));
            const std::vector<Mesh*> meshes = WriteAndLoad({kCube, WithCompression(compression)}, big);
            ASSERT_EQ(2u, meshes.size());
            Mesh& cube = *meshes[0];
            EXPECT_STREQ("cube", cube.GetName());
            EXPECT_EQ(8u, cube.GetVertexCount());
            EXPECT_EQ(36u, cube.GetIndexBuffer().size() / 2);
            EXPECT_FLOAT_EQ(1.0f, cube.GetBounds().m_Extent.z);
            const VertexChannelPointer corner = cube.GetVertexData().GetChannelPointer(kVertexChannelPosition, 6);
            EXPECT_EQ(1.0f, reinterpret_cast<const float*>(corner.data)[1]);
            // The row 0000ffff is red, green, blue, alpha, and the bytes lie in that order
            // whatever the byte order of the file.
            EXPECT_EQ(0, std::memcmp(cube.GetVertexData().GetChannelPointer(kVertexChannelColor, 2).data, "\x00\x00\xFF\xFF", 4));

            Mesh& strips = *meshes[1];
            ASSERT_EQ(6u, strips.GetVertexCount());
            EXPECT_EQ(2, strips.GetSubMeshCount());
            EXPECT_EQ(8u, strips.GetSubMesh(1).firstByte);
            EXPECT_EQ(kPrimitiveTriangleStrip, strips.GetSubMesh(1).topology);
            ASSERT_EQ(6u, strips.GetSkin().size());
            // Compression stores weights in 31sts and cuts the fraction off: 0.5 * 31 = 15.5
            // becomes 15, which reads back as 15/31. The raw file keeps 0.5 exactly.
            EXPECT_FLOAT_EQ(compression ? 15.0f / 31 : 0.5f, strips.GetSkin()[1].weight[0]);
            EXPECT_EQ(1, strips.GetSkin()[1].boneIndex[1]);
            // The bind pose is written row by row, so the 5 in "1 0 0 5" is row 0, column 3: a
            // shift along x.
            EXPECT_EQ(5.0f, strips.GetBindPoses()[1].Get(0, 3));
            ASSERT_EQ(1u, strips.GetBlendShapes().channels.size());
            EXPECT_EQ("lift", std::string(strips.GetBlendShapes().channels[0].name.c_str()));
            EXPECT_FLOAT_EQ(1.5f, strips.GetBounds().m_Extent.z);   // the blend shape lifts a vertex by 3
            const VertexChannelPointer top = strips.GetVertexData().GetChannelPointer(kVertexChannelPosition, 5);
            // Level 2 packs positions in 16 bits. The coordinates of this mesh run from 0 to 2, so
            // one step is 2/65535; raw positions must match exactly.
            EXPECT_NEAR(2.0f, reinterpret_cast<const float*>(top.data)[1], compression ? 2.0f / 65535 : 0.0f);

            // Both upload, the strips as triangle lists.
            MeshBuffers buffers;
            ASSERT_TRUE(strips.GetMeshBuffers(buffers, 1));
            // Passing true for tessellation is what selects the triangle list of a strip; with
            // false the range would stay a strip over the original indices.
            const MeshDrawRange range = strips.GetSubMeshDrawRange(1, true);
            EXPECT_EQ(kPrimitiveTriangles, range.topology);
            const uint16_t* uploaded = reinterpret_cast<const uint16_t*>(device.GetBufferData(buffers.indexBuffer));
            const uint16_t* triangles = uploaded + range.firstIndexByte / 2;
            // The strip 2 3 4 5 gives 2 3 4 and then 3 4 5, whose first two indices are swapped to
            // 4 3 5 to keep the winding.
            EXPECT_EQ((std::vector<uint16_t>{2, 3, 4, 4, 3, 5}), std::vector<uint16_t>(triangles, triangles + range.indexCount));
            EXPECT_TRUE(cube.GetMeshBuffers(buffers, 1 | 4));
        }
}

TEST_F(MeshSourceTest, BadSourcesNameTheirLine)
{
    struct Case
    {
        const char* source;
        const char* error;
    };
    const Case cases[] = {
        {"", "bad.mesh line 1: the source names no mesh"},
        {"Texture2D size=2x2", "bad.mesh line 1: the source does not start with Mesh"},
        {"Mesh compression=4", "bad.mesh line 1: unknown or out-of-range setting compression=4"},
        {"Mesh\n0 0 0", "bad.mesh line 2: rows before the first section"},
        {"Mesh\nvertices\n0 0\n", "bad.mesh line 3: a vertices row holds 2 numbers, not 3"},
        {"Mesh\nvertices\n0 0 x\n", "bad.mesh line 3: not a number: x"},
        {"Mesh\nvertices\n0 0 0\nnormals\n0 0 1\n0 0 1", "bad.mesh line 6: normals holds 2 rows for 1 vertices"},
        {"Mesh\nvertices\n0 0 0\nsubmesh triangles\n0 0 1", "bad.mesh line 5: sub-mesh 0 names vertex 1 of 1"},
        {"Mesh\nvertices\n0 0 0\nsubmesh fans\n0 0 0", "bad.mesh line 4: unknown topology (triangles, strip, quads, lines, linestrip, points)"},
        {"Mesh\nvertices\n0 0 0\nsubmesh\n70000 0 0", "bad.mesh line 5: index 70000 is not a 16-bit index"},
        {"Mesh\nvertices\n0 0 0\nskin\n1 2 0 0 0 0 0 0", "bad.mesh line 5: bone 2 has no bind pose"},
        {"Mesh\nvertices\n0 0 0\ncolors\nff00ff", "bad.mesh line 5: a colour row is one rrggbbaa hex value"},
        {"Mesh\nvertices\n0 0 0\nuv 5\n0 0", "bad.mesh line 4: uv takes its dimension (1 to 4)"},
        {"Mesh name=\"open", "bad.mesh line 1: a quote is not closed"},
        {"Mesh\nfaces", "bad.mesh line 2: rows before the first section"},
    };
    // One set takes the sources one after another, so a refused source must leave nothing behind
    // that would change the next answer.
    MeshSourceSet set;
    for (const Case& c : cases)
    {
        core::string error;
        EXPECT_EQ(nullptr, set.Make(core::string(c.source), "bad.mesh", error)) << c.source;
        EXPECT_EQ(std::string(c.error), std::string(error.c_str())) << c.source;
    }
}
