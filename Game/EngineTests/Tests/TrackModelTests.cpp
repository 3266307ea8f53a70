// The two tracks over a new player's profile: the queries along the shipped level curves, the
// refill count, the switch and charge rules with the profile's flags, the requests on the client's
// queue and their answers, the result handlers of the track list (1229), the track answers (1329)
// and the step record (1230), and the automation that combines and sells a scripted run of
// obtained rewards while track 2 runs.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/EngineTests/Tests/ActionAnswer.h"
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Player/Profile/UserListModel.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Player/Stores/ServerStorage.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/Data/UiNameCode.h"

namespace TrackModelTests
{
using Game::UIManager;
using Game::UserCollectionEntry;
using Game::UserCollectionModel;

using CapturedLog::Count;

cv::Str T(const std::string& text) { return cv::Str(text.c_str()); }
// Builds the managed list that the automation takes as the keys of the items obtained.
cv::List<cv::Str>* Keys(std::initializer_list<const char*> keys)
{
    auto* list = cv::New<cv::List<cv::Str>>();
    for (const char* key : keys)
        list->Add(T(key));
    return list;
}

// Makes a track entry in the state a test needs. The kind identifies the track, the points are the
// total from which the level's progress is computed, and a track counts as active with a charge
// above 0 and its switch on.
UserCollectionEntry* Track(int32_t kind, int32_t level, int32_t points, int32_t charge, int32_t switchFlag)
{
    auto* entry = cv::New<UserCollectionEntry>();
    entry->kind = kind;
    entry->level = level;
    entry->points = points;
    entry->charge = charge;
    entry->switchFlag = switchFlag;
    return entry;
}

cv::List<UserCollectionEntry*>* Tracks(std::initializer_list<UserCollectionEntry*> entries)
{
    auto* list = cv::New<cv::List<UserCollectionEntry*>>();
    for (UserCollectionEntry* entry : entries)
        list->Add(entry);
    return list;
}

// One request waiting on the client: its code and parameters.
struct Sent
{
    int32_t code;
    // Points at the request in the client's queue, not at a copy, so a test can invoke its
    // Completed or Failed callback to play the server's answer.
    Game::ServerRequest* request;
    std::string Text(const char* key) const
    {
        System::Object* value = request->get_Params()->Get(cv::Str(key));
        return value == nullptr ? "<none>" : Utf8Of(Game::CommonUtil::ToText(value));
    }
    // The user action record of a 1400 request.
    Game::UserValueRecord* Action() const
    {
        // The action travels as JSON text inside one parameter, so it is parsed back into a record
        // before its code and texts are compared.
        return Game::JsonUtil::Deserialize<Game::UserValueRecord>(
            Game::CommonUtil::ToText(request->get_Params()->Get(Game::RewardManager::ActionDataKey())));
    }
};

using GameTests::ActionAnswer;

// A result handler's message with the answer bag.
Game::ServerMessage* Answer(int32_t code, std::initializer_list<std::pair<const char*, System::Object*>> values)
{
    auto* message = cv::New<Game::ServerMessage>(code, nullptr);
    // The handlers read their values from this bag by key, so the keys passed in must be exactly
    // the ones the handler for the code asks for.
    message->resultBag = cv::New<Game::ResponseBag>();
    for (auto [key, value] : values)
        message->resultBag->Set(cv::Str(key), value);
    return message;
}

// A track list element as the message layer reads it off the wire.
Game::ServerRecord* WireTrack(System::Object* id, int32_t kind, System::Object* level, int32_t charge, int32_t switchFlag)
{
    // The values have no names on the wire; their position gives them meaning: id, kind, level,
    // 300 as the points, charge, switch flag and two texts. The id and the level come in already
    // boxed, so a case can send them with the wrong integer width.
    auto* record = cv::New<Game::ServerRecord>();
    record->kind = CV_LIT(u"ServerEntry1229");
    for (System::Object* value : {id, cv::BoxValue<int32_t>(kind), level, cv::BoxValue<int32_t>(300),
                                  cv::BoxValue<int32_t>(charge), cv::BoxValue<int32_t>(switchFlag),
                                  static_cast<System::Object*>(CV_LIT(u"a")), static_cast<System::Object*>(CV_LIT(u"b"))})
        record->values->Add(value);
    return record;
}

// Starts each test with a new profile, an empty track model and its own preferences, and gives
// access to the requests that the model leaves on the client and to the calls the UI manager has
// counted.
class TrackModelTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        m_Prefs.Create("track-model");
        m_Prefs.NewStart();
        profile = Game::UserProfile::get_Instance();
        profile->CreateNew(CV_LIT(u""), 1, false);
        model = UserCollectionModel::get_Instance();
        // The model is a singleton and would otherwise still hold the tracks of the test before.
        model->Reset();
        UIManager::GetInstance()->ClearCalls();
        // An address on this machine: the requests are meant to stay in the queue, where the tests
        // inspect and answer them by hand.
        Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = CV_LIT(u"127.0.0.1:9");
        Game::ServerClient::SetInstance(nullptr);
        // Notes how many requests of these codes already wait, so Queue can pass over them and a
        // test counts just its own.
        for (int32_t code : {1309, 1329, 1400})
            m_Earlier[code] = static_cast<size_t>(Game::ServerClient::Instance()->FindPendingByCode(code)->get_Count());
        // The old lines are dropped before the sink is set, so the counts in a test start at zero.
        CapturedLog::Lines().clear();
        Game::GameLog::SetSink(&CapturedLog::Capture);
    }
    void TearDown() override
    {
        // The sink goes first, so nothing logged during the rest of the teardown is captured.
        Game::GameLog::SetSink(nullptr);
        // The requests the test sent wait on the client's scene object, which the next test finds again.
        Game::ServerClient::Instance()->ClearPending();
        Game::ServerClient::SetInstance(nullptr);
        m_Prefs.Remove();
        BindingsTest::TearDown();
    }
    // The requests of the code waiting on the client, in order, past the first `from`.
    std::vector<Sent> Queue(int32_t code, size_t from = 0)
    {
        std::vector<Sent> sent;
        // The result keeps the order of the client's queue. Several tests rely on that to check
        // which request was sent first.
        for (Game::ServerRequest* request : *Game::ServerClient::Instance()->FindPendingByCode(code))
            sent.push_back({code, request});
        // Requests an earlier test left waiting are passed over.
        from += m_Earlier[code];
        // The min keeps the erase inside the vector: asking past the end gives an empty list. With
        // 2 earlier requests, from = 1 and 5 waiting, 3 are skipped and the last 2 returned.
        sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(std::min(from, sent.size())));
        return sent;
    }
    // Counts the calls of this name recorded since SetUp cleared them.
    int32_t Calls(const char16_t* what) { return UIManager::GetInstance()->CountOf(what); }

    GamePrefsFolder m_Prefs;
    std::map<int32_t, size_t> m_Earlier;
    Game::UserProfile* profile = nullptr;
    UserCollectionModel* model = nullptr;
};

TEST_F(TrackModelTest, QueriesFollowTheLevelCurves)
{
    // Shipped curves: level 1 starts at 0 (charge 40), 2 at 50 (55), 19 at 4725 (310), 20 at 5225
    // (325) and is the last.
    model->Load(Tracks({Track(1, 2, 75, 20, 1), Track(2, 20, 5300, 0, 1), Track(3, 1, 10, 5, 1)}));
    struct Case
    {
        const char* what;
        int32_t kind;
        int32_t charge, level, start, next, progress, span, maxCharge;
        float ratio;
        bool maxLevel, active;
    };
    // Progress is the points less the level's start: 75 - 50 = 25 and 5300 - 5225 = 75. A kind
    // without a curve has -1 as its start, so its 10 points give 10 - (-1) = 11. At the last level
    // the next start, the span and the ratio are 0. Kind 2 is switched on but not active, because
    // its charge is 0. A kind that is not stored answers -1, or 0 for the ratio.
    const Case cases[] = {
        {"level 2 of kind 1", 1, 20, 2, 50, 0 /*filled below*/, 25, 0, 55, 0, false, true},
        {"the last level", 2, 0, 20, 5225, 0, 75, 0, 325, 0.0f, true, false},
        {"a kind without a curve", 3, 5, 1, -1, -1, 11, 0, -1, 0.0f, false, true},
        {"a kind not stored", 4, -1, -1, -1, -1, -1, -1, -1, 0.0f, false, false},
    };
    // The threshold of level 3 is read from the table, because the expectations for kind 1 at
    // level 2 depend on it.
    Game::LevelCurveRecordA* third =
        Game::MasterDataRegistry::get_Instance()->get_LevelCurveTableA()->Find([](Game::LevelCurveRecordA* r) { return r->level == 3; });
    ASSERT_NE(third, nullptr);
    // Taken by value, so the row for kind 1 can be completed without changing the const table.
    for (Case c : cases)
    {
        if (c.kind == 1)
        {
            // The next level starts at level 3's threshold, the span is that less level 2's start
            // of 50, and the ratio is the 25 points gained over that span.
            c.next = third->threshold;
            c.span = third->threshold - 50;
            c.ratio = 25.0f / static_cast<float>(c.span);
        }
        EXPECT_EQ(model->GetEntryValue(c.kind), c.charge) << c.what;
        EXPECT_EQ(model->GetLevel(c.kind), c.level) << c.what;
        EXPECT_EQ(model->GetLevelStart(c.kind), c.start) << c.what;
        EXPECT_EQ(model->GetNextLevelStart(c.kind), c.next) << c.what;
        EXPECT_EQ(model->GetLevelProgress(c.kind), c.progress) << c.what;
        EXPECT_EQ(model->GetLevelSpan(c.kind), c.span) << c.what;
        EXPECT_FLOAT_EQ(model->GetLevelRatio(c.kind), c.ratio) << c.what;
        EXPECT_EQ(model->GetMaxCharge(c.kind), c.maxCharge) << c.what;
        EXPECT_EQ(model->IsMaxLevel(c.kind), c.maxLevel) << c.what;
        EXPECT_EQ(model->IsEntryActive(c.kind), c.active) << c.what;
    }
    EXPECT_FALSE(model->CanReachNextLevel(2)) << "no span at the last level";
    // The charge over the level's maximum: 20 of the 55 that level 2 can hold.
    EXPECT_FLOAT_EQ(model->GetChargeRatio(1), 20.0f / 55.0f);
    EXPECT_EQ(model->GetChargeRatio(3), 0.0f) << "no maximum: an empty bar, not a division by it";
    EXPECT_EQ(model->GetChargeRatio(4), 0.0f);
    EXPECT_EQ(Utf8Of(model->GetLevelBonusText(1)), "track_bonus_1") << "the key's text, no placeholder to fill";
    // Kind 3 has no curve and kind 5 is no track here. Their texts come back empty rather than as
    // a key with the number filled in.
    EXPECT_EQ(Utf8Of(model->GetLevelBonusText(3)), "");
    EXPECT_EQ(Utf8Of(model->GetTrackIconName(2)), "icon_track_2");
    EXPECT_EQ(Utf8Of(model->GetTrackName(5)), "");
}

TEST_F(TrackModelTest, RefillCountTable)
{
    // Level 19 holds at most 310: a charge of 210 misses 100, one of 320 is above the maximum.
    struct Case
    {
        int32_t charge, amount, owned, count;
    };
    // The count is the smaller of the items owned and the whole items that fit into the missing
    // charge: 100 / 30 gives 3, and owning 2 limits it to 2. An item of 100 fits once and one of
    // 101 not at all, so a refill does not pass the maximum. An amount of 0 or less sets no such
    // limit and gives the owned count, even at exactly 310. Above the maximum, at 320, the count
    // is 0.
    const Case cases[] = {
        {210, 30, 5, 3}, {210, 30, 2, 2}, {210, 30, 3, 3}, {210, 30, 0, 0},
        {210, 0, 4, 4},  {310, 0, 4, 4},  {320, 0, 4, 0},  {320, 30, 1, 0},
        {210, 100, 1, 1}, {210, 101, 1, 0}, {210, -30, 2, 2},
    };
    for (const Case& c : cases)
    {
        // The track is loaded anew for each row, so just the charge differs and the level stays at
        // 19.
        model->Load(Tracks({Track(1, 19, 4800, c.charge, 1)}));
        EXPECT_EQ(model->GetRefillCount(1, c.amount, c.owned), c.count)
            << "charge " << c.charge << " amount " << c.amount << " owned " << c.owned;
    }
    // The refill material of kind 1 restoring 10: its name, owned count and what the track takes.
    Game::MaterialInventory::get_Instance()->owned->SetCount(1, 220110, CV_LIT(u"m1"), 15);
    // 100 are missing, so 10 of the 15 owned items fit at 10 charge apiece.
    model->Load(Tracks({Track(1, 19, 4800, 210, 1)}));
    Game::RefillItemInfo* info = model->GetRefillItemInfo(1, 10);
    EXPECT_EQ(Utf8Of(info->name), "220110_name");
    EXPECT_EQ(info->owned, 15);
    EXPECT_EQ(info->amount, 10);
    EXPECT_EQ(info->refillCount, 10);
    // No refill material matches an amount of 7. The answer is an info with an empty name and zero
    // counts, not null, so a caller can read its fields.
    Game::RefillItemInfo* none = model->GetRefillItemInfo(1, 7);
    EXPECT_EQ(Utf8Of(none->name) + "/" + std::to_string(none->owned) + "/" + std::to_string(none->refillCount), "/0/0");
}

TEST_F(TrackModelTest, GrowthMaterialsDecideTheNextLevel)
{
    Game::MaterialInventory* materials = Game::MaterialInventory::get_Instance();
    // Level 1 spans 50 points; the growth material of kind 1 is 220108, of kind 2 220111.
    struct Case
    {
        int32_t points, owned;
        bool reach;
        int32_t items;
    };
    // One material gives one point. From 0 points, 49 items are one short of the 50 needed and 50
    // reach it; from 10 points 40 are enough. The item count is the number needed, limited by the
    // number owned. With the points already at 50 the track still asks for 1 item, and with none
    // owned it asks for 0 and cannot reach the level.
    const Case cases[] = {{0, 49, false, 49}, {0, 50, true, 50}, {10, 40, true, 40}, {50, 3, true, 1}, {49, 0, false, 0}};
    for (const Case& c : cases)
    {
        // The same stack is set to a new count on each round, so the rows do not add up.
        materials->owned->SetCount(1, 220108, CV_LIT(u"g1"), c.owned);
        model->Load(Tracks({Track(1, 1, c.points, 10, 1)}));
        EXPECT_EQ(model->GetGrowthItemCount(1), c.owned) << c.points;
        EXPECT_EQ(model->CanReachNextLevel(1), c.reach) << c.points << "/" << c.owned;
        EXPECT_EQ(model->GetItemsForNextLevel(1), c.items) << c.points << "/" << c.owned;
    }
    materials->owned->SetCount(1, 220111, CV_LIT(u"g2"), 7);
    EXPECT_EQ(model->GetGrowthItemCount(2), 7);
    // A kind without a growth material counts as owning none.
    EXPECT_EQ(model->GetGrowthItemCount(3), 0);
}

TEST_F(TrackModelTest, SwitchAndChargeFollowTheProfileAndThePlay)
{
    // Loading the list also carries the switches over to the profile: flag 4 belongs to kind 1 and
    // flag 3 to kind 2.
    model->Load(Tracks({Track(1, 1, 0, 10, 1), Track(2, 1, 0, 10, 1)}));
    EXPECT_TRUE(profile->get_Flag4()) << "kind 1 on";
    EXPECT_TRUE(profile->get_Flag3()) << "kind 2 on";

    // A charge of 0 switches the entry itself off. The two calls differ in the profile's flag:
    // SetCharge leaves it on, while SetChargeOrSwitchOff clears it too.
    model->SetCharge(1, 0);
    EXPECT_EQ(model->GetEntry(1)->switchFlag, 0);
    EXPECT_TRUE(profile->get_Flag4()) << "SetCharge leaves the profile's flag";
    model->SetChargeOrSwitchOff(2, 0);
    EXPECT_EQ(model->GetEntry(2)->switchFlag, 0);
    EXPECT_FALSE(profile->get_Flag3()) << "SetChargeOrSwitchOff switches through the flag";
    // Setting the flag of a kind that is not loaded must not create an entry for it.
    model->SetEntryFlag(4, 1);
    EXPECT_FALSE(model->HasEntry(4));

    // While playing, a shown indicator takes the tracks to the play and the switched-on kinds grow.
    profile->SetStateCode(3, false);
    // The UI manager shows the indicator for kind 1 only, so switching kind 2 on makes no call to
    // take the tracks to the play, and switching kind 1 on makes one.
    UIManager::GetInstance()->SetTrackIndicatorShown(1, true);
    model->SetEntryFlag(2, 1);
    EXPECT_EQ(Calls(UIManager::kTracksToPlay), 0) << "kind 2 shows no indicator";
    model->SetEntryFlag(1, 1);
    EXPECT_EQ(Calls(UIManager::kTracksToPlay), 1);
    model->SetCharge(1, 4);
    EXPECT_EQ(Calls(UIManager::kTrackIndicators), 1);
    // Kind 2 is switched off and then given a charge of 6. That leaves it off but charged, the
    // state that ReportSwitchedOff looks for below.
    model->SetEntryFlag(2, 0);
    model->SetCharge(2, 6);
    ASSERT_EQ(model->switchedOnKinds->get_Count(), 2) << "switched-off kinds stay listed";

    // After a run of mode 1, kind 2 (now off but charged) reports its charge; kind 1 is still on.
    Game::DataRecordSet::get_Instance()->mode = 1;
    profile->SetModeCode(1);
    // The length of the queue so far, so the checks see just what ReportSwitchedOff adds.
    const size_t before = Queue(1329).size();
    model->ReportSwitchedOff();
    std::vector<Sent> sent = Queue(1329, before);
    ASSERT_EQ(sent.size(), 1u);
    // A leading 3 marks the request as a charge report and the text after it is the track's kind,
    // here 2. Kind 1 is still on and is not reported.
    EXPECT_EQ(sent[0].Text("leadNumber") + "," + sent[0].Text("firstText"), "3,2");
    // Past the first-value limit the track features are off: nothing is sent.
    Game::DataRecordSet::get_Instance()->firstValue = 600000;
    model->ReportSwitchedOff();
    // Still one: the second call added nothing to the queue.
    EXPECT_EQ(Queue(1329, before).size(), 1u);
    // The record set is a singleton, so the value is put back to 0 for the code that follows.
    Game::DataRecordSet::get_Instance()->firstValue = 0;
    // SetLevel returns the number of levels gained, 4 - 1 = 3, and 0 for a kind that is not
    // loaded.
    EXPECT_EQ(model->SetLevel(1, 4, 200), 3);
    EXPECT_EQ(model->SetLevel(7, 4, 200), 0);
}

TEST_F(TrackModelTest, RequestsAndTheirAnswers)
{
    model->Load(Tracks({Track(1, 1, 0, 10, 0)}));
    profile->SetModeCode(1);
    model->RequestSwitch(3, 1, nullptr);
    EXPECT_TRUE(Queue(1329).empty()) << "kind 3 sends nothing";

    // The lambdas capture this counter by reference. Invoking Completed runs them within the same
    // call, while the counter is still in scope.
    int32_t switched = 0;
    model->RequestSwitch(1, 1, cv::Delegate<void()>::FromLambda([&] { ++switched; }));
    UserCollectionModel::RequestStart(2);
    std::vector<Sent> sent = Queue(1329);
    ASSERT_EQ(sent.size(), 2u);
    // A leading 2 marks a switch request: the kind, the new switch value and an empty third text.
    EXPECT_EQ(sent[0].Text("leadNumber") + "," + sent[0].Text("firstText") + "," + sent[0].Text("secondText") + "," +
                  sent[0].Text("thirdText"),
              "2,1,1,");
    // A leading 1 marks a start request, which carries just the kind.
    EXPECT_EQ(sent[1].Text("leadNumber") + "," + sent[1].Text("firstText") + "," + sent[1].Text("secondText"), "1,2,");
    // The request alone changes nothing. The flag stays off until the answer has arrived, so a
    // failed request needs no undoing.
    EXPECT_FALSE(profile->get_Flag4());
    // Plays the server's success by hand: the callback gets the request itself, with no answer
    // values in it.
    sent[0].request->message->Completed->Invoke(sent[0].request);
    EXPECT_EQ(switched, 1);
    EXPECT_TRUE(profile->get_Flag4()) << "the switch's success applies the flag";

    // A level-up reports the charge first, then sends action 84; its answer carries kind, level
    // and points in the first, third and fourth texts.
    int32_t gained = -1;
    model->RequestLevelUp(1, 30, cv::Delegate<void(int32_t)>::FromLambda([&](int32_t n) { gained = n; }));
    // Skips the switch and start requests checked above, which are still in the queue.
    sent = Queue(1329, 2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Text("leadNumber") + "," + sent[0].Text("firstText"), "3,1") << "the charge is reported first";
    sent = Queue(1400);
    ASSERT_EQ(sent.size(), 1u);
    Game::UserValueRecord* action = sent[0].Action();
    // The action's code, then the kind and the number of growth items to spend.
    EXPECT_EQ(std::to_string(action->code) + ":" + Utf8Of(action->text1) + "," + Utf8Of(action->text2), "84:1,30");
    sent[0].request->message->Completed->Invoke(
        ActionAnswer(Game::UserValueRecord::Make(84, {CV_LIT(u"1"), CV_LIT(u"x"), CV_LIT(u"seven"), CV_LIT(u"90")})));
    // The callback was not run either, since gained still has its starting value. The model checks
    // the whole answer before it applies a part of it.
    EXPECT_EQ(gained, -1) << "an unparsable level drops the answer";
    EXPECT_EQ(model->GetLevel(1), 1);
    // The same request is answered a second time, now with readable numbers: going from level 1 to
    // 3 reports 2 levels gained, and the points become the answer's 120, not a sum.
    sent[0].request->message->Completed->Invoke(
        ActionAnswer(Game::UserValueRecord::Make(84, {CV_LIT(u"1"), CV_LIT(u"x"), CV_LIT(u"3"), CV_LIT(u"120")})));
    EXPECT_EQ(gained, 2);
    EXPECT_EQ(model->GetEntry(1)->points, 120);

    // A refill: action 83 with its three numbers; the answer's kind and charge set the charge.
    int32_t refilled = 0;
    model->RequestRefill(1, 220110, 2, cv::Delegate<void()>::FromLambda([&] { ++refilled; }));
    // Passes over the level-up action, which used the same request code 1400.
    sent = Queue(1400, 1);
    ASSERT_EQ(sent.size(), 1u);
    action = sent[0].Action();
    // The kind, the refill material's id and the number of items to use.
    EXPECT_EQ(std::to_string(action->code) + ":" + Utf8Of(action->text1) + "," + Utf8Of(action->text2) + "," +
                  Utf8Of(action->text3),
              "83:1,220110,2");
    sent[0].request->message->Completed->Invoke(
        ActionAnswer(Game::UserValueRecord::Make(83, {CV_LIT(u"1"), CV_LIT(u""), CV_LIT(u""), CV_LIT(u"99999999999")})));
    EXPECT_EQ(refilled, 0) << "a charge beyond 32 bits drops the answer";
    // The kind is in the first text and the charge in the fourth. The answer's 30 replaces the old
    // charge of 10.
    sent[0].request->message->Completed->Invoke(
        ActionAnswer(Game::UserValueRecord::Make(83, {CV_LIT(u"1"), CV_LIT(u""), CV_LIT(u""), CV_LIT(u"30")})));
    EXPECT_EQ(refilled, 1);
    EXPECT_EQ(model->GetEntryValue(1), 30);
}

TEST_F(TrackModelTest, TheTrackListAndTrackAnswersUpdateTheTracks)
{
    using Handler = std::function<void(Game::ServerMessage*)>;
    // The handlers also take a leading number, which is 0 throughout. Wrapping them gives both the
    // same signature for the table.
    const Handler on1229 = [](Game::ServerMessage* m) { Game::ServerResultHandlers::OnResult1229(0, m); };
    const Handler on1329 = [](Game::ServerMessage* m) { Game::ServerResultHandlers::OnResult1329(0, m); };
    auto list = [](std::initializer_list<System::Object*> elements) {
        auto* made = cv::New<cv::List<System::Object*>>();
        for (System::Object* element : elements)
            made->Add(element);
        return made;
    };
    // The boxed type counts, not just the value: reading an int32 field from a boxed int64 fails,
    // while an int64 field such as the id accepts an int32.
    auto i32 = [](int32_t v) { return cv::BoxValue<int32_t>(v); };
    auto i64 = [](int64_t v) { return cv::BoxValue<int64_t>(v); };
    auto text = [](const char* t) -> System::Object* { return T(t).Get(); };
    // A track as the answer to 1329 carries it: JSON text inside one text value, not a positional
    // record as in 1229.
    const std::string trackJson = R"({"id":9,"kind":2,"level":5,"points":410,"charge":77,"switchFlag":1})";
    // The rows run in order on the same model, and each starts from the tracks left by the one
    // before. A row added or moved changes what the later ones must expect.
    struct Case
    {
        const char* what;
        Handler handler;
        Game::ServerMessage* answer;
        // Whether the answer cannot be read. The handler must then throw, log one line and leave
        // the tracks as they were.
        bool fails;
        std::string tracks;  // "kind:level:charge:switch" of kinds 1 and 2 afterwards
    };
    // Writes the tracks of kinds 1 and 2 as text and leaves out a missing one, so a single
    // comparison covers existence, level, charge and switch.
    auto state = [&] {
        std::string out;
        for (int32_t kind : {1, 2})
            out += model->HasEntry(kind) ? std::to_string(kind) + ":" + std::to_string(model->GetLevel(kind)) + ":" +
                                                std::to_string(model->GetEntryValue(kind)) + ":" +
                                                std::to_string(model->GetEntry(kind)->switchFlag) + " "
                                          : "";
        return out;
    };
    // In 1229 the flag f1229a chooses between replacing the tracks (0) and merging into them (1);
    // without a list nothing changes. In 1329 leadNumber chooses the action: 1 merges the track in
    // thirdText, 2 sets the switch of the kind in firstText to secondText, 3 sets its charge, and
    // 4 is ignored without an error. Charging kind 2 with 0 also switches it off, so 2:5:77:1
    // becomes 2:5:0:0.
    const Case cases[] = {
        {"1229 replaces", on1229, Answer(1229, {{"f1229a", i32(0)}, {"f1229b", list({WireTrack(i64(1), 1, i32(3), 40, 1)})}}), false, "1:3:40:1 "},
        {"1229 merges", on1229, Answer(1229, {{"f1229a", i32(1)}, {"f1229b", list({WireTrack(i64(2), 2, i32(1), 5, 0)})}}), false, "1:3:40:1 2:1:5:0 "},
        {"1229 without a list", on1229, Answer(1229, {{"f1229a", i32(0)}}), false, "1:3:40:1 2:1:5:0 "},
        {"1229 with an int64 flag", on1229, Answer(1229, {{"f1229a", i64(0)}, {"f1229b", list({})}}), true, "1:3:40:1 2:1:5:0 "},
        {"1229 with an int64 level", on1229, Answer(1229, {{"f1229a", i32(0)}, {"f1229b", list({WireTrack(i64(1), 1, i64(3), 4, 1)})}}), true, "1:3:40:1 2:1:5:0 "},
        {"1229 with an int32 id (widened)", on1229, Answer(1229, {{"f1229a", i32(1)}, {"f1229b", list({WireTrack(i32(1), 1, i32(3), 40, 1)})}}), false, "1:3:40:1 2:1:5:0 "},
        {"1229 with a text for a record", on1229, Answer(1229, {{"f1229a", i32(1)}, {"f1229b", list({text("track")})}}), true, "1:3:40:1 2:1:5:0 "},
        {"1329 kind 1 merges the record", on1329, Answer(1329, {{"leadNumber", i32(1)}, {"firstText", text("2")}, {"secondText", text("")}, {"thirdText", text(trackJson.c_str())}}), false, "1:3:40:1 2:5:77:1 "},
        {"1329 kind 1 without a record", on1329, Answer(1329, {{"leadNumber", i32(1)}, {"firstText", text("")}, {"secondText", text("")}, {"thirdText", text("")}}), false, "1:3:40:1 2:5:77:1 "},
        {"1329 kind 1 with a damaged record", on1329, Answer(1329, {{"leadNumber", i32(1)}, {"firstText", text("")}, {"secondText", text("")}, {"thirdText", text("[1,2")}}), true, "1:3:40:1 2:5:77:1 "},
        {"1329 kind 2 switches", on1329, Answer(1329, {{"leadNumber", i32(2)}, {"firstText", text("1")}, {"secondText", text("0")}, {"thirdText", text("")}}), false, "1:3:40:0 2:5:77:1 "},
        {"1329 kind 2 without a value", on1329, Answer(1329, {{"leadNumber", i32(2)}, {"firstText", text("2")}, {"secondText", text("")}, {"thirdText", text("")}}), false, "1:3:40:0 2:5:77:1 "},
        {"1329 kind 3 charges", on1329, Answer(1329, {{"leadNumber", i32(3)}, {"firstText", text("2")}, {"secondText", text("0")}, {"thirdText", text("")}}), false, "1:3:40:0 2:5:0:0 "},
        {"1329 kind 3 with garbage", on1329, Answer(1329, {{"leadNumber", i32(3)}, {"firstText", text("two")}, {"secondText", text("5")}, {"thirdText", text("")}}), true, "1:3:40:0 2:5:0:0 "},
        {"1329 with an int64 kind", on1329, Answer(1329, {{"leadNumber", i64(3)}, {"firstText", text("2")}, {"secondText", text("5")}, {"thirdText", text("")}}), true, "1:3:40:0 2:5:0:0 "},
        {"1329 kind 4", on1329, Answer(1329, {{"leadNumber", i32(4)}, {"firstText", text("2")}, {"secondText", text("5")}, {"thirdText", text("")}}), false, "1:3:40:0 2:5:0:0 "},
    };
    for (const Case& c : cases)
    {
        // Cleared for each row, because a failing row must add exactly one log line and the others
        // none.
        CapturedLog::Lines().clear();
        if (c.fails)
            EXPECT_ANY_THROW(c.handler(c.answer)) << c.what;
        else
            EXPECT_NO_THROW(c.handler(c.answer)) << c.what;
        // Compared after failing rows too: an answer that throws halfway must not have changed a
        // track.
        EXPECT_EQ(state(), c.tracks) << c.what;
        const int32_t code = c.answer->get_RequestCode();
        EXPECT_EQ(Count("The answer to request " + std::to_string(code) + " was not applied: "), c.fails ? 1u : 0u) << c.what;
    }
    // Row "1329 kind 2 switches" sent a 0 for kind 1. The switch must reach the profile and not
    // just the track's entry.
    EXPECT_FALSE(profile->get_Flag4()) << "kind 1 switched off through the answer";
}

TEST_F(TrackModelTest, TheStepRecordAnswerStoresTheFourValues)
{
    Game::UserListModel* steps = Game::UserListModel::get_Instance();
    // The step model is a singleton. Without this, a record from another test would hide whether
    // the failed answer stored something.
    steps->ClearRecord();
    // Just the fourth value varies, so the same answer can be sent once with the wrong integer
    // width and once with the right one.
    auto answer = [](System::Object* fourth) {
        return Answer(1230, {{"mainArg", cv::BoxValue<int32_t>(0)}, {"entryNumber", cv::BoxValue<int32_t>(700002)},
                             {"entryMark", cv::BoxValue<int32_t>(3)}, {"extraA", fourth}, {"f1230a", cv::BoxValue<int32_t>(1)}});
    };
    EXPECT_ANY_THROW(Game::ServerResultHandlers::OnResult1230(0, answer(cv::BoxValue<int64_t>(8))));
    EXPECT_EQ(steps->record, nullptr) << "a failed read stores nothing";
    EXPECT_EQ(Count("The answer to request 1230 was not applied: "), 1u);
    Game::ServerResultHandlers::OnResult1230(0, answer(cv::BoxValue<int32_t>(8)));
    ASSERT_NE(steps->record, nullptr);
    // Four different numbers, so a value read from the wrong key shows: 700002 comes from
    // entryNumber, 3 from entryMark, 8 from extraA and 1 from f1230a.
    EXPECT_EQ(std::to_string(steps->GetCurrentId()) + "," + std::to_string(steps->GetClaimedCount()) + "," +
                  std::to_string(steps->GetRecordValue()) + "," + std::to_string(steps->GetState()),
              "700002,3,8,1");
    // Two answers were handled but the display was refreshed once, so the failed one did not touch
    // it.
    EXPECT_EQ(Calls(UIManager::kStepDisplay), 1);
}

// --- Automation ---------------------------------------------------------------------------------

class TrackAutomationTest : public TrackModelTest
{
protected:
    void SetUp() override
    {
        TrackModelTest::SetUp();
        Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
        // Recipes of the run: 3 potions into a strong potion (cost 100), 2 herbs into a material
        // (left alone), 2 stones into a gem (cost 5000, more than the player has).
        ASSERT_GT(data->get_ItemTable()->MergeAllJson(T(
                      R"([{"id":209001,"no":9001,"nameKey":"test_potion"},{"id":209002,"no":9002,"nameKey":"test_potion_plus"},)"
                      R"({"id":209003,"no":9003,"nameKey":"test_herb"},{"id":209004,"no":9004,"nameKey":"test_stone"},)"
                      R"({"id":209005,"no":9005,"nameKey":"test_gem"},{"id":209006,"no":9006,"nameKey":"test_junk"}])")),
                  0);
        // Rewards give an item's kind as a number while the recipes store its name. The names are
        // looked up from the same codes, 20 and 40, so the two agree.
        const std::string item = Utf8Of(Game::UiNameCode::ToName(20));
        const std::string material = Utf8Of(Game::UiNameCode::ToName(40));
        ASSERT_GT(data->get_ItemCombineTable()->MergeAllJson(T(
                      R"([{"id":609001,"no":9001,"inputKind":")" + item + R"(","inputKey":"test_potion","inputCount":3,"cost":100,)"
                      R"("outputKind":")" + item + R"(","outputKey":"test_potion_plus","outputCount":1},)"
                      R"({"id":609002,"no":9002,"inputKind":")" + item + R"(","inputKey":"test_herb","inputCount":2,"cost":0,)"
                      R"("outputKind":")" + material + R"(","outputKey":"mat_220096","outputCount":1},)"
                      R"({"id":609003,"no":9003,"inputKind":")" + item + R"(","inputKey":"test_stone","inputCount":2,"cost":5000,)"
                      R"("outputKind":")" + item + R"(","outputKey":"test_gem","outputCount":1}])")),
                  0);
        // Enough for potions at 100 and too little for the gem at 5000, so one run meets both
        // outcomes.
        profile->SetCurrencyA(1000);
        storage = Game::ServerStorage::get_Instance();
        // The storage is a singleton and may hold stacks from the test before.
        storage->ClearAll();
        // Box 1: three potions, two herbs, two stones and a junk stack (sellable: herbs, junk).
        AddStack(209001, "test_potion", "p1", 1, false);
        AddStack(209001, "test_potion", "p2", 1, false);
        AddStack(209001, "test_potion", "p3", 1, false);
        AddStack(209003, "test_herb", "h1", 4, true);
        // Two stacks of the same item, of which just the first is sellable.
        AddStack(209003, "test_herb", "h2", 4, false);
        AddStack(209004, "test_stone", "s1", 1, false);
        AddStack(209004, "test_stone", "s2", 1, false);
        // Sellable but with a count of 0, so it must not appear in a sale.
        AddStack(209006, "test_junk", "j1", 0, true);
        // Track 2 is charged and switched on, which the automation needs before it acts at all.
        model->Load(Tracks({Track(2, 1, 0, 30, 1)}));
    }
    // Puts a stack into box 1 and, if it is sellable, the same entry into the sellable list as
    // well. Both lists then point to one object, so a changed count shows in both.
    void AddStack(int32_t id, const char* itemKey, const char* entryKey, int32_t count, bool sellable)
    {
        auto* entry = cv::New<Game::ListEntry>();
        // The row is found by the item's key, while the id in the data is set separately.
        // Combining checks both, so the two arguments must name the same item.
        entry->row = Game::MasterDataRegistry::get_Instance()->get_ItemTable()->Find(
            [&](Game::ItemRecord* r) { return r->nameKey == T(itemKey); });
        entry->data->itemId = id;
        entry->entryKey = T(entryKey);
        entry->data->count = count;
        storage->box1->Add(entry);
        if (sellable)
            storage->sellable->Add(entry);
    }
    // An answer whose rewards are the (kind, key) pairs.
    static Game::ServerRequest* Obtained(std::initializer_list<std::pair<int32_t, const char*>> rewards)
    {
        // The answer's record holds one entry for each pair, in the order given. The automation
        // works through them from the last one.
        auto* record = cv::New<Game::UserValueRecord>(1);
        for (auto [kind, key] : rewards)
            record->AddEntry(kind, CV_LIT(u"pool"), 1, T(key), cv::EmptyString());
        return ActionAnswer(record);
    }
    // "code:text1" of each action sent since `from`.
    std::vector<std::string> Actions(size_t from)
    {
        std::vector<std::string> lines;
        // The first text of an action is the JSON list of keys it works on, so one line shows both
        // what was sent and for which stacks.
        for (const Sent& sent : Queue(1400, from))
        {
            Game::UserValueRecord* record = sent.Action();
            lines.push_back(std::to_string(record->code) + ":" + Utf8Of(record->text1));
        }
        return lines;
    }
    // A piece of equipment in the bag: its uid as text.
    std::string AddPiece(int32_t rarity, int32_t mark)
    {
        Game::UserStorage* pieces = Game::UserStorage::get_Instance();
        Game::EquipmentRecord* row = Game::MasterDataRegistry::get_Instance()->get_EquipmentTable()->Find(
            [&](Game::EquipmentRecord* r) { return r->rarity == rarity; });
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
        // here and the null row is left by hand before it is read.
        EXPECT_NE(row, nullptr) << rarity;
        if (row == nullptr)
            return "0";
        const int64_t uid = pieces->Create(1, row->id, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false);
        // A first mark of 1 locks the piece, which keeps it out of the sale.
        pieces->GetOrNull(uid)->SetFirstMark(mark);
        // Equipment rewards name a piece by its uid as text, so the result can go straight into
        // Obtained.
        return std::to_string(uid);
    }

    Game::ServerStorage* storage = nullptr;
};

TEST_F(TrackAutomationTest, AScriptedRunIsCombinedAndSoldAsTheSettingsSay)
{
    profile->levelInfo->CapacityB = 4;  // box 1 holds 8 stacks: full
    // low and second are the pieces to be sold. mid has grade 3, which the default mask does not
    // select, and locked has a selected grade but carries the lock mark.
    const std::string low = AddPiece(1, 0), mid = AddPiece(3, 0), locked = AddPiece(2, 1), second = AddPiece(2, 0);
    int32_t done = 0;
    auto* onDone = cv::Delegate<void()>::FromLambda([&] { ++done; });
    // Items come under kinds 20 and 21, uids of pieces under 30 and 31. The last reward is no uid,
    // and it must drop out without stopping the run.
    model->ProcessObtainedRewards(Obtained({{20, "test_potion"}, {30, low.c_str()}, {21, "test_herb"},
                                            {20, "test_stone"}, {10, "test_junk"}, {20, "test_potion"},
                                            {31, mid.c_str()}, {31, locked.c_str()}, {30, second.c_str()},
                                            {20, "test_junk"}, {31, "no-such-piece"}}),
                                  onDone, nullptr);
    // Items, last first: junk has no recipe; the second potion combines (three stacks, 100 of the
    // 1000); stone costs too much (the profile's shortage box); herb makes a material (left); the
    // first potion combines again (the owned stacks are still three until the server answers).
    // The sale gets what is left and sellable: the herb (the stone is not sellable, the junk's stack
    // is empty). Equipment: grades 1 and 2 of the default mask, unlocked, in the bag.
    const std::vector<std::string> expected = {
        R"(86:["p1","p2","p3"])", R"(86:["p1","p2","p3"])", R"(88:["test_herb"])",
        "87:[\"" + low + "\",\"" + second + "\"]",
    };
    // The order counts: the combines come first, then the sale of items, then the sale of
    // equipment.
    EXPECT_EQ(Actions(0), expected);
    EXPECT_EQ(profile->GetCurrencyA(), 1000) << "the server's answer changes the currency, not the request";

    // The combine's answer shows its result; a bulk sale's shows the last entry of its record.
    std::vector<Sent> sent = Queue(1400);
    ASSERT_EQ(sent.size(), 4u);
    sent[0].request->message->Completed->Invoke(sent[0].request);
    // The record lists the coins first and the herb last. The detail shown must be the herb's
    // 209003, which proves that the last entry is used.
    auto* soldRecord = cv::New<Game::UserValueRecord>(88);
    soldRecord->AddEntry(1, CV_LIT(u"coin"), 40, cv::EmptyString(), cv::EmptyString());
    soldRecord->AddEntry(20, CV_LIT(u"test_herb"), 2, cv::EmptyString(), cv::EmptyString());
    sent[2].request->message->Completed->Invoke(ActionAnswer(soldRecord));
    // Two answers have arrived by now, but the callback has run just once.
    EXPECT_EQ(done, 1);
    UIManager* ui = UIManager::GetInstance();
    ASSERT_EQ(ui->automationDetails->get_Count(), 2);
    // The action's code and the id of the recipe that was combined.
    EXPECT_EQ(Utf8Of((*ui->automationDetails)[0]), "86:609001");
    EXPECT_EQ(Utf8Of((*ui->automationDetails)[1]), "88:209003");
    // A failed sale calls the error callback only.
    int32_t failed = 0;
    model->RequestBulkAction(87, 5, cv::New<cv::List<cv::Str>>(), onDone, cv::Delegate<void()>::FromLambda([&] { ++failed; }));
    // The newest request is at the end of the queue.
    Sent last = Queue(1400).back();
    last.request->message->Failed->Invoke(last.request);
    EXPECT_EQ(failed, 1);
    // Unchanged, although the same callback was passed to the failed request too.
    EXPECT_EQ(done, 1);
}

TEST_F(TrackAutomationTest, SettingsAndTheTrackDecideWhatIsSent)
{
    profile->levelInfo->CapacityB = 4;
    struct Case
    {
        const char* what;
        // Changes one setting or track after the loop has put the defaults back, so each row shows
        // the effect of that one change.
        std::function<void()> arrange;
        std::vector<std::string> actions;
    };
    const std::string low = AddPiece(1, 0);
    // Without an active track 2 nothing is sent. Combining and selling equipment do not depend on
    // a full storage, but the sale of items does, so a capacity of 9 drops just action 88. A mask
    // of 2 selects grade 2 alone, so the piece of grade 1 stays.
    const Case cases[] = {
        {"track 2 switched off", [&] { model->SetEntryFlag(2, 0); }, {}},
        {"track 2 uncharged", [&] { model->SetCharge(2, 0); }, {}},
        {"track 2 missing", [&] { model->Load(Tracks({Track(1, 1, 0, 30, 1)})); }, {}},
        {"combine off: nothing sellable, the sale is asked all the same", [&] { UserCollectionModel::SetAutoCombine(false); },
         {"88:[]", "87:[\"" + low + "\"]"}},
        {"storage not full", [&] { profile->levelInfo->CapacityB = 9; }, {R"(86:["p1","p2","p3"])", "87:[\"" + low + "\"]"}},
        {"selling off", [&] {
             UserCollectionModel::SetAutoSellItems(false);
             UserCollectionModel::SetAutoSellEquipment(false);
         }, {R"(86:["p1","p2","p3"])"}},
        {"grade 1 not selected", [&] { UserCollectionModel::SetSellGradeMask(2); }, {R"(86:["p1","p2","p3"])", "88:[]"}},
    };
    for (const Case& c : cases)
    {
        // Track, capacity and settings keep their values from one row to the next, so they are put
        // back before each arrange.
        model->Load(Tracks({Track(2, 1, 0, 30, 1)}));
        profile->levelInfo->CapacityB = 4;
        UserCollectionModel::SetAutoCombine(true);
        UserCollectionModel::SetAutoSellItems(true);
        UserCollectionModel::SetAutoSellEquipment(true);
        UserCollectionModel::SetSellGradeMask(3);
        c.arrange();
        const size_t before = Queue(1400).size();
        // The callbacks are null here: the run has to work for a caller that does not wait for the
        // result.
        model->ProcessObtainedRewards(Obtained({{20, "test_potion"}, {20, "test_junk"}, {30, low.c_str()}}), nullptr, nullptr);
        EXPECT_EQ(Actions(before), c.actions) << c.what;
    }
    // A run whose every item combined sends no sale; one with items none of which is sellable
    // sends the sale with no keys.
    model->Load(Tracks({Track(2, 1, 0, 30, 1)}));
    size_t before = Queue(1400).size();
    // Called directly with the item keys, so the equipment step is left out and just the actions
    // for items are sent.
    model->AutoProcessItems(Keys({"test_potion"}), nullptr, nullptr);
    EXPECT_EQ(Actions(before), (std::vector<std::string>{R"(86:["p1","p2","p3"])"}));
    UserCollectionModel::SetAutoCombine(false);
    before = Queue(1400).size();
    model->AutoProcessItems(Keys({"test_stone"}), nullptr, nullptr);
    EXPECT_EQ(Actions(before), (std::vector<std::string>{"88:[]"}));
}

TEST_F(TrackAutomationTest, CombiningChecksRecipeInputsAndCurrency)
{
    // The item the recipe produces. It is passed in the same way in each row, so the outcome
    // depends on the key, id, number of times and currency.
    Game::ItemRecord* output = Game::MasterDataRegistry::get_Instance()->get_ItemTable()->Get(209002);
    struct Case
    {
        const char* what;
        const char* key;
        int32_t id, times, currency;
        std::vector<std::string> actions;
        size_t boxes;
    };
    // A combine takes three stacks and 100 of the currency. Doing it twice needs six stacks and
    // just three are there; the id 209002 does not belong to the key test_potion; and 99 is one
    // too little. A refused combine sends nothing and shows one message box instead.
    const Case cases[] = {
        {"one combine", "test_potion", 209001, 1, 1000, {R"(86:["p1","p2","p3"])"}, 0},
        {"twice needs six stacks", "test_potion", 209001, 2, 1000, {}, 1},
        {"no recipe", "test_junk", 209006, 1, 1000, {}, 1},
        {"another id", "test_potion", 209002, 1, 1000, {}, 1},
        {"too little currency", "test_potion", 209001, 1, 99, {}, 1},
    };
    for (const Case& c : cases)
    {
        profile->SetCurrencyA(c.currency);
        // Cleared for each row, so the number of message boxes belongs to this call.
        CapturedLog::Lines().clear();
        const size_t before = Queue(1400).size();
        model->RequestCombine(c.id, T(c.key), c.times, output, 1);
        EXPECT_EQ(Actions(before), c.actions) << c.what;
        EXPECT_EQ(Count("Message box: "), c.boxes) << c.what;
    }
    // Six potions and twice the cost: the combine of two.
    AddStack(209001, "test_potion", "p4", 1, false);
    AddStack(209001, "test_potion", "p5", 1, false);
    AddStack(209001, "test_potion", "p6", 1, false);
    // Exactly two times the cost of 100, which must be enough.
    profile->SetCurrencyA(200);
    const size_t before = Queue(1400).size();
    model->RequestCombine(209001, T("test_potion"), 2, output, 1);
    EXPECT_EQ(Actions(before), (std::vector<std::string>{R"(86:["p1","p2","p3","p4","p5","p6"])"}));
}

TEST_F(TrackAutomationTest, GradeBitsAndSettingDefaults)
{
    // Grade n has the bit 1 << (n - 1), so grade 3 gives 4 and grade 5 gives 16. Numbers outside 1
    // to 5 give 0, a bit that no mask can select.
    const std::pair<int32_t, int32_t> bits[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 8}, {5, 16}, {6, 0}, {-1, 0}};
    for (auto [grade, bit] : bits)
        EXPECT_EQ(UserCollectionModel::GetGradeBit(grade), bit) << grade;
    // Nothing has been stored yet, so these are the defaults. A mask of 3 is 1 + 2, the bits of
    // grades 1 and 2.
    EXPECT_EQ(UserCollectionModel::GetSellGradeMask(), 3);
    EXPECT_TRUE(UserCollectionModel::GetAutoSellItems());
    EXPECT_TRUE(UserCollectionModel::GetAutoCombine());
    EXPECT_TRUE(UserCollectionModel::GetAutoSellEquipment());
    EXPECT_TRUE(UserCollectionModel::IsGradeSelected(2));
    EXPECT_FALSE(UserCollectionModel::IsGradeSelected(3)) << "grade 3 is not in the default mask";
    // 4 is the bit of grade 3, so the check that was false above now has to be true.
    UserCollectionModel::SetSellGradeMask(4);
    UserCollectionModel::SetAutoCombine(false);
    EXPECT_TRUE(UserCollectionModel::IsGradeSelected(3));
    EXPECT_FALSE(UserCollectionModel::GetAutoCombine());
}
}  // namespace TrackModelTests
