// The hub's HUD on the engine's clock, over prefabs of the test's own under a tagged interface
// root with the hub's containers: the profile counters' count-ups and their panel's two seconds,
// the menu bar's column, the status badges, the size toggle, the map panel's count bars and its
// generated texture, the text box's strip, the side menu by environment, the tab bar, tab 0's
// side menu and the task list's badge.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "Game/EngineTests/Tests/BuildIndexOverride.h"
#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Session/ServerApiState.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/UI/Hub/GeneratedTextureView.h"
#include "Game/UI/Hub/HubMenuPanel.h"
#include "Game/UI/Hub/HubSceneParts.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Player/ResourceManager.h"

namespace HubHudTests
{
using Game::UIManager;

cv::Str HubText(const char16_t* text) { return UIManager::TextOf(text); }

class HubHudTest : public GameClockSceneTest
{
protected:
    void SetUp() override
    {
        GameClockSceneTest::SetUp();
        m_Resources = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Resources);
        m_RootObject = MakeGameObject("UIRoot");
        Tag(m_RootObject, "UIRoot");
        for (const char* container : {UIManager::kStatusContainer, UIManager::kMenuContainer, UIManager::kMapContainer,
                                      UIManager::kBannerContainer, UIManager::kMenusAnchor})
            MakeGameObject(container, &TransformOf(m_RootObject));
        auto* managerObject = cv::New<VexraEngine::GameObject>();
        managerObject->Construct(cv::Str("GameSceneManager"));
        Game::GameSceneManager::SetInstance(managerObject->AddComponent<Game::GameSceneManager>());
        // A loaded profile in user state 3.
        Game::UserProfile* profile = Game::UserProfile::get_Instance();
        if (profile->levelInfo == nullptr)
            profile->levelInfo = cv::New<Game::PlayerLevelInfo>();
        profile->loaded = true;
        profile->SetStateCode(3, false);
        Game::ServerSession::get_Instance()->SetPlayerId(7);
        m_Ui = UIManager::GetInstance();
        BuildIndexOverride::index = 1;
        VexraEngine::PlayerPrefs::DeleteKey(cv::Str(Game::PopupManager::kUiSizeKey));
    }
    void TearDown() override
    {
        VexraEngine::PlayerPrefs::DeleteKey(cv::Str(Game::PopupManager::kUiSizeKey));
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
    // A prefab stored at the resource path (looked up in lower case).
    GameObject* Prefab(const char16_t* path)
    {
        std::string name = Utf8Of(HubText(path));
        GameObject* prefab = MakeGameObject(name.c_str());
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        m_Resources->AddEntry(name.c_str(), prefab->GetInstanceID());
        return prefab;
    }
    GameObject* Child(GameObject* parent, const char* name) { return MakeGameObject(name, &TransformOf(parent)); }
    GameObject* Button(GameObject* parent, const char* name)
    {
        GameObject* button = Child(parent, name);
        AddComponentByName(*button, "BoxCollider", nullptr);
        AddScript<NGUI::UIButton>(button);
        return button;
    }
    GameObject* Label(GameObject* parent, const char* name)
    {
        GameObject* label = Child(parent, name);
        AddScript<NGUI::UILabel>(label);
        return label;
    }
    GameObject* Sprite(GameObject* parent, const char* name)
    {
        GameObject* sprite = Child(parent, name);
        AddScript<NGUI::UISprite>(sprite);
        return sprite;
    }
    static std::string LabelOf(VexraEngine::Transform* holder)
    {
        return Utf8Of(holder->GetComponent<NGUI::UILabel>()->get_text());
    }
    static bool Shown(VexraEngine::Transform* element) { return element->get_gameObject()->get_activeSelf(); }
    static float Y(VexraEngine::Transform* element) { return element->get_localPosition().y; }

    // An open popup of layer 11 with its own object as the target.
    // A popup of layer 11 opened and shown; its root at `ownScale` as its prefab would give it.
    VexraEngine::Transform* OpenPopup(int32_t id, float ownScale = 1.0f)
    {
        GameObject* object = MakeGameObject(("Popup" + std::to_string(id)).c_str());
        Script(object)->set_localScale(Vector3f(ownScale, ownScale, ownScale));
        auto* panel = AddScript<NGUI::UIPanel>(object);
        Game::PopupManager* popups = Game::PopupManager::GetInstance();
        LogCapture capture;  // no receiver of the open message
        EXPECT_TRUE(popups->OpenPopup(id, 11, 3, Script(object), panel, cv::Str("OnOpen"), cv::Str("OnClose"), true, 1));
        EXPECT_NE(popups->ActivatePopup(id, 0), nullptr);
        return Script(object);
    }

    void MakeProfilePanel()
    {
        GameObject* panel = Prefab(UIManager::kProfilePanelPath);
        Button(panel, "CurrencyButton1");
        Button(panel, "CurrencyButton2");
        Child(panel, "ProfileSpare");
        Label(panel, "Counter1Label");
        Label(panel, "Counter2Label");
        Label(panel, "Counter3Label");
    }
    // The menu bar: six entries, each a button with a badge; entry 2 its marker, entry 3 the
    // progress holder.
    GameObject* MakeMenuBar()
    {
        GameObject* bar = Prefab(UIManager::kMenuBarPath);
        for (int i = 0; i < 6; ++i)
        {
            GameObject* entry = Button(bar, ("Entry" + std::to_string(i)).c_str());
            if (i == 3)
            {
                Label(entry, "Percent");
                Child(entry, "Started")->Deactivate();
                Child(entry, "Effect");
            }
            Child(entry, "Badge");
            if (i == 2)
                Child(entry, "MenuMarker")->Deactivate();
        }
        return bar;
    }

    ResourceManager* m_Resources = nullptr;
    GameObject* m_RootObject = nullptr;
    UIManager* m_Ui = nullptr;
    BuildIndexOverride m_BuildIndex;
};

// A change sets the label back to the value shown at once, waits 0.2 s and counts to the new value
// over 1 s at scale 1.2; each counter from its own source (the held record's count, 0 without one);
// the profile's currencies start it as they are stored.
TEST_F(HubHudTest, ACounterChangeCountsUpFromTheValueShownAfterAFifthOfASecond)
{
    MakeProfilePanel();
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    Game::ServerApiState* api = Game::ServerApiState::get_Instance();
    struct Case
    {
        int counter;
        int from, to;
        bool held;
    };
    const Case cases[] = {{1, 120, 150, true}, {2, 10, 0, true}, {3, 4, 9, true}, {3, 4, 0, false}};
    for (const Case& c : cases)
    {
        auto* held = cv::New<Game::HeldRecord>();
        held->count = c.from;
        api->SetHeldRecord(held);
        profile->levelInfo->record->CurrencyA = c.counter == 1 ? c.from : 0;
        profile->levelInfo->record->CurrencyB = c.counter == 2 ? c.from : 0;
        m_Ui->RefreshProfileCounters();
        VexraEngine::Transform* panel = m_Ui->GetProfilePanel();
        ASSERT_NE(panel, nullptr);
        panel->get_gameObject()->SetActive(false);
        if (c.counter == 1)
            profile->SetCurrencyA(c.to);
        else if (c.counter == 2)
            profile->SetCurrencyB(c.to);
        // The profile's store counts its currencies up itself; the held record's count is told.
        held->count = c.to;
        api->SetHeldRecord(c.held ? held : nullptr);
        if (c.counter == 3)
            m_Ui->AnimateCounter3();
        VexraEngine::Transform* label = panel->Find(HubText(c.counter == 1   ? UIManager::kCounter1LabelName
                                                            : c.counter == 2 ? UIManager::kCounter2LabelName
                                                                             : UIManager::kCounter3LabelName));
        const std::string from = std::to_string(c.from);
        EXPECT_TRUE(Shown(panel)) << "counter " << c.counter;
        EXPECT_EQ(LabelOf(label), from) << "counter " << c.counter << ": the old value at once";
        Step(1);
        EXPECT_EQ(LabelOf(label), from) << "counter " << c.counter << ": still waiting at 0.1 s";
        Step(6);
        const int shown = std::stoi(LabelOf(label));
        EXPECT_TRUE(shown != c.from && shown != c.to) << "counter " << c.counter << " half-way: " << shown;
        EXPECT_FLOAT_EQ(label->get_localScale().x, 1.2f) << "while counting";
        Step(6);
        EXPECT_EQ(LabelOf(label), std::to_string(c.held || c.counter != 3 ? c.to : 0)) << "counter " << c.counter;
        EXPECT_FLOAT_EQ(label->get_localScale().x, 1.0f);
        Step(8);
        EXPECT_FALSE(Shown(panel)) << "counter " << c.counter << ": hidden 2 s after the change";
    }
}

// A change while a popup is open leaves the panel shown; a second change starts from the value the
// first stored; scene 0 has no panel.
TEST_F(HubHudTest, APopupKeepsThePanelShownAndASecondChangeStartsFromTheFirstsValue)
{
    MakeProfilePanel();
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    profile->levelInfo->record->CurrencyA = 120;
    m_Ui->RefreshProfileCounters();
    OpenPopup(3);
    profile->SetCurrencyA(150);
    Step(3);
    profile->SetCurrencyA(180);
    const size_t routines = NativeOf(Game::GameSceneManager::GetExisting()).GetCoroutineCount();
    profile->SetCurrencyA(180);
    EXPECT_EQ(NativeOf(Game::GameSceneManager::GetExisting()).GetCoroutineCount(), routines) << "no change, no count";
    VexraEngine::Transform* panel = m_Ui->GetProfilePanel();
    VexraEngine::Transform* label = panel->Find(HubText(UIManager::kCounter1LabelName));
    EXPECT_EQ(LabelOf(label), "150") << "from the value the first change stored";
    Step(25);
    EXPECT_EQ(LabelOf(label), "180");
    EXPECT_TRUE(Shown(panel)) << "a popup is open";
    EXPECT_EQ(m_Ui->counter1Value, 180);

    BuildIndexOverride::index = 0;
    m_Ui->profilePanel = nullptr;
    EXPECT_EQ(m_Ui->GetProfilePanel(), nullptr) << "never in scene 0";
}

// The held record's additions count counter 3 up (kept at its cap); an addition of nothing changes
// nothing.
TEST_F(HubHudTest, TheHeldRecordsAdditionCountsTheThirdCounterUp)
{
    MakeProfilePanel();
    auto* held = cv::New<Game::HeldRecord>();
    held->count = 4;
    Game::ServerApiState::get_Instance()->SetHeldRecord(held);
    m_Ui->RefreshProfileCounters();
    VexraEngine::Transform* panel = m_Ui->GetProfilePanel();
    panel->get_gameObject()->SetActive(false);
    held->AddCount(0);
    EXPECT_FALSE(Shown(panel)) << "nothing added, nothing told";
    held->AddCount(5);
    EXPECT_TRUE(Shown(panel));
    VexraEngine::Transform* label = panel->Find(HubText(UIManager::kCounter3LabelName));
    EXPECT_EQ(LabelOf(label), "4") << "the old value at once";
    Step(14);
    EXPECT_EQ(LabelOf(label), "9");
    EXPECT_EQ(m_Ui->counter3Value, 9);
    held->AddCount(INT32_MAX);
    EXPECT_EQ(held->GetCount(), Game::HeldRecord::kMaxCount) << "kept at the cap, not wrapped";
    Game::ServerApiState::get_Instance()->SetHeldRecord(nullptr);
}

// The first popup of a run outside layer 1 shows the popup button panel, the counters and the size
// toggle (its help button as the page says) and closes the side menu; the last one's close hides
// them again.
TEST_F(HubHudTest, APopupRunShowsThePopupTimeControlsAndItsEndHidesThem)
{
    MakeProfilePanel();
    GameObject* toggle = Prefab(UIManager::kSizeTogglePath);
    Button(toggle, "Help");
    Sprite(Button(toggle, "Size"), "State");
    Button(Prefab(UIManager::kPopupButtonPanelPath), "Button");
    m_Ui->GetProfilePanel()->get_gameObject()->SetActive(false);
    m_Ui->sideMenuOpen = true;
    OpenPopup(3);
    EXPECT_TRUE(Shown(m_Ui->GetProfilePanel()));
    EXPECT_TRUE(Shown(m_Ui->GetSizeToggle()));
    EXPECT_FALSE(Shown(m_Ui->GetSizeToggle()->GetChild(0))) << "no help for the page";
    EXPECT_TRUE(Shown(m_Ui->GetPopupButtonPanel()));
    EXPECT_FALSE(m_Ui->sideMenuOpen) << "closed by the activation";
    {
        LogCapture capture;  // no receiver of the close message
        EXPECT_TRUE(Game::PopupManager::GetInstance()->ClosePopup(3, false));
    }
    EXPECT_FALSE(Shown(m_Ui->GetProfilePanel()));
    EXPECT_FALSE(Shown(m_Ui->GetSizeToggle()));
    EXPECT_FALSE(Shown(m_Ui->GetPopupButtonPanel()));
}

// The active entries stand 90 apart by their count, the first the lowest.
TEST_F(HubHudTest, TheMenuBarPlacesItsActiveEntriesByTheirCount)
{
    struct Case
    {
        bool ready, state2, entry5;
        std::vector<int> active;
        std::vector<float> y;
    };
    const Case cases[] = {
        {true, false, false, {0, 1, 2, 3}, {-135, -45, 45, 135}},
        {false, false, true, {0, 3, 5}, {-90, 0, 90}},
        {true, true, false, {0, 1, 2, 4, 5}, {-180, -90, 0, 90, 180}},
    };
    int made = 0;
    GameObject* prefab = MakeMenuBar();
    for (const Case& c : cases)
    {
        GameObject& entry5 = TransformOf(prefab).GetChild(5).GetGameObject();
        if (c.entry5)
            entry5.Activate();
        else
            entry5.Deactivate();
        Game::ServerSession::get_Instance()->SetPlayerId(c.ready ? 7 : 0);
        Game::UserProfile::get_Instance()->SetStateCode(c.state2 ? 2 : 3, false);
        m_Ui->menuBar = nullptr;
        VexraEngine::Transform* bar = m_Ui->GetMenuBar();
        ASSERT_NE(bar, nullptr);
        ++made;
        std::vector<int> active;
        std::vector<float> y;
        for (int i = 0; i < 6; ++i)
            if (Shown(bar->GetChild(i)))
                active.push_back(i), y.push_back(Y(bar->GetChild(i)));
        EXPECT_EQ(active, c.active) << "case " << made;
        EXPECT_EQ(y, c.y) << "case " << made;
    }
    // Every entry's badge, and the status panel's.
    GameObject* status = Prefab(UIManager::kStatusPanelPath);
    Label(status, "Level");
    Sprite(Child(status, "Xp"), "Fill");
    Label(status, "Text");
    Child(status, "StatusBadge")->Deactivate();
    Game::ServerSession::get_Instance()->SetPlayerId(7);
    ASSERT_NE(m_Ui->GetStatusPanel(), nullptr);
    m_Ui->SetStatusBadges(true);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(Shown(m_Ui->GetMenuBar()->GetChild(i)->Find(HubText(UIManager::kBadgeName)))) << i;
    EXPECT_TRUE(Shown(m_Ui->GetStatusPanel()->Find(HubText(UIManager::kStatusBadgeName))));
    Game::ServerSession::get_Instance()->SetPlayerId(0);
    EXPECT_EQ(m_Ui->GetStatusPanel(), nullptr) << "none until the session is ready";
}

// The percentage: current over the goal; a goal of 0 shows 0 rather than infinity.
TEST_F(HubHudTest, TheProgressPercentageIsCurrentOverTheGoal)
{
    struct Case
    {
        int current, goal;
        const char* text;
    };
    for (const Case& c : {Case{30, 120, "25%"}, Case{1, 3, "33%"}, Case{120, 120, "100%"}, Case{5, 0, "0%"}})
        EXPECT_EQ(Utf8Of(UIManager::MenuProgressText(c.current, c.goal)), c.text) << c.current << " / " << c.goal;
}

// The percentage waits for the last popup to close; its started mark shows once there is progress.
TEST_F(HubHudTest, TheProgressShowsOnlyAfterTheLastPopupCloses)
{
    MakeMenuBar();
    Game::DataRecordSet::get_Instance()->SetFirstValue(30);
    VexraEngine::Transform* holder = m_Ui->GetMenuBar()->GetChild(3);
    OpenPopup(3);
    m_Ui->ShowMenuProgress(false);
    Step(5);
    EXPECT_EQ(LabelOf(holder->GetChild(0)), "") << "the prefab's text while a popup is open";
    EXPECT_FALSE(Shown(holder->GetChild(1)));
    {
        LogCapture capture;  // no receiver of the close message
        Game::PopupManager::GetInstance()->ClosePopup(3, false);
    }
    Step(1);
    EXPECT_TRUE(Shown(holder->GetChild(1))) << "progress above 0";
    EXPECT_EQ(LabelOf(holder->GetChild(0)), "0%") << "no goal row: 0 rather than infinity";
    EXPECT_EQ(m_Ui->GetMenuProgressHolder(), holder);
    EXPECT_EQ(m_Ui->GetMenuThirdEntry(), m_Ui->GetMenuBar()->GetChild(2));
}

// A second banner 1 s after the first replaces it and stays its full 2 s.
TEST_F(HubHudTest, ASecondBannerStaysItsFullTwoSeconds)
{
    GameObject* banner = Prefab(UIManager::kBannerPath);
    Sprite(Label(banner, "Text"), "Icon");
    m_Ui->ShowBanner(cv::Str("first"), cv::Str("icon_a"));
    VexraEngine::Transform* shown = m_Ui->GetBanner();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(Shown(shown));
    Step(10);
    m_Ui->ShowBanner(cv::Str("second"), cv::Str("icon_b"));
    EXPECT_EQ(Utf8Of(shown->GetChild(0)->GetChild(0)->GetComponent<NGUI::UISprite>()->get_spriteName()), "icon_b");
    Step(15);
    EXPECT_TRUE(Shown(shown)) << "the first banner's hide never runs";
    Step(6);
    EXPECT_FALSE(Shown(shown)) << "2 s after the second";
}

// Two size toggles return the preference, the state sprite and the popup's scale to their first
// values; without a popup the preference is still stored. A popup's root draws at the interface's
// scale times the scale its prefab gives it (the size its window fits the screen at).
TEST_F(HubHudTest, TwoSizeTogglesRestoreThePreferenceAndThePopupScale)
{
    GameObject* toggle = Prefab(UIManager::kSizeTogglePath);
    Button(toggle, "Help");
    Sprite(Button(toggle, "Size"), "State");
    m_Ui->OnSizeToggleClicked();
    EXPECT_EQ(Game::PopupManager::GetUiSizeSetting(), 0) << "from the default 1, no popup shown";
    const struct
    {
        int32_t id;
        float own;
    } popups[] = {{3, 1.0f}, {5, 0.8f}};
    for (const auto& [id, own] : popups)
    {
        SCOPED_TRACE(testing::Message() << "popup " << id << " at its own scale " << own);
        VexraEngine::Transform* popup = OpenPopup(id, own);
        const float first = popup->get_localScale().x;
        EXPECT_FLOAT_EQ(first, own);
        m_Ui->ShowSizeToggle(true, false);
        VexraEngine::Transform* state = m_Ui->GetSizeToggle()->GetChild(1)->GetChild(0);
        EXPECT_EQ(Utf8Of(state->GetComponent<NGUI::UISprite>()->get_spriteName()), "ui_size_0");
        EXPECT_FALSE(Shown(m_Ui->GetSizeToggle()->GetChild(0))) << "no help for the page";
        m_Ui->OnSizeToggleClicked();
        EXPECT_EQ(Game::PopupManager::GetUiSizeSetting(), 1);
        EXPECT_FLOAT_EQ(popup->get_localScale().x, 1.15f * own);
        EXPECT_EQ(Utf8Of(state->GetComponent<NGUI::UISprite>()->get_spriteName()), "ui_size_1");
        m_Ui->OnSizeToggleClicked();
        EXPECT_EQ(Game::PopupManager::GetUiSizeSetting(), 0);
        EXPECT_FLOAT_EQ(popup->get_localScale().x, first);
        EXPECT_EQ(Utf8Of(state->GetComponent<NGUI::UISprite>()->get_spriteName()), "ui_size_0");
        // Opened again at the large setting: the product again.
        m_Ui->OnSizeToggleClicked();
        Game::PopupManager::GetInstance()->ClosePopup(id, false);
        EXPECT_NE(Game::PopupManager::GetInstance()->ActivatePopup(id, 0), nullptr);
        EXPECT_FLOAT_EQ(popup->get_localScale().x, 1.15f * own);
        Game::PopupManager::GetInstance()->ClosePopup(id, false);
        m_Ui->OnSizeToggleClicked();
        EXPECT_EQ(Game::PopupManager::GetUiSizeSetting(), 0);
    }
}

class HubMapTest : public HubHudTest
{
protected:
    void SetUp() override
    {
        HubHudTest::SetUp();
        GameObject* panel = Prefab(UIManager::kMapPanelPath);
        GameObject* view = Child(Child(panel, "Map"), "View");
        Component* renderer = AddComponent(*view, MeshRenderer::GetClassTypeStatic());
        static_cast<VexraEngine::Renderer*>(Wrap(renderer))->set_sharedMaterial(NewMaterial("MapMaterial"));
        AddScript<Game::GeneratedTextureView>(view);
        Button(panel, "MapButton");
        GameObject* counts = Child(panel, "MapCounts");
        Sprite(counts, "Total");
        Sprite(counts, "Current");
        Label(counts, "Count");
    }
    static bool Near(const ColorRGBAf& a, const ColorRGBAf& b)
    {
        const float step = 1.0f / 255;
        return std::abs(a.r - b.r) <= step && std::abs(a.g - b.g) <= step && std::abs(a.b - b.b) <= step &&
               std::abs(a.a - b.a) <= step;
    }
    static VexraEngine::Texture2D* TextureOf(UIManager* ui)
    {
        return static_cast<VexraEngine::Texture2D*>(ui->GetMapTexture());
    }
};

// Total 6 and current 2 give bars 66 and 22 and "2 / 6"; counts below the widgets' minimum give the
// minimum; once hidden the counts stay hidden.
TEST_F(HubMapTest, TheCountBarsAreElevenACountAndStayHiddenOnceHidden)
{
    Game::DataRecordSet* records = Game::DataRecordSet::get_Instance();
    struct Case
    {
        int mode, entries, first;
        int totalWidth, currentWidth;
        const char* text;
    };
    const Case cases[] = {{0, 6, 2, 66, 22, "2 / 6"}, {1, 9, 1, 22, 11, "1 / 2"}, {0, 0, 0, 2, 2, "0 / 0"}};
    VexraEngine::Transform* counts = m_Ui->GetMapPanel()->Find(HubText(UIManager::kMapCountsName));
    for (const Case& c : cases)
    {
        records->mode = c.mode, records->firstEntryCount = c.entries, records->firstCount = c.first;
        m_Ui->RefreshMapCounts();
        EXPECT_EQ(counts->GetChild(0)->GetComponent<NGUI::UIWidget>()->get_width(), c.totalWidth) << c.text;
        EXPECT_EQ(counts->GetChild(1)->GetComponent<NGUI::UIWidget>()->get_width(), c.currentWidth) << c.text;
        EXPECT_EQ(LabelOf(counts->GetChild(2)), c.text);
        EXPECT_TRUE(Shown(counts));
    }
    records->mode = 0, records->firstEntryCount = 6, records->firstCount = 2;
    records->firstKind = 5;
    m_Ui->RefreshMapCounts();
    EXPECT_FALSE(Shown(counts)) << "a first record of kind 5";
    records->firstKind = 0, records->firstCount = 4;
    m_Ui->RefreshMapCounts();
    EXPECT_FALSE(Shown(counts)) << "nothing shows it again";

    Game::UserProfile::get_Instance()->SetStateCode(2, false);
    EXPECT_EQ(m_Ui->GetMapPanel(), nullptr) << "only in user state 3";
    EXPECT_EQ(m_Ui->GetMapTexture(), nullptr);
}

// A cell's change turns only its pixel; each kind draws its colour; a refresh recolours every
// kind-1 cell with the new own colour and nothing else; kind 1 is clear before the first refresh.
TEST_F(HubMapTest, TheGeneratedMapDrawsEachCellInItsKindsColour)
{
    ASSERT_NE(m_Ui->GetMapPanel(), nullptr);
    VexraEngine::Texture2D* texture = TextureOf(m_Ui);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->get_width(), 60);
    EXPECT_EQ(texture->get_height(), 60);
    EXPECT_EQ(texture->get_wrapMode(), 1);
    m_Ui->SetMapCell(5, 7, 9);
    cv::Array<ColorRGBAf>* pixels = texture->GetPixels(0, 0, 60, 60, 0);
    const ColorRGBAf yellow(1.0f, 0.92156863f, 0.015686275f, 1.0f), clear(0, 0, 0, 0);
    int yellowCount = 0;
    for (int i = 0; i < 3600; ++i)
        if (Near((*pixels)[i], yellow))
            ++yellowCount;
    EXPECT_EQ(yellowCount, 1);
    EXPECT_TRUE(Near((*pixels)[7 * 60 + 5], yellow)) << "pixel (5, 7)";

    struct Case
    {
        int kind;
        ColorRGBAf colour;
    };
    const Case cases[] = {{-1, ColorRGBAf(0.5f, 0.5f, 0.5f, 1)}, {2, ColorRGBAf(1, 0.4f, 0, 1)}, {5, ColorRGBAf(1, 0.4f, 0, 1)},
                          {9, yellow}, {0, clear}, {3, clear}, {4, clear}, {6, clear}, {7, clear}, {8, clear},
                          {10, clear}, {-2, clear}, {1, clear}};
    for (const Case& c : cases)
    {
        m_Ui->SetMapCell(10, 11, c.kind);
        EXPECT_TRUE(Near(texture->GetPixels(10, 11, 1, 1, 0)->operator[](0), c.colour)) << "kind " << c.kind;
    }
    m_Ui->SetMapCell(60, 0, 9);  // outside: nothing
    m_Ui->SetMapCell(-1, 3, 9);

    // The scene manager's grid: cells (1, 2) and (3, 4) the player's, (5, 6) marked.
    cv::Array<int32_t>* kinds = Game::GameSceneManager::GetExisting()->GetCellKinds();
    ASSERT_NE(kinds, nullptr);
    (*kinds)[Game::GameSceneManager::CellIndex(1, 2)] = 1;
    (*kinds)[Game::GameSceneManager::CellIndex(3, 4)] = 1;
    (*kinds)[Game::GameSceneManager::CellIndex(5, 6)] = 2;
    const ColorRGBAf blue(0.2f, 0.4f, 1.0f, 1.0f), green(0.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_NE(m_Ui->ShowMapPanel(blue.r, blue.g, blue.b, blue.a), nullptr);
    pixels = texture->GetPixels(0, 0, 60, 60, 0);
    EXPECT_TRUE(Near((*pixels)[2 * 60 + 1], blue));
    EXPECT_TRUE(Near((*pixels)[4 * 60 + 3], blue));
    EXPECT_TRUE(Near((*pixels)[6 * 60 + 5], ColorRGBAf(1, 0.4f, 0, 1)));
    EXPECT_TRUE(Near((*pixels)[7 * 60 + 5], clear)) << "the redraw follows the grid";
    m_Ui->ShowMapPanel(green.r, green.g, green.b, green.a);
    cv::Array<ColorRGBAf>* after = texture->GetPixels(0, 0, 60, 60, 0);
    for (int i = 0; i < 3600; ++i)
    {
        const bool own = i == 2 * 60 + 1 || i == 4 * 60 + 3;
        EXPECT_TRUE(Near((*after)[i], own ? green : (*pixels)[i])) << "pixel " << i;
    }
}

// The text box's second '|' segment loses the strip pattern built from it.
TEST_F(HubHudTest, TheTextBoxStripsTheRemovalTextOfTheSecondSegment)
{
    struct Case
    {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {{"plain text", "plain text"}, {"Gained|gold", "Gained"}, {"a|b|c", "a|c"},
                          {"x|b|b|b", "x"}, {"ends|", "ends"}, {"|", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(Utf8Of(UIManager::StripSecondSegment(cv::Str(c.text))), c.shown) << c.text;

    GameObject* box = Prefab(UIManager::kTextBoxPath);
    Label(box, "Line")->Deactivate();
    m_Ui->ShowTextBoxMessage(cv::Str("Saved|x"));
    VexraEngine::Transform* line = m_Ui->GetTextBox()->GetChild(0);
    EXPECT_TRUE(Shown(line));
    EXPECT_EQ(LabelOf(line), "Saved");
    Step(29);
    EXPECT_TRUE(Shown(line));
    Step(2);
    EXPECT_FALSE(Shown(line)) << "3 s";
    Game::UserProfile::get_Instance()->SetStateCode(9, false);
    m_Ui->ShowTextBoxMessage(cv::Str("dropped"));
    EXPECT_FALSE(Shown(line)) << "dropped in user state 9, not queued";
}

class HubMenuTest : public HubHudTest
{
protected:
    void SetUp() override
    {
        HubHudTest::SetUp();
        GameObject* menu = Prefab(UIManager::kSideMenuPath);
        GameObject* list = Child(menu, "Buttons");
        for (int i = 0; i < 9; ++i)
        {
            GameObject* button = Button(list, ("Side" + std::to_string(i)).c_str());
            if (i == 0)
                Child(button, "SideBadge")->Deactivate();
        }
        Sprite(menu, "SideBackground");
        GameObject* tabs = Prefab(UIManager::kTabBarPath);
        GameObject* tab = Button(tabs, "Tab");
        Sprite(tab, "Icon");
        Child(tab, "Badge")->Deactivate();
    }
};

// Environment 501 shows buttons 0 to 4 and 6, 60 apart, over a background 180 x 360; 700 adds
// button 7 and 180 x 420; opening twice does nothing the second time; closing shows the event count.
TEST_F(HubMenuTest, TheSideMenuShowsItsButtonsByEnvironmentAndOpensOnce)
{
    struct Case
    {
        int environment;
        std::vector<int> shown;
        int height;
    };
    const Case cases[] = {{501, {0, 1, 2, 3, 4, 6}, 360}, {700, {0, 1, 2, 3, 4, 6, 7}, 420}};
    for (const Case& c : cases)
    {
        Game::ServerRequestManager::GetInstance()->environment = c.environment;
        m_Ui->sideMenu = nullptr, m_Ui->sideMenuOpen = false;
        m_Ui->SetSideMenuOpen(true);
        VexraEngine::Transform* menu = m_Ui->sideMenu.Get();
        ASSERT_NE(menu, nullptr);
        VexraEngine::Transform* list = menu->GetChild(0);
        std::vector<int> shown;
        for (int i = 0; i < 9; ++i)
            if (Shown(list->GetChild(i)))
            {
                EXPECT_FLOAT_EQ(Y(list->GetChild(i)), -60.0f * static_cast<float>(shown.size())) << "button " << i;
                shown.push_back(i);
            }
        EXPECT_EQ(shown, c.shown) << c.environment;
        auto* background = menu->Find(HubText(UIManager::kSideBackgroundName))->GetComponent<NGUI::UIWidget>();
        EXPECT_EQ(background->get_width(), 180);
        EXPECT_EQ(background->get_height(), c.height) << c.environment;
    }
    VexraEngine::Transform* menu = m_Ui->sideMenu.Get();
    menu->get_gameObject()->SetActive(false);
    m_Ui->SetSideMenuOpen(true);
    EXPECT_FALSE(Shown(menu)) << "already open: nothing";
    GameObject* count = MakeGameObject("EventCount");
    count->Deactivate();
    m_Ui->eventCount = Script(count);
    m_Ui->SetSideMenuOpen(false);
    EXPECT_TRUE(count->IsActive()) << "closing shows the event count";
    m_Ui->ToggleSideMenu();
    EXPECT_TRUE(Shown(menu));
    EXPECT_FALSE(count->IsActive());
}

// A badge asked for before the menu exists shows when it is built, with tab 0's; the tab bar has
// three tabs at 0, 64, 128 in user state 3 with profile code 2, four otherwise.
TEST_F(HubMenuTest, BadgesAndTabsFollowTheStateTheyWereBuiltIn)
{
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    profile->SetModeCode(2);
    m_Ui->SetSideMenuBadge(true);
    VexraEngine::Transform* tabs = m_Ui->GetTabBar();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->get_childCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(tabs->GetChild(i)->get_localPosition().x, 64.0f * static_cast<float>(i));
        EXPECT_EQ(Utf8Of(tabs->GetChild(i)->GetChild(0)->GetComponent<NGUI::UISprite>()->get_spriteName()),
                  "hud_tab_" + std::to_string(i + 1));
    }
    EXPECT_TRUE(Shown(tabs->GetChild(0)->Find(HubText(UIManager::kBadgeName))));
    EXPECT_FALSE(Shown(tabs->GetChild(1)->Find(HubText(UIManager::kBadgeName)))) << "a copy of the template before it";
    EXPECT_EQ(m_Ui->GetTab2(), tabs->GetChild(2));
    m_Ui->SetTabBadge2(true);
    EXPECT_TRUE(Shown(tabs->GetChild(2)->Find(HubText(UIManager::kBadgeName))));
    m_Ui->SetTabBadge3(true);  // no tab 3: nothing

    VexraEngine::Transform* menu = m_Ui->GetSideMenu();
    EXPECT_TRUE(Shown(menu->GetChild(0)->GetChild(0)->Find(HubText(UIManager::kSideBadgeName))));
    m_Ui->SetSideMenuBadge(false);
    EXPECT_FALSE(Shown(menu->GetChild(0)->GetChild(0)->Find(HubText(UIManager::kSideBadgeName))));
    EXPECT_FALSE(Shown(tabs->GetChild(0)->Find(HubText(UIManager::kBadgeName))));

    profile->SetStateCode(2, false);
    m_Ui->tabBar = nullptr;
    EXPECT_EQ(m_Ui->GetTabBar()->get_childCount(), 4) << "outside user state 3";
    EXPECT_EQ(Utf8Of(m_Ui->GetTabBar()->GetChild(3)->GetChild(0)->GetComponent<NGUI::UISprite>()->get_spriteName()),
              "hud_tab_5");

    struct Case
    {
        int index;
        const char* text;
    };
    for (const Case& c : {Case{0, ""}, Case{1, "I"}, Case{5, "V"}, Case{6, ""}})
        EXPECT_EQ(Utf8Of(UIManager::GetIndexText(c.index)), c.text) << c.index;
    EXPECT_NE(Utf8Of(UIManager::ExternalLinkOf(1)), Utf8Of(UIManager::ExternalLinkOf(0)));
    EXPECT_EQ(Utf8Of(UIManager::ExternalLinkOf(2)), Utf8Of(UIManager::ExternalLinkOf(0)));
}

// The hub's badge refresh on the elements it names: HUD entry 2 (tab 2) shows while the hub list
// holds entries, the menu bar's entry 2 while the profile has pending entries, each on its own.
TEST_F(HubMenuTest, TheBadgeRefreshShowsTabTwosAndTheMenuEntryTwosBadgesByTheirCounts)
{
    MakeMenuBar();
    Game::ServerSession::get_Instance()->SetPlayerId(0);  // no task list request
    VexraEngine::Transform* tabs = m_Ui->GetTabBar();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(m_Ui->GetHudEntry2(), tabs->GetChild(2));
    struct Case
    {
        int entries, pending;
        bool tabBadge, menuBadge;
    };
    for (const Case& c : {Case{1, 0, true, false}, Case{0, 3, false, true}, Case{2, 1, true, true}, Case{0, 0, false, false}})
    {
        Game::HubListModel::get_Instance()->entryCount = c.entries;
        Game::StatusModel::get_Instance()->pendingCount = c.pending;
        Game::HubMenuPanel::RefreshMenuBadges();
        EXPECT_EQ(Shown(tabs->GetChild(2)->Find(HubText(UIManager::kBadgeName))), c.tabBadge) << c.entries << " " << c.pending;
        EXPECT_EQ(Shown(m_Ui->GetMenuBar()->GetChild(2)->Find(HubText(UIManager::kBadgeName))), c.menuBadge)
            << c.entries << " " << c.pending;
        EXPECT_FALSE(Shown(tabs->GetChild(1)->Find(HubText(UIManager::kBadgeName))));
    }
    Game::HubListModel::get_Instance()->entryCount = 0;
    Game::StatusModel::get_Instance()->pendingCount = 0;
}

// The notice state is the first-visit popup's: due (signed in, state 10, and the profile's record
// not in state 2) shows the status panel's badge; any of the three missing hides it again.
TEST_F(HubMenuTest, TheNoticeStateShowsTheStatusBadgeWhileTheFirstVisitPopupIsDue)
{
    GameObject* status = Prefab(UIManager::kStatusPanelPath);
    Label(status, "Level");
    Sprite(Child(status, "Xp"), "Fill");
    Label(status, "Text");
    Child(status, "StatusBadge")->Deactivate();
    Game::ServerRequestManager* requests = Game::ServerRequestManager::GetInstance();
    const int32_t stateBefore = requests->state;
    struct Case
    {
        int requestState, profileState;
        bool due;
    };
    for (const Case& c : {Case{10, 3, true}, Case{9, 3, false}, Case{10, 2, false}, Case{10, 1, true}})
    {
        requests->state = c.requestState;
        Game::UserProfile::get_Instance()->SetStateCode(c.profileState, false);
        m_Ui->RefreshNoticeState();
        EXPECT_EQ(m_Ui->noticeDue, c.due) << c.requestState << " " << c.profileState;
        EXPECT_EQ(Shown(m_Ui->GetStatusPanel()->Find(HubText(UIManager::kStatusBadgeName))), c.due)
            << c.requestState << " " << c.profileState;
    }
    requests->state = stateBefore;
}

// Tab 0's click opens the side menu and a second closes it; a task list with tasks (the badges'
// request) shows the side menu's badge and tab 0's, its statuses 1 and 2 set the two task flags,
// an empty one changes nothing.
TEST_F(HubMenuTest, TabZeroOpensTheSideMenuAndTheTaskListShowsItsBadge)
{
    VexraEngine::Transform* tabs = m_Ui->GetTabBar();
    ASSERT_NE(tabs, nullptr);
    auto* tab0 = tabs->GetChild(0)->GetComponent<NGUI::UIButton>();
    NGUI::EventDelegate::Execute(tab0->onClick);
    ASSERT_FALSE(m_Ui->sideMenu.IsNull());
    EXPECT_TRUE(Shown(m_Ui->sideMenu.Get()));
    NGUI::EventDelegate::Execute(tab0->onClick);
    EXPECT_FALSE(Shown(m_Ui->sideMenu.Get()));

    struct Case
    {
        std::vector<int> statuses;
        bool badge, first, second;
    };
    const Case cases[] = {{{}, false, false, false}, {{0, 1}, true, true, false}, {{0, 2, 0}, true, false, true}};
    VexraEngine::Transform* badge = m_Ui->GetSideMenu()->GetChild(0)->GetChild(0)->Find(HubText(UIManager::kSideBadgeName));
    for (const Case& c : cases)
    {
        m_Ui->SetSideMenuBadge(false);
        m_Ui->hasNewTasksA = m_Ui->hasNewTasksB = false;
        auto* tasks = cv::New<cv::List<Game::TaskEntryRecord*>>();
        for (int status : c.statuses)
        {
            auto* task = cv::New<Game::TaskEntryRecord>();
            task->status = status;
            tasks->Add(task);
        }
        Game::HubMenuPanel::ApplyTaskBadges(tasks);
        EXPECT_EQ(Shown(badge), c.badge) << c.statuses.size();
        EXPECT_EQ(Shown(tabs->GetChild(0)->Find(HubText(UIManager::kBadgeName))), c.badge) << c.statuses.size();
        EXPECT_EQ(m_Ui->hasNewTasksA, c.first) << c.statuses.size();
        EXPECT_EQ(m_Ui->hasNewTasksB, c.second) << c.statuses.size();
    }
}
}  // namespace HubHudTests
