#pragma once
// The decode state of one reply and the cursor a message reads its payload through:
//
//     reader->Decode(bytes, ServerUrlConfig::FormatMode());   // header + payload (ResponseParser)
//     int32_t count = reader->ReadInt32();
//     for (int32_t i = 0; i < count; ++i)
//     {
//         reader->BeginPart();                 // a length-prefixed element
//         int64_t id = reader->ReadLong();
//         reader->EndPart();                   // skips what the element holds beyond id
//     }
//
// The payload is little-endian: numbers in their width, a text as an int32 byte count and UTF-8
// bytes (a count of 0 or less is the empty text), a byte block likewise, a date-time as int64
// seconds since 1970-01-01 UTC, a part as an int32 length counting itself. Reads never raise for
// missing data: a read past the payload or past the innermost open part gives the type's zero, null
// or empty value and leaves the cursor where it was, so EndPart lands on the part's end. Every count is
// checked against the bytes that remain before anything is copied. Errors are raised only by
// ReadSByte of a byte >= 128, ReadString(count) of a negative count, ReadByteUnchecked past the end
// and PayloadText without a payload object. One reader belongs to one request.
#include "Game/Common/GameNamespace.h"

#include "Game/Server/Transport/MessageHeader.h"
#include "Game/Server/Transport/ResponseParser.h"
#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class PayloadPart final : public System::Object
{
public:
    int32_t length = 0;    // the part's whole size, its 4-byte length included
    int32_t consumed = 4;  // bytes read of it so far
    CV_CLASS(PayloadPart, System::Object, CV_SERIALIZED(length, consumed));
};

class ResponseReader final : public System::Object
{
public:
    MessageHeader* header = nullptr;
    ResponseParser* parser = nullptr;
    cv::Array<uint8_t>* payload = nullptr;
    int32_t cursor = 0;
    cv::List<PayloadPart*>* parts = nullptr;
    System::Object* payloadObject = nullptr;

    explicit ResponseReader(ResponseParser* parser_ = nullptr);

    void SetPayload(cv::Array<uint8_t>* bytes);
    bool IsSuccess() const { return header != nullptr && header->resultCode == 0; }
    int32_t ResultCode() const { return header != nullptr ? header->resultCode : 10000; }
    cv::Str Message() const;
    int32_t RequestCode() const { return header != nullptr ? header->requestCode : 0; }
    int32_t Sequence() const { return header != nullptr ? header->sequence : 0; }
    cv::Str Extra() const;
    cv::Array<uint8_t>* Payload() const { return payload != nullptr ? payload : cv::Array<uint8_t>::New(0); }
    // The JSON text of the payload object (NullReferenceException without one).
    cv::Str PayloadText() const;
    bool AtEnd() const { return cursor >= PayloadLength(); }
    // Header and payload from reply bytes: mode 1 the JSON envelope, any other the binary header.
    bool Decode(cv::Array<uint8_t>* bytes, int32_t mode);

    uint8_t ReadByte();
    int8_t ReadSByte();
    int16_t ReadInt16();
    uint16_t ReadUInt16();
    int32_t ReadInt32();
    uint32_t ReadUInt32();
    int64_t ReadInt64();
    int64_t ReadLong() { return ReadInt64(); }
    uint64_t ReadUInt64();
    float ReadSingle();
    double ReadDouble();
    System::DateTime ReadDateTime();
    cv::Str ReadString();
    cv::Str ReadString(int32_t count);
    cv::Array<uint8_t>* ReadBytes();
    cv::Array<uint8_t>* ReadBytes(int32_t count);
    int32_t ReadInt32BigEndian();
    cv::Str ReadStringBigEndian();
    uint8_t ReadByteUnchecked();

    // Opens a part; true when it has content. Every BeginPart that read a length is paired with
    // an EndPart, even when it answered false.
    bool BeginPart();
    void EndPart();

    // The payload object deserialised into T by the JSON library (ReadJson) or through its JSON
    // text (ConvertData); the library's errors reach the caller.
    template <class T>
    T* ReadJson()
    {
        return static_cast<T*>(ReadJsonAs(T::StaticClass()));
    }
    template <class T>
    T* ConvertData()
    {
        return static_cast<T*>(ConvertDataAs(T::StaticClass()));
    }
    System::Object* ReadJsonAs(const cv::Class* type);
    System::Object* ConvertDataAs(const cv::Class* type);

    CV_CLASS(ResponseReader, System::Object,
             CV_NONSERIALIZED(header, parser, payload, cursor, parts, payloadObject));

private:
    int32_t PayloadLength() const { return payload != nullptr ? payload->Length() : 0; }
    // Takes n bytes at the cursor into out; false (cursor unmoved) when too few remain or the
    // innermost part would overflow.
    bool Take(int32_t n, void* out);
    bool Charge(int32_t n);
};
}  // namespace Game
