#pragma once
// The engine assembly's web classes:
// VexraEngine.Networking's request, its operation and handlers, VexraEngine.WWW, and the managed
// redirect resolver the native request calls by name. Each object holds its native record in its
// first field; InternalDestroy (or the finalizer through it) lets the record go once.
//
//     auto* request = VexraWebRequest::Get(CV_LIT(u"http://127.0.0.1:8080/x"));
//     request->set_downloadHandler(DownloadHandlerBuffer::Create());
//     yield on request->SendWebRequest(), then request->get_downloadHandler()...
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/RenderingClasses.h"
#include "ScriptingAPI/AssetClasses.h"

#define VEXRA_ROW VEXRA_ROW_DECLARE

namespace VexraEngine::Networking
{
CV_NAMESPACE("VexraEngine.Networking");

class DownloadHandler : public System::Object
{
public:
    void* m_Ptr = nullptr;
#include "ScriptingAPI/Members/DownloadHandlerMembers.h"
    void Dispose() { InternalDestroy(); }
    void Finalize();
    CV_CLASS(DownloadHandler, System::Object, CV_NATIVE(m_Ptr), CV_FINALIZER(), CV_METHODS(Dispose));
};
CV_ASSERT_OFFSET(DownloadHandler, m_Ptr, 16)

// Keeps the whole body in memory.
class DownloadHandlerBuffer final : public DownloadHandler
{
public:
#include "ScriptingAPI/Members/DownloadHandlerBufferMembers.h"
    static DownloadHandlerBuffer* Create();
    cv::Array<uint8_t>* get_data() { return InternalGetData(); }
    cv::Str get_text() { return InternalGetText(); }
    CV_CLASS(DownloadHandlerBuffer, DownloadHandler, CV_METHODS(get_data, get_text));
};

class UploadHandler : public System::Object
{
public:
    void* m_Ptr = nullptr;
#include "ScriptingAPI/Members/UploadHandlerMembers.h"
    void Dispose() { InternalDestroy(); }
    void Finalize();
    CV_CLASS(UploadHandler, System::Object, CV_NATIVE(m_Ptr), CV_FINALIZER(), CV_METHODS(Dispose));
};
CV_ASSERT_OFFSET(UploadHandler, m_Ptr, 16)

// Serves a copy of the given bytes.
class UploadHandlerRaw final : public UploadHandler
{
public:
#include "ScriptingAPI/Members/UploadHandlerRawMembers.h"
    static UploadHandlerRaw* Create(cv::Array<uint8_t>* data);
    CV_CLASS(UploadHandlerRaw, UploadHandler);
};

// What a coroutine yields on while the request runs.
class VexraWebRequestAsyncOperation final : public AsyncOperation
{
public:
    CV_CLASS(VexraWebRequestAsyncOperation, AsyncOperation);
};

class VexraWebRequest final : public System::Object
{
public:
    void* m_Ptr = nullptr;
    // The method numbers InternalSetMethod takes.
    static constexpr int32_t kGet = 0, kPost = 1, kPut = 2, kHead = 3, kCustom = 4;
#include "ScriptingAPI/Members/VexraWebRequestMembers.h"
    // A request to url with the given method (GET without one).
    static VexraWebRequest* Create(cv::Str url, cv::Str method = cv::Str());
    static VexraWebRequest* Get(cv::Str url) { return Create(url); }
    // A POST of the bytes with a buffer download handler.
    static VexraWebRequest* Post(cv::Str url, cv::Array<uint8_t>* body);
    void set_url(cv::Str url);
    // GET, POST, PUT or HEAD in any case gives its code, any other text the custom method
    // upper-cased; null or empty raises ArgumentException.
    void set_method(cv::Str method);
    VexraWebRequestAsyncOperation* SendWebRequest() { return InternalBegin(); }
    UploadHandler* get_uploadHandler() { return GetUploadHandler(); }
    void Dispose() { InternalDestroy(); }
    void Finalize();
    CV_CLASS(VexraWebRequest, System::Object, CV_NATIVE(m_Ptr), CV_FINALIZER(), CV_METHODS(SendWebRequest, Dispose));
};
CV_ASSERT_OFFSET(VexraWebRequest, m_Ptr, 16)

// The request URL as the native request gets it, resolved against a base: "//host/x" takes the
// base's scheme, "/x" its scheme and host, "host.name/x" its scheme; anything else must parse as
// an absolute URL or relative to the base (System.UriFormatException otherwise). A target holding
// "%" is already escaped and comes back as given; any other comes back in curl's escaped form.
class WebRequestUrls final : public System::Object
{
public:
    static constexpr const char* kLocalBase = "http://localhost/";
    static cv::Str NormalizeRequestUrl(cv::Str target, cv::Str base);
    CV_CLASS(WebRequestUrls, System::Object, CV_METHODS(NormalizeRequestUrl));
};

// Registers the classes above (part of RegisterEngineScriptingClasses).
void RegisterNetworkingClasses(cv::Image* image);
}  // namespace VexraEngine::Networking

namespace VexraEngine
{
// The byte escapes of the web classes: URL escaping ("%" and two lower-case digits, "+" for a
// space), its reverse, and the header-word (Q) escape ("=" and two upper-case digits, "_" for a
// space) of multipart field names. Every escaped form is ASCII.
class WebTranscoder final : public System::Object
{
public:
    static cv::Array<uint8_t>* PercentEncode(cv::Array<uint8_t>* bytes);
    static cv::Str PercentEncodeText(cv::Str text, const cv::Encoding* encoding);
    static cv::Str QEncodeText(cv::Str text, const cv::Encoding* encoding);
    static cv::Str PercentDecodeText(cv::Str text, const cv::Encoding* encoding);
    // `space` becomes 0x20; `escape` with two more bytes after it becomes the byte they spell
    // ("?" when either is no hexadecimal digit); anything else is copied.
    static std::string UnescapeBytes(std::string_view input, char escape, char space);
    static uint8_t HexPairToByte(std::string_view input, size_t index);  // index + 1 < size
    static bool IsSevenBitClean(std::string_view bytes);  // every byte in 0x20-0x7E
    static bool IsSevenBitClean(cv::Str text, const cv::Encoding* encoding);
    CV_CLASS(WebTranscoder, System::Object);
};

// A form's fields as a request body: URL-encoded while it holds text fields only, multipart
// (RFC 7578) once a file field is added, with the content-type header that goes with it.
class WebForm final : public System::Object
{
public:
    cv::List<cv::Array<uint8_t>*>* m_Bodies = nullptr;
    cv::List<cv::Str>* m_Names = nullptr;
    cv::List<cv::Str>* m_FileNames = nullptr;  // null for a text field
    cv::List<cv::Str>* m_Types = nullptr;
    cv::Array<uint8_t>* m_Boundary = nullptr;  // 40 ASCII letters and digits
    bool m_HasFileParts = false;

    static constexpr int32_t kBoundaryLength = 40;
    // A form with its boundary drawn from VexraEngine.Random.
    static WebForm* Create();
    void AppendTextField(cv::Str name, cv::Str value, const cv::Encoding* encoding = cv::Encoding::UTF8());
    // A null file name becomes the field name with ".png" (a PNG body) or ".dat"; a null type
    // "image/png" or "application/octet-stream". A null body raises NullReferenceException (the
    // form already counts as multipart then).
    void AppendFileField(cv::Str name, cv::Array<uint8_t>* body, cv::Str fileName = cv::Str(), cv::Str mediaType = cv::Str());
    cv::Dictionary<cv::Str, cv::Str>* RequestHeaders();
    cv::Array<uint8_t>* EncodedBody();
    CV_CLASS(WebForm, System::Object, CV_NONSERIALIZED(m_Bodies, m_Names, m_FileNames, m_Types, m_Boundary, m_HasFileParts));
};

// A download from a URL (a body makes it a POST): bytes, text, error text, response headers and
// progress; a coroutine that yields it resumes once it is done.
class WWW final : public System::Object
{
public:
    void* m_Ptr = nullptr;
#include "ScriptingAPI/Members/WWWMembers.h"
    static WWW* Create(cv::Str url, cv::Array<uint8_t>* postData = nullptr, cv::Array<System::String*>* headers = nullptr);
    // URL escaping of a text's UTF-8 bytes: a space becomes "+", a byte below 32 or above 126 and
    // the reserved punctuation @&;:<>=?"'/\!#%+$,{}|^[]` become "%" and two upper-case hexadecimal
    // digits, every other byte stays. Null stays null, the empty text stays empty.
    static cv::Str EscapeURL(cv::Str text);
    // EscapeURL's text written at out, for callers that build an escaped text of their own: out
    // has room for 9 units or bytes a unit; the end of what was written. The escaped form is
    // ASCII, so it can be written as bytes too.
    static char16_t* WriteEscaped(const char16_t* units, int32_t length, char16_t* out);
    static uint8_t* WriteEscaped(const char16_t* units, int32_t length, uint8_t* out);
    // The reverse: "%" and two hexadecimal digits give a byte, "+" a space, the bytes read as UTF-8;
    // a text with neither "%" nor "+" comes back unchanged (null too). A "%" without two digits
    // after it stays as it is.
    static cv::Str UnEscapeURL(cv::Str text);
    // The response headers as a dictionary, names upper-cased; InvalidOperationException while the
    // download is still running.
    cv::Dictionary<cv::Str, cv::Str>* get_responseHeaders();
    // A GET of url, or a POST of the form's body with its content type; a null form raises
    // NullReferenceException.
    static WWW* Create(cv::Str url, WebForm* form);
    static WWW* Create(cv::Str url, cv::Array<uint8_t>* body, cv::Dictionary<cv::Str, cv::Str>* headers);
    // The dictionary's pairs as name, value, name, value... in its order; null for null.
    static cv::Array<System::String*>* FlattenHeaderPairs(cv::Dictionary<cv::Str, cv::Str>* headers);
    // The header lines (ended by LF, CR or CR LF): "NAME: value" under the upper-cased name, a
    // repeated name's values joined by ", " in arrival order, a first line "HTTP/..." under
    // "STATUS", a line without ": " skipped. Null raises ArgumentException.
    static cv::Dictionary<cv::Str, cv::Str>* ParseHeaderLines(cv::Str text);
    // A header by name in any case (a parsed one at once, other dictionaries by a walk); null
    // when absent.
    static cv::Str FindHeader(cv::Dictionary<cv::Str, cv::Str>* headers, cv::Str name);
    // The parsed response headers; VexraException while the download runs.
    cv::Dictionary<cv::Str, cv::Str>* ParsedHeaders();
    // The encoding the content type's charset names; UTF-8 (after one log) for an unknown one
    // and for none.
    const cv::Encoding* ResponseEncoding();
    // The whole body decoded by ResponseEncoding; VexraException while the download runs.
    cv::Str DecodedText();
    static const cv::Encoding* AsciiText() { return cv::Encoding::ASCII(); }
    // URL escaping of the text's bytes in the encoding (lower-case digits; null and the empty
    // text stay, a null encoding gives null) and its reverse (a text without "%" and "+" comes
    // back as the same object; an escape of two non-digits gives "?").
    static cv::Str EscapeForUrl(cv::Str text, const cv::Encoding* encoding = cv::Encoding::UTF8());
    static cv::Str UnescapeFromUrl(cv::Str text, const cv::Encoding* encoding = cv::Encoding::UTF8());
    // A new texture made from the body (PNG or JPEG; the placeholder picture otherwise).
    Texture2D* get_texture() { return GetTexture(false); }
    // Cancels a download still running.
    void Dispose() { DestroyWWW(true); }
    void Finalize();
    CV_CLASS(WWW, System::Object, CV_NATIVE(m_Ptr), CV_FINALIZER(), CV_METHODS(Dispose, EscapeURL, UnEscapeURL));
};
CV_ASSERT_OFFSET(WWW, m_Ptr, 16)
}  // namespace VexraEngine

namespace VexraEngineInternal
{
CV_NAMESPACE("VexraEngineInternal");

class WebRequestUtils final : public System::Object
{
public:
    // The absolute URL a "Location" value names, resolved against the current URL;
    // System.ArgumentException for a location that cannot be resolved.
    static cv::Str RedirectTo(cv::Str baseUri, cv::Str redirectUri);
    CV_CLASS(WebRequestUtils, System::Object, CV_METHODS(RedirectTo));
};
}  // namespace VexraEngineInternal

#undef VEXRA_ROW
