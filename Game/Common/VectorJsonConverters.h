#pragma once
// Write-only JSON converters of the engine's vector values: each writes its vector as a small
// object of its float components under "x", "y", "z" (and "w"), where the library's own form would
// write every field of the value. Members name them with JsonConverterAttribute:
//
//     cvb.MemberAttribute(Game::JsonConverterAttribute::StaticClass(), "Game.Vector3JsonConverter")
//
// Vector3(1, 2, 3) gives {"x":1.0,"y":2.0,"z":3.0}; a Vector4 writes its w first:
// {"w":4.0,"x":1.0,"y":2.0,"z":3.0}. A value of another type raises InvalidCastException (null,
// NullReferenceException); ReadJson raises NotImplementedException, and CanRead() is false, so
// reading takes the library's own form.
#include "Game/Common/Json/JsonConverter.h"

namespace Game
{
class Vector2JsonConverter final : public JsonConverter
{
public:
    void WriteJson(JsonWriter& writer, System::Object* value) override;
    System::Object* ReadJson(System::Object* token, const cv::Class* objectType, System::Object* existingValue) override;
    bool CanConvert(const cv::Class* objectType) override;
    bool CanRead() override { return false; }

    CV_CLASS(Vector2JsonConverter, JsonConverter);
};

class Vector3JsonConverter final : public JsonConverter
{
public:
    void WriteJson(JsonWriter& writer, System::Object* value) override;
    System::Object* ReadJson(System::Object* token, const cv::Class* objectType, System::Object* existingValue) override;
    bool CanConvert(const cv::Class* objectType) override;
    bool CanRead() override { return false; }

    CV_CLASS(Vector3JsonConverter, JsonConverter);
};

class Vector4JsonConverter final : public JsonConverter
{
public:
    void WriteJson(JsonWriter& writer, System::Object* value) override;
    System::Object* ReadJson(System::Object* token, const cv::Class* objectType, System::Object* existingValue) override;
    bool CanConvert(const cv::Class* objectType) override;
    bool CanRead() override { return false; }

    CV_CLASS(Vector4JsonConverter, JsonConverter);
};

void RegisterVectorJsonConverters(cv::Image* image);
}  // namespace Game
