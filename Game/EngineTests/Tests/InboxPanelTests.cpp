// Popup 25's inbox on scene objects against the loopback game server: the tabs by gift kind, the
// time left on the server clock, profile state 3, single claims and claim-all (its 0.3 s pace, the
// kinds it passes over, a gift removed or already sent meanwhile never claimed twice), invalid
// rewards removed on this device with a log line, and a box of 100,000 gifts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Common/ServerClock.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/PopupSessionFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Stores/GiftBox.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Screens/Misc/ToggleListPanel.h"
#include "Game/UI/Widgets/SharedItemView.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace InboxPanelTests
{
using Game::GiftItem;
using Game::ToggleListPanel;
using VexraEngine::GameObject;

std::vector<std::string> gInboxLines;
void RecordInboxLine(bool, cv::Str line) { gInboxLines.push_back(Utf8Of(line)); }

class InboxPanelTest : public PopupSessionTest
{
protected:
    void SetUp() override
    {
        PopupSessionTest::SetUp();
        if (HasFatalFailure())
            return;
        gInboxLines.clear();
        Game::GameLog::SetSink(&RecordInboxLine);
        Game::UserProfile::get_Instance()->CreateNew(CV_LIT(u""), 1, false);
        Game::Localization::SetOverride(CV_LIT(ToggleListPanel::kTimeLeftKey), CV_LIT(u"{0} day {1} hours"));
        Game::Localization::SetOverride(CV_LIT(ToggleListPanel::kNoLimitKey), CV_LIT(u"no limit"));
        Game::Localization::SetOverride(CV_LIT(ToggleListPanel::kEmptyKey), CV_LIT(u"empty"));
        Game::Localization::SetOverride(CV_LIT(ToggleListPanel::kState3EmptyKey), CV_LIT(u"not during play"));
        itemKey = Utf8Of(Game::MasterDataRegistry::get_Instance()->get_ItemTable()->Get(203001)->nameKey);
    }
    void TearDown() override
    {
        Game::GameLog::SetSink(nullptr);
        NGUI::UIButton::current = nullptr;
        if (Game::MessageBoxManager::IsBusy())
            Game::MessageBoxManager::LastDialog()->open = false;
        PopupSessionTest::TearDown();
    }
    static int64_t Now() { return Game::ServerClockState::ToUnixSeconds(Game::ServerClock::Now()); }
    static GiftItem* Gift(int64_t id, int32_t kind, const std::string& key, int64_t expiresAt = 0)
    {
        auto* gift = cv::New<GiftItem>();
        gift->id = id;
        gift->rewardKind = kind;
        gift->rewardId = cv::Str(key.c_str());
        gift->amount = 5;
        gift->message = cv::Str("a gift");
        gift->expiresAt = expiresAt;
        return gift;
    }
    static cv::List<GiftItem*>* Gifts(std::initializer_list<GiftItem*> gifts)
    {
        auto* list = cv::New<cv::List<GiftItem*>>();
        for (GiftItem* gift : gifts)
            list->Add(gift);
        return list;
    }
    static GameObject* Child(GameObject* parent, const char* name)
    {
        return MakeSceneChild(parent == nullptr ? nullptr : parent->get_transform(), name);
    }
    // The popup as its prefab lays it out, activated (then set up with the tab, as its opener does);
    // once the server's answer to the list request is in, the box holds the gifts (the loopback
    // server's answer lists none) and the popup hears of it.
    ToggleListPanel* OpenPanel(int32_t tab, cv::List<GiftItem*>* gifts)
    {
        GameObject* row = Child(nullptr, "InboxRow");
        row->AddComponent<Game::ObjectTag>();
        Child(row, "Back");
        for (const char* name : {"Title", "Detail", "Time"})
            Child(row, name)->AddComponent<NGUI::UILabel>();
        Child(row, "Frame");
        Child(row, "Claim")->AddComponent<NGUI::UIButton>();
        GameObject* icons = Child(row, "Icon");
        for (const char* name : {"Sprite", "Frame", "Grade"})
            Child(icons, name)->AddComponent<NGUI::UISprite>();
        Child(icons, "Amount")->AddComponent<NGUI::UILabel>();
        auto* panel = MakePopup<ToggleListPanel>(25, [](VexraEngine::Transform* root) {
            GameObject* r = root->get_gameObject();
            GameObject* frame = Child(r, "Frame");
            GameObject* list = Child(frame, "List");
            list->AddComponent<NGUI::UIScrollView>();
            Child(list, "Rows")->AddComponent<NGUI::UIWrapContent>();
            Child(frame, "Empty")->AddComponent<NGUI::UILabel>();
            GameObject* tabs = Child(r, "Tabs");
            for (const char* name : {"Tab0", "Tab1"})
                Child(Child(tabs, name), "Badge");
            tabs->AddComponent<Game::SharedItemView>();
            Child(r, "Count")->AddComponent<NGUI::UILabel>();
        });
        panel->rowPrefab = row;
        EXPECT_NE(Game::PopupManager::GetInstance()->ActivatePopup(25, 0), nullptr);
        auto* args = cv::Array<System::Object*>::New(1);
        (*args)[0] = cv::BoxValue<int32_t>(tab);
        panel->ReceiveCall(CV_LIT(u"ToggleListPanel.Setup"), args);
        SettledSeenCount();
        Game::GiftBox::get_Instance()->SetAll(gifts);
        panel->Refresh();
        return panel;
    }
    static VexraEngine::Transform* Row(ToggleListPanel* panel, int32_t index)
    {
        return panel->wrapContent->get_transform()->GetChild(index);
    }
    static std::string RowText(ToggleListPanel* panel, int32_t index, int32_t child)
    {
        return Text(Row(panel, index)->GetChild(child)->GetComponent<NGUI::UILabel>());
    }
    static bool BadgeShown(ToggleListPanel* panel, int32_t tab)
    {
        return Game::UIManager::FindNamed(panel->tabBar->GetChild(tab), ToggleListPanel::kBadgeName)
            ->get_gameObject()
            ->get_activeSelf();
    }
    // The gift ids of the claims (request 1310) the server has seen, in order.
    std::vector<int64_t> Claims()
    {
        SettledSeenCount();
        std::vector<int64_t> ids;
        for (const GameTests::SeenFrame& seen : m_Server->Seen())
            if (seen.Int("code") == 1310)
                ids.push_back(std::atoll(seen.fields.at("f1310a").c_str()));
        return ids;
    }
    size_t Logged(const std::string& part) const
    {
        size_t n = 0;
        for (const std::string& line : gInboxLines)
            n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    std::string itemKey;
};

// Tab 0 lists the gifts of kinds other than 9 to 11 with their time left on the server clock
// (26 hours: 1 day 2 hours; passed: 0 and 0; no lifetime: the no-limit text), tab 1 the others;
// each tab's badge follows what the other tab holds.
TEST_F(InboxPanelTest, TabsSplitByKindAndRowsShowTheTimeLeft)
{
    ToggleListPanel* panel = OpenPanel(0, Gifts({Gift(1, 1, "", Now() + 26 * 3600 + 30), Gift(2, 9, "look_a"),
                                                 Gift(3, 20, itemKey, 0), Gift(4, 12, "", Now() + 3600 + 30)}));
    ASSERT_EQ(panel->entries->get_Count(), 3);
    EXPECT_EQ(Text(panel->countLabel), "3");
    EXPECT_EQ(RowText(panel, 0, 3), "1 day 2 hours");
    EXPECT_EQ(RowText(panel, 1, 3), "no limit");
    EXPECT_EQ(RowText(panel, 2, 3), "0 day 1 hours");
    EXPECT_FALSE(Row(panel, 3)->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(BadgeShown(panel, 1)) << "tab 1 holds a gift";

    panel->SetTab(1);
    ASSERT_EQ(panel->entries->get_Count(), 1);
    EXPECT_EQ(panel->entries->get_Item(0)->id, 2);
    EXPECT_TRUE(BadgeShown(panel, 0));

    GiftItem* passed = Gift(5, 1, "", Now() + 10);
    passed->expiresAt = Now() - 5;
    EXPECT_EQ(Utf8Of(ToggleListPanel::TimeLeftText(passed)), "0 day 0 hours");
}

// In profile state 3 tab 0 lists nothing, shows the second empty text and is drawn unavailable.
TEST_F(InboxPanelTest, StateThreeEmptiesTabZero)
{
    Game::UserProfile::get_Instance()->SetStateCode(3, false);
    ToggleListPanel* panel = OpenPanel(0, Gifts({Gift(1, 1, "")}));
    EXPECT_EQ(panel->entries->get_Count(), 0);
    EXPECT_EQ(Text(panel->emptyLabel), "not during play");
    EXPECT_FALSE(panel->listRoot->get_gameObject()->get_activeSelf());
    EXPECT_EQ(panel->tabBar->GetComponent<Game::SharedItemView>()->disabledIndex, 0);
}

// Claim-all over kinds 1, 12 and 20 (the kind-9 gift sits on tab 1) claims the first and the last,
// 0.3 s apart, and passes over the character reward; on tab 1 it claims nothing. A gift claimed by
// its own button first is not claimed again by claim-all.
TEST_F(InboxPanelTest, ClaimAllClaimsOnItsCopyAtItsPaceAndPassesOverKindsNineToFifteen)
{
    ToggleListPanel* panel = OpenPanel(0, Gifts({Gift(11, 1, ""), Gift(12, 12, ""), Gift(13, 9, "look_a"), Gift(14, 20, itemKey), Gift(15, 2, "")}));
    SettledSeenCount();
    // Gift 15 claimed by its button: its answer has not come when claim-all starts.
    NGUI::UIButton::current = Row(panel, 3)->GetChild(5)->GetComponent<NGUI::UIButton>();
    panel->OnClaimClicked();
    NGUI::UIButton::current = nullptr;
    panel->OnClaimAllClicked();
    Step(1);
    EXPECT_EQ(Claims(), (std::vector<int64_t>{15, 11}));
    Step(1);
    EXPECT_EQ(Claims().size(), 2u) << "the next claim waits 0.3 s";
    Step(3);
    EXPECT_EQ(Claims(), (std::vector<int64_t>{15, 11, 14}));
    Step(5);
    EXPECT_EQ(Claims().size(), 3u);
    EXPECT_EQ(panel->claimAllRoutine, nullptr);

    panel->SetTab(1);
    panel->OnClaimAllClicked();
    Step(5);
    EXPECT_EQ(Claims().size(), 3u) << "kind 9 is claimed one by one";
}

// A gift removed by an answer while claim-all waits (the answer refreshes the popup) is passed
// over: no claim for it, and the run goes on with the rest.
TEST_F(InboxPanelTest, AGiftRemovedMeanwhileIsNotClaimed)
{
    ToggleListPanel* panel = OpenPanel(0, Gifts({Gift(21, 1, ""), Gift(22, 2, ""), Gift(23, 3, "")}));
    SettledSeenCount();
    panel->OnClaimAllClicked();
    Step(1);
    EXPECT_EQ(Claims(), (std::vector<int64_t>{21}));
    Game::GiftBox::get_Instance()->Remove(22);
    Game::PopupManager::SetPanelLabel(25, cv::BoxValue<int64_t>(22));
    Step(8);
    EXPECT_EQ(Claims(), (std::vector<int64_t>{21, 23}));
}

// A gift whose reward names nothing leaves this device's box without a request, logged with its
// id; claim-all stops there.
TEST_F(InboxPanelTest, AnInvalidRewardIsRemovedLocallyWithALogLine)
{
    ToggleListPanel* panel = OpenPanel(0, Gifts({Gift(31, 20, "no_such_item"), Gift(32, 1, "")}));
    SettledSeenCount();
    panel->OnClaimAllClicked();
    Step(5);
    EXPECT_TRUE(Claims().empty());
    EXPECT_FALSE(Game::GiftBox::get_Instance()->Exists(31));
    EXPECT_TRUE(Game::GiftBox::get_Instance()->Exists(32));
    EXPECT_EQ(Logged("Inbox gift 31 names no reward"), 1u);
    EXPECT_EQ(panel->entries->get_Count(), 1);
}

// A box of 100,000 gifts lists a bounded number of them, logs the rest once, and scrolls through
// five rows.
TEST_F(InboxPanelTest, AHugeBoxIsListedBoundedAndLogged)
{
    auto* list = cv::New<cv::List<GiftItem*>>();
    for (int64_t id = 1; id <= 100000; ++id)
        list->Add(Gift(id, 1, ""));
    ToggleListPanel* panel = OpenPanel(0, list);
    EXPECT_EQ(panel->entries->get_Count(), ToggleListPanel::kMaxShown);
    EXPECT_EQ(Text(panel->countLabel), std::to_string(ToggleListPanel::kMaxShown));
    EXPECT_EQ(Logged("99000 more are not shown"), 1u);
    EXPECT_EQ(panel->wrapContent->get_transform()->get_childCount(), ToggleListPanel::kRowCount);
}
}  // namespace InboxPanelTests
