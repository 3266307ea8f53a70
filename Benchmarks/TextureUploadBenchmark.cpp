// Uploads a 2048 x 2048 RGBA32 texture with its full mip chain on Mesa's software renderer
// (surfaceless EGL): through the engine (Texture2D::UploadTexture: the upload, the object-map
// entry, the sampler settings and the name) against the raw glTexImage2D calls for the same
// bytes in the same run. Each iteration ends with glFinish. The goal: the engine within 1.15x of
// raw GL.
#include <benchmark/benchmark.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdio>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/EglSurfacelessContext.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Textures/Image/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureObjectMap.h"

namespace
{
constexpr int32_t kSide = 2048;
GfxDeviceGLES* s_Device = nullptr;
Texture2D* s_Texture = nullptr;

int32_t Levels() { return CalculateMipMapCount(kSide, kSide, 1); }

void BM_RawGlUpload(benchmark::State& state)
{
    const GlEntryPoints& gl = s_Device->GetApi().gl;
    const uint8_t* data = s_Texture->GetCPUData()->GetData();
    GLuint texture = 0;
    for (auto _ : state)
    {
        gl.glGenTextures(1, &texture);
        gl.glBindTexture(GL_TEXTURE_2D, texture);
        size_t offset = 0;
        for (int32_t level = 0; level < Levels(); ++level)
        {
            const int32_t side = std::max(kSide >> level, 1);
            gl.glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, data + offset);
            offset += static_cast<size_t>(side) * side * 4;
        }
        gl.glFinish();
        gl.glDeleteTextures(1, &texture);
    }
    state.SetBytesProcessed(state.iterations() * s_Texture->GetCompleteImageSize());
}
BENCHMARK(BM_RawGlUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EngineUpload(benchmark::State& state)
{
    for (auto _ : state)
    {
        s_Texture->UploadTexture();
        s_Device->GetApi().gl.glFinish();
        s_Texture->UnloadFromGfxDevice(true);
    }
    state.SetBytesProcessed(state.iterations() * s_Texture->GetCompleteImageSize());
}
BENCHMARK(BM_EngineUpload)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    EglSurfacelessContext context;
    if (!context.Create())
    {
        fprintf(stderr, "TextureUploadBenchmark: no surfaceless OpenGL ES context: %s\n", context.GetError());
        GetMemoryManager().DetachThread();
        return 1;
    }
    TypeRegistryStartup();
    RegisterPlayerClasses(*GetTypeRegistry());
    InitializeTypes(*GetTypeRegistry());
    Object::InitializeObjectModel();
    TextureHandleMap::Create();
    CreateTextureLookupMap();
    s_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
    int result = 1;
    if (s_Device != nullptr)
    {
        SetGfxDevice(s_Device);
        s_Texture = Object::Produce<Texture2D>();
        s_Texture->Reset();
        s_Texture->InitTexture(kSide, kSide, kTexFormatRGBA32, Texture2D::kMipmapMask, 1, -1, 0);
        SharedTextureData& data = *s_Texture->GetCPUData();
        for (size_t i = 0; i < data.GetDataSize(); ++i)
            data.GetData()[i] = static_cast<uint8_t>(i * 31);
        benchmark::Initialize(&argc, argv);
        if (!benchmark::ReportUnrecognizedArguments(argc, argv))
        {
            benchmark::RunSpecifiedBenchmarks();
            result = 0;
        }
        benchmark::Shutdown();
        s_Texture->MainThreadCleanup();
        Object::Delete(s_Texture);
        SetGfxDevice(nullptr);
        VEXRA_DELETE(s_Device, MemLabel::GfxDevice);
    }
    DestroyTextureLookupMap();
    TextureHandleMap::Destroy();
    TypeRegistryCleanup();
    context.Destroy();
    GetMemoryManager().DetachThread();
    return result;
}
