// 1,000 textured quads a frame drawn through the immediate graphics calls on the OpenGL ES device on
// Mesa's software renderer (surfaceless): the built-in copy shader's pass applied once, then one
// immediate-mode primitive of quads (texture coordinates and vertices call by call) into a 512x512
// render texture, against the same quads issued as raw GL calls in the same run (a program
// sampling the same texture, the quads' vertices written into a buffer each frame as triangles and
// drawn with one call). Each iteration ends with glFinish; the times are the main thread's CPU
// time (and real time), medians of interleaved repetitions, printed with their ratios and the load
// average. Before timing, a quad's pixel of the engine's frame is read back and checked to hold the
// source's colour. The goal: the immediate calls within 1.5x of the raw calls.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Benchmarks/GlSceneBenchmark.h"
#include "Benchmarks/ImmediateQuadsBenchmark.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
using namespace immediatequads;

GlScene* s_Scene = nullptr;
RenderTexture* s_Source = nullptr;
RenderTexture* s_Target = nullptr;
Material* s_Material = nullptr;

// One frame of the immediate calls: the pass once, then every quad's four corners.
void DrawImmediateQuads()
{
    GfxDevice& device = *s_Scene->device;
    RenderTexture::SetActive(s_Target, 0, -1, 0, 0);
    DeviceMatricesState saved(device);
    LoadUnitOrthoMatrix(device);
    const int32_t mask = s_Material->SetPass(0, GetDefaultPassContext());
    device.ImmediateBegin(kPrimitiveQuads, mask);
    for (int32_t i = 0; i < kQuads; ++i)
    {
        float x = 0, y = 0;
        QuadCorner(i, x, y);
        device.ImmediateTexCoordAll(x, y, 0.0f);
        device.ImmediateVertex(x, y, 0.0f);
        device.ImmediateTexCoordAll(x, y + kQuadHeight, 0.0f);
        device.ImmediateVertex(x, y + kQuadHeight, 0.0f);
        device.ImmediateTexCoordAll(x + kQuadWidth, y + kQuadHeight, 0.0f);
        device.ImmediateVertex(x + kQuadWidth, y + kQuadHeight, 0.0f);
        device.ImmediateTexCoordAll(x + kQuadWidth, y, 0.0f);
        device.ImmediateVertex(x + kQuadWidth, y, 0.0f);
    }
    device.ImmediateEnd();
}

bool Open()
{
    GlScene& s = *s_Scene;
    if (!OpenGlScene(s, "ImmediateDrawBenchmark", 64))
        return false;
    if (!MakeQuadsSourceAndTarget(s, s_Material, s_Source, s_Target))
        return false;
    RenderTexture::SetActive(s_Target, 0, -1, 0, 0);
    s.device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    DrawImmediateQuads();
    return QuadsDrewTheSource(s, s_Target, "ImmediateDrawBenchmark");
}

void Release()
{
    if (s_Scene->graphics)
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
}

void BM_ImmediateQuads(benchmark::State& state) { TimeSceneFrames(state, *s_Scene, &DrawImmediateQuads, kQuads); }

// The same quads in raw GL: a 512x512 texture of the source's colour and a framebuffer to draw
// into, a program sampling the texture, the quads' vertices (position and texture coordinate, two
// triangles a quad) written into a buffer every frame and drawn with one call.
void BM_RawQuads(benchmark::State& state)
{
    const GlEntryPoints& gl = s_Scene->device->GetApi().gl;
    GLuint textures[2] = {}, framebuffers[2] = {};
    gl.glGenTextures(2, textures);
    gl.glGenFramebuffers(2, framebuffers);
    for (int i = 0; i < 2; ++i)
    {
        gl.glBindTexture(GL_TEXTURE_2D, textures[i]);
        gl.glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kSize, kSize);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[i]);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[i], 0);
    }
    gl.glClearColor(0.75f, 0.25f, 0.125f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    const GLuint program = LinkRawTexturedProgram(gl, "#version 300 es\nin vec4 p;\nin vec2 uv;\nout vec2 v;\n"
                                                         "void main() { v = uv; gl_Position = vec4(p.xy * 2.0 - 1.0, 0.0, 1.0); }\n");
    GLuint array = 0, buffer = 0;
    gl.glGenVertexArrays(1, &array);
    gl.glGenBuffers(1, &buffer);
    std::vector<float> vertices(static_cast<size_t>(kQuads) * 6 * 4);
    for (auto _ : state)
    {
        float* out = vertices.data();
        for (int32_t i = 0; i < kQuads; ++i)
        {
            float x = 0, y = 0;
            QuadCorner(i, x, y);
            const float corners[6][2] = {{x, y},
                                         {x, y + kQuadHeight},
                                         {x + kQuadWidth, y + kQuadHeight},
                                         {x, y},
                                         {x + kQuadWidth, y + kQuadHeight},
                                         {x + kQuadWidth, y}};
            for (const auto& corner : corners)
            {
                *out++ = corner[0];
                *out++ = corner[1];
                *out++ = corner[0];
                *out++ = corner[1];
            }
        }
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[0]);
        gl.glViewport(0, 0, kSize, kSize);
        gl.glUseProgram(program);
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glBindTexture(GL_TEXTURE_2D, textures[1]);
        gl.glBindVertexArray(array);
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
        gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                        GL_STREAM_DRAW);
        gl.glEnableVertexAttribArray(0);
        gl.glEnableVertexAttribArray(1);
        gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
        gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<const void*>(2 * sizeof(float)));
        gl.glDrawArrays(GL_TRIANGLES, 0, kQuads * 6);
        gl.glFinish();
    }
    gl.glBindVertexArray(0);
    gl.glDeleteVertexArrays(1, &array);
    gl.glDeleteBuffers(1, &buffer);
    gl.glUseProgram(0);
    gl.glDeleteProgram(program);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(2, framebuffers);
    gl.glDeleteTextures(2, textures);
    s_Scene->device->InvalidateState();
    state.SetItemsProcessed(state.iterations() * kQuads);
}
}  // namespace

BENCHMARK(BM_ImmediateQuads)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawQuads)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    GlScene scene;
    s_Scene = &scene;
    return RunGlSceneProgram(
        scene, &Open,
        [&] { return RunInterleavedComparisons("ImmediateDrawBenchmark", argc, argv, {{"BM_ImmediateQuads", "BM_RawQuads"}}); },
        &Release);
}
