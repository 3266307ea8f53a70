#pragma once
// The rules of a web request: its header store (which names and values scripts may set, merging,
// formatting and parsing), its redirect rules and the status record of each response.
//
//     HeaderMap headers;
//     HeaderHelper::SetRequestHeader(headers, "Accept", "text/plain", true);   // 0, or 32, 33, 34
//     HeaderHelper::FormatHeaders(headers);    // "Accept: text/plain\r\n"
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Core/Containers/String.h"

// Names compared ignoring ASCII case; a name keeps the spelling of its first insertion.
struct HeaderNameLess
{
    bool operator()(const core::string& a, const core::string& b) const;
};
using HeaderMap = std::map<core::string, core::string, HeaderNameLess>;

namespace HeaderHelper
{
// A name of token bytes (0x21..0x7E without the 17 separators).
bool IsValidHeaderName(const char* name);
// The value scan: quotes, escapes inside quotes, folded lines (CR LF then a space or tab), and
// comments in parentheses only when allowed.
bool IsValidHeaderValue(const char* value, bool allowComments);
// Whether scripts may not set this name ("sec-" and "proxy-" names and the 18 reserved ones).
bool IsSystemHeader(const char* name);

// 0, 32 (name), 33 (value) or 34 (a header the system sets); checked in that order.
int32_t SetRequestHeader(HeaderMap& headers, const char* name, const char* value, bool replace);
// Without checks: absent inserts; present and replace replaces; else appends "," and the value.
void AddHeader(HeaderMap& headers, const char* name, const char* value, bool replace);
// The value found ignoring case, or null.
const core::string* GetHeader(const HeaderMap& headers, const char* name);
// name ": " value CR LF for every header, in map order. A folded value goes out unfolded: each
// CR LF with the white space after it becomes one space.
core::string FormatHeaders(const HeaderMap& headers);
// The value as it goes on the wire (folds joined as above).
core::string UnfoldHeaderValue(const core::string& value);
// Merges a block of header lines; lines without a colon (the status line) are skipped.
void ParseHeaders(HeaderMap& headers, const char* text);
}  // namespace HeaderHelper

class StatusHelper
{
public:
    virtual ~StatusHelper() = default;
    virtual int64_t GetResponseCode() const { return m_ResponseCode; }
    virtual int32_t SetResponseCode(int64_t code)
    {
        m_ResponseCode = code;
        return 0;
    }
    virtual bool IsHttpError() const { return m_ResponseCode >= 400; }
    // False for a followed redirect and for 100 and 101.
    virtual bool IsFinal() const;
    // 300 to 308 except 304 and 306.
    virtual bool IsRedirect() const { return IsRedirectCode(m_ResponseCode); }

    static bool IsRedirectCode(int64_t code) { return code >= 300 && code <= 308 && code != 304 && code != 306; }

private:
    int64_t m_ResponseCode = -1;
};

struct WebResponse
{
    StatusHelper status;
    HeaderMap headers;
    core::string text;
};
using ResponseHelper = std::vector<WebResponse>;

class RedirectHelper
{
public:
    static constexpr int32_t kDefaultRedirectLimit = 32;
    static constexpr int32_t kMaxRedirectLimit = 128;

    // 29 above 128 or below the redirects followed; a negative limit means unlimited (-1).
    int32_t SetRedirectLimit(int32_t limit);
    int32_t GetRedirectLimit() const { return m_Limit; }
    uint32_t GetRedirectsFollowed() const { return m_Followed; }
    // Counts a redirect: 18 once the count exceeds the limit; 0 for codes that are no redirect.
    int32_t OnRedirectResponse(int64_t code);
    // 302 and 303 continue as GET without a body.
    static bool ChangesMethodToGet(int64_t code) { return code == 301 || code == 302 || code == 303; }
    // 307 and 308 send method and body again.
    static bool KeepsBody(int64_t code) { return code == 307 || code == 308; }

private:
    int32_t m_Limit = kDefaultRedirectLimit;
    uint32_t m_Followed = 0;
};
