// Draws through the OpenGL ES device on Mesa's software renderer (surfaceless EGL, a 128 x 128
// off-screen back buffer): a frame of 1,000 draws of a small textured quad whose colour and offset
// uniforms change every draw, through the device (state objects, the program bound once, its
// parameters applied from the property values, DrawBuffers), against the same frame issued as raw
// GL calls (one program, one vertex array, glUniform and glDrawElements per draw) in the same run.
// Both frames clear first and end with glFinish, and the device's frame must equal the raw one
// (within 1 per channel). The goal: the device within 1.3x of raw GL.
//
// A second pair draws 10,000 one-pixel quads a frame, written anew every frame: through the
// device's dynamic vertex buffer (one quad chunk, turned into triangles, one draw; in its dynamic
// mode and in stream mode) against raw GL that re-specifies a vertex buffer's storage with the same
// vertices and draws them with a fixed triangle index buffer. Both write the vertices in the timed
// loop, and the frames must match.
//
// A third pair draws 1,000 sprites a frame (4 x 4 pixel quads on a grid): 1,000 sprite render nodes
// through the sprite batch drawing (each node's vertices written in world space with its colour
// into one chunk of the dynamic vertex buffer, one draw) against the same quads written by a plain
// loop into a vertex buffer re-specified every frame and drawn with a fixed index buffer. The goal:
// the batching within 1.3x of raw GL; the frames must match.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <vector>

#include "Benchmarks/GlDeviceBenchmarkMain.h"
#include "Runtime/BatchRendering/SpriteNodeDrawing.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/Graphics/SpriteRenderer.h"
#include "Runtime/Meshes/SharedMeshData.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/VertexData/VertexChannelLayout.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace
{
constexpr int32_t kSize = 128;
constexpr int kDrawsPerFrame = 1000;

// A quad of 4 x 4 pixels at the corner of clip space, moved by an offset; its texture tinted.
const char kQuadSource[] = R"(#version 300 es
#ifdef VERTEX
in highp vec4 in_POSITION0;
in mediump vec2 in_TEXCOORD0;
uniform highp vec4 _Offset;
out mediump vec2 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0;
    gl_Position = in_POSITION0 + vec4(_Offset.xy, 0.0, 0.0);
}
#endif
#ifdef FRAGMENT
uniform mediump vec4 _Color;
uniform mediump sampler2D _MainTex;
in mediump vec2 vs_TEXCOORD0;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    SV_Target0 = texture(_MainTex, vs_TEXCOORD0) * _Color;
}
#endif
)";

struct QuadVertex
{
    float position[4];
    float uv[2];
};
constexpr float kQuadExtent = 4.0f * 2.0f / kSize;
const QuadVertex kQuad[4] = {
    {{-1.0f, -1.0f, 0.0f, 1.0f}, {0.0f, 0.0f}},
    {{-1.0f + kQuadExtent, -1.0f, 0.0f, 1.0f}, {1.0f, 0.0f}},
    {{-1.0f, -1.0f + kQuadExtent, 0.0f, 1.0f}, {0.0f, 1.0f}},
    {{-1.0f + kQuadExtent, -1.0f + kQuadExtent, 0.0f, 1.0f}, {1.0f, 1.0f}},
};
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
// A 4 x 4 checker texture.
uint8_t s_Texels[4 * 4 * 4];

// The changing values of draw i.
void DrawValues(int i, float colour[4], float offset[4])
{
    colour[0] = static_cast<float>(i % 7) / 7.0f;
    colour[1] = static_cast<float>(i % 11) / 11.0f;
    colour[2] = static_cast<float>(i % 13) / 13.0f;
    colour[3] = 1.0f;
    offset[0] = static_cast<float>(i % 31) * kQuadExtent;
    offset[1] = static_cast<float>(i / 31 % 31) * kQuadExtent;
    offset[2] = offset[3] = 0.0f;
}

GfxDeviceGLES* s_Device = nullptr;
// The raw side's last frame, which the device's must match.
std::vector<uint8_t> s_RawFrame;

// The bound framebuffer's pixels.
std::vector<uint8_t> ReadFrame()
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4);
    const GlEntryPoints& gl = s_Device->GetApi().gl;
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// More than 1 apart in any channel (rasteriser rounding aside, the two frames are the same).
bool FrameDiffers(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size())
        return true;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] > b[i] + 1 || b[i] > a[i] + 1)
            return true;
    return false;
}

// Reads the device's frame back into a frame-sized image and compares it with the raw side's frame
// once that exists (random interleaving may run the device side first, before any raw frame).
void CheckDeviceFrame(benchmark::State& state, GfxDeviceGLES& d, const std::vector<uint8_t>& raw, const char* differs)
{
    std::vector<uint8_t> image(static_cast<size_t>(kSize) * kSize * 4);
    if (!d.CaptureScreenshot(0, 0, kSize, kSize, image.data()))
        state.SkipWithError("the device's frame could not be read back");
    else if (!raw.empty() && FrameDiffers(image, raw))
        state.SkipWithError(differs);
}

// The raw GL side's objects, made with the linked GL of the device's context.
struct RawScene
{
    GLuint program = 0, vertexArray = 0, vertexBuffer = 0, indexBuffer = 0, texture = 0, framebuffer = 0;
    GLuint colorRenderbuffer = 0;
    GLint colorLocation = -1, offsetLocation = -1;
};

GLuint CompileStage(const GlEntryPoints& gl, GLenum kind, const char* define)
{
    const GLuint shader = gl.glCreateShader(kind);
    const char* header = "#version 300 es\n";
    const char* body = kQuadSource + sizeof("#version 300 es");
    const char* texts[3] = {header, define, body};
    gl.glShaderSource(shader, 3, texts, nullptr);
    gl.glCompileShader(shader);
    GLint ok = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0)
        fprintf(stderr, "GfxDeviceGLESBenchmark: the raw quad shader did not compile\n");
    return shader;
}

bool MakeRawScene(RawScene& scene)
{
    const GlEntryPoints& gl = s_Device->GetApi().gl;
    const GLuint vertex = CompileStage(gl, GL_VERTEX_SHADER, "#define VERTEX 1\n");
    const GLuint fragment = CompileStage(gl, GL_FRAGMENT_SHADER, "#define FRAGMENT 1\n");
    scene.program = gl.glCreateProgram();
    gl.glAttachShader(scene.program, vertex);
    gl.glAttachShader(scene.program, fragment);
    gl.glBindAttribLocation(scene.program, 0, "in_POSITION0");
    gl.glBindAttribLocation(scene.program, 1, "in_TEXCOORD0");
    gl.glLinkProgram(scene.program);
    gl.glDeleteShader(vertex);
    gl.glDeleteShader(fragment);
    GLint linked = 0;
    gl.glGetProgramiv(scene.program, GL_LINK_STATUS, &linked);
    if (linked == 0)
        return false;
    scene.colorLocation = gl.glGetUniformLocation(scene.program, "_Color");
    scene.offsetLocation = gl.glGetUniformLocation(scene.program, "_Offset");
    gl.glUseProgram(scene.program);
    gl.glUniform1i(gl.glGetUniformLocation(scene.program, "_MainTex"), 0);

    gl.glGenVertexArrays(1, &scene.vertexArray);
    gl.glBindVertexArray(scene.vertexArray);
    gl.glGenBuffers(1, &scene.vertexBuffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, scene.vertexBuffer);
    gl.glBufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad, GL_STATIC_DRAW);
    gl.glGenBuffers(1, &scene.indexBuffer);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene.indexBuffer);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kQuadIndices), kQuadIndices, GL_STATIC_DRAW);
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), nullptr);
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                             reinterpret_cast<const void*>(offsetof(QuadVertex, uv)));

    gl.glGenTextures(1, &scene.texture);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, scene.texture);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, s_Texels);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    gl.glGenRenderbuffers(1, &scene.colorRenderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, scene.colorRenderbuffer);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
    gl.glGenFramebuffers(1, &scene.framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, scene.framebuffer);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scene.colorRenderbuffer);
    return gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void DestroyRawScene(RawScene& scene)
{
    const GlEntryPoints& gl = s_Device->GetApi().gl;
    gl.glBindVertexArray(0);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &scene.framebuffer);
    gl.glDeleteRenderbuffers(1, &scene.colorRenderbuffer);
    gl.glDeleteTextures(1, &scene.texture);
    gl.glDeleteBuffers(1, &scene.vertexBuffer);
    gl.glDeleteBuffers(1, &scene.indexBuffer);
    gl.glDeleteVertexArrays(1, &scene.vertexArray);
    gl.glDeleteProgram(scene.program);
}

// The scene made and the raw side's own state set, whatever the device left: no culling, depth,
// stencil, blending or scissor, every channel written, no sampler object on unit 0. False (the
// benchmark skipped) when the scene cannot be made.
bool OpenRawScene(RawScene& scene, benchmark::State& state)
{
    if (!MakeRawScene(scene))
    {
        state.SkipWithError("the raw GL scene could not be made");
        DestroyRawScene(scene);
        return false;
    }
    const GlEntryPoints& gl = s_Device->GetApi().gl;
    for (GLenum cap : {GL_CULL_FACE, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_BLEND, GL_SCISSOR_TEST})
        gl.glDisable(cap);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glBindSampler(0, 0);
    return true;
}

// A raw frame's start: the target cleared, the program, vertex array and texture bound.
void BeginRawFrame(const RawScene& scene)
{
    const GlEntryPoints& gl = s_Device->GetApi().gl;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, scene.framebuffer);
    gl.glViewport(0, 0, kSize, kSize);
    gl.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glUseProgram(scene.program);
    gl.glBindVertexArray(scene.vertexArray);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, scene.texture);
}

void BM_RawGlQuadFrame(benchmark::State& state)
{
    RawScene scene;
    if (!OpenRawScene(scene, state))
        return;
    const GlEntryPoints& gl = s_Device->GetApi().gl;
    for (auto _ : state)
    {
        BeginRawFrame(scene);
        for (int i = 0; i < kDrawsPerFrame; ++i)
        {
            float colour[4], offset[4];
            DrawValues(i, colour, offset);
            gl.glUniform4fv(scene.colorLocation, 1, colour);
            gl.glUniform4fv(scene.offsetLocation, 1, offset);
            gl.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        gl.glFinish();
    }
    s_RawFrame = ReadFrame();
    DestroyRawScene(scene);
    // The device starts again from what it knows, not from what the raw side left bound.
    s_Device->InvalidateState();
    state.SetItemsProcessed(state.iterations() * kDrawsPerFrame);
}
BENCHMARK(BM_RawGlQuadFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The device side: a 128 x 128 renderbuffer back buffer, the quad in device buffers, the program
// through the pass path, the texture and the two changing values in a property sheet.
struct DeviceScene
{
    uint32_t colorRenderbuffer = 0;
    RenderSurfaceGLES* color = nullptr;
    RenderSurfaceGLES* depth = nullptr;
    GlslGpuProgramGLES* program = nullptr;
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    TextureID texture = 0;
};

bool MakeDeviceScene(DeviceScene& scene)
{
    GfxDeviceGLES& d = *s_Device;
    GlApi& api = d.GetApi();
    scene.colorRenderbuffer = api.CreateRenderbuffer(1, GlTranslation::RowOfGlFormat(GL_RGBA8), kSize, kSize);
    scene.color = d.CreateRenderSurfaceGLES(nullptr, true, 0, scene.colorRenderbuffer, GL_RGBA8, kSize, kSize, 1, true);
    scene.depth = d.CreatePlaceholderSurfaceGLES(false, kSize, kSize, true);
    d.SetBackBufferSurfaces(scene.color, scene.depth);
    scene.program = VEXRA_NEW(GlslGpuProgramGLES, MemLabel::GfxDevice)(api, kQuadSource, "Benchmark/Quad", &d);
    if (!scene.program->IsSupported())
        return false;
    GfxBufferDesc desc;
    desc.size = sizeof(kQuad);
    desc.target = kGfxBufferTargetVertex;
    scene.vertices = d.CreateBuffer(desc, kQuad, 0);
    desc.size = sizeof(kQuadIndices);
    desc.target = kGfxBufferTargetIndex;
    scene.indices = d.CreateBuffer(desc, kQuadIndices, 0);
    VertexChannelLayout layout{};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 4};
    layout.channels[kVertexChannelTexCoord0] =
        ChannelInfo{0, static_cast<uint8_t>(offsetof(QuadVertex, uv)), kChannelFormatFloat, 2};
    scene.declaration = d.GetVertexDeclaration(layout);
    scene.texture = d.CreateTextureID();
    d.UploadTexture2D(scene.texture, s_Texels, sizeof(s_Texels), 4 /* RGBA32 */, 4, 4, 1, 0);
    // Bilinear and repeating, as the raw side's texture.
    GfxTextureSettings bilinear;
    bilinear.hasMipMaps = false;
    d.SetTextureParams(scene.texture, 2, bilinear);
    return true;
}

void DestroyDeviceScene(DeviceScene& scene)
{
    GfxDeviceGLES& d = *s_Device;
    d.SetShadersThreadable(nullptr, nullptr, nullptr);
    if (scene.texture != 0)
        d.DeleteTexture(scene.texture);
    d.DeleteBuffer(scene.vertices);
    d.DeleteBuffer(scene.indices);
    if (scene.program != nullptr)
        d.DestroyGpuProgram(scene.program);
    d.DestroyRenderSurfacePlatform(scene.color);
    d.DeleteTexture(scene.color->textureID);
    d.DeallocRenderSurface(scene.color);
    d.DeallocRenderSurface(scene.depth);
    d.GetApi().DeleteRenderbuffer(scene.colorRenderbuffer);
}

// MakeDeviceScene; false (the benchmark skipped) when the scene cannot be made.
bool OpenDeviceScene(DeviceScene& scene, benchmark::State& state)
{
    if (MakeDeviceScene(scene))
        return true;
    state.SkipWithError("the device scene could not be made");
    DestroyDeviceScene(scene);
    return false;
}

// What every device frame sets: opaque, no depth, no culling, the quad program.
struct DeviceFrameStates
{
    GpuProgram* programs[kGfxShaderStageCount] = {};
    const GpuProgramParameters* parameters[kGfxShaderStageCount] = {};
    const DeviceBlendState* opaque = nullptr;
    const DeviceDepthState* noDepth = nullptr;
    const DeviceRasterState* noCull = nullptr;
};

DeviceFrameStates MakeDeviceFrameStates(const DeviceScene& scene)
{
    GfxDeviceGLES& d = *s_Device;
    DeviceFrameStates states;
    states.programs[0] = scene.program;
    states.parameters[0] = &scene.program->GetParameters();
    states.opaque = d.CreateBlendState(OpaqueBlendDescription());
    states.noDepth = d.CreateDepthState(GfxDepthState{0, 0});
    states.noCull = d.CreateRasterState(GfxRasterState{0, 0, 0.0f});
    return states;
}

// A device frame's start: the back buffer cleared, the states and the program set.
void BeginDeviceFrame(const DeviceFrameStates& states)
{
    GfxDeviceGLES& d = *s_Device;
    d.BeginFrame();
    d.SetRenderTargets(InitRenderTargetSetup(d.GetBackBufferColorSurface(), d.GetBackBufferDepthSurface()));
    d.SetViewport(RectInt{0, 0, kSize, kSize});
    d.Clear(1, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    d.SetBlendState(states.opaque);
    d.SetDepthState(states.noDepth);
    d.SetRasterState(states.noCull);
    d.SetShadersThreadable(states.programs, states.parameters, nullptr);
}

void BM_DeviceQuadFrame(benchmark::State& state)
{
    DeviceScene scene;
    if (!OpenDeviceScene(scene, state))
        return;
    GfxDeviceGLES& d = *s_Device;
    const int32_t colorID = ShaderPropertyName::Find("_Color");
    const int32_t offsetID = ShaderPropertyName::Find("_Offset");
    const int32_t textureID = ShaderPropertyName::Find("_MainTex");
    ShaderPropertySheet sheet(MemLabel::GfxDevice);
    sheet.SetTexture(textureID, scene.texture, 2);
    const DeviceFrameStates states = MakeDeviceFrameStates(scene);
    const VertexStreamSource stream{scene.vertices, sizeof(QuadVertex)};
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    for (auto _ : state)
    {
        BeginDeviceFrame(states);
        for (int i = 0; i < kDrawsPerFrame; ++i)
        {
            float colour[4], offset[4];
            DrawValues(i, colour, offset);
            sheet.SetVector(colorID, Vector4f(colour[0], colour[1], colour[2], colour[3]));
            sheet.SetVector(offsetID, Vector4f(offset[0], offset[1], offset[2], offset[3]));
            d.SetShaderPropertiesCopied(sheet);
            d.DrawBuffers(scene.indices, &stream, 1, &range, 1, scene.declaration);
        }
        d.EndFrame();
        d.FinishRendering();
        // A player frame ends with a present, which also hands the frame's finished buffers back to
        // the device's pool for the next frames.
        d.PresentFrame(-1);
    }
    // Both sides draw the same frame.
    CheckDeviceFrame(state, d, s_RawFrame, "the device's frame differs from the raw GL frame");
    DestroyDeviceScene(scene);
    state.SetItemsProcessed(state.iterations() * kDrawsPerFrame);
}
BENCHMARK(BM_DeviceQuadFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- 10,000 quads a frame through the dynamic vertex buffer against raw GL ----------------------

constexpr uint32_t kDynamicQuads = 10000;
constexpr uint32_t kQuadsPerRow = 100;
std::vector<uint8_t> s_RawQuadsFrame;

// The four corners of each one-pixel quad of a 100 x 100 grid, in quad order (around the quad).
void WriteQuadVertices(QuadVertex* out)
{
    constexpr float kPixel = 2.0f / kSize;
    for (uint32_t q = 0; q < kDynamicQuads; ++q)
    {
        const float x = -1.0f + static_cast<float>(q % kQuadsPerRow) * kPixel;
        const float y = -1.0f + static_cast<float>(q / kQuadsPerRow) * kPixel;
        const float u = static_cast<float>(q % 4) * 0.25f + 0.125f;
        QuadVertex* v = out + q * 4;
        v[0] = {{x, y, 0.0f, 1.0f}, {u, u}};
        v[1] = {{x + kPixel, y, 0.0f, 1.0f}, {u, u}};
        v[2] = {{x + kPixel, y + kPixel, 0.0f, 1.0f}, {u, u}};
        v[3] = {{x, y + kPixel, 0.0f, 1.0f}, {u, u}};
    }
}

// The raw side of a quad stream: every frame, quadCount quads written by write into a vertex
// buffer whose storage is re-specified, drawn through a fixed index buffer of pattern (the six
// corner numbers of each quad's two triangles); the last frame kept in frameOut.
void RunRawQuadStream(benchmark::State& state, uint32_t quadCount, const uint16_t (&pattern)[6], void (*write)(QuadVertex*),
                      std::vector<uint8_t>& frameOut)
{
    RawScene scene;
    if (!OpenRawScene(scene, state))
        return;
    const GlEntryPoints& gl = s_Device->GetApi().gl;
    std::vector<uint16_t> indices(quadCount * 6);
    for (uint32_t q = 0; q < quadCount; ++q)
        for (int k = 0; k < 6; ++k)
            indices[q * 6 + k] = static_cast<uint16_t>(q * 4 + pattern[k]);
    gl.glBindVertexArray(scene.vertexArray);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(),
                    GL_STATIC_DRAW);
    std::vector<QuadVertex> vertices(quadCount * 4);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f}, noOffset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (auto _ : state)
    {
        BeginRawFrame(scene);
        gl.glUniform4fv(scene.colorLocation, 1, white);
        gl.glUniform4fv(scene.offsetLocation, 1, noOffset);
        write(vertices.data());
        gl.glBindBuffer(GL_ARRAY_BUFFER, scene.vertexBuffer);
        gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(QuadVertex)),
                        vertices.data(), GL_STREAM_DRAW);
        gl.glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        gl.glFinish();
    }
    frameOut = ReadFrame();
    DestroyRawScene(scene);
    s_Device->InvalidateState();
    state.SetItemsProcessed(state.iterations() * quadCount);
}

// The device side's property values of every quad-stream frame: the texture, white, no offset.
void SetWhiteQuadSheet(ShaderPropertySheet& sheet, const DeviceScene& scene)
{
    sheet.SetTexture(ShaderPropertyName::Find("_MainTex"), scene.texture, 2);
    sheet.SetVector(ShaderPropertyName::Find("_Color"), Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    sheet.SetVector(ShaderPropertyName::Find("_Offset"), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}

// A device frame's end: a player frame ends with a present, which also hands the frame's finished
// buffers back to the device's pool for the next frames.
void EndDeviceQuadFrame(GfxDeviceGLES& d, DynamicVBO& vbo, uint32_t& frame)
{
    d.EndFrame();
    d.FinishRendering();
    d.PresentFrame(-1);
    vbo.ResetFrame(++frame);
}

void BM_RawGlDynamicQuads(benchmark::State& state)
{
    // The triangles of every quad, (a, b, c) and (a, c, d), as the dynamic vertex buffer makes them.
    static const uint16_t kTriangles[6] = {0, 1, 2, 0, 2, 3};
    RunRawQuadStream(state, kDynamicQuads, kTriangles, &WriteQuadVertices, s_RawQuadsFrame);
}
BENCHMARK(BM_RawGlDynamicQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeviceDynamicQuads(benchmark::State& state)
{
    DeviceScene scene;
    if (!OpenDeviceScene(scene, state))
        return;
    GfxDeviceGLES& d = *s_Device;
    ShaderPropertySheet sheet(MemLabel::GfxDevice);
    SetWhiteQuadSheet(sheet, scene);
    const DeviceFrameStates states = MakeDeviceFrameStates(scene);
    // Argument 1: the device's own dynamic vertex buffer (its dynamic mode); 2: one in stream mode.
    GenericDynamicVBO stream(d, kGfxBufferModeStream, 0, 0);
    DynamicVBO& vbo = state.range(0) == 2 ? static_cast<DynamicVBO&>(stream) : d.GetDynamicVBO();
    uint32_t frame = 0;
    bool served = true;
    for (auto _ : state)
    {
        BeginDeviceFrame(states);
        d.SetShaderPropertiesCopied(sheet);
        DynamicVBOChunkHandle chunk;
        if (vbo.GetChunk(sizeof(QuadVertex), kDynamicQuads * 4, 0, kPrimitiveQuads, &chunk))
        {
            WriteQuadVertices(static_cast<QuadVertex*>(chunk.vertexData));
            vbo.ReleaseChunk(chunk, kDynamicQuads * 4, 0);
            vbo.DrawChunk(chunk, scene.program->GetChannelMask(), sizeof(QuadVertex), scene.declaration, nullptr, 0);
        }
        else
            served = false;
        EndDeviceQuadFrame(d, vbo, frame);
    }
    if (!served)
        state.SkipWithError("the dynamic vertex buffer refused the quad chunk");
    else
        CheckDeviceFrame(state, d, s_RawQuadsFrame, "the device's quad frame differs from the raw GL frame");
    DestroyDeviceScene(scene);
    state.SetItemsProcessed(state.iterations() * kDynamicQuads);
}
BENCHMARK(BM_DeviceDynamicQuads)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- 1,000 sprites a frame through the sprite batching against raw GL --------------------------

constexpr int32_t kSprites = 1000;
std::vector<uint8_t> s_RawSpritesFrame;

// Sprite i's lower-left corner: the quads of the per-draw frame's grid.
Vector2f SpritePosition(int32_t i)
{
    float colour[4], offset[4];
    DrawValues(i, colour, offset);
    return Vector2f(-1.0f + offset[0], -1.0f + offset[1]);
}

// The sprite quads' corners as the sprite mesh holds them (lower left, upper left, upper right,
// lower right) at each sprite's position.
void WriteSpriteQuads(QuadVertex* out)
{
    for (int32_t q = 0; q < kSprites; ++q)
    {
        const Vector2f p = SpritePosition(q);
        QuadVertex* v = out + q * 4;
        v[0] = {{p.x, p.y, 0.0f, 1.0f}, {0.0f, 0.0f}};
        v[1] = {{p.x, p.y + kQuadExtent, 0.0f, 1.0f}, {0.0f, 0.0f}};
        v[2] = {{p.x + kQuadExtent, p.y + kQuadExtent, 0.0f, 1.0f}, {0.0f, 0.0f}};
        v[3] = {{p.x + kQuadExtent, p.y, 0.0f, 1.0f}, {0.0f, 0.0f}};
    }
}

void BM_RawGlSpriteQuads(benchmark::State& state)
{
    // The sprite mesh's two triangles.
    static const uint16_t kTriangles[6] = {0, 1, 2, 2, 3, 0};
    RunRawQuadStream(state, kSprites, kTriangles, &WriteSpriteQuads, s_RawSpritesFrame);
}
BENCHMARK(BM_RawGlSpriteQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SpriteBatchFrame(benchmark::State& state)
{
    DeviceScene scene;
    if (!OpenDeviceScene(scene, state))
        return;
    GfxDeviceGLES& d = *s_Device;
    ShaderPropertySheet sheet(MemLabel::GfxDevice);
    SetWhiteQuadSheet(sheet, scene);
    const DeviceFrameStates states = MakeDeviceFrameStates(scene);
    // One sprite's geometry (its quad of kQuadExtent from its lower-left corner), 1,000 nodes of it.
    SpriteRenderData sprite;
    sprite.GenerateMesh(Vector2f(0.0f, 0.0f), Rectf{0, 0, 4, 4}, static_cast<float>(kSize) / 2.0f);
    {
        // The node records outlive the queue, whose clean-up releases their references.
        std::vector<SpriteNodeData> data(kSprites);
        std::unique_ptr<RenderNodeQueue> queue = std::make_unique<RenderNodeQueue>();
        std::vector<int32_t> nodes(kSprites), subMeshes(kSprites, 0);
        for (int32_t i = 0; i < kSprites; ++i)
        {
            data[i] = SpriteNodeData{nullptr, sprite.AcquireReadOnlyMeshData(), Vector4f(1, 0, 1, 0), ColorRGBAf(1, 1, 1, 1), 0, 0};
            RenderNode& node = queue->AppendNode();
            ResetRenderNode(node);
            const Vector2f p = SpritePosition(i);
            node.worldMatrix[12] = p.x;
            node.worldMatrix[13] = p.y;
            node.typeData = &data[i];
            node.cleanup = &CleanupSpriteNode;
            nodes[i] = i;
        }
        const RenderNodeBatch batch{nodes.data(), subMeshes.data(), kSprites};
        uint32_t frame = 0;
        for (auto _ : state)
        {
            BeginDeviceFrame(states);
            d.SetShaderPropertiesCopied(sheet);
            SpriteNode::DrawBatch(*queue, batch, 0, 0);
            EndDeviceQuadFrame(d, d.GetDynamicVBO(), frame);
        }
        CheckDeviceFrame(state, d, s_RawSpritesFrame, "the sprite batch frame differs from the raw GL frame");
    }
    DestroyDeviceScene(scene);
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_SpriteBatchFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    for (int i = 0; i < 16; ++i)
    {
        const uint8_t v = ((i ^ (i >> 2)) & 1) != 0 ? 255 : 64;
        s_Texels[i * 4 + 0] = s_Texels[i * 4 + 1] = s_Texels[i * 4 + 2] = v;
        s_Texels[i * 4 + 3] = 255;
    }
    return RunGlDeviceBenchmarks("GfxDeviceGLESBenchmark", argc, argv, s_Device);
}
