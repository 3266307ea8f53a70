// The play HUD's counters, timed notices and collection entry buttons on the engine's clock, over
// prefabs of the test's own under a tagged interface root: the event count and its single refresh
// routine, the progress card's counter and its one-time notice waiting for a layer-1 popup, the
// timed notice's 8 s, and the entry buttons' first layout, colours and forwarded effects.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/EngineTests/Tests/BuildIndexOverride.h"
#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/Profile/ProgressCardModel.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Session/SessionRecord.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/UI/PlayHud/GaugeCountdown.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Player/ResourceManager.h"

namespace HudCounterTests
{
cv::Str Text(const char16_t* text) { return Game::UIManager::TextOf(text); }

using Game::ProgressCardModel;
using Game::UIManager;
using Game::UserCollectionModel;

class HudCounterTest : public GameClockSceneTest
{
protected:
    void SetUp() override
    {
        GameClockSceneTest::SetUp();
        m_Resources = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Resources);
        GameObject* root = MakeGameObject("UIRoot");
        Tag(root, "UIRoot");
        m_Root = Script(root);
        auto* managerObject = cv::New<VexraEngine::GameObject>();
        managerObject->Construct(cv::Str("GameSceneManager"));
        Game::GameSceneManager::SetInstance(managerObject->AddComponent<Game::GameSceneManager>());
        Game::UserProfile::get_Instance()->SetStateCode(3, false);
        VexraEngine::PlayerPrefs::DeleteKey(Text(UIManager::kCardNoticeKey));
        m_Ui = UIManager::GetInstance();
        BuildIndexOverride::index = 2;
    }
    void TearDown() override
    {
        VexraEngine::PlayerPrefs::DeleteKey(Text(UIManager::kCardNoticeKey));
        Game::ServerSession::get_Instance()->SetPlayerId(0);
        Game::GameSceneManager::SetInstance(nullptr);
        SetGameManager(kResourceManager, nullptr);
        Object::Delete(m_Resources);
        GameClockSceneTest::TearDown();
    }
    static VexraEngine::Transform* Script(GameObject* object)
    {
        return static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(object)));
    }
    // A prefab at the resource path: a root (with a kit button when asked) and named children.
    GameObject* Prefab(const char16_t* path, bool button, std::initializer_list<const char*> children)
    {
        std::string name = Utf8Of(Text(path));
        GameObject* prefab = MakeGameObject(name.c_str());
        if (button)
        {
            AddComponentByName(*prefab, "BoxCollider", nullptr);
            AddScript<NGUI::UIButton>(prefab);
        }
        for (const char* child : children)
            MakeGameObject(child, &TransformOf(prefab));
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        m_Resources->AddEntry(name.c_str(), prefab->GetInstanceID());
        return prefab;
    }
    template <class T>
    static T* AddTo(GameObject* prefab, const char* child)
    {
        for (size_t i = 0; i < TransformOf(prefab).GetChildrenCount(); ++i)
            if (TransformOf(prefab).GetChild(i).GetName() == std::string(child))
                return AddScript<T>(&TransformOf(prefab).GetChild(i).GetGameObject());
        return nullptr;
    }
    // The status panel (made while the session is ready, kept afterwards) and the counters' prefabs;
    // the event count, under the status panel, is made while the session is ready too.
    void MakeCounterPrefabs()
    {
        Prefab(UIManager::kStatusPanelPath, false, {});
        MakeGameObject(UIManager::kStatusContainer, &TransformOf(static_cast<GameObject*>(Native(m_Root->get_gameObject()))));
        GameObject* count = Prefab(UIManager::kEventCountPath, true, {"Icon", "Count"});
        AddTo<NGUI::UILabel>(count, "Count");
        GameObject* counter = Prefab(UIManager::kCardCounterPath, true, {"CounterLabel", "Badge"});
        AddTo<NGUI::UILabel>(counter, "CounterLabel");
        GameObject* notice = Prefab(UIManager::kCardNoticePath, false, {"Message", "NoticeButton"});
        AddTo<NGUI::UILabel>(notice, "Message");
        GameObject* timed = Prefab(UIManager::kTimedNoticePath, false, {"Text"});
        AddTo<NGUI::UILabel>(timed, "Text");
        WhileReady([&] { EXPECT_NE(m_Ui->GetStatusPanel(), nullptr); });
    }
    void MakeEventCount()
    {
        WhileReady([&] { EXPECT_NE(m_Ui->GetEventCount(), nullptr); });
    }
    template <class F>
    static void WhileReady(F&& body)
    {
        Game::ServerSession* session = Game::ServerSession::get_Instance();
        const int64_t player = session->GetPlayerId();
        session->SetPlayerId(7);
        body();
        session->SetPlayerId(player);
    }
    static std::string LabelText(VexraEngine::Transform* element, int32_t child)
    {
        return Utf8Of(element->GetChild(child)->GetComponent<NGUI::UILabel>()->get_text());
    }
    static bool Shown(VexraEngine::Transform* element) { return element->get_gameObject()->get_activeSelf(); }
    size_t ManagerRoutines() { return NativeOf(Game::GameSceneManager::GetExisting()).GetCoroutineCount(); }

    ResourceManager* m_Resources = nullptr;
    VexraEngine::Transform* m_Root = nullptr;
    UIManager* m_Ui = nullptr;
    BuildIndexOverride m_BuildIndex;
};

// The used count is the server's stored counter less its baseline (the parameter store's texts):
// absent ones read 0, a text that is no number reads 0 with a line, a baseline past the counter
// uses nothing; a reset starts the count again from the counter.
TEST_F(HudCounterTest, TheEventCountTakesItsUsedCountFromTheServersParameters)
{
    MakeCounterPrefabs();
    MakeEventCount();
    Game::ParameterStore::get_Instance()->Clear();
    struct Case
    {
        const char16_t *counter, *baseline;
        int32_t limit, used;
        const char* shown;
        bool logged;
    };
    const Case cases[] = {
        {nullptr, nullptr, 30, 0, "30", false}, {u"12", nullptr, 30, 12, "18", false}, {u"12", u"2", 30, 10, "20", false},
        {u"42", u"0", 30, 42, "0", false},      {u"3", u"9", 30, 0, "30", false},      {u"many", u"0", 30, 0, "30", true},
    };
    Game::SessionRecord* session = Game::SessionRecord::get_Instance();
    for (const Case& c : cases)
    {
        Game::ParameterStore::get_Instance()->Clear();
        if (c.counter != nullptr)
            Game::ParameterStore::Set(Text(Game::SessionRecord::kCounterKey), Text(c.counter).Get());
        if (c.baseline != nullptr)
            Game::ParameterStore::Set(Text(Game::SessionRecord::kBaselineKey), Text(c.baseline).Get());
        LogCapture log;
        EXPECT_EQ(session->GetUsedCount(), c.used) << Utf8Of(Text(c.counter == nullptr ? u"-" : c.counter));
        m_Ui->RefreshEventCount(c.limit);
        EXPECT_EQ(LabelText(m_Ui->GetEventCount(), 1), c.shown);
        EXPECT_EQ(log.Contains("Event count: the parameter event_used_counter is no number (\"many\"); it reads 0"), c.logged)
            << log.Console();
    }
    Game::ParameterStore::get_Instance()->Clear();
    session->SetCounts(25, 5);
    session->ResetUsedCount();
    EXPECT_EQ(session->GetUsedCount(), 0);
    EXPECT_EQ(session->GetBaseline(), 25) << "the baseline moved to the counter";
    Game::ParameterStore::Set(Text(Game::SessionRecord::kCounterKey), cv::Str("31").Get());
    EXPECT_EQ(session->GetUsedCount(), 6) << "counted again from the reset";
    Game::ParameterStore::get_Instance()->Clear();
}

// The label shows max(limit - used, 0); the refresh waits for a ready session, then refreshes
// every 10 s in one routine however often it is started; removing stops it.
TEST_F(HudCounterTest, TheEventCountShowsWhatIsLeftAndRefreshesInOneRoutine)
{
    MakeCounterPrefabs();
    MakeEventCount();
    struct Case
    {
        int32_t limit, counter, baseline;
        const char* shown;
    };
    const Case cases[] = {{30, 42, 0, "0"}, {30, 12, 2, "20"}, {5, 5, 0, "0"}, {30, 0, 0, "30"}};
    Game::SessionRecord* session = Game::SessionRecord::get_Instance();
    for (const Case& c : cases)
    {
        session->SetCounts(c.counter, c.baseline);
        m_Ui->RefreshEventCount(c.limit);
        EXPECT_EQ(LabelText(m_Ui->GetEventCount(), 1), c.shown) << c.limit << " - (" << c.counter << " - " << c.baseline << ")";
    }
    EXPECT_EQ(m_Ui->GetEventCount()->get_parent(), m_Ui->statusPanel.Get()) << "under the status panel";

    session->SetCounts(10, 0);
    Step(1);
    const size_t others = ManagerRoutines();
    m_Ui->StartEventCountRefresh(25);
    m_Ui->StartEventCountRefresh(25);
    EXPECT_EQ(ManagerRoutines(), others + 1) << "the second start stopped the first";
    Step(120);
    EXPECT_EQ(LabelText(m_Ui->GetEventCount(), 1), "30") << "no ready session: no refresh yet";
    Game::ServerSession::get_Instance()->SetPlayerId(7);
    int frames = 0;
    while (LabelText(m_Ui->GetEventCount(), 1) == "30" && frames < 120)
        Step(1), ++frames;
    EXPECT_EQ(LabelText(m_Ui->GetEventCount(), 1), "15") << "the first refresh once the session is ready";
    EXPECT_LE(frames, 100);
    session->SetCounts(20, 0);
    Step(99);
    EXPECT_EQ(LabelText(m_Ui->GetEventCount(), 1), "15") << "not before 10 s";
    Step(2);
    EXPECT_EQ(LabelText(m_Ui->GetEventCount(), 1), "5") << "every 10 s";
    EXPECT_EQ(ManagerRoutines(), others + 1);
    m_Ui->UpdateEventCountForMenu(true);
    EXPECT_FALSE(Shown(m_Ui->GetEventCount()));
    m_Ui->UpdateEventCountForMenu(false);
    EXPECT_TRUE(Shown(m_Ui->GetEventCount()));
    m_Ui->RemoveEventCount();
    EXPECT_EQ(ManagerRoutines(), others);
}

// A step waiting to be seen shows the badge and the notice: hidden 1 s after, it waits while a
// popup is shown on layer 1, appears at most 0.2 s after the popup closed with the step's message,
// stays 6 s and is then kept as seen; a count already seen shows the badge only.
TEST_F(HudCounterTest, TheCardNoticeWaitsForALayerOnePopupAndShowsOnceForSixSeconds)
{
    MakeCounterPrefabs();
    ProgressCardModel* card = ProgressCardModel::get_Instance();
    card->active = true, card->count = 3, card->steps = 5, card->state = 1;
    Game::PopupManager* popups = Game::PopupManager::GetInstance();
    GameObject* popupObject = MakeGameObject("Popup7");
    auto* popupPanel = AddScript<NGUI::UIPanel>(popupObject);
    {
        LogCapture capture;  // the popup object has no receiver of the open and close messages
        ASSERT_TRUE(popups->OpenPopup(7, 3, 1, Script(popupObject), popupPanel, cv::Str("OnOpen"), cv::Str("OnClose"), true, 1));
        Game::ServerSession::get_Instance()->SetPlayerId(7);  // signed in: no scenario restriction
        ASSERT_NE(popups->ActivatePopup(7, 0), nullptr);
    }
    ASSERT_NE(popups->GetOpenTargetOnLayer(1), nullptr);
    m_Ui->RefreshCollectionCounter();
    VexraEngine::Transform* counter = m_Ui->GetCollectionCounter();
    EXPECT_EQ(LabelText(counter, 0), "3 / 5");
    EXPECT_TRUE(Shown(counter->GetChild(1))) << "the badge";
    VexraEngine::Transform* notice = m_Ui->GetCollectionNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->get_parent(), m_Root);
    Step(11);
    EXPECT_FALSE(Shown(notice)) << "hidden after 1 s";
    Step(40);
    EXPECT_FALSE(Shown(notice)) << "the layer-1 popup is shown";
    {
        LogCapture capture;
        popups->ClosePopup(7, false);
    }
    int frames = 0;
    while (!Shown(notice) && frames < 10)
        Step(1), ++frames;
    EXPECT_LE(frames, 2) << "at most 0.2 s after the popup closed";
    EXPECT_EQ(LabelText(notice, 0), Utf8Of(card->GetStepMessage(3)));
    EXPECT_EQ(VexraEngine::PlayerPrefs::GetInt(Text(UIManager::kCardNoticeKey), -1), -1) << "not seen yet";
    Step(59);
    EXPECT_TRUE(Shown(notice));
    Step(2);
    EXPECT_FALSE(Shown(notice)) << "6 s";
    EXPECT_EQ(VexraEngine::PlayerPrefs::GetInt(Text(UIManager::kCardNoticeKey), -1), 3);

    // The same count again: the badge, but no notice.
    notice->get_gameObject()->SetActive(true);
    m_Ui->RefreshCollectionCounter();
    Step(40);
    EXPECT_TRUE(Shown(notice)) << "the routine ended at once: nothing touched it";
    // State 0 hides the badge; an inactive card hides the counter and gives none.
    card->state = 0;
    m_Ui->RefreshCollectionCounter();
    EXPECT_FALSE(Shown(counter->GetChild(1)));
    card->active = false;
    EXPECT_EQ(m_Ui->GetCollectionCounter(), nullptr);
    EXPECT_FALSE(Shown(counter));
}

// The timed notice hides 8 s after the latest showing, and shows only in scenes 1 and 2.
TEST_F(HudCounterTest, TheTimedNoticeHidesEightSecondsAfterTheLatestShowing)
{
    MakeCounterPrefabs();
    Step(1);
    const size_t others = ManagerRoutines();
    BuildIndexOverride::index = 3;
    m_Ui->ShowTimedNotice(cv::Str("elsewhere"));
    EXPECT_TRUE(m_Ui->timedNotice.IsNull()) << "not in scene 3";
    BuildIndexOverride::index = 1;
    m_Ui->ShowTimedNotice(cv::Str("first"));
    VexraEngine::Transform* notice = m_Ui->timedNotice.Get();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(LabelText(notice, 0), "first");
    Step(50);
    m_Ui->ShowTimedNotice(cv::Str("second"));
    EXPECT_EQ(LabelText(notice, 0), "second");
    Step(79);
    EXPECT_TRUE(Shown(notice)) << "13 s after the first, 7.9 after the second";
    Step(2);
    EXPECT_FALSE(Shown(notice));
    EXPECT_EQ(ManagerRoutines(), others) << "the first hide was stopped, the second ended";
}

// The gauge drains 0.2 a tick while unpaused under a play controller that lets it: a charge of
// 5 s with a 2 s pause ends after about 7 s; each charge's end takes the next one and tells its
// answer; the last one stops the countdown; with no controller nothing drains.
TEST_F(HudCounterTest, TheGaugeCountdownDrainsAChargeOfUnpausedPlayAndStopsAtTheLast)
{
    GameObject* controllerObject = MakeGameObject("PlayController");
    Tag(controllerObject, "PlayController");
    {
        LogCapture capture;  // the bare controller's start reports the stage objects it lacks
        AddScript<Game::PlayController>(controllerObject);
        Step(1);
    }
    GameObject* stopObject = MakeGameObject("GaugeStop");
    stopObject->Deactivate();
    GameObject* barObject = MakeGameObject("Bar", &TransformOf(stopObject));
    auto* bar = AddScript<NGUI::UIProgressBar>(barObject);
    auto* gauge = cv::New<Game::GaugeCountdown>();
    gauge->seconds = 5;
    gauge->stop = Script(stopObject);
    int charges = 2;
    std::vector<std::string> events;
    gauge->takeNextCharge = cv::Delegate<bool()>::FromLambda([&] { return --charges > 0; });
    gauge->onChargeTaken = cv::Delegate<void(bool)>::FromLambda(
        [&](bool more) { events.push_back(std::string(more ? "mode on" : "mode off") + " at " + std::to_string(m_Time.time->GetCurTime())); });
    gauge->onStopped = cv::Delegate<void()>::FromLambda([&] { events.push_back("stopped"); });
    const double start = m_Time.time->GetCurTime();
    Game::GameSceneManager::GetExisting()->StartCoroutine(m_Ui->GaugeCountdownRoutine(gauge));
    EXPECT_TRUE(stopObject->IsActive());
    EXPECT_FLOAT_EQ(gauge->remaining, 4.8f) << "the first tick drains at once";
    Step(10);
    m_Ui->SetGaugePaused(true);
    const float paused = gauge->remaining;
    Step(20);
    EXPECT_FLOAT_EQ(gauge->remaining, paused) << "no draining while paused";
    m_Ui->SetGaugePaused(false);
    int frames = 0;
    while (events.empty() && frames < 100)
        Step(1), ++frames;
    ASSERT_EQ(events.size(), 1u);
    const double firstEnd = m_Time.time->GetCurTime() - start;
    EXPECT_NEAR(firstEnd, 7.0, 0.45) << "5 s of unpaused play and the 2 s pause";
    EXPECT_NE(events[0].find("mode on"), std::string::npos);
    EXPECT_FLOAT_EQ(gauge->remaining, 4.8f) << "the next charge starts full and ticks";
    EXPECT_NEAR(bar->get_value(), 0.96f, 1e-5f);
    for (frames = 0; events.size() < 3 && frames < 100; ++frames)
        Step(1);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_NE(events[1].find("mode off"), std::string::npos) << "the last charge is used";
    EXPECT_EQ(events[2], "stopped");
    EXPECT_EQ(gauge->remaining, 5.0f) << "kept for the next countdown";
}

class EntryButtonTest : public HudCounterTest
{
protected:
    void SetUp() override
    {
        HudCounterTest::SetUp();
        MakeGameObject("HudAnchor", &TransformOf(static_cast<GameObject*>(Native(m_Root->get_gameObject()))));
        GameObject* buttons = Prefab(UIManager::kEntryButtonsPath, false, {"Entry1", "Entry2"});
        for (int i = 0; i < 2; ++i)
        {
            Transform& button = TransformOf(buttons).GetChild(i);
            button.SetLocalPosition(Vector3f(40.0f, 0, 0));
            GameObject& object = button.GetGameObject();
            AddComponentByName(object, "BoxCollider", nullptr);
            AddScript<NGUI::UIButton>(&object);
            const std::string type = std::to_string(i + 1);
            AddScript<NGUI::UILabel>(MakeGameObject(("Value" + type).c_str(), &button));
            AddScript<NGUI::UIProgressBar>(MakeGameObject(("Fill" + type).c_str(), &button));
            AddScript<NGUI::UISprite>(MakeGameObject(("Colour" + type).c_str(), &button));
            MakeGameObject(("Ready" + type).c_str(), &button);
        }
        // A loaded profile in play mode 1: the entries are in use.
        Game::UserProfile* profile = Game::UserProfile::get_Instance();
        if (profile->levelInfo == nullptr)
            profile->levelInfo = cv::New<Game::PlayerLevelInfo>();
        profile->loaded = true;
        profile->SetModeCode(1);
        profile->SetStateCode(3, false);
        m_Model = UserCollectionModel::get_Instance();
    }
    void Hold(int32_t kind, int32_t charge, int32_t flag)
    {
        auto* entry = cv::New<Game::UserCollectionEntry>();
        entry->kind = kind, entry->charge = charge, entry->switchFlag = flag;
        m_Model->entries->set_Item(kind, entry);
    }
    static VexraEngine::Transform* Button(VexraEngine::Transform* element, int i) { return element->GetChild(i); }
    static NGUI::UISprite* Colour(VexraEngine::Transform* button) { return button->Find(cv::Str("Colour1"))->GetComponent<NGUI::UISprite>(); }
    UserCollectionModel* m_Model = nullptr;
};

// The first making: a button per entry held, button 2 moved to (-64, 0, 0) beside button 1;
// later calls keep the element as it is. Outside user state 3 nothing is made.
TEST_F(EntryButtonTest, TheFirstMakingShowsAButtonPerEntryHeld)
{
    struct Case
    {
        const char* name;
        bool first, second;
        Vector3f secondAt;
    };
    const Case cases[] = {
        {"only entry 2", false, true, Vector3f(40, 0, 0)},
        {"both", true, true, Vector3f(-64, 0, 0)},
        {"only entry 1", true, false, Vector3f(-64, 0, 0)},
    };
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    for (const Case& c : cases)
    {
        m_Model->Reset();
        m_Ui->entryButtons = nullptr;
        if (c.first)
            Hold(1, 2, 1);
        if (c.second)
            Hold(2, 2, 1);
        profile->SetStateCode(2, false);
        EXPECT_EQ(m_Ui->GetEntryButtons(), nullptr) << c.name << ": user state 2";
        EXPECT_FALSE(m_Ui->IsEntryButtonShown(2));
        profile->SetStateCode(3, false);
        VexraEngine::Transform* element = m_Ui->GetEntryButtons();
        ASSERT_NE(element, nullptr) << c.name;
        EXPECT_EQ(Shown(Button(element, 0)), c.first) << c.name;
        EXPECT_EQ(Shown(Button(element, 1)), c.second) << c.name;
        EXPECT_EQ(Button(element, 1)->get_localPosition(), c.secondAt) << c.name;
        EXPECT_EQ(m_Ui->IsEntryButtonShown(1), c.first);
        EXPECT_EQ(m_Ui->IsEntryButtonShown(3), false);
        Hold(2, 2, 1);
        EXPECT_EQ(m_Ui->GetEntryButtons(), element);
        EXPECT_EQ(Shown(Button(element, 1)), c.second) << c.name << ": kept as first made";
    }
}

// The value, the colour (orange only in effect with a value of 1 or more) and the forwarded effects.
TEST_F(EntryButtonTest, AButtonShowsItsValueAndIsOrangeOnlyInEffectWithAValue)
{
    Hold(1, 0, 1);
    Hold(2, 3, 1);
    VexraEngine::Transform* element = m_Ui->GetEntryButtons();
    ASSERT_NE(element, nullptr);
    const ColorRGBAf grey(0.5f, 0.5f, 0.5f, 1.0f), orange(1.0f, 0.5f, 0.0f, 1.0f);
    struct Case
    {
        int32_t charge, flag;
        const char* value;
        ColorRGBAf colour;
    };
    const Case cases[] = {{0, 1, "0", grey}, {3, 1, "3", orange}, {3, 0, "3", grey}, {1, 1, "1", orange}};
    for (const Case& c : cases)
    {
        Hold(1, c.charge, c.flag);
        m_Ui->RefreshEntryButtons();
        VexraEngine::Transform* first = Button(element, 0);
        EXPECT_EQ(Utf8Of(first->Find(cv::Str("Value1"))->GetComponent<NGUI::UILabel>()->get_text()), c.value);
        EXPECT_EQ(Colour(first)->get_color(), c.colour) << c.charge << " flag " << c.flag;
    }

    // Forwarded to the play controller: entry 1 on the first unit (taken off when not in effect).
    GameObject* controllerObject = MakeGameObject("PlayController");
    Tag(controllerObject, "PlayController");
    Game::PlayController* controller = nullptr;
    {
        LogCapture capture;
        controller = AddScript<Game::PlayController>(controllerObject);
        Step(1);
    }
    Game::UserProfile::get_Instance()->SetModeCode(2);
    m_Ui->ApplyEntryButtons();
    EXPECT_EQ(controller->entry2Applied, 0) << "not enabled outside play mode 1";
    Game::UserProfile::get_Instance()->SetModeCode(1);
    Game::BattleUnit* unit = Game::BattleUnitList::get_Instance()->Add(nullptr, 0, {0, 0});
    Hold(1, 2, 1);
    m_Ui->ApplyEntryButtons();
    EXPECT_EQ(controller->entry1Unit, unit);
    EXPECT_EQ(controller->entry2Applied, 1);
    EXPECT_EQ(controller->collectionLabelRefreshes, 1);
    Hold(1, 2, 0);
    m_Ui->ApplyEntryButtons();
    EXPECT_EQ(controller->entry1Unit, nullptr);
    EXPECT_EQ(controller->entry1Cleared, 1);
    controller->entry2Target = unit;
    EXPECT_EQ(m_Ui->GetEntry2Target(), unit);
}
}  // namespace HudCounterTests
