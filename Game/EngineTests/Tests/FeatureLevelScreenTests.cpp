// The feature level grid and popup 31 on scene prefabs of the test's own over the compiled-in
// feature table: the upgrade cost's bounds, the cards of reachable, locked and maximal rows, the
// page indicators at the home position, the detail's refusal, and the popup's row stepping and its
// close at the maximum.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterTablePatch.h"
#include "Game/EngineTests/Tests/BuildIndexOverride.h"
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Units/FeatureLevelManager.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Scene/IntTag.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Popups/EffectPopups.h"
#include "Game/UI/Screens/Dispatch/FeatureUpgradePopup.h"
#include "Game/UI/Screens/Dispatch/PagedGridPanelA.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace FeatureLevelScreenTests
{
using Game::FeatureLevelManager;
using Game::FeatureUnlockRecord;
using Game::FeatureUpgradePopup;
using Game::PagedGridPanelA;
using VexraEngine::GameObject;
using VexraEngine::Transform;

Transform* Child(Transform* parent, const char* name) { return MakeSceneChild(parent, name)->get_transform(); }
// Returns the transform, so calls can be nested to hang one label below another, as CardPrefab
// does with Cost and Material.
Transform* LabelAt(Transform* parent, const char* name)
{
    Transform* at = Child(parent, name);
    at->get_gameObject()->AddComponent<NGUI::UILabel>();
    return at;
}
// The transform must carry a UILabel itself; the component is used without a null check.
std::string TextOf(Transform* at) { return Utf8Of(at->GetComponent<NGUI::UILabel>()->get_text()); }
bool Shown(Transform* at) { return at->get_gameObject()->get_activeSelf(); }
// Searches by the row's number, not by its id, which is what levels are stored under. The record
// is fetched anew on each call, so a test that applies a patch has to call it again to see the
// table's current row.
FeatureUnlockRecord* RowNumbered(int32_t n)
{
    return Game::MasterDataRegistry::get_Instance()->get_FeatureUnlockTable()->GetByNumber(n);
}

// Fixture that fixes the localised formats and a known set of owned rows, and offers builders for
// the card grid and the upgrade popup. The tests compare against values read from the feature
// table, so they mostly follow its costs and levels instead of repeating them.
class FeatureLevelScreenTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        // Fixed formats make the expected texts independent of the language data: three held of
        // ten needed reads "3/10".
        Game::Localization::SetOverride(CV_LIT(PagedGridPanelA::kCountFormatKey), cv::Str("{0}/{1}"));
        Game::Localization::SetOverride(CV_LIT(PagedGridPanelA::kRequirementKey), cv::Str("Leader {0}"));
        Game::Localization::SetOverride(CV_LIT(PagedGridPanelA::kNotBuiltKey), cv::Str("Not built"));
        Game::Localization::SetOverride(CV_LIT(FeatureUpgradePopup::kNeededFormatKey), cv::Str("need {0}"));
        // Rows 2 to 4 owned: with the leader at level 1, row 5 is the first locked one.
        for (int32_t n = 2; n <= 4; ++n)
            ASSERT_TRUE(FeatureLevelManager::get_Instance()->SetLevel(RowNumbered(n)->id, 1, false));
    }
    void TearDown() override
    {
        // The clicked button is static state that the detail test sets; left alone it would point
        // into a scene that is gone.
        NGUI::UIButton::current = nullptr;
        FieldSceneTest::TearDown();
    }
    // Most parts are found by name, but a few by position: LevelText is child 0 of Available,
    // UnlockCost is child 0 of Locked and Amount is child 0 of UnlockCost. New children have to go
    // behind these.
    GameObject* CardPrefab()
    {
        Transform* card = Child(nullptr, "Card");
        MakeSceneChild(card, "Icon")->AddComponent<NGUI::UISprite>();
        LabelAt(card, "Name");
        LabelAt(card, "Status");
        LabelAt(Child(card, "Available"), "LevelText");
        LabelAt(Child(Child(card, "Locked"), "UnlockCost"), "Amount");
        LabelAt(card, "Requirement");
        LabelAt(LabelAt(card, "Cost"), "Material");
        Child(card, "Max");
        MakeSceneChild(card, "DetailButton")->AddComponent<NGUI::UIButton>();
        MakeSceneChild(card, "UnlockButton")->AddComponent<NGUI::UIButton>();
        return card->get_gameObject();
    }
    PagedGridPanelA* MakeGrid()
    {
        GameObject* rootObject = MakeSceneChild(nullptr, "Grid");
        Transform* root = rootObject->get_transform();
        GameObject* view = MakeSceneChild(root, "Scroll");
        view->AddComponent<NGUI::UIPanel>()->set_clipping(NGUI::UIPanel::kSoftClip);
        view->AddComponent<NGUI::UIScrollView>()->movement = NGUI::UIScrollView::kHorizontal;
        // The item width of 300 enters the content width that the card test checks, 300 for each
        // of 63 rows.
        MakeSceneChild(view->get_transform(), "Cards")->AddComponent<NGUI::UIWrapContent>()->itemSize = 300;
        Transform* pages = Child(root, "PageIndicators");
        // Four indicators divide the content into four equal pages; the card test uses the same
        // divisor for its scroll offset.
        for (int32_t i = 0; i < 4; ++i)
        {
            Transform* page = Child(pages, "Page");
            page->get_gameObject()->AddComponent<NGUI::UIButton>();
            MakeSceneChild(page, "Dot")->AddComponent<NGUI::UISprite>();
        }
        // The component is added and given its card prefab while the root is off, so the prefab is
        // already set when the grid is enabled and builds its cards.
        rootObject->SetActive(false);
        auto* grid = rootObject->AddComponent<PagedGridPanelA>();
        grid->cardPrefab = CardPrefab();
        rootObject->SetActive(true);
        return grid;
    }
    // Cards are reused for different rows, so a card is recognised by the row number in its IntTag
    // and not by its place. Hidden and untagged cards are skipped. The result is null when no card
    // currently shows the row, so callers assert it before use.
    static Transform* CardOf(PagedGridPanelA* grid, int32_t n)
    {
        for (Transform* card : *grid->cardWrap->Rows())
            if (Shown(card) && card->GetComponent<Game::IntTag>() != nullptr &&
                card->GetComponent<Game::IntTag>()->get_Value() == n)
                return card;
        return nullptr;
    }
    // Builds the popup by position: Now is child 0, Next 1 and Cost 2. Inside a column the level
    // is child 1 and the effect child 2; inside Cost the needed amount is child 0 and the held
    // amount child 3. The tests index by these numbers.
    FeatureUpgradePopup* MakePopup()
    {
        GameObject* rootObject = MakeSceneChild(nullptr, "Popup31");
        Transform* root = rootObject->get_transform();
        for (const char* column : {"Now", "Next"})
        {
            Transform* at = Child(root, column);
            MakeSceneChild(at, "Icon")->AddComponent<NGUI::UISprite>();
            LabelAt(at, "Level");
            LabelAt(at, "Effect");
        }
        Transform* cost = Child(root, "Cost");
        LabelAt(cost, "Needed");
        MakeSceneChild(cost, "Icon")->AddComponent<NGUI::UISprite>();
        LabelAt(cost, "Material");
        LabelAt(cost, "Held");
        LabelAt(root, "Name");
        rootObject->SetActive(false);
        auto* popup = rootObject->AddComponent<FeatureUpgradePopup>();
        Game::PopupManager* popups = Game::PopupManager::GetInstance();
        // Registers the popup under its id, without which ActivatePopup could not find it. This is
        // an EXPECT because gtest's fatal assertions cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(popups->OpenPopup(FeatureUpgradePopup::kPopupId, 0, 11, root, popup, cv::EmptyString(),
                                      cv::EmptyString(), false, 1));
        return popup;
    }
};

TEST_F(FeatureLevelScreenTest, TheUpgradeCostTruncatesWithinOneAndTheCurrencyRange)
{
    struct Case
    {
        // The reduction is a percentage taken off base plus step times level.
        int32_t base, step, level, reduction, cost;
    };
    // Traced: 10 + 5 * 2 is 20, and 25 percent off leaves 15; half of 7 is 3.5 and truncates to 3.
    // Reductions of 100 and more fall to the floor of 1. The extreme values need arithmetic wider
    // than 32 bits, since the product of two INT32_MAX must end at the upper bound and not wrap.
    for (const Case& c : {Case{10, 5, 0, 0, 10}, Case{10, 5, 2, 0, 20}, Case{10, 5, 2, 25, 15}, Case{7, 0, 0, 50, 3},
                          Case{10, 5, 2, 100, 1}, Case{10, 5, 2, 250, 1}, Case{0, 0, 0, 0, 1},
                          Case{INT32_MAX, INT32_MAX, INT32_MAX, 0, INT32_MAX}, Case{INT32_MIN, 0, 0, 0, 1},
                          Case{100, 0, 0, INT32_MIN, INT32_MAX}, Case{100, 0, 0, INT32_MAX, 1}})
        EXPECT_EQ(PagedGridPanelA::CostAt(c.base, c.step, c.level, c.reduction), c.cost)
            << c.base << " " << c.step << " " << c.level << " " << c.reduction;
    // A missing row costs the minimum instead of being dereferenced.
    EXPECT_EQ(PagedGridPanelA::CostAt(nullptr, 3), 1);
    FeatureUnlockRecord* row = RowNumbered(2);
    EXPECT_EQ(FeatureUpgradePopup::CostAt(row, 3), row->costBase + 3 * row->costPerLevel) << "no reduction held";
}

TEST_F(FeatureLevelScreenTest, APatchedCostBaseOutsideTheRangeOrNotANumberCostsWithinTheBounds)
{
    Game::GameLog::SetSink(&CapturedLog::Capture);
    // The captured lines are static, so they are emptied for the count of refusals at the end to
    // be exact.
    CapturedLog::Lines().clear();
    FeatureUnlockRecord* row = RowNumbered(2);
    // The cost before any patch, used as the reference: a refused patch has to leave exactly this
    // value.
    const int32_t before = PagedGridPanelA::CostAt(row, 3);
    // Two values lie far outside the range, one is just one above INT32_MAX, and NaN is no JSON
    // number at all.
    for (const char* value : {"1e30", "NaN", "-1e30", "2147483648"})
    {
        auto* patch = cv::New<Game::MasterTablePatch>();
        patch->tableName = cv::Str("FeatureUnlockRecord");
        patch->mode = Game::MasterTablePatch::kOneRecord;
        const std::string json = "{\"id\":" + std::to_string(row->id) + ",\"number\":2,\"costBase\":" + value + "}";
        patch->json = cv::Str(json.c_str());
        auto* patches = cv::New<cv::List<Game::MasterTablePatch*>>();
        patches->Add(patch);
        Game::ServerResultHandlers::ApplyMasterPatches(patches);
        // Looked up again after the patch, so the check is made on the record the table holds now.
        FeatureUnlockRecord* patched = RowNumbered(2);
        ASSERT_NE(patched, nullptr) << value;
        const int32_t cost = PagedGridPanelA::CostAt(patched, 3);
        EXPECT_EQ(cost, before) << value << ": refused, the row keeps its base";
        EXPECT_GE(cost, 1) << value;
        EXPECT_LE(cost, INT32_MAX) << value;
    }
    // One refusal for each of the four values above, so none was dropped silently.
    EXPECT_EQ(CapturedLog::Count("Master-data patch of table \"FeatureUnlockRecord\" refused"), 4u);
    // The largest base the table takes: the cost stays within the 32-bit range.
    auto* patch = cv::New<Game::MasterTablePatch>();
    patch->tableName = cv::Str("FeatureUnlockRecord");
    patch->mode = Game::MasterTablePatch::kOneRecord;
    // At level 3 this gives four times 2147483647, which is 8589934588 and has to be capped. The
    // expected INT32_MAX also proves that this patch was accepted, unlike those before.
    patch->json = cv::Str(("{\"id\":" + std::to_string(row->id) + ",\"number\":2,\"costBase\":2147483647,"
                           "\"costPerLevel\":2147483647}").c_str());
    auto* patches = cv::New<cv::List<Game::MasterTablePatch*>>();
    patches->Add(patch);
    Game::ServerResultHandlers::ApplyMasterPatches(patches);
    EXPECT_EQ(PagedGridPanelA::CostAt(RowNumbered(2), 3), INT32_MAX);
    Game::GameLog::SetSink(nullptr);
}

TEST_F(FeatureLevelScreenTest, CardsShowReachableRowsTheirCostAndTheFirstLockedRowsUnlockCostOnly)
{
    PagedGridPanelA* grid = MakeGrid();
    Transform* open = CardOf(grid, 1);  // level 0: not built, its cost at level 0, nothing held
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(TextOf(open->Find(cv::Str("Status"))), "Not built");
    // The cost has a floor of 1, so a row whose base is 0 would still read "0/1".
    EXPECT_EQ(TextOf(open->Find(cv::Str("Cost"))), "0/" + std::to_string(std::max(1, RowNumbered(1)->costBase)));
    EXPECT_EQ(open->Find(cv::Str("Cost"))->GetComponent<NGUI::UILabel>()->get_color().g, 0.0f) << "red";
    // The grid is already filled at this point, so the new stock shows only after OnEnable is
    // called by hand.
    Game::MaterialInventory::get_Instance()->SetCountByKey(9300000000000001, RowNumbered(2)->costId, 3);
    grid->OnEnable();
    EXPECT_EQ(grid->contentWidth, 300.0f * 63.0f);
    // There are 63 rows but only kCards card objects; scrolling moves them to other rows instead
    // of making more.
    ASSERT_EQ(grid->cardWrap->get_transform()->get_childCount(), PagedGridPanelA::kCards);
    // Row 1 is still at level 0 yet does not count as locked, so the first locked row comes right
    // after the owned rows 2 to 4.
    EXPECT_EQ(FeatureLevelManager::GetFirstLockedNumber(), 5);

    Transform* owned = CardOf(grid, 2);
    ASSERT_NE(owned, nullptr);
    FeatureUnlockRecord* row2 = RowNumbered(2);
    // Row 2 is at level 1, so one step is added to its base.
    const int32_t need = row2->costBase + row2->costPerLevel;
    EXPECT_TRUE(Shown(owned->Find(cv::Str("Available"))));
    EXPECT_FALSE(Shown(owned->Find(cv::Str("Requirement"))));
    EXPECT_EQ(TextOf(owned->Find(cv::Str("Available"))->GetChild(0)), "Lv.1/" + std::to_string(row2->maxLevel));
    EXPECT_EQ(TextOf(owned->Find(cv::Str("Cost"))), "3/" + std::to_string(need));
    EXPECT_EQ(owned->Find(cv::Str("Cost"))->GetComponent<NGUI::UILabel>()->get_color().r, 1.0f);
    // Red is 1 whether or not the stock is enough; only green tells them apart, 0 for a shortage
    // and 1 for enough.
    EXPECT_EQ(owned->Find(cv::Str("Cost"))->GetComponent<NGUI::UILabel>()->get_color().g, need > 3 ? 0.0f : 1.0f);

    Transform* firstLocked = CardOf(grid, 5);
    ASSERT_NE(firstLocked, nullptr);
    EXPECT_TRUE(Shown(firstLocked->Find(cv::Str("Requirement"))));
    // The bracketed parts are NGUI colour codes inside the text: grey begins before the words and
    // "[-]" ends it.
    EXPECT_EQ(TextOf(firstLocked->Find(cv::Str("Requirement"))),
              "[808080]Leader " + std::to_string(RowNumbered(5)->requiredLevel) + "[-]");
    Transform* unlockCost = firstLocked->Find(cv::Str("Locked"))->GetChild(0);
    EXPECT_TRUE(Shown(unlockCost));
    EXPECT_EQ(TextOf(unlockCost->GetChild(0)), std::to_string(RowNumbered(5)->unlockCost));
    EXPECT_FALSE(Shown(firstLocked->Find(cv::Str("Cost")))) << "a locked row shows no upgrade cost";

    // Moves the cards on to the rows from 5, so that row 6 is sure to have one; earlier card
    // pointers may now show other rows, which is why CardOf is called again.
    grid->cardWrap->RepositionChildren(true, 5);
    Transform* laterLocked = CardOf(grid, 6);
    ASSERT_NE(laterLocked, nullptr);
    EXPECT_TRUE(Shown(laterLocked->Find(cv::Str("Requirement"))));
    EXPECT_FALSE(Shown(laterLocked->Find(cv::Str("Locked"))->GetChild(0))) << "only the first locked row's cost";

    // Page 0 at its home position: d = 1 lies in the first page's width.
    grid->homePosition = grid->scrollView->get_transform()->get_localPosition();
    grid->UpdatePageIndicators(grid->homePosition.x);
    Transform* pages = grid->pageIndicators;
    EXPECT_EQ(pages->GetChild(0)->GetChild(0)->GetComponent<NGUI::UISprite>()->get_color().a, 1.0f);
    EXPECT_EQ(pages->GetChild(1)->GetChild(0)->GetComponent<NGUI::UISprite>()->get_color().a, 0.2f);
    // Scrolling forward moves the view to smaller x, hence the subtraction. A page is 18900 / 4 =
    // 4725 wide, and two and a half pages land in the middle of the third, index 2, away from both
    // borders.
    grid->UpdatePageIndicators(grid->homePosition.x - grid->contentWidth / 4.0f * 2.5f);
    EXPECT_EQ(pages->GetChild(2)->GetChild(0)->GetComponent<NGUI::UISprite>()->get_color().a, 1.0f);
}

TEST_F(FeatureLevelScreenTest, TheDetailOfALockedRowExplainsAndWithNoLockedRowEveryRowIsReachable)
{
    PagedGridPanelA* grid = MakeGrid();
    Transform* locked = CardOf(grid, 5);
    ASSERT_NE(locked, nullptr);
    // OnDetailClick learns which card was pressed from this static, which NGUI sets during a real
    // click. Called without it, the handler would have no card.
    NGUI::UIButton::current = locked->Find(cv::Str("DetailButton"))->GetComponent<NGUI::UIButton>();
    grid->OnDetailClick();
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "feature_leader_level_too_low");
    // The row is selected even though its detail is refused.
    EXPECT_EQ(grid->selectedIndex, 5);

    // Levels are stored by id, and one level on each row leaves nothing locked.
    for (FeatureUnlockRecord* row : *Game::MasterDataRegistry::get_Instance()->get_FeatureUnlockTable()->GetAll())
        FeatureLevelManager::get_Instance()->SetLevel(row->id, 1, false);
    // With no locked row the result is 1000, above all 63 row numbers, so a comparison of a row
    // with it makes every row reachable.
    EXPECT_EQ(FeatureLevelManager::GetFirstLockedNumber(), 1000);
    // Brings the cards to the end of the list, where row 63 gets one.
    grid->cardWrap->RepositionChildren(true, 58);
    Transform* last = CardOf(grid, 63);
    ASSERT_NE(last, nullptr);
    // The table decides: if row 63 has only one level, level 1 is already its maximum and the card
    // hides the available part.
    const bool atMax = RowNumbered(63)->maxLevel <= 1;
    EXPECT_EQ(Shown(last->Find(cv::Str("Available"))), !atMax);
    EXPECT_FALSE(Shown(last->Find(cv::Str("Requirement"))));
}

TEST_F(FeatureLevelScreenTest, ThePopupStepsBetweenReachableRowsAndClosesAtTheMaximum)
{
    BuildIndexOverride scene;  // scene 0: the popup is not held back by the scenario
    BuildIndexOverride::index = 0;
    FeatureUpgradePopup* popup = MakePopup();
    auto* args = cv::Array<System::Object*>::New(1);
    (*args)[0] = cv::BoxValue<int32_t>(3);
    // The row number is handed over before ActivatePopup, so the popup is filled with row 3 as
    // soon as it is enabled.
    popup->ReceiveCall(CV_LIT(FeatureUpgradePopup::kSetupCall), args);
    EXPECT_EQ(popup->rowNumber, 3);
    Game::PopupManager::GetInstance()->ActivatePopup(FeatureUpgradePopup::kPopupId, 0);
    Transform* p = popup->get_transform();
    FeatureUnlockRecord* row3 = RowNumbered(3);
    EXPECT_EQ(TextOf(p->GetChild(0)->GetChild(1)), "Lv.1/" + std::to_string(row3->maxLevel));
    EXPECT_EQ(TextOf(p->GetChild(1)->GetChild(1)), "Lv.2/" + std::to_string(row3->maxLevel));
    // The cost of going from level 1 to 2 is the base plus one step.
    EXPECT_EQ(TextOf(p->GetChild(2)->GetChild(0)), "need " + std::to_string(row3->costBase + row3->costPerLevel));
    EXPECT_EQ(TextOf(p->GetChild(2)->GetChild(3)), "0") << "no held entry: the fixed text";
    // Three steps from row 3 would reach 6; the popup has to stop before the first locked row.
    for (int32_t i = 0; i < 3; ++i)
        popup->OnNextClick();
    EXPECT_EQ(popup->rowNumber, 4) << "row 5 is the first locked one";
    // Six steps back from row 4 are more than there are rows, so the number has to stop at 1.
    for (int32_t i = 0; i < 6; ++i)
        popup->OnPreviousClick();
    EXPECT_EQ(popup->rowNumber, 1);
    EXPECT_EQ(TextOf(p->GetChild(0)->GetChild(2)), "Not built") << "level 0's effect";

    // The field is set directly, past the stepping, so OnEnable is called to fill the popup from
    // row 2.
    popup->rowNumber = 2;
    popup->OnEnable();
    FeatureUnlockRecord* row2 = RowNumbered(2);
    // Popup 43 shown for the upgrade: its success part, not its failure part.
    VexraEngine::GameObject* result = MakeSceneChild(nullptr, "Popup43");
    // Kept off while its parts are attached, so the result popup is not enabled half built.
    result->SetActive(false);
    auto* effect = result->AddComponent<Game::EffectPopupC>();
    effect->successPart = MakeSceneChild(result->get_transform(), "Success")->get_transform();
    effect->failurePart = MakeSceneChild(result->get_transform(), "Failure")->get_transform();
    auto* successLabel = MakeSceneChild(effect->successPart->get_transform(), "Label")->AddComponent<NGUI::UILabel>();
    auto* failureLabel = MakeSceneChild(effect->failurePart->get_transform(), "Label")->AddComponent<NGUI::UILabel>();
    // The result popup has to be registered before OnUpgraded, which shows it by its id.
    ASSERT_TRUE(Game::PopupManager::GetInstance()->OpenPopup(Game::EffectPopupC::kPopupId, 0, 1, result->get_transform(),
                                                             effect, cv::EmptyString(), cv::EmptyString(), false, 1));
    // Called as the answer to an upgrade would be, with the maximum as the new level, so one call
    // covers the stored level, the success message and the closing.
    popup->OnUpgraded(row2->id, row2->maxLevel);
    EXPECT_EQ(Utf8Of(successLabel->get_text()),
              Utf8Of(Game::Localization::Get(CV_LIT(FeatureUpgradePopup::kUpgradedKey))))
        << "an upgrade is presented as a success";
    EXPECT_TRUE(cv::Str::IsNullOrEmpty(failureLabel->get_text()));
    EXPECT_EQ(FeatureLevelManager::get_Instance()->GetLevel(row2->id), row2->maxLevel);
    EXPECT_FALSE(popup->get_gameObject()->get_activeSelf()) << "refilled at the maximum, the popup closes";
    // The table has no row 999, so the popup has nothing to show when it is activated and has to
    // switch itself off again.
    popup->rowNumber = 999;
    Game::PopupManager::GetInstance()->ActivatePopup(FeatureUpgradePopup::kPopupId, 0);
    EXPECT_FALSE(popup->get_gameObject()->get_activeSelf()) << "a row number naming no row closes it";
}
}  // namespace FeatureLevelScreenTests
