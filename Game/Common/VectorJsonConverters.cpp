/*
 * Writes a boxed vector as a JSON object, one name and number per component. Each WriteJson
 * unboxes first, then opens the object, sends the components through one shared helper and closes
 * it. The converters hold no state, and the three ReadJson methods end in the same exception.
 */
#include "Game/Common/VectorJsonConverters.h"

#include "Kits/Corvic/String.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
namespace
{
// The component names, shared by the three converters.
cv::Str First() { return CV_LIT(u"x"); }
cv::Str Second() { return CV_LIT(u"y"); }
cv::Str Third() { return CV_LIT(u"z"); }
cv::Str Fourth() { return CV_LIT(u"w"); }

// Being noreturn lets the ReadJson bodies end in this call without returning a value.
[[noreturn]] void ThrowWriteOnly()
{
    cv::Throw(cv::NewException(System::NotImplementedException::StaticClass(),
                               "The vector JSON converters only write; reading uses the default form."));
}

// The name must go first: the writer pairs it with the value that follows.
void Component(JsonWriter& writer, cv::Str name, float value)
{
    writer.WritePropertyName(name);
    writer.WriteValue(value);
}
}  // namespace

void Vector2JsonConverter::WriteJson(JsonWriter& writer, System::Object* value)
{
    // Unboxing before the first write means a wrong type or null throws with the writer untouched.
    const Vector2f v = cv::UnboxAs<Vector2f>(value);
    writer.WriteStartObject();
    Component(writer, First(), v.x);
    Component(writer, Second(), v.y);
    writer.WriteEndObject();
}
System::Object* Vector2JsonConverter::ReadJson(System::Object*, const cv::Class*, System::Object*) { ThrowWriteOnly(); }
// Class pointers are compared, so only the exact type matches.
bool Vector2JsonConverter::CanConvert(const cv::Class* objectType) { return objectType == cv::TypeOf<Vector2f>(); }

void Vector3JsonConverter::WriteJson(JsonWriter& writer, System::Object* value)
{
    const Vector3f v = cv::UnboxAs<Vector3f>(value);
    writer.WriteStartObject();
    Component(writer, First(), v.x);
    Component(writer, Second(), v.y);
    Component(writer, Third(), v.z);
    writer.WriteEndObject();
}
System::Object* Vector3JsonConverter::ReadJson(System::Object*, const cv::Class*, System::Object*) { ThrowWriteOnly(); }
bool Vector3JsonConverter::CanConvert(const cv::Class* objectType) { return objectType == cv::TypeOf<Vector3f>(); }

void Vector4JsonConverter::WriteJson(JsonWriter& writer, System::Object* value)
{
    const Vector4f v = cv::UnboxAs<Vector4f>(value);
    writer.WriteStartObject();
    // The order of these calls is the order in the text, and w is expected first.
    Component(writer, Fourth(), v.w);
    Component(writer, First(), v.x);
    Component(writer, Second(), v.y);
    Component(writer, Third(), v.z);
    writer.WriteEndObject();
}
System::Object* Vector4JsonConverter::ReadJson(System::Object*, const cv::Class*, System::Object*) { ThrowWriteOnly(); }
bool Vector4JsonConverter::CanConvert(const cv::Class* objectType) { return objectType == cv::TypeOf<Vector4f>(); }

// Members name their converter by text, so a class must be registered before that name can be
// resolved; an unregistered one ends in a JsonException.
void RegisterVectorJsonConverters(cv::Image* image)
{
    cv::RegisterClass<Vector2JsonConverter>(image);
    cv::RegisterClass<Vector3JsonConverter>(image);
    cv::RegisterClass<Vector4JsonConverter>(image);
}
}  // namespace Game
