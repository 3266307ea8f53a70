// Draws of the OpenGL ES device on Mesa: a clear and a triangle from one GLSL text matched against
// a golden image (direct and with "force-gfx-mt", which still makes the device direct), the vertex
// attributes from declarations and default streams, base vertices with and without GL support,
// instancing, the statistics, indirect and procedural draws, programs that must not draw, matrices
// inside a uniform block, the dynamic vertex buffer over the device's buffers, and the GPU skinning
// answers.
#include <gtest/gtest.h>
#include <GLES3/gl31.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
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
#include "Runtime/GfxDevice/opengles/Tests/GoldenImage.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTest.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace
{
// Width and height of the back buffer in pixels. The viewport, the read-backs and PixelAt's row
// length depend on it, and the pixel positions in the tests are chosen for 32.
constexpr int32_t kSize = 32;
const char kGoldenTriangle[] = VEXRA_SOURCE_DIR "/Runtime/GfxDevice/opengles/Tests/Golden/ColorTriangle.ppm";

// A file that is missing or empty is reported as a non-fatal failure and yields empty text. The
// caller goes on and then fails its check that the program is supported.
core::string ReadShaderText(const char* name)
{
    const std::string path = std::string(VEXRA_SOURCE_DIR "/Runtime/GfxDevice/opengles/Tests/Shaders/") + name;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << path;
    return core::string(text.str().c_str());
}

// The interleaved vertex of these tests: 12 bytes of position followed by 4 bytes of colour.
// ColorLayout describes the same bytes to the device, so the two have to change together.
struct Vertex
{
    float x, y, z;
    uint8_t r, g, b, a;
};
// The colour offset of 12 in ColorLayout and the stream strides of the draws hold only while the
// struct has no padding.
static_assert(sizeof(Vertex) == 16);

// Position (three floats) and colour (four bytes) in stream 0; colourStream moves the colour to
// the start of a stream of its own.
VertexChannelLayout ColorLayout(uint8_t colourStream = 0)
{
    // Value-initialised, so the channels that are not filled in below hold zeros and not stray
    // data.
    VertexChannelLayout layout{};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kVertexChannelColor] =
        ChannelInfo{colourStream, static_cast<uint8_t>(colourStream == 0 ? 12 : 0), kChannelFormatUNorm8, 4};
    return layout;
}

// The clear and triangle of the golden image: red, green and blue corners on dark grey.
const Vertex kTriangle[3] = {
    {-0.75f, -0.75f, 0, 255, 0, 0, 255}, {0.75f, -0.75f, 0, 0, 255, 0, 255}, {0.0f, 0.75f, 0, 0, 0, 255, 255}};

// The back buffer as the target of the next draws, all of it, both windings drawn.
void DrawToWholeBackBuffer(GfxDeviceGLES& d)
{
    d.SetRenderTargets(InitRenderTargetSetup(d.GetBackBufferColorSurface(), d.GetBackBufferDepthSurface()));
    d.SetViewport(RectInt{0, 0, kSize, kSize});
    d.SetRasterState(d.CreateRasterState(GfxRasterState{0, 0, 0.0f}));
}

// The index is (y * 32 + x) * 4, so pixel (16, 12) starts at byte 1600. The pointer goes into the
// given vector: with a temporary, the bytes have to be read within the same expression.
const uint8_t* PixelAt(const std::vector<uint8_t>& pixels, int32_t x, int32_t y)
{
    return &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
}

// The program bound for the next draws, through the pass path (the vertex entry holds it).
void BindProgram(GfxDeviceGLES& device, GpuProgram* program)
{
    // The entries of the other stages are null, since one GLSL program object covers its stages. A
    // null program unbinds whatever was bound.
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

// The golden frame: the clear and one triangle drawn from a buffer.
void DrawTriangleFrame(GfxDeviceGLES& device)
{
    // The target is chosen before the clear, because the clear acts on the target that is current.
    DrawToWholeBackBuffer(device);
    // The program is a local object, so the function has to unbind it before returning. The device
    // would otherwise keep a pointer to a destroyed program.
    GlslGpuProgramGLES program(device.GetApi(), ReadShaderText("ColorTriangle.glsl"), "Test/Color");
    EXPECT_TRUE(program.IsSupported());
    device.Clear(1 | 2, ColorRGBAf(0.25f, 0.25f, 0.25f, 1.0f), 1.0f, 0);
    BindProgram(device, &program);
    GfxBuffer* vertices = device.CreateBuffer(Desc(sizeof(kTriangle), kGfxBufferTargetVertex), kTriangle, 0);
    const VertexStreamSource stream{vertices, sizeof(Vertex)};
    DrawBuffersRange range;
    // Just the vertex count is set. With no index buffer the range draws arrays from the first
    // vertex.
    range.vertexCount = 3;
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, device.GetVertexDeclaration(ColorLayout()));
    device.DeleteBuffer(vertices);
    BindProgram(device, nullptr);
}

// The golden image is the project's own frame: VEXRA_WRITE_GOLDEN=1 writes it anew.
void ExpectGoldenTriangle(const std::vector<uint8_t>& pixels)
{
    ExpectGoldenImage(pixels, kSize, kGoldenTriangle, 1);
}
}  // namespace

// --- The golden triangle, direct and with "force-gfx-mt" -----------------------------------------

TEST_F(GlesDevice, TheTriangleFrameMatchesTheGoldenImageAndForceGfxMtStillDrawsDirect)
{
    // Device creation makes the texture id map and its destruction destroys it.
    const bool hadMap = TextureHandleMap::Exists();
    // A map that already exists has to go before the device makes its own. Whether there was one
    // is remembered, so that it can be put back at the end.
    if (hadMap)
        TextureHandleMap::Destroy();
    m_OwnsMap = false;
    InstallGfxDeviceGLESFactory();
    // Keeps the first pass's pixels. The pass with the argument has to match them byte for byte,
    // which is a direct comparison of the two runs on top of the one with the golden image.
    std::vector<uint8_t> direct;
    for (const char* argument : {"", "-force-gfx-mt"})
    {
        SCOPED_TRACE(argument);
        ArgumentScope arguments(argument[0] != 0 ? std::vector<const char*>{"player", argument}
                                                 : std::vector<const char*>{"player"});
        // The mode is process-wide, so it goes back to automatic before the arguments are parsed.
        // Otherwise a mode set in one pass would carry over into the next.
        SetGfxThreadingMode(kGfxThreadingModeAuto);
        ParseGfxThreadingModeArguments();
        // The interface is set before the device is made, because it decides the context level
        // that is checked below.
        SetGfxRenderingInterface(kShellRenderingOpenGLES3);
        LogCapture log;
        GfxDevice* device = InitializeGfxDeviceWithProcessors(0, 4);
        ASSERT_NE(device, nullptr);
        // The OpenGL ES device is never put behind a client.
        EXPECT_EQ(GetRealGfxDevicePointer(), nullptr);
        EXPECT_EQ(log.Console().find("creating device client"), std::string::npos) << log.Console();
        m_Device = static_cast<GfxDeviceGLES*>(device);
        EXPECT_EQ(m_Device->GetLevel(), kGlLevelES30);
        UseRenderbufferBackBuffer(kSize, kSize);
        DrawTriangleFrame(*m_Device);
        const std::vector<uint8_t> pixels = ReadPixels(0, 0, kSize, kSize);
        ExpectGoldenTriangle(pixels);
        if (direct.empty())
            direct = pixels;
        else
            EXPECT_EQ(pixels, direct);
        // The back buffer is made of GL objects, so it is released while the device still exists.
        // The fixture's pointer is cleared next, as DestroyGfxDevice ends the device's life and
        // nothing may use it after that.
        ReleaseBackBuffer();
        m_Device = nullptr;
        DestroyGfxDevice();
    }
    // The interface, the threading mode and the factories are global state. They are put back so
    // that later tests start from the defaults.
    SetGfxRenderingInterface(0);
    SetGfxThreadingMode(kGfxThreadingModeAuto);
    SetGfxDeviceFactories(nullptr);
    SetGpuProgramFactories(nullptr);
    if (hadMap)
        TextureHandleMap::Create();
}

// --- Draws on one device ------------------------------------------------------------------------

namespace
{
// The device with a 32 x 32 back buffer, the colour program bound, and its GL table counting calls.
class GlesDraw : public GlesDeviceState
{
protected:
    void SetUp() override
    {
        GlesDeviceState::SetUp();
        // A skip inside the base SetUp returns from that function only, so this one has to check
        // for it before touching the device.
        if (IsSkipped() || m_Device == nullptr)
            return;
        UseRenderbufferBackBuffer(kSize, kSize);
        DrawToWholeBackBuffer(*m_Device);
        // Allocated with the engine's allocator because the device takes it over for destruction
        // in DestroyGpuProgram. Programs that the tests keep as local objects must not be passed
        // there.
        m_Program = VEXRA_NEW(GlslGpuProgramGLES, MemLabel::GfxDevice)(m_Device->GetApi(),
                                                                        ReadShaderText("ColorTriangle.glsl"), "Test/Color");
        ASSERT_TRUE(m_Program->IsSupported());
        Clear();
        BindProgram(*m_Device, m_Program);
        // The statistics and the call log are reset last, so the clear and the binding done here
        // do not show up in a test's counts.
        m_Device->ResetFrameStats();
        GlCallLog::Reset();
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            // Buffers and program are released through the device, and the back buffer after them,
            // so the base teardown has to come last.
            for (GfxBuffer* buffer : m_Buffers)
                m_Device->DeleteBuffer(buffer);
            if (m_Program != nullptr)
                m_Device->DestroyGpuProgram(m_Program);
            // The colour object is there only once a back buffer was made. A test skipped early in
            // SetUp has nothing to release.
            if (m_Color != nullptr)
                ReleaseBackBuffer();
        }
        GlesDevice::TearDown();
    }
    std::vector<uint8_t> ReadBack() { return ReadPixels(0, 0, kSize, kSize); }
    void Clear() { m_Device->Clear(1 | 2, ColorRGBAf(0, 0, 0, 1), 1.0f, 0); }
    // Makes a buffer that TearDown deletes. A test that deletes one itself has to take it out of
    // m_Buffers as well, or it would be deleted twice.
    GfxBuffer* Buffer(const void* data, uint32_t size, int32_t target)
    {
        m_Buffers.push_back(m_Device->CreateBuffer(Desc(size, target), data, 0));
        return m_Buffers.back();
    }
    VertexDeclaration* Declaration(uint8_t colourStream = 0)
    {
        return m_Device->GetVertexDeclaration(ColorLayout(colourStream));
    }
    // The program bound through the pass path with the values of a material sheet (none: zeros).
    void BindWithValues(GlslGpuProgramGLES& program, const ShaderPropertySheet* material)
    {
        // Lays the values out as the program's parameters ask. They go into a member, so the
        // pointer handed to the device below stays valid after this function returns, until the
        // next bind refills it.
        PrepareValues(program.GetParameters(), material, nullptr, m_Values, nullptr, nullptr);
        GpuProgram* programs[kShaderStageCount] = {&program};
        const GpuProgramParameters* parameters[kShaderStageCount] = {&program.GetParameters()};
        const uint8_t* buffers[kShaderStageCount] = {m_Values.data()};
        m_Device->SetShadersThreadable(programs, parameters, buffers);
    }
    // The golden triangle drawn over black with the bound program: the RGB at its centre.
    std::vector<uint8_t> DrawnCentre()
    {
        // Uploaded at the first call and shared by the later ones, so repeated calls within a test
        // draw from the same buffer.
        if (m_TriangleVertices == nullptr)
            m_TriangleVertices = Buffer(kTriangle, sizeof(kTriangle), kGfxBufferTargetVertex);
        const VertexStreamSource stream{m_TriangleVertices, sizeof(Vertex)};
        DrawBuffersRange range;
        range.vertexCount = 3;
        Clear();
        m_Device->DrawBuffers(nullptr, &stream, 1, &range, 1, Declaration());
        const std::vector<uint8_t> pixels = ReadBack();
        // Pixel (16, 12) lies well inside the triangle: about 0.03 across and -0.22 up in clip
        // space, where the triangle is nearly one unit wide. The alpha byte is left out of the
        // result.
        return std::vector<uint8_t>(PixelAt(pixels, 16, 12), PixelAt(pixels, 16, 12) + 3);
    }
    // Adds up the GL draw entry points, direct, instanced, with base vertex and indirect. A test
    // that expects one draw therefore also notices a second one made through another entry point.
    int DrawCalls() const
    {
        int total = 0;
        for (const char* name : {"glDrawArrays", "glDrawArraysInstanced", "glDrawElements", "glDrawElementsInstanced",
                                 "glDrawElementsBaseVertex", "glDrawElementsInstancedBaseVertex", "glDrawArraysIndirect",
                                 "glDrawElementsIndirect"})
            total += GlCallLog::Of(name);
        return total;
    }

    GlslGpuProgramGLES* m_Program = nullptr;
    std::vector<GfxBuffer*> m_Buffers;
    // Also listed in m_Buffers, which is where it gets deleted. This pointer is just a shortcut
    // for DrawnCentre.
    GfxBuffer* m_TriangleVertices = nullptr;
    GpuProgramParamValues m_Values;
};

// Two triangles side by side: the left one red, the right one green, with indices 0 1 2.
const Vertex kTwoTriangles[6] = {
    {-1.0f, -1.0f, 0, 255, 0, 0, 255}, {-0.1f, -1.0f, 0, 255, 0, 0, 255}, {-0.55f, 1.0f, 0, 255, 0, 0, 255},
    {0.1f, -1.0f, 0, 0, 255, 0, 255},  {1.0f, -1.0f, 0, 0, 255, 0, 255},  {0.55f, 1.0f, 0, 0, 255, 0, 255}};
// These indices name the left triangle. The right one starts at vertex 3 and is reached with the
// same indices and a base vertex of 3.
const uint16_t kTriangleIndices[3] = {0, 1, 2};
}  // namespace

TEST_F(GlesDraw, RangesWithABaseVertexDrawTheirOwnVerticesWithOrWithoutGlSupport)
{
    GfxDeviceGLES& d = *m_Device;
    GfxBuffer* vertices = Buffer(kTwoTriangles, sizeof(kTwoTriangles), kGfxBufferTargetVertex);
    GfxBuffer* indices = Buffer(kTriangleIndices, sizeof(kTriangleIndices), kGfxBufferTargetIndex);
    const VertexStreamSource stream{vertices, sizeof(Vertex)};
    // Taken from the entry point itself, because the capability flag is overwritten below to
    // choose the path.
    const bool glHasBaseVertex = d.GetApi().gl.glDrawElementsBaseVertex != nullptr;
    for (bool baseVertex : {false, true})
    {
        if (baseVertex && !glHasBaseVertex)
            continue;
        SCOPED_TRACE(baseVertex ? "GL base vertex" : "base vertex in the offsets");
        // The flag picks the device's path: with it the base vertex goes to GL, without it the
        // device has to move the attribute offsets. Clearing it lets the second way be tested on a
        // context that has both.
        GetGraphicsCaps().gles.hasBaseVertex = baseVertex;
        Clear();
        // Base vertices 0, 0, 3: the right triangle comes only from the third range.
        DrawBuffersRange ranges[3];
        for (DrawBuffersRange& r : ranges)
            r.indexCount = r.vertexCount = 3;
        // The first two ranges draw the left triangle twice. The repeat shows whether attributes
        // are pointed again when the base vertex has not changed.
        ranges[2].baseVertex = 3;
        GlCallLog::Reset();
        d.DrawBuffers(indices, &stream, 1, ranges, 3, Declaration());
        const std::vector<uint8_t> pixels = ReadBack();
        // Pixel (8, 4) is inside the left triangle and (24, 4) inside the right one, and the two
        // do not overlap. The missing red on the right shows that vertex 3 and not vertex 0 was
        // read.
        EXPECT_EQ(PixelAt(pixels, 8, 4)[0], 255);    // left: red
        EXPECT_EQ(PixelAt(pixels, 24, 4)[1], 255);   // right: green
        EXPECT_EQ(PixelAt(pixels, 24, 4)[0], 0);
        // Attributes are pointed once with GL's base vertex, else for the first and third ranges.
        EXPECT_EQ(GlCallLog::Of("glVertexAttribPointer"), 2 * (baseVertex ? 1 : 2));
        // Ranges with base vertex 0 use the plain call even when GL supports base vertices. That
        // makes one base vertex call and two plain ones with support, or three plain ones without
        // it.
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
    // The expected numbers are per range and multiplied by the instances. A strip of 5 vertices is
    // 3 triangles, a line strip of 4 is 3 lines, and 6 vertices in three instances are 6 triangles
    // and 18 vertices.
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
        // Arrays draws leave the index count at zero and are sized by the vertex count. Indexed
        // draws need both, as the vertex count feeds the statistics.
        range.indexCount = c.indexed ? c.count : 0;
        range.vertexCount = c.count;
        range.instanceCount = c.instances;
        d.DrawBuffers(c.indexed ? indices : nullptr, &stream, 1, &range, 1, Declaration());
        // The expected entry point was used once, and the total in the next check rules out a
        // further draw through another one.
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
    // The third range is the one to be dropped. It sits behind two valid ranges in a single call,
    // so the counts show that it is left out of the draw calls without disturbing the batch.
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
    // The declaration puts the colour in stream 1 while one stream, index 0, is given. An index
    // equal to the number of streams selects the default values, provided that the draw has a
    // vertex count.
    d.DrawBuffers(nullptr, &stream, 1, &range, 1, Declaration(1));
    const std::vector<uint8_t> pixels = ReadBack();
    EXPECT_EQ(std::vector<uint8_t>(PixelAt(pixels, 16, 12), PixelAt(pixels, 16, 12) + 4),
              (std::vector<uint8_t>{255, 255, 255, 255}));
    GLint enabled = 0;
    // Attribute 1 is the colour. GL is asked directly, so the answer is the real state and not the
    // device's own record of it.
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_TRUE);
    // Attributes are set without a default vertex count: the colour stays unbound.
    d.SetVertexAttributes(m_Program->GetChannelMask(), *Declaration(1), &stream, 0, 1, 0);
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_FALSE);
    // A stream index beyond that is no stream at all.
    VertexChannelLayout far = ColorLayout();
    // Stream 2 is past the default stream of a one-stream draw, which is index 1. The call gives a
    // vertex count of 3, so the count cannot be the reason why the colour stays unbound.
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
    // Lowers the recorded limit, not GL's own. Attribute 0, the position, still fits, and
    // attribute 1, the colour, is the first one out of range. The number "got 1" in the message is
    // that attribute's index.
    GetGraphicsCaps().gles.maxVertexAttribs = 1;
    LogCapture log;
    d.SetVertexAttributes(m_Program->GetChannelMask(), *Declaration(), &stream, 0, 1, 0);
    EXPECT_EQ(log.Console(), "OpenGL warning: Trying to bind too many vertex attributes (got 1 max is 1).\n");
    GLint enabled = 0;
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_FALSE);
    // The same attributes set again warn again (a warning draw is never reused).
    d.SetVertexAttributes(m_Program->GetChannelMask(), *Declaration(), &stream, 0, 1, 0);
    EXPECT_EQ(log.Console(), std::string("OpenGL warning: Trying to bind too many vertex attributes (got 1 max is 1).\n"
                                 "OpenGL warning: Trying to bind too many vertex attributes (got 1 max is 1).\n"));
    // With more attributes offered the colour is bound, and setting the same again issues no GL call.
    GetGraphicsCaps().gles.maxVertexAttribs = 15;
    // The new limit has to take effect although the buffer and the declaration are the same as
    // before. A state remembered from the warning calls would leave the colour unbound.
    d.SetVertexAttributes(m_Program->GetChannelMask(), *Declaration(), &stream, 0, 1, 0);
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_TRUE);
    GlCallLog::Reset();
    d.SetVertexAttributes(m_Program->GetChannelMask(), *Declaration(), &stream, 0, 1, 0);
    // The total covers the entry points that are counted, so a stray bind fails the check as well.
    // The first name in the log is printed to show which call it was.
    EXPECT_EQ(GlCallLog::Total(), 0) << (GlCallLog::Order().empty() ? "" : GlCallLog::Order().front());
}

TEST_F(GlesDraw, ARepeatedDrawPointsNoAttributeAgainUntilSomethingMayHaveMovedThem)
{
    GfxDeviceGLES& d = *m_Device;
    GfxBuffer* triangle = Buffer(kTriangle, sizeof(kTriangle), kGfxBufferTargetVertex);
    GfxBuffer* other = Buffer(kTwoTriangles, sizeof(kTwoTriangles), kGfxBufferTargetVertex);
    DrawBuffersRange range;
    range.vertexCount = 3;
    // Pointing and enabling are counted together, since either one means that the attribute setup
    // was done again.
    const auto attributeCalls = [] {
        return GlCallLog::Of("glVertexAttribPointer") + GlCallLog::Of("glEnableVertexAttribArray");
    };
    // The centre of the triangle drawn from its buffer (pointed anew when asked).
    const auto drawCentre = [&](GfxBuffer* vertices, int32_t colourStream) {
        // Both streams name the same buffer. With colourStream 1 the colour is read from offset 0,
        // which holds position bytes, so that picture has no useful colour: the variant serves
        // just as a different declaration.
        const VertexStreamSource streams[2] = {{vertices, sizeof(Vertex)}, {vertices, sizeof(Vertex)}};
        Clear();
        d.DrawBuffers(nullptr, streams, colourStream + 1, &range, 1, Declaration(static_cast<uint8_t>(colourStream)));
        const std::vector<uint8_t> pixels = ReadBack();
        return std::vector<uint8_t>(PixelAt(pixels, 16, 12), PixelAt(pixels, 16, 12) + 4);
    };
    const std::vector<uint8_t> centre = drawCentre(triangle, 0);
    ASSERT_NE(centre, std::vector<uint8_t>(4, 0));
    GlCallLog::Reset();
    // The same buffer, stride and declaration again. The attribute setup is skipped but the draw
    // is not, as the single draw call below shows.
    EXPECT_EQ(drawCentre(triangle, 0), centre);
    EXPECT_EQ(attributeCalls(), 0);
    EXPECT_EQ(DrawCalls(), 1);

    // Whatever may have moved GL's attributes in between makes the next draw point them again.
    struct Case
    {
        const char* what;
        std::function<void()> between;
    };
    // The steps capture by reference. When the last one replaces the triangle's buffer, the draws
    // after it use the new pointer.
    const Case cases[] = {
        {"a draw of another buffer", [&] { drawCentre(other, 0); }},
        {"a draw of another declaration", [&] { drawCentre(triangle, 1); }},
        {"a procedural draw", [&] { d.DrawNullGeometry(kPrimitiveTriangles, 3, 1); }},
        {"an attribute disabled through the GL layer", [&] { d.GetApi().DisableVertexAttribute(0); }},
        {"the device's state reset (the program and target set again after it)",
         [&] {
             // After the reset the device no longer counts on its target, raster state or program,
             // so they are set again here. Otherwise the next draw would be missing for a reason
             // unrelated to attributes.
             d.InvalidateState();
             DrawToWholeBackBuffer(d);
             BindProgram(d, m_Program);
         }},
        {"the buffer deleted and made again (GL may give it the same name)",
         [&] {
             // The deleted buffer leaves m_Buffers too, so TearDown does not delete it again. A
             // device that compared GL names alone could take the new buffer for the old one and
             // keep stale attributes.
             d.DeleteBuffer(triangle);
             m_Buffers.erase(std::find(m_Buffers.begin(), m_Buffers.end(), triangle));
             triangle = Buffer(kTriangle, sizeof(kTriangle), kGfxBufferTargetVertex);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The first draw leaves attributes that could be reused. The log is reset only after the
        // step in between, so the calls counted belong to the draw that follows it.
        drawCentre(triangle, 0);
        c.between();
        GlCallLog::Reset();
        EXPECT_EQ(drawCentre(triangle, 0), centre);
        EXPECT_GT(attributeCalls(), 0);
    }
}

TEST_F(GlesDraw, InvalidationAfterForeignGlStateDrawsAgainAndLeavesTheForeignVertexArrayAlone)
{
    GfxDeviceGLES& d = *m_Device;
    if (!GetGraphicsCaps().gles.hasVertexArrayObjects)
        GTEST_SKIP() << "no vertex array objects";
    const GlEntryPoints& gl = d.GetApi().gl;
    // The reference colour from an undisturbed device. It must not be black, or the comparisons
    // after the foreign state would also pass when nothing was drawn.
    const std::vector<uint8_t> centre = DrawnCentre();
    ASSERT_NE(centre, std::vector<uint8_t>(3, 0));

    // What a native plug-in leaves bound: its own vertex array (with an element buffer and an
    // enabled attribute of its own), array buffer, program and framebuffer.
    GLuint vertexArray = 0, buffers[2] = {}, framebuffer = 0, renderbuffer = 0;
    gl.glGenVertexArrays(1, &vertexArray);
    gl.glBindVertexArray(vertexArray);
    // These calls use the raw GL table, so the device's record of what is bound is not updated.
    // That mismatch is what InvalidateState has to cope with.
    gl.glGenBuffers(2, buffers);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[0]);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kTriangleIndices), kTriangleIndices, GL_STATIC_DRAW);
    gl.glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    gl.glBufferData(GL_ARRAY_BUFFER, sizeof(kTwoTriangles), kTwoTriangles, GL_STATIC_DRAW);
    // An attribute outside the two that the colour program uses. If the device disabled attributes
    // in this vertex array, the check near the end would find this one turned off.
    gl.glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    gl.glEnableVertexAttribArray(3);
    GlApi& api = d.GetApi();
    const char vertexText[] = "#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n";
    const char fragmentText[] = "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    uint32_t stages[2] = {api.CompileShader(0, vertexText, sizeof(vertexText) - 1),
                          api.CompileShader(4, fragmentText, sizeof(fragmentText) - 1)};
    uint32_t foreignProgram = api.CreateProgram(stages[0], 0, 0, 0, stages[1]);
    api.LinkProgram(foreignProgram);
    ASSERT_TRUE(api.CheckProgramLinked(foreignProgram));
    gl.glUseProgram(foreignProgram);
    gl.glGenRenderbuffers(1, &renderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);

    // An error here would mean that the foreign state was not set up as intended, and the checks
    // after it would prove little.
    ASSERT_EQ(gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The engine's next draw, after the invalidation and the pass's program and raster state, reaches
    // the back buffer with every attribute of its own vertex array.
    d.InvalidateState();
    // Raster state and program are set again, but not the render target. The device has to leave
    // the foreign framebuffer and go back to its own target by itself.
    d.SetRasterState(d.CreateRasterState(GfxRasterState{0, 0, 0.0f}));
    BindProgram(d, m_Program);
    EXPECT_EQ(DrawnCentre(), centre);
    GLint bound = -1;
    gl.glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    // The engine must have switched to a vertex array of its own. Drawing with the foreign one
    // bound would write attribute pointers into it.
    EXPECT_NE(static_cast<GLuint>(bound), vertexArray);
    gl.glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    EXPECT_NE(static_cast<GLuint>(bound), foreignProgram);

    // The plug-in's vertex array kept its element buffer and its attribute.
    gl.glBindVertexArray(vertexArray);
    // The element buffer binding belongs to the vertex array object, so it comes back when the
    // array is bound. A change the engine had made to it would be seen here.
    gl.glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), buffers[0]);
    GLint enabled = 0;
    gl.glGetVertexAttribiv(3, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_TRUE);

    // Binding the foreign array by hand made the device's record wrong again, so it is dropped
    // before the deletions go through the device's GL layer.
    d.InvalidateState();
    gl.glDeleteFramebuffers(1, &framebuffer);
    gl.glDeleteRenderbuffers(1, &renderbuffer);
    api.DeleteProgram(foreignProgram);
    for (uint32_t& stage : stages)
        api.DeleteShader(stage);
    gl.glDeleteBuffers(2, buffers);
    gl.glDeleteVertexArrays(1, &vertexArray);
    // Deleting a bound GL object resets its binding to zero. The device cannot know of that from
    // the raw calls, so its record is dropped once more before the next setup.
    d.InvalidateState();
    DrawToWholeBackBuffer(d);
    BindProgram(d, m_Program);
    EXPECT_EQ(DrawnCentre(), centre);
}

TEST_F(GlesDraw, ProgramsThatCannotDrawSkipTheDraw)
{
    GfxDeviceGLES& d = *m_Device;
    GfxBuffer* vertices = Buffer(kTriangle, sizeof(kTriangle), kGfxBufferTargetVertex);
    const VertexStreamSource stream{vertices, sizeof(Vertex)};
    DrawBuffersRange range;
    range.vertexCount = 3;
    LogCapture log;
    // Two programs that fail for different reasons: a vertex stage that does not compile, and no
    // text at all. Both are local objects, and the last case binds null, so neither stays bound
    // when the loop ends.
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
        // A vertex buffer draw and a procedural draw are both tried, because each has to check for
        // a usable program before it reaches GL.
        d.DrawBuffers(nullptr, &stream, 1, &range, 1, Declaration());
        d.DrawNullGeometry(kPrimitiveTriangles, 3, 1);
        EXPECT_EQ(DrawCalls(), 0);
        EXPECT_EQ(d.GetFrameStats().frame.drawCalls, 0u);
    }
    // Nothing of the earlier program is drawn with: the target keeps its clear colour.
    EXPECT_EQ(PixelAt(ReadBack(), 16, 12)[0], 0);
    // A bound program that is destroyed is unbound.
    BindProgram(d, m_Program);
    EXPECT_TRUE(d.IsShaderActive(kShaderFragment));
    EXPECT_FALSE(d.IsShaderActive(kShaderGeometry));
    // The device destroys the program and must drop its own pointer to it. The member is cleared
    // so that TearDown does not destroy it a second time.
    d.DestroyGpuProgram(m_Program);
    m_Program = nullptr;
    EXPECT_EQ(d.GetBoundProgram(), nullptr);
    EXPECT_FALSE(d.IsShaderActive(kShaderVertex));
}

TEST_F(GlesDraw, TheBoundProgramTakesItsValuesAndLaterSheetsValues)
{
    GfxDeviceGLES& d = *m_Device;
    // Unlike the plain colour program, this one is given the device as well. It is a local object,
    // so the test unbinds it before it ends.
    GlslGpuProgramGLES tint(d.GetApi(), ReadShaderText("UniformTint.glsl"), "Test/Tint", &d);
    ASSERT_TRUE(tint.IsSupported());
    const int32_t tintID = FastPropertyName("_Tint").index;
    ShaderPropertySheet green;
    green.SetVector(tintID, Vector4f(0, 1, 0, 1));
    BindWithValues(tint, &green);
    EXPECT_EQ(DrawnCentre(), (std::vector<uint8_t>{0, 255, 0}));
    // A sheet applied to the bound program changes what it draws with; an empty one changes nothing.
    ShaderPropertySheet red;
    red.SetVector(tintID, Vector4f(1, 0, 0, 1));
    // The sheet goes to the program that is already bound, without a new bind. It has to override
    // the green that came with the bind.
    d.SetShaderPropertiesCopied(red);
    EXPECT_EQ(DrawnCentre(), (std::vector<uint8_t>{255, 0, 0}));
    // A sheet without the property must leave the value alone and not reset it to zero, so the
    // centre stays red.
    d.SetShaderPropertiesCopied(ShaderPropertySheet());
    EXPECT_EQ(DrawnCentre(), (std::vector<uint8_t>{255, 0, 0}));
    BindProgram(d, nullptr);
}

TEST_F(GlesDraw, ConstantBufferValuesGivenAfterTheProgramReachTheNextDraw)
{
    GfxDeviceGLES& d = *m_Device;
    GlslGpuProgramGLES tint(d.GetApi(), ReadShaderText("UniformTint.glsl"), "Test/Tint", &d);
    ASSERT_TRUE(tint.IsSupported());
    BindWithValues(tint, nullptr);
    const int32_t block = FastPropertyName("TintBlock").index;
    // Two passes with different colours, (0, 1, 0) and then (1, 0, 0), show that a later update
    // replaces the earlier one while the program stays bound.
    for (const float green : {1.0f, 0.0f})
    {
        SCOPED_TRACE(green);
        const float colour[4] = {1.0f - green, green, 0.0f, 1.0f};
        // Sent after the bind, so the values have to be kept and be in place when the next draw is
        // made.
        d.UpdateConstantBuffer(block, sizeof(colour), colour);
        const std::vector<uint8_t> centre = DrawnCentre();
        EXPECT_EQ(centre[0], green == 0.0f ? 255 : 0);
        EXPECT_EQ(centre[1], green == 1.0f ? 255 : 0);
    }
    BindProgram(d, nullptr);
}

TEST_F(GlesDraw, MatricesInsideAUniformBlockReachTheShader)
{
    GfxDeviceGLES& d = *m_Device;
    GlslGpuProgramGLES program(d.GetApi(), ReadShaderText("BlockMatrices.glsl"), "Test/BlockMatrices", &d);
    ASSERT_TRUE(program.IsSupported());
    const int32_t warpID = FastPropertyName("_Warp").index;
    // The program bound with its values: the built-in from the device, _Warp from the material.
    ShaderPropertySheet material;
    material.SetMatrix(warpID, Matrix4x4f::identity);
    // Bound once, ahead of the matrices. The steps below change matrices without binding again, so
    // each change has to reach the program that is already in use.
    BindWithValues(program, &material);
    d.SetViewMatrix(Matrix4x4f::identity);
    d.SetProjectionMatrix(Matrix4x4f::identity);
    const auto shifted = [](float x) {
        Matrix4x4f m = Matrix4x4f::identity;
        // Matrices are stored by columns, so element 12 is the x translation.
        m[12] = x;
        return m;
    };
    // Each step moves the triangle with one of the two matrices; the centre shows where it went.
    struct Step
    {
        const char* what;
        std::function<void()> apply;
        bool centreDrawn;
    } const steps[] = {
        {"both identity", [] {}, true},
        {"the view off to the right", [&] { d.SetViewMatrix(shifted(3.0f)); }, false},
        {"the view back", [&] { d.SetViewMatrix(Matrix4x4f::identity); }, true},
        {"a sheet's _Warp off to the left",
         [&] {
             ShaderPropertySheet sheet;
             sheet.SetMatrix(warpID, shifted(-3.0f));
             d.SetShaderPropertiesCopied(sheet);
         },
         false},
        {"the view undoing the sheet's _Warp", [&] { d.SetViewMatrix(shifted(3.0f)); }, true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.apply();
        EXPECT_EQ(DrawnCentre()[0], step.centreDrawn ? 255 : 0);
    }
    BindProgram(d, nullptr);
}

TEST_F(GlesDraw, ATopologyTheGeometryStageDoesNotTakeIsReportedOnceAndStillDrawn)
{
    GfxDeviceGLES& d = *m_Device;
    if (d.GetLevel() != kGlLevelES31AEP)
        GTEST_SKIP() << "geometry stages come with OpenGL ES 3.1 AEP";
    GlslGpuProgramGLES points(d.GetApi(), ReadShaderText("GeometryPoints.glsl"), "Test/Points", &d);
    ASSERT_TRUE(points.IsSupported());
    ASSERT_TRUE(points.HasGeometryStage());
    BindProgram(d, &points);
    EXPECT_TRUE(d.IsShaderActive(kShaderGeometry));
    GfxBuffer* vertices = Buffer(kTriangle, sizeof(kTriangle), kGfxBufferTargetVertex);
    const VertexStreamSource stream{vertices, sizeof(Vertex)};
    DrawBuffersRange range;
    range.vertexCount = 3;
    LogCapture log;
    range.topology = kPrimitivePoints;
    d.DrawBuffers(nullptr, &stream, 1, &range, 1, Declaration());
    // Points are what this geometry stage takes, so the matching draw must be silent. It comes
    // first, while the log is still empty.
    EXPECT_EQ(log.Count(), 0u);
    range.topology = kPrimitiveTriangles;
    GlCallLog::Reset();
    // The mismatched draw is repeated to tell one report from one report per draw. Both draws
    // still reach GL.
    for (int i = 0; i < 2; ++i)
        d.DrawBuffers(nullptr, &stream, 1, &range, 1, Declaration());
    EXPECT_EQ(log.CountOf("The given primitive topology does not match with the topology expected by the geometry shader"), 1u);
    EXPECT_EQ(DrawCalls(), 2);
    BindProgram(d, nullptr);
}

TEST_F(GlesDraw, ProceduralDrawsNeedNoVertexBuffersAndCountNoStatistics)
{
    GfxDeviceGLES& d = *m_Device;
    GlslGpuProgramGLES fill(d.GetApi(), ReadShaderText("VertexIdTriangle.glsl"), "Test/Fill");
    ASSERT_TRUE(fill.IsSupported());
    BindProgram(d, &fill);
    d.DrawNullGeometry(kPrimitiveTriangles, 3, 1);
    const std::vector<uint8_t> pixels = ReadBack();
    // Pixel (5, 27) lies outside the triangle that the other tests draw, so the yellow there has
    // to come from positions that the shader makes from the vertex index.
    EXPECT_EQ(std::vector<uint8_t>(PixelAt(pixels, 5, 27), PixelAt(pixels, 5, 27) + 3),
              (std::vector<uint8_t>{255, 255, 0}));
    EXPECT_EQ(d.GetFrameStats().frame.drawCalls, 0u);

    // Indexed: indices from the first index on (byte offset 2 x first index), base vertex 0.
    Clear();
    // The first three indices are equal and would give a triangle without area. A draw that
    // ignored the first index of 3, which is byte 6, would leave the pixel black.
    const uint16_t indices[6] = {7, 7, 7, 0, 1, 2};
    GfxBuffer* indexBuffer = Buffer(indices, sizeof(indices), kGfxBufferTargetIndex);
    GlCallLog::Reset();
    d.DrawIndexedNullGeometry(kPrimitiveTriangles, nullptr, 3, 1, 3);   // no index buffer: nothing
    EXPECT_EQ(DrawCalls(), 0);
    d.DrawIndexedNullGeometry(kPrimitiveTriangles, indexBuffer, 3, 1, 3);
    EXPECT_EQ(GlCallLog::Of("glDrawElements"), 1);
    EXPECT_EQ(PixelAt(ReadBack(), 5, 27)[1], 255);
    BindProgram(d, nullptr);
}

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
    const ComputeBufferID id = d.CreateComputeBufferID();
    // Nine words of 4 bytes make 36 bytes. The arrays arguments fill bytes 0 to 15 and the
    // elements arguments bytes 16 to 35, so the second set ends exactly at the end of the buffer.
    d.CreateComputeBufferFromData(id, 9, 4, 0);
    d.SetComputeBufferData(id, arguments, sizeof(arguments));

    DrawBuffersRange range;   // topology and, in firstIndexByte, the arguments' offset
    GlCallLog::Reset();
    // Zero and an ID next to the real one, which this test did not create. Neither names a buffer,
    // so the draw has to be dropped before GL.
    for (const ComputeBufferID missing : {0u, id + 1})
        d.DrawBuffersIndirect(nullptr, &stream, 1, &range, 1, Declaration(), missing);
    EXPECT_EQ(DrawCalls(), 0);
    d.DrawBuffersIndirect(nullptr, &stream, 1, &range, 1, Declaration(), id);
    EXPECT_EQ(GlCallLog::Of("glDrawArraysIndirect"), 1);
    EXPECT_EQ(PixelAt(ReadBack(), 8, 4)[0], 255);
    range.firstIndexByte = 16;
    // The arguments carry a base vertex of 3, so indices 0, 1, 2 pick the right triangle. Green at
    // (24, 4) shows that the five words were read from offset 16.
    d.DrawBuffersIndirect(indexBuffer, &stream, 1, &range, 1, Declaration(), id);
    EXPECT_EQ(GlCallLog::Of("glDrawElementsIndirect"), 1);
    EXPECT_EQ(PixelAt(ReadBack(), 24, 4)[1], 255);
    EXPECT_EQ(d.GetFrameStats().frame.drawCalls, 0u);

    // Arguments that would be read past the end, or from an unaligned offset, draw nothing.
    for (const uint32_t offset : {24u, 28u, 2u, 0xFFFFFFF0u})
    {
        // From 24, the 16 or 20 bytes of arguments would end at 40 or 44, past 36, and 28 is
        // further out still. Offset 2 is not a multiple of 4. 0xFFFFFFF0 plus 16 wraps to 0 in 32
        // bits, so a check done in that width would let it through.
        SCOPED_TRACE(offset);
        LogCapture log;
        GlCallLog::Reset();
        range.firstIndexByte = offset;
        d.DrawBuffersIndirect(indexBuffer, &stream, 1, &range, 1, Declaration(), id);
        d.DrawBuffersIndirect(nullptr, &stream, 1, &range, 1, Declaration(), id);
        d.DrawNullGeometryIndirect(kPrimitiveTriangles, id, offset);
        d.DrawIndexedNullGeometryIndirect(kPrimitiveTriangles, indexBuffer, id, offset);
        EXPECT_EQ(DrawCalls(), 0);
        EXPECT_TRUE(log.Contains("GLES: indirect draw arguments lie outside their buffer; the draw is skipped"));
    }
    d.DestroyComputeBuffer(id);
}

// --- The dynamic vertex buffer ------------------------------------------------------------------

TEST_F(GlesDraw, DynamicChunksDrawAndAreNeverWrittenOverWhileTheGpuMayReadThem)
{
    GfxDeviceGLES& d = *m_Device;
    DynamicVBO& vbo = d.GetDynamicVBO();
    // Starts at 0, a name that GL does not give to a buffer, so the comparison in the first frame
    // holds for any real name.
    uint32_t previousName = 0;
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        Clear();
        DynamicVBOChunkHandle chunk;
        // A chunk goes through a fixed order: get it with the largest counts, write the data,
        // release it with the counts really used, then draw it. The pointers are for writing
        // between the get and the release.
        ASSERT_TRUE(vbo.GetChunk(sizeof(Vertex), 3, 3, kPrimitiveTriangles, &chunk));
        std::memcpy(chunk.vertexData, &kTwoTriangles[frame * 3], sizeof(Vertex) * 3);
        std::memcpy(chunk.indexData, kTriangleIndices, sizeof(kTriangleIndices));
        vbo.ReleaseChunk(chunk, 3, 3);
        vbo.DrawChunk(chunk, m_Program->GetChannelMask(), sizeof(Vertex), Declaration(), nullptr, 0);
        const std::vector<uint8_t> pixels = ReadBack();
        // Frame 0 draws the left triangle in red and frame 1 the right one in green. The opposite
        // side must stay black, so data left from the other frame would be noticed.
        EXPECT_EQ(PixelAt(pixels, frame == 0 ? 8 : 24, 4)[frame == 0 ? 0 : 1], 255);
        EXPECT_EQ(PixelAt(pixels, frame == 0 ? 24 : 8, 4)[frame == 0 ? 1 : 0], 0);
        // The second frame reuses the first one's buffer, but not the GL storage the GPU was given.
        const auto& buffers = static_cast<GenericDynamicVBO&>(vbo).GetVertexBuffers();
        // A single vertex buffer after both frames shows that the chunk's buffer was taken again
        // and no second one was made.
        ASSERT_EQ(buffers.size(), 1u);
        const uint32_t name = GfxDeviceGLES::GetBufferName(buffers[0]);
        EXPECT_NE(name, previousName);
        previousName = name;
        // Ends the frame for the dynamic buffer with a rising number, so the next pass can use the
        // buffer again.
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
    // The leftover vertices are red and lie on the left edge. If they were drawn as part of a
    // triangle, red could appear in the left half, which is checked at the end.
    const Vertex quad[6] = {{0.1f, -1, 0, 0, 0, 255, 255}, {1, -1, 0, 0, 0, 255, 255}, {1, 1, 0, 0, 0, 255, 255},
                            {0.1f, 1, 0, 0, 0, 255, 255},  {-1, -1, 0, 255, 0, 0, 255}, {-1, 1, 0, 255, 0, 0, 255}};
    std::memcpy(chunk.vertexData, quad, sizeof(quad));
    vbo.ReleaseChunk(chunk, 6, 0);
    GlCallLog::Reset();
    d.ResetFrameStats();
    vbo.DrawChunk(chunk, m_Program->GetChannelMask(), sizeof(Vertex), Declaration(), nullptr, 0);
    EXPECT_EQ(GlCallLog::Of("glDrawElements"), 1);
    // Six vertices hold one whole quad, as 6 / 4 is 1, and the quad counts as the two triangles it
    // is drawn with.
    EXPECT_EQ(d.GetFrameStats().frame.primitives, 2u);
    const std::vector<uint8_t> pixels = ReadBack();
    // The two blue pixels, near the bottom and near the top of the quad, lie in different
    // triangles whichever diagonal splits it, so both halves are proved drawn.
    EXPECT_EQ(PixelAt(pixels, 28, 2)[2], 255);
    EXPECT_EQ(PixelAt(pixels, 28, 29)[2], 255);
    EXPECT_EQ(PixelAt(pixels, 4, 16)[0], 0);
}

// --- GPU skinning ---------------------------------------------------------------------------------

TEST_F(GlesDevice, NoContextLevelOffersGpuSkinning)
{
    // Goes through four shell interfaces. Each is expected to give the level one below its number,
    // so 2 gives level 1 and 5 gives level 4.
    for (int32_t shellInterface = 2; shellInterface <= 5; ++shellInterface)
    {
        SCOPED_TRACE(shellInterface);
        // Set to true before each creation, so a false afterwards has to come from the device and
        // not from an earlier pass.
        GetGraphicsCaps().hasGPUSkinning = true;
        SetGfxRenderingInterface(shellInterface);
        GfxDevice* device = CreateGfxDeviceGLES(kGfxRendererOpenGLES3x);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(static_cast<GfxDeviceGLES*>(device)->GetLevel(), shellInterface - 1);
        EXPECT_FALSE(GetGraphicsCaps().hasGPUSkinning);
        // Code that ignores the flag and asks for a pose buffer gets null from the device, at each
        // of these levels.
        EXPECT_EQ(device->CreateGPUSkinPoseBuffer(), nullptr);
        VEXRA_DELETE(device, MemLabel::GfxDevice);
    }
    SetGfxRenderingInterface(0);
}
