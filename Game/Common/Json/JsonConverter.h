#pragma once
// Converters of the game's JSON library: a class that writes (and may read) the values of one type
// its own way. A member names its converter with JsonConverterAttribute, whose text is the
// converter class's full managed name; a class may name one for all its values the same way.
// The library makes a converter through its class's factory and parameterless constructor for
// each value it converts, and uses it to write when CanWrite() and to read when CanRead(); else
// the value takes the library's own form.
//
//     CV_CLASS(Marker, System::Object, CV_SERIALIZED(offset),
//              cvb.MemberAttribute(Game::JsonConverterAttribute::StaticClass(), "Game.Vector3JsonConverter"));
//
// A converter that leaves the writer without exactly one complete value, or writes a name outside
// an object, raises JsonException from Serialize.
#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
// What a converter writes through: one JSON value, built from these calls in order (a property
// name before each value inside an object, none inside an array).
class JsonWriter
{
public:
    virtual void WriteStartObject() = 0;
    virtual void WriteEndObject() = 0;
    virtual void WriteStartArray() = 0;
    virtual void WriteEndArray() = 0;
    virtual void WritePropertyName(cv::Str name) = 0;
    virtual void WriteValue(float value) = 0;  // in the shortest form that reads back the same
    virtual void WriteValue(cv::Str value) = 0;  // a JSON string; null writes null
    // A value of the token model (JsonToken.h: an object or array token, a boxed number or
    // Boolean, a text, null) as the library writes it, through no converter.
    virtual void WriteToken(System::Object* token) = 0;

protected:
    ~JsonWriter() = default;
};

class JsonConverter : public System::Object
{
public:
    // The value is boxed for value types, null or the reference otherwise.
    virtual void WriteJson(JsonWriter& writer, System::Object* value) = 0;
    // The value of the JSON text's token (the token model's form of it) as objectType.
    virtual System::Object* ReadJson(System::Object* token, const cv::Class* objectType, System::Object* existingValue) = 0;
    virtual bool CanConvert(const cv::Class* objectType) = 0;
    virtual bool CanRead() { return true; }
    virtual bool CanWrite() { return true; }

    CV_CLASS(JsonConverter, System::Object);
};

// Names a member's or a class's converter (its text: the converter's full managed name).
class JsonConverterAttribute final : public System::Object
{
public:
    CV_CLASS(JsonConverterAttribute, System::Object);
};
}  // namespace Game
