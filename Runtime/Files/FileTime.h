#pragma once
// The 8-byte modification-time record that file-system handlers answer: a 48-bit count of
// seconds split into a high 16-bit and a low 32-bit part, and a fraction that is always 0 here.
// The zero record means that the time is unknown or the file is absent.
#include <cstdint>
#include "Runtime/Core/Containers/String.h"

struct FileTime
{
    uint16_t highSeconds;   // bits 32-47 of the seconds
    uint16_t fraction;      // 0 in this system
    uint32_t lowSeconds;    // bits 0-31 of the seconds

    void Clear()
    {
        highSeconds = 0;
        fraction = 0;
        lowSeconds = 0;
    }
    // Bits 48-63 of seconds are dropped.
    static FileTime FromSeconds(uint64_t seconds)
    {
        FileTime time;
        time.highSeconds = static_cast<uint16_t>((seconds >> 32) & 0xFFFFu);
        time.fraction = 0;
        time.lowSeconds = static_cast<uint32_t>(seconds & 0xFFFFFFFFu);
        return time;
    }
    uint64_t ToSeconds() const { return (uint64_t(highSeconds) << 32) | lowSeconds; }
    bool IsZero() const { return highSeconds == 0 && fraction == 0 && lowSeconds == 0; }

    friend bool operator==(const FileTime& a, const FileTime& b)
    {
        return a.highSeconds == b.highSeconds && a.fraction == b.fraction && a.lowSeconds == b.lowSeconds;
    }
    friend bool operator!=(const FileTime& a, const FileTime& b) { return !(a == b); }
};
static_assert(sizeof(FileTime) == 8, "FileTime is an 8-byte record");

// The modification time of the file or directory at the path (resolved like every file
// operation; a symbolic link answers its target's time); the zero record when it cannot be
// examined.
FileTime GetFileModificationTime(const core::string& path);
