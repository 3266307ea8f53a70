/*
 * Gives shader build messages a strict order, which the std::set behind AddError uses both to sort
 * them and to drop repeats.
 */
#include "Runtime/Lumaform/ShaderErrorList.h"

#include <cstring>

namespace
{
int CompareText(const core::string& a, const core::string& b)
{
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    const int order = common != 0 ? std::memcmp(a.data(), b.data(), common) : 0;
    if (order != 0)
        return order;
    // With an equal common part the shorter text comes first, so "ab" sorts before "abc".
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}
}  // namespace

// messageDetails and programError are not compared, so records differing only in those count as
// equal and the set keeps the first.
bool ShaderError::operator<(const ShaderError& other) const
{
    if (warning != other.warning)
        return warning < other.warning;
    if (const int file = CompareText(this->file, other.file); file != 0)
        return file < 0;
    if (platform != other.platform)
        return platform < other.platform;
    if (line != other.line)
        return line < other.line;
    return CompareText(message, other.message) < 0;
}

void ShaderErrorList::AddError(const core::string& message, int32_t platform, bool warning)
{
    ShaderError error;
    error.message = message;
    error.platform = platform;
    error.warning = warning ? 1 : 0;
    m_Errors.insert(error);
}
