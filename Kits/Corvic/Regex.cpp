// Regex over std::regex: compiled in the constructor, a failed compilation kept as "matches
// nothing" rather than an exception reaching managed callers.

#include "Kits/Corvic/Regex.h"

#include <cstdlib>
#include <regex>
#include <string>

#include "Kits/Corvic/String.h"

namespace cv
{
struct Regex::Compiled
{
    std::regex regex;
};

Regex::Regex(std::string_view pattern, uint32_t options)
{
    auto flags = std::regex::ECMAScript | std::regex::optimize;
    if ((options & kIgnoreCase) != 0)
        flags |= std::regex::icase;
    try
    {
        m_Compiled = std::make_unique<Compiled>(Compiled{std::regex(pattern.begin(), pattern.end(), flags)});
    }
    catch (const std::regex_error&)
    {
        m_Compiled.reset();
    }
}

Regex::~Regex() = default;

bool Regex::IsMatch(std::string_view utf8) const
{
    if (m_Compiled == nullptr)
        return false;
    try
    {
        return std::regex_search(utf8.begin(), utf8.end(), m_Compiled->regex);
    }
    catch (const std::regex_error&)
    {
        return false;  // the matcher's own bound on backtracking
    }
}

bool Regex::IsMatch(const Str& text) const
{
    if (text.IsNull())
        return false;
    char* utf8 = StringToUTF8Malloc(text.Get());
    const bool matched = utf8 != nullptr && IsMatch(std::string_view(utf8));
    std::free(utf8);
    return matched;
}
}  // namespace cv
