// The server's keyed records: the conversions SetValue applies per field kind, unknown and null
// keys, the class-wide key lists in declaration order, the JSON of filled records, and the timed
// entry's remaining seconds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/Tests/ServerReplyWriter.h"
#include "Game/Server/Records/DataResponseRecords.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
using namespace Game;
using GameTests::Utf8;

class ServerRecordTest : public ::testing::Test
{
protected:
    void SetUp() override { GameTests::EnsureRuntime(); }
};

std::string Keys(ServerRecord* record)
{
    std::string text;
    for (cv::Str key : *record->GetKeys())
        text += (text.empty() ? "" : ",") + Utf8(key);
    return text;
}

// The value as "type:text" (a date-time as its ticks), "null" for null.
std::string Shown(System::Object* value)
{
    if (value == nullptr)
        return "null";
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

std::string Ticks(int year, int month, int day, int hour = 0, int minute = 0)
{
    return "time:" + std::to_string(System::DateTime(year, month, day, hour, minute, 0).get_Ticks());
}

cv::Str Text(const char16_t* text) { return cv::Str(cv::NewString(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text)))); }

TEST_F(ServerRecordTest, SetValueConvertsPerFieldKind)
{
    auto* list = cv::New<cv::List<int32_t>>();
    list->Add(1);
    list->Add(2);
    struct Case
    {
        const char* name;
        const char16_t* key;
        std::function<System::Object*()> value;
        std::string expected;
    };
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
        auto* record = cv::New<TimedEntryRecord>();
        record->SetValue(Text(c.key), c.value());
        EXPECT_EQ(Shown(record->GetValue(Text(c.key))), c.expected) << c.name;
    }
    auto* empty = cv::New<TimedEntryRecord>();
    empty->SetValue(Text(u"start_at"), nullptr);
    EXPECT_EQ(empty->StartAt, -6847804800000) << "the empty value is 1753-01-01";

    struct JsonCase
    {
        const char* name;
        System::Object* value;
        const char* expected;
    };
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
    const Case cases[] = {
        {"non-numeric int", u"kind_code", [] { return Text(u"12x").Get(); }},
        {"time past the date-time range", u"start_at", [] { return cv::BoxValue<int64_t>(300000000000000000); }},
        {"time before year 1", u"start_at", [] { return cv::BoxValue<int64_t>(-70000000000000); }},
    };
    for (const Case& c : cases)
    {
        auto* record = cv::New<TimedEntryRecord>();
        record->KindCode = 5;
        record->StartAt = 1000;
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
        EXPECT_NE(message.find(Utf8(Text(c.key))), std::string::npos) << c.name << ": " << message;
        EXPECT_EQ(Utf8(JsonUtil::Serialize(record)), before) << c.name;
    }
    auto* entry = cv::New<Response1211Entry>();
    bool refused = false;
    try
    {
        entry->SetValue(Text(u"claimed_rewards"), Text(u"[1,"));
    }
    catch (System::ArgumentException* failure)
    {
        refused = Utf8(failure->get_Message()).find("claimed_rewards") != std::string::npos;
    }
    EXPECT_TRUE(refused) << "malformed JSON text is refused at SetValue";
    EXPECT_EQ(Utf8(entry->ClaimedRewards), "");
}

TEST_F(ServerRecordTest, NullAndUnknownKeysReadNullAndWriteNothing)
{
    auto* entry = cv::New<Response1204Entry>();
    entry->Count = 4;
    const std::string before = Utf8(JsonUtil::Serialize(entry));
    EXPECT_EQ(entry->GetValue(nullptr), nullptr);
    EXPECT_EQ(entry->GetValue(Text(u"level")), nullptr) << "a key of another record";
    EXPECT_EQ(entry->GetValue(Text(u"COUNT")), nullptr) << "keys are case-sensitive";
    entry->SetValue(nullptr, cv::BoxValue<int32_t>(5));
    entry->SetValue(Text(u"level"), cv::BoxValue<int32_t>(5));
    entry->SetValue(Text(u"Count"), cv::BoxValue<int32_t>(5));
    EXPECT_EQ(Utf8(JsonUtil::Serialize(entry)), before);
}

TEST_F(ServerRecordTest, KeyListsAndFilledJsonAreGolden)
{
    struct Case
    {
        std::function<ServerRecord*()> make;
        const char* keys;
        const char* json;
    };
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
    };
    for (const Case& c : cases)
    {
        ServerRecord* record = c.make();
        EXPECT_EQ(Keys(record), c.keys);
        EXPECT_EQ(record->GetKeys(), c.make()->GetKeys()) << "one list for the class";
        const RecordFieldTable& table = *record->FieldTable();
        for (int32_t i = 0; i < table.Count(); ++i)
        {
            EXPECT_EQ(Shown(record->GetValue(Text(table.Row(i).key))).rfind("text:", 0) == 0,
                      table.Row(i).kind == FieldKind::Text || table.Row(i).kind == FieldKind::JsonText)
                << "fresh texts are empty texts, never null";
            // Fill field i+1 with its number (the time fields in milliseconds).
            table.SetAt(record, i, cv::BoxValue<int64_t>(i + 1));
        }
        EXPECT_EQ(Utf8(JsonUtil::Serialize(record)), c.json) << c.keys;
    }
    auto* entry = cv::New<Response1215Entry>();
    entry->SetValue(Text(u"rank_value"), Text(u"9"));
    EXPECT_EQ(Shown(entry->GetValue(Text(u"rank_value"))), "i32:9") << "a key left out of the list is still known";
}

TEST_F(ServerRecordTest, TimedEntryRemainingSecondsRoundHalvesToEven)
{
    const int64_t now = 1700000000000;
    struct Case
    {
        const char* name;
        int64_t start;
        int32_t duration;
        int32_t remaining;
        bool expired;
    };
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
    for (KindCase c : {KindCase{8, false}, {9, true}, {10, true}, {11, true}, {12, false}})
    {
        auto* entry = cv::New<TimedEntryRecord>();
        entry->KindCode = c.kind;
        EXPECT_EQ(entry->IsSpecialKind(), c.special) << c.kind;
    }
}
}  // namespace
