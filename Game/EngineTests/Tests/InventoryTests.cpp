// The player's item and material inventories over their stacks: receiving, counts by unique id,
// the display order, the storage limits and the slot change, the server's loads and merges, the
// received log in the encrypted preferences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/EngineTests/Tests/ActionAnswer.h"
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Player/Units/CharacterBondManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Stores/PlayerBonusStore.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Records/ListEntry.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Messages/RequestCodes.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/EngineTests/Tests/InventoryPrefab.h"
#include "Game/UI/Screens/Inventory/InventoryScreen.h"
#include "Game/UI/DetailPanels/MenuScreenManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TagManager.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
using Game::GameLog::SetSink;
using Game::ItemInventory;
using Game::ListEntry;
using Game::MasterDataRegistry;
using Game::MaterialInventory;
using Game::SecurePrefs;
using Game::ServerDataEntry;
using Game::UserItemData;
using Game::CharacterUnitModel;
using Game::UIManager;
using Game::UnitRosterManager;
using Game::UserProfile;
using Game::UserValueRecord;

class InventoryTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        m_Prefs.Create("inventory");
        m_Prefs.NewStart();
        UserProfile::get_Instance()->CreateNew(CV_LIT(u""), 1, false);
        ItemInventory::get_Instance()->Clear();
        MaterialInventory::get_Instance()->Clear();
        CapturedLog::Lines().clear();
        SetSink(&CapturedLog::Capture);
    }
    void TearDown() override
    {
        SetSink(nullptr);
        m_Prefs.Remove();
        BindingsTest::TearDown();
    }
    static MasterDataRegistry* Data() { return MasterDataRegistry::get_Instance(); }
    // Replaces one field of a stored row through a JSON merge of the row's own text.
    template <class Table>
    static void Patch(Table* table, int32_t id, const std::string& from, const std::string& to)
    {
        std::string json = Utf8Of(table->GetRecordJson(id));
        const size_t at = json.find(from);
        ASSERT_NE(at, std::string::npos) << json;
        json.replace(at, from.size(), to);
        ASSERT_TRUE(table->MergeRecordJson(cv::Str(json.c_str())));
    }
    static std::vector<std::string> Boxes() { return CapturedLog::Boxes(); }
    static std::string ErrorsText()
    {
        std::string all;
        for (const std::string& line : CapturedLog::Lines())
            all += line + "\n";
        return all;
    }
    static std::string Utf8(cv::Str text) { return Utf8Of(text); }

    GamePrefsFolder m_Prefs;
};

// --- Item inventory ------------------------------------------------------------------------------

TEST_F(InventoryTest, EachReceivedItemIsAStackOfItsOwn)
{
    ItemInventory* items = ItemInventory::get_Instance();
    EXPECT_TRUE(items->AddItem(1, 11, 203001, 1, true));
    EXPECT_TRUE(items->AddItem(1, 12, 203001, 1, true));
    EXPECT_TRUE(items->AddItem(2, 13, 203001, 1, false));
    EXPECT_EQ(items->CountByIdAndSlot(1, 203001), 2);
    EXPECT_EQ(items->CountByIdAndSlot(2, 203001), 1);
    EXPECT_EQ(items->stacks->get_Count(), 3);
    EXPECT_EQ(items->slot1Entries->get_Count(), 2);
    EXPECT_EQ(items->slot2Entries->get_Count(), 1);
    EXPECT_EQ(items->receivedLog->get_Count(), 2);
    EXPECT_FALSE(items->AddItem(1, 14, 209999, 1, true)) << "no master row";
    EXPECT_FALSE(items->AddItem(1, 15, 203001, 0, true)) << "a count of 0";
    EXPECT_EQ(Boxes(), std::vector<std::string>{"msg_item_cannot_receive"});
    EXPECT_EQ(items->FindEntry(12), (*items->stacks)[1]);
    EXPECT_EQ(items->FindByUidAndSlot(2, 12), nullptr);
    EXPECT_EQ(items->FindByIdAndSlot(2, 203001), (*items->stacks)[2]);
    EXPECT_EQ(items->GetListBySlot(3)->get_Count(), 0);

    // Two stacks of one unique id: the first in list order answers, the later one once it is gone.
    ASSERT_TRUE(items->AddItem(1, 12, 203002, 1, false));
    ListEntry* first = items->FindEntry(12);
    EXPECT_EQ(first->GetIdIfValid(), 203001);
    EXPECT_TRUE(items->Remove(first));
    ASSERT_NE(items->FindEntry(12), nullptr);
    EXPECT_EQ(items->FindEntry(12)->GetIdIfValid(), 203002);
    EXPECT_EQ(items->FindEntry(77), nullptr);
}

TEST_F(InventoryTest, SettingACountByUniqueIdLeavesRemovesOrAddsAndLogs)
{
    ItemInventory* items = ItemInventory::get_Instance();
    ASSERT_TRUE(items->AddItem(1, 21, 203001, 1, false));
    ListEntry* held = items->FindEntry(21);
    struct Case
    {
        const char* what;
        int64_t uid;
        int32_t id, count;
        bool answers;
        int32_t stacks, logged, loggedCount;
    };
    const Case cases[] = {
        {"an existing stack with 5: left as it is", 21, 203001, 5, true, 1, 0, 0},
        {"an unknown item", 21, 209999, 0, false, 1, 0, 0},
        {"an existing stack with 0: removed, a copy of 0 logged", 21, 203001, 0, true, 0, 1, 0},
        {"a new unique id: a new slot-1 stack", 22, 203002, 1, true, 1, 2, 1},
        {"unique id 0 refused", 0, 203002, 1, false, 1, 2, 0},
        {"count 0 for no stack refused", 23, 203002, 0, false, 1, 2, 0},
    };
    for (const Case& c : cases)
    {
        ListEntry* answer = items->SetCountByUid(c.uid, c.id, c.count);
        EXPECT_EQ(answer != nullptr, c.answers) << c.what;
        EXPECT_EQ(items->stacks->get_Count(), c.stacks) << c.what;
        ASSERT_EQ(items->receivedLog->get_Count(), c.logged) << c.what;
        if (c.logged > 0 && c.answers)
        {
            EXPECT_EQ((*items->receivedLog)[c.logged - 1]->get_Count(), c.loggedCount) << c.what;
        }
    }
    EXPECT_EQ(held->GetCountIfValid(), 1) << "the removed stack itself is not changed";
    EXPECT_EQ(items->slot1Entries->get_Count(), 1);
    EXPECT_TRUE(items->Contains(CV_LIT(u"22"))) << "a new stack's unique id is marked";
}

TEST_F(InventoryTest, TheDisplayOrderGoesByCategoryRankThenIdThenUniqueIdHash)
{
    auto stack = [](int64_t uid, int32_t id) { return cv::New<ListEntry>(1, uid, id, 1); };
    struct Case
    {
        const char* what;
        int64_t uidA;
        int32_t idA;
        int64_t uidB;
        int32_t idB;
        int32_t sign;
    };
    // 203011 ranks 100, 203001 99, 203016 0; 203028 and 203086 carry unranked categories.
    const Case cases[] = {
        {"rank 100 before rank 99", 1, 203011, 2, 203001, -1},
        {"rank 0 after rank 99", 1, 203016, 2, 203001, 1},
        {"one category by id", 9, 203011, 1, 203012, -1},
        {"equal ranks of two categories by id", 1, 203028, 2, 203086, -1},
        {"one item by the unique ids' hashes", 5, 203001, 3, 203001, 1},
        {"the hash folds the high half in", INT64_C(0x100000000), 203001, 2, 203001, -1},
        {"the same stack", 4, 203001, 4, 203001, 0},
    };
    for (const Case& c : cases)
    {
        const int32_t order = ItemInventory::Compare(stack(c.uidA, c.idA), stack(c.uidB, c.idB));
        EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.what;
    }
    EXPECT_EQ(ListEntry::UniqueIdHash(INT64_C(0x0000000700000005)), 2);
    EXPECT_EQ(ListEntry::UniqueIdHash(-1), 0);

    ItemInventory* items = ItemInventory::get_Instance();
    for (auto [uid, id] : {std::pair<int64_t, int32_t>{5, 203001}, {1, 203016}, {3, 203001}, {2, 203011}})
        ASSERT_TRUE(items->AddItem(1, uid, id, 1, false));
    items->SortSlot1();
    std::vector<int64_t> order;
    for (ListEntry* s : *items->slot1Entries)
        order.push_back(s->get_UniqueId());
    EXPECT_EQ(order, (std::vector<int64_t>{2, 3, 5, 1}));
}

TEST_F(InventoryTest, TheStorageLimitsAndTheSlotChange)
{
    ItemInventory* items = ItemInventory::get_Instance();
    UserProfile::get_Instance()->levelInfo->CapacityB = 2;
    EXPECT_FALSE(items->IsFull(3));
    EXPECT_FALSE(items->IsFull(1));
    ASSERT_TRUE(items->AddItem(1, 31, 203001, 1, false));
    EXPECT_TRUE(items->WouldOverflow(1, 1));
    ASSERT_TRUE(items->AddItem(1, 32, 203002, 1, false));
    EXPECT_TRUE(items->IsFull(1)) << "as many slot-1 stacks as the capacity";

    ListEntry* first = items->FindEntry(31);
    EXPECT_TRUE(items->ChangeSlot(first, 2));
    EXPECT_EQ(items->slot1Entries->get_Count(), 1);
    ASSERT_EQ(items->slot2Entries->get_Count(), 1);
    EXPECT_EQ((*items->slot2Entries)[0]->get_UniqueId(), 31);
    EXPECT_EQ((*items->stacks)[1]->get_UniqueId(), 31) << "to the end of the stacks";
    EXPECT_FALSE(items->ChangeSlot((*items->slot2Entries)[0], 2)) << "already there";
    EXPECT_FALSE(items->ChangeSlot(cv::New<ListEntry>(1, 99, 203001, 1), 2)) << "not held here";
}

TEST_F(InventoryTest, LoadingAndMergingTheServersRecords)
{
    ItemInventory* items = ItemInventory::get_Instance();
    auto* records = cv::New<cv::List<UserItemData*>>();
    records->Add(cv::New<UserItemData>(1, 41, 203001, 1));
    records->Add(cv::New<UserItemData>(2, 42, 203002, 3));
    records->Add(cv::New<UserItemData>(1, 43, 209999, 1));  // no master row: skipped
    EXPECT_TRUE(items->LoadFromRecords(records));
    EXPECT_TRUE(items->loaded);
    EXPECT_EQ(items->stacks->get_Count(), 2);
    EXPECT_EQ(items->FindEntry(42)->GetCountIfValid(), 1);
    EXPECT_EQ(items->receivedLog->get_Count(), 0) << "a load logs nothing";

    // Kept as it is: an empty list leaves the held stacks (the server never empties on purpose).
    EXPECT_FALSE(items->LoadFromRecords(cv::New<cv::List<UserItemData*>>()));
    EXPECT_EQ(items->stacks->get_Count(), 2);

    auto* merge = cv::New<cv::List<UserItemData*>>();
    merge->Add(cv::New<UserItemData>(1, 42, 203003, 1));  // replaces 42
    merge->Add(cv::New<UserItemData>(1, 44, 203004, 1));  // joins
    EXPECT_TRUE(items->MergeRecords(merge));
    EXPECT_EQ(items->stacks->get_Count(), 3);
    EXPECT_EQ(items->FindEntry(42)->GetIdIfValid(), 203003);
    EXPECT_FALSE(items->MergeRecords(cv::New<cv::List<UserItemData*>>()));

    // A whole answer past every storage limit is refused with its line and changes nothing.
    auto* flood = cv::New<cv::List<UserItemData*>>();
    for (int32_t i = 0; i <= ItemInventory::kMaxStacks; ++i)
        flood->Add(cv::New<UserItemData>(1, 100000 + i, 203001, 1));
    EXPECT_FALSE(items->LoadFromRecords(flood));
    EXPECT_EQ(items->stacks->get_Count(), 3);
    EXPECT_NE(ErrorsText().find("The server listed 20001 item stacks, more than the 20000 a storage may hold; the "
                                "answer was not loaded."),
              std::string::npos)
        << ErrorsText();
}

TEST_F(InventoryTest, TheReceivedLogIsStoredAndADamagedOneReadsAsEmpty)
{
    ItemInventory* items = ItemInventory::get_Instance();
    ASSERT_TRUE(items->AddItem(1, 51, 203001, 1, true));
    items->SaveReceivedLog();
    items->receivedLog->Clear();
    EXPECT_TRUE(items->LoadReceivedLog());
    ASSERT_EQ(items->receivedLog->get_Count(), 1);
    EXPECT_EQ((*items->receivedLog)[0]->GetUniqueIdIfValid(), 51);

    SecurePrefs::SetString(ItemInventory::LogKey(), CV_LIT(u"[{\"key\":51,"));
    EXPECT_FALSE(items->LoadReceivedLog()) << "no throw at start-up";
    EXPECT_EQ(items->receivedLog->get_Count(), 0);
    EXPECT_NE(ErrorsText().find("The stored received log \"item_received_log\" is damaged and was read as empty"),
              std::string::npos)
        << ErrorsText();
    EXPECT_TRUE(items->AddItem(1, 52, 203001, 1, true)) << "the inventory goes on";

    items->ClearReceivedLog();
    EXPECT_EQ(Utf8(SecurePrefs::GetString(ItemInventory::LogKey())), "[]");
}

// --- Material inventory --------------------------------------------------------------------------

TEST_F(InventoryTest, MaterialsJoinAStackThatTakesThemWhole)
{
    MaterialInventory* materials = MaterialInventory::get_Instance();
    ASSERT_TRUE(materials->AddMaterial(1, 61, 220001, 3, false));
    EXPECT_TRUE(materials->AddMaterial(1, 62, 220001, 5, true));
    ASSERT_EQ(materials->stacks->get_Count(), 1);
    EXPECT_EQ(materials->GetCountById(220001), 8);
    ASSERT_EQ(materials->receivedLog->get_Count(), 1);
    EXPECT_EQ((*materials->receivedLog)[0]->GetValueIfValid(), 5);

    // A full stack takes nothing whole: a second stack, cut down to maxStack.
    Patch(Data()->get_MaterialTable(), 220002, "\"maxStack\":999999", "\"maxStack\":10");
    ASSERT_TRUE(materials->AddMaterial(1, 63, 220002, 10, false));
    EXPECT_TRUE(materials->AddMaterial(1, 64, 220002, 15, true));
    ASSERT_EQ(materials->stacks->get_Count(), 3);
    EXPECT_EQ(materials->FindEntry(64)->GetValueIfValid(), 10);
    EXPECT_EQ(materials->FindEntry(63)->GetValueIfValid(), 10);

    // By unique id: an existing stack takes the count and its id is marked once.
    EXPECT_NE(materials->SetCountByUid(61, 220001, 7), nullptr);
    EXPECT_NE(materials->SetCountByUid(61, 220001, 7), nullptr);
    EXPECT_EQ(materials->GetCountByUid(61), 7);
    int32_t marks = 0;
    for (cv::Str entry : *materials->Game::GenericRegistry<MaterialInventory>::entries)
        marks += Utf8(entry) == "61" ? 1 : 0;
    EXPECT_EQ(marks, 1);
    EXPECT_NE(materials->SetCountByUid(61, 220001, 0), nullptr);
    EXPECT_EQ(materials->FindEntry(61), nullptr);

    // Consumption: a stack that can give the count.
    EXPECT_TRUE(materials->CanConsume(220002, 10));
    EXPECT_FALSE(materials->CanConsume(220002, 11));
    EXPECT_TRUE(materials->Consume(220002, 4));
    EXPECT_EQ(materials->FindEntry(63)->GetValueIfValid(), 6);
    EXPECT_TRUE(materials->Consume(220002, 6));
    EXPECT_EQ(materials->FindEntry(63), nullptr) << "emptied: removed";
}

// --- Use and combination through the action request ----------------------------------------------

class ItemActionTest : public InventoryTest
{
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        UserProfile* profile = UserProfile::get_Instance();
        profile->loaded = true;
        profile->readyFlag = true;
        profile->levelInfo->record->CurrencyA = 100000;
        profile->levelInfo->CapacityA = 50;
        Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = CV_LIT(u"127.0.0.1:9");
        Game::ServerClient::SetInstance(nullptr);
        m_Earlier = Pending()->get_Count();
        UIManager::GetInstance()->ClearCalls();
        items = ItemInventory::get_Instance();
        materials = MaterialInventory::get_Instance();
    }
    void TearDown() override
    {
        // The requests sent here wait on no server: the later suites start without them.
        Game::ServerClient::Instance()->ClearPending();
        Game::ServerClient::SetInstance(nullptr);
        InventoryTest::TearDown();
    }
    static cv::List<Game::ServerRequest*>* Pending() { return Game::ServerClient::Instance()->FindPendingByCode(1400); }
    // The action records of the 1400 requests sent in this test, in order.
    cv::ScannedVector<UserValueRecord*> Sent() const
    {
        cv::ScannedVector<UserValueRecord*> sent;
        cv::List<Game::ServerRequest*>* pending = Pending();
        for (int32_t i = m_Earlier; i < pending->get_Count(); ++i)
            sent.push_back(Game::JsonUtil::Deserialize<UserValueRecord>(Game::CommonUtil::ToText(
                (*pending)[i]->get_Params()->Get(Game::RewardManager::ActionDataKey()))));
        return sent;
    }
    CharacterUnitModel* AddUnit(int64_t key)
    {
        CharacterUnitModel* unit = CharacterUnitModel::Create(key, 100002, 0, 0, 1, 0);
        EXPECT_NE(unit, nullptr);
        EXPECT_TRUE(UnitRosterManager::get_Instance()->AddUnit(unit, false));
        return unit;
    }
    // The first item row of the category.
    static int32_t ItemOf(const char* category)
    {
        auto* row = Data()->get_ItemTable()->Find([&](Game::ItemRecord* r) { return Utf8Of(r->categoryKey) == category; });
        EXPECT_NE(row, nullptr) << category;
        return row != nullptr ? row->id : 0;
    }
    // The counts of every stack, to show a refusal changed nothing.
    std::vector<int32_t> Counts() const
    {
        std::vector<int32_t> counts;
        for (ListEntry* stack : *items->stacks)
            counts.push_back(stack->get_Count());
        for (ServerDataEntry* stack : *materials->stacks)
            counts.push_back(stack->get_Count());
        return counts;
    }
    int32_t m_Earlier = 0;
    ItemInventory* items = nullptr;
    MaterialInventory* materials = nullptr;
};

TEST_F(ItemActionTest, AUseIsCheckedByItsCategoryAndSentAsActionFive)
{
    CharacterUnitModel* unit = AddUnit(900001);
    const int32_t potion = ItemOf("item_category_01"), booster = ItemOf("item_category_03");
    ASSERT_TRUE(items->AddItem(1, 71, potion, 1, false));
    ASSERT_TRUE(items->AddItem(1, 72, booster, 1, false));
    Game::UserUnitData* data = unit->get_UnitData();
    const std::vector<int32_t> before = Counts();

    struct Case
    {
        const char* what;
        int64_t stack;
        int32_t count;
        int64_t unit;
        std::function<void()> state;
        std::vector<std::string> boxes;
        bool sent;
    };
    const Case cases[] = {
        {"category 1 on a unit at its total refuses", 71, 1, 900001,
         [&] { unit->SetCurrentStatA(unit->ComputeStatA()); }, {"msg_item_stat_full"}, false},
        {"category 1 on a unit not in the roster: no target", 71, 1, 900099, [] {}, {}, false},
        {"category 1 below the total is sent", 71, 1, 900001, [&] { unit->SetCurrentStatA(0); }, {}, true},
        {"category 3 below the level cap is sent without a dialog", 72, 1, 900001,
         [&] { data->level = 10, data->levelCap = 20; }, {}, true},
        {"category 3 at the cap in band 5 shows the top-band message", 72, 1, 900001,
         [&] { data->level = data->levelCap = 250, data->band = 5; }, {"msg_item_top_band"}, false},
        {"more than the stack holds", 71, 2, 900001, [] {}, {}, false},
    };
    for (const Case& c : cases)
    {
        c.state();
        CapturedLog::Lines().clear();
        const size_t sentBefore = Sent().size();
        items->UseItem(items->FindEntry(c.stack), c.count, c.unit);
        EXPECT_EQ(Boxes(), c.boxes) << c.what;
        EXPECT_EQ(Sent().size(), sentBefore + (c.sent ? 1 : 0)) << c.what;
        EXPECT_EQ(Counts(), before) << c.what << ": the stacks change only by the server's answers";
    }
    cv::ScannedVector<UserValueRecord*> sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]->GetA(), 5);
    EXPECT_EQ(Utf8(sent[0]->GetB()), "71");
    EXPECT_EQ(Utf8(sent[0]->GetC()), "900001");
    EXPECT_EQ(Utf8(sent[1]->GetB()), "72");

    // The answer restores value A by the row's amount, clamped to the total.
    unit->SetCurrentStatA(0);
    items->OnItemUsed(nullptr, items->FindEntry(71), 900001, 1);
    EXPECT_EQ(unit->GetCurrentStatA(), std::min(unit->ComputeStatA(), Data()->get_ItemTable()->Get(potion)->amount));

    // A use of no count closes the menu screens and sends nothing.
    items->UseItem(items->FindEntry(71), 0, 900001);
    EXPECT_EQ(UIManager::GetInstance()->CountOf(UIManager::kCloseAllMenus), 1);
    EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(ItemActionTest, TheStageCategoriesAreCheckedByThePlayStateAndTheUseKindByTheProfile)
{
    UserProfile* profile = UserProfile::get_Instance();
    Game::DataRecordSet* play = Game::DataRecordSet::get_Instance();
    const int32_t exit = ItemOf("item_category_06"), lantern = ItemOf("event_d");
    ASSERT_TRUE(items->AddItem(1, 81, exit, 1, false));
    ASSERT_TRUE(items->AddItem(1, 82, lantern, 1, false));
    EXPECT_EQ(items->CountCategory6(), 1);
    const int32_t limit = Data()->get_StageParameterTable()->Find([](Game::StageParameterRecord* r) {
        return r->nameKey == ItemInventory::LanternLimitKey();
    })->value;
    ASSERT_GT(limit, 0);
    const std::vector<int32_t> before = Counts();
    const struct
    {
        const char* what;
        int64_t stack;
        int32_t state, count;
        std::vector<std::string> boxes;
    } cases[] = {
        {"category 6 outside state 1 refuses", 81, 3, 0, {"msg_item_cannot_leave"}},
        {"category 6 in state 1 is sent", 81, 1, 0, {}},
        {"category 8 at the lantern limit refuses", 82, 3, limit, {"msg_item_lantern_full"}},
        {"category 8 above the limit refuses", 82, 3, limit + 1, {"msg_item_lantern_full"}},
        {"category 8 below the limit is sent", 82, 3, limit - 1, {}},
    };
    for (const auto& c : cases)
    {
        profile->SetStateCode(c.state, false);
        play->currentCount = c.count;
        CapturedLog::Lines().clear();
        const size_t sentBefore = Sent().size();
        EXPECT_EQ(items->UseItem(items->FindEntry(c.stack), 1, 0), c.boxes.empty()) << c.what;
        EXPECT_EQ(Boxes(), c.boxes) << c.what;
        EXPECT_EQ(Sent().size(), sentBefore + (c.boxes.empty() ? 1 : 0)) << c.what;
        EXPECT_EQ(Counts(), before) << c.what;
    }
    // The accepted leaving item sets the play state's flag.
    EXPECT_FALSE(play->currentFlag);
    items->OnItemUsed(nullptr, items->FindEntry(81), 0, 6);
    EXPECT_TRUE(play->currentFlag);

    // Whether an item may be used now: its row's use kind against the profile's state and mode.
    ListEntry* stack = items->FindEntry(81);
    const struct
    {
        int32_t useKind, state, mode;
        bool usable;
    } kinds[] = {
        {0, 3, 1, false}, {1, 3, 1, true}, {1, 3, 2, false}, {1, 1, 1, false}, {2, 2, 0, true},
        {2, 3, 1, false}, {9, 0, 0, true}, {5, 3, 1, false}, {-1, 3, 1, false},
    };
    for (const auto& k : kinds)
    {
        stack->row->labelNo = k.useKind;
        profile->SetStateCode(k.state, false);
        ASSERT_TRUE(profile->SetModeCode(k.mode));
        EXPECT_EQ(ItemInventory::IsUsableNow(stack), k.usable) << k.useKind << " " << k.state << " " << k.mode;
    }
    EXPECT_FALSE(ItemInventory::IsUsableNow(nullptr));
    play->Reset(true);
}

// The special material: one used at a time, the stack removed at 0.
TEST_F(InventoryTest, TheSpecialMaterialIsUsedOneAtATime)
{
    MaterialInventory* materials = MaterialInventory::get_Instance();
    const int32_t special = MaterialInventory::GetMaterialIdByKey(MaterialInventory::SpecialKey());
    ASSERT_NE(special, 0) << "the material table holds the special key";
    EXPECT_EQ(materials->ConsumeSpecialOne(), 0) << "none held";
    ASSERT_TRUE(materials->AddMaterial(1, 91, special, 2, false));
    const struct
    {
        int32_t result, left;
        bool held;
    } uses[] = {{1, 1, true}, {1, 0, false}, {0, 0, false}};
    for (const auto& u : uses)
    {
        EXPECT_EQ(materials->ConsumeSpecialOne(), u.result);
        EXPECT_EQ(materials->GetSpecialCount(), u.left);
        EXPECT_EQ(materials->FindEntry(91) != nullptr, u.held);
    }
}

TEST_F(ItemActionTest, CombiningSendsTheFirstStacksUniqueIdsOrRefuses)
{
    // A recipe of three of an item for nothing, and a material one of 20 for 40.
    Game::ItemRecord* input = Data()->get_ItemTable()->Get(203001);
    const std::string inputKey = Utf8(input->nameKey);
    Game::ItemCombineRecord* recipe = Data()->get_ItemCombineTable()->Get(605002);
    Patch(Data()->get_ItemCombineTable(), 605002, "\"inputKey\":\"" + Utf8(recipe->inputKey) + "\"",
          "\"inputKey\":\"" + inputKey + "\"");
    Patch(Data()->get_ItemCombineTable(), 605002, "\"inputCount\":30", "\"inputCount\":3");
    for (int64_t uid = 1; uid <= 7; ++uid)
        ASSERT_TRUE(items->AddItem(1, uid * 10, 203001, 1, false));
    ASSERT_TRUE(items->AddItem(2, 99, 203001, 1, false));  // another slot: not an input
    const std::vector<int32_t> before = Counts();

    std::vector<int64_t> called;
    auto* callback = cv::Delegate<void(ListEntry*)>::FromLambda([&](ListEntry* s) { called.push_back(s->get_UniqueId()); });
    EXPECT_TRUE(items->Combine(1, input->nameKey, 2, callback));
    cv::ScannedVector<UserValueRecord*> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->GetA(), 73);
    EXPECT_EQ(Utf8(sent[0]->GetB()), "[10,20,30,40,50,60]");
    EXPECT_EQ(Counts(), before);

    struct Refusal
    {
        const char* what;
        std::string key;
        int32_t times;
        const char* box;
    };
    const Refusal refusals[] = {
        {"three times needs nine stacks", inputKey, 3, "msg_combine_not_enough"},
        {"no recipe for the key", "no_such_item", 1, "msg_combine_no_recipe"},
        {"no times", inputKey, 0, "msg_combine_not_enough"},
    };
    for (const Refusal& r : refusals)
    {
        CapturedLog::Lines().clear();
        EXPECT_FALSE(items->Combine(1, cv::Str(r.key.c_str()), r.times, callback)) << r.what;
        EXPECT_EQ(Boxes(), std::vector<std::string>{r.box}) << r.what;
        EXPECT_EQ(Sent().size(), 1u) << r.what;
        EXPECT_EQ(Counts(), before) << r.what;
    }

    // A material: 20 of 220001 a time at 40.
    ASSERT_TRUE(materials->AddMaterial(1, 500, 220001, 45, false));
    cv::Str materialKey = Data()->get_MaterialTable()->Get(220001)->nameKey;
    CapturedLog::Lines().clear();
    EXPECT_FALSE(materials->Combine(1, materialKey, 3, nullptr)) << "60 of 45";
    EXPECT_EQ(Boxes(), std::vector<std::string>{"msg_combine_not_enough"});
    EXPECT_TRUE(materials->Combine(1, materialKey, 2, nullptr));
    sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1]->GetA(), 72);
    EXPECT_EQ(Utf8(sent[1]->GetB()), "500");
    EXPECT_EQ(Utf8(sent[1]->GetC()), "2");
    EXPECT_EQ(materials->GetCountByUid(500), 45) << "the server's answer changes the stacks";
}

TEST_F(ItemActionTest, ASlotChangeIsAskedOfTheServerAndChangesNothingHere)
{
    ASSERT_TRUE(items->AddItem(1, 81, 203001, 1, false));
    ASSERT_TRUE(materials->AddMaterial(1, 82, 220001, 5, false));
    Game::ServerClient::Instance()->ClearPending();
    EXPECT_FALSE(items->SendSlotChange(items->FindEntry(81), 1, nullptr, nullptr)) << "already in slot 1";
    EXPECT_FALSE(items->SendSlotChange(cv::New<ListEntry>(1, 83, 209999, 1), 2, nullptr, nullptr)) << "not valid";
    EXPECT_TRUE(items->SendSlotChange(items->FindEntry(81), 2, nullptr, nullptr));
    EXPECT_TRUE(materials->SendSlotChange(materials->FindEntry(82), 2, nullptr, nullptr));
    cv::List<Game::ServerRequest*>* sent = Game::ServerClient::Instance()->FindPendingByCode(Game::RequestCode::SlotMove);
    ASSERT_EQ(sent->get_Count(), 2);
    std::vector<std::string> values;
    for (Game::ServerRequest* request : *sent)
    {
        std::string line;
        for (Game::ParamBagEntry* entry : *request->get_Params()->ToArray())
            line += Utf8(Game::CommonUtil::ToText(entry->second)) + "|";
        values.push_back(line);
    }
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<std::string>{"1|81|2||", "2|82|2||"}));
    EXPECT_EQ(items->FindEntry(81)->get_SlotCode(), 1) << "the server's answer moves it";
}

using GameTests::ActionAnswer;

TEST_F(ItemActionTest, ABondItemsAnswerSetsTheCharactersBondPoints)
{
    CharacterUnitModel* unit = AddUnit(900002);
    const int32_t bondItem = ItemOf("item_category_10");
    ASSERT_TRUE(items->AddItem(1, 91, bondItem, 1, false));
    EXPECT_FALSE(items->UseItem(items->FindEntry(91), 1, 0)) << "a bond item needs a unit";
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(items->UseItem(items->FindEntry(91), 1, 900002));
    ASSERT_EQ(Sent().size(), 1u);
    const int32_t character = unit->get_UnitData()->get_CharacterId();
    Game::CharacterBondManager* bonds = Game::CharacterBondManager::get_Instance();
    const int32_t before = bonds->GetBondPoints(character);
    auto* record = UserValueRecord::Make(5, {cv::Str("91"), cv::Str("x")});
    items->OnItemUsed(ActionAnswer(record), items->FindEntry(91), 900002, 9);
    EXPECT_EQ(bonds->GetBondPoints(character), before) << "a text that is no int changes nothing";
    EXPECT_NE(ErrorsText().find("The bond points of an item's use were not read"), std::string::npos) << ErrorsText();
    record->SetC(cv::Str("150"));
    items->OnItemUsed(ActionAnswer(record), items->FindEntry(91), 900002, 9);
    EXPECT_EQ(bonds->GetBondPoints(character), 150);
}
}  // namespace

namespace
{
TEST_F(ItemActionTest, ALevelItemsAnswerGivesTheUnitsTheirNewProgress)
{
    CharacterUnitModel* unit = AddUnit(900003);
    const int32_t booster = ItemOf("item_category_03");
    ASSERT_TRUE(items->AddItem(1, 93, booster, 1, false));
    Game::UserUnitData* data = unit->get_UnitData();
    data->level = 5, data->levelCap = 20;
    const int32_t level = data->level;
    const struct
    {
        const char* what;
        const char* c;  // the answer record's C text; null: no record
        int32_t level;
        bool logged;
    } cases[] = {
        {"no record", nullptr, level, false},
        {"an empty C text", "", level, false},
        {"a text that is no list", "{\"unitKey\":", level, true},
        {"another unit only", "[{\"unitKey\":900099,\"level\":30}]", level, false},
        {"the unit's new progress", "[{\"unitKey\":900003,\"level\":12,\"experience\":340,\"skillPoints\":2,\"growthPoints\":5}]",
         12, false},
    };
    for (const auto& c : cases)
    {
        CapturedLog::Lines().clear();
        Game::ServerRequest* answer = nullptr;
        if (c.c != nullptr)
        {
            auto* record = UserValueRecord::Make(5, {cv::Str("93"), cv::Str("900003")});
            record->SetC(cv::Str(c.c));
            answer = ActionAnswer(record);
        }
        items->OnItemUsed(answer, items->FindEntry(93), 900003, 3);
        EXPECT_EQ(data->level, c.level) << c.what;
        EXPECT_EQ(ErrorsText().find("The unit updates of the reward were not read") != std::string::npos, c.logged)
            << c.what << ": " << ErrorsText();
    }
    EXPECT_EQ(data->xp, 340);
    EXPECT_EQ(data->skillPoints, 2);
    EXPECT_EQ(data->growthPoints, 5);
}
}  // namespace

namespace
{
// A recovery item restores its row's amount grown by the player's recovery percentage, truncated,
// never less than nothing (a percentage below -100 takes nothing from the unit) and never past the
// unit's total.
TEST_F(ItemActionTest, ARecoveryItemsAmountGrowsByTheRecoveryPercentage)
{
    CharacterUnitModel* unit = AddUnit(900004);
    const int32_t potion = ItemOf("item_category_01"), tonic = ItemOf("item_category_02");
    ASSERT_TRUE(items->AddItem(1, 94, potion, 1, false));
    ASSERT_TRUE(items->AddItem(1, 95, tonic, 1, false));
    const int32_t potionAmount = Data()->get_ItemTable()->Get(potion)->amount;
    const int32_t tonicAmount = Data()->get_ItemTable()->Get(tonic)->amount;
    Game::PlayerBonusStore* bonuses = Game::PlayerBonusStore::get_Instance();
    const struct
    {
        int32_t percent;
        double factor;
    } cases[] = {{0, 1.0}, {50, 1.5}, {25, 1.25}, {-75, 0.25}, {-100, 0.0}, {-250, 0.0}};
    for (const auto& c : cases)
    {
        bonuses->SetBonus(Game::PlayerBonusStore::RecoveryPercentKey(), c.percent);
        // From 1 below each total: a negative amount would take from the unit.
        unit->SetCurrentStatA(unit->ComputeStatA() - 1);
        unit->SetCurrentStatB(unit->ComputeStatB() - 1);
        items->OnItemUsed(nullptr, items->FindEntry(94), 900004, 1);
        items->OnItemUsed(nullptr, items->FindEntry(95), 900004, 2);
        EXPECT_EQ(unit->GetCurrentStatA(), unit->ComputeStatA() - (std::trunc(potionAmount * c.factor) >= 1 ? 0 : 1))
            << c.percent;
        EXPECT_EQ(unit->GetCurrentStatB(), unit->ComputeStatB() - (std::trunc(tonicAmount * c.factor) >= 1 ? 0 : 1))
            << c.percent;
        // From 0: the grown amount, within the total.
        unit->SetCurrentStatA(0);
        items->OnItemUsed(nullptr, items->FindEntry(94), 900004, 1);
        EXPECT_EQ(unit->GetCurrentStatA(),
                  std::min(unit->ComputeStatA(), static_cast<int32_t>(std::trunc(potionAmount * c.factor))))
            << c.percent;
    }
    bonuses->Clear();

    // A unit in a battle: its battle unit regains the amount within its maximum, the roster's
    // model is left as it is.
    auto* fighter = cv::New<Game::BattleUnit>();
    fighter->key = 900004;
    fighter->maxPointsA = fighter->maxHitPoints = 1000;
    fighter->pointsA = 990;
    fighter->hitPoints = 10;
    Game::BattleUnitList::get_Instance()->PlayerUnits->Add(fighter);
    unit->SetCurrentStatA(0);
    unit->SetCurrentStatB(0);
    items->OnItemUsed(nullptr, items->FindEntry(94), 900004, 1);
    items->OnItemUsed(nullptr, items->FindEntry(95), 900004, 2);
    EXPECT_EQ(fighter->pointsA, 1000) << "within the maximum";
    EXPECT_EQ(fighter->hitPoints, std::min(1000, 10 + tonicAmount));
    EXPECT_EQ(unit->GetCurrentStatA(), 0);
    EXPECT_EQ(unit->GetCurrentStatB(), 0);
    Game::BattleUnitList::get_Instance()->Clear();
}
}  // namespace

namespace
{
// A popup screen that writes its redraws and messages into the captured log, beside the lines the
// screens and the flow log for what they were asked.
class LoggingScreen final : public Game::PopupScreen
{
public:
    int32_t id = 0;
    void Refresh() override { CapturedLog::Lines().push_back("popup " + std::to_string(id) + " refreshed"); }
    void ReceiveMessage(cv::Str message) override
    {
        CapturedLog::Lines().push_back("popup " + std::to_string(id) + ": " + Utf8Of(message));
    }
    CV_CLASS(LoggingScreen, Game::PopupScreen);
};

// An accepted use's effects as the screens and the flow see them: the list popup (11) and the unit
// popup (7) log, the detail screen is popup 1's, the field's play controller is on its tagged
// object and the scene manager is in the field scene.
class ItemEffectTest : public ItemActionTest
{
protected:
    void SetUp() override
    {
        ItemActionTest::SetUp();
        m_Tags = Object::Produce<TagManager>();
        m_Tags->Reset();
        m_Tags->RegisterTag(TagManager::kFirstUserTag, Game::PlayController::kTag);
        SetGameManager(kTagManager, m_Tags);
        Game::PopupManager::Reset();
        for (int32_t id : {7, 11})
        {
            auto* screen = cv::New<LoggingScreen>();
            screen->id = id;
            Game::PopupManager::Open(id, screen);
        }
        GameObject* player = MakeGameObject("Player");
        player->SetTag(static_cast<uint16_t>(m_Tags->StringToTag(Game::PlayController::kTag)));
        controller = AddScript<Game::PlayController>(player);
        Game::GameSceneManager::SetInstance(cv::New<Game::GameSceneManager>());
        Game::GameSceneManager::SetReturnStepObserver([](const char* operation, const char* step) {
            CapturedLog::Lines().push_back(std::string(operation) + ": " + step);
        });
    }
    void TearDown() override
    {
        // Popup 1's lookup falls back to the last detail screen set up: a screen left in the scene
        // would take the redraws of later suites' popup 1.
        if (detailRoot != nullptr)
            VexraEngine::Object::DestroyImmediate(detailRoot);
        detailRoot = nullptr;
        Game::GameSceneManager::SetReturnStepObserver(nullptr);
        Game::GameSceneManager::SetInstance(nullptr);
        Game::PopupManager::Reset();
        SetGameManager(kTagManager, nullptr);
        Object::Delete(m_Tags);
        ItemActionTest::TearDown();
    }
    template <class T>
    static T* AddScript(GameObject* gameObject)
    {
        MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
        behaviour->Reset();
        gameObject->AddComponentInternal(behaviour);
        behaviour->SetScriptClass(T::StaticClass());
        return static_cast<T*>(behaviour->GetInstance());
    }
    // The captured lines of the popups, the UI manager's value panels, the popups' root, the detail
    // screen, the play controller and the return home's scene change, in order (a UI manager line
    // without its key and value). The popups' redraws are left out after a return home: the scene
    // change redraws them or not by the flow's own state.
    static std::vector<std::string> Effects()
    {
        std::vector<std::string> effects;
        bool home = false;
        for (std::string line : CapturedLog::Lines())
        {
            const bool redraw = line.rfind("popup ", 0) == 0 && line.find(" refreshed") != std::string::npos;
            if (home && redraw)
                continue;
            home = home || line == "Return home: changing to the home scene";
            if (line.rfind("UI: ValuePanel", 0) == 0)
                line = line.substr(0, line.find(" key "));
            else if (line.rfind("popup ", 0) != 0 && line.rfind("Popups: ", 0) != 0 &&
                     line.rfind("Inventory: ", 0) != 0 && line.rfind("Play controller: ", 0) != 0 &&
                     line != "Return home: changing to the home scene")
                continue;
            effects.push_back(line);
        }
        return effects;
    }

    TagManager* m_Tags = nullptr;
    Game::PlayController* controller = nullptr;
    // The detail screen's tree a test made (kept by the test's handles until after the tear-down).
    VexraEngine::GameObject* detailRoot = nullptr;
};

TEST_F(ItemEffectTest, AnAcceptedUseRedrawsAndStartsWhatItsCategoryNamesInOrder)
{
    CharacterUnitModel* unit = AddUnit(900005);
    Game::UserUnitData* data = unit->get_UnitData();
    const int32_t stacks[] = {ItemOf("item_category_01"), ItemOf("item_category_02"), ItemOf("item_category_03"),
                              ItemOf("item_category_06"), ItemOf("event_d")};
    for (int32_t i = 0; i < 5; ++i)
        ASSERT_TRUE(items->AddItem(1, 101 + i, stacks[i], 1, false));
    // Popup 1's screen on its widget tree, set up but not shown.
    InventoryPrefab::Tree tree = InventoryPrefab::Make();
    Keep(tree.root), Keep(tree.slotPrefab), Keep(tree.unitPrefab);
    detailRoot = tree.root;
    auto* detail = Keep(tree.root->AddComponent<Game::InventoryScreen>());
    detail->slotItemPrefab = tree.slotPrefab;
    detail->unitItemPrefab = tree.unitPrefab;
    detail->Awake();
    detail->Setup(0);
    const char* progress = "[{\"unitKey\":900005,\"level\":12,\"experience\":340,\"skillPoints\":2,\"growthPoints\":5}]";
    UserProfile* profile = UserProfile::get_Instance();
    Game::GameSceneManager* scenes = Game::GameSceneManager::GetExisting();
    const std::string used = "popup 11: msg_item_used";
    float progressBefore = -1;
    const struct
    {
        const char* what;
        int64_t stack, unit;
        int32_t category;
        const char* c;  // the answer record's C text; null: no record
        std::function<void()> state;
        std::vector<std::string> effects;
    } cases[] = {
        {"value A restored", 101, 900005, 1, nullptr, [&] { unit->SetCurrentStatA(0); },
         {"popup 7 refreshed", "Popups: the root refreshed", "UI: ValuePanel kind 1", used}},
        {"value B restored", 102, 900005, 2, nullptr, [&] { unit->SetCurrentStatB(0); },
         {"popup 7 refreshed", "Popups: the root refreshed", "UI: ValuePanel kind 2", used}},
        {"a unit the roster lost: nothing", 101, 900099, 1, nullptr, [] {}, {}},
        {"new progress while the detail popup is closed", 103, 900005, 3, progress, [&] { data->level = 5; },
         {"Popups: the root refreshed", used}},
        {"new progress shown on the open detail screen", 103, 900005, 3, progress,
         [&] {
             data->level = 5, data->xp = 0;
             progressBefore = unit->GetLevelProgress();
             Game::PopupManager::Open(1, cv::New<Game::PopupScreen>());
         },
         {"Inventory: unit 900005 level 5 to 12", "Popups: the root refreshed", used}},
        {"no new progress", 103, 900005, 3, "", [] {}, {used}},
        {"leaving in play: the party's exit", 104, 0, 6, nullptr,
         [&] {
             Game::PopupManager::Close(1);
             profile->SetStateCode(3, false);
         },
         {"Play controller: the party's exit", "popup 7 refreshed", "popup 11 refreshed", used}},
        {"leaving outside play, not in the field", 104, 0, 6, nullptr,
         [&] {
             profile->SetStateCode(1, false);
             scenes->currentSceneName = CV_LIT(u"Home");
         },
         {used}},
        {"the lantern", 105, 0, 8, nullptr, [] {}, {"popup 11: msg_item_lantern_used", "UI: ValuePanel kind 3", used}},
        {"leaving outside play from the field: home keeping the data", 104, 0, 6, nullptr,
         [&] { scenes->currentSceneName = CV_LIT(u"Field"); },
         {"Return home: changing to the home scene", used}},
    };
    for (const auto& c : cases)
    {
        c.state();
        Game::ServerRequest* answer = nullptr;
        if (c.c != nullptr)
        {
            auto* record = UserValueRecord::Make(5, {cv::DecimalText(c.stack)});
            record->SetC(cv::Str(c.c));
            answer = ActionAnswer(record);
        }
        CapturedLog::Lines().clear();
        items->OnItemUsed(answer, items->FindEntry(c.stack), c.unit, c.category);
        EXPECT_EQ(Effects(), c.effects) << c.what;
    }
    EXPECT_EQ(controller->partyExits, 1);
    EXPECT_EQ(Utf8(scenes->currentSceneName), "Home");
    (void)progressBefore;
    Game::DataRecordSet::get_Instance()->Reset(true);
}

// A use of no count closes both windows of the live menu screen manager.
TEST_F(ItemEffectTest, AUseOfNoCountClosesBothMenuWindows)
{
    auto* menus = AddScript<Game::MenuScreenManager>(MakeGameObject("Menus"));
    menus->get_gameObject()->AddComponent<VexraEngine::BoxCollider>();
    menus->Awake();
    auto* first = static_cast<VexraEngine::GameObject*>(Wrap(MakeGameObject("MenuWindow0")));
    auto* second = static_cast<VexraEngine::GameObject*>(Wrap(MakeGameObject("MenuWindow1")));
    (*menus->Panels())[0] = first->get_transform();
    (*menus->Panels())[1] = second->get_transform();
    ASSERT_TRUE(items->AddItem(1, 111, ItemOf("item_category_01"), 1, false));
    items->UseItem(items->FindEntry(111), 0, 0);
    EXPECT_FALSE(first->get_activeSelf());
    EXPECT_FALSE(second->get_activeSelf());
    EXPECT_TRUE(Sent().empty());
}
}  // namespace
