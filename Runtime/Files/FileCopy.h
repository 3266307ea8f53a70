#pragma once
// Copying and moving across handlers. Inside one handler the handler's own Copy and Move run;
// between handlers (or when a handler cannot rename) files stream through two accessors in
// pieces of 64 KiB and directories are walked. A move that has to copy keeps the source until
// the copy is complete and removes the copy again when something fails; with flags & 3 == 2 an
// existing destination is first set aside as "<to>.bak" and restored on failure.
#include <cstdint>
#include "Runtime/Files/FileSystem.h"

enum : uint32_t
{
    kCopyDeleteDestination = 1,   // delete the destination (recursively) before copying
    kMoveKeepBackup = 2,          // with bit 0 clear: back up an existing destination
    kCopyRestoreOnly = 4,         // restore copy of a rollback: copy only what is missing
};

bool CopyFileOrDirectory(FileEntryData& from, FileEntryData& to, uint32_t flags);
// On failure from's error holds the reason (CrossDevice when no copy was possible).
bool MoveFileOrDirectory(FileEntryData& from, FileEntryData& to, uint32_t flags);
bool MoveFileOrDirectoryByCopy(FileEntryData& from, FileEntryData& to, uint32_t flags);
