/*
 * Forwards physics reports to the engine log, derives a worker count from the job queue, and
 * implements a growable byte stream. Reads and writes advance separate positions over one buffer.
 */
#include "Runtime/Physics/PhysicsHost.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/JobQueue.h"

void PhysicsErrorStream::Report(int32_t code, const char* message, const char* file, int32_t line)
{
    if (code == kPhysicsErrorDebugWarning || code == kPhysicsErrorPerformanceWarning)
        return;
    char text[kMaxReportLength + 1];
    std::snprintf(text, sizeof(text), "[Physics.PhysX] %s", message != nullptr ? message : "");
    if (code == kPhysicsErrorDebugInfo)
        ReportMessage(text, 0, file, line, kLogModeLog, 0);
    ReportMessage(text, 0, file, line, kLogModeError, 0);
}

int32_t GetPhysicsDispatcherWorkerCount()
{
    // Never below 1: no queue gives 1, three workers give 4.
    const JobQueue* queue = GetJobQueue();
    return (queue != nullptr ? queue->GetWorkerCount() : 0) + 1;
}

MemoryStream::MemoryStream(size_t size) : m_Owned(size), m_Data(m_Owned.data()), m_Capacity(size) {}

// A null buffer gets capacity 0, so the first write allocates.
MemoryStream::MemoryStream(uint8_t* buffer, size_t size) : m_Data(buffer), m_Capacity(buffer != nullptr ? size : 0) {}

size_t MemoryStream::Write(const void* source, size_t count)
{
    // An exact fit also grows: 4000 written plus 96 against 4096 reallocates to 8192.
    if (!(m_Written + count < m_Capacity))
    {
        const size_t growth = count <= 4096 ? 4096 : 2 * count;
        std::vector<uint8_t> grown(m_Capacity + growth);
        if (m_Written > 0)
            std::memcpy(grown.data(), m_Data, m_Written);
        // From here the stream uses its own storage; a caller's buffer receives no further bytes.
        m_Owned = std::move(grown);
        m_Data = m_Owned.data();
        m_Capacity += growth;
    }
    if (count > 0)
        std::memcpy(m_Data + m_Written, source, count);
    m_Written += count;
    return count;
}

size_t MemoryStream::Read(void* destination, size_t count)
{
    // Bounded by capacity, not by m_Written; at the end it returns 0.
    count = std::min(count, m_Capacity - m_ReadPosition);
    if (count > 0)
        std::memcpy(destination, m_Data + m_ReadPosition, count);
    m_ReadPosition += count;
    return count;
}
