/*
 * Describes the records of the server's data answers and adds the time logic some of them need.
 * Constant row tables tie a record's members to a value kind and a server key, and the record
 * bodies are built on those tables, so storing, resetting and copying can go by rows instead of by
 * hand-written members. Dates given as text are parsed when a window is checked, while timed
 * entries work out their remaining seconds from Unix milliseconds. RegisterDataResponseRecords
 * makes the classes known to the runtime image.
 */
#include "Game/Server/Records/DataResponseRecords.h"

#include <cmath>

#include "Game/Common/GameLog.h"
#include "Game/Common/ServerClock.h"
#include "Kits/Corvic/Format.h"
#include "Game/Data/Records/RecordKeys.h"
#include "Game/Data/Records/ServerResponseBase.h"

namespace Game
{

namespace
{
namespace K = RecordKeys;

// A row names the class, the member, the kind of its value and the key it goes by. Keys used in
// several tables mostly come from RecordKeys; the others are written in place. InstanceId stands
// first here, and ServerRecords::Id takes a record's id from index 0, so keep the order when
// adding rows.
const RecordField kFeatureRows[] = {
    GAME_RECORD_FIELD(UserFeatureRecord, InstanceId, Long, K::instanceId),
    GAME_RECORD_FIELD(UserFeatureRecord, MasterId, Int, K::masterId),
    GAME_RECORD_FIELD(UserFeatureRecord, Level, Int, K::level),
};

// The leading id goes by uniqueId here, not by the instanceId key that most of the other tables
// with a Long id use.
const RecordField k1204Rows[] = {
    GAME_RECORD_FIELD(Response1204Entry, UniqueId, Long, K::uniqueId),
    GAME_RECORD_FIELD(Response1204Entry, MasterId, Int, K::masterId),
    GAME_RECORD_FIELD(Response1204Entry, Count, Int, K::count),
    GAME_RECORD_FIELD(Response1204Entry, MemberFlag, Int, K::memberFlag),
};

// The number in a member's name is its place in the table: Value4 is the fourth row and Text13 the
// thirteenth. A row put in the middle would break that match for those after it. StartAt and
// DurationSeconds feed the remaining time further down, the first in Unix milliseconds and the
// second in seconds, where 0 stands for no limit.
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

// ClaimedRewards has the kind JsonText rather than Text, so it is not interchangeable with the
// plain text rows of the other tables.
const RecordField k1211Rows[] = {
    GAME_RECORD_FIELD(Response1211Entry, InstanceId, Long, K::instanceId),
    GAME_RECORD_FIELD(Response1211Entry, MasterId, Int, K::masterId),
    GAME_RECORD_FIELD(Response1211Entry, Value, Int, u"progress_value"),
    GAME_RECORD_FIELD(Response1211Entry, ClaimedRewards, JsonText, u"claimed_rewards"),
    GAME_RECORD_FIELD(Response1211Entry, Count, Int, K::count),
};

// The member names give only the place, not the kind: EntryValue8 and EntryValue9 are texts among
// ints. Several rows use shared keys such as levelCap and rankValue, so the key tells more than
// the member does.
const RecordField k1213Rows[] = {
    GAME_RECORD_FIELD(Response1213Entry, EntryValue1, Int, K::objectId),
    GAME_RECORD_FIELD(Response1213Entry, EntryValue2, Int, u"listed_value2"),
    GAME_RECORD_FIELD(Response1213Entry, EntryValue3, Int, K::objectValue),
    GAME_RECORD_FIELD(Response1213Entry, EntryValue4, Int, K::levelCap),
    GAME_RECORD_FIELD(Response1213Entry, EntryValue5, Int, K::counterValue),
    GAME_RECORD_FIELD(Response1213Entry, EntryValue6, Int, u"listed_value6"),
    GAME_RECORD_FIELD(Response1213Entry, EntryValue7, Int, K::rankValue),
    GAME_RECORD_FIELD(Response1213Entry, EntryValue8, Text, u"listed_text8"),
    GAME_RECORD_FIELD(Response1213Entry, EntryValue9, Text, u"listed_text9"),
    GAME_RECORD_FIELD(Response1213Entry, EntryValue10, Int, u"listed_value10"),
};

// RankValue is the one row here made with the _AS form, which takes an extra flag; keep that flag
// when copying or moving the row.
const RecordField k1215Rows[] = {
    GAME_RECORD_FIELD(Response1215Entry, InstanceId, Long, K::instanceId),
    GAME_RECORD_FIELD(Response1215Entry, Value2, Int, u"entry_value2"),
    GAME_RECORD_FIELD(Response1215Entry, Text3, Text, u"entry_text3"),
    GAME_RECORD_FIELD(Response1215Entry, Value4, Int, u"entry_value4"),
    GAME_RECORD_FIELD(Response1215Entry, Note, Text, K::entryNote),
    GAME_RECORD_FIELD(Response1215Entry, StampedAt, Time, K::stampedAt),
    GAME_RECORD_FIELD_AS(Response1215Entry, RankValue, Int, K::rankValue, false),
};
// The leading value is an Int, which ServerRecords::Id also accepts, as it reads an int32 or an
// int64. BandId is an Int here, while k1216SummaryRows reads the same key as a Float.
const RecordField k1206Rows[] = {
    GAME_RECORD_FIELD(Response1206Entry, CharacterId, Int, K::characterId),
    GAME_RECORD_FIELD(Response1206Entry, BondPoints, Int, u"bond_points"),
    GAME_RECORD_FIELD(Response1206Entry, StageValue, Int, K::stageValue),
    GAME_RECORD_FIELD(Response1206Entry, Value4, Int, u"bond_value4"),
    GAME_RECORD_FIELD(Response1206Entry, ValueB, Int, K::valueB),
    GAME_RECORD_FIELD(Response1206Entry, Value6, Int, u"bond_value6"),
    GAME_RECORD_FIELD(Response1206Entry, Value7, Int, u"bond_value7"),
    GAME_RECORD_FIELD(Response1206Entry, BandId, Int, K::bandId),
};

// Two Long ids stand side by side: InstanceId comes first and is the record's own, and UserId
// follows as ordinary data. Swapping them would change what a merge by the first value compares.
const RecordField kOtherPlayerRows[] = {
    GAME_RECORD_FIELD(OtherPlayerRecord, InstanceId, Long, K::instanceId),
    GAME_RECORD_FIELD(OtherPlayerRecord, UserId, Long, K::userId),
    GAME_RECORD_FIELD(OtherPlayerRecord, ProfileText, Text, K::profileText),
    GAME_RECORD_FIELD(OtherPlayerRecord, SummaryText, Text, K::summaryText),
    GAME_RECORD_FIELD(OtherPlayerRecord, Value5, Int, u"player_value5"),
    GAME_RECORD_FIELD(OtherPlayerRecord, Text6, Text, u"player_text6"),
    GAME_RECORD_FIELD(OtherPlayerRecord, StampedAt, Time, K::stampedAt),
};

// The class of this table has its constructor, Fields and Reset written out further down, so a new
// row here also needs its member set in Reset.
const RecordField k1217Rows[] = {
    GAME_RECORD_FIELD(Response1217Entry, Value1, Int, u"record_value1"),
    GAME_RECORD_FIELD(Response1217Entry, Value2, Int, u"record_value2"),
    GAME_RECORD_FIELD(Response1217Entry, Value3, Int, u"record_value3"),
    GAME_RECORD_FIELD(Response1217Entry, Text4, Text, u"record_text4"),
    GAME_RECORD_FIELD(Response1217Entry, Text5, Text, u"record_text5"),
    GAME_RECORD_FIELD(Response1217Entry, Text6, Text, u"record_text6"),
};

// StartAt and EndAt are of the kind Time, unlike the StartDate and EndDate texts of kInfoRows and
// kFlagRows. The start_at and end_at keys are literals repeated in k1218Rows, and start_at in
// kTimedRows as well, so a changed key has to be changed in each.
const RecordField k1220Rows[] = {
    GAME_RECORD_FIELD(Response1220Entry, MasterId, Int, K::masterId),
    GAME_RECORD_FIELD(Response1220Entry, Value2, Int, u"window_value2"),
    GAME_RECORD_FIELD(Response1220Entry, Value3, Int, u"window_value3"),
    GAME_RECORD_FIELD(Response1220Entry, StartAt, Time, u"start_at"),
    GAME_RECORD_FIELD(Response1220Entry, EndAt, Time, u"end_at"),
    GAME_RECORD_FIELD(Response1220Entry, Text6, Text, u"window_text6"),
};

const RecordField k1228Rows[] = {
    GAME_RECORD_FIELD(Response1228Entry, InstanceId, Long, K::instanceId),
    GAME_RECORD_FIELD(Response1228Entry, MasterId, Int, K::masterId),
    GAME_RECORD_FIELD(Response1228Entry, State, Int, u"group_state"),
    GAME_RECORD_FIELD(Response1228Entry, Count, Int, K::count),
};

// Level, UnitXp and MemberFlag take the third, fourth and sixth places, which is why the numbered
// members skip from Value2 to Value5 and on to Text7.
const RecordField kCollectionRows[] = {
    GAME_RECORD_FIELD(CollectionEntryRecord, InstanceId, Long, K::instanceId),
    GAME_RECORD_FIELD(CollectionEntryRecord, Value2, Int, u"collection_value2"),
    GAME_RECORD_FIELD(CollectionEntryRecord, Level, Int, K::level),
    GAME_RECORD_FIELD(CollectionEntryRecord, UnitXp, Int, K::unitXp),
    GAME_RECORD_FIELD(CollectionEntryRecord, Value5, Int, u"collection_value5"),
    GAME_RECORD_FIELD(CollectionEntryRecord, MemberFlag, Int, K::memberFlag),
    GAME_RECORD_FIELD(CollectionEntryRecord, Text7, Text, u"collection_text7"),
    GAME_RECORD_FIELD(CollectionEntryRecord, Text8, Text, u"collection_text8"),
};

// The numbers in SharedValue23 and SharedValue24 are not places in this table: they are its fourth
// and fifth rows and take their names from their shared keys.
const RecordField k1231Rows[] = {
    GAME_RECORD_FIELD(Response1231Entry, TeamId, Long, K::teamId),
    GAME_RECORD_FIELD(Response1231Entry, ProfileText, Text, K::profileText),
    GAME_RECORD_FIELD(Response1231Entry, CommentText, Text, K::commentText),
    GAME_RECORD_FIELD(Response1231Entry, SharedValue23, Int, K::sharedValue23),
    GAME_RECORD_FIELD(Response1231Entry, SharedValue24, Int, K::sharedValue24),
};

// The two dates are kept as text and parsed only by IsOpenAt, so a malformed date does not show
// when the record is filled but when its window is checked. The first four rows have the same
// members, kinds and keys as those of kFlagRows.
const RecordField kInfoRows[] = {
    GAME_RECORD_FIELD(TimedInfoEntry, WindowKind, Int, K::windowKind),
    GAME_RECORD_FIELD(TimedInfoEntry, WindowTitle, Text, K::windowTitle),
    GAME_RECORD_FIELD(TimedInfoEntry, StartDate, Text, K::startDate),
    GAME_RECORD_FIELD(TimedInfoEntry, EndDate, Text, K::endDate),
    GAME_RECORD_FIELD(TimedInfoEntry, EntryNumber, Int, u"info_number"),
    GAME_RECORD_FIELD(TimedInfoEntry, Text6, Text, u"info_text6"),
    GAME_RECORD_FIELD(TimedInfoEntry, Text7, Text, u"info_text7"),
    GAME_RECORD_FIELD(TimedInfoEntry, Value8, Int, u"info_value8"),
    GAME_RECORD_FIELD(TimedInfoEntry, Text9, Text, u"info_text9"),
    GAME_RECORD_FIELD(TimedInfoEntry, Text10, Text, u"info_text10"),
    GAME_RECORD_FIELD(TimedInfoEntry, Value11, Int, u"info_value11"),
    GAME_RECORD_FIELD(TimedInfoEntry, Text12, Text, u"info_text12"),
    GAME_RECORD_FIELD(TimedInfoEntry, Text13, Text, u"info_text13"),
    GAME_RECORD_FIELD(TimedInfoEntry, Value14, Int, u"info_value14"),
    GAME_RECORD_FIELD(TimedInfoEntry, Text15, Text, u"info_text15"),
    GAME_RECORD_FIELD(TimedInfoEntry, Text16, Text, u"info_text16"),
    GAME_RECORD_FIELD(TimedInfoEntry, Value17, Int, u"info_value17"),
};

// BandRate reads the bandId key as a Float through the _AS form, although k1206Rows takes that key
// as an Int. The kind belongs to the row, not to the key.
const RecordField k1216SummaryRows[] = {
    GAME_RECORD_FIELD(Response1216Summary, CharacterId, Int, K::characterId),
    GAME_RECORD_FIELD(Response1216Summary, Detail, JsonText, u"summary_detail"),
    GAME_RECORD_FIELD(Response1216Summary, GroupValue, Int, K::groupValue),
    GAME_RECORD_FIELD_AS(Response1216Summary, BandRate, Float, K::bandId, false),
    GAME_RECORD_FIELD(Response1216Summary, SummaryText, Text, K::summaryText),
};

// EndAt is the fourth row and StartAt the ninth, so the end comes before the start; do not sort
// them by meaning. DisplayText is plain Text here but JsonText in kOpponentRows under the same
// key.
const RecordField k1218Rows[] = {
    GAME_RECORD_FIELD(Response1218Entry, GroupValue, Int, K::groupValue),
    GAME_RECORD_FIELD(Response1218Entry, LeagueValue, Int, K::leagueValue),
    GAME_RECORD_FIELD(Response1218Entry, RoundValue, Int, K::roundValue),
    GAME_RECORD_FIELD(Response1218Entry, EndAt, Time, u"end_at"),
    GAME_RECORD_FIELD(Response1218Entry, StageValue, Int, K::stageValue),
    GAME_RECORD_FIELD(Response1218Entry, ValueB, Int, K::valueB),
    GAME_RECORD_FIELD(Response1218Entry, RankValue, Int, K::rankValue),
    GAME_RECORD_FIELD(Response1218Entry, Value8, Int, u"event_value8"),
    GAME_RECORD_FIELD(Response1218Entry, StartAt, Time, u"start_at"),
    GAME_RECORD_FIELD(Response1218Entry, Value10, Int, u"event_value10"),
    GAME_RECORD_FIELD(Response1218Entry, Text11, Text, u"event_text11"),
    GAME_RECORD_FIELD(Response1218Entry, ThirdAt, Time, u"third_at"),
    GAME_RECORD_FIELD(Response1218Entry, DisplayText, Text, K::displayText),
};

// Five of the rows are JsonText: the units, equipment, tags, display text and codes. ProfileText
// and CommentText are plain Text. CopyFrom copies by this table, so a member without a row would
// be left out of the copy.
const RecordField kOpponentRows[] = {
    GAME_RECORD_FIELD(OpponentTeamRecord, TeamId, Long, K::teamId),
    GAME_RECORD_FIELD(OpponentTeamRecord, GroupValue, Int, K::groupValue),
    GAME_RECORD_FIELD(OpponentTeamRecord, LeagueValue, Int, K::leagueValue),
    GAME_RECORD_FIELD(OpponentTeamRecord, Level, Int, K::level),
    GAME_RECORD_FIELD(OpponentTeamRecord, ProfileText, Text, K::profileText),
    GAME_RECORD_FIELD(OpponentTeamRecord, TeamUnits, JsonText, K::teamUnits),
    GAME_RECORD_FIELD(OpponentTeamRecord, WornEquipment, JsonText, u"worn_equipment"),
    GAME_RECORD_FIELD(OpponentTeamRecord, Tags, JsonText, K::tags),
    GAME_RECORD_FIELD(OpponentTeamRecord, DisplayText, JsonText, K::displayText),
    GAME_RECORD_FIELD(OpponentTeamRecord, TeamCodes, JsonText, K::teamCodes),
    GAME_RECORD_FIELD(OpponentTeamRecord, CommentText, Text, K::commentText),
};

// InstanceId and OpponentId are both Long; the first is the entry's own id and the second is
// carried as data. TeamUnits and TeamCodes have the same keys and JsonText kind as in
// kOpponentRows, so a change of either belongs in both tables.
const RecordField k1223Rows[] = {
    GAME_RECORD_FIELD(Response1223Entry, InstanceId, Long, K::instanceId),
    GAME_RECORD_FIELD(Response1223Entry, OpponentId, Long, u"opponent_id"),
    GAME_RECORD_FIELD(Response1223Entry, ProfileText, Text, K::profileText),
    GAME_RECORD_FIELD(Response1223Entry, RankValue, Int, K::rankValue),
    GAME_RECORD_FIELD(Response1223Entry, StampedAt, Time, K::stampedAt),
    GAME_RECORD_FIELD(Response1223Entry, RoundValue, Int, K::roundValue),
    GAME_RECORD_FIELD(Response1223Entry, LeagueValue, Int, K::leagueValue),
    GAME_RECORD_FIELD(Response1223Entry, Level, Int, K::level),
    GAME_RECORD_FIELD(Response1223Entry, GroupValue, Int, K::groupValue),
    GAME_RECORD_FIELD(Response1223Entry, TeamUnits, JsonText, K::teamUnits),
    GAME_RECORD_FIELD(Response1223Entry, TeamCodes, JsonText, K::teamCodes),
    GAME_RECORD_FIELD(Response1223Entry, CommentText, Text, K::commentText),
};

// StartDate and EndDate are texts judged by the same window check as those of TimedInfoEntry.
const RecordField kFlagRows[] = {
    GAME_RECORD_FIELD(TimedFlagEntry, WindowKind, Int, K::windowKind),
    GAME_RECORD_FIELD(TimedFlagEntry, WindowTitle, Text, K::windowTitle),
    GAME_RECORD_FIELD(TimedFlagEntry, StartDate, Text, K::startDate),
    GAME_RECORD_FIELD(TimedFlagEntry, EndDate, Text, K::endDate),
    GAME_RECORD_FIELD(TimedFlagEntry, Value5, Int, u"flag_value5"),
    GAME_RECORD_FIELD(TimedFlagEntry, FlagText, Text, u"flag_text"),
    GAME_RECORD_FIELD(TimedFlagEntry, Text7, Text, u"flag_text7"),
    GAME_RECORD_FIELD(TimedFlagEntry, Text8, Text, u"flag_text8"),
    GAME_RECORD_FIELD(TimedFlagEntry, Text9, Text, u"flag_text9"),
    GAME_RECORD_FIELD(TimedFlagEntry, Text10, Text, u"flag_text10"),
    GAME_RECORD_FIELD(TimedFlagEntry, Text11, Text, u"flag_text11"),
};

// Two kinds of time occur here: StampedAt is a Time and MarkedAt a TimeNumber. They are not
// interchangeable, so keep the kind with its row.
const RecordField k1226Rows[] = {
    GAME_RECORD_FIELD(Response1226Entry, Value1, Int, u"route_value1"),
    GAME_RECORD_FIELD(Response1226Entry, Value2, Int, u"route_value2"),
    GAME_RECORD_FIELD(Response1226Entry, Value3, Int, u"route_value3"),
    GAME_RECORD_FIELD(Response1226Entry, Value4, Int, u"route_value4"),
    GAME_RECORD_FIELD(Response1226Entry, Value5, Int, u"route_value5"),
    GAME_RECORD_FIELD(Response1226Entry, RouteValue, Int, K::routeValue),
    GAME_RECORD_FIELD(Response1226Entry, Value7, Int, u"route_value7"),
    GAME_RECORD_FIELD(Response1226Entry, StageCount, Int, K::stageCount),
    GAME_RECORD_FIELD(Response1226Entry, Text9, Text, u"route_text9"),
    GAME_RECORD_FIELD(Response1226Entry, StampedAt, Time, K::stampedAt),
    GAME_RECORD_FIELD(Response1226Entry, Value11, Int, u"route_value11"),
    GAME_RECORD_FIELD(Response1226Entry, Value12, Int, u"route_value12"),
    GAME_RECORD_FIELD(Response1226Entry, Value13, Int, u"route_value13"),
    GAME_RECORD_FIELD(Response1226Entry, Value14, Int, u"route_value14"),
    GAME_RECORD_FIELD(Response1226Entry, MarkedAt, TimeNumber, u"marked_at"),
    GAME_RECORD_FIELD(Response1226Entry, Value16, Int, u"route_value16"),
};

// RankText reads the rankValue key as Text, while the other tables that use this key take it as an
// Int.
const RecordField k1227Rows[] = {
    GAME_RECORD_FIELD(Response1227Entry, Value1, Int, u"rank_entry1"),
    GAME_RECORD_FIELD(Response1227Entry, Level, Int, K::level),
    GAME_RECORD_FIELD(Response1227Entry, Text3, Text, u"rank_text3"),
    GAME_RECORD_FIELD(Response1227Entry, Value4, Int, u"rank_entry4"),
    GAME_RECORD_FIELD(Response1227Entry, Value5, Int, u"rank_entry5"),
    GAME_RECORD_FIELD(Response1227Entry, Value6, Int, u"rank_entry6"),
    GAME_RECORD_FIELD(Response1227Entry, StageCount, Int, K::stageCount),
    GAME_RECORD_FIELD(Response1227Entry, RankText, Text, K::rankValue),
    GAME_RECORD_FIELD(Response1227Entry, Text9, Text, u"rank_text9"),
    GAME_RECORD_FIELD(Response1227Entry, Value10, Int, u"rank_entry10"),
    GAME_RECORD_FIELD(Response1227Entry, Value11, Int, u"rank_entry11"),
    GAME_RECORD_FIELD(Response1227Entry, Text12, Text, u"rank_text12"),
};
}  // namespace

// Gives each class its record body from its own table; the rows name members of that class, so
// class and table must match. Response1217Entry is not in this list because its members are
// written out below.
GAME_KEYED_RECORD_BODY(UserFeatureRecord, kFeatureRows)
GAME_KEYED_RECORD_BODY(Response1204Entry, k1204Rows)
GAME_KEYED_RECORD_BODY(TimedEntryRecord, kTimedRows)
GAME_KEYED_RECORD_BODY(Response1211Entry, k1211Rows)
GAME_KEYED_RECORD_BODY(Response1215Entry, k1215Rows)
GAME_KEYED_RECORD_BODY(Response1213Entry, k1213Rows)
GAME_KEYED_RECORD_BODY(Response1206Entry, k1206Rows)
GAME_KEYED_RECORD_BODY(OtherPlayerRecord, kOtherPlayerRows)
GAME_KEYED_RECORD_BODY(Response1220Entry, k1220Rows)
GAME_KEYED_RECORD_BODY(Response1228Entry, k1228Rows)
GAME_KEYED_RECORD_BODY(CollectionEntryRecord, kCollectionRows)
GAME_KEYED_RECORD_BODY(Response1231Entry, k1231Rows)
GAME_KEYED_RECORD_BODY(TimedInfoEntry, kInfoRows)
GAME_KEYED_RECORD_BODY(Response1216Summary, k1216SummaryRows)
GAME_KEYED_RECORD_BODY(Response1218Entry, k1218Rows)
GAME_KEYED_RECORD_BODY(OpponentTeamRecord, kOpponentRows)
GAME_KEYED_RECORD_BODY(Response1223Entry, k1223Rows)
GAME_KEYED_RECORD_BODY(TimedFlagEntry, kFlagRows)
GAME_KEYED_RECORD_BODY(Response1226Entry, k1226Rows)
GAME_KEYED_RECORD_BODY(Response1227Entry, k1227Rows)

Response1217Entry::Response1217Entry() : ServerRecord(Typed{}) { Reset(); }
// The table is built once, on the first call, and then shared by all records of the class. Being
// local to the function, it does not depend on the order in which statics of different files are
// set up.
const RecordFieldTable& Response1217Entry::Fields()
{
    static const RecordFieldTable table(k1217Rows);
    return table;
}

// Texts become empty, not null. The constructor calls this as well, so a new record starts in the
// same state as a reset one.
void Response1217Entry::Reset()
{
    Value1 = Value2 = Value3 = 0;
    Text4 = Text5 = Text6 = cv::EmptyString();
}


namespace
{
// Every field of the source, row by row through the stored values (NullReferenceException for null).
void CopyRows(ServerRecord* target, ServerRecord* source)
{
    if (source == nullptr)
        cv::ThrowNullReference();
    // The target's table drives the copy, so the source must have the same rows. The CopyFrom
    // methods below ensure this by taking a source of their own class.
    target->FieldTable()->CopyRows(target, source);
}
}  // namespace

// Both ends are exclusive: with a start of 1000 and an end of 2000 the window holds from 1001 to
// 1999, and a time equal to either date is outside.
bool DateWindowHolds(cv::Str startDate, cv::Str endDate, int64_t nowUnixMillis)
{
    try
    {
        // The end date is parsed only once the start has passed, so a malformed end goes unnoticed
        // and unlogged before then; the window is closed in that case anyway.
        return RecordConvert::ToUnixMillis(startDate.Get()) < nowUnixMillis &&
               nowUnixMillis < RecordConvert::ToUnixMillis(endDate.Get());
    }
    catch (System::Exception* failure)
    {
        // A date that cannot be converted closes the window instead of raising to the caller.
        // Nothing is remembered, so a repeated check logs again.
        GameLog::Error(cv::Format(CV_LIT(u"A date window is closed: {0}"), failure->get_Message()));
        return false;
    }
}

// The texts are converted again on each call, so a changed date takes effect at once, at the cost
// of parsing. The caller supplies the time, which lets one reading serve a whole list.
bool TimedInfoEntry::IsOpenAt(int64_t nowUnixMillis) const { return DateWindowHolds(StartDate, EndDate, nowUnixMillis); }
bool TimedFlagEntry::IsOpenAt(int64_t nowUnixMillis) const { return DateWindowHolds(StartDate, EndDate, nowUnixMillis); }

// A null source raises NullReferenceException before any member is changed; the same goes for the
// two copies below.
void OpponentTeamRecord::CopyFrom(OpponentTeamRecord* source) { CopyRows(this, source); }
void Response1223Entry::CopyFrom(Response1223Entry* source) { CopyRows(this, source); }
void Response1231Entry::CopyFrom(Response1231Entry* source) { CopyRows(this, source); }

System::DateTime TimedEntryRecord::GetStartTime() const { return RecordConvert::FromUnixMillis(StartAt); }

// With StartAt 10000 and a duration of 60 the end is 70000. At 67500 the 2.5 seconds left give 2,
// at 68500 the 1.5 left also give 2, and at 70000 or later the result is 0. Before the start it
// exceeds the duration: at 5000 it is 65.
int32_t TimedEntryRecord::RemainingSecondsAt(int64_t nowUnixMillis) const
{
    // A duration of 0 means no end, so this test must come first; otherwise the entry would seem
    // to end at its start.
    if (DurationSeconds == 0)
        return kUnlimitedSeconds;
    // The duration is widened before multiplying, because in 32 bits anything above 2147483
    // seconds, about 24.8 days, would overflow.
    const int64_t endMillis = StartAt + int64_t{DurationSeconds} * 1000;
    if (nowUnixMillis >= endMillis)
        return 0;
    // The default rounding mode takes halves to the even neighbour.
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(endMillis - nowUnixMillis) / 1000.0));
}

// Compares with ServerClock, since the start time comes from the server.
int32_t TimedEntryRecord::GetRemainingSeconds() const { return RemainingSecondsAt(ServerClock::NowUnixMillis()); }

// Follows the rounded seconds, not the exact end: with an end of 70000, 500 milliseconds remain at
// 69500, which round to 0 and count as expired, while at 69499 the result is 1 and the entry still
// runs. An unlimited entry is ruled out first, so the answer does not hang on the value of
// kUnlimitedSeconds.
bool TimedEntryRecord::IsExpiredAt(int64_t nowUnixMillis) const
{
    return DurationSeconds != 0 && RemainingSecondsAt(nowUnixMillis) <= 0;
}

bool TimedEntryRecord::IsExpired() const { return IsExpiredAt(ServerClock::NowUnixMillis()); }

// Covers the record classes that have a table above, together with ServerResponseBase. A new
// record class needs its line here as well as its table and body.
void RegisterDataResponseRecords(cv::Image* image)
{
    cv::RegisterClass<ServerResponseBase>(image);
    cv::RegisterClass<UserFeatureRecord>(image);
    cv::RegisterClass<Response1204Entry>(image);
    cv::RegisterClass<TimedEntryRecord>(image);
    cv::RegisterClass<Response1211Entry>(image);
    cv::RegisterClass<Response1215Entry>(image);
    cv::RegisterClass<Response1213Entry>(image);
    cv::RegisterClass<Response1206Entry>(image);
    cv::RegisterClass<OtherPlayerRecord>(image);
    cv::RegisterClass<Response1217Entry>(image);
    cv::RegisterClass<Response1220Entry>(image);
    cv::RegisterClass<Response1228Entry>(image);
    cv::RegisterClass<CollectionEntryRecord>(image);
    cv::RegisterClass<Response1231Entry>(image);
    cv::RegisterClass<TimedInfoEntry>(image);
    cv::RegisterClass<Response1216Summary>(image);
    cv::RegisterClass<Response1218Entry>(image);
    cv::RegisterClass<OpponentTeamRecord>(image);
    cv::RegisterClass<Response1223Entry>(image);
    cv::RegisterClass<TimedFlagEntry>(image);
    cv::RegisterClass<Response1226Entry>(image);
    cv::RegisterClass<Response1227Entry>(image);
}
}  // namespace Game
