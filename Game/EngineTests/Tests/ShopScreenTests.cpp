// The shop screen (popup 100) on scene objects over the engine's clock and a fake server clock:
// the countdown lines and their waits, the header countdowns (the term ending while the screen is
// open, the daily reset's minute wait, the offer countdowns ended by a mode change), the mode
// switch's store wait and scroll-reset rule, closing, and the term and entry actions' requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/Localization.h"
#include "Game/Common/ServerClock.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/ProfileRecords.h"
#include "Game/Player/Results/TermRewards.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Stores/ServerDataList.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Shop/EventScreen.h"
#include "Kits/NGUI/UILabel.h"

namespace ShopScreenTests
{
using Game::CountdownWait;
using Game::EventScreen;
using Game::ServerClock;
using System::DateTime;
using System::TimeSpan;

struct SentRecord
{
    int32_t code;
    std::string kind, number;
};

std::vector<SentRecord>& Sent()
{
    static std::vector<SentRecord> sent;
    return sent;
}

bool ShopRecordSender(Game::UserValueRecord* record, Game::RequestDone*)
{
    Sent().push_back({record->code, Utf8Of(record->text1), Utf8Of(record->text2)});
    return true;
}

cv::Str L(const char16_t* text)
{
    return cv::Str(cv::NewString(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text))));
}

TimeSpan Span(int64_t days, int64_t hours, int64_t minutes, int64_t seconds)
{
    return TimeSpan(((days * 24 + hours) * 60 + minutes) * TimeSpan::TicksPerMinute + seconds * TimeSpan::TicksPerSecond);
}

class ShopScreenTest : public GameClockSceneTest
{
protected:
    void SetUp() override
    {
        GameClockSceneTest::SetUp();
        m_Prefs.Create("shop-screen");
        m_Prefs.NewStart();
        Game::UserProfile::get_Instance()->CreateNew(CV_LIT(u""), 1, false);
        Game::GameSceneManager::SetInstance(MakeSceneChild(nullptr, "SceneManager")->AddComponent<Game::GameSceneManager>());
        Game::RequestParams::SetSender(&ShopRecordSender);
        Sent().clear();
        ServerClock::SetServerTime(DateTime(2026, 5, 4, 10, 0, 0));
        for (auto [key, text] : {std::pair{EventScreen::kHoursFormatKey, u"{0}h{1}m"},
                                 {EventScreen::kMinutesFormatKey, u"{0}m{1}s"},
                                 {EventScreen::kSecondsFormatKey, u"{0}s"},
                                 {EventScreen::kDaysFormatKey, u"{0}d"},
                                 {EventScreen::kTermOverKey, u"OVER"},
                                 {EventScreen::kTermPurchaseFormatKey, u"Buy for {0}?"},
                                 {EventScreen::kCounterFormatKey, u"Use {0}?"},
                                 {EventScreen::kRenewalKey, u"Renew?"}})
            Game::Localization::SetOverride(L(key), L(text));
    }
    void TearDown() override
    {
        Game::RequestParams::SetSender(nullptr);
        Game::TermRewards::get_Instance()->Clear();
        Game::Localization::ClearOverrides();
        ServerClock::ResetForTests();
        m_Prefs.Remove();
        GameClockSceneTest::TearDown();
    }

    static VexraEngine::Transform* Child(VexraEngine::Transform* parent, const char* name)
    {
        return MakeSceneChild(parent, name)->get_transform();
    }
    static NGUI::UILabel* LabelChild(VexraEngine::Transform* parent, const char* name)
    {
        return MakeSceneChild(parent, name)->AddComponent<NGUI::UILabel>();
    }
    // The screen's tree: the step and offer panels (children 0 and 1), the pack and entry panels,
    // the header objects, the flag child and the wait overlay.
    EventScreen* MakeScreen(bool storeReady = true)
    {
        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "EventScreen");
        root->SetActive(false);
        VexraEngine::Transform* at = root->get_transform();
        Child(Child(at, "StepPanel"), "StepGrid");
        Child(Child(at, "OfferPanel"), "OfferGrid");
        Child(Child(at, "PackPanel"), "PackGrid");
        Child(Child(at, "EntryPanel"), "EntryGrid");
        stepLabel = LabelChild(at, "StepCountdown");
        VexraEngine::Transform* term = Child(at, "TermGroup");
        termCount = LabelChild(term, "Count");
        termCountdown = LabelChild(termCount->get_transform(), "Countdown");
        VexraEngine::Transform* reset = Child(at, "ResetGroup");
        resetCountdown = LabelChild(Child(reset, "Box"), "Countdown");
        doneMarker = Child(at, "DoneMarker");
        flag = Child(at, "AutoOpenFlag");
        VexraEngine::GameObject* overlay = MakeSceneChild(at, "WaitOverlay");
        overlay->SetActive(!storeReady);
        auto* screen = root->AddComponent<EventScreen>();
        screen->storeWaitOverlay = overlay;
        root->SetActive(true);
        return screen;
    }
    static std::string Text(NGUI::UILabel* label) { return Utf8Of(label->get_text()); }
    static bool Shown(VexraEngine::Component* part) { return part->get_gameObject()->get_activeSelf(); }
    static bool Shown(VexraEngine::Transform* at) { return at->get_gameObject()->get_activeSelf(); }
    // Moves the server clock on and runs frames of 0.1 s.
    void Advance(int64_t seconds, int frames)
    {
        ServerClock::SetServerTime(ServerClock::Now().AddTicks(seconds * TimeSpan::TicksPerSecond));
        Step(frames);
    }

    GamePrefsFolder m_Prefs;
    NGUI::UILabel* stepLabel = nullptr;
    NGUI::UILabel* termCount = nullptr;
    NGUI::UILabel* termCountdown = nullptr;
    NGUI::UILabel* resetCountdown = nullptr;
    VexraEngine::Transform* doneMarker = nullptr;
    VexraEngine::Transform* flag = nullptr;
};

// The display rule over a table of remaining times: the line, its numbers (the components, so 27
// hours show 3) and the wait; the offer countdowns add the days line and hide past 31 days.
TEST_F(ShopScreenTest, CountdownLinesPickTheFormatTheComponentsAndTheWait)
{
    struct Case
    {
        TimeSpan remaining;
        bool offer;
        const char* text;
        CountdownWait wait;
    };
    const Case cases[] = {
        {Span(0, 2, 5, 0), false, "2h5m", CountdownWait::Slow},
        {Span(0, 0, 59, 59), false, "59m59s", CountdownWait::Fast},
        {Span(0, 0, 0, 30), false, "30s", CountdownWait::Fast},
        {Span(0, 27, 0, 0), false, "3h0m", CountdownWait::Slow},
        {Span(0, 0, 1, 0), false, "1m0s", CountdownWait::Fast},
        {Span(0, 0, 0, 0), false, "", CountdownWait::Ended},
        {Span(0, 0, 0, -5), false, "", CountdownWait::Ended},
        {Span(40, 0, 0, 0), true, "", CountdownWait::Hidden},
        {Span(31, 1, 0, 0), true, "", CountdownWait::Hidden},
        {Span(31, 0, 0, 0), true, "31d", CountdownWait::Slow},
        {Span(3, 4, 0, 0), true, "3d", CountdownWait::Slow},
        {Span(0, 5, 0, 0), true, "5h0m", CountdownWait::Slow},
        {Span(0, 0, 0, 9), true, "9s", CountdownWait::Fast},
    };
    for (const Case& c : cases)
    {
        cv::Str text = cv::EmptyString();
        const CountdownWait wait = c.offer ? EventScreen::OfferLine(c.remaining, text) : EventScreen::CountdownLine(c.remaining, text);
        EXPECT_EQ(wait, c.wait) << c.text << " at " << c.remaining.get_Ticks();
        EXPECT_EQ(Utf8Of(text), c.text) << c.remaining.get_Ticks();
    }
}

// The daily reset 2 h 5 min away: the hours line, unchanged a few seconds on (it waits the shared
// 60 s), the next minute after 60 s; at 59 min 59 s the minutes line ticks every second.
TEST_F(ShopScreenTest, TheDailyResetCountdownWaitsAMinuteOnHoursAndASecondOnMinutes)
{
    // Thirty seconds more than the round figures: the clock runs on while the test steps its 600
    // frames, which take seconds under the collector's stress runs on a loaded machine.
    ServerClock::SetServerTime(DateTime(2026, 5, 4, 21, 55, 0).AddTicks(-TimeSpan::TicksPerSecond * 30));
    EventScreen* screen = MakeScreen();
    screen->countdownRoutine = screen->StepResetCountdown(stepLabel);
    EXPECT_EQ(Text(stepLabel), "2h5m");
    Advance(5, 12);
    EXPECT_EQ(Text(stepLabel), "2h5m") << "still waiting the minute";
    Advance(55, 590);
    EXPECT_EQ(Text(stepLabel), "2h4m");

    ServerClock::SetServerTime(DateTime(2026, 5, 4, 23, 0, 0).AddTicks(TimeSpan::TicksPerSecond / 2));
    screen->StopCountdownRoutine();
    screen->countdownRoutine = screen->StepResetCountdown(stepLabel);
    EXPECT_EQ(Text(stepLabel), "59m59s");
    Advance(1, 11);
    EXPECT_EQ(Text(stepLabel), "59m58s");
    EXPECT_NE(screen->countdownRoutine, nullptr);
}

// Mode 5 with a term ending 2 s from now: the count label, the seconds ticking, then the term-over
// text on a label that stays shown, and the handle cleared.
TEST_F(ShopScreenTest, TheTermEndingWhileTheScreenIsOpenShowsTheTermOverText)
{
    Game::ModelTable::get_Instance()->Set(CV_LIT(EventScreen::kTermCountKey), CV_LIT(u"300"));
    Game::ModelTable::get_Instance()->Set(CV_LIT(Game::TermRewards::kTermSecondsKey), CV_LIT(u"2"));
    Game::TermRewards::get_Instance()->ApplyTermReply(CV_LIT(u"[]"), ServerClock::NowUnixMillis() + 500);
    EventScreen* screen = MakeScreen();
    screen->SetMode(5);
    EXPECT_TRUE(Shown(termCount->get_transform()->get_parent()));
    EXPECT_FALSE(Shown(doneMarker));
    EXPECT_EQ(Text(termCount), "300");
    EXPECT_EQ(Text(termCountdown), "2s");
    ASSERT_NE(screen->countdownRoutine, nullptr);
    Advance(3, 11);
    EXPECT_EQ(Text(termCountdown), "OVER");
    EXPECT_TRUE(Shown(termCountdown));
    Step(2);
    EXPECT_EQ(screen->countdownRoutine, nullptr);
    // Reopened after the end: the done marker, no term group.
    screen->SetMode(5);
    EXPECT_TRUE(Shown(doneMarker));
    EXPECT_FALSE(Shown(termCount->get_transform()->get_parent()));
}

// An offer countdown of mode 4 ticks until the mode changes, then never again; one ending in 40
// days hides its label at once.
TEST_F(ShopScreenTest, LeavingThePackModeStopsEveryOfferCountdown)
{
    EventScreen* screen = MakeScreen();
    screen->SetMode(4);
    NGUI::UILabel* first = LabelChild(screen->get_transform(), "OfferA");
    NGUI::UILabel* far = LabelChild(screen->get_transform(), "OfferB");
    screen->OfferEndCountdown(first, ServerClock::Now().AddTicks(30 * TimeSpan::TicksPerSecond + TimeSpan::TicksPerSecond / 2));
    screen->OfferEndCountdown(far, ServerClock::Now().AddTicks(40 * TimeSpan::TicksPerDay));
    EXPECT_EQ(Text(first), "30s");
    EXPECT_FALSE(Shown(far));
    Advance(1, 11);
    EXPECT_EQ(Text(first), "29s");
    screen->SetMode(0);
    Advance(5, 30);
    EXPECT_EQ(Text(first), "29s") << "stopped with the mode";
}

// While the store is not ready the overlay shows and a tab keeps the mode; once ready the kept
// mode is built. The scroll reset is cleared only by a different mode through SetMode, never by
// Refresh.
TEST_F(ShopScreenTest, TheStoreWaitKeepsTheModeAndOnlyAnotherModeClearsTheScrollReset)
{
    EventScreen* screen = MakeScreen(false);
    screen->mode = 2;
    screen->SetMode(3);
    EXPECT_EQ(screen->mode, 2) << "waiting: the mode is not stored";
    screen->storeWaitOverlay->SetActive(false);
    screen->listScrollReset = true;
    screen->SetMode(2);
    EXPECT_TRUE(screen->listScrollReset) << "the same mode";
    screen->Refresh(0);
    EXPECT_TRUE(screen->listScrollReset) << "Refresh stores the mode first";
    screen->SetMode(3);
    // Cleared by the other mode, then set again by that mode's list when it scrolled back.
    EXPECT_TRUE(screen->listScrollReset);
    EXPECT_EQ(screen->mode, 3);
}

// The close button leaves the auto-open preference at 0; the flag child follows the opening.
TEST_F(ShopScreenTest, ClosingLeavesTheAutoOpenPreferenceAtZero)
{
    EventScreen* screen = MakeScreen();
    VexraEngine::PlayerPrefs::SetInt(cv::Str(EventScreen::kAutoOpenPref), 1);
    screen->Setup(true);
    screen->ApplyOpenedFlag();
    EXPECT_TRUE(Shown(flag));
    screen->Setup(false);
    screen->ApplyOpenedFlag();
    EXPECT_FALSE(Shown(flag));
    screen->OnClose();
    EXPECT_EQ(VexraEngine::PlayerPrefs::GetInt(cv::Str(EventScreen::kAutoOpenPref), 1), 0);
}

// A term count of 300 with 299 of the second currency: the confirmation, then on confirm only the
// shortage message, nothing sent.
TEST_F(ShopScreenTest, TheTermPurchaseShortOfTheSecondCurrencyShowsOnlyTheShortage)
{
    Game::ModelTable::get_Instance()->Set(CV_LIT(EventScreen::kTermCountKey), CV_LIT(u"300"));
    Game::UserProfile::get_Instance()->SetCurrencyB(299);
    EventScreen* screen = MakeScreen();
    screen->mode = 5;
    screen->OnPrimaryButton();
    Game::MessageDialog* box = Game::MessageBoxManager::LastDialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Utf8Of(box->text), "Buy for 300?");
    EXPECT_EQ(box->type, 2);
    box->Confirm();
    EXPECT_EQ(Game::MessageBoxManager::LastKey(), Game::MessageBoxManager::CurrencyBShortageKey());
    EXPECT_TRUE(Sent().empty());
    Game::UserProfile::get_Instance()->SetCurrencyB(300);
    screen->OnPrimaryButton();
    Game::MessageBoxManager::LastDialog()->Confirm();
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].code, 59);
    EXPECT_EQ(Sent()[0].kind, "term_buy");
}

// The entry action with a counter of 2: the counter text, then action 80 with the counter's kind
// and no currency check; twice, with two different random numbers.
TEST_F(ShopScreenTest, TheEntryActionSendsAction80WithAFreshNumberEachTime)
{
    Game::ServerDataList::get_Instance()->SetValue(CV_LIT(EventScreen::kCounterKey), 2);
    Game::UserProfile::get_Instance()->SetCurrencyB(0);
    EventScreen* screen = MakeScreen();
    screen->mode = 6;
    for (int i = 0; i < 2; ++i)
    {
        screen->OnPrimaryButton();
        Game::MessageDialog* box = Game::MessageBoxManager::LastDialog();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(Utf8Of(box->text), "Use 2?");
        box->Confirm();
    }
    ASSERT_EQ(Sent().size(), 2u);
    for (const SentRecord& sent : Sent())
    {
        EXPECT_EQ(sent.code, 80);
        EXPECT_EQ(sent.kind, "entry_count");
        EXPECT_FALSE(sent.number.empty());
    }
    EXPECT_NE(Sent()[0].number, Sent()[1].number);
    Game::ServerDataList::get_Instance()->SetValue(CV_LIT(EventScreen::kCounterKey), 0);
}

// Rows patched into the event table are found by their kind.
TEST_F(ShopScreenTest, PatchedOffersAreFoundByTheirKind)
{
    Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
    ASSERT_EQ(data->get_EventTable()->MergeAllJson(CV_LIT(
                  u"[{\"id\":100901,\"key1\":\"offer_x\",\"key2\":\"shop_offer\"},{\"id\":100902,\"key2\":\"shop_pack\"}]")),
              2);
    cv::List<Game::EventRecord*>* found = EventScreen::OffersOfKind(CV_LIT(EventScreen::kOfferKind));
    ASSERT_EQ(found->get_Count(), 1);
    EXPECT_EQ(Utf8Of(found->get_Item(0)->key1), "offer_x");
    data->get_EventTable()->Clear();
}
// A pack click (mode 4) on a look the player neither owns nor holds an active purchase of opens
// the purchase popup (no notice); an active purchase of the offer, as the profile's event entry
// tells it (a 7-day term bought 2 days ago), shows the unavailable notice; one whose term has
// passed (bought 10 days ago, the offer not kept open) no longer does.
TEST_F(ShopScreenTest, APackClickOnAnActivePurchaseShowsTheUnavailableNotice)
{
    Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
    ASSERT_EQ(data->get_EventTable()->MergeAllJson(CV_LIT(
                  u"[{\"id\":100951,\"key1\":\"pack_x\",\"key2\":\"shop_pack\",\"key6\":\"preset_starter_a\",\"value3\":7}]")),
              1);
    EventScreen* screen = MakeScreen();
    screen->mode = 4;
    screen->offers = EventScreen::OffersOfKind(CV_LIT(EventScreen::kPackKind));
    screen->presets = data->get_CharacterPresetTable()->GetAll();
    int32_t lookId = -1;
    for (Game::CharacterPresetRecord* look : *screen->presets)
        if (Utf8Of(look->skinKey) == "preset_starter_a")
            lookId = look->id;
    ASSERT_NE(lookId, -1);
    auto* progress = cv::New<cv::List<Game::EventProgressRecord*>>();
    Game::UserProfile::get_Instance()->set_EventProgress(progress);
    const int64_t now = Game::ServerClockState::ToUnixSeconds(ServerClock::Now());
    const int32_t before = Game::MessageBoxManager::ShownCount();
    screen->OnItemClicked(lookId);
    EXPECT_EQ(Game::MessageBoxManager::ShownCount(), before) << "no purchase: the popup, no notice";

    auto* entry = cv::New<Game::EventProgressRecord>();
    entry->eventId = 100951;
    entry->valueA = 1;
    entry->startTime = now - 2 * 86400;
    progress->Add(entry);
    screen->OnItemClicked(lookId);
    EXPECT_EQ(Game::MessageBoxManager::ShownCount(), before + 1);
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "shop_unavailable");

    entry->startTime = now - 10 * 86400;
    screen->OnItemClicked(lookId);
    EXPECT_EQ(Game::MessageBoxManager::ShownCount(), before + 1) << "the term has passed";
    Game::UserProfile::get_Instance()->set_EventProgress(cv::New<cv::List<Game::EventProgressRecord*>>());
    data->get_EventTable()->Clear();
}
}  // namespace ShopScreenTests
