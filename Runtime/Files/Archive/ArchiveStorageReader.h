#pragma once
// One parsed archive: its header, block table and directory, serving reads at any offset of the
// uncompressed data. Blocks are decoded on demand into a cache shared by every reader of the
// archive: a chunked block is decoded whole once; a streamed block is decoded forward in windows
// of 64 KiB, each reader continuing where its last read ended. Reference counted; shared by the
// archive file systems, the open files inside the archive and the loaders.
//
// The archive is outside input: every count, size, offset and string of its header, block info
// and directory is checked against the bytes that remain before it is used, and refused with
// kArchiveParseError.
#include <atomic>
#include <cstdint>
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/Compression.h"
#include "Runtime/Files/Archive/ArchiveStorageHeader.h"
#include "Runtime/Files/FileSystem.h"

class LocalFileMapping;
class MemoryFile;

class ArchiveStorageReader : public ThreadSharedObject
{
public:
    enum : uint32_t
    {
        kStreamWindowSize = 65536,
        kMaxDecompressors = 5,
        // Largest block info accepted after decompression, and largest chunked block.
        kMaxBlockInfoSize = 16u << 20,
        kMaxChunkedBlockSize = 128u << 20,
    };

    explicit ArchiveStorageReader(MemoryLabel label = MemLabel::File);
    ~ArchiveStorageReader() override;

    // Opens and parses the archive at startOffset of the entry's file. 0 done, 1 incomplete,
    // -1 error. On success the file stays acquired once for the caller (ReleaseFile).
    int Initialize(const FileEntryData& entry, uint64_t startOffset);
    // For a file that is still arriving (a download being converted), set before Initialize: the
    // header and block info must be there, but the data may follow later. Block extents are then
    // checked against the sizes the archive declares, not against the bytes present, and a stored
    // stream's directory is found by reading, as an LZMA stream's is.
    void SetIncompleteFile(bool incomplete) { m_IncompleteFile = incomplete; }

    // Parses the signature and the block-archive header or the legacy stream header ("VexraWeb",
    // "VexraRaw") from the first size bytes of an open file, without its block info: 0 done
    // (outHeader filled; a block-archive header knows its parsed size), 1 more bytes needed, -1
    // anything else, also the "VexraArchive" layout, whose header has another form.
    static int ParseHeader(FileAccessor& file, uint64_t size, ArchiveStorageHeader& outHeader);

    bool AcquireFile();
    void ReleaseFile();

    // Copies up to length bytes of the uncompressed data from offset; false at or past the end
    // and when a block fails to decode.
    bool Read(uint64_t offset, uint64_t length, void* buffer, uint64_t* outCount);

    // Maps the uncompressed data when it lies in the file as one stored run (every block stored
    // as it is, the archive a local file held open): the data is then mapping's bytes, as far as
    // the file holds them. False otherwise; reads then go through Read.
    bool MapStoredData(LocalFileMapping& mapping);

    bool HasStreamedCompressedBlocks() const;
    // Reads the stream's first bytes until the directory is known (stream archives); true when
    // it is.
    bool DiscoverDirectoryByReading();

    const ArchiveStorageHeader& GetHeader() const { return m_Header; }
    const dynamic_array<ArchiveBlock>& GetBlocks() const { return m_Blocks; }
    const dynamic_array<ArchiveNode>& GetNodes() const { return m_Nodes; }
    bool IsDirectoryKnown() const { return __atomic_load_n(&m_DirectoryKnown, __ATOMIC_ACQUIRE); }
    const dynamic_array<uint64_t>& GetUncompressedOffsets() const { return m_UncompressedOffsets; }
    const dynamic_array<uint64_t>& GetCompressedOffsets() const { return m_CompressedOffsets; }
    uint64_t GetUncompressedSize() const { return m_UncompressedOffsets.empty() ? 0 : m_UncompressedOffsets.back(); }
    uint32_t GetMaxBlockEstimate() const { return m_MaxBlockEstimate; }
    const core::string& GetNamePrefix() const { return m_NamePrefix; }
    void SetNamePrefix(const core::string& prefix) { m_NamePrefix = prefix; }
    const core::string& GetArchiveFolder() const { return m_ArchiveFolder; }
    void SetArchiveFolder(const core::string& folder) { m_ArchiveFolder = folder; }
    const char* GetPath() const { return m_Entry.GetPath(); }

    // Cache statistics (tests): windows and blocks decoded so far, and the entries held.
    uint32_t GetDecodeCount() const { return m_DecodeCount.load(); }
    size_t GetCacheEntryCount();

    // Answers whether the open file's next bytes are one of the four signatures (at most 12
    // bytes are read).
    static bool IsArchiveSignature(FileAccessor& file);

private:
    struct CacheEntry;
    class Cursor;

    int Open(uint64_t startOffset);
    int ReadSignature(Cursor& cursor);
    int ReadHeader(Cursor& cursor);
    int ReadBlockInfo(Cursor& cursor);
    int ReadLegacyStreamHeader(Cursor& cursor);
    int ReadLegacyArchive(Cursor& cursor, uint64_t startOffset);
    bool ParseLegacyDirectory(const uint8_t* bytes, uint64_t size, bool* incomplete);
    bool ValidateNodes();
    void BuildOffsetTables();
    void DiscoverDirectory(uint64_t offset, const void* bytes, uint64_t count);

    bool ReadBlock(uint32_t block, uint64_t offset, uint64_t size, uint8_t* buffer, uint64_t* outCount);
    bool ReadStored(uint64_t position, uint64_t size, void* buffer, uint64_t* outCount);
    IDecompressor* GetDecompressor(int type);

    CacheEntry* FindCachedBlock(uint32_t block, uint64_t offset);
    // Claims the least recently used idle entry and decodes the block into it; sets outRaced and
    // returns null when a whole block already has an entry (another reader claimed it first).
    CacheEntry* AcquireCacheEntry(uint32_t block, int* outResult, bool* outRaced);
    void ReleaseCacheEntry(CacheEntry* entry);
    void ResetCacheEntry(CacheEntry* entry, uint32_t block);
    void FreeCacheEntry(CacheEntry* entry);
    void FreeAllCacheEntries();
    int DecompressBlock(CacheEntry* entry);
    int DecompressWindow(CacheEntry* entry);

    ArchiveStorageHeader m_Header;
    uint8_t m_Hash[16];
    dynamic_array<ArchiveBlock> m_Blocks;
    dynamic_array<ArchiveNode> m_Nodes;
    bool m_DirectoryKnown;
    dynamic_array<uint64_t> m_UncompressedOffsets;
    dynamic_array<uint64_t> m_CompressedOffsets;
    uint32_t m_MaxBlockEstimate;

    FileEntryData m_Entry;
    FileAccessor* m_File;
    uint64_t m_FileSize;
    uint32_t m_FileUsers;
    Mutex m_FileMutex;
    uint64_t m_DataStart;
    core::string m_NamePrefix;
    core::string m_ArchiveFolder;
    bool m_WebSkip;
    bool m_IncompleteFile;

    Mutex m_DiscoveryMutex;
    MemoryFile* m_DiscoveryFile;

    Mutex m_CacheMutex;
    dynamic_array<CacheEntry*> m_Cache;
    int32_t m_UseCounter;
    std::atomic<uint32_t> m_DecodeCount;
    Mutex m_DecompressorMutex;
    IDecompressor* m_Decompressors[kMaxDecompressors];
};
