#include "Game/Common/Localization.h"

#include "Game/Common/GameLog.h"
#include "ScriptingAPI/EngineClasses.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
struct LocalizationStatics
{
    cv::Dictionary<cv::Str, cv::Str>* overrides = nullptr;
};
LocalizationStatics& LocalizationState() { return cv::Statics<LocalizationStatics>(); }
}  // namespace

cv::Str Localization::Get(cv::Str key, bool)
{
    if (cv::Str::IsNullOrEmpty(key))
        return cv::Str();
    cv::Str text;
    if (LocalizationState().overrides != nullptr && LocalizationState().overrides->TryGetValue(key, text))
        return text;
    return key;
}

bool Localization::Exists(cv::Str key)
{
    return !cv::Str::IsNullOrEmpty(key) && LocalizationState().overrides != nullptr &&
           LocalizationState().overrides->ContainsKey(key);
}

void Localization::SetOverride(cv::Str key, cv::Str text)
{
    if (cv::Str::IsNullOrEmpty(key))
        return;
    if (cv::Str::IsNullOrEmpty(text))
    {
        if (LocalizationState().overrides != nullptr)
            LocalizationState().overrides->Remove(key);
        return;
    }
    if (LocalizationState().overrides == nullptr)
        LocalizationState().overrides = cv::New<cv::Dictionary<cv::Str, cv::Str>>();
    LocalizationState().overrides->set_Item(key, text);
}

void Localization::ClearOverrides() { LocalizationState().overrides = nullptr; }

namespace
{
// The key's text formatted with the values; a text that is no valid format for them is logged and
// comes back unformatted.
template <class... A>
cv::Str SafeFormat(cv::Str key, const A&... values)
{
    cv::Str text = Localization::Get(key, true);
    if (text.IsNull())
        return text;
    try
    {
        return cv::Format(text, values...);
    }
    catch (System::FormatException*)
    {
        GameLog::Error(cv::Str("The text of \"") + key + cv::Str("\" is not a valid format: ") + text);
        return text;
    }
}

cv::Str FormatValue(System::Object* value)
{
    return value == nullptr ? cv::Str(cv::EmptyString()) : cv::ToText(value);
}
}  // namespace

cv::Str Localization::Format(cv::Str key, int64_t value) { return SafeFormat(key, value); }

cv::Str Localization::Format(cv::Str key, System::Object* first, System::Object* second)
{
    return SafeFormat(key, FormatValue(first), FormatValue(second));
}

cv::Str Localization::GetLanguage()
{
    return VexraEngine::PlayerPrefs::GetString(LanguageKey(), DefaultLanguage());
}

void Localization::SetLanguage(cv::Str language)
{
    VexraEngine::PlayerPrefs::SetString(LanguageKey(), language.IsNull() ? cv::Str(cv::EmptyString()) : language);
}
}  // namespace Game
