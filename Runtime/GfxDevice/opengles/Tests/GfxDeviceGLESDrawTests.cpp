// Draws of the OpenGL ES device on Mesa: a clear and a triangle from one GLSL text matched against
// a golden image (direct and with "force-gfx-mt", which still makes the device direct), the vertex
// attributes from declarations and default streams, base vertices with and without GL support,
// instancing, the statistics, indirect and procedural draws, programs that must not draw, the
// dynamic vertex buffer over the device's buffers, and the GPU skinning answers.
#include <gtest/gtest.h>
#include <GLES3/gl31.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlTestSupport.h"

namespace
{
constexpr int32_t kSize = 32;
const char kGoldenTriangle[] = VEXRA_SOURCE_DIR "/Runtime/GfxDevice/opengles/Tests/Golden/ColorTriangle.ppm";

core::string ReadShaderText(const char* name)
{
    const std::string path = std::string(VEXRA_SOURCE_DIR "/Runtime/GfxDevice/opengles/Tests/Shaders/") + name;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << path;
    return core::string(text.str().c_str());
}

struct Vertex
{
    float x, y, z;
    uint8_t r, g, b, a;
};
static_assert(sizeof(Vertex) == 16);

// Position (three floats) and colour (four bytes) in stream 0; colourStream moves the colour to
// the start of a stream of its own.
VertexChannelLayout ColorLayout(uint8_t colourStream = 0)
{
    VertexChannelLayout layout{};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kVertexChannelColor] =
        ChannelInfo{colourStream, static_cast<uint8_t>(colourStream == 0 ? 12 : 0), kChannelFormatColor, 4};
    return layout;
}

// The clear and triangle of the golden image: red, green and blue corners on dark grey.
const Vertex kTriangle[3] = {
    {-0.75f, -0.75f, 0, 255, 0, 0, 255}, {0.75f, -0.75f, 0, 0, 255, 0, 255}, {0.0f, 0.75f, 0, 0, 0, 255, 255}};

// Plain PPM (the text form) of RGBA pixels, rows bottom first as GL reads them.
std::string ToPlainPPM(const std::vector<uint8_t>& rgba, int32_t width, int32_t height)
{
    std::string out = "P3\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int32_t y = height - 1; y >= 0; --y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            out += std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + (x + 1 < width ? " " : "");
        }
        out += "\n";
    }
    return out;
}

// The RGB pixels of a plain PPM, rows bottom first; empty when the text is no such image.
std::vector<uint8_t> ReadPlainPPM(const char* path, int32_t& width, int32_t& height)
{
    std::ifstream in(path);
    std::string magic;
    int32_t maximum = 0;
    if (!(in >> magic >> width >> height >> maximum) || magic != "P3" || width <= 0 || height <= 0 || width > 128 ||
        height > 128 || maximum != 255)
        return {};
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int32_t y = height - 1; y >= 0; --y)
        for (int32_t x = 0; x < width * 3; ++x)
        {
            int value = -1;
            if (!(in >> value) || value < 0 || value > 255)
                return {};
            rgb[static_cast<size_t>(y) * width * 3 + x] = static_cast<uint8_t>(value);
        }
    return rgb;
}

// How far the frame is from the golden image: the largest difference of one channel.
int32_t LargestDifference(const std::vector<uint8_t>& rgba, const std::vector<uint8_t>& rgb)
{
    int32_t largest = 0;
    for (size_t i = 0; i * 3 < rgb.size(); ++i)
        for (size_t c = 0; c < 3; ++c)
            largest = std::max(largest, std::abs(static_cast<int32_t>(rgba[i * 4 + c]) - rgb[i * 3 + c]));
    return largest;
}

// A colour and a depth renderbuffer as the back buffer of the device, released with it.
struct BackBuffer
{
    GfxDeviceGLES* device = nullptr;
    uint32_t colorName = 0, depthName = 0;
    RenderSurfaceGLES* color = nullptr;
    RenderSurfaceGLES* depth = nullptr;

    void Make(GfxDeviceGLES& d)
    {
        device = &d;
        GlApi& api = d.GetApi();
        colorName = api.CreateRenderbuffer(1, GlTranslation::RowOfGlFormat(GL_RGBA8), kSize, kSize);
        depthName = api.CreateRenderbuffer(1, GlTranslation::RowOfGlFormat(GL_DEPTH24_STENCIL8), kSize, kSize);
        color = d.CreateRenderSurfaceGLES(nullptr, true, 0, colorName, GL_RGBA8, kSize, kSize, 1, true);
        depth = d.CreateRenderSurfaceGLES(nullptr, false, 0, depthName, GL_DEPTH24_STENCIL8, kSize, kSize, 1, true);
        d.SetBackBufferSurfaces(color, depth);
        d.SetRenderTargets(InitRenderTargetSetup(d.GetBackBufferColorSurface(), d.GetBackBufferDepthSurface()));
        d.SetViewport(RectInt{0, 0, kSize, kSize});
        // Both windings are drawn.
        d.SetRasterState(d.CreateRasterState(GfxRasterState{0, 0, 0.0f}));
    }
    void Release()
    {
        if (device == nullptr)
            return;
        GlApi& api = device->GetApi();
        for (RenderSurfaceGLES* s : {color, depth})
        {
            device->DestroyRenderSurfacePlatform(s);
            device->DeleteTexture(s->textureID);
            device->DeallocRenderSurface(s);
        }
        api.DeleteRenderbuffer(colorName);
        api.DeleteRenderbuffer(depthName);
        device = nullptr;
    }
};

std::vector<uint8_t> ReadBack(GfxDeviceGLES& device)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
    return pixels;
}

const uint8_t* PixelAt(const std::vector<uint8_t>& pixels, int32_t x, int32_t y)
{
    return &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
}

// The program bound for the next draws, through the pass path (the vertex entry holds it).
void BindProgram(GfxDeviceGLES& device, GpuProgram* program)
{
    GpuProgram* programs[kShaderStageCount] = {program};
    device.SetShadersThreadable(programs, nullptr, nullptr);
}

GfxBufferDesc Desc(uint32_t size, int32_t target)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = target;
    return desc;
}

// The golden frame: the clear and one triangle drawn from a buffer, read back.
std::vector<uint8_t> DrawTriangleFrame(GfxDeviceGLES& device)
{
    BackBuffer back;
    back.Make(device);
    GlslGpuProgramGLES program(device.GetApi(), ReadShaderText("ColorTriangle.glsl"), "Test/Color");
    EXPECT_TRUE(program.IsSupported());
    device.Clear(1 | 2, ColorRGBAf(0.25f, 0.25f, 0.25f, 1.0f), 1.0f, 0);
    BindProgram(device, &program);
    GfxBuffer* vertices = device.CreateBuffer(Desc(sizeof(kTriangle), kGfxBufferTargetVertex), kTriangle, 0);
    const VertexStreamSource stream{vertices, sizeof(Vertex)};
    DrawBuffersRange range;
    range.vertexCount = 3;
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, device.GetVertexDeclaration(ColorLayout()));
    std::vector<uint8_t> pixels = ReadBack(device);
    device.DeleteBuffer(vertices);
    BindProgram(device, nullptr);
    back.Release();
    return pixels;
}

// The golden image is the project's own frame: VEXRA_WRITE_GOLDEN=1 writes it anew.
void ExpectGoldenTriangle(const std::vector<uint8_t>& pixels)
{
    if (const char* write = std::getenv("VEXRA_WRITE_GOLDEN"); write != nullptr && write[0] == '1')
    {
        std::ofstream(kGoldenTriangle) << ToPlainPPM(pixels, kSize, kSize);
    }
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> golden = ReadPlainPPM(kGoldenTriangle, width, height);
    ASSERT_EQ(width, kSize);
    ASSERT_EQ(height, kSize);
    EXPECT_LE(LargestDifference(pixels, golden), 1) << ToPlainPPM(pixels, kSize, kSize);
}
}  // namespace

// --- The golden triangle, direct and with "force-gfx-mt" -----------------------------------------

TEST(GlesGoldenTriangle, TheFrameMatchesTheGoldenImageAndForceGfxMtStillDrawsDirect)
{
    EglSurfacelessContext context;
    if (!context.Create())
        GTEST_SKIP() << "no surfaceless OpenGL ES context: " << context.GetError();
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    const bool hadMap = TextureHandleMap::Exists();
    if (hadMap)
        TextureHandleMap::Destroy();
    InstallGfxDeviceGLESFactory();
    std::vector<uint8_t> direct;
    for (const char* argument : {"", "-force-gfx-mt"})
    {
        SCOPED_TRACE(argument);
        ArgumentScope arguments(argument[0] != 0 ? std::vector<const char*>{"player", argument}
                                                 : std::vector<const char*>{"player"});
        SetGfxThreadingMode(kGfxThreadingModeAuto);
        ParseGfxThreadingModeArguments();
        SetGfxRenderingInterface(kShellRenderingOpenGLES3);
        LogCapture log;
        GfxDevice* device = InitializeGfxDeviceWithProcessors(0, 4);
        ASSERT_NE(device, nullptr);
        // The OpenGL ES device is never put behind a client.
        EXPECT_EQ(GetRealGfxDevicePointer(), nullptr);
        EXPECT_EQ(log.Console().find("creating device client"), std::string::npos) << log.Console();
        auto& gles = static_cast<GfxDeviceGLES&>(*device);
        EXPECT_EQ(gles.GetLevel(), kGlLevelES30);
        const std::vector<uint8_t> pixels = DrawTriangleFrame(gles);
        ExpectGoldenTriangle(pixels);
        if (direct.empty())
            direct = pixels;
        else
            EXPECT_EQ(pixels, direct);
        DestroyGfxDevice();
    }
    SetGfxRenderingInterface(0);
    SetGfxThreadingMode(kGfxThreadingModeAuto);
    SetGfxDeviceFactories(nullptr);
    SetGpuProgramFactories(nullptr);
    if (hadMap)
        TextureHandleMap::Create();
    GetGraphicsCaps() = savedCaps;
    context.Destroy();
}

// --- Draws on one device ------------------------------------------------------------------------

namespace
{
// A device on a surfaceless context with a 32 x 32 back buffer, the colour program built, and its
// GL table counting calls.
class GlesDraw : public GlesDeviceContextTest
{
protected:
    void SetUp() override
    {
        GlesDeviceContextTest::SetUp();
        if (IsSkipped())
            return;
        m_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
        ASSERT_NE(m_Device, nullptr);
        m_Back.Make(*m_Device);
        m_Program = VEXRA_NEW(GlslGpuProgramGLES, MemLabel::GfxDevice)(m_Device->GetApi(),
                                                                        ReadShaderText("ColorTriangle.glsl"), "Test/Color");
        ASSERT_TRUE(m_Program->IsSupported());
        CountGlCalls(m_Device->GetApi().gl);
        Clear();
        BindProgram(*m_Device, m_Program);
        m_Device->ResetFrameStats();
        GlCallLog::Reset();
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            for (GfxBuffer* buffer : m_Buffers)
                m_Device->DeleteBuffer(buffer);
            if (m_Program != nullptr)
                m_Device->DestroyGpuProgram(m_Program);
            m_Back.Release();
            VEXRA_DELETE(m_Device, MemLabel::GfxDevice);
        }
        GlesDeviceContextTest::TearDown();
    }
    void Clear() { m_Device->Clear(1 | 2, ColorRGBAf(0, 0, 0, 1), 1.0f, 0); }
    GfxBuffer* Buffer(const void* data, uint32_t size, int32_t target)
    {
        m_Buffers.push_back(m_Device->CreateBuffer(Desc(size, target), data, 0));
        return m_Buffers.back();
    }
    VertexDeclaration* Declaration(uint8_t colourStream = 0)
    {
        return m_Device->GetVertexDeclaration(ColorLayout(colourStream));
    }
    int DrawCalls() const
    {
        int total = 0;
        for (const char* name : {"glDrawArrays", "glDrawArraysInstanced", "glDrawElements", "glDrawElementsInstanced",
                                 "glDrawElementsBaseVertex", "glDrawElementsInstancedBaseVertex", "glDrawArraysIndirect",
                                 "glDrawElementsIndirect"})
            total += GlCallLog::Of(name);
        return total;
    }

    GfxDeviceGLES* m_Device = nullptr;
    BackBuffer m_Back;
    GlslGpuProgramGLES* m_Program = nullptr;
    std::vector<GfxBuffer*> m_Buffers;
};

// Two triangles side by side: the left one red, the right one green, with indices 0 1 2.
const Vertex kTwoTriangles[6] = {
    {-1.0f, -1.0f, 0, 255, 0, 0, 255}, {-0.1f, -1.0f, 0, 255, 0, 0, 255}, {-0.55f, 1.0f, 0, 255, 0, 0, 255},
    {0.1f, -1.0f, 0, 0, 255, 0, 255},  {1.0f, -1.0f, 0, 0, 255, 0, 255},  {0.55f, 1.0f, 0, 0, 255, 0, 255}};
const uint16_t kTriangleIndices[3] = {0, 1, 2};
}  // namespace

TEST_F(GlesDraw, RangesWithABaseVertexDrawTheirOwnVerticesWithOrWithoutGlSupport)
{
    GfxDeviceGLES& d = *m_Device;
    GfxBuffer* vertices = Buffer(kTwoTriangles, sizeof(kTwoTriangles), kGfxBufferTargetVertex);
    GfxBuffer* indices = Buffer(kTriangleIndices, sizeof(kTriangleIndices), kGfxBufferTargetIndex);
    const VertexStreamSource stream{vertices, sizeof(Vertex)};
    const bool glHasBaseVertex = d.GetApi().gl.glDrawElementsBaseVertex != nullptr;
    for (bool baseVertex : {false, true})
    {
        if (baseVertex && !glHasBaseVertex)
            continue;
        SCOPED_TRACE(baseVertex ? "GL base vertex" : "base vertex in the offsets");
        GetGraphicsCaps().gles.hasBaseVertex = baseVertex;
        Clear();
        // Base vertices 0, 0, 3: the right triangle comes only from the third range.
        DrawBuffersRange ranges[3];
        for (DrawBuffersRange& r : ranges)
            r.indexCount = r.vertexCount = 3;
        ranges[2].baseVertex = 3;
        GlCallLog::Reset();
        d.DrawBuffers(indices, &stream, 1, ranges, 3, Declaration());
        const std::vector<uint8_t> pixels = ReadBack(d);
        EXPECT_EQ(PixelAt(pixels, 8, 4)[0], 255);    // left: red
        EXPECT_EQ(PixelAt(pixels, 24, 4)[1], 255);   // right: green
        EXPECT_EQ(PixelAt(pixels, 24, 4)[0], 0);
        // Attributes are pointed once with GL's base vertex, else for the first and third ranges.
        EXPECT_EQ(GlCallLog::Of("glVertexAttribPointer"), 2 * (baseVertex ? 1 : 2));
        EXPECT_EQ(GlCallLog::Of("glDrawElementsBaseVertex"), baseVertex ? 1 : 0);
        EXPECT_EQ(GlCallLog::Of("glDrawElements"), baseVertex ? 2 : 3);
    }
}

TEST_F(GlesDraw, InstancingAndStatisticsFollowEachRange)
{
    GfxDeviceGLES& d = *m_Device;
    GfxBuffer* vertices = Buffer(kTwoTriangles, sizeof(kTwoTriangles), kGfxBufferTargetVertex);
    GfxBuffer* indices = Buffer(kTriangleIndices, sizeof(kTriangleIndices), kGfxBufferTargetIndex);
    const VertexStreamSource stream{vertices, sizeof(Vertex)};
    struct Case
    {
        const char* what;
        bool indexed;
        int32_t topology;
        uint32_t count, instances;
        const char* call;
        uint32_t primitives, vertices;
    } const cases[] = {
        {"one instance", true, kPrimitiveTriangles, 3, 1, "glDrawElements", 1, 3},
        {"no instance count counts one", true, kPrimitiveTriangles, 3, 0, "glDrawElements", 1, 3},
        {"two instances", true, kPrimitiveTriangles, 3, 2, "glDrawElementsInstanced", 2, 6},
        {"arrays, three instances", false, kPrimitiveTriangles, 6, 3, "glDrawArraysInstanced", 6, 18},
        {"strip", false, kPrimitiveTriangleStrip, 5, 1, "glDrawArrays", 3, 5},
        {"lines", false, kPrimitiveLines, 6, 1, "glDrawArrays", 3, 6},
        {"line strip", false, kPrimitiveLineStrip, 4, 1, "glDrawArrays", 3, 4},
        {"points", false, kPrimitivePoints, 6, 1, "glDrawArrays", 6, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        d.ResetFrameStats();
        GlCallLog::Reset();
        DrawBuffersRange range;
        range.topology = c.topology;
        range.indexCount = c.indexed ? c.count : 0;
        range.vertexCount = c.count;
        range.instanceCount = c.instances;
        d.DrawBuffers(c.indexed ? indices : nullptr, &stream, 1, &range, 1, Declaration());
        EXPECT_EQ(GlCallLog::Of(c.call), 1);
        EXPECT_EQ(DrawCalls(), 1);
        const GfxDeviceStats::Frame& f = d.GetFrameStats().frame;
        EXPECT_EQ(f.drawCalls, 1u);
        EXPECT_EQ(f.batches, 1u);
        EXPECT_EQ(f.primitives, c.primitives);
        EXPECT_EQ(f.vertices, c.vertices);
    }
    // Two ranges are two draw calls of one batch; a quads range reaches no GL draw.
    d.ResetFrameStats();
    DrawBuffersRange two[3];
    two[0].indexCount = two[0].vertexCount = two[1].indexCount = two[1].vertexCount = 3;
    two[2].topology = kPrimitiveQuads;
    two[2].indexCount = two[2].vertexCount = 4;
    GlCallLog::Reset();
    d.DrawBuffers(indices, &stream, 1, two, 3, Declaration());
    EXPECT_EQ(DrawCalls(), 2);
    EXPECT_EQ(d.GetFrameStats().frame.drawCalls, 2u);
    EXPECT_EQ(d.GetFrameStats().frame.batches, 1u);
}

TEST_F(GlesDraw, AChannelOfTheStreamPastTheGivenOnesReadsDefaultValuesOnlyWithAVertexCount)
{
    GfxDeviceGLES& d = *m_Device;
    GfxBuffer* vertices = Buffer(kTriangle, sizeof(kTriangle), kGfxBufferTargetVertex);
    const VertexStreamSource stream{vertices, sizeof(Vertex)};
    // The colour names stream 1 of a draw that gives one stream: the default stream, white.
    DrawBuffersRange range;
    range.vertexCount = 3;
    d.DrawBuffers(nullptr, &stream, 1, &range, 1, Declaration(1));
    const std::vector<uint8_t> pixels = ReadBack(d);
    EXPECT_EQ(std::vector<uint8_t>(PixelAt(pixels, 16, 12), PixelAt(pixels, 16, 12) + 4),
              (std::vector<uint8_t>{255, 255, 255, 255}));
    GLint enabled = 0;
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_TRUE);
    // Attributes are set without a default vertex count: the colour stays unbound.
    d.SetVertexAttributes(m_Program->GetChannelMask(), *Declaration(1), &stream, 0, 1, 0);
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_FALSE);
    // A stream index beyond that is no stream at all.
    VertexChannelLayout far = ColorLayout();
    far.channels[kVertexChannelColor].stream = 2;
    d.SetVertexAttributes(m_Program->GetChannelMask(), *d.GetVertexDeclaration(far), &stream, 0, 1, 3);
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_FALSE);
}

TEST_F(GlesDraw, AttributesPastTheDevicesMaximumWarnAndStayUnbound)
{
    GfxDeviceGLES& d = *m_Device;
    GfxBuffer* vertices = Buffer(kTriangle, sizeof(kTriangle), kGfxBufferTargetVertex);
    const VertexStreamSource stream{vertices, sizeof(Vertex)};
    GetGraphicsCaps().gles.maxVertexAttribs = 1;
    LogCapture log;
    d.SetVertexAttributes(m_Program->GetChannelMask(), *Declaration(), &stream, 0, 1, 0);
    EXPECT_EQ(log.Console(), "OpenGL warning: Trying to bind too many vertex attributes (got 1 max is 1).\n");
    GLint enabled = 0;
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_FALSE);
    // Setting the same attributes again issues no GL call.
    GetGraphicsCaps().gles.maxVertexAttribs = 15;
    d.SetVertexAttributes(m_Program->GetChannelMask(), *Declaration(), &stream, 0, 1, 0);
    GlCallLog::Reset();
    d.SetVertexAttributes(m_Program->GetChannelMask(), *Declaration(), &stream, 0, 1, 0);
    EXPECT_EQ(GlCallLog::Total(), 0) << (GlCallLog::Order().empty() ? "" : GlCallLog::Order().front());
}

TEST_F(GlesDraw, ProgramsThatCannotDrawSkipTheDraw)
{
    GfxDeviceGLES& d = *m_Device;
    GfxBuffer* vertices = Buffer(kTriangle, sizeof(kTriangle), kGfxBufferTargetVertex);
    const VertexStreamSource stream{vertices, sizeof(Vertex)};
    DrawBuffersRange range;
    range.vertexCount = 3;
    LogCapture log;
    GlslGpuProgramGLES failed(d.GetApi(), "#version 300 es\n#ifdef VERTEX\nvoid main(){ nonsense }\n#endif\n", "Test/Bad");
    GlslGpuProgramGLES empty(d.GetApi(), core::string(), "Test/Empty");
    struct Case
    {
        const char* what;
        GpuProgram* program;
    } const cases[] = {{"failed to build", &failed}, {"no code", &empty}, {"none bound", nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BindProgram(d, c.program);
        EXPECT_FALSE(d.IsShaderActive(kShaderVertex));
        d.ResetFrameStats();
        GlCallLog::Reset();
        d.DrawBuffers(nullptr, &stream, 1, &range, 1, Declaration());
        d.DrawNullGeometry(kPrimitiveTriangles, 3, 1);
        EXPECT_EQ(DrawCalls(), 0);
        EXPECT_EQ(d.GetFrameStats().frame.drawCalls, 0u);
    }
    // Nothing of the earlier program is drawn with: the target keeps its clear colour.
    EXPECT_EQ(PixelAt(ReadBack(d), 16, 12)[0], 0);
    // A bound program that is destroyed is unbound.
    BindProgram(d, m_Program);
    EXPECT_TRUE(d.IsShaderActive(kShaderFragment));
    EXPECT_FALSE(d.IsShaderActive(kShaderGeometry));
    d.DestroyGpuProgram(m_Program);
    m_Program = nullptr;
    EXPECT_EQ(d.GetBoundProgram(), nullptr);
    EXPECT_FALSE(d.IsShaderActive(kShaderVertex));
}

TEST_F(GlesDraw, ProceduralDrawsNeedNoVertexBuffersAndCountNoStatistics)
{
    GfxDeviceGLES& d = *m_Device;
    GlslGpuProgramGLES fill(d.GetApi(), ReadShaderText("VertexIdTriangle.glsl"), "Test/Fill");
    ASSERT_TRUE(fill.IsSupported());
    BindProgram(d, &fill);
    d.DrawNullGeometry(kPrimitiveTriangles, 3, 1);
    const std::vector<uint8_t> pixels = ReadBack(d);
    EXPECT_EQ(std::vector<uint8_t>(PixelAt(pixels, 5, 27), PixelAt(pixels, 5, 27) + 3),
              (std::vector<uint8_t>{255, 255, 0}));
    EXPECT_EQ(d.GetFrameStats().frame.drawCalls, 0u);

    // Indexed: indices from the first index on (byte offset 2 x first index), base vertex 0.
    Clear();
    const uint16_t indices[6] = {7, 7, 7, 0, 1, 2};
    GfxBuffer* indexBuffer = Buffer(indices, sizeof(indices), kGfxBufferTargetIndex);
    GlCallLog::Reset();
    d.DrawIndexedNullGeometry(kPrimitiveTriangles, nullptr, 3, 1, 3);   // no index buffer: nothing
    EXPECT_EQ(DrawCalls(), 0);
    d.DrawIndexedNullGeometry(kPrimitiveTriangles, indexBuffer, 3, 1, 3);
    EXPECT_EQ(GlCallLog::Of("glDrawElements"), 1);
    EXPECT_EQ(PixelAt(ReadBack(d), 5, 27)[1], 255);
    BindProgram(d, nullptr);
}

namespace
{
// The test's indirect arguments: one GL buffer for every id.
struct IndirectBuffer
{
    uint32_t name = 0;
    uint64_t size = 0;
    static bool Lookup(void* user, ComputeBufferID, uint32_t& name, uint64_t& size)
    {
        const auto* self = static_cast<IndirectBuffer*>(user);
        name = self->name;
        size = self->size;
        return true;
    }
};
}  // namespace

TEST_F(GlesDraw, IndirectDrawsReadTheirArgumentsInsideTheBufferOnly)
{
    GfxDeviceGLES& d = *m_Device;
    if (!GetGraphicsCaps().gles.hasDrawIndirect)
        GTEST_SKIP() << "no indirect draws at this level";
    GfxBuffer* vertices = Buffer(kTwoTriangles, sizeof(kTwoTriangles), kGfxBufferTargetVertex);
    GfxBuffer* indexBuffer = Buffer(kTriangleIndices, sizeof(kTriangleIndices), kGfxBufferTargetIndex);
    const VertexStreamSource stream{vertices, sizeof(Vertex)};
    // Arrays arguments at 0 (count, instances, first, base instance), elements arguments at 16
    // (count, instances, first index, base vertex, base instance): the right triangle.
    const uint32_t arguments[9] = {3, 1, 0, 0, 3, 1, 0, 3, 0};
    IndirectBuffer indirect;
    indirect.size = sizeof(arguments);
    glGenBuffers(1, &indirect.name);
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, indirect.name);
    glBufferData(GL_DRAW_INDIRECT_BUFFER, sizeof(arguments), arguments, GL_STATIC_DRAW);
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);   // as the GL layer's cache has it

    DrawBuffersRange range;   // topology and, in firstIndexByte, the arguments' offset
    GlCallLog::Reset();
    d.DrawBuffersIndirect(nullptr, &stream, 1, &range, 1, Declaration(), 5);   // no lookup yet: skipped
    EXPECT_EQ(DrawCalls(), 0);
    d.SetIndirectArgumentsLookup(&IndirectBuffer::Lookup, &indirect);
    d.DrawBuffersIndirect(nullptr, &stream, 1, &range, 1, Declaration(), 0);   // id 0: none
    EXPECT_EQ(DrawCalls(), 0);
    d.DrawBuffersIndirect(nullptr, &stream, 1, &range, 1, Declaration(), 5);
    EXPECT_EQ(GlCallLog::Of("glDrawArraysIndirect"), 1);
    EXPECT_EQ(PixelAt(ReadBack(d), 8, 4)[0], 255);
    range.firstIndexByte = 16;
    d.DrawBuffersIndirect(indexBuffer, &stream, 1, &range, 1, Declaration(), 5);
    EXPECT_EQ(GlCallLog::Of("glDrawElementsIndirect"), 1);
    EXPECT_EQ(PixelAt(ReadBack(d), 24, 4)[1], 255);
    EXPECT_EQ(d.GetFrameStats().frame.drawCalls, 0u);

    // Arguments that would be read past the end, or from an unaligned offset, draw nothing.
    for (const uint32_t offset : {24u, 28u, 2u, 0xFFFFFFF0u})
    {
        SCOPED_TRACE(offset);
        LogCapture log;
        GlCallLog::Reset();
        range.firstIndexByte = offset;
        d.DrawBuffersIndirect(indexBuffer, &stream, 1, &range, 1, Declaration(), 5);
        d.DrawBuffersIndirect(nullptr, &stream, 1, &range, 1, Declaration(), 5);
        d.DrawNullGeometryIndirect(kPrimitiveTriangles, 5, offset);
        d.DrawIndexedNullGeometryIndirect(kPrimitiveTriangles, indexBuffer, 5, offset);
        EXPECT_EQ(DrawCalls(), 0);
        EXPECT_TRUE(log.Contains("GLES: indirect draw arguments lie outside their buffer; the draw is skipped"));
    }
    d.SetIndirectArgumentsLookup(nullptr, nullptr);
    d.GetApi().BindBufferKind(kGlBufferDrawIndirect, 0);
    glDeleteBuffers(1, &indirect.name);
}

// --- The dynamic vertex buffer ------------------------------------------------------------------

TEST_F(GlesDraw, DynamicChunksDrawAndAreNeverWrittenOverWhileTheGpuMayReadThem)
{
    GfxDeviceGLES& d = *m_Device;
    DynamicVBO& vbo = d.GetDynamicVBO();
    uint32_t previousName = 0;
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        Clear();
        DynamicVBOChunkHandle chunk;
        ASSERT_TRUE(vbo.GetChunk(sizeof(Vertex), 3, 3, kPrimitiveTriangles, &chunk));
        std::memcpy(chunk.vertexData, &kTwoTriangles[frame * 3], sizeof(Vertex) * 3);
        std::memcpy(chunk.indexData, kTriangleIndices, sizeof(kTriangleIndices));
        vbo.ReleaseChunk(chunk, 3, 3);
        vbo.DrawChunk(chunk, m_Program->GetChannelMask(), sizeof(Vertex), Declaration(), nullptr, 0);
        const std::vector<uint8_t> pixels = ReadBack(d);
        EXPECT_EQ(PixelAt(pixels, frame == 0 ? 8 : 24, 4)[frame == 0 ? 0 : 1], 255);
        EXPECT_EQ(PixelAt(pixels, frame == 0 ? 24 : 8, 4)[frame == 0 ? 1 : 0], 0);
        // The second frame reuses the first one's buffer, but not the GL storage the GPU was given.
        const auto& buffers = static_cast<GenericDynamicVBO&>(vbo).GetVertexBuffers();
        ASSERT_EQ(buffers.size(), 1u);
        const uint32_t name = GfxDeviceGLES::GetBufferName(buffers[0]);
        EXPECT_NE(name, previousName);
        previousName = name;
        d.ResetDynamicResources(static_cast<uint32_t>(frame + 1));
    }
}

TEST_F(GlesDraw, AQuadChunkDrawsAsTwoTriangles)
{
    GfxDeviceGLES& d = *m_Device;
    DynamicVBO& vbo = d.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    // Six vertices without indices: one quad over the right half; the last two are left over.
    ASSERT_TRUE(vbo.GetChunk(sizeof(Vertex), 6, 0, kPrimitiveQuads, &chunk));
    const Vertex quad[6] = {{0.1f, -1, 0, 0, 0, 255, 255}, {1, -1, 0, 0, 0, 255, 255}, {1, 1, 0, 0, 0, 255, 255},
                            {0.1f, 1, 0, 0, 0, 255, 255},  {-1, -1, 0, 255, 0, 0, 255}, {-1, 1, 0, 255, 0, 0, 255}};
    std::memcpy(chunk.vertexData, quad, sizeof(quad));
    vbo.ReleaseChunk(chunk, 6, 0);
    GlCallLog::Reset();
    d.ResetFrameStats();
    vbo.DrawChunk(chunk, m_Program->GetChannelMask(), sizeof(Vertex), Declaration(), nullptr, 0);
    EXPECT_EQ(GlCallLog::Of("glDrawElements"), 1);
    EXPECT_EQ(d.GetFrameStats().frame.primitives, 2u);
    const std::vector<uint8_t> pixels = ReadBack(d);
    EXPECT_EQ(PixelAt(pixels, 28, 2)[2], 255);
    EXPECT_EQ(PixelAt(pixels, 28, 29)[2], 255);
    EXPECT_EQ(PixelAt(pixels, 4, 16)[0], 0);
}

// --- GPU skinning ---------------------------------------------------------------------------------

using GlesSkinning = GlesDeviceContextTest;

TEST_F(GlesSkinning, NoContextLevelOffersGpuSkinning)
{
    for (int32_t shellInterface = 2; shellInterface <= 5; ++shellInterface)
    {
        SCOPED_TRACE(shellInterface);
        GetGraphicsCaps().hasGPUSkinning = true;
        SetGfxRenderingInterface(shellInterface);
        GfxDevice* device = CreateGfxDeviceGLES(kGfxRendererOpenGLES3x);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(static_cast<GfxDeviceGLES*>(device)->GetLevel(), shellInterface - 1);
        EXPECT_FALSE(GetGraphicsCaps().hasGPUSkinning);
        EXPECT_EQ(device->CreateGPUSkinPoseBuffer(), nullptr);
        VEXRA_DELETE(device, MemLabel::GfxDevice);
    }
    SetGfxRenderingInterface(0);
}
