#pragma once
// A write-only converter of the game's JSON library for property bags (the token model's JObject):
// the bag is written with an extra first property, "$fields", an array of the names of its other
// properties in their order, so that a reader of the text can tell which fields are present; the
// names "$id" and "$type" are written but not listed. A member names it with its
// JsonConverterAttribute:
//
//     CV_CLASS(Report, System::Object, CV_SERIALIZED(values),
//              cvb.MemberAttribute(Game::JsonConverterAttribute::StaticClass(), "Game.PropertyNamesConverter"));
//     // {"values":{"$fields":["a","b"],"a":1,"b":"x","$id":7}}
//
// The value is first turned into the token model by the library's own conversion
// (JsonUtil::FromObject); a value that is no JSON object there (a number, a text, an array, null)
// is written unchanged, without the list. Reading raises NotImplementedException.
#include "Game/Common/GameNamespace.h"

#include "Game/Common/Json/JsonConverter.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
class PropertyNamesConverter final : public JsonConverter
{
public:
    static constexpr const char* kListName = "$fields";
    static constexpr const char* kExcludedNames[2] = {"$id", "$type"};
    static constexpr const char* kReadMessage = "PropertyNamesConverter only writes JSON.";

    void WriteJson(JsonWriter& writer, System::Object* value) override;
    [[noreturn]] System::Object* ReadJson(System::Object* token, const cv::Class* objectType,
                                          System::Object* existingValue) override;
    bool CanConvert(const cv::Class* objectType) override;
    bool CanRead() override { return false; }

    CV_CLASS(PropertyNamesConverter, JsonConverter);
};
}  // namespace Game
