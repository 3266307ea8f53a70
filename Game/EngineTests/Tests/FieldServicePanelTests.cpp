// The field service panels against the tests' loopback game server: the shop's entries and taps
// (bought once, the price checked first, the answer's count stored and saved, no change outside
// the play scene), the camera shift shared by two open panels, the craft's storage checks and the
// exchange prices of every reward kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Common/Tests/ServerReplyWriter.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/PopupSessionFixture.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/Stages/FieldServiceData.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Scene/Camera/CameraFollowOffset.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/Field/FieldServicePanels.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UIDrawCall.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITexture.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Kits/Corvic/Scanned.h"

namespace FieldServicePanelTests
{
using Game::FieldServiceData;
using GameTests::LogText;
using VexraEngine::GameObject;
using VexraEngine::Transform;

// The field record the tests start from. Against a balance of 1000, shop entry 7 can be bought,
// entry 8 is already bought and entry 9 costs too much. The exchange list holds two kinds priced
// from master data and a third kind, 5, that has no price row.
constexpr const char kRecord[] =
    R"({"mode":2,"shop":[)"
    R"({"state":{"id":7,"restoreA":0,"restoreB":50,"price":100,"bought":0},"definition":{"key":"potion"}},)"
    R"({"state":{"id":8,"restoreA":0,"restoreB":0,"price":100,"bought":1},"definition":{"key":"ether"}},)"
    R"({"state":{"id":9,"restoreA":0,"restoreB":0,"price":5000,"bought":0},"definition":{"key":"elixir"}}],)"
    R"("craft":[{"product":{"id":3,"rewardKind":31,"rewardId":0,"key":"","made":0},"price":{"price":40}}],)"
    R"("upgrade":{"cost":{"cost":500},"exchange":{"id":1,"entries":[)"
    R"({"rewardKind":21,"rewardId":0,"amount":1,"done":0},{"rewardKind":41,"rewardId":0,"amount":1,"done":0},)"
    R"({"rewardKind":5,"rewardId":1,"amount":1,"done":0}]}}})";

// Builds the server's reply to a field action. The argument d lands in text3, where the panels
// find the new count: "1" ends up as bought or made = 1. It is pasted into the JSON unescaped, so
// it must not contain quotes or backslashes.
std::string ActionAnswer(int32_t code, const char* d)
{
    GameTests::ReplyWriter payload;
    payload.Int32(0).Text(std::string(R"({"code":)") + std::to_string(code) +
                          R"(,"entries":[],"text1":"","text2":"","text3":")" + d + R"(","text4":"","number":0})");
    return payload.Get();
}

// Adds a loaded field record, a fixed balance and a camera rig to the popup session. The play
// controller is left to the tests that need one.
class FieldServicePanelTest : public PopupSessionTest
{
protected:
    void SetUp() override
    {
        PopupSessionTest::SetUp();
        // A failed ASSERT in the base set-up leaves only that function, so this one has to check
        // for it and stop as well.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(FieldServiceData::get_Instance()->Load(cv::Str(kRecord)));
        SetBalance(1000);
        m_Rig = AddScript<Game::CameraFollowOffset>(MakeGameObject("Rig"));
        // Both offsets start equal, so any later difference between them is the shift a panel has
        // added.
        m_Rig->BaseOffset = m_Rig->Offset = Vector3f(-9.4f, 11.5f, -9.4f);
    }
    // Writes the balance straight into the profile singleton, making the level record first when
    // the profile has none yet.
    static void SetBalance(int32_t coins)
    {
        Game::UserProfile* profile = Game::UserProfile::get_Instance();
        if (profile->levelInfo == nullptr)
            profile->levelInfo = cv::New<Game::PlayerLevelInfo>();
        profile->loaded = true;
        profile->levelInfo->record->CurrencyA = coins;
    }
    void AddPlayController()
    {
        auto* controllerObject = MakeGameObject("PlayController");
        // The tag is set before the script is added, so the object can already be found by its tag
        // when the controller starts.
        Tag(controllerObject, "PlayController");
        LogCapture capture;  // the bare controller's start reports the stage objects it lacks
        m_Controller = AddScript<Game::PlayController>(controllerObject);
        // The step runs while the log capture is still alive, so the start's messages end up in
        // it.
        Step(1);
    }
    // A panel root with its list (child 0) and an entry prefab of four parts, a button and a marker.
    template <class T>
    T* MakePanel(const char* name)
    {
        // The root is built first and "List" is its first child;
        // AListRefilledAfterItsPanelDrewSwitchesOnlyItsEntries fetches it again by that index.
        GameObject* root = MakeSceneChild(nullptr, name);
        MakeSceneChild(root->get_transform(), "List");
        GameObject* prefab = MakeSceneChild(nullptr, "Entry");
        // The order of the parts matters, because the tests read them by index: Picture 0, Title
        // 1, Text 2, Price 3, Button 4, Done 5. LabelOf(entry, 3) is thus the price. A new part
        // has to go at the end.
        MakeSceneChild(prefab->get_transform(), "Picture")->AddComponent<NGUI::UISprite>();
        for (const char* part : {"Title", "Text", "Price"})
            MakeSceneChild(prefab->get_transform(), part)->AddComponent<NGUI::UILabel>();
        GameObject* button = MakeSceneChild(prefab->get_transform(), "Button");
        button->AddComponent<NGUI::UIButton>();
        MakeSceneChild(button->get_transform(), "Label")->AddComponent<NGUI::UILabel>();
        MakeSceneChild(prefab->get_transform(), "Done");
        // The template itself stays hidden; the entries the panel makes from it are what the tests
        // look at.
        prefab->SetActive(false);
        T* panel = root->AddComponent<T>();
        // The prefab is in place before Initialize, while the rig is assigned after it, so the
        // test's rig is the one the panel ends up with.
        panel->entryPrefab = prefab;
        panel->Initialize();
        panel->cameraRig = m_Rig;
        return panel;
    }
    // Looks at the part's own active flag, not at its parents'. A missing part counts as not
    // shown, so a negative check alone does not prove that the part exists.
    static bool Shown(Transform* entry, const char* part)
    {
        Transform* at = entry->Find(cv::Str(part));
        return at != nullptr && at->get_gameObject()->get_activeSelf();
    }
    static std::string LabelOf(Transform* entry, int32_t child)
    {
        return Text(entry->GetChild(child)->GetComponent<NGUI::UILabel>());
    }
    // The 1400 requests the server saw since `before`: their action records' code and B text.
    std::vector<std::string> Commands(size_t before)
    {
        // Works on a copy of the seen frames and starts at index `before`, so earlier traffic does
        // not show up in the result.
        std::vector<std::string> seen;
        std::vector<GameTests::SeenFrame> frames = m_Server->Seen();
        for (size_t i = before; i < frames.size(); ++i)
            if (frames[i].Int("code") == 1400)
            {
                // The action record travels as escaped JSON text inside a field of the request, so
                // it is unescaped before the search.
                const std::string data = GameTests::Unescape(frames[i].fields["f1400a"]);
                // The offsets 7 and 9 are the lengths of the two search texts. The code runs up to
                // the next comma and the text up to the next quote, so "code":10 with "text1":"7"
                // becomes "10:7", and an empty text gives "12:".
                const size_t code = data.find("\"code\":"), text = data.find("\"text1\":\"");
                seen.push_back(data.substr(code + 7, data.find(',', code) - code - 7) + ":" +
                               data.substr(text + 9, data.find('"', text + 9) - text - 9));
            }
        return seen;
    }

    Game::CameraFollowOffset* m_Rig = nullptr;
    // Stays null unless the test calls AddPlayController.
    Game::PlayController* m_Controller = nullptr;
};

// Goes from the refused taps through one accepted purchase to the refused repeat, and checks what
// the server saw at each stage.
TEST_F(FieldServicePanelTest, TheShopBuysAnEntryOnceAfterItsPriceAndStoresTheAnsweredCount)
{
    AddPlayController();
    cv::ScannedVector<GameTests::TestUnitController*> gauges;
    // Two units, so that the purchase is seen to restore every unit in the list and not just the
    // first.
    for (int64_t key : {1, 2})
    {
        Game::BattleUnit* unit = Game::BattleUnitList::get_Instance()->Add(nullptr, 0, {0, 0});
        auto* controller = GameTests::TestUnitController::Make(1, key, 10, 100);
        // With a second gauge of at most 100, the entry's restoreB of 50 percent comes to the 50
        // expected below.
        controller->maxSp = 100;
        unit->SetController(controller);
        gauges.push_back(controller);
    }
    auto* shop = MakePanel<Game::FieldShopPanel>("Shop");
    shop->Open();
    ASSERT_EQ(shop->listRoot->get_childCount(), 3);
    Transform* first = shop->listRoot->GetChild(0);
    // The picture's name is the entry's key behind a fixed prefix: "potion" gives
    // "field_shop_potion".
    EXPECT_EQ(Utf8Of(first->GetChild(0)->GetComponent<NGUI::UISprite>()->get_spriteName()), "field_shop_potion");
    EXPECT_EQ(LabelOf(first, 3), "100");
    EXPECT_FLOAT_EQ(first->get_localPosition().y, 110.0f) << "a column 110 apart, centred";
    // Three rows 110 apart around zero stand at 110, 0 and -110.
    EXPECT_FLOAT_EQ(shop->listRoot->GetChild(2)->get_localPosition().y, -110.0f);
    EXPECT_TRUE(Shown(first, "Button"));
    EXPECT_FALSE(Shown(first, "Done"));
    EXPECT_FALSE(Shown(shop->listRoot->GetChild(1), "Button")) << "a bought entry hides its button";
    EXPECT_TRUE(Shown(shop->listRoot->GetChild(1), "Done"));

    // One refused tap: the index, whether a request is expected, and the reason for the failure
    // message.
    struct Case
    {
        int32_t index;
        bool sent;
        const char* why;
    };
    for (const Case& c : {Case{1, false, "already bought"}, Case{2, false, "a price the player cannot pay"},
                          Case{-1, false, "no entry"}})
    {
        const size_t before = SettledSeenCount();
        EXPECT_EQ(shop->BuyEntry(c.index), c.sent) << c.why;
        // Gives a wrongly sent request time to reach the server; without these steps the count
        // could match simply because nothing had arrived yet.
        Step(2);
        EXPECT_EQ(m_Server->SeenCount(), before) << c.why;
    }

    // The reply carries the count 1, which the panel has to store as the entry's bought value.
    m_Server->SetPayload(1400, ActionAnswer(10, "1"));
    SetBalance(1000);
    const size_t before = SettledSeenCount();
    // Taken right before the purchase, so the check below counts the one save that the answer
    // causes.
    const int32_t saves = FieldServiceData::get_Instance()->saveCount;
    ASSERT_TRUE(shop->BuyEntry(0));
    ASSERT_TRUE(Answered(before)) << LogText();
    Step(2);
    // The request names the entry by its id 7, not by its list index 0.
    EXPECT_EQ(Commands(before), std::vector<std::string>{"10:7"});
    EXPECT_EQ(FieldServiceData::get_Instance()->GetShopEntry(0)->get_State()->bought, 1);
    EXPECT_EQ(FieldServiceData::get_Instance()->saveCount, saves + 1);
    EXPECT_EQ(m_Controller->fieldChanges, 1) << LogText();
    for (GameTests::TestUnitController* unit : gauges)
    {
        EXPECT_EQ(unit->hp, 10) << "restore A of 0 leaves the first gauge";
        EXPECT_EQ(unit->sp, 50) << "restore B: 50 percent of the second gauge";
    }
    // `first` was fetched before the purchase and is still valid, because a refill reuses the
    // entry objects instead of making new ones.
    EXPECT_FALSE(Shown(first, "Button")) << "the list is refilled: the bought entry hides its button";
    EXPECT_TRUE(Shown(first, "Done"));
    EXPECT_EQ(shop->listRoot->get_childCount(), 3) << "entries are reused";

    const size_t again = m_Server->SeenCount();
    // The refusal now comes from the stored count: bought is 1, so the tap ends on the client and
    // no request follows.
    EXPECT_FALSE(shop->BuyEntry(0)) << "a second purchase of the entry";
    Step(2);
    EXPECT_EQ(m_Server->SeenCount(), again);
}

// The list's kit panel keeps its draw objects beside the entries, made at its first draw after the
// first entries. A refill after that draw switches only the entries off and on (the draw objects
// stay shown), and a list that grows makes its new entry from the prefab instead of taking a draw
// object for it. Before, the refill switched the draw objects off (a bought entry kept its old
// drawing) and the third entry was a draw object.
TEST_F(FieldServicePanelTest, AListRefilledAfterItsPanelDrewSwitchesOnlyItsEntries)
{
    // A shorter shop whose second price differs from kRecord's, so that both the growth from two
    // to three entries and the refilled price can be recognised.
    constexpr const char kTwo[] =
        R"({"mode":2,"shop":[)"
        R"({"state":{"id":7,"restoreA":0,"restoreB":0,"price":100,"bought":0},"definition":{"key":"potion"}},)"
        R"({"state":{"id":8,"restoreA":0,"restoreB":0,"price":300,"bought":0},"definition":{"key":"ether"}}]})";
    ASSERT_TRUE(FieldServiceData::get_Instance()->Load(cv::Str(kTwo)));
    auto* shop = MakePanel<Game::FieldShopPanel>("Shop");
    auto* panel = shop->listRoot->get_gameObject()->AddComponent<NGUI::UIPanel>();
    // The pointer fetched by MakePanel is out of date once the transform has been replaced, so the
    // list is looked up again before the panel uses it.
    shop->listRoot = shop->get_transform()->GetChild(0);  // its canvas made it a rect transform
    // A swatch of the entry that draws with a material, so that the panel makes a draw object.
    auto* swatch = MakeSceneChild(shop->entryPrefab->get_transform(), "Swatch")->AddComponent<NGUI::UITexture>();
    // Belongs to the prefab and is set before Open, so the entries made from the prefab get a
    // swatch too.
    swatch->set_material(NewMaterial("Swatch"));
    shop->Open();
    // The draw is triggered by hand after the first fill. This puts the draw object among the
    // list's children before the refill, which is the order the test is about.
    panel->LateUpdate();
    // One flag per draw object in the list, so the result checks their number and their visibility
    // together.
    auto drawObjects = [&] {
        std::vector<bool> shown;
        for (int32_t i = 0; i < shop->listRoot->get_childCount(); ++i)
            if (NGUI::UIDrawCall::IsDrawCallObject(shop->listRoot->GetChild(i)))
                shown.push_back(shop->listRoot->GetChild(i)->get_gameObject()->get_activeSelf());
        return shown;
    };
    // The prices of the visible entries in child order. Draw objects are skipped, since they are
    // children of the same list but have no price label to read.
    auto entries = [&] {
        std::vector<std::string> prices;
        for (int32_t i = 0; i < shop->listRoot->get_childCount(); ++i)
        {
            Transform* child = shop->listRoot->GetChild(i);
            if (!NGUI::UIDrawCall::IsDrawCallObject(child) && child->get_gameObject()->get_activeSelf())
                prices.push_back(LabelOf(child, 3));
        }
        return prices;
    };
    ASSERT_EQ(drawObjects(), std::vector<bool>{true}) << "the swatches' draw";
    EXPECT_EQ(entries(), (std::vector<std::string>{"100", "300"}));

    ASSERT_TRUE(FieldServiceData::get_Instance()->Load(cv::Str(kRecord)));
    shop->Refresh();
    EXPECT_EQ(drawObjects(), std::vector<bool>{true}) << "the refill leaves the draw object shown";
    // The second price changes from 300 to 100, which shows that the existing entry was refilled
    // and not just switched back on.
    EXPECT_EQ(entries(), (std::vector<std::string>{"100", "100", "5000"})) << "the third entry made from the prefab";
    panel->LateUpdate();
    EXPECT_EQ(drawObjects(), std::vector<bool>{true});
    // One draw call still covers the list after it has grown; the new entry's swatch joined it
    // instead of opening a second one.
    ASSERT_EQ(panel->drawCalls->get_Count(), 1);
    EXPECT_EQ(panel->drawCalls->get_Item(0)->widgets->get_Count(), 3) << "the three swatches";
}

// No play controller is added here. The purchase is still sent and answered, but neither the
// entry's count nor the save count may change.
TEST_F(FieldServicePanelTest, AShopAnswerOutsideThePlaySceneChangesNothing)
{
    auto* shop = MakePanel<Game::FieldShopPanel>("Shop");
    shop->Open();
    m_Server->SetPayload(1400, ActionAnswer(10, "1"));
    const size_t before = SettledSeenCount();
    ASSERT_TRUE(shop->BuyEntry(0));
    ASSERT_TRUE(Answered(before)) << LogText();
    Step(2);
    EXPECT_EQ(FieldServiceData::get_Instance()->GetShopEntry(0)->get_State()->bought, 0);
    // An absolute 0 works here because loading the record in the set-up does not count as a save.
    EXPECT_EQ(FieldServiceData::get_Instance()->saveCount, 0);
}

// The shift belongs to the rig and not to a panel: the first open applies it, later opens add
// nothing, and any close takes it back.
TEST_F(FieldServicePanelTest, TwoOpenPanelsShiftTheCameraOnceAndEitherCloseReturnsIt)
{
    // A copy of the resting offset, which the checks measure against.
    const Vector3f home = m_Rig->BaseOffset;
    auto* shop = MakePanel<Game::FieldShopPanel>("Shop");
    auto* offer = MakePanel<Game::FieldUnitOfferPanel>("Offer");
    shop->Open();
    EXPECT_FLOAT_EQ(m_Rig->Offset.x, home.x + 2.8f);
    EXPECT_FLOAT_EQ(m_Rig->Offset.z, home.z - 2.8f);
    offer->Open();
    EXPECT_FLOAT_EQ(m_Rig->Offset.x, home.x + 2.8f) << "the second panel adds no shift";
    // The offer panel did not cause the current shift and the shop is still open, yet this close
    // returns the camera.
    offer->Close();
    EXPECT_FLOAT_EQ(m_Rig->Offset.x, home.x);
    EXPECT_FLOAT_EQ(m_Rig->Offset.z, home.z);
    offer->Open();
    // The shift was free again after the close, so this time the offer panel applies its own 3.2
    // instead of the shop's 2.8.
    EXPECT_FLOAT_EQ(m_Rig->Offset.x, home.x + 3.2f) << "the offer panel's own shift";
    // The reverse case: the shop takes back a shift that the offer panel made.
    shop->Close();
    EXPECT_FLOAT_EQ(m_Rig->Offset.x, home.x);
}

// The conditions are met one after another: first the owned item is missing, then the storage is
// full, and at last the craft goes through.
TEST_F(FieldServicePanelTest, TheCraftNeedsTheOwnedItemThePriceAndRoomInStorage)
{
    FieldServiceData* data = FieldServiceData::get_Instance();
    // Switches the loaded record from the shop to the craft before the panel is built and filled.
    data->record->mode = FieldServiceData::kModeCraft;
    auto* registry = Game::MasterDataRegistry::get_Instance();
    Game::EquipmentRecord* piece = registry->get_EquipmentTable()->GetAt(0);
    ASSERT_NE(piece, nullptr);
    // The record's product has an empty key and reward id 0, so it is pointed at a real row of the
    // equipment table.
    Game::CraftProduct* product = data->GetCraftEntry(0)->get_Product();
    product->key = piece->nameKey;
    product->rewardId = piece->id;
    auto* craft = MakePanel<Game::FieldCraftPanel>("Craft");
    craft->Open();
    ASSERT_EQ(craft->listRoot->get_childCount(), 1);
    EXPECT_EQ(LabelOf(craft->listRoot->GetChild(0), 3), "40");

    Game::UserStorage* storage = Game::UserStorage::get_Instance();
    const size_t before = SettledSeenCount();
    EXPECT_FALSE(craft->Craft()) << "without the owned item";
    // Supplies the owned item that the craft asks for, so that the next refusal can only come from
    // the full storage.
    storage->kind201List->Add(cv::New<Game::DataEntry>(201, piece->id, 0, false));
    // The bound of 10000 ends the loop even if IsFull stayed false; the assertion after it then
    // reports the problem instead of the test hanging.
    while (!storage->IsFull(1) && storage->kind1List->get_Count() < 10000)
        storage->kind1List->Add(cv::New<Game::DataEntry>(1, piece->id, 0, false));
    ASSERT_TRUE(storage->IsFull(1));
    EXPECT_FALSE(craft->Craft()) << "a full storage";
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "field_storage_full");
    Step(2);
    EXPECT_EQ(m_Server->SeenCount(), before);

    // Removing a single entry makes just enough room for the product.
    storage->kind1List->RemoveAt(0);
    m_Server->SetPayload(1400, ActionAnswer(9, "1"));
    ASSERT_TRUE(craft->Craft());
    ASSERT_TRUE(Answered(before)) << LogText();
    Step(2);
    // `before` was taken ahead of the two refused attempts, so this also shows that they sent
    // nothing: the one request is action 9 for product id 3.
    EXPECT_EQ(Commands(before), std::vector<std::string>{"9:3"});
    EXPECT_EQ(product->made, 1);
    EXPECT_TRUE(Shown(craft->listRoot->GetChild(0), "Done"));
}

// Checks the price lookup on its own first, then the labels the panel shows, and then that an
// entry without a price row cannot be taken.
TEST_F(FieldServicePanelTest, ExchangeEntriesCostTheirRowsValueAndOtherKindsAreOutOfReach)
{
    auto* registry = Game::MasterDataRegistry::get_Instance();
    Game::ItemRecord* item = registry->get_ItemTable()->GetAt(0);
    Game::MaterialRecord* material = registry->get_MaterialTable()->GetAt(0);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(material, nullptr);
    auto* entries = FieldServiceData::get_Instance()->GetUpgradeBlock()->exchange->entries;
    // The first two entries get ids that exist in the item and material tables. The third keeps
    // kind 5, for which there is no value to look up.
    entries->get_Item(0)->rewardId = item->id;
    entries->get_Item(1)->rewardId = material->id;
    struct Case
    {
        int32_t kind, id, price;
    };
    // Kind 21 is priced from the item table and kind 41 from the material table. An unknown id
    // such as -5 and any other kind tried here fall back to 99999.
    for (const Case& c : {Case{21, item->id, item->value}, Case{41, material->id, material->value},
                          Case{21, -5, 99999}, Case{5, 1, 99999}})
        EXPECT_EQ(Game::FieldExchangePanel::PriceOf(c.kind, c.id), c.price) << c.kind << " " << c.id;

    auto* exchange = MakePanel<Game::FieldExchangePanel>("Exchange");
    exchange->Open();
    ASSERT_EQ(exchange->listRoot->get_childCount(), 3);
    EXPECT_EQ(LabelOf(exchange->listRoot->GetChild(0), 3), std::to_string(item->value));
    EXPECT_EQ(LabelOf(exchange->listRoot->GetChild(2), 3), "99999");
    EXPECT_EQ(LabelOf(exchange->listRoot->GetChild(2), 2), "") << "another kind has no description";
    const size_t before = SettledSeenCount();
    // The fallback price works as a lock: with a balance of 1000 the ordinary price check refuses
    // the entry, and nothing is sent.
    EXPECT_FALSE(exchange->Exchange(2)) << "99999 is out of reach";
    Step(2);
    EXPECT_EQ(m_Server->SeenCount(), before);
}
}  // namespace FieldServicePanelTests

namespace FieldServicePanelTests
{
TEST_F(FieldServicePanelTest, TheUpgradeShowsItsCostPaysItAndItsAnswerStartsTheFieldRoutine)
{
    AddPlayController();
    int routines = 0;
    // The controller's routine is replaced by a counter, so the test can tell that the answer
    // started it exactly once.
    m_Controller->fieldRoutine = cv::Delegate<void()>::FromLambda([&routines] { ++routines; });
    m_Controller->fieldRoutineFlag = true;
    // Built by hand rather than with MakePanel, because this panel has a single cost label and no
    // list or entry prefab.
    GameObject* root = MakeSceneChild(nullptr, "Upgrade");
    MakeSceneChild(root->get_transform(), "Cost")->AddComponent<NGUI::UILabel>();
    auto* upgrade = root->AddComponent<Game::FieldUpgradePanel>();
    upgrade->Initialize();
    upgrade->cameraRig = m_Rig;
    upgrade->Open();
    EXPECT_EQ(Text(root->get_transform()->Find(cv::Str("Cost"))->GetComponent<NGUI::UILabel>()), "500");

    // One coin short of the cost of 500, the closest balance that must still be refused.
    SetBalance(499);
    size_t before = SettledSeenCount();
    EXPECT_FALSE(upgrade->OnClickUpgrade()) << "a cost the player cannot pay";
    Step(2);
    EXPECT_EQ(m_Server->SeenCount(), before);

    SetBalance(1000);
    // An upgrade has no count to store, so the reply's text3 stays empty.
    m_Server->SetPayload(1400, ActionAnswer(12, ""));
    // Counted again, so that Commands starts after the refused attempt.
    before = SettledSeenCount();
    ASSERT_TRUE(upgrade->OnClickUpgrade());
    ASSERT_TRUE(Answered(before)) << LogText();
    Step(2);
    EXPECT_EQ(Commands(before), std::vector<std::string>{"12:"}) << "no parameter";
    EXPECT_TRUE(FieldServiceData::get_Instance()->IsUpgradeDone());
    EXPECT_EQ(m_Controller->fieldChanges, 1);
    EXPECT_EQ(routines, 1);
    // The camera shift made by Open is undone here as well, so this panel follows the same rule as
    // the list panels.
    upgrade->Close();
    EXPECT_FLOAT_EQ(m_Rig->Offset.x, m_Rig->BaseOffset.x);
}
}  // namespace FieldServicePanelTests
