// The daily reward and task screen on scene objects against the loopback game server: today's
// claim sent on showing (once, however often the tab is selected before the answer), the answer's
// stamp on cell n - 1 and a count outside the cells redrawn without one; the task tab's request
// 1213, the claim of a status-1 task (once while in flight), a failed claim redrawn and sent again;
// the task tabs' badges by the UI manager's flags, the rows' mission icons and a tab click closing
// the top reward window only.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Game/Common/Tests/ServerReplyWriter.h"
#include "Game/Data/UiNameCode.h"
#include "Game/EngineTests/Tests/PopupSessionFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/DetailPanels/MenuScreenManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/UI/Screens/Daily/DailyRewardTaskRules.h"
#include "Game/UI/Screens/Daily/DailyRewardTaskScreen.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace DailyRewardTaskScreenTests
{
using Game::DailyRewardTaskScreen;
using Game::UserProfile;
using Game::UserValueRecord;
using GameTests::LogText;
using GameTests::ReplyWriter;
using VexraEngine::GameObject;
using VexraEngine::Transform;

// Drives the screen through two separate channels. Claims go to a replaced sender, DailyCapture,
// which only records them; a test then plays the server by calling Answer or Fail with the claim's
// index. Task lists travel to the loopback server instead, so their payload has to be set before
// the action that fetches them, and a test waits for the reply and steps a frame before it looks
// at the rows. The profile, the UI manager, the sender and the current button are shared by all
// tests, which is why SetUp and TearDown set and clear much of that state.
struct SentClaim
{
    // The request code: 54 for the calendar claim, 53 for a task claim.
    int32_t code;
    std::string text;
    // A strong handle to the callback, owned by this list; TearDown frees it.
    uint32_t callback;
};

// Kept outside the fixture because the sender is a plain function with no access to a test object.
std::vector<SentClaim>& DailySent()
{
    static std::vector<SentClaim> sent;
    return sent;
}

// Copies the code and text out of the record and holds the callback without invoking it, so the
// claim stays in flight until the test decides how it ends. Returning true reports the request as
// sent.
bool DailyCapture(UserValueRecord* record, Game::RequestDone* callback)
{
    DailySent().push_back({record->code, Utf8Of(record->text1), cv::NewStrongHandle(callback)});
    return true;
}

// Status 0 is a task in progress and 1 one that can be claimed; the tests use 2 for the list
// fetched after the claim.
struct Task
{
    int32_t id, status, progress, target;
};

// A request-1213 answer of the mode (the task kind) with the tasks.
std::string TaskAnswer(int32_t mode, const std::vector<Task>& tasks)
{
    ReplyWriter w;
    // The header is the mode, a zero and the number of parts that follow; the count has to match
    // the loop below.
    w.Int32(mode).Int32(0).Int32(static_cast<int32_t>(tasks.size()));
    for (const Task& t : tasks)
        w.BeginPart().Int32(t.id).Int32(0).Int32(t.status).Int32(t.progress).Int32(t.target).Int32(0).Int32(0)
            .Text("material").Text("m1").Int32(5).EndPart();
    return w.Get();
}

// Prepares a profile with one calendar of 20 days, three of them claimed and today's open, and
// builds the screen from hand-made objects. The order of children in these objects matters, as
// both the screen and the tests reach many of them by index.
class DailyScreenTest : public PopupSessionTest
{
protected:
    void SetUp() override
    {
        PopupSessionTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the code below would run on a half-made session.
        if (HasFatalFailure())
            return;
        DailySent().clear();
        Game::RequestParams::SetSender(&DailyCapture);
        UserProfile* profile = UserProfile::get_Instance();
        auto* entries = cv::New<cv::List<Game::CalendarEntryRecord*>>();
        // Even days hold code 1 and odd days code 11. Cell i shows day i + 1, so cell 1 has a
        // currency and cell 0 a character.
        for (int32_t day = 1; day <= 20; ++day)
            entries->Add(cv::New<Game::CalendarEntryRecord>(day, day % 2 == 0 ? Game::UiNameCode::ToName(1)
                                                                               : Game::UiNameCode::ToName(11),
                                                            CV_LIT(u"r"), day * 10));
        profile->SetCalendar(1, entries);
        auto* statuses = cv::New<cv::List<Game::CalendarStatusRecord*>>();
        // Calendar 1 with three days claimed and today's claim open: cells 0 to 2 start stamped,
        // and showing the screen sends a claim.
        statuses->Add(cv::New<Game::CalendarStatusRecord>(1, 3, 1));
        profile->SetCalendarStatuses(statuses);
    }
    void TearDown() override
    {
        // The sender goes first, so nothing can be added to the list while its handles are freed.
        Game::RequestParams::SetSender(nullptr);
        // The handles are freed before the list is cleared, since the list holds the only copy of
        // them.
        for (const SentClaim& claim : DailySent())
            cv::FreeHandle(claim.callback);
        DailySent().clear();
        // The current button is static and would otherwise point into this test's scene after it
        // is gone.
        NGUI::UIButton::current = nullptr;
        UserProfile* profile = UserProfile::get_Instance();
        profile->calendarLists = nullptr;
        profile->calendarStatuses = nullptr;
        profile->taskLists = nullptr;
        // A menu manager a test made stays the current one for later suites unless it goes.
        if (menusObject != nullptr)
            VexraEngine::Object::DestroyImmediate(menusObject);
        menusObject = nullptr;
        PopupSessionTest::TearDown();
    }
    // Set only by the test that opens reward windows; null in the others.
    GameObject* menusObject = nullptr;
    static Transform* Child(Transform* parent, const char* name) { return MakeSceneChild(parent, name)->get_transform(); }
    template <class T>
    static T* Part(Transform* parent, const char* name)
    {
        return MakeSceneChild(parent, name)->AddComponent<T>();
    }
    // Child order is part of the contract: Icon 0, Amount 1, FrameA 2, FrameB 3, Day 4, Stamp 5.
    // Tests read Amount and Day by index and find Stamp by name, so a new child belongs at the
    // end.
    static GameObject* CellPrefab()
    {
        GameObject* cell = MakeSceneChild(nullptr, "Cell");
        cell->AddComponent<Game::IntTag>();
        cell->AddComponent<NGUI::UIButton>();
        Transform* root = cell->get_transform();
        Part<NGUI::UILabel>(Part<NGUI::UISprite>(root, "Icon")->get_transform(), "Name");
        Part<NGUI::UILabel>(root, "Amount");
        Part<NGUI::UISprite>(root, "FrameA");
        Part<NGUI::UISprite>(root, "FrameB");
        Part<NGUI::UILabel>(root, "Day");
        Child(root, "Stamp");
        // The template itself stays hidden, so a cell is visible only when the screen turns it on.
        cell->SetActive(false);
        return cell;
    }
    // Icon has to stay child 0, where the icon check looks for it; ClaimButton and Progress are
    // found by name.
    static GameObject* RowPrefab()
    {
        GameObject* row = MakeSceneChild(nullptr, "TaskRow");
        Transform* root = row->get_transform();
        Part<NGUI::UISprite>(root, "Icon");
        Part<NGUI::UILabel>(root, "Name");
        Part<NGUI::UILabel>(root, "Description");
        Part<NGUI::UILabel>(Part<NGUI::UILabel>(root, "Status")->get_transform(), "Note");
        Transform* reward = Child(root, "Reward");
        for (const char* name : {"RewardIcon", "RewardFrameA", "RewardFrameB"})
            Part<NGUI::UISprite>(reward, name);
        Part<NGUI::UILabel>(reward, "RewardAmount");
        GameObject* claim = MakeSceneChild(root, "ClaimButton");
        claim->AddComponent<Game::IntTag>();
        claim->AddComponent<NGUI::UIButton>();
        Transform* progress = Child(root, "Progress");
        Child(progress, "Back");
        Child(progress, "Fill");
        Part<NGUI::UILabel>(progress, "ProgressLabel");
        return row;
    }
    DailyRewardTaskScreen* MakeScreen()
    {
        GameObject* root = MakeSceneChild(nullptr, "DailyRewards");
        // Kept inactive while it is assembled, so that the activation at the end is the screen's
        // first showing and finds the hierarchy and both prefabs in place. That activation already
        // sends today's claim, before MakeScreen returns.
        root->SetActive(false);
        Child(Child(Child(root->get_transform(), "Calendar"), "Frame"), "Grid");
        Transform* view = Child(Child(root->get_transform(), "Tasks"), "View");
        view->get_gameObject()->AddComponent<NGUI::UIPanel>();
        view->get_gameObject()->AddComponent<NGUI::UIScrollView>();
        Part<NGUI::UIWrapContent>(view, "Wrap")->itemSize = 100;
        Part<NGUI::UILabel>(root->get_transform(), "ResetTime");
        Part<NGUI::UILabel>(root->get_transform(), "Title");
        Transform* tabs = Child(root->get_transform(), "Tabs");
        // The buttons share one name and are told apart by their position and tag, which must
        // agree: 0 is the calendar, 2 and 3 are task tabs. Each badge is child 0 of its button.
        for (int32_t tab = 0; tab < 4; ++tab)
        {
            GameObject* button = MakeSceneChild(tabs, "Tab");
            button->AddComponent<NGUI::UIButton>();
            button->AddComponent<Game::IntTag>()->set_Value(tab);
            Child(button->get_transform(), "Badge");
        }
        auto* screen = root->AddComponent<DailyRewardTaskScreen>();
        screen->calendarCellPrefab = CellPrefab();
        screen->taskRowPrefab = RowPrefab();
        root->SetActive(true);
        return screen;
    }
    // Goes from the calendar root through Frame and Grid, each a first child, to cell i.
    static Transform* Cell(DailyRewardTaskScreen* screen, int32_t i)
    {
        return Game::ScreenParts::ChildAt(screen->calendarRoot, {0, 0, i});
    }
    // Looks at the object's own flag only, not at its parents', and takes null as not shown.
    static bool Shown(Transform* at) { return at != nullptr && at->get_gameObject()->get_activeSelf(); }
    // Lists the stamped cells in ascending order. The cell is tested as well as the stamp, because
    // a stamp inside a hidden cell can still have its own flag set.
    static std::vector<int32_t> Stamped(DailyRewardTaskScreen* screen)
    {
        std::vector<int32_t> cells;
        for (int32_t i = 0; i < 28; ++i)
            if (Shown(Cell(screen, i)) && Shown(Cell(screen, i)->Find(CV_LIT(u"Stamp"))))
                cells.push_back(i);
        return cells;
    }
    // Completes a recorded claim with a record of the same code that carries the count as text.
    // The callback runs before this returns, so its effects can be checked on the next line.
    static void Answer(size_t claim, const char* count)
    {
        auto* record = cv::New<UserValueRecord>(DailySent()[claim].code);
        record->SetC(cv::Str(count));
        cv::Cast<Game::RequestDone>(cv::HandleTarget(DailySent()[claim].callback))->Invoke(record);
    }
    // A null record is how the callback learns that the request failed.
    static void Fail(size_t claim)
    {
        cv::Cast<Game::RequestDone>(cv::HandleTarget(DailySent()[claim].callback))->Invoke(nullptr);
    }
    // Only makes the button current, as NGUI does around a click; the test calls the handler
    // itself. The button stays current, so repeated handler calls act on the same one.
    static void Click(Transform* at)
    {
        NGUI::UIButton::current = at->GetComponent<NGUI::UIButton>();
    }
    // The stamp run frame by frame to its end; false when it runs past a second.
    bool RunStamp(DailyRewardTaskScreen* screen)
    {
        // The limit of 20 frames turns a stamp that never ends into a failed test instead of a
        // hang.
        for (int32_t frame = 0; frame < 20 && screen->IsStamping(); ++frame)
        {
            Step();
            screen->Update();
        }
        return !screen->IsStamping();
    }
};

TEST_F(DailyScreenTest, ShowingTheScreenClaimsTodayOnceAndTheAnswerStampsCellThree)
{
    DailyRewardTaskScreen* screen = MakeScreen();
    ASSERT_EQ(DailySent().size(), 1u);
    EXPECT_EQ(DailySent()[0].code, 54);
    for (int32_t i = 0; i < 28; ++i)
        EXPECT_EQ(Shown(Cell(screen, i)), i < 20) << i;
    // Three claimed days fill cells 0 to 2; the claim still in flight adds no stamp yet.
    EXPECT_EQ(Stamped(screen), (std::vector<int32_t>{0, 1, 2}));
    // Amounts show for currencies (code 1), not for characters (11).
    EXPECT_TRUE(Shown(Game::ScreenParts::ChildAt(Cell(screen, 1), 1)));
    EXPECT_FALSE(Shown(Game::ScreenParts::ChildAt(Cell(screen, 0), 1)));
    EXPECT_EQ(Utf8Of(Game::ScreenParts::PartAt<NGUI::UILabel>(Cell(screen, 4), {4})->get_text()), "5");
    // Selected again before the answer: nothing more is sent.
    screen->SelectTab(0);
    EXPECT_EQ(DailySent().size(), 1u);

    // The answer is the new total, not an increment: 4 puts the stamp on cell 4 - 1 = 3.
    Answer(0, "4");
    Game::CalendarStatusRecord* status = UserProfile::get_Instance()->GetCalendarStatus(1);
    EXPECT_EQ(status->claimedCount, 4);
    EXPECT_EQ(status->claimable, 0);
    ASSERT_TRUE(screen->IsStamping());
    Transform* stamp = Cell(screen, 3)->Find(CV_LIT(u"Stamp"));
    // The stamp is visible from the first moment, at its starting scale, and shrinks or grows to 1
    // while it runs.
    EXPECT_FLOAT_EQ(stamp->get_localScale().x, DailyRewardTaskScreen::kStampStartScale);
    EXPECT_TRUE(Shown(stamp));
    ASSERT_TRUE(RunStamp(screen));
    EXPECT_FLOAT_EQ(stamp->get_localScale().x, 1.0f);
    EXPECT_EQ(Stamped(screen), (std::vector<int32_t>{0, 1, 2, 3}));
    // Claimed today: showing the tab again sends nothing.
    screen->SelectTab(0);
    EXPECT_EQ(DailySent().size(), 1u);
}

TEST_F(DailyScreenTest, AClaimCountOutsideTheCellsOrNoNumberRedrawsWithoutAStampAndIsLogged)
{
    struct Case
    {
        const char* count;
        const char* logged;
    };
    const Case cases[] = {{"-5", "-5 is outside 1 ... 28"}, {"1000000000", "1000000000 is outside 1 ... 28"},
                          {"x", "\"x\" is no number"}};
    for (const Case& c : cases)
    {
        // Cleared for each case, so that the text found below was logged by this answer.
        GameTests::ClearLog();
        // The status lives in the shared profile, so each case resets it; with no claim open the
        // new screen would send nothing to answer.
        UserProfile::get_Instance()->GetCalendarStatus(1)->claimable = 1;
        UserProfile::get_Instance()->GetCalendarStatus(1)->claimedCount = 3;
        // Claims of earlier cases stay in the list, so the old size is also the index of the new
        // one.
        const size_t before = DailySent().size();
        DailyRewardTaskScreen* screen = MakeScreen();
        ASSERT_EQ(DailySent().size(), before + 1) << c.count;
        Answer(before, c.count);
        EXPECT_FALSE(screen->IsStamping()) << c.count;
        EXPECT_NE(LogText().find(c.logged), std::string::npos) << LogText();
        EXPECT_TRUE(Stamped(screen).size() <= 3u) << c.count;
        // Hidden before the next case builds its own screen.
        screen->get_gameObject()->SetActive(false);
    }
}

// The clock the task tab's refresh wait reads, held still and moved by the test, so the wait's
// half second counts from what the test does and not from how fast the machine runs it.
int64_t s_HeldUtcTicks = 0;
int64_t HeldUtcTicks() { return s_HeldUtcTicks; }
// Holds the clock for as long as it lives, so an early return from a failed assertion also gives
// the real one back.
struct HeldClock
{
    HeldClock()
    {
        // Read before the source is replaced, so the held time starts from the real one and not
        // from the variable's old value.
        s_HeldUtcTicks = System::DateTime::get_UtcNow().get_Ticks();
        cv::SetClockSource(&HeldUtcTicks);
    }
    ~HeldClock() { cv::SetClockSource(nullptr); }
    // No copies: the first one destroyed would release the clock while the other still counts on
    // it.
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;
    // Turns milliseconds into ticks of 100 ns: 1 ms adds 10,000.
    static void Advance(int64_t milliseconds) { s_HeldUtcTicks += milliseconds * System::TimeSpan::TicksPerMillisecond; }
};

TEST_F(DailyScreenTest, TheTaskTabFetchesItsListAndClaimsAStatusOneTaskOnceAFailedClaimRedraws)
{
    // Made before the screen, so that its first showing already reads the held time.
    const HeldClock clock;
    DailyRewardTaskScreen* screen = MakeScreen();
    m_Server->SetPayload(1213, TaskAnswer(2, {{11, 1, 12, 12}, {12, 0, 3, 12}}));
    // Taken before the tab is selected, so that the wait below is for this request and not for an
    // earlier one.
    size_t before = SettledSeenCount();
    screen->SelectTab(2);
    ASSERT_TRUE(Answered(before)) << LogText();
    Step();
    ASSERT_EQ(UserProfile::get_Instance()->GetTaskCount(2), 2);
    Transform* first = screen->taskWrap->RowAt(0);
    Transform* second = screen->taskWrap->RowAt(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(Shown(first->Find(CV_LIT(u"ClaimButton"))));
    EXPECT_FALSE(Shown(first->Find(CV_LIT(u"Progress"))));
    EXPECT_FALSE(Shown(second->Find(CV_LIT(u"ClaimButton"))));
    EXPECT_TRUE(Shown(second->Find(CV_LIT(u"Progress"))));
    // Tab 3's empty list is fetched, tab 2's held list too (its wait began with the showing); straight
    // back to tab 2 it is not fetched again within half a second.
    before = SettledSeenCount();
    HeldClock::Advance(1);
    screen->SelectTab(3);
    screen->SelectTab(2);
    EXPECT_EQ(SettledSeenCount(), before + 2);
    // Moves the clock by exactly the limit and not past it; the count has to stay where it was.
    HeldClock::Advance(Game::DailyRewardTaskRules::kTaskRefreshMilliseconds);
    screen->SelectTab(2);
    EXPECT_EQ(SettledSeenCount(), before + 2);
    Step();

    const size_t sent = DailySent().size();
    // The second row's task has status 0 and stands at 3 of 12, so the handler must send nothing
    // even though its hidden button is the current one.
    Click(second->Find(CV_LIT(u"ClaimButton")));
    screen->OnClaimTaskClicked();
    EXPECT_EQ(DailySent().size(), sent) << "a task in progress is not claimed";
    Click(first->Find(CV_LIT(u"ClaimButton")));
    screen->OnClaimTaskClicked();
    // The first claim has not been answered yet, so this second call must be dropped.
    screen->OnClaimTaskClicked();
    ASSERT_EQ(DailySent().size(), sent + 1) << "one claim in flight";
    EXPECT_EQ(DailySent()[sent].code, 53);
    // The claim names the task by its id, 11, not by its row.
    EXPECT_EQ(DailySent()[sent].text, "11");
    // A failure also has to end the in-flight state, or the retry below would be dropped like the
    // double click above.
    Fail(sent);
    EXPECT_TRUE(Shown(first->Find(CV_LIT(u"ClaimButton")))) << "redrawn from the profile";
    screen->OnClaimTaskClicked();
    ASSERT_EQ(DailySent().size(), sent + 2) << "sent again after the failure";
    // Set before the answer, because a successful claim makes the screen fetch the list again at
    // once. Task 11 now has status 2, which swaps its button for the progress part.
    m_Server->SetPayload(1213, TaskAnswer(2, {{11, 2, 12, 12}, {12, 0, 3, 12}}));
    before = SettledSeenCount();
    Answer(sent + 1, "");
    ASSERT_TRUE(Answered(before)) << LogText();
    Step();
    EXPECT_FALSE(Shown(first->Find(CV_LIT(u"ClaimButton"))));
    EXPECT_TRUE(Shown(first->Find(CV_LIT(u"Progress"))));
}
TEST_F(DailyScreenTest, TaskBadgesFollowTheFlagsTheRowsShowTheirMissionIconAndATabClickClosesTheTopWindow)
{
    Game::UIManager* ui = Game::UIManager::get_Instance();
    // Flag A belongs to tab 2 and flag B to tab 3. Both are set before the screen is made, since
    // it reads them when shown.
    ui->hasNewTasksA = false;
    ui->hasNewTasksB = true;
    DailyRewardTaskScreen* screen = MakeScreen();
    auto badge = [&](int32_t tab) { return Shown(Game::ScreenParts::ChildAt(screen->tabBar, {tab, 0})); };
    EXPECT_FALSE(badge(2));
    EXPECT_TRUE(badge(3));
    // The flag changes while the screen is hidden, so only the next showing can bring up the
    // badge.
    screen->get_gameObject()->SetActive(false);
    ui->hasNewTasksA = true;
    screen->get_gameObject()->SetActive(true);
    EXPECT_TRUE(badge(2)) << "shown again with its flag on the next showing";

    // Two reward windows open; the click on tab 2 closes slot 1's and keeps slot 0's.
    GameObject* menuObject = menusObject = MakeSceneChild(nullptr, "Menus");
    menuObject->AddComponent<VexraEngine::BoxCollider>();
    auto* menus = menuObject->AddComponent<Game::MenuScreenManager>();
    Transform* windows[2] = {Child(menuObject->get_transform(), "Slot0"), Child(menuObject->get_transform(), "Slot1")};
    (*menus->Panels())[0] = windows[0];
    (*menus->Panels())[1] = windows[1];
    // The first row a mission of the flagged text table (its icon), the second no mission (kept).
    m_Server->SetPayload(1213, TaskAnswer(2, {{711001, 0, 1, 3}, {12, 0, 3, 12}}));
    const size_t before = SettledSeenCount();
    // The handler reads the tab from the current button, so the click has to be set before it is
    // called.
    Click(Game::ScreenParts::ChildAt(screen->tabBar, 2));
    screen->OnTabClicked();
    EXPECT_EQ(screen->currentTab, 2);
    EXPECT_TRUE(Shown(windows[0]));
    EXPECT_FALSE(Shown(windows[1]));
    EXPECT_FALSE(badge(2));
    // The click clears the manager's flag and not just the badge; otherwise the badge would return
    // at the next showing.
    EXPECT_FALSE(ui->hasNewTasksA);
    EXPECT_TRUE(badge(3)) << "tab 3's flag is its own";
    EXPECT_TRUE(ui->hasNewTasksB);
    ASSERT_TRUE(Answered(before)) << LogText();
    Step();
    auto icon = [&](int32_t row) {
        return Utf8Of(Game::ScreenParts::PartAt<NGUI::UISprite>(screen->taskWrap->RowAt(row), {0})->get_spriteName());
    };
    EXPECT_EQ(icon(0), "icon_mission_a");
    EXPECT_EQ(icon(1), "");

    Click(Game::ScreenParts::ChildAt(screen->tabBar, 3));
    screen->OnTabClicked();
    EXPECT_FALSE(badge(3));
    EXPECT_FALSE(ui->hasNewTasksB);
    // Slot 1 was closed by the first click, so slot 0 is now the top window.
    EXPECT_FALSE(Shown(windows[0])) << "the next click closes the one left";
}
}  // namespace DailyRewardTaskScreenTests
