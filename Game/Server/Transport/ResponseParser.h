#pragma once
// Reply decoding of the request layer, without state (the socket receiver may run it too).
//
// Binary form (format mode 0), little-endian: int32 total length (the whole reply, this field
// included), int32 result code, int32 sequence, text message, int32 request code, text extra, then
// the payload (every remaining byte). A text is an int32 byte count and UTF-8 bytes; a count of 0
// or less is the empty text. Text form (mode 1): one JSON object, the ResponseEnvelope, whose
// "code" and "message" make the header and whose "data" is kept as the payload object.
//
// A reply that is not one of these (wrong total length, a header cut short, a count past the end,
// JSON that does not parse or is not an object) is refused: false, and the outputs stay null.
#include "Game/Common/GameNamespace.h"

#include "Game/Server/Transport/MessageHeader.h"
#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class ResponseEnvelope final : public System::Object
{
public:
    int32_t code = 0;
    cv::Str message = cv::EmptyString();
    cv::Str status = CV_LIT(u"ok");
    cv::Str note = cv::EmptyString();
    System::Object* data = nullptr;
    CV_CLASS(ResponseEnvelope, System::Object, CV_SERIALIZED(code, message, status, note, data));
};

class ResponseParser final : public System::Object
{
public:
    bool TryParseText(cv::Str text, MessageHeader*& header, System::Object*& payloadObject);
    bool TryParseBinary(cv::Array<uint8_t>* bytes, MessageHeader*& header, cv::Array<uint8_t>*& payload);
    // The keep-alive body: the request code 1 alone, finished, then the request text reset.
    cv::Array<uint8_t>* BuildHeartbeatBody();
    // The little-endian int32 at the cursor (the cursor moves by 4); false when fewer remain.
    static bool ReadInt32(cv::Array<uint8_t>* bytes, int32_t& cursor, int32_t& value);
    // A counted UTF-8 text at the cursor; false when its bytes run past the end.
    static bool ReadText(cv::Array<uint8_t>* bytes, int32_t& cursor, cv::Str& text);
    CV_CLASS(ResponseParser, System::Object);
};
}  // namespace Game
