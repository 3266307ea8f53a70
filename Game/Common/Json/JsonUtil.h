#pragma once
// The game's JSON library: objects to JSON text and back, driven by the class metadata that
// CV_CLASS registers.
//
//     cv::Str text = Game::JsonUtil::Serialize(record);          // {"id":7,"no":1,"name":"a"}
//     UnitRecord* copy = Game::JsonUtil::Deserialize<UnitRecord>(text);
//     auto* list = Game::JsonUtil::Deserialize<cv::List<UnitRecord*>>(arrayText);
//
// Writing: an object is a JSON object of its public serialized instance fields, base class first,
// each class's fields in declaration order, under their names; no indentation. Integers are JSON
// integers, floats the shortest text that reads back to the same value (0.8f gives 0.8), enums
// their numbers, texts JSON strings, dates ISO 8601 texts with their kind ("2024-03-31T01:30:00",
// "...Z" for UTC, the zone's offset for local time), null references null, lists and arrays JSON
// arrays.
//
// Reading: the whole text is parsed before anything is built; a text that is not JSON, nests
// deeper than kMaxDepth or is longer than kMaxTextLength raises JsonException and builds nothing.
// An object is made by its class's factory and its parameterless constructor; the members present
// in the text are set, absent ones keep their defaults, unknown ones are ignored, and a member given
// twice takes its last value. Integers are read in 64 bits and range-checked against the field's
// type (3000000000 into an int32 is an error, never a wrap), and a JSON null, a fraction or a text
// into an integer field is an error. The JSON null gives a null reference.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
// The error of the JSON library: malformed text, or a value that does not fit its member.
class JsonException : public System::Exception
{
public:
    CV_CLASS(JsonException, System::Exception);
};

class JsonUtil final
{
public:
    static constexpr int32_t kMaxDepth = 64;
    static constexpr int64_t kMaxTextLength = 64 * 1024 * 1024;  // UTF-16 units

    // The JSON text of an object, of any registered class ("null" for null).
    static cv::Str Serialize(System::Object* value);
    // The value of the text as an object of the class (a reference type; null for the JSON null).
    static System::Object* DeserializeAs(cv::Str text, const cv::Class* type);
    // The value in the token model (JsonToken.h): its JSON text read back untyped (a JObject for an
    // object, a JArray for a list, a boxed number, ...; null for null).
    static System::Object* FromObject(System::Object* value);

    template <class T>
    static T* Deserialize(cv::Str text)
    {
        return static_cast<T*>(DeserializeAs(text, T::StaticClass()));
    }
};

// Registers the JSON library's classes into the game's image.
void RegisterJsonClasses(cv::Image* image);
}  // namespace Game
