// The battle talk lines over the compiled-in StageTextTable rows: the six condition kinds against
// units of the test's own, the choice of Select (its chance, the pending one-time talks, the two
// weight lists) with the game's rolls seeded, the shares of 10,000 picks, and the one-time list
// kept in the encrypted preferences across a restart and when what is stored is not usable.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/BattleUnitList.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Common/SeededRandomSource.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/Common/Localization.h"
#include "Game/UI/BattleTalk/BattleTalk.h"
#include "Game/UI/PlayHud/FollowTargetHud.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/NGUI/UILabel.h"

namespace BattleTalkTests
{
using Game::BattleTalkCondition;
using Game::BattleTalkManager;

// The game's rolls from a seed, counted.
class CountingSource final : public Game::RandomSource
{
public:
    explicit CountingSource(uint64_t seed) : m_Source(seed) {}
    double NextDouble() override { return ++draws, m_Source.NextDouble(); }
    int32_t Next(int32_t low, int32_t high) override { return ++draws, m_Source.Next(low, high); }
    int32_t draws = 0;

private:
    Game::SeededRandomSource m_Source;
};

class BattleTalkTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        Game::BattleUnitList::get_Instance()->PlayerUnits->Clear();
        Game::SecurePrefs::SetString(CV_LIT(u"battle_talk_pending"), cv::EmptyString());
        CapturedLog::Lines().clear();
        Game::GameLog::SetSink(&CapturedLog::Capture);
        Game::RandomUtil::SetSource(&m_Rolls);
    }
    void TearDown() override
    {
        Game::RandomUtil::SetSource(nullptr);
        Game::GameLog::SetSink(nullptr);
        Game::BattleUnitList::get_Instance()->PlayerUnits->Clear();
        BattleTalkCondition::SetCounter(nullptr);
        FieldSceneTest::TearDown();
    }
    // Units of hit points hp of maxHp and skill points sp of maxSp, not characters.
    static void Units(int32_t count, int32_t hp = 60, int32_t maxHp = 60, int32_t sp = 60, int32_t maxSp = 60)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            GameTests::TestUnitController* model = GameTests::TestUnitController::Make(1, i + 1, hp, maxHp);
            model->sp = sp, model->maxSp = maxSp;
            auto* unit = cv::New<Game::BattleUnit>();
            unit->SetController(model);
            Game::BattleUnitList::get_Instance()->PlayerUnits->Add(unit);
        }
    }
    static Game::StageTextRecord* Row(int32_t id)
    {
        return Game::MasterDataRegistry::get_Instance()->get_StageTextTable()->Get(id);
    }
    // A manager of the compiled-in rows that talks at every call.
    static BattleTalkManager* Manager()
    {
        auto* manager = cv::New<BattleTalkManager>();
        manager->Load();
        manager->chancePercent = 100;
        return manager;
    }
    // Two units with bodies, and the speech window the popup manager keeps (hidden): a follow
    // component, the label (returned) at child 0 of child 0.
    NGUI::UILabel* TwoSpeakersAndTheirWindow(Game::UIFollowTargetHud*& follow)
    {
        Units(2);
        for (int32_t i = 0; i < 2; ++i)
            Game::BattleUnitList::get_Instance()->GetAt(i)->root =
                static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(MakeGameObject(i == 0 ? "First" : "Second"))));
        GameObject* windowObject = MakeGameObject("Speech");
        follow = AddScript<Game::UIFollowTargetHud>(windowObject);
        auto* label = AddScript<NGUI::UILabel>(MakeGameObject("Text", &TransformOf(MakeGameObject("Window", &TransformOf(windowObject)))));
        windowObject->Deactivate();
        Game::PopupManager::GetInstance()->speechWindow = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(windowObject)));
        return label;
    }
    static std::set<int32_t> PendingIds(BattleTalkManager* manager)
    {
        std::set<int32_t> ids;
        for (Game::BattleTalkEntry* e : *manager->pending)
            ids.insert(e->id);
        return ids;
    }
    static std::set<int32_t> OneTimeIds()
    {
        std::set<int32_t> ids;
        for (Game::StageTextRecord* r : *Game::MasterDataRegistry::get_Instance()->get_StageTextTable()->GetAll())
            if (r->oneTimeFlag != 0)
                ids.insert(r->id);
        return ids;
    }

    CountingSource m_Rolls{20270103};
};

TEST_F(BattleTalkTest, EachConditionKindTestsItsValueOfUnitZeroAfterTheUnitCount)
{
    auto* table = Game::MasterDataRegistry::get_Instance()->get_StageTextTable();
    const cv::Str none = cv::EmptyString();
    static int32_t counted = 0;
    BattleTalkCondition::SetCounter([](int32_t, cv::Str) { return counted; });
    const struct
    {
        const char* name;
        int32_t kind, minUnits, threshold, units, hp, maxHp, sp, maxSp, count;
        bool holds;
    } cases[] = {
        {"kind 1, four units asked for, three there", 1, 4, 100, 3, 60, 60, 60, 60, 0, false},
        {"kind 1, threshold 100 at full health", 1, 1, 100, 3, 60, 60, 60, 60, 0, true},
        {"kind 1, 50 <= 50", 1, 1, 50, 1, 30, 60, 60, 60, 0, true},
        {"kind 1, 51 > 50", 1, 1, 50, 1, 31, 60, 60, 60, 0, false},
        {"kind 2, 50 < 50 fails", 2, 1, 50, 1, 60, 60, 30, 60, 0, false},
        {"kind 2, 48 < 50", 2, 1, 50, 1, 60, 60, 29, 60, 0, true},
        {"kind 2, a maximum of 0 and no value", 2, 1, 1, 1, 60, 60, 0, 0, 0, true},
        {"kind 2, a maximum of 0 and a value", 2, 1, 100, 1, 60, 60, 5, 0, 0, false},
        {"kind 3, no character: the reserve is the tunable, 100", 3, 1, 100, 1, 60, 60, 60, 60, 0, false},
        {"kind 3, 100 < 101", 3, 1, 101, 1, 60, 60, 60, 60, 0, true},
        {"kind 0, threshold 1 and nothing counted", 0, 1, 1, 1, 60, 60, 60, 60, 0, true},
        {"kind 0, threshold 1 and one counted", 0, 1, 1, 1, 60, 60, 60, 60, 1, false},
        {"kind 4, 2 < 3", 4, 1, 3, 1, 60, 60, 60, 60, 2, true},
        // Unit 0 must be a character for kind 5: any other unit keeps the talk unsaid.
        {"kind 5, unit 0 no character", 5, 1, 1000, 1, 60, 60, 60, 60, 0, false},
    };
    int32_t id = 499000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Game::BattleUnitList::get_Instance()->PlayerUnits->Clear();
        Units(c.units, c.hp, c.maxHp, c.sp, c.maxSp);
        counted = c.count;
        ++id;
        ASSERT_TRUE(
            table->AddRow(id, id, 0, 1, 1, c.minUnits, none, c.threshold, none, none, none, none, none, none, none, none));
        BattleTalkCondition* condition = BattleTalkCondition::Make(c.kind, Row(id));
        ASSERT_NE(condition, nullptr);
        EXPECT_EQ(condition->IsSatisfied(), c.holds);
    }
    EXPECT_EQ(BattleTalkCondition::Make(6, Row(id)), nullptr);
}

TEST_F(BattleTalkTest, SelectTalksByChanceThePendingOneTimeTalkFirstThenByTheWeightsOfTheMoment)
{
    Units(4, 60, 60, 10, 60);  // full health, skill points at 16 %
    // While a routine plays: no talk, no roll.
    BattleTalkManager* manager = Manager();
    manager->routine = Game::PlayRoutine::Make([]() -> cv::Coroutine { co_return; }());
    const int32_t draws = m_Rolls.draws;
    EXPECT_FALSE(manager->Select(true));
    EXPECT_FALSE(manager->Select(false));
    EXPECT_EQ(m_Rolls.draws, draws);
    manager->routine = nullptr;

    // A pending one-time talk whose condition holds (417005: kind 2 below 25) is chosen at an advance,
    // leaves the list and the list is saved before Select returns.
    manager->pending->Clear();
    for (Game::BattleTalkEntry* e : *manager->entries)
        if (e->id == 417003 || e->id == 417005)
            manager->pending->Add(e);
    ASSERT_TRUE(manager->Select(true));
    EXPECT_EQ(manager->selected->id, 417005) << "417003 (kind 1 at 25) does not hold at full health";
    EXPECT_EQ(PendingIds(manager), std::set<int32_t>{417003});
    EXPECT_EQ(Utf8Of(Game::SecurePrefs::GetString(CV_LIT(u"battle_talk_pending"))), "[417003]");

    // The picks: weight A at an advance, B at a battle's start (only 417026..417030 weigh in B).
    std::set<int32_t> advance, battle;
    for (int32_t i = 0; i < 400; ++i)
    {
        if (manager->Select(true))
            advance.insert(manager->selected->id);
        if (manager->Select(false))
            battle.insert(manager->selected->id);
    }
    EXPECT_EQ(battle, (std::set<int32_t>{417026, 417027, 417028, 417029, 417030}));
    EXPECT_TRUE(advance.count(417016) == 1 && advance.count(417026) == 0);

    // All weights 0: no talk, and nothing stays selected.
    for (int32_t& w : *manager->weightsB)
        w = 0;
    EXPECT_FALSE(manager->Select(false));
    EXPECT_EQ(manager->selected, nullptr);
    // The chance: at 0 there is never a talk.
    manager->chancePercent = 0;
    EXPECT_FALSE(manager->Select(true));
}

TEST_F(BattleTalkTest, TenThousandPicksFollowTheWeightsShares)
{
    Units(4);
    BattleTalkManager* manager = Manager();
    manager->pending->Clear();
    for (const bool advance : {true, false})
    {
        SCOPED_TRACE(advance ? "weight A" : "weight B");
        cv::List<int32_t>* weights = advance ? manager->weightsA : manager->weightsB;
        // The bins: each entry whose condition holds, and one for the picks that say nothing.
        std::map<int32_t, double> expected;
        double total = 0;
        for (int32_t w : *weights)
            total += w;
        for (int32_t i = 0; i < manager->entries->get_Count(); ++i)
        {
            Game::BattleTalkEntry* e = manager->entries->get_Item(i);
            expected[e->CanPlay() ? e->id : 0] += 10000.0 * (*weights)[i] / total;
        }
        std::map<int32_t, int> seen;
        for (int32_t i = 0; i < 10000; ++i)
            ++seen[manager->Select(advance) ? manager->selected->id : 0];
        double chi = 0;
        int bins = 0;
        for (const auto& [id, e] : expected)
        {
            if (e <= 0)
                continue;
            const double d = seen[id] - e;
            chi += d * d / e;
            ++bins;
        }
        EXPECT_GE(bins, 5);
        // The 0.999 quantile of chi-square for up to 25 degrees of freedom is below 52.7.
        EXPECT_LT(chi, 52.7) << bins << " bins";
    }
}

TEST_F(BattleTalkTest, OneTimeTalksAreSaidOnceAcrossARestartAndAStoredListThatIsNotUsableIsEmpty)
{
    Units(4, 10, 60);  // every kind-1 talk holds at 16 %
    // A first run says its pending talks whose conditions hold; a second run keeps only the rest.
    BattleTalkManager* first = Manager();
    EXPECT_EQ(PendingIds(first), OneTimeIds()) << "nothing stored: every one-time talk is pending";
    for (int32_t i = 0; i < 40; ++i)
        first->Select(true);
    const std::set<int32_t> left = PendingIds(first);
    ASSERT_LT(left.size(), OneTimeIds().size()) << "some were said";
    ASSERT_FALSE(left.empty()) << "417015 has no condition and stays";
    EXPECT_EQ(PendingIds(Manager()), left) << "the next run keeps only those not said";

    Game::SecurePrefs::SetInt(CV_LIT(u"battle_talk_other"), 7);
    const struct
    {
        const char* name;
        const char* stored;
        std::set<int32_t> pending;
        size_t errorLines;
    } cases[] = {
        {"a list of one", "[417003]", {417003}, 0},     {"an empty list", " [ ] ", {}, 0},
        {"text that does not parse", "{417003", {}, 1}, {"a number past the range", "[99999999999]", {}, 1},
        {"an id no row has", "[417003,999]", {}, 1},    {"an id of a talk that is not one-time", "[417001]", {}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CapturedLog::Lines().clear();
        Game::SecurePrefs::SetString(CV_LIT(u"battle_talk_pending"), cv::Str(c.stored));
        EXPECT_EQ(PendingIds(Manager()), c.pending);
        EXPECT_EQ(CapturedLog::Lines().size(), c.errorLines);
        EXPECT_EQ(Game::SecurePrefs::GetInt(CV_LIT(u"battle_talk_other"), 0), 7) << "nothing else stored is lost";
    }
}
// A talk's routine shows its lines one a wait in the speech window over their speakers, closes the
// window when a line's time is up, skips a line whose speaker is not in the battle or whose text
// is missing, waits while a popup is open, and ends by letting the manager talk again.
TEST_F(BattleTalkTest, ATalksRoutineShowsItsLinesInTurnSkipsWhatItCannotSayAndEnds)
{
    Game::UIFollowTargetHud* follow = nullptr;
    NGUI::UILabel* label = TwoSpeakersAndTheirWindow(follow);
    Game::PopupManager* popups = Game::PopupManager::GetInstance();
    // 417002: speakers 0, 2, 0 and no fourth line; speaker 2 is not in a battle of two. 417017:
    // speakers 0, 1, 0; its second line has no text.
    const struct
    {
        int32_t id;
        std::vector<std::string> texts;  // the lines' texts, "" for none
        std::vector<std::string> shown;  // "text@speaker" a wait
    } cases[] = {
        {417002, {"one", "two", "three"}, {"one@0", "three@0"}},
        {417017, {"hello", "", "bye"}, {"hello@0", "bye@0"}},
        {417020, {"", "answer"}, {"answer@1"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        Game::Localization::ClearOverrides();
        for (size_t n = 0; n < c.texts.size(); ++n)
            if (!c.texts[n].empty())
                Game::Localization::SetOverride(cv::Str((std::to_string(c.id) + "_line" + std::to_string(n + 1)).c_str()),
                                                cv::Str(c.texts[n].c_str()));
        BattleTalkManager* manager = Manager();
        for (Game::BattleTalkEntry* e : *manager->entries)
            if (e->id == c.id)
                manager->selected = e;
        ASSERT_NE(manager->selected, nullptr);
        Game::PlayRoutine* routine = manager->Play();
        ASSERT_EQ(manager->routine, routine);
        std::vector<std::string> shown;
        while (routine->MoveNext())
        {
            ASSERT_NE(cv::As<VexraEngine::WaitForSeconds>(routine->get_Current()), nullptr) << "no popup is open";
            ASSERT_NE(popups->GetShownSpeech(), nullptr) << "the line's window is shown while it waits";
            int32_t speaker = -1;
            for (int32_t i = 0; i < 2; ++i)
                if (follow->target == Game::BattleUnitList::get_Instance()->GetAt(i)->root)
                    speaker = i;
            shown.push_back(Utf8Of(label->get_text()) + "@" + std::to_string(speaker));
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(popups->GetShownSpeech(), nullptr) << "the last line's time is up: the window closes";
        EXPECT_EQ(manager->routine, nullptr) << "the end lets the manager talk again";
    }

    // While a popup is open the line waits a frame at a time and shows once it has closed.
    Game::Localization::SetOverride(CV_LIT(u"417020_line1"), CV_LIT(u"later"));
    BattleTalkManager* manager = Manager();
    for (Game::BattleTalkEntry* e : *manager->entries)
        if (e->id == 417020)
            manager->selected = e;
    popups->openIds->Add(3);
    Game::PlayRoutine* routine = manager->Play();
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        ASSERT_TRUE(routine->MoveNext());
        EXPECT_EQ(routine->get_Current(), nullptr) << "a frame's wait";
        EXPECT_EQ(popups->GetShownSpeech(), nullptr);
    }
    popups->openIds->Clear();
    ASSERT_TRUE(routine->MoveNext());
    EXPECT_NE(cv::As<VexraEngine::WaitForSeconds>(routine->get_Current()), nullptr);
    EXPECT_EQ(Utf8Of(label->get_text()), "later");
}
// A talk stopped mid-line (its routine disposed, as whoever stops it does) closes the window that
// shows its line and lets the manager talk again; one stopped while it waits for a popup leaves a
// window another caller showed as it is.
TEST_F(BattleTalkTest, ATalkStoppedMidLineClosesItsWindowAndLetsTheManagerTalkAgain)
{
    Game::UIFollowTargetHud* follow = nullptr;
    NGUI::UILabel* label = TwoSpeakersAndTheirWindow(follow);
    Game::PopupManager* popups = Game::PopupManager::GetInstance();
    Game::Localization::ClearOverrides();
    Game::Localization::SetOverride(CV_LIT(u"417020_line2"), CV_LIT(u"answer"));
    auto talk = [](BattleTalkManager* manager) {
        for (Game::BattleTalkEntry* e : *manager->entries)
            if (e->id == 417020)
                manager->selected = e;
        return manager->Play();
    };

    BattleTalkManager* manager = Manager();
    Game::PlayRoutine* routine = talk(manager);
    ASSERT_TRUE(routine->MoveNext());
    ASSERT_NE(cv::As<VexraEngine::WaitForSeconds>(routine->get_Current()), nullptr);
    ASSERT_NE(popups->GetShownSpeech(), nullptr) << "the line shows";
    routine->Dispose();
    EXPECT_EQ(popups->GetShownSpeech(), nullptr) << "the stopped talk's window closes";
    EXPECT_EQ(manager->routine, nullptr) << "the manager may talk again";
    EXPECT_FALSE(routine->MoveNext()) << "the routine is over";

    manager = Manager();
    popups->openIds->Add(3);
    routine = talk(manager);
    ASSERT_TRUE(routine->MoveNext());
    EXPECT_EQ(routine->get_Current(), nullptr) << "the line waits for the popup";
    popups->openIds->Clear();
    popups->ShowSpeech(Game::BattleUnitList::get_Instance()->GetAt(0)->root, CV_LIT(u"someone else's"), nullptr);
    routine->Dispose();
    EXPECT_NE(popups->GetShownSpeech(), nullptr) << "a window the talk did not show stays";
    EXPECT_EQ(Utf8Of(label->get_text()), "someone else's");
    EXPECT_EQ(manager->routine, nullptr);
    popups->HideSpeech();
    Game::Localization::ClearOverrides();
}
// The play controller owns its manager (made and loaded on the first ask) and asks it at a walk's
// step and a battle's start; a talk it starts runs on the controller, and no ask talks over it.
TEST_F(BattleTalkTest, ThePlayControllerAsksItsOwnManagerAtTheTwoMomentsAndStartsTheTalk)
{
    Units(4);
    auto* controller = AddScript<Game::PlayController>(MakeGameObject("Rig"));
    Game::PlayStageLink::Set({});
    controller->AskBattleTalk(false);
    EXPECT_EQ(controller->battleTalk, nullptr) << "unset links: nobody talks";
    Game::PlayStageLink link;
    link.makeBattleTalk = &BattleTalkManager::MakeForStage;
    link.sayBattleTalk = &BattleTalkManager::SayOnStage;
    Game::PlayStageLink::Set(link);
    controller->AskBattleTalk(true);
    auto* made = cv::As<BattleTalkManager>(controller->battleTalk);
    ASSERT_NE(made, nullptr);
    EXPECT_GT(made->entries->get_Count(), 0) << "loaded from the rows";
    BattleTalkManager* manager = Manager();
    // Every line has a text, so a started talk waits on its first line.
    for (Game::BattleTalkEntry* e : *manager->entries)
        for (Game::BattleTalkLine* line : *e->lines)
            Game::Localization::SetOverride(line->textKey, CV_LIT(u"a line"));
    controller->battleTalk = manager;
    const int32_t before = controller->battleTalksStarted;
    const struct
    {
        bool advance;
        int32_t started;  // talks started so far
    } asks[] = {{false, 1}, {true, 1}, {false, 1}};
    for (const auto& ask : asks)
    {
        controller->AskBattleTalk(ask.advance);
        EXPECT_EQ(controller->battleTalksStarted, before + ask.started) << "a talk plays: the next asks say nothing";
        EXPECT_NE(manager->routine, nullptr);
    }
    EXPECT_EQ(controller->battleTalkAsks, 4);
    Game::PlayStageLink::Set({});
}
}  // namespace BattleTalkTests
