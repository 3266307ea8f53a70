#pragma once
// The notifications the application received, as the scripts read them: the queues of received
// local notifications and of remote notification records parsed from their payloads, the device
// token of remote registration and its error; the handles around local notifications the scripts
// make, and the application's schedule behind them. The application delegate fills the queues
// (main thread); the scripts read and clear them (main thread). No locks.
//
//     LocalNotificationHandle* note = NewLocalNotificationHandle();
//     note->Get()->fireDate = CurrentNotificationDate() + 60;
//     ScheduleLocalNotification(*note);
//     ...  // at its date the delegate queues a copy: GetLocalNotificationCount() == 1
//     DestroyLocalNotificationHandle(note);
//
// A payload comes from outside the process: it is walked without recursion and refused (with an
// error in the log) when it nests deeper than kMaxNotificationPayloadDepth.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kits/UIKit/LocalNotification.h"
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

// --- Local notifications -----------------------------------------------------------------------

// One heap cell holding one local notification, or nothing (every operation on an empty cell
// does nothing or answers null, 0 or false). Handles of the schedule share its records until
// they are written: Get reads, Mutable gives the cell's own copy (made on the first write of a
// shared record), so each handle still behaves as a copy of its own.
struct LocalNotificationHandle
{
    std::shared_ptr<uikit::LocalNotification> notification;
    const uikit::LocalNotification* Get() const { return notification.get(); }
    uikit::LocalNotification* Mutable();
};

// A handle with a new notification / one holding a copy.
LocalNotificationHandle* NewLocalNotificationHandle();
LocalNotificationHandle* NewLocalNotificationHandle(const uikit::LocalNotification& copy);
void DestroyLocalNotificationHandle(LocalNotificationHandle* handle);

// The managed calendar numbers 0 to 10 and the platform's calendar identifiers ("gregorian" ...
// "iso8601"): null / -1 outside the table.
const char* CalendarIdentifierForNumber(int32_t number);
int32_t CalendarNumberForIdentifier(const std::string& identifier);
// The repeat calendar's number: the current (Gregorian) calendar's when none is set, 0 for an
// identifier outside the table. Setting a number of 11 or more (or below 0) changes nothing.
int32_t GetRepeatCalendarNumber(const LocalNotificationHandle& handle);
void SetRepeatCalendarNumber(LocalNotificationHandle& handle, int32_t number);
// Negative numbers are stored as 0.
void SetApplicationIconBadgeNumber(LocalNotificationHandle& handle, int32_t number);
// The platform's default sound name.
const char* GetDefaultSoundName();

// The application's schedule (nothing, empty or 0 when the application loop is not running).
double CurrentNotificationDate();
void ScheduleLocalNotification(const LocalNotificationHandle& handle);
void PresentLocalNotificationNow(const LocalNotificationHandle& handle);
void CancelLocalNotification(const LocalNotificationHandle& handle);
void CancelAllLocalNotifications();
// New handles, each holding a copy of a scheduled notification (the caller destroys them).
std::vector<LocalNotificationHandle*> GetScheduledLocalNotifications();

// The received local notifications: the delegate queues a copy of each.
void QueueReceivedLocalNotification(const uikit::LocalNotification& notification);
int32_t GetLocalNotificationCount();
// A new handle holding a copy of entry `index`; null outside the count.
LocalNotificationHandle* GetLocalNotification(int32_t index);
// The application's badge number to 0, then every received entry cancelled with the application
// and removed, in order.
void ClearLocalNotifications();

// Registration for the user-notification `types` (the platform's bits), and for remote
// notifications when `remote` (the registration state cleared first; the answer reaches the
// delegate later). Unregistering clears the state first.
void RegisterForNotifications(int32_t types, bool remote);
void UnregisterForRemoteNotifications();
