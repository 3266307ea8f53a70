/*
 * Gives callers a single file handle with its own position, built from a heap-allocated
 * FileEntryData and FileAccessor that Open creates and Close frees. Both pointers are set together
 * and cleared together, so a null pointer means closed, and the other methods then answer 0 or
 * false. Reads and writes pass m_Position to the accessor explicitly and then move it by the count
 * the accessor reports.
 */
#include "Runtime/Files/File.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/Thread.h"

File::File() : m_Entry(nullptr), m_Accessor(nullptr), m_Position(0), m_Reserved(0) {}

File::~File()
{
    Close();
}

bool File::Open(const FileEntryData& entry, FileOpenMode mode, uint32_t flags)
{
    Close();
    m_Position = 0;
    m_Entry = VEXRA_NEW(FileEntryData, MemLabel::Resource)(entry);
    m_Accessor = VEXRA_NEW(FileAccessor, MemLabel::Resource)();

    // A refused path (no handler) cannot start to work by waiting: it gets one attempt only.
    const int attempts = (flags & kRetryOpen) != 0 && m_Entry->HasHandler() ? kOpenAttempts : 1;
    // The pause comes before each retry and not after the last one: five attempts sleep four
    // times, so a missing file costs about 0.8 seconds.
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt != 0)
            Thread::Sleep(kOpenRetryDelay);
        if (m_Accessor->Open(*m_Entry, mode))
            return true;
    }
    Close();
    return false;
}

bool File::Open(const core::string& path, FileOpenMode mode, uint32_t flags)
{
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
    {
        Close();
        return false;
    }
    FileEntryData entry(fileSystem->ResolvePath(path));
    return Open(entry, mode, flags);
}

size_t File::Read(void* buffer, size_t length)
{
    return ReadAt(m_Position, buffer, length);
}

size_t File::ReadAt(uint64_t position, void* buffer, size_t length)
{
    VEXRA_ASSERT(buffer != nullptr || length == 0);
    // Starts at 0 because the accessor leaves it untouched when the entry has no handler.
    // ReadAt(100, buffer, 50) with 20 bytes left returns 20 and moves the position to 120.
    uint64_t read = 0;
    if (m_Accessor != nullptr)
        m_Accessor->Read(position, length, buffer, &read);
    m_Position = position + read;
    return static_cast<size_t>(read);
}

bool File::Write(const void* buffer, size_t length)
{
    VEXRA_ASSERT(buffer != nullptr || length == 0);
    if (m_Accessor == nullptr)
        return false;
    uint64_t written = 0;
    const bool ok = m_Accessor->Write(m_Position, length, buffer, &written);
    // A partial write still advances the position by what was written, although the result is
    // false.
    m_Position += written;
    return ok && written == length;
}

uint64_t File::GetFileLength()
{
    if (m_Entry == nullptr)
        return 0;
    const int64_t size = m_Entry->GetSize();
    return size < 0 ? 0 : static_cast<uint64_t>(size);
}

bool File::Lock(FileLockMode mode)
{
    return m_Entry != nullptr && m_Entry->Lock(mode);
}

bool File::Close()
{
    bool ok = true;
    // An accessor without handler (its path was refused) never had anything open to close.
    if (m_Accessor != nullptr && m_Accessor->GetEntry().m_Accessor != nullptr && !m_Accessor->Close())
    {
        core::string message("Closing file ");
        message.append(m_Entry != nullptr ? m_Entry->GetPath() : "");
        ErrorString(message.c_str());
        ok = false;
    }
    VEXRA_DELETE(m_Entry, MemLabel::Resource);
    VEXRA_DELETE(m_Accessor, MemLabel::Resource);
    m_Entry = nullptr;
    m_Accessor = nullptr;
    m_Reserved = 0;
    return ok;
}
