/*
 * Copies and moves files and directory trees, choosing between a handler's own operation and a
 * copy made here. MoveFileOrDirectory tries a rename first, then sets an existing destination
 * aside if asked and hands over to MoveFileOrDirectoryByCopy, which copies through
 * CopyFileOrDirectory and deletes the source last. The error stored in the source entry steers
 * this: only CrossDevice and NotSupported lead from a rename to a copy. The failure paths try to
 * put source and destination back, and report when that does not work.
 */
#include "Runtime/Files/FileCopy.h"

#include <cstdio>
#include <cstring>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"

namespace
{
constexpr uint64_t kFileCopyPieceSize = 65536;
constexpr uint32_t kLogModeRollback = 17;

// Two entries without handlers also compare equal, so callers check at least one owner for null
// first.
bool SameHandlers(const FileEntryData& a, const FileEntryData& b)
{
    return a.m_Owner == b.m_Owner && a.m_Accessor == b.m_Accessor;
}

void Report(uint32_t mode, const char* format, const char* a, const char* b, const char* c = nullptr)
{
    // Room for three full paths plus the fixed text; snprintf cuts off whatever is longer. Formats
    // with two placeholders simply ignore the third argument.
    char message[kFilePathBufferSize * 3 + 160];
    std::snprintf(message, sizeof(message), format, a, b, c);
    ReportMessage(message, 0, "", 0, mode, 0);
}

void ReportCleanupFailure(const FileEntryData& from, const FileEntryData& to)
{
    Report(kLogModeError, "Unable to cleanup copied data after failed file move operation from '%s' to '%s'.", from.m_Path, to.m_Path);
}

void ReportRollbackFailure(const FileEntryData& from, const FileEntryData& to, const char* backup)
{
    Report(kLogModeRollback,
           "Error while rolling data back after failed file move operation from '%s' to '%s'. Backup is located at '%s'",
           from.m_Path, to.m_Path, backup);
}

core::string WithExtension(const char* path, const char* extension)
{
    return AppendPathNameExtension(core::string(path, std::strlen(path)), core::string(extension));
}

bool DeleteEntry(FileEntryData& entry, bool recursive)
{
    return entry.m_Owner != nullptr && entry.m_Owner->Delete(entry, recursive);
}

bool StreamFile(FileEntryData& from, FileEntryData& to)
{
    FileAccessor source;
    FileAccessor destination;
    if (!source.Open(from, FileOpenMode::Read) || !destination.Open(to, FileOpenMode::Write))
        return false;
    const uint64_t size = source.Size();
    if (size == 0)
        return true;
    // Small files get a buffer of just their size. A file of 150000 bytes goes over in pieces of
    // 65536, 65536 and 18928, the last read returning less than it asked for.
    const uint64_t bufferSize = size < kFileCopyPieceSize ? size : kFileCopyPieceSize;
    void* buffer = VEXRA_MALLOC(MemLabel::File, bufferSize);
    uint64_t written = 0;
    bool ok = true;
    while (written < size)
    {
        uint64_t read = 0;
        uint64_t count = 0;
        // A source that ends early (it shrank while copied) must not pass as a complete copy.
        if (!source.Read(bufferSize, buffer, &read) || read == 0 || !destination.Write(read, buffer, &count) || count != read)
        {
            ok = false;
            break;
        }
        written += count;
    }
    VEXRA_FREE(MemLabel::File, buffer);
    // Closing is part of the result, because a write error can surface only when the file is
    // closed.
    if (ok && !destination.Close())
        ok = false;
    return ok;
}
}  // namespace

// Recurses through directories one level at a time: the enumeration is not recursive, since each
// subdirectory found is handled by its own call. The first child that fails ends the copy and
// leaves the children already copied in place, so cleaning up is the caller's task.
bool CopyFileOrDirectory(FileEntryData& from, FileEntryData& to, uint32_t flags)
{
    if (from.m_Owner == nullptr || to.m_Owner == nullptr)
        return false;
    if ((flags & kCopyDeleteDestination) != 0)
        to.m_Owner->Delete(to, true);
    if (from.m_Owner->IsDirectory(from))
    {
        dynamic_array<FileEntryInfo> records(MemLabel::File);
        if (FileSystem* fileSystem = GetFileSystem())
            fileSystem->Enumerate(from, records, false, 0);
        to.m_Owner->CreateAsDirectory(to);
        for (const FileEntryInfo& record : records)
        {
            FileEntryData child(record.path);
            core::string target(to.m_Path, std::strlen(to.m_Path));
            target.push_back('/');
            // Only the last component of the child's path is kept, so /a/b/c copied from /a/b to
            // /x becomes /x/c.
            target.append(GetFileNameOfPath(child.m_Path));
            FileEntryData destination(target);
            if (!CopyFileOrDirectory(child, destination, kCopyDeleteDestination))
                return false;
        }
        return true;
    }
    // The rollback copy restores only a source that is gone: an existing one is left alone.
    if ((flags & kCopyRestoreOnly) != 0 && to.m_Owner->Exists(to))
        return true;
    if (SameHandlers(from, to))
        return from.m_Owner->Copy(from, to);
    return StreamFile(from, to);
}

// Copies first and deletes the source only after the copy has succeeded, so there is a complete
// tree at one of the two places at that point. A failed copy is removed from the destination
// again.
bool MoveFileOrDirectoryByCopy(FileEntryData& from, FileEntryData& to, uint32_t flags)
{
    if (!CopyFileOrDirectory(from, to, flags))
    {
        if (!DeleteEntry(to, true))
        {
            // Nothing was made at the destination (the copy failed before creating it) is fine.
            if (to.m_Owner != nullptr && !to.m_Owner->Exists(to))
                return false;
            ReportCleanupFailure(from, to);
        }
        return false;
    }
    if (from.m_Owner->IsDirectory(from))
    {
        // The source directory is renamed to its .tmp name before it is deleted. The original name
        // then disappears in one step, and a delete that stops halfway leaves its remains under
        // the temporary name.
        FileEntryData temporary(WithExtension(from.m_Path, "tmp"));
        bool renamed = false;
        if (SameHandlers(temporary, from))
        {
            if (from.m_Owner->Move(from, temporary))
                renamed = true;
            else if (from.m_Error != FileError::CrossDevice && from.m_Error != FileError::NotSupported)
            {
                // The rename failed for a reason other than missing support, and the source still
                // has its name and contents, so dropping the copy undoes the move.
                if (!DeleteEntry(to, true))
                    ReportCleanupFailure(from, to);
                return false;
            }
        }
        else
            from.m_Error = FileError::CrossDevice;
        // Without a rename the delete works on the source under its own name.
        if (!renamed)
            temporary = from;
        if (DeleteEntry(temporary, true))
            return true;
        // The delete left its reason in the temporary entry, while callers look for it in from.
        from.m_Error = temporary.m_Error;
        // Put back what the failed delete removed from the source, from the complete copy.
        FileEntryData restoreTo(renamed ? temporary : from);
        // If the directory cannot get its old name back, the restore goes to the temporary name,
        // where the remains still are.
        if (renamed && from.m_Owner->Move(temporary, from))
            restoreTo = from;
        if (!CopyFileOrDirectory(to, restoreTo, kCopyRestoreOnly))
            ReportRollbackFailure(from, to, to.m_Path);
        return false;
    }
    if (DeleteEntry(from, false))
        return true;
    // The source file could not be deleted, so its copy goes instead; otherwise the file would
    // exist twice after a failed move.
    if (!DeleteEntry(to, false))
        ReportCleanupFailure(from, to);
    return false;
}

bool MoveFileOrDirectory(FileEntryData& from, FileEntryData& to, uint32_t flags)
{
    if (from.m_Owner == nullptr || to.m_Owner == nullptr)
        return false;
    if (SameHandlers(from, to))
    {
        if (from.m_Owner->Move(from, to))
            return true;
        // Other errors are final: a copy is tried only when the handler cannot rename between
        // these two places.
        if (from.m_Error != FileError::CrossDevice && from.m_Error != FileError::NotSupported)
            return false;
    }
    else
        from.m_Error = FileError::CrossDevice;

    FileEntryData backup;
    bool haveBackup = false;
    // Both low bits must match: flags 2 makes a backup, while flags 3 does not, because bit 0
    // already asks for the destination to be deleted.
    if ((flags & 3) == kMoveKeepBackup && to.m_Owner->Exists(to))
    {
        backup.Reset(WithExtension(to.m_Path, "bak").c_str());
        // A backup path that was refused has no handler and fails this test too, so backup.m_Owner
        // can be used below.
        if (!SameHandlers(backup, to))
        {
            to.m_Error = FileError::CrossDevice;
            return false;
        }
        // A stale backup of an earlier move would make the rename fail: it goes first.
        if (backup.m_Owner->Exists(backup))
            backup.m_Owner->Delete(backup, true);
        if (!to.m_Owner->Move(to, backup))
            return false;
        backup.m_Owner->SetFlags(backup, 11, 3);
        haveBackup = true;
    }

    if (MoveFileOrDirectoryByCopy(from, to, flags))
    {
        if (haveBackup && !DeleteEntry(backup, true))
            Report(kLogModeError, "Unable to delete backup after file move operation from '%s' to '%s'.", from.m_Path, to.m_Path);
        return true;
    }
    if (haveBackup)
    {
        if (SameHandlers(backup, to))
        {
            // Whatever the failed copy left at the destination goes before the backup returns.
            if (to.m_Owner->Exists(to))
                to.m_Owner->Delete(to, true);
            // Even when the backup returns to its place the answer is false, because the move
            // itself failed. The report is only for a backup that stays under its .bak name.
            if (backup.m_Owner->Move(backup, to))
                return false;
        }
        else
            backup.m_Error = FileError::CrossDevice;
        ReportRollbackFailure(from, to, backup.m_Path);
    }
    return false;
}
