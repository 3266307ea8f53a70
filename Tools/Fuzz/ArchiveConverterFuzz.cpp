// Fuzz target of the archive converter: any bytes fed as a downloaded archive in pieces (their
// sizes, the target form and whether the conversion runs on its own thread taken from the first
// input byte), into a file of the "mem:" file system, which is then opened and read when the
// conversion finished. Built with clang's -fsanitize=fuzzer (VEXRA_FUZZ) it is a libFuzzer target;
// otherwise its own main runs the files named on the command line, then a number of random
// mutations of built-in seed streams (--rounds N, --seed S; --write-seeds DIR writes them).
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/Archive/ArchiveStorageConverter.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Tests/ArchiveTestSupport.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
const char* const kOutput = "mem:/converted/__data";

struct FuzzListener final : IArchiveStorageConverterListener
{
    int compression = kCompressionLz4;
    bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        return converter.OpenOutput(core::string(kOutput), compression, 131072);
    }
    bool OnDirectoryRead(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        return converter.GetNodes() != nullptr;
    }
};

bool g_Started = false;

void Start()
{
    if (g_Started)
        return;
    g_Started = true;
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    CreateFileSystem();
    AcquireMemoryFileSystem();
    FileEntryData(core::string("mem:/converted")).CreateAsDirectory();
}

// Reads every node of the converted archive (at most 1 MiB of each).
void ReadOutput()
{
    ArchiveStorageReader* reader = VEXRA_NEW(ArchiveStorageReader, MemLabel::File)(MemLabel::File);
    if (reader->Initialize(FileEntryData(core::string(kOutput)), 0) == kArchiveParseDone)
    {
        std::vector<char> buffer(1 << 16);
        for (const ArchiveNode& node : reader->GetNodes())
        {
            for (uint64_t done = 0; done < node.size && done < (1u << 20);)
            {
                uint64_t count = 0;
                if (!reader->Read(node.offset + done, buffer.size(), buffer.data(), &count) || count == 0)
                    break;
                done += count;
            }
        }
        reader->ReleaseFile();
    }
    reader->Release();
}

void Convert(const uint8_t* data, size_t size)
{
    // What the converter, reader and writer report about bad input is expected; kept quiet.
    LogCapture quiet;
    if (size == 0)
        return;
    const uint8_t control = data[0];
    FuzzListener listener;
    listener.compression = (control & 1) != 0 ? kCompressionNone : kCompressionLz4;
    const bool threaded = (control & 2) != 0;
    std::mt19937 pieces(control);
    ArchiveStorageConverter* converter = VEXRA_NEW(ArchiveStorageConverter, MemLabel::File)(&listener, threaded);
    for (size_t at = 1; at < size;)
    {
        const size_t piece = 1 + pieces() % ((control & 4) != 0 ? 64 : 40000);
        const size_t length = piece < size - at ? piece : size - at;
        if (converter->Feed(data + at, length) < 0)
            break;
        at += length;
    }
    uint32_t crc = 0;
    const bool finished = converter->Finish(&crc);
    VEXRA_DELETE(converter, MemLabel::File);
    if (finished)
        ReadOutput();
    GetFileSystem()->Delete(core::string(kOutput), false);
}

std::vector<std::string> Seeds()
{
    // Some noise as well, so that each stream is larger than one block of the converter's input
    // and is parsed while it is fed.
    std::string noise(30000, 0);
    std::mt19937 rng(7);
    for (char& c : noise)
        c = static_cast<char>(rng());
    const std::vector<TestNode> nodes = {{"CAB-fuzz", WordBytes(50000, 1), 4}, {"CAB-fuzz.resource", noise, 0}};
    std::vector<std::string> seeds;
    // The control byte (0: LZ4 target on the feeding thread, 3: stored target, threaded) and the
    // stream: LZ4 chunks with the block info first, an LZMA stream, a stored stream.
    const std::string payload = LegacyPayload(nodes);
    const std::string raw = LegacyStreamHeader("VexraRaw", static_cast<uint32_t>(payload.size()), static_cast<uint32_t>(payload.size())) + payload;
    for (const char control : {'\0', '\3'})
    {
        seeds.push_back(control + BuildArchiveOfType(nodes, kCompressionLz4, 32768));
        seeds.push_back(control + BuildWebArchive(nodes));
        seeds.push_back(control + raw);
    }
    return seeds;
}

// Now and then other pieces and another target or thread for the same stream (the first byte).
void MutateStream(std::string& bytes, std::mt19937& rng)
{
    Mutate(bytes, rng);
    if (rng() % 4 == 0 && !bytes.empty())
        bytes[0] = static_cast<char>(rng());
}

void Run(const uint8_t* data, size_t size)
{
    Start();
    Convert(data, size);
}

std::vector<std::string> StartedSeeds()
{
    Start();
    return Seeds();
}

void Stop()
{
    ReleaseMemoryFileSystem();
    DestroyFileSystem();
}

const FuzzTarget kTarget{"archive converter", &Run, &StartedSeeds, 1000, &MutateStream, &Stop};
}  // namespace

VEXRA_FUZZ_ENTRY_POINTS(kTarget)
