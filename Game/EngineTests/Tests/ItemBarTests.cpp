// The play HUD's item bar, item picker and auto-play gauge over the engine: the elements made from
// prefabs under the interface root's containers on the play scene, the slots remembered on the
// device, the picker's row on the grid, the stat displays of the unit panels, the busy controller,
// the use of the armed item (the action request it sends), the slide, and the gauge's views,
// taps and charge countdown on the engine's clock.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Flow/UserOptions.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Stores/ServerDataList.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/UI/PlayHud/GaugeCountdown.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/Player/ResourceManager.h"

namespace ItemBarTests
{
using Game::UIManager;
using VexraEngine::Transform;

int32_t s_PlaySceneIndex = 2;
int32_t PlaySceneIndex(int32_t) { return s_PlaySceneIndex; }

class ItemBarTest : public GameClockSceneTest
{
protected:
    void SetUp() override
    {
        GameClockSceneTest::SetUp();
        m_Prefs.Create("item-bar");
        m_Prefs.NewStart();
        m_SceneIndex = kICallSlot_Scene_GetBuildIndexInternal.cached;
        ICallFn_Scene_GetBuildIndexInternal* index = &PlaySceneIndex;
        kICallSlot_Scene_GetBuildIndexInternal.cached = reinterpret_cast<cv::InternalFunction>(index);
        s_PlaySceneIndex = 2;
        Game::UserProfile* profile = Game::UserProfile::get_Instance();
        profile->CreateNew(CV_LIT(u""), 1, false);
        profile->loaded = true;
        profile->SetStateCode(3, false);
        Game::ItemInventory::get_Instance()->Clear();
        Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = CV_LIT(u"127.0.0.1:9");
        Game::ServerClient::SetInstance(nullptr);
        // A scene manager on an object: the HUD's routines run on it.
        m_Flow = AddScript<Game::GameSceneManager>(MakeGameObject("Flow"));
        Game::GameSceneManager::SetInstance(m_Flow);
        m_Resources = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Resources);
        GameObject* root = MakeGameObject("UIRoot");
        Tag(root, "UIRoot");
        Transform* rootTransform = Script(root)->get_transform();
        MakeSceneChild(rootTransform, UIManager::kBarContainer);
        MakeSceneChild(rootTransform, UIManager::kGaugeContainer);
        AddPrefab(UIManager::kItemBarPath, MakeBarPrefab());
        AddPrefab(UIManager::kGaugePath, MakeGaugePrefab());
        AddPrefab(UIManager::kGaugeStopPath, MakeStopPrefab());
        ui = UIManager::GetInstance();
    }
    void TearDown() override
    {
        Game::ServerClient::Instance()->ClearPending();
        Game::ServerClient::SetInstance(nullptr);
        Game::BattleUnitList::get_Instance()->Clear();
        Game::GameSceneManager::SetInstance(nullptr);
        SetGameManager(kResourceManager, nullptr);
        Object::Delete(m_Resources);
        kICallSlot_Scene_GetBuildIndexInternal.cached = m_SceneIndex;
        m_Prefs.Remove();
        // The box the test left waiting for its answer would hold the busy checks of later suites.
        if (Game::MessageDialog* last = Game::MessageBoxManager::LastDialog())
            last->open = false;
        GameClockSceneTest::TearDown();
    }
    static VexraEngine::GameObject* Script(GameObject* object) { return static_cast<VexraEngine::GameObject*>(Wrap(object)); }
    void AddPrefab(const char16_t* path, VexraEngine::GameObject* prefab)
    {
        std::string key = Utf8Of(UIManager::TextOf(path));
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        m_Resources->AddEntry(key.c_str(), prefab->GetInstanceID());
    }
    static VexraEngine::GameObject* Child(Transform* parent, const char* name)
    {
        return MakeSceneChild(parent, name);
    }
    // A button with its icon (child 0) and count (child 1), tagged when asked.
    static Transform* ItemButton(Transform* parent, const char* name, bool tagged)
    {
        VexraEngine::GameObject* button = Child(parent, name);
        button->AddComponent<NGUI::UIButton>();
        if (tagged)
            button->AddComponent<Game::IntTag>();
        Child(button->get_transform(), "Icon")->AddComponent<NGUI::UISprite>();
        Child(button->get_transform(), "Count")->AddComponent<NGUI::UILabel>();
        return button->get_transform();
    }
    static VexraEngine::GameObject* MakeBarPrefab()
    {
        VexraEngine::GameObject* bar = MakeSceneChild(nullptr, "ItemBar");
        Transform* row = Child(bar->get_transform(), "Row")->get_transform();
        for (int32_t slot = 0; slot < 3; ++slot)
            ItemButton(row, ("Slot" + std::to_string(slot)).c_str(), true)
                ->set_localPosition(Vector3f(-90.0f + 60.0f * static_cast<float>(slot), 0.0f, 1.0f));
        ItemButton(row, "Fixed", false);
        Child(bar->get_transform(), "Spacer");
        Child(bar->get_transform(), "Open")->AddComponent<NGUI::UIButton>();
        Transform* picker = Child(bar->get_transform(), UIManager::kPickerName)->get_transform();
        Transform* grid = Child(picker, "Grid")->get_transform();
        ItemButton(grid, "Item", true);
        Child(picker, UIManager::kSelectionMarkerName);
        Child(picker, UIManager::kSlotArrowName);
        picker->get_gameObject()->SetActive(false);
        return bar;
    }
    static VexraEngine::GameObject* MakeGaugePrefab()
    {
        VexraEngine::GameObject* made = MakeSceneChild(nullptr, "Gauge");
        VexraEngine::GameObject* button = Child(made->get_transform(), "Button");
        button->AddComponent<NGUI::UIButton>();
        Child(button->get_transform(), "Charges")->AddComponent<NGUI::UILabel>();
        Child(button->get_transform(), "NoCharges");
        Transform* state = Child(made->get_transform(), "State")->get_transform();
        Child(state, "Label")->AddComponent<NGUI::UILabel>();
        Child(made->get_transform(), UIManager::kGaugeExtraName)->SetActive(false);
        return made;
    }
    static VexraEngine::GameObject* MakeStopPrefab()
    {
        VexraEngine::GameObject* made = MakeSceneChild(nullptr, "GaugeStop");
        VexraEngine::GameObject* barObject = Child(made->get_transform(), "Bar");
        auto* bar = barObject->AddComponent<NGUI::UIProgressBar>();
        auto* fill = Child(barObject->get_transform(), "Fill")->AddComponent<NGUI::UISprite>();
        bar->set_foregroundWidget(fill);
        Child(barObject->get_transform(), "Back");
        Child(barObject->get_transform(), "Unlimited")->SetActive(false);
        Child(made->get_transform(), UIManager::kStopButtonName)->AddComponent<NGUI::UIButton>();
        Child(made->get_transform(), UIManager::kStopButtonSecondName)->AddComponent<NGUI::UIButton>();
        made->SetActive(false);  // shown by the mode view only
        return made;
    }

    // A player unit with a panel holding the stat display (its child 0 the label).
    Game::BattleUnit* AddUnit(int64_t key)
    {
        Game::CharacterUnitModel* model = Game::CharacterUnitModel::Create(key, 100002, 0, 0, 1, 0);
        EXPECT_TRUE(Game::UnitRosterManager::get_Instance()->AddUnit(model, false));
        auto* unit = cv::New<Game::BattleUnit>();
        unit->key = key;
        unit->SetController(model);
        VexraEngine::GameObject* panel = MakeSceneChild(nullptr, ("Panel" + std::to_string(key)).c_str());
        VexraEngine::GameObject* display = Child(panel->get_transform(), "StatDisplay");
        Child(display->get_transform(), "Label")->AddComponent<NGUI::UILabel>();
        display->SetActive(false);
        unit->hudPanel = panel->get_transform();
        Game::BattleUnitList::get_Instance()->AddPlayerUnit(unit);
        return unit;
    }
    static Transform* StatDisplay(Game::BattleUnit* unit) { return unit->hudPanel->Find(UIManager::TextOf(UIManager::kStatDisplayName)); }
    static std::string Displays()
    {
        std::string shown;
        for (Game::BattleUnit* unit : *Game::BattleUnitList::get_Instance()->PlayerUnits)
        {
            Transform* display = StatDisplay(unit);
            shown += display->get_gameObject()->get_activeSelf()
                         ? "[" + Utf8Of(display->GetChild(0)->GetComponent<NGUI::UILabel>()->get_text()) + "]"
                         : "-";
        }
        return shown;
    }

    Transform* Row() { return ui->GetItemBar()->GetChild(0); }
    Transform* Grid() { return ui->GetItemBar()->Find(cv::Str(UIManager::kPickerName))->GetChild(0); }
    Transform* Picker() { return ui->GetItemBar()->Find(cv::Str(UIManager::kPickerName)); }
    // "id:icon:count:shade" of a slot button or picker item (shade "empty" or "owned").
    static std::string Shown(Transform* holder, bool withTag = true)
    {
        auto* icon = holder->GetChild(0)->GetComponent<NGUI::UISprite>();
        const ColorRGBAf color = icon->get_color();
        std::string text;
        if (withTag)
            text = std::to_string(holder->GetComponent<Game::IntTag>()->get_Value()) + ":";
        return text + Utf8Of(icon->get_spriteName()) + ":" + Utf8Of(holder->GetChild(1)->GetComponent<NGUI::UILabel>()->get_text()) +
               (color == ColorRGBAf(0.3f, 0.3f, 0.3f, 1.0f) ? ":empty" : color == ColorRGBAf(1, 1, 1, 1) ? ":owned" : ":other");
    }
    // The active grid items' x positions, and how many grid children are inactive.
    std::string Layout()
    {
        std::string xs;
        int32_t inactive = 0;
        for (int32_t i = 0; i < Grid()->get_childCount(); ++i)
        {
            Transform* item = Grid()->GetChild(i);
            if (!item->get_gameObject()->get_activeSelf())
                ++inactive;
            else
                xs += (xs.empty() ? "" : " ") + std::to_string(static_cast<int>(item->get_localPosition().x));
        }
        return xs + " | " + std::to_string(inactive) + " inactive";
    }
    static void Click(Transform* holder)
    {
        NGUI::UIButton* button = holder->GetComponent<NGUI::UIButton>();
        NGUI::UIButton* before = NGUI::UIButton::current;
        NGUI::UIButton::current = button;
        NGUI::EventDelegate::Execute(button->onClick);
        NGUI::UIButton::current = before;
    }
    static cv::List<Game::ServerRequest*>* Pending() { return Game::ServerClient::Instance()->FindPendingByCode(1400); }
    // The action records of the pending action requests, "code:text1:C".
    static std::vector<std::string> Sent()
    {
        std::vector<std::string> sent;
        for (Game::ServerRequest* request : *Pending())
        {
            auto* record = Game::JsonUtil::Deserialize<Game::UserValueRecord>(
                Game::CommonUtil::ToText(request->get_Params()->Get(Game::RewardManager::ActionDataKey())));
            sent.push_back(std::to_string(record->code) + ":" + Utf8Of(record->GetC()));
        }
        return sent;
    }
    // Replaces a row's category key (the original is put back at the end of the test).
    void SetCategory(int32_t id, const char* key)
    {
        Game::ItemTable* table = Game::MasterDataRegistry::get_Instance()->get_ItemTable();
        const std::string json = Utf8Of(table->GetRecordJson(id));
        m_Patched.push_back(json);
        const std::string from = "\"categoryKey\":\"" + Utf8Of(table->Get(id)->categoryKey) + "\"";
        std::string patched = json;
        patched.replace(patched.find(from), from.size(), std::string("\"categoryKey\":\"") + key + "\"");
        ASSERT_TRUE(table->MergeRecordJson(cv::Str(patched.c_str())));
    }
    void RestoreRows()
    {
        for (auto it = m_Patched.rbegin(); it != m_Patched.rend(); ++it)
            Game::MasterDataRegistry::get_Instance()->get_ItemTable()->MergeRecordJson(cv::Str(it->c_str()));
        m_Patched.clear();
    }

    UIManager* ui = nullptr;
    Game::GameSceneManager* m_Flow = nullptr;
    ResourceManager* m_Resources = nullptr;
    GamePrefsFolder m_Prefs;
    cv::InternalFunction m_SceneIndex = nullptr;
    std::vector<std::string> m_Patched;
};

// A fresh device shows the three default items; an owned one in the count colour; a stored id of
// an item no longer owned shows its icon with 0 in the empty colour; the fixed item's count.
TEST_F(ItemBarTest, AFreshDeviceShowsTheDefaultItemsAndAnUnownedStoredItemShowsZeroInTheEmptyColour)
{
    Game::ItemInventory* items = Game::ItemInventory::get_Instance();
    ASSERT_TRUE(items->AddItem(1, 11, 203001, 1, false));
    ASSERT_TRUE(items->AddItem(1, 12, 203001, 1, false));
    ASSERT_TRUE(items->AddItem(1, 13, 203019, 1, false));
    ASSERT_NE(ui->GetItemBar(), nullptr);
    EXPECT_EQ(ui->GetItemBar(), ui->GetItemBar()) << "made once";
    EXPECT_EQ(Shown(Row()->GetChild(0)), "203001:icon_item_203001:2:owned");
    EXPECT_EQ(Shown(Row()->GetChild(1)), "203006:icon_item_203006:0:empty");
    EXPECT_EQ(Shown(Row()->GetChild(2)), "203027:icon_item_203027:0:empty");
    EXPECT_EQ(Utf8Of(Row()->GetChild(3)->GetChild(1)->GetComponent<NGUI::UILabel>()->get_text()), "1");
    EXPECT_EQ(Game::SecurePrefs::GetInt(CV_LIT(u"item_bar_slot_3"), 0), 203027) << "the defaults are kept on the device";

    // A later run whose stored slot-1 item is no longer owned.
    Game::SecurePrefs::SetInt(CV_LIT(u"item_bar_slot_1"), 203004);
    VexraEngine::Object::DestroyImmediate(ui->GetItemBar()->get_gameObject());
    EXPECT_EQ(Shown(Row()->GetChild(0)), "203004:icon_item_203004:0:empty");

    // Unavailable outside profile state 3: nothing is made.
    Game::UserProfile::get_Instance()->SetStateCode(2, false);
    EXPECT_EQ(ui->GetItemBar(), nullptr);
}

// The picker lays out its slot's items 70 apart centred on the grid, growing the grid from its
// template and leaving surplus children inactive; the selection marker sits on the slot's item and
// the arrow under the slot's button.
TEST_F(ItemBarTest, ThePickerLaysOutItsSlotsItemsCentredOnTheGridAndLeavesSurplusChildrenInactive)
{
    AddUnit(900001);
    ASSERT_TRUE(Game::ItemInventory::get_Instance()->AddItem(1, 11, 203002, 1, false));
    struct Case
    {
        const char* what;
        int32_t slot;
        std::vector<std::pair<int32_t, const char*>> categories;  // rows moved to another type first
        const char* layout;
    };
    const Case cases[] = {
        {"slot 1: five items", 1, {}, "-140 -70 0 70 140 | 0 inactive"},
        {"slot 3: two items, three children left over", 3, {}, "-35 35 | 3 inactive"},
        {"three items", 3, {{203083, "event_d"}}, "-70 0 70 | 2 inactive"},
        {"four items", 3, {{203083, "event_d"}, {203018, "event_d"}}, "-105 -35 35 105 | 1 inactive"},
        {"slot 2: five again", 2, {}, "-140 -70 0 70 140 | 0 inactive"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const auto& [id, key] : c.categories)
            SetCategory(id, key);
        ui->OpenItemPicker(0);
        ui->OpenItemPicker(c.slot);
        EXPECT_TRUE(Picker()->get_gameObject()->get_activeSelf());
        EXPECT_EQ(Layout(), c.layout);
        RestoreRows();
    }
    // Slot 1's row: its ids in table order, the owned one in the count colour; the marker on the
    // slot's item, the arrow under slot 1's button.
    ui->OpenItemPicker(1);
    EXPECT_EQ(Shown(Grid()->GetChild(0)), "203001:icon_item_203001:0:empty");
    EXPECT_EQ(Shown(Grid()->GetChild(1)), "203002:icon_item_203002:1:owned");
    EXPECT_EQ(Picker()->Find(cv::Str(UIManager::kSelectionMarkerName))->get_localPosition(), Vector3f(-140, 0, 0));
    EXPECT_EQ(Picker()->Find(cv::Str(UIManager::kSlotArrowName))->get_localPosition(), Vector3f(-90, -52, 1));
    // A grown grid's clones answer the tap like the template.
    Click(Grid()->GetChild(4));
    EXPECT_EQ(ui->slot1ItemId, 203005);
    ui->OpenItemPicker(0);
    EXPECT_FALSE(Picker()->get_gameObject()->get_activeSelf());

    // No units: the picker cannot be opened; off the play scene neither.
    Game::BattleUnitList::get_Instance()->Clear();
    ui->OpenItemPicker(1);
    EXPECT_EQ(ui->pickerSlot, 0);
    AddUnit(900002);
    s_PlaySceneIndex = 1;
    ui->OpenItemPicker(1);
    EXPECT_EQ(ui->pickerSlot, 0);
}

// A slot's button toggles its picker and arms its item; the unit panels' stat displays show stat A
// for slot 1 and B for slot 2, stay as they are for slot 3 and hide when the picker closes.
TEST_F(ItemBarTest, TheSlotButtonsToggleTheirPickerAndTheUnitStatDisplays)
{
    Game::BattleUnit* first = AddUnit(900001);
    AddUnit(900002);
    Game::CharacterUnitModel* model = first->GetControllerKind1();
    model->SetCurrentStatA(5);
    const std::string statA = "HP 5 / " + std::to_string(model->ComputeStatA());
    const std::string statB = "SP " + std::to_string(model->GetCurrentStatB()) + " / " + std::to_string(model->ComputeStatB());
    ui->GetItemBar();
    struct Step
    {
        int32_t slot;
        int32_t pickerSlot;
        int32_t chosen;
        bool firstShows;  // the first unit's display (the second's follows it)
        std::string label;
    };
    const Step steps[] = {
        {1, 1, 203001, true, statA},
        {1, 0, 203001, false, ""},
        {1, 1, 203001, true, statA},
        {3, 3, 203027, true, statA},
        {2, 2, 203006, true, statB},
        {2, 0, 203006, false, ""},
    };
    for (const Step& step : steps)
    {
        Click(Row()->GetChild(step.slot - 1));
        EXPECT_EQ(ui->pickerSlot, step.pickerSlot) << step.slot;
        EXPECT_EQ(ui->chosenItemId, step.chosen);
        const bool shown = StatDisplay(first)->get_gameObject()->get_activeSelf();
        EXPECT_EQ(shown, step.firstShows) << step.slot;
        if (shown)
        {
            EXPECT_EQ(Displays().substr(0, step.label.size() + 2), "[" + step.label + "]");
        }
        EXPECT_EQ(Picker()->get_gameObject()->get_activeSelf(), step.pickerSlot != 0);
    }
    EXPECT_EQ(Displays(), "--");
}

// A busy play controller: the slot, open-bar and fixed-item buttons show the busy message and
// change nothing; the picker's item has no such check.
TEST_F(ItemBarTest, ABusyControllerShowsTheBusyMessageAndChangesNothing)
{
    AddUnit(900001);
    GameObject* player = MakeGameObject("Player");
    Tag(player, Game::PlayController::kTag);
    auto* controller = AddScript<Game::PlayController>(player);
    ui->GetItemBar();
    controller->busy = true;
    const int32_t before = Game::MessageBoxManager::ShownCount();
    for (int32_t child : {0, 1, 2, 3})
        Click(Row()->GetChild(child));
    Click(ui->GetItemBar()->GetChild(2));
    EXPECT_EQ(Game::MessageBoxManager::ShownCount(), before + 5);
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "hud_play_busy");
    EXPECT_EQ(ui->pickerSlot, 0);
    EXPECT_EQ(ui->chosenItemId, 0);
    controller->busy = false;
    Click(Row()->GetChild(0));
    EXPECT_EQ(ui->pickerSlot, 1) << "free again";
}

// A picker item becomes its slot's item and is remembered; the selected slot-3 item tapped again is
// used at once when owned (the picker closes), offers its purchase when it is 203027 and none is
// owned, and does nothing else for another unowned item; the marker moves in every case.
TEST_F(ItemBarTest, APickedItemIsRememberedAndTheSelectedSlotThreeItemTappedAgainIsUsedOrOffered)
{
    AddUnit(900001);
    ui->OpenItemPicker(1);
    Click(Grid()->GetChild(2));
    EXPECT_EQ(ui->slot1ItemId, 203003);
    EXPECT_EQ(ui->chosenItemId, 203003);
    EXPECT_EQ(Game::SecurePrefs::GetInt(CV_LIT(u"item_bar_slot_1"), 0), 203003);
    EXPECT_EQ(Shown(Row()->GetChild(0)), "203001:icon_item_203003:0:empty") << "the slot shows it (its tag stays)";
    EXPECT_EQ(Picker()->Find(cv::Str(UIManager::kSelectionMarkerName))->get_localPosition(), Vector3f(0, 0, 0));

    ui->OpenItemPicker(3);
    Click(Grid()->GetChild(0));  // 203027, the slot's item, none owned
    Game::MessageDialog* offer = Game::MessageBoxManager::LastDialog();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->type, 2);
    EXPECT_EQ(Utf8Of(offer->text), "hud_item_purchase");
    Click(Grid()->GetChild(1));  // 203082: now the slot's item
    EXPECT_EQ(ui->slot3ItemId, 203082);
    const int32_t boxes = Game::MessageBoxManager::ShownCount();
    Click(Grid()->GetChild(1));  // again, none owned: nothing but the marker
    EXPECT_EQ(Game::MessageBoxManager::ShownCount(), boxes);
    EXPECT_EQ(Picker()->Find(cv::Str(UIManager::kSelectionMarkerName))->get_localPosition(), Vector3f(35, 0, 0));
    EXPECT_EQ(ui->pickerSlot, 3);
    EXPECT_TRUE(Sent().empty());

    ASSERT_TRUE(Game::ItemInventory::get_Instance()->AddItem(1, 21, 203082, 1, false));
    Click(Grid()->GetChild(1));
    EXPECT_EQ(Sent(), std::vector<std::string>{"5:"}) << "used with no target unit";
    EXPECT_EQ(ui->pickerSlot, 0);
}

// A tap on a unit uses the armed item only while the picker is open (the picker stays open).
TEST_F(ItemBarTest, ATappedUnitGetsTheArmedItemOnlyWhileThePickerIsOpen)
{
    Game::BattleUnit* unit = AddUnit(900001);
    unit->GetControllerKind1()->SetCurrentStatA(0);
    ASSERT_TRUE(Game::ItemInventory::get_Instance()->AddItem(1, 31, 203001, 1, false));
    ui->GetItemBar();
    EXPECT_FALSE(ui->UseChosenItemOn(unit)) << "closed: not handled";
    EXPECT_TRUE(Sent().empty());
    Click(Row()->GetChild(0));
    EXPECT_TRUE(ui->UseChosenItemOn(unit));
    EXPECT_EQ(Sent(), std::vector<std::string>{"5:900001"});
    EXPECT_EQ(ui->pickerSlot, 1);
    EXPECT_TRUE(ui->UseChosenItemOn(unit->GetControllerKind1())) << "the character model itself";
    EXPECT_EQ(Sent().size(), 2u);
}

// Sliding out moves the row to y -100 at 500 a second and then shows the open button; sliding in
// reaches y 0 at 1000 a second; the open button slides it in; a new slide replaces the running one.
TEST_F(ItemBarTest, TheBarSlidesOutAtFiveHundredAndInAtAThousandUnitsASecond)
{
    ui->GetItemBar();
    Transform* open = ui->GetItemBar()->GetChild(2);
    EXPECT_EQ(Row()->get_localPosition(), Vector3f(0, 0, 0));
    ui->SlideItemBar(false);
    EXPECT_FLOAT_EQ(Row()->get_localPosition().y, -50.0f) << "the first step at once: 0.1 s at 500";
    EXPECT_FALSE(open->get_gameObject()->get_activeSelf());
    Step();
    EXPECT_FLOAT_EQ(Row()->get_localPosition().y, -100.0f);
    EXPECT_TRUE(Row()->get_gameObject()->get_activeSelf());
    Step();
    EXPECT_FALSE(Row()->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(open->get_gameObject()->get_activeSelf());
    Click(open);
    EXPECT_TRUE(Row()->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(open->get_gameObject()->get_activeSelf());
    EXPECT_FLOAT_EQ(Row()->get_localPosition().y, 0.0f) << "100 in 0.1 s at 1000";
    ui->SlideItemBar(false);
    ui->SlideItemBar(true);
    EXPECT_FLOAT_EQ(Row()->get_localPosition().y, 0.0f) << "the slide out was stopped";
    Step(3);
    EXPECT_FLOAT_EQ(Row()->get_localPosition().y, 0.0f);
    EXPECT_TRUE(Row()->get_gameObject()->get_activeSelf());
}

class GaugeTest : public ItemBarTest
{
protected:
    void SetUp() override
    {
        ItemBarTest::SetUp();
        GameObject* player = MakeGameObject("Player");
        Tag(player, Game::PlayController::kTag);
        controller = AddScript<Game::PlayController>(player);
        controller->set_enabled(false);
        controller->playPaused = false;
    }
    static void SetCharges(int32_t count) { Game::ServerDataList::get_Instance()->SetValue(Game::UserOptions::AutoItemKey(), count); }
    Transform* Stop() { return ui->GetGaugeStop(); }
    NGUI::UIProgressBar* StopBar() { return Stop()->GetChild(0)->GetComponent<NGUI::UIProgressBar>(); }
    std::string Views()
    {
        Transform* made = ui->GetGauge();
        auto active = [](Transform* t) { return t->get_gameObject()->get_activeSelf() ? "1" : "0"; };
        return std::string("charges ") + active(made->GetChild(0)->GetChild(0)) + " none " + active(made->GetChild(0)->GetChild(1)) +
               " extra " + active(made->Find(cv::Str(UIManager::kGaugeExtraName))) + " stop " + active(Stop()) + " bar " +
               active(ui->GetItemBar());
    }
    Game::PlayController* controller = nullptr;
};

// Without mode entries the gauge shows the no-charges object and a tap shows the message, whatever
// the countdown does; with entries a tap opens popup 80 and closes the picker.
TEST_F(GaugeTest, WithoutEntriesTheGaugeShowsNoChargesAndATapTheMessage)
{
    SetCharges(0);
    ui->GetGauge();
    EXPECT_EQ(Views(), "charges 0 none 1 extra 1 stop 0 bar 1");
    Click(ui->GetGauge()->GetChild(0));
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "hud_auto_no_entries");
    EXPECT_FALSE(Game::PopupManager::GetInstance()->IsRegisteredOpen(80));

    VexraEngine::Object::DestroyImmediate(ui->GetGauge()->get_gameObject());
    SetCharges(3);
    AddUnit(900001);
    ui->OpenItemPicker(1);
    EXPECT_EQ(Views(), "charges 1 none 0 extra 1 stop 0 bar 1");
    ui->RefreshGaugeCount();
    EXPECT_EQ(Utf8Of(ui->GetGauge()->GetChild(0)->GetChild(0)->GetComponent<NGUI::UILabel>()->get_text()), "3");
    const int32_t boxes = Game::MessageBoxManager::ShownCount();
    Click(ui->GetGauge()->GetChild(0));
    EXPECT_EQ(Game::MessageBoxManager::ShownCount(), boxes) << "no message with entries";
    EXPECT_EQ(ui->pickerSlot, 0) << "the picker closes";
}

// The mode view puts the stop element in the item bar's place (making the bar to hide it); a tap
// on the gauge while the countdown runs stops the mode and opens no popup 80; starting a running
// countdown does nothing; with mode code 3 the bar is full and cyan with its marker and nothing runs.
TEST_F(GaugeTest, ATapWhileTheCountdownRunsStopsTheModeAndModeCodeThreeRunsNothing)
{
    SetCharges(2);
    ui->SetModeView(true);
    EXPECT_EQ(Views(), "charges 1 none 0 extra 0 stop 1 bar 0") << "the bar made and hidden";
    ui->SetGaugeRunning(true);
    ASSERT_TRUE(ui->IsGaugeRunning());
    VexraEngine::Coroutine* running = ui->gaugeRoutine;
    ui->SetGaugeRunning(true);
    EXPECT_EQ(ui->gaugeRoutine, running) << "a running countdown is not started again";
    Click(ui->GetGauge()->GetChild(0));
    EXPECT_FALSE(ui->IsGaugeRunning());
    EXPECT_EQ(Views(), "charges 1 none 0 extra 1 stop 0 bar 1");
    EXPECT_FALSE(Game::PopupManager::GetInstance()->IsRegisteredOpen(80));
    const float left = ui->GetGaugeCountdown()->remaining;
    Step(10);
    EXPECT_EQ(ui->GetGaugeCountdown()->remaining, left) << "stopped: nothing drains";
    ui->SetGaugeRunning(false);
    EXPECT_FALSE(ui->IsGaugeRunning()) << "stopping a stopped countdown only clears the handle";

    Game::UserProfile::get_Instance()->SetModeCode(3);
    for (bool run : {false, true})
    {
        StopBar()->set_value(0.25f);
        ui->SetGaugeRunning(run);
        EXPECT_FALSE(ui->IsGaugeRunning()) << run;
        EXPECT_EQ(StopBar()->get_value(), 1.0f);
        EXPECT_EQ(StopBar()->get_foregroundWidget()->get_color(), ColorRGBAf(0, 1, 1, 1));
        EXPECT_TRUE(Stop()->GetChild(0)->GetChild(2)->get_gameObject()->get_activeSelf());
    }
}

// The countdown drains the stop element's bar in 0.2 s ticks of unpaused play, takes the next
// charge (action 65, the count shown) when one runs out, and at none turns the mode view off and
// stops; a paused countdown and a busy controller drain nothing.
TEST_F(GaugeTest, TheCountdownDrainsTwoChargesAndStopsAtNone)
{
    SetCharges(2);
    ui->GetGauge();
    ui->GetGaugeCountdown()->seconds = 1;
    ui->GetGaugeCountdown()->remaining = 0.0f;
    ui->SetModeView(true);
    ui->SetGaugeRunning(true);
    EXPECT_FLOAT_EQ(ui->GetGaugeCountdown()->remaining, 0.8f) << "refilled, then the first tick";
    EXPECT_FLOAT_EQ(StopBar()->get_value(), 0.8f);
    ui->gaugePaused = true;
    Step(10);
    EXPECT_FLOAT_EQ(ui->GetGaugeCountdown()->remaining, 0.8f) << "paused";
    ui->gaugePaused = false;
    controller->busy = true;
    Step(10);
    EXPECT_FLOAT_EQ(ui->GetGaugeCountdown()->remaining, 0.8f) << "the controller does not let it drain";
    controller->busy = false;
    int32_t frames = 0;
    while (Game::UserOptions::GetAutoItemCount() == 2 && frames < 100)
        Step(), ++frames;
    // Each tick waits until its due time, so ticks come every second frame of 0.1 s (the pauses
    // leave them one frame out of step with the loop).
    EXPECT_NEAR(frames, 9, 1) << "four more ticks, not five: 0.8 less four times 0.2 is no charge left";
    EXPECT_EQ(Sent(), std::vector<std::string>{"65:"});
    EXPECT_EQ(Utf8Of(ui->GetGauge()->GetChild(0)->GetChild(0)->GetComponent<NGUI::UILabel>()->get_text()), "1");
    EXPECT_TRUE(ui->IsGaugeRunning());
    EXPECT_EQ(Views(), "charges 1 none 0 extra 0 stop 1 bar 0");
    frames = 0;
    while (ui->IsGaugeRunning() && frames < 100)
        Step(), ++frames;
    EXPECT_NEAR(frames, 10, 1) << "one charge: five ticks";
    EXPECT_EQ(Game::UserOptions::GetAutoItemCount(), 0);
    EXPECT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Views(), "charges 1 none 0 extra 1 stop 0 bar 1") << "the mode view is off";
    Step(10);
    EXPECT_EQ(Sent().size(), 2u) << "stopped at none";
}
}  // namespace ItemBarTests
