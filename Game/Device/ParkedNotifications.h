#pragma once
// The notifications the notification manager holds while notifications are switched off, and
// their file. Little-endian: an int32 count, then per record the alert action, the alert body
// (texts: UTF-8 bytes after their byte count in 7-bit groups, lowest first), the fire date (int64:
// 0 for none, else the ticks in bits 0-61 and the kind in bits 62-63, a local time stored as UTC),
// the repeat unit (int32), the sound name, the user info (int32 count, then key and value texts)
// and the badge (int32; a record that ends where its badge would begin has badge -1).
//
// The file comes from outside: every count and length is checked against the bytes that remain
// (nothing is allocated beyond the file's size); a damaged file gives the records read before the
// damage and an error text. Main thread only.
#include <string>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
using NotificationTextMap = cv::Dictionary<cv::Str, cv::Str>;

class ParkedNotification final : public System::Object
{
public:
    cv::Str action;
    cv::Str body;
    System::DateTime fireDate;  // the smallest date-time: no future fire date
    int32_t repeatUnit = 0;
    cv::Str sound;
    NotificationTextMap* userInfo = nullptr;
    int32_t badge = -1;  // below 0: the badge number is left alone
    CV_CLASS(ParkedNotification, System::Object,
             CV_NONSERIALIZED(action, body, fireDate, repeatUnit, sound, userInfo, badge));
};

using ParkedList = cv::List<ParkedNotification*>;

// Appends the records of `bytes` to `into` (not null); false (with `error`) when the bytes end
// or break off early (what was read stays in `into`).
bool ReadParkedNotifications(const std::string& bytes, ParkedList* into, std::string& error);
// The file's bytes of `list` (not null).
std::string WriteParkedNotifications(ParkedList* list);
}  // namespace Game
