#pragma once
// The game's native plug-in: entry points with C linkage that the game's managed code calls
// directly. Texts are NUL-terminated UTF-8; an int result is 0 for false and 1 for true. A text
// result is a malloc'd copy the caller releases with free; a text argument stays the caller's.
//
//     SetDeviceIdInKeychain("0f8fad5b-...");     // the keychain item "<bundle id> deviceid"
//     char* id = GetDeviceIdFromKeychain();      // "" before anything was stored, never null
//     free(id);
//
// The device id lives in the keychain item whose identifier is the main bundle's
// "CFBundleIdentifier" followed by " deviceid", as its service attribute. The country comes from
// the cellular provider, else from the locale (null when neither has one). The notification entry
// points work on the running application (outside its loop they do nothing and answer 0). The
// opened-notification records are consumed by their first matching check. Main thread only.
#include <cstdint>

namespace uikit
{
class PropertyValue;
}

extern "C"
{
    void SetDeviceIdInKeychain(const char* deviceId);
    char* GetDeviceIdFromKeychain();
    char* GetCountryCode();
    // Registers the badge, sound and alert types (and remote notifications when `remote`); 0 when
    // the system predates the user-notification settings, which leaves registration to the engine.
    int32_t RegisterForNotifications(int32_t remote);
    int32_t GetApplicationBadge();
    void SetApplicationBadge(int32_t badge);
    // The badge to 0 and back: the system clears the application's delivered notifications.
    void ClearDeliveredNotifications();
    // 1 once when `id` is the recorded opened local notification (-10000001: none recorded).
    int32_t WasLocalNotificationOpened(int32_t id);
    // 1 once when `alert` is byte for byte the recorded opened remote notification's alert.
    int32_t WasRemoteNotificationOpened(const char* alert);
    // Records the alert of a remote notification's user info ("aps" / "alert", or its "body");
    // null forgets the record.
    void RecordRemoteNotification(const uikit::PropertyValue* userInfo);
    int32_t AreNotificationsEnabled();
}

// The value of the opened-local-notification record that means none.
inline constexpr int32_t kNoOpenedLocalNotification = -10000001;
// Records the id of the local notification through which the application was opened (the shell's
// launch and the tests).
void RecordOpenedLocalNotification(int32_t id);
// A malloc'd copy of a text (null for null).
char* CopyToMallocString(const char* text);
