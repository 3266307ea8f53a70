// Popups 32 and 77 and popup 38 on the engine's clock: the item layouts with and without the video
// offer, the video's outcomes and the bonus command sent once per offer, the skip-ads flag's three
// items and bonus at once, the auto-continue counting only offer-free time, the bonus values; the
// sequential reveal's 5 + 2 grid, its fade and per-slot reward, an unknown rarity skipped and
// logged, an empty list and the close after the last slot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/ResultPopupFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/Ads/AdsHelper.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Popups/RewardResultPanel.h"
#include "Game/UI/Popups/SequentialRevealPanel.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/UILabel.h"

namespace RewardResultPanelTests
{
using Game::AdsHelper;
using Game::RewardResultPanel;
using Game::SequentialRevealPanel;
using VexraEngine::GameObject;
using VexraEngine::Transform;

std::vector<int32_t>& SentCodes()
{
    static std::vector<int32_t> codes;
    return codes;
}
bool RecordSend(Game::UserValueRecord* record, Game::RequestDone*)
{
    SentCodes().push_back(record->code);
    return true;
}

class RewardResultPanelTest : public ResultPopupClockTest
{
protected:
    void SetUp() override
    {
        ResultPopupClockTest::SetUp();
        Game::UserProfile* profile = Game::UserProfile::get_Instance();
        if (profile->levelInfo == nullptr)
            profile->levelInfo = cv::New<Game::PlayerLevelInfo>();
        profile->loaded = true;
        profile->SetStateCode(1, false);
        profile->SetSkipAdsFlag(false);
        Game::UserCollectionModel::get_Instance()->Load(cv::New<cv::List<Game::UserCollectionEntry*>>());
        AdsHelper::SetNextOutcome(AdsHelper::Outcome::Completed);
        SentCodes().clear();
        Game::RequestParams::SetSender(&RecordSend);
        Game::UIManager::GetInstance()->ClearCalls();
    }
    void TearDown() override
    {
        Game::RequestParams::SetSender(nullptr);
        Game::UserProfile::get_Instance()->SetSkipAdsFlag(false);
        Game::UserCollectionModel::get_Instance()->Load(cv::New<cv::List<Game::UserCollectionEntry*>>());
        AdsHelper::SetNextOutcome(AdsHelper::Outcome::Completed);
        Game::GameSceneManager::SetPopupHold(false);
        ResultPopupClockTest::TearDown();
    }
    void AutoSetting()
    {
        auto* entry = cv::New<Game::UserCollectionEntry>();
        entry->kind = 2;
        entry->charge = 1;
        entry->switchFlag = 1;
        auto* entries = cv::New<cv::List<Game::UserCollectionEntry*>>();
        entries->Add(entry);
        Game::UserCollectionModel::get_Instance()->Load(entries);
    }
    // The root: the item group (its header, the container with slot 0, the video button), the
    // value group (its header, four rows of a label), the note and the close button.
    RewardResultPanel* MakePanel()
    {
        GameObject* root = MakeSceneChild(nullptr, "Popup32");
        root->SetActive(false);
        Transform* at = root->get_transform();
        Transform* items = MakeSceneChild(at, "ItemGroup")->get_transform();
        MakeSceneChild(items, "Header");
        container = MakeSceneChild(items, "Slots")->get_transform();
        MakeSceneChild(container, "Slot");
        video = MakeSceneChild(items, "VideoButton")->get_transform();
        Transform* values = MakeSceneChild(at, "ValueGroup")->get_transform();
        MakeSceneChild(values, "Header");
        rows = MakeSceneChild(values, "Rows")->get_transform();
        for (int i = 0; i < 4; ++i)
            MakeSceneChild(MakeSceneChild(rows, "Row")->get_transform(), "Value")->AddComponent<NGUI::UILabel>();
        MakeSceneChild(at, "Note");
        close = MakeSceneChild(at, "CloseButton")->get_transform();
        auto* panel = root->AddComponent<RewardResultPanel>();
        root->SetActive(true);
        return panel;
    }
    cv::Delegate<void()>* CountingCallback()
    {
        continued = 0;
        return cv::Delegate<void()>::FromLambda([this] { ++continued; });
    }
    static bool Shown(Transform* at) { return at->get_gameObject()->get_activeSelf(); }
    std::vector<std::string> Slots()
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < container->get_childCount(); ++i)
        {
            Transform* slot = container->GetChild(i);
            if (!Shown(slot))
                continue;
            const Vector3f p = slot->get_localPosition();
            out.push_back(std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)) + "@" +
                          std::to_string(slot->get_localScale().x).substr(0, 3));
        }
        return out;
    }

    Transform* container = nullptr;
    Transform* video = nullptr;
    Transform* rows = nullptr;
    Transform* close = nullptr;
    int continued = 0;
};

// Mode 1, count 3, no skip flag: two items (the second at (160, -24) scaled 0.6) and the offer;
// the video completes, its bonus goes out once, a repeated completion sends nothing.
TEST_F(RewardResultPanelTest, TheOfferLayoutShowsTwoItemsAndTheBonusIsClaimedOncePerOffer)
{
    RewardResultPanel* panel = MakePanel();
    panel->Setup(1, 0, CountingCallback(), 3);
    EXPECT_TRUE(Game::GameSceneManager::popupHeld) << "the field is held under the popup";
    EXPECT_EQ(Slots(), (std::vector<std::string>{"0,0@1.0", "160,-24@0.6"}));
    EXPECT_TRUE(Shown(video));
    EXPECT_FALSE(Shown(close));
    Step(3);
    EXPECT_TRUE(Shown(close));
    panel->OfferVideo();
    EXPECT_FALSE(Shown(video));
    EXPECT_FALSE(panel->videoPending);
    EXPECT_EQ(SentCodes(), (std::vector<int32_t>{89}));
    panel->OnVideoRewarded();  // the video service's completion again
    EXPECT_EQ(SentCodes(), (std::vector<int32_t>{89})) << "one bonus per offer";
    panel->OfferVideo();  // a new offer claims again
    EXPECT_EQ(SentCodes(), (std::vector<int32_t>{89, 89}));
    EXPECT_EQ(continued, 0) << "without the auto setting only the player continues";
    panel->Continue();
    panel->Continue();
    EXPECT_EQ(continued, 1) << "the callback runs once";
    EXPECT_FALSE(Game::GameSceneManager::popupHeld);
}

// A video that is not completed (failed, skipped, none available) clears the pending offer and
// sends nothing; a single item sits at the middle without an offer.
TEST_F(RewardResultPanelTest, AVideoNotCompletedSendsNothingAndOneItemHasNoOffer)
{
    RewardResultPanel* panel = MakePanel();
    for (AdsHelper::Outcome outcome : {AdsHelper::Outcome::Failed, AdsHelper::Outcome::Skipped, AdsHelper::Outcome::Unavailable})
    {
        panel->Setup(1, 0, nullptr, 2);
        AdsHelper::SetNextOutcome(outcome);
        panel->OfferVideo();
        EXPECT_FALSE(panel->videoPending);
        EXPECT_TRUE(Shown(video)) << "the offer stays";
    }
    EXPECT_TRUE(SentCodes().empty());
    panel->Setup(1, 0, nullptr, 1);
    EXPECT_EQ(Slots(), (std::vector<std::string>{"0,0@1.0"}));
    EXPECT_FALSE(Shown(video));
}

// The skip-ads flag: three items in a row at -140, 0 and 140 and the bonus granted at once,
// without a video.
TEST_F(RewardResultPanelTest, TheSkipAdsFlagShowsEveryItemInARowAndGrantsTheBonusAtOnce)
{
    Game::UserProfile::get_Instance()->SetSkipAdsFlag(true);
    RewardResultPanel* panel = MakePanel();
    const int32_t shownBefore = AdsHelper::ShownCount();
    panel->Setup(1, 0, nullptr, 3);
    EXPECT_EQ(Slots(), (std::vector<std::string>{"-140,0@1.0", "0,0@1.0", "140,0@1.0"}));
    EXPECT_FALSE(Shown(video));
    EXPECT_EQ(SentCodes(), (std::vector<int32_t>{89}));
    EXPECT_EQ(AdsHelper::ShownCount(), shownBefore) << "no video was shown";
}

// The auto setting continues 3 s after the items appear, counting only the time without an open
// offer.
TEST_F(RewardResultPanelTest, AutoContinueRunsAfterThreeSecondsOfOfferFreeTime)
{
    AutoSetting();
    RewardResultPanel* panel = MakePanel();
    panel->Setup(1, 0, CountingCallback(), 3);
    Step(29);
    EXPECT_EQ(continued, 0);
    Step(2);
    EXPECT_EQ(continued, 1);
    // Again, with the offer open for a second in the middle.
    panel->Setup(1, 0, CountingCallback(), 3);
    Step(15);
    panel->videoPending = true;
    Step(10);
    panel->videoPending = false;
    Step(14);
    EXPECT_EQ(continued, 0) << "the open offer's second did not count";
    Step(2);
    EXPECT_EQ(continued, 1);
    Step(3);
    EXPECT_TRUE(Shown(close));
}

// The back key does what the close button does once it shows: before that it does nothing, after
// it the field is released and the caller's callback runs once.
TEST_F(RewardResultPanelTest, TheBackKeyContinuesOnceTheCloseButtonShows)
{
    RewardResultPanel* panel = MakePanel();
    auto backKey = [&] {
        panel->SendMessage(CV_LIT(u"OnBackKey"), nullptr,
                           static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver));
    };
    panel->Setup(1, 0, CountingCallback(), 1);
    ASSERT_FALSE(Shown(close));
    backKey();
    EXPECT_EQ(continued, 0) << "the result is still presented";
    EXPECT_TRUE(Game::GameSceneManager::popupHeld);
    Step(5);
    ASSERT_TRUE(Shown(close));
    backKey();
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(Game::GameSceneManager::popupHeld) << "the field's input is free again";
    backKey();
    EXPECT_EQ(continued, 1) << "once per opening";
}

// The value group counts the base, the bonus, the capped bonus and the result; mode 0 in a
// state without the count-up only shows the close button. Popup 77's call is value 0, count 0.
TEST_F(RewardResultPanelTest, TheValuesAreTheBaseTheBonusTheCappedBonusAndTheResult)
{
    int32_t values[4];
    RewardResultPanel::BonusValues(200, 30, 10, values);
    EXPECT_EQ((std::vector<int32_t>(values, values + 4)), (std::vector<int32_t>{200, 60, 20, 160}));
    RewardResultPanel::BonusValues(7, 33, 100, values);
    EXPECT_EQ((std::vector<int32_t>(values, values + 4)), (std::vector<int32_t>{7, 2, 2, 7})) << "truncated";
    RewardResultPanel* panel = MakePanel();
    panel->Setup(0, 200, nullptr, 0);
    Step(20);
    EXPECT_EQ(Utf8Of(rows->GetChild(0)->GetChild(0)->GetComponent<NGUI::UILabel>()->get_text()), "200");
    EXPECT_EQ(Utf8Of(rows->GetChild(3)->GetChild(0)->GetComponent<NGUI::UILabel>()->get_text()), "200")
        << "no bonus percent set: the result is the base";
    EXPECT_TRUE(Shown(close));
    auto* args = cv::Array<System::Object*>::New(4);
    (*args)[0] = cv::BoxValue<int32_t>(0);
    (*args)[1] = cv::BoxValue<int32_t>(0);
    (*args)[2] = nullptr;
    (*args)[3] = cv::BoxValue<int32_t>(0);
    Game::UserProfile::get_Instance()->SetStateCode(4, false);
    panel->ReceiveCall(CV_LIT(RewardResultPanel::kScaledSetupCall), args);
    EXPECT_FALSE(Shown(close));
    Step(4);
    EXPECT_TRUE(Shown(close)) << "state 4 shows no count-up";
}

class SequentialRevealTest : public RewardResultPanelTest
{
protected:
    SequentialRevealPanel* MakeReveal()
    {
        GameObject* root = MakeSceneChild(nullptr, "Popup38");
        root->SetActive(false);
        slots = MakeSceneChild(root->get_transform(), "Slots")->get_transform();
        GameObject* prefab = MakeSceneChild(nullptr, "RevealSlot");
        prefab->SetActive(false);
        MakeSceneChild(prefab->get_transform(), "Picture");
        auto* panel = root->AddComponent<SequentialRevealPanel>();
        panel->slotPrefab = prefab;
        root->SetActive(true);
        panel->Initialise();
        return panel;
    }
    static cv::List<Game::RevealGridEntry*>* Entries(int count, int32_t rarity)
    {
        auto* list = cv::New<cv::List<Game::RevealGridEntry*>>();
        for (int i = 0; i < count; ++i)
            list->Add(cv::New<Game::RevealGridEntry>(100002 + i, rarity));
        return list;
    }
    int ActiveSlots()
    {
        int count = 0;
        for (int32_t i = 0; i < slots->get_childCount(); ++i)
            count += Shown(slots->GetChild(i));
        return count;
    }
    size_t Rewards()
    {
        size_t count = 0;
        for (Game::UiCall* call : *Game::UIManager::GetInstance()->calls)
            count += Utf8Of(call->what) == "RewardPopup";
        return count;
    }
    Transform* slots = nullptr;
};

TEST_F(SequentialRevealTest, SevenSlotsSitInAFivePlusTwoGridAndRevealOneAfterAnother)
{
    for (int i = 0; i < 7; ++i)
    {
        const Vector3f p = SequentialRevealPanel::SlotPlace(7, i);
        const float x[] = {-280, -140, 0, 140, 280, -70, 70};
        EXPECT_EQ(p.x, x[i]) << i;
        EXPECT_EQ(p.y, i < 5 ? 100.0f : -100.0f) << i;
    }
    EXPECT_EQ(SequentialRevealPanel::SlotPlace(1, 0).x, 0.0f);
    EXPECT_EQ(SequentialRevealPanel::SlotPlace(1, 0).y, 0.0f);
    SequentialRevealPanel* panel = MakeReveal();
    panel->Setup(Entries(7, 3));
    ASSERT_EQ(slots->get_childCount(), 7);
    EXPECT_EQ(slots->GetChild(0)->get_localPosition().x, -280.0f);
    EXPECT_EQ(slots->GetChild(4)->get_localPosition().y, 100.0f);
    EXPECT_EQ(slots->GetChild(6)->get_localPosition().x, 70.0f);
    EXPECT_EQ(ActiveSlots(), 1) << "slot 0 shows at once, the others wait their turn";
    Step(3);
    EXPECT_EQ(ActiveSlots(), 2);
    Step(30);
    EXPECT_EQ(ActiveSlots(), 0) << "every slot faded in for two seconds and gave way";
    const size_t rows = Game::MasterDataRegistry::get_Instance()->get_CharacterSettingTable()->FindBand(3) != nullptr ? 7 : 0;
    ASSERT_EQ(rows, 7u) << "the master data's band 3 row";
    EXPECT_EQ(Rewards(), rows) << "one reward a slot";
}

// A rarity without a row fades and hides and presents nothing, logged once; the popup still
// closes after the last slot. An empty list closes after its wait.
TEST_F(SequentialRevealTest, AnUnknownRarityPresentsNothingAndTheSequenceGoesOn)
{
    SequentialRevealPanel* panel = MakeReveal();
    panel->Setup(Entries(3, 9999));
    Step(30);
    EXPECT_EQ(Rewards(), 0u);
    EXPECT_EQ(CapturedLog::Count("SequentialRevealPanel: 3 entries have no reward row"), 1u);
    panel->Setup(Entries(0, 1));
    EXPECT_EQ(ActiveSlots(), 0);
    Step(3);
    EXPECT_EQ(Rewards(), 0u);
}
}  // namespace RewardResultPanelTests
