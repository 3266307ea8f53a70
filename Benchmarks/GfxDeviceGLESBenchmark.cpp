// Draws through the OpenGL ES device on Mesa's software renderer (surfaceless EGL, a 128 x 128
// off-screen back buffer): a frame of 1,000 draws of a small textured quad whose colour and offset
// uniforms change every draw, through the device (state objects, the program bound once, its
// parameters applied from the property values, DrawBuffers), against the same frame issued as raw
// GL calls (one program, one vertex array, glUniform and glDrawElements per draw) in the same run.
// Both frames clear first and end with glFinish. The goal: the device within 1.3x of raw GL.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/EglSurfacelessContext.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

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

void BM_RawGlQuadFrame(benchmark::State& state)
{
    RawScene scene;
    if (!MakeRawScene(scene))
    {
        state.SkipWithError("the raw GL scene could not be made");
        DestroyRawScene(scene);
        return;
    }
    const GlEntryPoints& gl = s_Device->GetApi().gl;
    for (auto _ : state)
    {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, scene.framebuffer);
        gl.glViewport(0, 0, kSize, kSize);
        gl.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        gl.glUseProgram(scene.program);
        gl.glBindVertexArray(scene.vertexArray);
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glBindTexture(GL_TEXTURE_2D, scene.texture);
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
    DestroyRawScene(scene);
    // The device starts again from what it knows, not from what the raw side left bound.
    s_Device->InvalidateState();
    state.SetItemsProcessed(state.iterations() * kDrawsPerFrame);
}
BENCHMARK(BM_RawGlQuadFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    EglSurfacelessContext context;
    if (!context.Create())
    {
        fprintf(stderr, "GfxDeviceGLESBenchmark: no surfaceless OpenGL ES context: %s\n", context.GetError());
        GetMemoryManager().DetachThread();
        return 1;
    }
    for (int i = 0; i < 16; ++i)
    {
        const uint8_t v = ((i ^ (i >> 2)) & 1) != 0 ? 255 : 64;
        s_Texels[i * 4 + 0] = s_Texels[i * 4 + 1] = s_Texels[i * 4 + 2] = v;
        s_Texels[i * 4 + 3] = 255;
    }
    TextureHandleMap::Create();
    s_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
    int result = 1;
    if (s_Device != nullptr)
    {
        benchmark::Initialize(&argc, argv);
        if (!benchmark::ReportUnrecognizedArguments(argc, argv))
        {
            benchmark::RunSpecifiedBenchmarks();
            result = 0;
        }
        benchmark::Shutdown();
        VEXRA_DELETE(s_Device, MemLabel::GfxDevice);
    }
    TextureHandleMap::Destroy();
    context.Destroy();
    GetMemoryManager().DetachThread();
    return result;
}
