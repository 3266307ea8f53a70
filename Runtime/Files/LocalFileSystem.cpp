/*
 * Serves file entries from the local disk through POSIX calls and reads files through memory maps.
 * An open entry carries its descriptor in m_File, where reading, writing, seeking and locking find
 * it again, while questions about a path work from m_Path. SetError keeps a coarse FileError in
 * the entry and the raw errno in a per-thread variable, from which GetLastErrorText makes its
 * text. Directory walks use explicit stacks or lists in place of recursion. A LocalFileMapping is
 * made from an entry opened here, and its ReadPieces relies on the SIGBUS handler that Map
 * installs.
 */
#include "Runtime/Files/LocalFileSystem.h"

#include <atomic>
#include <cerrno>
#include <setjmp.h>
#include <signal.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/statvfs.h>
#include <utime.h>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Platform/PlatformFolders.h"

// Lock casts the mode straight to the operation of flock, so the enumerators must keep the
// system's values; these checks stop the build if they drift apart.
static_assert(static_cast<int>(FileLockMode::Shared) == LOCK_SH);
static_assert(static_cast<int>(FileLockMode::Exclusive) == LOCK_EX);
static_assert(static_cast<int>(FileLockMode::Unlock) == LOCK_UN);

namespace
{
// The last nonzero errno met by SetError on this thread. A later success does not clear it, so it
// describes an operation only when read right after that operation failed.
thread_local int t_LastErrno = 0;

// Largest request handed to one read or write call.
constexpr uint64_t kMaxTransfer = uint64_t(1) << 30;

// Folds errno into the few cases that callers tell apart. ENOSPC, for example, becomes Failed, and
// the exact reason survives only in t_LastErrno.
FileError MapErrno(int error)
{
    switch (error)
    {
    case 0: return FileError::None;
    case EPERM:
    case EACCES: return FileError::AccessDenied;
    case ENOENT: return FileError::NotFound;
    case EXDEV: return FileError::CrossDevice;
    default: return FileError::Failed;
    }
}

void SetError(FileEntryData& entry, int error)
{
    if (error != 0)
        t_LastErrno = error;
    entry.m_Error = MapErrno(error);
}

// The descriptor of an entry's open file, -1 when closed.
int GetFileDescriptor(const FileEntryData& entry)
{
    return entry.m_File != nullptr ? static_cast<int>(reinterpret_cast<intptr_t>(entry.m_File) - 1) : -1;
}

// The descriptor is stored plus one, because 0 is a valid descriptor and a null m_File means
// closed: descriptor 0 is kept as 1, descriptor 5 as 6, and GetFileDescriptor takes the one off
// again.
void SetDescriptor(FileEntryData& entry, int fd)
{
    entry.m_File = fd >= 0 ? reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1) : nullptr;
}

// The mode matters only when a file is created, and the process's umask still narrows it.
// O_CLOEXEC keeps the descriptor from being inherited by a program started with exec. On failure
// errno is left for the caller.
int OpenRetrying(const char* path, int flags, mode_t mode = 0666)
{
    // Non-blocking, so that a pipe or device met at a path cannot stall the caller; regular
    // files behave as without it.
    flags |= O_NONBLOCK;
    int fd;
    do
        fd = ::open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Looks the name up inside an already open directory, so renaming or replacing a parent in the
// meantime cannot lead the walk of Delete elsewhere.
int OpenAtRetrying(int directory, const char* name, int flags)
{
    int fd;
    do
        fd = ::openat(directory, name, flags | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Repeats only after an interruption by a signal. With LOCK_NB a lock held elsewhere comes back at
// once as a failure with EWOULDBLOCK.
int FlockRetrying(int fd, int operation)
{
    int result;
    do
        result = ::flock(fd, operation);
    while (result != 0 && errno == EINTR);
    return result;
}

// Reads until size bytes arrived, the end of the file or an error; returns the errno (0 for none).
int ReadFully(int fd, void* buffer, uint64_t size, uint64_t* outRead)
{
    uint64_t total = 0;
    int error = 0;
    while (total < size)
    {
        // Some systems refuse a count above INT_MAX, so large requests are cut up: 2.5 GiB goes
        // out as pieces of 1, 1 and 0.5 GiB. A short read simply leads to another round for the
        // remainder.
        const uint64_t chunk = size - total < kMaxTransfer ? size - total : kMaxTransfer;
        const ssize_t n = ::read(fd, static_cast<char*>(buffer) + total, chunk);
        if (n < 0)
        {
            // An interrupted call moved no bytes, so total still names the right place in the
            // buffer for the next try.
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        if (n == 0)
            break;
        total += static_cast<uint64_t>(n);
    }
    if (outRead != nullptr)
        *outRead = total;
    // An early end of file is no error here: asking for 100 bytes of a 60-byte file returns 0 with
    // 60 in outRead. The callers decide what that means.
    return error;
}

int WriteFully(int fd, const void* data, uint64_t size, uint64_t* outWritten)
{
    uint64_t total = 0;
    int error = 0;
    while (total < size)
    {
        const uint64_t chunk = size - total < kMaxTransfer ? size - total : kMaxTransfer;
        const ssize_t n = ::write(fd, static_cast<const char*>(data) + total, chunk);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        if (n == 0)
        {
            // A write that accepts nothing would keep this loop running without end, so it is
            // turned into an I/O error.
            error = EIO;
            break;
        }
        total += static_cast<uint64_t>(n);
    }
    if (outWritten != nullptr)
        *outWritten = total;
    return error;
}

bool SeekTo(FileEntryData& entry, int fd, uint64_t position)
{
    // off_t is signed, so a position above INT64_MAX would turn negative; it is refused before
    // lseek is called. As errno says nothing in that case, EINVAL is supplied below. A position
    // beyond the end of the file is accepted: a read there finds no bytes, and a write leaves a
    // gap that reads as zeros.
    if (position > static_cast<uint64_t>(INT64_MAX) || ::lseek(fd, static_cast<off_t>(position), SEEK_SET) < 0)
    {
        SetError(entry, position > static_cast<uint64_t>(INT64_MAX) ? EINVAL : errno);
        return false;
    }
    return true;
}

core::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != 0)
        return core::string(home, std::strlen(home));
    char buffer[4096];
    passwd record;
    passwd* found = nullptr;
    // A result of 0 with found still null means that the user has no record. The strings of the
    // record lie in buffer, so the folder is copied before the function returns.
    if (::getpwuid_r(::getuid(), &record, buffer, sizeof(buffer), &found) == 0 && found != nullptr && found->pw_dir != nullptr)
        return core::string(found->pw_dir, std::strlen(found->pw_dir));
    return core::string();
}

bool IsFileLockedByOthers(const char* path)
{
    // The probe uses a descriptor of its own, and flock ties a lock to the open file, not to the
    // process. A lock that this process holds through another descriptor therefore counts as held
    // by others too. A file that cannot be opened is answered as locked.
    const int fd = OpenRetrying(path, O_RDONLY);
    if (fd < 0)
        return true;
    const bool locked = FlockRetrying(fd, LOCK_EX | LOCK_NB) != 0;
    if (!locked)
        FlockRetrying(fd, LOCK_UN | LOCK_NB);
    ::close(fd);
    return locked;
}

// Reads the names of a directory (without "." and ".."), then closes it, so that a walk keeps
// only one directory open at a time whatever its depth.
bool ReadDirectoryNames(int fd, std::vector<core::string>& names, int* outError)
{
    // On success the stream owns fd, and closedir closes it; on failure it still belongs to this
    // function and is closed by hand. Either way the caller must not use fd afterwards.
    DIR* directory = ::fdopendir(fd);
    if (directory == nullptr)
    {
        *outError = errno;
        ::close(fd);
        return false;
    }
    bool ok = true;
    for (;;)
    {
        // readdir returns null both at the end and on an error, and only errno tells them apart,
        // so it is cleared before the call.
        errno = 0;
        const dirent* record = ::readdir(directory);
        if (record == nullptr)
        {
            if (errno != 0)
            {
                *outError = errno;
                ok = false;
            }
            break;
        }
        const char* name = record->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        // The name is copied because the next readdir may overwrite the record.
        names.emplace_back(name, std::strlen(name));
    }
    ::closedir(directory);
    return ok;
}
}  // namespace

core::string LocalFileSystemPosix::GetLastErrorText()
{
    const int error = t_LastErrno;
    if (error == 0)
        return core::string();
    const char* text = std::strerror(error);
    return core::string(text, std::strlen(text));
}

// An entry that is still open is closed first, since its descriptor would be lost when m_File is
// overwritten. Write empties an existing file; ReadWrite and Append keep its contents and create
// the file when it is missing.
bool LocalFileSystemPosix::Open(FileEntryData& entry, FileOpenMode mode, uint32_t)
{
    if (entry.m_File != nullptr)
        Close(entry);
    entry.m_Owner = this;
    entry.m_Accessor = this;

    int fd = -1;
    switch (mode)
    {
    case FileOpenMode::Read:
        fd = OpenRetrying(entry.m_Path, O_RDONLY);
        break;
    case FileOpenMode::Write:
        fd = OpenRetrying(entry.m_Path, O_WRONLY | O_CREAT | O_TRUNC);
        break;
    case FileOpenMode::ReadWrite:
        fd = OpenRetrying(entry.m_Path, O_RDWR);
        if (fd < 0 && errno == ENOENT)
            fd = OpenRetrying(entry.m_Path, O_RDWR | O_CREAT);
        break;
    case FileOpenMode::Append:
        fd = OpenRetrying(entry.m_Path, O_WRONLY | O_CREAT);
        // Append moves to the end once and does not use O_APPEND, so a later Seek or a write with
        // a position lands where it was asked to. A target that cannot seek, such as a pipe, fails
        // the open.
        if (fd >= 0 && ::lseek(fd, 0, SEEK_END) < 0)
        {
            // close may change errno, so the reason for the failed seek is kept across it and put
            // back for SetError.
            const int error = errno;
            ::close(fd);
            fd = -1;
            errno = error;
        }
        break;
    default:
        SetDescriptor(entry, -1);
        entry.m_Error = FileError::Failed;
        return false;
    }
    SetDescriptor(entry, fd);
    // SetError makes no system call, so errno still holds the reason when this returns false; Lock
    // reads it there.
    SetError(entry, fd >= 0 ? 0 : errno);
    return fd >= 0;
}

// Moves the entry's one file position, which the sequential calls share, and leaves it after the
// last byte read. Meeting the end of the file is a success with a smaller count in outRead, unlike
// in the sequential overload.
bool LocalFileSystemPosix::Read(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* outRead)
{
    if (outRead != nullptr)
        *outRead = 0;
    const int fd = GetFileDescriptor(entry);
    if (fd < 0 || !SeekTo(entry, fd, position))
        return false;
    const int error = ReadFully(fd, buffer, size, outRead);
    SetError(entry, error);
    return error == 0;
}

bool LocalFileSystemPosix::Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* outRead)
{
    if (outRead != nullptr)
        *outRead = 0;
    const int fd = GetFileDescriptor(entry);
    if (fd < 0)
        return false;
    uint64_t read = 0;
    const int error = ReadFully(fd, buffer, size, &read);
    if (outRead != nullptr)
        *outRead = read;
    SetError(entry, error);
    // At the end of the file this is false with the error None, so a read loop can stop on the
    // result alone. A request for 0 bytes is false as well.
    return error == 0 && read > 0;
}

bool LocalFileSystemPosix::Write(FileEntryData& entry, uint64_t position, uint64_t size, const void* data, uint64_t* outWritten)
{
    if (outWritten != nullptr)
        *outWritten = 0;
    const int fd = GetFileDescriptor(entry);
    if (fd < 0 || !SeekTo(entry, fd, position))
        return false;
    // After the seek this is the sequential write, which goes on from the new position and sets
    // the entry's error.
    return Write(entry, size, data, outWritten);
}

bool LocalFileSystemPosix::Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t* outWritten)
{
    if (outWritten != nullptr)
        *outWritten = 0;
    const int fd = GetFileDescriptor(entry);
    if (fd < 0)
        return false;
    const int error = WriteFully(fd, data, size, outWritten);
    SetError(entry, error);
    return error == 0;
}

// Closing an entry that is not open succeeds, so callers may close without asking first.
bool LocalFileSystemPosix::Close(FileEntryData& entry)
{
    const int fd = GetFileDescriptor(entry);
    if (fd < 0)
        return true;
    entry.m_Error = FileError::None;
    // The entry forgets the descriptor before it is closed: once released, the number may be given
    // to another file, and a second Close must not hit that one.
    entry.m_File = nullptr;
    // On Linux the descriptor is released even when close is interrupted: never repeat it.
    if (::close(fd) != 0 && errno != EINTR)
    {
        SetError(entry, errno);
        return false;
    }
    return true;
}

bool LocalFileSystemPosix::Seek(FileEntryData& entry, int64_t offset, FileSeekOrigin origin)
{
    const int fd = GetFileDescriptor(entry);
    if (fd < 0)
        return false;
    // An origin that is neither Current nor End counts from the start of the file.
    const int whence = origin == FileSeekOrigin::Current ? SEEK_CUR : origin == FileSeekOrigin::End ? SEEK_END : SEEK_SET;
    if (::lseek(fd, static_cast<off_t>(offset), whence) < 0)
    {
        SetError(entry, errno);
        return false;
    }
    return true;
}

uint64_t LocalFileSystemPosix::Position(FileEntryData& entry)
{
    const int fd = GetFileDescriptor(entry);
    if (fd < 0)
        return 0;
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    return position < 0 ? 0 : static_cast<uint64_t>(position);
}

bool LocalFileSystemPosix::SetFileLength(FileEntryData& entry, uint64_t size)
{
    // Larger sizes would turn negative in off_t. This refusal leaves the entry's error as it was.
    if (size > static_cast<uint64_t>(INT64_MAX))
        return false;
    // An open file is resized through its descriptor, which must allow writing, and a closed one
    // by its path. Growing the file adds bytes that read as zeros.
    const int fd = GetFileDescriptor(entry);
    int result;
    do
        result = fd >= 0 ? ::ftruncate(fd, static_cast<off_t>(size)) : ::truncate(entry.m_Path, static_cast<off_t>(size));
    while (result != 0 && errno == EINTR);
    SetError(entry, result == 0 ? 0 : errno);
    return result == 0;
}

uint64_t LocalFileSystemPosix::Size(FileEntryData& entry)
{
    struct stat status;
    const int fd = GetFileDescriptor(entry);
    // For an open file the descriptor is asked, so the size stays that of the opened file even
    // when the path has since been renamed or replaced.
    const int result = fd >= 0 ? ::fstat(fd, &status) : ::stat(entry.m_Path, &status);
    if (result != 0)
        return 0;
    return static_cast<uint64_t>(status.st_size);
}

core::string LocalFileSystemPosix::ToAbsolutePath(const char* path)
{
    if (path == nullptr)
        return core::string();
    if (path[0] == '/')
        return core::string(path, std::strlen(path));
    // "~" alone or "~/..." is below the home folder; "~name" is an ordinary relative name.
    if (path[0] == '~' && (path[1] == 0 || path[1] == '/'))
        return AppendPathName(HomeFolder(), core::string(path + 1, std::strlen(path + 1)));
    return AppendPathName(m_FileSystem.GetCurrentDirectory(), core::string(path, std::strlen(path)));
}

void LocalFileSystemPosix::Attach(FileEntryData& entry)
{
    entry.m_Owner = this;
    entry.m_Accessor = this;
}

bool LocalFileSystemPosix::IsDirectory(FileEntryData& entry)
{
    struct stat status;
    // stat follows links, so a link to a directory is a directory here. Delete asks lstat instead
    // and treats the same path as a link.
    return ::stat(entry.m_Path, &status) == 0 && S_ISDIR(status.st_mode);
}

bool LocalFileSystemPosix::Exists(FileEntryData& entry)
{
    // access follows links too: a link whose target is gone does not exist for this method,
    // although Delete can still remove it.
    return ::access(entry.m_Path, F_OK) == 0;
}

bool LocalFileSystemPosix::IsLocked(FileEntryData& entry)
{
    struct stat status;
    // A path that cannot be examined, such as a missing one, is not in use, whereas an existing
    // file that cannot be opened is.
    if (::stat(entry.m_Path, &status) != 0)
        return false;
    if (!S_ISDIR(status.st_mode))
        return IsFileLockedByOthers(entry.m_Path);

    dynamic_array<FileEntryInfo> records;
    // The result is not checked: the records gathered before a failed listing are still probed.
    Enumerate(entry, records, true, nullptr, 0);
    for (const FileEntryInfo& record : records)
    {
        // Only the files of the tree itself: links are not followed out of it.
        if (!record.isDirectory && !record.isSymlink && IsFileLockedByOthers(record.path))
            return true;
    }
    return false;
}

bool LocalFileSystemPosix::CreateAsFile(FileEntryData& entry)
{
    const int fd = OpenRetrying(entry.m_Path, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0)
    {
        SetError(entry, errno);
        return false;
    }
    ::close(fd);
    SetError(entry, 0);
    return true;
}

bool LocalFileSystemPosix::CreateAsDirectory(FileEntryData& entry)
{
    // Makes one level, so the parent must exist. A name that is already taken fails with EEXIST,
    // even when it is a directory.
    if (::mkdir(entry.m_Path, 0755) != 0)
    {
        SetError(entry, errno);
        return false;
    }
    SetError(entry, 0);
    return true;
}

bool LocalFileSystemPosix::Delete(FileEntryData& entry, bool recursive)
{
    struct stat status;
    // lstat examines the name itself, so a link is not mistaken for the directory it points to.
    if (::lstat(entry.m_Path, &status) != 0)
    {
        SetError(entry, errno);
        return false;
    }
    if (!S_ISDIR(status.st_mode))
    {
        // A file, or a symbolic link (to a directory too): only the name goes.
        const bool ok = ::unlink(entry.m_Path) == 0;
        SetError(entry, ok ? 0 : errno);
        return ok;
    }

    bool ok = true;
    int firstError = 0;
    // The walk goes on after a failure and removes what it can. Only the first error is kept,
    // because later ones tend to follow from it: one file that stays makes the removal of its
    // parents fail with ENOTEMPTY.
    auto fail = [&](int error) {
        if (ok)
            firstError = error;
        ok = false;
    };

    if (recursive)
    {
        // An explicit stack of open directories: no recursion, so the depth of the tree cannot
        // exhaust the call stack. Every step works relative to its parent's descriptor and opens
        // subdirectories with O_NOFOLLOW, so a symbolic link met inside the tree (even one swapped
        // in while the walk runs) is unlinked, never entered; other file systems mounted inside
        // the tree are not entered either.
        struct Level
        {
            DIR* directory;
            core::string name;   // the name of this directory inside its parent
        };
        std::vector<Level> stack;
        // O_NOFOLLOW covers the time since lstat: if the directory has become a link by now, the
        // open fails and nothing is deleted.
        const int rootFd = OpenRetrying(entry.m_Path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        DIR* root = rootFd >= 0 ? ::fdopendir(rootFd) : nullptr;
        if (root == nullptr)
        {
            const int error = errno;
            if (rootFd >= 0)
                ::close(rootFd);
            SetError(entry, error);
            return false;
        }
        stack.push_back(Level{root, core::string()});

        while (!stack.empty())
        {
            DIR* current = stack.back().directory;
            const int currentFd = ::dirfd(current);
            errno = 0;
            const dirent* record = ::readdir(current);
            if (record == nullptr)
            {
                if (errno != 0)
                    fail(errno);
                // A directory read to its end is removed through its parent, which is on top of
                // the stack after the pop, so the name is moved out before that. The root has no
                // parent here; the rmdir after the loop removes it by its path.
                core::string name = std::move(stack.back().name);
                ::closedir(current);
                stack.pop_back();
                if (!stack.empty() && ::unlinkat(::dirfd(stack.back().directory), name.c_str(), AT_REMOVEDIR) != 0)
                    fail(errno);
                continue;
            }
            const char* name = record->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;

            struct stat child;
            if (::fstatat(currentFd, name, &child, AT_SYMLINK_NOFOLLOW) != 0)
            {
                // A child that has vanished since readdir is already gone, which is what was
                // wanted, so ENOENT is no failure.
                if (errno != ENOENT)
                    fail(errno);
                continue;
            }
            if (!S_ISDIR(child.st_mode))
            {
                if (::unlinkat(currentFd, name, 0) != 0 && errno != ENOENT)
                    fail(errno);
                continue;
            }
            // A device number other than the root's marks a mounted file system. It is left alone,
            // and its EXDEV reaches the caller as CrossDevice if it is the first error.
            if (child.st_dev != status.st_dev)
            {
                fail(EXDEV);
                continue;
            }
            const int childFd = OpenAtRetrying(currentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            DIR* childDirectory = childFd >= 0 ? ::fdopendir(childFd) : nullptr;
            if (childDirectory == nullptr)
            {
                const int error = errno;
                if (childFd >= 0)
                    ::close(childFd);
                // Replaced by a link or a file since it was examined: remove that name only.
                if ((error == ELOOP || error == ENOTDIR) && ::unlinkat(currentFd, name, 0) == 0)
                    continue;
                fail(error);
                continue;
            }
            // The child is worked off before the rest of its parent, whose stream stays open and
            // keeps its place. Each level therefore holds one descriptor until it has been read to
            // its end.
            stack.push_back(Level{childDirectory, core::string(name, std::strlen(name))});
        }
    }

    // Without recursive the code comes straight here, and rmdir removes the directory only if it
    // is empty.
    if (::rmdir(entry.m_Path) != 0)
        fail(errno);
    SetError(entry, ok ? 0 : firstError);
    return ok;
}

bool LocalFileSystemPosix::Lock(FileEntryData& entry, FileLockMode mode)
{
    int fd = GetFileDescriptor(entry);
    if (mode == FileLockMode::Unlock)
    {
        // Unlock closes the entry as well, so it must be opened again before it can be read or
        // written.
        if (fd < 0 || FlockRetrying(fd, LOCK_UN) != 0)
            return false;
        return Close(entry);
    }
    if (fd < 0)
    {
        // The lock lives on the open file, so an entry that was closed is opened here and stays
        // open while it is held. ReadWrite creates a missing file, so a lock file need not exist
        // beforehand.
        if (!Open(entry, FileOpenMode::ReadWrite, 1))
        {
            // A read-only file or a directory can still carry an advisory lock.
            const int error = errno;
            if (error != EACCES && error != EPERM && error != EISDIR && error != EROFS)
                return false;
            if (!Open(entry, FileOpenMode::Read, 1))
                return false;
        }
        fd = GetFileDescriptor(entry);
    }
    // LOCK_NB makes a lock held elsewhere an immediate failure instead of a wait. The entry is
    // then closed, even if the caller had opened it before.
    if (FlockRetrying(fd, static_cast<int>(mode) | LOCK_NB) != 0)
    {
        const int error = errno;
        Close(entry);
        // Close resets the entry's error, so the reason is saved before it and recorded after it.
        SetError(entry, error);
        return false;
    }
    return true;
}

// Appends one record per name to out and leaves what is already there. A directory's record comes
// before those of its contents, and these come before its next sibling; names keep the order in
// which the system returns them.
bool LocalFileSystemPosix::Enumerate(FileEntryData& entry, dynamic_array<FileEntryInfo>& out, bool recursive, void*,
                                     uint32_t filter)
{
    struct Level
    {
        std::vector<core::string> names;
        size_t next;
        core::string prefix;   // the directory's path followed by '/'
    };
    std::vector<Level> stack;

    const int rootFd = OpenRetrying(entry.m_Path, O_RDONLY | O_DIRECTORY);
    if (rootFd < 0)
    {
        SetError(entry, errno);
        return false;
    }
    int error = 0;
    stack.push_back(Level{{}, 0, core::string(entry.m_Path, std::strlen(entry.m_Path))});
    // The prefix ends in one separator that can be joined to a name directly: "/a" becomes "/a/",
    // and "/" stays as it is.
    if (stack.back().prefix.empty() || stack.back().prefix.back() != '/')
        stack.back().prefix.push_back('/');
    if (!ReadDirectoryNames(rootFd, stack.back().names, &error))
    {
        SetError(entry, error);
        return false;
    }

    while (!stack.empty())
    {
        Level& level = stack.back();
        if (level.next == level.names.size())
        {
            stack.pop_back();
            continue;
        }
        // The index moves on before the name is handled, so the branches below that continue
        // cannot meet the same name again.
        const core::string& name = level.names[level.next++];
        const size_t length = level.prefix.size() + name.size();
        // Checked before a record is added and the path copied into it. A path over the limit is
        // logged and skipped, along with what lies below it, and the listing goes on.
        if (length > kMaxFilePathLength)
        {
            core::string tooLong = level.prefix + name;
            ReportFilePathTooLong("Listed path", tooLong.c_str(), tooLong.size());
            continue;
        }

        FileEntryInfo& record = *out.grow_by(1);
        std::memcpy(record.path, level.prefix.data(), level.prefix.size());
        std::memcpy(record.path + level.prefix.size(), name.data(), name.size());
        record.path[length] = 0;
        // One query for anything but a link; a link's target answers for the directory test and
        // the time.
        struct stat status;
        bool known = ::lstat(record.path, &status) == 0;
        record.isSymlink = known && S_ISLNK(status.st_mode);
        // A link whose target is missing leaves known false: it is listed as a link, not as a
        // directory, with the zero time.
        if (record.isSymlink)
            known = ::stat(record.path, &status) == 0;
        record.isDirectory = known && S_ISDIR(status.st_mode);
        record.isHidden = name[0] == '.';
        record.modificationTime.Clear();
        if (known)
            record.modificationTime = FileTime::FromSeconds(static_cast<uint64_t>(status.st_mtime));
        // The test needs the finished record, so the record is added first and taken back here. A
        // directory that is filtered out is not entered either.
        if (IsFilteredOut(record, filter))
        {
            out.pop_back();
            continue;
        }

        // Links to directories are listed but not entered, so a link that points back up the tree
        // cannot make the walk run in circles.
        if (recursive && record.isDirectory && !record.isSymlink)
        {
            const int fd = OpenRetrying(record.path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            Level child{{}, 0, core::string(record.path, length)};
            child.prefix.push_back('/');
            // A subdirectory that cannot be opened or read ends the whole listing with false; the
            // records gathered so far stay in out.
            if (fd < 0 || !ReadDirectoryNames(fd, child.names, &error))
            {
                SetError(entry, fd < 0 ? errno : error);
                return false;
            }
            stack.push_back(std::move(child));   // invalidates level
        }
    }
    SetError(entry, 0);
    return true;
}

// Adds up the lengths of the regular files below the directory: files of 100 and 50 bytes beside a
// subdirectory holding one of 30 give 180. A file with two hard links in the tree counts twice.
// When the top directory cannot be opened, outBytes is 0.
bool LocalFileSystemPosix::GetTreeSize(FileEntryData& entry, uint64_t* outBytes)
{
    *outBytes = 0;
    // Directories still to read; each is read whole (its files' sizes asked relative to it) and
    // closed before the next, so that one directory is open at a time whatever the depth.
    std::vector<core::string> pending;
    pending.emplace_back(entry.m_Path, std::strlen(entry.m_Path));
    uint64_t total = 0;
    bool first = true;
    while (!pending.empty())
    {
        const core::string path = std::move(pending.back());
        pending.pop_back();
        // The top directory may be reached through a link (opendir costs two calls where an open
        // and fdopendir cost four); the ones below are opened without following one.
        int fd = -1;
        DIR* directory = nullptr;
        if (first)
            directory = ::opendir(path.c_str());
        else if ((fd = OpenRetrying(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW)) >= 0)
            directory = ::fdopendir(fd);
        if (directory == nullptr)
        {
            if (fd >= 0)
                ::close(fd);
            if (first)
            {
                SetError(entry, errno);
                return false;
            }
            continue;   // a sub-directory that cannot be read adds nothing; the rest still counts
        }
        first = false;
        for (;;)
        {
            const dirent* record = ::readdir(directory);
            if (record == nullptr)
                break;
            const char* name = record->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            // The type in the record spares a stat for directories. Some file systems answer
            // DT_UNKNOWN; such a name goes through fstatat below and is then counted as a file,
            // queued as a directory or passed over.
            unsigned char type = record->d_type;
            if (type != DT_DIR && type != DT_REG && type != DT_UNKNOWN)
                continue;   // links and special files hold no bytes of the tree
            if (type != DT_DIR)
            {
                struct stat status;
                if (::fstatat(::dirfd(directory), name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                if (S_ISREG(status.st_mode))
                    total += static_cast<uint64_t>(status.st_size);
                if (!S_ISDIR(status.st_mode))
                    continue;
            }
            const size_t length = path.size() + 1 + std::strlen(name);
            // A directory whose path would pass the limit is left out of the sum without a
            // message.
            if (length > kMaxFilePathLength)
                continue;
            core::string child = path;
            if (child.empty() || child.back() != '/')
                child.push_back('/');
            child.append(name, std::strlen(name));
            pending.push_back(std::move(child));
        }
        ::closedir(directory);
    }
    *outBytes = total;
    SetError(entry, 0);
    return true;
}

int32_t LocalFileSystemPosix::GetLastErrorCode()
{
    return 0;
}

bool LocalFileSystemPosix::GetParentPath(const char* path, core::string& outParent)
{
    // Trailing separators are skipped first, then the last name is cut off together with the '/'
    // before it: "/a/b/" gives "/a". A path without a separator before its last name, such as "a",
    // has no parent and leaves outParent untouched.
    core::string copy(path, std::strlen(path));
    ConvertBackslashesToSlashes(copy);
    size_t end = copy.size();
    while (end > 0 && copy[end - 1] == '/')
        --end;
    size_t slash = end;
    while (slash > 0 && copy[slash - 1] != '/')
        --slash;
    if (slash == 0)
        return false;
    outParent.assign(copy.data(), slash - 1);
    return true;
}

bool LocalFileSystemPosix::IsSymbolicLink(FileEntryData& entry)
{
    struct stat status;
    return ::lstat(entry.m_Path, &status) == 0 && S_ISLNK(status.st_mode);
}

FileTime LocalFileSystemPosix::GetLastModificationTime(FileEntryData& entry)
{
    struct stat status;
    FileTime time;
    time.Clear();
    // When the file cannot be examined, the cleared record is the answer, which stands for an
    // unknown time.
    if (::stat(entry.m_Path, &status) == 0)
        time = FileTime::FromSeconds(static_cast<uint64_t>(status.st_mtime));
    return time;
}

bool LocalFileSystemPosix::SetFlags(FileEntryData& entry, uint64_t mask, uint64_t value)
{
    const uint64_t backupBits = kFileFlagTemporary | kFileFlagDontBackup;
    // With kFileFlagDontBackup in the mask, the backup exclusion is switched on or off to match
    // value. With only kFileFlagTemporary in the mask, it can be switched on but not off: value 0
    // then succeeds without touching the file. Other bits are accepted and have no effect.
    if ((mask & backupBits) != 0 && ((mask & kFileFlagDontBackup) != 0 || (value & backupBits) != 0))
        return IOSSetExcludedFromBackup(entry.m_Path, (value & backupBits) != 0) > 0;
    return true;
}

bool LocalFileSystemPosix::GetRealPath(const char* path, FileEntryData& outEntry)
{
    char resolved[PATH_MAX];
    // realpath resolves links and fails when a part of the path does not exist, so this works only
    // for something that is there.
    if (::realpath(path, resolved) == nullptr)
        return false;
    return outEntry.Reset(resolved);
}

bool LocalFileSystemPosix::Copy(FileEntryData& from, FileEntryData& to)
{
    FileAccessor source;
    FileAccessor destination;
    // The source is opened first: if that fails, the destination has not yet been emptied by its
    // Write open.
    if (!source.Open(from.m_Path, FileOpenMode::Read) || !destination.Open(to.m_Path, FileOpenMode::Write))
        return false;
    const uint64_t size = source.Size();
    if (size == 0)
        return true;
    // A 10-byte file gets a 10-byte buffer. One of 200000 bytes is copied in three reads of 65536,
    // which make 196608, and a last one that yields the remaining 3392.
    const uint64_t bufferSize = size < 65536 ? size : 65536;
    void* buffer = VEXRA_MALLOC(MemLabel::File, bufferSize);
    uint64_t written = 0;
    bool ok = true;
    bool readFailed = false;
    while (written < size)
    {
        uint64_t read = 0;
        // The sequential read is false at the end of the file, so a source that became shorter
        // than the size taken above fails the copy.
        if (!source.Read(bufferSize, buffer, &read) || read == 0)
        {
            ok = false;
            readFailed = true;
            break;
        }
        uint64_t count = 0;
        if (!destination.Write(read, buffer, &count) || count != read)
        {
            ok = false;
            break;
        }
        written += count;
    }
    VEXRA_FREE(MemLabel::File, buffer);
    // Closing the destination can still reveal a write error, so its result decides whether a
    // finished copy counts as done.
    if ((ok || readFailed) && !destination.Close())
        ok = false;
    return ok;
}

bool LocalFileSystemPosix::Move(FileEntryData& from, FileEntryData& to)
{
    // rename knows nothing of "~" or of the file system's current directory, so both paths are
    // made absolute first.
    const core::string source = ToAbsolutePath(from.m_Path);
    const core::string target = ToAbsolutePath(to.m_Path);
    const int result = ::rename(source.c_str(), target.c_str());
    // The error goes to the source entry alone. Between two file systems rename fails with EXDEV,
    // which appears there as CrossDevice and tells the caller that a copy is needed; no copy is
    // made here.
    SetError(from, result == 0 ? 0 : errno);
    return result == 0;
}

bool LocalFileSystemPosix::ExistsForReading(FileEntryData& entry, uint32_t flags)
{
    // When the lowest bit of flags is set the answer is false, and the disk is not asked.
    return (flags & 1) == 0 && Exists(entry);
}

bool LocalFileSystemPosix::Touch(FileEntryData& entry)
{
    // A null time argument sets the access and modification times to now. A missing file is not
    // created.
    return ::utime(entry.m_Path, nullptr) == 0;
}

core::string LocalFileSystemPosix::GetApplicationPath()
{
    const char* bundle = IOSGetBundlePath();
    return core::string(bundle, std::strlen(bundle));
}

core::string LocalFileSystemPosix::GetDataPath()
{
    return AppendPathName(GetApplicationContentsPath(), core::string("Data"));
}

core::string LocalFileSystemPosix::GetManagedPath()
{
    return AppendPathName(GetDataPath(), core::string("Managed"));
}

core::string LocalFileSystemPosix::GetLibraryPath()
{
    const char* library = IOSGetLibraryPath();
    return core::string(library, std::strlen(library));
}

core::string LocalFileSystemPosix::GetCachesPath()
{
    const char* caches = IOSGetCachesPath();
    return core::string(caches, std::strlen(caches));
}

core::string LocalFileSystemPosix::GetUserConfigFolder()
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == 0)
        return core::string();
    // mkdir makes one level at a time, so the parent is made before the folder. The results are
    // not checked: the path is returned whether or not the folder could be made.
    const core::string folder = AppendPathName(core::string(home), core::string(".config/vexra"));
    if (!IsDirectoryCreated(folder))
    {
        PrintConsole("Creating user config folder: %s\n", folder.c_str());
        ::mkdir(AppendPathName(core::string(home), core::string(".config")).c_str(), 0700);
        ::mkdir(folder.c_str(), 0700);
    }
    return folder;
}

bool LocalFileSystemPosix::GetFreeDiskSpace(const core::string& path, uint64_t* outBytes)
{
    // f_bavail counts the blocks that an ordinary user may still take, in units of f_frsize. Both
    // are widened before they are multiplied: 2000000 blocks of 4096 bytes are 8192000000 bytes,
    // more than 32 bits hold.
    struct statvfs volume;
    if (::statvfs(path.c_str(), &volume) != 0)
    {
        PrintConsole("statvfs failed with errno=%d; path was %s\n", errno, path.c_str());
        return false;
    }
    *outBytes = static_cast<uint64_t>(volume.f_bavail) * static_cast<uint64_t>(volume.f_frsize);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Memory maps

namespace
{
// A read of a map in progress on this thread: a SIGBUS at an address of [begin, end) jumps back
// to it. Reads on one thread may nest (a consumer reading another map).
struct MappedReadGuard
{
    sigjmp_buf jump;
    uintptr_t begin;
    uintptr_t end;
    // The guard of the read around this one on the same thread, or null. ReadPieces puts it back
    // when it ends.
    MappedReadGuard* outer;
};
// Constant initialization lets the signal handler read this variable without first running an
// initializer. It is null on a thread that has no guarded read in progress.
constinit thread_local MappedReadGuard* t_MappedReadGuard = nullptr;
constinit struct sigaction gPreviousBusErrorAction = {};

void OnBusError(int signal, siginfo_t* info, void* context)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
    // The search goes from the innermost read outwards, so a fault in the map of an outer read
    // jumps to that read and abandons the ones nested in it.
    for (MappedReadGuard* guard = t_MappedReadGuard; guard != nullptr; guard = guard->outer)
        if (address >= guard->begin && address < guard->end)
            siglongjmp(guard->jump, 1);
    // Not a guarded read: what was there before handles it. Without a handler of its own the
    // default action is restored and the faulting access, run again, ends the process as before.
    const struct sigaction& previous = gPreviousBusErrorAction;
    // SA_SIGINFO tells which of the two handler forms the earlier action holds, and so with which
    // arguments it must be called.
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr)
        previous.sa_sigaction(signal, info, context);
    else if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN)
        previous.sa_handler(signal);
    else
        ::signal(SIGBUS, SIG_DFL);
}

// Installed once, by the first map of the process.
void InstallBusErrorGuard()
{
    // The initializer of a local static runs once even when several threads make their first map
    // together. A second installation would record OnBusError as its own predecessor, and the
    // handler would then call itself without end.
    static const bool installed = [] {
        struct sigaction action;
        std::memset(&action, 0, sizeof(action));
        action.sa_sigaction = &OnBusError;
        // SA_ONSTACK runs the handler on the thread's alternate signal stack if it has one.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        return ::sigaction(SIGBUS, &action, &gPreviousBusErrorAction) == 0;
    }();
    (void)installed;
}

// The pass itself, apart from the function that sets the jump target: nothing here needs to
// survive the jump.
__attribute__((noinline)) void PassMappedPieces(const uint8_t* data, uint64_t size, size_t pieceSize,
                                                LocalFileMapping::PieceConsumer consumer, void* userData)
{
    for (uint64_t done = 0; done < size;)
    {
        // The last piece may be shorter: 10 bytes in pieces of 4 arrive as 4, 4 and 2. A pieceSize
        // of 0 would make no progress; ReadPieces replaces it beforehand.
        const size_t piece = size - done < pieceSize ? static_cast<size_t>(size - done) : pieceSize;
        consumer(userData, data + done, piece);
        done += piece;
    }
}
}  // namespace

bool LocalFileMapping::Map(const FileEntryData& entry, uint64_t position, uint64_t size)
{
    // The old map goes first, so after a failure the object is empty and does not still show the
    // previous file.
    Unmap();
    const int fd = GetFileDescriptor(entry);
    // The number in m_File is a descriptor only when this handler opened the entry, so an entry
    // served by another handler is refused.
    if (fd < 0 || dynamic_cast<LocalFileSystemPosix*>(entry.m_Accessor) == nullptr)
        return false;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const uint64_t fileSize = static_cast<uint64_t>(status.st_size);
    if (position >= fileSize || size == 0)
        return false;
    // Written as a subtraction, so that position plus size cannot overflow; position is known to
    // be below fileSize. In a file of 10000 bytes, position 5000 with size 8000 is cut to 5000.
    if (size > fileSize - position)
        size = fileSize - position;
    // The map starts at the page below the position.
    const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    // mmap demands an offset that is a multiple of the page size. With pages of 4096, position
    // 5000 gives start 4096 and 904 bytes of lead, so those 5000 bytes need a map of 5904, and
    // m_Data lies 904 bytes into it.
    const uint64_t start = position - position % page;
    const uint64_t length = size + (position - start);
    if (length > SIZE_MAX)
        return false;
    // The handler must be in place before the first guarded read, and so before there is a map to
    // read from.
    InstallBusErrorGuard();
    void* base = ::mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_SHARED | MAP_POPULATE, fd, static_cast<off_t>(start));
    if (base == MAP_FAILED)
        return false;
    m_Base = base;
    m_Length = static_cast<size_t>(length);
    m_Data = static_cast<const uint8_t*>(base) + (position - start);
    m_Size = size;
    // Kept for the message of ReadPieces, which may run after the entry has gone. The map itself
    // also outlives the closing of the descriptor.
    m_Path = core::string(entry.GetPath());
    return true;
}

bool LocalFileMapping::ReadPieces(uint64_t offset, uint64_t size, size_t pieceSize, PieceConsumer consumer,
                                  void* userData)
{
    VEXRA_ASSERT_MSG(m_Data != nullptr && offset <= m_Size && size <= m_Size - offset, "a range of the map");
    // The range is compared by subtraction, so that offset plus size cannot wrap around. An object
    // that is not mapped fails here too, as it does after a read that was cut short.
    if (m_Data == nullptr || offset > m_Size || size > m_Size - offset)
        return false;
    MappedReadGuard guard;
    guard.begin = reinterpret_cast<uintptr_t>(m_Base);
    // The guard spans the whole map, including the bytes before m_Data that only serve the page
    // alignment.
    guard.end = guard.begin + m_Length;
    guard.outer = t_MappedReadGuard;
    // The first pass returns 0 and goes on below; a SIGBUS in the range comes back here with 1.
    // The second argument saves the signal mask: SIGBUS is blocked while its handler runs, and
    // without restoring the mask it would stay blocked after the jump. The guard is filled in
    // before this call and not changed afterwards, so its fields are still valid here.
    if (sigsetjmp(guard.jump, 1) != 0)
    {
        // Unhooked before the report, so that a fault during logging does not jump back into this
        // branch. Guards of abandoned inner reads leave the chain with it.
        t_MappedReadGuard = guard.outer;
        const core::string message =
            Format("The file '%s' became shorter while it was read through a memory map; the read stops.",
                   m_Path.c_str());
        ReportMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, 0);
        // Unmap clears m_Path, so it comes after the message that needs it. Further reads fail
        // until Map is called again.
        Unmap();
        return false;
    }
    t_MappedReadGuard = &guard;
    // The handler runs on this same thread, so it is enough to stop the compiler from moving the
    // store of the guard past the reads; no processor fence is needed.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    // The jump out of a fault leaves the consumer in the middle of its work without running
    // destructors, so it should hold no lock and own nothing while it touches the mapped bytes.
    PassMappedPieces(m_Data + offset, size, pieceSize == 0 ? static_cast<size_t>(size) : pieceSize, consumer, userData);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    // The guard lives in this stack frame, so it must leave the chain before the function returns.
    t_MappedReadGuard = guard.outer;
    return true;
}

void LocalFileMapping::Unmap()
{
    // munmap needs the page-aligned base and the full length that mmap was given, not m_Data and
    // m_Size. The fields are reset afterwards, so a second call does nothing.
    if (m_Base != nullptr)
        ::munmap(m_Base, m_Length);
    m_Base = nullptr;
    m_Length = 0;
    m_Data = nullptr;
    m_Size = 0;
    m_Path.clear();
}
