// One forward frame of a lit scene on the OpenGL ES device on Mesa's software renderer
// (surfaceless, 64x64 target so that rasterisation does not hide the overhead): 1,000 cubes with
// 50 materials, one directional and four point lights, culled by the camera and drawn through
// RunCameraRenderLoop, against the GL calls that frame issues replayed directly in the same run.
// The replayed calls are the engine's own (same buffers, programs, uniform values, in the same
// order): one frame is recorded through a wrapper in front of the GL entry points, keeping every
// call whose arguments are values plus the uniform and buffer uploads (their data copied); state
// queries are not replayed. Both sides end a frame with glFinish; the times are the main thread's
// CPU time, medians of interleaved repetitions, printed with their ratio and the load average.
// The goal: the engine's frame within 1.3x of the replay.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Benchmarks/GlBenchmarkMain.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlTranslation.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/PlayerDataFixture.h"
#include "Runtime/Player/Tests/LitSceneSupport.h"
#include "Runtime/Player/Tests/PlayerTestSupport.h"
#include "Runtime/Player/Tests/SceneTestSupport.h"
#include "Runtime/RenderLoop/Loops/Tests/RenderLoopsFixtureShaders.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/Shaders/Lumaform/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"

namespace
{
constexpr int32_t kSize = 64;
constexpr int32_t kCubes = 1000;
constexpr int32_t kMaterials = 50;

// ---- The recorder: one frame's GL calls, replayed as raw calls ----
struct RecordedCall
{
    void (*replay)(const RecordedCall&);
    uint32_t data;   // offset of the copied upload in s_Bytes
    alignas(8) unsigned char args[64];
};
// The timed frame's calls, and the calls of a frame drawn from reset state (every binding made),
// replayed once before the timed replays so that they start from the state the engine leaves.
std::vector<RecordedCall> s_Calls, s_SetUpCalls;
std::vector<unsigned char> s_Bytes;
bool s_Recording = false;
int s_Skipped = 0;
std::map<std::string, int> s_Names;   // recorded calls by slot, "-" before the skipped ones

template <class T>
constexpr bool kIsValueArgument = !std::is_pointer_v<T> || std::is_same_v<T, const void*>;

template <class Tag, class F>
struct RecordingSlot;
template <class Tag, class R, class... A>
struct RecordingSlot<Tag, R (*)(A...)>
{
    static inline R (*real)(A...) = nullptr;
    using Args = std::tuple<A...>;
    static void Replay(const RecordedCall& call)
    {
        std::apply(real, *reinterpret_cast<const Args*>(call.args));
    }
    static R Call(A... a)
    {
        if (s_Recording)
        {
            // Calls passing pointers to memory (queries, uploads of unknown size) are not replayed;
            // a const void* is a buffer offset (attribute pointers, draw indices) and is kept.
            if constexpr ((kIsValueArgument<A> && ...) && sizeof(Args) <= 64)
            {
                RecordedCall call{&Replay, 0, {}};
                new (call.args) Args(a...);
                s_Calls.push_back(call);
                ++s_Names[Tag::kName];
            }
            else
            {
                ++s_Skipped;
                ++s_Names[std::string("-") + Tag::kName];
            }
        }
        return real(a...);
    }
};

// Uploads: the data copied into the record, replayed from the copy.
uint32_t CopyBytes(const void* data, size_t size)
{
    const uint32_t offset = static_cast<uint32_t>(s_Bytes.size());
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    s_Bytes.insert(s_Bytes.end(), bytes, bytes + size);
    return offset;
}

template <class Tag, class F, int Floats>
struct UniformSlot;
template <class Tag, class T, int Components>
struct UniformSlot<Tag, void (*)(GLint, GLsizei, const T*), Components>
{
    static inline void (*real)(GLint, GLsizei, const T*) = nullptr;
    static void Replay(const RecordedCall& call)
    {
        const auto& [location, count] = *reinterpret_cast<const std::tuple<GLint, GLsizei>*>(call.args);
        real(location, count, reinterpret_cast<const T*>(s_Bytes.data() + call.data));
    }
    static void Call(GLint location, GLsizei count, const T* value)
    {
        if (s_Recording)
        {
            RecordedCall call{&Replay, CopyBytes(value, sizeof(T) * Components * count), {}};
            new (call.args) std::tuple<GLint, GLsizei>(location, count);
            s_Calls.push_back(call);
            ++s_Names[Tag::kName];
        }
        real(location, count, value);
    }
};
template <class Tag, int Floats>
struct MatrixSlot
{
    static inline void (*real)(GLint, GLsizei, GLboolean, const GLfloat*) = nullptr;
    static void Replay(const RecordedCall& call)
    {
        const auto& [location, count, transpose] =
            *reinterpret_cast<const std::tuple<GLint, GLsizei, GLboolean>*>(call.args);
        real(location, count, transpose, reinterpret_cast<const GLfloat*>(s_Bytes.data() + call.data));
    }
    static void Call(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value)
    {
        if (s_Recording)
        {
            RecordedCall call{&Replay, CopyBytes(value, sizeof(GLfloat) * Floats * count), {}};
            new (call.args) std::tuple<GLint, GLsizei, GLboolean>(location, count, transpose);
            s_Calls.push_back(call);
            ++s_Names[Tag::kName];
        }
        real(location, count, transpose, value);
    }
};
struct BufferSubDataSlot
{
    static inline void (*real)(GLenum, GLintptr, GLsizeiptr, const void*) = nullptr;
    static void Replay(const RecordedCall& call)
    {
        const auto& [target, offset, size] = *reinterpret_cast<const std::tuple<GLenum, GLintptr, GLsizeiptr>*>(call.args);
        real(target, offset, size, s_Bytes.data() + call.data);
    }
    static void Call(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
    {
        if (s_Recording)
        {
            RecordedCall call{&Replay, CopyBytes(data, static_cast<size_t>(size)), {}};
            new (call.args) std::tuple<GLenum, GLintptr, GLsizeiptr>(target, offset, size);
            s_Calls.push_back(call);
            ++s_Names["glBufferSubData"];
        }
        real(target, offset, size, data);
    }
};

#define VEXRA_BENCH_TAG(name, type) \
    struct RecordTag_##name \
    { \
        static constexpr const char* kName = #name; \
    };
VEXRA_GL_CORE_ENTRY_POINTS(VEXRA_BENCH_TAG)
VEXRA_GL_FALLBACK_ENTRY_POINTS(VEXRA_BENCH_TAG)
#undef VEXRA_BENCH_TAG

template <class Slot, class F>
void Wrap(F& slot)
{
    if (slot == nullptr)
        return;
    Slot::real = slot;
    slot = &Slot::Call;
}
// An upload's own wrapper in place of the generic one, calling GL directly.
template <class Slot, class Generic, class F>
void WrapUpload(F& slot)
{
    if (slot == nullptr)
        return;
    Slot::real = Generic::real;
    slot = &Slot::Call;
}

void WrapForRecording(GlEntryPoints& gl)
{
#define VEXRA_BENCH_WRAP(name, type) Wrap<RecordingSlot<RecordTag_##name, type>>(gl.name);
    VEXRA_GL_CORE_ENTRY_POINTS(VEXRA_BENCH_WRAP)
    VEXRA_GL_FALLBACK_ENTRY_POINTS(VEXRA_BENCH_WRAP)
#undef VEXRA_BENCH_WRAP
#define VEXRA_BENCH_UNIFORM(name, n) \
    WrapUpload<UniformSlot<RecordTag_##name, decltype(gl.name), n>, RecordingSlot<RecordTag_##name, decltype(gl.name)>>(gl.name);
    VEXRA_BENCH_UNIFORM(glUniform1fv, 1)
    VEXRA_BENCH_UNIFORM(glUniform2fv, 2)
    VEXRA_BENCH_UNIFORM(glUniform3fv, 3)
    VEXRA_BENCH_UNIFORM(glUniform4fv, 4)
    VEXRA_BENCH_UNIFORM(glUniform1iv, 1)
    VEXRA_BENCH_UNIFORM(glUniform2iv, 2)
    VEXRA_BENCH_UNIFORM(glUniform3iv, 3)
    VEXRA_BENCH_UNIFORM(glUniform4iv, 4)
#undef VEXRA_BENCH_UNIFORM
    WrapUpload<MatrixSlot<RecordTag_glUniformMatrix3fv, 9>,
               RecordingSlot<RecordTag_glUniformMatrix3fv, decltype(gl.glUniformMatrix3fv)>>(gl.glUniformMatrix3fv);
    WrapUpload<MatrixSlot<RecordTag_glUniformMatrix4fv, 16>,
               RecordingSlot<RecordTag_glUniformMatrix4fv, decltype(gl.glUniformMatrix4fv)>>(gl.glUniformMatrix4fv);
    WrapUpload<BufferSubDataSlot, RecordingSlot<RecordTag_glBufferSubData, decltype(gl.glBufferSubData)>>(gl.glBufferSubData);
}

// ---- The scene ----
// 10 x 10 x 10 cubes 2 apart, x and y -9 to 9, z 12 to 30, in front of the camera at the origin
// looking along +z (all inside its 60 degree view); the lights as in a lit test scene.
std::string SceneSource()
{
    std::string scene =
        "Main @0,0,0\n+ Camera fieldOfView=60 nearClipPlane=0.3 farClipPlane=80 clearFlags=2\n"
        "Sun @0,10,0\n+ Light type=1 color=\"#fff2d9\" intensity=0.6\n"
        "Red @-6,4,10\n+ Light type=2 color=\"#ff3020\" intensity=1 range=12\n"
        "Green @6,4,10\n+ Light type=2 color=\"#30ff30\" intensity=1 range=12\n"
        "Blue @-6,-4,20\n+ Light type=2 color=\"#3040ff\" intensity=1 range=12\n"
        "Yellow @6,-4,20\n+ Light type=2 color=\"#ffe020\" intensity=1 range=12\n";
    for (int32_t i = 0; i < kCubes; ++i)
        scene += Format("Cube%d @%g,%g,%g\n+ MeshFilter mesh=\"cube.mesh\"\n+ MeshRenderer\n", i,
                        static_cast<float>(i % 10) * 2.0f - 9.0f, static_cast<float>((i / 10) % 10) * 2.0f - 9.0f,
                        static_cast<float>(i / 100) * 2.0f + 12.0f)
                     .c_str();
    return scene;
}

struct Classes : PlayerClassesTest
{
    void TestBody() override {}
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
};

struct Scene
{
    EglSurfacelessContext context;
    GfxDeviceGLES* device = nullptr;
    uint32_t colorRB = 0, depthRB = 0;
    RenderSurfaceGLES* color = nullptr;
    RenderSurfaceGLES* depth = nullptr;
    Classes classes;
    std::string sources;
    SampleBundleFolder bundle;
    std::vector<Object*> objects;
    Camera* camera = nullptr;
};
Scene* s_Scene = nullptr;

bool Write(const std::string& text, const char* name)
{
    return WriteBytesToFile(text.data(), text.size(), core::string((s_Scene->sources + "/" + name).c_str()));
}

bool Open()
{
    Scene& s = *s_Scene;
    if (!s.context.Create())
    {
        fprintf(stderr, "RenderLoopBenchmark: no surfaceless OpenGL ES context: %s\n", s.context.GetError());
        return false;
    }
    TextureHandleMap::Create();
    s.classes.Start();
    CleanupMessageSystem();
    InitializeMessageSystem(GetTypeRegistry());
    InstallGfxDeviceGLESFactory();
    s.device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
    if (s.device == nullptr)
        return false;
    GlApi& api = s.device->GetApi();
    s.colorRB = api.CreateRenderbuffer(1, GlTranslation::RowOfGlFormat(GL_RGBA8), kSize, kSize);
    s.depthRB = api.CreateRenderbuffer(1, GlTranslation::RowOfGlFormat(GL_DEPTH24_STENCIL8), kSize, kSize);
    s.color = s.device->CreateRenderSurfaceGLES(nullptr, true, 0, s.colorRB, GL_RGBA8, kSize, kSize, 1, true);
    s.depth = s.device->CreateRenderSurfaceGLES(nullptr, false, 0, s.depthRB, GL_DEPTH24_STENCIL8, kSize, kSize, 1, true);
    s.device->SetBackBufferSurfaces(s.color, s.depth);
    if (!litscene::StartGraphics(*s.device, kSize))
        return false;
    char pattern[] = "/tmp/vexra-render-loop-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return false;
    s.sources = pattern;
    core::string error;
    if (!Write(litscene::kCubeMesh, "cube.mesh") || !Write("Ground\n", "level1.scene") || !Write(SceneSource(), "level0.scene") ||
        !s.bundle.Create(core::string(s.sources.c_str()), error) || !scenetest::LoadFirstScene(s.bundle))
    {
        fprintf(stderr, "RenderLoopBenchmark: the scene did not load: %s\n", error.c_str());
        return false;
    }
    std::vector<Material*> lit;
    for (int32_t i = 0; i < kMaterials; ++i)
    {
        Shader* shader = ReadFixtureShader(std::string(VEXRA_PLAYER_SHADERS) + "/SceneLit.bin");
        if (shader == nullptr)
            return false;
        shader->AwakeFromLoad(kDidLoadFromDisk);
        s.objects.push_back(shader);
        Material* material = Material::CreateMaterial(shader, 0);
        material->SetColor(ShaderPropertyName::Find("_Color"),
                           ColorRGBAf(1.0f - 0.018f * i, 0.7f, 0.1f + 0.018f * i, 1.0f));
        s.objects.insert(s.objects.begin(), material);
        lit.push_back(material);
    }
    for (int32_t i = 0; i < kCubes; ++i)
    {
        GameObject* cube = scenetest::FindByName(Format("Cube%d", i).c_str());
        if (cube == nullptr)
            return false;
        MeshRenderer* renderer = cube->QueryComponent<MeshRenderer>();
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Material>(lit[i % kMaterials]), 0);
    }
    GameObject* main = scenetest::FindByName("Main");
    if (main == nullptr)
        return false;
    s.camera = main->QueryComponent<Camera>();
    s.camera->SetRenderingPath(kRenderingPathForward);
    return true;
}

void Close()
{
    Scene& s = *s_Scene;
    for (Object* object : s.objects)
        Object::Delete(object);
    DeleteFixtureBuiltinShaders();
    scenetest::UnloadWrittenBundle(s.bundle);
    DeleteFileOrDirectory(core::string(s.sources.c_str()));
    litscene::StopGraphics();
    GlApi& api = s.device->GetApi();
    s.device->DestroyRenderSurfacePlatform(s.color);
    s.device->DestroyRenderSurfacePlatform(s.depth);
    s.device->DeleteTexture(s.color->textureID);
    s.device->DeleteTexture(s.depth->textureID);
    s.device->DeallocRenderSurface(s.color);
    s.device->DeallocRenderSurface(s.depth);
    api.DeleteRenderbuffer(s.colorRB);
    api.DeleteRenderbuffer(s.depthRB);
    VEXRA_DELETE(s.device, MemLabel::GfxDevice);
    s.classes.Stop();
    TextureHandleMap::Destroy();
    s.context.Destroy();
}

void EngineFrame()
{
    litscene::DrawCameraFrame(*s_Scene->device, *s_Scene->camera, kRenderingPathForward, kSize);
}

void BM_RenderLoopFrame(benchmark::State& state)
{
    const GlEntryPoints& gl = s_Scene->device->GetApi().gl;
    for (auto _ : state)
    {
        EngineFrame();
        gl.glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kCubes);
}

// The set-up frame, then the timed frame's calls once.
void ReplayFrames()
{
    for (const RecordedCall& call : s_SetUpCalls)
        call.replay(call);
    for (const RecordedCall& call : s_Calls)
        call.replay(call);
}

void BM_RawGlFrame(benchmark::State& state)
{
    const GlEntryPoints& gl = s_Scene->device->GetApi().gl;
    ReplayFrames();
    const RecordedCall* calls = s_Calls.data();
    const size_t count = s_Calls.size();
    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
            calls[i].replay(calls[i]);
        gl.glFinish();
    }
    s_Scene->device->InvalidateState();
    state.SetItemsProcessed(state.iterations() * kCubes);
}

// Keeps the medians of the two frames to print their ratio.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    double engine = 0.0, raw = 0.0;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            {
                const double cpu = run.GetAdjustedCPUTime();
                if (run.benchmark_name().find("BM_RenderLoopFrame") == 0)
                    engine = cpu;
                else if (run.benchmark_name().find("BM_RawGlFrame") == 0)
                    raw = cpu;
            }
        ConsoleReporter::ReportRuns(runs);
    }
};
}  // namespace

BENCHMARK(BM_RenderLoopFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawGlFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    Scene scene;
    s_Scene = &scene;
    int result = 1;
    if (Open())
    {
        // Warm the caches (programs, states, batches), then record one frame.
        for (int i = 0; i < 3; ++i)
            EngineFrame();
        WrapForRecording(scene.device->GetApi().gl);
        scene.device->InvalidateState();
        s_Recording = true;
        EngineFrame();
        s_SetUpCalls.swap(s_Calls);
        s_Names.clear();
        s_Skipped = 0;
        EngineFrame();
        s_Recording = false;
        // The replay must draw the engine's picture, and the picture must hold the lit cubes.
        std::vector<uint8_t> engine(kSize * kSize * 4), raw(kSize * kSize * 4);
        scene.device->GetApi().gl.glFinish();
        scene.device->CaptureScreenshot(0, 0, kSize, kSize, engine.data());
        scene.device->GetApi().gl.glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        scene.device->GetApi().gl.glClear(GL_COLOR_BUFFER_BIT);
        ReplayFrames();
        scene.device->GetApi().gl.glFinish();
        scene.device->InvalidateState();
        scene.device->CaptureScreenshot(0, 0, kSize, kSize, raw.data());
        int32_t lit = 0;
        for (size_t i = 0; i < engine.size(); i += 4)
            lit += engine[i] + engine[i + 1] + engine[i + 2] > 30 ? 1 : 0;
        if (engine != raw || lit < kSize * kSize / 4)
        {
            fprintf(stderr, "RenderLoopBenchmark: the replay %s the engine's frame (%d of %d pixels lit)\n",
                    engine == raw ? "matches" : "does not match", lit, kSize * kSize);
            Close();
            return 1;
        }
        if (std::getenv("VEXRA_BENCH_LIST_CALLS") != nullptr)
            for (const auto& [name, count] : s_Names)
                printf("  %s %d\n", name.c_str(), count);
        printf("RenderLoopBenchmark: %zu GL calls recorded for the replay (%d queries left out), %zu upload bytes\n",
               s_Calls.size(), s_Skipped, s_Bytes.size());
        // Interleaved repetitions unless the command line chooses otherwise.
        std::vector<char*> arguments(argv, argv + argc);
        static char interleave[] = "--benchmark_enable_random_interleaving=true";
        arguments.push_back(interleave);
        int count = static_cast<int>(arguments.size());
        benchmark::Initialize(&count, arguments.data());
        if (!benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        {
            MedianReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            double load[3] = {};
            getloadavg(load, 3);
            if (reporter.raw > 0.0)
                printf("RenderLoopBenchmark: engine frame / raw GL frame = %.2f (medians of CPU time), load average %.2f %.2f %.2f\n",
                       reporter.engine / reporter.raw, load[0], load[1], load[2]);
            result = 0;
        }
        benchmark::Shutdown();
    }
    Close();
    DestroyBufferPool();
    GetMemoryManager().DetachThread();
    return result;
}
