#pragma once
// The process-wide request settings and the one request writer. A request is written as one text
// of fields, signed with the MD5 of the fields plus the signing value (never sent), encoded by the
// format mode and framed for the transport:
//
//     ServerUrlConfig* writer = ServerUrlConfig::GetRequestWriter();
//     writer->WriteInt(CV_LIT(u"mainArg"), 5);              // "&mainArg=5"
//     writer->WriteString(CV_LIT(u"name"), CV_LIT(u"a b")); // "&name=a+b"
//     cv::Array<uint8_t>* body = ServerUrlConfig::FinishRequestBody();
//     ServerUrlConfig::ResetRequestText();                  // the next request, counter + 1
//
// Request text: "rid=<counter>&skey=<session key>&uid=<user id>&stoken=<token>" then the fields in
// call order, "&<key>=<value>" (texts URL-escaped); the signed text S is that + "&sig=" + the lower-
// case hexadecimal MD5 of (request text + signing value) in UTF-8. Body: format mode 1 sends S as
// UTF-8; any other mode sends the body prefix ("s=" for the socket, "q=" for HTTP) + URL-escaped S
// as ASCII; an attachment goes after the escaped text and the separator. In socket mode (an
// address without "http") the body is preceded by its 32-bit little-endian length.
//
// All state is static and main-thread only: one request is written at a time, from reset to
// finish. Each reset advances the counter (never wound back) and drops the attachment. The
// signing value, the session key and token are never logged.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class ServerUrlConfig final : public System::Object
{
public:
    // Settings (their setters do not validate).
    static void Configure(cv::Str address, int32_t formatMode, bool useGet);
    static void ConfigureSocket(cv::Str address) { Configure(address, 0, false); }
    static void ConfigureMode(cv::Str address, int32_t formatMode) { Configure(address, formatMode, false); }
    static cv::Str ServerAddress();
    static int32_t FormatMode();
    static bool UseGet();
    static void SetUseGet(bool value);
    // Socket mode: the address is not null and holds no "http" (the empty address counts).
    static bool IsSocketMode();
    static int32_t RequestCounter();
    // The identity setters reset the request text; a null text is ignored (no reset).
    static void SetUserId(int32_t value);
    static void SetSessionKey(cv::Str value);
    static void SetSessionToken(cv::Str value);
    static int32_t UserId();
    static cv::Str SessionKey();
    static cv::Str SessionToken();
    static void SetSigningValue(cv::Str value);
    // Null becomes an empty attachment.
    static void SetAttachment(cv::Array<uint8_t>* bytes);
    static void SetAttachmentText(cv::Array<uint8_t>* bytes);
    static cv::Array<uint8_t>* AttachmentText();
    static cv::Str FinishedText();
    static cv::Str RequestText();
    static cv::Str EscapeText(cv::Str text);

    // The writer and the request text.
    static ServerUrlConfig* GetRequestWriter();
    static void ResetRequestText();
    static cv::Array<uint8_t>* FinishRequestBody();
    static cv::Array<uint8_t>* BuildAttachmentBody();
    static cv::Str SignText(cv::Str text);
    static cv::Str HashBytes(cv::Array<uint8_t>* bytes);

    void WriteInt(cv::Str key, int32_t value);
    void WriteLong(cv::Str key, int64_t value);
    void WriteUShort(cv::Str key, uint16_t value);
    void WriteByte(cv::Str key, uint8_t value);
    void WriteBool(cv::Str key, bool value);
    void WriteFloat(cv::Str key, float value);
    // Nothing for a null text; the key alone for an empty one.
    void WriteString(cv::Str key, cv::Str value);

    // The fixed texts the server shares.
    static System::String* CodeKey();
    static System::String* SignatureSeparator();
    static System::String* WebMarker();

    // Back to the start-up state (counter 2, empty address and identity), for tests.
    static void ResetForTests();

    CV_CLASS(ServerUrlConfig, System::Object, CV_METHODS(WriteInt, WriteLong, WriteString));

private:
    static void AppendPair(cv::Str key, cv::Str valueText);
};
}  // namespace Game
