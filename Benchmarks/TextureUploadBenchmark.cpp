// Uploads a 2048 x 2048 RGBA32 texture with its full mip chain on Mesa's software renderer
// (surfaceless EGL): through the engine (Texture2D::UploadTexture: the upload, the object-map
// entry, the sampler settings and the name) against the raw glTexImage2D calls for the same
// bytes in the same run. Each iteration ends with glFinish. The goal: the engine within 1.15x of
// raw GL.
//
// The streamed upload: four 512 x 512 RGBA32 textures with mips whose image data lies in one
// resource file, queued for the asynchronous upload and uploaded by its per-frame steps (2 ms
// time slice, 4 MB staging, as the quality settings give) until all are on the device; reported
// as bytes per second with the frames it took, against reading the same bytes from the file and
// handing them to glTexImage2D directly.
#include <benchmark/benchmark.h>
#include <GLES3/gl3.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Benchmarks/GlDeviceBenchmarkMain.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Image/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureObjectMap.h"

namespace
{
constexpr int32_t kSide = 2048;
GfxDeviceGLES* s_Device = nullptr;
Texture2D* s_Texture = nullptr;

// Halving 2048 down to 1 gives 12 levels, so the raw loop hands over the same full chain that the
// engine texture was made with.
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
        // The levels lie back to back in the CPU data, largest first, so a running offset finds
        // each one. Level 0 takes 2048 * 2048 * 4 = 16,777,216 bytes, level 1 starts there and
        // takes 4,194,304, and level 2 starts at 20,971,520.
        size_t offset = 0;
        for (int32_t level = 0; level < Levels(); ++level)
        {
            const int32_t side = std::max(kSide >> level, 1);
            gl.glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, data + offset);
            offset += static_cast<size_t>(side) * side * 4;
        }
        // glTexImage2D may return before the device has done the work. Without this wait the loop
        // would time little more than queueing the commands.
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
        // Dropping the device texture inside the timed loop matches glDeleteTextures in the raw
        // loop, so both sides pay for creation and removal in every iteration.
        s_Texture->UnloadFromGfxDevice(true);
    }
    state.SetBytesProcessed(state.iterations() * s_Texture->GetCompleteImageSize());
}
BENCHMARK(BM_EngineUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int32_t kStreamedSide = 512;
constexpr int kStreamedCount = 4;
std::string s_ResourcePath;
std::vector<Texture2D*> s_Streamed;

// The four textures share one size and format, so the first stands for all. MakeStreamedTextures
// must have filled s_Streamed before this is called.
int64_t StreamedImageSize() { return s_Streamed[0]->GetCompleteImageSize(); }

void BM_RawReadAndUpload(benchmark::State& state)
{
    const GlEntryPoints& gl = s_Device->GetApi().gl;
    const int32_t levels = CalculateMipMapCount(kStreamedSide, kStreamedSide, 1);
    // One buffer holds a single image and is reused for all four, so its allocation stays out of
    // the timing.
    std::vector<uint8_t> bytes(static_cast<size_t>(StreamedImageSize()));
    GLuint textures[kStreamedCount] = {};
    for (auto _ : state)
    {
        FILE* file = std::fopen(s_ResourcePath.c_str(), "rb");
        gl.glGenTextures(kStreamedCount, textures);
        for (int i = 0; i < kStreamedCount; ++i)
        {
            // Image i starts at i times the image size, the layout MakeStreamedTextures writes.
            // The ten levels from 512 to 1 add up to 1,398,100 bytes, so image 2 starts at
            // 2,796,200.
            std::fseek(file, static_cast<long>(i * StreamedImageSize()), SEEK_SET);
            if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
                state.SkipWithError("short resource file");
            gl.glBindTexture(GL_TEXTURE_2D, textures[i]);
            size_t offset = 0;
            for (int32_t level = 0; level < levels; ++level)
            {
                const int32_t side = std::max(kStreamedSide >> level, 1);
                gl.glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                                bytes.data() + offset);
                offset += static_cast<size_t>(side) * side * 4;
            }
        }
        std::fclose(file);
        gl.glFinish();
        gl.glDeleteTextures(kStreamedCount, textures);
    }
    state.SetBytesProcessed(state.iterations() * kStreamedCount * StreamedImageSize());
}
BENCHMARK(BM_RawReadAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StreamedUpload(benchmark::State& state)
{
    int64_t frames = 0;
    for (auto _ : state)
    {
        // All four are queued before the first step, so one step's time slice and staging memory
        // can serve more than one texture.
        for (Texture2D* texture : s_Streamed)
            texture->QueueStreamedUpload();
        // Each pass stands for one player frame: one update step, then a look at every texture,
        // and the loop ends once none is pending. While some still are, waiting for the current
        // read keeps the loop from racing through steps that have no data to upload, which would
        // inflate the frame count.
        for (bool pending = true; pending;)
        {
            UpdateAsyncUploads();
            ++frames;
            pending = false;
            for (Texture2D* texture : s_Streamed)
                pending |= texture->IsStreamedUploadPending();
            if (pending)
                GetAsyncUploadManager()->WaitForCurrentRead();
        }
        s_Device->GetApi().gl.glFinish();
    }
    state.SetBytesProcessed(state.iterations() * kStreamedCount * StreamedImageSize());
    // The mean per iteration: 30 frames over 10 iterations are reported as 3.
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_StreamedUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

// The four streamed textures and their resource file.
bool MakeStreamedTextures()
{
    // The process id keeps two runs at the same time from writing over each other's file.
    s_ResourcePath = "/tmp/vexra-streamed-upload-" + std::to_string(getpid()) + ".resource";
    FILE* file = std::fopen(s_ResourcePath.c_str(), "wb");
    if (file == nullptr)
        return false;
    for (int i = 0; i < kStreamedCount; ++i)
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        texture->InitTexture(kStreamedSide, kStreamedSide, kTexFormatRGBA32, Texture2D::kMipmapMask, 1, -1, 0);
        SharedTextureData& data = *texture->GetCPUData();
        // The cast keeps the low eight bits, and adding i makes the images differ: byte 40 of
        // texture 1 is 281, stored as 25.
        for (size_t b = 0; b < data.GetDataSize(); ++b)
            data.GetData()[b] = static_cast<uint8_t>(b * 7 + i);
        std::fwrite(data.GetData(), 1, data.GetDataSize(), file);
        StreamingInfo info;
        // s_ResourcePath is assigned once, above, and lives as long as the program, so this
        // pointer stays valid for later uploads.
        info.path = s_ResourcePath.c_str();
        // The offset is counted in complete image sizes while the file grows by GetDataSize, so
        // the two sizes must be equal for every texture after the first to find its own bytes.
        info.offset = static_cast<uint32_t>(i * texture->GetCompleteImageSize());
        info.size = static_cast<uint32_t>(texture->GetCompleteImageSize());
        texture->SetStreamData(info);
        s_Streamed.push_back(texture);
    }
    // fclose writes out whatever stdio still buffers, so a full disk may show up only here. The
    // result becomes that of the prepare step.
    return std::fclose(file) == 0;
}
}  // namespace

int main(int argc, char** argv)
{
    GlDeviceBenchmarkSteps steps;
    steps.startUp = [] {
        // The order matters: the registry has to exist before the player classes are registered in
        // it, and the types are initialized once all of them are known. The prepare step can
        // produce textures only after this.
        TypeRegistryStartup();
        RegisterPlayerClasses(*GetTypeRegistry());
        InitializeTypes(*GetTypeRegistry());
        Object::InitializeObjectModel();
        CreateTextureLookupMap();
        CreateFileSystem();
        // The hooks are static because their address is handed out and must outlive this lambda.
        // It stays installed until shutDown sets the hooks to null.
        static GfxDeviceHooks hooks;
        SetAsyncUploadDeviceHooks(hooks);
        SetGfxDeviceHooks(&hooks);
        CreateAsyncUploadManager();
    };
    steps.prepare = [] {
        s_Texture = Object::Produce<Texture2D>();
        s_Texture->Reset();
        s_Texture->InitTexture(kSide, kSide, kTexFormatRGBA32, Texture2D::kMipmapMask, 1, -1, 0);
        SharedTextureData& data = *s_Texture->GetCPUData();
        for (size_t i = 0; i < data.GetDataSize(); ++i)
            data.GetData()[i] = static_cast<uint8_t>(i * 31);
        return MakeStreamedTextures();
    };
    steps.release = [] {
        // The texture is still null if the prepare step never ran. An empty s_Streamed needs no
        // such test, since its loop then does nothing.
        if (s_Texture != nullptr)
        {
            s_Texture->MainThreadCleanup();
            Object::Delete(s_Texture);
        }
        for (Texture2D* texture : s_Streamed)
        {
            texture->MainThreadCleanup();
            Object::Delete(texture);
        }
        std::remove(s_ResourcePath.c_str());
    };
    steps.shutDown = [] {
        // Teardown runs roughly backwards through startUp: the upload manager goes first, while
        // the hooks, the file system and the texture map still exist, and the type registry goes
        // last.
        DestroyAsyncUploadManager();
        SetGfxDeviceHooks(nullptr);
        DestroyFileSystem();
        DestroyTextureLookupMap();
        TypeRegistryCleanup();
    };
    // Nothing else here assigns s_Device, so the runner has to fill it in before a benchmark uses
    // it.
    return RunGlDeviceBenchmarks("TextureUploadBenchmark", argc, argv, s_Device, steps);
}
