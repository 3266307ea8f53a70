// The managed side of the web download's texts: the byte escapes, the form bodies, the header
// pairs sent and the header lines received, and the body's charset.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "Kits/Unicode/PercentEscape.h"
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
namespace
{
// The form's percent escape (the printable bytes RFC 3986 reserves or calls unsafe, a space as
// "+", lower-case digits) and the header words' Q escape (RFC 2047's specials, a space as "_").
constexpr unicode::PercentEscape kWebUrlEscape("@&;:<>=?\"'/\\!#%+$,{}|^[]`", '+', '%', false);
constexpr unicode::PercentEscape kWebQEscape("=?_\"'()<>@,;:\\/[]{}", '_', '=', true);
constexpr std::string_view kWebStatusPrefix = "HTTP/";
const char16_t kWebStatusKey[] = u"STATUS";
const char16_t kWebListSeparator[] = u", ";
constexpr uint8_t kWebPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Accepts letters of either case and answers -1 for any other byte, which HexPairToByte tests for.
// For 'f' the result is 102 - 97 + 10 = 15.
int WebHexDigit(uint8_t b)
{
    if (b >= '0' && b <= '9')
        return b - '0';
    if (b >= 'A' && b <= 'F')
        return b - 'A' + 10;
    if (b >= 'a' && b <= 'f')
        return b - 'a' + 10;
    return -1;
}

// The view borrows the array's storage, so it is good only while the array lives. A null array and
// an empty one both come out as an empty view, which spares the callers a null test.
std::string_view WebBytes(cv::Array<uint8_t>* bytes)
{
    if (bytes == nullptr || bytes->Length() == 0)
        return std::string_view();
    return std::string_view(reinterpret_cast<const char*>(bytes->Elements()), static_cast<size_t>(bytes->Length()));
}

// Copies the bytes, so the caller's buffer may go afterwards. Empty input gives an array of length
// zero rather than null.
cv::Array<uint8_t>* WebByteArray(std::string_view bytes)
{
    auto* array = cv::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(array->Elements(), bytes.data(), bytes.size());
    return array;
}

cv::Str WebAsciiString(std::string_view bytes) { return cv::Str(cv::Encoding::ASCII()->GetString(bytes.data(), bytes.size())); }

// ASCII letters upper-cased (header names are tokens: ASCII only).
cv::Str WebUpper(const char16_t* units, int32_t length)
{
    System::String* s = cv::NewStringToFill(length);
    char16_t* out = s->Chars();
    for (int32_t i = 0; i < length; ++i)
        out[i] = (units[i] >= u'a' && units[i] <= u'z') ? static_cast<char16_t>(units[i] - 32) : units[i];
    return cv::Str(s);
}

std::u16string_view WebUnits(cv::Str text) { return std::u16string_view(text.Chars(), static_cast<size_t>(text.Length())); }

bool WebEqualsIgnoringCase(char16_t a, char16_t b)
{
    auto fold = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; };
    return fold(a) == fold(b);
}

// Answers the index of the first match, or npos. Only ASCII letters fold. An empty search text
// matches at 0.
size_t WebFindIgnoringCase(std::u16string_view text, std::u16string_view what)
{
    if (what.size() > text.size())
        return std::u16string_view::npos;
    for (size_t i = 0; i + what.size() <= text.size(); ++i)
    {
        size_t k = 0;
        while (k < what.size() && WebEqualsIgnoringCase(text[i + k], what[k]))
            ++k;
        if (k == what.size())
            return i;
    }
    return std::u16string_view::npos;
}

bool WebIsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

std::u16string_view WebTrim(std::u16string_view v)
{
    while (!v.empty() && WebIsSpace(v.front()))
        v.remove_prefix(1);
    while (!v.empty() && WebIsSpace(v.back()))
        v.remove_suffix(1);
    return v;
}

// Strips each end on its own: either kind of quote, as many as there are, without asking that they
// pair up.
std::u16string_view WebTrimQuotes(std::u16string_view v)
{
    while (!v.empty() && (v.front() == u'"' || v.front() == u'\''))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == u'"' || v.back() == u'\''))
        v.remove_suffix(1);
    return v;
}

void WebAppend(std::string& out, cv::Str text) { out += cv::Encoding::UTF8()->GetBytes(text); }

// A multipart parameter value: UTF-8 as it is when seven-bit clean, else an RFC 2047 word.
void WebAppendHeaderWord(std::string& out, cv::Str text)
{
    const std::string utf8 = cv::Encoding::UTF8()->GetBytes(text);
    // Plain text that holds "=?" is encoded too, since a reader could take it for the start of an
    // encoded word. Control characters such as line breaks fail the seven-bit test and so take the
    // encoded form as well.
    if (WebTranscoder::IsSevenBitClean(utf8) && utf8.find("=?") == std::string::npos)
    {
        out += utf8;
        return;
    }
    out += "=?utf-8?Q?";
    out += kWebQEscape.Encoded(utf8);
    out += "?=";
}

// Raises and does not return, so the callers carry on below it as if the download were finished.
void WebThrowNotDone(const char* message) { cv::Throw(VexraException::New(cv::Str(message))); }
}  // namespace

// Needs index + 1 to lie inside the input; UnescapeBytes makes sure of that before calling. "41"
// gives 4 * 16 + 1 = 65, the letter A, while one bad digit turns the whole pair into '?'.
uint8_t WebTranscoder::HexPairToByte(std::string_view input, size_t index)
{
    const int high = WebHexDigit(static_cast<uint8_t>(input[index]));
    const int low = WebHexDigit(static_cast<uint8_t>(input[index + 1]));
    if (high < 0 || low < 0)
        return '?';
    return static_cast<uint8_t>(high * 16 + low);
}

std::string WebTranscoder::UnescapeBytes(std::string_view input, char escape, char space)
{
    std::string out;
    out.reserve(input.size());
    // An escape counts only when two more bytes follow it. "a%20b" becomes "a b", but in "50%" or
    // "%4" the mark is copied as it stands. The index skips the two digits even when they were not
    // hexadecimal, so "%zz" yields a single '?'.
    for (size_t i = 0; i < input.size(); ++i)
    {
        const char c = input[i];
        if (c == space)
            out.push_back(' ');
        else if (c == escape && i + 2 < input.size())
        {
            out.push_back(static_cast<char>(HexPairToByte(input, i + 1)));
            i += 2;
        }
        else
            out.push_back(c);
    }
    return out;
}

// Clean means 0x20 to 0x7E: tabs, line breaks and 0x7F fail along with every byte from 0x80 up.
// Empty input is clean.
bool WebTranscoder::IsSevenBitClean(std::string_view bytes)
{
    for (char c : bytes)
        if (static_cast<uint8_t>(c) < 0x20 || static_cast<uint8_t>(c) > 0x7E)
            return false;
    return true;
}

bool WebTranscoder::IsSevenBitClean(cv::Str text, const cv::Encoding* encoding) { return IsSevenBitClean(encoding->GetBytes(text)); }

// A null array is taken as empty and gives an empty array back, not null.
cv::Array<uint8_t>* WebTranscoder::PercentEncode(cv::Array<uint8_t>* bytes)
{
    return WebByteArray(kWebUrlEscape.Encoded(WebBytes(bytes)));
}

cv::Str WebTranscoder::PercentEncodeText(cv::Str text, const cv::Encoding* encoding)
{
    return WebAsciiString(kWebUrlEscape.Encoded(encoding->GetBytes(text)));
}

cv::Str WebTranscoder::QEncodeText(cv::Str text, const cv::Encoding* encoding)
{
    return WebAsciiString(kWebQEscape.Encoded(encoding->GetBytes(text)));
}

cv::Str WebTranscoder::PercentDecodeText(cv::Str text, const cv::Encoding* encoding)
{
    // All escapes are undone to raw bytes before the encoding sees them, because one character may
    // be spread over several escapes: with UTF-8, "%c3%a9" must reach the decoder as the pair C3
    // A9 to become a single letter.
    const std::string bytes = UnescapeBytes(cv::Encoding::ASCII()->GetBytes(text), '%', '+');
    return cv::Str(encoding->GetString(bytes.data(), bytes.size()));
}

// The four lists run in parallel: index i in each of them describes the same field, so whoever
// adds a field must add to all four. The boundary is drawn once here because RequestHeaders and
// EncodedBody both read it and have to agree.
WebForm* WebForm::Create()
{
    WebForm* form = cv::New<WebForm>();
    form->m_Bodies = cv::New<cv::List<cv::Array<uint8_t>*>>();
    form->m_Names = cv::New<cv::List<cv::Str>>();
    form->m_FileNames = cv::New<cv::List<cv::Str>>();
    form->m_Types = cv::New<cv::List<cv::Str>>();
    form->m_Boundary = cv::Array<uint8_t>::New(kBoundaryLength);
    for (int32_t i = 0; i < kBoundaryLength; ++i)
    {
        // Folds the 62 values 48 to 109 onto digits and letters by jumping the gaps between them
        // in ASCII. 48 to 57 stay digits; 58 becomes 65 ('A') and 83 becomes 90 ('Z'); 84 becomes
        // 91, is over 90 and so moves on to 97 ('a'); 109 ends at 122 ('z').
        int32_t r = Random::Range(48, 110);
        if (r >= 58)
            r += 7;
        if (r > 90)
            r += 6;
        form->m_Boundary->Elements()[i] = static_cast<uint8_t>(r);
    }
    return form;
}

void WebForm::AppendTextField(cv::Str name, cv::Str value, const cv::Encoding* encoding)
{
    // The value is turned into bytes now, in the field's own encoding, and the type added below
    // names that encoding. EncodedBody later copies or escapes these bytes without converting them
    // again.
    const std::string bytes = encoding->GetBytes(value);
    m_Names->Add(name);
    // The null file name marks a text field; EncodedBody leaves out the filename parameter for it.
    m_FileNames->Add(cv::Str());
    m_Bodies->Add(WebByteArray(bytes));
    m_Types->Add(cv::Concat({cv::Str("text/plain; charset=\""), cv::Str(encoding->WebName().c_str()), cv::Str("\"")}));
}

// One file field switches the whole form to multipart, text fields added earlier included. The
// body array is stored by reference, so changes made to it before EncodedBody runs end up in the
// request.
void WebForm::AppendFileField(cv::Str name, cv::Array<uint8_t>* body, cv::Str fileName, cv::Str mediaType)
{
    m_HasFileParts = true;
    if (body == nullptr)
        cv::ThrowNullReference();
    // The length test comes first so that the comparison never reads past a short body. It asks
    // for more than eight bytes, so a body that is the bare signature counts as plain data. The
    // outcome only fills in what the caller left null: a PNG added as "shot" is named "shot.png".
    const bool png = body->Length() > 8 && std::memcmp(body->Elements(), kWebPngSignature, 8) == 0;
    if (fileName.IsNull())
        fileName = name + cv::Str(png ? ".png" : ".dat");
    if (mediaType.IsNull())
        mediaType = cv::Str(png ? "image/png" : "application/octet-stream");
    m_Names->Add(name);
    m_FileNames->Add(fileName);
    m_Bodies->Add(body);
    m_Types->Add(mediaType);
}

// Builds a new dictionary on each call, so a caller may add to it without touching the form. The
// choice of type must follow the same flag as EncodedBody.
cv::Dictionary<cv::Str, cv::Str>* WebForm::RequestHeaders()
{
    auto* headers = cv::New<cv::Dictionary<cv::Str, cv::Str>>();
    if (m_HasFileParts)
    {
        const std::string boundary(WebBytes(m_Boundary));
        headers->set_Item(cv::Str("Content-Type"), cv::Str(("multipart/form-data; boundary=\"" + boundary + "\"").c_str()));
    }
    else
        headers->set_Item(cv::Str("Content-Type"), cv::Str("application/x-www-form-urlencoded"));
    return headers;
}

cv::Array<uint8_t>* WebForm::EncodedBody()
{
    std::string out;
    const int32_t count = m_Names->get_Count();
    if (!m_HasFileParts)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            if (i > 0)
                out.push_back('&');
            // Names always go out as UTF-8, while values keep the bytes of their field's encoding.
            // Both are escaped, so '&' and '=' within them can't be mistaken for separators: name
            // "a b" with value "1&2" gives "a+b=1%262". The stored types are not sent in this
            // form.
            kWebUrlEscape.Append(out, cv::Encoding::UTF8()->GetBytes(m_Names->get_Item(i)));
            out.push_back('=');
            kWebUrlEscape.Append(out, WebBytes(m_Bodies->get_Item(i)));
        }
        return WebByteArray(out);
    }
    out.reserve(1024);
    const std::string_view boundary = WebBytes(m_Boundary);
    for (int32_t i = 0; i < count; ++i)
    {
        // The line break in front of the dashes belongs to the delimiter, not to the body before
        // it, so a part's bytes arrive without an extra line end. The first part has it too.
        out += "\r\n--";
        out += boundary;
        out += "\r\nContent-Type: ";
        WebAppend(out, m_Types->get_Item(i));
        out += "\r\nContent-disposition: form-data; name=\"";
        WebAppendHeaderWord(out, m_Names->get_Item(i));
        out.push_back('"');
        const cv::Str fileName = m_FileNames->get_Item(i);
        if (!fileName.IsNull())
        {
            out += "; filename=\"";
            WebAppendHeaderWord(out, fileName);
            out.push_back('"');
        }
        // The blank line ends the part's headers; the body follows unescaped, and only the
        // boundary marks where it stops.
        out += "\r\n\r\n";
        out += WebBytes(m_Bodies->get_Item(i));
    }
    // The two dashes after the boundary mark the end of the last part.
    out += "\r\n--";
    out += boundary;
    out += "--\r\n";
    return WebByteArray(out);
}

// Headers and body are taken from the same form, so the boundary announced in the one is the one
// used in the other. A field added to the form afterwards is not part of this request.
WWW* WWW::Create(cv::Str url, WebForm* form)
{
    if (form == nullptr)
        cv::ThrowNullReference();
    cv::Array<System::String*>* headers = FlattenHeaderPairs(form->RequestHeaders());
    cv::Array<uint8_t>* body = form->EncodedBody();
    return Create(url, body, headers);
}

WWW* WWW::Create(cv::Str url, cv::Array<uint8_t>* body, cv::Dictionary<cv::Str, cv::Str>* headers)
{
    return Create(url, body, FlattenHeaderPairs(headers));
}

// Lays the pairs out as key, value, key, value: {A: 1, B: 2} becomes A, 1, B, 2. Null stays null,
// while an empty dictionary gives an empty array.
cv::Array<System::String*>* WWW::FlattenHeaderPairs(cv::Dictionary<cv::Str, cv::Str>* headers)
{
    if (headers == nullptr)
        return nullptr;
    auto* flat = cv::Array<System::String*>::New(headers->get_Count() * 2);
    int32_t i = 0;
    headers->ForEach([&](cv::Str& key, cv::Str& value) {
        flat->Elements()[i] = key.Get();
        flat->Elements()[i + 1] = value.Get();
        i += 2;
    });
    return flat;
}

// The text is the transport's header block, already bounded by it; each line is read only up to
// its own end, and a last line without an end counts as a line.
cv::Dictionary<cv::Str, cv::Str>* WWW::ParseHeaderLines(cv::Str text)
{
    if (text.IsNull())
        cv::ThrowByName("System", "ArgumentException", "The header text is null.");
    auto* headers = cv::New<cv::Dictionary<cv::Str, cv::Str>>();
    const std::u16string_view all = WebUnits(text);
    size_t start = 0;
    int32_t counter = 0;
    while (start < all.size())
    {
        size_t end = start;
        while (end < all.size() && all[end] != u'\n' && all[end] != u'\r')
            ++end;
        const std::u16string_view line = all.substr(start, end - start);
        start = end;
        // A carriage return followed by a line feed is one line end, so both are stepped over;
        // either of them alone ends a line as well. At the end of the text start equals its size
        // and the loop stops.
        if (end < all.size())
            start = (all[end] == u'\r' && end + 1 < all.size() && all[end + 1] == u'\n') ? end + 2 : end + 1;
        // Only the very first line may be the status line, and it is stored whole under STATUS. If
        // it doesn't begin with "HTTP/" in capitals, it is read like any other header line.
        const bool first = counter == 0;
        --counter;
        if (first && line.size() >= kWebStatusPrefix.size() &&
            std::equal(kWebStatusPrefix.begin(), kWebStatusPrefix.end(), line.begin()))
        {
            headers->set_Item(cv::Str(cv::NewString(kWebStatusKey, 6)),
                              cv::Str(cv::NewString(line.data(), static_cast<int32_t>(line.size()))));
            continue;
        }
        // Splits at the first colon followed by a space, so the value may hold further ones. Blank
        // lines and lines without that pair are passed over.
        const size_t separator = line.find(u": ");
        if (separator == std::u16string_view::npos)
            continue;
        const cv::Str key = WebUpper(line.data(), static_cast<int32_t>(separator));
        cv::Str value(cv::NewString(line.data() + separator + 2, static_cast<int32_t>(line.size() - separator - 2)));
        cv::Str old;
        // Repeated names are joined in order of arrival: "Set-Cookie: a" and then "set-cookie: b"
        // give SET-COOKIE the value "a, b". Upper-casing the key beforehand is what makes the two
        // meet.
        if (headers->TryGetValue(key, old))
            value = cv::Concat({old, cv::Str(cv::NewString(kWebListSeparator, 2)), value});
        headers->set_Item(key, value);
    }
    return headers;
}

cv::Str WWW::FindHeader(cv::Dictionary<cv::Str, cv::Str>* headers, cv::Str name)
{
    cv::Str value;
    if (headers == nullptr || name.IsNull())
        return value;
    // ParseHeaderLines stores its keys in upper case, so for its dictionaries this one lookup
    // finds the name however the caller wrote it.
    if (headers->TryGetValue(WebUpper(name.Chars(), name.Length()), value))
        return value;
    // A dictionary not made by ParseHeaderLines (the form's, a script's) keeps its keys as given.
    const std::u16string_view wanted = WebUnits(name);
    headers->ForEach([&](cv::Str& key, cv::Str& entry) {
        const std::u16string_view units = WebUnits(key);
        // Equal length together with a match at 0 means the whole key is equal apart from case.
        // The null test keeps the first value found when several keys differ only in case.
        if (value.IsNull() && units.size() == wanted.size() && WebFindIgnoringCase(units, wanted) == 0)
            value = entry;
    });
    return value;
}

// The header text is parsed afresh on each call and nothing is kept, so callers that need several
// headers do better to hold on to the dictionary.
cv::Dictionary<cv::Str, cv::Str>* WWW::ParsedHeaders()
{
    if (!get_isDone())
        WebThrowNotDone("WWW is not finished downloading yet: its headers are not complete.");
    return ParseHeaderLines(get_responseHeadersString());
}

const cv::Encoding* WWW::ResponseEncoding()
{
    const cv::Str contentType = FindHeader(ParsedHeaders(), cv::Str("Content-Type"));
    if (contentType.IsNull())
        return cv::Encoding::UTF8();
    const std::u16string_view value = WebUnits(contentType);
    const size_t name = WebFindIgnoringCase(value, u"charset");
    if (name == std::u16string_view::npos)
        return cv::Encoding::UTF8();
    // Searching from the position of "charset" passes over the '=' of any parameter that stands
    // before it.
    const size_t equals = value.find(u'=', name);
    if (equals == std::u16string_view::npos)
        return cv::Encoding::UTF8();
    // The inner trim brings the quotes to the edges, and the outer one removes blanks that stood
    // inside them: from " \"utf-8 \" " the result is "utf-8". Cutting at the semicolon then drops
    // later parameters, so "ascii; q=1" leaves "ascii".
    std::u16string_view charset = WebTrim(WebTrimQuotes(WebTrim(value.substr(equals + 1))));
    const size_t semicolon = charset.find(u';');
    if (semicolon != std::u16string_view::npos)
        charset = charset.substr(0, semicolon);
    const cv::Str charsetText(cv::NewString(charset.data(), static_cast<int32_t>(charset.size())));
    const std::string charsetName = cv::Encoding::UTF8()->GetBytes(charsetText);
    // An unknown name gives null here, which is logged and read as UTF-8, so a caller of
    // ResponseEncoding gets an encoding in either case.
    if (const cv::Encoding* encoding = cv::Encoding::GetEncoding(charsetName))
        return encoding;
    Debug::Log(cv::Concat({cv::Str("Unsupported charset in the response's content type, decoding as UTF-8: "), charsetText}));
    return cv::Encoding::UTF8();
}

cv::Str WWW::DecodedText()
{
    if (!get_isDone())
        WebThrowNotDone("WWW is not finished downloading yet: its text is not complete.");
    // A null or empty body becomes an empty view, so the decoder is handed a length of zero. The
    // charset comes from the response headers alone; the body is not looked into for one.
    cv::Array<uint8_t>* body = get_bytes();
    const std::string_view bytes = WebBytes(body);
    return cv::Str(ResponseEncoding()->GetString(bytes.data(), bytes.size()));
}

cv::Str WWW::EscapeForUrl(cv::Str text, const cv::Encoding* encoding)
{
    // Null and empty texts are returned as they are, even without an encoding; for other texts a
    // missing encoding gives null.
    if (cv::Str::IsNullOrEmpty(text))
        return text;
    if (encoding == nullptr)
        return cv::Str();
    return WebTranscoder::PercentEncodeText(text, encoding);
}

cv::Str WWW::UnescapeFromUrl(cv::Str text, const cv::Encoding* encoding)
{
    if (text.IsNull())
        return text;
    const std::u16string_view units = WebUnits(text);
    // Text with neither mark comes back as the same string. This also keeps its non-ASCII
    // characters away from PercentDecodeText, which first turns the text into ASCII bytes.
    if (units.find(u'%') == std::u16string_view::npos && units.find(u'+') == std::u16string_view::npos)
        return text;
    return WebTranscoder::PercentDecodeText(text, encoding);
}
}  // namespace VexraEngine
