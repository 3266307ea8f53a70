// Popup 24's class change list on scene objects: the visible classes of a group in required-level
// order, the row states and costs, the client's refusals (each a message with its key and nothing
// sent), the change sent once as action 34 and its answer changing the class, and costs from a
// tunable outside the currency range refused with the shortage message.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Game/Common/Conversions.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTablePatch.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/EngineTests/Tests/ActionAnswer.h"
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/UnitGrowthFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Screens/Character/ClassChangeListScreen.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace ClassChangeListTests
{
using namespace Game;
using VexraEngine::GameObject;
using VexraEngine::Transform;

constexpr int32_t kLeaderCharacter = 100000;  // class 101001 (the first group)
constexpr int64_t kLeaderKey = 4100;

// Puts a level 10 leader on the roster and builds the popup as scene objects. A test sets the
// screen up with the leader's key, clicks a row, confirms the dialog, and then looks at the last
// message, the pending requests and the unit's class.
class ClassChangeListTest : public UnitGrowthTest
{
protected:
    void SetUp() override
    {
        UnitGrowthTest::SetUp();
        roster = UnitRosterManager::get_Instance();
        leader = CharacterUnitModel::Create(kLeaderKey, kLeaderCharacter, 0, UnitRosterManager::kLeaderState, 1, 0);
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use the leader without checking it again.
        ASSERT_NE(leader, nullptr);
        ASSERT_TRUE(roster->AddUnit(leader, false));
        // The tests' numbers rest on this level: 101008 is open at exactly 10, 101007 is locked at
        // 25, and a change costs 10 * 500 = 5000.
        leader->get_UnitData()->level = 10;
        ASSERT_EQ(leader->GetClassId(), 101001);
    }

    // One class row as the prefab lays it out.
    GameObject* RowPrefab()
    {
        // Rows are read by child index. The row has 0 Left, 1 Right, 2 Locked, 3 Current; Right
        // has 0 Skill, 1 ChangeButton, 2 Spacer, 3 RowButton. The button's tag carries the class
        // id.
        GameObject* row = Child(nullptr, "ClassRow");
        GameObject* left = Child(row, "Left");
        With<NGUI::UISprite>(left);
        With<NGUI::UILabel>(Child(left, "Level"));
        With<NGUI::UILabel>(Child(left, "Name"));
        GameObject* right = Child(row, "Right");
        With<NGUI::UILabel>(Child(Child(right, "Skill"), "SkillName"));
        With<NGUI::UILabel>(Child(Child(right, "ChangeButton"), "CostLabel"));
        Child(right, "Spacer");
        GameObject* button = Child(right, "RowButton");
        With<NGUI::UIButton>(button);
        With<IntTag>(button);
        Child(row, "Locked");
        Child(row, "Current");
        return row;
    }
    // Returns an active screen that has not been given a unit yet. The cost per level is already
    // set at this point, so a test that changes the cost row has to do so before calling this.
    RecordListScreen* MakeScreen()
    {
        GameObject* popup = Child(nullptr, "Popup24");
        // Kept inactive while the parts are added, so the screen wakes up with its whole tree and
        // its row template in place.
        popup->SetActive(false);
        GameObject* view = Child(Child(popup, "Body"), "Scroll");
        view->AddComponent<NGUI::UIPanel>()->set_clipping(NGUI::UIPanel::kSoftClip);
        view->AddComponent<NGUI::UIScrollView>()->movement = NGUI::UIScrollView::kVertical;
        With<NGUI::UIWrapContent>(Child(view, "Rows"))->itemSize = 120;
        With<NGUI::UILabel>(Child(Child(popup, "Header"), "Level"));
        With<NGUI::UILabel>(Child(popup, "ClassLabel"));
        auto* screen = With<RecordListScreen>(popup);
        screen->rowPrefab = RowPrefab();
        popup->SetActive(true);
        return screen;
    }
    // Looks a row up by its name, which is the class id, because a row object's position in the
    // list says nothing fixed about its class. Inactive objects are passed over, and a class
    // without a row gives null.
    static Transform* RowOf(RecordListScreen* screen, int32_t classId)
    {
        for (Transform* row : *screen->wrapContent->Rows())
            if (row->get_gameObject()->get_activeSelf() && Utf8Of(row->get_name()) == std::to_string(classId))
                return row;
        return nullptr;
    }
    static bool Shown(Transform* at) { return at != nullptr && at->get_gameObject()->get_activeSelf(); }
    // A click on the row button of the class.
    static void ClickRow(RecordListScreen* screen, int32_t classId)
    {
        Transform* row = RowOf(screen, classId);
        ASSERT_NE(row, nullptr) << classId;
        // OnClickRow takes no argument, so the clicked button has to be made the current one
        // first. Child 1 then child 3 is the RowButton of the template.
        NGUI::UIButton::current = row->GetChild(1)->GetChild(3)->GetComponent<NGUI::UIButton>();
        screen->OnClickRow();
    }

    UnitRosterManager* roster = nullptr;
    CharacterUnitModel* leader = nullptr;
};

// In family_blade 101008 comes before 101007 because it needs level 10 and the other 25. Each
// group has nine classes, of which six are visible, so the match count and the length of the list
// differ.
TEST_F(ClassChangeListTest, AGroupListsItsVisibleClassesByRequiredLevelInTableOrderForEqualLevels)
{
    struct Case
    {
        const char* group;
        std::vector<int32_t> ids;
    };
    const Case cases[] = {
        {"family_blade", {101001, 101004, 101006, 101008, 101007, 101009}},
        {"family_arcane", {101010, 101015, 101011, 101013, 101014, 101018}},
        {"family_wild", {101025, 101027, 101022, 101021, 101024, 101019}},
    };
    for (const Case& c : cases)
    {
        int32_t matches = 0;
        cv::List<int32_t>* ids = RecordListScreen::VisibleClassIds(cv::Str(c.group), &matches);
        std::vector<int32_t> got;
        for (int32_t i = 0; i < ids->get_Count(); ++i)
            got.push_back((*ids)[i]);
        EXPECT_EQ(got, c.ids) << c.group;
        EXPECT_EQ(matches, 9) << "hidden classes count as matches";
    }
    // Started at -1, so the 0 below shows that the count is written even when no class matches.
    int32_t matches = -1;
    EXPECT_EQ(RecordListScreen::VisibleClassIds(cv::Str("no_group"), &matches)->get_Count(), 0);
    EXPECT_EQ(matches, 0);
}

TEST_F(ClassChangeListTest, RowsShowTheCurrentLockedAndOpenClassesWithTheCostPerLevel)
{
    RecordListScreen* screen = MakeScreen();
    EXPECT_EQ(screen->costPerLevel, RecordListScreen::kDefaultCostPerLevel) << "no cost parameter row";
    // Setup reads the leader's level, which fills the header and decides which rows are locked.
    screen->Setup(kLeaderKey);
    EXPECT_EQ(Utf8Of(screen->headerPanel->GetChild(0)->GetComponent<NGUI::UILabel>()->get_text()), "10");
    struct Case
    {
        int32_t id;
        bool change, locked, current;
    };
    // Level 10: 101008 needs exactly 10, 101007 needs 25.
    const Case cases[] = {{101001, false, false, true}, {101004, true, false, false}, {101008, true, false, false},
                          {101007, false, true, false}, {101009, false, true, false}};
    for (const Case& c : cases)
    {
        Transform* row = RowOf(screen, c.id);
        ASSERT_NE(row, nullptr) << c.id;
        // The change button belongs to open classes only: neither the current class nor a locked
        // one shows it, so each row has exactly one of the three states.
        EXPECT_EQ(Shown(row->GetChild(1)->GetChild(1)), c.change) << c.id;
        EXPECT_EQ(Shown(row->GetChild(2)), c.locked) << c.id;
        EXPECT_EQ(Shown(row->GetChild(3)), c.current) << c.id;
        EXPECT_EQ(row->GetChild(1)->GetChild(3)->GetComponent<IntTag>()->get_Value(), c.id);
        auto* icon = row->GetChild(0)->GetComponent<NGUI::UISprite>();
        EXPECT_EQ(Utf8Of(icon->get_spriteName()), std::to_string(c.id));
        // A locked class has its icon tinted to red 0.6 and green 0, while current and open ones
        // keep both at 1.
        EXPECT_FLOAT_EQ(icon->get_color().g, c.locked ? 0.0f : 1.0f) << c.id;
        EXPECT_FLOAT_EQ(icon->get_color().r, c.locked ? 0.6f : 1.0f) << c.id;
        // The cost is the default per level times the unit's level, 500 * 10. It is the same text
        // in each row, whether the class can be chosen or not.
        EXPECT_EQ(Utf8Of(row->GetChild(1)->GetChild(1)->GetChild(0)->GetComponent<NGUI::UILabel>()->get_text()),
                  "x5000");
    }
    EXPECT_EQ(RowOf(screen, 101002), nullptr) << "a hidden class has no row";
}

TEST_F(ClassChangeListTest, RefusalsEndInTheirMessageAndSendNothing)
{
    RecordListScreen* screen = MakeScreen();
    screen->Setup(kLeaderKey);
    // A balance far above the cost, so the two refusals below can come only from the level and
    // from the class already held.
    UserProfile::get_Instance()->SetCurrencyA(100000);
    ClickRow(screen, 101007);
    EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), Utf8Of(CV_LIT(RecordListScreen::kLevelTooLowKey)));
    ClickRow(screen, 101001);
    EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), Utf8Of(CV_LIT(RecordListScreen::kAlreadyThisClassKey)));

    // A balance one short of the cost: refused by the currency check.
    UserProfile::get_Instance()->SetCurrencyA(4999);
    ClickRow(screen, 101008);
    MessageDialog* confirm = MessageBoxManager::LastDialog();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(Utf8Of(confirm->valueText), "5000");
    // The currency check reports the shortage through the interface's hooks; here: nothing sent.
    Confirm();
    EXPECT_EQ(Pending()->get_Count(), 0);
    EXPECT_EQ(leader->GetClassId(), 101001);
}

TEST_F(ClassChangeListTest, AtTheExactRequiredLevelTheChangeIsSentOnceAndItsAnswerChangesTheClass)
{
    RecordListScreen* screen = MakeScreen();
    screen->Setup(kLeaderKey);
    UserProfile::get_Instance()->SetCurrencyA(5000);  // exactly the cost
    ClickRow(screen, 101008);
    // The first confirmation sends the command and marks a change as in flight. The second meets
    // that mark and ends in the in-flight message instead of a second request.
    ConfirmTwice();
    ASSERT_EQ(Pending()->get_Count(), 1) << "one command for two confirmations";
    EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), Utf8Of(CV_LIT(RecordListScreen::kChangeInFlightKey)));
    UserValueRecord* sent = SentRecord(0);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->code, RecordListScreen::kChangeClassCode);
    // The record names the unit by its key and the wanted class by its id, both as decimal text.
    EXPECT_EQ(Utf8Of(sent->text1), std::to_string(leader->GetUnitKey()));
    EXPECT_EQ(Utf8Of(sent->text2), "101008");

    // An answer naming no class row changes nothing and is logged.
    ServerRequest* unknown = GameTests::ActionAnswer(UserValueRecord::Make(34, {cv::Str("1"), cv::Str("999")}));
    // The handle keeps the answer alive for the collector while the callback runs, as the test
    // holds nothing but a plain pointer. It is freed right after the call.
    const uint32_t keptUnknown = cv::NewStrongHandle(unknown);
    screen->OnClassChanged(unknown);
    cv::FreeHandle(keptUnknown);
    EXPECT_EQ(leader->GetClassId(), 101001);
    EXPECT_EQ(CapturedLog::Count("The class change answer names no class"), 1u);

    // The second value of the answer is the class id. The unit takes its class from there, not
    // from the row that was clicked.
    ServerRequest* answer = GameTests::ActionAnswer(UserValueRecord::Make(34, {cv::Str("1"), cv::Str("101008")}));
    const uint32_t kept = cv::NewStrongHandle(answer);
    screen->OnClassChanged(answer);
    cv::FreeHandle(kept);
    EXPECT_EQ(leader->GetClassId(), 101008);
    // The unit is the leader, so the player's profile has to take over the new class as well.
    EXPECT_EQ(PlayerProfile::get_Instance()->classId, 101008);
    // The answer ends the in-flight state. While the flag stayed set, further changes would be
    // refused.
    EXPECT_FALSE(screen->changeInFlight);
}

TEST_F(ClassChangeListTest, ACostOutsideTheCurrencyRangeRefusesWithTheShortageMessage)
{
    // The product in 64 bits: within the range it is the cost, past it (or negative) refused.
    struct Case
    {
        int32_t perLevel, level;
        bool ok;
        int32_t cost;
    };
    // 500 * 10 = 5000 fits. 500 * INT32_MAX is 1073741823500 and would wrap in 32 bits. The last
    // case is the largest cost still allowed.
    const Case cases[] = {{500, 10, true, 5000},
                          {500, INT32_MAX, false, 0},
                          {TruncToInt32(1e30), 10, false, 0},
                          {TruncToInt32(std::numeric_limits<double>::quiet_NaN()), 10, false, 0},
                          {INT32_MAX, 1, true, INT32_MAX}};
    for (const Case& c : cases)
    {
        // Started at -1, so a refused case also proves that the cost is set to 0 and not left as
        // it was.
        int32_t cost = -1;
        EXPECT_EQ(RecordListScreen::ChangeCost(c.perLevel, c.level, cost), c.ok) << c.perLevel << " x " << c.level;
        EXPECT_EQ(cost, c.cost) << c.perLevel << " x " << c.level;
    }

    // A cost parameter row with a tunable of 1e30 or NaN: truncated by the game's conversion, the
    // change refused before any dialog, nothing sent.
    ASSERT_TRUE(MasterDataRegistry::get_Instance()->get_CharacterParameterTable()->MergeRecordJson(
        cv::Str(R"({"id":105900,"nameKey":"class_change_cost","no":900,"value":700})")));
    // With the parameter row merged in, its value of 700 takes the place of the default cost.
    EXPECT_EQ(RecordListScreen::CostPerLevelFromTable(), 700);
    CharacterParameterRecord* row = MasterDataRegistry::get_Instance()->get_CharacterParameterTable()->Get(105900);
    ASSERT_NE(row, nullptr);
    // The largest possible balance, so the shortage message below cannot come from too few coins,
    // only from a cost outside the range.
    UserProfile::get_Instance()->SetCurrencyA(INT32_MAX);
    for (float value : {1e30f, std::numeric_limits<float>::quiet_NaN()})
    {
        // The value is written straight into the record the table returned, so the conversion sees
        // 1e30 and NaN themselves, without a JSON reader in between.
        row->value = value;
        // A new screen for each value, because the cost per level is read when the screen is made.
        RecordListScreen* screen = MakeScreen();
        screen->Setup(kLeaderKey);
        // Dialogs left from the round before are closed first, so the click is not made with an
        // old one still open.
        DismissDialogs();
        ClickRow(screen, 101004);
        EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), Utf8Of(RewardKinds::InsufficientCoinKey())) << value;
        EXPECT_EQ(Pending()->get_Count(), 0) << value;
    }
    // The same tunables as the server's master-data patch brings them: a patch the table refuses
    // keeps the row, one it takes is truncated by the game's conversion; neither sends anything.
    row->value = 700;
    for (const char* value : {"1e30", "NaN"})
    {
        auto* patch = cv::New<MasterTablePatch>();
        patch->tableName = cv::Str("CharacterParameterRecord");
        patch->mode = MasterTablePatch::kOneRecord;
        // The value is spliced in without quotes. NaN is not a JSON number, so whether such a
        // patch is taken depends on the reader.
        patch->json = cv::Str((std::string(R"({"id":105900,"nameKey":"class_change_cost","no":900,"value":)") + value +
                               "}").c_str());
        auto* patches = cv::New<cv::List<MasterTablePatch*>>();
        patches->Add(patch);
        ServerResultHandlers::ApplyMasterPatches(patches);
        const int32_t perLevel = RecordListScreen::CostPerLevelFromTable();
        // Both outcomes are accepted: 700 if the patch was refused, the truncated 1e30 if it was
        // taken. In the second case ChangeCost has to refuse the cost.
        EXPECT_TRUE(perLevel == 700 || perLevel == TruncToInt32(1e30)) << value << ": " << perLevel;
        int32_t cost = 0;
        if (perLevel != 700)
        {
            EXPECT_FALSE(RecordListScreen::ChangeCost(perLevel, 10, cost)) << value;
        }
    }
    // Fetched again because the patches may have replaced the record the earlier pointer refers
    // to.
    row = MasterDataRegistry::get_Instance()->get_CharacterParameterTable()->Get(105900);
    ASSERT_NE(row, nullptr);

    // A level of 2^31 - 1 at the default cost per level: refused the same way.
    row->value = 500;
    // At 500 per level this makes 1073741823500, past the currency range although both factors are
    // valid on their own. It is set before Setup, which reads the level.
    leader->get_UnitData()->level = INT32_MAX;
    RecordListScreen* screen = MakeScreen();
    screen->Setup(kLeaderKey);
    ClickRow(screen, 101004);
    EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), Utf8Of(RewardKinds::InsufficientCoinKey()));
    EXPECT_EQ(Pending()->get_Count(), 0);
}
}  // namespace ClassChangeListTests
