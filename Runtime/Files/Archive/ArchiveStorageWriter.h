#pragma once
// Writes a "VexraFS" block archive: data blocks (chunks compressed one at a time, or one stored
// stream), then the directory of nodes, then the header. Mode 0 writes the block info at the end
// of the file, straight into the target path; any other mode writes the data to "<path>.tmp"
// first and copies it behind a block info that follows the header.
//
//     ArchiveStorageWriter writer;
//     writer.Open(path, 0);
//     writer.BeginBlock(false, kCompressionLz4, 5, 131072);
//     writer.AddData(bytes, count);              // any number of times
//     writer.AddNode("level0", 4, 0, count);     // for every node
//     writer.Finish(&crc);
//
// Every failure is logged with the target path and answered false; the writer is not reused
// after one.
#include <map>
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Utilities/Compression.h"
#include "Runtime/Files/Archive/ArchiveStorageHeader.h"
#include "Runtime/Files/FileSystem.h"

class ArchiveStorageWriter
{
public:
    ArchiveStorageWriter();
    ~ArchiveStorageWriter();
    ArchiveStorageWriter(const ArchiveStorageWriter&) = delete;
    ArchiveStorageWriter& operator=(const ArchiveStorageWriter&) = delete;

    bool Open(const core::string& path, int mode);
    bool BeginBlock(bool streamed, int compressionType, int compressionLevel, uint32_t chunkSize);
    bool AddData(const void* bytes, uint64_t count);
    bool EndBlock(bool final);
    bool AddNode(const core::string& path, uint32_t flags, uint64_t offset, uint64_t size);
    // crc: 0 in mode 0, the CRC-32 of all uncompressed data otherwise.
    bool Finish(uint32_t* crc);

    const ArchiveStorageHeader& GetHeader() const { return m_Header; }
    const dynamic_array<ArchiveBlock>& GetBlocks() const { return m_Blocks; }
    uint64_t GetDataBytesWritten() const { return m_DataWritten; }

private:
    bool WriteChunk();
    bool WriteStream(bool final);
    bool WriteBytes(const void* bytes, uint64_t count);
    bool WriteBlockInfo();
    bool WriteHeader();
    void Fail(const char* format, const char* argument = nullptr);
    void DestroyCompressor();

    core::string m_Path;
    FileAccessor* m_File;
    ArchiveStorageHeader m_Header;
    std::map<core::string, size_t> m_NodeNames;
    dynamic_array<ArchiveNode> m_Nodes;
    dynamic_array<ArchiveBlock> m_Blocks;
    ArchiveBlock m_Current;
    dynamic_array<uint8_t> m_Pending;
    dynamic_array<uint8_t> m_Output;
    ICompressor* m_Compressor;
    bool m_Streaming;
    int m_Level;
    uint32_t m_ChunkSize;
    uint64_t m_DataWritten;
    uint32_t m_Crc;
    bool m_BlockOpen;
};
