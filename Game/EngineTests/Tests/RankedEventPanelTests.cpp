// The weekly ranked event's panel on scene objects against the loopback game server: the
// countdowns on the server clock, the state box and the tally window, the ranking in pages with
// its cache, the rows other players' answers fill, and the challenge, refill and entry buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Game/Common/Localization.h"
#include "Game/Common/ServerClock.h"
#include "Game/Common/Tests/ServerReplyWriter.h"
#include "Game/EngineTests/Tests/PopupSessionFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Profile/PlayerStateManager.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/WeeklyEventManager.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/NGUIText.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/RankedEvent/RankedEventHistoryPanel.h"
#include "Game/UI/Screens/RankedEvent/TimedEventPanel.h"
#include "Game/Scene/IntTag.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace RankedEventPanelTests
{
using Game::PlayerStateManager;
using Game::ServerClock;
using Game::TimedEventPanel;
using GameTests::LogText;
using GameTests::ReplyWriter;
using System::DateTime;
using System::TimeSpan;

struct Row
{
    int64_t id;
    int32_t score, tier, level;
    std::string name, units, looks, avatar;
};

std::string RowPart(const Row& row)
{
    ReplyWriter part;
    part.BeginPart();
    part.Int64(row.id).Int32(row.score).Int32(row.tier).Int32(row.level).Text(row.name).Text(row.avatar).Text(row.units).Text("").Text(row.looks);
    part.EndPart();
    return part.Get();
}

std::string Page(int32_t offset, int32_t count, const std::vector<Row>& rows)
{
    std::string answer = ReplyWriter().Int32(offset).Int32(count).Int32(static_cast<int32_t>(rows.size())).Get();
    for (const Row& row : rows)
        answer += RowPart(row);
    return answer;
}

std::vector<Row> Rows(int64_t first, int32_t count)
{
    std::vector<Row> rows;
    for (int32_t i = 0; i < count; ++i)
        rows.push_back({first + i, 5000 - static_cast<int32_t>(first) - i, 3, 20, "p" + std::to_string(first + i),
                        R"([{"characterId":100001,"level":12,"band":3}])", "[]", "Hero"});
    return rows;
}

class RankedEventPanelTest : public PopupSessionTest
{
protected:
    void SetUp() override
    {
        PopupSessionTest::SetUp();
        if (HasFatalFailure())
            return;
        Game::ModelTable* table = Game::ModelTable::get_Instance();
        table->Set(PlayerStateManager::ChargeMaxKey(), CV_LIT(u"5"));
        table->Set(PlayerStateManager::ChargeSecondsKey(), CV_LIT(u"300"));
        table->Set(CV_LIT(TimedEventPanel::kRefillMaxKey), CV_LIT(u"2"));
        Game::UserProfile::get_Instance()->CreateNew(CV_LIT(u""), 1, false);
        Game::UserProfile::get_Instance()->SetCurrencyB(1000);
        ASSERT_EQ(State()->GetChargeMax(), 5);
        // A Wednesday morning: no tally window (the reset is Monday 12:00 for 600 s).
        ServerClock::SetServerTime(DateTime(2026, 3, 25, 8, 0, 0));
        for (auto [key, text] : {std::pair{TimedEventPanel::kHoursMinutesKey, u"{0}h{1}m"},
                                 {TimedEventPanel::kMinutesSecondsKey, u"{0}m{1}s"},
                                 {TimedEventPanel::kSecondsKey, u"{0}s"},
                                 {TimedEventPanel::kDaysHoursKey, u"{0}d{1}h"},
                                 {TimedEventPanel::kTallyKey, u"TALLY"},
                                 {TimedEventPanel::kOpenKey, u"OPEN"},
                                 {TimedEventPanel::kClosedKey, u"CLOSED"}})
            Game::Localization::SetOverride(Lit(key), Lit(text));
        State()->status->chargeCount = 3;
        State()->chargeLastTime = ServerClock::Now().AddTicks(-100 * TimeSpan::TicksPerSecond);
    }
    static cv::Str Lit(const char16_t* text)
    {
        return cv::Str(cv::NewString(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text))));
    }
    static PlayerStateManager* State() { return PlayerStateManager::get_Instance(); }

    void TearDown() override
    {
        // A question left waiting would keep the message boxes busy for the suites after this one.
        if (Game::MessageBoxManager::IsBusy())
            Game::MessageBoxManager::LastDialog()->open = false;
        PopupSessionTest::TearDown();
    }
    static VexraEngine::Transform* Child(VexraEngine::Transform* parent, const char* name)
    {
        return MakeSceneChild(parent, name)->get_transform();
    }
    template <class T>
    static T* Part(VexraEngine::Transform* parent, const char* name)
    {
        return MakeSceneChild(parent, name)->AddComponent<T>();
    }
    // The party node of a row: four slots, each with its icon, level and frame.
    static void AddParty(VexraEngine::Transform* row)
    {
        VexraEngine::Transform* party = Child(row, "Party");
        for (int s = 0; s < 4; ++s)
        {
            VexraEngine::Transform* slot = Child(party, "Slot");
            Part<NGUI::UISprite>(Child(slot, "IconRoot"), "Icon");
            Part<NGUI::UILabel>(slot, "UnitLevel");
            Part<NGUI::UISprite>(slot, "Frame");
        }
    }
    VexraEngine::GameObject* MakeItem()
    {
        VexraEngine::GameObject* item = MakeSceneChild(nullptr, "Item");
        VexraEngine::Transform* t = item->get_transform();
        Child(Part<NGUI::UILabel>(t, "Rank")->get_transform(), "Badge");
        auto* avatar = Part<NGUI::UISprite>(Part<NGUI::UILabel>(t, "Name")->get_transform(), "Avatar");
        avatar->set_atlas(m_Atlas);
        Part<NGUI::UILabel>(t, "Level");
        Part<NGUI::UILabel>(t, "Score");
        Part<NGUI::UILabel>(t, "TierName");
        Part<NGUI::UISprite>(t, "Tier");
        AddParty(t);
        return item;
    }
    TimedEventPanel* MakePanel()
    {
        m_Atlas = MakeSceneChild(nullptr, "Avatars")->AddComponent<NGUI::UIAtlas>();
        auto* hero = cv::New<NGUI::UISpriteData>();
        hero->name = CV_LIT(u"hero");
        m_Atlas->spriteList->Add(hero);
        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "TimedEvent");
        root->SetActive(false);
        VexraEngine::Transform* r = root->get_transform();
        VexraEngine::Transform* header = Child(r, "Header");
        VexraEngine::Transform* numbers = Child(header, "Numbers");
        Part<NGUI::UILabel>(numbers, "Count");
        Part<NGUI::UILabel>(numbers, "Level");
        VexraEngine::Transform* tier = Child(header, "Tier");
        Part<NGUI::UISprite>(tier, "Emblem");
        Part<NGUI::UILabel>(tier, "Name");
        Part<NGUI::UILabel>(Child(header, "Currency"), "Points");
        VexraEngine::Transform* state = Child(r, "State");
        VexraEngine::Transform* box = Child(state, "Box");
        Child(box, "Marker");
        m_StateLabel = Part<NGUI::UILabel>(box, "Label");
        Part<NGUI::UISprite>(box, "Background");
        Child(state, "A");
        Child(state, "B");
        m_Period = Part<NGUI::UILabel>(Child(state, "Period"), "Text");
        VexraEngine::Transform* points = Child(r, "Points");
        Child(points, "A");
        Child(points, "B");
        VexraEngine::Transform* counter = Child(points, "Counter");
        m_Timer = Part<NGUI::UILabel>(counter, "Timer");
        Child(counter, "Spacer");
        m_Points = Part<NGUI::UILabel>(counter, "Points");
        VexraEngine::GameObject* view = MakeSceneChild(Child(Child(Child(r, "List"), "Frame"), "Clip"), "View");
        view->AddComponent<NGUI::UIPanel>();
        view->AddComponent<NGUI::UIScrollView>();
        view->AddComponent<NGUI::UIWrapContent>()->itemSize = 100;
        auto* panel = root->AddComponent<TimedEventPanel>();
        panel->itemPrefab = MakeItem();
        return panel;
    }
    // The panel made and enabled with the first page answered.
    TimedEventPanel* OpenWithFirstPage(const std::vector<Row>& rows)
    {
        m_Server->SetPayload(1221, Page(0, 20, rows));
        TimedEventPanel* panel = MakePanel();
        const size_t before = m_Server->SeenCount();
        panel->get_gameObject()->SetActive(true);
        EXPECT_TRUE(Answered(before)) << LogText();
        Step();
        return panel;
    }
    size_t SeenOf(int32_t code) const
    {
        size_t n = 0;
        for (const GameTests::SeenFrame& seen : m_Server->Seen())
            n += seen.Int("code") == code ? 1 : 0;
        return n;
    }
    static VexraEngine::Transform* ItemAt(TimedEventPanel* panel, int32_t listIndex)
    {
        return panel->wrapContent->RowAt(listIndex);
    }
    static std::string LabelAt(VexraEngine::Transform* item, std::initializer_list<int32_t> path)
    {
        return Utf8Of(Game::ScreenParts::PartAt<NGUI::UILabel>(item, path)->get_text());
    }
    static std::string SpriteAt(VexraEngine::Transform* item, std::initializer_list<int32_t> path)
    {
        return Utf8Of(Game::ScreenParts::ChildAt(item, path)->GetComponent<NGUI::UISprite>()->get_spriteName());
    }
    static bool ShownAt(VexraEngine::Transform* item, std::initializer_list<int32_t> path)
    {
        return Game::ScreenParts::ChildAt(item, path)->get_gameObject()->get_activeSelf();
    }

    NGUI::UIAtlas* m_Atlas = nullptr;
    NGUI::UILabel* m_StateLabel = nullptr;
    NGUI::UILabel* m_Period = nullptr;
    NGUI::UILabel* m_Timer = nullptr;
    NGUI::UILabel* m_Points = nullptr;
};

// The countdown texts by their rules: whole hours at one hour exactly, minutes and seconds just
// below it, seconds below a minute, days only for the period, and nothing at zero.
TEST_F(RankedEventPanelTest, SpanTextsFollowTheWholeUnitsAndTheirWaits)
{
    TimedEventPanel* panel = MakePanel();
    struct Case
    {
        int64_t seconds;
        bool days;
        const char* text;
        float wait;  // 0: no text
    };
    const Case cases[] = {
        {3600, false, "1h0m", 60.0f}, {3599, false, "59m59s", 1.0f}, {59, false, "59s", 1.0f},
        {0, false, "", 0.0f},         {-5, true, "", 0.0f},           {93784, true, "1d2h", 60.0f},
        {93784, false, "2h3m", 60.0f},
    };
    for (const Case& c : cases)
    {
        cv::Str text = cv::EmptyString();
        VexraEngine::WaitForSeconds* wait = nullptr;
        const bool shown = panel->SpanText(TimeSpan(c.seconds * TimeSpan::TicksPerSecond), c.days, text, wait);
        EXPECT_EQ(shown, c.wait > 0.0f) << c.seconds;
        EXPECT_EQ(Utf8Of(text), c.text) << c.seconds;
        EXPECT_FLOAT_EQ(wait != nullptr ? wait->delay : 0.0f, c.wait) << c.seconds;
    }
}

// Below the maximum the timer counts down once a second and a point comes in; at the maximum one
// pass empties the timer and the countdown ends, so the next enable starts it again.
TEST_F(RankedEventPanelTest, PointsCountDownUntilFullThenTheTimerEmptiesAndTheRoutineEnds)
{
    TimedEventPanel* panel = OpenWithFirstPage(Rows(1, 3));
    EXPECT_EQ(Utf8Of(m_Points->get_text()), "3/5");
    EXPECT_EQ(Utf8Of(m_Timer->get_text()).substr(0, 2), "3m") << "200 s to the next point";
    // The server clock moves past the point: the next pass adds it.
    ServerClock::SetServerTime(ServerClock::Now().AddTicks(201 * TimeSpan::TicksPerSecond));
    Step(11);
    EXPECT_EQ(Utf8Of(m_Points->get_text()), "4/5");
    EXPECT_NE(panel->pointsCountdown, nullptr);

    ServerClock::SetServerTime(ServerClock::Now().AddTicks(3600 * TimeSpan::TicksPerSecond));
    Step(11);
    EXPECT_EQ(Utf8Of(m_Points->get_text()), "5/5");
    EXPECT_EQ(Utf8Of(m_Timer->get_text()), "");
    Step();
    EXPECT_EQ(panel->pointsCountdown, nullptr) << "ended after its last pass";
    panel->get_gameObject()->SetActive(false);
    panel->get_gameObject()->SetActive(true);
    EXPECT_NE(panel->pointsCountdown, nullptr);
}

// A recovery time from the far future never shows more than one interval, and is logged.
TEST_F(RankedEventPanelTest, ARecoveryTimeFarInTheFutureIsBoundedAndLogged)
{
    State()->chargeLastTime = DateTime(9000, 1, 1, 0, 0, 0);
    OpenWithFirstPage(Rows(1, 1));
    EXPECT_EQ(Utf8Of(m_Timer->get_text()), "5m0s");
    EXPECT_NE(LogText().find("The charge time lies after the server time"), std::string::npos) << LogText();
    Step(11);
    EXPECT_EQ(Utf8Of(m_Timer->get_text()).substr(0, 2), "4m") << "counting from the server time";
    EXPECT_EQ(Utf8Of(m_Points->get_text()), "3/5");
}

// The state box: closed with the time to the reset, and during the tally window the tally text
// with the period hidden (whether or not the event is open); both buttons refuse then.
TEST_F(RankedEventPanelTest, TheStateBoxShowsClosedWithThePeriodAndTheTallyWindowHidesIt)
{
    OpenWithFirstPage(Rows(1, 1));
    EXPECT_EQ(Utf8Of(m_StateLabel->get_text()), "CLOSED");
    EXPECT_TRUE(m_Period->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Utf8Of(m_Period->get_text()), "5d3h") << "Wednesday 8:00 to Monday 12:00, less the test's run";

    ServerClock::SetServerTime(DateTime(2026, 3, 30, 12, 5, 0));  // Monday, inside the window
    Step(601);  // the period waits a minute while a day is left
    EXPECT_EQ(Utf8Of(m_StateLabel->get_text()), "TALLY");
    EXPECT_FALSE(m_Period->get_gameObject()->get_activeSelf());
}

TEST_F(RankedEventPanelTest, DuringTheTallyWindowTheChallengeAndEntryShowTheTallyMessageAndSendNothing)
{
    TimedEventPanel* panel = OpenWithFirstPage(Rows(1, 1));
    ServerClock::SetServerTime(DateTime(2026, 3, 30, 12, 5, 0));
    const size_t before = m_Server->SeenCount();
    auto* record = cv::New<Game::Response1218Entry>();
    record->RankValue = 1;
    record->EndAt = Game::ServerClockState::ToUnixMillis(DateTime(2026, 3, 30, 12, 0, 0));
    Game::WeeklyEventManager::get_Instance()->eventRecord = record;
    for (void (TimedEventPanel::*click)() : {&TimedEventPanel::StartChallenge, &TimedEventPanel::OnClickEntry})
    {
        (panel->*click)();
        EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "ranked_tally");
    }
    Step(3);
    EXPECT_EQ(m_Server->SeenCount(), before);
}

// The first page from the server: ranks, the top-three badges, the escaped name, the avatar
// looked up lower-cased with its fallback, and the party of up to four.
TEST_F(RankedEventPanelTest, TheFirstPageFillsTheRowsWithBadgesNamesAvatarsAndParties)
{
    std::vector<Row> rows = Rows(1, 20);
    rows[0].name = "[ff0000]Red[-]";
    rows[1].avatar = "missing";
    rows[2].units = R"([{"characterId":100001,"level":12,"band":3},{"characterId":100002,"level":7,"band":1},)"
                    R"({"characterId":100001,"level":1,"band":1},{"characterId":100001,"level":2,"band":1},)"
                    R"({"characterId":100001,"level":3,"band":1}])";
    rows[3].units = "not json";
    TimedEventPanel* panel = OpenWithFirstPage(rows);
    ASSERT_EQ(SeenOf(1221), 1u);
    EXPECT_EQ(m_Server->Seen().back().Int("listArgB"), 20);
    ASSERT_EQ(State()->GetWeeklyListCount(), 20);
    // Each arriving entry goes before the list's last one: the server's first row ends last.
    std::vector<std::string> ranks, badges;
    for (int32_t i = 0; i < 4; ++i)
    {
        VexraEngine::Transform* item = ItemAt(panel, i);
        ASSERT_NE(item, nullptr) << i;
        ranks.push_back(LabelAt(item, {0}));
        badges.push_back(ShownAt(item, {0, 0}) ? "badge" : "-");
    }
    EXPECT_EQ(ranks, (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(badges, (std::vector<std::string>{"badge", "badge", "badge", "-"}));
    auto entryName = [&](int32_t i) { return Utf8Of(Game::RankingRow::Text(State()->GetWeeklyListEntry(i), 4)); };
    for (int32_t i = 0; i < 4; ++i)
    {
        VexraEngine::Transform* item = ItemAt(panel, i);
        const std::string name = entryName(i);
        SCOPED_TRACE(name);
        if (name == "[ff0000]Red[-]")
            EXPECT_EQ(LabelAt(item, {1}), Utf8Of(NGUI::NGUIText::EscapeSymbols(CV_LIT(u"[ff0000]Red[-]"))));
        else
            EXPECT_EQ(LabelAt(item, {1}), name);
        EXPECT_EQ(SpriteAt(item, {1, 0}), name == "p2" ? "avatar_default" : "hero");
        EXPECT_EQ(LabelAt(item, {2}), "Lv.20");
        int shownSlots = 0;
        for (int32_t s = 0; s < 4; ++s)
            shownSlots += ShownAt(item, {6, s, 0, 0}) ? 1 : 0;
        EXPECT_EQ(shownSlots, name == "p3" ? 4 : name == "p4" ? 0 : 1);
        if (name == "p5")
        {
            EXPECT_EQ(LabelAt(item, {6, 0, 1}), "Lv.12");
            EXPECT_EQ(SpriteAt(item, {6, 0, 2}), "frame_grade_3");
        }
    }
    EXPECT_NE(LogText().find("A ranking row's party text does not read"), std::string::npos) << LogText();
}

// Within 10 s of the last load the rows come from the cache; a pull past the end asks for the next
// page from the loaded count, and a pull while it runs asks nothing more.
TEST_F(RankedEventPanelTest, ReEnablingWithinTenSecondsSendsNothingAndAPullLoadsTheNextPage)
{
    TimedEventPanel* panel = OpenWithFirstPage(Rows(1, 20));
    panel->get_gameObject()->SetActive(false);
    panel->get_gameObject()->SetActive(true);
    Step(2);
    EXPECT_EQ(SeenOf(1221), 1u) << "the cache";
    EXPECT_TRUE(panel->wrapContent->get_gameObject()->get_activeSelf());

    m_Server->SetPayload(1221, Page(20, 20, Rows(21, 20)));
    const size_t before = m_Server->SeenCount();
    panel->LoadMoreRanking();
    panel->LoadMoreRanking();
    ASSERT_TRUE(Answered(before)) << LogText();
    Step();
    EXPECT_EQ(SeenOf(1221), 2u) << "one page while one runs";
    EXPECT_EQ(m_Server->Seen().back().Int("listArgA"), 20);
    EXPECT_EQ(State()->GetWeeklyListCount(), 40);
    EXPECT_TRUE(panel->scrollView->get_enabled());
}

// An answer of 10,000 rows with a negative offset and a 1 MB name: the list keeps 120, 100 rows
// show at most, the name is cut and logged once.
TEST_F(RankedEventPanelTest, AHugePageANegativeOffsetAndAHugeNameAreBoundedAndLogged)
{
    std::vector<Row> rows = Rows(1, 10000);
    // The server's second row is the list's first (each arriving entry goes before the last).
    rows[1].name = std::string(1 << 20, 'n');
    m_Server->SetPayload(1221, Page(-40, 10000, rows));
    TimedEventPanel* panel = MakePanel();
    const size_t before = m_Server->SeenCount();
    panel->get_gameObject()->SetActive(true);
    {
        // The answer's 10,000 records repeat one allocation pattern: the collector's stress run
        // meets it once, not ten thousand times.
        cv::GCStressPause pause;
        ASSERT_TRUE(Answered(before)) << LogText();
    }
    Step();
    EXPECT_EQ(State()->GetWeeklyListCount(), PlayerStateManager::kMaxWeeklyListEntries);
    EXPECT_NE(LogText().find("A weekly list page of 10000 entries: the list keeps 120, 9880 are dropped"), std::string::npos)
        << LogText();
    EXPECT_EQ(panel->wrapContent->maxIndex, TimedEventPanel::kMaxRows - 1);
    VexraEngine::Transform* first = ItemAt(panel, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LabelAt(first, {1}), std::string(Game::RankedRowParts::kMaxNameLength, 'n')) << "the name cut";
    panel->FillRankingItem(first->get_gameObject(), 0, 0);
    // Rows from 100 on are never shown, whatever the list holds.
    panel->FillRankingItem(first->get_gameObject(), 0, 119);
    EXPECT_FALSE(first->get_gameObject()->get_activeSelf()) << "rows past 100 are not shown";
    EXPECT_EQ(GameTests::LogCount("A ranking name longer than 64 characters is cut"), 1u) << "logged once a load";
}

// A pending play whose first value is 599,999 asks first; one of 600,000 or more does not.
TEST_F(RankedEventPanelTest, APendingPlayBelowTheLimitAsksBeforeTheChallenge)
{
    TimedEventPanel* panel = OpenWithFirstPage(Rows(1, 1));
    Game::DataRecordSet* records = Game::DataRecordSet::get_Instance();
    records->current = cv::New<Game::DataRecord>();
    records->firstValue = 599999;
    const size_t before = SeenOf(1309);
    panel->OnClickChallenge();
    ASSERT_NE(Game::MessageBoxManager::LastDialog(), nullptr);
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastDialog()->text), "ranked_pending_play");
    Game::MessageBoxManager::LastDialog()->open = false;
    Step(3);
    EXPECT_EQ(SeenOf(1309), before);
    records->firstValue = 600000;
    const size_t seen = m_Server->SeenCount();
    panel->OnClickChallenge();
    ASSERT_TRUE(Answered(seen)) << LogText();
    EXPECT_EQ(SeenOf(1309), before + 1);
}

// One point sends the challenge once however often it is tapped; none offers the refill; refills
// used up show their message and send nothing.
TEST_F(RankedEventPanelTest, TheChallengeSpendsAPointOnceAndWithoutPointsOffersOrRefusesTheRefill)
{
    TimedEventPanel* panel = OpenWithFirstPage(Rows(1, 1));
    State()->status->chargeCount = 1;
    const size_t before = m_Server->SeenCount();
    panel->OnClickChallenge();
    panel->OnClickChallenge();
    ASSERT_TRUE(Answered(before)) << LogText();
    Step(3);
    EXPECT_EQ(SeenOf(1309), 1u);
    EXPECT_EQ(Game::UserProfile::get_Instance()->GetModeCode(), 3);

    State()->status->chargeCount = 0;
    State()->chargeLastTime = ServerClock::Now();
    panel->challengePending = false;
    panel->StartChallenge();
    Game::MessageDialog* dialog = Game::MessageBoxManager::LastDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->type, 2);
    EXPECT_EQ(Utf8Of(dialog->iconName), "icon_gem");
    EXPECT_EQ(Utf8Of(dialog->valueText), "100") << "the price of the first refill";
    TimedEventPanel::SetRefillCount(2);
    const size_t sent = m_Server->SeenCount();
    panel->StartChallenge();
    ASSERT_NE(Game::MessageBoxManager::LastDialog(), nullptr);
    EXPECT_EQ(Game::MessageBoxManager::LastDialog()->type, 0);
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastDialog()->text), "ranked_refills_used_up");
    Step(3);
    EXPECT_EQ(m_Server->SeenCount(), sent);
}

// --- the history ------------------------------------------------------------------------------------

using Game::RankedEventHistoryPanel;

struct Record
{
    int64_t id;
    std::string name;
    int32_t state;
    int64_t millis;
};

std::string HistoryPage(int32_t offset, int32_t count, const std::vector<Record>& records)
{
    std::string answer = ReplyWriter().Int32(offset).Int32(count).Int32(static_cast<int32_t>(records.size())).Get();
    for (const Record& r : records)
    {
        ReplyWriter part;
        part.BeginPart();
        part.Int64(r.id).Int64(900 + r.id).Text(r.name).Int32(r.state).Int64(r.millis).Int32(4).Int32(0).Int32(31).Int32(1800);
        part.Text(R"([{"characterId":100001,"level":9,"band":2}])").Text("[]").Text("");
        part.EndPart();
        answer += part.Get();
    }
    return answer;
}

class RankedEventHistoryTest : public RankedEventPanelTest
{
protected:
    void SetUp() override
    {
        RankedEventPanelTest::SetUp();
        if (HasFatalFailure())
            return;
        Game::ModelTable::get_Instance()->Set(CV_LIT(RankedEventHistoryPanel::kMaxClaimsKey), CV_LIT(u"5"));
        Game::Localization::SetOverride(CV_LIT(RankedEventHistoryPanel::kElapsedSecondsKey), CV_LIT(u"{0}s ago"));
        m_Server->SetPayload(1323, ReplyWriter().Int32(1).Int32(2).Get());
    }
    void TearDown() override
    {
        NGUI::UIButton::current = nullptr;
        RankedEventPanelTest::TearDown();
    }
    RankedEventHistoryPanel* MakeHistory()
    {
        VexraEngine::GameObject* prefab = MakeSceneChild(nullptr, "HistoryItem");
        VexraEngine::Transform* t = prefab->get_transform();
        prefab->AddComponent<Game::IntTag>();
        Part<NGUI::UILabel>(t, "Name");
        Part<NGUI::UILabel>(t, "Level");
        VexraEngine::Transform* score = Child(t, "Score");
        Part<NGUI::UILabel>(score, "Value");
        Part<NGUI::UISprite>(score, "Emblem");
        Part<NGUI::UILabel>(score, "TierName");
        Part<NGUI::UILabel>(t, "Time");
        Part<NGUI::UIButton>(t, "Claim");
        AddParty(t);
        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "History");
        root->SetActive(false);
        VexraEngine::Transform* frame = Child(root->get_transform(), "Frame");
        VexraEngine::GameObject* view = MakeSceneChild(Child(frame, "Clip"), "View");
        view->AddComponent<NGUI::UIPanel>();
        view->AddComponent<NGUI::UIScrollView>();
        view->AddComponent<NGUI::UIWrapContent>()->itemSize = 100;
        Child(frame, "Empty");
        m_Claims = Part<NGUI::UILabel>(root->get_transform(), "Claims");
        auto* panel = root->AddComponent<RankedEventHistoryPanel>();
        panel->itemPrefab = prefab;
        return panel;
    }
    RankedEventHistoryPanel* OpenWith(const std::vector<Record>& records)
    {
        m_Server->SetPayload(1223, HistoryPage(0, 20, records));
        RankedEventHistoryPanel* panel = MakeHistory();
        panel->get_gameObject()->SetActive(true);
        EXPECT_TRUE(PumpUntil([&] { return SeenOf(1323) >= 1 && m_Client->PendingCount() == 0; })) << LogText();
        Step();
        return panel;
    }
    void ClickClaim(RankedEventHistoryPanel* panel, int32_t index)
    {
        VexraEngine::Transform* item = panel->wrapContent->RowAt(index);
        ASSERT_NE(item, nullptr);
        NGUI::UIButton::current = Game::UIManager::FindNamed(item, RankedEventHistoryPanel::kClaimName)->GetComponent<NGUI::UIButton>();
        panel->OnClaim();
    }
    NGUI::UILabel* m_Claims = nullptr;
};

TEST_F(RankedEventHistoryTest, ElapsedTextsUseWholeHoursThenMinutesThenSecondsAndNothingAtZero)
{
    const struct
    {
        int64_t seconds;
        const char* text;
    } cases[] = {{30 * 3600 + 5 * 60, "30h5m"}, {125, "2m5s"}, {42, "42s ago"}, {0, ""}, {-90, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(Utf8Of(RankedEventHistoryPanel::ElapsedText(TimeSpan(c.seconds * TimeSpan::TicksPerSecond))), c.text)
            << c.seconds;
}

// An empty history loads its first page and the claims used; each record shows its name, level,
// score, party and age, and a claim button only while it can be claimed.
TEST_F(RankedEventHistoryTest, TheFirstPageShowsTheRecordsTheirAgeAndClaimButtonsAndTheClaimsUsed)
{
    const int64_t now = ServerClock::NowUnixMillis();
    RankedEventHistoryPanel* panel = OpenWith(
        {{1, "[b]A", 1, now - (30 * 3600 + 5 * 60) * 1000LL}, {2, "B", 2, now + 60000}, {3, "C", 2, now - 42500}});
    ASSERT_EQ(State()->GetPendingEntryCount(), 3);
    EXPECT_EQ(Utf8Of(m_Claims->get_text()), "2/5");
    std::vector<std::string> seen;
    for (int32_t i = 0; i < 3; ++i)
    {
        VexraEngine::Transform* item = panel->wrapContent->RowAt(i);
        ASSERT_NE(item, nullptr);
        const bool claim = Game::UIManager::FindNamed(item, RankedEventHistoryPanel::kClaimName)->get_gameObject()->get_activeSelf();
        seen.push_back(LabelAt(item, {1}) + " " + LabelAt(item, {2, 0}) + " " +
                       Utf8Of(Game::UIManager::FindNamed(item, RankedEventHistoryPanel::kTimeName)->GetComponent<NGUI::UILabel>()->get_text()) +
                       (claim ? " claim" : ""));
    }
    std::sort(seen.begin(), seen.end());
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "Lv.31 1800 ") << "a record from the future shows no age";
    EXPECT_EQ(seen[1], "Lv.31 1800 30h5m claim");
    // The ages are taken on the running clock: the record 42.5 s old reads 42 s, or a little more
    // when the page took that long to arrive (a slow run under the collector's stress).
    const int64_t waited = (ServerClock::NowUnixMillis() - now) / 1000;
    int seconds = -1;
    EXPECT_EQ(std::sscanf(seen[2].c_str(), "Lv.31 1800 %ds ago", &seconds), 1) << seen[2];
    EXPECT_GE(seconds, 42) << seen[2];
    EXPECT_LE(seconds, 42 + waited + 1) << seen[2];
    EXPECT_FALSE(panel->selfTransform->GetChild(0)->GetChild(1)->get_gameObject()->get_activeSelf()) << "no empty state";
}

// A claim tapped twice sends one request; at the maximum of claims the message and no request.
TEST_F(RankedEventHistoryTest, AClaimIsSentOnceAndClaimsAtTheMaximumAreRefused)
{
    const int64_t now = ServerClock::NowUnixMillis();
    RankedEventHistoryPanel* panel = OpenWith({{1, "A", 1, now}, {2, "B", 1, now}});
    const size_t before = m_Server->SeenCount();
    const int32_t claimable = 0;
    ClickClaim(panel, claimable);
    ClickClaim(panel, claimable);
    ASSERT_TRUE(Answered(before)) << LogText();
    Step(3);
    EXPECT_EQ(SeenOf(1400), 1u);

    State()->pendingCount = 5;
    const size_t sent = m_Server->SeenCount();
    ClickClaim(panel, 1 - claimable);
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "ranked_claims_used_up");
    Step(3);
    EXPECT_EQ(m_Server->SeenCount(), sent);
}
}  // namespace RankedEventPanelTests
