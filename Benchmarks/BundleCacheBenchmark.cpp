// Downloaded bundles into the asset-bundle cache: a 32 MB "VexraWeb" bundle (one LZMA stream of a
// 32 MB payload) fed in 16 KB pieces to the stream load, which rewrites it into LZ4 chunks in a
// cache folder on its conversion thread, against `xz -d` of the same stream in the same run (LZMA
// decoding bounds both; the tool's figure includes starting the process); the process's peak
// resident memory while it feeds and converts is reported beside the limit it must stay below (the
// bundle's 32 MB plus the input bound of the conversion). And the cache's start-up index scan of
// 1,000 cached folders against `du -sb` of the same folder.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Benchmarks/ArchiveBenchmarkFixtures.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/AssetBundles/CachingManager.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/Archive/ArchiveStorageConverter.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/MemoryFile.h"
#include "Runtime/Platform/PlatformFolders.h"

namespace
{
constexpr size_t kPayloadSize = 32u << 20;
constexpr size_t kPieceSize = 16384;
constexpr int kCachedFolders = 1000;
const char* const kUrl = "http://127.0.0.1/bundles/big.vexra3d";

struct Fixture
{
    std::string folder;
    std::string web;        // the "VexraWeb" bundle
    std::string stream;     // its LZMA stream alone, as xz wrote it
    std::string shared;     // the cache folder of the index scan
    uint64_t inputBound = 0;
    bool ready = false;
    bool haveTools = false;
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

// The directory, then the text payload, into one file.
void WritePayload(const std::string& path, const std::string& directory)
{
    WriteBenchFile(path, directory + TextBenchPayload(kPayloadSize));
}

// Resident memory now and at its peak, in bytes (VmRSS, VmHWM).
uint64_t ReadStatus(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, length, key) == 0)
            return std::strtoull(line.c_str() + length, nullptr, 10) * 1024;
    return 0;
}

// Lets the peak start again from what is resident now.
void ResetPeakResident()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

void Prepare()
{
    Fixture& f = GetFixture();
    if (f.ready)
        return;
    f.ready = true;
    std::string pattern = (std::filesystem::temp_directory_path() / "vexra-bundle-cache-bench-XXXXXX").string();
    f.folder = ::mkdtemp(pattern.data());
    setenv("VEXRA_SANDBOX_PATH", (f.folder + "/sandbox").c_str(), 1);
    ResetPlatformFolders();
    std::filesystem::create_directories(f.folder + "/sandbox/Library");

    // The legacy directory of two nodes (a serialized file of 1 MB and its resource), then the
    // payload, as one LZMA stream.
    const std::string first = "CAB-bigbundle", second = "CAB-big.resS";
    const uint32_t directorySize = static_cast<uint32_t>(4 + first.size() + 9 + second.size() + 9);
    std::string directory;
    PutBenchU32(directory, 2);
    directory += first + '\0';
    PutBenchU32(directory, directorySize);
    PutBenchU32(directory, 1 << 20);
    directory += second + '\0';
    PutBenchU32(directory, directorySize + (1 << 20));
    PutBenchU32(directory, static_cast<uint32_t>(kPayloadSize - (1 << 20)));
    const std::string payload = f.folder + "/payload";
    WritePayload(payload, directory);
    f.haveTools = std::system(("xz --format=lzma -k -f " + payload).c_str()) == 0;
    if (f.haveTools)
    {
        f.stream = ReadBenchFile(payload + ".lzma");
        const std::string header = WebBenchHeader(static_cast<uint32_t>(f.stream.size()),
                                                  static_cast<uint32_t>(directory.size() + kPayloadSize));
        f.web = header + f.stream;
        WriteBenchFile(f.folder + "/big.vexra", f.web);
        // The bound a threaded rewrite keeps its input within, from the reader's block estimate.
        ArchiveStorageReader* reader = VEXRA_NEW(ArchiveStorageReader, MemLabel::File)(MemLabel::File);
        if (reader->Initialize(FileEntryData(core::string((f.folder + "/big.vexra").c_str())), 0) == 0)
        {
            f.inputBound = uint64_t(ArchiveStorageConverter::GetMaxInputBlocks(reader->GetMaxBlockEstimate(), 131072)) *
                           RingBufferMemoryFileData::kBlockSize;
            reader->ReleaseFile();
        }
        reader->Release();
        f.stream.clear();
        f.stream.shrink_to_fit();
        f.web.clear();
        f.web.shrink_to_fit();
    }
    std::filesystem::remove(payload);

    // 1,000 cached folders, each with a "__data" of 4 KB and its "__info".
    f.shared = f.folder + "/sandbox/Library/VexraCache/Shared";
    const std::string data(4096, 'd');
    const long now = static_cast<long>(std::time(nullptr));
    for (int i = 0; i < kCachedFolders; ++i)
    {
        char name[48];
        std::snprintf(name, sizeof(name), "/%040d", i);
        const std::string cached = f.shared + name;
        std::filesystem::create_directories(cached);
        WriteBenchFile(cached + "/__data", data);
        WriteBenchFile(cached + "/__info", "-1\n" + std::to_string(now - i) + "\n1\n__data\n");
    }
}

// One conversion of the bundle into the cache: false when it did not end up there.
bool StreamIntoCache(int fd, std::vector<char>& piece, uint64_t* outSize, std::string* outError)
{
    auto* op = VEXRA_NEW(AssetBundleLoadFromStreamAsyncOperation, MemLabel::File)(kUrl);
    op->SetCacheLocation(Cache::FolderPathForURL(kUrl, 1, 2));
    op->SetStreaming(true);
    bool fed = true;
    uint64_t size = 0;
    for (off_t at = 0; fed;)
    {
        const ssize_t read = ::pread(fd, piece.data(), piece.size(), at);
        if (read <= 0)
            break;
        fed = op->FeedStream(piece.data(), static_cast<size_t>(read));
        at += read;
        size += static_cast<uint64_t>(read);
    }
    const bool cached = fed && op->FinishStream() && !op->GetCacheLocation().empty();
    if (!cached)
        *outError = op->GetError().empty() ? std::string("not cached") : std::string(op->GetError().c_str());
    *outSize = size;
    op->Release();
    return cached;
}

// The resident memory one conversion adds, measured in a process of its own (this program run with
// --peak-of-one-conversion <folder>), so that nothing the benchmarks held before counts or is
// reused: its peak while converting over what it held when it began.
double MeasureConversionPeakMegabytes()
{
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0)
        return -1.0;
    const std::string command = std::string(self) + " --peak-of-one-conversion " + GetFixture().folder;
    FILE* child = ::popen(command.c_str(), "r");
    if (child == nullptr)
        return -1.0;
    double megabytes = -1.0;
    if (std::fscanf(child, "%lf", &megabytes) != 1)
        megabytes = -1.0;
    ::pclose(child);
    return megabytes;
}

int RunOneConversion(const char* folder)
{
    GetFixture().folder = folder;
    const int fd = ::open((std::string(folder) + "/big.vexra").c_str(), O_RDONLY);
    std::vector<char> piece(kPieceSize);
    GetCachingManager().GetCurrentCache().WaitUntilReady();
    const uint64_t before = ReadStatus("VmRSS:");
    ResetPeakResident();
    uint64_t size = 0;
    std::string error;
    const bool cached = fd >= 0 && StreamIntoCache(fd, piece, &size, &error);
    const uint64_t peak = ReadStatus("VmHWM:");
    std::printf("%.2f\n", cached && peak > before ? double(peak - before) / double(1 << 20) : -1.0);
    std::error_code ignored;
    std::filesystem::remove_all(Cache::FolderPathForURL(kUrl, 1, 2).c_str(), ignored);
    return cached ? 0 : 1;
}

void BM_StreamIntoCache(benchmark::State& state)
{
    Prepare();
    Fixture& f = GetFixture();
    if (!f.haveTools)
    {
        state.SkipWithError("xz is not installed");
        return;
    }
    const int fd = ::open((f.folder + "/big.vexra").c_str(), O_RDONLY);
    std::vector<char> piece(kPieceSize);
    uint64_t size = 0;
    const core::string cached = Cache::FolderPathForURL(kUrl, 1, 2);
    for (auto _ : state)
    {
        state.PauseTiming();
        GetCachingManager().GetCurrentCache().WaitUntilReady();
        state.ResumeTiming();
        std::string error;
        const bool done = StreamIntoCache(fd, piece, &size, &error);
        state.PauseTiming();
        if (!done)
            state.SkipWithError(error.c_str());
        // The cache keeps only the scan's folders; the bundle goes before it reaches the disk.
        GetCachingManager().GetCurrentCache().RemoveFolderFromIndex(cached);
        std::error_code ignored;
        std::filesystem::remove_all(cached.c_str(), ignored);
        state.ResumeTiming();
    }
    ::close(fd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
    // What one conversion adds to the resident memory, against the bundle's 32 MB plus the input
    // bound of the conversion.
    static const double peak = MeasureConversionPeakMegabytes();
    state.counters["peak_rss_mb"] = peak;
    state.counters["limit_mb"] = double(kPayloadSize + f.inputBound) / double(1 << 20);
}

// The peer: xz decoding the same LZMA stream to nowhere.
void BM_XzDecode(benchmark::State& state)
{
    Prepare();
    Fixture& f = GetFixture();
    if (!f.haveTools)
    {
        state.SkipWithError("xz is not installed");
        return;
    }
    const std::string command = "xz -d -c " + f.folder + "/payload.lzma > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
        {
            state.SkipWithError("xz failed");
            return;
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(f.folder + "/big.vexra")));
}

// The cache's start: its info file, the Temp clean-up and the scan of every folder on the
// "ReadCacheIndex" thread, waited for.
void BM_CacheIndexScan1000(benchmark::State& state)
{
    Prepare();
    for (auto _ : state)
    {
        GetCachingManager().Initialize();
        Cache& cache = GetCachingManager().GetCurrentCache();
        cache.WaitUntilReady();
        if (cache.GetIndex().size() != size_t(kCachedFolders))
        {
            state.SkipWithError("not every folder was indexed");
            return;
        }
    }
}

// The peer: du adding up the same folder's sizes.
void BM_DuOfTheCacheFolder(benchmark::State& state)
{
    Prepare();
    const std::string command = "du -sb " + GetFixture().shared + " > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
        {
            state.SkipWithError("du failed");
            return;
        }
}
}  // namespace

BENCHMARK(BM_StreamIntoCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_XzDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_CacheIndexScan1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_DuOfTheCacheFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    CreateFileSystem();
    if (argc == 3 && std::strcmp(argv[1], "--peak-of-one-conversion") == 0)
    {
        const int result = RunOneConversion(argv[2]);
        ShutdownCachingManager();
        DestroyFileSystem();
        return result;
    }
    Prepare();
    const int result = RunInterleavedComparisons("BundleCacheBenchmark", argc, argv,
                                                 {{"BM_StreamIntoCache", "BM_XzDecode"},
                                                  {"BM_CacheIndexScan1000", "BM_DuOfTheCacheFolder"}});
    ShutdownCachingManager();
    std::error_code ignored;
    std::filesystem::remove_all(GetFixture().folder, ignored);
    DestroyFileSystem();
    return result;
}
