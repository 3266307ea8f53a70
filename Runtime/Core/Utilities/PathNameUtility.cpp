/*
 * Joins, splits and rewrites '/'-separated paths purely as text. The splitting functions find
 * separators or dots by index and copy the wanted range into a new string, while the backslash
 * converters and the prefix skipper work on the caller's own buffer. Rebasing combines the pieces:
 * it normalises copies, checks the prefix and hands the remainder to the join. No state is kept
 * between calls.
 */
#include "Runtime/Core/Utilities/PathNameUtility.h"

#include <cstring>

namespace
{
core::string CopyWithLabelOf(const core::string& path, size_t length)
{
    return core::string(path.data(), length, path.get_label());
}
}  // namespace

core::string AppendPathName(const core::string& a, const core::string& b)
{
    // The empty cases return first because back() and front() below need at least one character.
    if (a.empty())
        return core::string(b.data(), b.size());
    if (b.empty())
        return core::string(a.data(), a.size());

    core::string result;
    // The extra character is room for the '/' that may be inserted.
    result.reserve(a.size() + b.size() + 1);
    result.append(a.data(), a.size());
    const bool aEndsWithSlash = a.back() == '/';
    const bool bBeginsWithSlash = b.front() == '/';
    if (aEndsWithSlash && bBeginsWithSlash)
        result.append(b.data() + 1, b.size() - 1);
    else
    {
        if (!aEndsWithSlash && !bBeginsWithSlash)
            result.push_back('/');
        result.append(b.data(), b.size());
    }
    return result;
}

core::string AppendPathNameExtension(const core::string& path, const core::string& ext)
{
    if (ext.empty())
        return CopyWithLabelOf(path, path.size());
    core::string result;
    result.reserve(path.size() + 1 + ext.size());
    result.append(path.data(), path.size());
    result.push_back('.');
    result.append(ext.data(), ext.size());
    return result;
}

core::string GetPathNameExtension(const core::string& path)
{
    const char* text = path.data();
    // Scanning backwards, the first '.' met is the last one: "a.tar.gz" gives "gz" and "a." gives
    // an empty string. Meeting '/' first ends the search, so "dir.d/file" has no extension.
    for (size_t i = path.size(); i-- > 0;)
    {
        if (text[i] == '/')
            break;
        if (text[i] == '.')
            return core::string(text + i + 1, path.size() - i - 1);
    }
    return core::string();
}

core::string DeletePathNameExtension(const core::string& path)
{
    const size_t dot = path.rfind('.');
    if (dot == core::string::npos)
        return CopyWithLabelOf(path, path.size());
    // In "dir.d/file" the dot (3) lies before the slash (5), so it belongs to a directory and the
    // path stays whole.
    const size_t slash = path.rfind('/');
    if (slash != core::string::npos && slash > dot)
        return CopyWithLabelOf(path, path.size());
    return core::string(path.data(), dot);
}

core::string GetLastPathNameComponent(const core::string& path)
{
    // A trailing '/' leaves nothing after it, so "a/b/" gives an empty string.
    const size_t slash = path.rfind('/');
    if (slash == core::string::npos)
        return core::string(path.data(), path.size());
    return core::string(path.data() + slash + 1, path.size() - slash - 1);
}

core::string DeleteLastPathNameComponent(const core::string& path, const char* separators)
{
    // Traced on "/a//b/": last is 4 (the 'b'), separator is 3 and keep is 1, giving "/a". For "/a"
    // nothing precedes the separator, so the root remains.
    const size_t last = path.find_last_not_of(separators);
    if (last == core::string::npos)
        return core::string(path.get_label());
    const size_t separator = path.find_last_of(separators, last);
    if (separator == core::string::npos)
        return core::string(path.get_label());
    const size_t keep = path.find_last_not_of(separators, separator);
    if (keep == core::string::npos)
        return core::string("/", 1, path.get_label());
    return CopyWithLabelOf(path, keep + 1);
}

core::string DeleteFirstPathNameComponent(const core::string& path)
{
    // A leading '/' counts as the first one: "/a/b" gives "a/b".
    const size_t slash = path.find('/');
    if (slash == core::string::npos)
        return core::string();
    return core::string(path.data() + slash + 1, path.size() - slash - 1);
}

core::string StripLeadingSlash(const core::string& path)
{
    if (path.size() >= 2 && path[0] == '/' && path[1] != '/')
        return core::string(path.data() + 1, path.size() - 1);
    return CopyWithLabelOf(path, path.size());
}

void ConvertBackslashesToSlashes(char* text)
{
    if (text == nullptr)
        return;
    for (; *text != 0; ++text)
    {
        if (*text == '\\')
            *text = '/';
    }
}

void ConvertBackslashesToSlashes(core::string& text)
{
    if (text.find('\\') == core::string::npos)
        return;
    char* data = text.data();
    for (size_t i = 0, n = text.size(); i < n; ++i)
    {
        if (data[i] == '\\')
            data[i] = '/';
    }
}

const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool anchored)
{
    const char* result = path;
    if (anchored)
    {
        // strncmp stops at a NUL shared by both texts, so the length test keeps result from moving
        // past the end of path.
        if (std::strncmp(path, prefix, prefixLength) != 0 || std::strlen(path) < prefixLength)
            return path;
        result = path + prefixLength;
    }
    else
    {
        const size_t pathLength = std::strlen(path);
        if (prefixLength <= pathLength)
        {
            // The bound keeps each memcmp inside path.
            for (size_t i = 0; i + prefixLength <= pathLength; ++i)
            {
                if (std::memcmp(path + i, prefix, prefixLength) == 0)
                {
                    result = path + i + prefixLength;
                    break;
                }
            }
        }
    }
    // This also runs when an unanchored prefix was not found, so path's own leading slashes are
    // skipped then; a failed anchored match returned earlier with them intact.
    while (*result == '/')
        ++result;
    return result;
}

core::string RebasePathName(const core::string& path, const core::string& oldRoot, const core::string& newRoot)
{
    // Working on copies leaves the caller's strings unconverted.
    core::string from(path);
    core::string root(oldRoot);
    core::string to(newRoot);
    ConvertBackslashesToSlashes(from);
    ConvertBackslashesToSlashes(root);
    ConvertBackslashesToSlashes(to);

    if (from.size() < root.size() || std::memcmp(from.data(), root.data(), root.size()) != 0)
        return core::string();
    // The match must end at a component boundary.
    const bool atBoundary = root.empty() || root.back() == '/' || from.size() == root.size() || from[root.size()] == '/';
    if (!atBoundary)
        return core::string();

    // "/data/x" moved from "/data" to "/mnt/" leaves "/x" here and becomes "/mnt/x"; a path equal
    // to the old root leaves nothing and gives the new root.
    from.erase(0, root.size());
    return AppendPathName(to, from);
}
