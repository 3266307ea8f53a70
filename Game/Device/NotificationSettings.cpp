/*
 * Keeps one settings asset in the runtime's static storage, filled on first use by a load or,
 * failing that, by a new instance, and repairs its profile list each time the list is asked for.
 */
#include "Game/Device/NotificationSettings.h"

#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
struct SettingsStatics
{
    NotificationSettingsAsset* asset = nullptr;
};
SettingsStatics& NotificationSettingsState() { return cv::Statics<SettingsStatics>(); }
}  // namespace

NotificationSettingsAsset* NotificationSettingsAsset::get_Instance()
{
    SettingsStatics& statics = NotificationSettingsState();
    if (cv::Ref<VexraEngine::Object>(statics.asset) != nullptr)
        return statics.asset;
    System::Type* type = cv::TypeObjectForClass(StaticClass());
    statics.asset = cv::As<NotificationSettingsAsset>(VexraEngine::Resources::Load(CV_LIT(kResourcePath), type));
    // The new instance is cached like a loaded one, so the load is not tried again on the next
    // call.
    if (cv::Ref<VexraEngine::Object>(statics.asset) == nullptr)
        statics.asset = cv::As<NotificationSettingsAsset>(VexraEngine::ScriptableObject::CreateInstanceFromType(type));
    return statics.asset;
}

void NotificationSettingsAsset::ResetForTests() { NotificationSettingsState().asset = nullptr; }

cv::List<NotificationProfile*>* NotificationSettingsAsset::get_profiles()
{
    if (profiles == nullptr)
        profiles = cv::New<cv::List<NotificationProfile*>>();
    const cv::Str defaultName = CV_LIT(kDefaultProfileName);
    // The count is tested first, so get_Item(0) is not reached on an empty list. Only entry 0 is
    // looked at: a list of "event", "default" becomes "default", "event", "default".
    if (profiles->get_Count() == 0 || profiles->get_Item(0) == nullptr || !(profiles->get_Item(0)->name == defaultName))
    {
        auto* profile = cv::New<NotificationProfile>();
        profile->name = defaultName;
        profiles->Insert(0, profile);
    }
    return profiles;
}
}  // namespace Game
