#pragma once
// Path-name arithmetic on engine strings. Paths use '/' as their only separator; none of these
// functions touches the file system. Each path-producing function returns a new string; unless
// its comment says otherwise the result carries the string label.
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Containers/String.h"

// The longest path the engine's file system takes, and a buffer that holds one with its NUL.
enum : uint32_t
{
    kMaxFilePathLength = 1039,
    kFilePathBufferSize = kMaxFilePathLength + 1,
};

// a and b joined by exactly one '/': an empty a gives b, an empty b gives a; a trailing '/' of a and
// a leading '/' of b collapse into one; a '/' is inserted when neither side has one. Only that one
// joint is looked at: "a//" + "/b" gives "a//b".
core::string AppendPathName(const core::string& a, const core::string& b);

// path + "." + ext; a copy of path (with path's label) when ext is empty.
core::string AppendPathNameExtension(const core::string& path, const core::string& ext);

// The text after the last '.' of the last component; empty when that component has no '.'.
core::string GetPathNameExtension(const core::string& path);

// path without its extension and the '.' before it (the '.' must lie after the last '/');
// otherwise a copy of path with path's label.
core::string DeletePathNameExtension(const core::string& path);

// The text after the last '/'; the whole path when it has none.
core::string GetLastPathNameComponent(const core::string& path);

// The path without its last component: trailing separators are ignored, the separator run before
// the last component is dropped, "/" remains when only the root is left and the result is empty
// when there is no separator. The result has path's label. separators is the set of characters
// taken as separators.
core::string DeleteLastPathNameComponent(const core::string& path, const char* separators = "/");

// The text after the first '/'; empty when there is none.
core::string DeleteFirstPathNameComponent(const core::string& path);

// path without its first character when it is at least two characters long, begins with '/' and
// its second character is not '/'; otherwise a copy with path's label.
core::string StripLeadingSlash(const core::string& path);

// Replaces every backslash by '/' in place.
void ConvertBackslashesToSlashes(char* text);
void ConvertBackslashesToSlashes(core::string& text);

// Anchored: when path begins with the prefix, a pointer past it and past any '/' after it; else
// path itself. Not anchored: a pointer past the first occurrence of the prefix anywhere in path
// (path's start when absent), then past any '/' characters that follow.
const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool anchored);

// Moves path from below oldRoot to below newRoot (backslashes taken as '/' in all three). The rest
// of path after oldRoot is appended to newRoot with AppendPathName. When path does not lie below
// oldRoot (its first characters differ, or the match ends inside a component, as "/data" against
// "/database/x"), the result is empty: a path that is not below the old root has no place below
// the new one.
core::string RebasePathName(const core::string& path, const core::string& oldRoot, const core::string& newRoot);
