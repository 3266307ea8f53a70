// Popup 44's account list on scene objects: the records split by code kind into the two tabs, the
// rows of each (code line, summary line, marks, hidden rows, the empty mark) and the choice of a
// row (a locked record without a summary refused with its message).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSessionData.h"
#include "Game/UI/Account/AccountActionPanel.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"

namespace AccountActionPanelTests
{
using Game::AccountActionPanel;
using Game::ServerSessionData;

// Builds a bare record from just the fields these tests need. A null kind is stored as a default
// cv::Str instead of a converted literal, which gives the tests a record without a code kind.
Game::UserRecord* Record(int32_t id, const char* code, int32_t status, const char* kind, int32_t mode, int32_t type)
{
    auto* record = cv::New<Game::UserRecord>();
    record->id = id;
    record->code = cv::Str(code);
    record->status = status;
    record->codeKind = kind != nullptr ? cv::Str(kind) : cv::Str();
    record->mode = mode;
    record->type = type;
    return record;
}

class AccountActionPanelTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        ServerSessionData* session = ServerSessionData::get_Instance();
        // Record 1 is the only one the panel puts in tab 1; records 2, 3 and 4 land in tab 0. The
        // tests rely on these ids and on this order, so a changed entry shifts the expected counts
        // and the index used below.
        const Game::UserRecord* records[] = {
            Record(1, "G1001", 1, "guest", 0, 1), Record(2, "A2002", 2, "mail", 1, 1),
            Record(3, "A3003", 9, nullptr, 0, 2), Record(4, "A4004", 1, "mail", 3, 3)};
        for (const Game::UserRecord* record : records)
            session->get_UserRecords()->Add(const_cast<Game::UserRecord*>(record));
        // Only user 2 gets a summary, so its row alone has a summary line: level 12 and name "Rin"
        // become "No.12 Rin". Records 1, 3 and 4 cover the case without one.
        auto* summary = cv::New<Game::UserSummary>();
        summary->userId = 2;
        summary->name = cv::Str("Rin");
        summary->level = 12;
        session->get_UserSummaries()->Add(summary);
        // The argument is a list index, not an id: item 1 is the record with id 2, which starts as
        // the current user.
        session->SelectUser(session->get_UserRecords()->get_Item(1));
    }
    void TearDown() override
    {
        // The button pointer and the request manager are static state that outlasts a test.
        // Without the reset, an environment of 501 set in one test could hide rows in the next.
        NGUI::UIButton::current = nullptr;
        Game::ServerRequestManager::ResetForTests();
        FieldSceneTest::TearDown();
    }
    // The prefab: child 0 holds the scroll view (its child 0 the wrap content) and the empty mark;
    // a row has three labels, three marks and a button. The row template is the panel's field, or
    // (ownTemplate) the prefab's child "AccountRow".
    AccountActionPanel* MakePanel(bool ownTemplate = false)
    {
        VexraEngine::GameObject* rowPrefab = MakeSceneChild(nullptr, ownTemplate ? "AccountRow" : "Row");
        // Creation order matters because Rows() reads children by index: the labels become 0 to 2,
        // and the marks below become 3 to 5.
        for (const char* part : {"Code", "Summary", "Type"})
            MakeSceneChild(rowPrefab->get_transform(), part)->AddComponent<NGUI::UILabel>();
        for (const char* part : {"Current", "Locked", "Mode"})
            MakeSceneChild(rowPrefab->get_transform(), part);
        rowPrefab->AddComponent<NGUI::UIButton>();
        VexraEngine::GameObject* popup = MakeSceneChild(nullptr, "Popup44");
        VexraEngine::GameObject* list = MakeSceneChild(popup->get_transform(), "List");
        VexraEngine::GameObject* view = MakeSceneChild(list->get_transform(), "View");
        view->AddComponent<NGUI::UIPanel>()->set_clipping(NGUI::UIPanel::kSoftClip);
        view->AddComponent<NGUI::UIScrollView>();
        MakeSceneChild(view->get_transform(), "Grid")->AddComponent<NGUI::UIWrapContent>()->itemSize = 60;
        MakeSceneChild(list->get_transform(), "Empty");
        // The template joins the popup after "List", so "List" stays child 0, where the panel
        // looks for the scroll view and the empty mark.
        if (ownTemplate)
            rowPrefab->get_transform()->SetParent(popup->get_transform());
        // The popup is inactive while the component is added, so the panel does its waking work
        // only at SetActive(true), when itemPrefab is already set. By the time this method returns
        // the rows exist, but Start has not run; each test calls it.
        popup->SetActive(false);
        auto* panel = popup->AddComponent<AccountActionPanel>();
        if (!ownTemplate)
            panel->itemPrefab = rowPrefab;
        popup->SetActive(true);
        return panel;
    }
    // Each active row: "<code line>|<summary line>|<marks current, locked, mode as 0/1>".
    static std::vector<std::string> Rows(AccountActionPanel* panel)
    {
        std::vector<std::string> rows;
        for (VexraEngine::Transform* row : *panel->listView->Rows())
        {
            // The list view keeps a fixed set of row copies and switches off those it does not
            // need, so only active ones count as shown.
            if (!row->get_gameObject()->get_activeSelf())
                continue;
            std::string line = Utf8Of(row->GetChild(0)->GetComponent<NGUI::UILabel>()->get_text()) + "|" +
                               Utf8Of(row->GetChild(1)->GetComponent<NGUI::UILabel>()->get_text()) + "|";
            // Children 3, 4 and 5 are the current, locked and mode marks, so a row with all three
            // active ends in "111".
            for (int32_t mark = 3; mark <= 5; ++mark)
                line += row->GetChild(mark)->get_gameObject()->get_activeSelf() ? "1" : "0";
            rows.push_back(line);
        }
        return rows;
    }
};

TEST_F(AccountActionPanelTest, TheTabsSplitByCodeKindAndHiddenRowsWaitForTheUnrestrictedManager)
{
    AccountActionPanel* panel = MakePanel();
    panel->Start();
    EXPECT_EQ(panel->tab, 0) << "the current user's code kind is not the whole-code kind";
    EXPECT_EQ(panel->listFixedKind->get_Count(), 1);
    EXPECT_EQ(panel->listOther->get_Count(), 3) << "a record without a code kind goes to the other tab";
    // The environment is read again on RefreshList, so the same panel drops to two rows here and
    // returns to three under environment 1 without a second Start.
    Game::ServerRequestManager::GetInstance()->environment = 501;  // restricted: no extra menu
    panel->RefreshList();
    const std::vector<std::string> restricted = Rows(panel);
    ASSERT_EQ(restricted.size(), 2u) << "the hidden record without a summary is left out";
    // Cutting at the first '|' leaves the code line out of the comparison, so only the summary and
    // the marks are checked.
    EXPECT_EQ(restricted[0].substr(restricted[0].find('|')), "|No.12 Rin|111");
    EXPECT_EQ(restricted[1].substr(restricted[1].find('|')), "||000");
    Game::ServerRequestManager::GetInstance()->environment = 1;
    panel->RefreshList();
    EXPECT_EQ(Rows(panel).size(), 3u);

    panel->SetTab(1);
    const std::vector<std::string> whole = Rows(panel);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0], "ID: G1001||000");
    EXPECT_FALSE(panel->emptyMark->get_gameObject()->get_activeSelf());
    // This removes record 1, the only entry of tab 1. Start then splits the records again, and
    // because it also picks the tab from the current user, tab 1 has to be chosen anew.
    ServerSessionData::get_Instance()->get_UserRecords()->RemoveAt(0);
    panel->Start();
    panel->SetTab(1);
    EXPECT_TRUE(panel->emptyMark->get_gameObject()->get_activeSelf()) << "an empty tab shows only its mark";
    EXPECT_FALSE(panel->listView->get_gameObject()->get_activeSelf());
}

TEST_F(AccountActionPanelTest, ALockedRecordWithoutASummaryIsRefusedAndAnotherBecomesTheCurrentUser)
{
    AccountActionPanel* panel = MakePanel();
    panel->Start();
    // Finds a row by the record id in its IntTag, whatever its position. Inactive rows are
    // skipped, since they may hold no record, and an id that is not shown gives null.
    auto rowOf = [&](int32_t id) -> NGUI::UIButton* {
        for (VexraEngine::Transform* row : *panel->listView->Rows())
            if (row->get_gameObject()->get_activeSelf() && row->GetComponent<Game::IntTag>() != nullptr &&
                row->GetComponent<Game::IntTag>()->get_Value() == id)
                return row->GetComponent<NGUI::UIButton>();
        return nullptr;
    };
    NGUI::UIButton* locked = rowOf(4);
    ASSERT_NE(locked, nullptr);
    locked->OnClick();
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "account_list_not_selectable");
    EXPECT_EQ(ServerSessionData::get_Instance()->get_CurrentUserId(), 2) << "the current user stays";
    // Record 3 has no summary either, yet its click is accepted, so a missing summary alone does
    // not refuse a row. It is listed because the environment is not the restricted one.
    NGUI::UIButton* hidden = rowOf(3);
    ASSERT_NE(hidden, nullptr);
    hidden->OnClick();
    EXPECT_EQ(ServerSessionData::get_Instance()->get_CurrentUserId(), 3);
}

TEST_F(AccountActionPanelTest, APrefabWithoutARowFieldCopiesItsOwnRowAndHidesIt)
{
    AccountActionPanel* panel = MakePanel(true);
    // These checks come before Start: finding the template, hiding it and copying it all happen
    // when the popup is activated.
    VexraEngine::Transform* own = panel->get_transform()->Find(CV_LIT(u"AccountRow"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(panel->itemPrefab, own->get_gameObject());
    EXPECT_FALSE(own->get_gameObject()->get_activeSelf()) << "the template itself never shows";
    // The exact count shows that all the copies are made up front, however few records there are,
    // and that the template is not among them.
    EXPECT_EQ(panel->listView->get_transform()->get_childCount(), AccountActionPanel::kRows);
    Game::ServerRequestManager::GetInstance()->environment = 1;
    panel->Start();
    EXPECT_EQ(Rows(panel).size(), 3u);
}
}  // namespace AccountActionPanelTests
