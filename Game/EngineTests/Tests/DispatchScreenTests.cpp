// The dispatch screen on a scene prefab of the test's own over the mission board: the views, the
// mission list and its refresh buttons, durations as text, the unit selection with its bonus
// reward, the running mission's countdown on the server clock, the level view and the guide's
// skipped steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Common/ServerClock.h"
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Results/MissionBoard.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Stores/ServerDataList.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Screens/Dispatch/GroupCScreen.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITexture.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace DispatchScreenTests
{
using Game::GroupCScreen;
using Game::MissionBoard;
using Game::MissionBoardEntry;
using System::DateTime;
using System::TimeSpan;
using VexraEngine::GameObject;
using VexraEngine::Transform;

// Returns the same instant on each call, so a time left worked out in a test depends on the dates
// the test sets and not on how long it runs.
int64_t FrozenClock() { return INT64_C(638000000000000000); }

// Children are appended in call order, and both the screen checks and the helpers below reach many
// of them by index. Adding or moving a Child, Label or Sprite call in a builder shifts those
// indices.
Transform* Child(Transform* parent, const char* name) { return MakeSceneChild(parent, name)->get_transform(); }
NGUI::UILabel* Label(Transform* parent, const char* name)
{
    return MakeSceneChild(parent, name)->AddComponent<NGUI::UILabel>();
}
NGUI::UISprite* Sprite(Transform* parent, const char* name)
{
    return MakeSceneChild(parent, name)->AddComponent<NGUI::UISprite>();
}
// Expects a label on the object itself; there is no check for a missing one.
std::string TextOf(Transform* at) { return Utf8Of(at->GetComponent<NGUI::UILabel>()->get_text()); }
bool Shown(Transform* at) { return at->get_gameObject()->get_activeSelf(); }

// Holds the board, the screen's parts and a stopped clock for the tests. A test fills the board
// with AddMission and AddUnit, builds the screen with MakeScreen, refreshes it and then reads the
// rows back as text with Items and Cards.
class DispatchScreenTest : public GameClockSceneTest
{
protected:
    void SetUp() override
    {
        GameClockSceneTest::SetUp();
        // The clock source is frozen before the server time is set, so the server clock stays at
        // kNow for the whole test and a date 90 s ahead reads as exactly 1:30.
        cv::SetClockSource(&FrozenClock);
        Game::ServerClock::ResetForTests();
        Game::ServerClock::SetServerTime(kNow);
        // Log lines go to a list that is emptied first; several tests count exact messages in it.
        Game::GameLog::SetSink(&CapturedLog::Capture);
        CapturedLog::Lines().clear();
        struct Text
        {
            const char16_t* key;
            const char* text;
        };
        // Short templates make the expected strings easy to follow: the count format gives "3/5",
        // and the summary text with its format gives "Sending [need 2]".
        for (const Text& t : std::initializer_list<Text>{
                 {GroupCScreen::kCountFormatKey, "{0}/{1}"},
                 {GroupCScreen::kDaysHoursKey, "{0}d {1}h"},
                 {GroupCScreen::kHoursMinutesKey, "{0}h {1}m"},
                 {GroupCScreen::kMinutesKey, "{0}m"},
                 {GroupCScreen::kSecondsKey, "{0}s"},
                 {GroupCScreen::kMinutesSecondsKey, "{0}:{1}"},
                 {GroupCScreen::kTimerSecondsKey, "{0} sec"},
                 {GroupCScreen::kRequiredUnitsKey, "need {0}"},
                 {GroupCScreen::kSummaryKey, "Sending "},
                 {GroupCScreen::kSummaryFormatKey, "[{0}]"},
                 {GroupCScreen::kDoneStatusKey, "Done"},
                 {GroupCScreen::kRunningStatusKey, "Running"}})
            Game::Localization::SetOverride(cv::Str(cv::NewString(t.key, static_cast<int32_t>(
                                                                              std::char_traits<char16_t>::length(t.key)))),
                                            cv::Str(t.text));
        board = MissionBoard::get_Instance();
        // Three dispatches left of five, shown as "3/5", and at most two free refreshes, the
        // second number in "1/2".
        board->counterA = 5;
        board->counterB = 3;
        board->counterC = 2;
    }
    void TearDown() override
    {
        // A test that builds no screen, such as the one on durations, leaves the handle at 0 and
        // has nothing to free.
        if (frameHandle != 0)
            cv::FreeHandle(frameHandle);
        // The pressed button is a static, so it would otherwise go on pointing at an object of the
        // finished scene.
        NGUI::UIButton::current = nullptr;
        // The sink and the clock source are global as well; they go back to their defaults before
        // the base class takes the scene down.
        Game::GameLog::SetSink(nullptr);
        cv::SetClockSource(nullptr);
        Game::ServerClock::ResetForTests();
        GameClockSceneTest::TearDown();
    }

    // Puts an entry straight onto the board. The remaining time starts equal to the duration, and
    // the reward amounts are the same for all missions: 500, and 250 more as the bonus for a unit
    // of the bonus class.
    MissionBoardEntry* AddMission(int32_t id, int32_t kind, int32_t threshold, int32_t units, int32_t seconds,
                                  int32_t bonusClass = 0)
    {
        auto* entry = cv::New<MissionBoardEntry>();
        entry->id = id;
        entry->requirement->kind = kind;
        entry->requirement->value = threshold;
        entry->valueA = units;
        entry->remainingSeconds = seconds;
        entry->durationSeconds = seconds;
        entry->rewardKindName = cv::Str("coin");
        entry->textA = cv::Str("");
        entry->valueB = 500;
        entry->textB = cv::Str("icon_mission");
        entry->bonusClassId = bonusClass;
        entry->bonusAmount = 250;
        board->missions->Add(entry);
        return entry;
    }
    // A party unit whose first statistic is raised by `extra`.
    Game::CharacterUnitModel* AddUnit(int64_t key, int32_t extra, int32_t characterId = 100000)
    {
        // The key identifies the unit in the roster; the character id decides its class, which is
        // how a test gets a unit of another class.
        Game::CharacterUnitModel* unit = Game::CharacterUnitModel::Create(key, characterId, 0, 0, 1, 0);
        EXPECT_NE(unit, nullptr);
        // A larger `extra` raises the total that GetParam1Total returns, which the selection
        // compares with the mission's threshold and sorts by.
        unit->get_Data()->allocated1 += extra;
        // A value of 1 lets the unit go; tests set it to 0 to make a unit exhausted.
        unit->SetCurrentStatA(1);
        Game::UnitRosterManager* roster = Game::UnitRosterManager::get_Instance();
        // The unit is entered in the roster and then in the party list, as the selection is
        // expected to offer units of the party.
        EXPECT_TRUE(roster->AddUnit(unit, false));
        roster->get_PartyUnitList()->Add(unit);
        return unit;
    }

    // Makes the template the screen copies for its rows. By index the children are Icon 0, Name 1,
    // Condition 2, Units 3, Duration 4, Bonus 5, RewardBox 6 and Button 7.
    GameObject* MissionItemPrefab()
    {
        Transform* item = Child(nullptr, "Mission");
        Sprite(item, "Icon");
        Label(item, "Name");
        for (const char* part : {"Condition", "Units", "Duration", "Bonus"})
            Label(Child(item, part), "Text");
        Transform* box = Child(item, "RewardBox");
        Sprite(box, "Icon");
        Label(box, "Amount");
        Label(box, "Name");
        MakeSceneChild(item, "Button")->AddComponent<NGUI::UIButton>();
        // The template stays inactive, so it is not itself a visible item in the scene.
        item->get_gameObject()->SetActive(false);
        return item->get_gameObject();
    }
    // Makes the template for a unit card. Info is child 3 and its Stat label child 1, the path
    // Cards follows; StatName and Under hang below the labels they belong to, so they do not shift
    // the indices within Info.
    GameObject* UnitCardPrefab()
    {
        Transform* card = Child(nullptr, "Card");
        card->get_gameObject()->AddComponent<NGUI::UIButton>();
        MakeSceneChild(card, "Portrait")->AddComponent<NGUI::UITexture>();
        Child(card, "Hidden");
        Child(card, "Spare");
        Transform* info = Child(card, "Info");
        Sprite(info, "Band");
        Label(Label(info, "Stat")->get_transform(), "StatName");
        Label(Label(info, "Class")->get_transform(), "Under");
        Label(info, "Level");
        Transform* overlay = Child(card, "Overlay");
        Child(overlay, "Selected");
        Child(overlay, "Unavailable");
        card->get_gameObject()->SetActive(false);
        return card->get_gameObject();
    }
    // Main is child 0 and Bonus child 1, each with an Icon and then an Amount, so the bonus amount
    // is found at GetChild(1)->GetChild(1). The running view and the selection use the same
    // layout.
    void RewardPair(Transform* row)
    {
        for (const char* part : {"Main", "Bonus"})
        {
            Transform* reward = Child(row, part);
            Sprite(reward, "Icon");
            Label(reward, "Amount");
        }
    }
    // Builds the whole screen hierarchy and returns the component ready for Refresh; the three
    // mission items are already in place by then.
    GroupCScreen* MakeScreen()
    {
        GameObject* rootObject = MakeSceneChild(nullptr, "Dispatch");
        Transform* root = rootObject->get_transform();
        Transform* missions = Child(root, "Missions");
        auto* wrap = MakeSceneChild(Child(Child(missions, "Scroll"), "Panel"), "Grid")->AddComponent<NGUI::UIWrapContent>();
        wrap->itemSize = 300;
        Child(missions, "NoMissions");
        Label(Child(missions, "Button"), "Cost");
        Label(Child(missions, "TicketButton"), "Cost");
        Child(missions, "GuideTarget");
        Transform* running = Child(root, "Running");
        for (const char* part : {"Name", "Condition", "Units"})
            Label(running, part);
        // Time is the fourth child of the running view, and its bar comes after a spare child. The
        // timer test depends on that when it reads GetChild(3) and then GetChild(1).
        Transform* time = Label(running, "Time")->get_transform();
        Child(time, "Spare");
        MakeSceneChild(time, "Bar")->AddComponent<NGUI::UIProgressBar>();
        Label(running, "Bonus");
        Transform* images = Child(Child(running, "Images"), "Row");
        for (int32_t i = 0; i < 3; ++i)
            Sprite(images, "Image");
        Child(running, "Spare");
        Sprite(running, "Icon");
        RewardPair(Child(Child(running, "RewardBox"), "Row"));
        Child(running, "Done");
        Label(running, "Status");
        // In the level view the indices run Head 0, ActionA 1, ActionB 2, Countdown 3, Effect 4;
        // inside Head the level label is 1 and the bar 2.
        Transform* level = Child(root, "Level");
        Transform* head = Child(level, "Head");
        Child(head, "Spare");
        Label(head, "Level");
        MakeSceneChild(head, "Bar")->AddComponent<NGUI::UIProgressBar>();
        Label(Child(level, "ActionA"), "Cost");
        Label(Child(level, "ActionB"), "Cost");
        Label(level, "Countdown");
        Child(level, "Effect")->get_gameObject()->SetActive(false);
        Child(level, "GuideTarget");
        // In the selection the indices run Scroll 0, Count 1, Bonus 2, Rewards 3, NoUnits 4,
        // Summary 5.
        Transform* select = Child(root, "Select");
        auto* unitWrap = MakeSceneChild(Child(select, "Scroll"), "Grid")->AddComponent<NGUI::UIWrapContent>();
        unitWrap->itemSize = 120;
        Label(select, "Count");
        Label(select, "Bonus");
        RewardPair(Child(select, "Rewards"));
        Child(select, "NoUnits");
        Label(select, "Summary");
        Transform* count = Label(root, "DispatchCount")->get_transform();
        Child(count, "A");
        Child(count, "B");
        Transform* tabs = Child(root, "Tabs");
        Child(tabs, "Missions");
        VexraEngine::GameObject* levelTab = MakeSceneChild(tabs, "Level");
        levelTab->AddComponent<NGUI::UIButton>();
        // The tag carries the number of the tab the button opens; 1 is the level view.
        levelTab->AddComponent<Game::IntTag>()->set_Value(1);
        frame = MakeSceneChild(root, "Frame");
        frameHandle = cv::NewStrongHandle(frame);  // held in the fixture: a root for the collector
        // The root is switched off while the component is added, so the screen does not start
        // before its prefabs and frame are assigned. Switching it on again afterwards starts it
        // with everything in place.
        rootObject->SetActive(false);
        auto* screen = rootObject->AddComponent<GroupCScreen>();
        screen->missionItemPrefab = MissionItemPrefab();
        screen->unitItemPrefab = UnitCardPrefab();
        screen->viewFrame = frame;
        rootObject->SetActive(true);
        return screen;
    }
    // The mission items shown: "<name>|<condition>|<units>|<duration>|<amount>".
    static std::vector<std::string> Items(GroupCScreen* screen)
    {
        // Reads each row by position: the name at child 1, the units at 3, the duration at 4 and
        // the reward's amount. Pooled rows that are switched off are left out, so the size of the
        // result is the number of items on view.
        std::vector<std::string> rows;
        for (Transform* row : *screen->missionWrap->Rows())
            if (Shown(row))
                rows.push_back(TextOf(row->GetChild(1)) + "|" + TextOf(row->GetChild(3)->GetChild(0)) + "|" +
                               TextOf(row->GetChild(4)->GetChild(0)) + "|" +
                               TextOf(row->Find(cv::Str("RewardBox"))->GetChild(1)));
        return rows;
    }
    // The shown unit cards' stat values, in list order.
    static std::vector<std::string> Cards(GroupCScreen* screen)
    {
        std::vector<std::string> cards;
        for (Transform* card : *screen->unitWrap->Rows())
            if (Shown(card))
                cards.push_back(TextOf(card->GetChild(3)->GetChild(1)));
        return cards;
    }
    // The tag on a card holds its index in the sorted unit list, which is not necessarily its
    // place among the wrap's rows. Returns null when no shown card has that index.
    NGUI::UIButton* CardButton(GroupCScreen* screen, int32_t index)
    {
        for (Transform* card : *screen->unitWrap->Rows())
            if (Shown(card) && card->GetComponent<Game::IntTag>()->get_Value() == index)
                return card->GetComponent<NGUI::UIButton>();
        return nullptr;
    }
    void ClickCard(GroupCScreen* screen, int32_t index)
    {
        // The handler takes no argument and finds the card through the static current button, so
        // that has to be set before the call.
        NGUI::UIButton::current = CardButton(screen, index);
        // A fatal check in a helper leaves the helper but not the calling test; it keeps
        // OnUnitClick from running without a button.
        ASSERT_NE(NGUI::UIButton::current, nullptr) << index;
        screen->OnUnitClick();
    }
    // Opens the selection of a mission as its item's button would.
    void OpenMission(GroupCScreen* screen, int32_t id)
    {
        // The tag on a mission item holds the mission's id, not its row, so a mission can be
        // opened wherever it stands in the list.
        for (Transform* row : *screen->missionWrap->Rows())
            if (Shown(row) && row->GetComponent<Game::IntTag>()->get_Value() == id)
                NGUI::UIButton::current = row->Find(cv::Str("Button"))->GetComponent<NGUI::UIButton>();
        ASSERT_NE(NGUI::UIButton::current, nullptr);
        screen->OnMissionClick();
    }

    static constexpr int64_t kNowUnix = 1900000000;
    // Uses the board's own conversion, so dates made from kNow and dates the board derives from
    // seconds share one scale.
    const DateTime kNow = MissionBoard::TimeOfUnixSeconds(kNowUnix);
    MissionBoard* board = nullptr;
    GameObject* frame = nullptr;
    uint32_t frameHandle = 0;
};

TEST_F(DispatchScreenTest, DurationsShowTheirLargestUnitsAndNothingBelowZero)
{
    struct Case
    {
        int64_t seconds;
        const char* text;
    };
    // Two units at most are shown and the rest is cut, not rounded: 2 h 5 min 30 s reads "2h 5m"
    // and 59:59 reads "59m". A negative time reads as zero. The 400000 days come to 34560000000 s,
    // more than 32 bits hold.
    for (const Case& c : {Case{86400 + 3 * 3600 + 20 * 60, "1d 3h"}, Case{2 * 3600 + 5 * 60 + 30, "2h 5m"},
                          Case{59 * 60 + 59, "59m"}, Case{59, "59s"}, Case{0, "0s"}, Case{-3600, "0s"},
                          Case{INT64_C(400000) * 86400, "400000d 0h"}})
        EXPECT_EQ(Utf8Of(GroupCScreen::FormatDuration(TimeSpan(c.seconds * TimeSpan::TicksPerSecond))), c.text)
            << c.seconds;
}

TEST_F(DispatchScreenTest, TheListShowsThreeMissionsAndTheRefreshGoesFreeThenTicketThenCurrency)
{
    Game::Localization::SetOverride(cv::Str("11_name"), cv::Str("Forest patrol"));
    // The durations cover three formats: 7200 s is "2h 0m", 90 s is "1m" and 90000 s is "1d 1h".
    // The fourth mission has no row to go to, because the pool holds three.
    AddMission(11, 0, 10, 2, 7200);
    AddMission(12, 1, 20, 3, 90);
    AddMission(13, 2, 30, 1, 86400 + 3600);
    AddMission(14, 2, 30, 1, 60);
    // One free refresh is left, so the plain refresh button is offered and no ticket is asked for.
    board->boardValue = 1;
    GroupCScreen* screen = MakeScreen();
    ASSERT_EQ(screen->missionWrap->get_transform()->get_childCount(), 3);
    EXPECT_EQ(Utf8Of(screen->missionWrap->get_transform()->GetChild(2)->get_gameObject()->get_name()), "Mission(Clone)2");
    screen->Refresh();
    EXPECT_EQ(Items(screen), (std::vector<std::string>{"Forest patrol|2|2h 0m|500", "12_name|3|1m|500",
                                                        "13_name|1|1d 1h|500"}));
    EXPECT_EQ(TextOf(screen->rootTransform->Find(cv::Str("DispatchCount"))), "3/5");
    EXPECT_TRUE(Shown(screen->missionView));
    EXPECT_FALSE(Shown(screen->missionView->GetChild(1))) << "the no-missions note";
    EXPECT_TRUE(Shown(screen->refreshButton));
    EXPECT_FALSE(Shown(screen->ticketRefreshButton));
    EXPECT_EQ(TextOf(screen->refreshButton->GetChild(0)), "1/2") << "free refreshes of their maximum";

    board->boardValue = 0;
    // With no free refresh left, the four tickets held make the ticket button take over.
    Game::ServerDataList::get_Instance()->SetValue(MissionBoard::TicketKey(), 4);
    screen->Refresh();
    EXPECT_TRUE(Shown(screen->ticketRefreshButton));
    EXPECT_FALSE(Shown(screen->refreshButton));
    EXPECT_EQ(TextOf(screen->ticketRefreshButton->GetChild(0)), "x1") << "one ticket a refresh, whatever is held";

    // With neither a free refresh nor a ticket the plain button comes back, now showing a price.
    Game::ServerDataList::get_Instance()->SetValue(MissionBoard::TicketKey(), 0);
    Game::ModelTable* parameters = Game::ModelTable::get_Instance();
    // The cost is stored as text, so the screen has to parse it and cope with an absent or
    // unusable value; both of those fall back to 100 below.
    parameters->Set(CV_LIT(GroupCScreen::kPaidRefreshCostKey), cv::Str("150"));
    screen->Refresh();
    EXPECT_EQ(TextOf(screen->refreshButton->GetChild(0)), "x150") << "the parameter's cost";
    parameters->values->Remove(CV_LIT(GroupCScreen::kPaidRefreshCostKey));
    screen->Refresh();
    EXPECT_EQ(TextOf(screen->refreshButton->GetChild(0)), "x100") << "the default without a parameter";
    Game::ModelTable::get_Instance()->Set(CV_LIT(GroupCScreen::kPaidRefreshCostKey), cv::Str("-5"));
    screen->Refresh();
    EXPECT_EQ(TextOf(screen->refreshButton->GetChild(0)), "x100") << "a negative cost is refused";
    EXPECT_EQ(CapturedLog::Count("Dispatch: the paid refresh cost -5 is negative"), 1u);

    // The list hides the interface panel's marker (child 5's "Marker"); a panel without a sixth
    // child is left alone.
    VexraEngine::GameObject* panel = MakeSceneChild(nullptr, "Panel");
    // The test keeps a plain pointer to the panel across several refreshes; the handle holds the
    // object until it is freed at the end.
    const uint32_t panelHandle = cv::NewStrongHandle(panel);
    Game::UIManager::GetInstance()->panelObject = panel;
    // The panel has no children yet, so this refresh must get by without a marker to hide.
    screen->Refresh();
    // Six children make index 5 valid, the place where the marker is looked for.
    for (int32_t i = 0; i < 6; ++i)
        Child(panel->get_transform(), "Holder");
    VexraEngine::GameObject* marker = MakeSceneChild(panel->get_transform()->GetChild(5), "Marker");
    screen->Refresh();
    EXPECT_FALSE(marker->get_activeSelf());
    Game::UIManager::GetInstance()->SetMarkerActive(true);
    EXPECT_TRUE(marker->get_activeSelf());
    // The manager lets go of the panel before the handle is freed, so it is not left pointing at
    // an object that may be collected.
    Game::UIManager::GetInstance()->panelObject = nullptr;
    cv::FreeHandle(panelHandle);

    board->missions->Clear();
    screen->Refresh();
    // With an empty board the grid is hidden as a whole and the note takes its place.
    EXPECT_FALSE(screen->missionWrap->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(Shown(screen->missionView->GetChild(1)));

    screen->SetTab(2);
    EXPECT_EQ(screen->currentTab, 2);
    EXPECT_TRUE(Shown(screen->missionView)) << "tab 2 changes nothing visible";
    screen->Refresh();
    EXPECT_TRUE(Shown(screen->missionView)) << "and refreshes like tab 0";

    // A tab button switches to its tab.
    auto* levelTab = screen->rootTransform->Find(cv::Str("Tabs"))->GetChild(1)->get_gameObject()->GetComponent<NGUI::UIButton>();
    NGUI::UIButton::current = levelTab;
    // Runs the button's own click list instead of calling SetTab, which also proves that the
    // screen connected the button; the tab number comes from the tag on the current button.
    NGUI::EventDelegate::Execute(levelTab->onClick);
    NGUI::UIButton::current = nullptr;
    EXPECT_EQ(screen->currentTab, 1);
    EXPECT_TRUE(Shown(screen->levelView));
}

TEST_F(DispatchScreenTest, TenThousandMissionsFillOnlyThePooledItems)
{
    // Kinds, thresholds, units and durations all vary with i, so the rows are not filled from
    // identical entries.
    for (int32_t i = 1; i <= 10000; ++i)
        AddMission(i, i % 3, i, 1 + i % 4, i * 13);
    GroupCScreen* screen = MakeScreen();
    screen->Refresh();
    EXPECT_EQ(Items(screen).size(), 3u);
    // Jumps close to the end of the list; the wrap has to reuse its three children there and must
    // not add any.
    screen->missionWrap->RepositionChildren(true, 9998);
    EXPECT_EQ(screen->missionWrap->get_transform()->get_childCount(), 3);
}

TEST_F(DispatchScreenTest, TheSelectionListsEligibleUnitsStrongestFirstAndShowsTheBonusWhileABonusUnitIsPicked)
{
    Game::CharacterUnitModel* weak = AddUnit(201, 0);
    Game::CharacterUnitModel* strong = AddUnit(202, 100, 100002);  // of another class
    Game::CharacterUnitModel* middle = AddUnit(203, 20);
    AddUnit(204, 30)->SetCurrentStatA(0);  // exhausted: not offered
    // The threshold equals the weak unit's own total. The comparison is strict, so that unit just
    // misses being offered.
    const int32_t threshold = weak->GetParam1Total();
    AddMission(21, 0, threshold, 2, 3600, strong->GetClassId());
    GroupCScreen* screen = MakeScreen();
    screen->Refresh();
    OpenMission(screen, 21);
    EXPECT_TRUE(Shown(screen->unitSelectView));
    EXPECT_FALSE(Shown(screen->missionView));
    EXPECT_FALSE(frame->get_activeSelf());
    // The unit raised by 100 comes before the one raised by 20, so card 0 is the strong unit and
    // card 1 the middle one in the clicks below.
    EXPECT_EQ(Cards(screen), (std::vector<std::string>{std::to_string(strong->GetParam1Total()),
                                                        std::to_string(middle->GetParam1Total())}))
        << "the weak unit is not above the threshold";
    Transform* rewards = screen->unitSelectView->GetChild(3);
    EXPECT_EQ(TextOf(screen->unitSelectView->GetChild(1)), "need 2");
    EXPECT_EQ(TextOf(screen->unitSelectView->Find(cv::Str("Summary"))), "Sending [need 2]");
    EXPECT_FALSE(Shown(rewards->GetChild(1)));

    ClickCard(screen, 0);  // the strong unit has the bonus class
    EXPECT_TRUE(Shown(rewards->GetChild(1)));
    EXPECT_EQ(TextOf(rewards->GetChild(1)->GetChild(1)), "+250");
    // With two rewards on view they stand 120 to either side of the centre; when the bonus goes,
    // the main one moves back to 0.
    EXPECT_EQ(rewards->GetChild(0)->get_localPosition().x, -120.0f);
    EXPECT_EQ(rewards->GetChild(1)->get_localPosition().x, 120.0f);
    ClickCard(screen, 1);
    EXPECT_EQ(TextOf(screen->unitSelectView->GetChild(1)), "2/2");
    EXPECT_EQ(screen->selectedUnitKeys->get_Count(), 2);
    // The selection is full at this point, so the check for a picked unit has to come before the
    // check for a full selection.
    ClickCard(screen, 0);
    EXPECT_EQ(screen->selectedUnitKeys->get_Count(), 1) << "a picked unit is unpicked even when the selection is full";
    EXPECT_FALSE(Shown(rewards->GetChild(1)));
    EXPECT_EQ(rewards->GetChild(0)->get_localPosition().x, 0.0f) << "the main reward back in the centre";
    ClickCard(screen, 0);
    // Card 0 is unpicked and picked again, so the selection ends at two units as before, and the
    // message count must not have moved.
    const int32_t before = Game::MessageBoxManager::ShownCount();
    ClickCard(screen, 0);
    ClickCard(screen, 0);
    EXPECT_EQ(Game::MessageBoxManager::ShownCount(), before) << "toggling shows no message";

    // The unit was able to go when it was picked, so starting has to check the picked units once
    // more.
    strong->SetCurrentStatA(0);  // no longer able to go
    screen->OnStartClick();
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), Utf8Of(Game::Localization::Get(CV_LIT(GroupCScreen::kUnitCannotGoKey))));
    EXPECT_EQ(screen->selectedUnitKeys->get_Count(), 2) << "nothing sent, the selection kept";
    // Unpicking the exhausted unit leaves one of the two needed, and the same button now gives the
    // other message.
    ClickCard(screen, 0);
    screen->OnStartClick();
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), Utf8Of(Game::Localization::Get(CV_LIT(GroupCScreen::kNotEnoughUnitsKey))));
}

TEST_F(DispatchScreenTest, AFullSelectionRefusesAnotherUnitAndAPartyWithoutEligibleUnitsShowsTheNote)
{
    AddUnit(301, 10);
    AddUnit(302, 20);
    AddMission(31, 0, 0, 1, 60);
    // No unit here reaches a total above 100000, so this mission opens to an empty selection.
    AddMission(32, 0, 100000, 1, 60);
    GroupCScreen* screen = MakeScreen();
    screen->Refresh();
    OpenMission(screen, 31);
    ClickCard(screen, 0);
    // The mission takes one unit and card 0 fills it, so the second card is refused and the first
    // stays picked.
    ClickCard(screen, 1);
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), Utf8Of(Game::Localization::Get(CV_LIT(GroupCScreen::kSelectionFullKey))));
    EXPECT_EQ(screen->selectedUnitKeys->get_Count(), 1);

    screen->Refresh();
    EXPECT_EQ(screen->selectedUnitKeys->get_Count(), 0) << "a refresh clears the selection";
    OpenMission(screen, 32);
    EXPECT_TRUE(Shown(screen->unitSelectView->Find(cv::Str("NoUnits"))));
    EXPECT_FALSE(screen->unitWrap->get_gameObject()->get_activeSelf());

    // With no dispatches left, opening a mission gives a message and the mission list stays in
    // front.
    board->counterB = 0;
    screen->Refresh();
    OpenMission(screen, 31);
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), Utf8Of(Game::Localization::Get(CV_LIT(GroupCScreen::kNoDispatchLeftKey))));
    EXPECT_TRUE(Shown(screen->missionView));
}

TEST_F(DispatchScreenTest, TheRunningMissionCountsDownOnTheServerClockAndEndsInTheDoneState)
{
    MissionBoardEntry* mission = AddMission(41, 0, 0, 1, 3 * 3600);
    GroupCScreen* screen = MakeScreen();
    board->currentMission = mission;
    mission->state = 1;
    Transform* view = screen->runningView;
    auto* timeLabel = view->GetChild(3)->GetComponent<NGUI::UILabel>();
    auto* bar = view->GetChild(3)->GetChild(1)->GetComponent<NGUI::UIProgressBar>();
    GameObject* done = view->Find(cv::Str("Done"))->get_gameObject();
    struct Case
    {
        int64_t left;
        const char* text;
        float wait;  // 0: done
    };
    // From an hour up the label changes once a minute, so the step waits 60 s; below that it shows
    // seconds and waits 1 s. The last case ends about 1584 years before kNow and must be treated
    // like any finished mission.
    for (const Case& c : {Case{2 * 3600 + 5 * 60 + 30, "2h 5m", 60.0f}, Case{59 * 60 + 59, "59:59", 1.0f},
                          Case{30, "30 sec", 1.0f}, Case{0, nullptr, 0.0f}, Case{-INT64_C(50000000000), nullptr, 0.0f}})
    {
        // Works back from the time left: a mission of 10800 s with 7530 s left started 3270 s ago.
        board->missionStart = kNow.AddSeconds(static_cast<double>(c.left - 3 * 3600));
        // A finished case hides the label and shows the done mark, so both are put back before the
        // next step.
        timeLabel->get_gameObject()->SetActive(true);
        done->SetActive(false);
        // One pass of the countdown: it fills the label and bar and returns the wait before the
        // next pass, or null once the mission is over and there is nothing more to wait for.
        VexraEngine::WaitForSeconds* wait = screen->MissionTimerStep(timeLabel, bar, done);
        if (c.text == nullptr)
        {
            EXPECT_EQ(wait, nullptr) << c.left;
            EXPECT_TRUE(done->get_activeSelf());
            EXPECT_FALSE(timeLabel->get_gameObject()->get_activeSelf());
            EXPECT_EQ(bar->get_value(), 1.0f);
            EXPECT_EQ(TextOf(view->Find(cv::Str("Status"))), "Done");
            continue;
        }
        ASSERT_NE(wait, nullptr) << c.left;
        EXPECT_EQ(wait->delay, c.wait) << c.left;
        EXPECT_EQ(Utf8Of(timeLabel->get_text()), c.text);
    }
    // Far in the future: the label shows the hours, the bar stays within its range.
    board->missionStart = kNow.AddSeconds(1e9);
    ASSERT_NE(screen->MissionTimerStep(timeLabel, bar, done), nullptr);
    EXPECT_GE(bar->get_value(), 0.0f);

    // The mission started 3300 s ago and has 7500 s to go, so the done view can come from the
    // state alone and not from the clock.
    board->missionStart = kNow.AddSeconds(-3 * 3600 + 2 * 3600 + 5 * 60);
    mission->state = 2;
    screen->Refresh();
    EXPECT_TRUE(Shown(view));
    EXPECT_FALSE(Shown(screen->missionView));
    EXPECT_TRUE(done->get_activeSelf()) << "status 2 is done at once";
    EXPECT_FALSE(timeLabel->get_gameObject()->get_activeSelf());
    EXPECT_EQ(bar->get_value(), 1.0f);
}

TEST_F(DispatchScreenTest, TheLevelViewOffersItsActionsBelowLevelTenAndBoundsTheWrapsOfAnAnswer)
{
    GroupCScreen* screen = MakeScreen();
    board->boardLevel = 9;
    board->boostCostA = 300;
    board->boostCostB = 40;
    // A value of 25 between 0 and 100 fills the bar to 0.25.
    board->gaugeMin = 0;
    board->gaugeMax = 100;
    board->gaugeValue = 25;
    // The cooldown ended a second ago, so action A is offered in place of the countdown.
    board->cooldownEnd = kNow.AddSeconds(-1);
    screen->SetTab(1);
    Transform* level = screen->levelView;
    EXPECT_TRUE(Shown(level));
    EXPECT_FALSE(Shown(screen->missionView));
    EXPECT_EQ(TextOf(level->GetChild(0)->GetChild(1)), "9");
    EXPECT_EQ(level->GetChild(0)->GetChild(2)->GetComponent<NGUI::UIProgressBar>()->get_value(), 0.25f);
    EXPECT_TRUE(Shown(level->GetChild(1)));
    EXPECT_FALSE(Shown(level->GetChild(3))) << "no countdown while action A is offered";
    EXPECT_EQ(TextOf(level->GetChild(1)->GetChild(0)), "x300");
    EXPECT_EQ(TextOf(level->GetChild(2)->GetChild(0)), "x40");

    // Level 10 hides both actions whatever the cooldown says, while the countdown still runs for
    // the 90 s left.
    board->boardLevel = 10;
    board->cooldownEnd = kNow.AddSeconds(90);
    screen->SetTab(1);
    EXPECT_FALSE(Shown(level->GetChild(1)));
    EXPECT_FALSE(Shown(level->GetChild(2))) << "both actions hidden from level 10 on";
    EXPECT_TRUE(Shown(level->GetChild(3)));
    auto* countdown = level->GetChild(3)->GetComponent<NGUI::UILabel>();
    VexraEngine::WaitForSeconds* wait = screen->LevelCountdownStep(countdown);
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(Utf8Of(countdown->get_text()), "1:30");

    // The bar runs on the scene manager's routines: a manager placed in the scene.
    Game::GameSceneManager::SetInstance(MakeSceneChild(nullptr, "Scene")->AddComponent<Game::GameSceneManager>());
    auto* result = cv::New<Game::MissionBoostResult>();
    result->effectCount = 0;
    // One wrap of the bar is played per level gained, so an unbounded count would keep the bar
    // running almost without end; it is capped at 10 and logged.
    result->levelsGained = INT32_MAX;
    CapturedLog::Lines().clear();
    screen->OnLevelActionResult(result);
    EXPECT_EQ(CapturedLog::Count("Dispatch: a level action reported 2147483647 levels gained; the bar shows 10"), 1u);
    EXPECT_FALSE(Shown(level->Find(cv::Str("Effect"))));
    screen->OnLevelActionResult(nullptr);
    EXPECT_TRUE(Shown(level)) << "a failed action refills the view";
}

TEST_F(DispatchScreenTest, TwoLevelsGainedWrapTheBarTwiceAndAnEffectShowsForItsTime)
{
    GroupCScreen* screen = MakeScreen();
    board->boardLevel = 4;
    board->gaugeMin = 0;
    board->gaugeMax = 100;
    board->gaugeValue = 50;
    board->cooldownEnd = kNow.AddSeconds(-1);
    screen->SetTab(1);
    Game::GameSceneManager::SetInstance(MakeSceneChild(nullptr, "Scene")->AddComponent<Game::GameSceneManager>());
    Transform* effect = screen->levelView->Find(cv::Str("Effect"));
    auto* result = cv::New<Game::MissionBoostResult>();
    result->effectCount = 1;
    result->levelsGained = 2;
    board->gaugeValue = 20;  // the answer already applied: two levels on, 20 into the next
    // Opening the tab may log the same line, so the list is emptied before the refills are
    // counted.
    CapturedLog::Lines().clear();
    screen->OnLevelActionResult(result);
    // The effect outlasts the bar: after 0.4 s the bar has settled at 20 of 100 while the effect
    // is still on view.
    Step(4);  // 0.4 s: past the bar's 0.25 s
    EXPECT_EQ(CapturedLog::Count("Dispatch: the level action is offered"), 2u) << "one refill a wrap";
    EXPECT_FLOAT_EQ(screen->levelView->GetChild(0)->GetChild(2)->GetComponent<NGUI::UIProgressBar>()->get_value(), 0.2f);
    EXPECT_TRUE(Shown(effect)) << "the effect shows";
    Step(15);  // 1.9 s in all
    EXPECT_FALSE(Shown(effect)) << "and hides after 1.7 s";

    // The same result object is used again without levels or effect, which leaves the single
    // refill.
    result->effectCount = 0;
    result->levelsGained = 0;
    CapturedLog::Lines().clear();
    screen->OnLevelActionResult(result);
    EXPECT_EQ(CapturedLog::Count("Dispatch: the level action is offered"), 1u) << "no wrap: one refill at once";
    EXPECT_FALSE(Shown(effect));
}

TEST_F(DispatchScreenTest, TheGuideSkipsTheStepOfTheCurrentTabAndContinuesFromItsStoredStep)
{
    GroupCScreen* screen = MakeScreen();
    EXPECT_EQ(screen->guideStep, 0) << "no field manager: the guide does not start";
    screen->currentTab = 0;
    // The first call shows step 0. The second finds step 1 pointing at the open tab, passes over
    // it, shows step 2 and leaves the count at 3.
    screen->NextGuideStep();
    screen->NextGuideStep();
    EXPECT_EQ(screen->guideStep, 3) << "step 1 points at the mission tab, current already: skipped";
    screen->NextGuideStep();  // no active mission item: the text without a target
    screen->NextGuideStep();
    EXPECT_EQ(screen->guideStep, 5);
    // On the level tab the count of 5 is passed over in the same way: step 6 is shown and the
    // count becomes 7.
    screen->currentTab = 1;
    screen->NextGuideStep();
    EXPECT_EQ(screen->guideStep, 7) << "step 5 skipped on the level tab";
    // Switching the screen off and on must not restart the guide; the next call carries on from 7.
    screen->get_gameObject()->SetActive(false);
    screen->get_gameObject()->SetActive(true);
    screen->NextGuideStep();
    EXPECT_EQ(screen->guideStep, 8) << "the count is never reset; past 7 nothing is shown";
}
}  // namespace DispatchScreenTests
