// Fuzz target of the archive reader: opens any bytes as an archive, discovers its directory and
// reads every node. Built with clang's -fsanitize=fuzzer (VEXRA_FUZZ) it is a libFuzzer target;
// otherwise its own main runs the files named on the command line, then a number of random
// mutations of built-in seed archives (--rounds N, --seed S); --write-seeds DIR writes those
// seeds as files, a starting corpus for libFuzzer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>
#include <lzma.h>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/MemoryFile.h"
#include "Tools/Fuzz/FuzzMainThread.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
bool g_Started = false;

void Start()
{
    if (g_Started)
        return;
    g_Started = true;
    StartFuzzMainThread();
    CreateFileSystem();
}

void ReadArchive(const uint8_t* data, size_t size)
{
    // What the reader reports about bad input is expected here; it is kept off the console.
    LogCapture quiet;
    std::vector<uint8_t> bytes(data, data + size);
    ArchiveStorageReader* reader = VEXRA_NEW(ArchiveStorageReader, MemLabel::File)(MemLabel::File);
    FileEntryData entry = CreateMemoryFileEntry(MemLabel::File, FileOpenMode::Read, bytes.data(), bytes.size(), false);
    if (reader->Initialize(entry, 0) == kArchiveParseDone)
    {
        reader->DiscoverDirectoryByReading();
        std::vector<char> buffer(1 << 16);
        for (const ArchiveNode& node : reader->GetNodes())
        {
            uint64_t done = 0;
            while (done < node.size && done < (1u << 20))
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

void PutU32(std::string& out, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}

std::string ReadMemoryFile(const char* path)
{
    FileAccessor file;
    if (!file.Open(path, FileOpenMode::Read))
        return std::string();
    std::string out(file.Size(), 0);
    uint64_t count = 0;
    file.Read(0, out.size(), out.data(), &count);
    return out;
}

std::string Payload(size_t size, uint32_t seed)
{
    std::string out(size, 0);
    for (size_t i = 0; i < size; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        out[i] = (i / 5) % 2 == 0 ? static_cast<char>('a' + i % 7) : static_cast<char>(seed >> 24);
    }
    return out;
}

std::vector<std::string> Seeds()
{
    std::vector<std::string> seeds;
    AcquireMemoryFileSystem();
    const std::string a = Payload(6000, 1), b = Payload(300, 2);
    for (int type : {kCompressionLz4, kCompressionNone})
    {
        ArchiveStorageWriter writer;
        writer.Open(core::string("mem:/seed"), 0);
        writer.BeginBlock(false, type, 5, 2048);
        writer.AddData(a.data(), a.size());
        writer.AddData(b.data(), b.size());
        writer.AddNode(core::string("dir"), 1, 0, 0);
        writer.AddNode(core::string("dir/level0"), 4, 0, a.size());
        writer.AddNode(core::string("b.resource"), 0, a.size(), b.size());
        uint32_t crc = 0;
        writer.Finish(&crc);
        seeds.push_back(ReadMemoryFile("mem:/seed"));
    }
    ReleaseMemoryFileSystem();

    // Stream archives: a legacy directory and the bytes, stored ("VexraRaw") and as a .lzma
    // stream ("VexraWeb").
    std::string payload;
    PutU32(payload, 1);
    payload += std::string("level0") + '\0';
    PutU32(payload, 4 + 7 + 8);
    PutU32(payload, static_cast<uint32_t>(a.size()));
    payload += a;
    std::string lzma(payload.size() + 4096, 0);
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK)
        return seeds;
    stream.next_in = reinterpret_cast<const uint8_t*>(payload.data());
    stream.avail_in = payload.size();
    stream.next_out = reinterpret_cast<uint8_t*>(lzma.data());
    stream.avail_out = lzma.size();
    while (lzma_code(&stream, LZMA_FINISH) == LZMA_OK)
    {
    }
    lzma.resize(stream.total_out);
    lzma_end(&stream);
    for (const char* signature : {"VexraRaw", "VexraWeb"})
    {
        const std::string& body = std::strcmp(signature, "VexraRaw") == 0 ? payload : lzma;
        std::string header = std::string(signature) + '\0';
        PutU32(header, 3);
        header += std::string("5.x.x") + '\0' + "fuzz" + '\0';
        PutU32(header, 0);
        const uint32_t headerSize = static_cast<uint32_t>(header.size() + 28);
        PutU32(header, headerSize);
        PutU32(header, 1);
        PutU32(header, 1);
        PutU32(header, static_cast<uint32_t>(body.size()));
        PutU32(header, static_cast<uint32_t>(payload.size()));
        PutU32(header, static_cast<uint32_t>(headerSize + body.size()));
        PutU32(header, 0);
        seeds.push_back(header + body);
    }
    return seeds;
}

void Run(const uint8_t* data, size_t size)
{
    Start();
    ReadArchive(data, size);
}

std::vector<std::string> StartedSeeds()
{
    Start();
    return Seeds();
}

const FuzzTarget kTarget{"archive reader", &Run, &StartedSeeds, 2000, &MutateEdits, &DestroyFileSystem};
}  // namespace

VEXRA_FUZZ_ENTRY_POINTS(kTarget)
