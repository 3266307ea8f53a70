#pragma once
// One loosely typed value carried as a protocol-buffer message: a byte, bool, 16-, 32- or 64-bit
// integer (an enumeration as its 32-bit value), float, decimal, double, character, string,
// date-time, byte array, character array, or null.
//
//     auto* carried = Game::ObjectSurrogate::From(cv::BoxValue<int64_t>(7));
//     System::Object* back = carried->get_Value();          // a boxed 7 (int64)
//     Game::NamedValueStore* store = Game::NamedValueStore::New();
//     carried->GetObjectData(store);                          // its encoding under "surrogate"
//     Game::ObjectSurrogate* restored = Game::ObjectSurrogate::FromStore(store);
//
// Fields 1 to 14 in the order below; an optional one has its has-value flag. From tests the value's
// class in a fixed order (byte, bool, short; any enumeration; int, long, float, decimal, double,
// char, string, date-time; then byte and char arrays) and fills the first match; another type
// raises NotImplementedException, an enumeration past 32 bits OverflowException. Value answers the
// first set field in field order (dates before the arrays, the string last); isNull is not read.
// The encoding: scalars as varints (zigzag for none), floats fixed, the decimal a nested message
// (low 64 bits, high 32 bits, sign and scale), the date-time a nested message (ticks, scale 5 for
// ticks, kind), a text UTF-8, a byte array its bytes and a character array one packed block.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Decimal.h"
#include "Kits/Corvic/String.h"

namespace Game
{
// A named-value store for objects that save themselves: values under names, a second value under a
// name replacing the first; a name that is not there raises KeyNotFoundException.
class NamedValueStore final : public System::Object
{
public:
    cv::Dictionary<cv::Str, System::Object*>* m_Values = nullptr;
    static NamedValueStore* New();
    void AddValue(cv::Str name, System::Object* value);
    System::Object* GetValue(cv::Str name) const;
    CV_CLASS(NamedValueStore, System::Object, CV_NONSERIALIZED(m_Values));
};

class ObjectSurrogate final : public System::Object
{
public:
    // The store's key of the encoding.
    static constexpr const char* kStoreKey = "surrogate";

    bool hasByteValue = false;
    uint8_t byteValue = 0;
    bool hasBoolValue = false;
    bool boolValue = false;
    bool hasShortValue = false;
    int16_t shortValue = 0;
    bool hasIntValue = false;
    int32_t intValue = 0;
    bool hasLongValue = false;
    int64_t longValue = 0;
    bool hasFloatValue = false;
    float floatValue = 0.0f;
    bool hasDecimalValue = false;
    System::Decimal decimalValue;
    bool hasDoubleValue = false;
    double doubleValue = 0.0;
    bool hasCharValue = false;
    char16_t charValue = 0;
    cv::Str stringValue;
    bool hasDateTimeValue = false;
    System::DateTime dateTimeValue;
    cv::Array<uint8_t>* bytesValue = nullptr;
    cv::Array<char16_t>* charsValue = nullptr;
    bool hasIsNull = false;
    bool isNull = false;

    // Every field empty.
    static ObjectSurrogate* New();
    // The one field matching value (null: isNull).
    static ObjectSurrogate* From(System::Object* value);
    // The surrogate whose encoding the store holds under kStoreKey (KeyNotFoundException when it is
    // missing, InvalidCastException when it is not a byte array; a damaged encoding raises
    // FormatException).
    static ObjectSurrogate* FromStore(NamedValueStore* store);
    void GetObjectData(NamedValueStore* store);
    System::Object* get_Value();
    // The value's text (NullReferenceException for an empty surrogate).
    cv::Str ToString();

    cv::Array<uint8_t>* Encode() const;
    // Merges an encoding into this surrogate (fields it holds replace the ones here).
    void Merge(cv::Array<uint8_t>* data);

    CV_CLASS(ObjectSurrogate, System::Object,
             CV_NONSERIALIZED(hasByteValue, byteValue, hasBoolValue, boolValue, hasShortValue, shortValue, hasIntValue,
                              intValue, hasLongValue, longValue, hasFloatValue, floatValue, hasDecimalValue,
                              decimalValue, hasDoubleValue, doubleValue, hasCharValue, charValue, stringValue,
                              hasDateTimeValue, dateTimeValue, bytesValue, charsValue, hasIsNull, isNull),
             CV_METHODS(From, FromStore, GetObjectData, get_Value, ToString));
};
}  // namespace Game
