// The progress managers' requests: the character groups' two actions (what goes out as the action
// request, an answer that sets the group's state or the counters before the callback runs, an
// answer whose texts are no ints changing nothing, a failure's error box) and the character bonds'
// ranking and stage requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/EngineTests/Tests/ActionAnswer.h"
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/EngineTests/Tests/ReadyProfile.h"
#include "Game/Player/Units/CharacterBondManager.h"
#include "Game/Player/Units/CharacterGroupManager.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"

namespace ProgressRequestTests
{
using namespace Game;

// Gives each test a ready profile and one known group, then lets the test play the server by hand.
// A test calls a manager's send method, finds the request in the client's pending list by its
// code, and for the group actions invokes the message's Completed or Failed itself, so the
// manager's handlers run without a connection. Refused answers and error boxes are then read from
// the captured log, which SetUp empties.
class ProgressRequestTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        m_Prefs.Create("group-actions");
        m_Prefs.NewStart();
        StartReadyProfile();
        // Taken after the profile has started, so action requests already pending by then do not
        // count as the test's own.
        m_Earlier = Pending()->get_Count();
        // Cleared before the sink is set, because the tests expect exact line counts.
        CapturedLog::Lines().clear();
        GameLog::SetSink(&CapturedLog::Capture);
        groups = CharacterGroupManager::get_Instance();
        auto* progress = cv::New<cv::List<Response1228Entry*>>();
        auto* record = cv::New<Response1228Entry>();
        // State 1 is the starting point the action 81 cases build on.
        record->MasterId = 690001, record->State = 1, record->Count = 2;
        progress->Add(record);
        groups->LoadProgress(progress);
    }
    void TearDown() override
    {
        GameLog::SetSink(nullptr);
        // The pending requests are cleared while the client instance is still set; the next line
        // drops it.
        ServerClient::Instance()->ClearPending();
        ServerClient::SetInstance(nullptr);
        m_Prefs.Remove();
        BindingsTest::TearDown();
    }
    // 1400 is the code the group actions go out under; the bond test passes 1231 and 1232.
    static cv::List<ServerRequest*>* Pending(int32_t code = 1400) { return ServerClient::Instance()->FindPendingByCode(code); }
    // The last action request sent, its record and its callbacks.
    ServerRequest* LastSent(UserValueRecord*& record) const
    {
        cv::List<ServerRequest*>* pending = Pending();
        // Exactly one new request is expected. This is an EXPECT because gtest's ASSERT macros
        // cannot be used in a function that returns a value.
        EXPECT_EQ(pending->get_Count(), m_Earlier + 1);
        ServerRequest* request = (*pending)[pending->get_Count() - 1];
        // The record travels as JSON text in the parameters, so reading it back checks what is
        // really sent.
        record = JsonUtil::Deserialize<UserValueRecord>(
            CommonUtil::ToText(request->message->Params->Get(RewardManager::ActionDataKey())));
        return request;
    }
    static size_t Lines(const std::string& part)
    {
        size_t n = 0;
        // Adds 1 for each line containing the part, however often it occurs within that line.
        for (const std::string& line : CapturedLog::Lines())
            n += line.find(part) != std::string::npos;
        return n;
    }

    GamePrefsFolder m_Prefs;
    int32_t m_Earlier = 0;
    CharacterGroupManager* groups = nullptr;
};

TEST_F(ProgressRequestTest, ActionEightyOneSetsTheGroupsStateFromTheAnswer)
{
    int32_t calls = 0;
    auto* callback = cv::Delegate<void()>::FromLambda([&calls] { ++calls; });
    ASSERT_TRUE(groups->SendAction81(690001, callback));
    UserValueRecord* sent = nullptr;
    ServerRequest* request = LastSent(sent);
    EXPECT_EQ(sent->GetA(), 81);
    EXPECT_EQ(Utf8Of(sent->GetB()), "690001");

    struct Case
    {
        const char* what;
        const char* state;
        int32_t expected, calls;
    };
    // The cases run in order on one request and build on each other. "two" leaves state 1 and 0
    // calls; "1" also leaves state 1, so only the call count rising to 1 shows it was accepted;
    // "2" gives state 2 and 2 calls.
    for (const Case& c : {Case{"not an int: logged, nothing", "two", 1, 0}, Case{"1: the state", "1", 1, 1},
                          Case{"2: completed", "2", 2, 2}})
    {
        SCOPED_TRACE(c.what);
        auto* answer = UserValueRecord::Make(81, {cv::Str("690001"), cv::Str(c.state)});
        request->message->Completed->Invoke(GameTests::ActionAnswer(answer));
        EXPECT_EQ(groups->GetState(690001), c.expected);
        EXPECT_EQ(calls, c.calls);
    }
    EXPECT_EQ(Lines("Group action 81 answered the state \"two\", which is no int; group 690001 keeps its state"), 1u);
    EXPECT_TRUE(groups->IsCompleted(690001));

    // The failure goes through the same request, and the count staying at 2 shows that the success
    // callback is not run for it.
    request->message->Failed->Invoke(request);
    EXPECT_EQ(Lines(Utf8Of(CV_LIT(CharacterGroupManager::ProgressErrorKey))), 1u) << "the error box";
    EXPECT_EQ(calls, 2);
}

TEST_F(ProgressRequestTest, ActionEightyTwoStoresBothCountersOrNeither)
{
    int32_t calls = 0;
    auto* callback = cv::Delegate<void()>::FromLambda([&calls] { ++calls; });
    ASSERT_TRUE(groups->SendAction82(callback));
    UserValueRecord* sent = nullptr;
    ServerRequest* request = LastSent(sent);
    EXPECT_EQ(sent->GetA(), 82);

    // The second text alone would read as 3, so counter A staying 0 shows that a good text is not
    // stored when its partner fails.
    auto* bad = UserValueRecord::Make(82, {cv::EmptyString(), cv::Str("3"), cv::Str("")});
    request->message->Completed->Invoke(GameTests::ActionAnswer(bad));
    EXPECT_EQ(CharacterGroupManager::GetCounterA(), 0) << "one text no int: neither stored";
    EXPECT_EQ(calls, 0);
    auto* good = UserValueRecord::Make(82, {cv::EmptyString(), cv::Str("3"), cv::Str("5")});
    request->message->Completed->Invoke(GameTests::ActionAnswer(good));
    // The second text lands in counter A and the third in counter C.
    EXPECT_EQ(CharacterGroupManager::GetCounterA(), 3);
    EXPECT_EQ(CharacterGroupManager::GetCounterC(), 5);
    EXPECT_EQ(calls, 1);

    request->message->Failed->Invoke(request);
    EXPECT_EQ(Lines(Utf8Of(CV_LIT(CharacterGroupManager::CounterErrorKey))), 1u) << "the error box";
}

TEST_F(ProgressRequestTest, TheBondRequestsGoOutTrackedWithTheirValues)
{
    CharacterBondManager* bonds = CharacterBondManager::get_Instance();
    int32_t answered = 0;
    auto* onSuccess = RequestListener::FromLambda([&answered](ServerRequest*) { ++answered; });
    // No server listens: the request layer keeps both in its pending table to send again.
    bonds->RequestRanking(onSuccess, nullptr);
    bonds->RequestCharacterStage(100002, onSuccess, nullptr);
    cv::List<ServerRequest*>* ranking = Pending(1231);
    cv::List<ServerRequest*>* stage = Pending(1232);
    // An ASSERT, since the checks below index into both lists.
    ASSERT_EQ(ranking->get_Count(), 1) << "tracked: kept until answered";
    ASSERT_EQ(stage->get_Count(), 1);
    EXPECT_EQ((*ranking)[0]->get_Params()->GetInt(CV_LIT(u"mainArg")), 0);
    EXPECT_EQ((*stage)[0]->get_Params()->GetInt(CV_LIT(u"mainArg")), 0);
    EXPECT_EQ((*stage)[0]->get_Params()->GetInt(CV_LIT(u"selectA")), 100002);
    // Compares pointers: the message must hold the very listener passed in, not a wrapper around
    // it.
    EXPECT_EQ((*stage)[0]->message->Completed, onSuccess);
    EXPECT_EQ(answered, 0);
}
}  // namespace ProgressRequestTests
