/*
 * Holds the archive header's size and position arithmetic, the big-endian stores for writers and
 * the flag rule for legacy directory entries. Positions are relative to the archive's start, and
 * the header size feeds both the block info offset and the data offset. Stream archives and the
 * older block layout keep their data offset in compressedBlockInfoSize instead.
 */
#include "Runtime/Files/Archive/ArchiveStorageHeader.h"

#include <cstring>
#include "Runtime/Core/Utilities/VersionNumber.h"

const char kArchiveSignatureFS[] = "VexraFS";
const char kArchiveSignatureWeb[] = "VexraWeb";
const char kArchiveSignatureRaw[] = "VexraRaw";
const char kArchiveSignatureArchive[] = "VexraArchive";

ArchiveStorageHeader::ArchiveStorageHeader()
    : signature(kArchiveSignatureFS), formatVersion(6), playerVersion("5.x.x"), engineVersion(kEngineVersionString),
      totalSize(0), compressedBlockInfoSize(0), uncompressedBlockInfoSize(0), flags(0), parsedHeaderSize(0)
{
}

uint64_t ArchiveStorageHeader::GetHeaderSize() const
{
    if (parsedHeaderSize != 0)
        return parsedHeaderSize;
    // The 34 is 8 for the signature with its NUL, 4 for the format version, one NUL for each
    // version string, 8 for the total size and 4 each for the two block-info sizes and the flags.
    const uint64_t base = (flags & kArchiveOldWebPluginCompatibility) != 0 ? 36 : 34;
    return base + playerVersion.size() + engineVersion.size();
}

bool ArchiveStorageHeader::IsStreamArchive() const
{
    return signature == kArchiveSignatureWeb || signature == kArchiveSignatureRaw;
}

uint64_t ArchiveStorageHeader::GetBlockInfoOffset() const
{
    if ((flags & kArchiveBlockInfoAtEnd) != 0)
    {
        if (totalSize == 0)
            return UINT64_MAX;
        return totalSize - compressedBlockInfoSize;
    }
    return GetHeaderSize();
}

uint64_t ArchiveStorageHeader::GetDataOffset() const
{
    if (signature == kArchiveSignatureFS)
    {
        uint64_t offset = GetHeaderSize();
        if ((flags & kArchiveBlockInfoAtEnd) == 0)
            offset += compressedBlockInfoSize;
        return offset;
    }
    return compressedBlockInfoSize;
}

uint64_t ArchiveStorageHeader::GetHeaderAndBlockInfoSize() const
{
    if (IsStreamArchive())
        return compressedBlockInfoSize;
    if ((flags & kArchiveBlockInfoAtEnd) != 0 && totalSize == 0)
        return 0;
    // With the block info at the end this comes to the total size: for a total of 1000 and an info
    // of 100 the offset is 900, so everything must have arrived.
    return GetBlockInfoOffset() + compressedBlockInfoSize;
}

void WriteBigEndian16(uint8_t* out, uint16_t value)
{
    out[0] = static_cast<uint8_t>(value >> 8);
    out[1] = static_cast<uint8_t>(value);
}

void WriteBigEndian32(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

void WriteBigEndian64(uint8_t* out, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<uint8_t>(value >> (56 - 8 * i));
}

uint32_t LegacyNodeFlags(const core::string& path)
{
    const char* text = path.c_str();
    const char* slash = std::strrchr(text, '/');
    const char* dot = std::strrchr(slash != nullptr ? slash : text, '.');
    if (dot == nullptr)
        return kArchiveNodeSerializedFile;
    const char* extension = dot + 1;
    if (extension[0] == 0 || std::strcmp(extension, "assets") == 0 || std::strcmp(extension, "sharedAssets") == 0)
        return kArchiveNodeSerializedFile;
    return 0;
}
