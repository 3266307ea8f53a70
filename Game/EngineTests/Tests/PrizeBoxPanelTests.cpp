// The prize box panel on scene objects over the compiled-in box rows: the grid's places and its
// scroll rule, the remaining counts and sold-out marks, the owned-boxes list, the draw's refusals
// and its request modes (2 first, then 1) with the answer applied, the reset's refusal and its
// confirmed command 46, and a box of 100,000 prizes kept bounded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/Localization.h"
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Records/PrizeBoxData.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Board/PrizeBoxPanel.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace PrizeBoxPanelTests
{
using Game::PrizeBoxPanel;
using Game::ScreenParts::ChildAt;
using Game::ScreenParts::PartAt;
using VexraEngine::Transform;

// The big box is the only one given tickets, and its 12 prizes pass the ten-cell scroll limit. The
// small box's 7 prizes stay under it.
constexpr int32_t kBigBox = 490001;    // 12 prizes
constexpr int32_t kSmallBox = 490002;  // 7 prizes

// The log of requests outlives a single test because it is a function-local static, so SetUp
// clears it.
std::vector<std::string>& PrizeSent()
{
    static std::vector<std::string> sent;
    return sent;
}
// The handle keeps the managed callback alive between the send and the test's answer. The raw
// pointer beside it may be used only while that handle is held.
uint32_t g_PrizeAnswerHandle = 0;
Game::RequestDone* g_PrizeAnswer = nullptr;

// Stands in for the real sender. It writes each request as text, such as "45 490001 mode 2", with
// the notify mode read at the moment of sending. It never answers by itself: the test invokes the
// stored callback when it wants the reply to arrive.
bool PrizeSender(Game::UserValueRecord* record, Game::RequestDone* callback)
{
    PrizeSent().push_back(std::to_string(record->code) + " " + Utf8Of(record->text1) + " mode " +
                          std::to_string(Game::RewardManager::get_Instance()->get_NotifyMode()));
    // Only the newest callback is kept, so the handle of the one before is released first and does
    // not leak.
    if (g_PrizeAnswerHandle != 0)
        cv::FreeHandle(g_PrizeAnswerHandle);
    g_PrizeAnswerHandle = cv::NewStrongHandle(callback);
    g_PrizeAnswer = callback;
    return true;
}

// SetUp fills the prize data but builds no panel. Each test calls MakePanel itself, so it can
// change drawn counts or add prizes before the first Refresh.
class PrizeBoxPanelTest : public FieldSceneTest
{
protected:
    PrizeBoxPanel* panel = nullptr;
    uint32_t panelHandle = 0;

    void SetUp() override
    {
        FieldSceneTest::SetUp();
        Game::RequestParams::SetSender(&PrizeSender);
        PrizeSent().clear();
        // Nulled so that Answer's assertion catches a test that answers before anything was sent.
        g_PrizeAnswer = nullptr;
        Game::PrizeBoxData* data = Game::PrizeBoxData::get_Instance();
        // The prize data is a singleton shared between tests, so it is emptied before the two
        // boxes are filled.
        data->Clear();
        // Prize ids run from 100 to 111 in cell order with three copies each, so an untouched cell
        // reads "3/3".
        for (int32_t i = 0; i < 12; ++i)
            data->AddPrize(kBigBox, 100 + i, 3, CV_LIT(u"coin"), cv::EmptyString(), 10);
        for (int32_t i = 0; i < 7; ++i)
            data->AddPrize(kSmallBox, 200 + i, 1, CV_LIT(u"coin"), cv::EmptyString(), 5);
        // Two tickets allow two draws to be requested. The small box gets none, which the refusal
        // case at the end of the draw test relies on.
        data->SetTicket(kBigBox, 2, 1);
        // A fixed text lets the reset test compare the dialog's wording without depending on the
        // real localization table.
        Game::Localization::SetOverride(CV_LIT(PrizeBoxPanel::kConfirmResetKey), CV_LIT(u"Reset?"));
    }
    void TearDown() override
    {
        NGUI::UIButton::current = nullptr;
        // The message box state is reached through static calls, so a dialog left open here could
        // still count as busy in the next test.
        if (Game::MessageBoxManager::IsBusy())
            Game::MessageBoxManager::LastDialog()->open = false;
        Game::RequestParams::SetSender(nullptr);
        if (g_PrizeAnswerHandle != 0)
            cv::FreeHandle(g_PrizeAnswerHandle);
        // Zeroed because the variable is global: otherwise the next PrizeSender call would free
        // the same handle again.
        g_PrizeAnswerHandle = 0;
        if (panelHandle != 0)
            cv::FreeHandle(panelHandle);
        Game::PrizeBoxData::get_Instance()->Clear();
        Game::Localization::ClearOverrides();
        FieldSceneTest::TearDown();
    }
    static Transform* Child(Transform* parent, const char* name) { return MakeSceneChild(parent, name)->get_transform(); }
    template <class T>
    static T* Part(Transform* parent, const char* name)
    {
        return MakeSceneChild(parent, name)->AddComponent<T>();
    }
    // Builds by hand the hierarchy the panel expects. The order of children matters as much as
    // their names, because parts are also looked up by child index, so a new child belongs after
    // the existing ones unless the indexes are changed too.
    void MakePanel()
    {
        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "PrizeBoxes");
        panel = root->AddComponent<PrizeBoxPanel>();
        // The fixture holds the panel through a plain pointer, so a strong handle keeps the object
        // alive until TearDown.
        panelHandle = cv::NewStrongHandle(panel);
        Transform* t = root->get_transform();
        Transform* gridArea = Child(t, "GridArea");
        Transform* clip = Child(gridArea, "Clip");
        VexraEngine::GameObject* view = MakeSceneChild(clip, "View");
        view->AddComponent<NGUI::UIPanel>();
        view->AddComponent<NGUI::UIScrollView>()->Awake();
        Child(view->get_transform(), "Grid");
        VexraEngine::GameObject* list = MakeSceneChild(Child(t, "ListArea"), "List");
        list->AddComponent<NGUI::UIPanel>();
        list->AddComponent<NGUI::UIScrollView>()->Awake();
        Part<NGUI::UIWrapContent>(list->get_transform(), "Wrap")->itemSize = 60;
        Child(list->get_transform(), "Empty");
        Part<NGUI::UILabel>(Child(t, "Tickets"), "Count");
        // The row and the cell are templates without a parent, so they stay outside the panel's
        // own hierarchy.
        VexraEngine::GameObject* row = MakeSceneChild(nullptr, "Row");
        Transform* r = row->get_transform();
        Part<NGUI::UILabel>(r, "Title");
        Child(r, "Back");
        Child(r, "Mark");
        Child(r, "Frame");
        Part<NGUI::UILabel>(r, "Tickets");
        row->AddComponent<NGUI::UIButton>();
        row->AddComponent<Game::IntTag>();
        VexraEngine::GameObject* cell = MakeSceneChild(nullptr, "Cell");
        Transform* c = cell->get_transform();
        // These three take child indexes 0 to 2, which puts Amount at 3, Remaining at 4 and
        // SoldOut at 5. The tests read the remaining count through path {4} and the sold-out mark
        // through index 5.
        for (const char* name : {"Icon", "Frame", "Frame2"})
            Part<NGUI::UISprite>(c, name);
        Part<NGUI::UILabel>(c, "Amount");
        Part<NGUI::UILabel>(c, "Remaining");
        Child(c, "SoldOut");
        // Both templates must be set before Initialise and Refresh, after which the tests expect
        // the grid to be filled.
        panel->listRowPrefab = row;
        panel->gridCellPrefab = cell;
        panel->Initialise();
        panel->Refresh();
    }
    Transform* Cell(int32_t index) const { return panel->CellAt(index); }
    // A missing transform counts as not shown, so a false result does not prove that the object
    // exists.
    static bool Shown(Transform* t) { return t != nullptr && t->get_gameObject()->get_activeSelf(); }
    static std::string LabelOf(Transform* at, std::initializer_list<int32_t> path)
    {
        NGUI::UILabel* label = PartAt<NGUI::UILabel>(at, path);
        return label != nullptr ? Utf8Of(label->get_text()) : "<none>";
    }
    static std::string LastKey() { return Utf8Of(Game::MessageBoxManager::LastKey()); }
    // The panel's keys are UTF-16 constants, so they are converted to UTF-8 for comparison with
    // LastKey.
    static std::string Key(const char16_t* key)
    {
        return Utf8Of(cv::Str(cv::NewString(key, static_cast<int32_t>(std::char_traits<char16_t>::length(key)))));
    }
    // Delivers a draw reply, code 45, to the last stored callback. The assertion leaves only this
    // helper when nothing was sent; the calling test goes on.
    static void Answer(const char* c, const char* d, const char* e)
    {
        ASSERT_NE(g_PrizeAnswer, nullptr);
        auto* answer = cv::New<Game::UserValueRecord>(45);
        answer->SetC(cv::Str(c));
        answer->SetD(cv::Str(d));
        answer->SetE(cv::Str(e));
        g_PrizeAnswer->Invoke(answer);
    }
};

TEST_F(PrizeBoxPanelTest, TheGridPlacesTwelveCellsAndScrollsOnlyAboveTen)
{
    MakePanel();
    ASSERT_EQ(panel->selectedBoxId, kBigBox);
    ASSERT_EQ(panel->gridRoot->get_childCount(), 12);
    // Five cells fill a row, 116 apart across and 138 down. Cell 11 is column 11 % 5 = 1 and row
    // 11 / 5 = 2, hence (116, -276).
    const float expected[][2] = {{0, 0}, {116, 0}, {464, 0}, {0, -138}, {116, -276}};
    const int32_t cells[] = {0, 1, 4, 5, 11};
    for (int32_t i = 0; i < 5; ++i)
    {
        EXPECT_FLOAT_EQ(Cell(cells[i])->get_localPosition().x, expected[i][0]) << cells[i];
        EXPECT_FLOAT_EQ(Cell(cells[i])->get_localPosition().y, expected[i][1]) << cells[i];
        EXPECT_EQ(Utf8Of(Cell(cells[i])->get_gameObject()->get_name()), std::to_string(cells[i]));
    }
    EXPECT_TRUE(Shown(Cell(11)));
    EXPECT_TRUE(panel->gridScrollView->get_enabled());
    EXPECT_EQ(LabelOf(panel->cachedTransform->Find(CV_LIT(u"Tickets")), {0}), "2");
    // Setting the id alone redraws nothing here, so ShowBoxContents is called. Seven prizes use
    // cells 0 to 6, and scrolling is switched off.
    panel->selectedBoxId = kSmallBox;
    panel->ShowBoxContents();
    EXPECT_TRUE(Shown(Cell(6)));
    EXPECT_FALSE(Shown(Cell(7)));
    EXPECT_FALSE(Shown(Cell(11)));
    EXPECT_FALSE(panel->gridScrollView->get_enabled());
}

TEST_F(PrizeBoxPanelTest, RemainingCountsAreCyanUntilSoldOut)
{
    Game::PrizeBoxData* data = Game::PrizeBoxData::get_Instance();
    // Set before MakePanel so the first Refresh already shows them: 3 - 1 leaves "2/3", and 3 - 3
    // leaves "0/3" with the sold-out mark.
    data->GetPrize(kBigBox, 0)->drawn = 1;
    data->GetPrize(kBigBox, 1)->drawn = 3;
    MakePanel();
    auto colour = [&](int32_t cell) { return PartAt<NGUI::UILabel>(Cell(cell), {4})->get_color(); };
    EXPECT_EQ(LabelOf(Cell(0), {4}), "2/3");
    EXPECT_FLOAT_EQ(colour(0).r, 0.0f);
    EXPECT_FLOAT_EQ(colour(0).g, 1.0f);
    EXPECT_FLOAT_EQ(colour(0).b, 1.0f);
    EXPECT_FALSE(Shown(ChildAt(Cell(0), 5)));
    EXPECT_EQ(LabelOf(Cell(1), {4}), "0/3");
    EXPECT_FLOAT_EQ(colour(1).r, 1.0f);
    EXPECT_FLOAT_EQ(colour(1).g, 0.0f);
    EXPECT_TRUE(Shown(ChildAt(Cell(1), 5)));
}

TEST_F(PrizeBoxPanelTest, TheOwnedListShowsTicketedBoxesOrTheNotice)
{
    MakePanel();
    Transform* wrap = panel->boxWrap->get_transform();
    EXPECT_TRUE(Shown(wrap));
    EXPECT_EQ(Game::IntTag::ValueOn(wrap->GetChild(0), 0), kBigBox);
    // Child 2 of a row is its Mark, shown here on the row of the selected box.
    EXPECT_TRUE(Shown(ChildAt(wrap->GetChild(0), 2)));
    // The toggle turns showAllBoxes off. Only the box with tickets remains, so the second row is
    // hidden.
    panel->OnToggleClicked();
    EXPECT_FALSE(panel->showAllBoxes);
    EXPECT_TRUE(Shown(wrap));
    EXPECT_EQ(Game::IntTag::ValueOn(wrap->GetChild(0), 0), kBigBox);
    EXPECT_FALSE(Shown(wrap->GetChild(1)));
    // With the filter still on, losing the last tickets leaves no box to list. The list and the
    // grid are then redrawn separately, the notice replaces the rows, and the cells disappear as
    // well.
    Game::PrizeBoxData::get_Instance()->SetTicket(kBigBox, 0, 1);
    panel->ShowList();
    panel->ShowBoxContents();
    EXPECT_TRUE(panel->listEmpty);
    EXPECT_FALSE(Shown(wrap));
    EXPECT_TRUE(Shown(panel->listArea->Find(CV_LIT(u"Empty"))));
    EXPECT_FALSE(Shown(Cell(0)));
}

TEST_F(PrizeBoxPanelTest, DrawsGoWithModeTwoFirstAndThenOne)
{
    MakePanel();
    // A profile without levels has no storage room: refused without a request.
    EXPECT_FALSE(panel->OnDrawClicked());
    EXPECT_EQ(LastKey(), Key(PrizeBoxPanel::kStorageFullKey));
    EXPECT_TRUE(PrizeSent().empty());
    Game::UserProfile::get_Instance()->CreateNew(CV_LIT(u""), 1, false);
    // A full roster: the roster's expansion offer instead, nothing sent.
    const int32_t capacity = Game::UserProfile::get_Instance()->levelInfo->CapacityA;
    // A capacity of zero makes the roster count as full. The real value is saved above and put
    // back before the draw that must succeed.
    Game::UserProfile::get_Instance()->levelInfo->CapacityA = 0;
    EXPECT_FALSE(panel->OnDrawClicked());
    EXPECT_TRUE(PrizeSent().empty());
    if (Game::MessageBoxManager::IsBusy())
        Game::MessageBoxManager::LastDialog()->open = false;
    Game::UserProfile::get_Instance()->levelInfo->CapacityA = capacity;
    ASSERT_TRUE(panel->OnDrawClicked());
    // The reply names prize 100, which is cell 0, so one of its three copies is gone and the
    // tickets fall from 2 to 1.
    Answer("1", "100", "1");
    EXPECT_EQ(LabelOf(Cell(0), {4}), "2/3");
    EXPECT_EQ(Game::PrizeBoxData::get_Instance()->GetTicketCount(kBigBox), 1);
    ASSERT_TRUE(panel->OnDrawClicked());
    EXPECT_EQ(PrizeSent(), (std::vector<std::string>{"45 490001 mode 2", "45 490001 mode 1"}));
    // An answer naming a prize the box lacks changes nothing.
    Answer("0", "999", "1");
    EXPECT_EQ(Game::PrizeBoxData::get_Instance()->GetTicketCount(kBigBox), 1);
    // No ticket: refused without a request.
    panel->selectedBoxId = kSmallBox;
    EXPECT_FALSE(panel->OnDrawClicked());
    EXPECT_EQ(LastKey(), Key(PrizeBoxPanel::kNoTicketKey));
    // Still the two earlier requests, which shows the refusal came before anything was sent.
    EXPECT_EQ(PrizeSent().size(), 2u);
}

TEST_F(PrizeBoxPanelTest, AResetOfAnEmptyBoxIsRefusedAndOtherwiseConfirmed)
{
    MakePanel();
    panel->OnResetClicked();
    EXPECT_EQ(LastKey(), Key(PrizeBoxPanel::kNothingToResetKey));
    EXPECT_TRUE(PrizeSent().empty());
    // Two drawn copies give the box something to reset, so the same click now asks for
    // confirmation.
    Game::PrizeBoxData::get_Instance()->GetPrize(kBigBox, 2)->drawn = 2;
    panel->OnResetClicked();
    Game::MessageDialog* dialog = Game::MessageBoxManager::LastDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->type, 2);
    EXPECT_EQ(Utf8Of(dialog->text), "Reset?");
    dialog->Confirm();
    ASSERT_EQ(PrizeSent().size(), 1u);
    // The first nine characters hold the command and the box id; the notify mode is left out of
    // the comparison.
    EXPECT_EQ(PrizeSent()[0].substr(0, 9), "46 490001");
    // Invoked directly because Answer always builds a record with code 45. After this reply the
    // drawn copies are back and cell 2 reads "3/3".
    g_PrizeAnswer->Invoke(cv::New<Game::UserValueRecord>(46));
    EXPECT_FALSE(Game::PrizeBoxData::get_Instance()->HasDrawnPrizes(kBigBox));
    EXPECT_EQ(LastKey(), Key(PrizeBoxPanel::kResetDoneKey));
    EXPECT_EQ(LabelOf(Cell(2), {4}), "3/3");
}

TEST_F(PrizeBoxPanelTest, ABoxOfAHundredThousandPrizesIsBounded)
{
    CapturedLog::Lines().clear();
    Game::GameLog::SetSink(&CapturedLog::Capture);
    Game::PrizeBoxData* data = Game::PrizeBoxData::get_Instance();
    // The box already holds 7 prizes and stops at 200, so 193 of these are accepted. The other
    // 99,807 are refused, with one log line each.
    for (int32_t i = 0; i < 100000; ++i)
        data->AddPrize(kSmallBox, 1000 + i, 1, CV_LIT(u"coin"), cv::EmptyString(), 1);
    EXPECT_EQ(data->GetPrizeCount(kSmallBox), Game::PrizeBoxData::kMaxPrizes);
    // The capture ends before the panel is built, so only lines from adding prizes are counted.
    // This fixture's TearDown does not reset the sink.
    Game::GameLog::SetSink(nullptr);
    EXPECT_EQ(CapturedLog::Count("Prize box 490002 holds 200 prizes already"), 100000u - 193u);
    MakePanel();
    // The grid holds 200 cells, matching the limit and not the 100,000 prizes offered.
    EXPECT_EQ(panel->gridRoot->get_childCount(), Game::PrizeBoxData::kMaxPrizes);
}
}  // namespace PrizeBoxPanelTests
