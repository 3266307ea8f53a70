// The server's keyed records: the conversions SetValue applies per field kind, unknown and null
// keys, the class-wide key lists in declaration order, the JSON of filled records, and the timed
// entry's remaining seconds, the keyed upload and the keyed update from a parameter bag.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/Tests/ServerReplyWriter.h"
#include "Game/Server/Records/DataResponseRecords.h"
#include "Game/Server/Records/KeyedUpload.h"
#include "Game/Server/Records/PossessionRecords.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
using namespace Game;
using GameTests::Utf8;

// The tests share nothing but the runtime, and each builds its own records, so there is nothing to
// undo afterwards.
class ServerRecordTest : public ::testing::Test
{
protected:
    void SetUp() override { GameTests::EnsureRuntime(); }
};


// The value as "type:text" (a date-time as its ticks), "null" for null.
std::string Shown(System::Object* value)
{
    // Null is told apart from an empty text, which comes out as "text:". Several tests depend on
    // that difference.
    if (value == nullptr)
        return "null";
    // Classes are compared exactly, with no regard to base classes. A type without a branch, such
    // as a float or a bool, comes out as "other".
    const cv::Class* klass = value->GetClass();
    if (klass == cv::TypeOf<int32_t>())
        return "i32:" + std::to_string(cv::UnboxAs<int32_t>(value));
    if (klass == cv::TypeOf<int64_t>())
        return "i64:" + std::to_string(cv::UnboxAs<int64_t>(value));
    if (klass == cv::TypeOf<System::DateTime>())
        return "time:" + std::to_string(cv::UnboxAs<System::DateTime>(value).get_Ticks());
    if (klass == cv::corlib::String())
        return "text:" + Utf8(cv::Str(static_cast<System::String*>(value)));
    return "other";
}

// Builds the same "time:" form as Shown, so an expected date can be written as calendar values.
// The seconds are fixed at 0.
std::string Ticks(int year, int month, int day, int hour = 0, int minute = 0)
{
    return "time:" + std::to_string(System::DateTime(year, month, day, hour, minute, 0).get_Ticks());
}

// The length is counted up to the terminating zero, so a text made here cannot contain a zero
// character.
cv::Str Text(const char16_t* text) { return cv::Str(cv::NewString(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text)))); }

TEST_F(ServerRecordTest, SetValueConvertsPerFieldKind)
{
    auto* list = cv::New<cv::List<int32_t>>();
    list->Add(1);
    list->Add(2);
    // The value is a function, so it is created when its case runs and not while the table is
    // being filled.
    struct Case
    {
        const char* name;
        const char16_t* key;
        std::function<System::Object*()> value;
        std::string expected;
    };
    // Null and the empty text both become 0 in an int field, and a bool becomes 0 or 1. For a
    // time, the number 0 and an empty value differ: 0 ms is 1970-01-01, while the empty text gives
    // 1753-01-01. 86400000 ms is one day, hence 1970-01-02.
    const Case cases[] = {
        {"int from true", u"kind_code", [] { return cv::BoxValue<bool>(true); }, "i32:1"},
        {"int from text", u"kind_code", [] { return Text(u"12").Get(); }, "i32:12"},
        {"int from null", u"kind_code", [] { return static_cast<System::Object*>(nullptr); }, "i32:0"},
        {"int from empty", u"kind_code", [] { return Text(u"").Get(); }, "i32:0"},
        {"long from text", u"instance_id", [] { return Text(u"9000000000000001").Get(); }, "i64:9000000000000001"},
        {"long from int64", u"instance_id", [] { return cv::BoxValue<int64_t>(9000000000000001); },
         "i64:9000000000000001"},
        {"text from null", u"title", [] { return static_cast<System::Object*>(nullptr); }, "text:"},
        {"text from number", u"title", [] { return cv::BoxValue<int32_t>(7); }, "text:7"},
        {"time from 0 ms", u"start_at", [] { return cv::BoxValue<int64_t>(0); }, Ticks(1970, 1, 1)},
        {"time from ms", u"start_at", [] { return cv::BoxValue<int64_t>(1500000000000); }, Ticks(2017, 7, 14, 2, 40)},
        {"time from one day", u"start_at", [] { return cv::BoxValue<int64_t>(86400000); }, Ticks(1970, 1, 2)},
        {"time from empty", u"start_at", [] { return Text(u"").Get(); }, Ticks(1753, 1, 1)},
    };
    for (const Case& c : cases)
    {
        // A new record for each case, so a value that was not written cannot be mistaken for one
        // left by the case before.
        auto* record = cv::New<TimedEntryRecord>();
        record->SetValue(Text(c.key), c.value());
        EXPECT_EQ(Shown(record->GetValue(Text(c.key))), c.expected) << c.name;
    }
    auto* empty = cv::New<TimedEntryRecord>();
    empty->SetValue(Text(u"start_at"), nullptr);
    // Null gives the same date as the empty text. 1753-01-01 lies 79257 days before 1970-01-01,
    // and 79257 times 86400000 ms is 6847804800000, with a minus sign because it is earlier.
    EXPECT_EQ(empty->StartAt, -6847804800000) << "the empty value is 1753-01-01";

    struct JsonCase
    {
        const char* name;
        System::Object* value;
        const char* expected;
    };
    // This field holds JSON as text. A string is taken as JSON that is already written and is not
    // quoted again, other objects are serialized, and null becomes the four letters null, not the
    // empty text a plain text field would get.
    const JsonCase jsonCases[] = {
        {"a JSON text as it is", Text(u"[3,4]").Get(), "text:[3,4]"},
        {"a list as JSON", list, "text:[1,2]"},
        {"null as the JSON null", nullptr, "text:null"},
    };
    for (const JsonCase& c : jsonCases)
    {
        auto* record = cv::New<Response1211Entry>();
        record->SetValue(Text(u"claimed_rewards"), c.value);
        EXPECT_EQ(Shown(record->GetValue(Text(u"claimed_rewards"))), c.expected) << c.name;
    }
}

TEST_F(ServerRecordTest, UnconvertibleValuesAreRefusedNamingTheKeyAndChangeNothing)
{
    struct Case
    {
        const char* name;
        const char16_t* key;
        std::function<System::Object*()> value;
    };
    // The first value has a stray letter after valid digits, and the whole text is refused, not
    // cut to 12. The second lies far past year 9999. The third is about 2200 years before 1970 and
    // so falls before year 1, where the date-time range begins.
    const Case cases[] = {
        {"non-numeric int", u"kind_code", [] { return Text(u"12x").Get(); }},
        {"time past the date-time range", u"start_at", [] { return cv::BoxValue<int64_t>(300000000000000000); }},
        {"time before year 1", u"start_at", [] { return cv::BoxValue<int64_t>(-70000000000000); }},
    };
    for (const Case& c : cases)
    {
        auto* record = cv::New<TimedEntryRecord>();
        // Values other than the defaults, so a refused write that reset the field would show up in
        // the comparison as well.
        record->KindCode = 5;
        record->StartAt = 1000;
        // The JSON of the whole record is compared, which catches a change to another field too.
        const std::string before = Utf8(JsonUtil::Serialize(record));
        std::string message;
        try
        {
            record->SetValue(Text(c.key), c.value());
        }
        catch (System::ArgumentException* failure)
        {
            message = Utf8(failure->get_Message());
        }
        // The message stays empty if nothing was thrown, so this check also fails when the value
        // was wrongly accepted.
        EXPECT_NE(message.find(Utf8(Text(c.key))), std::string::npos) << c.name << ": " << message;
        EXPECT_EQ(Utf8(JsonUtil::Serialize(record)), before) << c.name;
    }
    auto* entry = cv::New<Response1211Entry>();
    bool refused = false;
    try
    {
        // For a JSON text field the string is parsed when it is set, although it is stored as
        // text. A broken list is thus caught here and not later by whoever reads it.
        entry->SetValue(Text(u"claimed_rewards"), Text(u"[1,"));
    }
    catch (System::ArgumentException* failure)
    {
        refused = Utf8(failure->get_Message()).find("claimed_rewards") != std::string::npos;
    }
    EXPECT_TRUE(refused) << "malformed JSON text is refused at SetValue";
    // The field keeps the empty text of a new record.
    EXPECT_EQ(Utf8(entry->ClaimedRewards), "");
}

TEST_F(ServerRecordTest, NullAndUnknownKeysReadNullAndWriteNothing)
{
    auto* entry = cv::New<Response1204Entry>();
    // A value other than the default, so that a write under "Count" or "level" could not pass
    // unnoticed.
    entry->Count = 4;
    const std::string before = Utf8(JsonUtil::Serialize(entry));
    EXPECT_EQ(entry->GetValue(nullptr), nullptr);
    // An unknown key gives null and raises nothing. Callers therefore cannot tell a key that does
    // not exist from a value by an exception and have to check for null.
    EXPECT_EQ(entry->GetValue(Text(u"level")), nullptr) << "a key of another record";
    // The exact spelling counts here, unlike in the parameter bag of a request.
    EXPECT_EQ(entry->GetValue(Text(u"COUNT")), nullptr) << "keys are case-sensitive";
    // These three writes are dropped without an exception. Only a value that does not convert
    // raises; a key that is null, unknown or written in another case does not.
    entry->SetValue(nullptr, cv::BoxValue<int32_t>(5));
    entry->SetValue(Text(u"level"), cv::BoxValue<int32_t>(5));
    entry->SetValue(Text(u"Count"), cv::BoxValue<int32_t>(5));
    EXPECT_EQ(Utf8(JsonUtil::Serialize(entry)), before);
}

TEST_F(ServerRecordTest, KeyListsAndFilledJsonAreGolden)
{
    // The record is made by a function because the loop needs two instances of the class, one to
    // fill and one to compare key lists with.
    struct Case
    {
        std::function<ServerRecord*()> make;
        const char* keys;
        const char* json;
    };
    // The JSON numbers the fields by their place in the field table, so a moved or missing row
    // shifts the numbers after it. Two classes have a field in the JSON that the key list lacks:
    // RankValue, the seventh of Response1215Entry, and BandRate, the fourth of
    // Response1216Summary. The texts on the left are the keys, those in the JSON are the member
    // names, and the two need not resemble each other.
    const Case cases[] = {
        {[] { return cv::New<UserFeatureRecord>(); }, "instance_id,master_id,level",
         R"({"InstanceId":1,"MasterId":2,"Level":3})"},
        {[] { return cv::New<Response1204Entry>(); }, "unique_id,master_id,count,member_flag",
         R"({"UniqueId":1,"MasterId":2,"Count":3,"MemberFlag":4})"},
        {[] { return cv::New<TimedEntryRecord>(); },
         "instance_id,kind_code,title,timed_value4,timed_value5,timed_text6,entry_note,start_at,duration,"
         "timed_text10,timed_text11,timed_value12,timed_text13",
         R"({"InstanceId":1,"KindCode":2,"Title":"3","Value4":4,"Value5":5,"Text6":"6","Note":"7","StartAt":8,)"
         R"("DurationSeconds":9,"Text10":"10","Text11":"11","Value12":12,"Text13":"13"})"},
        {[] { return cv::New<Response1211Entry>(); }, "instance_id,master_id,progress_value,claimed_rewards,count",
         R"({"InstanceId":1,"MasterId":2,"Value":3,"ClaimedRewards":"4","Count":5})"},
        {[] { return cv::New<Response1215Entry>(); },
         "instance_id,entry_value2,entry_text3,entry_value4,entry_note,stamped_at",
         R"({"InstanceId":1,"Value2":2,"Text3":"3","Value4":4,"Note":"5","StampedAt":6,"RankValue":7})"},
        {[] { return cv::New<Response1213Entry>(); },
         "object_id,listed_value2,object_value,level_cap,counter_value,listed_value6,rank_value,listed_text8,"
         "listed_text9,listed_value10",
         R"({"EntryValue1":1,"EntryValue2":2,"EntryValue3":3,"EntryValue4":4,"EntryValue5":5,"EntryValue6":6,)"
         R"("EntryValue7":7,"EntryValue8":"8","EntryValue9":"9","EntryValue10":10})"},
        {[] { return cv::New<Response1206Entry>(); },
         "character_id,bond_points,stage_value,bond_value4,value_b,bond_value6,bond_value7,band_id",
         R"({"CharacterId":1,"BondPoints":2,"StageValue":3,"Value4":4,"ValueB":5,"Value6":6,"Value7":7,"BandId":8})"},
        {[] { return cv::New<OtherPlayerRecord>(); },
         "instance_id,user_id,profile_text,summary_text,player_value5,player_text6,stamped_at",
         R"({"InstanceId":1,"UserId":2,"ProfileText":"3","SummaryText":"4","Value5":5,"Text6":"6","StampedAt":7})"},
        {[] { return cv::New<Response1217Entry>(); },
         "record_value1,record_value2,record_value3,record_text4,record_text5,record_text6",
         R"({"Value1":1,"Value2":2,"Value3":3,"Text4":"4","Text5":"5","Text6":"6"})"},
        {[] { return cv::New<Response1220Entry>(); },
         "master_id,window_value2,window_value3,start_at,end_at,window_text6",
         R"({"MasterId":1,"Value2":2,"Value3":3,"StartAt":4,"EndAt":5,"Text6":"6"})"},
        {[] { return cv::New<Response1228Entry>(); }, "instance_id,master_id,group_state,count",
         R"({"InstanceId":1,"MasterId":2,"State":3,"Count":4})"},
        {[] { return cv::New<CollectionEntryRecord>(); },
         "instance_id,collection_value2,level,unit_xp,collection_value5,member_flag,collection_text7,"
         "collection_text8",
         R"({"InstanceId":1,"Value2":2,"Level":3,"UnitXp":4,"Value5":5,"MemberFlag":6,"Text7":"7","Text8":"8"})"},
        {[] { return cv::New<Response1231Entry>(); },
         "team_id,profile_text,comment_text,shared_value23,shared_value24",
         R"({"TeamId":1,"ProfileText":"2","CommentText":"3","SharedValue23":4,"SharedValue24":5})"},
        {[] { return cv::New<TimedInfoEntry>(); },
         "window_kind,window_title,start_date,end_date,info_number,info_text6,info_text7,info_value8,info_text9,"
         "info_text10,info_value11,info_text12,info_text13,info_value14,info_text15,info_text16,info_value17",
         R"({"WindowKind":1,"WindowTitle":"2","StartDate":"3","EndDate":"4","EntryNumber":5,"Text6":"6",)"
         R"("Text7":"7","Value8":8,"Text9":"9","Text10":"10","Value11":11,"Text12":"12","Text13":"13",)"
         R"("Value14":14,"Text15":"15","Text16":"16","Value17":17})"},
        {[] { return cv::New<Response1216Summary>(); }, "character_id,summary_detail,group_value,summary_text",
         R"({"CharacterId":1,"Detail":"2","GroupValue":3,"BandRate":4.0,"SummaryText":"5"})"},
        {[] { return cv::New<Response1218Entry>(); },
         "group_value,league_value,round_value,end_at,stage_value,value_b,rank_value,event_value8,start_at,"
         "event_value10,event_text11,third_at,display_text",
         R"({"GroupValue":1,"LeagueValue":2,"RoundValue":3,"EndAt":4,"StageValue":5,"ValueB":6,"RankValue":7,)"
         R"("Value8":8,"StartAt":9,"Value10":10,"Text11":"11","ThirdAt":12,"DisplayText":"13"})"},
        {[] { return cv::New<OpponentTeamRecord>(); },
         "team_id,group_value,league_value,level,profile_text,team_units,worn_equipment,tags,display_text,"
         "team_codes,comment_text",
         R"({"TeamId":1,"GroupValue":2,"LeagueValue":3,"Level":4,"ProfileText":"5","TeamUnits":"6",)"
         R"("WornEquipment":"7","Tags":"8","DisplayText":"9","TeamCodes":"10","CommentText":"11"})"},
        {[] { return cv::New<Response1223Entry>(); },
         "instance_id,opponent_id,profile_text,rank_value,stamped_at,round_value,league_value,level,group_value,"
         "team_units,team_codes,comment_text",
         R"({"InstanceId":1,"OpponentId":2,"ProfileText":"3","RankValue":4,"StampedAt":5,"RoundValue":6,)"
         R"("LeagueValue":7,"Level":8,"GroupValue":9,"TeamUnits":"10","TeamCodes":"11","CommentText":"12"})"},
        {[] { return cv::New<TimedFlagEntry>(); },
         "window_kind,window_title,start_date,end_date,flag_value5,flag_text,flag_text7,flag_text8,flag_text9,"
         "flag_text10,flag_text11",
         R"({"WindowKind":1,"WindowTitle":"2","StartDate":"3","EndDate":"4","Value5":5,"FlagText":"6",)"
         R"("Text7":"7","Text8":"8","Text9":"9","Text10":"10","Text11":"11"})"},
        {[] { return cv::New<Response1226Entry>(); },
         "route_value1,route_value2,route_value3,route_value4,route_value5,route_value,route_value7,stage_count,"
         "route_text9,stamped_at,route_value11,route_value12,route_value13,route_value14,marked_at,route_value16",
         R"({"Value1":1,"Value2":2,"Value3":3,"Value4":4,"Value5":5,"RouteValue":6,"Value7":7,"StageCount":8,)"
         R"("Text9":"9","StampedAt":10,"Value11":11,"Value12":12,"Value13":13,"Value14":14,"MarkedAt":15,)"
         R"("Value16":16})"},
        {[] { return cv::New<Response1227Entry>(); },
         "rank_entry1,level,rank_text3,rank_entry4,rank_entry5,rank_entry6,stage_count,rank_value,rank_text9,"
         "rank_entry10,rank_entry11,rank_text12",
         R"({"Value1":1,"Level":2,"Text3":"3","Value4":4,"Value5":5,"Value6":6,"StageCount":7,"RankText":"8",)"
         R"("Text9":"9","Value10":10,"Value11":11,"Text12":"12"})"},
    };
    for (const Case& c : cases)
    {
        ServerRecord* record = c.make();
        EXPECT_EQ(GameTests::KeyList(record->GetKeys()), c.keys);
        // This compares the list objects themselves, not their contents. Instances of a class
        // share one list, so adding to it or removing from it would affect them all.
        EXPECT_EQ(record->GetKeys(), c.make()->GetKeys()) << "one list for the class";
        // The loop goes by the field table and not by the key list, so it also reaches rows whose
        // key is left out of the list.
        const RecordFieldTable& table = *record->FieldTable();
        for (int32_t i = 0; i < table.Count(); ++i)
        {
            // Checked in both directions, before the row is filled: a text or JSON text field has
            // to read as a text, and a field of another kind must not.
            EXPECT_EQ(Shown(record->GetValue(Text(table.Row(i).key))).rfind("text:", 0) == 0,
                      table.Row(i).kind == FieldKind::Text || table.Row(i).kind == FieldKind::JsonText)
                << "fresh texts are empty texts, never null";
            // Fill field i+1 with its number (the time fields in milliseconds).
            table.SetAt(record, i, cv::BoxValue<int64_t>(i + 1));
        }
        // Each row was given an int64 and converted it to its own kind. Number 4 is thus 4 in an
        // int field, "4" in a text field and 4.0 in a float field, and a time field shows its
        // milliseconds.
        EXPECT_EQ(Utf8(JsonUtil::Serialize(record)), c.json) << c.keys;
    }
    auto* entry = cv::New<Response1215Entry>();
    // Leaving a key out of the list hides it from code that walks the list, but direct access
    // still works: the text 9 is converted to an int like a listed field.
    entry->SetValue(Text(u"rank_value"), Text(u"9"));
    EXPECT_EQ(GameTests::KeyList(entry->GetKeys()).find("rank_value"), std::string::npos);
    EXPECT_EQ(Shown(entry->GetValue(Text(u"rank_value"))), "i32:9") << "a key left out of the list is still known";
}

TEST_F(ServerRecordTest, TimedEntryRemainingSecondsRoundHalvesToEven)
{
    // A fixed time is passed in, so the result does not depend on the machine's clock.
    const int64_t now = 1700000000000;
    struct Case
    {
        const char* name;
        int64_t start;
        int32_t duration;
        int32_t remaining;
        bool expired;
    };
    // What remains is the start plus the duration minus now. For the second case that is -8500 +
    // 10000 = 1500 ms, and 1.5 rounds to 2. For the third it is 2500 ms, and 2.5 also gives 2,
    // where rounding halves up would give 3. A duration of 0 means no end, however old the start.
    // An entry that ends exactly now has expired, and one that ended 10 s ago gives 0, not a
    // negative number.
    const Case cases[] = {
        {"no duration", 0, 0, TimedEntryRecord::kUnlimitedSeconds, false},
        {"1.5 s ahead", now - 8500, 10, 2, false},
        {"2.5 s ahead", now - 7500, 10, 2, false},
        {"ends now", now - 10000, 10, 0, true},
        {"ended", now - 20000, 10, 0, true},
    };
    for (const Case& c : cases)
    {
        auto* entry = cv::New<TimedEntryRecord>();
        entry->StartAt = c.start;
        entry->DurationSeconds = c.duration;
        EXPECT_EQ(entry->RemainingSecondsAt(now), c.remaining) << c.name;
        EXPECT_EQ(entry->IsExpiredAt(now), c.expired) << c.name;
    }
    struct KindCase
    {
        int32_t kind;
        bool special;
    };
    // Kinds 9 to 11 count as special. 8 and 12 are there to fix both ends of the range.
    for (KindCase c : {KindCase{8, false}, {9, true}, {10, true}, {11, true}, {12, false}})
    {
        auto* entry = cv::New<TimedEntryRecord>();
        entry->KindCode = c.kind;
        EXPECT_EQ(entry->IsSpecialKind(), c.special) << c.kind;
    }
}
}  // namespace

namespace
{
TEST_F(ServerRecordTest, UnitDataKeyedAccessReachesTheNumberedProperties)
{
    auto* unit = cv::New<UserUnitData>();
    // The order matters: it is the order of the 23 values in which a unit is read and uploaded.
    EXPECT_EQ(GameTests::KeyList(unit->GetKeys()),
              "unit_unique_id,slot_code,master_id,unit_state,level,unit_stat_a,unit_stat_b,unit_xp,band_id,level_cap,"
              "allocated_1,allocated_2,allocated_3,growth_points,skill_points,unit_skill_levels,unit_condition,"
              "unit_value18,acquired_at,custom_flag,custom_text,tags,second_time");
    struct Case
    {
        const char16_t* key;
        std::function<System::Object*()> value;
        std::string expected;
    };
    // A null for tags gives an empty list, shown as [], whereas a null for the JSON text field
    // claimed_rewards gives the text null. The skill levels are held as a list but are set and
    // read back as JSON text.
    const Case cases[] = {
        {u"unit_unique_id", [] { return Text(u"9000000000000001").Get(); }, "i64:9000000000000001"},
        {u"level", [] { return Text(u"12").Get(); }, "i32:12"},
        {u"slot_code", [] { return cv::BoxValue<bool>(true); }, "i32:1"},
        {u"unit_skill_levels", [] { return Text(u"[2,3,4,5]").Get(); }, "text:[2,3,4,5]"},
        {u"tags", [] { return static_cast<System::Object*>(nullptr); }, "text:[]"},
        {u"acquired_at", [] { return cv::BoxValue<int64_t>(1500000000000); }, Ticks(2017, 7, 14, 2, 40)},
        {u"custom_text", [] { return static_cast<System::Object*>(nullptr); }, "text:"},
    };
    for (const Case& c : cases)
    {
        // All cases write to the same unit, because the checks after the loop look at the members
        // behind the keys.
        unit->SetValue(Text(c.key), c.value());
        EXPECT_EQ(Shown(unit->GetValue(Text(c.key))), c.expected) << Utf8(Text(c.key));
    }
    // Keyed access and the members share their storage: what was set as text under a key is found
    // here as a number or a list.
    EXPECT_EQ(unit->unitKey, 9000000000000001);
    EXPECT_EQ(unit->level, 12);
    EXPECT_EQ(unit->skillLevels->get_Count(), 4);
    // Keys are the names used on the wire. The name of a C++ member is treated like an unknown key
    // and reads as null.
    EXPECT_EQ(unit->GetValue(Text(u"dispatchStart")), nullptr) << "member names are not keys";

    // Taken after the good values were set, so the comparison at the end shows that a refusal
    // keeps earlier writes and does not return the unit to its defaults.
    const std::string before = Utf8(JsonUtil::Serialize(unit));
    for (const char16_t* key : {u"unit_skill_levels", u"second_time"})
    {
        bool refused = false;
        try
        {
            // The view makes this a comparison of characters; comparing the two pointers would
            // compare addresses. The time key gets a number beyond the date-time range, the list
            // key a JSON text that breaks off.
            unit->SetValue(Text(key), std::u16string_view(key) == u"second_time"
                                          ? cv::BoxValue<int64_t>(300000000000000000)
                                          : static_cast<System::Object*>(Text(u"[1,").Get()));
        }
        catch (System::ArgumentException*)
        {
            refused = true;
        }
        EXPECT_TRUE(refused) << Utf8(Text(key));
    }
    EXPECT_EQ(Utf8(JsonUtil::Serialize(unit)), before) << "refused values leave the record as it was";
}
TEST_F(ServerRecordTest, ResetAndCopyKeepEveryField)
{
    auto* entry = cv::New<Response1217Entry>();
    // The six rows are the whole class. The numbers 4 to 6 go into text fields, so the reset has
    // both numbers and texts to clear.
    for (int32_t i = 0; i < 6; ++i)
        entry->FieldTable()->SetAt(entry, i, cv::BoxValue<int32_t>(i + 1));
    entry->Reset();
    // Texts go back to the empty text, not to null, which matches a new record.
    EXPECT_EQ(Utf8(JsonUtil::Serialize(entry)), R"({"Value1":0,"Value2":0,"Value3":0,"Text4":"","Text5":"","Text6":""})");
    EXPECT_EQ(Shown(entry->GetValue(Text(u"record_text5"))), "text:");

    auto* source = cv::New<Response1231Entry>();
    source->TeamId = 9000000000000001;
    source->ProfileText = Text(u"name");
    source->SharedValue24 = 24;
    auto* copy = cv::New<Response1231Entry>();
    copy->CopyFrom(source);
    // Comparing the JSON covers the fields that were left at their defaults too, not just the
    // three set above.
    EXPECT_EQ(Utf8(JsonUtil::Serialize(copy)), Utf8(JsonUtil::Serialize(source)));
    bool refused = false;
    try
    {
        // Copying from null raises; it does not clear the target or leave it quietly unchanged.
        copy->CopyFrom(nullptr);
    }
    catch (System::NullReferenceException*)
    {
        refused = true;
    }
    EXPECT_TRUE(refused);
}
TEST_F(ServerRecordTest, KeyedUploadPairsAndUpdateFromABag)
{
    auto* unit = cv::New<UserUnitData>();
    unit->unitKey = 9000000000000001;
    unit->level = 7;
    // A quote inside the text, so the upload has to escape it.
    unit->customText = Text(u"a\"b");
    unit->skillLevels->Add(2);
    auto* keys = cv::New<cv::List<cv::Str>>();
    // The list mixes in a key that the unit lacks and puts the custom text before the skill
    // levels, the reverse of the class order. The pairs below follow this list and skip the
    // unknown key.
    for (const char16_t* key : {u"unit_unique_id", u"nope", u"level", u"custom_text", u"unit_skill_levels"})
        keys->Add(Text(key));
    // Values are sent as texts whatever the field's kind, so 7 becomes "7" and the skill list
    // becomes "[2]".
    EXPECT_EQ(Utf8(KeyedUpload::Json(unit, UserUnitData::Fields(), keys)),
              R"([{"key":"unit_unique_id","value":"9000000000000001"},{"key":"level","value":"7"},)"
              R"({"key":"custom_text","value":"a\"b"},{"key":"unit_skill_levels","value":"[2]"}])");
    // An empty key list gives a null string and not "[]", so the caller can test for null and
    // leave the field out of the request.
    EXPECT_EQ(KeyedUpload::Json(unit, UserUnitData::Fields(), cv::New<cv::List<cv::Str>>()).Get(), nullptr)
        << "no pair sends nothing";

    auto* bag = cv::New<ParamBag>();
    bag->Set(Text(u"level"), Text(u"12"));
    bag->Set(Text(u"custom_text"), nullptr);  // a null entry is skipped
    // The unit has no such key, so the entry is ignored and does not make the update fail.
    bag->Set(Text(u"extra"), cv::BoxValue<int32_t>(1));
    KeyedUpload::UpdateFrom(unit, UserUnitData::Fields(), bag);
    // The text 12 went through the same conversion as a keyed write.
    EXPECT_EQ(unit->level, 12);
    EXPECT_EQ(Utf8(unit->customText), "a\"b");

    const std::string before = Utf8(JsonUtil::Serialize(unit));
    // Two good values and a bad one. The id and the skill levels come before second_time in the
    // unit's key list, so they are the fields that would stay changed if the update simply stopped
    // at the bad one.
    bag->Set(Text(u"unit_unique_id"), cv::BoxValue<int64_t>(5));
    bag->Set(Text(u"unit_skill_levels"), Text(u"[9]"));
    bag->Set(Text(u"second_time"), Text(u"not a date"));
    bool refused = false;
    try
    {
        KeyedUpload::UpdateFrom(unit, UserUnitData::Fields(), bag);
    }
    catch (System::ArgumentException* failure)
    {
        // The message has to name the field that was refused, not merely report that the update
        // failed.
        refused = Utf8(failure->get_Message()).find("second_time") != std::string::npos;
    }
    EXPECT_TRUE(refused);
    // The update takes effect as a whole or not at all. The bag still holds level 12 from before,
    // which the unit already has, so it makes no difference here.
    EXPECT_EQ(Utf8(JsonUtil::Serialize(unit)), before) << "fields written before the refusal are restored";
}
}  // namespace

namespace
{
TEST_F(ServerRecordTest, ListedEntryTakesANumberIntoItsTextField)
{
    auto* entry = cv::New<Response1213Entry>();
    // Conversion works in both directions: a number is written into a text field as its digits,
    // and below the text 41 is read into an int field.
    entry->SetValue(Text(u"listed_text8"), cv::BoxValue<int32_t>(5));
    EXPECT_EQ(Shown(entry->GetValue(Text(u"listed_text8"))), "text:5");
    entry->SetValue(Text(u"object_id"), Text(u"41"));
    EXPECT_EQ(entry->EntryValue1, 41);
    EXPECT_EQ(entry->GetValue(Text(u"unit_state")), nullptr);
}
}  // namespace

namespace
{
// Tells whether a value of this wire type may be set into a field of this kind. A new wire type or
// field kind has to be added here, or the shapes that use it fail the test below.
bool WireFits(WireType wire, FieldKind kind)
{
    switch (wire)
    {
    // Only a plain int field fits. A wider field would not lose anything, but the table and the
    // class are expected to agree exactly.
    case WireType::Int: return kind == FieldKind::Int;
    case WireType::Long:
        // Times travel as 64-bit milliseconds, so the time kinds fit the same wire type as a plain
        // long.
        return kind == FieldKind::Long || kind == FieldKind::Time || kind == FieldKind::TimeNumber ||
               kind == FieldKind::Date;
    case WireType::Text:
        // Lists of numbers travel as JSON text inside a text field, hence the list kinds in this
        // row.
        return kind == FieldKind::Text || kind == FieldKind::JsonText || kind == FieldKind::IntList ||
               kind == FieldKind::IntListLive || kind == FieldKind::LongList;
    case WireType::Float: return kind == FieldKind::Float;
    default: return false;
    }
}

// Checks one shape and the shapes nested in its fields against their classes, and adds the number
// of class shapes found to classShapes. The walk follows nested shapes to their end, so a shape
// must not contain itself.
void CheckShape(const RecordShape& shape, int32_t code, int32_t& classShapes)
{
    // Nested shapes come first and regardless of the outer one, because a shape without a class
    // may still hold a list that has one.
    for (int32_t i = 0; i < shape.count; ++i)
        if (shape.fields[i].shape != nullptr)
            CheckShape(*shape.fields[i].shape, code, classShapes);
    // Without a maker there is no record class, and so no field table to compare with.
    if (shape.make == nullptr)
        return;
    ++classShapes;
    const MadeRecord made = shape.make();
    const RecordFieldTable* table = made.table;
    // A failed ASSERT leaves this call only. The caller goes on with the next shape, so one run
    // can report several bad tables.
    ASSERT_NE(made.record, nullptr) << code;
    ASSERT_NE(table, nullptr) << code;
    // The class may have more rows than the wire has fields, but not fewer: each wire field needs
    // a row at its own place, while rows at the end may stay unsent.
    ASSERT_LE(shape.count, table->Count()) << code;
    // Place i is compared with row i. The message counts from 1, so "1210 field 8" is index 7, the
    // start time.
    for (int32_t i = 0; i < shape.count; ++i)
        EXPECT_TRUE(WireFits(shape.fields[i].type, table->Row(i).kind)) << code << " field " << i + 1;
}
}  // namespace

// The readers set each wire field into the row of the same place: every list of a record class
// in the message tables fits its class, row by row.
TEST_F(ServerRecordTest, EveryRecordClassShapeFitsItsWireFields)
{
    int32_t classShapes = 0;
    // Walks the answer fields of the descriptors; those without a shape are single values and have
    // nothing to compare.
    for (int32_t i = 0; i < MessageDescriptorCount(); ++i)
    {
        const MessageDescriptor& descriptor = MessageDescriptorAt(i);
        for (int32_t f = 0; f < descriptor.answerCount; ++f)
            if (descriptor.answer[f].shape != nullptr)
                CheckShape(*descriptor.answer[f].shape, descriptor.code, classShapes);
    }
    // A lower limit, which guards against a table that lost its shapes and would otherwise pass
    // with nothing checked. A class used in two places counts twice.
    EXPECT_GE(classShapes, 26) << "the data responses' and the possessions' lists read into their classes";
}

// The ranking, event and window records: copies take every field, the summary's float is keyed
// but left out of its list (so the keyed update skips it), and the date windows of the
// information and flag entries.
TEST_F(ServerRecordTest, CopiesUnlistedFloatAndDateWindows)
{
    auto* team = cv::New<OpponentTeamRecord>();
    team->SetValue(Text(u"level"), cv::BoxValue<int32_t>(44));
    team->SetValue(Text(u"team_units"), Text(u"[{\"id\":1}]").Get());
    // Set directly as a member, next to two fields set by key, so the copy is shown to take both.
    team->TeamId = 9000000000000001;
    auto* teamCopy = cv::New<OpponentTeamRecord>();
    teamCopy->CopyFrom(team);
    EXPECT_EQ(teamCopy->Level, 44);
    EXPECT_EQ(Utf8(JsonUtil::Serialize(teamCopy)), Utf8(JsonUtil::Serialize(team)));
    auto* ranked = cv::New<Response1223Entry>();
    // A text into an int field, so the copy is taken from the converted value.
    ranked->SetValue(Text(u"level"), Text(u"17"));
    auto* rankedCopy = cv::New<Response1223Entry>();
    rankedCopy->CopyFrom(ranked);
    EXPECT_EQ(rankedCopy->Level, 17);
    EXPECT_THROW(rankedCopy->CopyFrom(nullptr), System::NullReferenceException*);

    auto* summary = cv::New<Response1216Summary>();
    // band_id is the key of BandRate. A direct write reaches it although the key list leaves it
    // out, and 1.5 fits a float exactly, so it can be compared without a tolerance.
    summary->SetValue(Text(u"band_id"), cv::BoxValue<double>(1.5));
    EXPECT_EQ(summary->BandRate, 1.5f);
    EXPECT_EQ(GameTests::KeyList(summary->GetKeys()).find("band_id"), std::string::npos);
    auto* bag = cv::New<ParamBag>();
    // A different value from the one already set, so a write that should not happen would show.
    bag->Set(Text(u"band_id"), cv::BoxValue<double>(2.5));
    bag->Set(Text(u"group_value"), cv::BoxValue<int32_t>(3));
    // The update goes by the class's key list: band_id in the bag is passed over, while
    // group_value next to it is taken.
    KeyedUpload::UpdateFrom(summary, *summary->FieldTable(), bag);
    EXPECT_EQ(summary->BandRate, 1.5f) << "left out of the key list: not updated";
    EXPECT_EQ(summary->GroupValue, 3);

    const int64_t now = 1500000000000;  // 2017-07-14 02:40:00 UTC
    // A window is open while its end lies after now, so an end equal to now is closed. An empty
    // date is 1753-01-01 on either side, which means that an empty start sets no limit while an
    // empty end has long passed. A text that is not a date makes the window closed and raises
    // nothing.
    const struct
    {
        const char16_t* start;
        const char16_t* end;
        bool open;
    } windows[] = {
        {u"2017-07-01 00:00:00", u"2017-08-01 00:00:00", true},
        {u"", u"2017-08-01 00:00:00", true},  // an empty start is 1753-01-01
        {u"2017-07-20 00:00:00", u"2017-08-01 00:00:00", false},
        {u"2017-07-01 00:00:00", u"2017-07-14 02:40:00", false},  // the end is not after now
        {u"2017-07-01 00:00:00", u"", false},
        {u"not a date", u"2017-08-01 00:00:00", false},
    };
    for (const auto& w : windows)
    {
        auto* flag = cv::New<TimedFlagEntry>();
        flag->StartDate = Text(w.start);
        flag->EndDate = Text(w.end);
        // The two classes declare the same window fields but are separate types, so both are run
        // on the same dates to hold them to one rule.
        auto* info = cv::New<TimedInfoEntry>();
        info->StartDate = flag->StartDate;
        info->EndDate = flag->EndDate;
        EXPECT_EQ(flag->IsOpenAt(now), w.open) << Utf8(flag->StartDate) << " " << Utf8(flag->EndDate);
        EXPECT_EQ(info->IsOpenAt(now), w.open) << Utf8(flag->StartDate) << " " << Utf8(flag->EndDate);
    }
}


// The keyed upload writes its pairs itself: the same text as the JSON library's Serialize of the
// pair list, for every field kind and for texts that need escapes (quote, backslash, controls,
// non-ASCII, a surrogate pair, an unpaired surrogate), over the class key list and a chosen one.
TEST_F(ServerRecordTest, KeyedUploadTextIsTheJsonLibrarysTextOfItsPairs)
{
    // The last 0 ends the text and is not part of it, which leaves eleven units. 0xD83D with
    // 0xDE00 forms one character; the 0xDC00 after them has no partner.
    const char16_t hostile[] = {u'a', u'"', u'\\', u'\n', 0x01, u'\t', 0xE9, 0xD83D, 0xDE00, 0xDC00, u'/', 0};
    auto* unit = cv::New<UserUnitData>();
    unit->unitKey = 9000000000000001;
    unit->customText = Text(hostile);
    unit->skillLevels->Add(-4);
    unit->SetValue(Text(u"acquired_at"), cv::BoxValue<int64_t>(1500000000000));
    auto* team = cv::New<OpponentTeamRecord>();
    team->ProfileText = Text(hostile);
    team->TeamUnits = Text(u"[{\"id\":1}]");
    auto* summary = cv::New<Response1216Summary>();
    // 1.25 has an exact binary form, so a difference in the texts would come from the formatting
    // and not from rounding.
    summary->BandRate = 1.25f;
    auto* timed = cv::New<TimedEntryRecord>();
    timed->StartAt = -62135596800000;  // the first day the date-time range holds
    // Unlike the class list, this one names band_id, which the class leaves out, and "nope", which
    // does not exist, in an order of its own.
    auto* chosen = cv::New<cv::List<cv::Str>>();
    for (const char16_t* key : {u"band_id", u"nope", u"summary_text", u"character_id"})
        chosen->Add(Text(key));
    const struct
    {
        ServerRecord* record;
        System::Object* object;
        const RecordFieldTable* table;
        cv::List<cv::Str>* keys;
    } cases[] = {
        {nullptr, unit, unit->FieldTable(), unit->GetKeys()},
        {team, team, team->FieldTable(), team->GetKeys()},
        {summary, summary, summary->FieldTable(), summary->GetKeys()},
        {summary, summary, summary->FieldTable(), chosen},
        {timed, timed, timed->FieldTable(), timed->GetKeys()},
    };
    for (const auto& c : cases)
    {
        // The expected text takes the longer way: the pairs are built as objects and then
        // serialized. A change to how either form picks or formats its values has to be made in
        // the other as well.
        const cv::Str expected = JsonUtil::Serialize(KeyedUpload::Entries(c.object, *c.table, c.keys));
        const cv::Str written = KeyedUpload::Json(c.object, *c.table, c.keys);
        // Compared as UTF-16 units and not through Utf8, because an unpaired surrogate has no
        // valid UTF-8 form and a conversion could hide a difference.
        EXPECT_EQ(std::u16string(written.Chars(), written.Length()), std::u16string(expected.Chars(), expected.Length()))
            << Utf8(expected);
    }
    EXPECT_TRUE(KeyedUpload::Json(summary, *summary->FieldTable(), cv::New<cv::List<cv::Str>>()).IsNull())
        << "no pair: nothing to send";
}

namespace
{
// A list field handed out live (the route's stage ids) is uploaded as its JSON text, by both
// forms of the keyed upload, like the lists read back as text.
TEST_F(ServerRecordTest, KeyedUploadSendsALiveListAsItsJsonText)
{
    auto* route = cv::New<UserRouteData>();
    // Both lists are set from JSON text and held as lists of numbers, so the upload has to turn
    // them back into text.
    route->SetValue(Text(u"stage_ids"), Text(u"[400001,400002]"));
    route->SetValue(Text(u"map_ids"), Text(u"[11]"));
    const RecordFieldTable& table = UserRouteData::Fields();
    std::string values;
    // Picks the two list fields out of the route's pairs. They are collected in the order of the
    // key list, which puts stage_ids before map_ids.
    for (RecordFieldEntry* entry : *KeyedUpload::Entries(route, table, route->GetKeys()))
        if (Utf8(entry->key) == "stage_ids" || Utf8(entry->key) == "map_ids")
            values += Utf8(entry->key) + "=" + Utf8(entry->value) + " ";
    EXPECT_EQ(values, "stage_ids=[400001,400002] map_ids=[11] ");
    const std::string json = Utf8(KeyedUpload::Json(route, table, route->GetKeys()));
    // The list is sent as a quoted text with the brackets inside it, not as a nested JSON array.
    EXPECT_NE(json.find(R"({"key":"stage_ids","value":"[400001,400002]"})"), std::string::npos) << json;
    // The check above covers a single pair; this one holds the whole route to the same text in
    // both forms.
    EXPECT_EQ(json, Utf8(JsonUtil::Serialize(KeyedUpload::Entries(route, table, route->GetKeys()))));
}
}  // namespace
