#include "Game/Server/Records/DataResponseRecords.h"

#include <cmath>

#include "Game/Common/ServerClock.h"
#include "Game/Server/Records/RecordKeys.h"

namespace Game
{
#define GAME_KEYED_RECORD_BODY(Name, rows)                  \
    Name::Name() : ServerRecord(Typed{}) {}                  \
    const RecordFieldTable& Name::Fields()                   \
    {                                                        \
        static const RecordFieldTable table(rows);           \
        return table;                                        \
    }

namespace
{
namespace K = RecordKeys;

const RecordField kFeatureRows[] = {
    GAME_RECORD_FIELD(UserFeatureRecord, InstanceId, Long, K::instanceId),
    GAME_RECORD_FIELD(UserFeatureRecord, MasterId, Int, K::masterId),
    GAME_RECORD_FIELD(UserFeatureRecord, Level, Int, K::level),
};

const RecordField k1204Rows[] = {
    GAME_RECORD_FIELD(Response1204Entry, UniqueId, Long, K::uniqueId),
    GAME_RECORD_FIELD(Response1204Entry, MasterId, Int, K::masterId),
    GAME_RECORD_FIELD(Response1204Entry, Count, Int, K::count),
    GAME_RECORD_FIELD(Response1204Entry, MemberFlag, Int, K::memberFlag),
};

const RecordField kTimedRows[] = {
    GAME_RECORD_FIELD(TimedEntryRecord, InstanceId, Long, K::instanceId),
    GAME_RECORD_FIELD(TimedEntryRecord, KindCode, Int, u"kind_code"),
    GAME_RECORD_FIELD(TimedEntryRecord, Title, Text, u"title"),
    GAME_RECORD_FIELD(TimedEntryRecord, Value4, Int, u"timed_value4"),
    GAME_RECORD_FIELD(TimedEntryRecord, Value5, Int, u"timed_value5"),
    GAME_RECORD_FIELD(TimedEntryRecord, Text6, Text, u"timed_text6"),
    GAME_RECORD_FIELD(TimedEntryRecord, Note, Text, K::entryNote),
    GAME_RECORD_FIELD(TimedEntryRecord, StartAt, Time, u"start_at"),
    GAME_RECORD_FIELD(TimedEntryRecord, DurationSeconds, Int, u"duration"),
    GAME_RECORD_FIELD(TimedEntryRecord, Text10, Text, u"timed_text10"),
    GAME_RECORD_FIELD(TimedEntryRecord, Text11, Text, u"timed_text11"),
    GAME_RECORD_FIELD(TimedEntryRecord, Value12, Int, u"timed_value12"),
    GAME_RECORD_FIELD(TimedEntryRecord, Text13, Text, u"timed_text13"),
};

const RecordField k1211Rows[] = {
    GAME_RECORD_FIELD(Response1211Entry, InstanceId, Long, K::instanceId),
    GAME_RECORD_FIELD(Response1211Entry, MasterId, Int, K::masterId),
    GAME_RECORD_FIELD(Response1211Entry, Value, Int, u"progress_value"),
    GAME_RECORD_FIELD(Response1211Entry, ClaimedRewards, JsonText, u"claimed_rewards"),
    GAME_RECORD_FIELD(Response1211Entry, Count, Int, K::count),
};

const RecordField k1215Rows[] = {
    GAME_RECORD_FIELD(Response1215Entry, InstanceId, Long, K::instanceId),
    GAME_RECORD_FIELD(Response1215Entry, Value2, Int, u"entry_value2"),
    GAME_RECORD_FIELD(Response1215Entry, Text3, Text, u"entry_text3"),
    GAME_RECORD_FIELD(Response1215Entry, Value4, Int, u"entry_value4"),
    GAME_RECORD_FIELD(Response1215Entry, Note, Text, K::entryNote),
    GAME_RECORD_FIELD(Response1215Entry, StampedAt, Time, K::stampedAt),
    GAME_RECORD_FIELD_AS(Response1215Entry, RankValue, Int, K::rankValue, false),
};
}  // namespace

GAME_KEYED_RECORD_BODY(UserFeatureRecord, kFeatureRows)
GAME_KEYED_RECORD_BODY(Response1204Entry, k1204Rows)
GAME_KEYED_RECORD_BODY(TimedEntryRecord, kTimedRows)
GAME_KEYED_RECORD_BODY(Response1211Entry, k1211Rows)
GAME_KEYED_RECORD_BODY(Response1215Entry, k1215Rows)

System::DateTime TimedEntryRecord::GetStartTime() const { return RecordConvert::FromUnixMillis(StartAt); }

int32_t TimedEntryRecord::RemainingSecondsAt(int64_t nowUnixMillis) const
{
    if (DurationSeconds == 0)
        return kUnlimitedSeconds;
    const int64_t endMillis = StartAt + int64_t{DurationSeconds} * 1000;
    if (nowUnixMillis >= endMillis)
        return 0;
    // The default rounding mode takes halves to the even neighbour.
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(endMillis - nowUnixMillis) / 1000.0));
}

int32_t TimedEntryRecord::GetRemainingSeconds() const { return RemainingSecondsAt(ServerClock::NowUnixMillis()); }

bool TimedEntryRecord::IsExpiredAt(int64_t nowUnixMillis) const
{
    return DurationSeconds != 0 && RemainingSecondsAt(nowUnixMillis) <= 0;
}

bool TimedEntryRecord::IsExpired() const { return IsExpiredAt(ServerClock::NowUnixMillis()); }

void RegisterDataResponseRecords(cv::Image* image)
{
    cv::RegisterClass<UserFeatureRecord>(image);
    cv::RegisterClass<Response1204Entry>(image);
    cv::RegisterClass<TimedEntryRecord>(image);
    cv::RegisterClass<Response1211Entry>(image);
    cv::RegisterClass<Response1215Entry>(image);
}
}  // namespace Game
