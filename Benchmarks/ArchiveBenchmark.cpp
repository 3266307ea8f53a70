// Reading a few-MB payload back from archives: LZ4 chunks (the archive writer's form) and one
// LZMA stream ("VexraWeb", decoded in 64 KiB windows), against the lz4 and xz command-line
// decoders on the same data. The tool figures include starting the process (about a
// millisecond), so the ratio of our throughput over theirs is a lower bound.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <stdlib.h>

#include "Benchmarks/ArchiveBenchmarkFixtures.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/FileSystem.h"

namespace
{
// 8 MiB, or 8,388,608 bytes, before compression. Both the archive and the tool figures count these
// decoded bytes.
constexpr size_t kPayloadSize = 8u << 20;

struct Fixture
{
    std::string folder;
    std::string payload;
    bool ready = false;
    bool haveTools = false;
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

// Writes the fixtures once; later calls return at the ready flag. Main calls it before any
// benchmark runs, and the tool benchmarks depend on that, because they put the folder's name into
// their command before RunTool calls Prepare.
void Prepare()
{
    Fixture& f = GetFixture();
    if (f.ready)
        return;
    f.ready = true;
    // mkdtemp writes the final name over the six X characters in place, so the pattern has to be a
    // modifiable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "vexra-archive-bench-XXXXXX").string();
    f.folder = ::mkdtemp(pattern.data());
    f.payload = TextBenchPayload(kPayloadSize);
    WriteBenchFile(f.folder + "/payload", f.payload);

    ArchiveStorageWriter writer;
    writer.Open(core::string((f.folder + "/lz4.vexra").c_str()), 0);
    writer.BeginBlock(false, kCompressionLz4, 5, 131072);
    writer.AddData(f.payload.data(), f.payload.size());
    writer.AddNode(core::string("payload"), 0, 0, f.payload.size());
    uint32_t crc = 0;
    writer.Finish(&crc);

    const std::string p = f.folder + "/payload";
    // Both tools leave the plain payload in place and write payload.lz4 and payload.lzma beside
    // it, the inputs of the tool benchmarks. If either command fails, the web archive is not made
    // and the benchmarks that need it skip.
    f.haveTools = std::system(("lz4 -q -f " + p + " " + p + ".lz4").c_str()) == 0 &&
                  std::system(("xz --format=lzma -k -f " + p).c_str()) == 0;
    if (!f.haveTools)
        return;
    // A "VexraWeb" stream around the .lzma data: legacy header, then the stream whose payload
    // is a one-node directory followed by the bytes.
    std::string directory;
    PutBenchU32(directory, 1);
    directory += std::string("payload") + '\0';
    // Where the file's bytes start, counted from the start of the directory: 4 for the count, 8
    // for "payload" with its zero, then 4 each for this offset and the size, 20 in total.
    PutBenchU32(directory, static_cast<uint32_t>(4 + 8 + 8));
    PutBenchU32(directory, static_cast<uint32_t>(f.payload.size()));
    WriteBenchFile(p + ".web", directory + f.payload);
    std::system(("xz --format=lzma -k -f -c " + p + ".web > " + p + ".web.lzma").c_str());
    const std::string stream = ReadBenchFile(p + ".web.lzma");
    // The decoded size covers the directory as well as the payload: 20 + 8,388,608 = 8,388,628
    // bytes.
    const std::string header =
        WebBenchHeader(static_cast<uint32_t>(stream.size()), static_cast<uint32_t>(directory.size() + f.payload.size()));
    WriteBenchFile(f.folder + "/web.vexra", header + stream);
}

void ReadArchive(benchmark::State& state, const char* name)
{
    Prepare();
    Fixture& f = GetFixture();
    // The LZ4 archive comes from our own writer, so it can be read even without the tools.
    if (std::string(name) == "web.vexra" && !f.haveTools)
    {
        state.SkipWithError("xz is not installed");
        return;
    }
    ArchiveStorageReader* reader = VEXRA_NEW(ArchiveStorageReader, MemLabel::File)(MemLabel::File);
    if (reader->Initialize(FileEntryData(core::string((f.folder + "/" + name).c_str())), 0) != 0 || !reader->DiscoverDirectoryByReading())
    {
        state.SkipWithError("archive did not open");
        reader->Release();
        return;
    }
    // Both fixture archives hold a single file, so the first node is the whole payload.
    const ArchiveNode node = reader->GetNodes()[0];
    std::vector<char> buffer(1 << 20);
    for (auto _ : state)
    {
        // A fresh use of the file empties the block cache: every round decodes everything.
        reader->ReleaseFile();
        reader->AcquireFile();
        // A read may return less than was asked for, so progress follows the returned count. A
        // count of zero ends the loop, which would otherwise spin forever on a failed read.
        for (uint64_t done = 0; done < node.size;)
        {
            uint64_t count = 0;
            reader->Read(node.offset + done, std::min<uint64_t>(buffer.size(), node.size - done), buffer.data(), &count);
            if (count == 0)
                break;
            done += count;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(node.size));
    // Balances the AcquireFile of the last round before the reader itself is let go.
    reader->ReleaseFile();
    reader->Release();
}

void RunTool(benchmark::State& state, const std::string& command)
{
    Prepare();
    if (!GetFixture().haveTools)
    {
        state.SkipWithError("lz4 or xz is not installed");
        return;
    }
    for (auto _ : state)
    {
        if (std::system(command.c_str()) != 0)
        {
            state.SkipWithError("decoder failed");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayloadSize));
}

void BM_ArchiveLz4Chunks(benchmark::State& state) { ReadArchive(state, "lz4.vexra"); }
void BM_ArchiveLzmaStream(benchmark::State& state) { ReadArchive(state, "web.vexra"); }
// The output goes to /dev/null, so the tool's time does not include writing a file.
void BM_Lz4Tool(benchmark::State& state) { RunTool(state, "lz4 -d -q -c " + GetFixture().folder + "/payload.lz4 > /dev/null"); }
void BM_XzTool(benchmark::State& state) { RunTool(state, "xz -d -c " + GetFixture().folder + "/payload.lzma > /dev/null"); }
}  // namespace

// Real time is needed for a fair ratio: the tools decode in child processes, whose work does not
// show in this process's CPU time.
BENCHMARK(BM_ArchiveLz4Chunks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Lz4Tool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArchiveLzmaStream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_XzTool)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    // The file system has to exist before Prepare, which writes an archive through it.
    CreateFileSystem();
    Prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // With an error code the removal reports failure instead of throwing, so the shutdown below
    // still runs.
    std::error_code ignored;
    std::filesystem::remove_all(GetFixture().folder, ignored);
    DestroyFileSystem();
    GetMemoryManager().DetachThread();
    return 0;
}
