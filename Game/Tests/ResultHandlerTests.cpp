// The result handlers: one default handler per code installed in its message, the exact typed
// reads of answer bags, the senders' values on the wire, and the master-data patches of request
// 1402 applied end to end through the loopback game server (tables by name, skipped patches,
// refused texts that end the handler without its completion callback).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/GiftBox.h"
#include "Game/Player/ServerResultHandlers.h"
#include "Game/Server/MessageTable.h"
#include "Game/Server/ServerCallGate.h"
#include "Game/Tests/SocketSessionFixture.h"

namespace
{
using namespace Game;
using GameTests::LogCount;
using GameTests::LogText;
using GameTests::ReplyWriter;
using GameTests::Seen;
using GameTests::Utf8;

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
        if (descriptor.handler != DefaultHandlerKind::Results)
        {
            // Start-up and session codes keep the request manager's handlers.
            if (message->DefaultHandler != nullptr)
            {
                // A handler of the request manager, or none, is accepted here; what must not
                // appear is the handler that the result table would give for the same code.
                EXPECT_NE(message->DefaultHandler, ServerResultHandlers::DefaultHandler(descriptor.code)) << descriptor.code;
            }
            continue;
        }
        ++results;
        ResultHandler* handler = ServerResultHandlers::DefaultHandler(descriptor.code);
        ASSERT_NE(handler, nullptr) << descriptor.code;
        EXPECT_EQ(message->DefaultHandler, handler) << "made once, reused: " << descriptor.code;
    }
    // Without this check a descriptor table with no entry of kind Results would pass the loop with
    // none of the handler checks made.
    EXPECT_GT(results, 0);
    EXPECT_EQ(ServerResultHandlers::DefaultHandler(1303), ServerResultHandlers::DefaultHandler(1318))
        << "the answers that change nothing share one handler";
    EXPECT_NE(ServerResultHandlers::DefaultHandler(1402), ServerResultHandlers::DefaultHandler(1401));
}

TEST(ResultHandlerFrame, ReadsAreExactWithInt32WideningToInt64)
{
    GameTests::EnsureRuntime();
    auto* bag = cv::New<ResponseBag>();
    bag->Set(cv::Str("i32"), cv::BoxValue<int32_t>(-7));
    // 2^40 does not fit in 32 bits, so a read that narrowed the value could not return it
    // unchanged.
    bag->Set(cv::Str("i64"), cv::BoxValue<int64_t>(INT64_C(1) << 40));
    bag->Set(cv::Str("byte"), cv::BoxValue<uint8_t>(3));
    bag->Set(cv::Str("text"), CV_LIT(u"abc"));
    bag->Set(cv::Str("null"), nullptr);
    // How a read ended: it returned, it threw a null reference, or it threw an invalid cast.
    enum Outcome { Value, Null, Cast };
    struct Case
    {
        const char* key;
        Outcome asInt, asLong, asText;
    };
    // Int takes a boxed int32 alone, while Long takes int32 and int64 but not a byte. A null and
    // an absent key behave alike: the number reads throw a null reference, and Text returns a null
    // string.
    const Case cases[] = {
        {"i32", Value, Value, Cast}, {"i64", Cast, Value, Cast},  {"byte", Cast, Cast, Cast},
        {"text", Cast, Cast, Value}, {"null", Null, Null, Value}, {"absent", Null, Null, Value},
    };
    // Turns a read into an Outcome so that one table can hold returned and thrown results. The
    // exceptions are thrown as pointers and so are caught as pointers; any other exception escapes
    // and fails the test.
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
    EXPECT_EQ(ResultReader::Long(bag, cv::Str("I64")), INT64_C(1) << 40) << "keys ignore case";
    EXPECT_TRUE(ResultReader::Text(bag, cv::Str("absent")).IsNull());
    EXPECT_THROW(ResultReader::List(bag, cv::Str("text")), System::InvalidCastException*);
    EXPECT_THROW(ResultReader::Answer(nullptr), System::NullReferenceException*);
}

// The sink is a plain function that can capture nothing, so it collects its lines in this
// variable, which each case has to clear before its call.
std::vector<std::string> gFrameLog;
void RecordFrameLog(bool, cv::Str line) { gFrameLog.push_back(Utf8(line)); }

// A mistyped value anywhere in a 1402 answer fails the handler before the first patch merges.
TEST(ResultHandlerFrame, AMistypedAnswerFailsBeforeAnyPatchIsMerged)
{
    GameTests::EnsureRuntime();
    ResetSingletonsForTests();
    // The three values are taken as objects, not as their proper types, so that a case can box the
    // wrong type into a single field.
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
        const char* what;
        System::Object* kind;
        System::Object* second;  // the list's second element, after a good patch
    };
    // The valid form is kind 1 and mode 2 as int32, with a text as table name. Each case departs
    // from it in one place: the bag's kind, a field of the second patch, or the second element
    // itself.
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
        // A null kind is left out of the bag, so that case tests an absent key and not a stored
        // null.
        if (c.kind != nullptr)
            bag->Set(cv::Str("leadNumber"), c.kind);
        auto* list = cv::New<cv::List<System::Object*>>();
        // The first patch is valid and would change row 602000 to 5 seconds. Had the handler
        // merged while still reading the list, the table's JSON would differ afterwards although
        // the error sits in the second element.
        list->Add(patch(CV_LIT(u"DurationTierRecord"), cv::BoxValue<int32_t>(2), good));
        list->Add(c.second);
        bag->Set(cv::Str("f1402a"), list);
        auto* message = cv::New<ServerMessage>(1402, nullptr);
        message->resultBag = bag;
        const std::string before = Utf8(MasterDataRegistry::get_Instance()->get_DurationTierTable()->GetAllJson());
        // The handler is called directly with a message built here, so its exception reaches the
        // test without a server or request manager in between.
        EXPECT_ANY_THROW(ServerResultHandlers::OnResult1402(1, message)) << c.what;
        EXPECT_EQ(Utf8(MasterDataRegistry::get_Instance()->get_DurationTierTable()->GetAllJson()), before) << c.what;
        ASSERT_EQ(gFrameLog.size(), 1u) << c.what;
        // rfind with position 0 can match only at the start, so this tests a prefix and leaves the
        // reason that follows it open.
        EXPECT_EQ(gFrameLog[0].rfind("The answer to request 1402 was not applied: ", 0), 0u) << gFrameLog[0];
    }
    GameLog::SetSink(nullptr);
    // Without a list the answer changes nothing and succeeds.
    auto* empty = cv::New<ServerMessage>(1402, nullptr);
    empty->resultBag = cv::New<ResponseBag>();
    empty->resultBag->Set(cv::Str("leadNumber"), cv::BoxValue<int32_t>(1));
    EXPECT_NO_THROW(ServerResultHandlers::OnResult1402(1, empty));
}

// One patch of a 1402 answer.
struct PatchRow
{
    std::string table;
    int32_t mode;
    std::string json;
};

// Writes the values in the order the handler's bag is filled from: the lead number 1, two texts,
// the patch count, then one part per patch holding table, mode and JSON. The count must equal the
// number of parts.
std::string Answer1402(const std::vector<PatchRow>& patches)
{
    ReplyWriter payload;
    payload.Int32(1).Text("master").Text("12").Int32(static_cast<int32_t>(patches.size()));
    for (const PatchRow& patch : patches)
        payload.BeginPart().Text(patch.table).Int32(patch.mode).Text(patch.json).EndPart();
    return payload.Get();
}

class ResultLoopbackTest : public GameTests::SocketSessionFixture
{
protected:
    void SetUp() override
    {
        SocketSessionFixture::SetUp();
        ResetSingletonsForTests();
        // Set after the reset, so that the flag lands on the request manager that the test goes on
        // to use.
        ServerRequestManager::GetInstance()->playerStateReady = true;
        // Codes below 1100 open the connection.
        m_Server->SetPayload(1099, "");
        ASSERT_TRUE(ServerCallGate::Send(1099, nullptr, false, GameTests::RecordingHandler(), nullptr));
        ASSERT_TRUE(PumpUntil([&] { return !Seen().handled.empty(); })) << LogText();
        // Drops what the opening request recorded, so that a test starts with empty records.
        Seen() = GameTests::Delivered();
    }
    // Sends 1402 with the answer set to the patches and waits for the outcome: whether the
    // completion callback ran.
    bool Apply(const std::vector<PatchRow>& patches)
    {
        m_Server->SetPayload(1402, Answer1402(patches));
        // Taken before sending, because the server keeps the frames of earlier requests and those
        // must not satisfy the wait below.
        const size_t before = m_Server->SeenCount();
        auto* params = cv::New<ParamBag>();
        params->Set(cv::Str("leadNumber"), cv::BoxValue<int32_t>(1));
        EXPECT_TRUE(ServerCallGate::Send(1402, params, true, GameTests::RecordingCompleted(),
                                         GameTests::RecordingFailed(), nullptr));
        // Both conditions are needed: the first shows that the request reached the server, the
        // second that the client no longer waits for its answer. Only then does an empty
        // completion record mean that the callback was skipped.
        EXPECT_TRUE(PumpUntil([&] { return m_Server->SeenCount() > before && m_Client->PendingCount() == 0; }))
            << LogText();
        // The records are not cleared here, so a caller that applies patches more than once must
        // reset Seen() before each call, or an earlier completion would count for a later one.
        return !Seen().completed.empty();
    }
    static std::string All(const char* table)
    {
        return Utf8(cv::As<IMasterTableJson>(MasterDataRegistry::get_Instance()->GetTableByName(cv::Str(table)))->GetAllJson());
    }
    static std::string One(const char* table, int32_t id)
    {
        return Utf8(cv::As<IMasterTableJson>(MasterDataRegistry::get_Instance()->GetTableByName(cv::Str(table)))->GetRecordJson(id));
    }
};

constexpr char kTiers[] = "DurationTierRecord";

TEST_F(ResultLoopbackTest, PatchesMergeByTableNameAndSkipWhatTheyCannotUse)
{
    const std::string before = All(kTiers);
    const std::string first = One(kTiers, 602000);
    // The table is compared as text, so this JSON has to use the same field order and spacing as
    // the table's own output.
    const std::string replaced = R"({"id":602000,"no":1,"tier":1,"durationSeconds":60,"itemKey":"item_clock_s","value3":7})";
    const std::string added = R"({"id":602009,"no":9,"tier":9,"durationSeconds":5,"itemKey":"item_x","value3":0})";
    const std::string settings = All("StageRecord");
    std::string expected = before;
    expected.replace(expected.find(first), first.size(), replaced);
    // Inserting at size - 1 puts the new record before the closing bracket: "[a,b]" becomes
    // "[a,b,c]".
    expected.insert(expected.size() - 1, "," + added);

    // Mode 2 carries a single record and mode 1 an array of them. The unknown table, the table
    // that takes no patches, the empty texts and mode 3 are each passed over without ending the
    // handler, so the completion callback still runs.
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
    EXPECT_EQ(LogCount("Master-data patch of table \"SettingRecordA\" skipped: the table takes no patches"), 1u)
        << LogText();
    EXPECT_EQ(LogText().find("was not applied"), std::string::npos) << LogText();
    // The request went out with its parameters.
    EXPECT_EQ(m_Server->Seen().back().Int("code"), 1402);
    EXPECT_EQ(m_Server->Seen().back().Int("leadNumber"), 1);
}

TEST_F(ResultLoopbackTest, ARefusedPatchEndsTheHandlerKeepingEarlierPatchesAndSkippingCompletion)
{
    // Nesting this deep would make a parser that recurses once per level use up the stack unless
    // it limits the depth; here it has to end as an ordinary refusal.
    const std::string deep(100000, '[');
    struct Case
    {
        const char* what;
        int32_t mode;
        std::string json;
    };
    // Each text is refused for a different reason: 1e30 is far above the int32 maximum of
    // 2147483647, a quoted 7 is not a number, and the last text stops before its value.
    const Case cases[] = {
        {"an id past 32 bits", 2, R"({"id":1e30,"no":1})"},
        {"an id as a text", 1, R"([{"id":"7","no":1}])"},
        {"100,000 nested arrays", 1, deep},
        {"truncated text", 2, R"({"id":602000,"no":)"},
    };
    // Raised for each case, giving 101 to 104, so that finding the earlier patch in the table
    // proves it was applied in this case and not left by the one before.
    int32_t value = 100;
    for (const Case& c : cases)
    {
        {
            // The log is shared and guarded by this lock. Emptying it lets the check below require
            // the refusal to be the first line of this case.
            std::lock_guard<std::mutex> guard(GameTests::gLogLock);
            GameTests::gLog.clear();
        }
        // Apply reports any recorded completion, so the records have to be empty before each call.
        Seen() = GameTests::Delivered();
        const std::string earlier =
            R"({"id":602000,"no":1,"tier":1,"durationSeconds":14400,"itemKey":"item_clock_s","value3":)" +
            std::to_string(++value) + "}";
        const std::string later = R"({"id":602001,"no":2,"durationSeconds":1})";
        // Read before the patches are sent, since the later patch aims at this row and would
        // change it if the handler went on after the refusal.
        const std::string untouched = One(kTiers, 602001);
        EXPECT_FALSE(Apply({{kTiers, 2, earlier}, {kTiers, c.mode, c.json}, {kTiers, 2, later}})) << c.what;
        EXPECT_EQ(One(kTiers, 602000), earlier) << c.what << ": the earlier patch stays";
        EXPECT_EQ(One(kTiers, 602001), untouched) << c.what << ": the later patch is not applied";
        EXPECT_EQ(LogText().rfind("The answer to request 1402 was not applied: ", 0), 0u) << c.what << "\n" << LogText();
        // A refused answer must not cost the connection, which the next case uses again.
        EXPECT_TRUE(m_Client->IsConnected()) << c.what;
    }
}

TEST_F(ResultLoopbackTest, SendersPutTheirValuesOnTheWire)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        bool (*send)();
        int32_t code;
        std::vector<std::pair<std::string, std::string>> fields;
    };
    // Code 1316 is sent in two forms told apart by leadNumber, 2 for the int64 and 3 for the JSON
    // text. Numbers placed in text fields travel as decimal text; -9000000000 lies below the int32
    // range, so a narrowed value would show.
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
        // A missing field is compared as "<absent>", so the failure names the key, where at()
        // alone would throw and end the test.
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
    // The header is the mode, a since-id of 0 and the gift count. Each gift is then one part of
    // thirteen values in fixed order, with the id first and the end eighth.
    ReplyWriter payload;
    payload.Int32(mode).Int64(0).Int32(static_cast<int32_t>(gifts.size()));
    for (const auto& gift : gifts)
        payload.BeginPart()
            .Int64(gift.first).Int32(1).Text("coin").Int32(100).Int32(0).Text("a gift").Text("")
            .Int64(gift.second).Int32(0).Text("").Text("").Int32(0).Text("")
            .EndPart();
    return payload.Get();
}

TEST_F(ResultLoopbackTest, TheGiftAnswersFillTheBoxIncrementallyAndRemoveAHandedOutGift)
{
    GiftBox* box = GiftBox::get_Instance();
    // Installs the answer before sending, then pumps until the request has arrived and nothing is
    // pending, so the box already reflects the answer when this returns.
    auto exchange = [&](int32_t code, const std::string& answer, auto send) {
        m_Server->SetPayload(code, answer);
        const size_t before = m_Server->SeenCount();
        EXPECT_TRUE(send());
        EXPECT_TRUE(PumpUntil([&] { return m_Server->SeenCount() > before && m_Client->PendingCount() == 0; }))
            << LogText();
    };
    // An end of 0 means that the gift does not expire, while an end of 1 is long past. Of 5, 8 and
    // 6 the box keeps 5 and 8, which makes 8 the highest id.
    exchange(1210, Answer1210(0, {{5, 0}, {8, 0}, {6, 1}}), [&] { return box->RequestGifts(0); });
    EXPECT_EQ(m_Server->Seen().back().Int("mainArg"), 0);
    EXPECT_EQ(box->Count(), 2) << "the expired gift 6 is dropped" << LogText();
    EXPECT_EQ(box->highestId, 8);
    EXPECT_EQ(box->get_Fetched(), 1);

    // Mode 1 merges into the box where mode 0 filled it: 5 stays, 8 is replaced under its own id
    // and 9 is new, so the count goes from 2 to 3, not 4.
    exchange(1210, Answer1210(1, {{8, 0}, {9, 0}}), [&] { return box->RequestGifts(1); });
    EXPECT_EQ(m_Server->Seen().back().Int("mainArg"), 1);
    EXPECT_EQ(box->Count(), 3) << "gift 8 replaced, gift 9 added";
    EXPECT_EQ(box->highestId, 9);

    ReplyWriter received;
    // The answer names the received gift, 9, after a leading 1; the three texts stay empty.
    received.Int32(1).Int64(9).Text("").Text("").Text("");
    exchange(1310, received.Get(), [&] { return box->RequestReceive(9); });
    EXPECT_FALSE(box->Exists(9));
    // Removing the gift with the highest id brings highestId back down to the largest one left,
    // here from 9 to 8.
    EXPECT_EQ(box->highestId, 8);
    EXPECT_EQ(LogText().find("was not applied"), std::string::npos) << LogText();
}

TEST_F(ResultLoopbackTest, ALoginAskedWithMode1GoesOnWithOneCheckRequest)
{
    m_Server->SetPayload(1101, ReplyWriter().Int64(5).Text("name").Int32(3).Get());
    // Installed for all cases, so that an unexpected 1102 would also be answered and show up in
    // the count, not as a request left pending.
    m_Server->SetPayload(1102, ReplyWriter().Int32(2).Get());
    struct Case
    {
        const char* what;
        bool withMode;
        int32_t mode;
        size_t checks;
    };
    const Case cases[] = {{"mode 1", true, 1, 1}, {"mode 2", true, 2, 0}, {"no mode", false, 0, 0}};
    for (const Case& c : cases)
    {
        auto* params = cv::New<ParamBag>();
        params->Set(cv::Str("nameNumber"), cv::BoxValue<int32_t>(3));
        // The last case leaves the key out entirely, which is different from sending a mode of 0.
        if (c.withMode)
            params->Set(cv::Str("mainArg"), cv::BoxValue<int32_t>(c.mode));
        const size_t before = m_Server->SeenCount();
        ASSERT_TRUE(ServerCallGate::Send(1101, params, true, GameTests::RecordingCompleted(), GameTests::RecordingFailed(),
                                         nullptr));
        // The login itself is one frame and each expected check adds one, so mode 1 waits for two
        // frames and the other cases for one.
        ASSERT_TRUE(PumpUntil([&] { return m_Server->SeenCount() >= before + 1 + c.checks && m_Client->PendingCount() == 0; }))
            << c.what << "\n" << LogText();
        // Let a second request, had one been sent, reach the server.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        m_Client->Update();
        const std::vector<GameTests::SeenFrame> seen = m_Server->Seen();
        size_t checks = 0;
        // Starts at the count taken before this login, so checks sent in earlier cases are not
        // counted again.
        for (size_t i = before; i < seen.size(); ++i)
            if (seen[i].Int("code") == 1102)
            {
                ++checks;
                // The follow-up request carries its own mainArg of 2, not the mode 1 that the
                // login was asked with.
                EXPECT_EQ(seen[i].Int("mainArg"), 2) << c.what;
            }
        EXPECT_EQ(checks, c.checks) << c.what;
    }
}
}  // namespace
