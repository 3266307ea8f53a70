#pragma once
// Directory utilities on top of the file system's handlers. Each resolves the path the way every
// file operation does (a relative path is taken below the file system's current directory) and
// asks the handler that serves it; a path over the file system's limit is refused and logged.
#include <cstdint>
#include "Runtime/Core/Containers/String.h"

// True when the path is a directory afterwards. When something is already at the path, whether
// it is a directory; otherwise the directory is made, with its missing parents when createParents.
bool EnsureDirectoryExists(const core::string& path, bool createParents = true);

// Makes the directory and every missing parent, from the outermost down. True when the path is a
// directory afterwards. When a file (or anything else that is not a directory) is in the way at
// the path or any parent, false and nothing is created.
bool CreateDirectoryRecursive(const core::string& path);

// When something is at the path: true for a file, false for anything else (a directory, a dangling
// symbolic link). Otherwise an empty file is made there; true when that worked.
bool CreateEmptyFileIfMissing(const core::string& path);

// False when nothing is at the path; otherwise deletes it (a directory only when empty unless
// recursive; a symbolic link is removed, never followed) and answers whether that worked.
bool DeleteIfExists(const core::string& path, bool recursive);

enum { kMaxTemporaryDirectoryAttempts = 1000 };
// base directly followed by the 32 characters of a new GUID (no separator is put between them:
// pass a base that ends with '/'), made as a directory. A name that exists is reported
// ("Temporary cache directory '%s' exists") and another GUID is tried, and so is a name that
// cannot be made ("Failed to create temporary cache directory '%s'"), up to attempts times
// (at most kMaxTemporaryDirectoryAttempts). The path of the new directory, or an empty string.
core::string CreateUniqueTemporaryDirectory(const core::string& base, int32_t attempts);
