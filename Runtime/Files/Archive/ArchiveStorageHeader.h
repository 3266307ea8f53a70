#pragma once
// The asset-bundle archive format. Every integer is big-endian; strings end with one NUL.
//
// "VexraFS" block archive: header (signature, format version, player version, engine version,
// total size u64, compressed and uncompressed block-info size u32, flags u32), the block info
// (16-byte hash, block count, 10-byte block records, and with flag 0x40 a node count and node
// records of offset u64, size u64, flags u32, path) and the data blocks. With flag 0x80 the
// block info stands at the end. "VexraWeb" (one LZMA stream) and "VexraRaw" (one stored stream)
// keep a legacy header and their directory at the start of the uncompressed data;
// "VexraArchive" is the older block layout of format version 5.
#include <cstdint>
#include "Runtime/Core/Containers/String.h"

extern const char kArchiveSignatureFS[];        // "VexraFS"
extern const char kArchiveSignatureWeb[];       // "VexraWeb"
extern const char kArchiveSignatureRaw[];       // "VexraRaw"
extern const char kArchiveSignatureArchive[];   // "VexraArchive"

enum : uint32_t
{
    kArchiveCompressionMask = 0x3F,
    kArchiveBlocksAndDirectoryCombined = 0x40,   // header: the block info holds the directory
    kArchiveBlockInfoAtEnd = 0x80,
    kArchiveOldWebPluginCompatibility = 0x100,   // in memory only: "VexraWeb" with the format-6 layout
    kArchiveBlockStreamed = 0x40,                // block flags
    kArchiveNodeDirectory = 1,
    kArchiveNodeSerializedFile = 4,
    kArchiveMaxFormatVersion = 6,
};

// Results of the parsing steps.
enum ArchiveParseResult : int32_t
{
    kArchiveParseError = -1,
    kArchiveParseDone = 0,
    kArchiveParseIncomplete = 1,
};

struct ArchiveStorageHeader
{
    // "VexraFS", format 6, "5.x.x", the engine's version (the one serialized files carry),
    // everything else 0.
    ArchiveStorageHeader();

    core::string signature;
    uint32_t formatVersion;
    core::string playerVersion;
    core::string engineVersion;
    uint64_t totalSize;
    uint32_t compressedBlockInfoSize;
    uint32_t uncompressedBlockInfoSize;
    uint32_t flags;
    // Bytes the header took when it was read (0: not read; the size rule applies).
    uint64_t parsedHeaderSize;

    // 34 + the two version lengths (36 + them with flag 0x100), or the parsed size when known.
    uint64_t GetHeaderSize() const;
    // UINT64_MAX when the block info is at the end and the total size is 0.
    uint64_t GetBlockInfoOffset() const;
    uint64_t GetDataOffset() const;
    // Bytes needed before the block info can be parsed; 0 when unknown.
    uint64_t GetHeaderAndBlockInfoSize() const;
    bool IsStreamArchive() const;
};

struct ArchiveBlock
{
    uint32_t uncompressedSize;
    uint32_t compressedSize;
    uint16_t flags;

    int CompressionType() const { return flags & kArchiveCompressionMask; }
    bool IsStreamed() const { return (flags & kArchiveBlockStreamed) != 0; }
};

struct ArchiveNode
{
    uint64_t offset;
    uint64_t size;
    uint32_t flags;
    core::string path;
};

// Big-endian stores for writers.
void WriteBigEndian16(uint8_t* out, uint16_t value);
void WriteBigEndian32(uint8_t* out, uint32_t value);
void WriteBigEndian64(uint8_t* out, uint64_t value);

// Node flags of a legacy directory entry: 4 when the extension (after the last '.' that follows
// the last '/') is empty, "assets" or "sharedAssets"; otherwise 0.
uint32_t LegacyNodeFlags(const core::string& path);
