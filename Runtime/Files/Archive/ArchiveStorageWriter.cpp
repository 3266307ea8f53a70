/*
 * Turns data handed over in pieces into an archive file, with the header written last because its
 * sizes are only known then. AddData either gathers bytes in m_Pending until a chunk is full or
 * passes them straight through the streaming compressor; both paths write to m_File, add to
 * m_DataWritten and leave entries in m_Blocks. Finish closes the last block, serializes m_Blocks
 * and m_Nodes, and fills the space Open reserved at the front. The calls must run Open,
 * BeginBlock, AddData, Finish, since an archive in which no block was begun is refused. The
 * version strings in m_Header must not change in between, as the reserved space depends on them.
 */
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/CRC32.h"

namespace
{
// Output room for one pass of the streaming compressor, 128 KiB; longer output takes further
// passes of the loop in WriteStream.
constexpr uint64_t kStreamOutputSize = 0x20000;
constexpr uint64_t kStorageCopyPieceSize = 0x8000;
}  // namespace

ArchiveStorageWriter::ArchiveStorageWriter()
    : m_File(nullptr), m_Nodes(MemLabel::File), m_Blocks(MemLabel::File), m_Current{0, 0, 0}, m_Pending(MemLabel::DynamicArray),
      m_Output(MemLabel::File), m_Compressor(nullptr), m_Streaming(false), m_Level(5), m_ChunkSize(0), m_DataWritten(0),
      m_Crc(0), m_BlockOpen(false)
{
}

// Only releases what is held. An archive abandoned before Finish is closed as it stands, without
// block info or header.
ArchiveStorageWriter::~ArchiveStorageWriter()
{
    DestroyCompressor();
    if (m_File != nullptr)
    {
        m_File->Close();
        VEXRA_DELETE(m_File, MemLabel::File);
    }
}

void ArchiveStorageWriter::DestroyCompressor()
{
    if (m_Compressor != nullptr)
    {
        // Streaming has to be ended while the compressor still exists, so m_Streaming is reset
        // only after this.
        if (m_Streaming)
            m_Compressor->EndStreaming();
        VEXRA_DELETE(m_Compressor, MemLabel::File);
    }
    m_Compressor = nullptr;
    m_Streaming = false;
}

// The format must hold exactly one %s. It receives the argument or, when that is null, the target
// path; snprintf cuts a message that is too long for the buffer.
void ArchiveStorageWriter::Fail(const char* format, const char* argument)
{
    char message[kFilePathBufferSize * 2 + 128];
    std::snprintf(message, sizeof(message), format, argument != nullptr ? argument : m_Path.c_str());
    ErrorString(message);
}

bool ArchiveStorageWriter::Open(const core::string& path, int mode)
{
    m_Path = path;
    m_NodeNames.clear();
    m_Nodes.clear();
    m_Blocks.clear();
    // The flag bit carries the mode from here on: WriteChunk, WriteStream and Finish test it
    // instead of keeping the mode itself.
    if (mode == 0)
        m_Header.flags |= kArchiveBlockInfoAtEnd;
    else
        m_Header.flags &= ~static_cast<uint32_t>(kArchiveBlockInfoAtEnd);
    m_DataWritten = 0;
    const bool atEnd = (m_Header.flags & kArchiveBlockInfoAtEnd) != 0;
    m_Crc = atEnd ? 0 : CRC32::Init();

    // With the block info in front, its size depends on the number of blocks and nodes, which is
    // unknown until Finish. The data therefore waits in a temporary file that holds nothing else,
    // not even room for a header.
    core::string filePath = path;
    if (!atEnd)
        filePath.append(".tmp", 4);
    if (m_File == nullptr)
        m_File = VEXRA_NEW(FileAccessor, MemLabel::File)();
    if (!m_File->Open(filePath.c_str(), FileOpenMode::Write))
    {
        Fail("Unable to open archive file for writing: '%s'", filePath.c_str());
        return false;
    }
    // Leaves a gap of header size, so data starts right behind it and WriteHeader can later fill
    // the gap without moving anything.
    if (atEnd && (!m_File->SetFileLength(m_Header.GetHeaderSize()) || !m_File->Seek(0, FileSeekOrigin::End)))
    {
        Fail("Unable to reserve header in the archive file: '%s'");
        return false;
    }
    return true;
}

bool ArchiveStorageWriter::BeginBlock(bool streamed, int type, int level, uint32_t chunkSize)
{
    // Flushes the previous block first. Its bytes must go out under the old flags and compressor,
    // and m_Pending must be empty before m_ChunkSize changes, because AddData subtracts the
    // pending size from it.
    if (m_BlockOpen && !EndBlock(true))
        return false;
    if (m_Compressor != nullptr && (m_Compressor->GetCompressionType() != type || (streamed && !m_Compressor->BeginStreaming())))
    {
        if (m_Streaming)
        {
            m_Compressor->EndStreaming();
            m_Streaming = false;
        }
        // A stored block also drops the compressor here, since one is never created for
        // kCompressionNone. WriteChunk and WriteStream take a null compressor to mean that bytes
        // go out as they are.
        if (m_Compressor->GetCompressionType() != type)
            DestroyCompressor();
    }
    // Zero selects 128 KiB chunks.
    m_ChunkSize = chunkSize != 0 ? chunkSize : 131072;
    m_Level = level;
    if (type != kCompressionNone && m_Compressor == nullptr)
    {
        m_Compressor = CreateCompressor(type, MemLabel::File);
        if (m_Compressor == nullptr)
            return false;
    }
    if (streamed && m_Compressor != nullptr && !m_Streaming)
    {
        if (!m_Compressor->BeginStreaming())
            return false;
        m_Streaming = true;
    }
    m_Current.uncompressedSize = 0;
    m_Current.compressedSize = 0;
    m_Current.flags = static_cast<uint16_t>((type & kArchiveCompressionMask) | (streamed ? uint32_t(kArchiveBlockStreamed) : 0u));
    m_BlockOpen = true;
    return true;
}

// A short write counts as a failure. An empty one succeeds without touching the file, which lets a
// compressor pass that produced no output go through.
bool ArchiveStorageWriter::WriteBytes(const void* bytes, uint64_t count)
{
    uint64_t written = 0;
    return count == 0 || (m_File->Write(count, bytes, &written) && written == count);
}

bool ArchiveStorageWriter::AddData(const void* bytes, uint64_t count)
{
    if (!m_BlockOpen)
    {
        Fail("BeginBlock must be called before adding any data to the archive '%s'!");
        return false;
    }
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    if (m_Current.IsStreamed())
    {
        if (!m_Pending.empty())
        {
            Fail("Compression buffer must not be used for the streamed block!");
            return false;
        }
        // For a streamed block m_Pending only lives for the length of this call: WriteStream
        // consumes all of it and the compressor carries its own state to the next call.
        m_Pending.assign(in, in + count);
        const bool ok = WriteStream(false);
        m_Pending.clear();
        return ok;
    }
    uint64_t done = 0;
    // Cuts the input at chunk borders whatever the sizes of the calls. With chunks of 131072,
    // adding 300000 bytes to an empty buffer writes two chunks and keeps 37856 bytes pending until
    // more data comes or EndBlock writes them as a shorter chunk.
    while (done < count)
    {
        uint64_t take = m_ChunkSize - m_Pending.size();
        if (take > count - done)
            take = count - done;
        const size_t old = m_Pending.size();
        m_Pending.resize_uninitialized(old + static_cast<size_t>(take));
        std::memcpy(m_Pending.data() + old, in + done, static_cast<size_t>(take));
        done += take;
        if (m_Pending.size() == m_ChunkSize && !WriteChunk())
            return false;
    }
    return true;
}

bool ArchiveStorageWriter::WriteChunk()
{
    // Keeps entries of size zero out of the block table, for instance when the data ended exactly
    // on a chunk border.
    if (m_Pending.empty())
        return true;
    const bool atEnd = (m_Header.flags & kArchiveBlockInfoAtEnd) != 0;
    // The checksum covers the bytes before compression, so it does not depend on the compression
    // type or the chunk size.
    if (!atEnd)
        m_Crc = CRC32::Update(m_Crc, m_Pending.data(), m_Pending.size());
    const uint8_t* data = m_Pending.data();
    size_t size = m_Pending.size();
    uint16_t flags = m_Current.flags;
    if (m_Compressor != nullptr)
    {
        // The output gets no more room than the input. A chunk that fails to compress or does not
        // shrink is stored raw, with the compression bits cleared for that one entry, so stored
        // and compressed chunks can alternate within a block.
        m_Output.resize_uninitialized(m_Pending.size());
        size_t compressed = m_Output.size();
        if (m_Compressor->Compress(m_Pending.data(), m_Pending.size(), m_Output.data(), &compressed) && compressed < m_Pending.size())
        {
            data = m_Output.data();
            size = compressed;
        }
        else
            flags = static_cast<uint16_t>(flags & ~kArchiveCompressionMask);
    }
    if (!WriteBytes(data, size))
    {
        Fail("Failed to write compressed chunk to the archive '%s'!");
        return false;
    }
    // Each chunk becomes its own entry, so one BeginBlock can yield many blocks in the table.
    m_Blocks.push_back(ArchiveBlock{static_cast<uint32_t>(m_Pending.size()), static_cast<uint32_t>(size), flags});
    m_Current.uncompressedSize = 0;
    m_Current.compressedSize = 0;
    m_Pending.clear();
    m_DataWritten += size;
    return true;
}

// Compresses or copies m_Pending and adds to the running sizes in m_Current. A streamed block gets
// a single table entry, pushed by the final call, and none if it never received data.
bool ArchiveStorageWriter::WriteStream(bool final)
{
    const bool atEnd = (m_Header.flags & kArchiveBlockInfoAtEnd) != 0;
    if (!atEnd)
        m_Crc = CRC32::Update(m_Crc, m_Pending.data(), m_Pending.size());
    uint64_t written = 0;
    if (m_Compressor != nullptr)
    {
        m_Output.resize_uninitialized(kStreamOutputSize);
        size_t position = 0;
        // Both lengths go in as the room available and come back as the bytes used. A pass may
        // take only part of the input, so position advances by what was consumed.
        for (;;)
        {
            size_t sourceLength = m_Pending.size() - position;
            size_t targetLength = m_Output.size();
            if (!m_Compressor->CompressStreaming(m_Pending.data() + position, &sourceLength, m_Output.data(), &targetLength))
            {
                Fail("Failed to compress stream when creating archive '%s'!");
                return false;
            }
            if (!WriteBytes(m_Output.data(), targetLength))
            {
                Fail("Failed to write compressed stream to the archive '%s'!");
                return false;
            }
            position += sourceLength;
            written += targetLength;
            if (position < m_Pending.size())
                continue;
            // Once the input is used up, an ordinary call stops and leaves the rest to later
            // calls. The final call goes on with empty input until a pass neither reads nor
            // produces anything, which drains what the compressor held back.
            if (!final || (sourceLength == 0 && targetLength == 0))
                break;
        }
    }
    else
    {
        if (!WriteBytes(m_Pending.data(), m_Pending.size()))
        {
            Fail("Failed to write compressed stream to the archive '%s'!");
            return false;
        }
        written = m_Pending.size();
    }
    m_Current.uncompressedSize += static_cast<uint32_t>(m_Pending.size());
    m_Current.compressedSize += static_cast<uint32_t>(written);
    m_DataWritten += written;
    if (final && m_Current.uncompressedSize > 0)
    {
        m_Blocks.push_back(m_Current);
        m_Current.uncompressedSize = 0;
        m_Current.compressedSize = 0;
    }
    return true;
}

// For chunks, writes the partly filled one, whatever final says. For a stream, final decides
// whether the compressor is drained and the table entry is made.
bool ArchiveStorageWriter::EndBlock(bool final)
{
    if (!m_BlockOpen)
    {
        Fail("BeginBlock must be called before adding any data to the archive '%s'!");
        return false;
    }
    if (!m_Current.IsStreamed())
        return WriteChunk();
    const uint64_t room = UINT32_MAX - uint64_t(m_Current.uncompressedSize);
    if (m_Pending.size() > room)
    {
        dynamic_array<uint8_t> rest(MemLabel::DynamicArray);
        rest.assign(m_Pending.begin() + room, m_Pending.end());
        m_Pending.resize_uninitialized(static_cast<size_t>(room));
        if (!WriteStream(true))
            return false;
        m_Pending.swap(rest);
    }
    const bool ok = WriteStream(final);
    m_Pending.clear();
    return ok;
}

bool ArchiveStorageWriter::AddNode(const core::string& path, uint32_t flags, uint64_t offset, uint64_t size)
{
    if (m_NodeNames.find(path) != m_NodeNames.end())
    {
        Fail("Node '%s' already exists in the archive", path.c_str());
        return false;
    }
    for (const ArchiveNode& node : m_Nodes)
    {
        // Ranges are half open, so neighbours may touch: 0 to 100 and 100 to 150 pass, as 100 <
        // 100 fails. An empty node strictly inside another is refused, while one at its start or
        // end is accepted.
        if (node.offset < offset + size && offset < node.offset + node.size)
        {
            char message[kFilePathBufferSize * 2 + 96];
            std::snprintf(message, sizeof(message), "Node '%s' overlaps with existing node '%s' in the archive", path.c_str(), node.path.c_str());
            ErrorString(message);
            return false;
        }
    }
    // Taken before the push, the size is the index the new node will have.
    m_NodeNames.emplace(path, m_Nodes.size());
    m_Nodes.push_back(ArchiveNode{offset, size, flags, path});
    return true;
}

bool ArchiveStorageWriter::WriteBlockInfo()
{
    // The size is summed up front and must match the writes below byte for byte: 16 leading bytes,
    // two counts, 10 per block, and per node 20 bytes of numbers plus the path and its terminator.
    // Three blocks and a node "level0" give 16 + 4 + 30 + 4 + 27 = 81.
    uint64_t size = 16 + 4 + 10 * m_Blocks.size() + 4;
    for (const ArchiveNode& node : m_Nodes)
        size += 21 + node.path.size();
    if (size > UINT32_MAX)
        return false;
    dynamic_array<uint8_t> info(MemLabel::File);
    // Zero filling supplies the 16 leading bytes and the terminator after each path; neither is
    // written explicitly.
    info.resize_initialized(static_cast<size_t>(size), 0);
    uint8_t* out = info.data() + 16;
    WriteBigEndian32(out, static_cast<uint32_t>(m_Blocks.size()));
    out += 4;
    for (const ArchiveBlock& block : m_Blocks)
    {
        WriteBigEndian32(out, block.uncompressedSize);
        WriteBigEndian32(out + 4, block.compressedSize);
        WriteBigEndian16(out + 8, block.flags);
        out += 10;
    }
    WriteBigEndian32(out, static_cast<uint32_t>(m_Nodes.size()));
    out += 4;
    for (const ArchiveNode& node : m_Nodes)
    {
        WriteBigEndian64(out, node.offset);
        WriteBigEndian64(out + 8, node.size);
        WriteBigEndian32(out + 16, node.flags);
        std::memcpy(out + 20, node.path.data(), node.path.size());
        out += 21 + node.path.size();
    }
    if (!WriteBytes(info.data(), info.size()))
        return false;
    // The info is written uncompressed, hence the cleared low bits and the two equal sizes. This
    // must run before WriteHeader, which stores these fields.
    m_Header.flags = (m_Header.flags & ~0x7Fu) | kArchiveBlocksAndDirectoryCombined;
    m_Header.compressedBlockInfoSize = static_cast<uint32_t>(size);
    m_Header.uncompressedBlockInfoSize = static_cast<uint32_t>(size);
    m_Header.totalSize = m_Header.GetHeaderSize() + size + m_DataWritten;
    return true;
}

// Expects the file position at 0. The fields must add up to exactly GetHeaderSize() bytes, or they
// would overrun the buffer or leave a gap before what follows.
bool ArchiveStorageWriter::WriteHeader()
{
    const uint64_t size = m_Header.GetHeaderSize();
    dynamic_array<uint8_t> header(MemLabel::File);
    header.resize_initialized(static_cast<size_t>(size), 0);
    uint8_t* out = header.data();
    std::memcpy(out, kArchiveSignatureFS, 8);
    out += 8;
    WriteBigEndian32(out, m_Header.formatVersion);
    out += 4;
    std::memcpy(out, m_Header.playerVersion.c_str(), m_Header.playerVersion.size() + 1);
    out += m_Header.playerVersion.size() + 1;
    std::memcpy(out, m_Header.engineVersion.c_str(), m_Header.engineVersion.size() + 1);
    out += m_Header.engineVersion.size() + 1;
    WriteBigEndian64(out, m_Header.totalSize);
    WriteBigEndian32(out + 8, m_Header.compressedBlockInfoSize);
    WriteBigEndian32(out + 12, m_Header.uncompressedBlockInfoSize);
    WriteBigEndian32(out + 16, m_Header.flags);
    return WriteBytes(header.data(), header.size());
}

bool ArchiveStorageWriter::Finish(uint32_t* crc)
{
    if (m_File == nullptr)
        return false;
    if (!EndBlock(true))
    {
        Fail("Unable to process final block of to archive file: '%s'");
        return false;
    }
    const bool atEnd = (m_Header.flags & kArchiveBlockInfoAtEnd) != 0;
    core::string temporary = m_Path;
    temporary.append(".tmp", 4);
    if (!atEnd)
    {
        if (!m_File->Close())
        {
            Fail("Failed to close temporary archive file: '%s'", temporary.c_str());
            return false;
        }
        // The same accessor moves from the temporary file to the target, so WriteBytes in
        // WriteBlockInfo and the copy loop now reach the final archive.
        if (!m_File->Open(m_Path.c_str(), FileOpenMode::Write))
        {
            Fail("Unable to open final archive file for writing: %s");
            return false;
        }
        if (!m_File->SetFileLength(m_Header.GetHeaderSize()) || !m_File->Seek(0, FileSeekOrigin::End))
        {
            Fail("Unable to reserve header in the archive file: '%s'");
            return false;
        }
        m_Crc = CRC32::Finalize(m_Crc);
    }
    if (!WriteBlockInfo())
    {
        Fail("Unable to write directory to archive file: '%s'");
        return false;
    }
    if (!atEnd)
    {
        FileAccessor source;
        if (!source.Open(temporary.c_str(), FileOpenMode::Read))
        {
            Fail("Unable to open temporary archive file for reading: '%s'", temporary.c_str());
            return false;
        }
        dynamic_array<uint8_t> piece(MemLabel::File);
        piece.resize_uninitialized(kStorageCopyPieceSize);
        uint64_t copied = 0;
        // The loop ends alike at the end of the file and on a failed read or write; comparing
        // copied with m_DataWritten afterwards tells them apart. The temporary file is deleted
        // only once the count matches.
        for (;;)
        {
            uint64_t read = 0;
            if (!source.Read(piece.size(), piece.data(), &read) || read == 0 || !WriteBytes(piece.data(), read))
                break;
            copied += read;
        }
        source.Close();
        if (copied != m_DataWritten)
        {
            Fail("Copying data failed when creating archive file: '%s'");
            return false;
        }
        if (GetFileSystem() != nullptr)
            GetFileSystem()->Delete(temporary, false);
    }
    if (!m_File->Seek(0, FileSeekOrigin::Begin))
    {
        Fail("Unable to seek archive file: '%s'");
        return false;
    }
    if (!WriteHeader())
    {
        Fail("Unable to write header to archive file: '%s'");
        return false;
    }
    // Holds for both layouts, since they differ only in the order of data and block info.
    const uint64_t expected = m_DataWritten + m_Header.GetHeaderSize() + m_Header.compressedBlockInfoSize;
    const uint64_t actual = m_File->Size();
    if (actual != expected)
    {
        char message[kFilePathBufferSize + 128];
        std::snprintf(message, sizeof(message), "Mismatching archive size: '%s'. Expected %" PRIu64 ", got %" PRIu64, m_Path.c_str(), expected, actual);
        ErrorString(message);
        return false;
    }
    if (!m_File->Close())
    {
        Fail("Failed to close archive file: '%s'");
        return false;
    }
    m_BlockOpen = false;
    if (crc != nullptr)
        *crc = atEnd ? 0 : m_Crc;
    return true;
}
