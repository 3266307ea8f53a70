// A line and a trail built by the geometry jobs into one chunk of the OpenGL ES device's dynamic
// vertex buffer on Mesa (surfaceless), drawn through their nodes into a small target, read back
// and compared with a golden image kept as text (Tests/Golden/LineAndTrailOnMesa.ppm, tolerance 2
// a channel; VEXRA_WRITE_GOLDEN=1 writes it anew). The program passes positions through, so the
// strips' world-space vertices land where they were built.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BatchRendering/LineNodeDrawing.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenImage.h"
#include "Runtime/Graphics/LineGeometryJobs.h"
#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Graphics/TrailPoints.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/RenderLoops/Tests/MeshObjectsOnMesa.h"
#include "Runtime/Textures/Image.h"

namespace
{
const char kShader[] = VEXRA_SOURCE_DIR "/Runtime/GfxDevice/opengles/Tests/Shaders/ColorTriangle.glsl";
const char kGolden[] = VEXRA_SOURCE_DIR "/Runtime/RenderLoops/Tests/Golden/LineAndTrailOnMesa.ppm";

class LineNodeOnMesa : public MeshObjectsOnMesa
{
protected:
    void ReleaseObjects() override
    {
        m_Queue.reset();
        for (LineParameters* p : m_Parameters)
            p->Release();
        m_Ring.reset();
    }
    LineParameters& MakeParameters(const ColorRGBAf& start, const ColorRGBAf& end, float width)
    {
        LineParameters* p = VEXRA_NEW(LineParameters, MemLabel::Test)(MemLabel::Test);
        const Gradient::ColorKey colors[2] = {{start, 0.0f}, {end, 1.0f}};
        p->colorGradient.SetColorKeys(colors, 2);
        p->widthMultiplier = width;
        p->alignment = 1;  // flat in x-y: the pass-through program shows it as built
        m_Parameters.push_back(p);
        return *p;
    }

    std::vector<LineParameters*> m_Parameters;
    std::unique_ptr<TrailPointRing> m_Ring = std::make_unique<TrailPointRing>(MemLabel::Test);
    std::unique_ptr<RenderNodeQueue> m_Queue = std::make_unique<RenderNodeQueue>();
};
}  // namespace

TEST_F(LineNodeOnMesa, AJoinedCappedLineAndATrailMatchTheirGolden)
{
    // A red-to-blue zig-zag with rounded corners and caps across the top; a green trail of four
    // recorded points along the bottom, its head at the right.
    LineParameters& line = MakeParameters(ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 1), 0.2f);
    line.numCornerVertices = 3;
    line.numCapVertices = 3;
    LineParameters& trail = MakeParameters(ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 1, 0, 1), 0.15f);
    const Vector3f zigzag[4] = {{-0.7f, 0.2f, 0}, {-0.25f, 0.7f, 0}, {0.2f, 0.2f, 0}, {0.7f, 0.6f, 0}};
    for (int i = 0; i < 4; ++i)
        m_Ring->AddPoint(Vector3f(-0.8f + 0.4f * i, -0.4f - 0.1f * (i % 2), 0), 0.1f * i, 0.1f);

    LineGeometryItem items[2] = {};
    items[0] = LineGeometryItem{&line, nullptr, zigzag, 4, false, Matrix4x4f::identity, Matrix4x4f::identity, 0};
    items[1] = LineGeometryItem{&trail, nullptr, nullptr, m_Ring->GetCount() + 1, false,
                                Matrix4x4f::identity, Matrix4x4f::identity, 0};
    items[1].trail = m_Ring->RetainStore();
    items[1].pointsOwner = const_cast<TrailPointStore*>(items[1].trail);
    items[1].trailTail = m_Ring->GetTail();
    items[1].trailHead = Vector3f(0.8f, -0.6f, 0);
    line.Retain();
    trail.Retain();  // the jobs' references

    BeginBackBufferFrame(kSize, kSize);
    const std::unique_ptr<GlslGpuProgramGLES> program = LoadProgram(kShader, "Test/Color");
    ASSERT_NE(nullptr, program);
    DynamicVBOGeometryJobTask tasks[2];
    DynamicVBOChunkHandle chunk;
    ScheduleLineGeometryJobs(CurrentGraphicsDevice(), items, tasks, 2, &chunk);
    ASSERT_TRUE(chunk.IsValid());
    std::vector<LineNodeData> data;
    for (int i = 0; i < 2; ++i)
        data.push_back(LineNodeData{chunk, items[i].vertexByteOffset, tasks[i].vertexCount});
    for (int i = 0; i < 2; ++i)
    {
        RenderNode& node = m_Queue->AppendNode();
        ResetRenderNode(node);
        node.typeData = &data[static_cast<size_t>(i)];
    }
    const int32_t nodes[2] = {0, 1}, subMeshes[2] = {0, 0};
    LineNode::DrawBatch(*m_Queue, RenderNodeBatch{nodes, subMeshes, 2}, 0, 0);
    for (int i = 0; i < 2; ++i)
        m_Queue->GetNode(static_cast<size_t>(i)).typeData = nullptr;

    UseProgram(nullptr);
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, kSize, kSize);
    Image image;
    image.Create(kSize, kSize, kTexFormatRGBA32);
    std::memcpy(image.GetData(), pixels.data(), pixels.size());
    const std::string path = (std::filesystem::temp_directory_path() / "LineAndTrailOnMesa.png").string();
    EXPECT_TRUE(SaveImageAsPNG(image, path.c_str()));
    std::printf("The drawn image: %s\n", path.c_str());
    auto at = [&](int32_t x, int32_t y) { return &pixels[(static_cast<size_t>(y) * kSize + x) * 4]; };
    // The line's red start (upper left), its blue end (upper right), the green trail below, the
    // clear colour in the middle.
    EXPECT_GT(at(5, 19)[0], 200);
    EXPECT_GT(at(27, 25)[2], 150);
    EXPECT_GT(at(16, 9)[1], 200);
    EXPECT_EQ(64, at(16, 14)[0]);
    ExpectGoldenImage(pixels, kSize, kGolden, 2);
}
