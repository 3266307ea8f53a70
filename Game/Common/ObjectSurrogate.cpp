/*
 * Packs one boxed value into a message in the protobuf wire format and unpacks it again. From
 * picks a field by the value's class, Encode writes the fields that are present, Merge reads them
 * back, and get_Value returns the first one present. Presence is kept apart from the value, by a
 * flag for plain values and by a non-null reference for texts and arrays, so a 0 or false still
 * travels. GetObjectData and FromStore make the same round trip through a NamedValueStore under
 * one fixed key. Damaged input raises FormatException.
 */
#include "Game/Common/ObjectSurrogate.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/wire_format_lite.h>

#include <cstring>
#include <string>

#include "Game/Common/Utf8Text.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
// The surrogate's own wire helpers (a named namespace: the library's sources compile in batches).
namespace SurrogateWire
{
using google::protobuf::io::CodedInputStream;
using google::protobuf::io::CodedOutputStream;
using google::protobuf::io::StringOutputStream;
using google::protobuf::internal::WireFormatLite;

std::string Utf8Text(const cv::Str& text)
{
    std::string out;
    if (!text.IsNull())
        AppendUTF8(out, text.Chars(), text.Length());
    return out;
}

constexpr uint32_t kVarint = 0, kFixed64 = 1, kDelimited = 2, kFixed32 = 5;
// The date-time's scale when it is given in ticks.
constexpr uint32_t kTicksScale = 5;

template <class T>
bool IsBoxOf(const cv::Class* klass)
{
    // Compares class pointers, so the match is exact: an enumeration stored in a byte is not a box
    // of uint8_t and goes on to the enumeration branch of From.
    return klass == cv::TypeOf<T>();
}

// The field number sits above the three wire bits: field 10 with wire type 2 gives 10 * 8 + 2 =
// 82.
void Tag(CodedOutputStream& out, uint32_t number, uint32_t wire) { out.WriteTag((number << 3) | wire); }

std::string DecimalMessage(const System::Decimal& value)
{
    std::string bytes;
    {
        // The inner block ends the streams' lives before the string is used: the coded stream
        // takes a larger buffer than it fills and gives the rest back when destroyed, so reading
        // bytes earlier could show an unwritten tail.
        StringOutputStream stream(&bytes);
        CodedOutputStream out(&stream);
        Tag(out, 1, kVarint);
        out.WriteVarint64(value.lo);
        Tag(out, 2, kVarint);
        out.WriteVarint32(value.hi);
        Tag(out, 3, kVarint);
        out.WriteVarint32(value.flags);
    }
    return bytes;
}

std::string DateTimeMessage(const System::DateTime& value)
{
    std::string bytes;
    {
        StringOutputStream stream(&bytes);
        CodedOutputStream out(&stream);
        Tag(out, 1, kVarint);
        out.WriteVarint64(WireFormatLite::ZigZagEncode64(value.get_Ticks()));
        Tag(out, 2, kVarint);
        out.WriteVarint32(kTicksScale);
        Tag(out, 3, kVarint);
        out.WriteVarint32(static_cast<uint32_t>(value.get_Kind()));
    }
    return bytes;
}

void Delimited(CodedOutputStream& out, uint32_t number, const std::string& bytes)
{
    Tag(out, number, kDelimited);
    out.WriteVarint32(static_cast<uint32_t>(bytes.size()));
    out.WriteRaw(bytes.data(), static_cast<int>(bytes.size()));
}

[[noreturn]] void Damaged(const char* what)
{
    const std::string text = std::string("ObjectSurrogate: the encoding is damaged (") + what + ")";
    cv::ThrowByName("System", "FormatException", text.c_str());
}

// Reads a nested message's varint fields 1 to 3 (others skipped) from a delimited block.
void ReadNested(CodedInputStream& in, uint64_t (&fields)[3])
{
    uint32_t length = 0;
    if (!in.ReadVarint32(&length) || static_cast<int>(length) > in.BytesUntilLimit())
        Damaged("a nested length");
    // Within the limit ReadTag returns 0 at the block's end, which stops the loop there; without
    // it the loop would read on into the outer message's fields.
    const CodedInputStream::Limit limit = in.PushLimit(static_cast<int>(length));
    while (uint32_t tag = in.ReadTag())
    {
        const uint32_t number = tag >> 3;
        if ((tag & 7) != kVarint)
        {
            if (!WireFormatLite::SkipField(&in, tag))
                Damaged("a nested field");
            continue;
        }
        uint64_t value = 0;
        if (!in.ReadVarint64(&value))
            Damaged("a nested varint");
        if (number >= 1 && number <= 3)
            fields[number - 1] = value;
    }
    // ReadTag also returns 0 for a zero or broken tag. This test tells that from a proper end of
    // the block, and it has to run before PopLimit, which clears the stream's record of how
    // reading ended.
    if (!in.ConsumedEntireMessage())
        Damaged("a nested message");
    in.PopLimit(limit);
}
}  // namespace SurrogateWire

NamedValueStore* NamedValueStore::New()
{
    NamedValueStore* store = cv::New<NamedValueStore>();
    store->m_Values = cv::New<cv::Dictionary<cv::Str, System::Object*>>();
    return store;
}

void NamedValueStore::AddValue(cv::Str name, System::Object* value)
{
    if (name.IsNull())
        cv::ThrowNullReference();
    m_Values->set_Item(name, value);
}

System::Object* NamedValueStore::GetValue(cv::Str name) const
{
    System::Object* value = nullptr;
    if (name.IsNull() || !m_Values->TryGetValue(name, value))
    {
        const std::string text = "Member '" + SurrogateWire::Utf8Text(name) + "' was not found.";
        cv::ThrowByName("System.Collections.Generic", "KeyNotFoundException", text.c_str());
    }
    return value;
}

ObjectSurrogate* ObjectSurrogate::New() { return cv::New<ObjectSurrogate>(); }

// Fills one field from the value. Strings and arrays are kept by reference, so a later change to a
// byte array shows in the next Encode. A type outside the list raises NotImplementedException.
ObjectSurrogate* ObjectSurrogate::From(System::Object* value)
{
    ObjectSurrogate* made = New();
    if (value == nullptr)
    {
        made->hasIsNull = made->isNull = true;
        return made;
    }
    const cv::Class* klass = value->GetClass();
    if (SurrogateWire::IsBoxOf<uint8_t>(klass))
        made->hasByteValue = true, made->byteValue = cv::UnboxAs<uint8_t>(value);
    else if (SurrogateWire::IsBoxOf<bool>(klass))
        made->hasBoolValue = true, made->boolValue = cv::UnboxAs<bool>(value);
    else if (SurrogateWire::IsBoxOf<int16_t>(klass))
        made->hasShortValue = true, made->shortValue = cv::UnboxAs<int16_t>(value);
    else if ((klass->flags & cv::kClassEnum) != 0)
    {
        // The enumeration's own integer, whatever its width and sign, as a 32-bit one.
        const void* at = cv::Unbox(value);
        // The box holds as many bytes as the underlying type, so the branches copy just that
        // width; reading four bytes from a one-byte enumeration would run past its value.
        const cv::Class* base = klass->enumBase;
        int64_t number = 0;
        bool fits = true;
        if (base == cv::TypeOf<uint64_t>())
        {
            uint64_t wide = 0;
            std::memcpy(&wide, at, sizeof(wide));
            // Tested while still unsigned: the largest 64-bit value would turn into -1 as int64_t
            // and slip through the range check below.
            fits = wide <= static_cast<uint64_t>(INT32_MAX);
            number = static_cast<int64_t>(wide & 0x7FFFFFFFu);
        }
        else if (base == cv::TypeOf<int64_t>())
            std::memcpy(&number, at, sizeof(number));
        else if (base == cv::TypeOf<uint32_t>())
        {
            uint32_t v = 0;
            std::memcpy(&v, at, sizeof(v));
            number = v;
        }
        else if (base == cv::TypeOf<int16_t>() || base == cv::TypeOf<uint16_t>())
        {
            uint16_t v = 0;
            std::memcpy(&v, at, sizeof(v));
            // Both kinds are read through the unsigned type and the base then decides: the bits
            // 0xFFFF are -1 for int16_t and 65535 for uint16_t.
            number = base == cv::TypeOf<int16_t>() ? static_cast<int16_t>(v) : v;
        }
        else if (base == cv::TypeOf<int8_t>() || base == cv::TypeOf<uint8_t>())
        {
            uint8_t v = 0;
            std::memcpy(&v, at, sizeof(v));
            number = base == cv::TypeOf<int8_t>() ? static_cast<int8_t>(v) : v;
        }
        else
        {
            int32_t v = 0;
            std::memcpy(&v, at, sizeof(v));
            number = v;
        }
        if (!fits || number < INT32_MIN || number > INT32_MAX)
            cv::ThrowByName("System", "OverflowException", "Value was either too large or too small for an Int32.");
        // From here on the value is a plain int: get_Value returns a boxed int32_t, so the
        // enumeration's type does not survive the trip and the receiver has to convert it back.
        made->hasIntValue = true, made->intValue = static_cast<int32_t>(number);
    }
    else if (SurrogateWire::IsBoxOf<int32_t>(klass))
        made->hasIntValue = true, made->intValue = cv::UnboxAs<int32_t>(value);
    else if (SurrogateWire::IsBoxOf<int64_t>(klass))
        made->hasLongValue = true, made->longValue = cv::UnboxAs<int64_t>(value);
    else if (SurrogateWire::IsBoxOf<float>(klass))
        made->hasFloatValue = true, made->floatValue = cv::UnboxAs<float>(value);
    else if (SurrogateWire::IsBoxOf<System::Decimal>(klass))
        made->hasDecimalValue = true, made->decimalValue = cv::UnboxAs<System::Decimal>(value);
    else if (SurrogateWire::IsBoxOf<double>(klass))
        made->hasDoubleValue = true, made->doubleValue = cv::UnboxAs<double>(value);
    else if (SurrogateWire::IsBoxOf<char16_t>(klass))
        made->hasCharValue = true, made->charValue = cv::UnboxAs<char16_t>(value);
    else if (klass == System::String::StaticClass())
        made->stringValue = cv::Str(static_cast<System::String*>(value));
    else if (SurrogateWire::IsBoxOf<System::DateTime>(klass))
        made->hasDateTimeValue = true, made->dateTimeValue = cv::UnboxAs<System::DateTime>(value);
    else if (klass == cv::TypeOf<cv::Array<uint8_t>*>())
        made->bytesValue = static_cast<cv::Array<uint8_t>*>(value);
    else if (klass == cv::TypeOf<cv::Array<char16_t>*>())
        made->charsValue = static_cast<cv::Array<char16_t>*>(value);
    else
    {
        const std::string text = "ObjectSurrogate cannot carry a value of type " + std::string(klass->name) + " (" +
                                 SurrogateWire::Utf8Text(cv::ToText(value)) + ")";
        cv::ThrowByName("System", "NotImplementedException", text.c_str());
    }
    return made;
}

cv::Array<uint8_t>* ObjectSurrogate::Encode() const
{
    std::string bytes;
    {
        SurrogateWire::StringOutputStream stream(&bytes);
        SurrogateWire::CodedOutputStream out(&stream);
        if (hasByteValue)
            SurrogateWire::Tag(out, 1, SurrogateWire::kVarint), out.WriteVarint32(byteValue);
        if (hasBoolValue)
            SurrogateWire::Tag(out, 2, SurrogateWire::kVarint), out.WriteVarint32(boolValue ? 1 : 0);
        if (hasShortValue)
            SurrogateWire::Tag(out, 3, SurrogateWire::kVarint), out.WriteVarint32SignExtended(shortValue);
        // Sign extension makes a negative number a ten-byte varint, as protobuf does for int32;
        // Merge reads 64 bits and keeps the low 32, so -1 comes back as -1.
        if (hasIntValue)
            SurrogateWire::Tag(out, 4, SurrogateWire::kVarint), out.WriteVarint32SignExtended(intValue);
        if (hasLongValue)
            SurrogateWire::Tag(out, 5, SurrogateWire::kVarint), out.WriteVarint64(static_cast<uint64_t>(longValue));
        if (hasFloatValue)
            SurrogateWire::Tag(out, 6, SurrogateWire::kFixed32), out.WriteLittleEndian32(SurrogateWire::WireFormatLite::EncodeFloat(floatValue));
        if (hasDecimalValue)
            SurrogateWire::Delimited(out, 7, SurrogateWire::DecimalMessage(decimalValue));
        if (hasDoubleValue)
            SurrogateWire::Tag(out, 8, SurrogateWire::kFixed64), out.WriteLittleEndian64(SurrogateWire::WireFormatLite::EncodeDouble(doubleValue));
        if (hasCharValue)
            SurrogateWire::Tag(out, 9, SurrogateWire::kVarint), out.WriteVarint32(charValue);
        // Null and empty differ here: an empty text is written with length 0, a null one is not
        // written.
        if (!stringValue.IsNull())
            SurrogateWire::Delimited(out, 10, SurrogateWire::Utf8Text(stringValue));
        if (hasDateTimeValue)
            SurrogateWire::Delimited(out, 11, SurrogateWire::DateTimeMessage(dateTimeValue));
        if (bytesValue != nullptr)
            SurrogateWire::Delimited(out, 12, std::string(reinterpret_cast<const char*>(bytesValue->Elements()),
                                           static_cast<size_t>(bytesValue->Length())));
        if (charsValue != nullptr)
        {
            std::string packed;
            {
                SurrogateWire::StringOutputStream packedStream(&packed);
                SurrogateWire::CodedOutputStream units(&packedStream);
                // Each UTF-16 unit is a varint of its own, so the block's length is not the number
                // of units: "A" (65) takes one byte and U+3042 (12354) takes two, which makes
                // three bytes for two units.
                for (char16_t unit : *charsValue)
                    units.WriteVarint32(unit);
            }
            SurrogateWire::Delimited(out, 13, packed);
        }
        if (hasIsNull)
            SurrogateWire::Tag(out, 14, SurrogateWire::kVarint), out.WriteVarint32(isNull ? 1 : 0);
    }
    auto* result = cv::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(result->Elements(), bytes.data(), bytes.size());
    return result;
}

// Lays the message over what the surrogate already holds: fields missing from the data keep their
// values, and a repeated field keeps its last one. When damage is found midway, the fields read
// before it stay set.
void ObjectSurrogate::Merge(cv::Array<uint8_t>* data)
{
    if (data == nullptr)
        cv::ThrowNullReference();
    SurrogateWire::CodedInputStream in(data->Elements(), data->Length());
    while (uint32_t tag = in.ReadTag())
    {
        const uint32_t number = tag >> 3, wire = tag & 7;
        uint64_t varint = 0;
        uint32_t fixed32 = 0;
        uint64_t fixed64 = 0;
        const uint32_t expected = number == 6 ? SurrogateWire::kFixed32 : number == 8 ? SurrogateWire::kFixed64
                                  : (number == 7 || (number >= 10 && number <= 13)) ? SurrogateWire::kDelimited
                                                                                     : SurrogateWire::kVarint;
        // Unknown numbers are skipped, so a message with added fields can still be read. A known
        // number with another wire type is skipped too, since reading it as the expected type
        // would lose the place in the stream.
        if (number < 1 || number > 14 || wire != expected)
        {
            if (!SurrogateWire::WireFormatLite::SkipField(&in, tag))
                SurrogateWire::Damaged("a field");
            continue;
        }
        // Plain values are read before the switch. A delimited field still has its length and
        // bytes in the stream, and its case must consume them, or the next ReadTag would take them
        // for a tag.
        if (wire == SurrogateWire::kVarint && !in.ReadVarint64(&varint))
            SurrogateWire::Damaged("a varint");
        if (wire == SurrogateWire::kFixed32 && !in.ReadLittleEndian32(&fixed32))
            SurrogateWire::Damaged("a fixed32");
        if (wire == SurrogateWire::kFixed64 && !in.ReadLittleEndian64(&fixed64))
            SurrogateWire::Damaged("a fixed64");
        switch (number)
        {
        case 1: hasByteValue = true, byteValue = static_cast<uint8_t>(varint); break;
        case 2: hasBoolValue = true, boolValue = varint != 0; break;
        case 3: hasShortValue = true, shortValue = static_cast<int16_t>(varint); break;
        case 4: hasIntValue = true, intValue = static_cast<int32_t>(varint); break;
        case 5: hasLongValue = true, longValue = static_cast<int64_t>(varint); break;
        case 6: hasFloatValue = true, floatValue = SurrogateWire::WireFormatLite::DecodeFloat(fixed32); break;
        case 7:
        {
            uint64_t fields[3] = {0, 0, 0};
            SurrogateWire::ReadNested(in, fields);
            hasDecimalValue = true;
            decimalValue.lo = fields[0];
            decimalValue.hi = static_cast<uint32_t>(fields[1]);
            decimalValue.flags = static_cast<uint32_t>(fields[2]);
            // The flags word holds the scale in bits 16 to 23 and the sign in bit 31; the mask
            // 0x7F00FFFF covers the bits that must be 0. With lo 12345, hi 0 and flags 0x00020000
            // the scale is 2 and the number 123.45.
            if (((decimalValue.flags >> 16) & 0xFF) > System::Decimal::kMaxScale ||
                (decimalValue.flags & 0x7F00FFFFu) != 0)
                SurrogateWire::Damaged("a decimal's scale");
            break;
        }
        case 8: hasDoubleValue = true, doubleValue = SurrogateWire::WireFormatLite::DecodeDouble(fixed64); break;
        case 9: hasCharValue = true, charValue = static_cast<char16_t>(varint); break;
        case 11:
        {
            uint64_t fields[3] = {0, 0, 0};
            SurrogateWire::ReadNested(in, fields);
            const int64_t ticks = SurrogateWire::WireFormatLite::ZigZagDecode64(fields[0]);
            // A message without the scale leaves fields[1] at 0 and is refused, while missing
            // ticks or a missing kind count as 0. The kind is limited to 0 to 2 because it is cast
            // to DateTimeKind without another test.
            if (fields[1] != SurrogateWire::kTicksScale || ticks < 0 || ticks > System::DateTime::MaxTicks || fields[2] > 2)
                SurrogateWire::Damaged("a date-time");
            hasDateTimeValue = true;
            dateTimeValue = System::DateTime(ticks, static_cast<System::DateTimeKind>(fields[2]));
            break;
        }
        case 10:
        case 12:
        case 13:
        {
            uint32_t length = 0;
            // Compared in 64 bits, so a length above INT32_MAX stays positive and fails here,
            // before the cast to int below and before a block is read for it.
            if (!in.ReadVarint32(&length) || static_cast<int64_t>(length) > in.BytesUntilLimit())
                SurrogateWire::Damaged("a length");
            std::string bytes;
            if (!in.ReadString(&bytes, static_cast<int>(length)))
                SurrogateWire::Damaged("a block");
            if (number == 10)
                stringValue = cv::Str(cv::NewStringUTF8(bytes.data(), bytes.size()));
            else if (number == 12)
            {
                bytesValue = cv::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
                if (!bytes.empty())
                    std::memcpy(bytesValue->Elements(), bytes.data(), bytes.size());
            }
            else
            {
                std::u16string units;
                SurrogateWire::CodedInputStream packed(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
                // BytesUntilLimit counts down the block's remaining bytes, so the loop stops at
                // its end; a varint cut off there fails to read. A unit above 0xFFFF would lose
                // bits in char16_t and counts as damage.
                while (packed.BytesUntilLimit() > 0)
                {
                    uint32_t unit = 0;
                    if (!packed.ReadVarint32(&unit) || unit > 0xFFFF)
                        SurrogateWire::Damaged("a character");
                    units.push_back(static_cast<char16_t>(unit));
                }
                charsValue = cv::Array<char16_t>::New(static_cast<int32_t>(units.size()));
                if (!units.empty())
                    std::memcpy(charsValue->Elements(), units.data(), units.size() * sizeof(char16_t));
            }
            break;
        }
        case 14: hasIsNull = true, isNull = varint != 0; break;
        default: break;
        }
    }
    // Tells a proper end of the data from a zero or broken tag, both of which end the loop.
    if (!in.ConsumedEntireMessage())
        SurrogateWire::Damaged("the message");
}

ObjectSurrogate* ObjectSurrogate::FromStore(NamedValueStore* store)
{
    if (store == nullptr)
        cv::ThrowNullReference();
    System::Object* held = store->GetValue(cv::Str(kStoreKey));
    // A null or anything that is not exactly a byte array ends in the same InvalidCastException; a
    // missing key has already raised KeyNotFoundException in GetValue.
    auto* bytes = held != nullptr && held->GetClass() == cv::TypeOf<cv::Array<uint8_t>*>()
                      ? static_cast<cv::Array<uint8_t>*>(held)
                      : nullptr;
    if (bytes == nullptr)
        cv::ThrowByName("System", "InvalidCastException",
                        "ObjectSurrogate: the store holds no byte array under \"surrogate\"");
    ObjectSurrogate* made = New();
    made->Merge(bytes);
    return made;
}

void ObjectSurrogate::GetObjectData(NamedValueStore* store)
{
    if (store == nullptr)
        cv::ThrowNullReference();
    store->AddValue(cv::Str(kStoreKey), Encode());
}

// Answers with the first field present in this order, the text last. If Merge has set both an int
// 5 and a text, the result is the boxed 5. isNull is not consulted: null comes from no other field
// being set, as stringValue is null then.
System::Object* ObjectSurrogate::get_Value()
{
    if (hasByteValue)
        return cv::BoxValue(byteValue);
    if (hasBoolValue)
        return cv::BoxValue(boolValue);
    if (hasShortValue)
        return cv::BoxValue(shortValue);
    if (hasIntValue)
        return cv::BoxValue(intValue);
    if (hasLongValue)
        return cv::BoxValue(longValue);
    if (hasFloatValue)
        return cv::BoxValue(floatValue);
    if (hasDecimalValue)
        return cv::BoxValue(decimalValue);
    if (hasDoubleValue)
        return cv::BoxValue(doubleValue);
    if (hasCharValue)
        return cv::BoxValue(charValue);
    if (hasDateTimeValue)
        return cv::BoxValue(dateTimeValue);
    if (bytesValue != nullptr)
        return bytesValue;
    if (charsValue != nullptr)
        return charsValue;
    return stringValue.Get();
}

cv::Str ObjectSurrogate::ToString()
{
    // A surrogate that carries null, or nothing, raises a null reference here instead of giving an
    // empty text.
    System::Object* value = get_Value();
    if (value == nullptr)
        cv::ThrowNullReference();
    return cv::ToText(value);
}
}  // namespace Game
