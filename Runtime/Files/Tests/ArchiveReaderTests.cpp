// The archive format, reader, block cache and writer.
#include "Runtime/Files/Tests/FilesTestSupport.h"

#include <atomic>
#include <random>
#include <thread>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Files/Tests/ArchiveTestSupport.h"

namespace
{
// Helpers for tests that work with archives on disk. WriteArchive runs the real writer, OpenReader
// and Close bracket a reader's life. Tests that need exact or damaged bytes build them in memory
// instead and skip these helpers.
class ArchiveTest : public FilesTest
{
protected:
    // Writes the nodes with the engine's writer (LZ4 chunks, block info at the end).
    bool WriteArchive(const std::string& path, const std::vector<TestNode>& nodes, int type = kCompressionLz4,
                      uint32_t chunk = 131072, bool streamed = false, int mode = 0, uint32_t* crc = nullptr)
    {
        ArchiveStorageWriter writer;
        if (!writer.Open(CS(path), mode) || !writer.BeginBlock(streamed, type, 5, chunk))
            return false;
        uint64_t offset = 0;
        for (const TestNode& node : nodes)
        {
            if (!writer.AddData(node.bytes.data(), node.bytes.size()))
                return false;
        }
        // The nodes are added in a second pass after the data, which works because a node is just
        // a range of the uncompressed data: sizes 3 and 5 give the offsets 0 and 3.
        for (const TestNode& node : nodes)
        {
            if (!writer.AddNode(CS(node.path), node.flags, offset, node.bytes.size()))
                return false;
            offset += node.bytes.size();
        }
        uint32_t ignored = 0;
        return writer.Finish(crc != nullptr ? crc : &ignored);
    }

    // Returns null when Initialize gives a nonzero result, after dropping the reader's reference;
    // the code itself is available through result. A reader that is returned belongs to the
    // caller, who ends it with Close.
    ArchiveStorageReader* OpenReader(const std::string& path, int* result = nullptr)
    {
        ArchiveStorageReader* reader = VEXRA_NEW(ArchiveStorageReader, MemLabel::File)(MemLabel::File);
        FileEntryData entry(CS(path));
        const int r = reader->Initialize(entry, 0);
        if (result != nullptr)
            *result = r;
        if (r != 0)
        {
            reader->Release();
            return nullptr;
        }
        return reader;
    }

    // The file is released while the reader still exists, and the reference is dropped last.
    static void Close(ArchiveStorageReader* reader)
    {
        reader->ReleaseFile();
        reader->Release();
    }

    // The random node covers the bytes 300000 to 570000, so the chunk from 393216 to 524288 holds
    // nothing but random bytes and cannot shrink. The fixed seed makes the data the same on each
    // run.
    std::vector<TestNode> SampleNodes()
    {
        std::string random(270000, 0);
        std::mt19937 rng(7);
        for (char& c : random)
            c = static_cast<char>(rng());
        return {{"level0", PatternBytes(300000, 1)}, {"sharedassets0.assets", random}, {"dir", "", 1}, {"dir/readme.txt", "hello archive"}};
    }
};

TEST_F(ArchiveTest, WrittenArchiveReadsBackByteIdentical)
{
    const std::vector<TestNode> nodes = SampleNodes();
    const std::string path = Path("sample.vexra");
    ASSERT_TRUE(WriteArchive(path, nodes));

    ArchiveStorageReader* reader = OpenReader(path);
    ASSERT_NE(reader, nullptr);
    const ArchiveStorageHeader& header = reader->GetHeader();
    EXPECT_EQ(S(header.signature), "VexraFS");
    EXPECT_EQ(header.flags, 0xC0u);
    // The total size can be known only once the block info is written, so this also shows that
    // Finish stored the final value in the header.
    EXPECT_EQ(header.totalSize, std::filesystem::file_size(path));
    ASSERT_EQ(reader->GetNodes().size(), nodes.size());
    // Nodes come back in the order they were added, which lets both lists share one index.
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const ArchiveNode& node = reader->GetNodes()[i];
        EXPECT_EQ(S(node.path), nodes[i].path);
        EXPECT_EQ(ReadAll(*reader, node.offset, node.size), nodes[i].bytes) << nodes[i].path;
    }
    // Chunks of 131072 bytes: the incompressible chunk is stored with type 0 between LZ4 ones.
    const auto& blocks = reader->GetBlocks();
    // The payload is 300000 + 270000 + 0 + 13 = 570013 bytes, which takes five chunks of 131072.
    ASSERT_GE(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].uncompressedSize, 131072u);
    EXPECT_EQ(blocks[0].CompressionType(), kCompressionLz4);
    bool sawStored = false;
    for (const ArchiveBlock& block : blocks)
        sawStored |= block.CompressionType() == kCompressionNone && block.compressedSize == block.uncompressedSize;
    EXPECT_TRUE(sawStored);
    Close(reader);
}

TEST_F(ArchiveTest, ReadAcrossBlockBoundaryAndAtTheEnd)
{
    const std::string payload = PatternBytes(50000, 3);
    const std::string path = Path("boundary.vexra");
    // Chunks of 16384 cut the 50000 bytes into three full blocks and a last one of 848 bytes.
    ASSERT_TRUE(WriteArchive(path, {{"all", payload}}, kCompressionLz4, 16384));
    ArchiveStorageReader* reader = OpenReader(path);
    ASSERT_NE(reader, nullptr);
    // 10 bytes starting 3 before the end of block 0: 3 from it and 7 from block 1.
    EXPECT_EQ(ReadAll(*reader, 16384 - 3, 10), payload.substr(16384 - 3, 10));
    char byte;
    // The count starts at 77 to show that a read beginning at the end of the data fails without
    // touching it.
    uint64_t count = 77;
    EXPECT_FALSE(reader->Read(payload.size(), 1, &byte, &count));
    EXPECT_EQ(count, 77u);
    // A read that begins inside the data but runs past its end is shortened: 100 bytes are
    // requested and the last 5 are returned.
    EXPECT_EQ(ReadAll(*reader, payload.size() - 5, 100), payload.substr(payload.size() - 5));
    Close(reader);
}

// The 100000 bytes fit into one chunk of 131072, so any read here needs the same decoded block and
// the decode counter tells whether the cache was shared.
TEST_F(ArchiveTest, ChunkedBlockDecodedOnceAndReleaseEmptiesTheCache)
{
    const std::string payload = PatternBytes(100000, 4);
    const std::string path = Path("cache.vexra");
    ASSERT_TRUE(WriteArchive(path, {{"all", payload}}, kCompressionLz4, 131072));
    ArchiveStorageReader* reader = OpenReader(path);
    ASSERT_NE(reader, nullptr);
    // This thread and the main one may both find the cache empty. One of them decodes, and the
    // other has to use that result for the count below to stay at 1.
    std::thread other([&] { EXPECT_EQ(ReadAll(*reader, 50000, 1000), payload.substr(50000, 1000)); });
    EXPECT_EQ(ReadAll(*reader, 10, 1000), payload.substr(10, 1000));
    other.join();
    EXPECT_EQ(ReadAll(*reader, 90000, 100), payload.substr(90000, 100));
    EXPECT_EQ(reader->GetDecodeCount(), 1u);
    // Releasing the file drops the cached blocks but not the decode counter, so the first read
    // after AcquireFile raises it to 2.
    reader->ReleaseFile();
    EXPECT_EQ(reader->GetCacheEntryCount(), 0u);
    ASSERT_TRUE(reader->AcquireFile());
    EXPECT_EQ(ReadAll(*reader, 0, 10), payload.substr(0, 10));
    EXPECT_EQ(reader->GetDecodeCount(), 2u);
    reader->ReleaseFile();

    // Readers released together onto an empty cache still decode the block once between them.
    for (uint32_t round = 0; round < 20; ++round)
    {
        ASSERT_TRUE(reader->AcquireFile());
        // Holds the threads back until all four exist, so that they reach the empty cache as close
        // together as possible.
        std::atomic<bool> go(false);
        std::vector<std::thread> readers;
        // The index is captured by value because the loop changes it while the threads run. The
        // other captures are references, which the joins below keep valid.
        for (int i = 0; i < 4; ++i)
            readers.emplace_back([&, i] {
                while (!go.load())
                    std::this_thread::yield();
                EXPECT_EQ(ReadAll(*reader, i * 20000, 500), payload.substr(i * 20000, 500));
            });
        go.store(true);
        for (std::thread& thread : readers)
            thread.join();
        // Two decodes happened before the loop and each round adds one, so round 0 expects 3 and
        // round 19 expects 22.
        EXPECT_EQ(reader->GetDecodeCount(), 3u + round);
        // Empties the cache for the next round; without it the later rounds would find the block
        // already decoded.
        reader->ReleaseFile();
    }
    // Close releases the file once more, so it is acquired here to keep the calls paired.
    ASSERT_TRUE(reader->AcquireFile());
    Close(reader);
}

TEST_F(ArchiveTest, LzmaChunksAndCompressedBlockInfos)
{
    // Block infos compressed with LZ4 and LZMA, small (stack) and above 1999 bytes (heap).
    std::vector<TestNode> many;
    // The 150 paths have at least 30 characters each, which alone puts the uncompressed block info
    // well above 1999 bytes.
    for (int i = 0; i < 150; ++i)
        many.push_back({"folder/file-with-a-long-name-" + std::to_string(i), PatternBytes(100 + i, i)});
    // The info types are 0 for stored, 1 for LZMA and 2 for LZ4, and each is combined with both
    // compressed block types.
    for (int infoType : {0, 1, 2})
    {
        for (int blockType : {1, 2})
        {
            const std::string bytes = BuildArchiveOfType(many, blockType, 4096, infoType);
            ArchiveStorageReader reader;
            ASSERT_EQ(InitializeFromMemory(reader, bytes), 0) << infoType << " " << blockType;
            ASSERT_EQ(reader.GetNodes().size(), many.size());
            // A step of 37 samples the nodes 0, 37, 74, 111 and 148, from the first to nearly the
            // last.
            for (size_t i = 0; i < many.size(); i += 37)
                EXPECT_EQ(ReadAll(reader, reader.GetNodes()[i].offset, reader.GetNodes()[i].size), many[i].bytes);
            reader.ReleaseFile();
        }
    }
}

// Equal compressed and uncompressed sizes mean stored bytes, whatever type the block names. The
// payload is plain text, so running it through the LZMA decoder would not give it back.
TEST_F(ArchiveTest, LzmaBlockWithEqualSizesIsStored)
{
    const std::string payload = "stored bytes under an LZMA type";
    std::vector<RawBlock> blocks = {{static_cast<uint32_t>(payload.size()), static_cast<uint32_t>(payload.size()), 1}};
    const std::string bytes = BuildBlockArchive(BlockInfoBytes(blocks, {{0, payload.size(), 0, "x"}}), payload);
    ArchiveStorageReader reader;
    ASSERT_EQ(InitializeFromMemory(reader, bytes), 0);
    EXPECT_EQ(ReadAll(reader, 0, payload.size()), payload);
    reader.ReleaseFile();
}

TEST_F(ArchiveTest, EmptyTablesAndFlagsWithoutDirectory)
{
    {
        ArchiveStorageReader reader;
        // No blocks at all is valid as long as the nodes need no data: the single node has size 0
        // at offset 0.
        const std::string bytes = BuildBlockArchive(BlockInfoBytes({}, {{0, 0, 0, "empty"}}), "");
        ASSERT_EQ(InitializeFromMemory(reader, bytes), 0);
        EXPECT_TRUE(reader.GetBlocks().empty());
        ASSERT_EQ(reader.GetNodes().size(), 1u);
        EXPECT_TRUE(reader.IsDirectoryKnown());
        reader.ReleaseFile();
    }
    {
        ArchiveStorageReader reader;
        // Here the block info carries no node table and the header flags are 0. The directory then
        // counts as known and empty, not as still to be discovered.
        const std::string bytes = BuildBlockArchive(BlockInfoBytes({}, {}, false), "", 0, "VexraFS", 0);
        ASSERT_EQ(InitializeFromMemory(reader, bytes), 0);
        EXPECT_TRUE(reader.GetNodes().empty());
        EXPECT_TRUE(reader.IsDirectoryKnown());
        reader.ReleaseFile();
    }
}

TEST_F(ArchiveTest, HeaderPositionRules)
{
    ArchiveStorageHeader header;
    header.playerVersion = "5.x.x";
    header.engineVersion = "abc";
    // The 34 bytes are the signature with its terminator (8), the version (4), the terminators of
    // both version strings (2), the total size (8) and three 32-bit fields (12). The texts add 5
    // and 3.
    EXPECT_EQ(header.GetHeaderSize(), 34u + 5 + 3);
    header.flags = kArchiveOldWebPluginCompatibility;
    EXPECT_EQ(header.GetHeaderSize(), 36u + 5 + 3);
    header.flags = kArchiveBlockInfoAtEnd;
    header.compressedBlockInfoSize = 50;
    // A block info at the end is located from the total size. While that is not set, the offset is
    // UINT64_MAX and the combined size is 0, which callers have to treat as unknown.
    EXPECT_EQ(header.GetBlockInfoOffset(), UINT64_MAX);
    EXPECT_EQ(header.GetHeaderAndBlockInfoSize(), 0u);
    header.totalSize = 1000;
    // The block info fills the last 50 of 1000 bytes, so it starts at 950, and reading the header
    // together with it means covering the whole file.
    EXPECT_EQ(header.GetBlockInfoOffset(), 950u);
    EXPECT_EQ(header.GetHeaderAndBlockInfoSize(), 1000u);
    // The data follows the 42 header bytes directly when the block info is at the end. With the
    // flag cleared, the block info lies in between and moves the data to 92.
    EXPECT_EQ(header.GetDataOffset(), 42u);
    header.flags = 0;
    EXPECT_EQ(header.GetDataOffset(), 42u + 50);

    EXPECT_EQ(LegacyNodeFlags(CS("sharedassets0.assets")), 4u);
    EXPECT_EQ(LegacyNodeFlags(CS("level0")), 4u);
    EXPECT_EQ(LegacyNodeFlags(CS("a.sharedAssets")), 4u);
    // The dot belongs to the folder, not to the file name, so "level0" still counts as having no
    // extension.
    EXPECT_EQ(LegacyNodeFlags(CS("dir.v2/level0")), 4u);
    EXPECT_EQ(LegacyNodeFlags(CS("texture.resource")), 0u);
}

TEST_F(ArchiveTest, SignatureRecognitionReadsAtMostTwelveBytes)
{
    const struct
    {
        // The strings are built with explicit lengths where a zero byte belongs to the input,
        // since a plain literal would end there. The terminator matters: "VexraFS" needs it, while
        // "VexraArchive" fills all 12 bytes and is accepted with other text behind it.
        std::string bytes;
        bool expected;
    } cases[] = {
        {std::string("VexraFS\0rest", 12), true},         {std::string("VexraWeb\0", 9), true},
        {std::string("VexraRaw\0", 9), true},             {"VexraArchiveAndMore", true},
        {std::string("VexraF\0", 7), false},              {"Vexra", false},
        {std::string("NotAnArchive\0", 13), false},
    };
    for (const auto& c : cases)
    {
        // The memory entry reads from this copy, so it has to outlive the file declared after it.
        std::string bytes = c.bytes;
        FileEntryData entry = CreateMemoryFileEntry(MemLabel::File, FileOpenMode::Read, bytes.data(), bytes.size(), false);
        FileAccessor file;
        ASSERT_TRUE(file.Open(entry, FileOpenMode::Read));
        EXPECT_EQ(ArchiveStorageReader::IsArchiveSignature(file), c.expected) << c.bytes;
        // Finding the text at position 0 is a starts-with test. The position of 12 then shows that
        // no byte after the signature was consumed.
        if (c.bytes.rfind("VexraArchive", 0) == 0)
        {
            EXPECT_EQ(file.Position(), 12u);
        }
    }
}

// "VexraWeb" with format version 6 has the block layout; its header is one byte longer than a
// "VexraFS" header, and the data starts where the parsed header ends.
TEST_F(ArchiveTest, WebSignatureWithFormatSixUsesTheParsedHeaderSize)
{
    const std::string payload = "block archive behind a VexraWeb signature";
    std::vector<RawBlock> blocks = {{static_cast<uint32_t>(payload.size()), static_cast<uint32_t>(payload.size()), 0}};
    const std::string bytes = BuildBlockArchive(BlockInfoBytes(blocks, {{0, payload.size(), 4, "level0"}}), payload, 0, "VexraWeb");
    ArchiveStorageReader reader;
    ASSERT_EQ(InitializeFromMemory(reader, bytes), 0);
    // Parsing replaces the signature by "VexraFS", and the compatibility flag keeps the fact that
    // it was a different one. The header size still has to count the longer text, or the data
    // would be read one byte early.
    EXPECT_EQ(S(reader.GetHeader().signature), "VexraFS");
    EXPECT_NE(reader.GetHeader().flags & kArchiveOldWebPluginCompatibility, 0u);
    EXPECT_EQ(reader.GetHeader().GetHeaderSize(), 35u + 5 + 4);
    EXPECT_EQ(ReadAll(reader, 0, payload.size()), payload);
    reader.ReleaseFile();
}

std::string RunTool(const std::string& command)
{
    // The command runs through the shell, which the output redirection below relies on. A missing
    // tool and a failing one both give "failed".
    return std::system(command.c_str()) == 0 ? "ok" : "failed";
}

// A "VexraWeb" stream made with xz's .lzma format: decoded in 64 KiB windows, never whole.
TEST_F(ArchiveTest, WebStreamFromXzReadsBackInWindows)
{
    const std::vector<TestNode> nodes = {{"level0", PatternBytes(200000, 11)}, {"sharedassets0.assets", PatternBytes(150000, 12)},
                                         {"readme.txt", "stream archive"}};
    const std::string payload = LegacyPayload(nodes);
    WriteDiskFile(Path("payload"), payload);
    if (RunTool("xz --format=lzma -k -c " + Path("payload") + " > " + Path("payload.lzma")) != "ok")
        GTEST_SKIP() << "xz is not installed";
    const std::string stream = ReadDiskFile(Path("payload.lzma"));
    // The header needs both lengths up front: the size of the LZMA stream and the size of the
    // payload it decodes to.
    const std::string archive = LegacyStreamHeader("VexraWeb", static_cast<uint32_t>(stream.size()), static_cast<uint32_t>(payload.size())) + stream;
    WriteDiskFile(Path("web.vexra"), archive);

    ArchiveStorageReader* reader = OpenReader(Path("web.vexra"));
    ASSERT_NE(reader, nullptr);
    // The directory sits inside the compressed stream, so opening the archive cannot list the
    // nodes. DiscoverDirectoryByReading decodes the start of the stream to find them.
    EXPECT_FALSE(reader->IsDirectoryKnown());
    EXPECT_TRUE(reader->HasStreamedCompressedBlocks());
    ASSERT_TRUE(reader->DiscoverDirectoryByReading());
    ASSERT_EQ(reader->GetNodes().size(), nodes.size());
    // The legacy directory gets its flags from the names: "level0" has no extension and gets 4,
    // "readme.txt" gets 0.
    EXPECT_EQ(reader->GetNodes()[0].flags, 4u);
    EXPECT_EQ(reader->GetNodes()[2].flags, 0u);

    // Two threads read the whole stream in pieces; both see exactly the payload.
    auto readAll = [&](size_t piece, std::string* out) {
        for (uint64_t at = 0; at < payload.size();)
        {
            std::string part = ReadAll(*reader, at, piece);
            // Stops on an empty or failed part, since the offset would otherwise stand still and
            // the loop would not end. The comparison with the payload then reports the shortfall.
            if (part.empty() || part == "<read failed>")
                break;
            *out += part;
            at += part.size();
        }
    };
    std::string first, second;
    // The piece sizes differ so that the two threads drift apart in the stream and ask for
    // different windows at the same time.
    std::thread other(readAll, 10000, &second);
    readAll(65536, &first);
    other.join();
    EXPECT_TRUE(first == payload);
    EXPECT_TRUE(second == payload);
    // These reads jump back to the start of a stream that has already been read to its end, so
    // going backwards must work too.
    for (size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(ReadAll(*reader, reader->GetNodes()[i].offset, reader->GetNodes()[i].size), nodes[i].bytes);
    // Windows of 64 KiB: no cache entry ever holds more.
    EXPECT_GE(reader->GetDecodeCount(), payload.size() / 65536);
    Close(reader);
}

TEST_F(ArchiveTest, RawStreamKnowsItsDirectoryAtOnce)
{
    const std::vector<TestNode> nodes = {{"level0", "level bytes"}, {"data.bin", PatternBytes(70000, 2)}};
    const std::string payload = LegacyPayload(nodes);
    // The raw stream is stored, so both sizes are equal and the directory can be parsed while
    // opening.
    const std::string archive = LegacyStreamHeader("VexraRaw", static_cast<uint32_t>(payload.size()), static_cast<uint32_t>(payload.size())) + payload;
    ArchiveStorageReader reader;
    ASSERT_EQ(InitializeFromMemory(reader, archive), 0);
    ASSERT_TRUE(reader.IsDirectoryKnown());
    ASSERT_EQ(reader.GetNodes().size(), 2u);
    EXPECT_EQ(ReadAll(reader, reader.GetNodes()[1].offset, reader.GetNodes()[1].size), nodes[1].bytes);
    reader.ReleaseFile();
}

TEST_F(ArchiveTest, LegacyBlockArchiveOfFormatFive)
{
    const std::string payload = std::string(200, 'a') + "|second block";
    // The first 200 bytes become an LZ4 block and the remaining 13 are stored, so one archive
    // covers both kinds.
    const std::string coded0 = Lz4Encode(payload.substr(0, 200));
    std::string file;
    PutString(file, "VexraArchive");
    PutU64(file, 0);   // header position, patched below
    const size_t headerAt = file.size();
    PutU32(file, 5);
    PutString(file, "5.x.x");
    PutString(file, "test");
    file += std::string(16, 0);
    PutU32(file, 0);
    PutU32(file, 0);
    // The 4 bytes stand for the offset field written next, because the block info begins right
    // behind it. The stored value is relative to headerAt.
    const size_t blockInfoAt = file.size() + 4;
    PutU32(file, static_cast<uint32_t>(blockInfoAt - headerAt));
    std::string info;
    PutU32(info, 0);   // data offset, patched below
    PutU32(info, 1);
    PutU64(info, 0);
    PutU64(info, payload.size());
    PutU32(info, 4);
    PutString(info, "level0");
    // Two blocks are described by three boundaries: the uncompressed positions 0, 200 and 213 come
    // first, then a compressed position and a type for each boundary. The type 2 at the first
    // boundary makes block 0 LZ4, and the 0 at the second makes block 1 stored.
    PutU32(info, 2);
    PutU64(info, 0);
    PutU64(info, 200);
    PutU64(info, payload.size());
    PutU64(info, 0);
    PutU32(info, 2);
    PutU32(info, 0);
    PutU64(info, coded0.size());
    PutU32(info, 0);
    PutU32(info, 0);
    PutU64(info, coded0.size() + payload.size() - 200);
    PutU32(info, 0);
    PutU32(info, 0);
    // The data offset counts from the start of the file and depends on the length of the block
    // info. The field was written as a placeholder of the same width, so patching it in big-endian
    // order does not move anything.
    const uint32_t dataOffset = static_cast<uint32_t>(blockInfoAt + info.size());
    for (int i = 0; i < 4; ++i)
        info[i] = static_cast<char>(dataOffset >> (24 - 8 * i));
    // The position field follows the 12 signature characters and their terminator, at byte 13. The
    // header then starts at 13 + 8 = 21.
    for (int i = 0; i < 8; ++i)
        file[9 + 4 + i] = static_cast<char>(uint64_t(headerAt) >> (56 - 8 * i));
    file += info + coded0 + payload.substr(200);
    ArchiveStorageReader reader;
    ASSERT_EQ(InitializeFromMemory(reader, file), 0);
    ASSERT_EQ(reader.GetBlocks().size(), 2u);
    EXPECT_EQ(reader.GetBlocks()[0].CompressionType(), kCompressionLz4);
    EXPECT_EQ(ReadAll(reader, 0, payload.size()), payload);
    reader.ReleaseFile();
}

// Hostile headers and block infos: every one is refused with the error result, and nothing
// large is allocated for them.
TEST_F(ArchiveTest, HostileArchivesAreRefused)
{
    const std::string data = "0123456789";
    auto withInfo = [&](const std::string& info, int infoType = 0) { return BuildBlockArchive(info, data, infoType); };
    // The block count follows 16 leading bytes. Nothing comes after the count, so the 10000000
    // entries it promises are not there.
    std::string manyBlocks(16, 0);
    PutU32(manyBlocks, 10000000);
    std::string manyNodes = BlockInfoBytes({{10, 10, 0}}, {}, false);
    PutU32(manyNodes, 10000000);
    std::string hugeInfo = BuildBlockArchive(BlockInfoBytes({{10, 10, 0}}, {}), data);
    // uncompressed block-info size of 4 GB - 1 behind an LZ4 block info
    std::string hugeLz4 = BuildBlockArchive(BlockInfoBytes({{10, 10, 0}}, {}), data, 2);
    {
        // Skips the signature (8), version (4), both version strings with terminators (6 and 5),
        // total size (8) and compressed size (4), which leads to the uncompressed block-info size
        // at byte 35.
        const size_t at = 8 + 4 + 6 + 5 + 8 + 4;
        for (int i = 0; i < 4; ++i)
            hugeLz4[at + i] = static_cast<char>(0xFF);
    }
    std::string future = BuildBlockArchive(BlockInfoBytes({}, {}), "");
    // Numbers are big-endian, so the last of the four version bytes holds the low part and turns
    // the version into 7.
    future[8 + 3] = 7;
    std::string infoBigger = BuildBlockArchive(BlockInfoBytes({}, {}), "");
    // Raises the low byte of the compressed size by one, so a stored block info claims to be
    // larger compressed than uncompressed.
    infoBigger[8 + 4 + 6 + 5 + 8 + 3] = static_cast<char>(infoBigger[8 + 4 + 6 + 5 + 8 + 3] + 1);
    std::string unknownType = BuildBlockArchive(BlockInfoBytes({}, {}), "", 0, "VexraFS", 0x40 | 9);

    // The sizes conflict with the 10 data bytes in different ways. A node at 8 with size 5 would
    // end at 13, and the largest offset plus 2 wraps around to 1, which a check of the plain sum
    // would accept.
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"block count of 10^7", withInfo(manyBlocks)},
        {"node count of 10^7", withInfo(manyNodes)},
        {"block near 4 GB", withInfo(BlockInfoBytes({{0xFFFFFFF0u, 10, 2}}, {}))},
        {"compressed above uncompressed", withInfo(BlockInfoBytes({{5, 10, 2}}, {}))},
        {"blocks past the data", withInfo(BlockInfoBytes({{100, 100, 0}}, {}))},
        {"node past the data", withInfo(BlockInfoBytes({{10, 10, 0}}, {{8, 5, 0, "x"}}))},
        {"node offset overflow", withInfo(BlockInfoBytes({{10, 10, 0}}, {{~uint64_t(0), 2, 0, "x"}}))},
        {"path without terminator", withInfo(BlockInfoBytes({{10, 10, 0}}, {{0, 5, 0, "unterminated", false}}))},
        {"format version 7", future},
        {"compressed block info above uncompressed", infoBigger},
        {"block info of 4 GB", hugeLz4},
        {"unknown signature", std::string("VexraXY\0rest", 12)},
        {"unsupported block-info compression", unknownType},
    };
    for (const auto& c : cases)
    {
        // A fresh capture for each case ensures that the message was logged for this input and not
        // for an earlier one.
        LogCapture capture;
        ArchiveStorageReader reader;
        EXPECT_EQ(InitializeFromMemory(reader, c.bytes), kArchiveParseError) << c.name;
        EXPECT_TRUE(capture.Contains("Unable to read header from archive file: ")) << c.name;
    }
    (void)hugeInfo;
}

// LZMA data names its dictionary size: a request of 4 GB for a small block is lowered to what
// the block produces instead of being allocated.
TEST_F(ArchiveTest, LzmaDictionaryRequestsAreBoundedByTheOutput)
{
    const std::string payload = PatternBytes(20000, 6);
    std::string coded = LzmaEncode(payload);
    // The first of the five LZMA property bytes packs the coding parameters, and the next four
    // hold the dictionary size, here set to its maximum.
    for (int i = 1; i <= 4; ++i)
        coded[i] = static_cast<char>(0xFF);
    std::vector<RawBlock> blocks = {{static_cast<uint32_t>(payload.size()), static_cast<uint32_t>(coded.size()), 1}};
    const std::string info = BlockInfoBytes(blocks, {{0, payload.size(), 4, "level0"}});
    std::string bytes = BuildBlockArchive(info, coded, 1);
    // The block info's own LZMA properties follow the header.
    const size_t infoAt = 8 + 4 + 6 + 5 + 8 + 12;
    // The block info is LZMA-coded as well and gets the same change. Its properties start at byte
    // 43, after the strings, the total size and the three 32-bit fields.
    for (int i = 1; i <= 4; ++i)
        bytes[infoAt + i] = static_cast<char>(0xFF);
    ArchiveStorageReader reader;
    ASSERT_EQ(InitializeFromMemory(reader, bytes), 0);
    EXPECT_EQ(ReadAll(reader, 0, payload.size()), payload);
    reader.ReleaseFile();
}

TEST_F(ArchiveTest, EveryPrefixOfAnArchiveFails)
{
    const std::vector<TestNode> nodes = {{"level0", PatternBytes(3000, 5)}, {"b", "bee"}};
    // The two archives cover a stored or default block info and an LZMA one, so cuts fall inside
    // different layouts.
    for (const std::string& bytes : {BuildArchiveOfType(nodes, kCompressionLz4, 1024), BuildArchiveOfType(nodes, kCompressionLzma, 1024, 1)})
    {
        for (size_t length = 0; length < bytes.size(); ++length)
        {
            LogCapture capture;
            const std::string prefix = bytes.substr(0, length);
            ArchiveStorageReader reader;
            // Compares against the success value and not against one error, since a cut may be
            // reported by a different code depending on where it falls.
            EXPECT_NE(InitializeFromMemory(reader, prefix), kArchiveParseDone) << length;
        }
        // The complete bytes must open, or the loop above would pass for archives that were
        // invalid from the start.
        ArchiveStorageReader reader;
        EXPECT_EQ(InitializeFromMemory(reader, bytes), kArchiveParseDone);
        reader.ReleaseFile();
    }
}

// Random mutations of valid archives: opening and reading every node never goes out of bounds
// (run under the address sanitizer to see it).
TEST_F(ArchiveTest, RandomMutationsAreHandled)
{
    const std::vector<TestNode> nodes = {{"level0", PatternBytes(5000, 5)}, {"dir/b", "bee"}, {"c", PatternBytes(900, 9)}};
    const std::string seeds[] = {BuildArchiveOfType(nodes, kCompressionLz4, 2048), BuildArchiveOfType(nodes, kCompressionLzma, 2048, 2),
                                 BuildArchiveOfType(nodes, kCompressionLz4, 2048, 1)};
    // A fixed seed makes each run repeat the same 1500 inputs, so a failing round can be
    // reproduced.
    std::mt19937 rng(1234);
    LogCapture capture;
    for (int round = 0; round < 1500; ++round)
    {
        std::string bytes = seeds[round % 3];
        // Between one and four bytes are overwritten, and about one input in eight is also cut to
        // a shorter length.
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < flips; ++i)
            bytes[rng() % bytes.size()] = static_cast<char>(rng());
        if (rng() % 8 == 0)
            bytes.resize(rng() % bytes.size());
        ArchiveStorageReader reader;
        if (InitializeFromMemory(reader, bytes) != kArchiveParseDone)
            continue;
        for (const ArchiveNode& node : reader.GetNodes())
        {
            // A mutated node may claim an enormous size, so the buffer is capped at 100000 bytes.
            // The result of the read does not matter, just that the count stays within the buffer.
            std::string out(static_cast<size_t>(node.size < 100000 ? node.size : 100000), 0);
            uint64_t count = 0;
            reader.Read(node.offset, out.size(), out.data(), &count);
            EXPECT_LE(count, out.size());
        }
        reader.ReleaseFile();
    }
}

TEST_F(ArchiveTest, WriterNodeRulesAndMessages)
{
    const std::string path = Path("rules.vexra");
    ArchiveStorageWriter writer;
    LogCapture capture;
    ASSERT_TRUE(writer.Open(CS(path), 0));
    // Adding data and ending a block both need an open block. Each call fails with the same
    // message, hence the count of 2.
    EXPECT_FALSE(writer.AddData("x", 1));
    EXPECT_FALSE(writer.EndBlock(true));
    const std::string expected = "BeginBlock must be called before adding any data to the archive '" + path + "'!";
    EXPECT_EQ(capture.CountOf(expected), 2u);

    // Nodes, unlike data, can be added without an open block. This one covers the range from 0 up
    // to but not including 10, so the next may start at 10.
    EXPECT_TRUE(writer.AddNode(CS("a"), 0, 0, 10));
    EXPECT_TRUE(writer.AddNode(CS("b"), 0, 10, 5));        // touching end to start
    // Offset 50 is free, so this node is refused for its name alone.
    EXPECT_FALSE(writer.AddNode(CS("a"), 0, 50, 1));
    EXPECT_TRUE(capture.Contains("Node 'a' already exists in the archive"));
    EXPECT_FALSE(writer.AddNode(CS("inside"), 0, 3, 0));   // size 0 strictly inside another
    EXPECT_TRUE(capture.Contains("Node 'inside' overlaps with existing node 'a' in the archive"));
    // Empty nodes conflict with a node around them but not with each other at the same offset.
    EXPECT_TRUE(writer.AddNode(CS("z1"), 0, 100, 0));
    EXPECT_TRUE(writer.AddNode(CS("z2"), 0, 100, 0));      // two empty nodes at one offset
}

TEST_F(ArchiveTest, StreamedStoredBlockAndFinishedSize)
{
    const std::string path = Path("stream.vexra");
    const std::string bytes(100, 'q');
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Open(CS(path), 0));
    ASSERT_TRUE(writer.BeginBlock(true, kCompressionNone, 5, 0));
    ASSERT_TRUE(writer.AddData(bytes.data(), bytes.size()));
    ASSERT_TRUE(writer.AddNode(CS("q"), 0, 0, 100));
    // Starts at 1 so that the expected 0 proves Finish wrote it: in mode 0 no checksum of the data
    // is reported.
    uint32_t crc = 1;
    ASSERT_TRUE(writer.Finish(&crc));
    EXPECT_EQ(crc, 0u);
    ASSERT_EQ(writer.GetBlocks().size(), 1u);
    EXPECT_EQ(writer.GetBlocks()[0].uncompressedSize, 100u);
    EXPECT_EQ(writer.GetBlocks()[0].compressedSize, 100u);
    // The compression type is 0, so what remains in the flags is the 0x40 of a streamed block.
    EXPECT_EQ(writer.GetBlocks()[0].flags, 0x40);
    EXPECT_EQ(writer.GetHeader().flags, 0xC0u);
    const uint64_t size = std::filesystem::file_size(path);
    // Header, block info and data add up exactly to the file size, so there is no padding between
    // them.
    EXPECT_EQ(size, writer.GetHeader().GetHeaderSize() + writer.GetHeader().compressedBlockInfoSize + writer.GetDataBytesWritten());
    EXPECT_EQ(writer.GetHeader().totalSize, size);

    ArchiveStorageReader* reader = OpenReader(path);
    ASSERT_NE(reader, nullptr);
    // A streamed block counts here only when it is compressed; this one is stored.
    EXPECT_FALSE(reader->HasStreamedCompressedBlocks());
    EXPECT_EQ(ReadAll(*reader, 0, 100), bytes);
    Close(reader);
}

TEST_F(ArchiveTest, TemporaryFileModePutsTheBlockInfoFirst)
{
    const std::vector<TestNode> nodes = {{"a", PatternBytes(70000, 3)}, {"b", "bee"}};
    uint32_t crc = 0;
    const std::string path = Path("front.vexra");
    ASSERT_TRUE(WriteArchive(path, nodes, kCompressionLz4, 32768, false, 1, &crc));
    // Mode 1 goes through a temporary file, since the block info must come before data whose
    // compressed size is not known at first. Finish has to remove that file.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    // In this mode the checksum is real and covers the uncompressed bytes of both nodes in order,
    // 70000 + 3 in total.
    EXPECT_EQ(crc, CRC32::Compute((nodes[0].bytes + nodes[1].bytes).data(), nodes[0].bytes.size() + 3));
    ArchiveStorageReader* reader = OpenReader(path);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetHeader().flags & kArchiveBlockInfoAtEnd, 0u);
    EXPECT_EQ(ReadAll(*reader, reader->GetNodes()[0].offset, reader->GetNodes()[0].size), nodes[0].bytes);
    Close(reader);
}

TEST_F(ArchiveTest, DecompressorFactoryAndLzmaEdges)
{
    LogCapture capture;
    // Type 0 needs no decompressor and gives null silently. The unsupported types below also give
    // null but log a message, which is why the capture ends with two entries.
    EXPECT_EQ(CreateDecompressor(0, MemLabel::File), nullptr);
    EXPECT_EQ(CreateDecompressor(7, MemLabel::File), nullptr);
    EXPECT_TRUE(capture.Contains("Decompressing this format (7) is not supported on this platform."));
    // LZMA can be decompressed but not compressed here, so the two factories do not accept the
    // same types.
    EXPECT_EQ(CreateCompressor(1, MemLabel::File), nullptr);
    EXPECT_TRUE(capture.Contains("Compressing this format (1) is not supported on this platform."));
    EXPECT_EQ(capture.Count(), 2u);

    IDecompressor* lzma = CreateDecompressor(kCompressionLzma, MemLabel::File);
    ASSERT_NE(lzma, nullptr);
    const std::string payload = PatternBytes(200000, 8);
    const std::string coded = LzmaEncode(payload);
    char target[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Four input bytes are fewer than the five LZMA property bytes, so the call must fail before
    // it writes to the target.
    size_t sourceLength = 4, targetLength = sizeof(target);
    EXPECT_FALSE(lzma->Decompress(coded.data(), &sourceLength, target, &targetLength));
    EXPECT_EQ(target[0], 1);

    // Fill a small target before the input ends: consumption stops short, the next call goes on.
    DecompressionStream stream;
    ASSERT_TRUE(lzma->BeginStreaming(stream));
    std::string out;
    size_t at = 0;
    std::string window(4096, 0);
    bool finished = false;
    while (out.size() < payload.size())
    {
        // Both lengths work in two directions: they go in as the bytes available and the room
        // left, and come back as the bytes consumed and produced.
        sourceLength = coded.size() - at;
        targetLength = window.size();
        ASSERT_TRUE(lzma->DecompressStreaming(stream, coded.data() + at, &sourceLength, window.data(), &targetLength, &finished));
        // The first call fills the 4096-byte window long before the 200000 bytes are decoded, so
        // it cannot have used up the input.
        if (out.empty())
        {
            EXPECT_LT(sourceLength, coded.size());
        }
        // A call without any progress would repeat forever, so the loop ends and the comparison
        // below reports the missing output.
        if (sourceLength == 0 && targetLength == 0)
            break;
        at += sourceLength;
        out.append(window.data(), targetLength);
    }
    EXPECT_TRUE(out == payload);
    // A new stream starts over from the property bytes.
    ASSERT_TRUE(lzma->BeginStreaming(stream));
    // The lengths still hold the results of the last call and must be set again before the stream
    // is fed from its first byte.
    sourceLength = coded.size();
    targetLength = window.size();
    ASSERT_TRUE(lzma->DecompressStreaming(stream, coded.data(), &sourceLength, window.data(), &targetLength, &finished));
    EXPECT_EQ(std::string(window.data(), 100), payload.substr(0, 100));
    // The stream is ended while the decompressor that set it up still exists.
    lzma->EndStreaming(stream);
    VEXRA_DELETE(lzma, MemLabel::File);
}
}  // namespace
