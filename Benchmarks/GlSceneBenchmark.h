#pragma once
// The engine of the frame benchmarks on the OpenGL ES device on Mesa's software renderer: a
// surfaceless context, the device with a size x size renderbuffer back buffer, the player's classes
// and the camera-frame graphics services (litscene::StartGraphics), then optionally a scene loaded
// from a source text through a sample bundle written to a temporary folder, with lit materials for
// its mesh renderers. Everything is freed in reverse order by CloseGlScene.
//
//     GlScene scene;
//     if (OpenGlScene(scene, "MyBenchmark", 64) && LoadGlScene(scene, SceneSource())) {
//         std::vector<Material*> lit = MakeLitMaterials(scene, 10);
//         GiveMaterials("Cube%d", 2000, lit);
//         ...
//     }
//     CloseGlScene(scene);   // whatever Open and Load reached
//
// One scene per program, run by RunGlSceneProgram. Main thread only.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/EglSurfacelessContext.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlTranslation.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/PlayerDataWriter/PlayerDataFixture.h"
#include "Runtime/Player/Tests/LitSceneSupport.h"
#include "Runtime/Player/Tests/PlayerTestSupport.h"
#include "Runtime/PlayerDataWriter/Tests/SceneTestSupport.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsFixtureShaders.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"

struct GlSceneClasses : PlayerClassesTest
{
    void TestBody() override {}
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
};

struct GlScene
{
    const char* program = "";
    int32_t size = 0;
    EglSurfacelessContext context;
    GfxDeviceGLES* device = nullptr;
    uint32_t colorRB = 0, depthRB = 0;
    RenderSurfaceGLES* color = nullptr;
    RenderSurfaceGLES* depth = nullptr;
    GlSceneClasses classes;
    bool graphics = false;
    std::string sources;
    SampleBundleFolder bundle;
    bool loaded = false;
    std::vector<Object*> objects;   // deleted first, in order
};

// The context, the device current with its back buffer, the classes and the graphics services;
// false with the reason printed.
// A raw GL program of the benchmarks' quad peers: the vertex stage given (attribute 0 the position
// "p", 1 the texture coordinate "uv", passed on as "v") and a fragment stage that samples texture
// unit 0 at "v". Its shaders are flagged for deletion, so deleting the program frees them.
inline GLuint LinkRawTexturedProgram(const GlEntryPoints& gl, const char* vertexSource)
{
    static const char* const kFragment = "#version 300 es\nprecision mediump float;\nuniform sampler2D s;\nin vec2 v;\n"
                                         "out vec4 c;\nvoid main() { c = texture(s, v); }\n";
    const GLuint program = gl.glCreateProgram();
    for (const auto& [kind, source] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vertexSource},
                                       std::pair<GLenum, const char*>{GL_FRAGMENT_SHADER, kFragment}})
    {
        const GLuint shader = gl.glCreateShader(kind);
        gl.glShaderSource(shader, 1, &source, nullptr);
        gl.glCompileShader(shader);
        gl.glAttachShader(program, shader);
        gl.glDeleteShader(shader);
    }
    gl.glBindAttribLocation(program, 0, "p");
    gl.glBindAttribLocation(program, 1, "uv");
    gl.glLinkProgram(program);
    return program;
}

inline bool OpenGlScene(GlScene& s, const char* program, int32_t size)
{
    s.program = program;
    s.size = size;
    if (!s.context.Create())
    {
        fprintf(stderr, "%s: no surfaceless OpenGL ES context: %s\n", program, s.context.GetError());
        return false;
    }
    TextureHandleMap::Create();
    s.classes.Start();
    CleanupMessageSystem();
    InitializeMessageSystem(GetTypeRegistry());
    InstallGfxDeviceGLESFactory();
    s.device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
    if (s.device == nullptr)
    {
        fprintf(stderr, "%s: the OpenGL ES device was not created\n", program);
        return false;
    }
    GlApi& api = s.device->GetApi();
    s.colorRB = api.CreateRenderbuffer(1, GlTranslation::RowOfGlFormat(GL_RGBA8), size, size);
    s.depthRB = api.CreateRenderbuffer(1, GlTranslation::RowOfGlFormat(GL_DEPTH24_STENCIL8), size, size);
    s.color = s.device->CreateRenderSurfaceGLES(nullptr, true, 0, s.colorRB, GL_RGBA8, size, size, 1, true);
    s.depth = s.device->CreateRenderSurfaceGLES(nullptr, false, 0, s.depthRB, GL_DEPTH24_STENCIL8, size, size, 1, true);
    s.device->SetBackBufferSurfaces(s.color, s.depth);
    s.graphics = litscene::StartGraphics(*s.device, size);
    if (!s.graphics)
        fprintf(stderr, "%s: the engine's graphics did not initialise\n", program);
    return s.graphics;
}

// The scene source written as the first scene of a sample bundle (with the cube mesh as
// "cube.mesh") and loaded; false with the reason printed.
inline bool LoadGlScene(GlScene& s, const std::string& sceneSource)
{
    char pattern[] = "/tmp/vexra-frame-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return false;
    s.sources = pattern;
    auto write = [&](const std::string& text, const char* name) {
        return WriteBytesToFile(text.data(), text.size(), core::string((s.sources + "/" + name).c_str()));
    };
    core::string error;
    if (!write(litscene::kCubeMesh, "cube.mesh") || !write("Ground\n", "level1.scene") ||
        !write(sceneSource, "level0.scene") || !s.bundle.Create(core::string(s.sources.c_str()), error))
    {
        fprintf(stderr, "%s: the scene's bundle was not written: %s\n", s.program, error.c_str());
        return false;
    }
    s.loaded = true;
    if (!scenetest::LoadFirstScene(s.bundle))
    {
        fprintf(stderr, "%s: the scene did not load\n", s.program);
        return false;
    }
    return true;
}

// count materials of the lit scene's forward shader, one shader object each (as separate assets
// would be), in colours from orange to blue; null entries when the shader does not read.
inline std::vector<Material*> MakeLitMaterials(GlScene& s, int32_t count, const char* shaderFile = "SceneLit.bin")
{
    std::vector<Material*> lit;
    for (int32_t i = 0; i < count; ++i)
    {
        std::string path = VEXRA_PLAYER_SHADERS "/";
        path += shaderFile;
        Shader* shader = ReadFixtureShader(path);
        if (shader == nullptr)
            return {};
        shader->AwakeFromLoad(kDidLoadFromDisk);
        s.objects.push_back(shader);
        Material* material = Material::CreateMaterial(shader, 0);
        const float t = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
        material->SetColor(ShaderPropertyName::Find("_Color"), ColorRGBAf(1.0f - 0.9f * t, 0.7f, 0.1f + 0.9f * t, 1.0f));
        s.objects.insert(s.objects.begin(), material);
        lit.push_back(material);
    }
    return lit;
}

#ifdef VEXRA_BUILT_SHADERS_DIR
// A material of the built copy shader ("BlitCopy.bin" of the build's Shaders folder), both kept in
// the scene's objects; null when the shader does not read.
inline Material* MakeBuiltCopyMaterial(GlScene& s)
{
    Shader* copy = ReadFixtureShader(std::string(VEXRA_BUILT_SHADERS_DIR) + "/BlitCopy.bin");
    if (copy == nullptr)
        return nullptr;
    copy->AwakeFromLoad(kDidLoadFromDisk);
    s.objects.push_back(copy);
    Material* material = Material::CreateMaterial(copy, 0);
    s.objects.insert(s.objects.begin(), material);
    return material;
}
#endif

// A size x size colour-only render texture, created, kept in the scene's objects (deleted before
// the earlier ones); null when it cannot be created.
inline RenderTexture* MakeSceneTarget(GlScene& s, int32_t size)
{
    RenderTexture* texture = Object::Produce<RenderTexture>();
    texture->Reset();
    texture->SetWidth(size);
    texture->SetHeight(size);
    texture->SetDepth(0);
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    s.objects.insert(s.objects.begin(), texture);
    return texture->Create() ? texture : nullptr;
}

// Times frames drawn by frame on the scene's device, each finished on the GPU; between two frames,
// untimed, the frame is presented and the dynamic geometry reset, as the player's frame end does,
// so that the next frame reuses its buffers. Afterwards the back buffer is the target again.
inline void TimeSceneFrames(benchmark::State& state, GlScene& s, void (*frame)(), int64_t itemsPerFrame)
{
    GfxDeviceGLES& device = *s.device;
    const GlEntryPoints& gl = device.GetApi().gl;
    uint32_t frameIndex = 0;
    for (auto _ : state)
    {
        frame();
        gl.glFinish();
        state.PauseTiming();
        device.PresentFrame(-1);
        device.ResetDynamicResources(++frameIndex);
        state.ResumeTiming();
    }
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    if (itemsPerFrame > 0)
        state.SetItemsProcessed(state.iterations() * itemsPerFrame);
}

// The mesh renderer of each object named Format(pattern, i), i < count, gets materials[i % size];
// false when one is missing.
inline bool GiveMaterials(const char* pattern, int32_t count, const std::vector<Material*>& materials)
{
    if (materials.empty())
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        GameObject* object = scenetest::FindByName(Format(pattern, i).c_str());
        MeshRenderer* renderer = object != nullptr ? object->QueryComponent<MeshRenderer>() : nullptr;
        if (renderer == nullptr)
            return false;
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Material>(materials[static_cast<size_t>(i) % materials.size()]), 0);
    }
    return true;
}

// The scene's objects, the bundle, the graphics services, the device and the context, as far as
// they were made.
inline void CloseGlScene(GlScene& s)
{
    for (Object* object : s.objects)
        Object::Delete(object);
    s.objects.clear();
    DeleteFixtureBuiltinShaders();
    if (s.loaded)
        scenetest::UnloadWrittenBundle(s.bundle);
    if (!s.sources.empty())
        DeleteFileOrDirectory(core::string(s.sources.c_str()));
    if (s.graphics)
        litscene::StopGraphics();
    if (s.device != nullptr)
    {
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
        s.device = nullptr;
    }
    if (s.context.GetContext() != nullptr)
    {
        s.classes.Stop();
        TextureHandleMap::Destroy();
        s.context.Destroy();
    }
}

// A grid of cubes as scene source lines: objects "Cube0", "Cube1", ... with "cube.mesh" and a mesh
// renderer, 10 x 10 a layer 2 apart (x and y -9 to 9), the layers 2 apart from z = 12 on.
inline std::string CubeGridSource(int32_t cubes)
{
    std::string source;
    for (int32_t i = 0; i < cubes; ++i)
        source += Format("Cube%d @%g,%g,%g\n+ MeshFilter mesh=\"cube.mesh\"\n+ MeshRenderer\n", i,
                         static_cast<float>(i % 10) * 2.0f - 9.0f, static_cast<float>((i / 10) % 10) * 2.0f - 9.0f,
                         static_cast<float>(i / 100) * 2.0f + 12.0f)
                      .c_str();
    return source;
}

// The main of a benchmark program on the scene: the main thread attached to the memory manager,
// open() (false: the program ends with 1), run() for the exit code, then release() (may be null)
// and the scene closed.
template <class Run>
int RunGlSceneProgram(GlScene& scene, bool (*open)(), Run run, void (*release)() = nullptr)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    const int result = open() ? run() : 1;
    if (release != nullptr)
        release();
    CloseGlScene(scene);
    DestroyBufferPool();
    GetMemoryManager().DetachThread();
    return result;
}
