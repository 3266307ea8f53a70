/*
 * Turns the raw bytes or JSON text of a server reply into a header plus a payload, and builds the
 * small heartbeat request body. The binary path walks the bytes with one cursor that the two
 * static readers advance, each checking what remains before touching memory. Both parse methods
 * null their outputs first and fill them late, so a refused reply leaves no half-made result.
 */
#include "Game/Server/Transport/ResponseParser.h"

#include <cstring>

#include "Game/Common/Json/JsonUtil.h"
#include "Game/Server/Transport/ServerUrlConfig.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
bool ResponseParser::TryParseText(cv::Str text, MessageHeader*& header, System::Object*& payloadObject)
{
    header = nullptr;
    payloadObject = nullptr;
    if (text.IsNull())
        return false;
    ResponseEnvelope* envelope = nullptr;
    try
    {
        envelope = JsonUtil::Deserialize<ResponseEnvelope>(text);
    }
    catch (System::Exception*)
    {
        return false;
    }
    if (envelope == nullptr)
        return false;
    header = cv::New<MessageHeader>();
    // Text replies fill only these two header fields; the others keep the defaults of a new
    // MessageHeader.
    header->resultCode = envelope->code;
    header->message = envelope->message;
    payloadObject = envelope->data;
    return true;
}

bool ResponseParser::ReadInt32(cv::Array<uint8_t>* bytes, int32_t& cursor, int32_t& value)
{
    // Subtracting the cursor, rather than adding 4 to it, cannot overflow once negative cursors
    // are refused.
    if (cursor < 0 || bytes->Length() - cursor < 4)
        return false;
    const uint8_t* p = bytes->Elements() + cursor;
    // The bytes 2C 01 00 00 give 0x2C + 0x100 = 300; the unsigned casts keep the shift by 24 out
    // of the sign bit.
    value = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                 static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
    cursor += 4;
    return true;
}

bool ResponseParser::ReadText(cv::Array<uint8_t>* bytes, int32_t& cursor, cv::Str& text)
{
    int32_t length = 0;
    if (!ReadInt32(bytes, cursor, length))
        return false;
    if (length <= 0)
    {
        text = cv::EmptyString();
        return true;
    }
    if (bytes->Length() - cursor < length)
        return false;
    text = cv::NewStringUTF8(reinterpret_cast<const char*>(bytes->Elements() + cursor), static_cast<size_t>(length));
    cursor += length;
    return true;
}

bool ResponseParser::TryParseBinary(cv::Array<uint8_t>* bytes, MessageHeader*& header, cv::Array<uint8_t>*& payload)
{
    header = nullptr;
    payload = nullptr;
    if (bytes == nullptr || bytes->Length() == 0)
        return false;
    int32_t cursor = 0;
    int32_t total = 0;
    // The smallest accepted reply is 24 bytes: four numbers and two zero text counts.
    if (!ReadInt32(bytes, cursor, total) || total != bytes->Length())
        return false;
    // Filled aside, so a header cut short never reaches the caller.
    auto* made = cv::New<MessageHeader>();
    if (!ReadInt32(bytes, cursor, made->resultCode) || !ReadInt32(bytes, cursor, made->sequence) ||
        !ReadText(bytes, cursor, made->message) || !ReadInt32(bytes, cursor, made->requestCode) ||
        !ReadText(bytes, cursor, made->extra))
        return false;
    const int32_t remaining = bytes->Length() - cursor;
    payload = cv::Array<uint8_t>::New(remaining > 0 ? remaining : 0);
    if (remaining > 0)
        std::memcpy(payload->Elements(), bytes->Elements() + cursor, static_cast<size_t>(remaining));
    header = made;
    return true;
}

cv::Array<uint8_t>* ResponseParser::BuildHeartbeatBody()
{
    ServerUrlConfig::GetRequestWriter()->WriteInt(ServerUrlConfig::CodeKey(), 1);
    cv::Array<uint8_t>* body = ServerUrlConfig::FinishRequestBody();
    ServerUrlConfig::ResetRequestText();
    return body;
}
}  // namespace Game
