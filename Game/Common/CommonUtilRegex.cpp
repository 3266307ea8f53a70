// CommonUtil's regular-expression tests, apart so that only this file pays for <regex>.
#include <regex>
#include <string>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/Utf8Text.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
// One wide character per UTF-16 unit, so that '.' and classes see units as the base library does.
std::wstring Units(const char16_t* units, int32_t length) { return std::wstring(units, units + length); }
std::wstring Units(cv::Str text) { return Units(text.Chars(), text.Length()); }

std::wregex Compile(cv::Str pattern)
{
    try
    {
        return std::wregex(Units(pattern), std::regex_constants::ECMAScript);
    }
    catch (const std::regex_error& error)
    {
        std::string message = "Invalid pattern '";
        AppendUTF8(message, pattern.Chars(), pattern.Length());
        message += "': ";
        message += error.what();
        cv::Throw(cv::NewException(System::ArgumentException::StaticClass(), message.c_str()));
    }
}

bool Search(const std::wregex& expression, cv::Str input)
{
    const std::wstring units = Units(input);
    try
    {
        return std::regex_search(units, expression);
    }
    catch (const std::regex_error& error)
    {
        // The engine gives up on a match too complex for it: reported, never a wrong "no match".
        std::string message = "Regular expression could not be evaluated: ";
        message += error.what();
        cv::Throw(cv::NewException(System::InvalidOperationException::StaticClass(), message.c_str()));
    }
}
}  // namespace

bool CommonUtil::IsMatch(cv::Str pattern, cv::Str input)
{
    if (pattern.Get() == nullptr || input.Get() == nullptr)
        return false;
    return Search(Compile(pattern), input);
}

bool CommonUtil::MatchesFixedPattern(cv::Str input)
{
    if (input.Get() == nullptr)
        return false;
    // Compiled once (thread-safe static initialisation); matching does not modify it.
    static const std::wregex expression(Units(kFixedPattern, static_cast<int32_t>(std::char_traits<char16_t>::length(kFixedPattern))),
                                        std::regex_constants::ECMAScript);
    return Search(expression, input);
}
}  // namespace Game
