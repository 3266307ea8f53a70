#pragma once
// Turns an archive that arrives as a stream of bytes (a download) into a file that can be read at
// any position. The bytes are fed piece by piece; as soon as the header and block info are in,
// the archive is parsed and the listener chooses the target (OpenOutput); the archive is then
// copied unchanged, or rewritten block by block in another compression through the archive
// writer, while the rest arrives.
//
//     ArchiveStorageConverter* converter = VEXRA_NEW(ArchiveStorageConverter, MemLabel::File)(&listener, true);
//     converter->Feed(bytes, count);     // per received piece: 0 accepted, 1 more needed, -1 failed
//     converter->Finish(&crc);           // after the last piece
//     VEXRA_DELETE(converter, MemLabel::File);
//
// Not threaded, every Feed runs the conversion as far as the bytes allow, on the caller's thread.
// Threaded, Feed only stores the bytes and a conversion thread of the converter's own does the
// rest, waiting while data is missing; in a rewrite the input is then bounded, and Feed waits while
// it is full, and the decoded chunks go through a few slots to a writing thread that compresses
// and writes them while the next ones are decoded. Finish unblocks and joins the threads before
// its last steps, so that afterwards only the caller's thread touches the converter. The listener
// is called on whichever thread converts.
//
// The stream is outside input: a failure is logged (by the reader, the writer or here) and makes
// every later Feed answer -1 and Finish false; what was written of the output stays where it is.
#include <atomic>
#include <cstdint>
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/Archive/ArchiveStorageHeader.h"

class ArchiveStorageConverter;
class ArchiveStorageReader;
class ArchiveStorageWriter;
class FileAccessor;
class MemoryFile;
class RingBufferMemoryFileData;

class IArchiveStorageConverterListener
{
public:
    // The header and block info are parsed: open the output here (OpenOutput). False aborts.
    virtual bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) = 0;
    // The directory is known: at once for block archives, after the first decoded bytes for
    // stream archives. False aborts.
    virtual bool OnDirectoryRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) = 0;

protected:
    ~IArchiveStorageConverterListener() = default;
};

class ArchiveStorageConverter
{
public:
    enum : int
    {
        kConvertFailed = -1,
        kConvertDone = 0,
        kConvertNeedsInput = 1,
    };
    // Bytes a copy moves per write; blocks of the input storage.
    static constexpr uint32_t kCopyPieceSize = 65536;

    ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded);
    ~ArchiveStorageConverter();
    ArchiveStorageConverter(const ArchiveStorageConverter&) = delete;
    ArchiveStorageConverter& operator=(const ArchiveStorageConverter&) = delete;

    // The conversion thread's priority (applied when it starts, or at once when it runs).
    void SetThreadPriority(int32_t priority);
    // Bounds the input of a threaded rewrite to this many blocks instead of GetMaxInputBlocks'
    // (the storage keeps at least four). Before the first Feed; the caller answers for the input
    // of one chunk fitting.
    void SetMaxInputBlocks(uint32_t blocks) { m_MaxInputBlocks = blocks; }

    // 0 accepted (or the conversion finished), 1 more bytes needed, -1 failure.
    int Feed(const void* bytes, size_t count);
    // From OnHeaderRead: the target file and its compression (2 takes LZ4 blocks of type 2 or 3
    // as they are). An archive already in that form is copied byte for byte; otherwise it is
    // rewritten in blocks of chunkSize (one stored stream for type 0), its block info at the end.
    bool OpenOutput(const core::string& path, int compressionType, uint32_t chunkSize);
    // The end of the input: true when the whole archive was converted and the output closed. crc
    // receives 0: neither a copy nor the writer's block-info-at-end mode computes one.
    bool Finish(uint32_t* crc);

    // Processed / end of the copy or rewrite once the header is read; else 0. Any thread.
    float GetProgress() const;
    // The source header's total size once read; else 0. Any thread.
    uint64_t GetArchiveSize() const;
    // The source's nodes once its directory is known; else null.
    const dynamic_array<ArchiveNode>* GetNodes() const;
    // Once the header is read, an upper bound of the output's size: the data, the source header,
    // and a block info with every node and block; else 0.
    uint64_t GetExpectedOutputSize() const;
    bool IsThreaded() const { return m_Threaded; }
    bool HasRewriter() const { return m_Writer != nullptr; }

    // Input blocks a threaded rewrite may hold: room for twice the larger of three reader block
    // estimates and one chunk, plus two. Computed in 64 bits, at least one block.
    static uint32_t GetMaxInputBlocks(uint32_t maxBlockEstimate, uint32_t chunkSize);

private:
    int Process();
    int ReadArchiveHeader();
    bool ReportDirectory();
    int CopyData();
    int RewriteData();
    uint64_t GetRewriteConsumedPosition(uint64_t processed) const;
    // Blocks until the input holds more than it does now, ends, or stops waiting.
    void WaitForInput();
    void Fail();
    static void* ConversionThread(void* userData);

    // The write pipeline of a threaded rewrite: slots that the converting thread fills (one chunk
    // each, in order) and the writing thread hands to the writer. One filler and one writer.
    enum : uint32_t
    {
        kWriteSlots = 3,
    };
    // The slot the next chunk is decoded into, once one is free; null when the writing failed.
    uint8_t* AcquireWriteSlot();
    bool SubmitWriteSlot(uint64_t count);
    // Lets the writing thread write what is queued and end; false when a write failed.
    bool StopWriting();
    static void* WritingThread(void* userData);

    IArchiveStorageConverterListener* m_Listener;
    RingBufferMemoryFileData* m_Storage;   // held by m_File
    MemoryFile* m_File;
    uint64_t m_WritePosition;
    uint64_t m_ConsumedPosition;
    ArchiveStorageReader* m_Reader;
    ArchiveStorageHeader m_SourceHeader;
    uint64_t m_BytesNeeded;
    std::atomic<uint64_t> m_Processed;
    std::atomic<uint64_t> m_End;
    std::atomic<uint64_t> m_ArchiveSize;
    std::atomic<bool> m_HeaderRead;
    bool m_DirectoryReported;
    FileAccessor* m_Output;
    ArchiveStorageWriter* m_Writer;
    dynamic_array<uint8_t> m_Buffer;
    uint32_t m_ChunkSize;
    uint32_t m_MaxInputBlocks;
    Thread m_Thread;
    bool m_ThreadStarted;
    bool m_Threaded;
    std::atomic<bool> m_Failed;

    dynamic_array<uint8_t> m_Slots[kWriteSlots];
    uint64_t m_SlotCounts[kWriteSlots];
    std::atomic<uint64_t> m_SlotsFilled;    // by the converting thread
    std::atomic<uint64_t> m_SlotsWritten;   // by the writing thread
    std::atomic<bool> m_WriteFailed;
    std::atomic<bool> m_StopWriting;
    Semaphore m_SlotFilled;
    Semaphore m_SlotWritten;
    Thread m_WritingThread;
    bool m_WritingStarted;
};
