#pragma once
// What the rigid-body layer is given by the engine: its error stream into the engine's log, the
// task dispatcher's worker count, and the byte stream that cooked collision data is written to and
// read from.
//
//     PhysicsErrorStream::Report(kPhysicsErrorInvalidParameter, "bad radius", __FILE__, __LINE__);
//     MemoryStream stream;            // owns a buffer that grows as it is written
//     stream.Write(bytes, count);
//     MemoryStream view(data, size);  // reads the caller's bytes
//     view.Read(out, 64);
//
// Main thread, except Report, which may be called from any thread (the log accepts that).
#include <cstddef>
#include <cstdint>
#include <vector>

// Error codes of the rigid-body layer's reports.
enum : int32_t
{
    kPhysicsErrorDebugInfo = 1,
    kPhysicsErrorDebugWarning = 2,
    kPhysicsErrorInvalidParameter = 4,
    kPhysicsErrorInvalidOperation = 8,
    kPhysicsErrorOutOfMemory = 16,
    kPhysicsErrorInternal = 32,
    kPhysicsErrorAbort = 64,
    kPhysicsErrorPerformanceWarning = 128,
};

namespace PhysicsErrorStream
{
// Debug and performance warnings are dropped; every other report becomes an error
// "[Physics.PhysX] <message>" with the reporter's file and line (debug information is also logged
// as a plain message first). The text is cut at 10239 characters.
void Report(int32_t code, const char* message, const char* file, int32_t line);
inline constexpr size_t kMaxReportLength = 10239;
}  // namespace PhysicsErrorStream

// The threads a simulation may use: the job queue's workers and the calling thread. (Debian's
// Bullet is built without thread safety, so the step runs on the calling thread; the count is what
// the dispatcher reports all the same.)
int32_t GetPhysicsDispatcherWorkerCount();

// A byte stream over an owned buffer or the caller's. Writes go at the written size and grow the
// buffer (by 4096 bytes for writes up to 4096, else by twice the write) whenever they would reach
// its capacity; reads go from the read position up to the capacity (a stream made over the
// caller's bytes reads them all; grown memory is zeroed).
class MemoryStream
{
public:
    // size bytes of its own (zeroed), or a view of the caller's buffer of that size.
    explicit MemoryStream(size_t size = 0);
    MemoryStream(uint8_t* buffer, size_t size);
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    size_t Write(const void* source, size_t count);
    // At most count bytes, fewer at the end of the capacity; the number read.
    size_t Read(void* destination, size_t count);

    const uint8_t* GetData() const { return m_Data; }
    size_t GetWrittenSize() const { return m_Written; }
    size_t GetCapacity() const { return m_Capacity; }
    size_t GetReadPosition() const { return m_ReadPosition; }
    void SetReadPosition(size_t position) { m_ReadPosition = position < m_Capacity ? position : m_Capacity; }
    // Written size back to 0 (the buffer is kept).
    void Clear() { m_Written = 0; }
    // The written bytes.
    std::vector<uint8_t> TakeWrittenBytes() const { return std::vector<uint8_t>(m_Data, m_Data + m_Written); }

private:
    std::vector<uint8_t> m_Owned;
    uint8_t* m_Data = nullptr;
    size_t m_Capacity = 0;
    size_t m_Written = 0;
    size_t m_ReadPosition = 0;
};
