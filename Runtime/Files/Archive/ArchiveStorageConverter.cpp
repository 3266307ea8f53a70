/*
 * Converts an archive that arrives piece by piece into an archive file, either copying its bytes
 * or rewriting its data in blocks of another compression. Feed appends input to a memory storage,
 * and Process resumes where it last stopped: header, listener, directory, then CopyData or
 * RewriteData. The listener has to call OpenOutput while it handles OnHeaderRead, since Process
 * fails without an output. In threaded mode one thread runs Process and, for a rewrite, a second
 * one writes finished chunks taken from a ring of slots. Finish ends the input, joins the
 * converting thread, converts the remainder itself and completes the output.
 */
#include "Runtime/Files/Archive/ArchiveStorageConverter.h"

#include <algorithm>
#include <cstdio>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/Compression.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/MemoryFile.h"

namespace
{
// The signature is at most this long: fewer bytes cannot be told from the start of an archive.
constexpr uint64_t kMinimumHeaderProbe = 12;
// 128 KiB, used when the caller gives no chunk size or one above the reader's limit.
constexpr uint32_t kDefaultRewriteChunk = 131072;

void ReportConverterError(const char* format, const char* argument)
{
    // Leaves 160 bytes for the text around a path; snprintf cuts off anything longer instead of
    // overrunning the buffer.
    char message[kFilePathBufferSize + 160];
    std::snprintf(message, sizeof(message), format, argument);
    ErrorString(message);
}

// Whether the source's blocks already have the target's form: none of them a compressed stream,
// every one of the target type (LZ4 takes both of its types).
bool NeedsRewrite(const dynamic_array<ArchiveBlock>& blocks, int target)
{
    // One unfit block is enough to answer true. For an LZ4 target, a mix of LZ4 and LZ4HC blocks
    // can be copied, but a single uncompressed block among them forces a rewrite.
    for (const ArchiveBlock& block : blocks)
    {
        const int type = block.CompressionType();
        if (block.IsStreamed() && type != kCompressionNone)
            return true;
        const bool sameType = target == kCompressionLz4 ? (type == kCompressionLz4 || type == kCompressionLz4HC) : type == target;
        if (!sameType)
            return true;
    }
    return false;
}
}  // namespace

// Bounds the input by twice the larger of three block estimates and one chunk, plus two storage
// blocks. With an estimate of 100000 and a chunk of 131072, 300000 is larger, so 600000 bytes are
// covered. The sums are done in 64 bits because tripling a 32-bit estimate can overflow, and the
// result is capped on the way back.
uint32_t ArchiveStorageConverter::GetMaxInputBlocks(uint32_t maxBlockEstimate, uint32_t chunkSize)
{
    const uint64_t estimate = 3 * uint64_t(maxBlockEstimate);
    const uint64_t larger = estimate > chunkSize ? estimate : uint64_t(chunkSize);
    const uint64_t blocks = 2 * larger / RingBufferMemoryFileData::kBlockSize + 2;
    return blocks > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(blocks);
}

ArchiveStorageConverter::ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded)
    : m_Listener(listener), m_Storage(nullptr), m_File(nullptr), m_WritePosition(0), m_ConsumedPosition(0),
      m_Reader(nullptr), m_BytesNeeded(0), m_Processed(0), m_End(0), m_ArchiveSize(0), m_HeaderRead(false),
      m_DirectoryReported(false), m_Output(nullptr), m_Writer(nullptr), m_Buffer(MemLabel::File), m_ChunkSize(0), m_MaxInputBlocks(0),
      m_ThreadStarted(false), m_Threaded(threaded), m_Failed(false),
      m_Slots{dynamic_array<uint8_t>(MemLabel::File), dynamic_array<uint8_t>(MemLabel::File), dynamic_array<uint8_t>(MemLabel::File)},
      m_SlotCounts{0, 0, 0}, m_SlotsFilled(0), m_SlotsWritten(0), m_WriteFailed(false), m_StopWriting(false),
      m_WritingStarted(false)
{
    m_Storage = VEXRA_NEW(RingBufferMemoryFileData, MemLabel::File)(MemLabel::File);
    // The input starts without a bound, as the header must be held whole before its size is known;
    // OpenOutput may set a bound later. Reads wait for data only when a thread of their own does
    // the converting.
    m_Storage->SetUnbounded(true);
    m_Storage->SetWaiting(threaded);
    m_File = VEXRA_NEW(MemoryFile, MemLabel::File)(MemLabel::File, m_Storage, FileOpenMode::Read);
    m_Storage->Release();   // the file holds it
    m_Thread.SetName("ArchiveConverter");
    m_WritingThread.SetName("ArchiveWriter");
}

ArchiveStorageConverter::~ArchiveStorageConverter()
{
    // The order matters: waiting ends first so that the converting thread can leave, and that
    // thread must be gone before the writing thread it feeds is stopped. Only then can the writer
    // and reader go. The file comes last, because the reader reads from it and it holds the
    // storage.
    m_Storage->SetWaiting(false);
    if (m_ThreadStarted)
        m_Thread.WaitForExit(true);
    StopWriting();
    if (m_Output != nullptr)
    {
        m_Output->Close();
        VEXRA_DELETE(m_Output, MemLabel::File);
    }
    if (m_Writer != nullptr)
        VEXRA_DELETE(m_Writer, MemLabel::File);
    if (m_Reader != nullptr)
    {
        m_Reader->ReleaseFile();
        m_Reader->Release();
    }
    VEXRA_DELETE(m_File, MemLabel::File);
}

void ArchiveStorageConverter::SetThreadPriority(int32_t priority)
{
    m_Thread.SetPriority(priority);
    m_WritingThread.SetPriority(priority);
}

void ArchiveStorageConverter::Fail()
{
    // Set before the waiting ends, so that a feeder woken by the calls below finds the failure
    // when Feed checks again.
    m_Failed.store(true, std::memory_order_release);
    if (m_Threaded)
    {
        // A feeder waiting for a free block of the input wakes, and none waits again.
        m_Storage->SetWaiting(false);
        m_Storage->ReleaseUpTo(m_Storage->GetSize());
    }
}

int ArchiveStorageConverter::Feed(const void* bytes, size_t count)
{
    if (m_Failed.load(std::memory_order_acquire))
        return kConvertFailed;
    if (count > 0)
    {
        // In threaded mode this can wait for the converting thread to free input blocks. Fewer
        // bytes written than given would leave a gap in the archive, so that counts as failure.
        const uint64_t written = m_Storage->Write(m_WritePosition, count, bytes);
        m_WritePosition += written;
        if (written != count)
        {
            Fail();
            return kConvertFailed;
        }
    }
    if (!m_Threaded)
    {
        const int result = Process();
        if (result == kConvertFailed)
            Fail();
        return result;
    }
    // Checked a second time because the conversion may have failed while the write above was
    // waiting.
    if (m_Failed.load(std::memory_order_acquire))
        return kConvertFailed;
    if (!m_ThreadStarted)
    {
        m_ThreadStarted = true;
        m_Thread.Run(&ConversionThread, this, 0);
    }
    // In threaded mode this means only that the bytes were accepted; a failure to convert them
    // shows in a later Feed or in Finish.
    return kConvertDone;
}

void* ArchiveStorageConverter::ConversionThread(void* userData)
{
    ArchiveStorageConverter& self = *static_cast<ArchiveStorageConverter*>(userData);
    while (!self.m_Thread.IsQuitSignaled())
    {
        const int result = self.Process();
        if (result == kConvertFailed)
        {
            self.Fail();
            break;
        }
        // Converted to the end: what is left (the directory, closing the output) is Finish's.
        if (result == kConvertDone)
            break;
        self.WaitForInput();
    }
    return nullptr;
}

void ArchiveStorageConverter::WaitForInput()
{
    // A read just past what is there waits in the storage for the next block, its end, or the
    // end of waiting.
    uint8_t probe = 0;
    m_Storage->Read(m_Storage->GetSize(), 1, &probe);
}

// Can be called again after each new piece of input: the progress is kept in members, so finished
// steps are not repeated. The header step, and with it the call to OnHeaderRead, is passed only
// once.
int ArchiveStorageConverter::Process()
{
    if (m_Failed.load(std::memory_order_acquire))
        return kConvertFailed;
    if (!m_HeaderRead.load(std::memory_order_acquire))
    {
        const int result = ReadArchiveHeader();
        if (result != kConvertDone)
            return result;
        if (!m_Listener->OnHeaderRead(*this, *m_Reader))
            return kConvertFailed;
    }
    if (!ReportDirectory())
        return kConvertFailed;
    if (m_Output != nullptr)
        return CopyData();
    if (m_Writer != nullptr)
        return RewriteData();
    // Reached when the listener accepted the header but opened no output.
    return kConvertFailed;
}

int ArchiveStorageConverter::ReadArchiveHeader()
{
    // Zero means that the size of header and block info is still unknown. Once it is known, later
    // calls skip the probe and just wait for that many bytes.
    if (m_BytesNeeded == 0)
    {
        const uint64_t present = m_File->Size();
        if (present <= kMinimumHeaderProbe)
            return kConvertNeedsInput;
        ArchiveStorageHeader header;
        int result = kArchiveParseError;
        {
            FileAccessor probe;
            if (probe.Open(CreateFileEntryForFile(MemLabel::File, m_File, false), FileOpenMode::Read))
            {
                result = ArchiveStorageReader::ParseHeader(probe, present, header);
                probe.Close();
            }
        }
        if (result == kArchiveParseIncomplete)
            return kConvertNeedsInput;
        // Sizes the header declares bound what is kept before the archive can be parsed.
        const uint64_t needed = result == kArchiveParseDone ? header.GetHeaderAndBlockInfoSize() : 0;
        // A stream archive is limited by its compressed block info size. Others are limited by the
        // uncompressed size, and header plus block info must fit in the total size if one is
        // given: 1200 bytes needed in an archive of 1000 is refused.
        const bool bounded = header.IsStreamArchive()
                                 ? header.compressedBlockInfoSize <= ArchiveStorageReader::kMaxBlockInfoSize
                                 : header.uncompressedBlockInfoSize <= ArchiveStorageReader::kMaxBlockInfoSize &&
                                       (header.totalSize == 0 || needed <= header.totalSize);
        if (result != kArchiveParseDone || needed == 0 || !bounded)
        {
            ErrorString("The archive stream is not an archive that can be converted: its header cannot be read.");
            return kConvertFailed;
        }
        m_BytesNeeded = needed;
    }
    if (m_File->Size() < m_BytesNeeded)
        return kConvertNeedsInput;

    m_Reader = VEXRA_NEW(ArchiveStorageReader, MemLabel::File)(MemLabel::File);
    m_Reader->SetIncompleteFile(true);
    // Everything the parse reads is there now: an incomplete answer cannot improve.
    if (m_Reader->Initialize(CreateFileEntryForFile(MemLabel::File, m_File, false), 0) != kArchiveParseDone)
    {
        m_Reader->Release();
        // Cleared so that the destructor does not release the reader a second time.
        m_Reader = nullptr;
        return kConvertFailed;
    }
    m_ConsumedPosition = m_File->Position();
    m_SourceHeader = m_Reader->GetHeader();
    m_Processed.store(0, std::memory_order_relaxed);
    m_End.store(m_Reader->GetUncompressedSize(), std::memory_order_relaxed);
    m_ArchiveSize.store(m_SourceHeader.totalSize, std::memory_order_relaxed);
    // The release store comes after the reader, the header and the sizes are set. The getters load
    // this flag with acquire before they use any of them, which is why the sizes themselves can be
    // stored relaxed.
    m_HeaderRead.store(true, std::memory_order_release);
    return kConvertDone;
}

// False only when the listener refuses; having nothing to report yet counts as success. The flag
// is set before the call, so the directory is reported once at most.
bool ArchiveStorageConverter::ReportDirectory()
{
    if (m_DirectoryReported || m_Reader == nullptr || !m_Reader->IsDirectoryKnown())
        return true;
    m_DirectoryReported = true;
    return m_Listener->OnDirectoryRead(*this, *m_Reader);
}

// Works once, and only after the header has been parsed. The source's blocks decide between plain
// copy and rewrite.
bool ArchiveStorageConverter::OpenOutput(const core::string& path, int compressionType, uint32_t chunkSize)
{
    if (m_Output != nullptr || m_Writer != nullptr || m_Reader == nullptr)
        return false;
    // A stream that does not say how long it is cannot be copied: its end is not known.
    const bool rewrite = NeedsRewrite(m_Reader->GetBlocks(), compressionType) || m_SourceHeader.totalSize == 0;
    if (rewrite)
    {
        if (chunkSize == 0 || chunkSize > ArchiveStorageReader::kMaxChunkedBlockSize)
            chunkSize = kDefaultRewriteChunk;
        const bool streamed = compressionType == kCompressionNone;
        m_ChunkSize = chunkSize;
        m_Writer = VEXRA_NEW(ArchiveStorageWriter, MemLabel::File)();
        if (!m_Writer->Open(path, 0) || !m_Writer->BeginBlock(streamed, compressionType, 1, streamed ? 0xFFFFFFFFu : chunkSize))
        {
            VEXRA_DELETE(m_Writer, MemLabel::File);
            m_Writer = nullptr;
            return false;
        }
        // The bound has to leave room for what the reader needs at one time; otherwise the feeder
        // would wait for space while the converter waits for input.
        if (m_Threaded)
        {
            m_Storage->SetUnbounded(false);
            m_Storage->SetMaxBlocks(m_MaxInputBlocks != 0 ? m_MaxInputBlocks
                                                          : GetMaxInputBlocks(m_Reader->GetMaxBlockEstimate(), chunkSize));
        }
        return true;
    }
    m_Output = VEXRA_NEW(FileAccessor, MemLabel::File)();
    if (!m_Output->Open(path.c_str(), FileOpenMode::Write))
    {
        ReportConverterError("Unable to open archive file for writing: '%s'", path.c_str());
        VEXRA_DELETE(m_Output, MemLabel::File);
        m_Output = nullptr;
        return false;
    }
    // A copy counts bytes of the archive file, while a rewrite counts uncompressed bytes, so the
    // end set by ReadArchiveHeader is replaced here.
    m_End.store(m_SourceHeader.totalSize, std::memory_order_relaxed);
    return true;
}

// Copies from byte 0, header included, which works because no input is released before this point.
// Each piece is released only after it has been written.
int ArchiveStorageConverter::CopyData()
{
    m_Buffer.resize_uninitialized(kCopyPieceSize);
    uint64_t processed = m_Processed.load(std::memory_order_relaxed);
    const uint64_t end = m_End.load(std::memory_order_relaxed);
    while (processed < end)
    {
        const uint64_t want = end - processed < kCopyPieceSize ? end - processed : uint64_t(kCopyPieceSize);
        uint64_t read = 0;
        if (!m_File->Read(processed, want, m_Buffer.data(), &read))
            return kConvertFailed;
        if (read == 0)
            return kConvertNeedsInput;
        uint64_t written = 0;
        if (!m_Output->Write(read, m_Buffer.data(), &written) || written != read)
            return kConvertFailed;
        processed += read;
        m_Processed.store(processed, std::memory_order_relaxed);
        m_ConsumedPosition = processed;
        m_Storage->ReleaseUpTo(m_ConsumedPosition);
    }
    return kConvertDone;
}

int ArchiveStorageConverter::RewriteData()
{
    if (!m_Threaded)
        m_Buffer.resize_uninitialized(m_ChunkSize);
    uint64_t processed = m_Processed.load(std::memory_order_relaxed);
    const uint64_t end = m_End.load(std::memory_order_relaxed);
    while (processed < end)
    {
        // The last chunk is cut to what is left: with chunks of 131072, 300000 bytes are asked for
        // as 131072, 131072 and 37856.
        const uint64_t want = end - processed < m_ChunkSize ? end - processed : uint64_t(m_ChunkSize);
        uint8_t* target = m_Threaded ? AcquireWriteSlot() : m_Buffer.data();
        uint64_t count = 0;
        if (target == nullptr || !m_Reader->Read(processed, want, target, &count))
            return kConvertFailed;
        // A stream's directory comes with its first bytes: it is reported as soon as it is known.
        if (!ReportDirectory())
            return kConvertFailed;
        // The slot acquired above is not lost: m_SlotsFilled has not moved, so the next call gets
        // the same slot again.
        if (count == 0)
            return kConvertNeedsInput;
        if (!(m_Threaded ? SubmitWriteSlot(count) : m_Writer->AddData(target, count)))
            return kConvertFailed;
        processed += count;
        m_Processed.store(processed, std::memory_order_relaxed);
        m_ConsumedPosition = GetRewriteConsumedPosition(processed);
        m_Storage->ReleaseUpTo(m_ConsumedPosition);
    }
    return kConvertDone;
}

uint8_t* ArchiveStorageConverter::AcquireWriteSlot()
{
    if (!m_WritingStarted)
    {
        m_WritingStarted = true;
        m_WritingThread.SetPriority(m_Thread.GetPriority());
        m_WritingThread.Run(&WritingThread, this, 0);
    }
    const uint64_t filled = m_SlotsFilled.load(std::memory_order_relaxed);
    // Both counters only grow, and their difference is the number of slots in use. With three
    // slots, 4 filled and 1 written means waiting; once 2 are written, slot 4 % 3 = 1 is free. The
    // condition is tested again after each signal, as a signal alone does not prove that a slot is
    // free.
    while (filled - m_SlotsWritten.load(std::memory_order_acquire) >= kWriteSlots && !m_WriteFailed.load(std::memory_order_acquire))
        m_SlotWritten.WaitForSignal();
    if (m_WriteFailed.load(std::memory_order_acquire))
        return nullptr;
    dynamic_array<uint8_t>& slot = m_Slots[filled % kWriteSlots];
    slot.resize_uninitialized(m_ChunkSize);
    return slot.data();
}

bool ArchiveStorageConverter::SubmitWriteSlot(uint64_t count)
{
    const uint64_t filled = m_SlotsFilled.load(std::memory_order_relaxed);
    m_SlotCounts[filled % kWriteSlots] = count;
    // Published after the data and its count are in place, so the writing thread's acquire load
    // sees both. A write error may show only here or in a later call, as chunks are written behind
    // the converter's back.
    m_SlotsFilled.store(filled + 1, std::memory_order_release);
    m_SlotFilled.Signal();
    return !m_WriteFailed.load(std::memory_order_acquire);
}

void* ArchiveStorageConverter::WritingThread(void* userData)
{
    ArchiveStorageConverter& self = *static_cast<ArchiveStorageConverter*>(userData);
    for (;;)
    {
        const uint64_t written = self.m_SlotsWritten.load(std::memory_order_relaxed);
        if (written == self.m_SlotsFilled.load(std::memory_order_acquire))
        {
            // Everything queued is written: the end, or a wait for the next chunk.
            if (self.m_StopWriting.load(std::memory_order_acquire) &&
                written == self.m_SlotsFilled.load(std::memory_order_acquire))
                break;
            self.m_SlotFilled.WaitForSignal();
            continue;
        }
        const size_t slot = written % kWriteSlots;
        // After a failure the rest is dropped, so that the converting thread never waits for it.
        if (!self.m_WriteFailed.load(std::memory_order_relaxed) &&
            !self.m_Writer->AddData(self.m_Slots[slot].data(), self.m_SlotCounts[slot]))
            self.m_WriteFailed.store(true, std::memory_order_release);
        // Hands the slot back to the converting thread, so it must follow the last use of the
        // slot's data.
        self.m_SlotsWritten.store(written + 1, std::memory_order_release);
        self.m_SlotWritten.Signal();
    }
    return nullptr;
}

// To be called when no more chunks will be submitted. The writing thread looks at the flag only
// with an empty queue, so chunks already queued are still handled. A second call, such as the
// destructor's after Finish, just returns the result.
bool ArchiveStorageConverter::StopWriting()
{
    if (m_WritingStarted)
    {
        m_StopWriting.store(true, std::memory_order_release);
        m_SlotFilled.Signal();
        m_WritingThread.WaitForExit(false);
        m_WritingStarted = false;
        m_StopWriting.store(false, std::memory_order_release);
    }
    return !m_WriteFailed.load(std::memory_order_acquire);
}

uint64_t ArchiveStorageConverter::GetRewriteConsumedPosition(uint64_t processed) const
{
    // What the reader read last is consumed, except when that was the start of a chunked block
    // that was not all there yet: such a block is read again whole, from its start.
    const uint64_t position = m_File->Position();
    const dynamic_array<uint64_t>& offsets = m_Reader->GetUncompressedOffsets();
    const dynamic_array<ArchiveBlock>& blocks = m_Reader->GetBlocks();
    // The last block that starts at or before processed: with starts 0, 100 and 200, both 100 and
    // 150 give block 1.
    const size_t block = static_cast<size_t>(std::upper_bound(offsets.begin(), offsets.end(), processed) - offsets.begin()) - 1;
    if (block >= blocks.size() || blocks[block].IsStreamed())
        return position;   // a stream's reader keeps what it read before the position
    const uint64_t start = m_SourceHeader.GetDataOffset() + m_Reader->GetCompressedOffsets()[block];
    // If that block starts at 5000 in the file and the reader has got to 5600, only the input
    // before 5000 may be released.
    return start < position ? start : position;
}

bool ArchiveStorageConverter::Finish(uint32_t* crc)
{
    if (crc != nullptr)
        *crc = 0;
    m_Storage->Finish();
    m_Storage->SetWaiting(false);
    if (m_ThreadStarted)
        m_Thread.WaitForExit(true);
    // The converting thread has ended, so this runs alone on the caller's thread and handles
    // whatever input was left. If all was converted already, it just returns done.
    const int result = Process();
    if (result != kConvertDone)
    {
        if (result == kConvertFailed)
            Fail();
        return false;
    }
    // The input is complete and converted; later feeds are refused.
    m_Failed.store(true, std::memory_order_release);
    if (m_Output != nullptr)
    {
        // Closed here rather than in the destructor because the result decides whether the copy
        // succeeded. A copy leaves the crc at 0.
        const bool closed = m_Output->Close();
        VEXRA_DELETE(m_Output, MemLabel::File);
        m_Output = nullptr;
        if (!closed)
        {
            ErrorString("Failed to close archive file after conversion");
            return false;
        }
        return true;
    }
    // The writing thread must have ended before the nodes are added, as it uses the same writer.
    if (m_Writer == nullptr || !StopWriting() || !m_Reader->IsDirectoryKnown())
        return false;
    // The data is the same bytes in new blocks, so the source's node offsets stay valid; a node the
    // writer refuses (its message logged) is left out.
    for (const ArchiveNode& node : m_Reader->GetNodes())
        m_Writer->AddNode(node.path, node.flags, node.offset, node.size);
    return m_Writer->Finish(crc);
}

float ArchiveStorageConverter::GetProgress() const
{
    if (!m_HeaderRead.load(std::memory_order_acquire))
        return 0.0f;
    const uint64_t end = m_End.load(std::memory_order_relaxed);
    if (end == 0)
        return 0.0f;
    // Divided as doubles, since a float cannot hold large byte counts exactly; 250 of 1000 gives
    // 0.25.
    return static_cast<float>(double(m_Processed.load(std::memory_order_relaxed)) / double(end));
}

uint64_t ArchiveStorageConverter::GetArchiveSize() const
{
    // Zero also when the header itself states no total size.
    return m_HeaderRead.load(std::memory_order_acquire) ? m_ArchiveSize.load(std::memory_order_relaxed) : 0;
}

const dynamic_array<ArchiveNode>* ArchiveStorageConverter::GetNodes() const
{
    if (!m_HeaderRead.load(std::memory_order_acquire) || !m_Reader->IsDirectoryKnown())
        return nullptr;
    // The array belongs to the reader, so the pointer must not be used after the converter is
    // destroyed.
    return &m_Reader->GetNodes();
}

uint64_t ArchiveStorageConverter::GetExpectedOutputSize() const
{
    if (!m_HeaderRead.load(std::memory_order_acquire))
        return 0;
    // An estimate built from the source's block count: two blocks and one node with a 5-character
    // path add 24 + 20 + 26 = 70 bytes to the data and header sizes. It grows once the directory
    // is known.
    uint64_t size = m_End.load(std::memory_order_relaxed) + m_SourceHeader.GetHeaderSize() + 4 + 20 +
                    10 * uint64_t(m_Reader->GetBlocks().size());
    if (const dynamic_array<ArchiveNode>* nodes = GetNodes())
        for (const ArchiveNode& node : *nodes)
            size += 21 + node.path.size();
    return size;
}
