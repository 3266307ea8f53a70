// Blits of a 512x512 texture on the OpenGL ES device on Mesa's software renderer (surfaceless):
// Graphics::Blit with the built-in copy material ("Hidden/BlitCopy") and Graphics::BlitMaterial
// with a material of its own (the same copy shader), each from one 512x512 render texture into
// another, against raw glBlitFramebuffer between two framebuffers of 512x512 textures in the same
// run. Each iteration ends with glFinish; the times are the main thread's CPU time (and real time),
// medians of interleaved repetitions, printed with their ratios and the load average. Before
// timing, the blits' destination is read back and checked to hold the source's colour. The goal:
// Graphics::Blit within 1.2x of the raw blit (between alike render textures it is the device's
// framebuffer copy). Graphics::BlitMaterial, a material of the caller's, always draws its quad;
// BM_RawQuadCopy, the same copy drawn as a textured quad in raw GL, shows how much of that is the
// software renderer's cost of a draw.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Benchmarks/GlSceneBenchmark.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/Camera/Blit.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
constexpr int32_t kSize = 512;

GlScene* s_Scene = nullptr;
RenderTexture* s_Source = nullptr;
RenderTexture* s_Destination = nullptr;
Material* s_Material = nullptr;
Object* s_Mapper = nullptr;

// The benchmark's script mapper: the copy shader under the name the built-in blit material finds
// it by, in the global managers' script-mapper slot (4).
Object* InstallScriptMapper(Shader* copy)
{
    ScriptMapper* mapper = Object::Produce<ScriptMapper>();
    mapper->Insert(PPtr<Shader>(copy), core::string("Hidden/BlitCopy"));
    SetGameManager(4, mapper);
    return mapper;
}

void RemoveScriptMapper(Object* mapper)
{
    if (mapper == nullptr)
        return;
    RemoveGameManagerFromTable(mapper);
    Object::Delete(mapper);
}

RenderTexture* MakeTarget(GlScene& s) { return MakeSceneTarget(s, kSize); }

// The destination's corner and centre pixels after clearing it to black and blitting: the
// source's colour.
bool BlitCopies(void (*blit)())
{
    GfxDevice& device = *s_Scene->device;
    RenderTexture::SetActive(s_Destination, 0, -1, 0, 0);
    device.Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    blit();
    RenderTexture::SetActive(s_Destination, 0, -1, 0, 0);
    bool copied = true;
    for (int32_t at : {1, kSize / 2, kSize - 2})
    {
        uint8_t pixel[4] = {};
        s_Scene->device->CaptureScreenshot(at, at, 1, 1, pixel);
        copied = copied && pixel[0] >= 190 && pixel[0] <= 194 && pixel[1] >= 62 && pixel[1] <= 66 && pixel[2] >= 30 &&
                 pixel[2] <= 34;
        if (std::getenv("VEXRA_BENCH_LIST_CALLS") != nullptr)
            printf("  pixel %d,%d: %d %d %d\n", at, at, pixel[0], pixel[1], pixel[2]);
    }
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    return copied;
}

void BlitWithCopyMaterial() { Graphics::Blit(GetDefaultPassContext(), s_Source, s_Destination, 0, false); }
void BlitWithMaterial()
{
    Graphics::BlitMaterial(GetDefaultPassContext(), s_Source, s_Destination, 0, s_Material, -1, Graphics::kBlitSetTarget, -1,
                           Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

bool Open()
{
    GlScene& s = *s_Scene;
    if (!OpenGlScene(s, "BlitBenchmark", 64))
        return false;
    // The copy shader as the player's built-in resources give it, found by name.
    Shader* copy = ReadFixtureShader(std::string(VEXRA_BUILT_SHADERS_DIR) + "/BlitCopy.bin");
    if (copy == nullptr)
        return false;
    copy->AwakeFromLoad(kDidLoadFromDisk);
    s.objects.push_back(copy);
    s_Mapper = InstallScriptMapper(copy);
    s_Material = Material::CreateMaterial(copy, 0);
    s.objects.insert(s.objects.begin(), s_Material);
    s_Source = MakeTarget(s);
    s_Destination = MakeTarget(s);
    if (s_Source == nullptr || s_Destination == nullptr)
        return false;
    RenderTexture::SetActive(s_Source, 0, -1, 0, 0);
    s.device->Clear(1, ColorRGBAf(0.75f, 0.25f, 0.125f, 1.0f), 1.0f, 0);
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    for (void (*blit)() : {&BlitWithCopyMaterial, &BlitWithMaterial})
        if (!BlitCopies(blit))
        {
            fprintf(stderr, "BlitBenchmark: the blit did not copy the source\n");
            return false;
        }
    return true;
}

// What the blits made, before the scene closes.
void Release()
{
    Graphics::CleanupBlitMaterials();
    if (s_Scene->graphics)
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    RemoveScriptMapper(s_Mapper);
}

// One blit a frame (the present between frames advances the buffer pool past the finished frame; the
// reset stands for the graphics-jobs sync stage), so that the blit's quad reuses its buffer as it
// does frame after frame in the player.
void RunEngineBlits(benchmark::State& state, void (*blit)()) { TimeSceneFrames(state, *s_Scene, blit, 1); }

void BM_GraphicsBlitCopy(benchmark::State& state) { RunEngineBlits(state, &BlitWithCopyMaterial); }
void BM_GraphicsBlitMaterial(benchmark::State& state) { RunEngineBlits(state, &BlitWithMaterial); }

// Two 512x512 textures with a framebuffer each, the second (the source) cleared to the source's
// colour; the device's state cache is stale once they go.
struct RawTargets
{
    const GlEntryPoints& gl;
    GLuint textures[2] = {}, framebuffers[2] = {};
    explicit RawTargets(const GlEntryPoints& entryPoints) : gl(entryPoints)
    {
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
    }
    ~RawTargets()
    {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glDeleteFramebuffers(2, framebuffers);
        gl.glDeleteTextures(2, textures);
        s_Scene->device->InvalidateState();
    }
};

void BM_RawBlitFramebuffer(benchmark::State& state)
{
    RawTargets t(s_Scene->device->GetApi().gl);
    const GlEntryPoints& gl = t.gl;
    for (auto _ : state)
    {
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, t.framebuffers[1]);
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.framebuffers[0]);
        gl.glBlitFramebuffer(0, 0, kSize, kSize, 0, 0, kSize, kSize, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl.glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}

// The same copy drawn as the engine draws it, in raw GL: a program sampling the source, the quad's
// four vertices written into a buffer each time, one draw into the destination's framebuffer.
// Not a goal's peer: it shows what of the engine's blit is the driver's cost of a draw.
void BM_RawQuadCopy(benchmark::State& state)
{
    RawTargets t(s_Scene->device->GetApi().gl);
    const GlEntryPoints& gl = t.gl;
    const GLuint program = LinkRawTexturedProgram(gl, "#version 300 es\nin vec4 p;\nin vec2 uv;\nout vec2 v;\n"
                                                         "void main() { v = uv; gl_Position = p; }\n");
    GLuint array = 0, buffer = 0;
    gl.glGenVertexArrays(1, &array);
    gl.glGenBuffers(1, &buffer);
    const float quad[] = {-1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 1, -1, 1, 0, 1};
    for (auto _ : state)
    {
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.framebuffers[0]);
        gl.glViewport(0, 0, kSize, kSize);
        gl.glUseProgram(program);
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glBindTexture(GL_TEXTURE_2D, t.textures[1]);
        gl.glBindVertexArray(array);
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
        gl.glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STREAM_DRAW);
        gl.glEnableVertexAttribArray(0);
        gl.glEnableVertexAttribArray(1);
        gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
        gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<const void*>(2 * sizeof(float)));
        gl.glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        gl.glFinish();
    }
    gl.glBindVertexArray(0);
    gl.glDeleteVertexArrays(1, &array);
    gl.glDeleteBuffers(1, &buffer);
    gl.glUseProgram(0);
    gl.glDeleteProgram(program);
    state.SetItemsProcessed(state.iterations());
}
}  // namespace

BENCHMARK(BM_GraphicsBlitCopy)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_GraphicsBlitMaterial)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawBlitFramebuffer)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawQuadCopy)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    GlScene scene;
    s_Scene = &scene;
    return RunGlSceneProgram(
        scene, &Open,
        [&] {
            return RunInterleavedComparisons("BlitBenchmark", argc, argv,
                                             {{"BM_GraphicsBlitCopy", "BM_RawBlitFramebuffer"},
                                              {"BM_GraphicsBlitMaterial", "BM_RawBlitFramebuffer"},
                                              {"BM_GraphicsBlitCopy", "BM_RawQuadCopy"}});
        },
        &Release);
}
