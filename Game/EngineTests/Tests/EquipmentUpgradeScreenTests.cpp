// Popup 53 on a layout of the test's own over the compiled-in equipment tables: the empty start,
// the tab switch, the material filter and the grid's cell counts, the enhancement cost's bounds,
// the enhancement and re-roll checks, and answers that lack a field or name an unknown skill.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Screens/Equipment/DetailTabScreen.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "Kits/Corvic/Scanned.h"

namespace EquipmentUpgradeScreenTests
{
using Game::DetailTabScreen;
using Game::UserStorage;
using VexraEngine::GameObject;
using VexraEngine::Transform;

// Child order follows the order of the Part, Label and Sprite calls. The tests reach many objects
// with GetChild(index), so a new child belongs at the end of its parent unless those indices are
// changed too.
Transform* Part(Transform* parent, const char* name) { return MakeSceneChild(parent, name)->get_transform(); }
Transform* Label(Transform* parent, const char* name)
{
    Transform* at = Part(parent, name);
    at->get_gameObject()->AddComponent<NGUI::UILabel>();
    return at;
}
Transform* Sprite(Transform* parent, const char* name)
{
    Transform* at = Part(parent, name);
    at->get_gameObject()->AddComponent<NGUI::UISprite>();
    return at;
}
// A label whose text is null reads as "", so the comparisons below never convert a null string.
// The object must carry a UILabel, because the component is used unchecked.
std::string TextOf(Transform* at)
{
    cv::Str text = at->GetComponent<NGUI::UILabel>()->get_text();
    return text.IsNull() ? std::string() : Utf8Of(text);
}
bool Shown(Transform* at) { return at->get_gameObject()->get_activeSelf(); }

// The requests captured so far, oldest first. The list is static and outlives a test; SetUp and
// TearDown both empty it, so a count such as Sent().size() covers one test.
cv::ScannedVector<Game::UserValueRecord*>& Sent()
{
    static cv::ScannedVector<Game::UserValueRecord*> sent;
    return sent;
}
// Strong handles that keep the captured records and callbacks alive until TearDown, two for each
// request. Clearing the vector alone would lose the handle values without releasing them, so
// TearDown frees each one first.
std::vector<uint32_t>& Held()
{
    static std::vector<uint32_t> held;
    return held;
}
// The callback of the latest request; a newer request replaces it. Tests play the server by
// calling Invoke on it, and it is null until something has been sent.
Game::RequestDone* g_Answer = nullptr;

// Stands in for the network: it stores the request, reports it as sent and does not call the
// callback. The screen's action therefore stays in flight until the test invokes g_Answer, which
// lets a test look at the state in between.
bool CaptureSender(Game::UserValueRecord* record, Game::RequestDone* callback)
{
    Held().push_back(cv::NewStrongHandle(record));
    Held().push_back(cv::NewStrongHandle(callback));
    Sent().push_back(record);
    g_Answer = callback;
    return true;
}

// Counts the char16_t units up to the terminator and builds the string from that length. The text
// must not be null; AnswerOf checks this before it calls.
cv::Str Wide(const char16_t* text)
{
    int32_t length = 0;
    while (text[length] != u'\0')
        ++length;
    return cv::Str(cv::NewString(text, length));
}

// Builds a server answer from two text fields. A null argument leaves its field unset, which is
// how the tests make answers that lack one. For an enhancement, first is the outcome ("1" or "0")
// and second the new level; for a re-roll, second is the comma-separated list of skill ids.
Game::UserValueRecord* AnswerOf(const char16_t* first, const char16_t* second)
{
    auto* answer = cv::New<Game::UserValueRecord>();
    if (first != nullptr)
        answer->SetB(Wide(first));
    if (second != nullptr)
        answer->SetC(Wide(second));
    return answer;
}

// Gives each test an empty equipment and material store, a fixed cost factor, a captured sender
// and a captured log. Helpers build pieces and a whole popup, so a test sets up the screen, calls
// its handlers directly and then reads the labels, the last message key and the captured requests.
class EquipmentUpgradeScreenTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Prefs.Create("equipment-upgrade");
        m_Prefs.NewStart();
        Game::UserProfile* profile = Game::UserProfile::get_Instance();
        profile->CreateNew(CV_LIT(u""), 1, false);
        profile->loaded = true;
        // Covers the highest cost that the tests expect to be payable, 5000 (factor 500 times
        // equipment level 10), while the factor 1e30 goes far beyond it.
        profile->SetCurrencyA(100000);
        UserStorage::get_Instance()->Clear();
        Game::MaterialInventory::get_Instance()->Clear();
        // Set again for every test, because the table is shared and one test leaves other factors
        // in it along the way. Every expected cost below is based on this 500.
        Game::ModelTable::get_Instance()->Set(CV_LIT(DetailTabScreen::kCostFactorKey), cv::Str("500"));
        Game::RequestParams::SetSender(&CaptureSender);
        Sent().clear();
        g_Answer = nullptr;
        // Emptied before the sink is installed, so that CapturedLog::Count sees the lines of this
        // test alone.
        CapturedLog::Lines().clear();
        Game::GameLog::SetSink(&CapturedLog::Capture);
    }
    // Undoes the global hooks first, so that nothing done during the clean-up reaches
    // CaptureSender or the captured log, and leaves the scene teardown of the base fixture to the
    // end.
    void TearDown() override
    {
        Game::GameLog::SetSink(nullptr);
        Game::RequestParams::SetSender(nullptr);
        for (uint32_t handle : Held())
            cv::FreeHandle(handle);
        Held().clear();
        Sent().clear();
        g_Answer = nullptr;
        // A static that outlives the scene, so it is reset before the scene's buttons go away.
        NGUI::UIButton::current = nullptr;
        UserStorage::get_Instance()->Clear();
        m_Prefs.Remove();
        // The box the test left waiting for its answer would hold the busy checks of later suites.
        if (Game::MessageDialog* last = Game::MessageBoxManager::LastDialog())
            last->open = false;
        FieldSceneTest::TearDown();
    }
    // Creates a stored piece and returns its uid. Apart from the two parameters all values are
    // fixed, so two pieces with the same arguments differ by uid alone. Plus levels start at 1 and
    // the card's badge shows one less: level 11 reads "+10".
    static int64_t Piece(int32_t equipmentId, int32_t plusLevel)
    {
        return UserStorage::get_Instance()->Create(1, equipmentId, plusLevel, 0, 10, 0, 3, 0, 0, 0, 0, 0, false);
    }
    // Gives null for a uid that is not in the store. The tests use the result unchecked, so the
    // uid must come from Piece and the store must not have been cleared since.
    static Game::DataEntry* Entry(int64_t uid) { return UserStorage::get_Instance()->GetOrNull(uid); }
    // One grid row of five cells, which is the width behind the counts 20 and 25 and the row index
    // arithmetic in the grid test.
    static GameObject* RowPrefab()
    {
        Transform* row = Part(nullptr, "Row");
        for (int32_t c = 0; c < 5; ++c)
        {
            // All five cells share one name, so they can be told apart by child index but not by a
            // lookup by name.
            Transform* cell = Part(row, "Cell");
            cell->get_gameObject()->AddComponent<Game::ObjectTag>();
            cell->get_gameObject()->AddComponent<NGUI::UIButton>();
            Transform* icon = Sprite(cell, "Icon");
            Sprite(icon, "Frame");
            Label(icon, "Badge");
            Sprite(cell, "Rarity");
            Label(cell, "Level");
            Part(cell, "NewMarker");
            // The three spares take child positions 4 to 6, which makes Lock child 7.
            Part(cell, "Spare4");
            Part(cell, "Spare5");
            Part(cell, "Spare6");
            Part(cell, "Lock");
        }
        return row->get_gameObject();
    }
    // The card becomes child 0 of its parent when it is added first, as MakeScreen does. Its own
    // children are Frame 0, Badge 1, Count 2 and Tint 3; the stats test reads the plus level from
    // child 1 and the "Lv" text from child 2.
    static void Card(Transform* parent)
    {
        Transform* card = Sprite(parent, "Card");
        Sprite(card, "Frame");
        Label(card, "Badge");
        Label(card, "Count");
        Sprite(card, "Tint");
    }
    // Builds the popup's object tree and then adds the screen to it. Content must stay the root's
    // first child. Its children, by index, are StatsRoot 0, Pair 1, Stats 2, Chance 3, SkillColumn
    // 4, SlotColumn 5, Name 6, ActionPanel 7 and NoticePanel 8; the tests use several of these
    // numbers directly.
    DetailTabScreen* MakeScreen()
    {
        GameObject* rootObject = MakeSceneChild(nullptr, "Popup53");
        Transform* root = rootObject->get_transform();
        Transform* content = Part(root, "Content");
        Transform* stats = Part(content, "StatsRoot");
        Card(stats);
        Part(stats, "Placeholder");
        Transform* pair = Part(content, "Pair");
        Card(pair);
        Part(pair, "Placeholder");
        Label(pair, "Caption");
        Label(content, "Stats");
        Label(Part(content, "Chance"), "ChanceText");
        Label(content, "SkillColumn");
        Label(content, "SlotColumn");
        Label(content, "Name");
        Transform* action = Part(content, "ActionPanel");
        Label(Part(action, "ConfirmButton"), "Text");
        Label(action, "CostLabel");
        Label(Part(content, "NoticePanel"), "Notice");
        Label(root, "Name");
        Transform* list = Part(root, "ListPanel");
        GameObject* view = MakeSceneChild(Part(list, "Frame"), "Scroll");
        // An NGUI scroll view works through the panel on its own object, so the panel is added
        // before it.
        view->AddComponent<NGUI::UIPanel>()->set_clipping(NGUI::UIPanel::kSoftClip);
        view->AddComponent<NGUI::UIScrollView>()->movement = NGUI::UIScrollView::kVertical;
        MakeSceneChild(view->get_transform(), "Rows")->AddComponent<NGUI::UIWrapContent>()->itemSize = 120;
        Part(list, "ListModeToggle");
        Label(list, "ListHeader");
        // The object is inactive while the component is added, so the screen's start-up waits for
        // SetActive(true) and finds rowPrefab already set.
        rootObject->SetActive(false);
        auto* screen = rootObject->AddComponent<DetailTabScreen>();
        screen->rowPrefab = RowPrefab();
        rootObject->SetActive(true);
        return screen;
    }
    static Transform* Content(DetailTabScreen* s) { return s->get_transform()->GetChild(0); }
    static std::string Cost(DetailTabScreen* s) { return TextOf(Content(s)->Find(cv::Str("ActionPanel"))->Find(cv::Str("CostLabel"))); }
    // The key of the latest message box. It stays until another box replaces it, so a repeated
    // refusal with the same key looks the same here as no new box.
    static std::string LastKey() { return Utf8Of(Game::MessageBoxManager::LastKey()); }

    GamePrefsFolder m_Prefs;
};

// Covers the popup without a base, then with base and material, and then the tab switches, each of
// which must drop the chosen material.
TEST_F(EquipmentUpgradeScreenTest, StartsWithoutBaseAndTheTabSwitchClearsTheMaterial)
{
    DetailTabScreen* screen = MakeScreen();
    screen->Setup(0);
    Transform* content = Content(screen);
    EXPECT_FALSE(Shown(content->GetChild(3))) << "no chance panel without a base";
    EXPECT_EQ(Cost(screen), "x0");
    EXPECT_TRUE(Shown(content->GetChild(1)->GetChild(1))) << "the material placeholder";
    EXPECT_FALSE(Shown(content->GetChild(1)->GetChild(0)));

    const int64_t base = Piece(210211, 1), material = Piece(210211, 1);
    screen->Setup(base);
    // Set directly instead of through the picking list, so the screen has to be refreshed by hand
    // before the card and the cost follow.
    screen->materialUid = material;
    screen->Refresh();
    EXPECT_TRUE(Shown(content->GetChild(1)->GetChild(0))) << "the material card";
    EXPECT_TRUE(Shown(content->GetChild(3)));
    EXPECT_EQ(Cost(screen), "x5000") << "factor 500 times equipment level 10";
    screen->SwitchTab(1);
    EXPECT_EQ(screen->materialUid, 0);
    EXPECT_EQ(screen->tab, 1);
    // The switch to tab 1 has already cleared the material, so it is set again to show that the
    // way back to tab 0 clears it as well.
    screen->materialUid = material;
    screen->SwitchTab(0);
    EXPECT_EQ(screen->materialUid, 0);
    screen->SwitchTab(7);
    EXPECT_EQ(screen->tab, 0) << "other tab numbers keep the tab";
}

TEST_F(EquipmentUpgradeScreenTest, MaterialsMatchTheBaseAndTheGridRoundsItsCells)
{
    const int64_t base = Piece(210211, 1);
    // Plus level 3 against the base's 1: a material does not need the same plus level.
    const int64_t twin = Piece(210211, 3);
    // Equal to the base except for the first mark, which alone is enough to rule it out.
    const int64_t marked = Piece(210211, 1);
    Entry(marked)->SetFirstMark(1);
    const int64_t otherRarity = Piece(210212, 1);
    const int64_t otherLevel = Piece(210106, 1);
    const int64_t otherType = Piece(210256, 1);  // another slot
    Game::DataEntry* b = Entry(base);
    EXPECT_FALSE(DetailTabScreen::IsMaterialFor(b, b)) << "never the base itself";
    EXPECT_TRUE(DetailTabScreen::IsMaterialFor(b, Entry(twin)));
    for (int64_t uid : {marked, otherRarity, otherLevel, otherType})
        EXPECT_FALSE(DetailTabScreen::IsMaterialFor(b, Entry(uid))) << uid;

    // The grid has at least 20 cells, four rows of five; beyond that the count is rounded up to
    // whole rows, so 21 pieces need five rows and give 25 cells.
    EXPECT_EQ(DetailTabScreen::CellCountFor(0), 20);
    EXPECT_EQ(DetailTabScreen::CellCountFor(20), 20);
    EXPECT_EQ(DetailTabScreen::CellCountFor(21), 25);

    DetailTabScreen* screen = MakeScreen();
    screen->Setup(base);
    // Six pieces are stored. The list applies the same filter as IsMaterialFor, which leaves the
    // twin alone, and opening it hides the content panel.
    screen->OnClickPickMaterial();
    ASSERT_EQ(screen->shownEntries->get_Count(), 1);
    EXPECT_EQ((*screen->shownEntries)[0]->GetUidIfValid(), twin);
    EXPECT_EQ(screen->cellCount, 20);
    EXPECT_FALSE(Shown(Content(screen)));

    // Picking the base lists every piece but the base: 21 of them give 25 cells, the last four cleared.
    UserStorage::get_Instance()->Clear();
    const int64_t first = Piece(210211, 1);
    // Another equipment than the first piece's: picking a base does not apply the material filter.
    for (int32_t i = 0; i < 21; ++i)
        Piece(210001, 1);
    screen->Setup(first);
    screen->OnClickPickBase();
    EXPECT_EQ(screen->shownEntries->get_Count(), 21);
    EXPECT_EQ(screen->cellCount, 25);
    // The last row index, counted from 0: 25 cells in rows of five give indices 0 to 4.
    EXPECT_EQ(screen->wrap->maxIndex, 4);
    ASSERT_EQ(screen->wrap->Rows()->get_Count(), 6);
    Transform* lastRow = (*screen->wrap->Rows())[0];
    // Row objects are reused, so any of them can be filled as any index. Here the first object is
    // filled as index 4, which stands for entries 20 to 24; with 21 entries only entry 20 exists,
    // so cell 0 is filled and cells 1 to 4 are cleared.
    screen->OnInitializeItem(lastRow->get_gameObject(), 0, 4);
    EXPECT_TRUE(Shown(lastRow));
    EXPECT_TRUE(Shown(lastRow->GetChild(0)->GetChild(0)));
    for (int32_t c = 1; c < 5; ++c)
        EXPECT_FALSE(Shown(lastRow->GetChild(c)->GetChild(0))) << "cleared cell " << c;

    UserStorage::get_Instance()->Clear();
    screen->Setup(0);
    screen->OnClickPickBase();
    EXPECT_EQ(screen->cellCount, 20) << "no pieces: four rows of cleared cells";
    EXPECT_EQ(screen->wrap->maxIndex, 3);
    Transform* row0 = (*screen->wrap->Rows())[0];
    screen->OnInitializeItem(row0->get_gameObject(), 0, 0);
    for (int32_t c = 0; c < 5; ++c)
        EXPECT_FALSE(Shown(row0->GetChild(c)->GetChild(0))) << "cleared cell " << c;
    // With 20 cells the last index is 3. Index 4 hides the row object as a whole, unlike a row
    // within range, which stays and has its cells cleared.
    screen->OnInitializeItem(row0->get_gameObject(), 0, 4);
    EXPECT_FALSE(Shown(row0)) << "a row past the last index is hidden";
}

// Goes through the refusals in turn (no material, top level, unusable cost) and then a request
// that passes, followed by a second try while the first is unanswered.
TEST_F(EquipmentUpgradeScreenTest, EnhancementChecksAndCostBounds)
{
    DetailTabScreen* screen = MakeScreen();
    screen->Setup(0);
    screen->OnClickConfirm();
    EXPECT_EQ(LastKey(), "msg_equip_choose_material_first") << "checked before the base";

    // Level 11 is the top and is refused even with a valid material; level 10 is the highest that
    // can still be enhanced, and it is the one sent further down.
    const int64_t atTen = Piece(210211, 10), atEleven = Piece(210211, 11), material = Piece(210211, 1);
    screen->Setup(atEleven);
    screen->materialUid = material;
    screen->OnClickConfirm();
    EXPECT_EQ(LastKey(), "msg_equip_enhance_max_level");

    // A cost factor the server patched to NaN or beyond the currency refuses with the shortage message.
    screen->Setup(atTen);
    for (const char* factor : {"NaN", "1e30", "-5"})
    {
        Game::ModelTable::get_Instance()->Set(CV_LIT(DetailTabScreen::kCostFactorKey), cv::Str(factor));
        // Set on every pass, so that a missing material cannot be the cause of the refusal.
        screen->materialUid = material;
        screen->SendEnhanceRequest();
        EXPECT_EQ(LastKey(), Utf8Of(Game::RewardKinds::InsufficientCoinKey())) << factor;
        EXPECT_TRUE(Sent().empty()) << factor;
    }
    // LastKey is the same after all three factors, so this count is what shows that each of them
    // was refused by itself.
    EXPECT_EQ(CapturedLog::Count("Equipment enhancement: the cost factor gives no cost"), 3u);

    Game::ModelTable::get_Instance()->Set(CV_LIT(DetailTabScreen::kCostFactorKey), cv::Str("500"));
    screen->materialUid = material;
    screen->OnClickConfirm();
    // Called in place of answering the confirmation box that OnClickConfirm opens. The request
    // carries the base's uid in text1 and the material's in text2.
    screen->SendEnhanceRequest();
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0]->code, 77);
    EXPECT_EQ(Utf8Of(Sent()[0]->text1), std::to_string(atTen));
    EXPECT_EQ(Utf8Of(Sent()[0]->text2), std::to_string(material));
    screen->OnClickConfirm();
    // g_Answer has not been invoked, so the first request is still in flight and neither the click
    // nor the direct call adds another.
    screen->SendEnhanceRequest();
    EXPECT_EQ(Sent().size(), 1u) << "the confirm is inactive while the action is in flight";
}

// The cost per level comes from the item parameter row the parameter store copies once; a server
// patch of that row cannot carry 1e30 or NaN (a 32-bit integer column; NaN is no JSON number), and
// a patch it takes stays out of the store until the store is built again.
TEST_F(EquipmentUpgradeScreenTest, ACostRowPatchIsRefusedOutOfRangeAndLeavesTheStoreAsItWas)
{
    Game::ItemParameterTable* table = Game::MasterDataRegistry::get_Instance()->get_ItemParameterTable();
    constexpr int32_t kCostRow = 245021;
    ASSERT_NE(table->Get(kCostRow), nullptr);
    const std::string original = Utf8Of(table->GetRecordJson(kCostRow));
    // Builds a list with one single-record patch. The value goes into the JSON without quotes, so
    // "900" becomes a number and NaN a bare word. The id in the text repeats kCostRow by hand, and
    // the two must stay equal.
    auto patch = [](const char* value) {
        auto* p = cv::New<Game::MasterTablePatch>();
        p->tableName = cv::Str("ItemParameterRecord");
        p->mode = Game::MasterTablePatch::kOneRecord;
        p->json = cv::Str((std::string(R"({"id":245021,"no":21,"nameKey":"equipment_level_cost","value":)") + value + "}").c_str());
        auto* list = cv::New<cv::List<Game::MasterTablePatch*>>();
        list->Add(p);
        return list;
    };
    for (const char* value : {"1e30", "NaN"})
    {
        CapturedLog::Lines().clear();
        // The return value is 1 for a refused patch here and 0 for the accepted ones below.
        EXPECT_EQ(Game::ServerResultHandlers::ApplyMasterPatches(patch(value)), 1) << value;
        EXPECT_EQ(CapturedLog::Count("Master-data patch of table \"ItemParameterRecord\" refused: "), 1u) << value;
        EXPECT_EQ(Utf8Of(table->GetRecordJson(kCostRow)), original) << value;
    }

    DetailTabScreen* screen = MakeScreen();
    const int64_t base = Piece(210211, 3);
    Game::DataEntry* entry = UserStorage::get_Instance()->GetOrNull(base);
    // The level of the equipment row, which the cost is multiplied by, not the piece's plus level
    // 3.
    const int32_t level = entry->get_Second()->level;
    EXPECT_EQ(Game::ServerResultHandlers::ApplyMasterPatches(patch("900")), 0);
    EXPECT_EQ(table->Get(kCostRow)->value, 900);
    // 500 is the factor that SetUp stored. For equipment level 10 the cost stays 5000, although
    // the row now reads 900.
    EXPECT_EQ(DetailTabScreen::EnhanceCost(entry), 500 * level) << "the store keeps the value it holds";
    screen->Setup(base);
    screen->materialUid = Piece(210211, 1);
    screen->SendEnhanceRequest();
    EXPECT_EQ(Sent().size(), 1u);
    // The table is shared with other tests, so the row gets its first value back; the JSON
    // comparison after it proves that 250 was that value.
    EXPECT_EQ(Game::ServerResultHandlers::ApplyMasterPatches(patch("250")), 0);
    EXPECT_EQ(Utf8Of(table->GetRecordJson(kCostRow)), original);
}

TEST_F(EquipmentUpgradeScreenTest, EnhancementAnswersSetTheLevelOrKeepTheRecord)
{
    DetailTabScreen* screen = MakeScreen();
    const int64_t base = Piece(210211, 3), material = Piece(210211, 1);
    screen->Setup(base);
    screen->materialUid = material;
    screen->SendEnhanceRequest();
    ASSERT_NE(g_Answer, nullptr);
    // Outcome "1" with level 4 raises the piece from 3 to 4. The answer also sets inFlight back to
    // 0, without which the next SendEnhanceRequest would be held back.
    g_Answer->Invoke(AnswerOf(u"1", u"4"));
    EXPECT_EQ(Entry(base)->GetFirstValueIfValid(), 4);
    EXPECT_EQ(screen->pendingResult, 1);
    EXPECT_EQ(screen->resultUid, base);
    EXPECT_EQ(screen->inFlight, 0);

    screen->SendEnhanceRequest();
    g_Answer->Invoke(AnswerOf(u"0", u"4"));
    EXPECT_EQ(screen->pendingResult, -1) << "a failed enhancement is an outcome, not an error";

    // In order: no level, no outcome, a level that is not a number, and no answer record at all.
    for (Game::UserValueRecord* bad : {AnswerOf(u"1", nullptr), AnswerOf(nullptr, u"5"), AnswerOf(u"1", u"x"),
                                       static_cast<Game::UserValueRecord*>(nullptr)})
    {
        // Reset on each pass, because the answer before it left -1 and the check below would pass
        // without any new result.
        screen->pendingResult = 0;
        screen->SendEnhanceRequest();
        g_Answer->Invoke(bad);
        EXPECT_EQ(Entry(base)->GetFirstValueIfValid(), 4) << "the base keeps its record";
        EXPECT_EQ(screen->pendingResult, -1);
    }
    // Four lines for the four bad answers; the complete "0" answer above is a normal outcome and
    // logs nothing.
    EXPECT_EQ(CapturedLog::Count("Equipment enhancement of " + std::to_string(base) + ": the answer lacks"), 4u);
}

TEST_F(EquipmentUpgradeScreenTest, RerollChecksAndAnswers)
{
    DetailTabScreen* screen = MakeScreen();
    const int64_t levelOne = Piece(210001, 1), levelFive = Piece(210106, 1), levelTen = Piece(210211, 1);
    for (int64_t uid : {levelOne, levelFive})
    {
        screen->Setup(uid);
        // The tab decides which action the confirm button checks; on tab 0 the same click would
        // run the enhancement checks.
        screen->SwitchTab(1);
        screen->OnClickConfirm();
        EXPECT_EQ(LastKey(), "msg_equip_cannot_reroll") << "cost 0 rows always refuse";
    }
    screen->Setup(levelTen);
    screen->SwitchTab(1);
    screen->OnClickConfirm();
    EXPECT_EQ(LastKey(), "msg_equip_reroll_material_short") << "no stock";
    // Level 10 at rarity 1 needs one seal: a stock of exactly one proceeds.
    Game::MaterialInventory::get_Instance()->SetCountByKey(910001, CV_LIT(DetailTabScreen::kRerollMaterialKey), 1);
    screen->OnClickConfirm();
    screen->SendRerollRequest();
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0]->code, 78);
    EXPECT_EQ(Utf8Of(Sent()[0]->text1), std::to_string(levelTen));

    const int32_t kept = Entry(levelTen)->GetOptionSkillId(0);
    // The ids are taken as a whole or not at all: 206002 is a known skill, but the unknown id next
    // to it makes the screen drop the entire answer, so option 0 keeps its former id.
    g_Answer->Invoke(AnswerOf(u"0,0,0", u"206002,99999999,0"));
    EXPECT_EQ(Entry(levelTen)->GetOptionSkillId(0), kept) << "an unknown skill id keeps the record";
    EXPECT_EQ(screen->pendingResult, -1);
    EXPECT_EQ(CapturedLog::Count("Equipment re-roll of " + std::to_string(levelTen) + ": the answer lacks"), 1u);

    screen->pendingResult = 0;
    screen->OnClickConfirm();
    screen->SendRerollRequest();
    // Here 0 stands for an option without a skill, which is accepted where an unknown id is not.
    // It keeps its place in afterSkills, so 206005 is found at index 2 of three.
    g_Answer->Invoke(AnswerOf(u"0,0,0", u"206002,0,206005"));
    EXPECT_EQ(screen->pendingResult, 2);
    ASSERT_EQ(screen->afterSkills->get_Count(), 3);
    EXPECT_EQ((*screen->afterSkills)[0], 206002);
    EXPECT_EQ((*screen->afterSkills)[2], 206005);
}
}  // namespace EquipmentUpgradeScreenTests

namespace EquipmentUpgradeScreenTests
{
TEST_F(EquipmentUpgradeScreenTest, StatsShowTheNextGainAndTheNoticeOfAFlaggedRecord)
{
    // A fixed caption, so that the searches for "(Gain ...)" do not depend on the game's own
    // texts.
    Game::Localization::SetOverride(CV_LIT(DetailTabScreen::kGainLabelKey), cv::Str("Gain"));
    DetailTabScreen* screen = MakeScreen();
    Transform* content = Content(screen);
    auto count = [](const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };
    // Profile growth_10_1 grows stats A and C: 0 at level 1, 1 at level 2, 85 at level 11.
    const int64_t fresh = Piece(210211, 1), top = Piece(210211, 11);
    screen->Setup(fresh);
    // From plus level 1 to 2 the bonus goes from 0 to 1. Stats A and C grow, which gives the two
    // matches.
    EXPECT_EQ(count(TextOf(content->GetChild(2)), "(Gain 1)"), 2u) << TextOf(content->GetChild(2));
    Transform* card = content->GetChild(0)->GetChild(0);
    EXPECT_EQ(TextOf(card->GetChild(1)), "") << "no badge below plus level 2";
    EXPECT_EQ(TextOf(card->GetChild(2)), "Lv10");
    screen->Setup(top);
    // Past the top level the next bonus counts as 0, so the shown gain is 0 - 85 = -85 for both
    // growing stats.
    EXPECT_EQ(count(TextOf(content->GetChild(2)), "(Gain -85)"), 2u) << "level 11 has no next growth";
    EXPECT_EQ(TextOf(card->GetChild(1)), "+10");

    // Tab 1: one slot key and no skill give one slot line; the action shows.
    screen->SwitchTab(1);
    EXPECT_EQ(TextOf(content->GetChild(5)), "\n\n- - -\n") << "a line break per stat, then the slot line";
    Transform* action = content->Find(cv::Str("ActionPanel"));
    Transform* notice = content->Find(cv::Str("NoticePanel"));
    EXPECT_TRUE(Shown(action));
    EXPECT_FALSE(Shown(notice));

    // A flagged record shows the special-piece notice even with slots, and its card the fixed level text.
    Game::DataEntry* entry = Entry(top);
    Game::EquipmentRecord* r = entry->get_Second();
    // A copy of the row with 1 in the flag's place, given to this piece alone. Changing r itself
    // would flag the row in the shared table for every later piece and test.
    entry->equipment = cv::New<Game::EquipmentRecord>(
        r->id, r->no, r->nameKey, r->categoryKey, r->rarity, 1, r->level, r->statAMin, r->statAMax, r->statBMin,
        r->statBMax, r->statCMin, r->statCMax, r->statDMin, r->statDMax, r->statEMin, r->statEMax, r->value, r->key1,
        r->key2, r->key3, r->key4, r->key5);
    // The record was swapped behind the screen's back, so the panels and the card change only
    // after a refresh.
    screen->Refresh();
    EXPECT_FALSE(Shown(action));
    EXPECT_TRUE(Shown(notice));
    EXPECT_EQ(TextOf(notice->GetChild(0)), Utf8Of(Game::Localization::Get(CV_LIT(DetailTabScreen::kSpecialPieceKey))));
    EXPECT_EQ(TextOf(card->GetChild(2)), "--");
}

TEST_F(EquipmentUpgradeScreenTest, PendingResultsPickTheTabAndThenRefresh)
{
    DetailTabScreen* screen = MakeScreen();
    const int64_t base = Piece(210211, 3), material = Piece(210211, 1);
    screen->Setup(base);
    // Cleared, so that the first Update has the pending result alone to act on.
    screen->refreshPending = false;
    for (const auto& [result, tab] : {std::pair{2, 1}, std::pair{1, 0}, std::pair{-1, 0}})
    {
        screen->materialUid = material;
        screen->pendingResult = result;
        // A result takes two updates: the first picks the tab (2 goes to tab 1, 1 and -1 to tab
        // 0), resets the result and asks for a refresh; the second carries the refresh out.
        // Setting the material before the first update lets the last check show that it is gone
        // afterwards.
        screen->Update();
        EXPECT_EQ(screen->tab, tab) << result;
        EXPECT_EQ(screen->pendingResult, 0);
        EXPECT_TRUE(screen->refreshPending);
        screen->Update();
        EXPECT_FALSE(screen->refreshPending);
        EXPECT_EQ(screen->materialUid, 0) << "the refresh clears the material";
    }
}
}  // namespace EquipmentUpgradeScreenTests
