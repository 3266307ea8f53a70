// Unit dispatch: slots, band durations, the stored list of units away, and the start, recall and
// finish exchanges, whose state changes wait for the server's success.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/ServerClock.h"
#include "Game/EngineTests/Tests/RosterSendRecorder.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Results/MissionBoard.h"
#include "Game/Player/Roster/UnitDispatchManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Kits/UIKit/UserDefaults.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace UnitDispatchTests
{
using namespace Game;
using System::DateTime;

using RosterSendRecorder::RecordSend;
using RosterSendRecorder::Sent;

// The log sink is a plain function pointer with no place for state of its own, so the lines land
// in this shared list. It outlives a single test, which is why SetUp clears it, and a test that
// counts lines clears it again just before the step it measures.
std::vector<std::string>& Logged()
{
    static std::vector<std::string> lines;
    return lines;
}
// The bool is dropped, so the tests judge a line by its text and by how many there are.
void RecordLog(bool, cv::Str line) { Logged().push_back(Utf8Of(line)); }

// Builds an answer in the shape the callbacks read: the texts in the result bag of the message,
// the code and the error text on the request itself. A success passes only texts; the failing
// cases pass no texts, code 77 and an error.
ServerRequest* Answer(std::initializer_list<std::pair<const char*, const char*>> texts, int32_t code = 0,
                      const char* error = "")
{
    auto* bag = cv::New<ResponseBag>();
    for (const auto& [key, value] : texts)
        bag->Set(cv::Str(key), cv::Str(value).Get());
    auto* message = cv::New<ServerMessage>();
    message->resultBag = bag;
    auto* request = cv::New<ServerRequest>();
    request->message = message;
    request->resultCode = code;
    request->errorMessage = cv::Str(error);
    return request;
}

// Copies the keys in their stored order, so a comparison checks the order as well as the contents.
std::vector<int64_t> Keys(UnitDispatchManager* dispatch)
{
    std::vector<int64_t> keys;
    for (int64_t key : *dispatch->awayKeys)
        keys.push_back(key);
    return keys;
}

class UnitDispatchTest : public BindingsTest
{
protected:
    // The sink and the sender are in place before Restart makes the managers, so whatever these
    // log or send from then on is recorded.
    void SetUp() override
    {
        BindingsTest::SetUp();
        // mkdtemp writes the folder's final name over the six X characters, so the pattern has to
        // be a writable array and not a string literal. Each test gets its own folder and so
        // starts without another test's stored list.
        char pattern[] = "/tmp/unit-dispatch-XXXXXX";
        m_Folder = mkdtemp(pattern);
        GameLog::SetSink(&RecordLog);
        UnitRosterManager::SetRequestSender(&RecordSend);
        RosterSendRecorder::Clear();
        Logged().clear();
        Restart();
    }
    // Undoes the hooks before the singletons go, and points UserDefaults away from the folder
    // before the folder is deleted.
    void TearDown() override
    {
        UnitRosterManager::SetRequestSender(nullptr);
        GameLog::SetSink(nullptr);
        ServerClient::SetInstance(nullptr);
        ResetSingletonsForTests();
        ServerRequestManager::ResetForTests();
        ServerClock::ResetForTests();
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        std::filesystem::remove_all(m_Folder);
        BindingsTest::TearDown();
    }
    // A new start on the same preferences: every manager new, a ready server session.
    void Restart()
    {
        // Saving comes first: the preferences are then opened again from the same folder, which is
        // how a list saved before Restart can be loaded after it.
        VexraEngine::PlayerPrefs::Save();
        uikit::UserDefaults::ConfigureStandard(m_Folder, "com.example.game", 0, nullptr, nullptr);
        SecurePrefs::ResetKeyPrefix();
        // From here on the old managers are gone. The members roster and dispatch are fetched
        // again below, and a test must not go on using a unit it added before Restart.
        ResetSingletonsForTests();
        ServerRequestManager::ResetForTests();
        UserProfile* profile = UserProfile::get_Instance();
        profile->Reset();
        profile->loaded = true;
        // StartDispatch refuses to send while this flag is false, as the end of the exchange test
        // shows.
        profile->readyFlag = true;
        profile->levelInfo->record->ProgressStep = 1;
        profile->levelInfo->CapacityA = 50;
        roster = UnitRosterManager::get_Instance();
        dispatch = UnitDispatchManager::get_Instance();
    }
    // Puts a unit in the roster and sets its state, but leaves awayKeys alone; a test that needs
    // the key in that list adds it by hand or calls Refresh. The checks are EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    CharacterUnitModel* Add(int64_t key, int32_t state = 0)
    {
        CharacterUnitModel* unit = CharacterUnitModel::Create(key, 100000, 0, 0, 1, 0);
        EXPECT_NE(unit, nullptr);
        EXPECT_TRUE(roster->AddUnit(unit, false));
        unit->SetState(state);
        return unit;
    }
    std::string m_Folder;
    UnitRosterManager* roster = nullptr;
    UnitDispatchManager* dispatch = nullptr;
};

TEST_F(UnitDispatchTest, SlotsAndBandDurationsFollowTheProfileTheTableAndTheFactor)
{
    EXPECT_EQ(UnitDispatchManager::GetSlotCount(), 1) << "slot value 0 gives one slot";
    EXPECT_EQ(UnitDispatchManager::GetSlotCountPlusOne(), 2);
    EXPECT_TRUE(UnitDispatchManager::HasFreeSlot());
    // The unit is away by its state alone, with nothing put in awayKeys, and still takes up the
    // only slot: 1 - 1 = 0 free.
    Add(11, UnitDispatchManager::kAwayState);
    EXPECT_EQ(UnitDispatchManager::GetFreeSlots(), 0);
    EXPECT_FALSE(UnitDispatchManager::HasFreeSlot());
    // The profile's value 2 gives three slots, one of them used by unit 11, so 3 - 1 = 2 are free.
    UserProfile::get_Instance()->levelInfo->dispatchSlots = 2;
    EXPECT_EQ(UnitDispatchManager::GetFreeSlots(), 2);

    for (int32_t band : {1, 5})
        EXPECT_EQ(dispatch->GetDuration(band), 0) << "no durations before the first refresh";
    DurationTierTable* table = MasterDataRegistry::get_Instance()->get_DurationTierTable();
    // The expected values come from the table's own row, so the test holds when the table's
    // numbers change.
    const int32_t band5 = table->GetByNumber(5)->durationSeconds;
    struct Case
    {
        const char* factor;
        int32_t mode;
        int32_t expected5;
        bool logged;
    };
    // A factor of 0.5 halves the seconds by integer division, so an odd value such as 3601 would
    // give 1800. The two huge factors take the product outside int32_t, where a bare cast from
    // floating point would be undefined; the expected result is the nearest end, INT32_MAX or 0,
    // with a line in the log.
    const Case cases[] = {
        {"1", 0, band5, false},
        {"0.5", 0, band5 / 2, false},
        {"0.5", 1, band5, false},  // mode 1: the table's own values
        {"1E+30", 0, INT32_MAX, true},
        {"-1E+30", 0, 0, true},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, so a line logged for one factor is not counted for the next.
        Logged().clear();
        // The factor is stored as text. It and the mode have to be set before Refresh, which works
        // out the durations that GetDuration then returns.
        ModelTable::get_Instance()->Set(UnitDispatchManager::DurationFactorName(), cv::Str(c.factor));
        ServerRequestManager::GetInstance()->set_Mode(c.mode);
        dispatch->Refresh();
        EXPECT_EQ(dispatch->GetDuration(5), c.expected5) << c.factor << " mode " << c.mode;
        EXPECT_EQ(!Logged().empty(), c.logged) << c.factor;
        // Bands run from 1 to 5. These are the values just outside, and they give -1 instead of
        // the 0 that a valid band has before the first refresh.
        for (int32_t band : {0, -1, 6})
            EXPECT_EQ(dispatch->GetDuration(band), -1) << band;
    }
}

TEST_F(UnitDispatchTest, TheStoredOrderStaysWhileTheCountMatchesAndSurvivesARestart)
{
    Add(21, UnitDispatchManager::kAwayState);
    Add(22);
    Add(23, UnitDispatchManager::kAwayState);
    // Neither 99 nor 98 names a unit in the roster. That they survive the refresh shows that only
    // the counts are compared, not the keys.
    dispatch->awayKeys->Add(99);
    dispatch->awayKeys->Add(98);
    dispatch->Refresh();
    EXPECT_EQ(Keys(dispatch), (std::vector<int64_t>{99, 98})) << "two away, two stored: the stored list stays";
    // One key is stored against two units away, so the list is rebuilt in the order the units were
    // added; unit 22 is left out because its state is 0.
    dispatch->awayKeys->RemoveAt(1);
    dispatch->Refresh();
    EXPECT_EQ(Keys(dispatch), (std::vector<int64_t>{21, 23})) << "the counts differ: rebuilt from the units";
    EXPECT_EQ(dispatch->GetAwayKeyAt(1), 23);
    // Index 2 is one past the end of a list of two. GetAwayKeyAt answers -1 there and
    // GetAwayKeyOrZero answers 0, so callers of the two must test for different values.
    EXPECT_EQ(dispatch->GetAwayKeyAt(2), -1);
    EXPECT_EQ(dispatch->GetAwayKeyOrZero(2), 0);
    EXPECT_TRUE(dispatch->IsSlotUsed(0));
    EXPECT_FALSE(dispatch->IsSlotUsed(2));
    dispatch->Save();

    Restart();
    // Restart left a new manager and an empty roster, so these keys can only come from the saved
    // text.
    dispatch->Load();
    EXPECT_EQ(Keys(dispatch), (std::vector<int64_t>{21, 23}));
    // A JSON array cut off after its first key. The whole list is dropped, the readable 21
    // included, instead of being kept in part.
    SecurePrefs::SetString(UnitDispatchManager::StoreKey(), cv::Str("[21,"));
    dispatch->Load();
    EXPECT_TRUE(Keys(dispatch).empty());
    // The log was not cleared during this test, so a count of one also shows that the refreshes,
    // the save and the first load logged nothing.
    ASSERT_EQ(Logged().size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so this checks the
    // prefix and leaves the rest of the line free.
    EXPECT_EQ(Logged()[0].rfind("The stored dispatch list is damaged and was dropped: ", 0), 0u) << Logged()[0];
}

// Each exchange changes the unit and the list only when the server answers with success.
TEST_F(UnitDispatchTest, StartRecallAndFinishChangeStateOnlyOnSuccess)
{
    enum Action { Start, Recall, Finish };
    struct Case
    {
        const char* what;
        Action action;
        bool success;
        int32_t state;                // the unit's state after the answer
        std::vector<int64_t> keys;    // the list after the answer
        int32_t callbacks;            // the caller's callbacks that ran
    };
    constexpr int64_t kKey = 9000000000000001;  // beyond 32 bits
    // StartDispatch is given the counter for both outcomes, so its failure also counts one. Recall
    // and finish take a single callback, which runs on success only, hence the 0 in their failing
    // rows.
    const Case cases[] = {
        {"start succeeds", Start, true, UnitDispatchManager::kAwayState, {kKey}, 1},
        {"start fails", Start, false, 0, {}, 1},
        {"recall succeeds", Recall, true, UnitDispatchManager::kRecalledState, {}, 1},
        {"recall fails", Recall, false, UnitDispatchManager::kAwayState, {kKey}, 0},
        {"finish succeeds", Finish, true, 0, {}, 1},
        {"finish fails", Finish, false, UnitDispatchManager::kAwayState, {kKey}, 0},
    };
    for (const Case& c : cases)
    {
        // The same key is used in every case, so each one needs a new roster and an empty list.
        Restart();
        RosterSendRecorder::Clear();
        // Recall and finish begin with the unit away and its key listed, as a successful start
        // would leave them; start begins from state 0 and an empty list.
        const bool away = c.action != Start;
        CharacterUnitModel* unit = Add(kKey, away ? UnitDispatchManager::kAwayState : 0);
        // Both stats are lowered to 1 so that the full stats a successful finish restores can be
        // told from the values before it.
        unit->SetCurrentStatA(1);
        unit->SetCurrentStatB(1);
        if (away)
            dispatch->awayKeys->Add(kKey);
        int32_t callbacks = 0;
        auto* count = cv::Delegate<void()>::FromLambda([&callbacks]() { ++callbacks; });
        bool sent = false;
        switch (c.action)
        {
        case Start: sent = dispatch->StartDispatch(unit, count, count); break;
        case Recall: sent = dispatch->RecallDispatch(kKey, count); break;
        case Finish: sent = dispatch->FinishDispatch(kKey, count); break;
        }
        ASSERT_TRUE(sent) << c.what;
        ASSERT_EQ(Sent().size(), 1u) << c.what;
        EXPECT_EQ(Sent()[0].code, 1304);
        // The three exchanges share request code 1304 and are told apart by their kind: 9 for
        // start, 10 for recall, 11 for finish.
        EXPECT_EQ(Sent()[0].kind, c.action == Start ? 9 : c.action == Recall ? 10 : 11) << c.what;
        EXPECT_EQ(Sent()[0].a, "9000000000000001") << c.what;
        // The test plays the server by invoking the recorded callback itself. When a request
        // carries no failure callback nothing is invoked, and the checks below still demand an
        // unchanged unit and list.
        if (c.success)
        {
            ASSERT_NE(Sent()[0].completed, nullptr) << c.what;
            // The second text is the start time in Unix seconds; for a start it becomes the unit's
            // dispatchStart, checked below.
            Sent()[0].completed->Invoke(Answer({{"firstText", "9000000000000001"}, {"secondText", "1700000000"}}));
        }
        else if (Sent()[0].failed != nullptr)
            Sent()[0].failed->Invoke(Answer({}, 77, "no way"));
        EXPECT_EQ(unit->GetState(), c.state) << c.what;
        EXPECT_EQ(Keys(dispatch), c.keys) << c.what;
        EXPECT_EQ(callbacks, c.callbacks) << c.what;
        if (c.action == Start && c.success)
        {
            EXPECT_EQ(unit->get_Data()->dispatchStart, MissionBoard::TimeOfUnixSeconds(1700000000));
        }
        if (c.action == Finish && c.success)
        {
            EXPECT_EQ(unit->GetCurrentStatA(), unit->ComputeStatA());
            EXPECT_EQ(unit->GetCurrentStatB(), unit->ComputeStatB());
        }
        if (c.action == Finish && !c.success)
        {
            EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), "msg_dispatch_error");
            // The code and the error text of the answer are joined with a space for the message's
            // parameter: 77 and "no way" give "77 no way".
            EXPECT_EQ(Utf8Of(ParameterStore::Get(UnitDispatchManager::ErrorParam(), nullptr)), "77 no way");
        }
    }

    // Nothing is sent for a key that is not away, nor while the session is not ready.
    Restart();
    RosterSendRecorder::Clear();
    CharacterUnitModel* unit = Add(5);
    EXPECT_FALSE(dispatch->RecallDispatch(5, nullptr));
    EXPECT_FALSE(dispatch->FinishDispatch(5, nullptr));
    // The unit is at state 0 and the only slot is free, so the flag is what stops this start.
    UserProfile::get_Instance()->readyFlag = false;
    EXPECT_FALSE(dispatch->StartDispatch(unit, nullptr, nullptr));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(UnitDispatchTest, AFinishedDispatchIsSeenOnTheServerClock)
{
    ModelTable::get_Instance()->Set(UnitDispatchManager::DurationFactorName(), cv::Str("1"));
    // Refresh has to run before the keys are added. With one unit away and two keys stored, a
    // later call would see different counts, rebuild the list and lose key 404.
    dispatch->Refresh();
    CharacterUnitModel* unit = Add(31, UnitDispatchManager::kAwayState);
    dispatch->awayKeys->Add(404);  // names no unit: skipped
    dispatch->awayKeys->Add(31);
    const int32_t seconds = dispatch->GetDuration(unit->GetBand());
    // With no duration the offsets below would be measured from the start itself and prove nothing
    // about the end.
    ASSERT_GT(seconds, 0);
    const DateTime start(2030, 3, 31, 1, 30, 0);
    unit->get_Data()->dispatchStart = start;
    struct Case
    {
        int32_t offset;  // server time relative to the dispatch's end, in seconds
        bool finished;
    };
    for (const Case& c : {Case{-60, false}, Case{-1, false}, Case{1, true}, Case{3600, true}})
    {
        // With a duration of 3600 seconds, for example, offset -60 puts the server clock 3540
        // seconds after the start, one minute short of the end.
        ServerClock::SetServerTime(start.AddSeconds(static_cast<double>(seconds) + c.offset));
        EXPECT_EQ(dispatch->AnyDispatchFinished(), c.finished) << c.offset;
    }
}
// The user actions go out as 1400 requests; each answer's record is applied when it arrives.
TEST_F(UnitDispatchTest, CompletionRescheduleAndSlotPurchaseApplyTheServersAnswer)
{
    // The address is set before the client is made again, so the requests go to a port where no
    // server is expected and stay pending until answerLatest answers them.
    ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = CV_LIT(u"127.0.0.1:9");
    ServerClient::SetInstance(nullptr);
    ServerClient* client = ServerClient::Instance();
    // Answers the latest user action with the record; gives the record that went out.
    auto answerLatest = [&](const char* recordJson) -> UserValueRecord* {
        // The last pending entry is taken as the latest request. An empty list gives null, which
        // the callers check before they read the record.
        cv::List<ServerRequest*>* sent = client->FindPendingByCode(1400);
        if (sent->get_Count() == 0)
            return nullptr;
        ServerRequest* request = (*sent)[sent->get_Count() - 1];
        // The outgoing record is read before the answer is raised, so the caller sees what was
        // sent. The answer travels under the same name, f1400a.
        UserValueRecord* out = JsonUtil::Deserialize<UserValueRecord>(request->get_Params()->GetText(cv::Str("f1400a")));
        auto* bag = cv::New<ResponseBag>();
        bag->Set(cv::Str("mainArg"), cv::BoxValue<int32_t>(0));
        bag->Set(cv::Str("f1400a"), cv::Str(recordJson).Get());
        cv::Cast<ServerMessage>(request->message)->resultBag = bag;
        // The completion callbacks run inside this call, so the callers can check the result on
        // the next line.
        request->message->RaiseCompleted(request);
        return out;
    };
    int32_t done = 0;
    // One counter serves all the steps, so the expected values are running totals: 1 after the
    // first reschedule, still 1 after the damaged answer, 2 after the completion.
    auto* onDone = cv::Delegate<void()>::FromLambda([&done]() { ++done; });
    constexpr int64_t kKey = 9000000000000007;
    CharacterUnitModel* unit = Add(kKey, UnitDispatchManager::kAwayState);
    dispatch->awayKeys->Add(kKey);

    // Rescheduling: the answer's second text is the new start; a damaged one changes nothing.
    dispatch->RescheduleDispatch(kKey, 90, onDone);
    // The 90 goes out as the second text, and the answer's second text is an absolute time in Unix
    // seconds. The unit takes the answer's value, not one worked out from the 90.
    UserValueRecord* reschedule = answerLatest(R"({"code":38,"text2":"1900000000"})");
    ASSERT_NE(reschedule, nullptr);
    EXPECT_EQ(reschedule->code, 38);
    EXPECT_EQ(Utf8Of(reschedule->text1), "9000000000000007");
    EXPECT_EQ(Utf8Of(reschedule->text2), "90");
    EXPECT_EQ(unit->get_Data()->dispatchStart, MissionBoard::TimeOfUnixSeconds(1900000000));
    EXPECT_EQ(done, 1);
    dispatch->RescheduleDispatch(kKey, 90, onDone);
    // Cleared after the send and before the answer, so the single line counted below belongs to
    // the answer.
    Logged().clear();
    answerLatest(R"({"code":38,"text2":"soon"})");
    EXPECT_EQ(unit->get_Data()->dispatchStart, MissionBoard::TimeOfUnixSeconds(1900000000));
    EXPECT_EQ(done, 1);
    ASSERT_EQ(Logged().size(), 1u);
    EXPECT_EQ(Logged()[0].rfind("The dispatch reschedule answer is damaged and was not applied: ", 0), 0u) << Logged()[0];

    // Completing at once: the unit is back with full stats and leaves the list.
    unit->SetCurrentStatA(1);
    EXPECT_TRUE(dispatch->CompleteDispatchNow(kKey, onDone));
    // The answer carries only the code, so the unit to bring back is known from the request and
    // not from the answer.
    UserValueRecord* complete = answerLatest(R"({"code":37})");
    ASSERT_NE(complete, nullptr);
    EXPECT_EQ(complete->code, 37);
    EXPECT_EQ(unit->GetState(), 0);
    EXPECT_EQ(unit->GetCurrentStatA(), unit->ComputeStatA());
    EXPECT_TRUE(Keys(dispatch).empty());
    EXPECT_EQ(done, 2);

    // Buying a slot: the box shows the title, the currency and the price; OK checks the price.
    struct Case
    {
        const char* what;
        int32_t currency;
        bool sent;
        int32_t slots;
    };
    // The price is 30. With 10 the box still opens, but confirming it sends nothing; with 100 the
    // request goes out and the answered "3" becomes dispatchSlots, which makes four slots in all.
    for (const Case& c : {Case{"too poor", 10, false, 0}, Case{"paid", 100, true, 3}})
    {
        UserProfile::get_Instance()->levelInfo->record->CurrencyA = c.currency;
        // Counted before the box opens, so the check after Confirm sees only what this purchase
        // added, whatever earlier steps left pending.
        const int32_t pending = client->FindPendingByCode(1400)->get_Count();
        dispatch->ConfirmBuySlot(30, 1, onDone);
        MessageDialog* box = MessageBoxManager::LastDialog();
        ASSERT_NE(box, nullptr) << c.what;
        EXPECT_EQ(box->type, 2);
        EXPECT_EQ(Utf8Of(box->text), "title_dispatch_slot_buy");
        EXPECT_EQ(Utf8Of(box->iconName), "coin");
        EXPECT_EQ(Utf8Of(box->valueText), "30");
        box->Confirm();
        EXPECT_EQ(client->FindPendingByCode(1400)->get_Count() > pending, c.sent) << c.what;
        if (c.sent)
        {
            // The new slot value is the answer's second text, not the old value plus one: it goes
            // from 0 straight to 3.
            UserValueRecord* bought = answerLatest(R"({"code":8,"text2":"3"})");
            ASSERT_NE(bought, nullptr);
            EXPECT_EQ(bought->code, 8);
        }
        EXPECT_EQ(UserProfile::get_Instance()->levelInfo->dispatchSlots, c.slots) << c.what;
        EXPECT_EQ(UnitDispatchManager::GetSlotCount(), c.slots + 1) << c.what;
    }
}
}  // namespace UnitDispatchTests
