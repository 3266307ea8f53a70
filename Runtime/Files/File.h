#pragma once
// File: a small handle on one open file, with its own read/write position and an open that can
// wait for a file that is not there yet.
//
//     File file;
//     if (file.Open(path, FileOpenMode::Read, File::kRetryOpen))
//         file.Read(buffer, size);
//     file.Close();
//
// A File belongs to one thread at a time.
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Files/FileSystem.h"

class File
{
public:
    enum : uint32_t
    {
        // Open makes up to kOpenAttempts attempts, kOpenRetryDelay seconds apart, instead of one.
        kRetryOpen = 2,
    };
    static constexpr int kOpenAttempts = 5;
    static constexpr double kOpenRetryDelay = 0.2;

    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Closes what was open, then opens the entry's file in the mode. On failure the handle is
    // left closed and false is returned.
    bool Open(const FileEntryData& entry, FileOpenMode mode, uint32_t flags = 0);
    // Resolves the path with the file system first.
    bool Open(const core::string& path, FileOpenMode mode, uint32_t flags = 0);

    // Reads at the current position, which moves past the bytes read; returns the bytes read.
    size_t Read(void* buffer, size_t length);
    // Reads at position; the current position becomes position plus the bytes read.
    size_t ReadAt(uint64_t position, void* buffer, size_t length);
    // Writes at the current position, which moves past the bytes written; true only when every
    // byte was written.
    bool Write(const void* buffer, size_t length);

    // Size of the open file in bytes; 0 when closed or unknown.
    uint64_t GetFileLength();
    uint64_t GetPosition() const { return m_Position; }

    // Advisory lock on the file (FileLockMode::Shared or Exclusive, non-blocking), or with
    // FileLockMode::Unlock its release.
    bool Lock(FileLockMode mode);

    bool IsValid() const { return m_Entry != nullptr && m_Accessor != nullptr; }

    // Closes the file. A failing close is reported as "Closing file <path>" and returns false.
    bool Close();

private:
    FileEntryData* m_Entry;
    FileAccessor* m_Accessor;
    uint64_t m_Position;
    core::string m_Path;   // kept with the handle; the operations here neither set nor read it
    uint64_t m_Reserved;   // cleared at construction and on close
};
