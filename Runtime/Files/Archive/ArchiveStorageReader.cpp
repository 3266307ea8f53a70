/*
 * Opens an archive, parses its header, block list and directory, and serves reads at uncompressed
 * offsets. Initialize acquires the file and has Open fill the header, blocks and offset tables,
 * which later reads rely on. Read splits a range into blocks; ReadBlock takes stored blocks
 * straight from the file and others from cache entries, which hold a whole decoded block or a
 * forward-moving window of a streamed one. For stream archives, the bytes that Read delivers also
 * reveal the directory. Separate mutexes guard the file, the cache, the decompressors and that
 * discovery.
 */
#include "Runtime/Files/Archive/ArchiveStorageReader.h"

#include "Runtime/Files/LocalFileSystem.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/MemoryFile.h"

namespace
{
// Block infos up to this size are decoded in buffers on the stack.
constexpr uint32_t kStackBlockInfoSize = 1999;
// Smallest stored sizes of one record, used to bound counts before any loop or allocation.
constexpr uint64_t kBlockRecordSize = 10;
// Offset 8, size 8, flags 4 and the NUL of an empty path make 21.
constexpr uint64_t kMinNodeRecordSize = 21;
constexpr uint64_t kMinLegacyNodeSize = 9;
constexpr uint64_t kLegacyStreamRecordSize = 8;
// Longest signature or version string read from an archive file.
constexpr size_t kMaxHeaderString = 4096;

// The dictionary an LZMA stream asks for is stored data too: a decoder never needs more than the
// bytes it will produce, so a larger request is lowered to that, and one that is still above the
// largest dictionary an encoder uses is refused instead of allocated.
constexpr uint64_t kMaxLzmaDictionary = 64u << 20;
constexpr uint64_t kMinLzmaDictionary = 4096;

// Lowers the dictionary size in bytes 1 to 4 of the LZMA properties (little-endian) to the output
// size rounded up to a multiple of 4096, and writes it back before a decoder sees it. A block of
// 5000 bytes that asks for 8 MiB gets (5000 + 4095) / 4096 * 4096 = 8192. The 64 MiB limit is
// tested after the lowering, so a small block with a huge request still decodes.
bool BoundLzmaDictionary(uint8_t* properties, size_t available, uint64_t uncompressedSize)
{
    if (available < 5)
        return true;   // the decoder refuses it
    uint64_t dictionary = uint64_t(properties[1]) | (uint64_t(properties[2]) << 8) | (uint64_t(properties[3]) << 16) |
                          (uint64_t(properties[4]) << 24);
    uint64_t needed = (uncompressedSize + kMinLzmaDictionary - 1) / kMinLzmaDictionary * kMinLzmaDictionary;
    if (needed < kMinLzmaDictionary)
        needed = kMinLzmaDictionary;
    if (dictionary > needed)
    {
        dictionary = needed;
        for (int i = 0; i < 4; ++i)
            properties[1 + i] = static_cast<uint8_t>(dictionary >> (8 * i));
    }
    return dictionary <= kMaxLzmaDictionary;
}

void ReportArchiveError(const char* format, const char* path)
{
    char message[kFilePathBufferSize + 128];
    std::snprintf(message, sizeof(message), format, path);
    ErrorString(message);
}

// A buffer on the stack when small, from the file label otherwise.
class ScratchBuffer
{
public:
    // Sizes up to 1999 use the stack array, 2000 and more the heap. Get must be given the same
    // size as the constructor, since it repeats that comparison to pick the buffer, and its result
    // has to be tested for null because the allocation may fail.
    explicit ScratchBuffer(uint64_t size)
        : m_Heap(size > kStackBlockInfoSize ? static_cast<uint8_t*>(VEXRA_MALLOC_NULL(MemLabel::File, size, 16)) : nullptr)
    {
    }
    ~ScratchBuffer()
    {
        if (m_Heap != nullptr)
            VEXRA_FREE(MemLabel::File, m_Heap);
    }
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;
    uint8_t* Get(uint64_t size) { return size > kStackBlockInfoSize ? m_Heap : m_Stack; }

private:
    uint8_t m_Stack[kStackBlockInfoSize];
    uint8_t* m_Heap;
};
}  // namespace

// Reads big-endian fields from a memory range or from the archive file, never past its end.
// When the end is the real end of the structure (a decoded block info), running out is a format
// error; when it is just where the file's bytes stop, the input is incomplete.
class ArchiveStorageReader::Cursor
{
public:
    Cursor(const uint8_t* bytes, uint64_t size) : m_Bytes(bytes), m_File(nullptr), m_Position(0), m_End(size), m_EndIsFinal(true) {}
    Cursor(FileAccessor* file, uint64_t position, uint64_t end)
        : m_Bytes(nullptr), m_File(file), m_Position(position), m_End(end), m_EndIsFinal(false)
    {
    }

    uint64_t Position() const { return m_Position; }
    uint64_t Remaining() const { return m_End > m_Position ? m_End - m_Position : 0; }
    int ShortResult() const { return m_EndIsFinal ? kArchiveParseError : kArchiveParseIncomplete; }
    bool Seek(uint64_t position)
    {
        if (position > m_End)
            return false;
        m_Position = position;
        return true;
    }

    // A failed call leaves the position where it was, but composite reads such as U64 may already
    // have consumed their first half, so a caller must give up after a failure and not retry.
    bool Bytes(void* out, uint64_t size)
    {
        if (size > Remaining())
            return false;
        if (m_Bytes != nullptr)
            std::memcpy(out, m_Bytes + m_Position, size);
        else
        {
            uint64_t read = 0;
            if (!m_File->Read(m_Position, size, out, &read) || read != size)
                return false;
        }
        m_Position += size;
        return true;
    }
    bool Skip(uint64_t size)
    {
        if (size > Remaining())
            return false;
        m_Position += size;
        return true;
    }
    bool U16(uint16_t& value)
    {
        uint8_t b[2];
        if (!Bytes(b, 2))
            return false;
        value = static_cast<uint16_t>((b[0] << 8) | b[1]);
        return true;
    }
    bool U32(uint32_t& value)
    {
        uint8_t b[4];
        if (!Bytes(b, 4))
            return false;
        value = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
        return true;
    }
    bool U64(uint64_t& value)
    {
        uint32_t high, low;
        if (!U32(high) || !U32(low))
            return false;
        value = (uint64_t(high) << 32) | low;
        return true;
    }
    // Up to the NUL; false when the input ends before it.
    bool String(core::string& out)
    {
        out.clear();
        if (m_Bytes != nullptr)
        {
            const uint8_t* start = m_Bytes + m_Position;
            const void* nul = std::memchr(start, 0, Remaining());
            if (nul == nullptr)
                return false;
            const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - start);
            out.assign(reinterpret_cast<const char*>(start), length);
            m_Position += length + 1;
            return true;
        }
        // Header strings are short; a run of bytes without its end is not read on and on.
        char piece[256];
        // Pieces of up to 256 bytes are fetched, but the position moves only past the text and its
        // NUL, so the next field is read from the right place: a NUL at index 10 of a piece
        // advances by 11. The length limit is tested before each fetch.
        for (;;)
        {
            const uint64_t count = Remaining() < sizeof(piece) ? Remaining() : sizeof(piece);
            if (count == 0 || out.size() >= kMaxHeaderString)
                return false;
            uint64_t read = 0;
            if (!m_File->Read(m_Position, count, piece, &read) || read == 0)
                return false;
            const void* nul = std::memchr(piece, 0, read);
            const size_t length = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - piece) : read;
            out.append(piece, length);
            m_Position += length;
            if (nul != nullptr)
            {
                ++m_Position;
                return true;
            }
        }
    }

private:
    const uint8_t* m_Bytes;
    FileAccessor* m_File;
    uint64_t m_Position;
    uint64_t m_End;
    bool m_EndIsFinal;
};

// An entry of the block cache. window holds decoded bytes from windowStart on: the whole block, or
// for a streamed block only the part decoded last. users counts the readers holding the entry,
// busy is 1 while one thread alone may touch it, and stamp orders entries by last use. input,
// inputPosition and compressedRead let a streamed decode pause and go on later.
struct ArchiveStorageReader::CacheEntry
{
    explicit CacheEntry(MemoryLabel label) : window(label), input(label) {}

    // UINT32_MAX marks an entry that belongs to no block.
    uint32_t block = UINT32_MAX;
    uint32_t windowStart = 0;
    dynamic_array<uint8_t> window;
    std::atomic<int32_t> users{0};
    std::atomic<int32_t> busy{0};
    int32_t stamp = 0;
    DecompressionStream stream;
    int streamType = 0;
    dynamic_array<uint8_t> input;
    uint32_t inputPosition = 0;
    uint32_t compressedRead = 0;
};

ArchiveStorageReader::ArchiveStorageReader(MemoryLabel label)
    : ThreadSharedObject(label), m_Blocks(MemLabel::File), m_Nodes(MemLabel::File), m_DirectoryKnown(false),
      m_UncompressedOffsets(MemLabel::File), m_CompressedOffsets(MemLabel::File), m_MaxBlockEstimate(0), m_File(nullptr),
      m_FileSize(0), m_FileUsers(0), m_DataStart(0), m_WebSkip(false), m_IncompleteFile(false), m_DiscoveryFile(nullptr), m_Cache(MemLabel::File),
      m_UseCounter(0), m_DecodeCount(0)
{
    std::memset(m_Hash, 0, sizeof(m_Hash));
    for (IDecompressor*& decompressor : m_Decompressors)
        decompressor = nullptr;
}

// Cache entries go before the decompressors, because ending an entry's open stream calls the
// decompressor of its type through GetDecompressor. In the other order that would use a deleted
// object.
ArchiveStorageReader::~ArchiveStorageReader()
{
    if (m_DiscoveryFile != nullptr)
        VEXRA_DELETE(m_DiscoveryFile, MemLabel::File);
    FreeAllCacheEntries();
    if (m_File != nullptr)
    {
        m_File->Close();
        VEXRA_DELETE(m_File, MemLabel::File);
    }
    for (IDecompressor*& decompressor : m_Decompressors)
    {
        if (decompressor != nullptr)
            VEXRA_DELETE(decompressor, MemLabel::File);
    }
}

// Reads byte by byte from the file's current position and leaves it behind what was read. Twelve
// characters is the length of the longest signature, so that one is recognized without reading its
// NUL.
bool ArchiveStorageReader::IsArchiveSignature(FileAccessor& file)
{
    char text[13];
    size_t length = 0;
    while (length < 12)
    {
        uint64_t read = 0;
        char c;
        if (!file.Read(1, &c, &read) || read != 1 || c == 0)
            break;
        text[length++] = c;
    }
    text[length] = 0;
    return std::strcmp(text, kArchiveSignatureFS) == 0 || std::strcmp(text, kArchiveSignatureWeb) == 0 ||
           std::strcmp(text, kArchiveSignatureRaw) == 0 || std::strcmp(text, kArchiveSignatureArchive) == 0;
}

// ---------------------------------------------------------------------------------------------
// Opening and parsing

int ArchiveStorageReader::Initialize(const FileEntryData& entry, uint64_t startOffset)
{
    // On success the reader keeps the file use taken here, so that ReadStored can work; on any
    // other result it is given back. An incomplete archive is reported only through the return
    // value, a malformed one is also logged.
    m_Entry = entry;
    if (!AcquireFile())
        return kArchiveParseError;
    const int result = Open(startOffset);
    if (result == kArchiveParseError)
        ReportArchiveError("Unable to read header from archive file: %s", m_Entry.GetPath());
    if (result != kArchiveParseDone)
    {
        ReleaseFile();
        return result;
    }
    // Open built the tables already, but for a legacy web stream it then shortens the first block
    // by 8 bytes, so they are summed again.
    BuildOffsetTables();

    uint32_t largest = 65536;
    float ratio = FLT_MAX;
    for (const ArchiveBlock& block : m_Blocks)
    {
        // The estimate divides the largest stored size, at least 65536, by the smallest
        // stored-to-decoded ratio. Blocks of 40000 and 100000 stored bytes that both decode to
        // 131072 give 100000 / (40000 / 131072) = 327680, more than either block needs. Streamed
        // blocks do not raise the largest size, but their ratio counts.
        if (!block.IsStreamed() && block.compressedSize > largest)
            largest = block.compressedSize;
        const float blockRatio = static_cast<float>(block.compressedSize) / static_cast<float>(block.uncompressedSize);
        if (!std::isnan(blockRatio) && blockRatio < ratio)
            ratio = blockRatio;
    }
    if (m_Blocks.empty())
        m_MaxBlockEstimate = 0;
    else
    {
        // A ratio of 0 would divide by zero, and a quotient beyond 32 bits would not fit the cast;
        // both end at UINT32_MAX.
        const double estimate = ratio > 0 ? static_cast<double>(largest) / ratio : double(UINT32_MAX);
        m_MaxBlockEstimate = estimate >= double(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(estimate);
    }
    return kArchiveParseDone;
}

// Parses just the header into a scratch reader, so outHeader changes only on success. The archive
// must begin at the file's first byte, since the cursor starts at 0. The older block archive is
// refused, although Open can read it. parsedHeaderSize is set for block archives only.
int ArchiveStorageReader::ParseHeader(FileAccessor& file, uint64_t size, ArchiveStorageHeader& outHeader)
{
    ArchiveStorageReader scratch(MemLabel::File);
    Cursor cursor(&file, 0, size);
    int result = scratch.ReadSignature(cursor);
    if (result != kArchiveParseDone)
        return result;
    const core::string& signature = scratch.m_Header.signature;
    if (signature == kArchiveSignatureArchive)
        return kArchiveParseError;
    if (signature == kArchiveSignatureRaw || signature == kArchiveSignatureWeb)
        result = scratch.ReadLegacyStreamHeader(cursor);
    else if ((result = scratch.ReadHeader(cursor)) == kArchiveParseDone)
        scratch.m_Header.parsedHeaderSize = cursor.Position();
    if (result == kArchiveParseDone)
        outHeader = scratch.m_Header;
    return result;
}

// Sorts the archive into a layout and leaves the cursor just behind the signature. A web signature
// followed by version 6 has the block layout, so it is renamed to the FS signature and remembered
// through the in-memory flag 0x100; callers must compare the signature after this call.
int ArchiveStorageReader::ReadSignature(Cursor& cursor)
{
    if (!cursor.String(m_Header.signature))
        return cursor.ShortResult();
    const core::string& signature = m_Header.signature;
    if (signature == kArchiveSignatureFS)
        return kArchiveParseDone;
    if (signature == kArchiveSignatureArchive || signature == kArchiveSignatureRaw)
    {
        m_Header.flags = (m_Header.flags & ~0x7Fu) | kArchiveBlocksAndDirectoryCombined;
        return kArchiveParseDone;
    }
    if (signature == kArchiveSignatureWeb)
    {
        const uint64_t position = cursor.Position();
        uint32_t version = 0;
        if (!cursor.U32(version))
            return cursor.ShortResult();
        if (version == 6)
        {
            m_Header.signature = kArchiveSignatureFS;
            m_Header.flags |= kArchiveOldWebPluginCompatibility;
        }
        cursor.Seek(position);
        m_Header.flags &= ~0x7Fu;
        return kArchiveParseDone;
    }
    return kArchiveParseError;
}

int ArchiveStorageReader::ReadHeader(Cursor& cursor)
{
    if (m_Header.signature != kArchiveSignatureFS)
        return kArchiveParseError;
    if (!cursor.U32(m_Header.formatVersion))
        return cursor.ShortResult();
    if (m_Header.formatVersion > kArchiveMaxFormatVersion)
        return kArchiveParseError;
    if (!cursor.String(m_Header.playerVersion) || !cursor.String(m_Header.engineVersion) || !cursor.U64(m_Header.totalSize) ||
        !cursor.U32(m_Header.compressedBlockInfoSize) || !cursor.U32(m_Header.uncompressedBlockInfoSize))
        return cursor.ShortResult();
    if (m_Header.compressedBlockInfoSize > m_Header.uncompressedBlockInfoSize)
        return kArchiveParseError;
    uint32_t flags = 0;
    if (!cursor.U32(flags))
        return cursor.ShortResult();
    // The stored flags replace the ones ReadSignature set, except for flag 0x100, which exists in
    // memory only and would be lost here.
    m_Header.flags = flags | (m_Header.flags & kArchiveOldWebPluginCompatibility);
    return kArchiveParseDone;
}

int ArchiveStorageReader::ReadBlockInfo(Cursor& info)
{
    uint32_t blockCount = 0;
    if (!info.Bytes(m_Hash, sizeof(m_Hash)) || !info.U32(blockCount))
        return kArchiveParseError;
    // Bounding the count by the bytes left, 10 per record, keeps a false count from causing a huge
    // allocation and makes the unchecked reads in the loop sure to succeed: with 1000 bytes left,
    // at most 100 blocks pass.
    if (blockCount > info.Remaining() / kBlockRecordSize)
        return kArchiveParseError;
    m_Blocks.resize_uninitialized(blockCount);
    for (ArchiveBlock& block : m_Blocks)
    {
        info.U32(block.uncompressedSize);
        info.U32(block.compressedSize);
        info.U16(block.flags);
        // A block that is not streamed is decoded whole into one cache window, hence the size
        // limit. Streamed blocks go through windows and are exempt.
        if (!block.IsStreamed() && (block.compressedSize > block.uncompressedSize || block.uncompressedSize > kMaxChunkedBlockSize))
            return kArchiveParseError;
    }
    m_Nodes.clear();
    if ((m_Header.flags & kArchiveBlocksAndDirectoryCombined) != 0)
    {
        uint32_t nodeCount = 0;
        if (!info.U32(nodeCount) || nodeCount > info.Remaining() / kMinNodeRecordSize)
            return kArchiveParseError;
        m_Nodes.reserve(nodeCount);
        for (uint32_t i = 0; i < nodeCount; ++i)
        {
            ArchiveNode node;
            if (!info.U64(node.offset) || !info.U64(node.size) || !info.U32(node.flags) || !info.String(node.path))
                return kArchiveParseError;
            m_Nodes.push_back(std::move(node));
        }
    }
    return kArchiveParseDone;
}

// Turns the legacy header into at most one streamed block that spans the whole stream. The header
// size doubles as the data offset: it is put into compressedBlockInfoSize, where GetDataOffset
// looks for it.
int ArchiveStorageReader::ReadLegacyStreamHeader(Cursor& cursor)
{
    uint32_t version = 0, headerSize = 0, firstCount = 0, recordCount = 0, ignored = 0;
    if (!cursor.U32(version) || !cursor.String(m_Header.playerVersion) || !cursor.String(m_Header.engineVersion))
        return cursor.ShortResult();
    m_Header.formatVersion = version;
    if (version >= 4 && !cursor.Skip(16 + 4))
        return cursor.ShortResult();
    if (!cursor.U32(ignored) || !cursor.U32(headerSize) || !cursor.U32(firstCount) || !cursor.U32(recordCount))
        return cursor.ShortResult();
    if (firstCount > recordCount || recordCount > cursor.Remaining() / kLegacyStreamRecordSize)
        return kArchiveParseIncomplete;
    // The records hold running ends, so only the last one counts: (100, 300) followed by (250,
    // 900) gives one block with 250 stored and 900 decoded bytes.
    uint32_t compressedEnd = 0, uncompressedEnd = 0;
    for (uint32_t i = 0; i < recordCount; ++i)
    {
        if (!cursor.U32(compressedEnd) || !cursor.U32(uncompressedEnd))
            return cursor.ShortResult();
    }
    uint32_t completeSize = 0;
    if (version >= 2 && !cursor.U32(completeSize))
        return cursor.ShortResult();
    if (version >= 3 && !cursor.U32(ignored))
        return cursor.ShortResult();
    m_Header.totalSize = completeSize;
    m_Header.compressedBlockInfoSize = headerSize;
    m_Header.uncompressedBlockInfoSize = headerSize;
    m_Header.flags = 0;
    // The stream begins where the header says, which cannot lie inside the fields just read.
    if (headerSize < cursor.Position())
        return kArchiveParseError;
    m_Blocks.clear();
    if (recordCount > 0)
    {
        ArchiveBlock block;
        block.uncompressedSize = uncompressedEnd;
        block.compressedSize = compressedEnd;
        block.flags = static_cast<uint16_t>(kArchiveBlockStreamed | (m_Header.signature == kArchiveSignatureWeb ? kCompressionLzma : 0));
        m_Blocks.push_back(block);
    }
    return kArchiveParseDone;
}

// Follows two relative positions: the header lies at start plus the first value, and the block
// info at a position counted from that header. Both jumps answer incomplete when they lead past
// the bytes present.
int ArchiveStorageReader::ReadLegacyArchive(Cursor& cursor, uint64_t start)
{
    uint64_t headerPosition = 0;
    if (!cursor.U64(headerPosition))
        return cursor.ShortResult();
    if (headerPosition > UINT64_MAX - start || !cursor.Seek(start + headerPosition))
        return kArchiveParseIncomplete;
    uint32_t version = 0, ignored = 0, blockInfoPosition = 0;
    if (!cursor.U32(version))
        return cursor.ShortResult();
    if (version != 5)
        return kArchiveParseError;
    m_Header.formatVersion = version;
    if (!cursor.String(m_Header.playerVersion) || !cursor.String(m_Header.engineVersion) || !cursor.Skip(16) ||
        !cursor.U32(ignored) || !cursor.U32(ignored) || !cursor.U32(blockInfoPosition))
        return cursor.ShortResult();
    if (!cursor.Seek(start + headerPosition + blockInfoPosition))
        return kArchiveParseIncomplete;
    uint32_t dataOffset = 0, nodeCount = 0, blockCount = 0;
    if (!cursor.U32(dataOffset) || !cursor.U32(nodeCount))
        return cursor.ShortResult();
    if (nodeCount > cursor.Remaining() / kMinNodeRecordSize)
        return kArchiveParseIncomplete;
    m_Nodes.clear();
    m_Nodes.reserve(nodeCount);
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        ArchiveNode node;
        if (!cursor.U64(node.offset) || !cursor.U64(node.size) || !cursor.U32(node.flags) || !cursor.String(node.path))
            return cursor.ShortResult();
        m_Nodes.push_back(std::move(node));
    }
    if (!cursor.U32(blockCount))
        return cursor.ShortResult();
    m_Blocks.clear();
    if (blockCount > 0)
    {
        // Each boundary takes 24 bytes, 8 for its uncompressed position and 16 for its record, and
        // there is one more boundary than blocks. UINT32_MAX is excluded because blockCount + 1
        // below would wrap to 0 in 32 bits.
        if (blockCount == UINT32_MAX || uint64_t(blockCount) + 1 > cursor.Remaining() / (8 + 16))
            return kArchiveParseIncomplete;
        dynamic_array<uint64_t> positions(MemLabel::File);
        positions.resize_uninitialized(blockCount + 1);
        for (uint64_t& position : positions)
            cursor.U64(position);
        m_Blocks.resize_uninitialized(blockCount);
        uint64_t previousCompressed = 0;
        uint32_t previousType = 0, previousStreamed = 0;
        for (uint32_t i = 0; i <= blockCount; ++i)
        {
            uint64_t compressed = 0;
            uint32_t type = 0, streamed = 0;
            cursor.U64(compressed);
            cursor.U32(type);
            cursor.U32(streamed);
            if (i > 0)
            {
                // A block lies between two neighbouring boundaries, and its type and streamed mark
                // come from the boundary where it begins, hence the previous values. Positions 0,
                // 1000, 1500 with stored positions 0, 400, 700 give blocks of 1000 bytes from 400
                // and 500 from 300. A falling position makes the unsigned difference wrap, which
                // the next test refuses.
                const uint64_t uncompressedSize = positions[i] - positions[i - 1];
                const uint64_t compressedSize = compressed - previousCompressed;
                if (positions[i] < positions[i - 1] || compressed < previousCompressed || uncompressedSize > UINT32_MAX ||
                    compressedSize > UINT32_MAX)
                    return kArchiveParseError;
                ArchiveBlock& block = m_Blocks[i - 1];
                block.uncompressedSize = static_cast<uint32_t>(uncompressedSize);
                block.compressedSize = static_cast<uint32_t>(compressedSize);
                block.flags = static_cast<uint16_t>((previousType & kArchiveCompressionMask) | ((previousStreamed & 1) != 0 ? uint32_t(kArchiveBlockStreamed) : 0u));
                if (!block.IsStreamed() && (block.compressedSize > block.uncompressedSize || block.uncompressedSize > kMaxChunkedBlockSize))
                    return kArchiveParseError;
            }
            previousCompressed = compressed;
            previousType = type;
            previousStreamed = streamed;
        }
    }
    m_Header.compressedBlockInfoSize = dataOffset;
    m_Header.uncompressedBlockInfoSize = dataOffset;
    m_Header.flags = kArchiveBlocksAndDirectoryCombined;
    return kArchiveParseDone;
}

// Parses the node table at the start of the uncompressed stream from whatever prefix is at hand.
// incomplete tells a prefix that is too short, worth another try with more bytes, from data that
// cannot be a directory. m_Nodes is replaced only after a full parse, and the caller still has to
// check the ranges with ValidateNodes.
bool ArchiveStorageReader::ParseLegacyDirectory(const uint8_t* bytes, uint64_t size, bool* incomplete)
{
    *incomplete = false;
    Cursor cursor(bytes, size);
    uint32_t count = 0;
    if (!cursor.U32(count))
    {
        *incomplete = true;
        return false;
    }
    // More nodes than the whole stream could hold: not a directory at all.
    const uint64_t total = GetUncompressedSize();
    // Each node takes at least 9 bytes, so a stream of 900 bytes cannot announce more than 100.
    if (count > total / kMinLegacyNodeSize)
        return false;
    if (count > cursor.Remaining() / kMinLegacyNodeSize)
    {
        *incomplete = true;
        return false;
    }
    dynamic_array<ArchiveNode> nodes(MemLabel::File);
    nodes.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        ArchiveNode node;
        uint32_t offset = 0, nodeSize = 0;
        if (!cursor.String(node.path) || !cursor.U32(offset) || !cursor.U32(nodeSize))
        {
            *incomplete = true;
            return false;
        }
        node.offset = offset;
        node.size = nodeSize;
        node.flags = LegacyNodeFlags(node.path);
        nodes.push_back(std::move(node));
    }
    m_Nodes.swap(nodes);
    return true;
}

bool ArchiveStorageReader::ValidateNodes()
{
    const uint64_t total = GetUncompressedSize();
    for (const ArchiveNode& node : m_Nodes)
    {
        // Written as a subtraction because offset + size could wrap: with a total of 100, an
        // offset of 90 leaves room for 10, and a size of 20 is refused.
        if (node.offset > total || node.size > total - node.offset)
            return false;
    }
    return true;
}

// Builds running sums with one entry more than blocks, so that entry i is where block i begins and
// the last entry is the total: sizes 100 and 50 give 0, 100, 150. It must run again whenever a
// block size changes.
void ArchiveStorageReader::BuildOffsetTables()
{
    m_UncompressedOffsets.resize_uninitialized(m_Blocks.size() + 1);
    m_CompressedOffsets.resize_uninitialized(m_Blocks.size() + 1);
    m_UncompressedOffsets[0] = 0;
    m_CompressedOffsets[0] = 0;
    for (size_t i = 0; i < m_Blocks.size(); ++i)
    {
        m_UncompressedOffsets[i + 1] = m_UncompressedOffsets[i] + m_Blocks[i].uncompressedSize;
        m_CompressedOffsets[i + 1] = m_CompressedOffsets[i] + m_Blocks[i].compressedSize;
    }
}

// Expects the file to be open. The signature picks one of three parsers, after which all layouts
// share the checks of block and node ranges.
int ArchiveStorageReader::Open(uint64_t start)
{
    m_FileSize = m_File->Size();
    if (start > m_FileSize)
        return kArchiveParseIncomplete;
    Cursor cursor(m_File, start, m_FileSize);
    int result = ReadSignature(cursor);
    if (result != kArchiveParseDone)
        return result;

    const core::string& signature = m_Header.signature;
    if (signature == kArchiveSignatureArchive)
    {
        if ((result = ReadLegacyArchive(cursor, start)) != kArchiveParseDone)
            return result;
        // The release store comes after the nodes are in place, so a thread that sees the flag
        // through an acquiring load also sees them.
        __atomic_store_n(&m_DirectoryKnown, true, __ATOMIC_RELEASE);
    }
    else if (signature == kArchiveSignatureRaw || signature == kArchiveSignatureWeb)
    {
        if ((result = ReadLegacyStreamHeader(cursor)) != kArchiveParseDone)
            return result;
    }
    else
    {
        if ((result = ReadHeader(cursor)) != kArchiveParseDone)
            return result;
        // The header's size is where the cursor stands: a "VexraWeb" signature is one byte
        // longer than "VexraFS", whatever a size rule says.
        m_Header.parsedHeaderSize = cursor.Position() - start;
        const uint64_t available = m_FileSize - start;
        if (!m_IncompleteFile && m_Header.totalSize != 0 && m_Header.totalSize > available)
            return kArchiveParseIncomplete;
        const uint64_t infoOffset = m_Header.GetBlockInfoOffset();
        // The total must be tested against the block info size because the offset of an info at
        // the end is their difference, which would wrap. An offset below the parsed size would put
        // the info inside the header.
        if (infoOffset == UINT64_MAX || m_Header.totalSize < m_Header.compressedBlockInfoSize ||
            infoOffset < m_Header.parsedHeaderSize)
            return kArchiveParseError;
        if (m_Header.uncompressedBlockInfoSize > kMaxBlockInfoSize)
            return kArchiveParseError;
        if (!cursor.Seek(start + infoOffset) || m_Header.compressedBlockInfoSize > cursor.Remaining())
            return kArchiveParseIncomplete;

        const int type = static_cast<int>(m_Header.flags & kArchiveCompressionMask);
        const uint32_t compressedSize = m_Header.compressedBlockInfoSize;
        // A stored block info is parsed right in the source buffer, so its compressed size is its
        // real size and no target is needed.
        const uint32_t uncompressedSize = type == kCompressionNone ? compressedSize : m_Header.uncompressedBlockInfoSize;
        ScratchBuffer source(compressedSize);
        ScratchBuffer target(type == kCompressionNone ? 0 : uncompressedSize);
        uint8_t* sourceBytes = source.Get(compressedSize);
        uint8_t* infoBytes = sourceBytes;
        if (sourceBytes == nullptr || !cursor.Bytes(sourceBytes, compressedSize))
            return sourceBytes == nullptr ? kArchiveParseError : kArchiveParseIncomplete;
        if (type != kCompressionNone)
        {
            IDecompressor* decompressor = type < static_cast<int>(kMaxDecompressors) ? CreateDecompressor(type, MemLabel::File) : nullptr;
            if (decompressor == nullptr)
            {
                if (type >= static_cast<int>(kMaxDecompressors))
                    CreateDecompressor(type, MemLabel::File);   // logs the unsupported type
                return kArchiveParseError;
            }
            infoBytes = target.Get(uncompressedSize);
            size_t sourceLength = compressedSize;
            size_t targetLength = uncompressedSize;
            const bool ok = infoBytes != nullptr &&
                            (type != kCompressionLzma || BoundLzmaDictionary(sourceBytes, compressedSize, uncompressedSize)) &&
                            decompressor->Decompress(sourceBytes, &sourceLength, infoBytes, &targetLength);
            VEXRA_DELETE(decompressor, MemLabel::File);
            if (!ok || targetLength != uncompressedSize)
                return kArchiveParseIncomplete;
        }
        Cursor info(infoBytes, uncompressedSize);
        if ((result = ReadBlockInfo(info)) != kArchiveParseDone)
            return result;
        __atomic_store_n(&m_DirectoryKnown, true, __ATOMIC_RELEASE);
    }

    // Every block must lie in the archive's data area.
    BuildOffsetTables();
    const uint64_t dataOffset = m_Header.GetDataOffset();
    const uint64_t compressedTotal = m_CompressedOffsets.back();
    uint64_t dataEnd = m_FileSize - start;
    // With the block info at the end, the data must stop where the info begins; otherwise it may
    // run to the declared total.
    if (signature == kArchiveSignatureFS && m_Header.totalSize != 0)
        dataEnd = (m_Header.flags & kArchiveBlockInfoAtEnd) != 0 ? m_Header.GetBlockInfoOffset() : m_Header.totalSize;
    const bool declaredEnd = signature == kArchiveSignatureFS && m_Header.totalSize != 0;
    // A file still arriving holds only what came so far: without a declared end nothing bounds
    // the blocks yet (reads past what arrived come back short).
    if ((declaredEnd || !m_IncompleteFile) && (dataOffset > dataEnd || compressedTotal > dataEnd - dataOffset))
        return declaredEnd ? kArchiveParseError : kArchiveParseIncomplete;
    if (IsDirectoryKnown() && !ValidateNodes())
        return kArchiveParseError;

    m_DataStart = start + dataOffset;
    if (signature == kArchiveSignatureRaw && !m_IncompleteFile)
    {
        // The directory stands at the start of the stored stream.
        const uint64_t size = GetUncompressedSize() < kMaxBlockInfoSize ? GetUncompressedSize() : uint64_t(kMaxBlockInfoSize);
        ScratchBuffer buffer(size);
        uint8_t* bytes = buffer.Get(size);
        uint64_t read = 0;
        bool incomplete = false;
        // The stream is stored, so its directory can be read at once; for a web stream it waits
        // until Read has decoded some bytes. A directory that does not fit into the size limit
        // fails here, even when it is merely cut off.
        if (bytes == nullptr || !ReadStored(0, size, bytes, &read) || read != size || !ParseLegacyDirectory(bytes, size, &incomplete) ||
            !ValidateNodes())
            return kArchiveParseError;
        __atomic_store_n(&m_DirectoryKnown, true, __ATOMIC_RELEASE);
    }
    if (m_Header.signature == kArchiveSignatureWeb && !m_Blocks.empty() && m_Blocks[0].compressedSize >= 9)
    {
        // From here on ReadStored hides the 8 bytes behind the 5 property bytes, so the block is 8
        // bytes shorter to its readers: 1000 becomes 992. This comes after the range check, which
        // needs the real size, and the minimum of 9 keeps at least one byte.
        m_WebSkip = true;
        m_Blocks[0].compressedSize -= 8;
    }
    return kArchiveParseDone;
}

// ---------------------------------------------------------------------------------------------
// The archive file

bool ArchiveStorageReader::AcquireFile()
{
    // Only the first user opens the file; later ones just count. A failed open leaves the count at
    // 0, so ReleaseFile must not be called for it. The accessor object itself is kept between
    // uses.
    Mutex::AutoLock lock(m_FileMutex);
    if (m_FileUsers == 0)
    {
        if (m_File == nullptr)
            m_File = VEXRA_NEW(FileAccessor, MemLabel::File)();
        if (m_Entry.m_Accessor == nullptr || !m_File->Open(m_Entry, FileOpenMode::Read))
        {
            ReportArchiveError("Unable to open archive file: %s", m_Entry.GetPath());
            return false;
        }
    }
    ++m_FileUsers;
    return true;
}

void ArchiveStorageReader::ReleaseFile()
{
    // The last user closes the file and drops the decoded blocks. No read may be in progress at
    // that time, because FreeAllCacheEntries deletes entries without looking at their users.
    bool closed = false;
    {
        Mutex::AutoLock lock(m_FileMutex);
        if (m_FileUsers == 0)
            return;
        if (--m_FileUsers == 0)
        {
            m_File->Close();
            // An entry without owner (a wrapped memory file) ends with its close: it cannot be
            // opened again.
            if (m_Entry.m_Owner == nullptr)
                m_Entry.m_Accessor = nullptr;
            closed = true;
        }
    }
    if (closed)
        FreeAllCacheEntries();
}

// Reads stored bytes at a position counted from the data start. The file mutex is held throughout,
// so the reads of all threads take turns. Fewer bytes than asked for are still a success; callers
// must compare outCount.
bool ArchiveStorageReader::ReadStored(uint64_t position, uint64_t size, void* buffer, uint64_t* outCount)
{
    Mutex::AutoLock lock(m_FileMutex);
    *outCount = 0;
    if (m_FileUsers == 0)
        return false;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    if (m_WebSkip)
    {
        // The 8 bytes after the stream's 5 property bytes are not part of the coded data.
        if (position <= 4)
        {
            // A read of 20 bytes at 0 takes 5 from the property bytes and 15 from position 5 + 8 =
            // 13; one that starts at 10 goes straight to 18.
            const uint64_t head = size < 5 - position ? size : 5 - position;
            uint64_t read = 0;
            if (!m_File->Read(m_DataStart + position, head, out, &read))
                return false;
            *outCount += read;
            if (read != head)
                return true;
            position += head;
            out += head;
            size -= head;
        }
        position += 8;
    }
    if (size == 0)
        return true;
    uint64_t read = 0;
    if (!m_File->Read(m_DataStart + position, size, out, &read))
        return false;
    *outCount += read;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reading

bool ArchiveStorageReader::Read(uint64_t offset, uint64_t length, void* buffer, uint64_t* outCount)
{
    // Returns false for an archive without blocks, an offset at or past the end, or a failed
    // block; outCount is then left unset. Data that has not arrived yet is no failure: the count
    // is just smaller, or 0.
    if (m_UncompressedOffsets.size() < 2)
        return false;
    const uint64_t total = GetUncompressedSize();
    if (offset >= total)
        return false;
    if (length > UINT32_MAX)
        length = UINT32_MAX;
    // The first boundary above the offset, minus one.
    size_t low = 0, high = m_Blocks.size();
    // Keeps offsets[low] <= offset < offsets[high]. With boundaries 0, 100, 150 and offset 120,
    // the middle 1 holds 100, so low becomes 1 and the read starts 20 bytes into block 1. Where
    // empty blocks share a boundary with a filled one, the search ends at the filled one.
    while (low + 1 < high)
    {
        const size_t middle = (low + high) / 2;
        if (m_UncompressedOffsets[middle] <= offset)
            low = middle;
        else
            high = middle;
    }
    uint64_t delivered = 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    for (size_t block = low; block < m_Blocks.size() && delivered < length; ++block)
    {
        const uint64_t blockStart = m_UncompressedOffsets[block];
        const uint64_t inside = block == low ? offset - blockStart : 0;
        const uint64_t available = m_Blocks[block].uncompressedSize - inside;
        const uint64_t amount = length - delivered < available ? length - delivered : available;
        if (amount == 0)
            continue;
        uint64_t count = 0;
        if (!ReadBlock(static_cast<uint32_t>(block), inside, amount, out + delivered, &count))
            return false;
        delivered += count;
        if (count < amount)
            break;
    }
    if (delivered > 0 && !IsDirectoryKnown())
        DiscoverDirectory(offset, buffer, delivered);
    *outCount = delivered;
    return true;
}

bool ArchiveStorageReader::ReadBlock(uint32_t blockIndex, uint64_t offset, uint64_t size, uint8_t* buffer, uint64_t* outCount)
{
    *outCount = 0;
    const ArchiveBlock& block = m_Blocks[blockIndex];
    // Equal sizes mean a block kept as it is, whatever type its flags name. Such a block allows
    // access at any position without the cache.
    if (block.CompressionType() == kCompressionNone || block.compressedSize == block.uncompressedSize)
        return ReadStored(m_CompressedOffsets[blockIndex] + offset, size, buffer, outCount);

    // A whole block that another reader began decoding between the look-up and the claim is
    // looked up again, so concurrent readers of one block decode it once.
    int result = 0;
    CacheEntry* entry = nullptr;
    bool raced = true;
    while (entry == nullptr && raced)
    {
        entry = FindCachedBlock(blockIndex, offset);
        if (entry == nullptr)
            entry = AcquireCacheEntry(blockIndex, &result, &raced);
    }
    // A result of 1 means that stored bytes are still missing, which is passed on as a successful
    // read of 0 bytes.
    if (entry == nullptr)
        return result >= 0;

    uint64_t copied = 0;
    bool ok = true;
    // Each turn either copies from the current window or moves the window forward. For a streamed
    // block whose position lies beyond the window, the windows between are decoded and dropped. A
    // whole block has its only window already, and a stream cannot go back, so both end the loop.
    while (copied < size)
    {
        const uint64_t position = offset + copied;
        const uint64_t windowEnd = uint64_t(entry->windowStart) + entry->window.size();
        if (position >= entry->windowStart && position < windowEnd)
        {
            uint64_t count = windowEnd - position;
            if (count > size - copied)
                count = size - copied;
            std::memcpy(buffer + copied, entry->window.data() + (position - entry->windowStart), count);
            copied += count;
            continue;
        }
        if (!block.IsStreamed() || position < entry->windowStart)
            break;
        const int step = DecompressWindow(entry);
        if (step != 0)
        {
            ok = step > 0;
            break;
        }
    }
    ReleaseCacheEntry(entry);
    *outCount = copied;
    return ok;
}

// One decompressor per type is created on first use and shared until the destructor; the state of
// a running stream is kept in the cache entry and passed in. Null for the stored type, a type out
// of range, or a failed creation, which the next call tries again.
IDecompressor* ArchiveStorageReader::GetDecompressor(int type)
{
    if (type <= kCompressionNone || type >= static_cast<int>(kMaxDecompressors))
        return nullptr;
    Mutex::AutoLock lock(m_DecompressorMutex);
    if (m_Decompressors[type] == nullptr)
        m_Decompressors[type] = CreateDecompressor(type, MemLabel::File);
    return m_Decompressors[type];
}

bool ArchiveStorageReader::MapStoredData(LocalFileMapping& mapping)
{
    // The web skip leaves an 8-byte hole in the stored data, so one mapping could not show it as a
    // single run.
    if (m_UncompressedOffsets.size() < 2 || m_WebSkip)
        return false;
    // ReadBlock reads a block stored as it is from its stored offset: the data is one run of the
    // file when every stored size equals its block's size.
    for (const ArchiveBlock& block : m_Blocks)
        if (block.compressedSize != block.uncompressedSize)
            return false;
    Mutex::AutoLock lock(m_FileMutex);
    if (m_FileUsers == 0 || m_File == nullptr)
        return false;
    return mapping.Map(m_File->GetEntry(), m_DataStart, GetUncompressedSize());
}

bool ArchiveStorageReader::HasStreamedCompressedBlocks() const
{
    for (const ArchiveBlock& block : m_Blocks)
    {
        if (block.IsStreamed() && block.CompressionType() != kCompressionNone)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Directory discovery of stream archives

void ArchiveStorageReader::DiscoverDirectory(uint64_t offset, const void* bytes, uint64_t count)
{
    // Several readers may deliver bytes at once, so the flag is tested again under the mutex. A
    // directory that fits into the first read is parsed in place; otherwise the pieces are
    // collected in a memory file, which is parsed again as a whole after each addition until it is
    // enough.
    Mutex::AutoLock lock(m_DiscoveryMutex);
    if (IsDirectoryKnown())
        return;
    bool incomplete = false;
    if (offset == 0 && m_DiscoveryFile == nullptr)
    {
        if (ParseLegacyDirectory(static_cast<const uint8_t*>(bytes), count, &incomplete) && ValidateNodes())
        {
            __atomic_store_n(&m_DirectoryKnown, true, __ATOMIC_RELEASE);
            return;
        }
        // Without incomplete the nodes may have been parsed and then failed ValidateNodes, and
        // those must not stay in m_Nodes.
        if (!incomplete)
            m_Nodes.clear();
    }
    if (m_DiscoveryFile == nullptr)
        m_DiscoveryFile = VEXRA_NEW(MemoryFile, MemLabel::File)(MemLabel::File, nullptr, FileOpenMode::ReadWrite);
    const uint64_t size = m_DiscoveryFile->Size();
    if (offset < size || offset > kMaxBlockInfoSize)
        return;
    uint64_t written = 0;
    m_DiscoveryFile->Write(offset, count, bytes, &written);
    MemoryFileData* storage = m_DiscoveryFile->GetStorage();
    void* whole = nullptr;
    const uint64_t wholeSize = storage->GetSize();
    storage->Lock(&whole);
    const bool parsed = whole != nullptr && ParseLegacyDirectory(static_cast<const uint8_t*>(whole), wholeSize, &incomplete) && ValidateNodes();
    storage->Unlock(whole);
    if (parsed)
    {
        __atomic_store_n(&m_DirectoryKnown, true, __ATOMIC_RELEASE);
        VEXRA_DELETE(m_DiscoveryFile, MemLabel::File);
        m_DiscoveryFile = nullptr;
    }
    else if (!incomplete)
        m_Nodes.clear();
}

// Reads from the start in window-sized steps only for the side effect: Read passes its bytes to
// DiscoverDirectory, and the buffer is thrown away. It ends without a directory at the end of the
// data, at the size limit, or when nothing more can be read for now.
bool ArchiveStorageReader::DiscoverDirectoryByReading()
{
    if (IsDirectoryKnown())
        return true;
    const uint64_t total = GetUncompressedSize();
    dynamic_array<uint8_t> buffer(MemLabel::File);
    buffer.resize_uninitialized(kStreamWindowSize);
    for (uint64_t offset = 0; !IsDirectoryKnown() && offset < total && offset < kMaxBlockInfoSize;)
    {
        uint64_t count = 0;
        if (!Read(offset, kStreamWindowSize, buffer.data(), &count) || count == 0)
            break;
        offset += count;
    }
    return IsDirectoryKnown();
}

// ---------------------------------------------------------------------------------------------
// Block cache

ArchiveStorageReader::CacheEntry* ArchiveStorageReader::FindCachedBlock(uint32_t block, uint64_t offset)
{
    // Returns an entry that already serves the block, or null. A whole block is shared by its
    // readers once decoded. An entry of a streamed block belongs to one reader at a time, which
    // keeps busy at 1 until ReleaseCacheEntry.
    const bool streamed = m_Blocks[block].IsStreamed();
    m_CacheMutex.Lock();
    for (CacheEntry* entry : m_Cache)
    {
        if (entry->block != block)
            continue;
        if (!streamed)
        {
            // Shared once decoded: wait for the decoder to finish with it.
            m_CacheMutex.Unlock();
            entry->users.fetch_add(1);
            // Polls without the cache mutex: a decoder that fails has to take that mutex before it
            // clears busy, so waiting with it held would never end.
            while (entry->busy.load() != 0)
                Thread::Sleep(0.0005);
            m_CacheMutex.Lock();
            // A failed decode sets the block to UINT32_MAX, and the entry may have been given to
            // another block; either way the caller looks again.
            if (entry->block != block)
            {
                entry->users.fetch_sub(1);
                m_CacheMutex.Unlock();
                return nullptr;
            }
            entry->stamp = m_UseCounter++;
            m_CacheMutex.Unlock();
            return entry;
        }
        int32_t idle = 0;
        if (!entry->busy.compare_exchange_strong(idle, 1))
            continue;   // another reader is decoding it
        // The end of the window is included, since decoding goes on exactly there. With a window
        // from 1000 to 3000, offsets 1000 to 3000 fit, while 999 or 3001 needs another entry.
        if (offset >= entry->windowStart && offset <= uint64_t(entry->windowStart) + entry->window.size())
        {
            entry->users.fetch_add(1);
            entry->stamp = m_UseCounter++;
            m_CacheMutex.Unlock();
            return entry;
        }
        entry->busy.store(0);
    }
    m_CacheMutex.Unlock();
    return nullptr;
}

// Claims an entry for the block, decodes the whole block or the first window and returns it, or
// null on failure. outRaced tells ReadBlock that another reader registered the same whole block in
// the meantime; the test and the registration share one hold of the mutex, so two readers cannot
// both register it.
ArchiveStorageReader::CacheEntry* ArchiveStorageReader::AcquireCacheEntry(uint32_t block, int* outResult, bool* outRaced)
{
    CacheEntry* chosen = nullptr;
    const bool streamed = m_Blocks[block].IsStreamed();
    *outRaced = false;
    {
        Mutex::AutoLock lock(m_CacheMutex);
        if (!streamed)
        {
            for (CacheEntry* entry : m_Cache)
            {
                if (entry->block == block)
                {
                    *outRaced = true;
                    return nullptr;
                }
            }
        }
        // Takes the idle entry without users that was used longest ago. Each candidate is claimed
        // through busy before its users are examined, and a claim is given back as soon as an
        // older entry is found.
        for (CacheEntry* entry : m_Cache)
        {
            int32_t idle = 0;
            if (!entry->busy.compare_exchange_strong(idle, 1))
                continue;
            if (entry->users.load() == 0 && (chosen == nullptr || entry->stamp < chosen->stamp))
            {
                if (chosen != nullptr)
                    chosen->busy.store(0);
                chosen = entry;
            }
            else
                entry->busy.store(0);
        }
        // The cache grows only when every entry is in use, so its size follows the number of
        // simultaneous readers; entries are not removed until FreeAllCacheEntries.
        if (chosen == nullptr)
        {
            chosen = VEXRA_NEW(CacheEntry, MemLabel::File)(MemLabel::File);
            chosen->busy.store(1);
            chosen->stamp = m_UseCounter;
            m_Cache.push_back(chosen);
        }
        ResetCacheEntry(chosen, block);
        chosen->users.store(1);
    }
    // Decoding runs without the mutex, so that other blocks stay reachable; busy keeps everyone
    // else off this entry.
    const int result = streamed ? DecompressWindow(chosen) : DecompressBlock(chosen);
    *outResult = result;
    // A streamed entry may be returned with an unfinished window, because a later call can go on
    // from there. A whole block that is short is given up and decoded anew on the next read.
    if (result >= 0 && (streamed || result == 0))
    {
        if (!streamed)
            chosen->busy.store(0);
        return chosen;
    }
    Mutex::AutoLock lock(m_CacheMutex);
    ResetCacheEntry(chosen, UINT32_MAX);
    chosen->users.fetch_sub(1);
    chosen->busy.store(0);
    return nullptr;
}

void ArchiveStorageReader::ReleaseCacheEntry(CacheEntry* entry)
{
    // Looked up before users is lowered: from then on a whole-block entry may be taken over and
    // entry->block changed by another thread.
    const bool streamed = m_Blocks[entry->block].IsStreamed();
    entry->users.fetch_sub(1);
    if (streamed)
        entry->busy.store(0);
}

// Prepares an entry for a block, or for none with UINT32_MAX. The caller holds the cache mutex and
// has claimed the entry. An open stream is ended only when the next use is not a streamed block of
// the same type; otherwise its state stays for BeginStreaming below.
void ArchiveStorageReader::ResetCacheEntry(CacheEntry* entry, uint32_t block)
{
    const bool newStreamed = block != UINT32_MAX && m_Blocks[block].IsStreamed();
    const int newType = block != UINT32_MAX ? m_Blocks[block].CompressionType() : 0;
    if (entry->stream.state != nullptr && (!newStreamed || newType != entry->streamType))
    {
        if (IDecompressor* decompressor = GetDecompressor(entry->streamType))
            decompressor->EndStreaming(entry->stream);
        entry->stream.state = nullptr;
    }
    entry->block = block;
    entry->windowStart = 0;
    entry->window.clear();
    entry->input.clear();
    entry->inputPosition = 0;
    entry->compressedRead = 0;
    entry->stamp = m_UseCounter++;
    if (newStreamed && newType != kCompressionNone)
    {
        // A new stream for the block (the old one's state is released first).
        IDecompressor* decompressor = GetDecompressor(newType);
        // A null state after a failure here makes DecompressWindow answer -1.
        if (decompressor != nullptr && !decompressor->BeginStreaming(entry->stream))
            entry->stream.state = nullptr;
        entry->streamType = newType;
    }
}

void ArchiveStorageReader::FreeCacheEntry(CacheEntry* entry)
{
    if (entry->stream.state != nullptr)
    {
        if (IDecompressor* decompressor = GetDecompressor(entry->streamType))
            decompressor->EndStreaming(entry->stream);
    }
    VEXRA_DELETE(entry, MemLabel::File);
}

void ArchiveStorageReader::FreeAllCacheEntries()
{
    Mutex::AutoLock lock(m_CacheMutex);
    for (CacheEntry* entry : m_Cache)
        FreeCacheEntry(entry);
    m_Cache.clear();
}

size_t ArchiveStorageReader::GetCacheEntryCount()
{
    Mutex::AutoLock lock(m_CacheMutex);
    return m_Cache.size();
}

// Decodes a whole block into the entry's window. 0 is success, 1 means that stored bytes are
// missing, -1 bad data or an unsupported type, and -2 a failed file read.
int ArchiveStorageReader::DecompressBlock(CacheEntry* entry)
{
    const ArchiveBlock& block = m_Blocks[entry->block];
    entry->window.resize_uninitialized(block.uncompressedSize);
    entry->windowStart = 0;
    m_DecodeCount.fetch_add(1);
    uint64_t read = 0;
    IDecompressor* decompressor = GetDecompressor(block.CompressionType());
    if (decompressor == nullptr || block.compressedSize == block.uncompressedSize)
    {
        if (block.CompressionType() >= static_cast<int>(kMaxDecompressors))
            return -1;
        if (block.CompressionType() != kCompressionNone && block.compressedSize != block.uncompressedSize)
            return -1;
        if (!ReadStored(m_CompressedOffsets[entry->block], block.uncompressedSize, entry->window.data(), &read))
            return -2;
        return read == block.uncompressedSize ? 0 : 1;
    }
    entry->input.resize_uninitialized(block.compressedSize);
    if (!ReadStored(m_CompressedOffsets[entry->block], block.compressedSize, entry->input.data(), &read))
        return -2;
    if (read != block.compressedSize)
        return 1;
    size_t sourceLength = block.compressedSize;
    size_t targetLength = block.uncompressedSize;
    if (block.CompressionType() == kCompressionLzma && !BoundLzmaDictionary(entry->input.data(), entry->input.size(), block.uncompressedSize))
        return -1;
    const bool ok = decompressor->Decompress(entry->input.data(), &sourceLength, entry->window.data(), &targetLength);
    // The entry stays cached for its decoded bytes only, so the stored copy is freed at once.
    entry->input.clear_dealloc();
    if (!ok || targetLength != block.uncompressedSize)
        return -1;
    return 0;
}

// Replaces the window by the next part of the block, directly behind the old one. 0 is a full
// window, 1 means the end or no more input for now, and negative values are failures as in
// DecompressBlock. A block of two and a half windows takes three calls, the third making a half
// window, and a fourth answers 1.
int ArchiveStorageReader::DecompressWindow(CacheEntry* entry)
{
    const ArchiveBlock& block = m_Blocks[entry->block];
    const uint64_t start = uint64_t(entry->windowStart) + entry->window.size();
    const uint64_t left = block.uncompressedSize - start;
    const uint64_t length = left < kStreamWindowSize ? left : uint64_t(kStreamWindowSize);
    if (length == 0)
        return 1;
    IDecompressor* decompressor = block.CompressionType() != kCompressionNone ? GetDecompressor(block.CompressionType()) : nullptr;
    if (block.CompressionType() != kCompressionNone && (decompressor == nullptr || entry->stream.state == nullptr))
        return -1;
    m_DecodeCount.fetch_add(1);
    entry->windowStart = static_cast<uint32_t>(start);
    entry->window.resize_uninitialized(static_cast<size_t>(length));
    uint64_t produced = 0;
    int result = 0;
    while (produced < length)
    {
        if (entry->inputPosition == entry->input.size() && entry->compressedRead < block.compressedSize)
        {
            const uint32_t remaining = block.compressedSize - entry->compressedRead;
            const uint32_t amount = remaining < kStreamWindowSize ? remaining : kStreamWindowSize;
            entry->input.resize_uninitialized(amount);
            uint64_t read = 0;
            if (!ReadStored(m_CompressedOffsets[entry->block] + entry->compressedRead, amount, entry->input.data(), &read))
            {
                result = -2;
                break;
            }
            // Only what was read counts, so bytes that have not arrived are asked for again from
            // the same place on a later call.
            entry->input.resize_uninitialized(static_cast<size_t>(read));
            entry->inputPosition = 0;
            if (entry->compressedRead == 0 && block.CompressionType() == kCompressionLzma &&
                !BoundLzmaDictionary(entry->input.data(), entry->input.size(), block.uncompressedSize))
            {
                result = -1;
                break;
            }
            entry->compressedRead += static_cast<uint32_t>(read);
        }
        const size_t inputLeft = entry->input.size() - entry->inputPosition;
        if (decompressor == nullptr)
        {
            // A stored stream: copy.
            const uint64_t count = inputLeft < length - produced ? inputLeft : length - produced;
            if (count == 0)
            {
                result = 1;
                break;
            }
            std::memcpy(entry->window.data() + produced, entry->input.data() + entry->inputPosition, count);
            entry->inputPosition += static_cast<uint32_t>(count);
            produced += count;
            continue;
        }
        size_t sourceLength = inputLeft;
        size_t targetLength = static_cast<size_t>(length - produced);
        bool finished = false;
        if (!decompressor->DecompressStreaming(entry->stream, entry->input.data() + entry->inputPosition, &sourceLength,
                                               entry->window.data() + produced, &targetLength, &finished))
        {
            result = -1;
            break;
        }
        entry->inputPosition += static_cast<uint32_t>(sourceLength);
        produced += targetLength;
        // Neither input used nor output made: the stream has ended or lacks input, and going on
        // would loop forever.
        if (sourceLength == 0 && targetLength == 0)
        {
            result = 1;
            break;
        }
    }
    // Trims the window to the bytes really produced, after failures too. ReadBlock copies by the
    // window's size, and the next call starts from its end.
    entry->window.resize_uninitialized(static_cast<size_t>(produced));
    if (result == 0 && produced < length)
        result = 1;
    return result;
}
