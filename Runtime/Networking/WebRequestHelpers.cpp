/*
 * Validates, merges, formats and parses headers, and judges response codes and redirects. Headers
 * set by scripts go through SetRequestHeader, whose checks precede the merge in AddHeader;
 * ParseHeaders feeds the same merge without those checks. FormatHeaders walks the map and joins
 * folded values on the way out. Refusals come back as non-zero codes, and a refused header or
 * limit leaves the stored state unchanged.
 */
#include "Runtime/Networking/WebRequestHelpers.h"

#include <cstring>

#include "Runtime/Core/Containers/StringUtility.h"

bool HeaderNameLess::operator()(const core::string& a, const core::string& b) const
{
    return StrICmp(a.c_str(), b.c_str()) < 0;
}

namespace HeaderHelper
{
namespace
{
constexpr const char kSeparators[] = "()<>@,;:\\\"/[]?={}";

constexpr const char* kReservedNames[] = {
    "Accept-Charset", "Access-Control-Request-Headers", "Access-Control-Request-Method", "Connection",
    "Content-Length", "Date", "DNT", "Expect", "Host", "Keep-Alive", "Origin", "Referer", "TE", "Trailer",
    "Transfer-Encoding", "Upgrade", "Via", "X-Vexra-Version",
};

bool IsLineSpace(char c) { return c == ' ' || c == '\t'; }
}  // namespace

bool IsValidHeaderName(const char* name)
{
    if (name == nullptr || name[0] == 0)
        return false;
    // The loop stops at the zero byte before strchr could match it as the separators' own
    // terminator. Spaces, control bytes and non-ASCII bytes fail the range test.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p)
        if (*p < 0x21 || *p > 0x7E || std::strchr(kSeparators, *p) != nullptr)
            return false;
    return true;
}

bool IsValidHeaderValue(const char* value, bool allowComments)
{
    if (value == nullptr)
        return true;
    // Two states steer the scan: inside quotes, parentheses are plain text; outside, they change
    // the depth. Both must be closed at the end, so an unpaired quote fails.
    bool inQuotes = false;
    int32_t depth = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(value); *p != 0; ++p)
    {
        const unsigned char c = *p;
        if (c == '"')
            inQuotes = !inQuotes;
        else if (c == '\\')
        {
            if (!inQuotes || p[1] == 0)
                return false;
            ++p;   // the escaped byte
        }
        else if (c == '\r')
        {
            // p[2] is read only after p[1] proved to be a line feed, so the scan never passes the
            // terminator. A lone line feed fails the control-byte test below.
            if (p[1] != '\n' || !IsLineSpace(static_cast<char>(p[2])))
                return false;
            p += 2;   // the scan goes on after the space or tab
        }
        else if (!inQuotes && c == '(')
        {
            if (!allowComments)
                return false;
            ++depth;
        }
        else if (!inQuotes && c == ')')
        {
            // A closing parenthesis with none open takes the depth to -1 and fails at once, so
            // ")(" cannot balance out.
            if (--depth < 0)
                return false;
        }
        else if (c < 0x20 || c >= 0x7F)
            return false;
    }
    return !inQuotes && depth == 0;
}

bool IsSystemHeader(const char* name)
{
    if (StrBeginsWithCaseInsensitive(name, "sec-") || StrBeginsWithCaseInsensitive(name, "proxy-"))
        return true;
    for (const char* reserved : kReservedNames)
        if (StrICmp(name, reserved) == 0)
            return true;
    return false;
}

int32_t SetRequestHeader(HeaderMap& headers, const char* name, const char* value, bool replace)
{
    // Comes first because it also refuses a null or empty name, which the later steps do not test
    // for. A null value passes and is stored as an empty string.
    if (!IsValidHeaderName(name))
        return 32;
    if (!IsValidHeaderValue(value, false))
        return 33;
    if (IsSystemHeader(name))
        return 34;
    AddHeader(headers, name, value, replace);
    return 0;
}

void AddHeader(HeaderMap& headers, const char* name, const char* value, bool replace)
{
    const char* text = value != nullptr ? value : "";
    auto found = headers.find(core::string(name));
    if (found == headers.end())
    {
        headers.emplace(core::string(name), core::string(text));
        return;
    }
    if (replace)
        found->second = text;
    else
    {
        // "Accept" holding "a", then "ACCEPT" added with "b", leaves one entry, "Accept", holding
        // "a,b".
        found->second.append(",");
        found->second.append(text);
    }
}

const core::string* GetHeader(const HeaderMap& headers, const char* name)
{
    auto found = headers.find(core::string(name));
    // The pointer leads into the map: it lasts until that entry is erased, and a later AddHeader
    // on the name changes the string it points to.
    return found != headers.end() ? &found->second : nullptr;
}

core::string UnfoldHeaderValue(const core::string& value)
{
    if (value.find('\r') == core::string::npos)
        return value;
    core::string unfolded;
    const char* p = value.c_str();
    const char* end = p + value.size();
    while (p < end)
    {
        // CR LF followed by three spaces becomes one space, while a CR without a line feed is
        // copied as it is.
        if (*p == '\r' && p + 1 < end && p[1] == '\n')
        {
            p += 2;
            while (p < end && IsLineSpace(*p))
                ++p;
            unfolded.append(" ");
            continue;
        }
        unfolded.append(p, 1);
        ++p;
    }
    return unfolded;
}

core::string FormatHeaders(const HeaderMap& headers)
{
    core::string text;
    for (const auto& header : headers)
    {
        text.append(header.first);
        text.append(": ");
        text.append(UnfoldHeaderValue(header.second));
        text.append("\r\n");
    }
    return text;
}

void ParseHeaders(HeaderMap& headers, const char* text)
{
    if (text == nullptr)
        return;
    const char* p = text;
    while (*p != 0)
    {
        // Skips whole runs of line ends, so a blank line does not stop the parse; only the zero
        // byte does.
        while (*p == '\r' || *p == '\n')
            ++p;
        if (*p == 0)
            break;
        const char* lineEnd = p + std::strcspn(p, "\r\n");
        // Splits at the line's first colon: "Time: 10:30" gives "Time" and "10:30".
        const char* colon = static_cast<const char*>(std::memchr(p, ':', static_cast<size_t>(lineEnd - p)));
        if (colon != nullptr)
        {
            core::string name(p, static_cast<size_t>(colon - p));
            const char* valueStart = colon + 1;
            while (valueStart < lineEnd && IsLineSpace(*valueStart))
                ++valueStart;
            core::string value(valueStart, static_cast<size_t>(lineEnd - valueStart));
            // Repeated names are joined, "A: 1" and "A: 2" giving "1,2", but a following "A:"
            // replaces that with an empty string.
            if (value.empty())
                AddHeader(headers, name.c_str(), "", true);
            else
                AddHeader(headers, name.c_str(), value.c_str(), false);
        }
        p = lineEnd;
    }
}
}  // namespace HeaderHelper

bool StatusHelper::IsFinal() const
{
    // A record whose code was never set holds -1 and counts as final.
    return !IsRedirect() && m_ResponseCode != 100 && m_ResponseCode != 101;
}

int32_t RedirectHelper::SetRedirectLimit(int32_t limit)
{
    // After 5 redirects a limit of 3 is refused and 5 is accepted. The sign test precedes the
    // cast, which would turn a negative limit into a huge count.
    if (limit > kMaxRedirectLimit || (limit >= 0 && static_cast<uint32_t>(limit) < m_Followed))
        return 29;
    m_Limit = limit < 0 ? -1 : limit;
    return 0;
}

int32_t RedirectHelper::OnRedirectResponse(int64_t code)
{
    if (!StatusHelper::IsRedirectCode(code))
        return 0;
    // Counted before the comparison, also when unlimited: with limit 2 the third redirect returns
    // 18, and with limit 0 the first does.
    ++m_Followed;
    if (m_Limit != -1 && m_Followed > static_cast<uint32_t>(m_Limit))
        return 18;
    return 0;
}
