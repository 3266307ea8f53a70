/*
 * Decodes one reply and hands its payload out piece by piece. Decode picks the parser form and
 * SetPayload rewinds the cursor and drops open parts; the typed reads then move the cursor through
 * Take, which checks the payload's end first and the innermost open part second. BeginPart and
 * EndPart keep a stack of lengths, so nested elements can be skipped to their end whatever was
 * read of them. JSON replies bypass the cursor and go through the payload object instead.
 */
#include "Game/Server/Transport/ResponseReader.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Game/Common/Json/JsonUtil.h"
#include "Game/Server/Transport/ResponseParser.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
ResponseReader::ResponseReader(ResponseParser* parser_) : parser(parser_), parts(cv::New<cv::List<PayloadPart*>>()) {}

void ResponseReader::SetPayload(cv::Array<uint8_t>* bytes)
{
    payload = bytes;
    cursor = 0;
    // Parts left open by an earlier payload would otherwise limit reads of the new one.
    parts->Clear();
}

cv::Str ResponseReader::Message() const
{
    return header != nullptr && !header->message.IsNull() ? header->message : cv::Str(cv::EmptyString());
}

cv::Str ResponseReader::Extra() const
{
    return header != nullptr && !header->extra.IsNull() ? header->extra : cv::Str(cv::EmptyString());
}

cv::Str ResponseReader::PayloadText() const
{
    if (payloadObject == nullptr)
        cv::ThrowNullReference();
    return JsonUtil::Serialize(payloadObject);
}

bool ResponseReader::Decode(cv::Array<uint8_t>* bytes, int32_t mode)
{
    if (parser == nullptr)
        parser = cv::New<ResponseParser>();
    if (mode == 1)
    {
        // Null bytes become a null text, which TryParseText refuses.
        cv::Str text = bytes != nullptr ? cv::Str(cv::NewStringUTF8(reinterpret_cast<const char*>(bytes->Elements()),
                                                                  static_cast<size_t>(bytes->Length())))
                                        : cv::Str();
        if (!parser->TryParseText(text, header, payloadObject))
            return false;
        // A JSON reply gets an empty payload, so typed reads find no bytes and give their zero
        // values.
        SetPayload(cv::Array<uint8_t>::New(0));
        return true;
    }
    cv::Array<uint8_t>* body = nullptr;
    if (!parser->TryParseBinary(bytes, header, body))
        return false;
    SetPayload(body);
    return true;
}

// Books n bytes against the innermost open part only; outer parts are settled when the inner one
// closes. With length 10 and 4 consumed, a read of 8 is refused (12 > 10) while a read of 4 brings
// consumed to 8.
bool ResponseReader::Charge(int32_t n)
{
    const int32_t open = parts->get_Count();
    if (open == 0)
        return true;
    PayloadPart* part = parts->get_Item(open - 1);
    // Added in 64 bits, since a large n could overflow an int32 sum.
    if (static_cast<int64_t>(part->consumed) + n > part->length)
        return false;
    part->consumed += n;
    return true;
}

// The payload check comes before Charge, because Charge changes the part: a read that fails here
// must not count as consumed.
bool ResponseReader::Take(int32_t n, void* out)
{
    if (n < 0 || static_cast<int64_t>(cursor) + n > PayloadLength())
        return false;
    // A read past the open part fails where it stands, so EndPart lands on the part's end.
    if (!Charge(n))
        return false;
    if (n > 0)
        std::memcpy(out, payload->Elements() + cursor, static_cast<size_t>(n));
    cursor += n;
    return true;
}

namespace
{
// Assembles the value from its lowest byte up, so the result does not depend on the machine's byte
// order: 34 12 gives 0x1234. The unsigned type of equal width holds the bits, and memcpy carries
// them over unchanged, which also serves float and double.
template <class T>
T Little(const uint8_t* bytes)
{
    using U = std::conditional_t<sizeof(T) == 1, uint8_t,
              std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
    U value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<U>(static_cast<U>(bytes[i]) << (8 * i));
    T result;
    std::memcpy(&result, &value, sizeof(T));
    return result;
}
}  // namespace

// A failed Take returns zero before the uninitialised buffer is looked at.
#define GAME_READER_READ(Name, Type)                                                                \
    Type ResponseReader::Name()                                                                     \
    {                                                                                               \
        uint8_t bytes[sizeof(Type)];                                                                \
        if (!Take(static_cast<int32_t>(sizeof(Type)), bytes))                                       \
            return Type{};                                                                          \
        return Little<Type>(bytes);                                                                 \
    }
GAME_READER_READ(ReadByte, uint8_t)
GAME_READER_READ(ReadInt16, int16_t)
GAME_READER_READ(ReadUInt16, uint16_t)
GAME_READER_READ(ReadInt32, int32_t)
GAME_READER_READ(ReadUInt32, uint32_t)
GAME_READER_READ(ReadInt64, int64_t)
GAME_READER_READ(ReadUInt64, uint64_t)
GAME_READER_READ(ReadSingle, float)
GAME_READER_READ(ReadDouble, double)
#undef GAME_READER_READ

int8_t ResponseReader::ReadSByte()
{
    if (cursor >= PayloadLength())
        return 0;
    // The byte is judged before it is taken, so the exception leaves the cursor and the open part
    // as they were.
    if (payload->Elements()[cursor] >= 128)
        cv::Throw(cv::NewException(System::OverflowException::StaticClass(),
                                   "Value was either too large or too small for a signed byte."));
    uint8_t byte = 0;
    if (!Take(1, &byte))
        return 0;
    return static_cast<int8_t>(byte);
}

System::DateTime ResponseReader::ReadDateTime()
{
    uint8_t bytes[8];
    if (!Take(8, bytes))
        return System::DateTime::get_MinValue();
    const int64_t seconds = Little<int64_t>(bytes);
    try
    {
        // Seconds outside the range DateTime can hold make AddSeconds throw, and the catch turns
        // that into MinValue. The 8 bytes stay consumed in that case, unlike after a failed Take.
        const System::DateTime epoch(1970, 1, 1, 0, 0, 0, System::DateTimeKind::Utc);
        return epoch.AddSeconds(static_cast<double>(seconds)).ToLocalTime();
    }
    catch (System::Exception*)
    {
        return System::DateTime::get_MinValue();
    }
}

cv::Str ResponseReader::ReadString(int32_t count)
{
    if (count < 0)
        cv::Throw(cv::NewException(System::ArgumentOutOfRangeException::StaticClass(),
                                   "Non-negative number required.\nParameter name: count"));
    // Null marks a text that does not fit, which sets it apart from the empty text of a zero
    // count.
    if (static_cast<int64_t>(cursor) + count > PayloadLength())
        return cv::Str();
    if (!Charge(count))
        return cv::Str();
    cv::Str text(cv::NewStringUTF8(reinterpret_cast<const char*>(payload->Elements() + cursor), static_cast<size_t>(count)));
    cursor += count;
    return text;
}

cv::Str ResponseReader::ReadString()
{
    const int32_t count = ReadInt32();
    // A count that could not be read arrives here as 0 and so gives the empty text too.
    if (count <= 0)
        return cv::Str(cv::EmptyString());
    return ReadString(count);
}

cv::Array<uint8_t>* ResponseReader::ReadBytes(int32_t count)
{
    // The two refusals differ: null for a negative count or one past the payload, an empty array
    // for one past the open part.
    if (count < 0 || static_cast<int64_t>(cursor) + count > PayloadLength())
        return nullptr;
    if (!Charge(count))
        return cv::Array<uint8_t>::New(0);
    auto* bytes = cv::Array<uint8_t>::New(count);
    if (count > 0)
        std::memcpy(bytes->Elements(), payload->Elements() + cursor, static_cast<size_t>(count));
    cursor += count;
    return bytes;
}

cv::Array<uint8_t>* ResponseReader::ReadBytes()
{
    const int32_t count = ReadInt32();
    return ReadBytes(count);
}

int32_t ResponseReader::ReadInt32BigEndian()
{
    const uint32_t value = static_cast<uint32_t>(ReadInt32());
    // Reverses the four bytes of the little-endian read: 00 00 01 02 is first read as 0x02010000
    // and becomes 0x0102, or 258.
    return static_cast<int32_t>((value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24));
}

cv::Str ResponseReader::ReadStringBigEndian()
{
    const int32_t count = ReadInt32BigEndian();
    // Caught here because ReadString(count) raises on a negative count.
    if (count < 0)
        return cv::Str();
    return ReadString(count);
}

uint8_t ResponseReader::ReadByteUnchecked()
{
    // Goes around Take and Charge, so an open part does not count this byte as consumed.
    if (cursor < 0 || cursor >= PayloadLength())
        cv::Throw(cv::NewException(System::IndexOutOfRangeException::StaticClass(),
                                   "Index was outside the bounds of the array."));
    return payload->Elements()[cursor++];
}

bool ResponseReader::BeginPart()
{
    // With fewer than 4 bytes left no part is pushed, so this false must not be followed by an
    // EndPart meant for it.
    if (PayloadLength() - cursor < 4)
        return false;
    // Read before the new part is pushed, so these 4 bytes are charged to the enclosing part; the
    // new part starts with them already consumed.
    const int32_t length = ReadInt32();
    auto* part = cv::New<PayloadPart>();
    part->length = length;
    part->consumed = 4;
    parts->Add(part);
    // A length of 4 is a part holding nothing but its own length.
    return length > 4;
}

void ResponseReader::EndPart()
{
    const int32_t open = parts->get_Count();
    if (open == 0)
        return;
    PayloadPart* part = parts->get_Item(open - 1);
    parts->RemoveAt(open - 1);
    // The rest of the part, kept inside the payload: a length the server got wrong cannot move the
    // cursor before the part or past the end.
    int64_t next = static_cast<int64_t>(cursor) + part->length - part->consumed;
    if (next < cursor)
        next = cursor;
    if (next > PayloadLength())
        next = PayloadLength();
    cursor = static_cast<int32_t>(next);
    if (open > 1)
    {
        PayloadPart* outer = parts->get_Item(open - 2);
        // The outer part already paid for the inner length field, hence the minus 4. With an outer
        // part at 8 consumed and an inner length of 10, closing the inner one brings the outer to
        // 14, however much of the inner was read.
        const int64_t charged = static_cast<int64_t>(outer->consumed) + part->length - 4;
        outer->consumed = charged > INT32_MAX ? INT32_MAX : static_cast<int32_t>(charged < 0 ? outer->consumed : charged);
    }
}

System::Object* ResponseReader::ReadJsonAs(const cv::Class* type)
{
    return JsonUtil::DeserializeAs(PayloadText(), type);
}

System::Object* ResponseReader::ConvertDataAs(const cv::Class* type)
{
    return JsonUtil::DeserializeAs(JsonUtil::Serialize(payloadObject), type);
}
}  // namespace Game
