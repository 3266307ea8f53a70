/*
 * Converts objects to JSON text and back, leaving the work itself to JsonUtil. The date format
 * argument never reaches JsonUtil: it is compared with the default, logged when it differs and
 * then dropped, so the result does not depend on it. The forms ending in With skip that
 * comparison. Writing turns an exception into the empty text, while reading lets it through.
 */
#include "Game/Server/Stores/JsonDateHelper.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
// The library's own date form is the only one it has; another format is reported once per call.
void CheckDateFormat(cv::Str dateFormat)
{
    // A null or empty format passes silently, like the default one.
    if (!cv::Str::IsNullOrEmpty(dateFormat) && !(dateFormat == JsonDateHelper::kDefaultDateFormat))
        GameLog::Error(cv::Format(CV_LIT(u"JsonDateHelper: the date format \"{0}\" is not supported; dates use the ISO round-trip form."),
                                  dateFormat));
}

cv::Str TypeName(System::Object* value)
{
    char name[256];
    cv::GetFullName(value->GetClass(), name, sizeof name);
    return cv::Str(name);
}
}  // namespace

cv::Str JsonDateHelper::Serialize(System::Object* value) { return Serialize(value, cv::Str(kDefaultDateFormat)); }

cv::Str JsonDateHelper::Serialize(System::Object* value, cv::Str dateFormat)
{
    CheckDateFormat(dateFormat);
    return SerializeWith(value);
}

cv::Str JsonDateHelper::SerializeWith(System::Object* value)
{
    if (value == nullptr)
        return cv::EmptyString();
    try
    {
        return JsonUtil::Serialize(value);
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"JsonDateHelper: a {0} could not be written as JSON: {1}"), TypeName(value),
                                  e->message));
    }
    // Reached only after a caught exception; the caller cannot tell this from a null value by the
    // text.
    return cv::EmptyString();
}

System::Object* JsonDateHelper::Deserialize(cv::Str text, const cv::Class* type, cv::Str dateFormat)
{
    CheckDateFormat(dateFormat);
    return DeserializeWith(text, type);
}

System::Object* JsonDateHelper::DeserializeWith(cv::Str text, const cv::Class* type)
{
    if (type == nullptr || cv::Str::IsNullOrEmpty(text))
        return nullptr;
    return JsonUtil::DeserializeAs(text, type);
}
}  // namespace Game
