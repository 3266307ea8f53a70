// The inventory screen (popup 1) over a widget tree made in the test: its modes and tab switches,
// the equipment order and equipping (request 1307, the replace question, the local equip without
// a signed-in link), marking and selling on the item tab (the action request 16 with the ids),
// the material tab's fixed grid, the item filters and level panel, the exp bar's wraps, the guided
// tour's targets and the bounded handling of bad input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/DetailPanelPrefab.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/EngineTests/Tests/InventoryPrefab.h"
#include "Game/EngineTests/Tests/SteppedFrames.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Links/GameUi.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Records/ListEntry.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/DetailPanels/MenuScreenManager.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Screens/Inventory/InventoryParts.h"
#include "Game/UI/Screens/Inventory/InventoryScreen.h"
#include "Game/UI/Screens/Inventory/InventoryTab.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Corvic/Scanned.h"
#include "Runtime/Player/ResourceManager.h"

namespace
{
using Game::CharacterUnitModel;
using Game::InventoryScreen;
using Game::UserStorage;
namespace P = Game::InventoryParts;

// Fixture that stands the screen up without a server or asset files. SetUp fills the singletons
// the screen reads (profile, stores, session, resources), Open builds a widget tree and shows the
// screen on it, and the small helpers read results back from labels, tags and active flags.
// Requests stay in the client's pending list, where a test can inspect them and play the server by
// invoking Completed or Failed itself. The stores and the session are process-wide, so SetUp
// empties them before a test adds its own data.
class InventoryScreenTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        SteppedFrames::Begin(m_Time);
        m_Tags->RegisterTag(TagManager::kFirstUserTag + 10, "UnitView");
        m_Tags->RegisterTag(TagManager::kFirstUserTag + 11, "UnitRoster");
        m_Prefs.Create("inventory-screen");
        m_Prefs.NewStart();
        // The last dialog is kept in a static and outlives the test that opened it, so one left
        // open is marked closed before this test looks at dialogs.
        if (Game::MessageDialog* left = Game::MessageBoxManager::LastDialog(); left != nullptr)
            left->open = false;
        // Made by hand and put in the manager slot. TearDown has to undo both, first the slot and
        // then the object.
        m_Resources = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Resources);
        GameObject* uiRoot = MakeGameObject("UIRoot");
        Tag(uiRoot, "UIRoot");
        m_Panel = Keep(DetailPanelPrefab::Make(nullptr));
        m_Panel->SetActive(false);
        // The path is bound to the instance id of the panel just made, so a lookup of it resolves
        // to this object and needs no asset on disk.
        m_Resources->AddEntry("ui/detailpanel", Native(m_Panel)->GetInstanceID());
        Game::UserProfile* profile = Game::UserProfile::get_Instance();
        profile->CreateNew(CV_LIT(u""), 1, false);
        profile->loaded = true;
        profile->readyFlag = true;
        // Only the units a test adds (a new profile brings the player's own unit).
        Game::UnitRosterManager::get_Instance()->ClearGroup(0, false);
        UserStorage::get_Instance()->Clear();
        Game::ItemInventory::get_Instance()->Clear();
        Game::MaterialInventory::get_Instance()->Clear();
        // The default endpoint is a loopback one, so a connection attempt stays on this machine.
        // The tests judge requests by the pending list, not by an answer.
        Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = CV_LIT(u"127.0.0.1:9");
        // Drops any client kept from before; the next call of Instance gives one to work with, as
        // Pending and TearDown rely on.
        Game::ServerClient::SetInstance(nullptr);
        // A nonzero player id stands for a signed-in link. With 0 the equip is applied locally and
        // no request is made, which one test below sets up on purpose.
        Game::ServerSession::get_Instance()->SetPlayerId(7);
        // The captured lines are static. They are cleared before the sink is set, so Logged speaks
        // of this test's lines alone.
        CapturedLog::Lines().clear();
        Game::GameLog::SetSink(&CapturedLog::Capture);
    }
    void TearDown() override
    {
        // The kit's current button is static too and would otherwise carry a pointer to a
        // destroyed widget into the next test.
        NGUI::UIButton::current = nullptr;
        Game::GameLog::SetSink(nullptr);
        Game::ServerSession::get_Instance()->SetPlayerId(0);
        Game::ServerClient::Instance()->ClearPending();
        Game::ServerClient::SetInstance(nullptr);
        // The side panel manager exists just in tests that opened an entry, hence the null check.
        // It is destroyed while the resource manager is still registered.
        if (Game::MenuScreenManager* live = Game::MenuScreenManager::Current())
            VexraEngine::Object::DestroyImmediate(live->get_gameObject());
        // The slot is emptied before the manager is deleted, so no lookup in between can reach a
        // freed object.
        SetGameManager(kResourceManager, nullptr);
        Object::Delete(m_Resources);
        m_Prefs.Remove();
        FieldSceneTest::TearDown();
        SteppedFrames::End(m_Time);
    }

    // The screen on a fresh tree, set up in the mode and shown (Awake, then OnEnable).
    InventoryScreen* Open(int32_t mode, int tabButtons = 3)
    {
        // A new tree for each call; the helpers below read the screen made last.
        m_Tree = InventoryPrefab::Make(tabButtons);
        Keep(m_Tree.root), Keep(m_Tree.slotPrefab), Keep(m_Tree.unitPrefab);
        screen = Keep(m_Tree.root->AddComponent<InventoryScreen>());
        // The prefabs are assigned before Awake and Setup run, so both already find them in place.
        screen->slotItemPrefab = m_Tree.slotPrefab;
        screen->unitItemPrefab = m_Tree.unitPrefab;
        // Make returns an inactive root, so Awake is called by hand here. That lets Setup choose
        // the mode before the activation shows the screen.
        screen->Awake();
        screen->Setup(mode);
        m_Tree.root->SetActive(true);
        return screen;
    }
    CharacterUnitModel* AddUnit(int64_t key, int32_t level = 30, int32_t state = 0)
    {
        CharacterUnitModel* unit = CharacterUnitModel::Create(key, 100002, 0, state, 1, 0);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so do
        // not compile in a function that returns one.
        EXPECT_NE(unit, nullptr);
        EXPECT_TRUE(Game::UnitRosterManager::get_Instance()->AddUnit(unit, false));
        // The level is written after the unit has joined the roster. The cap is always 50, so
        // AddUnit(key, 50) gives a unit at its cap and the level labels end in "/ 50".
        unit->get_UnitData()->level = level;
        unit->get_UnitData()->levelCap = 50;
        return unit;
    }
    // The first equipment row the unit can wear at its level.
    static int32_t WearableBy(CharacterUnitModel* unit, int32_t skip = 0)
    {
        // The skip test comes last in the condition, so short-circuiting lets it count wearable
        // rows alone. With skip = 1 the first wearable row compares 1 <= 0, fails and lowers skip
        // to 0; the second compares 0 <= 0 and is returned. Two calls with the same unit and skip
        // give the same row.
        for (Game::EquipmentRecord* row : *Game::MasterDataRegistry::get_Instance()->get_EquipmentTable()->GetAll())
            if (row->flag == 0 && row->level <= unit->GetLevel() && unit->CanEquip(row) && skip-- <= 0)
                return row->id;
        // A missing row fails the test but does not stop it; the caller goes on with id 0.
        ADD_FAILURE() << "no wearable row";
        return 0;
    }
    // A piece of the equipment row in list 1 (bag) or 2 (storage).
    static int64_t AddPiece(int32_t list, int32_t equipmentId)
    {
        // The returned uid is what the tests later pass to GetOrNull, ShowEntry and the slot
        // checks.
        return UserStorage::get_Instance()->Create(list, equipmentId, 1, 0, 10, 0, 3, 0, 0, 0, 0, 0, false);
    }
    static Game::EquipmentRecord* PieceRow(int32_t id) { return Game::MasterDataRegistry::get_Instance()->get_EquipmentTable()->Get(id); }
    static int32_t ItemOf(const char* category)
    {
        // Items are looked up by category key, so the tests do not depend on item ids in the
        // master data. Two calls with the same key give the same row.
        auto* row = Game::MasterDataRegistry::get_Instance()->get_ItemTable()->Find(
            [&](Game::ItemRecord* r) { return Utf8Of(r->categoryKey) == category; });
        EXPECT_NE(row, nullptr) << category;
        return row != nullptr ? row->id : 0;
    }
    // The bag is read through the screen's own fields, so Open must have run first.
    VexraEngine::Transform* Bag() { return screen->bagPanel; }
    VexraEngine::Transform* BagGrid() { return screen->bagGrid; }
    // The transform must carry a label; there is no null check here.
    static std::string Text(VexraEngine::Transform* at) { return Utf8Of(at->GetComponent<NGUI::UILabel>()->get_text()); }
    // Tests the object's own flag and not the hierarchy's, so a widget under a hidden parent can
    // still count as shown.
    static bool Shown(VexraEngine::Transform* at) { return at->get_gameObject()->get_activeSelf(); }
    // Child 2 of a tab button is its Count label, after Icon (0) and Caption (1).
    std::string TabCount(VexraEngine::Transform* row, int i) { return Text(row->GetChild(i)->GetChild(2)); }
    std::string Total() { return Text(P::Named(Bag(), P::kTotalPanel)->GetChild(0)); }
    int ShownSlots(VexraEngine::Transform* grid)
    {
        // Counts by the active flag, so slot objects that exist in the grid but are switched off
        // are left out.
        int shown = 0;
        for (int i = 0; i < grid->get_childCount(); ++i)
            shown += Shown(grid->GetChild(i)) ? 1 : 0;
        return shown;
    }
    // The grid's shown slot ids in order.
    std::vector<int64_t> SlotIds(VexraEngine::Transform* grid, int count)
    {
        // Takes the first count children by position without looking at their active flag, so
        // count should not exceed the number of filled slots. A smaller grid gives a shorter list.
        std::vector<int64_t> ids;
        for (int i = 0; i < count && i < grid->get_childCount(); ++i)
            ids.push_back(P::TagId(grid->GetChild(i)));
        return ids;
    }
    // The shown unit items' ids.
    std::vector<int64_t> UnitIds()
    {
        // Hidden children of the wrap content are skipped, since an item that is switched off may
        // still carry a tag.
        std::vector<int64_t> ids;
        VexraEngine::Transform* wrap = screen->unitWrap->get_transform();
        for (int i = 0; i < wrap->get_childCount(); ++i)
            if (Shown(wrap->GetChild(i)))
                ids.push_back(P::TagId(wrap->GetChild(i)));
        return ids;
    }
    VexraEngine::Transform* UnitItem(int64_t id)
    {
        // Gives null when no shown item has the id. The tests look the item up again after a
        // refresh instead of keeping the old transform.
        VexraEngine::Transform* wrap = screen->unitWrap->get_transform();
        for (int i = 0; i < wrap->get_childCount(); ++i)
            if (Shown(wrap->GetChild(i)) && P::TagId(wrap->GetChild(i)) == id)
                return wrap->GetChild(i);
        return nullptr;
    }
    // A click on a button with the kit's current button set.
    template <class F>
    static void Click(VexraEngine::Transform* button, F&& handler)
    {
        // The handlers take no argument and learn which button was pressed from this static, so it
        // has to be set around the call and cleared after it.
        NGUI::UIButton::current = button->GetComponent<NGUI::UIButton>();
        handler();
        NGUI::UIButton::current = nullptr;
    }
    void PickSlot(int index)
    {
        Click(BagGrid()->GetChild(index), [&] { screen->OnEntryButton(); });
    }
    // A request stays in this list until a test clears it or its answer is played, so counts add
    // up within a test unless ClearPending is called in between.
    static cv::List<Game::ServerRequest*>* Pending(int32_t code) { return Game::ServerClient::Instance()->FindPendingByCode(code); }
    static cv::ScannedVector<Game::UserValueRecord*> Actions()
    {
        // Unpacks the pending 1400 requests: the parameter under the action key is turned into
        // text, and that JSON into a record. Each call decodes afresh, so the result is a copy and
        // not the request's own data.
        cv::ScannedVector<Game::UserValueRecord*> sent;
        for (Game::ServerRequest* request : *Pending(1400))
            sent.push_back(Game::JsonUtil::Deserialize<Game::UserValueRecord>(
                Game::CommonUtil::ToText(request->get_Params()->Get(Game::RewardManager::ActionDataKey()))));
        return sent;
    }
    static bool Logged(const std::string& start)
    {
        // rfind with position 0 can match at the start of the line only, so this is a prefix test;
        // callers may leave out the variable end of a message.
        for (const std::string& line : CapturedLog::Lines())
            if (line.rfind(start, 0) == 0)
                return true;
        return false;
    }

    TestTimeAndInputManagers m_Time;
    GamePrefsFolder m_Prefs;
    // Owned by the fixture: produced in SetUp, deleted in TearDown.
    ResourceManager* m_Resources = nullptr;
    VexraEngine::GameObject* m_Panel = nullptr;
    InventoryPrefab::Tree m_Tree;
    // Null until Open has run.
    InventoryScreen* screen = nullptr;
};

TEST_F(InventoryScreenTest, ModesShowTheirPanelsAndTheCountsComeFromTheStores)
{
    // One piece goes to the bag and one to the storage, so the bag label must read 1; a count over
    // both lists would give 2.
    AddUnit(900001);
    AddPiece(1, 210001);
    AddPiece(2, 210002);
    Game::ItemInventory::get_Instance()->AddItem(1, 71, ItemOf("item_category_01"), 1, false);
    // Three entries are added with 4 each. The label must read 3, the number of entries, and not
    // 12.
    for (int i = 0; i < 3; ++i)
        Game::MaterialInventory::get_Instance()->AddMaterial(1, 500 + i, 220001 + i, 4, false);
    Open(0);
    EXPECT_EQ(screen->currentTab, screen->equipmentTab);
    EXPECT_FALSE(Shown(screen->storagePanelRoot));
    EXPECT_TRUE(Shown(screen->unitListRoot->get_parent()));
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    EXPECT_EQ(TabCount(screen->bagTabRow, 0), "1 / " + std::to_string(profile->GetCapacityC()));
    EXPECT_EQ(TabCount(screen->bagTabRow, 1), "1 / " + std::to_string(profile->GetCapacityB()));
    EXPECT_EQ(TabCount(screen->bagTabRow, 2), "3") << "materials show their count alone";
    // The bag holds a single piece, so the other shown slots are empty ones that fill the grid up
    // to the capacity.
    EXPECT_EQ(ShownSlots(BagGrid()), profile->GetCapacityC()) << "one slot per unit of capacity";
    EXPECT_EQ(UnitIds(), std::vector<int64_t>{900001});

    // Setup may be called again on a screen that is already shown. The mode it stores is read back
    // through the static GetValue.
    screen->Setup(1);
    EXPECT_TRUE(Shown(screen->storagePanelRoot));
    EXPECT_FALSE(Shown(screen->unitListRoot->get_parent()));
    EXPECT_TRUE(screen->currentTab->applyMode);
    EXPECT_EQ(InventoryScreen::GetValue(), 1);

    // This step depends on the one before: the storage is visible because mode 1 showed it, and
    // mode 2 leaves it so.
    screen->Setup(2);
    EXPECT_TRUE(Shown(screen->storagePanelRoot)) << "mode 2 changes no panel";
    EXPECT_EQ(InventoryScreen::GetValue(), 2);
}

TEST_F(InventoryScreenTest, ATabSwitchCarriesTheApplyFlagClearsThePickAndLeavesMultiSelect)
{
    AddUnit(900001);
    Open(1);
    // A pick and multi-select are planted on the equipment tab, so the switch starts from a state
    // it has to leave.
    screen->currentTab->selectedKey = 44;
    screen->currentTab->multiSelect = true;
    screen->SwitchTab(1);
    EXPECT_EQ(screen->currentTab, screen->itemTab);
    EXPECT_TRUE(screen->itemTab->applyMode) << "mode 1 stays in force";
    EXPECT_TRUE(screen->itemTab->dirty) << "marked for its refresh; apply mode keeps the unit list empty";
    // Planted again on the item tab. The switch to index 5 finds no tab, yet it must still reset
    // the pick and multi-select of the tab that stays, and tabIndex records the 5 all the same.
    screen->currentTab->selectedKey = 45;
    screen->currentTab->multiSelect = true;
    screen->SwitchTab(5);
    EXPECT_EQ(screen->currentTab, screen->itemTab) << "an unknown index keeps the tab";
    EXPECT_EQ(screen->tabIndex, 5);
    EXPECT_EQ(screen->currentTab->selectedKey, 0);
    EXPECT_FALSE(screen->currentTab->multiSelect);
}

TEST_F(InventoryScreenTest, EquipmentSortsByRarityThenLevelThenUid)
{
    // Pieces of rarity 1..3 at rising levels, two of the same row (equal rarity and level).
    const int64_t low = AddPiece(1, 210001), high = AddPiece(1, 210003), twinA = AddPiece(1, 210002),
                  twinB = AddPiece(1, 210002);
    Open(0);
    // The pieces were made in the order low, high, twinA, twinB. Row 210003 sorts first and 210001
    // last; the two pieces of 210002 tie on rarity and level, so the smaller uid goes first.
    std::vector<int64_t> expected = {high, twinA, twinB, low};
    // The expected order of the twins holds only if uids rise as pieces are made, so that premise
    // is checked before the grid.
    ASSERT_LT(twinA, twinB);
    EXPECT_EQ(SlotIds(BagGrid(), 4), expected);
    EXPECT_TRUE(Game::EquipmentTab::SortsBefore(UserStorage::get_Instance()->GetOrNull(twinA),
                                                UserStorage::get_Instance()->GetOrNull(twinB)));
    // A sort needs a strict order: a comparison that called a piece smaller than itself would
    // break std::sort's contract.
    EXPECT_FALSE(Game::EquipmentTab::SortsBefore(UserStorage::get_Instance()->GetOrNull(twinA),
                                                 UserStorage::get_Instance()->GetOrNull(twinA)))
        << "irreflexive";
}

TEST_F(InventoryScreenTest, EquippingIntoAnEmptySlotSendsAtOnceAndAnOccupiedSlotAsksFirst)
{
    CharacterUnitModel* unit = AddUnit(900001);
    // Both calls return the same row, so the two pieces are of one type and compete for one slot.
    // That is what makes the second equip meet an occupied slot.
    const int64_t first = AddPiece(1, WearableBy(unit)), second = AddPiece(1, WearableBy(unit));
    Open(0);
    // The piece is picked, then the unit's apply button.
    screen->currentTab->ShowEntry(first);
    VexraEngine::Transform* item = UnitItem(900001);
    ASSERT_NE(item, nullptr);
    // The path down the unit item is Content (child 0), then Apply, then its Button (child 0).
    VexraEngine::Transform* apply = P::Child(P::Named(P::Child(item, 0), P::kApply), 0);
    Click(apply, [&] { screen->OnApplyButton(); });
    ASSERT_EQ(Pending(1307)->get_Count(), 1) << "an empty slot equips at once";
    (*Pending(1307))[0]->message->Completed->Invoke((*Pending(1307))[0]);
    // Completed was invoked by hand in place of the server's answer. The piece's type serves as
    // the index of the slot it is worn in.
    EXPECT_EQ(unit->get_LinkedSet()->GetSlotUid(UserStorage::get_Instance()->GetOrNull(first)->get_Type()), first);
    // Without this the first request would still be pending and the count of 0 below would fail.
    Game::ServerClient::Instance()->ClearPending();

    screen->currentTab->ShowEntry(second);
    // Looked up again, because the equip may have refreshed the unit items since the first lookup.
    item = UnitItem(900001);
    ASSERT_NE(item, nullptr);
    Click(P::Child(P::Named(P::Child(item, 0), P::kApply), 0), [&] { screen->OnApplyButton(); });
    EXPECT_EQ(Pending(1307)->get_Count(), 0) << "an occupied slot shows the worn piece first";
    EXPECT_TRUE(Shown(screen->unitDetailPanel));
    // The replacement takes three steps: the apply button opens the detail panel, this handler
    // raises the question, and the dialog's Confirm sends the request.
    screen->OnUnitChanged();
    ASSERT_TRUE(Game::MessageBoxManager::IsBusy());
    EXPECT_EQ(Game::MessageBoxManager::LastDialog()->type, 2);
    Game::MessageBoxManager::LastDialog()->Confirm();
    EXPECT_EQ(Pending(1307)->get_Count(), 1);
}

TEST_F(InventoryScreenTest, ALockedWornPieceIsNotReplacedAndWithoutALinkTheEquipIsLocalAndMarkedUnsent)
{
    CharacterUnitModel* unit = AddUnit(900001);
    const int64_t worn = AddPiece(1, WearableBy(unit)), next = AddPiece(1, WearableBy(unit));
    // Equipped straight through the store, so the slot is occupied before the screen opens and no
    // request comes of it.
    ASSERT_TRUE(UserStorage::get_Instance()->Equip(UserStorage::get_Instance()->GetOrNull(worn), 900001, false));
    // This mark is what locks the worn piece; set back to 0 further down, it lets the same equip
    // go through.
    UserStorage::get_Instance()->GetOrNull(worn)->SetFirstMark(1);
    // Set before Open, so the equips below run without a signed-in link.
    Game::ServerSession::get_Instance()->SetPlayerId(0);
    Open(0);
    screen->currentTab->ShowEntry(next);
    // Called on the tab itself and not through the apply button, so the worn piece and the replace
    // question of the button's path do not come up.
    screen->equipmentTab->Equip(900001);
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "inv_cannot_remove");
    const int32_t slot = UserStorage::get_Instance()->GetOrNull(next)->get_Type();
    EXPECT_EQ(unit->get_LinkedSet()->GetSlotUid(slot), worn);

    UserStorage::get_Instance()->GetOrNull(worn)->SetFirstMark(0);
    screen->equipmentTab->Equip(900001);
    EXPECT_EQ(unit->get_LinkedSet()->GetSlotUid(slot), next) << "applied here without a request";
    EXPECT_EQ(Pending(1307)->get_Count(), 0);
    cv::List<cv::Str>* unsent = UserStorage::get_Instance()->GetUnsentEquips();
    ASSERT_EQ(unsent->get_Count(), 1);
    // An unsent equip is stored as text, the piece's uid and the unit's key joined by a colon:
    // piece 12 on this unit would give "12:900001".
    EXPECT_EQ(Utf8Of((*unsent)[0]), std::to_string(next) + ":900001");
}

TEST_F(InventoryScreenTest, ItemSaleMarksValidItemsSendsTheirIdsAndAFailureOnlyClearsTheMarks)
{
    AddUnit(900001);
    Game::ItemInventory* items = Game::ItemInventory::get_Instance();
    // Items 71 and 72 share a category and so a row, which makes the total twice one value. Item
    // 73 comes from another category, so zeroing its row leaves the other two sellable.
    ASSERT_TRUE(items->AddItem(1, 71, ItemOf("item_category_01"), 1, false));
    ASSERT_TRUE(items->AddItem(1, 72, ItemOf("item_category_01"), 1, false));
    ASSERT_TRUE(items->AddItem(1, 73, ItemOf("item_category_02"), 1, false));
    // The third item's row has no sale value for this test.
    Game::ItemRecord* free = items->FindEntry(73)->get_Value();
    // The row belongs to the shared master data and not to this test, so its value is saved here
    // and put back at the end.
    const int32_t freeValue = free->value, value = items->FindEntry(71)->get_Value()->value;
    free->value = 0;
    Open(0);
    screen->SwitchTab(1);
    Click(Bag()->Find(CV_LIT(u"SellMode")), [&] { screen->OnSellModeButton(); });
    ASSERT_TRUE(screen->IsMultiSelect());
    EXPECT_TRUE(Shown(Bag()->Find(CV_LIT(u"SellMode"))->GetChild(1)));
    // All three slots are pressed without assuming which one holds item 73; the checks below go by
    // count and id and not by position.
    for (int i = 0; i < 3; ++i)
        PickSlot(i);
    auto* tab = screen->itemTab;
    EXPECT_EQ(tab->selection->get_Count(), 2) << "the item of no sale value is refused";
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "inv_cannot_sell");
    EXPECT_EQ(Total(), std::to_string(2 * value));
    // The button only asks. The request goes out when the dialog is confirmed.
    screen->OnSellConfirmButton();
    ASSERT_TRUE(Game::MessageBoxManager::IsBusy());
    Game::MessageBoxManager::LastDialog()->Confirm();
    cv::ScannedVector<Game::UserValueRecord*> sent = Actions();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->code, 16);
    // The ids are read in grid order, which is also the order in which the slots were pressed.
    std::vector<int64_t> marked = SlotIds(BagGrid(), 3);
    std::string expected = "[";
    // The comma is added once the text is longer than the opening bracket, so slots 71, 72, 73
    // give "[71,72]" with no leading comma and without the refused item.
    for (int64_t id : marked)
        if (id != 73)
            expected += (expected.size() > 1 ? "," : "") + std::to_string(id);
    EXPECT_EQ(Utf8Of(sent[0]->text1), expected + "]");
    (*Pending(1400))[0]->message->Failed->Invoke((*Pending(1400))[0]);
    // Failed was invoked by hand. The marks go, both in the selection and as check signs on the
    // slots, while the stored items stay.
    EXPECT_EQ(tab->selection->get_Count(), 0);
    EXPECT_NE(items->FindEntry(71), nullptr) << "a failed sale keeps the items";
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Shown(BagGrid()->GetChild(i)->GetChild(P::kSlotCheck)));

    // A marked item that lost its sale value blocks the sale before any request.
    PickSlot(0);
    // Added to the selection directly, since pressing the slot would refuse the item. This way
    // GetRequestCode has to find it by its own check.
    tab->selection->Add(73);
    EXPECT_EQ(tab->GetRequestCode(), -1);
    // SelectAll clears when something is marked, so the selection must be empty for the first call
    // below to mark.
    tab->ClearSelection();

    // Select all marks what can be sold; pressed with marks it clears them.
    tab->SelectAll();
    EXPECT_EQ(tab->selection->get_Count(), 2);
    tab->SelectAll();
    EXPECT_EQ(tab->selection->get_Count(), 0);
    free->value = freeValue;
}

TEST_F(InventoryScreenTest, MaterialsHave100SlotsNoSaleAndOnlyTheUnavailableMarkerInMode1)
{
    AddUnit(900001);
    // 120 entries with distinct keys over 100 rows: i % 100 makes the last 20 reuse the first 20
    // rows. There are more entries than slots, so the grid's 100 is a fixed size and not the
    // stock.
    for (int i = 0; i < 120; ++i)
        Game::MaterialInventory::get_Instance()->AddMaterial(1, 1000 + i, 220001 + i % 100, 1, false);
    Open(1);
    screen->SwitchTab(2);
    EXPECT_EQ(ShownSlots(BagGrid()), 100);
    EXPECT_EQ(screen->materialTab->GetRequestCode(), -1);
    // Key 1000 is a stored material, so the refusal comes from the tab and not from a missing
    // entry.
    EXPECT_FALSE(screen->materialTab->CanSelect(1000));
    EXPECT_FALSE(Shown(screen->storagePanel));
    EXPECT_TRUE(Shown(P::Named(screen->storagePanelRoot, P::kUnavailable)));
    // Called directly, as a sale would be: it must end in the message and leave no request
    // pending.
    screen->SendSellRequest();
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "inv_materials_cannot_sell");
    EXPECT_EQ(Pending(1400)->get_Count(), 0);
}

TEST_F(InventoryScreenTest, ALevelBandItemListsUnitsOfItsRankShowsTheMaximumAtTheCapAndItsApplySendsTheUse)
{
    CharacterUnitModel* match = AddUnit(900001, 50);
    CharacterUnitModel* other = AddUnit(900002, 10);
    CharacterUnitModel* away = AddUnit(900003, 10);
    Game::ItemInventory* items = Game::ItemInventory::get_Instance();
    ASSERT_TRUE(items->AddItem(1, 81, ItemOf("item_category_03"), 1, false));
    // The item's row gives the rank in its amount field, and the units' bands are set around that
    // value instead of a fixed number.
    const int32_t rank = items->FindEntry(81)->get_Value()->amount;
    match->get_UnitData()->band = rank;
    // Each of the two other units fails one condition alone: this one has the wrong rank in the
    // right state, the third the right rank in state 1.
    other->get_UnitData()->band = rank + 1;
    away->get_UnitData()->band = rank;
    away->get_UnitData()->state = 1;
    Open(0);
    screen->SwitchTab(1);
    screen->itemTab->ShowEntry(81);
    EXPECT_EQ(UnitIds(), std::vector<int64_t>{900001}) << "only the matching rank in state 0";
    VexraEngine::Transform* level = P::Named(P::Child(UnitItem(900001), 0), P::kLevelPanel);
    EXPECT_TRUE(Shown(level));
    EXPECT_EQ(Text(level->GetChild(0)), "inv_maximum");
    // At the cap there is no next level to count to, so the bar is full.
    EXPECT_FLOAT_EQ(level->GetChild(1)->GetComponent<NGUI::UIProgressBar>()->get_value(), 1.0f);

    // Below the cap the panel counts to the next level; the apply button sends the use (1400).
    match->get_UnitData()->level = 10;
    screen->itemTab->ShowEntry(81);
    // Compared by prefix, because the text after the key may vary.
    EXPECT_EQ(Text(level->GetChild(0)).rfind("inv_to_level", 0), 0u) << Text(level->GetChild(0));
    Click(P::Child(P::Named(P::Child(UnitItem(900001), 0), P::kApply), 0), [&] { screen->OnApplyButton(); });
    ASSERT_EQ(Actions().size(), 1u);
    EXPECT_EQ(Actions()[0]->code, Game::ItemInventory::kUseAction);
    // The pick is cleared when the use is sent; no answer has been played at this point.
    EXPECT_EQ(screen->itemTab->selectedKey, 0);
}

TEST_F(InventoryScreenTest, TheExpBarWrapsOncePerLevelAndUnlocksAtItsEndOrWhenTheScreenHides)
{
    CharacterUnitModel* unit = AddUnit(900001, 8);
    Open(0);
    for (int i = 0; i < 3; ++i)
        SteppedFrames::StepBy(m_Time, 0.05);
    // The animation looks for the unit item of this key, so it must be set before PlayExpGain.
    screen->selectedUnitKey = 900001;
    VexraEngine::Transform* level = P::Named(P::Child(UnitItem(900001), 0), P::kLevelPanel);
    std::vector<std::string> labels;
    // Runs from level 5 at 0.2 of the bar to level 8 at 0.6, so the bar fills up and starts again
    // three times.
    screen->PlayExpGain(unit, 5, 8, 0.2f, 0.6f);
    ASSERT_NE(screen->expRoutine, nullptr);
    EXPECT_TRUE(screen->inputLocked);
    // Read after the start, so the label of the starting level is not recorded and the list holds
    // later changes alone.
    std::string last = Text(level->GetChild(0));
    // The limit of 200 steps of 0.05 s, ten seconds in all, keeps a routine that does not end from
    // hanging the run; the lock check below would then fail.
    for (int frame = 0; frame < 200 && screen->expRoutine != nullptr; ++frame)
    {
        SteppedFrames::StepBy(m_Time, 0.05);
        if (Text(level->GetChild(0)) != last)
            labels.push_back(last = Text(level->GetChild(0)));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Lv.6 / 50", "Lv.7 / 50", "Lv.8 / 50"}));
    EXPECT_FALSE(screen->inputLocked);
    EXPECT_TRUE(Shown(level->GetChild(2)));

    // A second run is started and left unfinished, so that hiding the root has a live routine and
    // a held lock to deal with.
    screen->PlayExpGain(unit, 8, 9, 0.1f, 0.2f);
    EXPECT_TRUE(screen->inputLocked);
    m_Tree.root->SetActive(false);
    EXPECT_FALSE(screen->inputLocked) << "hiding mid-way gives the input back";

    screen->selectedUnitKey = 0;
    m_Tree.root->SetActive(true);
    // With a null unit and no selected key there is no item to animate, and the call must return
    // without taking the lock.
    screen->PlayExpGain(nullptr, 1, 2, 0.0f, 0.5f);
    EXPECT_FALSE(screen->inputLocked) << "no unit shown: nothing animates";
}

// The level change reaches the bar only while popup 1 is open and a unit item shows the unit;
// the scene's input lock is given back at the end of the fill also when the popup closes or the
// unit item goes away mid-way.
TEST_F(InventoryScreenTest, TheExpBarAnimatesOnlyInAnOpenPopupOnAShownUnitAndAlwaysGivesTheInputBack)
{
    CharacterUnitModel* unit = AddUnit(900001, 8);
    Open(0);
    SteppedFrames::StepBy(m_Time, 0.05);
    // A scene manager on a live object, as the game has it: the screen locks its input.
    Game::GameSceneManager* fieldScenes = Game::GameSceneManager::GetInstance();
    auto* scenesObject = Keep(cv::New<VexraEngine::GameObject>());
    VexraEngine::GameObject::Internal_CreateGameObject(scenesObject, CV_LIT(u"Scenes"));
    auto* scenes = Keep(scenesObject->AddComponent<Game::GameSceneManager>());
    Game::GameSceneManager::SetInstance(scenes);
    // Puts the earlier scene manager back when the test leaves its scope, also when a failed
    // ASSERT returns early.
    struct Restore
    {
        Game::GameSceneManager* previous;
        ~Restore() { Game::GameSceneManager::SetInstance(previous); }
    } restore{fieldScenes};
    screen->selectedUnitKey = 900001;

    // The popup manager has not been told of the screen yet. The tree is active, but that alone
    // does not count as an open popup, so neither routine nor lock may start.
    Game::GameUi::ShowLevelChange(unit, 5, 6, 0.1f, 0.5f);
    EXPECT_EQ(screen->expRoutine, nullptr) << "popup 1 is not open";
    EXPECT_FALSE(scenes->IsUiLocked());

    Game::PopupManager* popups = Game::PopupManager::GetInstance();
    ASSERT_TRUE(popups->OpenPopup(InventoryScreen::kPopupId, 0, 11, m_Tree.root->get_transform(), screen,
                                  cv::EmptyString(), cv::EmptyString(), false, 1));
    ASSERT_NE(popups->ActivatePopup(InventoryScreen::kPopupId, 0), nullptr);
    ASSERT_TRUE(Game::PopupManager::IsPopupOpen(InventoryScreen::kPopupId));
    // No unit with this key was added, so the popup is open while no item matches. This separates
    // the second condition from the first.
    screen->selectedUnitKey = 900002;
    ASSERT_EQ(UnitItem(900002), nullptr);
    Game::GameUi::ShowLevelChange(unit, 5, 6, 0.1f, 0.5f);
    EXPECT_EQ(screen->expRoutine, nullptr) << "no unit item shows the unit";

    screen->selectedUnitKey = 900001;
    Game::GameUi::ShowLevelChange(unit, 5, 6, 0.1f, 0.5f);
    ASSERT_NE(screen->expRoutine, nullptr);
    // The lock checked here is the scene manager's, which covers the whole interface, and not the
    // screen's own inputLocked flag.
    EXPECT_TRUE(scenes->IsUiLocked());
    SteppedFrames::StepBy(m_Time, 0.05);
    popups->ClosePopup(InventoryScreen::kPopupId, false);
    EXPECT_FALSE(scenes->IsUiLocked()) << "closing mid-way gives the input back";
    EXPECT_EQ(screen->expRoutine, nullptr);

    // The popup was closed but can be activated again without another OpenPopup.
    ASSERT_NE(popups->ActivatePopup(InventoryScreen::kPopupId, 0), nullptr);
    SteppedFrames::StepBy(m_Time, 0.05);
    Game::GameUi::ShowLevelChange(unit, 5, 6, 0.1f, 0.5f);
    ASSERT_TRUE(scenes->IsUiLocked());
    // Unlike the close above, this leaves the screen shown, so hiding cannot release the lock. The
    // five steps that follow, 0.25 s together, give the routine time to notice and end.
    VexraEngine::Object::DestroyImmediate(UnitItem(900001)->get_gameObject());
    for (int frame = 0; frame < 5; ++frame)
        SteppedFrames::StepBy(m_Time, 0.05);
    EXPECT_FALSE(scenes->IsUiLocked()) << "the unit item went away mid-way";
    EXPECT_EQ(screen->expRoutine, nullptr);
}

TEST_F(InventoryScreenTest, TheTourPointsAtTheFirstBagSlotThenAtTheMatchingUnitSlot)
{
    CharacterUnitModel* unit = AddUnit(900001);
    Game::UnitRosterManager* roster = Game::UnitRosterManager::get_Instance();
    roster->ActivateParty(1, 1, false, true);
    ASSERT_TRUE(roster->AddToCurrentParty(900001, false));
    // The sole piece in the bag, so it sits in slot 0, where the tour is expected to point.
    const int64_t piece = AddPiece(1, WearableBy(unit));
    Open(0);
    Game::GameFieldManager* field = Game::GameFieldManager::GetOrCreateInstance();
    screen->RunGuideStep();
    EXPECT_EQ(screen->guideStep, 1);
    screen->RunGuideStep();
    // The step goes from 1 to 3: step 2 would point at a tab button that is already selected.
    EXPECT_EQ(screen->guideStep, 3) << "on tab 0 the tab button is skipped";
    EXPECT_EQ(field->lastGuideAnchor, BagGrid()->GetChild(0));
    // The pick has to come before the next step, which points at the unit slot that fits the
    // picked piece.
    PickSlot(0);
    EXPECT_EQ(screen->selectedEntryKey, piece);
    screen->RunGuideStep();
    EXPECT_EQ(screen->guideStep, 4);
    // The piece's type is also the child index in the unit item's slot row, so the anchor is
    // compared with exactly that child.
    const int32_t slot = UserStorage::get_Instance()->GetOrNull(piece)->get_Type();
    VexraEngine::Transform* item = UnitItem(900001);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(field->lastGuideAnchor, P::Named(P::Child(item, 0), P::kSlotRow)->GetChild(slot));
}

TEST_F(InventoryScreenTest, ThePartyToggleWaitsOnThePendingFlagsAndAStorageEntryOpensBesideTheStorage)
{
    AddUnit(900001);
    // State -1 makes this the unit that may not join the party.
    CharacterUnitModel* away = AddUnit(900002, 30, -1);
    Game::UnitRosterManager* roster = Game::UnitRosterManager::get_Instance();
    roster->ActivateParty(1, 1, false, true);
    const int64_t stored = AddPiece(2, 210001);
    Open(0);
    VexraEngine::Transform* party = P::Named(P::Child(UnitItem(900001), 0), P::kParty);
    // The flag is set by hand to imitate a refresh still on its way. The same press is repeated
    // once it is cleared, so the flag alone makes the difference.
    screen->equipRefreshPending = true;
    Click(party, [&] { screen->OnPartyToggle(); });
    EXPECT_FALSE(roster->IsInPartyUnitList(900001)) << "ignored while a pending flag is set";
    screen->equipRefreshPending = false;
    Click(party, [&] { screen->OnPartyToggle(); });
    EXPECT_TRUE(roster->IsInPartyUnitList(900001));
    Click(party, [&] { screen->OnPartyToggle(); });
    EXPECT_FALSE(roster->IsInPartyUnitList(900001)) << "a second press takes it out";
    Click(P::Named(P::Child(UnitItem(900002), 0), P::kParty), [&] { screen->OnPartyToggle(); });
    EXPECT_FALSE(roster->IsInPartyUnitList(away->GetUnitKey()));
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "inv_cannot_join");

    // A storage entry opens in side panel 1 even in mode 0, and its close shows the storage again.
    VexraEngine::GameObject* button = InventoryPrefab::Widget(nullptr, "Picked", InventoryPrefab::Kind::Button);
    // A button outside any grid is enough: the handler takes the entry's uid from the tag of the
    // current button, and the uid itself leads to the storage.
    Keep(button);
    button->AddComponent<Game::ObjectTag>();
    P::SetTagId(button->get_transform(), stored);
    Click(button->get_transform(), [&] { screen->ShowPickedEntry(); });
    Game::MenuScreenManager* menus = Game::MenuScreenManager::Current();
    ASSERT_NE(menus, nullptr);
    EXPECT_TRUE(menus->IsPanelActive(1));
    EXPECT_FALSE(menus->IsPanelActive(0));
    // The side panel takes the storage panel's place while it is open, and closing it must undo
    // that.
    EXPECT_FALSE(Shown(screen->storagePanel));
    // With both pending flags clear the unit items keep their buttons.
    VexraEngine::Transform* main = P::Named(P::Child(UnitItem(900001), 0), P::kMain);
    // Taken before the close, so the check compares the button with its earlier state and not with
    // a fixed value.
    const bool mainShown = Shown(main);
    screen->OnStoragePanelClosed();
    EXPECT_TRUE(Shown(screen->storagePanel));
    EXPECT_EQ(Shown(main), mainShown);
}

TEST_F(InventoryScreenTest, BadInputIsBoundedAndLogged)
{
    AddUnit(900001);
    // 10,000 pieces: the grid shows the capacity's slots only. Making them is the fixture's work,
    // so the collector's stress waits until they are made.
    {
        cv::GCStressPause pause;
        // i % 50 spreads the pieces over 50 rows, 200 of each, so the bag is far over its capacity
        // and has many equal rows.
        for (int i = 0; i < 10000; ++i)
            AddPiece(1, 210001 + i % 50);
    }
    // A tab row of five buttons: each label comes from its button's tab; the two buttons of no
    // counted tab keep theirs, logged once. Reordered buttons carry their counts with them.
    Open(0, 5);
    EXPECT_EQ(ShownSlots(BagGrid()), Game::UserProfile::get_Instance()->GetCapacityC());
    // The tags run from 0 to 4 and only 0 to 2 have a counted tab. Tab3 is reported; Tab4 is the
    // same case and stays silent, as the notice comes once.
    EXPECT_TRUE(Logged("Inventory: the tab row's button Tab3 switches to no tab with a count"));
    EXPECT_FALSE(Logged("Inventory: the tab row's button Tab4"));
    EXPECT_EQ(TabCount(screen->bagTabRow, 3), "(null)") << "the extra buttons are left as they are";
    EXPECT_EQ(TabCount(screen->bagTabRow, 4), "(null)");
    const std::string equipmentCount = TabCount(screen->bagTabRow, 0);
    // Tags 0 and 2 change places while the buttons stay where they are, so a label filled by
    // position would now show the wrong count.
    screen->bagTabRow->GetChild(0)->GetComponent<Game::IntTag>()->set_Value(2);
    screen->bagTabRow->GetChild(2)->GetComponent<Game::IntTag>()->set_Value(0);
    screen->currentTab->RefreshBagCounts();
    EXPECT_EQ(TabCount(screen->bagTabRow, 0), "0") << "the material count alone";
    EXPECT_EQ(TabCount(screen->bagTabRow, 2), equipmentCount);

    // Sale values near 2^31: the total does not wrap.
    const int64_t a = P::TagId(BagGrid()->GetChild(0)), b = P::TagId(BagGrid()->GetChild(1));
    // The row is shared by the pieces made from it, so b may have the same one. The expected total
    // below covers both cases.
    Game::EquipmentRecord* row = UserStorage::get_Instance()->GetOrNull(a)->get_Second();
    const int32_t saved = row->value;
    row->value = 2147483000;
    screen->currentTab->ToggleMultiSelect(screen->bagFooter, Bag());
    screen->currentTab->ToggleSelect(a, BagGrid()->GetChild(0));
    screen->currentTab->ToggleSelect(b, BagGrid()->GetChild(1));
    // Summed in 64 bits. If both pieces share the row the total is 4294966000, about twice what an
    // int32_t can hold.
    const int64_t expected = int64_t{2147483000} + (UserStorage::get_Instance()->GetOrNull(b)->get_Second() == row ? 2147483000 : UserStorage::get_Instance()->GetOrNull(b)->get_Second()->value);
    EXPECT_EQ(Total(), std::to_string(expected));
    // Master data outlives the test, so the row gets its value back.
    row->value = saved;

    // An answer that removes the piece being shown: the equip callback finds nothing and logs.
    screen->currentTab->multiSelect = false;
    screen->currentTab->ShowEntry(a);
    UserStorage::get_Instance()->RemoveByUid(a, false);
    // Called as if the server's answer had just arrived for a piece that is already gone. It must
    // log, clear the pick and not touch the missing piece.
    screen->equipmentTab->OnEquipped(a, 900001);
    EXPECT_TRUE(Logged("Inventory: the equip answer left piece"));
    EXPECT_EQ(screen->equipmentTab->selectedKey, 0);
}
}  // namespace
