/*
 * Builds one signed request at a time from a single shared state. The write methods append fields
 * to the request text; finishing signs and encodes that text without changing it, so a request
 * ends only when the text is reset. Identity and attachment have an order: an identity setter that
 * accepts its value restarts the text, so it must come before the fields and the attachment.
 * Finishing looks at the attachment first, then at the format mode, and the address decides the
 * prefix and the framing.
 */
#include "Game/Server/Transport/ServerUrlConfig.h"

#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Common/Utf8Text.h"
#include "Game/Common/CryptoUtil.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/NetworkingClasses.h"

namespace Game
{
namespace
{
struct UrlConfigState
{
    cv::Array<uint8_t>* separatorBytes = nullptr;
    int32_t userId = 0;
    cv::Str sessionKey;
    cv::Str sessionToken;
    int32_t formatMode = 0;
    cv::Str serverAddress;
    cv::Str finishedText;                     // null while finishedBytes stand for it
    cv::Array<uint8_t>* finishedBytes = nullptr;  // the escaped text's ASCII bytes after finishedHead
    // 4 when finishedBytes begins with the socket length, 0 when the text starts at the first
    // byte.
    int32_t finishedHead = 0;
    cv::Str requestText;
    int32_t requestCounter = 1;
    cv::Str signingValue;
    cv::Array<uint8_t>* attachment = nullptr;
    cv::Array<uint8_t>* attachmentText = nullptr;
    ServerUrlConfig* writer = nullptr;
    bool useGet = false;
};

cv::Array<uint8_t>* BytesOf(const std::string& bytes)
{
    auto* array = cv::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(array->Elements(), bytes.data(), bytes.size());
    return array;
}

std::string Utf8Of(cv::Str text)
{
    std::string out;
    if (!text.IsNull())
        AppendUTF8(out, text.Chars(), text.Length());
    return out;
}

// Leaves finishedBytes alone and requestText empty, so ResetState must follow, as it does at both
// call sites.
void StartState(UrlConfigState& s)
{
    s.separatorBytes = BytesOf("\r\n--\r\n");
    s.sessionKey = cv::EmptyString();
    s.sessionToken = cv::EmptyString();
    s.serverAddress = cv::EmptyString();
    s.finishedText = cv::EmptyString();
    s.requestText = cv::EmptyString();
    s.signingValue = cv::EmptyString();
    s.userId = 0;
    s.formatMode = 0;
    s.requestCounter = 1;
    s.attachment = nullptr;
    s.attachmentText = nullptr;
    s.useGet = false;
    // The writer holds no fields of its own: a pointer taken before ResetForTests still writes
    // into the same shared state.
    s.writer = cv::New<ServerUrlConfig>();
}

// The 4-byte little-endian length of a socket frame's body.
void WriteLengthHead(uint8_t* out, int32_t length)
{
    // Lowest byte first: a length of 300 (0x12C) is written as 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(static_cast<uint32_t>(length) >> (8 * i));
}

// Address, format mode, identity and signing value survive a reset; what belongs to one request
// goes.
void ResetState(UrlConfigState& s)
{
    s.attachment = nullptr;
    s.attachmentText = nullptr;
    s.finishedText = cv::EmptyString();
    s.finishedBytes = nullptr;
    s.requestText = cv::ConcatParts({CV_LIT(u"rid="), cv::DecimalDigits(s.requestCounter), CV_LIT(u"&skey="), s.sessionKey,
                                     CV_LIT(u"&uid="), cv::DecimalDigits(s.userId), CV_LIT(u"&stoken="), s.sessionToken});
    // The text took the number before this step, so the counter reads one ahead: a text with rid=7
    // goes with a counter of 8.
    s.requestCounter += 1;
}

// The class initialiser: the defaults, the writer and the first reset (so the first request
// carries number 1 and the counter reads 2).
UrlConfigState& UrlState()
{
    // Runs once, on first use. The helpers take the state as an argument because calling UrlState
    // inside its own initialiser would re-enter it.
    static UrlConfigState* state = [] {
        UrlConfigState* made = &cv::Statics<UrlConfigState>();
        StartState(*made);
        ResetState(*made);
        return made;
    }();
    return *state;
}

// The signed text S: the fields, the separator and the digest of the fields with the signing value.
cv::Str SignedText(UrlConfigState& s)
{
    return s.requestText + cv::Str(ServerUrlConfig::SignatureSeparator()) +
           ServerUrlConfig::SignText(s.requestText + s.signingValue);
}

cv::Str BodyPrefix()
{
    return ServerUrlConfig::IsSocketMode() ? cv::Str(CV_LIT(u"s=")) : cv::Str(CV_LIT(u"q="));
}

// The body's text: "s=" or "q=" and the signed text escaped, as ASCII bytes after head bytes left
// for the caller. The same text as escaping SignedText whole: escaping works character by
// character and the separator starts with "&", so the request text, the separator and the digest
// (hexadecimal digits, which escape to themselves) are escaped one after the other, in one pass
// into a buffer kept for the next body (a unit escapes to at most 9 bytes), then copied into an
// array of the final length.
cv::Array<uint8_t>* EscapedSignedBytes(UrlConfigState& s, int32_t head)
{
    char16_t digest[32];
    // Must equal what SignText gives for the two texts joined, or this path and format mode 1
    // would sign the same request differently.
    CryptoUtil::WriteMd5HexOfTexts(s.requestText, s.signingValue, digest);
    const cv::Str prefix = BodyPrefix();
    const cv::Str separator(ServerUrlConfig::SignatureSeparator());
    const char16_t* request = s.requestText.IsNull() ? u"" : s.requestText.Chars();
    const int32_t requestLength = s.requestText.IsNull() ? 0 : s.requestText.Length();
    // Worked out in 64 bits so the product cannot wrap before the check. With no head, a 2-unit
    // prefix, a request of 100 units and the 5-unit separator it is 2 + 9 * (100 + 5 + 32) = 1235.
    // The limit also keeps the int32_t length below in range.
    const int64_t most = head + prefix.Length() + 9 * (static_cast<int64_t>(requestLength) + separator.Length() + 32);
    if (most > INT32_MAX)
        cv::Throw(cv::NewException(System::OutOfMemoryException::StaticClass(), "The text is too long to escape."));
    // Only grows, so each thread that builds bodies keeps room for its largest worst case.
    thread_local std::vector<uint8_t> buffer;
    if (buffer.size() < static_cast<size_t>(most))
        buffer.resize(static_cast<size_t>(most));
    uint8_t* const start = buffer.data() + head;
    uint8_t* out = start;
    // The prefix is not escaped, so its "=" still divides name from value.
    for (int32_t i = 0; i < prefix.Length(); ++i)
        *out++ = static_cast<uint8_t>(prefix.Chars()[i]);
    using VexraEngine::WWW;
    // Values from WriteString are escaped a second time here: "a b" is "a+b" in the request text,
    // and that "+" is escaped again in the body.
    out = WWW::WriteEscaped(request, requestLength, out);
    out = WWW::WriteEscaped(separator.Chars(), separator.Length(), out);
    out = WWW::WriteEscaped(digest, 32, out);
    const int32_t length = static_cast<int32_t>(out - start);
    auto* bytes = cv::Array<uint8_t>::New(head + length);
    std::memcpy(bytes->Elements() + head, start, static_cast<size_t>(length));
    return bytes;
}

// The escaped body's bytes stand for the finished text until someone asks for it as a text.
void KeepFinishedBytes(UrlConfigState& s, cv::Array<uint8_t>* bytes, int32_t head)
{
    // Null, not empty, is what makes FinishedText build the text from the bytes.
    s.finishedText = cv::Str();
    // Shared, not copied: this is the same array FinishRequestBody returns, so a change to it
    // before the first FinishedText call would show in that text.
    s.finishedBytes = bytes;
    s.finishedHead = head;
}

// For bodies built without room for the length. The length counts the body alone: 10 bytes become
// 14, starting 0A 00 00 00.
cv::Array<uint8_t>* Framed(cv::Array<uint8_t>* body)
{
    if (!ServerUrlConfig::IsSocketMode())
        return body;
    const int32_t length = body->Length();
    auto* framed = cv::Array<uint8_t>::New(length + 4);
    uint8_t* out = framed->Elements();
    WriteLengthHead(out, length);
    if (length > 0)
        std::memcpy(out + 4, body->Elements(), static_cast<size_t>(length));
    return framed;
}
}  // namespace

System::String* ServerUrlConfig::CodeKey() { return CV_LIT(u"code"); }
System::String* ServerUrlConfig::SignatureSeparator() { return CV_LIT(u"&sig="); }
System::String* ServerUrlConfig::WebMarker() { return CV_LIT(u"http"); }

// Does not reset, so the request being written keeps its fields and is finished with the new
// settings. An open SocketConnection decodes with the format mode it copied in Connect, so a new
// mode reaches its replies only after the next connect.
void ServerUrlConfig::Configure(cv::Str address, int32_t formatMode, bool useGet)
{
    UrlConfigState& s = UrlState();
    s.serverAddress = address;
    s.useGet = useGet;
    s.formatMode = formatMode;
}
cv::Str ServerUrlConfig::ServerAddress() { return UrlState().serverAddress; }
int32_t ServerUrlConfig::FormatMode() { return UrlState().formatMode; }
bool ServerUrlConfig::UseGet() { return UrlState().useGet; }
void ServerUrlConfig::SetUseGet(bool value) { UrlState().useGet = value; }

bool ServerUrlConfig::IsSocketMode()
{
    cv::Str address = UrlState().serverAddress;
    if (address.IsNull())
        return false;
    // "http" is ASCII, so it is in the text's UTF-8 bytes exactly where it is in its units.
    const std::u16string_view units(address.Chars(), static_cast<size_t>(address.Length()));
    return units.find(u"http") == std::u16string_view::npos;
}

int32_t ServerUrlConfig::RequestCounter() { return UrlState().requestCounter; }

// Setting the same value again also restarts the text and uses a number. From start-up, setting
// user id, key and token once each leaves rid=4 in the text and the counter at 5.
void ServerUrlConfig::SetUserId(int32_t value)
{
    UrlState().userId = value;
    ResetRequestText();
}
void ServerUrlConfig::SetSessionKey(cv::Str value)
{
    if (value.IsNull())
        return;
    UrlState().sessionKey = value;
    ResetRequestText();
}
void ServerUrlConfig::SetSessionToken(cv::Str value)
{
    if (value.IsNull())
        return;
    UrlState().sessionToken = value;
    ResetRequestText();
}
int32_t ServerUrlConfig::UserId() { return UrlState().userId; }
cv::Str ServerUrlConfig::SessionKey() { return UrlState().sessionKey; }
cv::Str ServerUrlConfig::SessionToken() { return UrlState().sessionToken; }
// Needs no reset: the value is read when the body is finished, so it also signs the request
// already being written.
void ServerUrlConfig::SetSigningValue(cv::Str value) { UrlState().signingValue = value; }
void ServerUrlConfig::SetAttachment(cv::Array<uint8_t>* bytes)
{
    // An empty attachment makes FinishRequestBody take the path without one.
    UrlState().attachment = bytes != nullptr ? bytes : cv::Array<uint8_t>::New(0);
}
void ServerUrlConfig::SetAttachmentText(cv::Array<uint8_t>* bytes) { UrlState().attachmentText = bytes; }
cv::Array<uint8_t>* ServerUrlConfig::AttachmentText() { return UrlState().attachmentText; }
cv::Str ServerUrlConfig::FinishedText()
{
    UrlConfigState& s = UrlState();
    // After a reset the text is empty rather than null, so nothing is built from an earlier
    // request.
    if (s.finishedText.IsNull() && s.finishedBytes != nullptr)
    {
        const int32_t length = s.finishedBytes->Length() - s.finishedHead;
        System::String* text = cv::NewStringToFill(length);
        const uint8_t* bytes = s.finishedBytes->Elements() + s.finishedHead;
        // The escaped text is ASCII, so each byte is one UTF-16 unit and needs no UTF-8 decoding.
        for (int32_t i = 0; i < length; ++i)
            text->Chars()[i] = bytes[i];
        s.finishedText = cv::Str(text);
    }
    return s.finishedText;
}
cv::Str ServerUrlConfig::RequestText() { return UrlState().requestText; }
cv::Str ServerUrlConfig::EscapeText(cv::Str text) { return VexraEngine::WWW::EscapeURL(text); }

ServerUrlConfig* ServerUrlConfig::GetRequestWriter() { return UrlState().writer; }

void ServerUrlConfig::ResetRequestText() { ResetState(UrlState()); }

// Calling it again without a reset or a changed setting gives the same bytes under the same
// request number. An attachment with content takes precedence over format mode 1.
cv::Array<uint8_t>* ServerUrlConfig::FinishRequestBody()
{
    UrlConfigState& s = UrlState();
    cv::Array<uint8_t>* body;
    if (s.attachment != nullptr && s.attachment->Length() > 0)
        body = BuildAttachmentBody();
    else if (s.formatMode == 1)
    {
        s.finishedText = SignedText(s);
        // Drops the bytes of an earlier finish, since the text itself is now held.
        s.finishedBytes = nullptr;
        body = BytesOf(Utf8Of(s.finishedText));
    }
    else
    {
        // Room for the length is reserved up front and filled in place, which saves a second copy.
        // This branch returns directly because Framed would add another length.
        const int32_t head = ServerUrlConfig::IsSocketMode() ? 4 : 0;
        body = EscapedSignedBytes(s, head);
        if (head > 0)
            WriteLengthHead(body->Elements(), body->Length() - head);
        KeepFinishedBytes(s, body, head);
        return body;
    }
    return Framed(body);
}

// Returns the body unframed; FinishRequestBody adds the length, which then covers text, separator
// and attachment together.
cv::Array<uint8_t>* ServerUrlConfig::BuildAttachmentBody()
{
    UrlConfigState& s = UrlState();
    if (s.attachment == nullptr)
        return cv::Array<uint8_t>::New(0);
    s.attachmentText = EscapedSignedBytes(s, 0);
    // The attachment text can be replaced from outside: the finished text is made now.
    KeepFinishedBytes(s, s.attachmentText, 0);
    FinishedText();
    const int32_t a = s.attachmentText->Length(), b = s.separatorBytes->Length(), c = s.attachment->Length();
    // A text of 100 bytes, the 6-byte separator and an attachment of 50 make 156, or 160 once
    // framed for a socket.
    auto* body = cv::Array<uint8_t>::New(a + b + c);
    uint8_t* out = body->Elements();
    std::memcpy(out, s.attachmentText->Elements(), static_cast<size_t>(a));
    std::memcpy(out + a, s.separatorBytes->Elements(), static_cast<size_t>(b));
    std::memcpy(out + a + b, s.attachment->Elements(), static_cast<size_t>(c));
    return body;
}

cv::Str ServerUrlConfig::SignText(cv::Str text) { return CryptoUtil::Md5HexOfText(text.IsNull() ? cv::Str(cv::EmptyString()) : text); }
cv::Str ServerUrlConfig::HashBytes(cv::Array<uint8_t>* bytes) { return CryptoUtil::Md5HexOfBytes(bytes); }

// Neither key nor value is escaped here, so callers pass only text that needs no escaping.
void ServerUrlConfig::AppendPair(cv::Str key, cv::Str valueText)
{
    UrlConfigState& s = UrlState();
    s.requestText = cv::Concat({s.requestText, CV_LIT(u"&"), key, CV_LIT(u"="), valueText});
}

namespace
{
// An integer field: its digits go straight into the request text.
void AppendNumber(cv::Str key, int64_t value)
{
    UrlConfigState& s = UrlState();
    s.requestText = cv::ConcatParts({s.requestText, CV_LIT(u"&"), key, CV_LIT(u"="), cv::DecimalDigits(value)});
}
}  // namespace

// The integer writers all widen to int64_t, which holds each of their ranges, so -5 is written as
// "-5".
void ServerUrlConfig::WriteInt(cv::Str key, int32_t value) { AppendNumber(key, value); }
void ServerUrlConfig::WriteLong(cv::Str key, int64_t value) { AppendNumber(key, value); }
void ServerUrlConfig::WriteUShort(cv::Str key, uint16_t value) { AppendNumber(key, value); }
void ServerUrlConfig::WriteByte(cv::Str key, uint8_t value) { AppendNumber(key, value); }
void ServerUrlConfig::WriteBool(cv::Str key, bool value) { AppendPair(key, value ? cv::Str(CV_LIT(u"True")) : cv::Str(CV_LIT(u"False"))); }
void ServerUrlConfig::WriteFloat(cv::Str key, float value) { AppendPair(key, cv::Format(CV_LIT(u"{0}"), value)); }

void ServerUrlConfig::WriteString(cv::Str key, cv::Str value)
{
    if (value.IsNull())
        return;
    UrlConfigState& s = UrlState();
    // Escaping keeps an "&" or "=" inside the value from reading as a new field; the key goes in
    // as given.
    s.requestText = cv::Concat({s.requestText, CV_LIT(u"&"), key, CV_LIT(u"="), EscapeText(value)});
}

void ServerUrlConfig::ResetForTests()
{
    StartState(UrlState());
    ResetState(UrlState());
}
}  // namespace Game
