#pragma once
// The records of the data responses: one class per entity list, each a ServerRecord whose field
// table (its .cpp) gives the key texts and the order the readers fill them in.
//
//     auto* entry = cv::New<Game::Response1204Entry>();
//     entry->SetValue(CV_LIT(u"count"), cv::BoxValue<int32_t>(3));   // entry->Count == 3
//     cv::List<cv::Str>* keys = entry->GetKeys();                     // unique_id, master_id, ...
//
// The members are the records' JSON names; the key texts come from the field table.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Server/Messages/MessageTable.h"
#include "Game/Data/Records/RecordFields.h"

// The boilerplate of a keyed record class: the constructor and its table.
#define GAME_KEYED_RECORD(Name)                                      \
    Name();                                                          \
    static const ::Game::RecordFieldTable& Fields();                 \
    const ::Game::RecordFieldTable* FieldTable() const override { return &Fields(); }
// Its definitions, in the class's .cpp over its rows.
#define GAME_KEYED_RECORD_BODY(Name, rows)                  \
    Name::Name() : ServerRecord(Typed{}) {}                  \
    const RecordFieldTable& Name::Fields()                   \
    {                                                        \
        static const RecordFieldTable table(rows);           \
        return table;                                        \
    }

namespace Game
{
// 1203: a feature the player owns.
class UserFeatureRecord : public ServerRecord
{
public:
    int64_t InstanceId = 0;
    int32_t MasterId = 0;
    int32_t Level = 0;
    GAME_KEYED_RECORD(UserFeatureRecord)
    CV_CLASS(UserFeatureRecord, ServerRecord, CV_SERIALIZED(InstanceId, MasterId, Level));
};

// 1204: a stack beside the unit records.
class Response1204Entry : public ServerRecord
{
public:
    int64_t UniqueId = 0;
    int32_t MasterId = 0;
    int32_t Count = 0;
    int32_t MemberFlag = 0;
    GAME_KEYED_RECORD(Response1204Entry)
    CV_CLASS(Response1204Entry, ServerRecord, CV_SERIALIZED(UniqueId, MasterId, Count, MemberFlag));
};

// 1210: an entry with a start and a duration (0: unlimited).
class TimedEntryRecord : public ServerRecord
{
public:
    static constexpr int32_t kUnlimitedSeconds = 86313600;  // 999 days

    int64_t InstanceId = 0;
    int32_t KindCode = 0;
    cv::Str Title = cv::EmptyString();
    int32_t Value4 = 0, Value5 = 0;
    cv::Str Text6 = cv::EmptyString();
    cv::Str Note = cv::EmptyString();
    int64_t StartAt = 0;
    int32_t DurationSeconds = 0;
    cv::Str Text10 = cv::EmptyString(), Text11 = cv::EmptyString();
    int32_t Value12 = 0;
    cv::Str Text13 = cv::EmptyString();
    GAME_KEYED_RECORD(TimedEntryRecord)

    System::DateTime GetStartTime() const;
    bool HasNoDuration() const { return DurationSeconds == 0; }
    // Whole seconds until start plus duration on the server-corrected clock (halves to even);
    // 0 once it has passed, kUnlimitedSeconds without a duration.
    int32_t GetRemainingSeconds() const;
    int32_t RemainingSecondsAt(int64_t nowUnixMillis) const;
    bool IsExpired() const;
    bool IsExpiredAt(int64_t nowUnixMillis) const;
    bool IsSpecialKind() const { return KindCode >= 9 && KindCode <= 11; }

    CV_CLASS(TimedEntryRecord, ServerRecord,
             CV_SERIALIZED(InstanceId, KindCode, Title, Value4, Value5, Text6, Note, StartAt, DurationSeconds, Text10,
                           Text11, Value12, Text13));
};

// 1211: an area's reward progress.
class Response1211Entry : public ServerRecord
{
public:
    int64_t InstanceId = 0;
    int32_t MasterId = 0;  // the area id
    int32_t Value = 0;
    cv::Str ClaimedRewards = cv::EmptyString();  // JSON list
    int32_t Count = 0;
    GAME_KEYED_RECORD(Response1211Entry)
    CV_CLASS(Response1211Entry, ServerRecord, CV_SERIALIZED(InstanceId, MasterId, Value, ClaimedRewards, Count));
};

// 1215: seven fields, the seventh left out of the key list.
class Response1215Entry : public ServerRecord
{
public:
    int64_t InstanceId = 0;
    int32_t Value2 = 0;
    cv::Str Text3 = cv::EmptyString();
    int32_t Value4 = 0;
    cv::Str Note = cv::EmptyString();
    int64_t StampedAt = 0;
    int32_t RankValue = 0;
    GAME_KEYED_RECORD(Response1215Entry)
    CV_CLASS(Response1215Entry, ServerRecord,
             CV_SERIALIZED(InstanceId, Value2, Text3, Value4, Note, StampedAt, RankValue));
};

// 1206: a character's bond values.
class Response1206Entry : public ServerRecord
{
public:
    int32_t CharacterId = 0, BondPoints = 0, StageValue = 0, Value4 = 0, ValueB = 0, Value6 = 0, Value7 = 0,
            BandId = 0;
    GAME_KEYED_RECORD(Response1206Entry)
    CV_CLASS(Response1206Entry, ServerRecord,
             CV_SERIALIZED(CharacterId, BondPoints, StageValue, Value4, ValueB, Value6, Value7, BandId));
};

// 1216 (two lists): another player.
class OtherPlayerRecord : public ServerRecord
{
public:
    int64_t InstanceId = 0;
    int64_t UserId = 0;
    cv::Str ProfileText = cv::EmptyString();
    cv::Str SummaryText = cv::EmptyString();
    int32_t Value5 = 0;
    cv::Str Text6 = cv::EmptyString();
    int64_t StampedAt = 0;
    GAME_KEYED_RECORD(OtherPlayerRecord)
    CV_CLASS(OtherPlayerRecord, ServerRecord,
             CV_SERIALIZED(InstanceId, UserId, ProfileText, SummaryText, Value5, Text6, StampedAt));
};

// 1217: three values and three texts, reusable through Reset.
class Response1217Entry : public ServerRecord
{
public:
    int32_t Value1 = 0, Value2 = 0, Value3 = 0;
    cv::Str Text4 = cv::EmptyString(), Text5 = cv::EmptyString(), Text6 = cv::EmptyString();
    GAME_KEYED_RECORD(Response1217Entry)
    // The values to 0 and the texts to the empty text.
    void Reset();
    CV_CLASS(Response1217Entry, ServerRecord, CV_SERIALIZED(Value1, Value2, Value3, Text4, Text5, Text6));
};

// 1220: a master row's window.
class Response1220Entry : public ServerRecord
{
public:
    int32_t MasterId = 0, Value2 = 0, Value3 = 0;
    int64_t StartAt = 0, EndAt = 0;
    cv::Str Text6 = cv::EmptyString();
    GAME_KEYED_RECORD(Response1220Entry)
    CV_CLASS(Response1220Entry, ServerRecord, CV_SERIALIZED(MasterId, Value2, Value3, StartAt, EndAt, Text6));
};

// 1228: a character group's progress (state 2: completed).
class Response1228Entry : public ServerRecord
{
public:
    int64_t InstanceId = 0;
    int32_t MasterId = 0;  // the group id
    int32_t State = 0;
    int32_t Count = 0;
    GAME_KEYED_RECORD(Response1228Entry)
    CV_CLASS(Response1228Entry, ServerRecord, CV_SERIALIZED(InstanceId, MasterId, State, Count));
};

// 1229: an entry of the user collection.
class CollectionEntryRecord : public ServerRecord
{
public:
    int64_t InstanceId = 0;
    int32_t Value2 = 0, Level = 0, UnitXp = 0, Value5 = 0, MemberFlag = 0;
    cv::Str Text7 = cv::EmptyString(), Text8 = cv::EmptyString();
    GAME_KEYED_RECORD(CollectionEntryRecord)
    CV_CLASS(CollectionEntryRecord, ServerRecord,
             CV_SERIALIZED(InstanceId, Value2, Level, UnitXp, Value5, MemberFlag, Text7, Text8));
};

// 1231: a team's bond summary.
class Response1231Entry : public ServerRecord
{
public:
    int64_t TeamId = 0;
    cv::Str ProfileText = cv::EmptyString();
    cv::Str CommentText = cv::EmptyString();
    int32_t SharedValue23 = 0, SharedValue24 = 0;
    GAME_KEYED_RECORD(Response1231Entry)
    // Every field of the source (NullReferenceException for null).
    void CopyFrom(Response1231Entry* source);
    CV_CLASS(Response1231Entry, ServerRecord,
             CV_SERIALIZED(TeamId, ProfileText, CommentText, SharedValue23, SharedValue24));
};

// 1213: ten values, filled by key.
class Response1213Entry : public ServerRecord
{
public:
    int32_t EntryValue1 = 0, EntryValue2 = 0, EntryValue3 = 0, EntryValue4 = 0, EntryValue5 = 0, EntryValue6 = 0,
            EntryValue7 = 0;
    cv::Str EntryValue8 = cv::EmptyString(), EntryValue9 = cv::EmptyString();
    int32_t EntryValue10 = 0;
    GAME_KEYED_RECORD(Response1213Entry)
    CV_CLASS(Response1213Entry, ServerRecord,
             CV_SERIALIZED(EntryValue1, EntryValue2, EntryValue3, EntryValue4, EntryValue5, EntryValue6, EntryValue7,
                           EntryValue8, EntryValue9, EntryValue10));
};

// The date window of the information and flag entries: an empty date text is 1753-01-01, a text
// that is no date closes the window (one log line).
bool DateWindowHolds(cv::Str startDate, cv::Str endDate, int64_t nowUnixMillis);

// 1214 (third list): an information entry shown inside its date window.
class TimedInfoEntry : public ServerRecord
{
public:
    int32_t WindowKind = 0;
    cv::Str WindowTitle = cv::EmptyString();
    cv::Str StartDate = cv::EmptyString(), EndDate = cv::EmptyString();  // date texts
    int32_t EntryNumber = 0;
    cv::Str Text6 = cv::EmptyString(), Text7 = cv::EmptyString();
    int32_t Value8 = 0;
    cv::Str Text9 = cv::EmptyString(), Text10 = cv::EmptyString();
    int32_t Value11 = 0;
    cv::Str Text12 = cv::EmptyString(), Text13 = cv::EmptyString();
    int32_t Value14 = 0;
    cv::Str Text15 = cv::EmptyString(), Text16 = cv::EmptyString();
    int32_t Value17 = 0;
    GAME_KEYED_RECORD(TimedInfoEntry)
    // Whether the date window holds the time (Unix milliseconds): start before it, end after it.
    bool IsOpenAt(int64_t nowUnixMillis) const;
    CV_CLASS(TimedInfoEntry, ServerRecord,
             CV_SERIALIZED(WindowKind, WindowTitle, StartDate, EndDate, EntryNumber, Text6, Text7, Value8, Text9,
                           Text10, Value11, Text12, Text13, Value14, Text15, Text16, Value17));
};

// 1216 (one record): the summary beside the two player lists; its float is left out of the key
// list (known to GetValue/SetValue, skipped by the keyed update).
class Response1216Summary : public ServerRecord
{
public:
    int32_t CharacterId = 0;
    cv::Str Detail = cv::EmptyString();  // JSON text
    int32_t GroupValue = 0;
    float BandRate = 0.0f;
    cv::Str SummaryText = cv::EmptyString();
    GAME_KEYED_RECORD(Response1216Summary)
    CV_CLASS(Response1216Summary, ServerRecord, CV_SERIALIZED(CharacterId, Detail, GroupValue, BandRate, SummaryText));
};

// 1218: the weekly event (its end, start and third times, its count).
class Response1218Entry : public ServerRecord
{
public:
    int32_t GroupValue = 0, LeagueValue = 0, RoundValue = 0;
    int64_t EndAt = 0;
    int32_t StageValue = 0, ValueB = 0, RankValue = 0, Value8 = 0;
    int64_t StartAt = 0;
    int32_t Value10 = 0;
    cv::Str Text11 = cv::EmptyString();
    int64_t ThirdAt = 0;
    cv::Str DisplayText = cv::EmptyString();
    GAME_KEYED_RECORD(Response1218Entry)
    CV_CLASS(Response1218Entry, ServerRecord,
             CV_SERIALIZED(GroupValue, LeagueValue, RoundValue, EndAt, StageValue, ValueB, RankValue, Value8, StartAt,
                           Value10, Text11, ThirdAt, DisplayText));
};

// 1221, 1222, 1224 and 1401: an opponent team; fields 6 to 10 are JSON texts.
class OpponentTeamRecord : public ServerRecord
{
public:
    int64_t TeamId = 0;
    int32_t GroupValue = 0, LeagueValue = 0, Level = 0;
    cv::Str ProfileText = cv::EmptyString();  // the team's name
    cv::Str TeamUnits = cv::EmptyString(), WornEquipment = cv::EmptyString(), Tags = cv::EmptyString(),
            DisplayText = cv::EmptyString(), TeamCodes = cv::EmptyString();
    cv::Str CommentText = cv::EmptyString();
    GAME_KEYED_RECORD(OpponentTeamRecord)
    // Every field of the source (NullReferenceException for null).
    void CopyFrom(OpponentTeamRecord* source);
    CV_CLASS(OpponentTeamRecord, ServerRecord,
             CV_SERIALIZED(TeamId, GroupValue, LeagueValue, Level, ProfileText, TeamUnits, WornEquipment, Tags,
                           DisplayText, TeamCodes, CommentText));
};

// 1223: an opponent of the ranking.
class Response1223Entry : public ServerRecord
{
public:
    int64_t InstanceId = 0;
    int64_t OpponentId = 0;
    cv::Str ProfileText = cv::EmptyString();
    int32_t RankValue = 0;
    int64_t StampedAt = 0;
    int32_t RoundValue = 0, LeagueValue = 0, Level = 0, GroupValue = 0;
    cv::Str TeamUnits = cv::EmptyString(), TeamCodes = cv::EmptyString();  // JSON texts
    cv::Str CommentText = cv::EmptyString();
    GAME_KEYED_RECORD(Response1223Entry)
    // Every field of the source (NullReferenceException for null).
    void CopyFrom(Response1223Entry* source);
    CV_CLASS(Response1223Entry, ServerRecord,
             CV_SERIALIZED(InstanceId, OpponentId, ProfileText, RankValue, StampedAt, RoundValue, LeagueValue, Level,
                           GroupValue, TeamUnits, TeamCodes, CommentText));
};

// 1225: a flag text switched on inside its date window.
class TimedFlagEntry : public ServerRecord
{
public:
    int32_t WindowKind = 0;
    cv::Str WindowTitle = cv::EmptyString();
    cv::Str StartDate = cv::EmptyString(), EndDate = cv::EmptyString();  // date texts
    int32_t Value5 = 0;
    cv::Str FlagText = cv::EmptyString();
    cv::Str Text7 = cv::EmptyString(), Text8 = cv::EmptyString(), Text9 = cv::EmptyString(),
            Text10 = cv::EmptyString(), Text11 = cv::EmptyString();
    GAME_KEYED_RECORD(TimedFlagEntry)
    // Whether the date window holds the time (Unix milliseconds): start before it, end after it.
    bool IsOpenAt(int64_t nowUnixMillis) const;
    CV_CLASS(TimedFlagEntry, ServerRecord,
             CV_SERIALIZED(WindowKind, WindowTitle, StartDate, EndDate, Value5, FlagText, Text7, Text8, Text9, Text10,
                           Text11));
};

// 1226: sixteen fields; the fifteenth a time kept as its milliseconds.
class Response1226Entry : public ServerRecord
{
public:
    int32_t Value1 = 0, Value2 = 0, Value3 = 0, Value4 = 0, Value5 = 0, RouteValue = 0, Value7 = 0, StageCount = 0;
    cv::Str Text9 = cv::EmptyString();
    int64_t StampedAt = 0;
    int32_t Value11 = 0, Value12 = 0, Value13 = 0, Value14 = 0;
    int64_t MarkedAt = 0;
    int32_t Value16 = 0;
    GAME_KEYED_RECORD(Response1226Entry)
    CV_CLASS(Response1226Entry, ServerRecord,
             CV_SERIALIZED(Value1, Value2, Value3, Value4, Value5, RouteValue, Value7, StageCount, Text9, StampedAt,
                           Value11, Value12, Value13, Value14, MarkedAt, Value16));
};

// 1227: twelve fields.
class Response1227Entry : public ServerRecord
{
public:
    int32_t Value1 = 0, Level = 0;
    cv::Str Text3 = cv::EmptyString();
    int32_t Value4 = 0, Value5 = 0, Value6 = 0, StageCount = 0;
    cv::Str RankText = cv::EmptyString(), Text9 = cv::EmptyString();
    int32_t Value10 = 0, Value11 = 0;
    cv::Str Text12 = cv::EmptyString();
    GAME_KEYED_RECORD(Response1227Entry)
    CV_CLASS(Response1227Entry, ServerRecord,
             CV_SERIALIZED(Value1, Level, Text3, Value4, Value5, Value6, StageCount, RankText, Text9, Value10, Value11,
                           Text12));
};

void RegisterDataResponseRecords(cv::Image* image);
}  // namespace Game
