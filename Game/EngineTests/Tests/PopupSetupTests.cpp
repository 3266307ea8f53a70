// The set-ups of popups 8, 38 and 71 from their openers' arguments, on scene objects over the
// compiled-in master rows: the combine popup's stock formats, cost and refusals, the reveal grid's
// layout and reuse, the detail popup's owner and placeholder stats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/Localization.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/EngineTests/Tests/SteppedFrames.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Session/ServerSession.h"
// Popup 71's combining.
#include "Game/Common/CommonUtil.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Popups/PopupSetupPanels.h"
#include "Game/UI/Popups/SequentialRevealPanel.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"
#include "Runtime/TimeAndInput/TimeManager.h"

namespace PopupSetupTests
{
using Game::PopupManager;

// Each test gets a fresh profile, an empty material inventory, a preferences folder of its own and
// a clock that moves only through Step. Popups are reached as in play: a root with its children is
// built first, MakePopup registers and activates it, and only then does a test call the panel's
// set-up.
class PopupSetupTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        SteppedFrames::Begin(m_Time);
        m_Prefs.Create("popup-setups");
        m_Prefs.NewStart();
        Game::UserProfile::get_Instance()->CreateNew(CV_LIT(u""), 1, false);
        Game::MaterialInventory::get_Instance()->Clear();
        // Signed in: the scenario restriction stays off.
        Game::ServerSession::get_Instance()->SetPlayerId(7);
        // Argument 0 is the requirement and argument 1 the amount owned. These formats print the
        // owned amount first, so 5 owned of 20 reads "short 5 / 20", and a swap of the two
        // arguments would show in the text.
        Game::Localization::SetOverride(CV_LIT(Game::RankedListPanel::kStockNormalKey), CV_LIT(u"{1} / {0}"));
        Game::Localization::SetOverride(CV_LIT(Game::RankedListPanel::kStockShortageKey), CV_LIT(u"short {1} / {0}"));
    }
    // The popup manager is a singleton that outlives the scene, so it forgets its popups before
    // the base class takes the scene down. The clock is ended last, after the scene is gone.
    void TearDown() override
    {
        Game::Localization::ClearOverrides();
        PopupManager::GetInstance()->ForgetAll();
        m_Prefs.Remove();
        FieldSceneTest::TearDown();
        SteppedFrames::End(m_Time);
    }
    void Step(int frames = 1) { SteppedFrames::Step(m_Time, frames); }
    static std::string Text(NGUI::UILabel* label) { return Utf8Of(label->get_text()); }
    // A shown popup root of the id with the behaviour on it.
    template <class T>
    T* MakePopup(int32_t id, VexraEngine::GameObject* root)
    {
        // The root is inactive while the behaviour is added, so the behaviour wakes in
        // ActivatePopup and not here. The caller must therefore have built all the children the
        // behaviour looks for before calling this.
        root->SetActive(false);
        T* popup = root->AddComponent<T>();
        // These checks are EXPECT and not ASSERT because a gtest ASSERT returns without a value,
        // which a function returning a pointer cannot do. After a failure the caller still gets
        // the popup and carries on.
        EXPECT_TRUE(PopupManager::GetInstance()->OpenPopup(id, 3, 21, root->get_transform(), popup,
                                                           PopupManager::MessageText(PopupManager::kOpenMessage),
                                                           PopupManager::MessageText(PopupManager::kCloseMessage),
                                                           false, 1));
        EXPECT_NE(PopupManager::GetInstance()->ActivatePopup(id, 0), nullptr);
        return popup;
    }
    // Popup 71: child 0 holds the source group (icon, count, name, stock), the target group (icon,
    // count, name, quantity) and the cost label.
    Game::RankedListPanel* MakeCombine()
    {
        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "Popup71");
        VexraEngine::Transform* body = MakeSceneChild(root->get_transform(), "Body")->get_transform();
        // Both groups are built alike, in the order icon, count, name, third label. The one called
        // "Third" is the stock under "Source" and the quantity under "Target".
        for (const char* group : {"Source", "Target"})
        {
            VexraEngine::Transform* at = MakeSceneChild(body, group)->get_transform();
            MakeSceneChild(at, "Icon")->AddComponent<NGUI::UISprite>();
            for (const char* label : {"Count", "Name", "Third"})
                MakeSceneChild(at, label)->AddComponent<NGUI::UILabel>();
        }
        // The cost label has to stay after the two groups, as the body's third child.
        MakeSceneChild(body, "Cost")->AddComponent<NGUI::UILabel>();
        return MakePopup<Game::RankedListPanel>(71, root);
    }
    static bool Open(int32_t id) { return PopupManager::GetInstance()->IsRegisteredOpen(id); }

    GamePrefsFolder m_Prefs;
    TestTimeAndInputManagers m_Time;
};

// The recipe of "mat_ore_1": 20 of it at a cost of 40 make one "mat_ore_2".
TEST_F(PopupSetupTest, TheCombineStockUsesTheShortageFormatBelowTheRequirementAndTheQuantityScalesIt)
{
    struct Case
    {
        int32_t owned, quantity;
        const char* stock;
        const char* cost;
    };
    // The need is 20 times the quantity and the cost 40 times it. 5 of 20 is short, 20 of 20 is
    // exactly enough and takes the normal format, and 40 owned at quantity 3 is short of 60 at a
    // cost of 120.
    const Case cases[] = {{5, 1, "short 5 / 20", "Cost 40"}, {20, 1, "20 / 20", "Cost 40"}, {40, 3, "short 40 / 60", "Cost 120"}};
    int64_t uid = 900;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.owned << " owned, quantity " << c.quantity);
        Game::MaterialInventory::get_Instance()->Clear();
        ASSERT_TRUE(Game::MaterialInventory::get_Instance()->AddMaterial(1, ++uid, 220001, c.owned, false));
        Game::RankedListPanel* panel = MakeCombine();
        // Set before the set-up call, which works out the stock and cost from the quantity it
        // finds on the panel and does not put it back to 1.
        panel->quantity = c.quantity;
        ASSERT_TRUE(panel->SetupVariant2(cv::Str("mat_ore_1").Get()));
        EXPECT_TRUE(panel->isMaterial);
        EXPECT_EQ(Text(panel->sourceStockLabel), c.stock);
        // The count label shows what one combine takes, so it stays 20 at quantity 3 while the
        // stock label asks for 60.
        EXPECT_EQ(Text(panel->sourceCountLabel), "20");
        EXPECT_EQ(Text(panel->costLabel), c.cost);
        EXPECT_EQ(Text(panel->quantityLabel), "1") << "the recipe's produced amount, not the quantity";
        EXPECT_EQ(Text(panel->targetCountLabel), "1");
        EXPECT_EQ(Text(panel->sourceNameLabel), "220001_name");
        EXPECT_EQ(Text(panel->targetNameLabel), "220002_name");
        // Every case registers a popup under id 71, so the old registration goes before the next
        // MakeCombine. The object is destroyed at once because no frame is stepped in this loop to
        // carry out a delayed destroy.
        PopupManager::GetInstance()->ForgetAll();
        VexraEngine::Object::DestroyImmediate(panel->get_gameObject());
    }
}

// "mat_rune_5"'s recipe takes an input count of 0: the popup closes with the unusable message,
// its labels as they were.
TEST_F(PopupSetupTest, ARecipeOfNoInputClosesThePopupWithTheUnusableMessage)
{
    Game::MaterialRecord* row = Game::MaterialInventory::FindMaterialRowByKey(cv::Str("mat_rune_5"));
    ASSERT_NE(row, nullptr);
    // Four are owned, so the refusal below does not come from an empty inventory.
    ASSERT_TRUE(Game::MaterialInventory::get_Instance()->AddMaterial(1, 77, row->id, 4, false));
    Game::RankedListPanel* panel = MakeCombine();
    // Checked open first, so that the closed state below is known to be the work of SetupVariant2.
    ASSERT_TRUE(Open(71));
    EXPECT_FALSE(panel->SetupVariant2(row->nameKey.Get()));
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "msg_combine_unusable");
    EXPECT_FALSE(Open(71));
    // The label was made without a text, so an empty one shows that the set-up gave up before it
    // wrote any stock.
    EXPECT_TRUE(cv::Str::IsNullOrEmpty(panel->sourceStockLabel->get_text()));
}

TEST_F(PopupSetupTest, TheRevealGridCentresEachRowAndReusesItsItems)
{
    VexraEngine::GameObject* root = MakeSceneChild(nullptr, "Popup38");
    VexraEngine::Transform* grid = MakeSceneChild(root->get_transform(), "Grid")->get_transform();
    VexraEngine::Transform* item = MakeSceneChild(grid, "ItemTemplate")->get_transform();
    MakeSceneChild(item, "Picture")->AddComponent<VexraEngine::SpriteRenderer>();
    auto* popup = MakePopup<Game::SequentialRevealPanel>(38, root);
    // The test never assigns slotPrefab: by the end of its activation the popup has taken the
    // template from the grid by itself.
    ASSERT_NE(popup->slotPrefab, nullptr);
    auto* entries = cv::New<cv::List<Game::RevealGridEntry*>>();
    for (int32_t i = 0; i < 12; ++i)
        entries->Add(cv::New<Game::RevealGridEntry>(100001, i));
    popup->Setup(entries);
    // Exactly one child for each entry: the template does not remain as a thirteenth.
    ASSERT_EQ(grid->get_childCount(), 12);
    // Columns are 140 apart, five to a row, and rows 200 apart. A row of n starts at -(n - 1) *
    // 70: -280 for the two full rows, -70 for the last two items. Three rows put the first at (3 -
    // 1) * 100 = 200.
    const float xs[] = {-280, -140, 0, 140, 280, -280, -140, 0, 140, 280, -70, 70};
    const float ys[] = {200, 200, 200, 200, 200, 0, 0, 0, 0, 0, -200, -200};
    for (int32_t i = 0; i < 12; ++i)
    {
        const Vector3f at = grid->GetChild(i)->get_localPosition();
        EXPECT_FLOAT_EQ(at.x, xs[i]) << i;
        EXPECT_FLOAT_EQ(at.y, ys[i]) << i;
        EXPECT_EQ(grid->GetChild(i)->get_gameObject()->get_activeSelf(), i == 0) << "revealed by its routine";
    }
    Step(5);
    EXPECT_TRUE(grid->GetChild(1)->get_gameObject()->get_activeSelf()) << "0.2 s later";
    EXPECT_FALSE(grid->GetChild(11)->get_gameObject()->get_activeSelf());
    Step(25);
    EXPECT_TRUE(grid->GetChild(11)->get_gameObject()->get_activeSelf());

    auto* one = cv::New<cv::List<Game::RevealGridEntry*>>();
    one->Add(cv::New<Game::RevealGridEntry>(100001, 0));
    // A shorter list on the same popup: item 0 is placed again as a single row of one, which puts
    // it at the centre, and the other eleven stay in the grid but hidden.
    popup->Setup(one);
    EXPECT_EQ(grid->get_childCount(), 12) << "the items are reused, never destroyed";
    const Vector3f at = grid->GetChild(0)->get_localPosition();
    EXPECT_FLOAT_EQ(at.x, 0.0f);
    EXPECT_FLOAT_EQ(at.y, 0.0f);
    // One frame is run before the check, so a reveal left over from the first list that turned an
    // item back on in that frame would be caught.
    Step(1);
    for (int32_t i = 1; i < 12; ++i)
        EXPECT_FALSE(grid->GetChild(i)->get_gameObject()->get_activeSelf()) << i;
    // Still open at this point, so the close checked below falls within the next 25 frames and
    // belongs to the one-item list.
    EXPECT_TRUE(Open(38));
    Step(25);  // its picture fades in for two seconds
    EXPECT_FALSE(Open(38)) << "the last item's routine closes the popup";
}

TEST_F(PopupSetupTest, TheDetailPopupKeepsAGivenOwnerAndShowsPlaceholdersWithoutOne)
{
    VexraEngine::GameObject* root = MakeSceneChild(nullptr, "Popup8");
    MakeSceneChild(root->get_transform(), "Picture")->AddComponent<VexraEngine::SpriteRenderer>();
    VexraEngine::Transform* stats = MakeSceneChild(root->get_transform(), "Stats")->get_transform();
    // The labels start with "old", so the "-" expected at the end can only have been written by
    // Setup.
    for (int32_t i = 0; i < Game::ItemDetailPanel::kStatCount; ++i)
        MakeSceneChild(stats, "Stat")->AddComponent<NGUI::UILabel>()->set_text(cv::Str("old"));
    auto* panel = MakePopup<Game::ItemDetailPanel>(8, root);
    // Any object will do as the owner here, since the test compares only the pointer; a string
    // serves.
    System::Object* given = cv::Str("someone's record").Get();
    panel->Setup(given, 100001);
    EXPECT_EQ(panel->owner, given) << "a given owner is kept, the roster not asked";
    EXPECT_EQ(panel->characterId, 100001);
    EXPECT_EQ(panel->builtCount, 1);
    // The same panel is set up a second time without an owner, so the one kept from the first call
    // must be replaced by null and not linger.
    panel->Setup(nullptr, 999999);
    EXPECT_EQ(panel->owner, nullptr) << "no unit of that character";
    EXPECT_EQ(panel->characterId, 999999);
    for (int32_t i = 0; i < Game::ItemDetailPanel::kStatCount; ++i)
        EXPECT_EQ(Text(panel->StatLabel(i)), "-") << i;
}
}  // namespace PopupSetupTests

// --- Popup 71's steppers and combining -----------------------------------------------------------

namespace PopupSetupTests
{
// Adds what Confirm needs to the popup set-ups: a loaded profile with 1000 of CurrencyA and a
// server client made anew for the test. No server answers; what a confirm sends is read back from
// the client's list of pending requests.
class CombineConfirmTest : public PopupSetupTest
{
protected:
    void SetUp() override
    {
        PopupSetupTest::SetUp();
        Game::UserProfile* profile = Game::UserProfile::get_Instance();
        profile->loaded = true;
        profile->readyFlag = true;
        profile->levelInfo->record->CurrencyA = 1000;
        Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = CV_LIT(u"127.0.0.1:9");
        Game::ServerClient::SetInstance(nullptr);
        // Taken last, from the new client, so that requests already pending are left out. Sent
        // starts at this index, which holds as long as the list only grows at its end.
        m_Earlier = Pending()->get_Count();
    }
    void TearDown() override
    {
        // Requests still waiting are dropped along with their client before the base class tears
        // down, so the next test does not find them.
        Game::ServerClient::Instance()->ClearPending();
        Game::ServerClient::SetInstance(nullptr);
        PopupSetupTest::TearDown();
    }
    static cv::List<Game::ServerRequest*>* Pending() { return Game::ServerClient::Instance()->FindPendingByCode(1400); }
    // The action records sent in this test: "action B C".
    std::vector<std::string> Sent() const
    {
        std::vector<std::string> sent;
        cv::List<Game::ServerRequest*>* pending = Pending();
        for (int32_t i = m_Earlier; i < pending->get_Count(); ++i)
        {
            // The action record travels as JSON text in one parameter of the request. Its three
            // fields are joined with spaces: "72 901 2" is action 72 on the stack with uid 901,
            // two times.
            auto* record = Game::JsonUtil::Deserialize<Game::UserValueRecord>(Game::CommonUtil::ToText(
                (*pending)[i]->get_Params()->Get(Game::RewardManager::ActionDataKey())));
            sent.push_back(std::to_string(record->GetA()) + " " + Utf8Of(record->GetB()) + " " + Utf8Of(record->GetC()));
        }
        return sent;
    }
    // The inventory is emptied first, so the stack with uid 901 is the only source, and that uid
    // is the one Sent reports.
    Game::RankedListPanel* OpenMaterial(int32_t owned)
    {
        Game::MaterialInventory::get_Instance()->Clear();
        EXPECT_TRUE(Game::MaterialInventory::get_Instance()->AddMaterial(1, 901, 220001, owned, false));
        Game::RankedListPanel* panel = MakeCombine();
        EXPECT_TRUE(panel->SetupVariant2(cv::Str("mat_ore_1").Get()));
        return panel;
    }
    int32_t m_Earlier = 0;
};

// "mat_ore_1": 20 a combine at a cost of 40.
TEST_F(CombineConfirmTest, TheSteppersScaleTheStockAndCostWithinTheirBounds)
{
    Game::RankedListPanel* panel = OpenMaterial(50);
    // The steppers are not held back by the stock: with 50 owned, quantity 3 is allowed and shown
    // as short of 60.
    EXPECT_TRUE(panel->Increase());
    EXPECT_TRUE(panel->Increase());
    EXPECT_EQ(panel->quantity, 3);
    EXPECT_EQ(Text(panel->costLabel), "Cost 120");
    EXPECT_EQ(Text(panel->sourceStockLabel), "short 50 / 60");
    // After a step this label shows the quantity, whereas straight after SetupVariant2 it shows
    // the amount the recipe produces.
    EXPECT_EQ(Text(panel->quantityLabel), "3");
    EXPECT_TRUE(panel->Decrease());
    EXPECT_EQ(Text(panel->sourceStockLabel), "50 / 40");
    EXPECT_TRUE(panel->Decrease());
    // One is the lower bound: a further step down returns false and changes nothing.
    EXPECT_FALSE(panel->Decrease());
    EXPECT_EQ(panel->quantity, 1);
    // Pushed to its largest: the input and the cost stay within 32 bits.
    const int32_t top = Game::RankedListPanel::MaxQuantity(20, 40);
    // The larger of the two factors sets the limit. 2147483647 / 40 is 53687091, whose cost of
    // 2147483640 still fits; one more would pass the 32-bit range.
    EXPECT_EQ(top, INT32_MAX / 40);
    panel->quantity = top;
    EXPECT_FALSE(panel->Increase());
    EXPECT_EQ(panel->quantity, top);
    // The quantity was assigned directly, so the label still held the old cost until Increase,
    // though it refused the step, wrote the labels again.
    EXPECT_EQ(Text(panel->costLabel), "Cost " + std::to_string(int64_t{top} * 40));
    panel->quantity = INT32_MAX;
    // The result tells whether the quantity changed, so being pulled down to the limit also counts
    // as true.
    EXPECT_TRUE(panel->Increase()) << "an out-of-range quantity is brought back";
    EXPECT_EQ(panel->quantity, top);
    EXPECT_FALSE(panel->Confirm());
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "msg_combine_not_enough");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CombineConfirmTest, ConfirmRefusesShortInputOrCurrencyAndOtherwiseSendsTheCombine)
{
    Game::RankedListPanel* panel = OpenMaterial(50);
    // Confirm goes by the quantity field, so the test can set it without the steppers. Three
    // combines need 60 of the 50 owned.
    panel->quantity = 3;
    EXPECT_FALSE(panel->Confirm());
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "msg_combine_not_enough");
    panel->quantity = 2;
    // Two combines need 40 of the 50 owned, which is enough, and cost 80. At 79 the currency alone
    // is short, by one; at exactly 80 the confirm goes through.
    Game::UserProfile::get_Instance()->levelInfo->record->CurrencyA = 79;
    EXPECT_FALSE(panel->Confirm());
    EXPECT_EQ(Game::MessageBoxManager::LastKey(), Game::MessageBoxManager::CurrencyAShortageKey());
    EXPECT_TRUE(Sent().empty());
    Game::UserProfile::get_Instance()->levelInfo->record->CurrencyA = 80;
    EXPECT_TRUE(panel->Confirm());
    EXPECT_EQ(Sent(), (std::vector<std::string>{"72 901 2"}));
}

// An item of the second slot with a recipe, while the first item storage is full.
TEST_F(CombineConfirmTest, AnItemOfSlotTwoIsRefusedWhileTheStorageIsFull)
{
    Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
    const std::string key = Utf8Of(data->get_ItemTable()->Get(203001)->nameKey);
    Game::ItemCombineRecord* recipe = data->get_ItemCombineTable()->Get(605002);
    std::string row = Utf8Of(data->get_ItemCombineTable()->GetRecordJson(605002));
    // The recipe's row is edited to take one piece of item 203001. The quotes are part of the
    // search text, so a key matches only as a whole value and not inside a longer one.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"" + Utf8Of(recipe->inputKey) + "\"", "\"" + key + "\""},
                                   {"\"inputCount\":30", "\"inputCount\":1"}})
    {
        const size_t at = row.find(from);
        // Stops the test if the row no longer holds the expected text, since the steps below would
        // otherwise run on an unchanged recipe.
        ASSERT_NE(at, std::string::npos) << from;
        row.replace(at, from.size(), to);
    }
    ASSERT_TRUE(data->get_ItemCombineTable()->MergeRecordJson(cv::Str(row.c_str())));
    ASSERT_TRUE(Game::ItemInventory::get_Instance()->AddItem(2, 4401, 203001, 1, false));
    // With a capacity of 0 the storage counts as full without any item being put into it.
    Game::UserProfile::get_Instance()->levelInfo->CapacityB = 0;
    Game::RankedListPanel* panel = MakeCombine();
    // Setup takes the boxed uid of an owned item, where SetupVariant2 takes a material's key.
    ASSERT_TRUE(panel->Setup(cv::BoxValue<int64_t>(4401)));
    EXPECT_FALSE(panel->Confirm());
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "msg_combine_storage_full");
    EXPECT_TRUE(Sent().empty());
    // The same panel is confirmed again without a new set-up, so the capacity is read at each
    // Confirm.
    Game::UserProfile::get_Instance()->levelInfo->CapacityB = 50;
    EXPECT_TRUE(panel->Confirm());
    ASSERT_EQ(Sent().size(), 1u);
    // Items go out as action 73, materials as 72. The space is compared too, so a longer number
    // beginning with 73 would not match.
    EXPECT_EQ(Sent()[0].substr(0, 3), "73 ");
}
}  // namespace PopupSetupTests
