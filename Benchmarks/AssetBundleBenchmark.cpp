// Loading asset bundles: from opening a bundle of 10,000 small objects in LZ4 chunks to all its
// assets in memory, against the same serialized file loaded from a folder through the persistent
// manager; and the CRC pass over a 64 MB bundle against zlib's crc32 over the same bytes in memory.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Player/Tests/PlayerObjectModel.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
constexpr int kObjectCount = 10000;

// The process id keeps runs at the same time apart. Main builds the same names again to delete the
// files.
std::string TempPath(const char* name) { return "/tmp/vexra-bench-" + std::to_string(getpid()) + "-" + name; }

// A serialized file of small text assets and the bundle object that names each of them.
dynamic_array<uint8_t> WriteAssetsFile()
{
    SerializedFileWriter writer(SerializedFileWriterOptions{});
    dynamic_array<Object*, alignof(Object*)> made(MemLabel::TempAlloc);
    AssetBundle* bundle = Object::Produce<AssetBundle>();
    bundle->SetAssetBundleName("bench");
    writer.AddObject(1, *bundle);
    for (int i = 0; i < kObjectCount; ++i)
    {
        TextAsset* text = Object::Produce<TextAsset>();
        text->SetName(("asset" + std::to_string(i)).c_str());
        text->SetScript(core::string("small"));
        bundle->AddAsset(core::string(("assets/" + std::to_string(i) + ".txt").c_str()), text->GetInstanceID(), 0, 0);
        // The bundle object has identifier 1, so the assets take 2 to 10,001 and none collide.
        writer.AddObject(i + 2, *text);
        made.push_back(text);
    }
    dynamic_array<uint8_t> bytes = dynamic_array<uint8_t>(MemLabel::TempAlloc);
    writer.WriteToMemory(bytes);
    // The source objects go once the bytes are made, so the benchmarks load from the file and do
    // not start with these copies in memory.
    for (Object* object : made)
        Object::DestroySingleObject(object->GetInstanceID());
    Object::DestroySingleObject(bundle->GetInstanceID());
    return bytes;
}

// Wraps the bytes as one node that covers the whole block, from offset 0 to size. The serialized
// argument sets the node's flag: true for the asset file, false for the large block of plain
// bytes.
core::string WriteArchive(const char* name, const void* bytes, size_t size, int compression, bool serialized)
{
    const core::string path(TempPath(name).c_str());
    ArchiveStorageWriter archive;
    archive.Open(path, 0);
    archive.BeginBlock(false, compression, 5, 131072);
    archive.AddData(bytes, size);
    archive.AddNode(core::string("CAB-bench"), serialized ? 4 : 0, 0, size);
    uint32_t crc = 0;
    archive.Finish(&crc);
    return path;
}

// The large block stays in memory next to its bundle because zlib's benchmark reads it directly,
// and its CRC is what the bundle pass is checked against.
struct Fixtures
{
    core::string folderFile;
    core::string bundle;
    core::string bigBundle;
    dynamic_array<uint8_t> bigBytes = dynamic_array<uint8_t>(MemLabel::TempAlloc);
    uint32_t bigCrc = 0;
};

// Built on the first call, which the benchmarks make ahead of their timed loops. The object is
// held by a plain pointer, so no destructor runs for it at exit, after main has detached the
// thread from the memory manager.
Fixtures& GetFixtures()
{
    static Fixtures* fixtures = [] {
        Fixtures* f = new Fixtures();
        const dynamic_array<uint8_t> bytes = WriteAssetsFile();
        f->folderFile = core::string(TempPath("bench.assets").c_str());
        // The folder file and the bundle's node hold the same bytes, so the two load benchmarks
        // differ in the path taken and not in the data.
        WriteBytesToFile(bytes.data(), bytes.size(), f->folderFile);
        f->bundle = WriteArchive("bench.bundle", bytes.data(), bytes.size(), kCompressionLz4, true);
        f->bigBytes.resize_uninitialized(64u << 20);
        uint32_t state = 1;
        // Takes the top byte of the generator, as the low bits of such a generator repeat after
        // short periods. From state 1 the next state is 1103527590, whose top byte is 65. The
        // fixed seed gives the same data in each run.
        for (uint8_t& b : f->bigBytes)
            b = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
        // Stored without compression, so the CRC pass spends no time decoding and goes over the
        // same 64 MiB as zlib.
        f->bigBundle = WriteArchive("big.bundle", f->bigBytes.data(), f->bigBytes.size(), kCompressionNone, false);
        f->bigCrc = static_cast<uint32_t>(crc32(0, f->bigBytes.data(), static_cast<uInt>(f->bigBytes.size())));
        return f;
    }();
    return *fixtures;
}

// Follows the container's reference to each asset, the step that stands for loading here.
// DoNotOptimize keeps the compiler from dropping the results.
void TouchAllAssets(const AssetBundle& bundle)
{
    for (const AssetBundleContainerEntry& entry : bundle.GetContainer())
        benchmark::DoNotOptimize(entry.second.asset.Get());
}

void BM_BundleOpenToAllAssetsLoaded(benchmark::State& state)
{
    const Fixtures& f = GetFixtures();
    for (auto _ : state)
    {
        auto* op = VEXRA_NEW(AssetBundleLoadFromAsyncOperation, MemLabel::Manager)(core::string("bench.bundle"));
        op->OpenArchive(f.bundle, 0);
        // The instance ID is asked for after this main-thread step, which finishes what
        // OpenArchive began.
        op->IntegrateMainThread();
        AssetBundle* bundle = dynamic_cast<AssetBundle*>(Object::IDToPointer(op->GetAssetBundleInstanceID()));
        if (bundle == nullptr)
        {
            // The message belongs to the operation, so it is read before the release.
            state.SkipWithError(op->GetResultMessage().c_str());
            op->Release();
            // SkipWithError does not leave a range-based loop by itself, so the break is needed.
            break;
        }
        TouchAllAssets(*bundle);
        // Cleaning up is left out of the time, but it has to happen in each round: assets still in
        // memory would make the next round measure no loading.
        state.PauseTiming();
        UnloadAssetBundle(*bundle, true);
        op->Release();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BundleOpenToAllAssetsLoaded)->Unit(benchmark::kMillisecond);

// The peer: the same file in a folder, its objects loaded through the persistent manager.
void BM_FolderFileAllObjectsLoaded(benchmark::State& state)
{
    const Fixtures& f = GetFixtures();
    PathNamePersistentManager& manager = *GetPathNamePersistentManager();
    for (auto _ : state)
    {
        manager.LoadExternalStream(f.folderFile, f.folderFile, 0, 0, static_cast<uint32_t>(-1));
        manager.LoadFileCompletely(f.folderFile);
        state.PauseTiming();
        // The ids are gathered into a separate set first, so destroying the objects cannot disturb
        // the walk over them.
        std::set<int32_t> ids;
        manager.CollectLoadedObjectIDs(f.folderFile, ids);
        for (int32_t id : ids)
            Object::DestroySingleObject(id);
        // The file's ids are forgotten and its stream closed after its objects are gone, so the
        // next round registers and loads the file from the start.
        manager.ForgetFileInstanceIDs(f.folderFile);
        manager.UnloadStream(f.folderFile, true);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FolderFileAllObjectsLoaded)->Unit(benchmark::kMillisecond);

void BM_BundleCrcPass(benchmark::State& state)
{
    const Fixtures& f = GetFixtures();
    for (auto _ : state)
    {
        auto* op = VEXRA_NEW(AssetBundleLoadFromAsyncOperation, MemLabel::Manager)(core::string("big.bundle"));
        // The expected CRC has to be set before OpenArchive, whose result tells whether the check
        // passed. A wrong value would turn the timing into an error.
        op->SetExpectedCrc(f.bigCrc);
        const int result = op->OpenArchive(f.bigBundle, 0);
        if (result != 0)
            state.SkipWithError("the CRC pass failed");
        // Released on failure too, so the next round can open the same bundle with a new
        // operation.
        op->Release();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.bigBytes.size()));
}
// Wall time: the pass's reads wait on the file, and its rate is judged by the elapsed time.
BENCHMARK(BM_BundleCrcPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: zlib's crc32 over the same bytes in memory.
void BM_ZlibCrc32InMemory(benchmark::State& state)
{
    const Fixtures& f = GetFixtures();
    // Zero is zlib's starting value for a new checksum. The length, 67,108,864, fits in uInt, so
    // one call covers the block.
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, f.bigBytes.data(), static_cast<uInt>(f.bigBytes.size())));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.bigBytes.size()));
}
BENCHMARK(BM_ZlibCrc32InMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    CreateFileSystem();
    // The registration function is handed over before the object model starts, and both come
    // before the first benchmark produces an object.
    SetAssetBundleClassRegistration(&AssetBundle::MakeRegistration);
    StartPlayerObjectModel();
    CreatePersistentManager();
    benchmark::Initialize(&argc, argv);
    // An unknown argument ends the program before any fixture file is written, since the fixtures
    // are made by the first benchmark that runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // These names must match the ones in GetFixtures. If a filter ran no benchmark the files do
    // not exist, and remove just returns an error.
    for (const char* name : {"bench.assets", "bench.bundle", "big.bundle"})
        std::remove(TempPath(name).c_str());
    // Taken down in roughly the reverse order of the start, with the persistent manager going
    // before the object model it loads objects into.
    DestroyPersistentManager();
    DestroyAssetBundleFileSystem();
    StopPlayerObjectModel();
    GetMemoryManager().DetachThread();
    return 0;
}
