/*
 * Builds the signed text and the body bytes of one server request at a time, in a single State
 * shared by the static methods. A reset starts the text with the request number and session
 * fields, the Write methods append pairs to it, and FinishRequestBody signs, encodes and, for a
 * socket, frames the result. Set the user id, session key and token before writing fields: each of
 * those setters restarts the text, which drops the pairs and the attachment and uses up a request
 * number.
 */
#include "Game/Server/ServerUrlConfig.h"

#include <cstring>
#include <string>

#include "Game/Common/Utf8Text.h"
#include "Game/Server/CryptoUtil.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
namespace
{
struct State
{
    cv::Array<uint8_t>* separatorBytes = nullptr;
    int32_t userId = 0;
    cv::Str sessionKey;
    cv::Str sessionToken;
    int32_t formatMode = 0;
    cv::Str serverAddress;
    cv::Str finishedText;
    cv::Str requestText;
    // The number the next reset will write, not the one in the current text.
    int32_t requestCounter = 1;
    // Goes into the digest only; the sent text does not contain it.
    cv::Str signingValue;
    cv::Array<uint8_t>* attachment = nullptr;
    // The finished text as bytes, the part of an attachment body before the separator.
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

// Characters above 127 become "?", as the ASCII encoding writes them.
std::string AsciiOf(cv::Str text)
{
    // Works per UTF-16 unit, so a character stored as a surrogate pair becomes two question marks.
    std::string out;
    if (text.IsNull())
        return out;
    out.resize(static_cast<size_t>(text.Length()));
    const char16_t* units = text.Chars();
    for (int32_t i = 0; i < text.Length(); ++i)
        out[static_cast<size_t>(i)] = units[i] < 0x80 ? static_cast<char>(units[i]) : '?';
    return out;
}

void StartState(State& s)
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
    s.writer = cv::New<ServerUrlConfig>();
}

void ResetState(State& s)
{
    // Only the per-request values are cleared. The address, format mode, GET flag, signing value
    // and session fields stay for the next request.
    s.attachment = nullptr;
    s.attachmentText = nullptr;
    s.finishedText = cv::EmptyString();
    s.requestText = cv::Format(CV_LIT(u"rid={0}&skey={1}&uid={2}&stoken={3}"), s.requestCounter,
                               s.sessionKey.Get(), s.userId, s.sessionToken.Get());
    // Counted up after the text is made. From a fresh start the text has rid=1; setting the user
    // id, session key and session token then gives rid 2, 3 and 4, and leaves the counter at 5.
    s.requestCounter += 1;
}

// The class initialiser: the defaults, the writer and the first reset (so the first request
// carries number 1 and the counter reads 2).
State& S()
{
    static State* state = [] {
        State* made = &cv::Statics<State>();
        // Must run before the reset, which formats the session fields and counter set here.
        StartState(*made);
        ResetState(*made);
        return made;
    }();
    return *state;
}

// The signed text S: the fields, the separator and the digest of the fields with the signing value.
cv::Str SignedText(State& s)
{
    // With the fields "a=1" and the signing value "K", the result is "a=1&sig=" followed by the
    // digest of "a=1K". The digest covers the text before the outer escaping.
    return s.requestText + cv::Str(ServerUrlConfig::SignatureSeparator()) +
           ServerUrlConfig::SignText(s.requestText + s.signingValue);
}

cv::Str BodyPrefix()
{
    return ServerUrlConfig::IsSocketMode() ? cv::Str(CV_LIT(u"s=")) : cv::Str(CV_LIT(u"q="));
}

cv::Array<uint8_t>* Framed(cv::Array<uint8_t>* body)
{
    if (!ServerUrlConfig::IsSocketMode())
        return body;
    const int32_t length = body->Length();
    auto* framed = cv::Array<uint8_t>::New(length + 4);
    uint8_t* out = framed->Elements();
    // Writes the length lowest byte first, without counting these four bytes. A body of 300 bytes
    // (0x12C) starts with 2C 01 00 00 and makes an array of 304.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(static_cast<uint32_t>(length) >> (8 * i));
    if (length > 0)
        std::memcpy(out + 4, body->Elements(), static_cast<size_t>(length));
    return framed;
}
}  // namespace

System::String* ServerUrlConfig::CodeKey() { return CV_LIT(u"code"); }
System::String* ServerUrlConfig::SignatureSeparator() { return CV_LIT(u"&sig="); }
System::String* ServerUrlConfig::WebMarker() { return CV_LIT(u"http"); }

void ServerUrlConfig::Configure(cv::Str address, int32_t formatMode, bool useGet)
{
    State& s = S();
    s.serverAddress = address;
    s.useGet = useGet;
    s.formatMode = formatMode;
}
cv::Str ServerUrlConfig::ServerAddress() { return S().serverAddress; }
int32_t ServerUrlConfig::FormatMode() { return S().formatMode; }
bool ServerUrlConfig::UseGet() { return S().useGet; }
void ServerUrlConfig::SetUseGet(bool value) { S().useGet = value; }

bool ServerUrlConfig::IsSocketMode()
{
    // The mode follows from the address alone: "http" anywhere in it, in lower case, means HTTP,
    // and other text such as "host:9000" means socket. A null address counts as HTTP.
    cv::Str address = S().serverAddress;
    if (address.IsNull())
        return false;
    const std::string text = Utf8Of(address);
    return text.find("http") == std::string::npos;
}

int32_t ServerUrlConfig::RequestCounter() { return S().requestCounter; }

void ServerUrlConfig::SetUserId(int32_t value)
{
    S().userId = value;
    ResetRequestText();
}
void ServerUrlConfig::SetSessionKey(cv::Str value)
{
    // A null key is ignored entirely, so the text written so far and the request number stay as
    // they are.
    if (value.IsNull())
        return;
    S().sessionKey = value;
    ResetRequestText();
}
void ServerUrlConfig::SetSessionToken(cv::Str value)
{
    if (value.IsNull())
        return;
    S().sessionToken = value;
    ResetRequestText();
}
int32_t ServerUrlConfig::UserId() { return S().userId; }
cv::Str ServerUrlConfig::SessionKey() { return S().sessionKey; }
cv::Str ServerUrlConfig::SessionToken() { return S().sessionToken; }
void ServerUrlConfig::SetSigningValue(cv::Str value) { S().signingValue = value; }
void ServerUrlConfig::SetAttachment(cv::Array<uint8_t>* bytes)
{
    // Null is stored as an empty array, which FinishRequestBody treats as no attachment.
    S().attachment = bytes != nullptr ? bytes : cv::Array<uint8_t>::New(0);
}
void ServerUrlConfig::SetAttachmentText(cv::Array<uint8_t>* bytes) { S().attachmentText = bytes; }
cv::Array<uint8_t>* ServerUrlConfig::AttachmentText() { return S().attachmentText; }
cv::Str ServerUrlConfig::FinishedText() { return S().finishedText; }
cv::Str ServerUrlConfig::RequestText() { return S().requestText; }
cv::Str ServerUrlConfig::EscapeText(cv::Str text) { return VexraEngine::WWW::EscapeURL(text); }

// The writer holds no request data of its own here; its Write methods append to the shared State.
ServerUrlConfig* ServerUrlConfig::GetRequestWriter() { return S().writer; }

void ServerUrlConfig::ResetRequestText() { ResetState(S()); }

cv::Array<uint8_t>* ServerUrlConfig::FinishRequestBody()
{
    State& s = S();
    cv::Array<uint8_t>* body;
    // An attachment takes precedence over the format mode. The request text itself is not changed
    // by finishing, so the next request needs a reset first.
    if (s.attachment != nullptr && s.attachment->Length() > 0)
        body = BuildAttachmentBody();
    else if (s.formatMode == 1)
    {
        // Format mode 1 sends the signed text as UTF-8, with neither the prefix nor the outer
        // escaping.
        s.finishedText = SignedText(s);
        body = BytesOf(Utf8Of(s.finishedText));
    }
    else
    {
        // The whole signed text is escaped here, so string values, already escaped by WriteString,
        // are escaped twice: "&" becomes "%26" and then "%2526".
        s.finishedText = BodyPrefix() + EscapeText(SignedText(s));
        body = BytesOf(AsciiOf(s.finishedText));
    }
    return Framed(body);
}

cv::Array<uint8_t>* ServerUrlConfig::BuildAttachmentBody()
{
    State& s = S();
    if (s.attachment == nullptr)
        return cv::Array<uint8_t>::New(0);
    // Uses the prefixed, escaped form whatever the format mode is, and replaces any attachment
    // text set earlier.
    s.finishedText = BodyPrefix() + EscapeText(SignedText(s));
    s.attachmentText = BytesOf(AsciiOf(s.finishedText));
    // The body is the text, the separator and the raw attachment: 100, 6 and 50 bytes make 156.
    const int32_t a = s.attachmentText->Length(), b = s.separatorBytes->Length(), c = s.attachment->Length();
    auto* body = cv::Array<uint8_t>::New(a + b + c);
    uint8_t* out = body->Elements();
    std::memcpy(out, s.attachmentText->Elements(), static_cast<size_t>(a));
    std::memcpy(out + a, s.separatorBytes->Elements(), static_cast<size_t>(b));
    std::memcpy(out + a + b, s.attachment->Elements(), static_cast<size_t>(c));
    return body;
}

cv::Str ServerUrlConfig::SignText(cv::Str text) { return CryptoUtil::Md5HexOfText(text.IsNull() ? cv::Str(cv::EmptyString()) : text); }
cv::Str ServerUrlConfig::HashBytes(cv::Array<uint8_t>* bytes) { return CryptoUtil::Md5HexOfBytes(bytes); }

void ServerUrlConfig::AppendPair(cv::Str key, cv::Str valueText)
{
    State& s = S();
    // Key and value go in unescaped, so text that may hold "&" or "=" belongs in WriteString.
    s.requestText = s.requestText + cv::Format(CV_LIT(u"&{0}={1}"), key.Get(), valueText.Get());
}

void ServerUrlConfig::WriteInt(cv::Str key, int32_t value) { AppendPair(key, cv::Format(CV_LIT(u"{0}"), value)); }
void ServerUrlConfig::WriteLong(cv::Str key, int64_t value) { AppendPair(key, cv::Format(CV_LIT(u"{0}"), value)); }
void ServerUrlConfig::WriteUShort(cv::Str key, uint16_t value) { AppendPair(key, cv::Format(CV_LIT(u"{0}"), static_cast<int32_t>(value))); }
void ServerUrlConfig::WriteByte(cv::Str key, uint8_t value) { AppendPair(key, cv::Format(CV_LIT(u"{0}"), static_cast<int32_t>(value))); }
void ServerUrlConfig::WriteBool(cv::Str key, bool value) { AppendPair(key, value ? cv::Str(CV_LIT(u"True")) : cv::Str(CV_LIT(u"False"))); }
void ServerUrlConfig::WriteFloat(cv::Str key, float value) { AppendPair(key, cv::Format(CV_LIT(u"{0}"), value)); }

void ServerUrlConfig::WriteString(cv::Str key, cv::Str value)
{
    // A null value leaves out the whole pair, key included.
    if (value.IsNull())
        return;
    State& s = S();
    s.requestText = s.requestText + cv::Format(CV_LIT(u"&{0}="), key.Get()) + EscapeText(value);
}

void ServerUrlConfig::ResetForTests()
{
    // Also makes a new writer, so a pointer fetched earlier is no longer the one GetRequestWriter
    // returns.
    StartState(S());
    ResetState(S());
}
}  // namespace Game
