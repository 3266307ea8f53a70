// Meshes from text sources, written by the serialized-file writer, loaded, uploaded and drawn by
// the OpenGL ES device on Mesa into a 64 x 64 target that reads back equal to a golden image
// (plain PPM text) within 2 per channel. VEXRA_WRITE_GOLDEN=1 writes the golden image anew.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTest.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenImage.h"
#include "Runtime/Meshes/Tests/MeshObjectModel.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/MeshSource/MeshSource.h"
#include "Runtime/MeshSource/Tests/MeshFiles.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
constexpr int32_t kSize = 64;
const char kGolden[] = VEXRA_SOURCE_DIR "/Runtime/MeshSource/Tests/Golden/CubeAndStrips.ppm";
const char kShader[] = VEXRA_SOURCE_DIR "/Runtime/GfxDevice/opengles/Tests/Shaders/ColorTriangle.glsl";

// A cube in the upper half (positions are clip space: the program passes them through), its
// corners coloured; both windings are drawn, the faces in index order.
const char* const kCube = R"(Mesh name="cube"
vertices
-0.4 0.1 -0.5
0.4 0.1 -0.5
0.6 0.9 -0.5
-0.2 0.9 -0.5
-0.6 0.2 0.5
0.2 0.2 0.5
0.4 0.8 0.5
-0.4 0.8 0.5
colors
ff0000ff
00ff00ff
0000ffff
ffff00ff
ff00ffff
00ffffff
ffffffff
808080ff
submesh triangles
0 2 1 0 3 2  4 5 6 4 6 7  0 1 5 0 5 4
3 6 2 3 7 6  0 4 7 0 7 3  1 2 6 1 6 5
)";

// Two strips of one sub-mesh each in the lower half: a red one on the left, a green one on the
// right.
const char* const kStrips = R"(Mesh name="strips"
vertices
-0.9 -0.9 0
-0.1 -0.9 0
-0.9 -0.1 0
-0.1 -0.1 0
0.1 -0.9 0
0.9 -0.9 0
0.1 -0.1 0
0.9 -0.1 0
colors
ff0000ff
ff0000ff
ff2020ff
ff2020ff
00ff00ff
00ff00ff
20ff20ff
20ff20ff
submesh strip
0 1 2 3
submesh strip
4 5 6 7
)";

class MeshOnMesa : public GlesDevice
{
protected:
    void SetUp() override
    {
        GlesDevice::SetUp();
        if (IsSkipped())
            return;
        char folder[] = "/tmp/vexra-mesh-mesa-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        m_Folder = folder;
        CreateFileSystem();
        StartMeshObjectModel(MakeDevice());
        UseRenderbufferBackBuffer(kSize, kSize);
    }
    void TearDown() override
    {
        if (!m_Folder.empty())
        {
            for (Mesh* mesh : m_Loaded)
            {
                mesh->MainThreadCleanup();
                Object::Delete(mesh);
            }
            ReleaseBackBuffer();
            StopMeshObjectModel();
            DestroyFileSystem();
            std::filesystem::remove_all(m_Folder);
        }
        GlesDevice::TearDown();
    }
    std::vector<Mesh*> WriteAndLoad(const std::vector<std::string>& sources)
    {
        return WriteAndLoadMeshes(sources, m_Folder + "/meshes.assets", false, m_Loaded);
    }
    // Every sub-mesh of the mesh drawn with the bound program.
    void Draw(Mesh& mesh)
    {
        const uint32_t channels = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor);
        MeshBuffers buffers;
        ASSERT_TRUE(mesh.GetMeshBuffers(buffers, channels));
        for (int32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
        {
            const MeshDrawRange sub = mesh.GetSubMeshDrawRange(s, false);
            DrawBuffersRange range;
            range.topology = sub.topology;
            range.firstIndexByte = sub.firstIndexByte;
            range.indexCount = sub.indexCount;
            range.firstVertex = sub.firstVertex;
            range.vertexCount = sub.vertexCount;
            m_Device->DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.declaration);
        }
    }

    std::string m_Folder;
    std::vector<Mesh*> m_Loaded;
};
}  // namespace

TEST_F(MeshOnMesa, TextSourcedMeshesDrawAsTheGoldenImage)
{
    const std::vector<Mesh*> meshes = WriteAndLoad({kCube, kStrips});
    ASSERT_EQ(2u, meshes.size());
    BeginBackBufferFrame(kSize, kSize);
    const std::unique_ptr<GlslGpuProgramGLES> program = LoadProgram(kShader, "Test/Color");
    ASSERT_NE(nullptr, program);
    for (Mesh* mesh : meshes)
        Draw(*mesh);
    UseProgram(nullptr);
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, kSize, kSize);

    // What the strips must give whatever the golden image holds: red left, green right, the clear
    // colour between them.
    auto at = [&](int32_t x, int32_t y) { return &pixels[(static_cast<size_t>(y) * kSize + x) * 4]; };
    EXPECT_EQ(255, at(8, 8)[0]);
    EXPECT_LT(at(8, 8)[1], 0x20);
    EXPECT_EQ(255, at(56, 8)[1]);
    EXPECT_LT(at(56, 8)[0], 0x20);
    EXPECT_EQ(64, at(32, 8)[0]);

    // A copy a person can open, in the temporary folder (its path is printed).
    Image image;
    image.Create(kSize, kSize, kTexFormatRGBA32);
    std::memcpy(image.GetData(), pixels.data(), pixels.size());
    const std::string pngPath = (std::filesystem::temp_directory_path() / "MeshOnMesa-CubeAndStrips.png").string();
    EXPECT_TRUE(SaveImageAsPNG(image, pngPath.c_str()));
    std::printf("The drawn image: %s\n", pngPath.c_str());

    ExpectGoldenImage(pixels, kSize, kGolden, 2);
}
