#pragma once
// The notification settings: a scriptable data asset at the resource path kResourcePath (a
// fresh one with the defaults when the game has none). Of its values the scheduler reads only
// remoteNotificationsAllowed (off by default: no remote registration happens unless the asset
// allows it); the rest is offered to the game's own notification screens.
//
//     if (Game::NotificationSettingsAsset::get_Instance()->get_remoteNotificationsAllowed()) ...
//
// The text and flag writes change only on a new value and report whether they did. get_profiles
// keeps the default profile ("default") as the first entry, inserting one when the list is empty
// or starts with another profile. Main thread only.
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
// One notification profile: its name and six more texts (sound, icons, colour, channel texts),
// a flag, four numbers, a text and a flag, as the game's screens use them (a serialized record:
// the asset's profiles are stored with it).
class NotificationProfile final : public System::Object
{
public:
    cv::Str name;
    cv::Str sound;
    cv::Str smallIcon;
    cv::Str largeIcon;
    cv::Str accentColor;
    cv::Str channelName;
    cv::Str channelDescription;
    bool vibrate = false;
    float lightRed = 0, lightGreen = 0, lightBlue = 0, lightAlpha = 0;
    cv::Str groupName;
    bool highPriority = false;
    CV_CLASS(NotificationProfile, System::Object, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable),
             CV_SERIALIZED(name, sound, smallIcon, largeIcon, accentColor, channelName, channelDescription, vibrate,
                           lightRed, lightGreen, lightBlue, lightAlpha, groupName, highPriority));
};

class NotificationSettingsAsset final : public VexraEngine::ScriptableObject
{
public:
    static constexpr const char16_t kResourcePath[] = u"NotificationSettings";
    static constexpr const char16_t kDefaultProfileName[] = u"default";

    cv::List<NotificationProfile*>* profiles = nullptr;
    // The push data keys (the push handler's "title", "text" and "id"), the default channel and
    // five texts of the game's screens.
    cv::Str titleKey = CV_LIT(u"title");
    cv::Str textKey = CV_LIT(u"text");
    cv::Str idKey = CV_LIT(u"id");
    cv::Str defaultChannel = cv::EmptyString();
    cv::Str channelName = CV_LIT(u"Notifications");
    cv::Str channelDescription = CV_LIT(u"Game notifications");
    cv::Str smallIcon = CV_LIT(u"notify_icon_small");
    cv::Str largeIcon = CV_LIT(u"notify_icon_large");
    cv::Str senderId = CV_LIT(u"sender");
    bool remoteNotificationsAllowed = false;
    int32_t badgeMode = 0;
    int32_t groupingMode = 0;
    int32_t schemaVersion = 1;
    bool showInForeground = true;
    bool soundsEnabled = true;
    bool vibrationEnabled = false;
    bool lightsEnabled = false;
    bool groupByProfile = false;
    bool debugLogging = false;
    cv::Str iosCategory = cv::EmptyString();
    cv::Str androidCategory = cv::EmptyString();

    // The cached asset, else the one at kResourcePath, else a new one with the defaults.
    static NotificationSettingsAsset* get_Instance();
    // Forgets the cached asset (tests).
    static void ResetForTests();

    cv::List<NotificationProfile*>* get_profiles();
    bool get_remoteNotificationsAllowed() const { return remoteNotificationsAllowed; }
    bool set_remoteNotificationsAllowed(bool value) { return Change(remoteNotificationsAllowed, value); }
    bool set_titleKey(cv::Str value) { return Change(titleKey, value); }
    bool set_textKey(cv::Str value) { return Change(textKey, value); }
    bool set_idKey(cv::Str value) { return Change(idKey, value); }
    bool set_defaultChannel(cv::Str value) { return Change(defaultChannel, value); }
    bool set_channelName(cv::Str value) { return Change(channelName, value); }
    bool set_channelDescription(cv::Str value) { return Change(channelDescription, value); }
    bool set_smallIcon(cv::Str value) { return Change(smallIcon, value); }
    bool set_largeIcon(cv::Str value) { return Change(largeIcon, value); }
    bool set_senderId(cv::Str value) { return Change(senderId, value); }

    CV_CLASS(NotificationSettingsAsset, VexraEngine::ScriptableObject,
             CV_SERIALIZED(profiles, titleKey, textKey, idKey, defaultChannel, channelName, channelDescription, smallIcon,
                           largeIcon, senderId, remoteNotificationsAllowed, badgeMode, groupingMode, schemaVersion,
                           showInForeground, soundsEnabled, vibrationEnabled, lightsEnabled, groupByProfile,
                           debugLogging, iosCategory, androidCategory));

private:
    template <class T>
    static bool Change(T& field, const T& value)
    {
        if (field == value)
            return false;
        field = value;
        return true;
    }
};
}  // namespace Game
