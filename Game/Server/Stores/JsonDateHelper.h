#pragma once
// JSON texts of objects with their dates in ISO 8601 (the JSON library's date form: round-trip,
// with the date's kind), as the server layer stores them:
//
//     cv::Str text = Game::JsonDateHelper::Serialize(record);     // "" when it cannot be written
//     auto* back = Game::JsonDateHelper::Deserialize(text, Record::StaticClass(), Game::JsonDateHelper::kDefaultDateFormat);
//
// Writing never raises: a value that cannot be written gives the empty text and one error line
// in the engine's log. Reading gives null for a null type or a null or empty text, and otherwise
// passes the JSON library's failures to the caller. The date format names the form dates take;
// the library writes and reads the round-trip ISO form, which is the default format, and a
// caller's other format is logged and the ISO form used. Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class JsonDateHelper final
{
public:
    static constexpr const char kDefaultDateFormat[] = "yyyy'-'MM'-'dd'T'HH':'mm':'ss.FFFFFFFK";

    static cv::Str Serialize(System::Object* value);
    static cv::Str Serialize(System::Object* value, cv::Str dateFormat);
    static cv::Str SerializeWith(System::Object* value);
    static System::Object* Deserialize(cv::Str text, const cv::Class* type, cv::Str dateFormat);
    static System::Object* DeserializeWith(cv::Str text, const cv::Class* type);
};
}  // namespace Game
