// The archive converter: archives arriving as pieces of a stream, parsed as soon as their header
// and block info are in, and copied or rewritten into a file, on the feeding thread or on a
// conversion thread of their own.
#include "Runtime/Files/Tests/FilesTestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/Archive/ArchiveStorageConverter.h"
#include "Runtime/Files/Tests/ArchiveTestSupport.h"

namespace
{
std::vector<TestNode> BundleNodes()
{
    return {{"CAB-convert", WordBytes(210000, 3), 4}, {"CAB-convert.resource", WordBytes(70000, 4), 0}};
}

struct ConverterListener final : IArchiveStorageConverterListener
{
    std::string output;
    int compression = kCompressionLz4;
    uint32_t chunk = 131072;
    bool acceptHeader = true;
    bool acceptDirectory = true;
    std::atomic<int> headerCalls{0};
    std::atomic<int> directoryCalls{0};

    bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        ++headerCalls;
        return acceptHeader && converter.OpenOutput(CS(output), compression, chunk);
    }
    bool OnDirectoryRead(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        ++directoryCalls;
        return acceptDirectory && converter.GetNodes() != nullptr;
    }
};

// What feeding a stream in pieces gave.
struct FeedLog
{
    std::vector<int> results;      // one per piece
    size_t fedAtHeader = SIZE_MAX; // bytes fed when the header had been read (not threaded)
    bool finished = false;
    uint32_t crc = 0xFFFFFFFFu;
};

// With waitForHeader (threaded), feeding pauses once that many bytes are in until the thread has
// read the header and bounded the input, as it would on a download slower than the conversion.
FeedLog FeedAndFinish(ArchiveStorageConverter& converter, const ConverterListener& listener, const std::string& bytes,
                      size_t piece, size_t stopAt = SIZE_MAX, size_t waitForHeader = SIZE_MAX)
{
    FeedLog log;
    const size_t end = std::min(bytes.size(), stopAt);
    for (size_t at = 0; at < end; at += piece)
    {
        const size_t length = std::min(piece, end - at);
        const int result = converter.Feed(bytes.data() + at, length);
        log.results.push_back(result);
        if (log.fedAtHeader == SIZE_MAX && listener.headerCalls.load() > 0)
            log.fedAtHeader = at + length;
        if (result < 0)
            break;
        if (at < waitForHeader && at + length >= waitForHeader)
            for (int i = 0; i < 5000 && listener.headerCalls.load() == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    log.finished = converter.Finish(&log.crc);
    return log;
}

// The bytes a parse needs before the reader can be made (the converter waits for them).
uint64_t HeaderAndBlockInfoSize(const std::string& bytes)
{
    FileEntryData entry = CreateMemoryFileEntry(MemLabel::File, FileOpenMode::Read, const_cast<char*>(bytes.data()), bytes.size(), false);
    FileAccessor file;
    ArchiveStorageHeader header;
    if (!file.Open(entry, FileOpenMode::Read))
        return 0;
    const int result = ArchiveStorageReader::ParseHeader(file, bytes.size(), header);
    file.Close();
    return result == 0 ? header.GetHeaderAndBlockInfoSize() : 0;
}

class ArchiveConverterTest : public FilesTest
{
protected:
    // The engine's writer: LZ4 chunks, the block info at the end (header flags 0xC0).
    std::string WriterArchive(const std::vector<TestNode>& nodes)
    {
        ArchiveStorageWriter writer;
        EXPECT_TRUE(writer.Open(CS(Path("source.vexra")), 0));
        EXPECT_TRUE(writer.BeginBlock(false, kCompressionLz4, 5, 65536));
        uint64_t offset = 0;
        for (const TestNode& node : nodes)
            writer.AddData(node.bytes.data(), node.bytes.size());
        for (const TestNode& node : nodes)
        {
            writer.AddNode(CS(node.path), node.flags, offset, node.bytes.size());
            offset += node.bytes.size();
        }
        uint32_t crc = 0;
        EXPECT_TRUE(writer.Finish(&crc));
        return ReadDiskFile(Path("source.vexra"));
    }

    // The output read back: every node's bytes as the source had them, and its block layout.
    void ExpectConverted(const std::vector<TestNode>& nodes, int target, uint32_t chunk, const char* name)
    {
        ArchiveStorageReader* reader = VEXRA_NEW(ArchiveStorageReader, MemLabel::File)(MemLabel::File);
        ASSERT_EQ(reader->Initialize(FileEntryData(CS(Path("out.vexra"))), 0), 0) << name;
        ASSERT_TRUE(reader->IsDirectoryKnown()) << name;
        EXPECT_EQ(reader->GetHeader().flags & 0xC0u, 0xC0u) << name;   // block info at the end, with the nodes
        const dynamic_array<ArchiveBlock>& blocks = reader->GetBlocks();
        if (target == kCompressionNone)
        {
            ASSERT_EQ(blocks.size(), 1u) << name;
            EXPECT_TRUE(blocks[0].IsStreamed()) << name;
            EXPECT_EQ(blocks[0].CompressionType(), kCompressionNone) << name;
        }
        else
        {
            for (size_t i = 0; i < blocks.size(); ++i)
            {
                EXPECT_FALSE(blocks[i].IsStreamed()) << name;
                if (i + 1 < blocks.size())
                {
                    EXPECT_EQ(blocks[i].uncompressedSize, chunk) << name;
                }
            }
        }
        ASSERT_EQ(reader->GetNodes().size(), nodes.size()) << name;
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            const ArchiveNode& node = reader->GetNodes()[i];
            EXPECT_EQ(S(node.path), nodes[i].path) << name;
            EXPECT_EQ(node.flags & 4u, nodes[i].flags & 4u) << name;
            EXPECT_TRUE(ReadAll(*reader, node.offset, node.size) == nodes[i].bytes) << name << " node " << i;
        }
        reader->ReleaseFile();
        reader->Release();
    }
};

// The edge cases of the conversion, each fed in the same pieces to a converter on the feeding
// thread and to a threaded one.
TEST_F(ArchiveConverterTest, CopiesOrRewritesAsTheBytesArrive)
{
    const std::vector<TestNode> nodes = BundleNodes();
    const std::string infoFirst = BuildArchiveOfType(nodes, kCompressionLz4, 65536);
    const std::string infoAtEnd = WriterArchive(nodes);
    const std::string web = BuildWebArchive(nodes);
    ASSERT_GT(infoFirst.size(), 65536u);
    ASSERT_NE(HeaderAndBlockInfoSize(infoFirst), 0u);

    enum Expect
    {
        kCopied,
        kRewritten,
        kFeedFails,
        kFinishFails
    };
    const struct
    {
        const char* name;
        const std::string* source;
        int target;
        size_t piece;
        size_t stopAt;
        bool acceptHeader;
        bool acceptDirectory;
        Expect expect;
    } cases[] = {
        {"5-byte pieces, LZ4 chunks, block info first: copied", &infoFirst, kCompressionLz4, 5, SIZE_MAX, true, true, kCopied},
        {"block info at the end: parsed only at the end, copied", &infoAtEnd, kCompressionLz4, 4096, SIZE_MAX, true, true, kCopied},
        {"LZ4 chunks to one stored stream", &infoFirst, kCompressionNone, 16384, SIZE_MAX, true, true, kRewritten},
        {"an LZMA stream to LZ4 chunks", &web, kCompressionLz4, 16384, SIZE_MAX, true, true, kRewritten},
        {"an LZMA stream in 5-byte pieces", &web, kCompressionLz4, 5, SIZE_MAX, true, true, kRewritten},
        {"Finish before the last bytes", &infoFirst, kCompressionLz4, 16384, 70000, true, true, kFinishFails},
        {"Finish of a stream cut inside its LZMA data", &web, kCompressionLz4, 16384, 40000, true, true, kFinishFails},
        {"the listener refuses the header", &infoFirst, kCompressionLz4, 16384, SIZE_MAX, false, true, kFeedFails},
        {"the listener refuses the directory", &web, kCompressionLz4, 16384, SIZE_MAX, true, false, kFeedFails},
    };
    for (const bool threaded : {false, true})
    {
        for (const auto& c : cases)
        {
            const std::string name = std::string(c.name) + (threaded ? " (threaded)" : "");
            std::filesystem::remove(Path("out.vexra"));
            ConverterListener listener;
            listener.output = Path("out.vexra");
            listener.compression = c.target;
            listener.acceptHeader = c.acceptHeader;
            listener.acceptDirectory = c.acceptDirectory;
            LogCapture capture;
            ArchiveStorageConverter converter(&listener, threaded);
            const FeedLog log = FeedAndFinish(converter, listener, *c.source, c.piece, c.stopAt);
            EXPECT_EQ(log.crc, 0u) << name;   // neither form computes one
            if (c.expect == kFinishFails || c.expect == kFeedFails)
            {
                EXPECT_FALSE(log.finished) << name;
                EXPECT_LE(listener.headerCalls.load(), 1) << name;
                if (c.expect == kFeedFails && !threaded)
                {
                    EXPECT_EQ(log.results.back(), -1) << name;
                }
                // Refused: every later feed is too.
                EXPECT_EQ(converter.Feed("x", 1), -1) << name;
                continue;
            }
            ASSERT_TRUE(log.finished) << name << ": " << (capture.Count() != 0 ? capture.Messages()[0].message : std::string());
            EXPECT_EQ(listener.headerCalls.load(), 1) << name;
            EXPECT_EQ(listener.directoryCalls.load(), 1) << name;
            EXPECT_EQ(converter.HasRewriter(), c.expect == kRewritten) << name;
            EXPECT_FLOAT_EQ(converter.GetProgress(), 1.0f) << name;
            if (!threaded)
            {
                // Until the header and block info are complete every piece answers 1.
                const uint64_t needed = HeaderAndBlockInfoSize(*c.source);
                ASSERT_NE(needed, 0u) << name;
                const size_t before = log.fedAtHeader == SIZE_MAX ? log.results.size() : log.fedAtHeader / c.piece;
                for (size_t i = 0; i + 1 < before && i < log.results.size(); ++i)
                    ASSERT_EQ(log.results[i], 1) << name << " piece " << i;
                if (log.fedAtHeader != SIZE_MAX)
                {
                    EXPECT_GE(log.fedAtHeader, needed) << name;
                }
                if (c.source == &infoAtEnd)
                {
                    EXPECT_EQ(log.fedAtHeader, SIZE_MAX) << name;   // all of it was needed
                }
                else
                {
                    EXPECT_LT(log.fedAtHeader, c.source->size()) << name;   // well before the end
                }
            }
            if (c.expect == kCopied)
            {
                EXPECT_TRUE(ReadDiskFile(Path("out.vexra")) == *c.source) << name;   // byte for byte
            }
            else
            {
                ExpectConverted(nodes, c.target, listener.chunk, name.c_str());
            }
        }
    }
}

TEST_F(ArchiveConverterTest, QueriesFollowTheHeader)
{
    const std::vector<TestNode> nodes = BundleNodes();
    const std::string web = BuildWebArchive(nodes);
    ConverterListener listener;
    listener.output = Path("out.vexra");
    ArchiveStorageConverter converter(&listener, false);
    EXPECT_EQ(converter.GetArchiveSize(), 0u);
    EXPECT_EQ(converter.GetExpectedOutputSize(), 0u);
    EXPECT_EQ(converter.GetNodes(), nullptr);
    EXPECT_EQ(converter.GetProgress(), 0.0f);
    ASSERT_EQ(converter.Feed(web.data(), web.size()), 1);   // parsed, the last partial block not yet visible
    EXPECT_EQ(converter.GetArchiveSize(), web.size());       // the stream's header says how long it is
    const uint64_t payload = LegacyPayload(nodes).size();
    // The data, the header, and room for a block info of every block (10 bytes each) and node.
    EXPECT_GE(converter.GetExpectedOutputSize(), payload + 4 + 20 + 10);
    ASSERT_NE(converter.GetNodes(), nullptr);                 // the stream's first bytes hold its directory
    EXPECT_EQ(converter.GetNodes()->size(), nodes.size());
    EXPECT_GT(converter.GetProgress(), 0.0f);
    EXPECT_LT(converter.GetProgress(), 1.0f);
    uint32_t crc = 1;
    EXPECT_TRUE(converter.Finish(&crc));
    EXPECT_EQ(crc, 0u);
    EXPECT_FALSE(converter.Finish(&crc));   // once
}

// Bytes that are no archive this converter takes fail as soon as their header can be read.
TEST_F(ArchiveConverterTest, StreamsThatAreNoArchiveFailAtOnce)
{
    std::string garbage(70000, 0);
    std::mt19937 rng(5);
    for (char& c : garbage)
        c = static_cast<char>(rng());
    std::string legacy = std::string("VexraArchive", 12) + '\0' + garbage;
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"random bytes", garbage},
        {"\"VexraFS\" and garbage", std::string("VexraFS", 8) + garbage},
        {"the older block layout", legacy},
        {"a block info larger than any", [] {
             std::string header;
             PutString(header, "VexraFS");
             PutU32(header, 6);
             PutString(header, "5.x.x");
             PutString(header, "t");
             PutU64(header, 0);
             PutU32(header, 100);
             PutU32(header, 0x7FFFFFFF);
             PutU32(header, 0x40);
             return header + std::string(70000, 'x');
         }()},
    };
    for (const auto& c : cases)
    {
        ConverterListener listener;
        listener.output = Path("out.vexra");
        LogCapture capture;
        ArchiveStorageConverter converter(&listener, false);
        EXPECT_EQ(converter.Feed(c.bytes.data(), c.bytes.size()), -1) << c.name;   // the first visible block decides
        EXPECT_EQ(listener.headerCalls.load(), 0) << c.name;
        EXPECT_GE(capture.Count(), 1u) << c.name;
        uint32_t crc = 0;
        EXPECT_FALSE(converter.Finish(&crc)) << c.name;
    }
}

// Threaded, with the input bounded to the storage's four blocks (a text stream, whose 64 KiB
// windows each need one read of input, in chunks of 16 KiB), and with the bound the converter
// computes (a stream that is partly incompressible): the feeder waits only while the input is
// full and the thread only while data is missing, and the result is the whole archive. (The tsan
// preset runs it under the thread sanitizer.)
TEST_F(ArchiveConverterTest, AThreadedRewriteThroughABoundedInput)
{
    std::string random(300000, 0);
    std::mt19937 rng(9);
    for (char& c : random)
        c = static_cast<char>(rng());
    for (const uint32_t blocks : {4u, 0u})
    {
        std::vector<TestNode> nodes = {{"CAB-threaded", WordBytes(1200000, 5), 4}};
        if (blocks == 0)
            nodes.push_back({"CAB-threaded.resS", random, 0});
        const std::string web = BuildWebArchive(nodes);
        ConverterListener listener;
        listener.output = Path("out.vexra");
        listener.chunk = blocks != 0 ? 16384 : 131072;   // one chunk's input fits four blocks
        ArchiveStorageConverter converter(&listener, true);
        converter.SetMaxInputBlocks(blocks);
        const FeedLog log = FeedAndFinish(converter, listener, web, 16384, SIZE_MAX, 65536);
        ASSERT_TRUE(log.finished) << blocks;
        for (int result : log.results)
        {
            EXPECT_EQ(result, 0) << blocks;
        }
        EXPECT_EQ(listener.headerCalls.load(), 1);
        EXPECT_EQ(listener.directoryCalls.load(), 1);
        ExpectConverted(nodes, kCompressionLz4, listener.chunk, blocks != 0 ? "four blocks" : "the computed bound");
    }
}

// The bound of a threaded rewrite's input: twice the larger of three block estimates and a chunk,
// in 32768-byte blocks, plus two. In 32 bits three or two times a large estimate wrapped to a
// handful of blocks, fewer than one block of the archive needs, and the feeder waited forever.
TEST_F(ArchiveConverterTest, TheInputBoundIsComputedIn64Bits)
{
    const struct
    {
        uint32_t estimate;
        uint32_t chunk;
        uint32_t blocks;
    } cases[] = {
        {65536, 131072, 14},            // 3 x 65536 = 196608 bytes, twice, in blocks, plus two
        {0, 131072, 10},                // the chunk alone
        {0x2AAAAAABu, 131072, 131074},  // twice 3x wraps past 2^32 (32 bits: 2 blocks)
        {0x55555556u, 131072, 262146},  // 3x wraps past 2^32 (32 bits: 10 blocks)
        {UINT32_MAX, 131072, 786433},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArchiveStorageConverter::GetMaxInputBlocks(c.estimate, c.chunk), c.blocks) << c.estimate;

    // An archive whose estimate wraps so: a stored chunk of 256 KB (read whole, from 9 input blocks
    // at once) and an LZMA chunk of zeros that compresses 2731 to 1. With the bound in 32 bits the
    // input stayed at four blocks and this conversion never ended.
    const uint32_t stored = 262144;
    const uint32_t coded = 160;
    uint32_t zeros = 0;
    for (uint32_t u = 2700 * coded; u < 2760 * coded && zeros == 0; ++u)
    {
        const float ratio = static_cast<float>(coded) / static_cast<float>(u);
        const uint32_t estimate = static_cast<uint32_t>(double(stored) / ratio);
        const uint32_t wide = 3u * estimate > 131072u ? 3u * estimate : 131072u;
        if ((2u * wide) / 32768u + 2u < 9u)
            zeros = u;
    }
    ASSERT_NE(zeros, 0u);
    std::string lzma = LzmaEncode(std::string(zeros, '\0'));
    ASSERT_LE(lzma.size(), coded);
    lzma.resize(coded, '\0');
    const std::string text = WordBytes(stored, 8);
    const std::string archive =
        BuildBlockArchive(BlockInfoBytes({{stored, stored, 0}, {zeros, coded, kCompressionLzma}}, {{0, stored + uint64_t(zeros), 4, "CAB-wide"}}),
                          text + lzma);
    ArchiveStorageReader probe;
    ASSERT_EQ(InitializeFromMemory(probe, archive), 0);
    EXPECT_GT(probe.GetMaxBlockEstimate(), 0x2AAAAAAAu);
    probe.ReleaseFile();

    ConverterListener listener;
    listener.output = Path("out.vexra");
    ArchiveStorageConverter converter(&listener, true);
    const FeedLog log = FeedAndFinish(converter, listener, archive, 16384, SIZE_MAX, 65536);
    ASSERT_TRUE(log.finished);
    ExpectConverted({{"CAB-wide", text + std::string(zeros, '\0'), 4}}, kCompressionLz4, listener.chunk, "wide estimate");
}
}  // namespace
