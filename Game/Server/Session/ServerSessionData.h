#pragma once
// The session's device information sent with the player data, and the record of the stage the
// session plays (its saved enemy states). Its own issue fills the rest in; the profile's reset
// forgets it.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
// The stage record the session currently holds: the saved enemy states as one JSON text.
class SessionStageRecord final : public System::Object
{
public:
    cv::Str enemyText = cv::EmptyString();
    // The record's state (1 while its event runs) and the event's progress (complete at 100).
    int32_t state = 0;
    int32_t progress = 0;
    CV_CLASS(SessionStageRecord, System::Object, CV_NONSERIALIZED(enemyText, state, progress));
};

// One user of this device as the server lists them: id, code, status, the code's kind (may be
// null), mode number and type.
class UserRecord final : public System::Object
{
public:
    int32_t id = 0;
    cv::Str code;
    int32_t status = 0;
    cv::Str codeKind;
    int32_t mode = 0;
    int32_t type = 0;
    int32_t get_Id() const { return id; }
    cv::Str get_Code() const { return code; }
    int32_t get_Status() const { return status; }
    cv::Str get_CodeKind() const { return codeKind; }
    int32_t get_Mode() const { return mode; }
    int32_t get_Type() const { return type; }
    CV_CLASS(UserRecord, System::Object, CV_NONSERIALIZED(id, code, status, codeKind, mode, type));
};

// A user's summary: the user's id, name and number.
class UserSummary final : public System::Object
{
public:
    int32_t userId = 0;
    cv::Str name;
    int32_t level = 0;
    int32_t get_UserId() const { return userId; }
    cv::Str get_Name() const { return name; }
    int32_t get_Level() const { return level; }
    CV_CLASS(UserSummary, System::Object, CV_NONSERIALIZED(userId, name, level));
};

class ServerSessionData final : public LazySingleton<ServerSessionData>
{
public:
    // A new current record: the record list's view ends (no active record, no entries, index 0).
    static void ResetDeviceInfo()
    {
        ServerSessionData* data = get_Instance();
        data->recordActive = false;
        data->recordEntryCount = 0;
        data->recordCurrentIndex = 0;
    }

    // The record list the session plays through: whether a record is active, its number of
    // entries, the current entry's index and a stored count (3 until one is stored). Least form:
    // the values are set by the answers that carry them once their readers land (until then the
    // screens' tests and runs set them).
    static constexpr int32_t kDefaultStoredCount = 3;
    bool recordActive = false;
    int32_t recordEntryCount = 0;
    int32_t recordCurrentIndex = 0;
    int32_t storedCount = kDefaultStoredCount;
    bool HasActiveRecord() const { return recordActive; }
    int32_t GetEntryCount() const { return recordEntryCount < 0 ? 0 : recordEntryCount; }
    int32_t GetCurrentIndex() const { return recordCurrentIndex; }
    int32_t GetStoredCount() const { return storedCount; }

    // The device's users and their summaries in the server's order, and the current user (null and
    // 0 before the server named one). The lists are filled by the login's answers (not built yet:
    // the screens and tests fill them).
    cv::List<UserRecord*>* userRecords = cv::New<cv::List<UserRecord*>>();
    cv::List<UserSummary*>* userSummaries = cv::New<cv::List<UserSummary*>>();
    UserRecord* userRecord = nullptr;
    int32_t currentUserId = 0;
    cv::List<UserRecord*>* get_UserRecords() const { return userRecords; }
    cv::List<UserSummary*>* get_UserSummaries() const { return userSummaries; }
    UserRecord* get_UserRecord() const { return userRecord; }
    int32_t get_CurrentUserId() const { return currentUserId; }
    // The record becomes the current user (the session record's copy of its values is not built).
    void SelectUser(UserRecord* record)
    {
        userRecord = record;
        currentUserId = record != nullptr ? record->id : 0;
    }

    // The current stage record; null while the session holds none.
    SessionStageRecord* currentRecord = nullptr;
    SessionStageRecord* get_CurrentRecord() const { return currentRecord; }
    void set_CurrentRecord(SessionStageRecord* value) { currentRecord = value; }
    // Stores the text in the current record; nothing without one.
    void SetEnemyText(cv::Str text)
    {
        if (currentRecord != nullptr)
            currentRecord->enemyText = text;
    }
    CV_CLASS(ServerSessionData, LazySingleton<ServerSessionData>,
             CV_NONSERIALIZED(currentRecord, userRecords, userSummaries, userRecord, currentUserId, recordActive,
                              recordEntryCount, recordCurrentIndex, storedCount));
};
}  // namespace Game
