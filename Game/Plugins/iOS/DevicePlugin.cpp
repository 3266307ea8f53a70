/*
 * Bridges the game's C entry points to the keychain, the carrier and locale country lookup, and
 * the running application's badge and notifications. Two file-level records hold the last opened
 * local and remote notification: the Record functions fill them and the WasOpened checks empty
 * them on a match. Nothing here writes those records to storage, so they last only as long as the
 * process.
 */
#include "Game/Plugins/iOS/DevicePlugin.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "Kits/CoreTelephony/TelephonyNetworkInfo.h"
#include "Kits/Security/KeychainItemStore.h"
#include "Kits/UIKit/Application.h"
#include "Kits/UIKit/Bundle.h"

namespace
{
int32_t g_OpenedLocalNotification = kNoOpenedLocalNotification;
std::optional<std::string> g_OpenedRemoteAlert;

// The setter and the getter both open the item through here, which keeps them on the same
// identifier; changing its text would leave ids stored earlier unreachable.
security::KeychainItemStore OpenDeviceIdItem()
{
    return security::KeychainItemStore(uikit::Bundle::Main().GetInfoString("CFBundleIdentifier", "") + " deviceid");
}

// Checks IsRunning before calling Get, so entry points called outside the application's loop
// receive null and take their fallback.
uikit::PlatformApplication* RunningApplication()
{
    return uikit::PlatformApplication::IsRunning() ? &uikit::PlatformApplication::Get() : nullptr;
}
}  // namespace

char* CopyToMallocString(const char* text)
{
    if (text == nullptr)
        return nullptr;
    // The terminating NUL is counted and copied with the text, so "abc" takes 4 bytes.
    const size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(length));
    if (copy != nullptr)
        std::memcpy(copy, text, length);
    return copy;
}

void RecordOpenedLocalNotification(int32_t id) { g_OpenedLocalNotification = id; }

extern "C"
{
    void SetDeviceIdInKeychain(const char* deviceId)
    {
        if (deviceId == nullptr)
            return;
        OpenDeviceIdItem().SetAttribute(security::kAttrService, std::string(deviceId));
    }

    char* GetDeviceIdFromKeychain()
    {
        const std::optional<std::string> id = OpenDeviceIdItem().GetAttribute(security::kAttrService);
        return CopyToMallocString(id && !id->empty() ? id->c_str() : "");
    }

    char* GetCountryCode()
    {
        std::optional<std::string> country = coretelephony::CarrierIsoCountryCode();
        // An empty carrier code is treated like a missing one, so the locale still gets its turn.
        if (!country || country->empty())
            country = coretelephony::LocaleCountryCode();
        return country ? CopyToMallocString(country->c_str()) : nullptr;
    }

    int32_t RegisterForNotifications(int32_t remote)
    {
        uikit::PlatformApplication* app = RunningApplication();
        // atof reads just the leading number: "7.1.2" gives 7.1 and the function answers 0, while
        // "8.0" goes on to register.
        if (app == nullptr || std::atof(uikit::kPlatformInterfaceVersion) < 8.0)
            return 0;
        // 7 is 1 + 2 + 4, the badge, sound and alert bits of UIKit's notification types.
        app->RegisterUserNotificationSettings(7);
        if (remote != 0)
            app->RegisterForRemoteNotifications();
        return 1;
    }

    int32_t GetApplicationBadge()
    {
        uikit::PlatformApplication* app = RunningApplication();
        return app != nullptr ? app->GetApplicationIconBadgeNumber() : 0;
    }

    void SetApplicationBadge(int32_t badge)
    {
        if (uikit::PlatformApplication* app = RunningApplication())
            app->SetApplicationIconBadgeNumber(badge);
    }

    void ClearDeliveredNotifications()
    {
        // The badge has to be read before it is zeroed, or there would be no number left to
        // restore.
        const int32_t badge = GetApplicationBadge();
        SetApplicationBadge(0);
        SetApplicationBadge(badge);
    }

    int32_t WasLocalNotificationOpened(int32_t id)
    {
        if (id != g_OpenedLocalNotification)
            return 0;
        // Resetting the record makes the answer one-time: a second call with the same id gives 0.
        g_OpenedLocalNotification = kNoOpenedLocalNotification;
        return 1;
    }

    int32_t WasRemoteNotificationOpened(const char* alert)
    {
        if (alert == nullptr || !g_OpenedRemoteAlert || *g_OpenedRemoteAlert != alert)
            return 0;
        RecordRemoteNotification(nullptr);
        return 1;
    }

    void RecordRemoteNotification(const uikit::PropertyValue* userInfo)
    {
        // Forgets the old alert before looking at the new payload, so a notification without a
        // usable alert leaves no record instead of the previous one.
        g_OpenedRemoteAlert.reset();
        const uikit::PropertyValue* aps = userInfo != nullptr ? userInfo->Find("aps") : nullptr;
        const uikit::PropertyValue* alert = aps != nullptr ? aps->Find("alert") : nullptr;
        if (alert == nullptr)
            return;
        // The alert may be a plain string or a dictionary whose "body" holds the text; in other
        // shapes nothing is recorded.
        if (alert->GetKind() == uikit::PropertyValue::Kind::String)
            g_OpenedRemoteAlert = alert->GetString();
        else if (const uikit::PropertyValue* body = alert->Find("body");
                 body != nullptr && body->GetKind() == uikit::PropertyValue::Kind::String)
            g_OpenedRemoteAlert = body->GetString();
    }

    int32_t AreNotificationsEnabled()
    {
        const uikit::PlatformApplication* app = RunningApplication();
        if (app == nullptr)
            return 0;
        // Either sign is enough: remote registration, or at least one user notification type
        // allowed.
        return app->IsRegisteredForRemoteNotifications() || app->GetUserNotificationTypes() != 0 ? 1 : 0;
    }
}
