// The step rewards over a new player's profile: the record's defaults and the availability rules,
// the step texts with their two placeholders (and a damaged one), the claim with a full item
// storage, and the pending start sent with the party.
#include <gtest/gtest.h>

#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/PartyCollection.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Player/Profile/UserListModel.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Player/Stores/ServerStorage.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/Common/Localization.h"
#include "Game/Data/UiNameCode.h"

namespace StepRewardModelTests
{
using Game::UserListModel;
using Game::UserStepRecord;

using CapturedLog::Count;
// Takes a std::string so that plain literals and JSON joined at run time both convert through one
// helper.
cv::Str T(const std::string& text) { return cv::Str(text.c_str()); }

// Runs the step rewards on a fresh profile with three known reward rows. Requests are never
// answered by a server here: the tests find them in the client's pending list by code and invoke
// their completion by hand.
class StepRewardModelTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        m_Prefs.Create("step-rewards");
        m_Prefs.NewStart();
        profile = Game::UserProfile::get_Instance();
        profile->CreateNew(CV_LIT(u""), 1, false);
        data = Game::MasterDataRegistry::get_Instance();
        // The area is read from the master table, so the expected texts follow the data instead of
        // fixed numbers.
        Game::AreaRecord* area = data->get_AreaTable()->GetAt(0);
        ASSERT_NE(area, nullptr);
        areaNumber = area->areaNumber;
        areaName = area->groupNameKey;
        subNumber = area->subNumber;
        const std::string item = Utf8Of(Game::UiNameCode::ToName(20));
        // Each row serves a different path: 9001 pays an item and has the value 12, 9002 pays coin
        // and has an area number as its value, and 9003 has no reward at all. Records refer to a
        // row by its id (799001), while the step texts are asked for by its number (9001).
        ASSERT_GT(data->get_StepRewardTable()->MergeAllJson(T(
                      R"([{"id":799001,"no":9001,"targetValue":12,"rewardKind":")" + item + R"(","rewardId":"item_potion"},)"
                      R"({"id":799002,"no":9002,"targetValue":)" + std::to_string(areaNumber) + R"(,"rewardKind":"coin"},)"
                      R"({"id":799003,"no":9003,"targetValue":5}])")),
                  0);
        steps = UserListModel::get_Instance();
        steps->ClearRecord();
        // A loopback address keeps the requests the tests send on this machine.
        Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = CV_LIT(u"127.0.0.1:9");
        Game::ServerClient::SetInstance(nullptr);
        // Pending requests of these two codes may already exist, so their counts are kept as a
        // baseline and the tests look at the difference.
        earlierActions = Game::ServerClient::Instance()->FindPendingByCode(1400)->get_Count();
        earlierStarts = Game::ServerClient::Instance()->FindPendingByCode(1309)->get_Count();
        // Cleared and captured last, so lines logged during the setup do not enter the tests'
        // counts.
        CapturedLog::Lines().clear();
        Game::GameLog::SetSink(&CapturedLog::Capture);
    }
    void TearDown() override
    {
        Game::GameLog::SetSink(nullptr);
        Game::Localization::ClearOverrides();
        // The requests the test sent wait on the client's scene object, which the next test finds again.
        Game::ServerClient::Instance()->ClearPending();
        // Dropped after the clearing, since the pending list is reached through this instance.
        Game::ServerClient::SetInstance(nullptr);
        m_Prefs.Remove();
        BindingsTest::TearDown();
    }
    // Counts the pending requests with code 1400 added since SetUp; a claim that is refused leaves
    // it unchanged.
    int32_t ActionsSent() { return Game::ServerClient::Instance()->FindPendingByCode(1400)->get_Count() - earlierActions; }

    GamePrefsFolder m_Prefs;
    Game::UserProfile* profile = nullptr;
    Game::MasterDataRegistry* data = nullptr;
    UserListModel* steps = nullptr;
    int32_t areaNumber = 0, subNumber = 0;
    cv::Str areaName;
    int32_t earlierActions = 0, earlierStarts = 0;
};

TEST_F(StepRewardModelTest, TheRecordDecidesWhetherAClaimIsPossible)
{
    // Reads id, claimed count, state and clamped count with no record set. The state defaults to
    // 2, which is not the claimable state 1, so no reward is available.
    EXPECT_EQ(std::to_string(steps->GetCurrentId()) + "," + std::to_string(steps->GetClaimedCount()) + "," +
                  std::to_string(steps->GetState()) + "," + std::to_string(steps->GetClaimedClamped()),
              "0,0,2,0");
    EXPECT_FALSE(steps->IsRewardAvailable());
    // Read after the fixture's rows were merged, so the limit in the cases includes them.
    const int32_t rows = UserListModel::GetStepCount();
    Game::ServerRequestManager* requests = Game::ServerRequestManager::GetInstance();
    struct Case
    {
        const char* what;
        int32_t claimed, state, mode;
        const char* feature;
        bool available;
        int32_t clamped;
    };
    // A claim needs state 1, request mode 10, the feature at "1" and a claimed count no higher
    // than the number of rows; each refused case breaks one of these. A count equal to the rows
    // still passes, one more fails, and the clamped count stops at the rows in both.
    const Case cases[] = {
        {"every step claimed, state 1", rows, 1, 10, "1", true, rows},
        {"one more claimed than rows", rows + 1, 1, 10, "1", false, rows},
        {"state 2", 0, 2, 10, "1", false, 0},
        {"another request mode", 0, 1, 9, "1", false, 0},
        {"the feature off", 0, 1, 10, "0", false, 0},
    };
    for (const Case& c : cases)
    {
        steps->SetRecord(cv::New<UserStepRecord>(799001, c.claimed, 0, c.state));
        requests->set_Mode(c.mode);
        Game::ModelTable::get_Instance()->Set(UserListModel::FeatureKey(), T(c.feature));
        EXPECT_EQ(steps->IsRewardAvailable(), c.available) << c.what;
        EXPECT_EQ(steps->GetClaimedClamped(), c.clamped) << c.what;
    }
}

TEST_F(StepRewardModelTest, StepTextsFillTheirPlaceholders)
{
    // Built through the same localization lookups the step text is expected to use: the prefix
    // with the sub number, then the area's own name, in square brackets. A change of wording in
    // the data therefore does not break the test.
    const std::string area = "[" + Utf8Of(Game::Localization::Get(cv::Concat({UserListModel::AreaNamePrefix(), cv::DecimalText(subNumber)}))) +
                             " " + Utf8Of(Game::Localization::Get(areaName)) + "]";
    struct Case
    {
        const char* what;
        int32_t number;
        const char* text;
        std::string expected;
        size_t logged;
    };
    // For 9001 the target value 12 fills {0}; for 9002 the target value is looked up as an area
    // and replaces both occurrences of {area}. A text with no placeholder gives an empty string,
    // and {3}, which has no argument, gives the text back unfilled with one logged line.
    const Case cases[] = {
        {"the value", 9001, "Clear {0} stages", "Clear 12 stages", 0},
        {"the area", 9002, "Reach {area} twice: {area}", "Reach " + area + " twice: " + area, 0},
        {"no placeholder", 9003, "Just a text", "", 0},
        {"a damaged format", 9001, "Clear {0} of {3}", "Clear {0} of {3}", 1},
    };
    for (const Case& c : cases)
    {
        CapturedLog::Lines().clear();
        Game::StepRewardRecord* row = UserListModel::GetStepRow(c.number);
        ASSERT_NE(row, nullptr) << c.what;
        // The text key is made from the row's id, not the step number: number 9001 finds row
        // 799001, and its key is "799001" followed by the suffix.
        Game::Localization::SetOverride(cv::Concat({cv::DecimalText(row->id), UserListModel::TextSuffix()}), T(c.text));
        EXPECT_EQ(Utf8Of(UserListModel::GetStepText(c.number)), c.expected) << c.what;
        EXPECT_EQ(Count("The step text "), c.logged) << c.what;
    }
}

TEST_F(StepRewardModelTest, AClaimWaitsForRoomInTheItemStorage)
{
    // SetUp cleared the record, so there is no step to claim: nothing is sent and the reward name
    // is empty.
    steps->RequestClaim(nullptr);
    EXPECT_EQ(ActionsSent(), 0) << "no current step";
    EXPECT_EQ(Utf8Of(steps->GetCurrentRewardName()), "");

    Game::ServerStorage* storage = Game::ServerStorage::get_Instance();
    // One entry against a capacity of 1 makes the storage full. Step 799001 pays an item, so its
    // claim ends in a message box, which is checked through its log line, and not in a request.
    profile->levelInfo->CapacityB = 1;
    storage->box1->Add(cv::New<Game::ListEntry>());
    steps->SetRecord(cv::New<UserStepRecord>(799001, 0, 0, 1));
    steps->RequestClaim(nullptr);
    EXPECT_EQ(ActionsSent(), 0);
    EXPECT_EQ(Count("Message box: msg_item_storage_full"), 1u);

    // A reward that is no item is claimed with a full storage; an item one once there is room.
    steps->SetRecord(cv::New<UserStepRecord>(799002, 0, 0, 1));
    steps->RequestClaim(nullptr);
    // Capacity 2 with one entry held leaves one free place, enough for the item claim that was
    // refused before.
    profile->levelInfo->CapacityB = 2;
    int32_t claimed = 0;
    steps->SetRecord(cv::New<UserStepRecord>(799001, 0, 0, 1));
    steps->RequestClaim(cv::Delegate<void()>::FromLambda([&] { ++claimed; }));
    ASSERT_EQ(ActionsSent(), 2);
    // The coin claim is at index earlierActions and the item claim follows it, hence the + 1.
    Game::ServerRequest* last = Game::ServerClient::Instance()->FindPendingByCode(1400)->get_Item(earlierActions + 1);
    auto* record = Game::JsonUtil::Deserialize<Game::UserValueRecord>(
        Game::CommonUtil::ToText(last->get_Params()->Get(Game::RewardManager::ActionDataKey())));
    EXPECT_EQ(record->code, 90);
    EXPECT_EQ(Game::RewardManager::get_Instance()->notifyMode, 1);
    // Plays the server's answer by hand; the callback given to RequestClaim has to run once from
    // it.
    last->message->Completed->Invoke(last);
    EXPECT_EQ(claimed, 1);
}

TEST_F(StepRewardModelTest, APendingStartIsSentWithThePartyAndFinishedOnItsAnswer)
{
    Game::UserCollectionModel* tracks = Game::UserCollectionModel::get_Instance();
    // Starts from an empty state, so the first TryStartPending has nothing to send and the pending
    // count must stay at its baseline.
    tracks->Reset();
    tracks->TryStartPending();
    EXPECT_EQ(Game::ServerClient::Instance()->FindPendingByCode(1309)->get_Count(), earlierStarts) << "nothing pending";
    tracks->pendingStart = cv::New<Game::PendingStartRecord>();
    tracks->pendingStart->number = 41;
    tracks->TryStartPending();
    cv::List<Game::ServerRequest*>* starts = Game::ServerClient::Instance()->FindPendingByCode(1309);
    ASSERT_EQ(starts->get_Count(), earlierStarts + 1);
    Game::ServerRequest* start = starts->get_Item(earlierStarts);
    Game::ParamBag* params = start->get_Params();
    auto text = [&](const char* key) { return Utf8Of(Game::CommonUtil::ToText(params->Get(T(key)))); };
    // The pending number 41 travels as secondText; the three values are joined so that one
    // comparison covers them and a failure shows them together.
    EXPECT_EQ(text("leadNumber") + "," + text("firstText") + "," + text("secondText"), "2,1,41");
    EXPECT_EQ(profile->GetModeCode(), 1);
    // The count belongs to a shared instance, so the checks are relative to its value before the
    // first answer.
    const int32_t finished = Game::DataRecordSet::get_Instance()->finishedStarts;
    start->message->Completed->Invoke(start);
    EXPECT_EQ(Game::DataRecordSet::get_Instance()->finishedStarts, finished + 1) << "an empty party is ready";

    // A party unit that is not ready stops the start after the mode and party were set.
    Game::UnitRosterManager* roster = Game::UnitRosterManager::get_Instance();
    Game::CharacterUnitModel* unit = Game::CharacterUnitModel::Create(7, 100002, 0, 0, 5, 0);
    ASSERT_TRUE(roster->AddUnit(unit, false));
    ASSERT_TRUE(roster->parties->AddMember(1, 0, unit->GetUnitKey(), false));
    // Zero in this stat makes the unit count as not ready; setting it to 5 further down is the one
    // change that lets the start finish.
    unit->get_Data()->statA = 0;
    CapturedLog::Lines().clear();
    // The same request is completed again, now with a unit in the party. The answer shows the box
    // and leaves the count at finished + 1, and the third completion below raises it to finished +
    // 2.
    start->message->Completed->Invoke(start);
    EXPECT_EQ(Count("Message box: msg_unit_not_ready"), 1u);
    EXPECT_EQ(Game::DataRecordSet::get_Instance()->finishedStarts, finished + 1);
    EXPECT_TRUE(roster->get_PartyUnitList()->Contains(unit)) << "the party was activated before the stop";
    unit->get_Data()->statA = 5;
    start->message->Completed->Invoke(start);
    EXPECT_EQ(Game::DataRecordSet::get_Instance()->finishedStarts, finished + 2) << "a ready party finishes the start";
}
}  // namespace StepRewardModelTests
