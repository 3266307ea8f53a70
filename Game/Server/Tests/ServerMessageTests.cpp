// The numbered server messages: the factory makes every code, requests write their fields in
// order with their defaults, golden answers (with elements longer than the client reads) decode
// into their records, short answers give zeros and one log line, lists of record classes holding a
// bad value are refused whole, and the session start sets the
// request identity and the keep-alive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/ServerClock.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Tests/ServerTestMessages.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerUrlConfig.h"
#include "Game/Data/Items/UserItemData.h"
#include "Game/Server/Records/DataResponseRecords.h"
#include "Game/Server/Records/PossessionRecords.h"
#include "Game/Server/Messages/WireKeys.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Game/Server/Tests/LoopbackGameServer.h"
#include "Game/Common/Tests/ServerReplyWriter.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
using namespace Game;
using GameTests::ReplyWriter;
using GameTests::Utf8;

// Service values the defaults read: a text naming its source, a number from its source.
cv::Str StubText(Source source) { return cv::Str(("svc" + std::to_string(static_cast<int>(source))).c_str()); }
// Adding 100 keeps a number that came from its source apart from the constants a request writes
// itself. In the 1001 request sessionTime=102 comes from source 2, while clientCode=2 cannot come
// from this stub, so a field tied to another source shows at once in the expected text.
int64_t StubNumber(Source source) { return 100 + static_cast<int>(source); }

// A global, because the log sink is a plain function pointer and can carry no state. SetUp empties
// it, and the loops that check the lines of one case empty it again before they read that case's
// answer.
std::vector<std::string> gServerLines;
void RecordServerLine(bool, cv::Str line) { gServerLines.push_back(Utf8(line)); }

// Holds the stubs, the recording log sink and the helpers the tests share. Messages come from a
// static factory and write into the one request text of ServerUrlConfig, so the tests rely on
// SetUp for a known starting state and not on objects of their own.
class ServerMessageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The runtime has to be up before the lines below, and the tests after them, create
        // runtime strings and objects.
        GameTests::EnsureRuntime();
        MessageFactory::SetScriptAssembly("GameTests.dll");
        ServerUrlConfig::ResetForTests();
        // The text function goes in first and the number function second. After this a default is
        // predictable from its source: source 5 gives the text svc5 and source 7 gives the number
        // 107.
        SetMessageServices({&StubText, &StubNumber});
        GameLog::SetSink(&RecordServerLine);
        gServerLines.clear();
    }
    void TearDown() override
    {
        // The services and the sink outlive the fixture, so both are put back to empty. Left in
        // place, later tests would still read the stubbed defaults and log into gServerLines.
        SetMessageServices({});
        GameLog::SetSink(nullptr);
    }

    // The fields a request writes: its text after the identity prefix.
    static std::string Fields(int32_t code, ParamBag* bag)
    {
        RequestCallbacks* message = MessageFactory::Create(code);
        EXPECT_NE(message, nullptr) << code;
        // The reset text already holds the identity prefix. It is read before WriteRequest appends
        // to the same text, and its length then marks where the request's own fields begin. Read
        // after the write, it would cover those fields too and the result would be empty.
        ServerUrlConfig::ResetRequestText();
        const std::string prefix = Utf8(ServerUrlConfig::RequestText());
        message->WriteRequest(ServerUrlConfig::GetRequestWriter(), bag);
        return Utf8(ServerUrlConfig::RequestText()).substr(prefix.size());
    }
    // The answer read from a payload (a reply header around it).
    static ResponseBag* Read(int32_t code, const std::string& payload)
    {
        // A new message for each call, so no result of an earlier answer lingers. Reading can do
        // more than fill the returned bag: a 1001 answer also sets the user id and the session
        // key, which the session test depends on.
        RequestCallbacks* message = MessageFactory::Create(code);
        auto* reader = cv::New<ResponseReader>();
        EXPECT_TRUE(reader->Decode(GameTests::ToArray(ReplyWriter::Reply(0, 5, "", code, "", payload)), 0));
        // A refused answer fails here, which is why the test of refused answers calls
        // TryReadResponse itself and does not go through this helper.
        EXPECT_TRUE(message->TryReadResponse(reader)) << code;
        return cv::Cast<ResponseBag>(message->Result());
    }
    // Takes one entry of the list stored under a key. The key must end in a zero, since its length
    // is counted here. T names the record class the entries are expected to have; without it the
    // entry is seen as a ServerRecord and read through ValueAt or its fields.
    template <class T = ServerRecord>
    static T* RecordAt(ResponseBag* bag, const char16_t* key, int32_t index)
    {
        auto* list = cv::Cast<cv::List<System::Object*>>(bag->Get(cv::NewString(key, static_cast<int32_t>(std::char_traits<char16_t>::length(key)))));
        return cv::Cast<T>(list->get_Item(index));
    }
};

TEST_F(ServerMessageTest, TheFactoryMakesEveryDescribedCode)
{
    // With an empty table the loop below would check nothing and still pass.
    ASSERT_GT(MessageDescriptorCount(), 0);
    for (int32_t i = 0; i < MessageDescriptorCount(); ++i)
    {
        const int32_t code = MessageDescriptorAt(i).code;
        RequestCallbacks* message = MessageFactory::Create(code);
        ASSERT_NE(message, nullptr) << code;
        EXPECT_EQ(message->get_RequestCode(), code);
        // Before an answer is read the message holds no result, so a null Result means that
        // nothing has been read yet.
        EXPECT_EQ(message->Result(), nullptr) << code;
        if (i > 0)
        {
            // The comparison is strict, so it rules out two descriptors with the same code as well
            // as a wrong order.
            EXPECT_LT(MessageDescriptorAt(i - 1).code, code) << "ascending";
        }
    }
}

TEST_F(ServerMessageTest, RequestsWriteTheirFieldsInOrder)
{
    auto bag = [](std::initializer_list<std::pair<const char*, System::Object*>> values) {
        // A null value is stored as an entry of its own, so a case can tell a null entry from an
        // absent one.
        auto* made = cv::New<ParamBag>();
        for (const auto& [key, value] : values)
            made->Set(cv::Str(key), value);
        return made;
    };
    // A null bag asks for the defaults alone. In the second 1001 case SESSIONTEXT replaces
    // sessionText, so bag keys match without regard to case, and loginType=3 replaces 103 while
    // the other fields keep their defaults. In 1101 a null nameText writes the same as no
    // nameText. The 1201 and 5002 cases expect empty text although their bags hold values: entries
    // the request has no field for are ignored.
    const struct
    {
        int32_t code;
        ParamBag* bag;
        const char* fields;
    } cases[] = {
        {1001, nullptr,
         "&sessionText=svc1&sessionTime=102&loginType=103&accountState=104&loginId=svc5&deviceId=svc6&platformCode=107"
         "&clientCode=2&configText=svc8&buildText=svc9&languageCode=svc11&f1001a="},
        {1001, bag({{"SESSIONTEXT", cv::Str("given").Get()}, {"loginType", cv::BoxValue<int32_t>(3)}, {"configText", cv::Str("mine").Get()}}),
         "&sessionText=given&sessionTime=102&loginType=3&accountState=104&loginId=svc5&deviceId=svc6&platformCode=107"
         "&clientCode=2&configText=svc8&buildText=svc9&languageCode=svc11&f1001a="},
        {1002, nullptr, "&optionNumber=0&optionText=&deviceId=svc6"},
        {1104, nullptr, "&optionNumber=0&optionText=&deviceId=svc6"},
        {1101, bag({{"nameNumber", cv::BoxValue<int32_t>(4)}}), "&nameNumber=4&mainArg=0"},
        {1101, bag({{"nameNumber", cv::BoxValue<int32_t>(4)}, {"nameText", nullptr}}), "&nameNumber=4&mainArg=0"},
        {1105, nullptr, "&mainArg=0&firstText=&secondText=&thirdText="},
        {1201, bag({{"mainArg", cv::BoxValue<int32_t>(1)}}), ""},
        {1203, nullptr, "&mainLongArg=0&f1203a=0"},
        {1216, nullptr, "&mainArg=0&selectC=0&f1216a=50&f1216b=1"},
        {1221, nullptr, "&listArgA=0&listArgB=10"},
        {1223, bag({{"listArgB", cv::BoxValue<int32_t>(3)}}), "&listArgA=0&listArgB=3"},
        {1309, nullptr, "&leadNumber=0&firstText=&secondText=&thirdText=&f1309a=&f1309b="},
        {5002, bag({{"nameText", cv::Str("x").Get()}, {"kindCode", cv::BoxValue<int32_t>(1)}}), ""},
        {5003, nullptr, "&confirmByte=1"},
        {5003, bag({{"confirmByte", cv::BoxValue<uint8_t>(0)}}), "&confirmByte=0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fields(c.code, c.bag), c.fields) << c.code;

    // Required fields: a missing one raises, one of another type too.
    EXPECT_THROW(Fields(1102, nullptr), System::NullReferenceException*);
    // The boxed type must match the field exactly: an int64 holding 1 is not narrowed to the int32
    // the field wants.
    EXPECT_THROW(Fields(1102, bag({{"mainArg", cv::BoxValue<int64_t>(1)}})), System::InvalidCastException*);
    // The same rule for a byte field, even though the value 1 would fit into a byte.
    EXPECT_THROW(Fields(5003, bag({{"confirmByte", cv::BoxValue<int32_t>(1)}})), System::InvalidCastException*);
    // An entry that is present but null raises, whereas the 1203 case above, with no bag at all,
    // falls back to mainLongArg=0.
    EXPECT_THROW(Fields(1203, bag({{"mainLongArg", nullptr}})), System::NullReferenceException*);
}

TEST_F(ServerMessageTest, GoldenAnswersDecodeIntoTheirRecords)
{
    // 1204: units (keyed, 23 fields) and slots (typed), each element with bytes the client skips.
    ReplyWriter p1204;
    // Two leading 64-bit values, then the entry count, then the entry itself. BeginPart and
    // EndPart frame an entry, which lets the reader step to its end whatever it still holds.
    p1204.Int64(7).Int64(8).Int32(1).BeginPart();
    // The first three of the 23 fields. The third, 33, is the one read back as entryNumber below.
    p1204.Int64(900).Int32(2).Int32(33);
    for (int i = 4; i <= 15; ++i)
        i == 16 ? p1204.Text("x") : p1204.Int32(i);
    // Fields 16 to 23, with the time as field 19 and the note as field 22. The bytes after field
    // 23 belong to no field and have to be skipped before the slot list starts.
    p1204.Text("skin").Int32(17).Int32(18).Int64(1700000000000).Int32(20).Text("t21").Text("note").Int64(23).Bytes("extra").EndPart();
    // Two slots, the first with two surplus bytes. The checks below read the second one, which
    // comes out right only if the reader jumped over those bytes.
    p1204.Int32(2).BeginPart().Int64(5).Int32(1).Int32(2).Int32(3).Bytes("zz").EndPart().BeginPart().Int64(6).Int32(4).Int32(5).Int32(6).EndPart();
    ResponseBag* a1204 = Read(1204, p1204.Get());
    EXPECT_EQ(a1204->GetLong(CV_LIT(WireKeys::mainLongArg)), 7);
    EXPECT_EQ(a1204->GetLong(CV_LIT(u"f1204r")), 8);
    ServerRecord* unit = RecordAt(a1204, u"f1204s", 0);
    EXPECT_EQ(Utf8(unit->kind), "UserUnitData");
    EXPECT_EQ(unit->fields->GetInt(CV_LIT(WireKeys::entryNumber)), 33);
    // This record keeps the time as the 64-bit milliseconds sent, with no conversion to a
    // date-time.
    EXPECT_EQ(unit->fields->GetLong(CV_LIT(WireKeys::entryTime)), 1700000000000);
    EXPECT_EQ(Utf8(unit->fields->GetString(CV_LIT(WireKeys::entryNote))), "note");
    // The last of the 23 fields: if an earlier one had been read with the wrong width, this value
    // would be off.
    EXPECT_EQ(unit->fields->GetLong(CV_LIT(u"f1204q")), 23);
    ServerRecord* slot = RecordAt(a1204, u"f1204t", 1);
    // The first and last values of the slot are both 6 but differ in type: the id is unboxed as
    // int64, the last number as int32.
    EXPECT_EQ(cv::UnboxAs<int64_t>(slot->ValueAt(0)), 6);
    EXPECT_EQ(cv::UnboxAs<int32_t>(slot->ValueAt(3)), 6);

    // 1208: the second list's records hold entryKind 3 whatever the server sent.
    ReplyWriter p1208;
    p1208.Int64(1).Int32(2).Int64(3);
    // An item entry carries id, kind, item, count and time in this order. The numbers differ from
    // one another, so two swapped fields would show in the checks below.
    p1208.Int32(1).BeginPart().Int64(10).Int32(9).Int32(11).Int32(12).Int64(13).EndPart();
    // A material entry has four values, 20 to 23, and no slot among them, so the SlotCode checked
    // below has to be supplied by the reader.
    p1208.Int32(1).BeginPart().Int64(20).Int32(21).Int32(22).Int64(23).Bytes("more").EndPart();
    ResponseBag* a1208 = Read(1208, p1208.Get());
    auto* item = RecordAt<UserItemData>(a1208, u"f1208a", 0);
    EXPECT_EQ(item->key, 10);
    EXPECT_EQ(item->kind, 9);
    EXPECT_EQ(item->itemId, 11);
    EXPECT_EQ(item->count, 12);
    // The wire holds milliseconds and the record a date-time. Converting back to 13 shows that no
    // milliseconds are lost on the way.
    EXPECT_EQ(ServerClockState::ToUnixMillis(item->timeStamp), 13);
    auto* second = RecordAt<UserMaterialData>(a1208, u"f1208b", 0);
    EXPECT_EQ(second->UniqueId, 20);
    EXPECT_EQ(second->SlotCode, 3);
    EXPECT_EQ(second->MaterialId, 21);
    EXPECT_EQ(second->Count, 22);
    EXPECT_EQ(ServerClockState::ToUnixMillis(second->AcquiredAt), 23);

    // 1216: the first record takes the answer's selectC before reading its own values.
    ReplyWriter p1216;
    // The 44 stands among the answer's leading values and becomes value 0 of the first record. The
    // record's own values follow from "[7]", so "[7]" and 2 are values 1 and 2, and 2.5 is value
    // 3.
    p1216.Int32(1).Int32(44).Int32(50).Int32(1).Text("[7]").Int32(2).Single(2.5f).Text("b");
    p1216.Int32(0).Int32(0);
    ResponseBag* a1216 = Read(1216, p1216.Get());
    auto* first = cv::Cast<ServerRecord>(a1216->Get(CV_LIT(u"f1216c")));
    EXPECT_EQ(cv::UnboxAs<int32_t>(first->ValueAt(0)), 44);
    EXPECT_EQ(cv::UnboxAs<float>(first->ValueAt(3)), 2.5f);
    EXPECT_EQ(cv::Cast<cv::List<System::Object*>>(a1216->Get(CV_LIT(u"f1216d")))->get_Count(), 0) << "an empty list is stored";

    // 1222: its first value under its own key, then the full detail record.
    ReplyWriter p1222;
    // 99 is the answer's own value. The eleven after it, from the 64-bit 1 to "k", fill the detail
    // record, which is why its ValueAt(10) is "k".
    p1222.Int32(99).Int64(1).Int32(2).Int32(3).Int32(4).Text("e").Text("[]").Text("[1]").Text("[2]").Text("{}").Text("[3]").Text("k");
    ResponseBag* a1222 = Read(1222, p1222.Get());
    EXPECT_EQ(a1222->GetInt(CV_LIT(u"f1222a")), 99);
    // The value must not also appear under the shared mainLongArg key, where a handler of another
    // answer could take it for that argument.
    EXPECT_FALSE(a1222->Contains(CV_LIT(WireKeys::mainLongArg)));
    auto* detail = cv::Cast<ServerRecord>(a1222->Get(CV_LIT(WireKeys::detailRecord)));
    EXPECT_EQ(detail->ValueCount(), 11);
    EXPECT_EQ(Utf8(cv::Str(cv::Cast<System::String>(detail->ValueAt(10)))), "k");

    // 1227: the eight integers after an over-long list still land in place.
    ReplyWriter p1227;
    p1227.Int32(5).Int32(1).BeginPart().Int32(1).Int32(2).Text("c").Int32(4).Int32(5).Int32(6).Int32(7).Text("h").Text("i").Int32(10).Int32(11).Text("l");
    // Forty filler bytes after the twelve fields of the entry. If the reader went on from the last
    // field instead of the end of the entry, the integers below would be made of 0x7F bytes and
    // not of 10 to 80.
    p1227.Bytes(std::string(40, '\x7F')).EndPart();
    for (int i = 1; i <= 8; ++i)
        p1227.Int32(i * 10);
    ResponseBag* a1227 = Read(1227, p1227.Get());
    EXPECT_EQ(a1227->GetInt(CV_LIT(u"f1227b")), 10);
    EXPECT_EQ(a1227->GetInt(CV_LIT(u"f1227i")), 80);
    // No answer read so far in this test may have logged a line; surplus bytes in an entry are not
    // worth one. The call to front() runs only when the check fails, so an empty list does no harm
    // here.
    EXPECT_TRUE(gServerLines.empty()) << gServerLines.front();

    // 1402: the patches in wire order.
    ReplyWriter p1402;
    p1402.Int32(3).Text("x").Text("y").Int32(2);
    p1402.BeginPart().Text("ItemTable").Int32(1).Text("[]").EndPart();
    // The extra text lies inside the entry's frame and is skipped like the surplus bytes above.
    p1402.BeginPart().Text("StageTable").Int32(2).Text("{}").Text("ignored").EndPart();
    ResponseBag* a1402 = Read(1402, p1402.Get());
    EXPECT_EQ(Utf8(RecordAt(a1402, u"f1402a", 0)->kind), "MasterTablePatch");
    EXPECT_EQ(Utf8(cv::Str(cv::Cast<System::String>(RecordAt(a1402, u"f1402a", 1)->ValueAt(0)))), "StageTable");
    EXPECT_EQ(cv::UnboxAs<int32_t>(RecordAt(a1402, u"f1402a", 1)->ValueAt(1)), 2);
}

TEST_F(ServerMessageTest, ShortAnswersGiveZerosAndOneLine)
{
    // These answers stop between two fields. That is tolerated, unlike a list of record classes
    // that stops before its last entry, which the test of bad values expects to be refused.
    const struct
    {
        int32_t code;
        std::string payload;
    } cases[] = {
        {1230, ReplyWriter().Int32(1).Int32(2).Get()},
        {1225, ReplyWriter().Int32(1).Get()},
        {5002, ReplyWriter().Int32(50).Get()},
    };
    for (const auto& c : cases)
    {
        // The lines are compared as a whole list below, so a line left from the case before would
        // fail this one.
        gServerLines.clear();
        ResponseBag* bag = Read(c.code, c.payload);
        ASSERT_NE(bag, nullptr) << c.code;
        EXPECT_EQ(gServerLines, std::vector<std::string>{"Server answer " + std::to_string(c.code) +
                                                   " ended early; the missing fields read as zero"})
            << c.code;
    }
    ResponseBag* a1230 = Read(1230, ReplyWriter().Int32(1).Int32(2).Get());
    // Values that arrived before the end are kept: the second integer is read as entryNumber, and
    // f1230a after it is the first to read as zero.
    EXPECT_EQ(a1230->GetInt(CV_LIT(WireKeys::entryNumber)), 2);
    EXPECT_EQ(a1230->GetInt(CV_LIT(u"f1230a")), 0);
    ResponseBag* a1225 = Read(1225, ReplyWriter().Int32(1).Get());
    // A list that was not sent is stored as an empty list and not as null, so its count can be
    // asked for directly.
    EXPECT_EQ(cv::Cast<cv::List<System::Object*>>(a1225->Get(CV_LIT(u"f1225a")))->get_Count(), 0);
    EXPECT_EQ(Utf8(Read(5002, ReplyWriter().Int32(50).Get())->GetString(CV_LIT(WireKeys::kindText))), "");
}

// Lists of the record classes: an answer holding one value that does not convert, or a list whose
// entries are cut short, is refused whole with one line naming the code, the key and the value;
// a good answer reads into the classes, 64-bit ids exactly.
// The possession lists (parties, placed objects, equipment, item and material stacks, the route)
// read into the player's own record classes, each wire field into the row of its place.
TEST_F(ServerMessageTest, PossessionListsReadIntoTheirRecords)
{
    ReplyWriter p1205;
    p1205.Int32(0).Int32(0).Int32(2);
    // A party is sent as kind, number and a JSON text of member ids. The 0 in the middle is kept
    // as an entry, hence the count of 3 below.
    p1205.BeginPart().Int32(2).Int32(1).Text("[9000000000000001,0,3]").EndPart();
    // An empty text stands for no members and gives an empty list, although it is not valid JSON.
    p1205.BeginPart().Int32(4).Int32(2).Text("").EndPart();
    ResponseBag* a1205 = Read(1205, p1205.Get());
    auto* party = RecordAt<UserPartyData>(a1205, u"f1205f", 0);
    EXPECT_EQ(party->PartyKind, 2);
    EXPECT_EQ(party->PartyNumber, 1);
    ASSERT_EQ(party->MemberIds->get_Count(), 3);
    EXPECT_EQ(party->MemberIds->get_Item(0), 9000000000000001) << "64-bit member ids read exactly";
    EXPECT_EQ(RecordAt<UserPartyData>(a1205, u"f1205f", 1)->MemberIds->get_Count(), 0);

    ReplyWriter p1206;
    p1206.Int32(0).Int32(0).Int32(0).Int32(0).Int32(1).BeginPart().Int32(11).Int32(501).Int32(3).EndPart();
    auto* placed = RecordAt<UserPlacedObjectData>(Read(1206, p1206.Get()), u"f1206b", 0);
    EXPECT_EQ(placed->GroupId, 11);
    EXPECT_EQ(placed->MasterId, 501);
    EXPECT_EQ(placed->Level, 3);

    ReplyWriter p1207;
    p1207.Int64(0).Int32(0).Int64(0).Int32(1).BeginPart().Int64(9000000000000001).Int32(100).Int32(210001).Int32(2);
    // The numbers 1 to 8 go to the stat and option fields, each with its own value so that its
    // place can be told.
    p1207.Int64(1500000000000).Int64(77).Int32(1).Int32(2).Int32(3).Int32(4).Int32(5).Int32(6).Int32(7).Int32(8);
    p1207.Text("[0,4]").EndPart();
    auto* piece = RecordAt<UserEquipmentData>(Read(1207, p1207.Get()), u"f1207g", 0);
    EXPECT_EQ(piece->UniqueId, 9000000000000001);
    EXPECT_EQ(piece->SlotCode, UserEquipmentData::kWornSlot);
    EXPECT_EQ(piece->EquipmentId, 210001);
    // 1500000000000 milliseconds after 1970-01-01 is 2017-07-14 02:40:00 UTC.
    EXPECT_EQ(piece->AcquiredAt, System::DateTime(2017, 7, 14, 2, 40, 0));
    EXPECT_EQ(piece->OwnerUnitId, 77);
    // One sum checks two fields. With the values 1 to 8 on the wire, 508 is reached only by Stat5
    // = 5 and Option3 = 8, the fifth and the last of them.
    EXPECT_EQ(piece->Stat5 * 100 + piece->Option3, 508);
    EXPECT_EQ(Utf8(JsonUtil::Serialize(piece->Tags)), "[0,4]");

    ReplyWriter p1209;
    // After the leading 64-bit value come the route's eleven values. The two lists travel as JSON
    // texts, in third and eighth place, and the last value, 11, ends up in Property11.
    p1209.Int64(0).Int32(7).Int32(2).Text("[400001,400002]").Int32(4).Int32(5).Text("a").Text("b");
    p1209.Text("[11,12]").Text("").Int32(10).Int32(11);
    // The route is a single record stored directly under its key, not an entry of a list, so
    // RecordAt does not apply.
    auto* route = Read(1209, p1209.Get())->GetObject<UserRouteData>(CV_LIT(u"f1209l"));
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->GetCurrentStageId(), 400002);
    EXPECT_EQ(route->GetCurrentMapId(), 12);
    EXPECT_EQ(Utf8(route->Text2), "b");
    EXPECT_EQ(route->Property11, 11);
}

TEST_F(ServerMessageTest, RecordListsWithABadValueRefuseTheWholeAnswer)
{
    // Writes the thirteen values of one timed entry. The start time is the eighth, which is why
    // the wire form is read with ValueAt(7) at the end of this test.
    auto entry1210 = [](ReplyWriter& p, int64_t id, int64_t startMillis) {
        p.BeginPart().Int64(id).Int32(2).Text("t").Int32(4).Int32(5).Text("6").Text("7").Int64(startMillis);
        p.Int32(60).Text("10").Text("11").Int32(12).Text("13").EndPart();
    };
    // The reward list is the fourth of five values and is passed as raw text, so a case can send
    // broken JSON in it.
    auto entry1211 = [](ReplyWriter& p, int64_t id, const char* rewards) {
        p.BeginPart().Int64(id).Int32(3).Int32(4).Text(rewards).Int32(5).EndPart();
    };
    // The payload is a function, so it is built when its case runs. The line is the start of the
    // expected log text; null means that the answer has to be read without a line.
    const struct
    {
        const char* name;
        int32_t code;
        std::function<std::string()> payload;
        const char* line;  // null: read
    } cases[] = {
        {"good timed entries", 1210, [&] {
             ReplyWriter p;
             p.Int32(0).Int64(0).Int32(2);
             entry1210(p, 9000000000000001, 1500000000000);
             entry1210(p, 2, 0);
             return p.Get();
         }, nullptr},
        {"a time past the date range", 1210, [&] {
             ReplyWriter p;
             p.Int32(0).Int64(0).Int32(2);
             entry1210(p, 1, 1500000000000);
             // The first entry is good and the second is not, so the case also shows that a good
             // entry does not save the answer. The time lies millions of years ahead, far past
             // year 9999 where the date-time range ends.
             entry1210(p, 2, 300000000000000000);
             return p.Get();
         }, "Server answer 1210 refused: Value for key 'start_at' refused: '300000000000000000'"},
        {"a reward list that is not JSON", 1211, [&] {
             ReplyWriter p;
             p.Int32(0).Int32(0).Int32(2);
             entry1211(p, 1, "[1,2]");
             entry1211(p, 2, "[1,");
             return p.Get();
         }, "Server answer 1211 refused: Value for key 'claimed_rewards' refused: '[1,'"},
        {"a count past the entries", 1211, [&] {
             ReplyWriter p;
             // The count promises three entries and one follows. The entry that is there is whole,
             // so the count alone causes the refusal.
             p.Int32(0).Int32(0).Int32(3);
             entry1211(p, 1, "[]");
             return p.Get();
         }, "Server answer 1211 refused: its ServerEntry1211 list ends before its last entry"},
        {"the last entry cut off", 1203, [&] {
             ReplyWriter p;
             p.Int64(1).Int64(2).Int32(2).BeginPart().Int64(5).Int32(6).Int32(7).EndPart();
             p.BeginPart().Int64(8).Int32(9).Int32(10).EndPart();
             const std::string whole = p.Get();
             // Three bytes off the end leave the second entry shorter than it was written while
             // the count still says 2.
             return whole.substr(0, whole.size() - 3);
         }, "Server answer 1203 refused: its ServerEntry1203 list ends before its last entry"},
        {"a count no payload can hold", 1203, [&] { return ReplyWriter().Int64(1).Int64(2).Int32(1000000).Get(); },
         "Server answer 1203 refused: its ServerEntry1203 list ends before its last entry"},
        {"equipment tags that are not JSON", 1207, [&] {
             ReplyWriter p;
             p.Int64(0).Int32(0).Int64(0).Int32(1).BeginPart().Int64(1).Int32(2).Int32(3).Int32(4).Int64(5).Int64(6);
             p.Int32(7).Int32(8).Int32(9).Int32(10).Int32(11).Int32(12).Int32(13).Int32(14).Text("[0,").EndPart();
             return p.Get();
         }, "Server answer 1207 refused: Value for key 'tags' refused: '[0,'"},
        {"an item stack time past the date range", 1208, [&] {
             ReplyWriter p;
             p.Int64(0).Int32(0).Int64(0).Int32(1).BeginPart().Int64(1).Int32(1).Int32(2).Int32(3);
             p.Int64(300000000000000000).EndPart().Int32(0);
             return p.Get();
         }, "Server answer 1208 refused: Value for key 'acquired_at' refused: '300000000000000000'"},
        {"a material list cut short", 1208, [&] {
             ReplyWriter p;
             // The leading zero count makes the item list empty, so the failure lies in the
             // material list. The log line tells the two apart by name, 1208A for items and 1208B
             // for materials.
             p.Int64(0).Int32(0).Int64(0).Int32(0).Int32(2).BeginPart().Int64(1).Int32(2).Int32(3).Int64(4).EndPart();
             return p.Get();
         }, "Server answer 1208 refused: its ServerEntry1208B list ends before its last entry"},
        {"100,000 item stacks, two of them sent", 1208, [&] {
             ReplyWriter p;
             p.Int64(0).Int32(0).Int64(0).Int32(100000);
             for (int64_t uid = 1; uid <= 2; ++uid)
                 p.BeginPart().Int64(uid).Int32(1).Int32(203001).Int32(1).Int64(0).EndPart();
             return p.Get();
         }, "Server answer 1208 refused: its ServerEntry1208A list ends before its last entry"},
        {"party members that are not a list of numbers", 1205, [&] {
             ReplyWriter p;
             // This text is valid JSON, but "x" is not a number, and one such member is enough to
             // refuse the answer.
             p.Int32(0).Int32(0).Int32(1).BeginPart().Int32(1).Int32(1).Text("[1,\"x\"]").EndPart();
             return p.Get();
         }, "Server answer 1205 refused: Value for key 'member_ids' refused"},
        {"a route whose stage list is not JSON", 1209, [&] {
             ReplyWriter p;
             p.Int64(0).Int32(7).Int32(1).Text("[4000").Int32(0).Int32(0).Text("").Text("").Text("").Text("");
             p.Int32(0).Int32(0);
             return p.Get();
         }, "Server answer 1209 refused: Value for key 'stage_ids' refused: '[4000'"},
    };
    for (const auto& c : cases)
    {
        gServerLines.clear();
        RequestCallbacks* message = MessageFactory::Create(c.code);
        auto* reader = cv::New<ResponseReader>();
        // The reply itself must decode, so that a refusal below comes from the message's own
        // fields and not from the header around them.
        ASSERT_TRUE(reader->Decode(GameTests::ToArray(ReplyWriter::Reply(0, 5, "", c.code, "", c.payload())), 0));
        const bool read = message->TryReadResponse(reader);
        EXPECT_EQ(read, c.line == nullptr) << c.name;
        if (c.line == nullptr)
        {
            EXPECT_TRUE(gServerLines.empty()) << c.name;
            continue;
        }
        // Stops this test if the count is wrong, because the next check reads the first line.
        ASSERT_EQ(gServerLines.size(), 1u) << c.name;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. The line for member_ids is given without its value, and text after the
        // prefix is accepted.
        EXPECT_EQ(gServerLines[0].rfind(c.line, 0), 0u) << c.name << ": " << gServerLines[0];
    }

    ReplyWriter good;
    good.Int32(0).Int64(0).Int32(2);
    entry1210(good, 9000000000000001, 1500000000000);
    entry1210(good, 2, 0);
    ResponseBag* answer = Read(1210, good.Get());
    auto* first = cv::Cast<TimedEntryRecord>(RecordAt(answer, u"f1210b", 0));
    EXPECT_EQ(first->InstanceId, 9000000000000001);
    // The class keeps the start as milliseconds. The two checks after it show the other views of
    // the same field: ValueAt gives the int64 as sent, GetValue by key gives a date-time.
    EXPECT_EQ(first->StartAt, 1500000000000);
    EXPECT_EQ(cv::UnboxAs<int64_t>(first->ValueAt(7)), 1500000000000) << "the wire form for the handlers";
    EXPECT_EQ(cv::UnboxAs<System::DateTime>(first->GetValue(CV_LIT(u"start_at"))),
              System::DateTime(2017, 7, 14, 2, 40, 0));
    EXPECT_EQ(Utf8(first->kind), "ServerEntry1210");
}

TEST_F(ServerMessageTest, TheSessionStartSetsTheIdentityAndTheKeepAlive)
{
    ServerUrlConfig::ConfigureSocket(CV_LIT(u"127.0.0.1:1"));
    auto* client = cv::New<ServerClient>();
    // The handle holds the client until FreeHandle at the end of the test; every path that uses
    // the raw pointer lies between the two.
    const uint32_t handle = cv::NewStrongHandle(cv::ObjectOf(client));
    client->Init();
    // Read is given no client, so the answer can reach this one only through the shared instance.
    // It has to be set before the answer is read.
    ServerClient::SetInstance(client);
    // The checks below go through client->connection, so the test stops here if there is none.
    ASSERT_TRUE(client->EnsureConnection());
    ReplyWriter answer;
    answer.Int32(42).Text("session-key").Int32(1).Int32(0).Text("s").Int64(5).Int32(6).Text("h").Int64(9).Int32(10).Text("k");
    // Reading the answer is what starts the session: nothing else in this test sets the user id,
    // the session key or the heartbeat body.
    ResponseBag* bag = Read(1001, answer.Get());
    EXPECT_EQ(bag->GetInt(CV_LIT(WireKeys::grantedUserId)), 42);
    EXPECT_EQ(ServerUrlConfig::UserId(), 42);
    const std::string prefix = Utf8(ServerUrlConfig::RequestText());
    EXPECT_NE(prefix.find("skey=session-key&uid=42"), std::string::npos) << prefix;
    ASSERT_NE(client->connection->heartbeatBody, nullptr);
    const cv::Array<uint8_t>* body = client->connection->heartbeatBody;
    // The request text starts at the fifth byte of the body, so the first four are left out of the
    // search.
    const std::string sent(reinterpret_cast<const char*>(body->Elements()) + 4, static_cast<size_t>(body->Length() - 4));
    EXPECT_NE(GameTests::Unescape(sent).find("&uid=42&"), std::string::npos);
    EXPECT_NE(GameTests::Unescape(sent).find("&code=1&"), std::string::npos);
    // The shared instance is cleared before the client is disconnected and its handle freed, so
    // later tests do not find this client through it.
    ServerClient::SetInstance(nullptr);
    client->Disconnect();
    cv::FreeHandle(handle);
}
}  // namespace

namespace
{
TEST_F(ServerMessageTest, TheLoginAnswersInJsonAndSetsTheServerClock)
{
    // The clock and the request manager outlive a test. Without these resets, IsSet could be true
    // from an earlier one and answerCount could exceed the 1 expected below.
    ServerClock::ResetForTests();
    ServerRequestManager::ResetForTests();
    // After a session the login still goes out without an identity.
    ServerUrlConfig::SetUserId(42);
    ServerUrlConfig::SetSessionKey(CV_LIT(u"key"));
    MessageFactory::Create(101)->WriteRequest(ServerUrlConfig::GetRequestWriter(), nullptr);
    const std::string text = Utf8(ServerUrlConfig::RequestText());
    // Finds the token field, steps past its own ampersand and compares from the next one on. The
    // token's value is thereby left out and only the login's fields are compared.
    EXPECT_EQ(text.substr(text.find('&', text.find("&stoken=") + 1)), "&operation=login&loginType=103&loginId=svc5&deviceId=svc6&accountState=104&platformCode=107"
                      "&clientCode=2&configText=svc8&buildText=svc9&countryCode=svc10&languageCode=svc11&f101h=svc12"
                      "&f101i=svc13&f101j=1&f101k=1");
    EXPECT_NE(text.find("&skey=&uid=0&"), std::string::npos) << text;

    // One hour ahead of this machine. A clock that ignored the answer would be off by 3600000 ms,
    // far more than the 1000 ms allowed below.
    const int64_t serverMillis = ServerClockState::ToUnixMillis(System::DateTime::get_UtcNow()) + 3600000;
    // The texts are percent-encoded inside the JSON: %20 and + both become a space and %26 becomes
    // an ampersand, as the checks on the bag show.
    const std::string json = R"({"code":0,"message":"","data":{"loginType":1,"accountState":2,"sessionText":"a%20b",)"
                             R"("sessionTime":4,"sessionNumber":5,"f101a":6,"f101b":"seven","accountText":"e+ight",)"
                             R"("f101c":"nine","serverTime":)" + std::to_string(serverMillis) +
                             R"(,"f101d":11,"f101e":"twelve","f101f":13,"f101g":"four%26teen"}})";
    ServerUrlConfig::Configure(CV_LIT(u"http://127.0.0.1/api"), 1, false);
    auto* client = cv::New<ServerClient>();
    const uint32_t handle = cv::NewStrongHandle(cv::ObjectOf(client));
    client->Init();
    // A finished HTTP download of the code's JSON envelope, handed to the result handling.
    const auto deliver = [client](int32_t code, const std::string& body) {
        // The record of deliveries is shared, so it starts anew for each one. Otherwise the
        // completed and failed lists would still hold the results of the delivery before.
        GameTests::Seen() = GameTests::Delivered();
        auto* request = cv::New<WwwResponse>();
        request->requestCode = code;
        request->message = ServerClient::CreateMessage(code, GameTests::RecordingHandler(), GameTests::RecordingCompleted(),
                                                       GameTests::RecordingFailed(), nullptr);
        request->reader = cv::New<ResponseReader>(client->httpParser);
        // The body goes in as bytes, as a download would leave it, so the JSON is parsed by the
        // result handling itself.
        request->downloadBytes = GameTests::ToArray(body);
        client->HandleHttpResult(request);
    };
    deliver(101, json);
    EXPECT_EQ(GameTests::Seen().completed, std::vector<int32_t>{0});
    ResponseBag* bag = GameTests::LastBag();
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(bag->get_Count(), 26) << "the account answer's 14 members and the login's own 12";
    // The JSON has no clientAllowed. The member is in the bag all the same and holds 1, not zero.
    EXPECT_EQ(bag->GetInt(CV_LIT(u"clientAllowed")), 1) << "an absent member keeps its default";
    EXPECT_EQ(Utf8(bag->GetString(CV_LIT(WireKeys::sessionText))), "a b");
    EXPECT_EQ(Utf8(bag->GetString(CV_LIT(WireKeys::accountText))), "e ight");
    EXPECT_EQ(Utf8(bag->GetString(CV_LIT(u"f101g"))), "four&teen");
    EXPECT_EQ(bag->GetLong(CV_LIT(u"serverTime")), serverMillis);
    EXPECT_EQ(bag->GetInt(CV_LIT(u"f101f")), 13);
    EXPECT_TRUE(ServerClock::IsSet());
    EXPECT_LT(std::llabs(ServerClock::NowUnixMillis() - serverMillis), 1000);
    EXPECT_EQ(ServerRequestManager::GetInstance()->accountHandler->answerCount, 1);

    // 102's JSON answer: two members, the text unescaped; a reply without data fails with 104.
    for (const bool withData : {true, false})
    {
        deliver(102, withData ? R"({"code":0,"data":{"mainArg":3,"accountText":"x%21"}})" : R"({"code":0})");
        if (withData)
        {
            // The bag is read only after the reply is known to have completed; the reply without
            // data takes the other branch and is looked for among the failures.
            ASSERT_EQ(GameTests::Seen().completed, std::vector<int32_t>{0});
            EXPECT_EQ(GameTests::LastBag()->GetInt(CV_LIT(WireKeys::mainArg)), 3);
            EXPECT_EQ(Utf8(GameTests::LastBag()->GetString(CV_LIT(WireKeys::accountText))), "x!");
        }
        else
            EXPECT_EQ(GameTests::Seen().failed, std::vector<int32_t>{104});
    }
    cv::FreeHandle(handle);
}
}  // namespace
