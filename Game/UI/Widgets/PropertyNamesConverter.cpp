/*
 * Rebuilds a property bag as a new object with the list of names in front and hands it to the
 * writer; a value whose token is not an object goes straight through.
 */
#include "Game/UI/Widgets/PropertyNamesConverter.h"

#include "Game/Common/Json/JsonToken.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/String.h"

namespace Game
{
void PropertyNamesConverter::WriteJson(JsonWriter& writer, System::Object* value)
{
    System::Object* token = JsonUtil::FromObject(value);
    auto* object = dynamic_cast<JObject*>(token);
    if (object == nullptr)
    {
        writer.WriteToken(token);
        return;
    }
    auto* names = cv::New<JArray>();
    auto* listed = cv::New<JObject>();
    // The list is set while still empty so that it comes first; the loop then fills the same
    // array. A bag of "a" and "$id" gives ["a"], with both properties written after it.
    listed->Set(cv::Str(kListName), names);
    if (object->properties != nullptr)
        object->properties->ForEach([&](cv::Str name, System::Object* property) {
            if (name != cv::Str(kExcludedNames[0]) && name != cv::Str(kExcludedNames[1]))
                names->Add(name.Get());
            listed->Set(name, property);
        });
    writer.WriteToken(listed);
}

System::Object* PropertyNamesConverter::ReadJson(System::Object*, const cv::Class*, System::Object*)
{
    cv::Throw(cv::NewException(System::NotImplementedException::StaticClass(), kReadMessage));
}

bool PropertyNamesConverter::CanConvert(const cv::Class* objectType) { return objectType == JObject::StaticClass(); }
}  // namespace Game
