// Procedural materials: 16 brick materials at 512 x 512 (albedo and normal each) generated through
// the generation system (requests, generator thread, kit, integration into the textures) against
// the kit's engine computing the same outputs on the same linked block directly; and the same
// materials read back from their cache files against generating them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Kits/Substance/Substance.h"
#include "Kits/Substance/SubstancePackage.h"
#include "Kits/Substance/SubstanceText.h"
#include "Kits/Substance/Tests/BrickGraph.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Times three ways of filling brick textures: the generation system computing them, the kit
// computing them without the system, and the system reading them from cache files. GetSetup builds
// the shared state once, for whichever benchmark asks first, and runs one untimed pass over both
// sets of materials so that the cache files exist before a loop starts. BM_SystemGenerate and
// BM_CacheLoad go through Regenerate on their own set, while BM_KitDirect works on the linked
// block alone. main attaches the main thread before the benchmarks run and destroys the substance
// system before detaching it.
constexpr int kMaterials = 16;

// Allocated once by GetSetup and never deleted, so the device given to SetGfxDevice is still valid
// when main destroys the substance system.
struct Setup
{
    SpyGfxDevice device;
    std::vector<ProceduralMaterial*> generated;  // loading behaviour 1
    std::vector<ProceduralMaterial*> cached;     // loading behaviour 4, files written once
    std::vector<uint64_t> block;                 // the 16 packages linked, for the direct peer
    size_t blockSize = 0;
    std::string cacheFolder;
};

// Builds a brick material with two output textures and two inputs but does not awaken it; the
// caller must still call AwakeFromLoad. All materials share the one archive.
ProceduralMaterial* MakeMaterial(SubstanceArchive& archive, int32_t behavior, int index)
{
    ProceduralMaterial* material = Object::Produce<ProceduralMaterial>();
    material->SetSubstancePackage(&archive);
    material->SetGenerateMipmaps(false);
    material->SetLoadingBehavior(behavior);
    // Indices 0 to 15 give 1 to 16 here, so hashes differ within a set, while the generated and
    // the cached material of one index get the same hash.
    material->SetHash(Hash128(static_cast<uint64_t>(index) + 1, 0x5151));
    for (const uint64_t uid : {10ull, 11ull})
    {
        ProceduralTexture* texture = Object::Produce<ProceduralTexture>();
        texture->GetOutput().format = 1;
        // The output's uid goes into both halves of the 64-bit value: 10 becomes
        // 0x0000000A0000000A.
        texture->GetOutput().substanceTextureUID = (uid << 32) | uid;
        material->GetTextures().push_back(texture);
    }
    // Name, then identifier and type. The order matters, because the values below are set by
    // position: 0 is the colour, 1 the size.
    const std::pair<const char*, std::pair<uint32_t, int32_t>> inputs[] = {{"color", {1, 3}}, {"$outputsize", {3, 8}}};
    for (const auto& [name, ids] : inputs)
    {
        SubstanceInput input;
        input.name = name;
        input.internalIdentifier = ids.first;
        input.internalType = ids.second;
        material->GetInputs().push_back(input);
    }
    // Steps from 0 for material 0 to 0.75 for material 15, so no two materials of a set have equal
    // inputs.
    material->GetInputs()[0].value.scalar[0] = 0.05f * static_cast<float>(index);
    material->GetInputs()[0].value.scalar[3] = 1;
    // The size is given as a power of two: 9 on both axes means 2^9 = 512 texels a side.
    material->GetInputs()[1].value.scalar[0] = material->GetInputs()[1].value.scalar[1] = 9;
    return material;
}

// The order inside matters: names, tags and the registry first, then every class, InitializeTypes
// once no class is left to add, and only then the object model and the objects made with it.
Setup& GetSetup()
{
    static Setup* setup = [] {
        Setup* made = new Setup;
        Setup& s = *made;
        InitializeFastPropertyNames();
        InitializeShaderTags();
        TypeRegistryStartup();
        // A writable copy of the test table, because the entry of class 21 is changed below to
        // register Material itself. The arrays are static since the list holds pointers into them.
        static std::vector<ClassListEntry> entries(kObjectModelTestClasses, kObjectModelTestClasses + kObjectModelTestClassCount);
        static ClassType records[kObjectModelTestClassCount];
        static ClassType pseudo[kObjectModelTestPseudoTypeCount];
        for (ClassListEntry& entry : entries)
            if (entry.classID == 21)
                entry.makeRegistration = &Material::MakeRegistration;
        static const ClassList list = {entries.data(), kObjectModelTestClassCount, records, kObjectModelTestPseudoTypes,
                                       kObjectModelTestPseudoTypeCount, pseudo};
        RegisterClassList(*GetTypeRegistry(), list);
        RegisterClass(*GetTypeRegistry(), Texture::MakeRegistration(27, true));
        RegisterClass(*GetTypeRegistry(), Texture2D::MakeRegistration(28));
        RegisterClass(*GetTypeRegistry(), SubstanceArchive::MakeRegistration(184));
        RegisterClass(*GetTypeRegistry(), ProceduralMaterial::MakeRegistration(185));
        RegisterClass(*GetTypeRegistry(), ProceduralTexture::MakeRegistration(186));
        InitializeTypes(*GetTypeRegistry());
        Object::InitializeObjectModel();
        CreateFileSystem();
        SetGfxDevice(&s.device);
        SetRealGfxDevice(&s.device);
        s.cacheFolder = (std::filesystem::temp_directory_path() / "vexra-procedural-bench").string();
        // Files left by an earlier run could otherwise be picked up by the cached set in place of
        // being written anew.
        std::filesystem::remove_all(s.cacheFolder);

        substance::Package package;
        std::string error;
        substance::ParseGraphText(BrickGraphText(9), package, error);
        const std::vector<uint8_t> bytes = substance::WritePackage(package);
        SubstanceArchive* archive = Object::Produce<SubstanceArchive>();
        archive->SetPackageData(bytes);
        for (int i = 0; i < kMaterials; ++i)
        {
            s.generated.push_back(MakeMaterial(*archive, kProceduralLoadingGenerate, i));
            s.cached.push_back(MakeMaterial(*archive, kProceduralLoadingCache, i));
        }
        for (ProceduralMaterial* material : s.generated)
            material->AwakeFromLoad(kDidLoadFromDisk);
        for (ProceduralMaterial* material : s.cached)
            material->AwakeFromLoad(kDidLoadFromDisk);
        // Set before the first ProcessQueued, so that this pass already has the folder for the
        // cached set's files.
        GetSubstanceSystem()->SetCacheFolder(s.cacheFolder.c_str());
        GetSubstanceSystem()->ProcessQueued(nullptr);

        // The direct peer's block: the same 16 packages linked with every output selected.
        SubstanceLinkerContext* context = nullptr;
        SubstanceLinkerHandle* linker = nullptr;
        substanceLinkerContextInit(&context, kSubstanceLinkerVersion, 27);
        substanceLinkerHandleInit(&linker, context);
        for (int i = 0; i < kMaterials; ++i)
            substanceLinkerHandlePushAssemblyMemory(linker, bytes.data(), bytes.size());
        const void* data = nullptr;
        substanceLinkerHandleLink(linker, &data, &s.blockSize);
        // Rounds up to whole 64-bit words: 13 bytes would take (13 + 7) / 8 = 2 words. blockSize
        // keeps the exact length for substanceHandleInit.
        s.block.resize((s.blockSize + 7) / 8);
        // Copied out before the linker that produced the data is released.
        std::memcpy(s.block.data(), data, s.blockSize);
        substanceLinkerHandleRelease(linker);
        substanceLinkerContextRelease(context);
        return made;
    }();
    return *setup;
}

// Asks every material for a rebuild first and then processes them in one call, so one timed
// iteration covers all 16 materials.
void Regenerate(const std::vector<ProceduralMaterial*>& materials)
{
    for (ProceduralMaterial* material : materials)
        material->RebuildTextures();
    GetSubstanceSystem()->ProcessQueued(nullptr);
}

void BM_SystemGenerate(benchmark::State& state)
{
    Setup& setup = GetSetup();
    for (auto _ : state)
        Regenerate(setup.generated);
}

void BM_KitDirect(benchmark::State& state)
{
    Setup& setup = GetSetup();
    // In order: allocate, free, output finished. The third callback owns each finished buffer and
    // must free it, or every iteration would leak 32 of them.
    SubstanceCallbacks callbacks = {[](size_t bytes, size_t, void*) { return std::malloc(bytes); },
                                    [](void* block, void*) { std::free(block); },
                                    [](SubstanceHandle*, uint32_t, const SubstanceTexture& texture, void*) {
                                        benchmark::DoNotOptimize(texture.buffer);
                                        std::free(texture.buffer);
                                    },
                                    nullptr};
    SubstanceContext* context = nullptr;
    SubstanceHandle* handle = nullptr;
    substanceContextInit(&context, callbacks);
    substanceHandleInit(&handle, context, setup.block.data(), setup.blockSize, nullptr);
    std::vector<uint32_t> uids;
    for (uint32_t i = 0; i < kMaterials * 2; ++i)
        uids.push_back(10 + i);  // 10, 11, then the renumbered copies 12, 13, ...
    for (auto _ : state)
    {
        // Pushed again in each iteration, because a start works on the outputs pushed before it;
        // all 32 are asked for at once.
        substanceHandlePushOutputs(handle, kSubstanceOutputsByUid, uids.data(), static_cast<uint32_t>(uids.size()), nullptr);
        substanceHandleStart(handle, 0);
    }
    substanceHandleRelease(handle);
    substanceContextRelease(context);
}

void BM_CacheLoad(benchmark::State& state)
{
    Setup& setup = GetSetup();
    // Read after GetSetup, whose first pass does compute. From here on the count must not move, or
    // the loop would have timed generation and not file reads.
    const uint64_t computed = substanceComputeCount();
    for (auto _ : state)
        Regenerate(setup.cached);
    if (substanceComputeCount() != computed)
        state.SkipWithError("the cached materials computed outputs");
}

// The iteration count is fixed, so each repetition is two passes over the 16 materials and seven
// repetitions make 14.
BENCHMARK(BM_SystemGenerate)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_KitDirect)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_CacheLoad)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(7)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    // Each pair is the measured benchmark, then its peer. BM_SystemGenerate is measured in the
    // first pair and serves as the peer in the second.
    const int result = RunInterleavedComparisons("ProceduralBenchmark", argc, argv,
                                                 {{"BM_SystemGenerate", "BM_KitDirect"}, {"BM_CacheLoad", "BM_SystemGenerate"}});
    // Destroyed while this thread is still attached to the memory manager.
    DestroySubstanceSystem();
    GetMemoryManager().DetachThread();
    return result;
}
