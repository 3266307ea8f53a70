// The realtime GI frame: the runtime manager's per-frame stage over 64 systems lit by 8 point
// lights on 4 kit workers (inputs, albedo issues, the kit's update and its solve, the commit),
// against the kit's solver called directly on the same systems from 4 plain threads in the same
// run. Goal: the engine's frame at most 1.2 times the direct solve.
//
// The atlas upload: 16 systems' atlases (64 x 64 irradiance, directionality and RGBX copy each)
// marked dirty and applied as the frame applies them, against a plain glTexSubImage2D of the same
// bytes into textures of the same formats on the same OpenGL ES device (Mesa, surfaceless EGL).
// Each iteration ends with glFinish. Goal: at most 1.2 times the plain upload.
#include <benchmark/benchmark.h>
#include <GLES3/gl3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Benchmarks/GlDeviceBenchmarkMain.h"
#include "Runtime/GI/Enlighten/GIAtlasTextures.h"
#include "Runtime/GI/GISystemTextures.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Image/SharedTextureData.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureObjectMap.h"
#include "Kits/Enlighten/EnlightenSolver.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIDataFiles.h"
#include "Runtime/GI/GIDataStore.h"
#include "Runtime/Textures/EnlightenSceneMapping.h"

namespace
{
// Four benchmarks run here in two pairs. The GI pair shares one lazily built GIScene, whose files
// on disk feed both the engine's manager and the kit's solver, so both sides solve identical
// systems under identical lights. The upload pair shares the textures MakeAtlases fills before
// timing, reached through file-level pointers that main's steps fill and release. These constants
// size both sides of the GI pair, so a change to one keeps the comparison fair; kClusters and
// kSystems are both 64 but independent.
constexpr int kSystems = 64, kSide = 8, kClusters = kSide * kSide, kLights = 8, kWorkers = 4;

// Sizes the block in bytes, not records: 64 int32_t values give 256.
template <typename T>
bool Block(Enlighten::DataBlock& block, const std::vector<T>& records)
{
    return Enlighten::SetBlockBytes(block, records.data(), int32_t(records.size() * sizeof(T)), 1);
}

// Takes every slot of an object's array, including those WriteSystem leaves unfilled, such as
// core.blocks[1].
void FreeBlocks(Enlighten::DataBlock* blocks, int count)
{
    for (int i = 0; i < count; ++i)
        Enlighten::FreeDataBlock(blocks[i]);
}

// Spreads files over subfolders named by the first two characters of the file name, so a name
// starting with "ab" lands in root/ab/. The temporary stream closes at the end of its statement,
// so the bytes are written out before the function returns.
void WriteFile(const std::string& root, const Hash128& hash, const char* kind, const std::string& bytes)
{
    const std::string name = GetGIFileName(hash, kind).c_str();
    std::filesystem::create_directories(root + "/" + name.substr(0, 2));
    std::ofstream(root + "/" + name, std::ios::binary) << bytes;
}

// One system: an 8 x 8 floor of clusters, each receiving from the eight next in the grid, one
// texel per cluster; its core's GUID is (id, 0).
bool WriteSystem(const std::string& root, const Hash128& hash, uint32_t id)
{
    using namespace Enlighten;
    std::vector<ClusterRecord> clusters;
    std::vector<FormFactorRecord> factors;
    std::vector<TexelWeightRecord> weights;
    for (uint32_t c = 0; c < kClusters; ++c)
    {
        // Cluster 10 sits at x = 2, z = 1, and its UV is the centre of its texel: (2.5 / 8, 1.5 /
        // 8) = (0.3125, 0.1875). The floor's height cycles through four values with the id.
        const float x = float(c % kSide), z = float(c / kSide);
        clusters.push_back({{x, float(id % 4) * 0.1f, z}, {0, 1, 0}, 1, 0, {(x + 0.5f) / kSide, (z + 0.5f) / kSide}});
        // k starts at 1 so that no cluster receives from itself, and the modulo wraps at the end
        // of the grid: cluster 60 receives from 61, 62, 63, then 0 to 4. That makes 512 factors,
        // and each cluster's eight sum to 0.32.
        for (uint32_t k = 1; k <= 8; ++k)
            factors.push_back({c, (c + k) % kClusters, 0.04f});
        weights.push_back({c, c, 1});
    }
    InputWorkspace w;
    w.header = {kClusters, 1, kSide, kSide};
    RadSystemCore core;
    // The factor and weight counts come from the vectors themselves, so the header stays in step
    // with the blocks filled below.
    core.header = {kSide, kSide, kClusters, uint32_t(factors.size()), uint32_t(weights.size()), {id, 0, 0, 0}, {}};
    ClusterAlbedoWorkspaceMaterialData material;
    material.header = {kClusters, 1, {}};
    Geo::MemoryStream iws, rsc, caw, rgb;
    Geo::GeoRGBXTexture texture;
    // The first failure short-circuits the rest. The vectors built inline live until this whole
    // expression ends, so they outlast the Write calls that serialize the blocks.
    const bool ok = Block(w.blocks[0], clusters) && Block(w.blocks[1], std::vector<ChartRecord>{{0, 0, kSide, kSide}}) &&
                    Block(w.blocks[2], std::vector<int32_t>(kClusters, 0)) && Block(core.blocks[0], factors) &&
                    Block(core.blocks[2], weights) && Block(material.blocks[0], std::vector<uint32_t>(kClusters, 0)) &&
                    Block(material.blocks[1], std::vector<uint64_t>{id, 1}) && WriteInputWorkspace(w, iws) &&
                    WriteRadSystemCore(core, rsc) && WriteClusterAlbedoWorkspaceMaterialData(material, caw) &&
                    texture.Create(kSide, kSide) && texture.Save(rgb);
    // Freed ahead of the check so that success and failure both release them; the streams already
    // hold the serialized bytes.
    FreeBlocks(w.blocks, 4);
    FreeBlocks(core.blocks, 4);
    FreeBlocks(material.blocks, 2);
    if (!ok)
        return false;
    // The texels can be filled only once Create has succeeded. The save that follows this fill is
    // the one written as the "rgb" file.
    std::memset(texture.GetTexels(), 160, size_t(kClusters) * 4);
    Geo::MemoryStream grey;
    texture.Save(grey);
    // A 4-byte length and then that many zero bytes: 256 of them, 260 in the file.
    const int32_t visBytes = kClusters * 4;
    std::string vis(reinterpret_cast<const char*>(&visBytes), 4);
    vis.append(std::string(size_t(visBytes), '\0'));
    std::string ecm;
    // Two 4-byte sides and then four zero bytes per texel: 8 + 256 = 264 bytes.
    const int32_t size[2] = {kSide, kSide};
    ecm.append(reinterpret_cast<const char*>(size), 8).append(std::string(size_t(kClusters) * 4, '\0'));
    // Nothing reaches the disk until every object has serialized, so a failed system leaves no
    // partial set. The six files share the hash and differ only by kind.
    WriteFile(root, hash, "iws", iws.Bytes());
    WriteFile(root, hash, "rsc", rsc.Bytes());
    WriteFile(root, hash, "caw", caw.Bytes());
    WriteFile(root, hash, "rgb", grey.Bytes());
    WriteFile(root, hash, "vis", vis);
    WriteFile(root, hash, "ecm", ecm);
    return true;
}

// The lights run along the floor's diagonal, two units up: light 7 stands at (7, 2, 7) with green
// 0.8 - 0.35 = 0.45. Both GI benchmarks build their lights from this function.
GILightInputs PointLight(int i)
{
    GILightInputs light;
    light.instanceID = 100 + i;
    light.type = kGILightPoint;
    light.localToWorld.SetTranslate(Vector3f(float(i % kSide), 2.0f, float(i)));
    light.range = 6.0f;
    light.color = ColorRGBAf(1.0f, 0.8f - 0.05f * float(i), 0.6f, 1.0f);
    return light;
}

// The 64 systems' files, the mapping naming them, and the scene's lights.
struct GIScene
{
    std::string root = (std::filesystem::temp_directory_path() / "vexra-gi-bench").string();
    EnlightenSceneMapping mapping;
    GISettings settings;
    GISceneInputs inputs;
    std::vector<Hash128> hashes;
    bool ok = true;
    // Read before the constructor's body runs, so it records whether a file system already
    // existed; the destructor destroys only one created here.
    bool ownFileSystem = GetFileSystem() == nullptr;
    GIScene()
    {
        if (ownFileSystem)
            CreateFileSystem();
        InstallGIKitServices();
        // The folder's name is fixed, so files left by an interrupted run are cleared first.
        std::filesystem::remove_all(root);
        for (uint32_t i = 0; i < kSystems; ++i)
        {
            const Hash128 hash(0x5100000000000000ull + i, 0x77ull + i);
            hashes.push_back(hash);
            // After one failure no more systems are written, though the hashes and mapping still
            // fill up; BM_EngineGIFrame checks ok before timing.
            ok = ok && WriteSystem(root, hash, i + 1);
            EnlightenSystemInformation system;
            // The same number as the GUID WriteSystem puts in the core, (i + 1, 0), which ties the
            // mapping's entry to the file.
            system.inputSystemHash = Hash128(i + 1, 0);
            system.radiositySystemHash = hash;
            mapping.m_Systems.push_back(system);
        }
        mapping.RebuildRendererIndex();
        inputs.ambient.mode = kGIAmbientFlat;
        for (int i = 0; i < kLights; ++i)
            inputs.lights.push_back(PointLight(i));
    }
    ~GIScene()
    {
        std::filesystem::remove_all(root);
        UninstallGIKitServices();
        if (ownFileSystem)
            DestroyFileSystem();
    }
};

// Built on the first call, so a run filtered to the upload benchmarks writes no GI files;
// destroyed at program exit.
GIScene& Scene()
{
    static GIScene scene;
    return scene;
}

void BM_EngineGIFrame(benchmark::State& state)
{
    GIScene& scene = Scene();
    EnlightenRuntimeManager manager;
    manager.SetSceneSource(&scene.mapping, &scene.settings);
    manager.SetSceneInputs(&scene.inputs);
    manager.SetProcessorCount(kWorkers);
    manager.SetRealtimeGICPUUsage(100);
    manager.SyncSceneSystems(core::string(scene.root.c_str()));
    // A missing system or worker would change the work being timed, so the run is skipped with an
    // error instead of reporting a misleading figure.
    if (!scene.ok || manager.RegisteredSystemCount() != size_t(kSystems) || manager.GetWorkerThreadCount() != kWorkers)
    {
        state.SkipWithError("the scene's systems did not register on 4 workers");
        return;
    }
    for (int i = 0; i < 3; ++i)  // lights, environment and albedo sent
    {
        manager.Update();
        manager.GetUpdateManager()->FlushAndWait();
    }
    for (auto _ : state)
    {
        manager.Update();  // commits the last solve, asks for the next
        // Waiting here keeps the workers' solve inside the iteration that asked for it. Each
        // iteration therefore holds one commit, of the previous solve, and one full solve.
        manager.GetUpdateManager()->FlushAndWait();
    }
    state.counters["systems"] = double(manager.RegisteredSystemCount());
}
// Real time, because the solve runs on worker threads that the main thread's CPU time would not
// show.
BENCHMARK(BM_EngineGIFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The peer: the same systems made straight from their loaded objects, solved by 4 threads of 16.
void BM_KitSolveDirect(benchmark::State& state)
{
    GIScene& scene = Scene();
    // Declared ahead of the systems, which are destroyed before it goes out of scope, so the
    // loaded data outlives everything created from it.
    GIDataStore store;
    Hash128Set wanted;
    for (const Hash128& hash : scene.hashes)
        wanted.Insert(hash);
    store.LoadSystems(core::string(scene.root.c_str()), wanted);
    store.CommitPending();
    std::vector<Enlighten::CpuSystem*> systems;
    for (const Hash128& hash : scene.hashes)
    {
        const RadiosityData* data = store.FindSystem(hash);
        Enlighten::CpuSystem* system =
            data ? Enlighten::CpuSystem::Create(*data->inputWorkspace, *data->systemCore, data->visibility->bytes,
                                                data->visibility->length)
                 : nullptr;
        if (system)
            systems.push_back(system);
    }
    // Systems that failed to load or to be created were left out above, so the count reveals them.
    if (systems.size() != size_t(kSystems))
    {
        state.SkipWithError("the systems did not load");
        return;
    }
    std::vector<Enlighten::LightRecord> lights;
    for (int i = 0; i < kLights; ++i)
    {
        const GILightInputs in = PointLight(i);
        Enlighten::LightRecord r{};
        r.guid[0] = uint64_t(i + 1);
        r.type = Enlighten::kLightPoint;
        // Column 3 of the matrix is the translation, which gives the light's position.
        r.position[0] = in.localToWorld.Get(0, 3), r.position[1] = in.localToWorld.Get(1, 3), r.position[2] = in.localToWorld.Get(2, 3);
        r.direction[2] = 1;
        r.colour[0] = in.color.r, r.colour[1] = in.color.g, r.colour[2] = in.color.b;
        r.range = in.range;
        lights.push_back(r);
    }
    Enlighten::SolverInputs inputs;
    // Taken once the vector is full, since a later push_back could move the records.
    inputs.lights = lights.data();
    inputs.lightCount = kLights;
    inputs.indirectScale = 0.9f;
    for (auto _ : state)
    {
        // Threads are started and joined in each iteration, so that cost is part of the peer's
        // time.
        std::vector<std::thread> threads;
        for (int t = 0; t < kWorkers; ++t)
            threads.emplace_back([&, t] {
                // Thread t takes every fourth system: thread 1 solves 1, 5, up to 61, sixteen in
                // all. No system is shared between threads, so no lock is needed. t is captured by
                // value because the loop changes it while threads start.
                for (size_t s = size_t(t); s < systems.size(); s += kWorkers)
                    systems[s]->Solve(inputs);
            });
        for (std::thread& thread : threads)
            thread.join();
        benchmark::DoNotOptimize(systems[0]->ClusterIrradiance()[0]);
    }
    for (Enlighten::CpuSystem* system : systems)
        Enlighten::CpuSystem::Destroy(system);
}
BENCHMARK(BM_KitSolveDirect)->Unit(benchmark::kMicrosecond)->UseRealTime();
constexpr int kAtlases = 16, kAtlasSide = 64;
GfxDeviceGLES* s_Device = nullptr;
std::vector<AtlasTextureRecord*> s_Records;
// Texture k of atlas a is at index a * 3 + k, 48 in all.
std::vector<Texture2D*> s_AtlasTextures;

bool MakeAtlases()
{
    // The third texture, the RGBX copy, is built with the directionality type.
    const int32_t types[3] = {kGITextureIrradiance, kGITextureDirectionality, kGITextureDirectionality};
    for (int a = 0; a < kAtlases; ++a)
    {
        AtlasTextureRecord* record = new AtlasTextureRecord;
        s_Records.push_back(record);
        for (int k = 0; k < 3; ++k)
        {
            Texture2D* texture = BuildSystemTexture(kAtlasSide, kAtlasSide, types[k]);
            if (texture == nullptr || texture->GetCPUData() == nullptr)
                return false;
            SharedTextureData& data = *texture->GetCPUData();
            // The cast keeps the low 8 bits, so the pattern wraps: i = 40 in atlas 2 gives 282,
            // stored as 26. Adding a makes the atlases differ.
            for (size_t i = 0; i < data.GetDataSize(); ++i)
                data.GetData()[i] = static_cast<uint8_t>(i * 7 + a);
            s_AtlasTextures.push_back(texture);
            // The record refers to its texture by instance ID; the pointer stays in
            // s_AtlasTextures for the peer's uploads and for release.
            record->textures[k] = texture->GetInstanceID();
        }
    }
    return true;
}

void BM_AtlasUpload(benchmark::State& state)
{
    const GlEntryPoints& gl = s_Device->GetApi().gl;
    for (auto _ : state)
    {
        for (AtlasTextureRecord* record : s_Records)
        {
            // Set again in every iteration, so that no upload depends on the flags the previous
            // call left.
            record->dirty[0] = record->dirty[1] = record->dirty[2] = 1;
            ApplyDirtyAtlasTextures(*record);
        }
        // GL calls may return before the work is done; without this the loop could time little
        // more than queueing.
        gl.glFinish();
    }
    // 16 * 3 * 64 * 64 * 4 = 786,432 bytes an iteration, the same figure the peer reports.
    state.SetBytesProcessed(state.iterations() * int64_t(kAtlases) * 3 * kAtlasSide * kAtlasSide * 4);
}
BENCHMARK(BM_AtlasUpload)->Unit(benchmark::kMicrosecond);

// The peer: the same bytes into raw textures of the same formats.
void BM_PlainTexSubImage(benchmark::State& state)
{
    const GlEntryPoints& gl = s_Device->GetApi().gl;
    std::vector<GLuint> names(s_AtlasTextures.size());
    gl.glGenTextures(GLsizei(names.size()), names.data());
    // Anything other than RGB9e5 is treated as RGBA8. Both take 4 bytes a texel, so one byte count
    // serves both.
    auto formatOf = [](const Texture2D* t) {
        const bool rgb9e5 = t->GetTextureFormat() == kTexFormatRGB9e5Float;
        struct F { GLenum internal, format, type; };
        return rgb9e5 ? F{GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV} : F{GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    };
    for (size_t i = 0; i < names.size(); ++i)
    {
        const auto f = formatOf(s_AtlasTextures[i]);
        gl.glBindTexture(GL_TEXTURE_2D, names[i]);
        // Storage is allocated outside the timed loop, with no data, so the loop measures uploads
        // alone.
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GLint(f.internal), kAtlasSide, kAtlasSide, 0, f.format, f.type, nullptr);
    }
    for (auto _ : state)
    {
        for (size_t i = 0; i < names.size(); ++i)
        {
            const auto f = formatOf(s_AtlasTextures[i]);
            gl.glBindTexture(GL_TEXTURE_2D, names[i]);
            gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kAtlasSide, kAtlasSide, f.format, f.type,
                               s_AtlasTextures[i]->GetCPUData()->GetData());
        }
        gl.glFinish();
    }
    gl.glDeleteTextures(GLsizei(names.size()), names.data());
    state.SetBytesProcessed(state.iterations() * int64_t(kAtlases) * 3 * kAtlasSide * kAtlasSide * 4);
}
BENCHMARK(BM_PlainTexSubImage)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    GlDeviceBenchmarkSteps steps;
    // The types are registered before they are initialized, and the object model and texture map
    // follow; MakeAtlases creates its textures after that.
    steps.startUp = [] {
        TypeRegistryStartup();
        RegisterPlayerClasses(*GetTypeRegistry());
        InitializeTypes(*GetTypeRegistry());
        Object::InitializeObjectModel();
        CreateTextureLookupMap();
    };
    steps.prepare = &MakeAtlases;
    // Deleting a record leaves its textures alone, as it holds only their IDs; they are cleaned up
    // and deleted separately.
    steps.release = [] {
        for (AtlasTextureRecord* record : s_Records)
            delete record;
        for (Texture2D* texture : s_AtlasTextures)
        {
            texture->MainThreadCleanup();
            Object::Delete(texture);
        }
    };
    // Undone in reverse: the texture map goes before the type registry.
    steps.shutDown = [] {
        DestroyTextureLookupMap();
        TypeRegistryCleanup();
    };
    return RunGlDeviceBenchmarks("RealtimeGIBenchmark", argc, argv, s_Device, steps);
}
