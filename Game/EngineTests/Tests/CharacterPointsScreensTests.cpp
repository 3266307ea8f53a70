// The character points screens on scene objects: the points popup's bonus rows, thresholds, rank
// request and item grid, and the ranking popups' pooled rows, header and other players' names and
// icons. Requests go to a closed port and wait in the client's pending table, where a test answers
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/EngineTests/Tests/ReadyProfile.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Units/CharacterBondManager.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Character/CharacterPointsPopup.h"
#include "Game/UI/Screens/Character/PointsRankingPopup.h"
#include "Game/UI/Screens/RankedEvent/TimedEventPanel.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITexture.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace CharacterPointsScreensTests
{
using Game::CharacterBondManager;
using Game::CharacterPointsPopup;
using Game::PointsRankingPopup;

// The id the bond manager and both popups are driven with. It has to be neither 0 nor -1, because
// the ranking popup's Setup takes both of those as the overall ranking.
constexpr int32_t kBondCharacter = 100002;

// Set-up and tear-down both reset the bond manager, because it is reached through a process-wide
// instance and points, rank or ranking rows left by one test would change the rows, requests and
// labels the next one counts.
class CharacterPointsScreensTest : public GameClockSceneTest
{
protected:
    // The profile is started before the managers are cleared, so the bond points, ranking entries
    // and item lists are empty whatever the profile start put there.
    void SetUp() override
    {
        GameClockSceneTest::SetUp();
        m_Prefs.Create("character-points");
        m_Prefs.NewStart();
        StartReadyProfile();
        CharacterBondManager::get_Instance()->ClearBondAndStage();
        CharacterBondManager::get_Instance()->SetRankEntries(nullptr);
        Game::ItemInventory::get_Instance()->ClearLists();
        // The overrides reduce each text to its bare values, so labels compare exactly: no rank
        // reads "-", a threshold of 1000 reads "1000", and points read "10000/10000".
        Game::Localization::SetOverride(CV_LIT(CharacterPointsPopup::kNoRankKey), CV_LIT(u"-"));
        Game::Localization::SetOverride(CV_LIT(CharacterPointsPopup::kThresholdFormatKey), CV_LIT(u"{0}"));
        Game::Localization::SetOverride(CV_LIT(CharacterPointsPopup::kPointsFormatKey), CV_LIT(u"{0}/{1}"));
        // The lines are emptied before the sink goes in, so a test finds only what was logged
        // after its own set-up.
        CapturedLog::Lines().clear();
        Game::GameLog::SetSink(&CapturedLog::Capture);
    }
    // The sink comes off first, so what the rest of the tear-down logs is not captured. The
    // pending table is cleared while the client instance still exists, and the base tear-down runs
    // last, after the state built on top of it is gone.
    void TearDown() override
    {
        Game::GameLog::SetSink(nullptr);
        Game::ServerClient::Instance()->ClearPending();
        Game::ServerClient::SetInstance(nullptr);
        CharacterBondManager::get_Instance()->ClearBondAndStage();
        CharacterBondManager::get_Instance()->SetRankEntries(nullptr);
        // The current button is a static that a test sets by hand to fake a click. Left set, it
        // would go on pointing at a button of this test's scene.
        NGUI::UIButton::current = nullptr;
        Game::Localization::ClearOverrides();
        m_Prefs.Remove();
        GameClockSceneTest::TearDown();
    }
    // Unanswered requests stay in the table, so tests compare this count before and after a step
    // instead of expecting an absolute number.
    static int32_t PendingOf(int32_t code) { return Game::ServerClient::Instance()->FindPendingByCode(code)->get_Count(); }
    // The last request of the code answered as its default handler had stored the answer.
    static void Answer(int32_t code)
    {
        cv::List<Game::ServerRequest*>* pending = Game::ServerClient::Instance()->FindPendingByCode(code);
        // A fatal assertion leaves only this helper. The calling test goes on, but the failure is
        // recorded and the index below is never computed as -1.
        ASSERT_GT(pending->get_Count(), 0);
        Game::ServerRequest* request = (*pending)[pending->get_Count() - 1];
        // The completion callback runs directly and no response is parsed. The values an answer
        // would bring therefore have to be in the bond manager before this call, as StoreRows puts
        // them.
        request->message->Completed->Invoke(request);
    }
    static std::string Text(VexraEngine::Transform* at, std::initializer_list<int32_t> path = {})
    {
        auto* label = Game::ScreenParts::PartAt<NGUI::UILabel>(at, path);
        return label != nullptr ? Utf8Of(label->get_text()) : "<none>";
    }
    // This looks at the object's own flag and not at its parents, so a part counts as shown even
    // under an inactive parent. A null transform counts as not shown.
    static bool Shown(VexraEngine::Transform* at) { return at != nullptr && at->get_gameObject()->get_activeSelf(); }
    // The object is returned so that a caller can hang children below it, as the TypeIcon under
    // ClassName does.
    static VexraEngine::GameObject* Label(VexraEngine::Transform* parent, const char* name)
    {
        VexraEngine::GameObject* child = MakeSceneChild(parent, name);
        child->AddComponent<NGUI::UILabel>();
        return child;
    }
    static VexraEngine::GameObject* Sprite(VexraEngine::Transform* parent, const char* name)
    {
        VexraEngine::GameObject* child = MakeSceneChild(parent, name);
        child->AddComponent<NGUI::UISprite>();
        return child;
    }

    // Builds the row and cell templates and then the popup tree. The tests reach most parts by
    // child index, so the order of the calls here is part of the contract: adding or moving a
    // child shifts the indexes used below.
    CharacterPointsPopup* MakePointsPopup()
    {
        VexraEngine::GameObject* row = MakeSceneChild(nullptr, "BonusRow");
        VexraEngine::Transform* rowAt = row->get_transform();
        // The row's children by index: 0 Unlocked, 1 LevelName, 2 Bonus, 3 LevelIcon, 4 Frame, 5
        // Threshold. The points test reads 0, 2 and 5.
        MakeSceneChild(rowAt, "Unlocked");
        Label(rowAt, "LevelName");
        Label(rowAt, "Bonus");
        Sprite(rowAt, "LevelIcon");
        MakeSceneChild(rowAt, "Frame");
        Label(rowAt, "Threshold");
        VexraEngine::GameObject* cell = MakeSceneChild(nullptr, "Cell");
        // The tag on the cell holds the stack it shows, and the button lets a click be traced back
        // to the cell. The children are 0 Icon, 1 Frame and 2 New, the badge.
        cell->AddComponent<Game::ObjectTag>();
        cell->AddComponent<NGUI::UIButton>();
        Sprite(cell->get_transform(), "Icon");
        MakeSceneChild(cell->get_transform(), "Frame");
        MakeSceneChild(cell->get_transform(), "New");

        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "CharacterPoints");
        // The root stays inactive while it is built, since Awake runs on the first activation and
        // lays out rows from bonusRowPrefab, which is assigned only at the end.
        root->SetActive(false);
        root->AddComponent<NGUI::UIPanel>();
        // Main is what the popup exposes as contentRoot. Its children by index: 0 Image, 1 Level,
        // 2 Points, 3 MaxPoints, 4 ClassName, 5 Rank, 6 GuideFocus.
        VexraEngine::Transform* main = MakeSceneChild(root->get_transform(), "Main")->get_transform();
        MakeSceneChild(main, "Image")->AddComponent<NGUI::UITexture>();
        VexraEngine::Transform* level = MakeSceneChild(main, "Level")->get_transform();
        Label(level, "LevelName");
        Sprite(level, "LevelIcon");
        Label(main, "Points");
        Label(main, "MaxPoints");
        Sprite(Label(main, "ClassName")->get_transform(), "TypeIcon");
        Label(main, "Rank");
        MakeSceneChild(main, "GuideFocus");
        MakeSceneChild(root->get_transform(), "Sub");
        MakeSceneChild(root->get_transform(), "BonusColumn");
        // The item area holds View at 0 and Placeholder at 1, and the cells are created under
        // View's only child, Grid. That is why the grid test walks GetChild(0) twice.
        VexraEngine::Transform* area = MakeSceneChild(root->get_transform(), "ItemGrid")->get_transform();
        VexraEngine::GameObject* view = MakeSceneChild(area, "View");
        view->AddComponent<NGUI::UIPanel>();
        view->AddComponent<NGUI::UIScrollView>();
        MakeSceneChild(view->get_transform(), "Grid");
        MakeSceneChild(area, "Placeholder");
        auto* popup = root->AddComponent<CharacterPointsPopup>();
        popup->bonusRowPrefab = row;
        popup->gridItemPrefab = cell;
        return popup;
    }
    // Opens the popup as if for the first time with the given points. At 0 points no value is
    // stored at all, so that case also covers a character without a bond record.
    static CharacterPointsPopup* Open(CharacterPointsPopup* popup, int32_t points)
    {
        CharacterBondManager::get_Instance()->ClearBondAndStage();
        if (points > 0)
            CharacterBondManager::get_Instance()->SetBondPoints(kBondCharacter, points);
        popup->Setup(kBondCharacter);
        // Switching the object off first makes each call a real showing. Activating an object that
        // is already active would not run the popup's enable step, and no rank request would
        // follow.
        popup->get_gameObject()->SetActive(false);
        popup->get_gameObject()->SetActive(true);
        return popup;
    }
    GamePrefsFolder m_Prefs;
};

// Awake lays the five rows 88 apart from y = 176 down; each opening unlocks the rows whose
// threshold the points reach (equal included), asks for a rank only from 300 points on, and swaps
// the points label for the top counter at the top threshold.
TEST_F(CharacterPointsScreensTest, PointsUnlockTheirRowsAndAskForARankFrom300)
{
    CharacterPointsPopup* popup = MakePointsPopup();
    popup->get_gameObject()->SetActive(true);
    ASSERT_EQ(popup->bonusColumn->get_childCount(), 5);
    // The positions follow 176 - 88 * i, so row 4 lies at 176 - 352 = -176 and the column is
    // centred on 0.
    std::vector<float> ys;
    for (int32_t i = 0; i < 5; ++i)
        ys.push_back(popup->bonusColumn->GetChild(i)->get_localPosition().y);
    EXPECT_EQ(ys, (std::vector<float>{176, 88, 0, -88, -176}));

    // The cases sit on both sides of the limits: 299 and 300 for the rank request, 999 and 1000
    // for the second row, 9999 and 10000 for the fifth row and the top counter. 0 and 1 show that
    // the first row needs at least one point.
    const struct
    {
        int32_t points;
        int32_t unlocked;
        bool asks;
        bool top;
    } cases[] = {{0, 0, false, false},    {1, 1, false, false},    {299, 1, false, false},
                 {300, 1, true, false},   {999, 1, true, false},   {1000, 2, true, false},
                 {2500, 3, true, false},  {9999, 4, true, false},  {10000, 5, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.points);
        // One popup serves all the cases and nothing is answered inside the loop, so earlier
        // requests are still pending and only the difference belongs to this case.
        const int32_t before = PendingOf(1232);
        Open(popup, c.points);
        EXPECT_EQ(PendingOf(1232) - before, c.asks ? 1 : 0) << "the rank request";
        if (!c.asks)
        {
            EXPECT_EQ(Text(popup->RankLabel()), "-") << "the no-rank text without a request";
        }
        int32_t unlocked = 0;
        for (int32_t i = 0; i < 5; ++i)
        {
            VexraEngine::Transform* row = popup->bonusColumn->GetChild(i);
            const bool on = Shown(row->GetChild(0));
            unlocked += on ? 1 : 0;
            // Red alone tells the two colours apart: cyan has none and the grey has 0.5.
            const ColorRGBAf bonus = row->GetChild(2)->GetComponent<NGUI::UILabel>()->get_color();
            EXPECT_EQ(bonus.r, on ? 0.0f : 0.5f) << "row " << i << ": cyan when unlocked, grey when locked";
            EXPECT_EQ(Text(row, {5}), std::to_string((*CharacterBondManager::get_Instance()->LevelThresholds)[i]))
                << "the threshold label";
        }
        EXPECT_EQ(unlocked, c.unlocked);
        EXPECT_EQ(Shown(popup->contentRoot->GetChild(2)), !c.top) << "the points label";
        EXPECT_EQ(Shown(Game::UIManager::FindNamed(popup->contentRoot, CharacterPointsPopup::kMaxPointsName)), c.top);
    }
    // The popup still holds the last case, 10000 points. The points label is hidden there, but its
    // text is set all the same and can be read.
    EXPECT_EQ(Text(popup->contentRoot, {2}), "10000/10000") << "at the top the points stand for the next threshold too";

    // The rank answer: the stored rank in decimal, none as the no-rank text.
    CharacterBondManager::get_Instance()->SetOrInitStageValue(kBondCharacter, 42);
    // The answer carries no rank itself. The label has to be filled from the 42 stored in the bond
    // manager when the callback runs.
    Answer(1232);
    EXPECT_EQ(Text(popup->RankLabel()), "42");
}

// First the pure cell arithmetic is checked, then the grid on a live popup: empty, with held
// stacks, after a click and after the cell count drops.
TEST_F(CharacterPointsScreensTest, TheGridFillsTheHeldStacksClearsTheRestAndCentresFourColumns)
{
    std::vector<std::pair<float, float>> at;
    for (int32_t i = 0; i < 6; ++i)
    {
        // The first argument is the number of cells and the second the cell's index. Columns lie
        // 110 apart around 0, (column - 1.5) * 110, so index 3 is at 165 and index 4 wraps to -165
        // one row down. The short second row keeps the columns of the first and is not centred by
        // itself.
        const Vector3f p = CharacterPointsPopup::GridCellOffset(6, i);
        at.emplace_back(p.x, p.y);
    }
    EXPECT_EQ(at, (std::vector<std::pair<float, float>>{{-165, 55}, {-55, 55}, {55, 55}, {165, 55}, {-165, -55}, {-55, -55}}));
    // With a single cell there is just one column, so it sits in the middle at x = 0.
    EXPECT_EQ(CharacterPointsPopup::GridCellOffset(1, 0).x, 0.0f);

    // The capacity decides how many cells the popup creates, so it has to be set before the popup
    // is opened.
    Game::UserProfile::get_Instance()->levelInfo->CapacityB = 6;
    CharacterPointsPopup* popup = Open(MakePointsPopup(), 0);
    VexraEngine::Transform* grid = popup->gridArea->GetChild(0)->GetChild(0);
    ASSERT_EQ(grid->get_childCount(), 6);
    // With cells to show, the placeholder beside the view stays hidden.
    EXPECT_FALSE(Shown(popup->gridArea->GetChild(1)));
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(grid->GetChild(i)->GetComponent<Game::ObjectTag>()->get_Target(), nullptr) << "no stacks: cleared";
    // Two stacks of the grid's category and one of another: cells 0 and 1 filled, the rest cleared.
    Game::ItemInventory* items = Game::ItemInventory::get_Instance();
    // The second argument is the stack's key and the third its item id. 203011 and 203012 belong
    // to the grid's category and 203001 does not, so the third stack must not reach a cell.
    ASSERT_TRUE(items->AddItem(1, 71, 203011, 1, false));
    ASSERT_TRUE(items->AddItem(1, 72, 203012, 1, false));
    ASSERT_TRUE(items->AddItem(1, 73, 203001, 1, false));
    // The mark goes by the key as text, so "72" marks the second stack only. Cell 1 then shows its
    // badge and cell 0 does not.
    items->Register(CV_LIT(u"72"));
    popup->RefreshItemGrid();
    // The sprite names are collected from every cell, because a cleared cell must also lose its
    // icon: its name reads as empty text.
    std::vector<std::string> icons;
    for (int32_t i = 0; i < 6; ++i)
        icons.push_back(Utf8Of(grid->GetChild(i)->GetChild(0)->GetComponent<NGUI::UISprite>()->get_spriteName()));
    EXPECT_EQ(icons, (std::vector<std::string>{"icon_item_203011", "icon_item_203012", "", "", "", ""}));
    EXPECT_FALSE(Shown(grid->GetChild(0)->GetChild(2)));
    EXPECT_TRUE(Shown(grid->GetChild(1)->GetChild(2))) << "the marked stack's new badge";
    EXPECT_NE(grid->GetChild(1)->GetComponent<Game::ObjectTag>()->get_Target(), nullptr);
    // The mark is taken back explicitly, since the fixture calls nothing but ClearLists on the
    // inventory.
    items->Unregister(CV_LIT(u"72"));
    items->ClearLists();
    // A cell's click while the character is not owned shows the message and opens no menu.
    NGUI::UIButton::current = grid->GetChild(0)->GetComponent<NGUI::UIButton>();
    // A null unit model is the state of a character the player does not own. The click handler
    // takes no argument, which is why the current button had to be set first.
    popup->unitModel = nullptr;
    popup->OnGridItemClicked();
    EXPECT_TRUE(Shown(popup->contentRoot));
    // With the capacity back at 0 the refresh has no cell to fill, yet the six existing ones are
    // neither destroyed nor detached.
    Game::UserProfile::get_Instance()->levelInfo->CapacityB = 0;
    popup->RefreshItemGrid();
    EXPECT_EQ(grid->get_childCount(), 6) << "cells past the count are left as they are";
}

// Adds the ranking popup's scene and the stored answer rows. The base fixture empties the ranking
// entries around each test, so a test starts without rows until it calls StoreRows.
class PointsRankingTest : public CharacterPointsScreensTest
{
protected:
    // As with the points popup, child order matters. A row has 0 Rank, 1 Name with the icon as its
    // child, 2 Points; the header has the same order; Content has 0 Frame, 1 OwnRank, 2 Empty, 3
    // Notice.
    PointsRankingPopup* MakeRanking()
    {
        m_Atlas = MakeSceneChild(nullptr, "Avatars")->AddComponent<NGUI::UIAtlas>();
        // The atlas knows exactly two sprites: a lower-case avatar to be found and the fallback
        // used for names it lacks.
        for (const char* name : {"hero", "avatar_default"})
        {
            auto* sprite = cv::New<NGUI::UISpriteData>();
            sprite->name = cv::Str(name);
            m_Atlas->spriteList->Add(sprite);
        }
        VexraEngine::GameObject* row = MakeSceneChild(nullptr, "RankRow");
        Label(row->get_transform(), "Rank");
        // The atlas is set on the template's icon, since the popup checks a player's icon name
        // against it before using the name.
        Sprite(Label(row->get_transform(), "Name")->get_transform(), "Icon")->GetComponent<NGUI::UISprite>()->set_atlas(m_Atlas);
        Label(row->get_transform(), "Points");

        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "PointsRanking");
        // Inactive until rowPrefab is assigned below, because the row objects already exist right
        // after the first activation.
        root->SetActive(false);
        root->AddComponent<NGUI::UIPanel>();
        MakeSceneChild(root->get_transform(), "Wait");
        VexraEngine::Transform* content = MakeSceneChild(root->get_transform(), "Content")->get_transform();
        VexraEngine::GameObject* clip = MakeSceneChild(MakeSceneChild(content, "Frame")->get_transform(), "Clip");
        auto* panel = clip->AddComponent<NGUI::UIPanel>();
        // A clip 400 high over rows of 80 has room for five rows at a time, so a list of 25 has to
        // reuse its row objects while scrolling.
        panel->SetRect(0.0f, 0.0f, 400.0f, 400.0f);
        clip->AddComponent<NGUI::UIScrollView>();
        MakeSceneChild(clip->get_transform(), "RankingList")->AddComponent<NGUI::UIWrapContent>()->itemSize = 80;
        VexraEngine::Transform* header = MakeSceneChild(content, "OwnRank")->get_transform();
        Label(header, "Rank");
        Sprite(Label(header, "Name")->get_transform(), "Icon");
        Label(header, "Points");
        MakeSceneChild(content, "Empty");
        Label(content, "Notice");
        auto* popup = root->AddComponent<PointsRankingPopup>();
        popup->rowPrefab = row;
        return popup;
    }
    // Fills the manager as an answer to 1231 would. Row i gets 10000 - i points and rank i + 1,
    // and the player's own values are 2500 points at rank 7, which the header shows.
    static void StoreRows(int32_t count, const std::u16string& name, const std::string& iconText)
    {
        // Each char is widened on its own, which is right for ASCII only, so icon names passed in
        // have to be ASCII.
        const std::u16string icon(iconText.begin(), iconText.end());
        auto* entries = cv::New<cv::List<Game::Response1231Entry*>>();
        for (int32_t i = 0; i < count; ++i)
        {
            auto* entry = cv::New<Game::Response1231Entry>();
            entry->ProfileText = cv::NewString(name.data(), static_cast<int32_t>(name.size()));
            entry->CommentText = cv::NewString(icon.data(), static_cast<int32_t>(icon.size()));
            entry->SharedValue23 = 10000 - i;
            entry->SharedValue24 = i + 1;
            entries->Add(entry);
        }
        CharacterBondManager::get_Instance()->SetRankEntries(entries);
        CharacterBondManager::get_Instance()->SetRankValues(2500, 7);
    }
    // The names of the shown row objects, as numbers.
    static std::vector<int> ShownRows(PointsRankingPopup* popup)
    {
        std::vector<int> names;
        // Inactive row objects are skipped: they stay in the pool but show no entry, so their
        // names say nothing about the list.
        for (VexraEngine::Transform* row : *popup->wrapContent->Rows())
            if (row->get_gameObject()->get_activeSelf())
                names.push_back(std::stoi(Utf8Of(row->get_gameObject()->get_name())));
        // Recycled objects do not have to lie in index order, so the names are sorted before a
        // test takes the first as the lowest and the last as the highest.
        std::sort(names.begin(), names.end());
        return names;
    }
    NGUI::UIAtlas* m_Atlas = nullptr;
};

// Set-up 0 and -1 are both the overall ranking; each showing asks 1231 overall and 1232 for a
// character; 25 rows live on eleven row objects named after the index they show.
TEST_F(PointsRankingTest, TwentyFiveRowsUseElevenRowObjectsNamedAfterTheirIndexes)
{
    PointsRankingPopup* popup = MakeRanking();
    // Setup turns -1 into a character id of 0, so both values leave the popup in the same state.
    for (const int32_t id : {0, -1})
    {
        popup->Setup(id);
        EXPECT_TRUE(popup->overallMode);
        EXPECT_EQ(popup->characterId, 0);
    }
    // Counted after Setup and before the activation, so the one extra request is the one sent by
    // the showing.
    const int32_t overall = PendingOf(1231);
    popup->get_gameObject()->SetActive(true);
    EXPECT_EQ(PendingOf(1231), overall + 1);
    EXPECT_FALSE(Shown(popup->waitPage));
    // The pool is complete before an answer has arrived, so its size does not depend on the number
    // of entries.
    ASSERT_EQ(popup->wrapContent->Rows()->get_Count(), 11);

    // The rows are stored first because the callback run by Answer reads them from the manager.
    StoreRows(25, u"Player", "hero");
    Answer(1231);
    EXPECT_FALSE(Shown(Game::UIManager::FindNamed(popup->contentPage, PointsRankingPopup::kEmptyName)));
    VexraEngine::Transform* header = Game::UIManager::FindNamed(popup->contentPage, PointsRankingPopup::kHeaderName);
    EXPECT_EQ(Text(header, {0}), "7");
    EXPECT_EQ(Text(header, {2}), "2500");
    std::vector<int> first = ShownRows(popup);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), 0);
    EXPECT_EQ(popup->wrapContent->get_transform()->get_childCount(), 11);
    int seenMax = first.back();
    // Each step scrolls by one row of 80. The limit of 40 is more than the 24 steps that would
    // bring index 24 up from index 0, and it ends the loop if the rows stop advancing.
    for (int step = 0; step < 40 && seenMax < 24; ++step)
    {
        popup->scrollView->MoveRelative(Vector3f(0.0f, 80.0f, 0.0f));
        // The wrap is run by hand after each move, so the reuse of rows does not depend on a frame
        // passing.
        popup->wrapContent->WrapContent();
        for (int index : ShownRows(popup))
            seenMax = std::max(seenMax, index);
    }
    EXPECT_EQ(seenMax, 24) << "scrolled to the last row";
    EXPECT_EQ(popup->wrapContent->get_transform()->get_childCount(), 11) << "still eleven row objects";
    // Indexes start at 0 and ranks at 1, so the last entry is object "24" with rank 25 and 10000 -
    // 24 = 9976 points.
    VexraEngine::Transform* last = popup->wrapContent->RowAt(24);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Utf8Of(last->get_gameObject()->get_name()), "24");
    EXPECT_EQ(Text(last, {0}), "25");
    EXPECT_EQ(Text(last, {2}), "9976");

    // A character's popup asks 1232; its header shows the character's rank, the list stays.
    popup->get_gameObject()->SetActive(false);
    popup->Setup(kBondCharacter);
    const int32_t character = PendingOf(1232);
    popup->get_gameObject()->SetActive(true);
    EXPECT_EQ(PendingOf(1232), character + 1);
    // No stage value was stored for this character, so the header falls back from the overall rank
    // 7 to the no-rank text.
    Answer(1232);
    EXPECT_EQ(Text(header, {0}), "-") << "no rank for the character yet";

    // An empty list still stores the player's own values. The refresh has to show the empty notice
    // and hide child 0 of the content, the frame around the list.
    StoreRows(0, u"", "");
    popup->Refresh();
    EXPECT_TRUE(Shown(Game::UIManager::FindNamed(popup->contentPage, PointsRankingPopup::kEmptyName)));
    EXPECT_FALSE(Shown(popup->contentPage->GetChild(0)));
}

// Other players' names print literally (the kit's markup escaped) and their icon names are used
// lower-cased only when the avatar atlas holds them; a 1 MB name is cut and logged.
TEST_F(PointsRankingTest, OtherPlayersNamesAreEscapedAndIconsLowerCasedOrTheFallback)
{
    PointsRankingPopup* popup = MakeRanking();
    // The popup is shown without a Setup call. The rows then come from StoreRows and a direct
    // Refresh, so no request has to be answered.
    popup->get_gameObject()->SetActive(true);
    // "HeRo" is lower-cased and found. The last case is looked up whole: its colour code is not
    // stripped, so it does not match "hero" and gets the fallback.
    const struct
    {
        const char* icon;
        const char* shown;
    } icons[] = {{"HeRo", "hero"}, {"hero", "hero"}, {"", "avatar_default"}, {"none", "avatar_default"},
                 {"Villain", "avatar_default"}, {"[ff0000]HERO", "avatar_default"}};
    for (const auto& c : icons)
    {
        StoreRows(1, u"[ff0000]Red[-] [url=x]Name[/url]", c.icon);
        popup->Refresh();
        VexraEngine::Transform* row = popup->wrapContent->RowAt(0);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(Utf8Of(row->GetChild(1)->GetChild(0)->GetComponent<NGUI::UISprite>()->get_spriteName()), c.shown)
            << c.icon;
        // Each opening bracket becomes "[[]" and closing ones stay as they are, so "[-]" turns
        // into "[[]-]". Left raw, the label would take the codes as colours and links instead of
        // printing them.
        EXPECT_EQ(Text(row, {1}), "[[]ff0000]Red[[]-] [[]url=x]Name[[]/url]");
    }
    EXPECT_EQ(PointsRankingPopup::RowIconName(nullptr, CV_LIT(u"HERO")), cv::Str(CV_LIT(u"avatar_default")))
        << "no atlas: the fallback";

    // 1 << 20 is 1048576 characters. They are ASCII, so the byte count of the UTF-8 text below
    // equals the number of characters and can be compared with the limit directly.
    StoreRows(3, std::u16string(1 << 20, u'x'), "hero");
    // Emptied right before the refresh, so a matching line can only come from cutting these names.
    CapturedLog::Lines().clear();
    popup->Refresh();
    VexraEngine::Transform* row = popup->wrapContent->RowAt(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Text(row, {1}).size(), static_cast<size_t>(Game::RankedRowParts::kMaxNameLength));
    EXPECT_TRUE(std::any_of(CapturedLog::Lines().begin(), CapturedLog::Lines().end(),
                            [](const std::string& line) { return line.find("The points ranking row") != std::string::npos; }))
        << "the cut is logged";
}
// The opener: nothing before the session is signed in, the closed message while the switch is 0,
// a log line for a popup without its record, and the registered popup set up and shown.
TEST_F(PointsRankingTest, TheOpenerNeedsTheSessionTheSwitchAndTheRegisteredPopup)
{
    // The session is shared, so the player id is remembered here and put back at the end of the
    // test.
    Game::ServerSession* session = Game::ServerSession::get_Instance();
    const int64_t player = session->GetPlayerId();
    Game::ModelTable* model = Game::ModelTable::get_Instance();
    // A player id of 0 stands for a session that is not signed in. This gate is tried first,
    // before the switch is given a value.
    session->SetPlayerId(0);
    EXPECT_EQ(PointsRankingPopup::Show(-1), nullptr);
    session->SetPlayerId(7);
    model->Set(CV_LIT(PointsRankingPopup::kEnabledKey), CV_LIT(u"0"));
    EXPECT_EQ(PointsRankingPopup::Show(-1), nullptr);
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "msg_bond_ranking_closed");
    model->Set(CV_LIT(PointsRankingPopup::kEnabledKey), CV_LIT(u"1"));
    // The reset empties the popup registry, so with the session and the switch in order the
    // missing record is the one remaining reason for a null result.
    Game::PopupManager::Reset();
    EXPECT_EQ(PointsRankingPopup::Show(kBondCharacter), nullptr);
    EXPECT_TRUE(std::any_of(CapturedLog::Lines().begin(), CapturedLog::Lines().end(),
                            [](const std::string& line) { return line.find("popup 87 is not registered") != std::string::npos; }));

    PointsRankingPopup* popup = MakeRanking();
    Game::PopupManager* popups = Game::PopupManager::GetInstance();
    // This call puts the scene's popup on record under the character ranking's id. Show then finds
    // that record and returns this same object.
    ASSERT_TRUE(popups->OpenPopup(PointsRankingPopup::kCharacterPopupId, 0, 1, popup->get_transform(), popup,
                                  cv::EmptyString(), cv::EmptyString(), false, 1));
    // Taken after the registration, so a request sent while registering would not be counted as
    // the one Show causes.
    const int32_t before = PendingOf(1232);
    EXPECT_EQ(PointsRankingPopup::Show(kBondCharacter), popup);
    EXPECT_FALSE(popup->overallMode);
    EXPECT_EQ(popup->characterId, kBondCharacter);
    EXPECT_TRUE(popup->get_gameObject()->get_activeSelf());
    EXPECT_EQ(PendingOf(1232), before + 1) << "shown: the character's rank asked";
    Game::PopupManager::Reset();
    session->SetPlayerId(player);
}
// The openers' calls reach both screens by the names their rows give: 39 a character id or an
// owned unit's key (an int64), 87 a character, 88 the overall ranking.
TEST_F(PointsRankingTest, TheOpenerRowsCallsSetBothScreensUp)
{
    // Looks an opener up by name in the opener table and returns the text of the call made before
    // its popup opens. An unknown name fails the test and yields an empty text, so the rest still
    // runs.
    auto call = [](const char* opener) {
        for (int32_t i = 0; i < Game::GetPopupOpenerRowCount(); ++i)
            if (std::string(Game::GetPopupOpenerRows()[i].name) == opener)
                return Game::PopupManager::MessageText(Game::GetPopupOpenerRows()[i].beforeCall);
        ADD_FAILURE() << opener;
        return cv::Str(cv::EmptyString());
    };
    // Wraps one boxed value as the argument array of a call. The type of the box matters: a
    // character id goes in as an int32 and a unit key as an int64.
    auto one = [](System::Object* value) {
        auto* args = cv::Array<System::Object*>::New(1);
        (*args)[0] = value;
        return args;
    };
    CharacterPointsPopup* points = MakePointsPopup();
    points->ReceiveCall(call("ShowPopup39"), one(cv::BoxValue<int32_t>(kBondCharacter)));
    EXPECT_EQ(points->characterId, kBondCharacter);
    // No owned unit has the key: the variant's own refusal.
    points->ReceiveCall(call("ShowPopup39Variant2"), one(cv::BoxValue<int64_t>(int64_t{1} << 40)));
    EXPECT_TRUE(std::any_of(CapturedLog::Lines().begin(), CapturedLog::Lines().end(), [](const std::string& line) {
        return line.find("got the key 1099511627776 of no owned unit") != std::string::npos;
    }));
    // The refused key leaves the character from the call before in place.
    EXPECT_EQ(points->characterId, kBondCharacter);

    PointsRankingPopup* ranking = MakeRanking();
    ranking->ReceiveCall(call("ShowPopup87"), one(cv::BoxValue<int32_t>(kBondCharacter)));
    EXPECT_FALSE(ranking->overallMode);
    EXPECT_EQ(ranking->characterId, kBondCharacter);
    ranking->ReceiveCall(call("ShowPopup88"), one(cv::BoxValue<int32_t>(-1)));
    EXPECT_TRUE(ranking->overallMode);
}
}  // namespace CharacterPointsScreensTests
