// The hub menu over a scene of the test's own: four pages under a root, the dots, the marker and the
// label pool; the page arithmetic, the locks by level and cleared areas, the start-up's
// once-per-process daily checks, the return mode and the menu hidden and shown.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Player/Stores/PlayStores.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Stores/KeyTextStore.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/UI/Hub/HubMenuPanel.h"
#include "Game/UI/Hub/HubSceneParts.h"
#include "Game/UI/Hub/HubSwipeInput.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/UI/Screens/Daily/DailyScreenOpener.h"
#include "Game/UI/Screens/Options/OptionsScreenOpener.h"
#include "Kits/NGUI/UIButton.h"
#include "Game/UI/Scenario/SceneObjectController.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Player/ResourceManager.h"

namespace
{
using Game::HubMenuPanel;
using Game::PopupManager;
using Game::UIManager;

cv::Str HubText(const char16_t* text) { return UIManager::TextOf(text); }

class HubMenuPanelTest : public GameClockSceneTest
{
protected:
    static constexpr const char* kHubTags[] = {HubMenuPanel::kControllerTag, HubMenuPanel::kHubSceneTag,
                                               HubMenuPanel::kGuideParentTag};
    void SetUp() override
    {
        GameClockSceneTest::SetUp();
        for (uint32_t i = 0; i < std::size(kHubTags); ++i)
            m_Tags->RegisterTag(TagManager::kFirstUserTag + std::size(kTags) + i, kHubTags[i]);
        m_Resources = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Resources);
        m_UiRoot = MakeGameObject("UIRoot");
        Tag(m_UiRoot, "UIRoot");
        // The popups the hub opens: bare prefabs (no screen component).
        m_PopupPrefab = MakeGameObject("PopupPrefab");
        AddScript<NGUI::UIPanel>(m_PopupPrefab);
        for (int id : {5, 16, 23, 33, 67, 74, 83, 89, 100})
        {
            std::string path = Utf8Of(PopupManager::PopupPrefabPath(id));
            for (char& c : path)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            m_Resources->AddEntry(path.c_str(), m_PopupPrefab->GetInstanceID());
        }
        m_Popups = PopupManager::GetInstance();

        GameObject* controller = MakeGameObject("Controller");
        Tag(controller, HubMenuPanel::kControllerTag);
        m_Backdrop = AddScript<Game::UiAnimatorBehaviour02>(controller);
        GameObject* scene = MakeGameObject("HubScene");
        Tag(scene, HubMenuPanel::kHubSceneTag);
        m_Scene = AddScript<Game::SceneAnimLogic03>(scene);

        GameObject* menu = MakeGameObject("Menu");
        m_Pages = MakeGameObject("Pages", &TransformOf(menu));
        for (int i = 0; i < 4; ++i)
        {
            GameObject* page = MakeGameObject(("Page" + std::to_string(i)).c_str(), &TransformOf(m_Pages));
            AddScript<NGUI::UISprite>(MakeGameObject("Icon", &TransformOf(page)));
            AddScript<NGUI::UILabel>(MakeGameObject("Caption", &TransformOf(page)));
            GameObject* lock = MakeGameObject("Lock", &TransformOf(page));
            AddScript<NGUI::UILabel>(MakeGameObject("LockText", &TransformOf(lock)));
            if (i == 0)
                lock->Deactivate();  // page 0 never locks
        }
        m_Dots = MakeGameObject("Dots", &TransformOf(menu));
        AddScript<NGUI::UISprite>(MakeGameObject("Dot", &TransformOf(m_Dots)));
        m_Hud = MakeGameObject("Hud", &TransformOf(menu));
        m_Labels = MakeGameObject("Labels", &TransformOf(menu));
        m_Panel = AddScript<HubMenuPanel>(menu);
        m_Panel->Awake();
        m_Panel->pagesRoot = Script(m_Pages);
        m_Panel->pageDots = Script(m_Dots);
        m_Panel->pageMarker = Script(MakeGameObject("Marker"));
        m_Panel->hudGroup = static_cast<VexraEngine::GameObject*>(Wrap(m_Hud));
        m_Panel->labelRoot = Script(m_Labels);

        Game::ModelTable::get_Instance()->values->Remove(HubText(HubMenuPanel::kPage1LevelKey));
        Game::ModelTable::get_Instance()->values->Remove(HubText(HubMenuPanel::kPage2LevelKey));
        Game::ServerSession::get_Instance()->SetPlayerId(7);
        ClearPrefs();
        SetGuided(false);
    }
    void TearDown() override
    {
        ClearPrefs();
        Game::UserProfile::get_Instance()->SetCurrentScene(0);
        Game::SceneObjectController::SetStoredStepId(0);
        HubMenuPanel::firstVisit = true;
        // The menu's start opens popups and makes the field's guide manager, which holds the
        // interaction checks of later suites (the card notice waits while it may interact).
        PopupManager::GetInstance()->ForgetAll();
        if (Game::GameFieldManager* field = Game::GameFieldManager::GetInstance())
            VexraEngine::Object::DestroyImmediate(field->get_gameObject());
        Game::Localization::ClearOverrides();
        Game::ServerSession::get_Instance()->SetPlayerId(0);
        SetGameManager(kResourceManager, nullptr);
        Object::Delete(m_Resources);
        GameClockSceneTest::TearDown();
    }
    // The hub in the home scene, in guided play (no step stored) or past the prologue (its last row
    // stored), as the scenario controller's rule reads them.
    static void SetGuided(bool guided)
    {
        Game::UserProfile::get_Instance()->SetCurrentScene(2);
        Game::SceneObjectController::SetStoredStepId(guided ? 0 : Game::SceneObjectController::LastOpeningStepId());
    }
    static void ClearPrefs()
    {
        for (const char* key : {HubMenuPanel::kDailyDatePref, HubMenuPanel::kDailyFlagPref, HubMenuPanel::kReturnModePref,
                                HubMenuPanel::kPage0ArgumentPref})
            VexraEngine::PlayerPrefs::DeleteKey(cv::Str(key));
    }
    static VexraEngine::Transform* Script(GameObject* object)
    {
        return static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(object)));
    }
    VexraEngine::Transform* Page(int i) { return Script(m_Pages)->GetChild(i); }
    static bool Shown(VexraEngine::Transform* t) { return t->get_gameObject()->get_activeSelf(); }
    // A label's text, "" for none.
    static std::string TextOf(VexraEngine::Transform* holder)
    {
        cv::Str text = holder->GetComponent<NGUI::UILabel>()->get_text();
        return text.IsNull() ? std::string() : Utf8Of(text);
    }
    // Which of the hub's popups have a record (their opener ran) and which are open.
    std::vector<int> Opened()
    {
        std::vector<int> ids;
        for (Game::PopupRecord* record : *m_Popups->records)
            ids.push_back(record->id);
        return ids;
    }

    ResourceManager* m_Resources = nullptr;
    GameObject* m_UiRoot = nullptr;
    GameObject* m_PopupPrefab = nullptr;
    PopupManager* m_Popups = nullptr;
    Game::UiAnimatorBehaviour02* m_Backdrop = nullptr;
    Game::SceneAnimLogic03* m_Scene = nullptr;
    GameObject* m_Pages = nullptr;
    GameObject* m_Dots = nullptr;
    GameObject* m_Hud = nullptr;
    GameObject* m_Labels = nullptr;
    HubMenuPanel* m_Panel = nullptr;
};

// Forward 3 -> 0 and 99 -> 0; backward 0 -> 3; GoToPage's direction +1 from 3 to 0, -1 from 0 to 3,
// +1 to the same page, else by order.
TEST_F(HubMenuPanelTest, ThePageArithmeticWrapsAndGivesTheDirections)
{
    const struct
    {
        int from, next, previous;
    } cycle[] = {{0, 1, 3}, {1, 2, 0}, {2, 3, 1}, {3, 0, 2}, {99, 0, 0}};
    for (const auto& c : cycle)
    {
        EXPECT_EQ(HubMenuPanel::NextPage(c.from), c.next) << c.from;
        EXPECT_EQ(HubMenuPanel::PreviousPage(c.from), c.previous) << c.from;
    }
    const struct
    {
        int from, to, direction;
    } moves[] = {{3, 0, 1}, {0, 3, -1}, {2, 2, 1}, {0, 0, 1}, {1, 2, 1}, {2, 1, -1}, {99, 1, -1}};
    for (const auto& m : moves)
        EXPECT_EQ(HubMenuPanel::PageDirection(m.from, m.to), m.direction) << m.from << " -> " << m.to;

    // A drag past the threshold to the left pages forward, to the right back; one at it does nothing.
    auto* swipe = AddScript<Game::HubSwipeInput>(MakeGameObject("Swipe"));
    for (const auto& d : {std::pair<float, int>{-201, 1}, {-200, 0}, {201, -1}, {0, 0}})
        EXPECT_EQ(swipe->PageStep(d.first), d.second) << d.first;

    // The panel's own moves reach the backdrop with the page and the direction.
    m_Panel->currentPage = 3;
    m_Panel->ShowNextPage();
    EXPECT_EQ(m_Panel->currentPage, 0);
    EXPECT_EQ(m_Backdrop->transitionPage, 0);
    EXPECT_EQ(m_Backdrop->transitionDirection, 1);
    m_Panel->ShowPreviousPage();
    EXPECT_EQ(m_Panel->currentPage, 3);
    EXPECT_EQ(m_Backdrop->transitionDirection, -1);
    EXPECT_FLOAT_EQ(Script(m_Pages)->get_localPosition().x, -200.0f) << "the root starts a page to the left";
}

// The current page is centred at scale 1 with the marker 14 up, its neighbours at -200 and +200 at
// 0.8 (wrapping), the others hidden; on page 99 only page 0 shows, as the next one. Four dots: the
// missing three copied from the first, the current one white, a fifth child left alone.
TEST_F(HubMenuPanelTest, ShowPagePlacesThePagesTheMarkerAndFourPooledDots)
{
    Game::ModelTable::get_Instance()->Set(HubText(HubMenuPanel::kPage1LevelKey), cv::Str("1"));
    m_Panel->currentPage = 0;
    m_Panel->ShowPage(0);
    EXPECT_EQ(Page(0)->get_localPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(Page(0)->get_localScale(), Vector3f(1, 1, 1));
    EXPECT_EQ(Page(1)->get_localPosition(), Vector3f(200, 0, 0));
    EXPECT_EQ(Page(3)->get_localPosition(), Vector3f(-200, 0, 0));
    EXPECT_FLOAT_EQ(Page(3)->get_localScale().x, 0.8f);
    EXPECT_FALSE(Shown(Page(2)));
    EXPECT_EQ(m_Panel->pageMarker->get_parent(), Page(0));
    EXPECT_EQ(m_Panel->pageMarker->get_localPosition(), Vector3f(0, 14, 0));

    VexraEngine::Transform* dots = Script(m_Dots);
    ASSERT_EQ(dots->get_childCount(), 4);
    for (int j = 0; j < 4; ++j)
    {
        EXPECT_FLOAT_EQ(dots->GetChild(j)->get_localPosition().x, -48.0f + 32.0f * j) << j;
        EXPECT_FLOAT_EQ(dots->GetChild(j)->GetComponent<NGUI::UISprite>()->get_color().a, j == 0 ? 1.0f : 0.3f) << j;
    }
    GameObject* extra = MakeGameObject("Extra", &TransformOf(m_Dots));
    TransformOf(extra).SetLocalPosition(Vector3f(7, 0, 0));
    m_Panel->currentPage = 2;
    m_Panel->ShowPage(1);
    EXPECT_EQ(dots->get_childCount(), 5) << "no dot made again";
    EXPECT_FLOAT_EQ(dots->GetChild(2)->GetComponent<NGUI::UISprite>()->get_color().a, 1.0f);
    EXPECT_FLOAT_EQ(dots->GetChild(4)->get_localPosition().x, 7.0f) << "a fifth child is not a dot";
    EXPECT_FLOAT_EQ(Script(m_Pages)->get_localPosition().x, 200.0f);

    m_Panel->currentPage = 99;
    m_Panel->ShowPage(0);
    EXPECT_TRUE(Shown(Page(0)));
    EXPECT_EQ(Page(0)->get_localPosition(), Vector3f(200, 0, 0)) << "page 0 as the next page";
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(Shown(Page(i))) << i;
}

// Page 1 needs level 20 without a model-table row, else the row's level; page 2 locks only with a
// row above the leader's level; page 3 while fewer tickets are positive than category-5 areas. A
// lock text shows on the current page only; a locked icon keeps the locked sprite, red-orange.
TEST_F(HubMenuPanelTest, PagesLockByTheLeadersLevelAndTheClearedAreas)
{
    Game::ModelTable* table = Game::ModelTable::get_Instance();
    Game::Localization::SetOverride(HubText(HubMenuPanel::kLevelLockKey), CV_LIT(u"Level {0}"));
    int32_t areas = 0;
    for (Game::AreaRecord* area : *Game::MasterDataRegistry::get_Instance()->get_AreaTable()->GetAll())
        areas += area->areaKind == HubMenuPanel::kBoxCategory ? 1 : 0;
    const struct
    {
        const char* name;
        const char* page1;  // null: no row
        const char* page2;
        int tickets;
        bool locked1, locked2, locked3;
    } cases[] = {
        {"no rows: level 20", nullptr, nullptr, areas, true, false, false},
        {"rows at the leader's level", "1", "1", areas, false, false, false},
        {"rows above it", "2", "5", areas, true, true, false},
        {"one area short", "1", "1", areas - 1, false, false, areas > 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        table->values->Remove(HubText(HubMenuPanel::kPage1LevelKey));
        table->values->Remove(HubText(HubMenuPanel::kPage2LevelKey));
        if (c.page1 != nullptr)
            table->Set(HubText(HubMenuPanel::kPage1LevelKey), cv::Str(c.page1));
        if (c.page2 != nullptr)
            table->Set(HubText(HubMenuPanel::kPage2LevelKey), cv::Str(c.page2));
        Game::PrizeBoxData* tickets = Game::PrizeBoxData::get_Instance();
        tickets->Clear();
        for (int i = 0; i < c.tickets; ++i)
            tickets->SetTicket(490001 + i, 1, 1);
        tickets->SetTicket(490099, 1, 0);
        m_Panel->currentPage = 1;
        m_Panel->RefreshPageLocks();
        const bool locked[] = {false, c.locked1, c.locked2, c.locked3};
        for (int i = 1; i < 4; ++i)
        {
            VexraEngine::Transform* lock = Page(i)->Find(CV_LIT(u"Lock"));
            EXPECT_EQ(Shown(lock), locked[i]) << "page " << i;
            auto* icon = Page(i)->GetChild(0)->GetComponent<NGUI::UISprite>();
            EXPECT_EQ(Utf8Of(icon->get_spriteName()), locked[i] ? "hub_page_locked" : "hub_page_" + std::to_string(i));
            EXPECT_FLOAT_EQ(icon->get_color().g, locked[i] ? 0.2f : 1.0f) << "page " << i;
            EXPECT_FLOAT_EQ(Page(i)->GetChild(1)->GetComponent<NGUI::UILabel>()->get_color().b, locked[i] ? 0.0f : 1.0f);
            const std::string text = TextOf(lock->GetChild(0));
            if (i != 1)
            {
                EXPECT_EQ(text, "") << "page " << i << ": not the current page";
            }
        }
        EXPECT_EQ(TextOf(Page(1)->Find(CV_LIT(u"Lock"))->GetChild(0)),
                  c.locked1 ? "Level " + std::string(c.page1 != nullptr ? c.page1 : "20") : "");
    }
    // The level box on page 1 while it is locked, popup 74 once it is not.
    table->values->Remove(HubText(HubMenuPanel::kPage1LevelKey));
    const int32_t shown = Game::MessageBoxManager::ShownCount();
    m_Panel->EnterPage1();
    EXPECT_EQ(Game::MessageBoxManager::ShownCount(), shown + 1);
    EXPECT_FALSE(m_Popups->HasPopup(74));
    Game::MessageBoxManager::LastDialog()->Confirm();  // its button closes every popup
    table->Set(HubText(HubMenuPanel::kPage1LevelKey), cv::Str("1"));
    m_Panel->EnterPage1();
    EXPECT_TRUE(m_Popups->IsRegisteredOpen(74));
    // Another page's action only goes there.
    m_Panel->EnterPage3();
    EXPECT_EQ(m_Panel->currentPage, 3);
    EXPECT_FALSE(m_Popups->HasPopup(67));
}

// The page actions' refusals on their own page: no ready unit (pages 0 and 2), page 3 blocked by its
// parameter or short of cleared areas, and page 99's text; none opens its popup.
TEST_F(HubMenuPanelTest, ThePageActionsRefuseWithTheirMessages)
{
    int32_t areas = 0;
    for (Game::AreaRecord* area : *Game::MasterDataRegistry::get_Instance()->get_AreaTable()->GetAll())
        areas += area->areaKind == HubMenuPanel::kBoxCategory ? 1 : 0;
    Game::PrizeBoxData::get_Instance()->Clear();
    const struct
    {
        const char* name;
        int page;
        int block;
        void (HubMenuPanel::*action)();
        const char16_t* key;
    } cases[] = {
        {"page 0 without units", 0, 0, &HubMenuPanel::EnterPage0, HubMenuPanel::kNoUnitsKey},
        {"page 2 without units", 2, 0, &HubMenuPanel::EnterPage2, HubMenuPanel::kNoUnitsKey},
        {"page 3 blocked", 3, 1, &HubMenuPanel::EnterPage3, HubMenuPanel::kPage3BlockedKey},
        {"page 3 short of areas", 3, 0, &HubMenuPanel::EnterPage3,
         areas > 0 ? HubMenuPanel::kPage3AreasKey : HubMenuPanel::kNoUnitsKey},
        {"page 99", 99, 0, &HubMenuPanel::EnterPage99, HubMenuPanel::kPage99Key},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Game::ParameterStore::Set(HubText(HubMenuPanel::kPage3BlockKey), cv::BoxValue<int32_t>(c.block));
        m_Panel->currentPage = c.page;
        const int32_t shown = Game::MessageBoxManager::ShownCount();
        (m_Panel->*c.action)();
        EXPECT_EQ(Game::MessageBoxManager::ShownCount(), shown + 1);
        EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), Utf8Of(HubText(c.key)));
        EXPECT_EQ(m_Panel->currentPage, c.page) << "the page stays";
    }
    for (int id : {5, 16, 67})
        EXPECT_FALSE(m_Popups->HasPopup(id)) << id;
}

// The first Start of a process shows the first-visit popup when it is due, or the daily notice;
// a second hub load in the same process (a new panel) shows neither, even on a new date.
TEST_F(HubMenuPanelTest, ASecondHubLoadSkipsTheFirstVisitPopupAndTheDailyNotice)
{
    const struct
    {
        const char* name;
        int requestState;
        int popup;
    } cases[] = {{"first visit due", 10, 89}, {"daily notice", 0, 100}};
    // The hub list's guide (16) was seen: the daily checks go on past it.
    Game::ParameterStore::Set(CV_LIT(Game::GameFieldManager::kShownGuidesKey), cv::BoxValue<int32_t>(1 << 16));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HubMenuPanel::firstVisit = true;
        ClearPrefs();
        m_Popups->CloseAndForgetAll();
        Game::ServerRequestManager::GetInstance()->state = c.requestState;
        m_Panel->Start();
        EXPECT_FALSE(HubMenuPanel::firstVisit);
        EXPECT_TRUE(m_Popups->HasPopup(c.popup)) << "opened";
        if (c.popup == 100)
        {
            EXPECT_EQ(VexraEngine::PlayerPrefs::GetInt(cv::Str(HubMenuPanel::kDailyFlagPref), 0), 1);
            EXPECT_EQ(VexraEngine::PlayerPrefs::GetInt(cv::Str(HubMenuPanel::kDailyDatePref), 0),
                      HubMenuPanel::DateNumber(System::DateTime::get_Now()));
        }

        m_Popups->CloseAndForgetAll();
        VexraEngine::PlayerPrefs::SetInt(cv::Str(HubMenuPanel::kDailyDatePref), 20000101);
        auto* again = AddScript<HubMenuPanel>(MakeGameObject("Menu2"));
        again->Awake();
        again->Start();
        EXPECT_FALSE(m_Popups->HasPopup(89));
        EXPECT_FALSE(m_Popups->HasPopup(100));
        EXPECT_EQ(VexraEngine::PlayerPrefs::GetInt(cv::Str(HubMenuPanel::kDailyDatePref), 0), 20000101)
            << "the date is not looked at again";
    }
    Game::ServerRequestManager::GetInstance()->state = 0;
}

// The return mode the game flow left: 6 opens page 1 with popup 74, 3 page 2 with popup 16, any
// other value (here 5) nothing more.
TEST_F(HubMenuPanelTest, TheReturnModeOpensItsPageAndPopup)
{
    HubMenuPanel::firstVisit = false;
    const struct
    {
        int mode, page, popup;
    } cases[] = {{6, 1, 74}, {3, 2, 16}, {5, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        m_Popups->CloseAndForgetAll();
        m_Panel->currentPage = 0;
        VexraEngine::PlayerPrefs::SetInt(cv::Str(HubMenuPanel::kReturnModePref), c.mode);
        m_Panel->Start();
        EXPECT_EQ(m_Panel->currentPage, c.page);
        std::vector<int> open;
        for (int id : {16, 74})
            if (m_Popups->IsRegisteredOpen(id))
                open.push_back(id);
        EXPECT_EQ(open, c.popup != 0 ? std::vector<int>{c.popup} : std::vector<int>{});
        if (c.popup != 0)
        {
            EXPECT_EQ(m_Backdrop->transitionPage, c.page) << "the page's transition";
        }
    }
}

// Hidden: the HUD group, the labels and the speech bubble go; shown again: the HUD group, and the
// badges only while their refresh flag is set (it is cleared by the refresh).
TEST_F(HubMenuPanelTest, TheMenuHiddenAndShownAgain)
{
    GameObject* label = MakeGameObject("Label", &TransformOf(m_Labels));
    UIManager* ui = UIManager::GetInstance();
    m_Panel->SetMenuHidden(true);
    EXPECT_FALSE(m_Hud->IsActive());
    EXPECT_FALSE(label->IsActive());
    EXPECT_FALSE(m_Scene->decorationVisible);
    EXPECT_EQ(ui->CountOf(HubMenuPanel::kHubCoveredCall), 1);

    const int32_t badges = ui->CountOf(HubMenuPanel::kHudBadgeCall);
    m_Panel->SetMenuHidden(false);
    EXPECT_TRUE(m_Hud->IsActive());
    EXPECT_TRUE(m_Scene->decorationVisible);
    EXPECT_EQ(ui->CountOf(HubMenuPanel::kHudBadgeCall), badges) << "no refresh without the flag";
    Game::UserStateHelperA::get_Instance()->SetRefreshFlag(true);
    m_Panel->SetMenuHidden(false);
    EXPECT_EQ(ui->CountOf(HubMenuPanel::kHudBadgeCall), badges + 1);
    EXPECT_FALSE(Game::UserStateHelperA::get_Instance()->GetRefreshFlag());
}

// A screen over home, whoever opened it: while the name entry (popup 10) is open the hub's pages,
// dots, labels and HUD group and the HUD's containers wait hidden; under another popup (the area
// select, the ticket notice), a message box (the lost connection's) or the daily or options
// screen the HUD group and containers do, the pages showing behind. Once it closes (those two
// screens by the back key) they come back as they were (a container hidden before stays hidden).
TEST_F(HubMenuPanelTest, WhileAScreenCoversHomeTheHubAndItsHudWaitHidden)
{
    GameObject* menuBar = MakeGameObject(UIManager::kMenuContainer, &TransformOf(m_UiRoot));
    GameObject* map = MakeGameObject(UIManager::kMapContainer, &TransformOf(m_UiRoot));
    map->Deactivate();
    GameObject* boxes = MakeGameObject("MessageBoxes", &TransformOf(m_UiRoot));
    auto* manager = AddScript<Game::MessageBoxManager>(boxes);
    // A box of kind 1 as the prefabs give it: its message, its detail line with an icon, its button.
    GameObject* box = MakeGameObject("Box1", &TransformOf(boxes));
    AddScript<NGUI::UILabel>(MakeGameObject(Game::MessageBoxManager::kMessageChild, &TransformOf(box)));
    GameObject* detail = MakeGameObject(Game::MessageBoxManager::kDetailChild, &TransformOf(box));
    AddScript<NGUI::UILabel>(detail);
    AddScript<NGUI::UISprite>(MakeGameObject("Icon", &TransformOf(detail)));
    AddScript<NGUI::UIButton>(MakeGameObject(Game::MessageBoxManager::kFirstButtonChild, &TransformOf(box)));
    manager->AdoptPopup(1, Script(box)->get_transform());
    box->Deactivate();
    // The daily and options screens, shown outside the popup stack, as the side menu's openers
    // make them: the UI manager's elements of their prefabs; the back key hides each.
    UIManager* ui = UIManager::get_Instance();
    if (ui->elements == nullptr)
        ui->elements = cv::New<cv::Dictionary<cv::Str, VexraEngine::Transform*>>();
    GameObject* daily = MakeGameObject("DailyRewards", &TransformOf(m_UiRoot));
    daily->Deactivate();
    ui->elements->set_Item(UIManager::TextOf(Game::DailyScreenOpener::kPrefab), Script(daily)->get_transform());
    GameObject* options = MakeGameObject("Options", &TransformOf(m_UiRoot));
    options->Deactivate();
    ui->elements->set_Item(UIManager::TextOf(Game::OptionsScreenOpener::kPrefab), Script(options)->get_transform());
    struct Screen
    {
        const char* name;
        int32_t popup;  // 0: the message box; -1, -2: the daily and options screens
        int32_t layer;
        bool whole;  // the hub's pages and labels hide too
    };
    const Screen screens[] = {{"the name entry", HubMenuPanel::kNameEntryPopup, 1, true},
                              {"the area select", 5, 11, false},
                              {"the ticket notice", 33, 11, false},
                              {"a message box", 0, 0, false},
                              {"the daily screen", -1, 0, false},
                              {"the options screen", -2, 0, false}};
    const std::vector<GameObject*> hud = {m_Hud, menuBar};
    const std::vector<GameObject*> hub = {m_Pages, m_Dots, m_Labels};
    auto update = [&] {
        m_Panel->SendMessage(CV_LIT(u"Update"), nullptr,
                             static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver));
    };
    for (const Screen& screen : screens)
    {
        SCOPED_TRACE(screen.name);
        if (screen.popup > 0)
        {
            GameObject* popup = MakeGameObject(("Popup" + std::to_string(screen.popup)).c_str(), &TransformOf(m_UiRoot));
            AddScript<NGUI::UIPanel>(popup);
            ASSERT_TRUE(m_Popups->OpenPopup(screen.popup, 3, screen.layer, Script(popup), Script(popup), cv::Str(),
                                            cv::Str(), true, 1));
        }
        update();
        for (const std::vector<GameObject*>* parts : {&hud, &hub})
            for (GameObject* part : *parts)
                EXPECT_TRUE(part->IsActive()) << part->GetName();
        if (screen.popup > 0)
            ASSERT_NE(m_Popups->ActivatePopup(screen.popup, 0), nullptr);
        else if (screen.popup < 0)
            (screen.popup == -1 ? daily : options)->Activate();
        else
            Game::MessageBoxManager::Show(1, cv::Str("The connection was lost."), nullptr, nullptr, cv::Str(), cv::Str(),
                                          cv::Str(), cv::Str());
        update();
        for (GameObject* part : hud)
            EXPECT_FALSE(part->IsActive()) << part->GetName() << " under the screen";
        for (GameObject* part : hub)
            EXPECT_EQ(part->IsActive(), !screen.whole) << part->GetName() << " under the screen";
        if (screen.popup > 0)
            m_Popups->ClosePopup(screen.popup, false);
        else if (screen.popup < 0)
        {
            EXPECT_TRUE(m_Popups->HandleBackKey()) << "the back key closes the screen";
            EXPECT_FALSE((screen.popup == -1 ? daily : options)->IsActive());
            EXPECT_FALSE(m_Popups->HandleBackKey()) << "nothing left for the key";
        }
        else
            manager->Close();
        update();
        for (const std::vector<GameObject*>* parts : {&hud, &hub})
            for (GameObject* part : *parts)
                EXPECT_TRUE(part->IsActive()) << part->GetName();
        EXPECT_FALSE(map->IsActive()) << "hidden before, hidden after";
    }
}

// The hub's start for a player this device holds no profile of (a fresh record, progress 0) runs
// the opening's step routine, which opens the name entry (popup 10) in its first mode; a profile
// with progress starts normally, and neither a session whose login named the player nor a device
// that holds a profile (here in guided play, whose start runs the step routine too) opens it.
TEST_F(HubMenuPanelTest, ANewPlayersHubStartOpensTheNameEntry)
{
    std::string path = Utf8Of(PopupManager::PopupPrefabPath(HubMenuPanel::kNameEntryPopup));
    for (char& ch : path)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    m_Resources->AddEntry(path.c_str(), m_PopupPrefab->GetInstanceID());
    const struct
    {
        const char* name;
        int progress;
        bool savedProfile;
        int64_t sessionPlayer;
        bool nameEntry;
    } cases[] = {{"a new player", 0, false, 0, true},
                 {"a player with progress", 1, false, 0, false},
                 {"a player the session's login named", 0, false, 7, false},
                 {"a stored profile", 0, true, 0, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Popups->CloseAndForgetAll();
        // A profile an earlier suite stored is not this case's.
        VexraEngine::PlayerPrefs::DeleteKey(Game::SecurePrefs::MakeStoreKey(Game::UserProfile::ProfileJsonKey()));
        Game::KeyTextStore::ResetForTests();
        if (c.savedProfile)
        {
            Game::SecurePrefs::SetString(Game::UserProfile::ProfileJsonKey(), CV_LIT(u"{}"));
            Game::KeyTextStore::Set(Game::UserProfile::CreatedAtKey(), CV_LIT(u"1"), false);
        }
        Game::ServerSession::get_Instance()->SetPlayerId(c.sessionPlayer);
        Game::UserProfile::get_Instance()->Reset();
        Game::UserProfile::get_Instance()->levelInfo->get_ProfileData()->set_Count(c.progress);
        SetGuided(c.savedProfile);
        ASSERT_EQ(Game::SceneObjectController::IsGuidedPlay(), c.savedProfile);
        ASSERT_EQ(Game::UserProfile::HasSavedProfile(), c.savedProfile);
        const int32_t routines = Game::SceneObjectController::get_Instance()->stepRoutines;
        m_Panel->Start();
        EXPECT_EQ(Game::SceneObjectController::get_Instance()->stepRoutines, routines + (c.progress == 0 ? 1 : 0));
        EXPECT_EQ(PopupManager::IsPopupOpen(HubMenuPanel::kNameEntryPopup), c.nameEntry);
    }
    SetGuided(false);
    Game::ServerSession::get_Instance()->SetPlayerId(7);
    Game::UserProfile::get_Instance()->Reset();
    VexraEngine::PlayerPrefs::DeleteKey(Game::SecurePrefs::MakeStoreKey(Game::UserProfile::ProfileJsonKey()));
    Game::KeyTextStore::ResetForTests();
}

// The guide button: under the guide parent at (-275, 45) with a 160 x 120 collider and one click
// entry; its click opens popup 23 on page 1 and hides it. Without the guide parent nothing is made.
TEST_F(HubMenuPanelTest, TheGuideButtonOpensTheUnitListOnPage1AndHides)
{
    m_Panel->CreateGuideButton();  // no guide parent yet: nothing
    GameObject* parent = MakeGameObject("GuideParent");
    Tag(parent, HubMenuPanel::kGuideParentTag);
    m_Panel->CreateGuideButton();
    VexraEngine::Transform* button = Script(parent)->Find(HubText(HubMenuPanel::kGuideButtonName));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Script(parent)->get_childCount(), 1);
    EXPECT_EQ(button->get_localPosition(), Vector3f(-275, 45, 0));
    auto* box = button->GetComponent<VexraEngine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->get_size(), Vector3f(160, 120, 0));
    auto* kit = button->GetComponent<NGUI::UIButton>();
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->onClick->get_Count(), 1);
    m_Panel->OnGuideButtonClick();
    EXPECT_TRUE(m_Popups->HasPopup(23)) << "its opener ran (the screen is not built)";
    EXPECT_FALSE(Shown(button));
}

// The labels: one per active facility, reused from the pool on the next flash, named by the
// facility's key, faded out and hidden about a third of a second after the hold.
TEST_F(HubMenuPanelTest, FacilityLabelsArePooledAndFadeAfterTheHold)
{
    GameObject* facilities = MakeGameObject("Facilities");
    for (const char16_t* key : {u"fac_a", u"fac_b"})
        AddScript<Game::HubFacility>(MakeGameObject("Facility", &TransformOf(facilities)))->nameKey = HubText(key);
    MakeGameObject("Closed", &TransformOf(facilities))->Deactivate();
    m_Scene->facilityRoot = Script(facilities);
    Game::Localization::SetOverride(CV_LIT(u"fac_a"), CV_LIT(u"Forge"));
    GameObject* prefab = MakeGameObject("LabelPrefab");
    AddScript<NGUI::UIWidget>(prefab);
    AddScript<NGUI::UILabel>(MakeGameObject("Text", &TransformOf(MakeGameObject("Body", &TransformOf(prefab)))));
    m_Panel->labelPrefab = static_cast<VexraEngine::GameObject*>(Wrap(prefab));

    Step(1);  // the engine's Start
    m_Popups->CloseAllPopups();
    m_Panel->Refresh();
    Step(1);
    VexraEngine::Transform* labels = Script(m_Labels);
    ASSERT_EQ(labels->get_childCount(), 2);
    EXPECT_EQ(Utf8Of(labels->GetChild(0)->GetChild(0)->GetChild(0)->GetComponent<NGUI::UILabel>()->get_text()), "Forge");
    EXPECT_TRUE(Shown(labels->GetChild(1)));
    Step(21);  // the 2 s hold
    EXPECT_EQ(m_Panel->labelHoldSeconds, 1);
    EXPECT_TRUE(Shown(labels->GetChild(0))) << "fading";
    Step(4);
    EXPECT_FALSE(Shown(labels->GetChild(0)));
    EXPECT_FALSE(Shown(labels->GetChild(1)));
    m_Panel->Refresh();
    Step(1);
    EXPECT_EQ(labels->get_childCount(), 2) << "the hidden labels are reused";
    EXPECT_TRUE(Shown(labels->GetChild(0)));
}
}  // namespace
