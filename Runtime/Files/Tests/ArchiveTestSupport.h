/*
 * Makes archive images as strings and reads them back through a reader. Node bytes are joined, cut
 * into blocks and coded, then described by a block info table, and a header states the sizes of
 * both. The legacy form instead puts a directory before the joined bytes and codes the whole as
 * one stream behind its own header. Multi-byte fields are big-endian throughout. The functions
 * share no state and return new strings, so a test can swap or damage one piece before handing it
 * to the next builder.
 */
#pragma once
// Archive fixtures made in the tests: with the engine's writer, or byte by byte for layouts the
// writer does not produce (LZMA blocks, compressed block infos, hostile headers).
#include <cstdint>
#include <string>
#include <vector>
#include <lz4.h>
#include <lzma.h>

#include "Runtime/Core/Utilities/Compression.h"
#include "Runtime/Files/Archive/ArchiveStorageHeader.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/MemoryFile.h"

// A file to pack. The block layout stores all three fields; the legacy directory has no place for
// flags and drops them.
struct TestNode
{
    std::string path;
    std::string bytes;
    uint32_t flags = 4;
};

// High byte first: 0x1234 is appended as 0x12, 0x34. The cast to char keeps only the low eight
// bits, so no mask is needed.
inline void PutU16(std::string& out, uint16_t v)
{
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}
inline void PutU32(std::string& out, uint32_t v)
{
    // The counter has to be signed, because an unsigned one would never fail the i >= 0 test.
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}
inline void PutU64(std::string& out, uint64_t v)
{
    for (int i = 7; i >= 0; --i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}
inline void PutString(std::string& out, const std::string& s)
{
    // The zero byte is the only end mark, so a string with a zero inside reads back cut short.
    out += s;
    out.push_back(0);
}

// 5 property bytes and the raw LZMA1 coded data.
inline std::string LzmaEncode(const std::string& data)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    // The filter array carries no length: liblzma reads entries up to LZMA_VLI_UNKNOWN. It also
    // keeps only a pointer to options, which must stay alive while the encoder is set up.
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    uint8_t properties[5];
    // The raw encoder writes no header, so the properties a decoder needs are encoded separately
    // and put in front.
    lzma_properties_encode(&filters[0], properties);
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
        return std::string();
    std::string out(reinterpret_cast<char*>(properties), 5);
    // All output must fit in one pass, and incompressible input grows slightly. 1000 bytes of
    // input get a buffer of 5596.
    std::string buffer(data.size() + data.size() / 2 + 4096, 0);
    stream.next_in = reinterpret_cast<const uint8_t*>(data.data());
    stream.avail_in = data.size();
    stream.next_out = reinterpret_cast<uint8_t*>(buffer.data());
    stream.avail_out = buffer.size();
    // The condition does the work. LZMA_OK means there is more to do; the end of the stream or an
    // error leaves the loop.
    while (lzma_code(&stream, LZMA_FINISH) == LZMA_OK)
    {
    }
    out.append(buffer.data(), stream.total_out);
    lzma_end(&stream);
    return out;
}

inline std::string Lz4Encode(const std::string& data)
{
    // compressBound gives the worst-case size, so the compressor cannot run out of room. The
    // result is a bare LZ4 block that does not record its decoded size; the archive tables have to
    // carry that.
    std::string out(static_cast<size_t>(LZ4_compressBound(static_cast<int>(data.size()))), 0);
    const int n = LZ4_compress_default(data.data(), out.data(), static_cast<int>(data.size()), static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

inline std::string Encode(int type, const std::string& data)
{
    // A type other than these two returns the data unchanged, which is how stored blocks and plain
    // block infos are made.
    return type == kCompressionLzma ? LzmaEncode(data) : type == kCompressionLz4 ? Lz4Encode(data) : data;
}

// One row of the block table. The sizes are written as given and not compared with the data, so a
// test can make them disagree.
struct RawBlock
{
    uint32_t uncompressed;
    uint32_t compressed;
    uint16_t flags;
};
struct RawNode
{
    // Counted in the decoded bytes of all blocks joined together, not from the start of the
    // archive.
    uint64_t offset;
    uint64_t size;
    uint32_t flags;
    std::string path;
    // When false, the path's closing zero is left out and the path runs into whatever follows it.
    bool terminated = true;
};

inline std::string BlockInfoBytes(const std::vector<RawBlock>& blocks, const std::vector<RawNode>& nodes, bool withNodes = true)
{
    // The table starts with 16 zero bytes. One block and one node named "a" then give 16 + 4 + 10
    // + 4 + 20 + 2 = 56 bytes.
    std::string info(16, 0);
    PutU32(info, static_cast<uint32_t>(blocks.size()));
    for (const RawBlock& b : blocks)
    {
        PutU32(info, b.uncompressed);
        PutU32(info, b.compressed);
        PutU16(info, b.flags);
    }
    // Without nodes the node count is left out too, so the info ends right after the last block
    // row.
    if (withNodes)
    {
        PutU32(info, static_cast<uint32_t>(nodes.size()));
        for (const RawNode& n : nodes)
        {
            PutU64(info, n.offset);
            PutU64(info, n.size);
            PutU32(info, n.flags);
            info += n.path;
            if (n.terminated)
                info.push_back(0);
        }
    }
    return info;
}

// A "VexraFS" archive with its block info after the header: header flags 0x40 | infoType.
inline std::string BuildBlockArchive(const std::string& info, const std::string& data, int infoType = 0,
                                     const char* signature = "VexraFS", uint32_t flags = 0x40)
{
    // Only the info is coded here. The data goes in as it is, so its blocks must already be coded
    // to match the table.
    const std::string stored = Encode(infoType, info);
    std::string header;
    PutString(header, signature);
    PutU32(header, 6);
    PutString(header, "5.x.x");
    PutString(header, "test");
    // The total includes its own 8 bytes and the three 32-bit fields after it. With the default
    // signature the strings and version take 23 bytes, so the header is 43; a 56-byte info and 100
    // bytes of data make 199.
    const uint64_t total = header.size() + 8 + 12 + stored.size() + data.size();
    PutU64(header, total);
    PutU32(header, static_cast<uint32_t>(stored.size()));
    PutU32(header, static_cast<uint32_t>(info.size()));
    PutU32(header, flags | static_cast<uint32_t>(infoType));
    return header + stored + data;
}

// Blocks of the given type, split at chunk bytes, over the concatenated nodes.
inline std::string BuildArchiveOfType(const std::vector<TestNode>& nodes, int type, size_t chunk, int infoType = 0)
{
    std::string payload;
    std::vector<RawNode> raw;
    for (const TestNode& node : nodes)
    {
        // The offset is the payload size before this node is appended, so the push must come
        // first. Nodes of 5 and 3 bytes get offsets 0 and 5.
        raw.push_back(RawNode{payload.size(), node.bytes.size(), node.flags, node.path});
        payload += node.bytes;
    }
    std::vector<RawBlock> blocks;
    std::string data;
    // chunk must not be zero, or the loop never advances. Cuts ignore node borders: 25 bytes at
    // chunk 10 give blocks of 10, 10 and 5, and a node may span several. An empty payload gives no
    // blocks.
    for (size_t at = 0; at < payload.size(); at += chunk)
    {
        const std::string piece = payload.substr(at, chunk);
        std::string coded = Encode(type, piece);
        uint16_t flags = static_cast<uint16_t>(type);
        // A piece that coding does not shrink is stored as it is with flags 0. This is decided per
        // block, so one archive can mix coded and stored blocks.
        if (coded.size() >= piece.size())
        {
            coded = piece;
            flags = 0;
        }
        blocks.push_back(RawBlock{static_cast<uint32_t>(piece.size()), static_cast<uint32_t>(coded.size()), flags});
        data += coded;
    }
    return BuildBlockArchive(BlockInfoBytes(blocks, raw), data, infoType);
}

// A reader over bytes held in memory (the caller keeps them alive); the file stays acquired.
inline int InitializeFromMemory(ArchiveStorageReader& reader, const std::string& bytes)
{
    FileEntryData entry = CreateMemoryFileEntry(MemLabel::File, FileOpenMode::Read, const_cast<char*>(bytes.data()), bytes.size(), false);
    return reader.Initialize(entry, 0);
}

inline std::string ReadAll(ArchiveStorageReader& reader, uint64_t offset, uint64_t size)
{
    std::string out(size, 0);
    uint64_t count = 0;
    // An empty range succeeds without calling the reader at all.
    if (size == 0)
        return out;
    // The marker text keeps a failed read apart from an empty one when a test compares strings.
    if (!reader.Read(offset, size, out.data(), &count))
        return "<read failed>";
    // A short read shows up as a shorter string.
    out.resize(count);
    return out;
}

// The legacy stream header of "VexraWeb" and "VexraRaw" before a stream of streamSize bytes
// that decodes to payloadSize bytes.
inline std::string LegacyStreamHeader(const char* signature, uint32_t streamSize, uint32_t payloadSize)
{
    std::string header;
    PutString(header, signature);
    PutU32(header, 3);
    PutString(header, "5.x.x");
    PutString(header, "test");
    PutU32(header, 0);
    // The size is not known until the last field is written, so its position is kept. For
    // "VexraWeb" it is 28, and the finished header is 56 bytes.
    const size_t headerSizeAt = header.size();
    PutU32(header, 0);   // header size, patched below
    PutU32(header, 1);
    PutU32(header, 1);
    PutU32(header, streamSize);
    PutU32(header, payloadSize);
    PutU32(header, 0);   // complete size, patched below
    PutU32(header, 0);
    const uint32_t size = static_cast<uint32_t>(header.size());
    for (int i = 0; i < 4; ++i)
        header[headerSizeAt + i] = static_cast<char>(size >> (24 - 8 * i));
    const uint32_t complete = size + streamSize;
    // The complete size is the second-to-last field, hence 8 bytes before the end; a field added
    // after it would shift this. A 56-byte header and a 100-byte stream give 156.
    for (int i = 0; i < 4; ++i)
        header[header.size() - 8 + i] = static_cast<char>(complete >> (24 - 8 * i));
    return header;
}

// The legacy directory followed by the nodes' bytes.
inline std::string LegacyPayload(const std::vector<TestNode>& nodes)
{
    // Offsets count from the start of the payload, so the directory's length must be known before
    // its first row. Nodes "a" (3 bytes) and "bc" (5 bytes) need 4 + 10 + 11 = 25, giving offsets
    // 25 and 28.
    size_t directorySize = 4;
    for (const TestNode& node : nodes)
        directorySize += node.path.size() + 1 + 8;
    std::string payload;
    PutU32(payload, static_cast<uint32_t>(nodes.size()));
    size_t offset = directorySize;
    for (const TestNode& node : nodes)
    {
        PutString(payload, node.path);
        PutU32(payload, static_cast<uint32_t>(offset));
        PutU32(payload, static_cast<uint32_t>(node.bytes.size()));
        offset += node.bytes.size();
    }
    // Must follow the directory's order, since the offsets were summed in it.
    for (const TestNode& node : nodes)
        payload += node.bytes;
    return payload;
}

// The .lzma ("alone") form xz writes with --format=lzma: 5 property bytes, the 8-byte size, the
// coded data. "VexraWeb" streams carry it.
inline std::string LzmaAloneEncode(const std::string& data, uint32_t preset = 6)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, preset);
    lzma_stream stream = LZMA_STREAM_INIT;
    // Unlike the raw encoder, this one writes the properties and size field itself, so nothing is
    // put in front.
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK)
        return std::string();
    std::string out(data.size() + data.size() / 2 + 4096, 0);
    stream.next_in = reinterpret_cast<const uint8_t*>(data.data());
    stream.avail_in = data.size();
    stream.next_out = reinterpret_cast<uint8_t*>(out.data());
    stream.avail_out = out.size();
    while (lzma_code(&stream, LZMA_FINISH) == LZMA_OK)
    {
    }
    out.resize(stream.total_out);
    lzma_end(&stream);
    return out;
}

// A "VexraWeb" archive of the nodes: the legacy header, then one LZMA stream of the legacy
// directory and the nodes' bytes.
inline std::string BuildWebArchive(const std::vector<TestNode>& nodes)
{
    const std::string payload = LegacyPayload(nodes);
    // The header comes first in the archive but needs both sizes, so payload and stream are made
    // before it.
    const std::string stream = LzmaAloneEncode(payload);
    return LegacyStreamHeader("VexraWeb", static_cast<uint32_t>(stream.size()), static_cast<uint32_t>(payload.size())) + stream;
}

// Words with numbers between them, deterministic: compresses well in LZ4 chunks and LZMA alike.
inline std::string WordBytes(size_t size, uint32_t seed)
{
    static const char* const words[] = {"mesh", "clip", "scene", "prefab", "shader", "bundle", "sprite", "camera"};
    std::string out;
    out.reserve(size + 16);
    while (out.size() < size)
    {
        // Unsigned arithmetic wraps by definition, so a seed gives the same bytes on every
        // platform.
        seed = seed * 1103515245u + 12345u;
        // The word comes from bits 16 to 18, as the low bits of such a generator repeat after few
        // steps.
        out += words[(seed >> 16) % 8];
        out += std::to_string(seed % 977);
        out.push_back(' ');
    }
    // The loop can overshoot by up to 9 bytes, so the last word or number may be cut.
    out.resize(size);
    return out;
}
