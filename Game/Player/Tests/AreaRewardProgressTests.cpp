// The areas' reward progress: the area table joined with the server's records (claim counts from
// the claimed lists, a damaged list counted as none), merges and local claims, the area questions,
// and the claim and reset actions against the loopback game server.
#include <gtest/gtest.h>

#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/Player/Stores/AreaRewardProgress.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Tests/SocketSessionFixture.h"

namespace
{
using namespace Game;

// The first area of the table and the four rewards of its box.
constexpr int32_t kFirstArea = 490001;

// Makes one server record. The claimed rewards are passed as raw text because the store does the
// parsing, which lets a test hand in a damaged list.
Response1211Entry* AreaRecord(int64_t instance, int32_t area, int32_t value, const char* claimed, int32_t count)
{
    auto* record = cv::New<Response1211Entry>();
    record->InstanceId = instance, record->MasterId = area, record->Value = value;
    record->ClaimedRewards = cv::Str(claimed), record->Count = count;
    return record;
}

// Keeps the given order, which the tests rely on when they read Records by index.
cv::List<Response1211Entry*>* Records(std::initializer_list<Response1211Entry*> records)
{
    auto* list = cv::New<cv::List<Response1211Entry*>>();
    for (Response1211Entry* r : records)
        list->Add(r);
    return list;
}

// Joins the claim counts in reward order, so one comparison covers a whole area: four rewards with
// three claims on the second give "0,3,0,0".
std::string ClaimCounts(AreaRewardProgress* areas, int32_t areaId)
{
    std::string counts;
    for (int32_t i = 0; i < areas->GetRewardCount(areaId); ++i)
        counts += (i ? "," : "") + std::to_string(areas->GetClaimCount(areaId, i));
    return counts;
}

class AreaRewardProgressTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        areas = AreaRewardProgress::get_Instance();
        // The error list is shared between tests, so it is emptied before the sink starts to fill
        // it.
        GameTests::Errors().clear();
        GameLog::SetSink(&GameTests::RecordErrors);
    }
    // The sink is global: left in place, it would go on recording errors from later tests.
    void TearDown() override { GameLog::SetSink(nullptr); }
    AreaRewardProgress* areas = nullptr;
};

TEST_F(AreaRewardProgressTest, TheAreasTakeTheirClaimCountsAndADamagedListCountsAsNone)
{
    // One claimed text, the counts expected from it and whether reading it logs an error.
    struct Case
    {
        const char* claimed;
        const char* counts;
        bool logged;
    };
    // The first area's rewards are 455001 to 455004 in order, so 455002 lands at index 1 and
    // 455004 at index 3. The unknown reward 999999 is dropped without an error. The last two are
    // the damaged ones: "[1," is cut off, and "[0,1]" is valid JSON whose elements are numbers
    // instead of objects.
    const Case cases[] = {
        {"", "0,0,0,0", false},
        {"[]", "0,0,0,0", false},
        {R"([{"RewardId":455002,"ClaimCount":3},{"RewardId":455004,"ClaimCount":1}])", "0,3,0,1", false},
        {R"([{"RewardId":999999,"ClaimCount":3}])", "0,0,0,0", false},
        {"[1,", "0,0,0,0", true},
        {"[0,1]", "0,0,0,0", true},
    };
    for (const Case& c : cases)
    {
        // Errors and areas outlast one turn of the loop, so both are cleared or a case would see
        // what the one before it left.
        GameTests::Errors().clear();
        areas->Clear();
        areas->Build(Records({AreaRecord(1, kFirstArea, 0, c.claimed, 0)}));
        // One record is given, yet each area of the table must be listed.
        ASSERT_EQ(areas->Areas->get_Count(), data->get_AreaTable()->GetAll()->get_Count()) << c.claimed;
        EXPECT_EQ(ClaimCounts(areas, kFirstArea), c.counts) << c.claimed;
        EXPECT_EQ(GameTests::Errors().size(), c.logged ? 1u : 0u) << c.claimed;
        EXPECT_EQ(areas->Records->get_Count(), 1) << "the record is kept whatever its list";
    }
    // Reads the error left by the last case, so that case has to be one that logs.
    EXPECT_NE(GameTests::Errors().at(0).find("Area rewards: the claimed rewards of area 490001 were not read"),
              std::string::npos)
        << GameTests::Errors().at(0);

    // A reward made from a claimed entry takes the rest from its pool row; an area without a
    // record has every reward at 0 claims.
    areas->Clear();
    areas->Build(Records({AreaRecord(1, kFirstArea, 0, R"([{"RewardId":455003,"ClaimCount":2}])", 0)}));
    // The first area is item 0 and 455003 is the third reward of its box, hence index 2.
    RewardEntry* claimed = areas->Areas->get_Item(0)->Rewards->get_Item(2);
    StageRewardPoolRecord* row = data->get_StageRewardPoolTable()->Get(455003);
    EXPECT_EQ(claimed->RewardId, 455003);
    EXPECT_EQ(claimed->PoolValue, row->stock);
    EXPECT_EQ(claimed->Amount, row->rewardAmount);
    EXPECT_TRUE(claimed->RewardKind == row->rewardKind);
    EXPECT_TRUE(areas->HasClaimedReward(kFirstArea));
    EXPECT_FALSE(areas->HasClaimedReward(490002));
    // The expected size is counted from the pool table through the shared area key, so it follows
    // the data. The check above 0 keeps the loop below from passing with nothing to compare.
    int32_t secondBox = 0;
    for (StageRewardPoolRecord* r : *data->get_StageRewardPoolTable()->GetAll())
        secondBox += r->areaKey == data->get_AreaTable()->Get(490002)->areaKey ? 1 : 0;
    ASSERT_GT(secondBox, 0);
    EXPECT_EQ(areas->GetRewardCount(490002), secondBox);
    for (int32_t i = 0; i < areas->GetRewardCount(490002); ++i)
        EXPECT_EQ(areas->GetClaimCount(490002, i), 0);
}

TEST_F(AreaRewardProgressTest, AMergeTakesTheCountsOfAHeldRecordAndAppendsANewOne)
{
    areas->Build(Records({AreaRecord(1, kFirstArea, 5, R"([{"RewardId":455001,"ClaimCount":1}])", 1)}));
    // Has the instance and area of the held record but a different value and claim list, which
    // shows what a merge takes over: the claim count goes from 1 to 4, while the value stays 5 and
    // not 9.
    Response1211Entry* given = AreaRecord(1, kFirstArea, 9, R"([{"RewardId":455001,"ClaimCount":4}])", 2);
    areas->Merge(Records({given, AreaRecord(2, 490002, 7, "[]", 1)}));
    EXPECT_EQ(ClaimCounts(areas, kFirstArea), "4,0,0,0");
    ASSERT_EQ(areas->Records->get_Count(), 2);
    EXPECT_EQ(areas->GetRecordValue(kFirstArea), 5) << "the held record itself stays";
    EXPECT_EQ(areas->GetRecordValue(490002), 7);
    EXPECT_NE(areas->Records->get_Item(0), given) << "the store keeps its own records";
}

TEST_F(AreaRewardProgressTest, ClaimsAndTheAreaQuestions)
{
    // The first area's value and count are both 0, which keeps it out of the questions about
    // records with a value or a count.
    areas->Build(Records({AreaRecord(1, kFirstArea, 0, "[]", 0), AreaRecord(2, 490002, 3, "[]", 2)}));
    EXPECT_FALSE(areas->AddClaim(12345, 1)) << "an area not in the list";
    EXPECT_EQ(areas->Records->get_Count(), 2);
    // A claim adds one to the record's count, 2 to 3, and overwrites its value, 3 to 8.
    EXPECT_TRUE(areas->AddClaim(490002, 8));
    EXPECT_EQ(areas->GetRecordCount(490002), 3);
    EXPECT_EQ(areas->GetRecordValue(490002), 8);
    // This area is in the table but has no record yet, so the claim makes one, with instance id 0
    // and a count of 1.
    EXPECT_TRUE(areas->AddClaim(490003, 4));
    ASSERT_EQ(areas->Records->get_Count(), 3);
    EXPECT_EQ(areas->Records->get_Item(2)->InstanceId, 0);
    EXPECT_EQ(areas->Records->get_Item(2)->Count, 1);
    EXPECT_EQ(areas->CountRecordsWithCount(), 2);
    EXPECT_EQ(areas->CountRecordsWithValue(), 2);
    // The position counts only areas with a value, so 0 is the second area of the table. Past the
    // last one the answer is 0.
    EXPECT_EQ(areas->GetNthAreaWithValue(0), 490002);
    EXPECT_EQ(areas->GetNthAreaWithValue(1), 490003);
    EXPECT_EQ(areas->GetNthAreaWithValue(2), 0);
    // Here the index is the place in the area list, so 1 is area 490002 with its count of 3.
    EXPECT_EQ(areas->GetRecordCountAt(1), 3);
    EXPECT_EQ(areas->GetRecordCountAt(areas->Areas->get_Count()), 0) << "past the areas";
    // The box has four rewards, so 3 is the last index and 4 the first one outside. Questions out
    // of range answer false, 0 or an empty text and do not throw.
    EXPECT_FALSE(areas->HasReward(kFirstArea, 4));
    EXPECT_FALSE(areas->HasReward(kFirstArea, -1));
    EXPECT_TRUE(areas->HasRewardAt(0, 3));
    EXPECT_EQ(areas->GetClaimCount(12345, 0), 0);
    EXPECT_EQ(GameTests::Utf8(areas->GetRewardKindAt(0, 9)), "");
    EXPECT_EQ(GameTests::Utf8(areas->GetAreaTitle(areas->Areas->get_Count())), "");

    // Puts in hand-made areas to pin the bound: 490099 lies just below it and 490100 exactly on
    // it.
    areas->set_Areas(cv::New<cv::List<AreaRewardList*>>());
    for (int32_t id : {490099, 490100, 1})
        areas->Areas->Add(cv::New<AreaRewardList>(id, cv::New<cv::List<RewardEntry*>>()));
    EXPECT_EQ(areas->CountAreasBelow(), 2) << "490099 and 1, not 490100";
}

// The two area actions through the call gate: action 45's answer sets the reward's count and the
// record's value; an answer naming a reward the area lacks is logged and the callback still told;
// a failed request changes nothing; action 46 clears the area's claims.
class AreaRewardRequestTest : public GameTests::SocketSessionFixture
{
protected:
    void SetUp() override
    {
        SocketSessionFixture::SetUp();
        OpenGameSession();
        areas = AreaRewardProgress::get_Instance();
        // Starts from the counts "0,2,0,0", so the tests can see that a claim on another reward
        // leaves the 2 alone.
        areas->Build(Records({AreaRecord(1, kFirstArea, 0, R"([{"RewardId":455002,"ClaimCount":2}])", 0)}));
    }
    bool Settled(size_t before)
    {
        // Both conditions are needed: the server having seen the request does not mean that the
        // client has handled the answer.
        return PumpUntil([&] { return m_Server->SeenCount() > before && m_Client->PendingCount() == 0; });
    }
    // The action's answer: its mode and the record's JSON.
    void AnswerAction(const std::string& recordJson)
    {
        GameTests::ReplyWriter payload;
        payload.Int32(0).Text(recordJson);
        // Claim and reset both travel as request 1400; the code inside the JSON, 45 or 46, tells
        // them apart.
        m_Server->SetPayload(1400, payload.Get());
    }
    AreaRewardProgress* areas = nullptr;
};

TEST_F(AreaRewardRequestTest, TheClaimAndResetAnswersUpdateTheAreaInPlace)
{
    int32_t calls = 0, gotId = 0, gotIndex = 0;
    // The callback writes to locals by reference, so each request must settle before the test
    // returns.
    auto* onClaimed = AreaRewardProgress::Claimed::FromLambda([&](int32_t id, int32_t index) {
        ++calls, gotId = id, gotIndex = index;
    });

    // In the answer text1 is the record's new value, text2 the reward and text3 its claim count.
    // In the request checked below, text1 is the area instead.
    AnswerAction(R"({"code":45,"text1":"17","text2":"455003","text3":"5"})");
    size_t before = m_Server->SeenCount();
    EXPECT_TRUE(areas->RequestClaim(kFirstArea, false, onClaimed));
    ASSERT_TRUE(Settled(before)) << GameTests::LogText();
    const std::string sent = GameTests::Unescape(m_Server->Seen().back().fields["f1400a"]);
    EXPECT_NE(sent.find(R"("code":45)"), std::string::npos) << sent;
    EXPECT_NE(sent.find(R"("text1":"490001")"), std::string::npos) << sent;
    ASSERT_EQ(calls, 1) << GameTests::LogText();
    EXPECT_EQ(gotId, 455003);
    EXPECT_EQ(gotIndex, 2);
    // The answer's 5 becomes the count of the third reward as it stands; the 2 from the set-up is
    // kept.
    EXPECT_EQ(ClaimCounts(areas, kFirstArea), "0,2,5,0");
    EXPECT_EQ(areas->Records->get_Item(0)->Value, 17);

    // A reward the area does not hold: logged, the rest applied, the callback told with index -1.
    AnswerAction(R"({"code":45,"text1":"18","text2":"999","text3":"9"})");
    // Taken afresh before each request, because the server's count keeps growing and an old mark
    // would already be passed.
    before = m_Server->SeenCount();
    areas->RequestClaim(kFirstArea, true, onClaimed);
    ASSERT_TRUE(Settled(before)) << GameTests::LogText();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(gotIndex, -1);
    EXPECT_EQ(ClaimCounts(areas, kFirstArea), "0,2,5,0");
    EXPECT_EQ(areas->Records->get_Item(0)->Value, 18);
    EXPECT_NE(GameTests::LogText().find("Area rewards: the claim's answer names reward 999, which area 490001 does not hold"),
              std::string::npos)
        << GameTests::LogText();

    // A failed request changes nothing and tells no one.
    m_Server->SetResult(1400, 3);
    before = m_Server->SeenCount();
    areas->RequestClaim(kFirstArea, false, onClaimed);
    ASSERT_TRUE(Settled(before)) << GameTests::LogText();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ClaimCounts(areas, kFirstArea), "0,2,5,0");
    // Back to success, or the reset below would be answered as a failure too.
    m_Server->SetResult(1400, 0);

    int32_t resets = 0;
    auto* onReset = AreaRewardProgress::Done::FromLambda([&] { ++resets; });
    AnswerAction(R"({"code":46})");
    before = m_Server->SeenCount();
    EXPECT_TRUE(areas->RequestReset(kFirstArea, onReset));
    ASSERT_TRUE(Settled(before)) << GameTests::LogText();
    EXPECT_EQ(resets, 1);
    // Both claimed rewards go back to 0, the one from the set-up and the one claimed in this test.
    EXPECT_EQ(ClaimCounts(areas, kFirstArea), "0,0,0,0");
}
}  // namespace
