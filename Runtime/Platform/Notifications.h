#pragma once
// The notifications the application received, as the scripts read them: the queue of remote
// notification records parsed from their payloads, the device token of remote registration and
// its error. The application delegate fills them (main thread); the scripts read and clear them
// (main thread). No locks.
//
// A payload comes from outside the process: it is walked without recursion and refused (with an
// error in the log) when it nests deeper than kMaxNotificationPayloadDepth.
#include <cstdint>
#include <string>
#include <vector>

#include "Kits/UIKit/PropertyList.h"

inline constexpr int32_t kMaxNotificationPayloadDepth = 32;

struct RemoteNotificationRecord
{
    std::string alertBody;
    bool hasAction = true;
    int32_t badge = 0;
    std::string soundName;
    bool hasUserInfo = false;
    uikit::PropertyValue userInfo;  // every top-level key except "aps", when there is one
};

// The nesting depth of a value (a scalar is 1), counted iteratively.
int32_t PropertyValueDepth(const uikit::PropertyValue& value);
// False (and the error logged) for a payload that is no dictionary or nests too deep.
bool ParseRemoteNotification(const uikit::PropertyValue& payload, RemoteNotificationRecord& record);

// Parses and queues a received payload; a refused payload is dropped.
bool QueueRemoteNotification(const uikit::PropertyValue& payload);
const std::vector<RemoteNotificationRecord>& GetRemoteNotifications();
void ClearRemoteNotifications();

// Registration: the token's bytes (empty when none) and the error ("" when none).
void SetDeviceToken(const std::string& token);
const std::string& GetDeviceToken();
// An empty description records "unknown error".
void SetRegistrationError(const char* description);
const std::string& GetRegistrationError();
// Before each registration attempt and when unregistering.
void ClearRegistrationState();
