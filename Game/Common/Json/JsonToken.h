#pragma once
// The untyped token model: what the JSON library reads into a member or result of type object.
// A JSON object becomes a JObject (its members in text order, a repeated name keeping its last
// value), an array a JArray, and the other values boxed: integers as Int64 (UInt64 beyond its
// range), other numbers as Double, true and false as Boolean, texts as String (a text that looks
// like a date stays a text). null is the null reference. Writing a token writes it back the same
// way.
//
//     auto* bag = Game::JsonUtil::Deserialize<Game::JObject>(text);
//     int64_t code = cv::UnboxAs<int64_t>(bag->Get(CV_LIT(u"code")));
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class JToken : public System::Object
{
public:
    CV_CLASS(JToken, System::Object, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrAbstract));
};

class JObject final : public JToken
{
public:
    cv::Dictionary<cv::Str, System::Object*>* properties = nullptr;

    int32_t get_Count() const { return properties != nullptr ? properties->get_Count() : 0; }
    // The member's value; null when absent (or null).
    System::Object* Get(cv::Str name) const
    {
        System::Object* value = nullptr;
        if (properties != nullptr)
            properties->TryGetValue(name, value);
        return value;
    }
    bool Contains(cv::Str name) const { return properties != nullptr && properties->ContainsKey(name); }
    void Set(cv::Str name, System::Object* value)
    {
        if (properties == nullptr)
            properties = cv::New<cv::Dictionary<cv::Str, System::Object*>>();
        properties->set_Item(name, value);
    }
    CV_CLASS(JObject, JToken, CV_NONSERIALIZED(properties));
};

class JArray final : public JToken
{
public:
    cv::List<System::Object*>* items = nullptr;

    int32_t get_Count() const { return items != nullptr ? items->get_Count() : 0; }
    System::Object* Get(int32_t index) const { return items->get_Item(index); }
    void Add(System::Object* value)
    {
        if (items == nullptr)
            items = cv::New<cv::List<System::Object*>>();
        items->Add(value);
    }
    CV_CLASS(JArray, JToken, CV_NONSERIALIZED(items));
};
}  // namespace Game
