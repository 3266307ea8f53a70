// The managed logic of the web classes: their factories (the native records come from the
// internal calls), the finalizers that let a record go, and the redirect resolver over curl's URL
// interface.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "Kits/Corvic/Regex.h"
#include "Kits/Unicode/CaseMap.h"
#include "Kits/Unicode/PercentEscape.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Platform/WebConnection/CurlEntryPoints.h"
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/FinalizerRelease.h"

namespace VexraEngine::Networking
{
// This finalizer and the two after it hand their release to ReleaseFromFinalizer as a lambda,
// along with the message for a release that fails.
void DownloadHandler::Finalize()
{
    ReleaseFromFinalizer("DownloadHandler: its handler could not be released.", [&] { InternalDestroy(); });
}

void UploadHandler::Finalize()
{
    ReleaseFromFinalizer("UploadHandler: its handler could not be released.", [&] { InternalDestroy(); });
}

void VexraWebRequest::Finalize()
{
    ReleaseFromFinalizer("VexraWebRequest: its request could not be released.", [&] { InternalDestroy(); });
}

// Allocating the managed object does not create the native record; InternalCreateBuffer does, so
// it has to run before the handler is given to a request.
DownloadHandlerBuffer* DownloadHandlerBuffer::Create()
{
    DownloadHandlerBuffer* handler = cv::New<DownloadHandlerBuffer>();
    handler->InternalCreateBuffer();
    return handler;
}

UploadHandlerRaw* UploadHandlerRaw::Create(cv::Array<uint8_t>* data)
{
    UploadHandlerRaw* handler = cv::New<UploadHandlerRaw>();
    handler->InternalCreateRaw(data);
    return handler;
}

// The native request is created first because the URL and method setters act on it. A null method
// is skipped and leaves the request's own default, but an empty one reaches set_method and raises.
VexraWebRequest* VexraWebRequest::Create(cv::Str url, cv::Str method)
{
    VexraWebRequest* request = cv::New<VexraWebRequest>();
    request->InternalCreate();
    request->set_url(url);
    if (!method.IsNull())
        request->set_method(method);
    return request;
}

// Attaches both handlers but does not begin the request. The body is handed on as it is, null
// included.
VexraWebRequest* VexraWebRequest::Post(cv::Str url, cv::Array<uint8_t>* body)
{
    VexraWebRequest* request = Create(url, cv::Str("POST"));
    request->set_uploadHandler(UploadHandlerRaw::Create(body));
    request->set_downloadHandler(DownloadHandlerBuffer::Create());
    return request;
}

// Works on an upper-case form of the name: "post" becomes POST and is sent as index 1, while
// "patch" matches no entry and is sent as the custom text PATCH.
void VexraWebRequest::set_method(cv::Str method)
{
    if (cv::Str::IsNullOrEmpty(method))
        cv::ThrowByName("System", "ArgumentException", "Cannot set a null or empty request method.");
    // Upper-casing happens in place, so it is done on a new string; the caller's own string must
    // not change.
    System::String* upper = cv::NewString(method.Chars(), method.Length());
    unicode::UpperInvariantInPlace(upper->Chars(), static_cast<size_t>(upper->Length()));
    // The position in this table is the number passed to InternalSetMethod: GET 0, POST 1, PUT 2,
    // HEAD 3. Reordering the entries would select the wrong method.
    static const char* const kMethods[] = {"GET", "POST", "PUT", "HEAD"};
    for (int32_t i = 0; i < 4; ++i)
        if (cv::Str(upper) == kMethods[i])
        {
            InternalSetMethod(i);
            return;
        }
    InternalSetCustomMethod(cv::Str(upper));
}

// The URL is made absolute against the local base before the native request sees it. A null or
// unparsable URL raises from there, and the request keeps the URL it had.
void VexraWebRequest::set_url(cv::Str url)
{
    InternalSetUrl(WebRequestUrls::NormalizeRequestUrl(url, cv::Str(WebRequestUrls::kLocalBase)));
}

namespace
{
// A curl URL handle freed with its strings at the end of the scope.
struct CurlUrl
{
    // The handle can be null, which Get and Set both test for. An object of this type must not be
    // copied, as both copies would free the same handle.
    CURLU* url = Curl().url();
    ~CurlUrl() { Curl().url_cleanup(url); }
    // A missing part, a failed call and a null handle all come back as an empty string, so the
    // caller cannot tell them apart.
    std::string Get(CURLUPart part, unsigned int flags = 0) const
    {
        char* text = nullptr;
        std::string result;
        if (url != nullptr && Curl().url_get(url, part, &text, flags) == CURLUE_OK && text != nullptr)
            result = text;
        // The text is still null when nothing was fetched; curl's free accepts that.
        Curl().free(text);
        return result;
    }
    // On a handle that already holds a URL, curl resolves relative text against it.
    // NormalizeRequestUrl uses this by calling Set twice on one handle.
    bool Set(const std::string& text, unsigned int flags)
    {
        return url != nullptr && Curl().url_set(url, CURLUPART_URL, text.c_str(), flags) == CURLUE_OK;
    }
};

// Copies the converted text into a std::string so that the malloc'd buffer can be freed at once; a
// null buffer becomes an empty string.
std::string RequestUrlUtf8(cv::Str text)
{
    char* utf8 = cv::StringToUTF8Malloc(text.Get());
    std::string result = utf8 != nullptr ? utf8 : "";
    std::free(utf8);
    return result;
}
}  // namespace

// Completes the short forms of a URL from the base's scheme and host, then tries the text as an
// absolute URL, and resolves it against the base only if that fails. Raises ArgumentNullException
// for a null target and UriFormatException when neither reading parses.
cv::Str WebRequestUrls::NormalizeRequestUrl(cv::Str target, cv::Str base)
{
    if (target.IsNull())
        cv::ThrowByName("System", "ArgumentNullException", "The request URL is null.");
    // A host name without a scheme: labels of letters, digits and hyphens, a port, then a path.
    static const cv::Regex domain("^([a-z0-9]([a-z0-9-]*[a-z0-9])?\\.)+[a-z]{2,}(:[0-9]+)?([/?#].*)?$", cv::Regex::kIgnoreCase);
    const std::string baseText = RequestUrlUtf8(base);
    CurlUrl baseUrl;
    if (!baseUrl.Set(baseText, CURLU_NON_SUPPORT_SCHEME))
        cv::ThrowByName("System", "UriFormatException", "Invalid URI: the base URL could not be parsed.");
    const std::string scheme = baseUrl.Get(CURLUPART_SCHEME);
    std::string host = baseUrl.Get(CURLUPART_HOST);
    const std::string port = baseUrl.Get(CURLUPART_PORT);
    // curl reports a port only when the base URL names one, so a base without a port adds no colon
    // to the host.
    if (!port.empty())
        host += ":" + port;
    std::string text = RequestUrlUtf8(target);
    // The double slash has to be tested before the single one, which it would also match. Text
    // such as "//host/x" gains only the scheme, while "/data" gains scheme, host and port.
    if (text.rfind("//", 0) == 0)
        text = scheme + ":" + text;
    if (text.rfind("/", 0) == 0)
        text = scheme + "://" + host + text;
    // The pattern wants at least one dot and a last label of two or more letters. "localhost" and
    // a numeric IPv4 address therefore get no scheme here.
    if (domain.IsMatch(text))
        text = scheme + "://" + text;
    // One percent sign anywhere marks the whole text as already escaped. curl is then not asked to
    // encode it, which keeps existing escapes as they are, and an absolute URL is returned exactly
    // as completed above. Without one, a space in the path comes back as %20.
    const bool escaped = text.find('%') != std::string::npos;
    const unsigned int flags = CURLU_NON_SUPPORT_SCHEME | (escaped ? 0u : static_cast<unsigned int>(CURLU_URLENCODE));
    CurlUrl absolute;
    if (absolute.Set(text, flags))
        return escaped ? cv::Str(text.c_str()) : cv::Str(absolute.Get(CURLUPART_URL).c_str());
    // A fresh handle takes the base first and then the text, so the second call resolves the text
    // as a relative reference.
    CurlUrl relative;
    if (!relative.Set(baseText, CURLU_NON_SUPPORT_SCHEME) || !relative.Set(text, flags))
        cv::ThrowByName("System", "UriFormatException", "Invalid URI: the format of the URI could not be determined.");
    return cv::Str(relative.Get(CURLUPART_URL).c_str());
}

// Covers more than this namespace: the WWW, WebForm and WebTranscoder classes of VexraEngine and
// the WebRequestUtils of VexraEngineInternal are registered here too.
void RegisterNetworkingClasses(cv::Image* image)
{
    cv::RegisterClass<DownloadHandler>(image);
    cv::RegisterClass<DownloadHandlerBuffer>(image);
    cv::RegisterClass<UploadHandler>(image);
    cv::RegisterClass<UploadHandlerRaw>(image);
    cv::RegisterClass<VexraWebRequestAsyncOperation>(image);
    cv::RegisterClass<VexraWebRequest>(image);
    cv::RegisterClass<WebRequestUrls>(image);
    cv::RegisterClass<VexraEngine::WebTranscoder>(image);
    cv::RegisterClass<VexraEngine::WebForm>(image);
    cv::RegisterClass<VexraEngine::WWW>(image);
    cv::RegisterClass<VexraEngineInternal::WebRequestUtils>(image);
}
}  // namespace VexraEngine::Networking

namespace VexraEngine
{
WWW* WWW::Create(cv::Str url, cv::Array<uint8_t>* postData, cv::Array<System::String*>* headers)
{
    WWW* www = cv::New<WWW>();
    www->InitWWW(url, postData, headers);
    return www;
}

namespace
{
// WWW's escape: controls, bytes of non-ASCII characters, DEL and the reserved characters as "%XX"
// (upper-case digits), a space as "+".
constexpr unicode::PercentEscape kUrlEscape("@&;:<>=?\"'/\\!#%+$,{}|^[]`", '+');

// Returns -1 for a unit that is not a hexadecimal digit, so callers test for a value of at least 0
// before using it.
int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}
}  // namespace

// No length is given for the output, so the caller must provide room for all the escaped text, as
// EscapeURL does by counting first. The other overload writes the same escape as bytes instead of
// UTF-16 units.
char16_t* WWW::WriteEscaped(const char16_t* units, int32_t length, char16_t* out)
{
    return kUrlEscape.EncodeUtf16(units, static_cast<size_t>(length), out);
}

uint8_t* WWW::WriteEscaped(const char16_t* units, int32_t length, uint8_t* out)
{
    return kUrlEscape.EncodeUtf16(units, static_cast<size_t>(length), out);
}

// Every unit's UTF-8 bytes escaped byte by byte: the length is counted first, so the text is
// written once, straight into a string of its final length (no intermediate copies).
cv::Str WWW::EscapeURL(cv::Str text)
{
    if (cv::Str::IsNullOrEmpty(text))
        return text;
    const int32_t length = text.Length();
    const char16_t* units = text.Chars();
    // The length can grow ninefold: one UTF-16 unit may need three UTF-8 bytes, each written as
    // three characters. The total is therefore counted in size_t and checked before it is narrowed
    // to int32_t.
    const size_t escapedLength = kUrlEscape.EncodedLengthOfUtf16(units, static_cast<size_t>(length));
    if (escapedLength > static_cast<size_t>(INT32_MAX))
        cv::Throw(cv::NewException(System::OutOfMemoryException::StaticClass(), "The text is too long to escape."));
    System::String* escaped = cv::NewStringToFill(static_cast<int32_t>(escapedLength));
    WriteEscaped(units, length, escaped->Chars());
    return cv::Str(escaped);
}

// Reverses EscapeURL: a plus becomes a space and %XX becomes one byte. Malformed escapes are kept
// as text and do not raise.
cv::Str WWW::UnEscapeURL(cv::Str text)
{
    if (text.IsNull())
        return text;
    const int32_t length = text.Length();
    const char16_t* units = text.Chars();
    bool any = false;
    for (int32_t i = 0; i < length && !any; ++i)
        any = units[i] == u'%' || units[i] == u'+';
    // Nothing to decode, so the caller's own string is returned without allocating.
    if (!any)
        return text;
    // Bytes are gathered for the whole text and decoded as UTF-8 only at the end, because one
    // character may span several escapes: %C3%A9 is two bytes but a single letter.
    std::string bytes;
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t c = units[i];
        // A percent sign not followed by two hexadecimal digits fails the second test and is
        // copied like other ASCII, so "5%" stays "5%". The bound i + 2 < length keeps both digits
        // inside the text.
        if (c == u'+')
            bytes.push_back(' ');
        else if (c == u'%' && i + 2 < length && HexValue(units[i + 1]) >= 0 && HexValue(units[i + 2]) >= 0)
        {
            // For "%4A" this gives 4 * 16 + 10 = 74, the letter J.
            bytes.push_back(static_cast<char>(HexValue(units[i + 1]) * 16 + HexValue(units[i + 2])));
            i += 2;
        }
        else if (c < 0x80)
            bytes.push_back(static_cast<char>(c));
        else
        {
            // The character's UTF-8 (a surrogate pair read as one).
            size_t at = static_cast<size_t>(i);
            char one[4];
            bytes.append(one, unicode::EncodeUtf8(unicode::DecodeUtf16(units, static_cast<size_t>(length), at), one));
            // Decoding moves the position past the character, and the loop adds one more, hence
            // the minus one. A surrogate pair at index 3 leaves the position at 5, i at 4, and the
            // next round starts at 5.
            i = static_cast<int32_t>(at) - 1;
        }
    }
    return cv::Str(cv::NewStringUTF8(bytes.data(), bytes.size()));
}

// Parses the header block again on each call and returns a new dictionary, which is empty when
// there is no header text. Raises InvalidOperationException while the download is still running.
cv::Dictionary<cv::Str, cv::Str>* WWW::get_responseHeaders()
{
    if (!get_isDone())
        cv::Throw(cv::NewException(System::InvalidOperationException::StaticClass(),
                                   "WWW is not finished downloading yet"));
    auto* headers = cv::New<cv::Dictionary<cv::Str, cv::Str>>();
    cv::Str all = get_responseHeadersString();
    if (all.IsNull())
        return headers;
    char* utf8 = cv::StringToUTF8Malloc(all.Get());
    std::string text(utf8);
    std::free(utf8);
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        // The last line may lack a newline; its end is then the end of the text, and the next
        // start lies beyond it, which stops the loop.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Header lines normally end in CR LF, and the split on the line feed leaves the carriage
        // return behind.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t colon = line.find(':');
        // Drops lines that are not headers, such as the status line "HTTP/1.1 200 OK", blank
        // lines, and lines with an empty name.
        if (colon == std::string::npos || colon == 0)
            continue;
        std::string name = line.substr(0, colon);
        // Names are stored in upper case, so content-type has to be looked up as CONTENT-TYPE.
        // Only ASCII letters change, whatever the locale.
        for (char& c : name)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
        // The value starts after the first colon, so later colons stay in it. In "Age: 10" the
        // colon is at 3 and skipping the space puts the value at 5.
        size_t value = colon + 1;
        while (value < line.size() && line[value] == ' ')
            ++value;
        headers->set_Item(cv::Str(cv::NewStringUTF8(name.data(), name.size())),
                          cv::Str(cv::NewStringUTF8(line.data() + value, line.size() - value)));
    }
    return headers;
}

// Catches managed exceptions itself and logs them, so a failed release does not throw out of the
// finalizer.
void WWW::Finalize()
{
    try
    {
        DestroyWWW(false);
    }
    catch (System::Exception*)
    {
        ErrorString("WWW: its download could not be released.");
    }
}
}  // namespace VexraEngine

namespace VexraEngineInternal
{
// Resolves a redirect location, relative or absolute, against the request's URL and returns the
// absolute result. Raises ArgumentException when either cannot be parsed.
cv::Str WebRequestUtils::RedirectTo(cv::Str baseUri, cv::Str redirectUri)
{
    char* base = cv::StringToUTF8Malloc(baseUri.Get());
    char* location = cv::StringToUTF8Malloc(redirectUri.Get());
    char* resolved = nullptr;
    CURLU* url = Curl().url();
    // The base must be set before the location, since curl resolves the second against the first.
    // The chain stops at the first failure and leaves the resolved text null.
    const bool ok = url != nullptr && base != nullptr && location != nullptr &&
                    Curl().url_set(url, CURLUPART_URL, base, CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
                    Curl().url_set(url, CURLUPART_URL, location, CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
                    Curl().url_get(url, CURLUPART_URL, &resolved, 0) == CURLUE_OK;
    // The result is built before the curl text is freed, and the exception is raised only after
    // all four resources are released, so the failing path leaks nothing.
    cv::Str result = ok ? cv::Str(resolved) : cv::Str();
    Curl().free(resolved);
    Curl().url_cleanup(url);
    std::free(base);
    std::free(location);
    if (!ok)
        cv::ThrowByName("System", "ArgumentException", "The redirect location cannot be resolved against the request's URL.");
    return result;
}
}  // namespace VexraEngineInternal
