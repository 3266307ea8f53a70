// The character collection grid and its entry list (popup 40) on scene objects against the
// loopback game server: the tiles' places, the row that ends the grid, dimmed pictures and board
// totals, the three buttons' popups; the entries of request 1216 through five recycled items, the
// de-duplicated lists, posted texts printed literally and cut, the own entry's refusal and another
// entry's request 1316; and bad answers (an answer for another character, 100,000 entries with
// texts of 1 MB, unknown character ids).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/Localization.h"
#include "Game/Common/Tests/ServerReplyWriter.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/PopupSessionFixture.h"
#include "Game/EngineTests/Tests/RecordingScreen.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Units/NodeBoardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Collection/CharacterCollectionPanel.h"
#include "Game/UI/Screens/Collection/CharacterEntryListPanel.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/NGUIText.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITexture.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace CollectionTests
{
using Game::CharacterCollectionPanel;
using PopupTests::RecordingScreen;
using Game::CharacterEntryListPanel;
using Game::ScreenParts::PartAt;
using GameTests::ClearLog;
using GameTests::LogCount;
using GameTests::LogText;
using GameTests::ReplyWriter;
using VexraEngine::GameObject;
using VexraEngine::Transform;

struct Entry
{
    int64_t key, userId;
    std::string text1, text2;
    int32_t number;
    int64_t postedAt;
};

// A request-1216 answer (mode 0) for the character: the summary, then the first and second list.
std::string EntriesAnswer(int32_t characterId, float score, const std::vector<Entry>& first,
                          const std::vector<Entry>& second, int32_t limitCount = 0)
{
    ReplyWriter w;
    w.Int32(0).Int32(characterId).Int32(50).Int32(1).Text("").Int32(limitCount).Single(score).Text("");
    for (const std::vector<Entry>* list : {&first, &second})
    {
        w.Int32(static_cast<int32_t>(list->size()));
        for (const Entry& e : *list)
            w.BeginPart().Int64(e.key).Int64(e.userId).Text(e.text1).Text(e.text2).Int32(e.number).Text("").Int64(e.postedAt).EndPart();
    }
    return w.Get();
}

class CollectionTest : public PopupSessionTest
{
protected:
    static constexpr int64_t kOwnId = 7;  // the session's player id, the new profile's

    void SetUp() override
    {
        PopupSessionTest::SetUp();
        if (HasFatalFailure())
            return;
        RecordingScreen::Log().clear();
        Game::UserProfile::get_Instance()->CreateNew(CV_LIT(u""), 1, false);
        ASSERT_EQ(Game::UserProfile::get_Instance()->GetPlayerId(), kOwnId);
        m_Server->SetPayload(1316, ReplyWriter().Int32(2).Int32(0).Text("0").Text("0").Text("").Get());
    }
    void TearDown() override
    {
        NGUI::UIButton::current = nullptr;
        if (Game::MessageBoxManager::IsBusy())
            CloseMessageBox();
        PopupSessionTest::TearDown();
    }
    static void CloseMessageBox()
    {
        if (Game::MessageBoxManager::IsBusy())
            Game::MessageBoxManager::LastDialog()->open = false;
    }
    static Game::CharacterTable* Characters() { return Game::MasterDataRegistry::get_Instance()->get_CharacterTable(); }
    // The character table cut to its first `count` rows.
    static void KeepCharacters(int32_t count)
    {
        Game::CharacterTable* table = Characters();
        std::vector<std::string> rows;
        for (int32_t i = 0; i < count; ++i)
            rows.push_back(Utf8Of(table->GetRecordJson(table->GetAt(i)->id)));
        table->Clear();
        for (const std::string& row : rows)
            ASSERT_TRUE(table->MergeRecordJson(cv::Str(row.c_str())));
    }
    static int32_t IdAt(int32_t index) { return Characters()->GetAt(index)->id; }
    static Transform* Child(Transform* parent, const char* name) { return MakeSceneChild(parent, name)->get_transform(); }
    template <class T>
    static T* Part(Transform* parent, const char* name)
    {
        return MakeSceneChild(parent, name)->AddComponent<T>();
    }
    static std::string LabelAt(Transform* at, std::initializer_list<int32_t> path)
    {
        NGUI::UILabel* label = PartAt<NGUI::UILabel>(at, path);
        return label != nullptr ? Utf8Of(label->get_text()) : "<none>";
    }
    static void Click(Transform* button)
    {
        // As the kit clicks it: the button is the current one while its callbacks run.
        button->GetComponent<NGUI::UIButton>()->OnClick();
    }

    // --- The collection -------------------------------------------------------------------------
    static GameObject* TilePrefab()
    {
        GameObject* prefab = MakeSceneChild(nullptr, "Tile");
        Transform* t = prefab->get_transform();
        Part<NGUI::UISprite>(t, "Picture");
        Transform* buttons = Child(t, "Buttons");
        Transform* rank = Part<NGUI::UIButton>(buttons, "Rank")->get_transform();
        Part<NGUI::UILabel>(rank, "Value");
        Part<NGUI::UISprite>(rank, "Icon");
        Part<NGUI::UILabel>(Part<NGUI::UIButton>(buttons, "Board")->get_transform(), "Value");
        Part<NGUI::UIButton>(buttons, "Entries");
        Part<NGUI::UILabel>(t, "Name");
        Part<NGUI::UILabel>(t, "Class");
        prefab->SetActive(false);
        return prefab;
    }
    static CharacterCollectionPanel* OpenCollection()
    {
        GameObject* root = MakeSceneChild(nullptr, "Collection");
        root->SetActive(false);
        Child(Child(root->get_transform(), "Frame"), "Grid");
        auto* panel = root->AddComponent<CharacterCollectionPanel>();
        panel->tilePrefab = TilePrefab();
        root->SetActive(true);
        return panel;
    }
    static Transform* Tile(CharacterCollectionPanel* panel, int32_t index) { return panel->grid->GetChild(index); }

    // --- The entry list -------------------------------------------------------------------------
    static GameObject* ItemPrefab()
    {
        GameObject* prefab = MakeSceneChild(nullptr, "EntryItem");
        Transform* t = prefab->get_transform();
        Child(t, "Frame");
        Part<NGUI::UILabel>(t, "Text1");
        Part<NGUI::UILabel>(t, "Posted");
        Part<NGUI::UILabel>(t, "Text2");
        Transform* number = Child(t, "Number");
        Child(number, "Icon");
        Part<NGUI::UILabel>(number, "Value");
        Part<NGUI::UIButton>(t, "EntryButton");
        return prefab;
    }
    CharacterEntryListPanel* MakeEntryList()
    {
        auto* panel = MakePopup<CharacterEntryListPanel>(40, [](Transform* root) {
            Transform* list = Child(root, "List");
            GameObject* view = MakeSceneChild(Child(list, "Clip"), "View");
            view->AddComponent<NGUI::UIPanel>();
            view->AddComponent<NGUI::UIScrollView>();
            view->AddComponent<NGUI::UIWrapContent>()->itemSize = 100;
            Child(list, "Empty");
            Transform* header = Child(root, "Header");
            Transform* top = Child(header, "Top");
            Part<NGUI::UITexture>(top, "Picture");
            Child(top, "Frame");
            Part<NGUI::UISprite>(top, "ClassIcon");
            Child(header, "Spacer");
            Part<NGUI::UILabel>(Child(header, "Score"), "Value");
            Child(root, "Buttons");
            Transform* texts = Part<NGUI::UILabel>(root, "Texts")->get_transform();
            Part<NGUI::UILabel>(texts, "Class");
            Part<NGUI::UILabel>(texts, "Profile");
        });
        panel->itemPrefab = ItemPrefab();
        return panel;
    }
    // Popup 40 opened for the character as the collection's button opens it, its answer awaited.
    CharacterEntryListPanel* OpenEntries(int32_t characterId, const std::string& answer)
    {
        m_Server->SetPayload(1216, answer);
        CharacterEntryListPanel* panel = MakeEntryList();
        const size_t before = SettledSeenCount();
        Game::PopupManager::GetInstance()->ShowPopup40Variant2(characterId);
        EXPECT_TRUE(Answered(before)) << LogText();
        Step();
        return panel;
    }
    bool Reloaded(CharacterEntryListPanel* panel, const std::string& answer)
    {
        m_Server->SetPayload(1216, answer);
        const size_t before = SettledSeenCount();
        panel->Reload();
        const bool answered = Answered(before);
        Step();
        return answered;
    }
    size_t SeenOf(int32_t code) const
    {
        size_t n = 0;
        for (const GameTests::SeenFrame& seen : m_Server->Seen())
            n += seen.Int("code") == code ? 1 : 0;
        return n;
    }
    static std::vector<int64_t> Keys(CharacterEntryListPanel* panel)
    {
        std::vector<int64_t> keys;
        for (Game::GroupEntry* entry : *panel->entries)
            keys.push_back(entry->key);
        return keys;
    }
    static int32_t ActiveItems(CharacterEntryListPanel* panel)
    {
        Transform* items = panel->wrapContent->get_transform();
        int32_t active = 0;
        for (int32_t i = 0; i < items->get_childCount(); ++i)
            active += items->GetChild(i)->get_gameObject()->get_activeSelf() ? 1 : 0;
        return active;
    }
    static void ClickEntry(CharacterEntryListPanel* panel, int32_t listIndex)
    {
        Transform* item = panel->wrapContent->RowAt(listIndex);
        ASSERT_NE(item, nullptr) << listIndex;
        Click(Game::UIManager::FindNamed(item, CharacterEntryListPanel::kEntryButtonName));
    }
};

// Ten rows make eight tiles (rows 2-9) at the grid's places; a tile shows its character's picture
// (dimmed without a unit of it), rank, board total (0 without a board) and texts.
TEST_F(CollectionTest, TenRowsMakeEightTilesAtTheGridsPlacesWithDimmedPicturesAndBoardTotals)
{
    KeepCharacters(10);
    const int32_t owned = IdAt(3), boarded = IdAt(4);
    Game::CharacterUnitModel* unit = Game::CharacterUnitModel::Create(501, owned, 0, 0, 1, 0);
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(Game::UnitRosterManager::get_Instance()->AddUnit(unit, false));
    Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
    const int32_t cell = 115000;
    const int32_t nodeValue = Game::SceneObjectTable::ValueAt(
        data->get_SceneObjectTable()->Get(data->get_ObjectPlacementTable()->Get(cell)->objectId), 3);
    ASSERT_GT(nodeValue, 0);
    Game::NodeBoardManager::get_Instance()->SetNodeLevel(boarded, cell, 3);
    Game::NodeBoardManager::get_Instance()->SetNodeLevel(boarded, cell + 1, 0);
    Game::Localization::SetOverride(cv::Str((std::to_string(owned) + "_text").c_str()), CV_LIT(u"Owned one"));

    CharacterCollectionPanel* panel = OpenCollection();
    ASSERT_EQ(panel->grid->get_childCount(), 8);
    const float xs[] = {-375.0f, -125.0f, 125.0f, 375.0f};
    for (int32_t i = 0; i < 8; ++i)
    {
        Transform* tile = Tile(panel, i);
        EXPECT_EQ(tile->get_localPosition().x, xs[i % 4]) << i;
        EXPECT_EQ(tile->get_localPosition().y, i < 4 ? 70.0f : -70.0f) << i;
        const int32_t id = IdAt(i + 2);
        EXPECT_EQ(Game::IntTag::ValueOn(tile, 0), id);
        auto* picture = PartAt<NGUI::UISprite>(tile, {0});
        EXPECT_EQ(Utf8Of(picture->get_spriteName()), Utf8Of(Characters()->Get(id)->assetKey));
        EXPECT_EQ(picture->get_isGrey(), id != owned) << id;
        EXPECT_EQ(LabelAt(tile, {1, 0, 0}), "0") << "no rank values yet";
        EXPECT_EQ(Utf8Of(PartAt<NGUI::UISprite>(tile, {1, 0, 1})->get_spriteName()), "chara_rank_1");
        EXPECT_EQ(LabelAt(tile, {1, 1, 0}), id == boarded ? std::to_string(nodeValue) : "0") << "a node below level 1 adds nothing";
    }
    EXPECT_EQ(LabelAt(Tile(panel, 1), {2}), "Owned one");
    EXPECT_EQ(LabelAt(Tile(panel, 1), {3}), Utf8Of(Game::Localization::Get(cv::Str((std::to_string(Characters()->Get(owned)->classId) + "_text").c_str()))));

    // Shown again after the roster lost the unit: dimmed.
    Game::UnitRosterManager::get_Instance()->mainUnits->Clear();
    panel->get_gameObject()->SetActive(false);
    panel->get_gameObject()->SetActive(true);
    EXPECT_TRUE(PartAt<NGUI::UISprite>(Tile(panel, 1), {0})->get_isGrey());
}

// The row numbered 201 ends the grid though later rows have smaller numbers; the grid keeps the
// whole table's block.
TEST_F(CollectionTest, TheRowNumbered201EndsTheGrid)
{
    KeepCharacters(10);
    Characters()->GetAt(5)->no = 201;
    Characters()->GetAt(7)->no = 3;
    CharacterCollectionPanel* panel = OpenCollection();
    ASSERT_EQ(panel->grid->get_childCount(), 3);
    EXPECT_EQ(Game::IntTag::ValueOn(Tile(panel, 2), 0), IdAt(4));
    EXPECT_EQ(Tile(panel, 0)->get_localPosition().y, 70.0f);
}

// The three buttons of a tile open popups 39, 8 and 40 for its character; popup 40 loads its
// entries (and asks nothing while it has no character).
TEST_F(CollectionTest, ATilesButtonsOpenPopups39And8AndTheEntryList)
{
    KeepCharacters(6);
    for (int32_t id : {39, 8})
        MakePopup<RecordingScreen>(id, [](Transform*) {});
    CharacterEntryListPanel* entries = MakeEntryList();
    m_Server->SetPayload(1216, EntriesAnswer(IdAt(3), 1.0f, {}, {}));
    CharacterCollectionPanel* panel = OpenCollection();
    Transform* buttons = Tile(panel, 1)->GetChild(1);
    const std::string id = std::to_string(IdAt(3));
    Click(buttons->GetChild(0));
    Click(buttons->GetChild(1));
    EXPECT_EQ(RecordingScreen::Log(), (std::vector<std::string>{"ScrollContainerPanel.Setup(" + id + ")hidden",
                                                              "ItemDetailPanel.Setup(null," + id + ")hidden"}));
    // Popup 42's confirm reloads popup 40: before any character was chosen it asks nothing.
    const size_t before = SettledSeenCount();
    Game::PopupManager::GetInstance()->ShowPopup40();
    Step(3);
    EXPECT_EQ(m_Server->SeenCount(), before);
    Click(buttons->GetChild(2));
    EXPECT_TRUE(Open(40));
    EXPECT_EQ(entries->characterId, IdAt(3));
    ASSERT_TRUE(Answered(before)) << LogText();
    EXPECT_EQ(m_Server->Seen().back().Int("selectC"), IdAt(3));
    EXPECT_EQ(m_Server->Seen().back().Int("mainArg"), 0);
}

// Seven entries (one listed in both lists, shown once at its place in the second) go through the
// five items as the list scrolls; posted markup prints literally and the header shows the
// character.
TEST_F(CollectionTest, SevenEntriesGoThroughFiveItemsOnceEachWithTheirMarkupShownLiterally)
{
    const int32_t id = IdAt(3);
    const std::string markup = "[ff0000]red[-] [url=http://x]link[/url]";
    const std::vector<Entry> second = {{11, 20, "first", "a", 1, 1767225600},
                                       {12, kOwnId, "mine", "b", 2, 1767225600},
                                       {13, 21, "in both (second)", "c", 3, 1767225600},
                                       {14, 22, markup, "d", 4, 1767225600}};
    const std::vector<Entry> first = {{13, 21, "in both (first)", "c", 3, 0}, {15, 23, "e", "e", 5, 1767312000},
                                      {16, 24, "f", "f", 6, 0}, {17, 25, "g", "g", 7, 0}};
    Game::Localization::SetOverride(cv::Str((std::to_string(id) + "_text").c_str()), CV_LIT(u"Hero"));
    CharacterEntryListPanel* panel = OpenEntries(id, EntriesAnswer(id, 2.5f, first, second));
    EXPECT_EQ(Keys(panel), (std::vector<int64_t>{11, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(Utf8Of(panel->entries->get_Item(2)->text1), "in both (second)");
    Transform* root = panel->get_transform();
    EXPECT_EQ(LabelAt(root, {3}), "Hero");
    EXPECT_EQ(Utf8Of(PartAt<NGUI::UISprite>(root, {1, 0, 2})->get_spriteName()), std::to_string(Characters()->Get(id)->classId));
    EXPECT_TRUE(root->GetChild(1)->GetChild(2)->GetChild(0)->get_gameObject()->get_activeSelf());
    EXPECT_EQ(LabelAt(root, {1, 2, 0}), "2.5");
    EXPECT_FALSE(root->GetChild(0)->GetChild(1)->get_gameObject()->get_activeSelf()) << "no empty notice";

    ASSERT_EQ(panel->wrapContent->get_transform()->get_childCount(), CharacterEntryListPanel::kItemCount);
    EXPECT_EQ(ActiveItems(panel), 5);
    Transform* shown = panel->wrapContent->RowAt(3);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(LabelAt(shown, {1}), Utf8Of(NGUI::NGUIText::EscapeSymbols(cv::Str(markup.c_str()))));
    EXPECT_EQ(Utf8Of(NGUI::NGUIText::StripSymbols(PartAt<NGUI::UILabel>(shown, {1})->get_text())), markup)
        << "the label prints the posted text as it was posted";
    EXPECT_EQ(LabelAt(shown, {3}), "d");
    EXPECT_EQ(LabelAt(shown, {4, 1}), "4");
    EXPECT_EQ(LabelAt(shown, {2}), "2026/01/01 00:00");
    EXPECT_EQ(Game::LongTag::ValueOn(shown, 0), 14);

    // Scrolled to the end: the same five items show entries 2-6, none past the last.
    panel->wrapContent->RepositionChildren(true, 4);
    EXPECT_EQ(panel->wrapContent->get_transform()->get_childCount(), 5);
    ASSERT_NE(panel->wrapContent->RowAt(6), nullptr);
    EXPECT_EQ(LabelAt(panel->wrapContent->RowAt(6), {1}), "g");
    EXPECT_EQ(panel->wrapContent->RowAt(7), nullptr);
    EXPECT_EQ(LabelAt(panel->wrapContent->RowAt(4), {2}), "2026/01/02 00:00");
}

// The own id in the list that the mode selects refuses the action with the message and sends
// nothing; in the other list another's entry sends request 1316 (mode 2, the character, the key)
// and the entries load again.
TEST_F(CollectionTest, TheOwnEntrysActionIsRefusedAndAnothersSendsRequest1316)
{
    const int32_t id = IdAt(3);
    const std::vector<Entry> second = {{31, kOwnId, "mine", "", 1, 0}, {32, 40, "theirs", "", 2, 0}};
    const std::vector<Entry> first = {{33, 41, "other", "", 3, 0}};
    const std::string answer = EntriesAnswer(id, 0.0f, first, second);
    CharacterEntryListPanel* panel = OpenEntries(id, answer);
    ASSERT_EQ(Keys(panel), (std::vector<int64_t>{31, 32, 33}));
    const size_t sent = m_Server->SeenCount();
    ClickEntry(panel, 0);
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "entry_list_own_entry");
    CloseMessageBox();
    Step(3);
    EXPECT_EQ(m_Server->SeenCount(), sent);

    m_Server->SetPayload(1216, answer);
    const size_t reloaded = m_Server->SeenCount();
    panel->SetListMode(1);
    ASSERT_TRUE(Answered(reloaded)) << LogText();
    Step();
    const size_t before = SettledSeenCount();
    ClickEntry(panel, 1);
    ASSERT_TRUE(PumpUntil([&] { return SeenOf(1216) >= 3 && m_Client->PendingCount() == 0; })) << LogText();
    std::vector<GameTests::SeenFrame> seen = m_Server->Seen();
    ASSERT_GT(seen.size(), before);
    const GameTests::SeenFrame& action = seen[before];
    EXPECT_EQ(action.Int("code"), 1316);
    EXPECT_EQ(action.Int("leadNumber"), 2);
    EXPECT_EQ(action.Int("selectC"), id);
    EXPECT_EQ(action.fields.at("firstText"), "32");
    EXPECT_EQ(SeenOf(1316), 1u);
}

// An empty answer shows the notice and hides the list; an answer for another character is
// ignored; the limit count decides between popup 42 and the message.
TEST_F(CollectionTest, AnEmptyAnswerShowsTheNoticeAndAnAnswerForAnotherCharacterIsIgnored)
{
    const int32_t id = IdAt(3);
    CharacterEntryListPanel* panel = OpenEntries(id, EntriesAnswer(id, 0.0f, {}, {}));
    Transform* root = panel->get_transform();
    EXPECT_TRUE(panel->entries->get_Count() == 0);
    EXPECT_TRUE(root->GetChild(0)->GetChild(1)->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(panel->wrapContent->get_gameObject()->get_activeSelf());

    ASSERT_TRUE(Reloaded(panel, EntriesAnswer(IdAt(4), 9.0f, {}, {{1, 2, "elsewhere", "", 0, 0}})));
    EXPECT_EQ(panel->entries->get_Count(), 0);
    EXPECT_EQ(LabelAt(root, {1, 2, 0}), "0.0") << "the score of the other character is not shown";
    EXPECT_TRUE(root->GetChild(0)->GetChild(1)->get_gameObject()->get_activeSelf());

    MakePopup<RecordingScreen>(42, [](Transform*) {});
    ASSERT_TRUE(Reloaded(panel, EntriesAnswer(id, 0.0f, {}, {}, 1)));
    panel->OpenPopup42();
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "entry_list_limit_reached");
    CloseMessageBox();
    ASSERT_TRUE(Reloaded(panel, EntriesAnswer(id, 0.0f, {}, {}, 0)));
    panel->OpenPopup42();
    EXPECT_EQ(RecordingScreen::Log(), (std::vector<std::string>{"UiPanelBehaviour03.Setup(" + std::to_string(id) + ")hidden"}));
}

// Outside input: 100,000 entries with texts of 1 MB go through the five items (the texts cut to
// the labels' limits, logged once), an unknown character id stops the header with a log line and
// its answer still lists, and an empty character table builds no tiles.
TEST_F(CollectionTest, HugeAnswersAndUnknownCharactersAreBoundedAndLogged)
{
    const int32_t id = IdAt(3);
    std::vector<Entry> second, first;
    const std::string huge(1 << 20, 'x');
    for (int64_t k = 0; k < 50000; ++k)
        second.push_back({k + 1, 100 + k, "", "", 0, 0});
    for (int64_t k = 0; k < 50000; ++k)
        first.push_back({k + 25001, 100 + k, "", "", 0, 0});  // half of them in both lists
    second[0].text1 = huge;
    second[1].text2 = huge + "\n";
    second[2].text1 = "1\n2\n3\n4\n5";
    ClearLog();
    CharacterEntryListPanel* panel = OpenEntries(id, EntriesAnswer(id, 1.0f, first, second));
    ASSERT_EQ(panel->entries->get_Count(), 75000);
    EXPECT_EQ(panel->wrapContent->get_transform()->get_childCount(), 5);
    Transform* top = panel->wrapContent->RowAt(0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(LabelAt(top, {1}).size(), static_cast<size_t>(CharacterEntryListPanel::kMaxTextLength));
    EXPECT_EQ(LabelAt(panel->wrapContent->RowAt(1), {3}).size(), static_cast<size_t>(CharacterEntryListPanel::kMaxTextLength));
    EXPECT_EQ(LabelAt(panel->wrapContent->RowAt(2), {1}), "1\n2\n3");
    EXPECT_EQ(LogCount("A posted entry text past 3 lines or 240 characters is cut"), 1u) << LogText();

    // A character the table lacks: the header stops, logged; its answer's entries show.
    Game::MasterDataRegistry::get_Instance()->get_CharacterTable()->Clear();
    ClearLog();
    panel->get_gameObject()->SetActive(false);
    panel->Setup(999999);
    m_Server->SetPayload(1216, EntriesAnswer(999999, 0.0f, {}, {{5, 6, "ok", "", 0, 0}}));
    const size_t before = SettledSeenCount();
    panel->get_gameObject()->SetActive(true);
    ASSERT_TRUE(Answered(before)) << LogText();
    Step();
    EXPECT_EQ(LogCount("The character entry list: character 999999 is not in the character table"), 1u) << LogText();
    EXPECT_EQ(Keys(panel), (std::vector<int64_t>{5}));
    CharacterCollectionPanel* grid = OpenCollection();
    EXPECT_EQ(grid->grid->get_childCount(), 0);
}
}  // namespace CollectionTests
