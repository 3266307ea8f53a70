#pragma once
// The session's device information sent with the player data, and the record of the stage the
// session plays (its saved enemy states). Its own issue fills the rest in; the profile's reset
// forgets it.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"

namespace Game
{
// The stage record the session currently holds: the saved enemy states as one JSON text.
class SessionStageRecord final : public System::Object
{
public:
    cv::Str enemyText = cv::EmptyString();
    CV_CLASS(SessionStageRecord, System::Object, CV_NONSERIALIZED(enemyText));
};

class ServerSessionData final : public LazySingleton<ServerSessionData>
{
public:
    static void ResetDeviceInfo() {}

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
    CV_CLASS(ServerSessionData, LazySingleton<ServerSessionData>, CV_NONSERIALIZED(currentRecord));
};
}  // namespace Game
