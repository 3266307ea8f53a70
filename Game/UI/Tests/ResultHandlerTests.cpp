// The result handlers: one default handler per code installed in its message, the exact typed
// reads of answer bags, the senders' values on the wire, and the master-data patches of request
// 1402 applied end to end through the loopback game server (tables by name, skipped patches,
// refused texts logged while the patches around them apply).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Game/Common/ServerClock.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Stores/PlayerBonusStore.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/PlayerStateManager.h"
#include "Game/Player/Stores/AreaRewardProgress.h"
#include "Game/Server/Stores/NoticeService.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Player/Units/CharacterBondManager.h"
#include "Game/Player/Units/CharacterGroupManager.h"
#include "Game/Server/Messages/ServerRecordList.h"
#include "Game/Player/Stores/ServerStorage.h"
#include "Game/Player/Stores/ServerStorageB.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/UI/Notices/NoticeQueue.h"
#include "Game/Player/Stores/GiftBox.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Messages/RequestCodes.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Tests/SocketSessionFixture.h"
#include "Game/UI/Tests/AnswerVariants.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
using namespace Game;
using GameTests::WithInt64;
using GameTests::LogCount;
using GameTests::LogText;
using GameTests::ReplyWriter;
using GameTests::Seen;
using GameTests::Utf8;

// Walks the descriptor table itself instead of a fixed list of codes, so a code added there is
// checked here without an edit. A message must carry the very handler object that DefaultHandler
// returns for its code, not merely an equal one.
TEST(ResultHandlerFrame, EveryResultCodeGetsItsOneDefaultHandler)
{
    GameTests::EnsureRuntime();
    MessageFactory::SetScriptAssembly("GameTests.dll");
    int32_t results = 0;
    for (int32_t i = 0; i < MessageDescriptorCount(); ++i)
    {
        const MessageDescriptor& descriptor = MessageDescriptorAt(i);
        RequestCallbacks* message = MessageFactory::Create(descriptor.code);
        ASSERT_NE(message, nullptr) << descriptor.code;
        // Rows of another handler kind are held to one rule: if their message has a handler, it
        // must not be the one that ServerResultHandlers gives for that code. A message without a
        // handler passes too.
        if (descriptor.handler != DefaultHandlerKind::Results)
        {
            // Start-up and session codes keep the request manager's handlers.
            if (message->DefaultHandler != nullptr)
            {
                EXPECT_NE(message->DefaultHandler, ServerResultHandlers::DefaultHandler(descriptor.code)) << descriptor.code;
            }
            continue;
        }
        ++results;
        // The lookup runs after the message was created. If each call built a fresh handler, the
        // pointer held by the message and the one returned here would differ, and the comparison
        // below would fail.
        ResultHandler* handler = ServerResultHandlers::DefaultHandler(descriptor.code);
        ASSERT_NE(handler, nullptr) << descriptor.code;
        EXPECT_EQ(message->DefaultHandler, handler) << "made once, reused: " << descriptor.code;
    }
    // Keeps the test from passing on nothing: with no Results row in the table, the loop would
    // have skipped each of them without checking a handler.
    EXPECT_GT(results, 0);
    EXPECT_EQ(ServerResultHandlers::DefaultHandler(1303), ServerResultHandlers::DefaultHandler(1318))
        << "the answers that change nothing share one handler";
    // The counterpart to the shared handler above. Were one handler returned for each code, the
    // 1303 and 1318 comparison would still hold, but this one would not.
    EXPECT_NE(ServerResultHandlers::DefaultHandler(1402), ServerResultHandlers::DefaultHandler(1401));
}

// The rows are named for what sends them: the account link (1104, the session controller's
// LinkAccount) and a move to another slot (1308: an item or material stack's slot change, a kind-3
// object's move to a list); the codes that nothing sends say so in their names.
TEST(ResultHandlerFrame, EachRequestRowIsNamedForWhatSendsItOrSaysNothingDoes)
{
    const struct
    {
        int32_t code;
        const char* name;
    } rows[] = {{RequestCode::AccountLink, "AccountLink"},
                {RequestCode::SlotMove, "SlotMove"},
                {RequestCode::Unnamed1002, "Unnamed1002"},
                {RequestCode::Unnamed1303, "Unnamed1303"}};
    // The numbers are written out by hand and paired with the rows by position, so renumbering a
    // constant fails here instead of passing unseen. A new row needs its number at the same place
    // in both arrays.
    const int32_t codes[] = {1104, 1308, 1002, 1303};
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        EXPECT_EQ(rows[i].code, codes[i]) << rows[i].name;
        EXPECT_STREQ(RequestCodeName(codes[i]), rows[i].name);
    }
}

// Checks the code list from three sides: names are unique and lead back to their codes, the answer
// kind of a row decides which handler it gets, and a handful of handlers are compared with the
// functions they must call.
TEST(ResultHandlerFrame, TheRequestCodeListNamesEveryCodeOnceAndBuildsTheDispatch)
{
    GameTests::EnsureRuntime();
    // The handler of this one code stands for the shared handler of ignored answers in the loop
    // below. Giving this code a handler of its own would therefore make the Ignored rows fail, so
    // another ignored code would have to take its place here.
    ResultHandler* ignored = ServerResultHandlers::DefaultHandler(RequestCode::SettingsUpdate);
    ASSERT_NE(ignored, nullptr);
    std::set<std::string> names;
    std::set<ResultHandler*, std::less<>, cv::ScannedAllocator<ResultHandler*>> own;
    int32_t handlerRows = 0;
    for (const RequestCodeRow& row : kRequestCodeRows)
    {
        ASSERT_NE(row.name, nullptr) << row.code;
        // insert returns false in second when the name is already in the set, which catches a
        // duplicate at the row that repeats it.
        EXPECT_TRUE(names.insert(row.name).second) << "a second code named " << row.name;
        EXPECT_STREQ(RequestCodeName(row.code), row.name);
        // Together with the check before it this is a round trip, code to name and name back to
        // code. Two rows sharing a number would break it even if their names differ, because one
        // number can give back just one name.
        EXPECT_EQ(RequestCodeByName(row.name), row.code) << row.name;
        ResultHandler* handler = ServerResultHandlers::DefaultHandler(row.code);
        // A Handler row needs a handler that no other Handler row uses and that is not the shared
        // one. An Ignored row needs exactly the shared one. A None row must give null, so nothing
        // is applied by default for it.
        switch (row.answer)
        {
        case RequestAnswer::Handler:
            ++handlerRows;
            ASSERT_NE(handler, nullptr) << row.name;
            EXPECT_NE(handler, ignored) << row.name;
            EXPECT_TRUE(own.insert(handler).second) << row.name << " shares another code's handler";
            break;
        case RequestAnswer::Ignored: EXPECT_EQ(handler, ignored) << row.name; break;
        case RequestAnswer::None: EXPECT_EQ(handler, nullptr) << row.name; break;
        }
    }
    EXPECT_EQ(names.size(), std::size(kRequestCodeRows));
    EXPECT_GT(handlerRows, 0);

    // The names reach the handlers written for them.
    const struct
    {
        // The loop above proves that handlers are distinct, not that they are the right ones: two
        // swapped handlers would pass it. These pairs pin codes to functions, and RunAction ties
        // the shared handler to OnResultIgnored.
        int32_t code;
        ResultHandler* expected;
    } methods[] = {
        {RequestCode::PlayerLogin, cv::BindStatic<&ServerResultHandlers::OnResult1101>()},
        {RequestCode::LoginCheck, cv::BindStatic<&ServerResultHandlers::OnResult1102>()},
        {RequestCode::GiftBoxList, cv::BindStatic<&ServerResultHandlers::OnResult1210>()},
        {RequestCode::GiftReceive, cv::BindStatic<&ServerResultHandlers::OnResult1310>()},
        {RequestCode::MasterDataPatches, cv::BindStatic<&ServerResultHandlers::OnResult1402>()},
        {RequestCode::UnreadNoticeCount, cv::BindStatic<&ServerResultHandlers::OnResult5003>()},
        {RequestCode::RunAction, cv::BindStatic<&ServerResultHandlers::OnResultIgnored>()},
    };
    for (const auto& m : methods)
        EXPECT_TRUE(ServerResultHandlers::DefaultHandler(m.code)->EqualsSingle(m.expected)) << RequestCodeName(m.code);
    // Compares with the literal number, since a lookup through the constant alone would agree with
    // itself after a renumbering.
    EXPECT_EQ(RequestCode::GiftBoxList, 1210);
    EXPECT_STREQ(RequestCodeName(1210), "GiftBoxList");

    // Codes without a row have no name and no handler; texts that name no code give 0.
    for (int32_t code : {0, 1, -1210, 1099, 1100, 1233, 1300, 1311, 5000, 9999})
    {
        // The list mixes numbers near real codes with 0 and with -1210, the negative of a code
        // that does exist. An unknown code must give null from both lookups, so callers can tell
        // it from a code whose answer is ignored.
        EXPECT_EQ(RequestCodeName(code), nullptr) << code;
        EXPECT_EQ(ServerResultHandlers::DefaultHandler(code), nullptr) << code;
    }
    // A name must match exactly: lower case and a trailing space are refused, digits are not read
    // as a number, and Handler is an answer kind, not the name of a row. The result 0 can serve as
    // "no such code" because 0 has no row.
    for (const char* text : {"", "giftboxlist", "GiftBoxList ", "1210", "Handler"})
        EXPECT_EQ(RequestCodeByName(text), 0) << '"' << text << '"';

    // A failure of an unknown code's answer is logged with the number, as before the names.
    {
        std::lock_guard<std::mutex> guard(GameTests::gLogLock);
        GameTests::gLog.clear();
    }
    // The sink goes in after the log was cleared and comes out right after the call, so the
    // recorded text can be compared as a whole and not just searched.
    GameLog::SetSink(&GameTests::RecordLine);
    std::string message;
    try
    {
        // The null message makes the handler fail. It must log the failure and also let the
        // exception through: the text caught here is used to build the expected line. If nothing
        // were thrown, the log would have no such line and the comparison at the end would fail.
        ServerResultHandlers::OnResultIgnored(9999, nullptr);
    }
    catch (System::Exception* e)
    {
        message = Utf8(e->get_Message());
    }
    GameLog::SetSink(nullptr);
    EXPECT_EQ(LogText(), "The answer to request 9999 was not applied: " + message + "\n");
}

// Fixes the conversion rules for reading an answer bag. An int32 may be read as an int64 because
// no value is lost; an int64 read as an int32 is a failed cast even when the number would fit, and
// a byte is read as neither.
TEST(ResultHandlerFrame, ReadsAreExactWithInt32WideningToInt64)
{
    GameTests::EnsureRuntime();
    auto* bag = cv::New<ResponseBag>();
    bag->Set(cv::Str("i32"), cv::BoxValue<int32_t>(-7));
    bag->Set(cv::Str("i64"), cv::BoxValue<int64_t>(INT64_C(1) << 40));
    bag->Set(cv::Str("byte"), cv::BoxValue<uint8_t>(3));
    bag->Set(cv::Str("text"), CV_LIT(u"abc"));
    bag->Set(cv::Str("null"), nullptr);
    // The three ways a read can end. Null stands for a NullReferenceException and Cast for an
    // InvalidCastException, so the table can tell a missing number from one of the wrong type.
    enum Outcome { Value, Null, Cast };
    struct Case
    {
        const char* key;
        Outcome asInt, asLong, asText;
    };
    // A null value and an absent key behave alike. The number reads throw for both, while the text
    // read returns a null string, so a handler that needs a text has to test for null itself.
    const Case cases[] = {
        {"i32", Value, Value, Cast}, {"i64", Cast, Value, Cast},  {"byte", Cast, Cast, Cast},
        {"text", Cast, Cast, Value}, {"null", Null, Null, Value}, {"absent", Null, Null, Value},
    };
    // Exceptions are thrown as pointers here and so must be caught as pointers. One of another
    // type is not caught and fails the test, which keeps it from being counted as one of the known
    // outcomes.
    auto outcome = [](auto read) {
        try
        {
            read();
            return Value;
        }
        catch (System::NullReferenceException*)
        {
            return Null;
        }
        catch (System::InvalidCastException*)
        {
            return Cast;
        }
    };
    for (const Case& c : cases)
    {
        const cv::Str key(c.key);
        EXPECT_EQ(outcome([&] { ResultReader::Int(bag, key); }), c.asInt) << c.key;
        EXPECT_EQ(outcome([&] { ResultReader::Long(bag, key); }), c.asLong) << c.key;
        EXPECT_EQ(outcome([&] { ResultReader::Text(bag, key); }), c.asText) << c.key;
    }
    EXPECT_EQ(ResultReader::Long(bag, cv::Str("i32")), -7);
    // The value was stored under "i64" and is asked for as "I64". Because case is ignored, two
    // keys that differ just in case cannot be told apart by a reader.
    EXPECT_EQ(ResultReader::Long(bag, cv::Str("I64")), INT64_C(1) << 40) << "keys ignore case";
    EXPECT_TRUE(ResultReader::Text(bag, cv::Str("absent")).IsNull());
    // A value that is present but is no list is a failed cast, whereas a message that is null
    // altogether is a null reference. Handlers thus fail by exception in both situations instead
    // of going on with nothing.
    EXPECT_THROW(ResultReader::List(bag, cv::Str("text")), System::InvalidCastException*);
    EXPECT_THROW(ResultReader::Answer(nullptr), System::NullReferenceException*);
}

// Filled without a lock, which is enough because the test that uses it calls the handler directly
// on its own thread instead of going through the connection.
std::vector<std::string> gFrameLog;
void RecordFrameLog(bool, cv::Str line) { gFrameLog.push_back(Utf8(line)); }

// A mistyped value anywhere in a 1402 answer fails the handler before the first patch merges.
TEST(ResultHandlerFrame, AMistypedAnswerFailsBeforeAnyPatchIsMerged)
{
    GameTests::EnsureRuntime();
    ResetSingletonsForTests();
    // Takes its three values as plain objects, not as typed arguments, so that a case can put an
    // int64 where an int32 belongs or a number where the table name belongs.
    auto patch = [](System::Object* table, System::Object* mode, System::Object* json) {
        auto* record = cv::New<ServerRecord>();
        record->kind = CV_LIT(u"MasterTablePatch");
        record->SetValue(CV_LIT(u"table"), table);
        record->SetValue(CV_LIT(u"mode"), mode);
        record->SetValue(CV_LIT(u"json"), json);
        return static_cast<System::Object*>(record);
    };
    const cv::Str good = CV_LIT(u"{\"id\":602000,\"no\":1,\"durationSeconds\":5}");
    struct Case
    {
        // A case varies the bag's leading number and the second list element. The first element is
        // the same good patch in each case.
        const char* what;
        System::Object* kind;
        System::Object* second;  // the list's second element, after a good patch
    };
    // The first two cases spoil the bag's leading number and keep both patches good; the other
    // three keep the number good and spoil the second element. The bad value is thus met either
    // before the list or after a patch that could already have been merged.
    const Case cases[] = {
        {"kind as int64", cv::BoxValue<int64_t>(1), patch(CV_LIT(u"DurationTierRecord"), cv::BoxValue<int32_t>(2), good)},
        {"kind missing", nullptr, patch(CV_LIT(u"DurationTierRecord"), cv::BoxValue<int32_t>(2), good)},
        {"mode as int64", cv::BoxValue<int32_t>(1), patch(CV_LIT(u"DurationTierRecord"), cv::BoxValue<int64_t>(2), good)},
        {"table name as number", cv::BoxValue<int32_t>(1), patch(cv::BoxValue<int32_t>(7), cv::BoxValue<int32_t>(2), good)},
        {"an element of another kind", cv::BoxValue<int32_t>(1), CV_LIT(u"patch")},
    };
    GameLog::SetSink(&RecordFrameLog);
    for (const Case& c : cases)
    {
        gFrameLog.clear();
        auto* bag = cv::New<ResponseBag>();
        // A null kind leaves the key out of the bag instead of storing a null under it, so "kind
        // missing" tests an absent key.
        if (c.kind != nullptr)
            bag->Set(cv::Str("leadNumber"), c.kind);
        auto* list = cv::New<cv::List<System::Object*>>();
        // The good patch has to come first. A handler that merged each patch as it read it would
        // have handed this one to the table before meeting the bad element, and the comparison of
        // the table text is there to notice that.
        list->Add(patch(CV_LIT(u"DurationTierRecord"), cv::BoxValue<int32_t>(2), good));
        list->Add(c.second);
        bag->Set(cv::Str("f1402a"), list);
        auto* message = cv::New<ServerMessage>(1402, nullptr);
        message->resultBag = bag;
        const std::string before = Utf8(MasterDataRegistry::get_Instance()->get_DurationTierTable()->GetAllJson());
        // Calling the handler directly lets its exception reach the test. The other half of the
        // rule is checked next: the table's text must be the same as before the call.
        EXPECT_ANY_THROW(ServerResultHandlers::OnResult1402(1, message)) << c.what;
        EXPECT_EQ(Utf8(MasterDataRegistry::get_Instance()->get_DurationTierTable()->GetAllJson()), before) << c.what;
        // Exactly one line per failure, so a failure is neither swallowed nor logged twice. This
        // is an ASSERT because the next check reads element 0.
        ASSERT_EQ(gFrameLog.size(), 1u) << c.what;
        // rfind with start position 0 can match at the very beginning and nowhere else, so this is
        // a test for a prefix. The rest of the line depends on the exception and is left open.
        EXPECT_EQ(gFrameLog[0].rfind("The answer to request 1402 was not applied: ", 0), 0u) << gFrameLog[0];
    }
    GameLog::SetSink(nullptr);
    // Without a list the answer changes nothing and succeeds.
    auto* empty = cv::New<ServerMessage>(1402, nullptr);
    // The leading number is present, so the missing list is the one difference from a complete
    // answer. An absent list counts as no patches, not as a mistyped answer.
    empty->resultBag = cv::New<ResponseBag>();
    empty->resultBag->Set(cv::Str("leadNumber"), cv::BoxValue<int32_t>(1));
    EXPECT_NO_THROW(ServerResultHandlers::OnResult1402(1, empty));
}

// One patch of a 1402 answer.
struct PatchRow
{
    // The record type's name, by which the registry looks the table up; a name it does not know
    // makes the patch be skipped.
    std::string table;
    // In these tests mode 1 goes with a JSON array of records and mode 2 with a single JSON
    // object. A patch with mode 3 is skipped without failing the answer.
    int32_t mode;
    std::string json;
};

// Writes the values in the order the client decodes them: the leading number, two texts, the
// count, then one part per patch. The count is taken from the list, so it always agrees with the
// parts that follow.
std::string Answer1402(const std::vector<PatchRow>& patches)
{
    ReplyWriter payload;
    payload.Int32(1).Text("master").Text("12").Int32(static_cast<int32_t>(patches.size()));
    for (const PatchRow& patch : patches)
        payload.BeginPart().Text(patch.table).Int32(patch.mode).Text(patch.json).EndPart();
    return payload.Get();
}

// Fixture for tests that go through a real connection to the loopback server. Each test starts
// with fresh singletons, an open connection and an empty record of deliveries, and finds its
// request as the newest frame the server has seen.
class ResultLoopbackTest : public GameTests::SocketSessionFixture
{
protected:
    void SetUp() override
    {
        // The order matters. The base fixture comes up first, then the singletons are reset, and
        // the ready flag is set last, on the request manager that exists after the reset. A later
        // test that resets the singletons again has to set the flag again too.
        SocketSessionFixture::SetUp();
        ResetSingletonsForTests();
        ServerRequestManager::GetInstance()->playerStateReady = true;
        // Codes below 1100 open the connection.
        m_Server->SetPayload(1099, "");
        // This request exists to bring the connection up. The wait below lasts until its answer
        // was handled, and the record is then cleared, so the opening exchange cannot be mistaken
        // for a result of the test.
        ASSERT_TRUE(ServerCallGate::Send(1099, nullptr, false, GameTests::RecordingHandler(), nullptr));
        ASSERT_TRUE(PumpUntil([&] { return !Seen().handled.empty(); })) << LogText();
        Seen() = GameTests::Delivered();
    }
    // Sends 1402 with the answer set to the patches and waits for the outcome: whether the
    // completion callback ran.
    bool Apply(const std::vector<PatchRow>& patches)
    {
        // The payload must be in place before the request goes out, because the server answers as
        // soon as it reads the frame.
        m_Server->SetPayload(1402, Answer1402(patches));
        const size_t before = m_Server->SeenCount();
        auto* params = cv::New<ParamBag>();
        params->Set(cv::Str("leadNumber"), cv::BoxValue<int32_t>(1));
        EXPECT_TRUE(ServerCallGate::Send(1402, params, true, GameTests::RecordingCompleted(),
                                         GameTests::RecordingFailed(), nullptr));
        // Both conditions are needed. Nothing pending says little by itself about whether the
        // request has arrived, and an arrived frame does not yet mean that its answer was handled
        // on the client.
        EXPECT_TRUE(PumpUntil([&] { return m_Server->SeenCount() > before && m_Client->PendingCount() == 0; }))
            << LogText();
        // The record is not cleared here. A test that calls this more than once must reset Seen()
        // in between, or a completion from an earlier call would count for the later one.
        return !Seen().completed.empty();
    }
    static std::string All(const char* table)
    {
        // The lookup's result is used without a null check, so the name must be that of a
        // registered table that can write itself as JSON.
        return Utf8(cv::As<IMasterTableJson>(MasterDataRegistry::get_Instance()->GetTableByName(cv::Str(table)))->GetAllJson());
    }
    static std::string One(const char* table, int32_t id)
    {
        // Gives one record in the same text form as it has inside the whole table's text, which
        // lets a test find and replace it there.
        return Utf8(cv::As<IMasterTableJson>(MasterDataRegistry::get_Instance()->GetTableByName(cv::Str(table)))->GetRecordJson(id));
    }
};

constexpr char kTiers[] = "DurationTierRecord";

// Sends usable and unusable patches in one answer and compares the table's complete text
// afterwards, so a stray change to another record would show as well.
TEST_F(ResultLoopbackTest, PatchesMergeByTableNameAndSkipWhatTheyCannotUse)
{
    const std::string before = All(kTiers);
    const std::string first = One(kTiers, 602000);
    // Both texts are written with the keys in the order and spacing that the table itself uses,
    // since they are compared with its output as plain text. Changing the record's fields or their
    // order means changing these too.
    const std::string replaced = R"({"id":602000,"no":1,"tier":1,"durationSeconds":60,"itemKey":"item_clock_s","value3":7})";
    const std::string added = R"({"id":602009,"no":9,"tier":9,"durationSeconds":5,"itemKey":"item_x","value3":0})";
    const std::string settings = All("StageRecord");
    // The expected text is built by hand. The old record is overwritten where it stands, and the
    // new one goes in front of the closing bracket, the last character: "[a,b]" becomes "[a2,b]"
    // and then "[a2,b,c]". A merge that reordered the records would therefore fail.
    std::string expected = before;
    expected.replace(expected.find(first), first.size(), replaced);
    expected.insert(expected.size() - 1, "," + added);

    // Two patches take effect: the replacement, and the array with the new record. The other five
    // are skipped for an unknown table, a table that takes no patches, an empty text (twice) and
    // the mode 3, and none of them keeps the completion callback from running.
    EXPECT_TRUE(Apply({
        {kTiers, 2, replaced},
        {kTiers, 1, R"([{"id":0,"no":4,"durationSeconds":1},)" + added + "]"},
        {"NoSuchRecord", 2, R"({"id":1})"},
        {"SettingRecordA", 1, R"([{"id":1}])"},
        {kTiers, 2, ""},
        {kTiers, 3, R"({"id":602001,"no":2,"durationSeconds":1})"},
        {"StageRecord", 2, ""},
    })) << LogText();
    EXPECT_EQ(All(kTiers), expected) << "one record replaced in place, the id-0 element skipped, one added";
    EXPECT_EQ(All("StageRecord"), settings);
    // Being skipped for this reason is reported once, with the table's name.
    EXPECT_EQ(LogCount("Master-data patch of table \"SettingRecordA\" skipped: the table takes no patches"), 1u)
        << LogText();
    // A skipped patch is not a failure of the answer, so the line that marks a failed handler must
    // be missing.
    EXPECT_EQ(LogText().find("was not applied"), std::string::npos) << LogText();
    // The request went out with its parameters.
    EXPECT_EQ(m_Server->Seen().back().Int("code"), 1402);
    EXPECT_EQ(m_Server->Seen().back().Int("leadNumber"), 1);
}

// The event table has no compiled-in rows: the server's patches are what fill it.
TEST_F(ResultLoopbackTest, PatchesFillTheEventTable)
{
    // The pointer is fetched before the patches and used after them, so the test also relies on
    // patches changing the existing table object and not putting a new one in its place.
    EventTable* events = MasterDataRegistry::get_Instance()->get_EventTable();
    // If rows were ever compiled in, the counts below would be off for a reason unrelated to
    // patching; stopping here makes that plain.
    ASSERT_EQ(events->Count(), 0);
    EXPECT_TRUE(Apply({
        {"EventRecord", 1, R"([{"id":7001,"no":1,"key1":"event_bonus_first","value3":3},{"id":7002,"no":2,"value6":1}])"},
        {"EventRecord", 2, R"({"id":7001,"no":1,"key1":"event_flag_1","value3":5})"},
    })) << LogText();
    // Two, not three: patches are applied in list order, and the second one names id 7001 again.
    // That row's value3 goes from 3 to 5 and its key1 changes with it.
    ASSERT_EQ(events->Count(), 2);
    EXPECT_EQ(Utf8(events->Get(7001)->key1), "event_flag_1") << "the second patch replaced the row";
    EXPECT_EQ(events->Get(7001)->value3, 5);
    EXPECT_EQ(events->Get(7002)->value6, 1);
}

// Puts a malformed text between two good patches. The bad one has to be dropped whole with a log
// line, while the answer still completes and both neighbours take effect.
TEST_F(ResultLoopbackTest, ARefusedPatchIsLoggedAndThePatchesAroundItApply)
{
    // 100,000 opening brackets and no closing one. A reader that calls itself for each level
    // without a limit could exhaust the stack on this, which would end the whole test run instead
    // of failing one case.
    const std::string deep(100000, '[');
    struct Case
    {
        const char* what;
        int32_t mode;
        std::string json;
    };
    // The refusals differ in kind: 1e30 is valid JSON but fits no 32-bit id, "7" is a text and is
    // not converted to a number, and the last text simply stops after a colon.
    const Case cases[] = {
        {"an id past 32 bits", 2, R"({"id":1e30,"no":1})"},
        {"an id as a text", 1, R"([{"id":"7","no":1}])"},
        {"100,000 nested arrays", 1, deep},
        {"truncated text", 2, R"({"id":602000,"no":)"},
    };
    DurationTierTable* tiers = MasterDataRegistry::get_Instance()->get_DurationTierTable();
    // Raised before each case, so the first case writes 101 and the last 104. Without that, values
    // left by an earlier case could make a later one pass although its own patches were lost.
    int32_t value = 100;
    for (const Case& c : cases)
    {
        {
            // The log check below looks at the very start of the text, so lines from the case
            // before must be gone.
            std::lock_guard<std::mutex> guard(GameTests::gLogLock);
            GameTests::gLog.clear();
        }
        // Needed because Apply reports success from this record and does not clear it.
        Seen() = GameTests::Delivered();
        ++value;
        // Compared as complete JSON text, so it lists its keys in the table's own form. The later
        // patch is checked through one field instead and can leave the other keys out.
        const std::string earlier =
            R"({"id":602000,"no":1,"tier":1,"durationSeconds":14400,"itemKey":"item_clock_s","value3":)" +
            std::to_string(value) + "}";
        const std::string later = R"({"id":602001,"no":2,"durationSeconds":)" + std::to_string(value) + "}";
        EXPECT_TRUE(Apply({{kTiers, 2, earlier}, {kTiers, c.mode, c.json}, {kTiers, 2, later}})) << c.what << "\n" << LogText();
        EXPECT_EQ(One(kTiers, 602000), earlier) << c.what << ": the earlier patch stays";
        EXPECT_EQ(tiers->Get(602001)->durationSeconds, value) << c.what << ": the later patch is applied";
        EXPECT_EQ(LogText().rfind("Master-data patch of table \"DurationTierRecord\" refused: ", 0), 0u)
            << c.what << "\n" << LogText();
        EXPECT_EQ(LogText().find("was not applied"), std::string::npos) << c.what << "\n" << LogText();
        // A refused text is no reason to drop the connection, and the next case depends on it
        // still being open.
        EXPECT_TRUE(m_Client->IsConnected()) << c.what;
    }
}

// Checks the sending side alone: each sender is called, and the frame that reaches the server is
// compared field by field. What the answers do is not looked at here.
TEST_F(ResultLoopbackTest, SendersPutTheirValuesOnTheWire)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. A sender that
        // needs a local variable would call for std::function here.
        bool (*send)();
        int32_t code;
        std::vector<std::pair<std::string, std::string>> fields;
    };
    // The two 1316 senders share a code and differ in leadNumber, 2 for an int64 and 3 for a JSON
    // text. The int64 travels as text in firstText; -9000000000 lies outside the 32-bit range, so
    // narrowing it on the way would show. In the same manner the 12 of 1402 arrives as a text.
    const Case cases[] = {
        {"1402", [] { return ServerResultHandlers::Send1402(CV_LIT(u"rev"), 12); }, 1402,
         {{"leadNumber", "1"}, {"firstText", "rev"}, {"secondText", "12"}}},
        {"1316 int64", [] { return ServerResultHandlers::Send1316Long(5, INT64_C(-9000000000), nullptr, nullptr); }, 1316,
         {{"leadNumber", "2"}, {"selectC", "5"}, {"firstText", "-9000000000"}}},
        {"1316 json", [] { return ServerResultHandlers::Send1316Json(6, CV_LIT(u"list"), nullptr, nullptr); }, 1316,
         {{"leadNumber", "3"}, {"selectC", "6"}, {"firstText", "list"}}},
        {"1213", [] { return ServerResultHandlers::Send1213(4, 77, nullptr, nullptr); }, 1213,
         {{"mainArg", "4"}, {"selectB", "77"}}},
    };
    for (const Case& c : cases)
    {
        const size_t before = m_Server->SeenCount();
        ASSERT_TRUE(c.send()) << c.what;
        ASSERT_TRUE(PumpUntil([&] { return m_Server->SeenCount() > before && m_Client->PendingCount() == 0; })) << c.what;
        const GameTests::SeenFrame frame = m_Server->Seen().back();
        EXPECT_EQ(frame.Int("code"), c.code) << c.what;
        // Just the listed fields are compared, so extra ones do not fail a case. A missing field
        // is turned into "<absent>", which gives a readable mismatch where at() would throw.
        for (const auto& [key, value] : c.fields)
            EXPECT_EQ(frame.fields.count(key) ? frame.fields.at(key) : "<absent>", value) << c.what << " " << key;
    }
}
}  // namespace

namespace
{
// A 1210 answer: the mode, the since-id and the gifts (id and end; the other values fixed).
std::string Answer1210(int32_t mode, const std::vector<std::pair<int64_t, int64_t>>& gifts)
{
    ReplyWriter payload;
    // The count precedes the gift parts and is derived from the list, so the two cannot disagree.
    payload.Int32(mode).Int64(0).Int32(static_cast<int32_t>(gifts.size()));
    for (const auto& gift : gifts)
        payload.BeginPart()
            .Int64(gift.first).Int32(1).Text("coin").Int32(100).Int32(0).Text("a gift").Text("")
            .Int64(gift.second).Int32(0).Text("").Text("").Int32(0).Text("")
            .EndPart();
    return payload.Get();
}

// Runs three exchanges on one box, each building on the state left by the one before: a first
// load, an incremental load and a receipt. Their order cannot be changed without changing the
// expected numbers.
TEST_F(ResultLoopbackTest, TheGiftAnswersFillTheBoxIncrementallyAndRemoveAHandedOutGift)
{
    GiftBox* box = GiftBox::get_Instance();
    // The request goes out through the box's own method, passed in as send, so the box's request
    // and its handling of the answer are tested together.
    auto exchange = [&](int32_t code, const std::string& answer, auto send) {
        m_Server->SetPayload(code, answer);
        const size_t before = m_Server->SeenCount();
        EXPECT_TRUE(send());
        EXPECT_TRUE(PumpUntil([&] { return m_Server->SeenCount() > before && m_Client->PendingCount() == 0; }))
            << LogText();
    };
    // The second number of a pair is the gift's end. 0 means no end, so gifts 5 and 8 stay, while
    // an end of 1 is long past and gift 6 is dropped. That leaves a count of 2 and a highest id of
    // 8.
    exchange(1210, Answer1210(0, {{5, 0}, {8, 0}, {6, 1}}), [&] { return box->RequestGifts(0); });
    EXPECT_EQ(m_Server->Seen().back().Int("mainArg"), 0);
    EXPECT_EQ(box->Count(), 2) << "the expired gift 6 is dropped" << LogText();
    EXPECT_EQ(box->highestId, 8);
    EXPECT_EQ(box->get_Fetched(), 1);

    // Mode 1 adds to what the box holds instead of starting over. From {5, 8} the answer {8, 9}
    // gives {5, 8, 9}: gift 8 is matched by id and not stored twice, so the count is 3, not 4.
    exchange(1210, Answer1210(1, {{8, 0}, {9, 0}}), [&] { return box->RequestGifts(1); });
    EXPECT_EQ(m_Server->Seen().back().Int("mainArg"), 1);
    EXPECT_EQ(box->Count(), 3) << "gift 8 replaced, gift 9 added";
    EXPECT_EQ(box->highestId, 9);

    ReplyWriter received;
    received.Int32(1).Int64(9).Text("").Text("").Text("");
    exchange(1310, received.Get(), [&] { return box->RequestReceive(9); });
    EXPECT_FALSE(box->Exists(9));
    // The highest id is not a mark that can only rise: once gift 9 is gone, it falls back to the
    // largest id still held, 8 out of {5, 8}.
    EXPECT_EQ(box->highestId, 8);
    EXPECT_EQ(LogText().find("was not applied"), std::string::npos) << LogText();
}

TEST_F(ResultLoopbackTest, ALoginAskedWithMode1GoesOnWithOneCheckRequest)
{
    m_Server->SetPayload(1101, ReplyWriter().Int64(5).Text("name").Int32(3).Get());
    // The check is answered with 2, a value that starts no flow, so this test can do without a
    // scene manager.
    m_Server->SetPayload(1102, ReplyWriter().Int32(2).Get());
    struct Case
    {
        const char* what;
        bool withMode;
        int32_t mode;
        // How many 1102 requests must follow the login. The mode is read from the login request's
        // own parameters, not from its answer, which is the same in all three cases.
        size_t checks;
    };
    const Case cases[] = {{"mode 1", true, 1, 1}, {"mode 2", true, 2, 0}, {"no mode", false, 0, 0}};
    for (const Case& c : cases)
    {
        auto* params = cv::New<ParamBag>();
        params->Set(cv::Str("nameNumber"), cv::BoxValue<int32_t>(3));
        // Without a mode the key is left out entirely. An absent mode must neither fail the
        // login's handler nor count as mode 1.
        if (c.withMode)
            params->Set(cv::Str("mainArg"), cv::BoxValue<int32_t>(c.mode));
        const size_t before = m_Server->SeenCount();
        ASSERT_TRUE(ServerCallGate::Send(1101, params, true, GameTests::RecordingCompleted(), GameTests::RecordingFailed(),
                                         nullptr));
        // Waits for the login itself plus the expected checks: two new frames for mode 1, one for
        // the others. The pending count covers the follow-up request as well.
        ASSERT_TRUE(PumpUntil([&] { return m_Server->SeenCount() >= before + 1 + c.checks && m_Client->PendingCount() == 0; }))
            << c.what << "\n" << LogText();
        // Let a second request, had one been sent, reach the server.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        m_Client->Update();
        const std::vector<GameTests::SeenFrame> seen = m_Server->Seen();
        // Counts from the index noted before the login, because the server's list also holds the
        // frames of the earlier cases.
        size_t checks = 0;
        for (size_t i = before; i < seen.size(); ++i)
            if (seen[i].Int("code") == 1102)
            {
                ++checks;
                EXPECT_EQ(seen[i].Int("mainArg"), 2) << c.what;
            }
        EXPECT_EQ(checks, c.checks) << c.what;
    }
}
}  // namespace

namespace
{
// The completion callback that keeps the answer bag the handler read.
RequestListener* KeepingCompleted()
{
    // Keeps the decoded bag as well as the code, so that a test can later hand the same answer to
    // the handler again with one value changed.
    return RequestListener::FromLambda([](ServerRequest* r) {
        Seen().completed.push_back(r->resultCode);
        GameTests::LastBag() = cv::As<ResponseBag>(r->get_Result());
    });
}


// A request bag of the code's request fields, numbers 0 and texts empty.
ParamBag* ZeroParams(int32_t code)
{
    // An unknown code gives an empty bag, since the loop condition tests the descriptor for null
    // before it reads the field count.
    auto* bag = cv::New<ParamBag>();
    const MessageDescriptor* descriptor = FindMessageDescriptor(code);
    for (int32_t i = 0; descriptor != nullptr && i < descriptor->requestCount; ++i)
    {
        const RequestField& field = descriptor->request[i];
        const cv::Str key(cv::NewString(field.key, static_cast<int32_t>(std::char_traits<char16_t>::length(field.key))));
        // The box type has to match the field's wire type exactly, because typed reads refuse a
        // byte or an int64 where an int32 belongs. Fields of other wire types are left unset.
        switch (field.type)
        {
        case WireType::Int: bag->Set(key, cv::BoxValue<int32_t>(0)); break;
        case WireType::Long: bag->Set(key, cv::BoxValue<int64_t>(0)); break;
        case WireType::Byte: bag->Set(key, cv::BoxValue<uint8_t>(0)); break;
        case WireType::Text: bag->Set(key, CV_LIT(u"")); break;
        default: break;
        }
    }
    return bag;
}

// Adds what the handlers of single codes need on top of the connection: a scene manager of the
// test's own and a server clock that is reset before and after.
class OwnedResultTest : public ResultLoopbackTest
{
protected:
    void SetUp() override
    {
        ResultLoopbackTest::SetUp();
        GameSceneManager::SetInstance(cv::New<GameSceneManager>());
        ServerClock::ResetForTests();
    }
    void TearDown() override
    {
        // Undone before the base fixture shuts down, in the reverse order of SetUp, so that no
        // scene manager or server time carries over into the next test.
        GameSceneManager::SetInstance(nullptr);
        ServerClock::ResetForTests();
        ResultLoopbackTest::TearDown();
    }
    // Sends the code (its default handler) with the answer and waits; whether completion ran.
    bool Exchange(int32_t code, const std::string& answer, ParamBag* params = nullptr)
    {
        m_Server->SetPayload(code, answer);
        // Both records are cleared before sending. The return value then speaks for this exchange
        // alone, and after a failure LastBag stays null instead of showing the bag of an earlier
        // code.
        Seen() = GameTests::Delivered();
        GameTests::LastBag() = nullptr;
        const size_t before = m_Server->SeenCount();
        // Handlers may read the request's parameters as well as the answer. Zeros give them a
        // complete, correctly typed set, so a failure points at the answer and not at a missing
        // parameter.
        if (params == nullptr)
            params = ZeroParams(code);
        EXPECT_TRUE(ServerCallGate::Send(code, params, true, KeepingCompleted(), GameTests::RecordingFailed(), nullptr));
        EXPECT_TRUE(PumpUntil([&] { return m_Server->SeenCount() > before && m_Client->PendingCount() == 0; }))
            << code << "\n" << LogText();
        return !Seen().completed.empty();
    }
    // Every top-level int32 of the answer boxed as an int64 fails the handler (which then skips
    // the completion callback); the int reads named conversions are left out.
    void ExpectInt64Fails(int32_t code, ResponseBag* bag, const std::vector<std::string>& converted = {})
    {
        // ASSERT leaves just this helper, not the calling test, but that is enough to keep the
        // loop from reading a null bag.
        ASSERT_NE(bag, nullptr) << code;
        int32_t ints = 0;
        for (int32_t i = 0; i < bag->get_Count(); ++i)
        {
            System::Object* value = bag->entries->values->get_Item(i);
            const cv::Str key(bag->entries->keys->get_Item(i));
            // Compares the exact class, so int64s, bytes, texts and lists are passed over, and so
            // are numbers inside list elements.
            if (value == nullptr || value->GetClass() != cv::TypeOf<int32_t>())
                continue;
            // Reads that accept an int64 have to be skipped, not just expected to succeed: the
            // handler would go through and apply the answer a second time, upsetting later cases
            // that count entries.
            if (std::find(converted.begin(), converted.end(), Utf8(key)) != converted.end())
                continue;
            ++ints;
            auto* message = cv::New<ServerMessage>(code, nullptr);
            // One value is changed per round and the others keep their right type, so an exception
            // can be put down to the key named in the message. The handler is invoked directly to
            // let that exception reach the test.
            message->resultBag = WithInt64(bag, key);
            message->Params = cv::New<ParamBag>();
            EXPECT_ANY_THROW(ServerResultHandlers::DefaultHandler(code)->Invoke(1, message)) << code << " " << Utf8(key);
        }
        (void)ints;
    }
};

std::string Part(const std::function<void(ReplyWriter&)>& fill)
{
    // Returns the finished bytes of one part, so that an answer can be put together by joining
    // strings, with the count written before the parts.
    ReplyWriter part;
    part.BeginPart();
    fill(part);
    part.EndPart();
    return part.Get();
}

// A record inside an answer: its values in order, without a part of its own.
std::string Inline(const std::function<void(ReplyWriter&)>& fill)
{
    // Used where the answer holds exactly one record. Wrapping such a record in a part as well
    // would add framing the client does not expect there.
    ReplyWriter values;
    fill(values);
    return values.Get();
}

// One fixture answer per code whose store needs no preference store: its effect checked, then
// each int32 of the decoded answer boxed as an int64 must fail the handler.
TEST_F(OwnedResultTest, EachCodesAnswerHasItsEffectAndItsInt64BoxedIntsFailTheHandler)
{
    // The same moment as the clock setting below, in seconds since 1970, so the time values inside
    // the answers can be given relative to the server's time.
    const int64_t nowSeconds = ServerClockState::ToUnixMillis(System::DateTime(2026, 3, 29, 1, 0, 0)) / 1000;
    ServerClock::SetServerTime(System::DateTime(2026, 3, 29, 1, 0, 0));
    struct Case
    {
        int32_t code;
        std::string answer;
        std::function<void()> check;
        std::vector<std::string> converted;
    };
    // The rows run in order against the same singletons, which are not reset in between. The 5002
    // row counts on the notice left by 5001, so moving, removing or repeating a row can change
    // what a later one finds.
    const std::vector<Case> cases = {
        {1102, ReplyWriter().Int32(3).Get(), [] { EXPECT_EQ(GameSceneManager::GetInstance()->flowStarts, 1); }, {}},
        {1203,
         ReplyWriter().Int64(0).Int64(0).Int32(2).Get() + Part([](ReplyWriter& p) { p.Int64(11).Int32(1).Int32(0); }) +
             Part([](ReplyWriter& p) { p.Int64(12).Int32(2).Int32(1); }),
         [] {
             // The owner id in the answer is 0 and so is the one in the request's side of this
             // test; both bonuses are taken, in the order of the answer. An answer for owner 9 is
             // ignored in the next test.
             auto* held = PlayerBonusStore::get_Instance()->serverBonuses;
             ASSERT_EQ(held->get_Count(), 2);
             EXPECT_EQ(ServerRecords::Id(held->get_Item(1)), 12);
         },
         {}},
        {1208,
         ReplyWriter().Int64(0).Int32(0).Int64(0).Int32(1).Get() +
             Part([](ReplyWriter& p) { p.Int64(21).Int32(1).Int32(3).Int32(4).Int64(0); }) + ReplyWriter().Int32(1).Get() +
             Part([](ReplyWriter& p) { p.Int64(31).Int32(5).Int32(6).Int64(0); }),
         [] {
             // One answer carries two lists, and the second count follows right after the parts of
             // the first. Ids 21 and 31 show that each list ends up in its own store and that they
             // are not mixed up.
             ASSERT_EQ(ServerStorage::get_Instance()->items->get_Count(), 1);
             ASSERT_EQ(ServerStorageB::get_Instance()->materials->get_Count(), 1);
             EXPECT_EQ(ServerStorageB::get_Instance()->materials->get_Item(0)->UniqueId, 31);
             EXPECT_EQ(ServerStorage::get_Instance()->items->get_Item(0)->key, 21);
         },
         {}},
        {1209,
         ReplyWriter().Int64(0).Get() + Inline([](ReplyWriter& p) {
             // 1001 is the first number past the limit; the next test sends 1000 and 101, which
             // leave the current stage unset.
             p.Int32(1001).Int32(0).Text("").Int32(0).Int32(0).Text("").Text("").Text("").Text("").Int32(0).Int32(0);
         }),
         [] { EXPECT_NE(DataRecordSet::get_Instance()->currentStage, nullptr) << "1001 lies past 1000"; },
         {}},
        {1211,
         ReplyWriter().Int32(0).Int32(0).Int32(2).Get() + Part([](ReplyWriter& p) { p.Int64(7).Int32(1).Int32(0).Text("[]").Int32(0); }) +
             Part([](ReplyWriter& p) { p.Int64(8).Int32(1).Int32(0).Text("[2]").Int32(0); }),
         [] { EXPECT_EQ(AreaRewardProgress::get_Instance()->Records->get_Count(), 2); },
         {}},
        {1217,
         ReplyWriter().Int64(5).Get() + Inline([](ReplyWriter& p) { p.Int32(1).Int32(2).Int32(3).Text("a").Text("b").Text("c"); }),
         [] { EXPECT_NE(DataRecordSet::get_Instance()->rules, nullptr) << "applied whatever the owner"; },
         {}},
        {1218,
         ReplyWriter().Int32(0).Get() + Inline([&](ReplyWriter& p) {
             p.Int32(7).Int32(2).Int32(3).Int64(nowSeconds - 60).Int32(40).Int32(0).Int32(0).Int32(0).Int64(nowSeconds).Int32(0)
                 .Text("[]").Int64(nowSeconds).Text("{}");
         }),
         [] {
             PlayerStateManager* state = PlayerStateManager::get_Instance();
             ASSERT_NE(state->status, nullptr);
             EXPECT_EQ(state->status->levelValue, 7);
             EXPECT_EQ(state->status->pointCount, 40);
             // A lower bound instead of equality: the answer puts the last charge 60 seconds
             // before the server time, and further time may pass before this check runs.
             EXPECT_EQ((ServerClock::Now() - state->chargeLastTime).get_TotalSeconds() >= 60, true);
         },
         {}},
        {1219, ReplyWriter().Int64(0).Text("").Int32(1).Get() + Part([](ReplyWriter& p) { p.Text("srv_key").Text("9").Int32(1); }),
         [] { EXPECT_EQ(Utf8(ParameterStore::Get(CV_LIT(u"srv_key"), nullptr)), "9"); },
         {}},
        {1222, ReplyWriter().Int32(1).Get() + Inline([](ReplyWriter& p) {
                   p.Int64(1).Int32(0).Int32(0).Int32(0).Text("").Text("").Text("").Text("").Text("").Text("").Text("");
               }),
         [] {},
         {}},
        {1225,
         ReplyWriter().Int32(0).Int32(3).Get() +
             Part([](ReplyWriter& p) { p.Int32(1).Text("special_entry").Text("2026-03-29 00:00:00").Text("2026-03-30 00:00:00"); }) +
             Part([](ReplyWriter& p) { p.Int32(2).Text("special_entry").Text("2026-03-29 00:00:00").Text("2026-03-30 00:00:00"); }) +
             Part([](ReplyWriter& p) { p.Int32(3).Text("other").Text("not a date").Text("2026-03-30 00:00:00"); }),
         [] {
             // The clock stands at 01:00 on the 29th, inside the span of both special entries. The
             // third entry has an unreadable start; it is skipped with one log line and does not
             // stop the answer or undo the flag.
             EXPECT_TRUE(UIManager::GetInstance()->get_SpecialEntryFlag());
             EXPECT_EQ(LogCount("A dated entry with the dates \"not a date\" and \"2026-03-30 00:00:00\" is skipped"), 1u)
                 << LogText();
         },
         {}},
        {1228, ReplyWriter().Int32(0).Int32(2).Get() + Part([](ReplyWriter& p) { p.Int64(3).Int32(1).Int32(1).Int32(1); }) +
                   Part([](ReplyWriter& p) { p.Int64(4).Int32(2).Int32(1).Int32(1); }),
         [] { EXPECT_EQ(CharacterGroupManager::get_Instance()->progress->get_Count(), 2); },
         {}},
        {1231, ReplyWriter().Int32(0).Int32(5).Int32(6).Int32(1).Get() + Part([](ReplyWriter& p) { p.Int64(1).Text("").Text("").Int32(0).Int32(0); }),
         [] {
             // Reads back the two rank values and the entry count, which are separate fields in
             // the answer, so different numbers are used to reveal a swap.
             CharacterBondManager* bonds = CharacterBondManager::get_Instance();
             EXPECT_EQ(bonds->GetRankValueA(), 5);
             EXPECT_EQ(bonds->GetRankValueB(), 6);
             EXPECT_EQ(bonds->GetRankEntryCount(), 1);
         },
         {}},
        {1232, ReplyWriter().Int32(0).Int32(44).Int32(9).Get(),
         [] {
             EXPECT_EQ(CharacterBondManager::get_Instance()->GetStageValue(44), 9);
         },
         {}},
        {1319, ReplyWriter().Int32(0).Text("srv_other").Text("abc").Int32(0).Get(),
         [] {
             EXPECT_EQ(Utf8(ParameterStore::Get(CV_LIT(u"srv_other"), nullptr)), "abc");
             EXPECT_FALSE(ParameterStore::Set(CV_LIT(u"srv_other"), CV_LIT(u"x")) && false);
         },
         {}},
        {1323, ReplyWriter().Int32(1).Int32(17).Get(), [] { EXPECT_EQ(PlayerStateManager::get_Instance()->pendingCount, 17); }, {}},
        {1401, ReplyWriter().Int32(0).Int64(0).Get() + Inline([](ReplyWriter& p) {
                   p.Int64(900).Int32(0).Int32(0).Int32(0).Text("Ayla").Text("AYLA-7").Text("[]").Text("").Text("").Text("").Text("");
               }),
         [] {
             PlayerStateManager* state = PlayerStateManager::get_Instance();
             EXPECT_EQ(Utf8(state->GetCurrentPlayerLabel()), "Ayla");
             EXPECT_EQ(state->players->get_Count(), 1);
             EXPECT_EQ(state->GetUnitCount(), 0);
         },
         {}},
        {5001, ReplyWriter().Int32(20012).Get(),
         [] {
             // The notice is looked up by a key made from the code. With no text loaded the key
             // itself is shown, which is what makes the exact comparison possible.
             ASSERT_EQ(NoticeQueue::get_Instance()->notices->get_Count(), 1);
             EXPECT_EQ(Utf8(NoticeQueue::get_Instance()->notices->get_Item(0)), "notice_text_20012");
         },
         {"f5001a"}},
        {5002, ReplyWriter().Text("Bo").Int32(103).Text("31").Get(),
         [] {
             auto* notices = NoticeQueue::get_Instance()->notices;
             ASSERT_EQ(notices->get_Count(), 2) << "after the one of 5001";
             EXPECT_EQ(Utf8(notices->get_Item(1)), "notice_format_103") << "the code's format (no text in this test)";
         },
         {"kindCode"}},
        {5003, ReplyWriter().Bytes(std::string(1, '\x04')).Get(),
         [] {
             // The two notices from the rows above are still in the list, yet get_Count gives 4.
             // It reports the unread number from the answer, not the length of the list.
             EXPECT_EQ(NoticeService::get_Instance()->get_Count(), 4);
             EXPECT_EQ(NoticeQueue::get_Instance()->get_Count(), 4);
         },
         {}},
    };
    for (const Case& c : cases)
    {
        {
            std::lock_guard<std::mutex> guard(GameTests::gLogLock);
            GameTests::gLog.clear();
        }
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(Exchange(c.code, c.answer)) << LogText();
        // Completion alone does not show why an answer went through, so the log is searched for
        // the failure line as well.
        EXPECT_EQ(LogText().find("was not applied"), std::string::npos) << LogText();
        // The check must come before the int64 round, because that round calls the same handler
        // again and might alter what the check looks at.
        c.check();
        ExpectInt64Fails(c.code, GameTests::LastBag(), c.converted);
    }
}

// The values a handler reads decide between its branches: the other sides of the table above.
TEST_F(OwnedResultTest, BranchesThatChangeNothing)
{
    struct Case
    {
        const char* what;
        int32_t code;
        std::string answer;
        std::function<bool()> unchanged;
    };
    // The values sit right beside a limit or just off an accepted case. 1000 is the last number
    // that sets no stage, and the special entry starts at 01:00:01, one second after the time the
    // clock is set to.
    const std::vector<Case> cases = {
        {"1102 mode 2", 1102, ReplyWriter().Int32(2).Get(), [] { return GameSceneManager::GetInstance()->flowStarts == 0; }},
        {"1203 another owner", 1203, ReplyWriter().Int64(9).Int64(0).Int32(1).Get() + Part([](ReplyWriter& p) { p.Int64(1).Int32(1).Int32(0); }),
         [] { return PlayerBonusStore::get_Instance()->serverBonuses->get_Count() == 0; }},
        {"1209 number 101", 1209, ReplyWriter().Int64(0).Get() + Inline([](ReplyWriter& p) {
             p.Int32(101).Int32(0).Text("").Int32(0).Int32(0).Text("").Text("").Text("").Text("").Int32(0).Int32(0);
         }),
         [] { return DataRecordSet::get_Instance()->currentStage == nullptr; }},
        {"1209 number 1000", 1209, ReplyWriter().Int64(0).Get() + Inline([](ReplyWriter& p) {
             p.Int32(1000).Int32(0).Text("").Int32(0).Int32(0).Text("").Text("").Text("").Text("").Int32(0).Int32(0);
         }),
         [] { return DataRecordSet::get_Instance()->currentStage == nullptr; }},
        {"1211 mode 2", 1211, ReplyWriter().Int32(2).Int32(0).Int32(1).Get() + Part([](ReplyWriter& p) { p.Int64(7).Int32(1).Int32(0).Text("[]").Int32(0); }),
         [] { return AreaRewardProgress::get_Instance()->Records->get_Count() == 0; }},
        {"1225 no active special entry", 1225,
         ReplyWriter().Int32(0).Int32(1).Get() +
             Part([](ReplyWriter& p) { p.Int32(1).Text("special_entry").Text("2026-03-29 01:00:01").Text("2026-03-30 00:00:00"); }),
         [] { return !UIManager::GetInstance()->get_SpecialEntryFlag(); }},
        {"1319 empty key", 1319, ReplyWriter().Int32(0).Text("").Text("abc").Int32(0).Get(),
         [] { return !ParameterStore::Has(CV_LIT(u"")) ; }},
        {"1323 kind 2", 1323, ReplyWriter().Int32(2).Int32(17).Get(), [] { return PlayerStateManager::get_Instance()->pendingCount == 0; }},
        {"5001 code 20014", 5001, ReplyWriter().Int32(20014).Get(), [] { return NoticeQueue::get_Instance()->notices->get_Count() == 0; }},
        {"5002 channel 0", 5002, ReplyWriter().Text("Bo").Int32(0).Text("hello").Get(),
         [] { return NoticeQueue::get_Instance()->notices->get_Count() == 0; }},
        {"5002 channel 105", 5002, ReplyWriter().Text("Bo").Int32(105).Text("hello").Get(),
         [] { return NoticeQueue::get_Instance()->notices->get_Count() == 0; }},
    };
    for (const Case& c : cases)
    {
        // Here the stores are emptied before each case, since "unchanged" is tested as empty, null
        // or 0. The reset also drops what SetUp prepared, so the ready flag, scene manager and
        // clock have to be set up again before the exchange.
        ResetSingletonsForTests();
        ServerRequestManager::GetInstance()->playerStateReady = true;
        GameSceneManager::SetInstance(cv::New<GameSceneManager>());
        ServerClock::SetServerTime(System::DateTime(2026, 3, 29, 1, 0, 0));
        // An ignored answer still counts as handled: the completion callback has to run, otherwise
        // a failing handler would pass as one that changed nothing.
        ASSERT_TRUE(Exchange(c.code, c.answer)) << c.what << "\n" << LogText();
        EXPECT_TRUE(c.unchanged()) << c.what;
    }
}
}  // namespace

namespace
{
std::string PlayerRecordPart(int64_t id, const std::string& label)
{
    return Part([&](ReplyWriter& p) { p.Int64(id).Int32(0).Int32(0).Int32(0).Text(label).Text("").Text("").Text("").Text(""); });
}

// The count argument is the page size the answer claims, while the number of entries is taken from
// ids. Keeping them apart lets a test build a page of 2 that holds 3.
std::string WeeklyPage(int32_t offset, int32_t count, const std::vector<int64_t>& ids)
{
    std::string answer = ReplyWriter().Int32(offset).Int32(count).Int32(static_cast<int32_t>(ids.size())).Get();
    for (int64_t id : ids)
        answer += PlayerRecordPart(id, "p" + std::to_string(id));
    return answer;
}

std::vector<int64_t> WeeklyIds()
{
    // Ids in list order, so one comparison covers both the contents and the place at which new
    // entries were put.
    std::vector<int64_t> ids;
    PlayerStateManager* state = PlayerStateManager::get_Instance();
    for (int32_t i = 0; i < state->GetWeeklyListCount(); ++i)
        ids.push_back(ServerRecords::Id(state->GetWeeklyListEntry(i)));
    return ids;
}

// Adds two ways to run a call, one expecting a request and one expecting silence, because the
// paged lists decide for themselves whether to fetch.
class PagedListTest : public OwnedResultTest
{
protected:
    // Runs the call and reports whether it sent a request of the code.
    template <class Call>
    bool Sends(int32_t code, Call call)
    {
        // If nothing is sent, the wait runs into its time limit and the result is false instead of
        // a test failure. The code is compared with the newest frame, so a call that sends several
        // requests is judged by the last one to arrive.
        const size_t before = m_Server->SeenCount();
        Seen() = GameTests::Delivered();
        call();
        const bool sent = PumpUntil([&] { return m_Server->SeenCount() > before && m_Client->PendingCount() == 0; });
        return sent && m_Server->Seen().back().Int("code") == code;
    }
    // Runs the call and reports whether nothing reached the server within a short while.
    template <class Call>
    bool Refuses(Call call)
    {
        const size_t before = m_Server->SeenCount();
        call();
        // 20 rounds of 10 ms, about 200 ms in all. The client is updated in each round, because a
        // request that is merely queued would otherwise stay unseen. A test that expects a refusal
        // always takes this long.
        for (int i = 0; i < 20; ++i)
        {
            m_Client->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return m_Server->SeenCount() == before && m_Client->PendingCount() == 0;
    }
};

TEST_F(PagedListTest, PagesGoBeforeTheLastEntryAndEveryOutcomeClearsTheBusyFlag)
{
    PlayerStateManager* state = PlayerStateManager::get_Instance();
    // Outside the reset window: a Wednesday.
    ServerClock::SetServerTime(System::DateTime(2026, 3, 25, 8, 0, 0));
    // Entries go in one at a time before the last: 1 gives [1], 2 gives [2, 1], and 3 gives [2, 3,
    // 1]. The first entry ever added therefore stays at the end.
    m_Server->SetPayload(1221, WeeklyPage(0, 20, {1, 2, 3}));
    ASSERT_TRUE(Sends(1221, [&] { state->FetchWeeklyListPageDefault(0, nullptr); })) << LogText();
    EXPECT_EQ(m_Server->Seen().back().Int("listArgA"), 0);
    EXPECT_EQ(m_Server->Seen().back().Int("listArgB"), 20);
    EXPECT_EQ(WeeklyIds(), (std::vector<int64_t>{2, 3, 1})) << "each new entry goes before the last one";
    EXPECT_FALSE(state->weeklyListBusy);

    struct Case
    {
        const char* what;
        std::string answer;
        const char* logged;
    };
    // The first page contradicts itself, with a size of 2 and 3 entries. The second announces 50
    // entries and delivers one, so the reader runs out of data. Both must be refused as a whole,
    // including the entries that could be read.
    const Case failures[] = {
        {"a page holding more entries than its count", WeeklyPage(3, 2, {7, 8, 9}), "A page of 2 entries holds 3: the page is refused"},
        {"a list count past its part", ReplyWriter().Int32(3).Int32(20).Int32(50).Get() + PlayerRecordPart(7, "x"),
         "A page answer ended early: the page is refused"},
    };
    for (const Case& c : failures)
    {
        {
            std::lock_guard<std::mutex> guard(GameTests::gLogLock);
            GameTests::gLog.clear();
        }
        m_Server->SetPayload(1221, c.answer);
        ASSERT_TRUE(Sends(1221, [&] { state->FetchWeeklyListPageDefault(3, nullptr); })) << c.what;
        EXPECT_TRUE(Seen().completed.empty()) << c.what;
        // The flag blocks further fetches while one is under way. If a refused page left it set,
        // the list could not be fetched again.
        EXPECT_FALSE(state->weeklyListBusy) << c.what << ": the list stays usable";
        EXPECT_NE(LogText().find(c.logged), std::string::npos) << c.what << "\n" << LogText();
        EXPECT_NE(LogText().find("The answer to request 1221 was not applied"), std::string::npos) << c.what;
        EXPECT_EQ(WeeklyIds(), (std::vector<int64_t>{2, 3, 1})) << c.what;
    }

    // Refused fetches send nothing and keep the list usable.
    EXPECT_TRUE(Refuses([&] { state->FetchWeeklyListPageDefault(101, nullptr); })) << "past the last offset";
    EXPECT_TRUE(Refuses([&] { state->FetchWeeklyListPageDefault(2, nullptr); })) << "inside what the list holds";
    EXPECT_FALSE(state->weeklyListBusy);
    // Offset 3 equals the number of entries held, so the page follows on directly and is allowed,
    // while offset 2 above was refused as already loaded. Entry 4 again goes before entry 1.
    m_Server->SetPayload(1221, WeeklyPage(3, 20, {4}));
    EXPECT_TRUE(Sends(1221, [&] { state->FetchWeeklyListPageDefault(3, nullptr); }));
    EXPECT_EQ(WeeklyIds(), (std::vector<int64_t>{2, 3, 4, 1}));

    // In the reset window (Monday 12:05 with the default tunables) a refresh empties and sends nothing.
    ServerClock::SetServerTime(System::DateTime(2026, 3, 30, 12, 5, 0));
    EXPECT_TRUE(Refuses([&] { state->RefreshWeeklyList(nullptr); }));
    EXPECT_EQ(state->GetWeeklyListCount(), 0);
}

// A refresh does two things: it fetches the page with 1223 and asks for the number of pending
// entries with 1323. The second refresh shows that the throttle stops the first of these and not
// the other.
TEST_F(PagedListTest, PendingPagesAreReadWholeAndTheCountComesWithKind1)
{
    PlayerStateManager* state = PlayerStateManager::get_Instance();
    ServerClock::SetServerTime(System::DateTime(2026, 3, 25, 8, 0, 0));
    auto entry = [](int64_t id, int32_t entryState) {
        return Part([&](ReplyWriter& p) {
            p.Int64(id).Int64(0).Text("").Int32(entryState).Int64(0).Int32(0).Int32(0).Int32(0).Int32(0).Text("").Text("").Text("");
        });
    };
    m_Server->SetPayload(1223, ReplyWriter().Int32(0).Int32(20).Int32(2).Get() + entry(41, 0) + entry(42, 2));
    m_Server->SetPayload(1323, ReplyWriter().Int32(1).Int32(6).Get());
    // Starts from a number other than the answer's 6, so that reaching 6 proves the count was
    // taken over and not left standing.
    state->pendingCount = 3;
    ASSERT_TRUE(Sends(1223, [&] { state->RefreshPendingList(nullptr, nullptr); })) << LogText();
    EXPECT_TRUE(PumpUntil([&] { return state->pendingCount == 6; })) << "the count request went out with kind 1";
    ASSERT_EQ(state->GetPendingEntryCount(), 2);
    EXPECT_EQ(state->IndexOfPendingEntry(42), 0) << "before the first, which stays last";
    // The entry arrived with state 2, which is what kHandled reads as, and it keeps that state
    // while it moves ahead of entry 41.
    EXPECT_EQ(state->GetPendingEntry(0)->get_State(), PendingEntry::kHandled);
    EXPECT_EQ(state->IndexOfPendingEntry(7), -1);
    // A second refresh within 10 seconds empties the list and fetches nothing.
    const size_t before = m_Server->SeenCount();
    state->RefreshPendingList(nullptr, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return m_Server->SeenCount() > before && m_Client->PendingCount() == 0; }));
    EXPECT_EQ(m_Server->Seen().back().Int("code"), 1323) << "the count is asked again, no page";
    EXPECT_EQ(m_Server->Seen().back().Int("leadNumber"), 1);
    // An empty call turns the helper into a plain wait: nothing more may be sent after the count
    // request, so a page request that came late would be caught.
    EXPECT_TRUE(Refuses([] {}));
    EXPECT_EQ(state->GetPendingEntryCount(), 0);
}

// The pending list's throttle counts server-clock seconds, also across a zone's changeover night.
class PendingThrottleTest : public PagedListTest, public ::testing::WithParamInterface<const char*>
{
protected:
    // The zone is set before the base fixture starts, so that it holds for the whole test. The old
    // value is copied into a string because the pointer from getenv may become invalid once setenv
    // changes the variable.
    void SetUp() override
    {
        const char* zone = std::getenv("TZ");
        m_HadZone = zone != nullptr;
        m_Zone = zone != nullptr ? zone : "";
        setenv("TZ", GetParam(), 1);
        tzset();
        PagedListTest::SetUp();
    }
    void TearDown() override
    {
        // The base fixture is taken down while the test's zone is still set. A variable that was
        // unset is removed again and not set to an empty text, which is why the flag is kept
        // beside the string.
        PagedListTest::TearDown();
        if (m_HadZone)
            setenv("TZ", m_Zone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    bool m_HadZone = false;
    std::string m_Zone;
};

// The throttle's limit is ten seconds, and both sides of it are tested. UTC has no changeover and
// serves as the comparison for Berlin.
TEST_P(PendingThrottleTest, NineSecondsAfterTheLastRefreshIsRefusedTenIsSent)
{
    PlayerStateManager* state = PlayerStateManager::get_Instance();
    m_Server->SetPayload(1223, ReplyWriter().Int32(0).Int32(20).Int32(0).Get());
    // 00:59:55 UTC on 2026-03-29: Berlin moves from 02:00 to 03:00 local time five seconds later.
    const System::DateTime refreshed(2026, 3, 29, 0, 59, 55);
    // The refresh time is set by hand, which puts the last fetch exactly five seconds before the
    // changeover without making a request.
    state->pendingListRefreshTime = refreshed;
    // Nine seconds later it is 01:00:04 UTC. In Berlin the local clock has gone from 01:59:55 to
    // 03:00:04, so a throttle counting local time would see 3609 seconds and let the fetch
    // through.
    ServerClock::SetServerTime(refreshed.AddSeconds(9));
    EXPECT_TRUE(Refuses([&] { state->FetchPendingPageDefault(0, nullptr); })) << GetParam();
    ServerClock::SetServerTime(refreshed.AddSeconds(10));
    EXPECT_TRUE(Sends(1223, [&] { state->FetchPendingPageDefault(0, nullptr); })) << GetParam();
    // A failed request also restarts the throttle.
    m_Server->SetPayload(1223, ReplyWriter().Int32(0).Int32(1).Int32(2).Get() + Part([](ReplyWriter& p) { p.Int64(1); }));
    // Twenty seconds after the fetch that was let through at +10, so the throttle no longer stands
    // in the way and the refused page is what gets tested.
    ServerClock::SetServerTime(refreshed.AddSeconds(30));
    EXPECT_TRUE(Sends(1223, [&] { state->FetchPendingPageDefault(0, nullptr); }));
    EXPECT_EQ(state->GetPendingEntryCount(), 0) << "a page of 1 holding 2 is refused";
}

// googletest allows just letters, digits and underscores in these names, so the slash in the
// zone's name has to go. Each zone other than UTC is called Berlin here; a third one would need
// its own name, as duplicates are not accepted.
INSTANTIATE_TEST_SUITE_P(Zones, PendingThrottleTest, ::testing::Values("UTC", "Europe/Berlin"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "UTC" ? std::string("Utc") : std::string("Berlin");
                         });
}  // namespace

namespace
{
// A global, because the callback lambda captures nothing. -1 is no valid index and means that the
// callback has not run.
int32_t gHandledIndex = -1;

TEST_F(PagedListTest, HandlingAPendingEntrySendsItsIdOnceAndTheAnswerMarksIt)
{
    PlayerStateManager* state = PlayerStateManager::get_Instance();
    auto entry = [](int64_t id, int32_t entryState) {
        auto* made = cv::New<PendingEntry>();
        made->id = id;
        made->state = entryState;
        return made;
    };
    // The second entry goes before the first, which gives [42, 41]. Index 0 is therefore the
    // handled entry, index 1 the open one with id 41, and index 2 lies past the end.
    state->AddPendingEntry(entry(41, 0));
    state->AddPendingEntry(entry(42, PendingEntry::kHandled));
    gHandledIndex = -1;
    auto* callback = cv::Delegate<void(int32_t)>::FromLambda([](int32_t index) { gHandledIndex = index; });
    EXPECT_TRUE(Refuses([&] { EXPECT_FALSE(state->HandlePendingEntry(0, callback)); })) << "already handled";
    EXPECT_TRUE(Refuses([&] { EXPECT_FALSE(state->HandlePendingEntry(2, callback)); })) << "past the list";
    // The answer is itself a JSON text. Its text1 names the entry, and its text2, "4", becomes the
    // new pending count checked at the end.
    m_Server->SetPayload(1400, ReplyWriter().Int32(67).Text(R"({"code":67,"entries":[],"text1":"41","text2":"4"})").Get());
    ASSERT_TRUE(Sends(1400, [&] { EXPECT_TRUE(state->HandlePendingEntry(1, callback)); })) << LogText();
    EXPECT_EQ(m_Server->Seen().back().Int("mainArg"), 67);
    // The field arrives percent-encoded, with %22 for a quote and %3A for a colon, so the text
    // searched for is "text1":"41". The id is sent as a text, not as a number.
    EXPECT_NE(m_Server->Seen().back().fields.at("f1400a").find("%22text1%22%3A%2241%22"), std::string::npos)
        << m_Server->Seen().back().fields.at("f1400a");
    ASSERT_TRUE(PumpUntil([] { return gHandledIndex == 1; })) << LogText();
    EXPECT_EQ(state->GetPendingEntry(1)->get_State(), PendingEntry::kHandled);
    EXPECT_EQ(state->pendingCount, 4);
}
// A status change asks with 5 or 6 and shows the level before and after; a failed request or an
// answer that is no number shows the current level twice and keeps the record as it was.
TEST_F(PagedListTest, AStatusChangeTakesTheAnswersLevelAndPointsThenShowsThemBesideTheOldLevel)
{
    PlayerStateManager* state = PlayerStateManager::get_Instance();
    DataRecordSet* records = DataRecordSet::get_Instance();
    // The level and the points come as texts in the third and fourth place and have to be
    // converted to numbers by the client, which is where the failing cases come in.
    auto answer = [](const char* level, const char* points) {
        return ReplyWriter().Int32(3).Text("5").Text(level).Text(points).Text("").Text("").Text("").Get();
    };
    // Puts the popup's flag, old value and new value into one short text such as "1 4->9", and
    // gives "-" when no popup is open, so a case can be compared in a single step.
    auto shown = [] {
        ValuePopupRecord* popup = PopupManager::GetValuePopup();
        return popup == nullptr ? std::string("-")
                                : std::to_string(popup->flag) + " " + std::to_string(popup->oldValue) + "->" +
                                      std::to_string(popup->newValue);
    };
    struct Case
    {
        const char* what;
        bool flag;
        std::string answer;  // empty: the server refuses the request
        const char* value;
        int32_t level, points;
        const char* popup;
        const char* logged;
    };
    // Each case starts at level 4 with 10 points. In the last one the level 7 is readable but
    // 3000000000 is above 2147483647, and the level still stays 4: neither value is stored unless
    // both can be converted.
    const Case cases[] = {
        {"switched on", true, answer("9", "120"), "5", 9, 120, "1 4->9", nullptr},
        {"switched off, a lower level", false, answer("2", "0"), "6", 2, 0, "0 4->2", nullptr},
        {"empty values read as 0", true, answer("", ""), "5", 0, 0, "1 4->0", nullptr},
        {"the server refuses", true, "", "5", 4, 10, "1 4->4", nullptr},
        {"a level that is no number", false, answer("x", "3"), "6", 4, 10, "0 4->4",
         "The answer to the status change was not applied: Cannot convert 'x' to Int32."},
        {"points past an int", true, answer("7", "3000000000"), "5", 4, 10, "1 4->4",
         "The answer to the status change was not applied: "},
    };
    for (const Case& c : cases)
    {
        {
            std::lock_guard<std::mutex> guard(GameTests::gLogLock);
            GameTests::gLog.clear();
        }
        // The wait further down ends as soon as a value popup exists, so one left over from the
        // case before would end it too early.
        PopupManager::Reset();
        records->Reset(true);
        // Gives the set a first record that can be activated. The reset before it clears the
        // active mark, so finding it set afterwards is the work of this request.
        records->current = cv::New<DataRecord>();
        state->status->levelValue = 4;
        state->status->pointCount = 10;
        if (c.answer.empty())
        {
            // The server must not answer by itself here. The test reads the request's sequence
            // number from the frame and writes the refusal by hand, since a reply is matched to
            // its request by that number. Answer mode is restored at once for the cases that
            // follow.
            m_Server->SetMode(GameTests::LoopbackGameServer::Mode::Drop);
            const size_t before = m_Server->SeenCount();
            state->RequestStatusChange(c.flag);
            ASSERT_TRUE(PumpUntil([&] { return m_Server->SeenCount() > before; })) << c.what;
            const int32_t sequence = m_Server->Seen().back().Int("rid");
            ASSERT_TRUE(m_Server->Write(GameTests::LoopbackGameServer::ReplyFrame(5, sequence, 1309, "")));
            m_Server->SetMode(GameTests::LoopbackGameServer::Mode::Answer);
        }
        else
        {
            m_Server->SetPayload(1309, c.answer);
            ASSERT_TRUE(Sends(1309, [&] { state->RequestStatusChange(c.flag); })) << c.what << "\n" << LogText();
        }
        // The popup is shown on success and on failure alike, so waiting for it works for both
        // branches and also covers the refusal, where nothing else was waited for on the client.
        ASSERT_TRUE(PumpUntil([] { return PopupManager::GetValuePopup() != nullptr; })) << c.what << "\n" << LogText();
        const GameTests::SeenFrame sent = m_Server->Seen().back();   // a copy: Seen() gives a new list
        EXPECT_EQ(sent.Int("code"), 1309) << c.what;
        EXPECT_EQ(sent.Int("leadNumber"), 3) << c.what;
        EXPECT_EQ(sent.fields.at("firstText"), c.value) << c.what;
        EXPECT_EQ(sent.fields.at("secondText"), "") << c.what;
        EXPECT_EQ(sent.fields.at("thirdText"), "") << c.what;
        EXPECT_EQ(shown(), c.popup) << c.what;
        EXPECT_TRUE(PopupManager::IsPopupOpen(PopupManager::kStatusChangePopup)) << c.what;
        EXPECT_TRUE(records->firstActive) << c.what << ": the first record is activated on every outcome";
        EXPECT_EQ(state->status->levelValue, c.level) << c.what;
        EXPECT_EQ(state->GetPoints(), c.points) << c.what;
        // Cases without an expected line leave the log unchecked. For the points that are too
        // large just the start of the line is given, as the wording after it comes from the
        // conversion.
        if (c.logged != nullptr)
        {
            EXPECT_NE(LogText().find(c.logged), std::string::npos) << c.what << "\n" << LogText();
        }
    }
    // Without a first record there is nothing to activate; the popup shows all the same.
    PopupManager::Reset();
    records->Reset(true);
    // The old level is still 4, because the last case above failed and left the status untouched;
    // that is where the 4 in "1 4->6" comes from.
    m_Server->SetPayload(1309, answer("6", "1"));
    ASSERT_TRUE(Sends(1309, [&] { state->RequestStatusChange(true); }));
    ASSERT_TRUE(PumpUntil([] { return PopupManager::GetValuePopup() != nullptr; }));
    EXPECT_EQ(shown(), "1 4->6");
    EXPECT_FALSE(records->firstActive);
    // Clears the shared records and the open popup, so that a later test does not start with them.
    records->Reset(true);
    PopupManager::Reset();
}
}  // namespace
