#pragma once
// One-call file operations on paths. Each resolves the path with the file system (a relative path
// is taken below the file system's current directory), makes a file entry for it and asks the
// handler that serves it. A path longer than the file system's limit is refused with an error in
// the log; the operation then fails. Nothing here runs a shell command.
#include <cstddef>
#include <cstdint>
#include <set>
#include "Runtime/Core/Containers/String.h"

// The path as the file system resolves it.
core::string ResolvePathName(const core::string& path);

bool IsDirectoryCreated(const core::string& path);
// False for a directory.
bool IsFileCreated(const core::string& path);
// False for an empty path.
bool FileOrDirectoryExists(const core::string& path);
bool IsAbsoluteFilePath(const core::string& path);
// Size in bytes; 0 when unknown.
uint64_t GetFileLength(const core::string& path);

// Makes one directory (not its parents). True when it exists afterwards as a directory; when
// something else is in the way, false. A failure prints
// "CreateDirectory '<path>' failed: <reason> (current dir: <dir>)" on the console.
bool CreateDirectory(const core::string& path);
// Deletes a file, or a directory with everything inside it. Symbolic links are removed, never
// followed.
bool DeleteFileOrDirectory(const core::string& path);
bool SetFileFlags(const core::string& path, uint64_t mask, uint64_t flags);
// True when the file cannot be opened or another holder keeps an advisory lock on it; for a
// directory, when that is so for any file below it.
bool IsFileOrDirectoryInUse(const core::string& path);

// Reads the whole file into out. False when the file cannot be opened or its size is unknown
// (out untouched), or when fewer or more bytes than its size could be read (out emptied).
bool ReadStringFromFile(core::string* out, const core::string& path);
// Creates or truncates the file and writes the bytes; true when every byte was written and the
// file closed cleanly.
bool WriteBytesToFile(const void* data, size_t length, const core::string& path);
// Reads exactly length bytes at offset; false when fewer were there.
bool ReadFileRange(const core::string& path, void* buffer, uint64_t offset, uint64_t length);

// How GetFolderContentsAtPath spells the listed paths.
enum FolderContentsMode : int32_t
{
    kFolderContentsRelativeToCurrentDirectory = 0,
    kFolderContentsRelativeToBase = 1,
    kFolderContentsFullPath = 2,
};
// Lists the directory (with its subdirectories when recursive) into out, sorted and without
// duplicates. In modes 0 and 1 a listed path below the current directory (mode 0) or below base
// (mode 1) loses that prefix and the '/' after it. Always true.
bool GetFolderContentsAtPath(const core::string& path, bool recursive, std::set<core::string>& out, int32_t mode,
                             const core::string& base = core::string());

// The file system's current directory, against which relative paths resolve. A path longer than
// the limit is refused (false, logged) and the current directory stays.
bool SetCurrentDirectory(const core::string& path);
void ClearCurrentDirectory();
