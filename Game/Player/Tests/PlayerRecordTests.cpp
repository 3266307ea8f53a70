// The player's request records: the action record's JSON form and constructors, the display
// texts of action codes, the start-up state record, the group-entry predicate and the profile
// record's keyed fields.
#include <gtest/gtest.h>

#include <string>

#include "Game/Common/Json/JsonUtil.h"
#include "Game/Player/Results/StartupRecords.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Tests/GameTestClasses.h"

namespace
{
using namespace Game;
using GameTests::Utf8;

// Pins the records' JSON form and value conversions by comparing exact strings and boxed types, so
// a renamed member, a changed order or a null turned into an empty text fails a test. The fixture
// starts the runtime, which has to happen before a test creates objects with cv::New; each test
// then builds its own records. The mirror test at the end stands outside the fixture, so it starts
// the runtime itself, and it ties the server-side record to the client profile by comparing their
// key lists.
class PlayerRecordTest : public ::testing::Test
{
protected:
    void SetUp() override { GameTests::EnsureRuntime(); }
};

TEST_F(PlayerRecordTest, ActionRecordsWriteEveryMemberAndReadBack)
{
    struct Case
    {
        const char* what;
        // A lambda without captures converts to this plain function pointer, so each record is
        // made when its case runs, not when the table is built.
        UserValueRecord* (*make)();
        const char* json;
    };
    const Case cases[] = {
        {"new", [] { return cv::New<UserValueRecord>(); },
         R"({"code":0,"entries":[],"text1":"","text2":"","text3":"","text4":"","number":0})"},
        {"code and entry",
         [] { return cv::New<UserValueRecord>(41, 15, CV_LIT(u"3"), 1); },
         R"({"code":41,"entries":[{"int1":15,"text1":"3","int2":1,"text2":null,"text3":""}],"text1":"","text2":"","text3":"","text4":"","number":0})"},
        {"entries in order",
         [] {
             // Constructing from entry values alone leaves code at 0; the four-argument form above
             // takes the code first and leaves the entry's text2 null but its text3 empty.
             auto* r = cv::New<UserValueRecord>(2, CV_LIT(u"a"), 3, CV_LIT(u"b"), CV_LIT(u"c"));
             // Null texts passed to AddEntry stay null in the JSON, whereas the record's own unset
             // texts are written as empty strings.
             r->AddEntry(4, CV_LIT(u"d"), 5, cv::Str(), cv::Str());
             // SetF lands in number and SetE in text4, as the expected JSON shows.
             r->SetF(-9);
             r->SetE(CV_LIT(u"e"));
             return r;
         },
         R"({"code":0,"entries":[{"int1":2,"text1":"a","int2":3,"text2":"b","text3":"c"},{"int1":4,"text1":"d","int2":5,"text2":null,"text3":null}],"text1":"","text2":"","text3":"","text4":"e","number":-9})"},
        {"texts in order", [] { return UserValueRecord::Make(9999, {CV_LIT(u"x"), CV_LIT(u"y")}); },
         R"({"code":9999,"entries":[],"text1":"x","text2":"y","text3":"","text4":"","number":0})"},
    };
    for (const Case& c : cases)
    {
        UserValueRecord* record = c.make();
        const std::string json = Utf8(JsonUtil::Serialize(record));
        EXPECT_EQ(json, c.json) << c.what;
        // Serializing the record read back must give the same string, which also proves that null
        // and empty entry texts stay distinct through the round trip.
        auto* back = JsonUtil::Deserialize<UserValueRecord>(cv::Str(json.c_str()));
        EXPECT_EQ(Utf8(JsonUtil::Serialize(back)), json) << c.what << ": the server's answer reads back";
    }
    // The record has four text members, so a fifth text has no place and Make throws. Exceptions
    // travel as pointers here, hence the star in the expected type.
    EXPECT_THROW(UserValueRecord::Make(1, {CV_LIT(u"1"), CV_LIT(u"2"), CV_LIT(u"3"), CV_LIT(u"4"), CV_LIT(u"5")}),
                 System::ArgumentOutOfRangeException*);
}

TEST_F(PlayerRecordTest, CodeTextsOfTheNamedCodesAndDigitsOtherwise)
{
    // The cases sit on both sides of gaps in the named codes: 13 and 15 have a name while 14
    // between them falls back to its digits, as do zero, negative codes and 10000.
    const std::pair<int32_t, const char*> cases[] = {
        {1, "Action 1"},   {13, "Action 13"},     {14, "14"},     {15, "Action 15"},     {20, "20"},
        {21, "Action 21"}, {22, "22"},            {23, "Action 23"}, {24, "24"},         {31, "31"},
        {32, "Action 32"}, {90, "Action 90"},     {91, "91"},     {7777, "Action 7777"}, {9999, "Action 9999"},
        {0, "0"},          {-5, "-5"},            {10000, "10000"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(Utf8(UserValueFormatter::CodeText(code)), text) << code;
    // Counts the codes whose text differs from their plain digits. The total catches a name added
    // or lost anywhere from -10 to 10000, beyond the codes sampled above.
    int32_t named = 0;
    for (int32_t code = -10; code <= 10000; ++code)
        named += Utf8(UserValueFormatter::CodeText(code)) != std::to_string(code);
    EXPECT_EQ(named, 81);
}

TEST_F(PlayerRecordTest, StartupStateTitleAndGroupEntryMatch)
{
    auto* state = cv::New<StartupStateRecord>();
    EXPECT_EQ(Utf8(JsonUtil::Serialize(state)),
              R"({"state":0,"message":"","title":"Connecting to the server","text4":"","text5":"","text6":"","text7":"","text8":""})");
    // The title follows the state: 0 gives the second start-up text, 1 gives the first.
    EXPECT_EQ(Utf8(state->Title()), Utf8(StartupTexts::Second()));
    state->state = 1;
    EXPECT_EQ(Utf8(state->Title()), Utf8(StartupTexts::First()));

    // The stamp is set before the number on purpose: the match has to pass over the int64 and take
    // the first int32 value as the id.
    auto entry = [](int64_t stamp, int32_t id) {
        auto* record = cv::New<ServerRecord>();
        record->kind = CV_LIT(u"ServerEntry1213");
        record->SetValue(CV_LIT(u"stamp"), cv::BoxValue<int64_t>(stamp));
        record->SetValue(CV_LIT(u"entryNumber"), cv::BoxValue<int32_t>(id));
        return record;
    };
    // Index 0 is a string that the search must skip, and indexes 1 and 3 both carry id 5, so a
    // search for 5 has to stop at the earlier one.
    auto* list = cv::New<cv::List<System::Object*>>();
    list->Add(CV_LIT(u"not a record"));
    list->Add(entry(7, 5));
    list->Add(entry(0, 0));
    list->Add(entry(5, 5));
    EXPECT_EQ(cv::New<GroupEntryMatch>(5)->MatchFirst(list), (*list)[1]) << "the first int32 value is the id";
    EXPECT_EQ(cv::New<GroupEntryMatch>(0)->MatchFirst(list), (*list)[2]) << "id 0 matches elements whose id is 0";
    // 7 occurs only as the int64 stamp of index 1, so a match that ignored the boxed type would
    // wrongly find that record.
    EXPECT_EQ(cv::New<GroupEntryMatch>(7)->MatchFirst(list), nullptr) << "an int64 value is no id";
    EXPECT_TRUE(cv::New<GroupEntryMatch>(5)->MatchesSecondList((*list)[3]));
    // Id 0 is the critical value here, since a null element must not pass for a record whose id is
    // 0.
    EXPECT_FALSE(cv::New<GroupEntryMatch>(0)->MatchesFirstList(nullptr));
    EXPECT_EQ(cv::New<GroupEntryMatch>(0)->MatchFirst(nullptr), nullptr);
}
TEST_F(PlayerRecordTest, ProfileKeyedFieldsConvertAndBoxTheirExactTypes)
{
    auto* profile = cv::New<UserProfileData>();
    std::string keys;
    for (cv::Str key : *profile->GetKeys())
        keys += (keys.empty() ? "" : ",") + Utf8(key);
    // The order is part of the contract, so the keys are joined and compared as one string.
    EXPECT_EQ(keys, "user_id,profile_text,profile_value3,profile_value4,profile_value5,profile_value6,"
                    "profile_value7,profile_value8,profile_value9,step_1,step_2,state_code,profile_time13,"
                    "profile_value14,count,step_3,profile_value17,profile_time18,profile_value19,profile_time20,"
                    "profile_value21,comment_text,shared_value23,shared_value24");
    // Each value is given in another type than its field holds: text becomes an int64, a bool
    // becomes 1, and milliseconds since 1970 become a date-time.
    profile->SetValue(cv::Str("user_id"), cv::Str("9000000000000001").Get());
    profile->SetValue(cv::Str("profile_value17"), cv::BoxValue<bool>(true));
    profile->SetValue(cv::Str("profile_time18"), cv::BoxValue<int64_t>(1500000000000));
    profile->SetValue(cv::Str("profile_text"), nullptr);
    profile->SetValue(cv::Str("Stamina"), cv::BoxValue<int32_t>(40));  // a member name is no key
    EXPECT_EQ(profile->PlayerId, 9000000000000001);
    EXPECT_EQ(profile->Stamina, 1);
    // 1500000000000 ms is 2017-07-14 02:40:00 UTC.
    EXPECT_EQ(profile->StaminaTime.get_Ticks(), System::DateTime(2017, 7, 14, 2, 40, 0).get_Ticks());
    EXPECT_EQ(Utf8(profile->Name), "");
    EXPECT_EQ(cv::UnboxAs<int64_t>(profile->GetValue(cv::Str("user_id"))), 9000000000000001);
    EXPECT_EQ(cv::UnboxAs<int32_t>(profile->GetValue(cv::Str("step_1"))), 1);
    // Reading boxes the field's own type, so the time written as an int64 comes back as a
    // DateTime.
    EXPECT_EQ(profile->GetValue(cv::Str("profile_time18"))->GetClass(), cv::TypeOf<System::DateTime>());
    EXPECT_EQ(profile->GetValue(nullptr), nullptr);
    // The keyed lookup knows only the names listed by GetKeys; a member name gives null here
    // although GetMember finds it.
    EXPECT_EQ(profile->GetValue(cv::Str("Stamina")), nullptr);
    EXPECT_EQ(profile->GetMember(cv::Str("Stamina")) != nullptr, true) << "member names still read by name";
}
}  // namespace

namespace PlayerRecordMirrorTests
{
using namespace Game;
using GameTests::Utf8;

// The profile's server-side mirror: the same keys in the same order, the dates kept as
// milliseconds (field 20 read back as its milliseconds, field 13 as a date-time), fields 10, 11
// and 16 starting at 1.
TEST(PlayerRecordMirror, ProfileRecordMirrorsTheProfilesKeysWithMilliseconds)
{
    GameTests::EnsureRuntime();
    auto* mirror = cv::New<UserProfileRecord>();
    EXPECT_EQ(GameTests::KeyList(mirror->GetKeys()), GameTests::KeyList(cv::New<UserProfileData>()->GetKeys()));
    // Three levels at 1 each add up to 3.
    EXPECT_EQ(mirror->LevelC + mirror->LevelA + mirror->LevelB, 3);
    mirror->SetValue(cv::Str("profile_time13"), cv::BoxValue<int64_t>(1500000000000));
    mirror->SetValue(cv::Str("profile_time20"), cv::BoxValue<int64_t>(1500000000000));
    EXPECT_EQ(mirror->CreatedAt, 1500000000000);
    EXPECT_EQ(cv::UnboxAs<System::DateTime>(mirror->GetValue(cv::Str("profile_time13"))),
              System::DateTime(2017, 7, 14, 2, 40, 0));
    System::Object* stamp = mirror->GetValue(cv::Str("profile_time20"));
    // Stops the test on null, because the next line dereferences the box.
    ASSERT_NE(stamp, nullptr);
    // Unlike field 13, this key hands out the stored number itself, so the class of the box is
    // checked as well as its value.
    EXPECT_EQ(stamp->GetClass(), cv::TypeOf<int64_t>());
    EXPECT_EQ(cv::UnboxAs<int64_t>(stamp), 1500000000000);
}
}  // namespace PlayerRecordMirrorTests
