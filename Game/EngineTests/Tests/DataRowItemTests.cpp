// The progress and item row on scene objects: the area's progress amount and the two charms as
// percentages of the stage parameter base, the held counts, and what a tap on an item does with
// and without a held stack.
#include <gtest/gtest.h>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Stores/ServerStorage.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Screens/Misc/DataRowItem.h"
#include "Kits/NGUI/UILabel.h"

namespace DataRowItemTests
{
using Game::DataRowItem;

class DataRowItemTest : public FieldSceneTest
{
protected:
    static NGUI::UILabel* Label(VexraEngine::Transform* parent, const char16_t* name)
    {
        auto* child = cv::New<VexraEngine::GameObject>();
        child->Construct(cv::Str(cv::NewString(name, static_cast<int32_t>(std::char_traits<char16_t>::length(name)))));
        child->get_transform()->SetParent(parent, false);
        return child->AddComponent<NGUI::UILabel>();
    }
    // The row's tree, hidden until the test shows it.
    DataRowItem* MakeRow()
    {
        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "DataRow");
        root->SetActive(false);
        VexraEngine::Transform* progress = MakeSceneChild(root->get_transform(), "Progress")->get_transform();
        m_Percent = MakeSceneChild(progress, "Percent")->AddComponent<NGUI::UILabel>();
        m_Indicator = MakeSceneChild(progress, "Indicator");
        VexraEngine::Transform* items = MakeSceneChild(root->get_transform(), "Items")->get_transform();
        m_CountA = Label(items, DataRowItem::kCountAName);
        m_CountB = Label(items, DataRowItem::kCountBName);
        m_PercentA = Label(items, DataRowItem::kPercentAName);
        m_PercentB = Label(items, DataRowItem::kPercentBName);
        return root->AddComponent<DataRowItem>();
    }
    static void SetProgress(int32_t amount)
    {
        auto* record = cv::New<Game::DataRecord>();
        record->amount = amount;
        Game::DataRecordSet::get_Instance()->current = record;
    }
    static int32_t IdOf(bool (*match)(Game::ItemRecord*))
    {
        Game::ItemRecord* row = Game::MasterDataRegistry::get_Instance()->get_ItemTable()->Find(match);
        return row != nullptr ? row->id : 0;
    }
    NGUI::UILabel* m_Percent = nullptr;
    VexraEngine::GameObject* m_Indicator = nullptr;
    NGUI::UILabel *m_CountA = nullptr, *m_CountB = nullptr, *m_PercentA = nullptr, *m_PercentB = nullptr;
};

// The progress amount over the base of 1000: none, a quarter, the base itself and above it; the
// indicator shows only for a positive amount. The charms are worth 250 and 500 of the base.
TEST_F(DataRowItemTest, TheProgressAndTheItemsShowAsPercentagesOfTheBase)
{
    ASSERT_EQ(DataRowItem::BaseValue(), 1000);
    struct Case
    {
        int32_t amount;
        const char* shown;
        bool indicator;
    };
    for (const Case& c : {Case{0, "0%", false}, Case{250, "25%", true}, Case{1000, "100%", true}, Case{1500, "150%", true}})
    {
        SetProgress(c.amount);
        DataRowItem* row = MakeRow();
        row->get_gameObject()->SetActive(true);
        EXPECT_EQ(Utf8Of(m_Percent->get_text()), c.shown) << c.amount;
        EXPECT_EQ(m_Indicator->get_activeSelf(), c.indicator) << c.amount;
        EXPECT_EQ(Utf8Of(m_PercentA->get_text()), "25%");
        EXPECT_EQ(Utf8Of(m_PercentB->get_text()), "50%");
        VexraEngine::Object::DestroyImmediate(row->get_gameObject());
    }
    Game::DataRecordSet::get_Instance()->current = nullptr;
    DataRowItem* row = MakeRow();
    row->get_gameObject()->SetActive(true);
    EXPECT_EQ(Utf8Of(m_Percent->get_text()), "0%") << "no current record counts 0";
    EXPECT_FALSE(m_Indicator->get_activeSelf());
}

// The counts are the slot-1 stacks of each charm (a slot-2 stack does not count); a tap uses the
// first stack of a held charm and, with none held, says so and uses nothing.
TEST_F(DataRowItemTest, ATapUsesAHeldItemOrSaysThatNoneIsOwned)
{
    const int32_t idA = IdOf(&DataRowItem::IsItemA);
    const int32_t idB = IdOf(&DataRowItem::IsItemB);
    ASSERT_NE(idA, 0);
    ASSERT_NE(idB, 0);
    Game::ItemInventory* inventory = Game::ItemInventory::get_Instance();
    ASSERT_TRUE(inventory->AddItem(1, 71, idB, 1, false));
    ASSERT_TRUE(inventory->AddItem(1, 72, idB, 1, false));
    ASSERT_TRUE(inventory->AddItem(2, 73, idA, 1, false));
    EXPECT_EQ(Game::ServerApiCall::CountEntries(1, CV_LIT(DataRowItem::kItemBKey)), 2);
    EXPECT_EQ(Game::ServerApiCall::FindAt(1, CV_LIT(DataRowItem::kItemAKey)), nullptr);
    EXPECT_NE(Game::ServerApiCall::FindAt(2, CV_LIT(DataRowItem::kItemAKey)), nullptr);

    DataRowItem* row = MakeRow();
    row->get_gameObject()->SetActive(true);
    EXPECT_EQ(row->countA, 0);
    EXPECT_EQ(row->countB, 2);
    EXPECT_EQ(Utf8Of(m_CountA->get_text()), "0");
    EXPECT_EQ(Utf8Of(m_CountB->get_text()), "2");

    const int32_t shown = Game::MessageBoxManager::ShownCount();
    const int32_t used = Game::ServerApiCall::entryMessagesShown;
    row->OnClickItemA();
    EXPECT_EQ(Game::MessageBoxManager::ShownCount(), shown + 1);
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "data_row_none_owned");
    EXPECT_EQ(Game::ServerApiCall::entryMessagesShown, used);
    row->OnClickItemB();
    EXPECT_EQ(Game::ServerApiCall::entryMessagesShown, used + 1);
    EXPECT_EQ(Game::MessageBoxManager::ShownCount(), shown + 1);
}

// A table without the base parameter is logged and shows 0, not a division by zero.
TEST_F(DataRowItemTest, AMissingBaseShowsZero)
{
    EXPECT_EQ(Utf8Of(DataRowItem::PercentText(250, 0)), "0%");
    EXPECT_EQ(Utf8Of(DataRowItem::PercentText(250, -5)), "0%");
    EXPECT_EQ(Utf8Of(DataRowItem::PercentText(1, 3)), "33%");
}
}  // namespace DataRowItemTests
