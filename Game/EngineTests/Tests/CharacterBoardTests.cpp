// Popup 8, the character growth board, on scene objects over the compiled-in master rows with a
// patched board: the triangle's places and the page that ends early, the previous-row rule, costs
// and stat values (a level of 2^31 - 1 included), the fill bars, the stats block, the node detail,
// the level-up's refusals and its command 43 with the answer's new level.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Units/NodeBoardManager.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Board/CharacterBoardPanel.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"

namespace CharacterBoardTests
{
using Game::CharacterBoardPanel;
using Game::ScreenParts::ChildAt;
using Game::ScreenParts::PartAt;
using VexraEngine::Transform;

// The patched character row with this id has the groupKey board_t, which the cells made by Layout
// carry too.
constexpr int32_t kCharacter = 100002;
constexpr int32_t kNode = 913001;  // costBase 5, costStep 3, statBase 10, statStep 4, maxLevel 3
// Layout numbers its cells upwards from here without gaps, so a cell's id is this plus its index
// over the whole board: slot 0 of the second page is kFirstCell + 21.
constexpr int32_t kFirstCell = 915001;
// The unit's serial as given to Setup and sent with the command; a serial of 0 stands for no unit.
constexpr int64_t kSerial = 5501;

// The requests sent so far, each as "code text1 text2". The list outlives a test, so SetUp empties
// it.
std::vector<std::string>& BoardSent()
{
    static std::vector<std::string> sent;
    return sent;
}
// The strong handle keeps the last request's callback alive while only the test refers to it;
// g_BoardAnswer is the plain pointer used to invoke it.
uint32_t g_BoardAnswerHandle = 0;
Game::RequestDone* g_BoardAnswer = nullptr;

// Stands in for the real sender: it notes the request, keeps the callback and reports success. No
// answer comes until a test invokes g_BoardAnswer, so a test controls when the reply arrives.
bool BoardSender(Game::UserValueRecord* record, Game::RequestDone* callback)
{
    BoardSent().push_back(std::to_string(record->code) + " " + Utf8Of(record->text1) + " " + Utf8Of(record->text2));
    // Only the latest callback is kept; the handle of the one before must be freed first or it
    // would leak.
    if (g_BoardAnswerHandle != 0)
        cv::FreeHandle(g_BoardAnswerHandle);
    g_BoardAnswerHandle = cv::NewStrongHandle(callback);
    g_BoardAnswer = callback;
    return true;
}

// A test calls Layout for the cells, OwnMaterial for the stock and MakePanel for the objects, then
// Setup to show the board. Levels, stock and master rows live in shared registries outside the
// panel, so a change made after Setup needs a redraw before the labels are read.
class CharacterBoardTest : public FieldSceneTest
{
protected:
    CharacterBoardPanel* panel = nullptr;
    // Holds the panel for the length of the test; 0 means MakePanel never ran and there is nothing
    // to free.
    uint32_t panelHandle = 0;

    void SetUp() override
    {
        FieldSceneTest::SetUp();
        Game::RequestParams::SetSender(&BoardSender);
        BoardSent().clear();
        g_BoardAnswer = nullptr;
        // Both stores are singletons, so stock and levels from an earlier test would otherwise
        // count here.
        Game::MaterialInventory::get_Instance()->Clear();
        Game::NodeBoardManager::get_Instance()->Clear();
        // Fixes the text for a node at level 0, so the tests can compare with "new" whatever the
        // real wording is.
        Game::Localization::SetOverride(CV_LIT(CharacterBoardPanel::kNotYetKey), CV_LIT(u"new"));
        Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
        // Borrowed from an existing row so that the patched node has a stat key the game knows;
        // the detail test finds its bonus under label 6.
        const std::string stat = Utf8Of(data->get_SceneObjectTable()->Get(113000)->statKey);
        // With this row a level L costs 5 + 3 * L to raise and, from level 1 on, is worth 10 + 4 *
        // (L - 1): level 1 costs 8 and gives 10, level 2 costs 11 and gives 14.
        ASSERT_GT(data->get_SceneObjectTable()->MergeAllJson(cv::Str(
                      (R"([{"id":913001,"no":93001,"statKey":")" + stat +
                       R"(","maxLevel":3,"baseValue":10,"valuePerLevel":4,"materialKey":"mat_node_00","costBase":5,)"
                       R"("costPerLevel":3,"iconKey":"icon_node_t"}])")
                          .c_str())),
                  0);
        ASSERT_TRUE(data->get_CharacterTable()->MergeRecordJson(cv::Str(R"({"id":100002,"groupKey":"board_t"})")));
    }
    void TearDown() override
    {
        // A static that clicks may have set; cleared so that it does not point at an object of
        // this test later.
        NGUI::UIButton::current = nullptr;
        // A box left open would keep the manager busy into the next test.
        if (Game::MessageBoxManager::IsBusy())
            Game::MessageBoxManager::LastDialog()->open = false;
        Game::RequestParams::SetSender(nullptr);
        if (g_BoardAnswerHandle != 0)
            cv::FreeHandle(g_BoardAnswerHandle);
        // The handle is a global, so it goes back to 0; otherwise the next BoardSender call would
        // free it a second time.
        g_BoardAnswerHandle = 0;
        // No reset is needed here: the test framework makes a new fixture object for each test.
        if (panelHandle != 0)
            cv::FreeHandle(panelHandle);
        Game::Localization::ClearOverrides();
        FieldSceneTest::TearDown();
    }
    // The board's cells: page 1 holds `nodesOnFirstPage` nodes, then empty cells to 21; `pages`
    // full pages follow, the last one cut after `lastPageCells` cells.
    static void Layout(int32_t nodesOnFirstPage, int32_t fullPages = 0, int32_t lastPageCells = 0)
    {
        std::string json = "[";
        int32_t id = kFirstCell;
        // Appends one cell and moves on to the next id. The comma depends on whether anything
        // follows the opening bracket, and id and no are the same number.
        auto add = [&](int32_t page, int32_t row, int32_t slot, int32_t node) {
            json += (json.size() > 1 ? "," : "") + std::string(R"({"id":)") + std::to_string(id) + R"(,"no":)" +
                    std::to_string(id) + R"(,"groupKey":"board_t","page":)" + std::to_string(page) + R"(,"row":)" +
                    std::to_string(row) + R"(,"slot":)" + std::to_string(slot) + R"(,"objectId":)" + std::to_string(node) + "}";
            ++id;
        };
        // Walks a triangle whose row r has r cells, 1 + 2 + ... + 6 = 21 in all, and stops after
        // `cells`. Indices from `nodes` on get objectId 0, an empty cell. Rows count from 1 here,
        // slots from 0.
        auto page = [&](int32_t number, int32_t nodes, int32_t cells) {
            int32_t index = 0;
            for (int32_t row = 1; row <= 6; ++row)
                for (int32_t k = 0; k < row && index < cells; ++k, ++index)
                    add(number, row, k, index < nodes ? kNode : 0);
        };
        page(1, nodesOnFirstPage, 21);
        // Only the last of these pages is cut, and a lastPageCells of 0 leaves it whole.
        // Layout(10, 5, 4) gives page 1 with 10 nodes and 11 empty cells, pages 2 to 5 full and
        // page 6 with 4 cells.
        for (int32_t p = 0; p < fullPages; ++p)
            page(2 + p, 21, p + 1 == fullPages && lastPageCells > 0 ? lastPageCells : 21);
        json += "]";
        // A failed ASSERT leaves only this function, not the calling test, which is also why
        // Layout has to return void.
        ASSERT_GT(Game::MasterDataRegistry::get_Instance()->get_ObjectPlacementTable()->MergeAllJson(cv::Str(json.c_str())), 0);
    }
    static Transform* Child(Transform* parent, const char* name) { return MakeSceneChild(parent, name)->get_transform(); }
    template <class T>
    static T* Part(Transform* parent, const char* name)
    {
        // Returns the new component, not its object, so nested parts go through get_transform().
        return MakeSceneChild(parent, name)->AddComponent<T>();
    }
    // The order in which children are made matters: the tests reach parts by child index. In the
    // detail 0 is the icon, 1 the material, 2 the level, 3 the amounts and 5 the values; in a node
    // 0 is the icon with its check mark below it, 1 the amounts, 2 the level and 3 the stat.
    void MakePanel()
    {
        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "Popup8");
        panel = root->AddComponent<CharacterBoardPanel>();
        panelHandle = cv::NewStrongHandle(panel);
        Transform* t = root->get_transform();
        Transform* area = Part<NGUI::UIPanel>(t, "Board")->get_transform();
        // The tests read pagesRoot and boardArea, which are not assigned here, so the panel has to
        // get them from this tree itself.
        Transform* pages = Child(Child(area, "Clip"), "Pages");
        for (int32_t p = 0; p < CharacterBoardPanel::kPageCount; ++p)
            Child(pages, "Page");
        panel->pageFillBars = Child(t, "Bars");
        for (int32_t p = 0; p < CharacterBoardPanel::kPageCount; ++p)
            Child(panel->pageFillBars, "Bar");
        panel->nodeDetail = Child(t, "Detail");
        Part<NGUI::UISprite>(panel->nodeDetail, "Icon");
        for (const char* name : {"Material", "Level", "Amounts", "Description"})
            Part<NGUI::UILabel>(panel->nodeDetail, name);
        Transform* values = Child(panel->nodeDetail, "Values");
        Part<NGUI::UISprite>(Part<NGUI::UILabel>(values, "Current")->get_transform(), "Icon");
        Part<NGUI::UILabel>(values, "Next");
        panel->statsBlock = Child(t, "Stats");
        // All these labels share one name and are told apart by their index alone.
        for (int32_t i = 0; i < CharacterBoardPanel::kStatCount; ++i)
            Part<NGUI::UILabel>(panel->statsBlock, "Stat");
        VexraEngine::GameObject* prefab = MakeSceneChild(nullptr, "Node");
        Transform* n = prefab->get_transform();
        Part<NGUI::UISprite>(Part<NGUI::UISprite>(n, "Icon")->get_transform(), "Check");
        Part<NGUI::UILabel>(n, "Amounts");
        Part<NGUI::UILabel>(n, "Level");
        Part<NGUI::UISprite>(n, "Stat");
        // ClickSlot needs the button on each slot, and the tag carries the id of the cell the slot
        // shows.
        prefab->AddComponent<NGUI::UIButton>();
        prefab->AddComponent<Game::IntTag>();
        panel->nodePrefab = prefab;
        // Comes last, once the tree, the fields and the node prefab are all in place.
        panel->Initialise();
    }
    // Both numbers count from 0, so the board's page 6 is page 5 here.
    Transform* Slot(int32_t page, int32_t index) const { return ChildAt(panel->pagesRoot, {page, index}); }
    static std::string LabelOf(Transform* at, std::initializer_list<int32_t> path)
    {
        NGUI::UILabel* label = PartAt<NGUI::UILabel>(at, path);
        return label != nullptr ? Utf8Of(label->get_text()) : "<none>";
    }
    static void OwnMaterial(int32_t count)
    {
        // Looked up by key, so no material id is fixed in the tests.
        Game::MaterialRecord* row = Game::MaterialInventory::FindMaterialRowByKey(cv::Str("mat_node_00"));
        ASSERT_NE(row, nullptr);
        // Cleared first so that the stock is exactly `count` and not added to an earlier amount;
        // the refusal cases call this repeatedly.
        Game::MaterialInventory::get_Instance()->Clear();
        ASSERT_TRUE(Game::MaterialInventory::get_Instance()->AddMaterial(1, 77, row->id, count, false));
    }
    static void SetLevel(int32_t cellIndex, int32_t level)
    {
        // Writes to the shared store only; the panel shows the new level after the next Setup,
        // BuildBoard or BuildPage. The index runs over the whole board, not one page.
        Game::NodeBoardManager::get_Instance()->SetNodeLevel(kCharacter, kFirstCell + cellIndex, level);
    }
    float BarScale(int32_t page) const { return ChildAt(panel->pageFillBars, page)->get_localScale().x; }
    void ClickSlot(int32_t page, int32_t index)
    {
        // Goes through the button's own click handler, so the wiring from slot to detail is tested
        // as well.
        Slot(page, index)->GetComponent<NGUI::UIButton>()->OnClick();
    }
};

TEST(CharacterBoardRules, CostsAndFillScalesFollowTheLevelsAndStayBounded)
{
    Game::SceneObjectRecord node;
    node.costBase = 5;
    node.costPerLevel = 3;
    struct Case
    {
        int32_t level, cost;
    } cases[] = {{-4, 5}, {0, 5}, {1, 8}, {2, 11}, {INT32_MAX, INT32_MAX}};
    // The cost is 5 + 3 * level with negative levels counted as 0. For the largest level the sum
    // does not fit 32 bits and has to stop at INT32_MAX, not wrap round.
    for (const Case& c : cases)
        EXPECT_EQ(CharacterBoardPanel::NodeCost(&node, c.level), c.cost) << c.level;
    node.costPerLevel = -3;
    // The same bound on the other side: a negative step stops at INT32_MIN.
    EXPECT_EQ(CharacterBoardPanel::NodeCost(&node, INT32_MAX), INT32_MIN);
    EXPECT_EQ(CharacterBoardPanel::NodeCost(nullptr, 2), 0);
    // The scale is 83 * level + 63: 83 + 63 = 146 for the first row and 498 + 63 = 561 for the
    // sixth, a full bar.
    EXPECT_FLOAT_EQ(CharacterBoardPanel::FillScale(1), 146.0f);
    EXPECT_FLOAT_EQ(CharacterBoardPanel::FillScale(6), 561.0f);
}

TEST_F(CharacterBoardTest, APageOfTenNodesShowsRowsZeroToThreeInTheirTriangle)
{
    Layout(10, 5, 4);
    OwnMaterial(5);
    MakePanel();
    SetLevel(0, 1);
    panel->Setup(kSerial, kCharacter);
    // Empty cells count too: 21 for the first page, 4 * 21 for the next four and 4 for the last
    // make 109.
    ASSERT_EQ(panel->nodes->get_Count(), 21 * 5 + 4);
    // Ten nodes fill rows of 1, 2, 3 and 4 slots exactly; the eleven empty cells stay hidden.
    for (int32_t index = 0; index < CharacterBoardPanel::kSlotsPerPage; ++index)
        EXPECT_EQ(Slot(0, index)->get_gameObject()->get_activeSelf(), index < 10) << index;
    // Row r holds r + 1 slots centred on x = 0, 160 apart, at y = 150 r + 200.
    Transform* row3 = Slot(0, 6);
    // Slots 6 to 9 form this row at x = -240, -80, 80 and 240, with y = 150 * 3 + 200 = 650.
    EXPECT_FLOAT_EQ(row3->get_localPosition().x, -240.0f);
    EXPECT_FLOAT_EQ(row3->get_localPosition().y, 650.0f);
    EXPECT_FLOAT_EQ(Slot(0, 9)->get_localPosition().x, 240.0f);
    EXPECT_FLOAT_EQ(Slot(0, 0)->get_localPosition().y, 200.0f);
    EXPECT_EQ(Game::IntTag::ValueOn(Slot(0, 9), 0), kFirstCell + 9);
    // Level 1 costs 5 + 3; level 0 costs 5.
    EXPECT_EQ(LabelOf(Slot(0, 0), {1}), "5 / 8");
    EXPECT_EQ(LabelOf(Slot(0, 0), {2}), "Lv.1");
    EXPECT_EQ(LabelOf(Slot(0, 1), {1}), "5 / 5");
    EXPECT_EQ(LabelOf(Slot(0, 1), {2}), "new");
    // The last page ends after four cells: slots 4-20 of page 6 are hidden.
    EXPECT_TRUE(Slot(5, 3)->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(Slot(5, 4)->get_gameObject()->get_activeSelf());
    // Row 0 complete: the fill level is the next cell's row (2).
    EXPECT_FLOAT_EQ(BarScale(0), 83.0f * 2 + 63.0f);
    // Nothing on the second page is raised, so its fill level is the first row: 83 + 63.
    EXPECT_FLOAT_EQ(BarScale(1), 146.0f);
    // Every shown node raised: the empty rows after them fill the bar.
    for (int32_t index = 0; index < 10; ++index)
        SetLevel(index, 1);
    panel->BuildBoard();
    // The full 83 * 6 + 63, although only four of the six rows hold nodes.
    EXPECT_FLOAT_EQ(BarScale(0), 561.0f);
}

TEST_F(CharacterBoardTest, OneNodeAtLevelZeroDisablesTheRowsAfterIt)
{
    Layout(21);
    OwnMaterial(100);
    MakePanel();
    // Cell 0 completes the first row, which opens the second; cell 2 then keeps the second row
    // incomplete, so everything from cell 3 on stays closed.
    SetLevel(0, 2);
    SetLevel(1, 1);  // row 1: slot 2 stays at level 0
    panel->Setup(kSerial, kCharacter);
    auto* enabledIcon = PartAt<NGUI::UISprite>(Slot(0, 2), {0});
    EXPECT_FALSE(enabledIcon->get_isGrey());
    EXPECT_EQ(LabelOf(Slot(0, 2), {2}), "new");
    EXPECT_TRUE(ChildAt(Slot(0, 2), {0, 0})->get_gameObject()->get_activeSelf());
    // Every later row is closed, not just the next one, because each has an incomplete row before
    // it. A closed slot has a grey icon, no level text, no stat sprite and no check mark.
    for (int32_t index = 3; index < 21; ++index)
    {
        SCOPED_TRACE(index);
        EXPECT_TRUE(PartAt<NGUI::UISprite>(Slot(0, index), {0})->get_isGrey());
        EXPECT_EQ(LabelOf(Slot(0, index), {2}), "");
        EXPECT_EQ(Utf8Of(PartAt<NGUI::UISprite>(Slot(0, index), {3})->get_spriteName()), "");
        EXPECT_FALSE(ChildAt(Slot(0, index), {0, 0})->get_gameObject()->get_activeSelf());
    }
    // Every node raised: the whole page is enabled and its bar is full.
    for (int32_t index = 0; index < 21; ++index)
        SetLevel(index, 1);
    panel->BuildBoard();
    EXPECT_FALSE(PartAt<NGUI::UISprite>(Slot(0, 20), {0})->get_isGrey());
    EXPECT_FLOAT_EQ(BarScale(0), 561.0f);
}

// A redraw shows what changed since the last one although the slots keep their definitions,
// nodes and texts: a patched definition (icon and cost), a raised level, a node the board gained
// and a label another writer changed.
TEST_F(CharacterBoardTest, ARedrawShowsPatchedDefinitionsNewLevelsAndRewritesChangedLabels)
{
    Layout(3);
    OwnMaterial(100);
    MakePanel();
    SetLevel(0, 1);
    panel->Setup(kSerial, kCharacter);
    EXPECT_EQ(LabelOf(Slot(0, 0), {2}), "Lv.1");
    EXPECT_EQ(LabelOf(Slot(0, 1), {2}), "new");
    // Reads "100 / 8" at this point: the stock and the cost at level 1.
    const std::string cost = LabelOf(Slot(0, 0), {1});

    // Same id, so the row the slots already refer to is patched: the base cost goes from 5 to 50
    // and the icon changes. At level 2 the cost is then 50 + 3 * 2 = 56.
    ASSERT_TRUE(Game::MasterDataRegistry::get_Instance()->get_SceneObjectTable()->MergeRecordJson(cv::Str(
        R"({"id":913001,"no":93001,"maxLevel":3,"baseValue":10,"valuePerLevel":4,"materialKey":"mat_node_00","costBase":50,)"
        R"("costPerLevel":3,"iconKey":"icon_node_u"})")));
    SetLevel(0, 2);
    SetLevel(1, 1);  // a node the board did not hold
    // Written past the panel, whose own text for this slot has not changed; a redraw that compared
    // only with what it wrote last would leave the "x" standing.
    PartAt<NGUI::UILabel>(Slot(0, 2), {1})->set_text(CV_LIT(u"x"));
    panel->BuildPage(0);
    EXPECT_EQ(Utf8Of(PartAt<NGUI::UISprite>(Slot(0, 0), {0})->get_spriteName()), "icon_node_u");
    EXPECT_NE(LabelOf(Slot(0, 0), {1}), cost) << "the patched cost";
    EXPECT_EQ(LabelOf(Slot(0, 0), {2}), "Lv.2");
    EXPECT_EQ(LabelOf(Slot(0, 1), {2}), "Lv.1");
    EXPECT_NE(LabelOf(Slot(0, 2), {1}), "x");
}

TEST_F(CharacterBoardTest, TheDetailAndStatsShowTheNodeValues)
{
    Layout(3);
    OwnMaterial(4);
    MakePanel();
    SetLevel(0, 1);
    panel->Setup(kSerial, kCharacter);
    ClickSlot(0, 0);
    ASSERT_EQ(panel->selectedNode->id, kFirstCell);
    EXPECT_TRUE(panel->nodeDetail->get_gameObject()->get_activeSelf());
    // Opening the detail hides the bars and dims the board behind it; closing it brings the bars
    // back.
    EXPECT_FALSE(panel->pageFillBars->get_gameObject()->get_activeSelf());
    EXPECT_FLOAT_EQ(panel->boardArea->GetComponent<NGUI::UIPanel>()->get_alpha(), 0.2f);
    Transform* values = panel->nodeDetail->Find(CV_LIT(u"Values"));
    // The value at level 1 is 10 and the next one 10 + 4 = 14.
    EXPECT_EQ(LabelOf(values, {0}), "10");
    EXPECT_EQ(LabelOf(values, {1}), "14");
    EXPECT_EQ(LabelOf(panel->nodeDetail, {2}), "Lv.1");
    // Four owned against a cost of 8: the detail opens even when the level-up could not be paid.
    EXPECT_EQ(LabelOf(panel->nodeDetail, {3}), "4 / 8");
    // Stat code 1 is bonus 0, shown by label 6.
    EXPECT_EQ(LabelOf(panel->statsBlock, {6}), "10");
    EXPECT_EQ(LabelOf(panel->statsBlock, {0}), "0");
    panel->CloseNodeDetail();
    EXPECT_FALSE(panel->nodeDetail->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(panel->pageFillBars->get_gameObject()->get_activeSelf());
}

TEST_F(CharacterBoardTest, ALevelUpSendsCommand43AndTakesTheAnswersLevel)
{
    Layout(3);
    OwnMaterial(20);
    MakePanel();
    SetLevel(0, 1);
    panel->Setup(kSerial, kCharacter);
    ClickSlot(0, 0);
    ASSERT_TRUE(panel->OnLevelUpClicked());
    // The command carries the unit's serial and the id of the cell, not the id of the node
    // definition the cell refers to.
    ASSERT_EQ(BoardSent(), (std::vector<std::string>{"43 5501 915001"}));
    // The answer is made by hand and carries the new level as text; invoking the kept callback
    // delivers it.
    auto* answer = cv::New<Game::UserValueRecord>(43);
    answer->SetD(CV_LIT(u"2"));
    g_BoardAnswer->Invoke(answer);
    EXPECT_EQ(Game::NodeBoardManager::get_Instance()->GetBoard(kCharacter)->GetNodeLevel(kFirstCell), 2);
    EXPECT_EQ(LabelOf(Slot(0, 0), {2}), "Lv.2");
    // The cost moves on to level 2, 5 + 3 * 2 = 11, while the stock still reads 20: this answer
    // brings no change to the material.
    EXPECT_EQ(LabelOf(Slot(0, 0), {1}), "20 / 11");
    EXPECT_EQ(LabelOf(panel->nodeDetail, {2}), "Lv.2");
    EXPECT_EQ(LabelOf(panel->statsBlock, {6}), "14");
}

TEST_F(CharacterBoardTest, LevelUpsAreRefusedWithoutARequest)
{
    Layout(3);
    MakePanel();
    // Each case breaks the rule it names. A level of 2^31 - 1 also costs more than the 100 owned,
    // yet the maximum-level message is expected, so that check has to come before the material
    // check.
    struct Case
    {
        const char* what;
        int64_t serial;
        int32_t owned, level0, level1, clicked;
        const char16_t* key;
    } cases[] = {
        {"no unit", 0, 100, 1, 0, 0, CharacterBoardPanel::kNotAvailableKey},
        {"previous row", kSerial, 100, 0, 0, 1, CharacterBoardPanel::kPreviousRowKey},
        {"maximum level", kSerial, 100, 3, 0, 0, CharacterBoardPanel::kMaxLevelKey},
        {"a level of 2^31 - 1", kSerial, 100, INT32_MAX, 0, 0, CharacterBoardPanel::kMaxLevelKey},
        {"too little material", kSerial, 4, 1, 1, 1, CharacterBoardPanel::kMaterialShortKey},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OwnMaterial(c.owned);
        // The panel is shared by all the cases, so the levels start empty each time and Setup
        // shows them afresh.
        Game::NodeBoardManager::get_Instance()->Clear();
        SetLevel(0, c.level0);
        SetLevel(1, c.level1);
        panel->Setup(c.serial, kCharacter);
        ClickSlot(0, c.clicked);
        EXPECT_FALSE(panel->OnLevelUpClicked());
        const auto length = static_cast<int32_t>(std::char_traits<char16_t>::length(c.key));
        EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), Utf8Of(cv::Str(cv::NewString(c.key, length))));
        // Closed here so that the box of one case does not keep the manager busy for the next.
        if (Game::MessageBoxManager::IsBusy())
            Game::MessageBoxManager::LastDialog()->open = false;
        // The list is not emptied between cases, so a request sent by any of them would show here.
        EXPECT_TRUE(BoardSent().empty());
    }
    // No unit: the stats show placeholders.
    panel->Setup(0, kCharacter);
    // The dash tells a missing unit from a stat that is really 0, which reads "0".
    EXPECT_EQ(LabelOf(panel->statsBlock, {0}), "-");
}
}  // namespace CharacterBoardTests
