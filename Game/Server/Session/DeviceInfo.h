#pragma once
// The game's one record of what this client is, which the session-opening and account requests
// copy: the configuration texts, the first launch, the platform code and build text, the country
// and language codes, the engine's platform, operating system, device model and screen size. The
// same class keeps the preferences in order: the one-time reset keyed by a marker, the encrypted
// store's key prefix and the environment resource that may override the configuration texts and
// choose the server environment.
//
//     Game::DeviceInfo* info = Game::DeviceInfo::get_Instance();   // filled when made
//     Game::DeviceInfo::CheckDataReset(info);                      // once at start
//     request->WriteString(CV_LIT(u"countryCode"), info->countryCode);
//
// The environment resource is the text resource kResourcePrefix + kEnvironmentResource: one JSON
// object whose texts under "config", "extraConfig" and "environment" replace the configuration
// texts and name the server environment when they are not empty. A missing resource, a text that
// is not a JSON object or a missing entry is logged and keeps the record's values, so the login is
// never blocked by it. A first-launch text that does not read as a date is logged and gives
// 1753-01-01 00:00:00, as a missing one does. Main thread only.
#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class DeviceInfo final : public Singleton<DeviceInfo>
{
public:
    // Preference keys and fixed texts.
    static constexpr const char16_t kLaunchMarkerKey[] = u"vexra.device.launched";
    static constexpr const char16_t kMarkerNameKey[] = u"vexra.device.launchMarker";
    static constexpr const char16_t kFirstLaunchKey[] = u"vexra.device.firstLaunch";
    static constexpr const char16_t kKeyPrefixKey[] = u"vexra.device.securePrefix";
    static constexpr const char16_t kResetMarkerKey[] = u"vexra.device.resetMarker";
    static constexpr const char16_t kResetMarkerText[] = u"reset-1";
    static constexpr const char16_t kKeptTextKey[] = u"vexra.device.keptText";
    static constexpr const char16_t kKeptNumberKeyA[] = u"vexra.device.keptNumberA";
    static constexpr const char16_t kKeptNumberKeyB[] = u"vexra.device.keptNumberB";
    static constexpr const char16_t kDefaultLanguage[] = u"en";
    static constexpr const char16_t kResourcePrefix[] = u"Config/";
    static constexpr const char16_t kEnvironmentResource[] = u"Environment";
    // The country code when the native plug-in gives none or fails (it logs the failure).
    static constexpr const char16_t kDefaultCountry[] = u"US";

    cv::Str launchMarkerKey;
    cv::Str configText;
    cv::Str extraConfigText;
    System::DateTime firstLaunchTime;
    int32_t platformCode = 2;
    cv::Str buildText;
    cv::Str countryCode;
    cv::Str languageCode;
    cv::Str platformText;
    cv::Str osText;
    cv::Str deviceModel;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;

    DeviceInfo() { Fill(); }
    // Recomputes every field; the first fill after installation or a reset records the launch.
    void Fill();
    // Applies the environment resource of that name (see above).
    void ApplyEnvironmentResource(cv::Str name);
    void ApplyEnvironmentText(cv::Str text);

    static cv::Str CurrentDeviceId();
    // The native plug-in's country code; kDefaultCountry when it fails or gives none.
    static cv::Str CountryCode();
    // The text of the text resource at that resource path; the empty text when it is missing.
    static cv::Str LoadTextResource(cv::Str name);
    // Makes the text the encrypted store's key prefix and remembers it; false for an empty text
    // or the current prefix (nothing is written then).
    static bool ApplyKeyPrefix(cv::Str prefix);
    // Re-applies the remembered prefix.
    static void SyncKeyPrefix();
    // The one-time reset (when the marker is missing) and the configuration text in the
    // parameter store.
    static void CheckDataReset(DeviceInfo* info);
    // Deletes every preference but the two kept numbers and, with keepIdentity, the device id and
    // the kept text; writes the reset marker and the server session record. Without keepIdentity
    // the record is filled again (a new first launch) and the session record reset.
    static void ResetData(DeviceInfo* info, bool keepIdentity);
    // The display name of the language the player picked last (the language list's), kept for
    // this run; null until one is picked.
    cv::Str languageName;
    static void SetLanguageName(cv::Str name);

    // Sets the server layer's session-check flag and runs its check at once.
    static void ForceSessionCheck();

    CV_CLASS(DeviceInfo, Singleton<DeviceInfo>,
             CV_NONSERIALIZED(launchMarkerKey, configText, extraConfigText, firstLaunchTime, platformCode, buildText,
                              countryCode, languageCode, platformText, osText, deviceModel, screenWidth, screenHeight,
                              languageName));
};
}  // namespace Game
