#pragma once
// The daily reward calendars and the task lists the profile keeps: a calendar's entries (one
// reward a day) and its status (the claimed count and whether today's reward may be claimed), and
// a task list's entries (progress, target, status and reward).
//
//     auto* task = Game::TaskEntryRecord::From(serverObject);   // the record, or a server record
//
// A task entry of a request-1213 answer is read by position: 0 the id, 1 the list's sort key, 2
// the status (0 in progress, 1 claimable, 2 claimed), 3 the progress, 4 the target, 5 the name's
// parameter, 6 unused, 7 the reward kind's name, 8 the reward key (empty: no reward shown), 9 the
// reward amount; a value of the wrong type raises InvalidCastException. The calendars come with the
// profile answer (1202's lists "f1202r": kind, day, reward kind name, key and amount; "f1202s":
// kind, claimed count, claimable), which UserProfile::ApplyDailyRecords keeps.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class CalendarEntryRecord final : public System::Object
{
public:
    int32_t day = 0;
    cv::Str rewardKindName = cv::EmptyString();
    cv::Str rewardKey = cv::EmptyString();
    int32_t rewardAmount = 0;
    CalendarEntryRecord() = default;
    CalendarEntryRecord(int32_t day_, cv::Str kindName, cv::Str key, int32_t amount)
        : day(day_), rewardKindName(kindName), rewardKey(key), rewardAmount(amount)
    {
    }
    CV_CLASS(CalendarEntryRecord, System::Object, CV_SERIALIZED(day, rewardKindName, rewardKey, rewardAmount));
};

class CalendarStatusRecord final : public System::Object
{
public:
    int32_t kind = 0;
    int32_t claimedCount = 0;
    int32_t claimable = 0;  // 1: today's reward may be claimed
    CalendarStatusRecord() = default;
    CalendarStatusRecord(int32_t kind_, int32_t claimed, int32_t canClaim)
        : kind(kind_), claimedCount(claimed), claimable(canClaim)
    {
    }
    CV_CLASS(CalendarStatusRecord, System::Object, CV_SERIALIZED(kind, claimedCount, claimable));
};

class TaskEntryRecord final : public System::Object
{
public:
    int32_t id = 0;
    int32_t sortKey = 0;
    int32_t status = 0;
    int32_t progress = 0;
    int32_t target = 0;
    int32_t nameParameter = 0;
    cv::Str rewardKindName = cv::EmptyString();
    cv::Str rewardKey = cv::EmptyString();
    int32_t rewardAmount = 0;
    static TaskEntryRecord* From(System::Object* source);
    CV_CLASS(TaskEntryRecord, System::Object,
             CV_SERIALIZED(id, sortKey, status, progress, target, nameParameter, rewardKindName, rewardKey, rewardAmount));
};
}  // namespace Game
