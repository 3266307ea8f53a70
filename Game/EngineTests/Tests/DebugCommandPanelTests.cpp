// The developer command panel on a scene prefab of the test's own over the compiled-in master
// tables: hidden and silent without the development setting; with it, the grant lists and their
// filters, the slots' block grid, the fixed commands' records, the character box's entries and the
// typed command's markup removal; the resets and the refill over the battle unit list, the record
// set's request, the preferences and the field manager's parameter. Every command is logged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/UiNameCode.h"
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/EngineTests/Tests/SteppedFrames.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Server/Session/DeviceInfo.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Stores/AreaRewardProgress.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/Screens/Developer/DebugCommandPanel.h"
#include "Game/UI/Screens/Developer/DeveloperAccess.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UIInput.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace DebugCommandPanelTests
{
using Game::DebugCommandPanel;
using Game::DeveloperAccess;
using VexraEngine::GameObject;
using VexraEngine::Transform;

// One sent record as text: "code|kind|key|amount|entries".
std::vector<std::string>& Sent()
{
    // A function-local static is built on first use and lives for the whole run, so records
    // outlast a test; SetUp empties the list, and tests clear it again before they count one
    // command's records.
    static std::vector<std::string> sent;
    return sent;
}
std::vector<std::string>& EntryKeys()
{
    static std::vector<std::string> keys;
    return keys;
}
// The typed commands that reached TextSender, as "kind text"; kept across tests like Sent() and
// emptied by SetUp.
std::vector<std::string>& Texts()
{
    static std::vector<std::string> texts;
    return texts;
}

// Stands in for the record transport. It ignores the completion callback, so a grant sent here
// never gets an answer; the area test calls OnAreaGranted itself for that reason.
bool RecordSender(Game::UserValueRecord* record, Game::RequestDone*)
{
    // Absent texts leave their field empty but keep its bar, so a kind grant without a key reads
    // "9999|name||10|0". The entries list is read without a null check, so a record must bring
    // one, even if empty.
    Sent().push_back(std::to_string(record->code) + "|" + Utf8Of(record->text1) + "|" + Utf8Of(record->text2) + "|" +
                     Utf8Of(record->text3) + "|" + std::to_string(record->entries->get_Count()));
    return true;
}
// Stands in for the text transport; kind 100 with "level 99" is kept as "100 level 99".
bool TextSender(int32_t kind, cv::Str text)
{
    Texts().push_back(std::to_string(kind) + " " + Utf8Of(text));
    return true;
}
// Takes the expected name from the same lookup by kind code, so the tests pin the kind numbers and
// not the wording of the names.
std::string KindName(int32_t kind) { return Utf8Of(Game::UiNameCode::ToName(kind)); }

Transform* Child(Transform* parent, const char* name) { return MakeSceneChild(parent, name)->get_transform(); }

// Base fixture: swaps both senders and the log sink for recording ones and turns developer access
// on, so a command's whole effect can be read from Sent(), Texts() and CapturedLog. A test calls
// MakePanel itself, because the access setting at that moment decides whether the panel hides.
class DebugCommandPanelTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        // The senders and the sink are process-wide; TearDown must put each back to null or later
        // tests would still record here.
        Game::RequestParams::SetSender(&RecordSender);
        DebugCommandPanel::SetTextSender(&TextSender);
        Game::GameLog::SetSink(&CapturedLog::Capture);
        Sent().clear();
        Texts().clear();
        CapturedLog::Lines().clear();
        // 1 forces access on, 0 forces it off and -1 returns to the real settings.
        DeveloperAccess::SetOverrideForTests(1);
    }
    void TearDown() override
    {
        // A test may leave this static pointing at a button of its own scene; it is cleared before
        // the base fixture's teardown so no later test can reach it.
        NGUI::UIButton::current = nullptr;
        DeveloperAccess::SetOverrideForTests(-1);
        Game::RequestParams::SetSender(nullptr);
        DebugCommandPanel::SetTextSender(nullptr);
        Game::GameLog::SetSink(nullptr);
        FieldSceneTest::TearDown();
    }
    // The panel: Root (Grid with the slot template, Extra, Filters with the level row: down, up,
    // the level label) and the command box.
    DebugCommandPanel* MakePanel()
    {
        // Builds the tree from the outside in and adds the panel component last, because the panel
        // wires its buttons and slot template as it wakes and so needs them in place.
        Transform* panel = Child(nullptr, "DebugPanel");
        Transform* root = Child(panel, "Root");
        Transform* grid = Child(root, "Grid");
        Transform* slot = Child(grid, "Slot");
        MakeSceneChild(slot, "Icon")->AddComponent<NGUI::UISprite>();
        // The tag carries the id that the slot grants when it is clicked.
        slot->get_gameObject()->AddComponent<Game::IntTag>();
        slot->get_gameObject()->AddComponent<NGUI::UIButton>();
        Child(root, "Extra");
        Transform* levels = Child(Child(root, "Filters"), "Levels");
        m_Down = MakeSceneChild(levels, "Down")->AddComponent<NGUI::UIButton>();
        m_Up = MakeSceneChild(levels, "Up")->AddComponent<NGUI::UIButton>();
        m_LevelLabel = MakeSceneChild(levels, "Level")->AddComponent<NGUI::UILabel>();
        GameObject* box = MakeSceneChild(panel, "CommandBox");
        m_Input = box->AddComponent<NGUI::UIInput>();
        m_Label = MakeSceneChild(box->get_transform(), "Text")->AddComponent<NGUI::UILabel>();
        auto* made = panel->get_gameObject()->AddComponent<DebugCommandPanel>();
        // Set after the component has woken, so the waking code cannot count on these two; only
        // the typed command needs them.
        made->commandLabel = m_Label;
        made->commandInput = m_Input;
        return made;
    }
    // The equipment rows the filters list, as the table gives them.
    static int32_t ExpectedEquipment(int32_t level, int32_t rarity, const char16_t* group)
    {
        // Counts straight from the master tables, so the expected numbers follow the data when
        // rows are added or changed. A row counts when level and rarity match exactly and its
        // category belongs to the given group.
        Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
        int32_t count = 0;
        for (Game::EquipmentRecord* row : *data->get_EquipmentTable()->GetAll())
        {
            if (row->level != level || row->rarity != rarity)
                continue;
            for (Game::EquipmentCategoryRecord* category : *data->get_EquipmentCategoryTable()->GetAll())
                if (category->key == cv::Str(cv::NewString(group, static_cast<int32_t>(std::char_traits<char16_t>::length(group)))) &&
                    category->categoryKey == row->categoryKey)
                {
                    ++count;
                    // One matching category is enough; without the break a row whose category is
                    // listed twice under the group would count twice.
                    break;
                }
        }
        return count;
    }
    // Sums the active flags as 0 or 1. The child count would not do, since surplus slots stay in
    // the grid and are only hidden.
    static int32_t ShownSlots(DebugCommandPanel* panel)
    {
        int32_t shown = 0;
        for (int32_t i = 0; i < panel->slotGrid->get_childCount(); ++i)
            shown += panel->slotGrid->GetChild(i)->get_gameObject()->get_activeSelf();
        return shown;
    }

    // Filled by MakePanel and null before it, so a test must make the panel before it touches
    // them.
    NGUI::UIButton* m_Down = nullptr;
    NGUI::UIButton* m_Up = nullptr;
    NGUI::UILabel* m_LevelLabel = nullptr;
    NGUI::UILabel* m_Label = nullptr;
    NGUI::UIInput* m_Input = nullptr;
};

// The access check is made by each command and not just by the hidden panel: the methods are
// called directly here and still return false or 0.
TEST_F(DebugCommandPanelTest, WithoutTheDevelopmentSettingThePanelHidesAndSendsNothing)
{
    // The real settings: the default build has the option off, so no command line can turn it on.
    DeveloperAccess::SetOverrideForTests(-1);
    EXPECT_FALSE(DeveloperAccess::BuildAllows());
    EXPECT_FALSE(DeveloperAccess::IsOn());
    DebugCommandPanel* panel = MakePanel();
    EXPECT_FALSE(panel->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(panel->GrantKind1());
    EXPECT_EQ(panel->UnlockAreas(), 0);
    EXPECT_FALSE(panel->FillCharacterBox());
    EXPECT_EQ(panel->ShowEquipmentList(), 0);
    // The label needs real text, because an empty command is also turned down; this way the false
    // result can come only from the access check.
    m_Label->set_text(cv::Str("give everything"));
    EXPECT_FALSE(panel->SendTextCommand());
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(Texts().empty());
    // Five calls but four lines: opening a list sends nothing and is not logged as a command, and
    // the area unlock is refused once, not once for each of its eight areas.
    EXPECT_EQ(CapturedLog::Count("developer command refused"), 4u);
    EXPECT_EQ(CapturedLog::Count("developer command: "), 0u);
}

TEST_F(DebugCommandPanelTest, FixedCommandsSendCommand9999WithTheKindNameKeyAndAmountAndAreLogged)
{
    DebugCommandPanel* panel = MakePanel();
    ASSERT_TRUE(panel->get_gameObject()->get_activeSelf());
    // A command as a pointer to member, with the exact record it must send.
    struct Case
    {
        bool (DebugCommandPanel::*command)();
        std::string record;
    };
    // The grants differ in which fields they fill: kinds 1 and 7 have no key, the others name an
    // id. SendCommandB passes plain words with no amount, and the empty command still sends its
    // code with all three texts empty.
    const Case cases[] = {
        {&DebugCommandPanel::GrantKind1, "9999|" + KindName(1) + "||1000000|0"},
        {&DebugCommandPanel::GrantKind7, "9999|" + KindName(7) + "||10|0"},
        {&DebugCommandPanel::GrantItemA, "9999|" + KindName(20) + "|203001|1|0"},
        {&DebugCommandPanel::GrantMaterialC, "9999|" + KindName(40) + "|220003|999|0"},
        {&DebugCommandPanel::GrantKind54, "9999|" + KindName(54) + "|220001|10|0"},
        {&DebugCommandPanel::SendCommandB, "9999|debug_clear_progress|all||0"},
        {&DebugCommandPanel::SendEmptyCommand, "9999||||0"},
    };
    for (const Case& c : cases)
    {
        // Emptied for each case, so the size check proves that a command sends exactly one record.
        Sent().clear();
        // The inner parentheses are required, since a call binds tighter than the
        // pointer-to-member operator.
        EXPECT_TRUE((panel->*c.command)());
        ASSERT_EQ(Sent().size(), 1u);
        EXPECT_EQ(Sent()[0], c.record);
    }
    // One line per case; counted here, before the commands below add lines of their own.
    EXPECT_EQ(CapturedLog::Count("developer command: command 9999"), std::size(cases));

    // The prefab's buttons relay their clicks as messages to the panel.
    Sent().clear();
    // The method is found by its name as text, so renaming GrantKind2 would break the button
    // without a compile error.
    panel->get_gameObject()->SendMessage(cv::Str("GrantKind2"));
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0], "9999|" + KindName(2) + "||10000|0");

    Sent().clear();
    // One record per area with consecutive ids, 490001 to 490008; the return value is the number
    // sent.
    EXPECT_EQ(panel->UnlockAreas(), 8);
    ASSERT_EQ(Sent().size(), 8u);
    EXPECT_EQ(Sent()[0], "9999|" + KindName(5) + "|490001|1|0");
    EXPECT_EQ(Sent()[7], "9999|" + KindName(5) + "|490008|1|0");
}

TEST_F(DebugCommandPanelTest, TheEquipmentListFollowsItsFiltersAndASlotGrantsItsId)
{
    DebugCommandPanel* panel = MakePanel();
    // Kept so that the check after the first list can tell an untouched label from one rewritten
    // with any text.
    const std::string unset = Utf8Of(m_LevelLabel->get_text());
    // First list: rarity 1, level 10, group 0; the level label is not set before a level change.
    const int32_t first = panel->ShowEquipmentList();
    EXPECT_EQ(first, ExpectedEquipment(10, 1, DebugCommandPanel::kGroupKey0));
    // Without a row the comparison above would pass as 0 against 0, and there would be no slot to
    // click below.
    ASSERT_GT(first, 0);
    EXPECT_EQ(ShownSlots(panel), first);
    EXPECT_EQ(Utf8Of(m_LevelLabel->get_text()), unset);

    // The slot's click list, wired as the panel woke.
    Transform* slot = panel->slotGrid->GetChild(0);
    // Child 0 is the template itself, which also serves as the first slot.
    slot->GetComponent<NGUI::UIButton>()->OnClick();
    ASSERT_EQ(Sent().size(), 1u);
    // The id is read back from the tag, so the test holds for whichever row the table lists first;
    // the grant is kind 31, amount 1.
    const int32_t id = slot->GetComponent<Game::IntTag>()->get_Value();
    EXPECT_EQ(Sent().back(), "9999|" + KindName(31) + "|" + std::to_string(id) + "|1|0");

    // Level steps of 10 within 10 ... 200 through the level buttons, the label showing the level.
    for (int32_t i = 0; i < 25; ++i)
        m_Up->OnClick();
    // From 10 it takes 19 clicks to reach 200; the other 6 must leave it there, which shows that
    // the level stops at the end and does not wrap round.
    EXPECT_EQ(panel->levelFilter, 200);
    EXPECT_EQ(Utf8Of(m_LevelLabel->get_text()), "Lv 200");
    EXPECT_EQ(ShownSlots(panel), ExpectedEquipment(200, 1, DebugCommandPanel::kGroupKey0));
    for (int32_t i = 0; i < 25; ++i)
        m_Down->OnClick();
    // The same on the way down: 19 clicks return to 10 and 6 more change nothing.
    EXPECT_EQ(panel->levelFilter, 10);
    EXPECT_EQ(Utf8Of(m_LevelLabel->get_text()), "Lv 10");

    // A group tag outside 0-4 keeps the group; tag 1 selects group 1.
    auto* tag = m_Up->get_gameObject()->AddComponent<Game::IntTag>();
    // OnGroupButton reads the tag of the button being clicked. It is called directly here, so the
    // test has to name that button itself; any button with a tag will do.
    NGUI::UIButton::current = m_Up;
    tag->set_Value(7);
    panel->OnGroupButton();
    EXPECT_EQ(Utf8Of(panel->groupKey), "equip_slot_0");
    tag->set_Value(1);
    panel->OnGroupButton();
    EXPECT_EQ(Utf8Of(panel->groupKey), "equip_slot_1");
    // Changing the group refills the list and keeps the other filters, here level 10 and rarity 1.
    EXPECT_EQ(ShownSlots(panel), ExpectedEquipment(10, 1, DebugCommandPanel::kGroupKey1));
}

TEST_F(DebugCommandPanelTest, SlotsSitOnTheBlockGridAndMaterialGrantsSendTheMaterialAmount)
{
    DebugCommandPanel* panel = MakePanel();
    // PlaceSlot takes the number of slots in the list, the slot's index, its id and its icon; the
    // list is prepared before the first one is placed.
    panel->PrepareList(false);
    for (int32_t i = 0; i < 3; ++i)
        panel->PlaceSlot(3, i, i, cv::Str("icon"));
    // Slots are 100 apart and a row is centred on 0: three slots sit at -100, 0 and 100.
    EXPECT_FLOAT_EQ(panel->slotGrid->GetChild(0)->get_localPosition().x, -100.0f);
    EXPECT_FLOAT_EQ(panel->slotGrid->GetChild(2)->get_localPosition().x, 100.0f);
    EXPECT_FLOAT_EQ(panel->slotGrid->GetChild(2)->get_localPosition().y, 0.0f);
    for (int32_t i = 0; i < 9; ++i)
        panel->PlaceSlot(9, i, i, cv::Str("icon"));
    // The three slots from before are used again and only six are added, so the grid holds nine
    // and not twelve.
    EXPECT_EQ(panel->slotGrid->get_childCount(), 9);
    // A row holds eight, so nine slots make two rows at y 50 and -50. The full row runs from -350
    // to 350, and the ninth slot starts the second row at its left end, not centred.
    EXPECT_FLOAT_EQ(panel->slotGrid->GetChild(0)->get_localPosition().x, -350.0f);
    EXPECT_FLOAT_EQ(panel->slotGrid->GetChild(0)->get_localPosition().y, 50.0f);
    EXPECT_FLOAT_EQ(panel->slotGrid->GetChild(7)->get_localPosition().x, 350.0f);
    EXPECT_FLOAT_EQ(panel->slotGrid->GetChild(8)->get_localPosition().x, -350.0f);
    EXPECT_FLOAT_EQ(panel->slotGrid->GetChild(8)->get_localPosition().y, -50.0f);

    // Fewer rows than slots leave the surplus hidden.
    const int32_t materials = panel->ShowMaterialsMatching();
    ASSERT_GT(materials, 0);
    // Nine slots exist by now, so the list must be shorter than that for any surplus to be hidden.
    ASSERT_LT(materials, 9);
    EXPECT_EQ(ShownSlots(panel), materials);
    // The two lists split the material table: the sum equals the row count. C++ does not fix which
    // call runs first, so the grid may show either list afterwards.
    EXPECT_EQ(panel->ShowMaterialsMatching() + panel->ShowMaterialsOther(),
              Game::MasterDataRegistry::get_Instance()->get_MaterialTable()->GetAll()->get_Count());
    // A clone's click list is wired too.
    ASSERT_GE(panel->ShowMaterialsOther(), 9);
    Transform* clone = panel->slotGrid->GetChild(8);
    clone->GetComponent<NGUI::UIButton>()->OnClick();
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent().back(), "9999|" + KindName(41) + "|" + std::to_string(clone->GetComponent<Game::IntTag>()->get_Value()) + "|99|0");
}

// Feeds the answer handler directly, since the recording sender never answers. The handler stores
// a value only in state 1 and only when both the area and the value parse as numbers.
TEST_F(DebugCommandPanelTest, AnAreaGrantsAnswerRecordsTheAreaInState1AndIsLoggedWhenItLacksItsNumbers)
{
    Game::AreaRewardProgress* areas = Game::AreaRewardProgress::get_Instance();
    // The progress store is shared by all tests, so it starts from an empty build here and is
    // cleared again at the end.
    areas->Clear();
    areas->Build(cv::New<cv::List<Game::Response1211Entry*>>());
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    // Builds an answer the way the handler reads it: the area id in text D and the value in text
    // E.
    auto answer = [](const char* area, const char* value) {
        auto* record = cv::New<Game::UserValueRecord>(DebugCommandPanel::kCommandCode);
        record->SetD(cv::Str(area));
        record->SetE(cv::Str(value));
        return record;
    };
    // Another state: nothing; a failed grant: nothing.
    profile->cachedStateCode = 3;
    DebugCommandPanel::OnAreaGranted(answer("490001", "7"));
    DebugCommandPanel::OnAreaGranted(nullptr);
    EXPECT_EQ(areas->GetRecordCount(490001), 0);
    // State 1: the area's record takes the value.
    profile->cachedStateCode = 1;
    DebugCommandPanel::OnAreaGranted(answer("490001", "7"));
    EXPECT_EQ(areas->GetRecordCount(490001), 1);
    EXPECT_EQ(areas->GetRecordValue(490001), 7);
    // An answer without its numbers changes nothing and is logged.
    for (const auto& [area, value] : {std::pair{"", "7"}, std::pair{"490002", "x"}, std::pair{"99999999999", "1"}})
        DebugCommandPanel::OnAreaGranted(answer(area, value));
    EXPECT_EQ(areas->GetRecordCount(490002), 0);
    // Exactly three, so neither the ignored answer in state 3 nor the null one was logged.
    EXPECT_EQ(CapturedLog::Count("DebugCommandPanel: an area grant's answer without its area and value"), 3u);
    profile->cachedStateCode = 0;
    areas->Clear();
}

// The number added is the room less one, held between 0 and 58: room 2 gives 1, room 59 gives 58
// and room 100 still gives 58. The negative and the largest int guard the ends of that sum.
TEST_F(DebugCommandPanelTest, TheCharacterBoxAddsOneIdLessThanTheRoomAtMost58)
{
    struct Case
    {
        int32_t room;
        int32_t added;
    };
    for (const Case c : {Case{-5, 0}, Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{59, 58}, Case{100, 58}, Case{INT32_MAX, 58}})
    {
        auto* record = cv::New<Game::UserValueRecord>(DebugCommandPanel::kCommandCode);
        EXPECT_EQ(DebugCommandPanel::AddCharacterEntries(record, c.room), c.added) << c.room;
        ASSERT_EQ(record->entries->get_Count(), c.added);
        if (c.added == 58)
        {
            // Ids run on from 100002, so the 58th entry is 100002 + 57 = 100059.
            EXPECT_EQ(Utf8Of((*record->entries)[0]->text1), "100002");
            EXPECT_EQ(Utf8Of((*record->entries)[57]->text1), "100059");
            EXPECT_EQ((*record->entries)[57]->int1, 15);
            EXPECT_EQ((*record->entries)[57]->int2, 1);
        }
    }
    // The panel's own room: the roster's capacity less the units held.
    DebugCommandPanel* panel = MakePanel();
    EXPECT_TRUE(panel->FillCharacterBox());
    ASSERT_EQ(Sent().size(), 1u);
    // Compares only the start of the record, because the entry count after the last bar depends on
    // the roster. rfind from position 0 tests for a prefix.
    EXPECT_EQ(Sent()[0].rfind("9999||||", 0), 0u);
}

TEST_F(DebugCommandPanelTest, TheTypedCommandLosesTheMarkupAndOnlyMarkupSendsNothing)
{
    DebugCommandPanel* panel = MakePanel();
    m_Label->set_text(cv::Str("[b][/b][-][i][/i][u][/u][s][/s]"));
    m_Input->set_value(cv::Str("[b][/b]"));
    // Nothing is left once the tags are gone, so nothing is sent, yet both the label and the input
    // are emptied.
    EXPECT_FALSE(panel->SendTextCommand());
    EXPECT_TRUE(Texts().empty());
    EXPECT_TRUE(Utf8Of(m_Label->get_text()).empty());
    EXPECT_TRUE(Utf8Of(m_Input->get_value()).empty());
    // An empty command is neither a sent nor a refused one, so no line is expected at all.
    EXPECT_EQ(CapturedLog::Count("developer command"), 0u);

    m_Label->set_text(cv::Str("[b]level[/b] [ff0000]99[-]"));
    EXPECT_TRUE(panel->SendTextCommand());
    ASSERT_EQ(Texts().size(), 1u);
    // The closing [-] is removed but the opening colour tag stays, as only the fixed tags are
    // taken out. The input was emptied above, so the text comes from the label.
    EXPECT_EQ(Texts()[0], "100 level [ff0000]99");
    EXPECT_EQ(CapturedLog::Count("developer command: text 100 level [ff0000]99"), 1u);
    EXPECT_TRUE(Utf8Of(m_Label->get_text()).empty());
}

// The resets and the refill: two player units low on both gauges, a preference, a kept number, the
// field manager's shown guides, a scene manager; a server client that holds what is sent.
class DebugPanelResetTest : public DebugCommandPanelTest
{
protected:
    GamePrefsFolder m_Prefs;
    TestTimeAndInputManagers m_Time;
    Game::GameSceneManager* scenes = nullptr;
    Game::GameFieldManager* field = nullptr;

    void SetUp() override
    {
        DebugCommandPanelTest::SetUp();
        SteppedFrames::Begin(m_Time);
        m_Prefs.Create("developer-resets");
        m_Prefs.NewStart();
        Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = CV_LIT(u"127.0.0.1:9");
        // Dropping the client makes the pending count start from nothing, so Pending1309 sees only
        // this test's requests.
        Game::ServerClient::SetInstance(nullptr);
        Game::ServerSession::get_Instance()->SetPlayerId(77);
        for (int64_t key : {11, 12})
        {
            auto* unit = cv::New<Game::BattleUnit>();
            unit->SetController(GameTests::TestUnitController::Make(1, key, 5, 90));
            // Both gauges start below their maximum, 3 of 40 and 5 of 90, so that a refill shows
            // on each.
            unit->pointsA = 3, unit->maxPointsA = 40, unit->hitPoints = 5, unit->maxHitPoints = 90;
            Game::BattleUnitList::get_Instance()->PlayerUnits->Add(unit);
        }
        VexraEngine::PlayerPrefs::SetString(CV_LIT(u"developer_probe"), CV_LIT(u"kept until a reset"));
        VexraEngine::PlayerPrefs::SetInt(CV_LIT(Game::DeviceInfo::kKeptNumberKeyA), 42);
        Game::ParameterStore::Set(CV_LIT(Game::GameFieldManager::kShownGuidesKey), cv::BoxValue<int32_t>(5));
        scenes = AddScript<Game::GameSceneManager>(MakeGameObject("SceneFlow"));
        // The resets change scene through this instance, and the tests read the target from its
        // currentSceneName.
        Game::GameSceneManager::SetInstance(scenes);
        field = AddScript<Game::GameFieldManager>(MakeGameObject("FieldGuides"));
    }
    void TearDown() override
    {
        Game::BattleUnitList::get_Instance()->ClearAll();
        // Pending requests are cleared while the client is still the current one; after the next
        // line it could not be reached. The base teardown comes last, as its SetUp came first.
        Game::ServerClient::Instance()->ClearPending();
        Game::ServerClient::SetInstance(nullptr);
        Game::ServerSession::get_Instance()->SetPlayerId(0);
        Game::GameSceneManager::SetInstance(nullptr);
        m_Prefs.Remove();
        SteppedFrames::End(m_Time);
        DebugCommandPanelTest::TearDown();
    }
    static Game::BattleUnit* Unit(int32_t i) { return Game::BattleUnitList::get_Instance()->GetAt(i); }
    static int32_t Pending1309() { return Game::ServerClient::Instance()->FindPendingByCode(1309)->get_Count(); }
    static std::string Probe()
    {
        // The fallback "gone" tells a deleted preference from a stored one.
        return Utf8Of(VexraEngine::PlayerPrefs::GetString(CV_LIT(u"developer_probe"), CV_LIT(u"gone")));
    }
    static std::string ShownGuides()
    {
        // The fallback -1 tells a missing parameter from one that was reset to 0.
        return Utf8Of(Game::ParameterStore::Get(CV_LIT(Game::GameFieldManager::kShownGuidesKey), cv::BoxValue<int32_t>(-1)));
    }
    // Counts the lines that hold the text anywhere, each line once.
    static size_t Logged(const char* text)
    {
        size_t found = 0;
        for (const std::string& line : CapturedLog::Lines())
            found += line.find(text) != std::string::npos;
        return found;
    }
};

TEST_F(DebugPanelResetTest, WithoutTheSettingEveryResetAndTheRefillIsRefusedLoggedAndChangesNothing)
{
    DebugCommandPanel* panel = MakePanel();
    // Access is taken away only after the panel woke with it, so the refusals come from the
    // commands themselves and not from a hidden panel.
    DeveloperAccess::SetOverrideForTests(0);
    panel->RefillUnits();
    EXPECT_FALSE(panel->SendRecordSetRequest());
    panel->ResetRecordSet();
    panel->ResetLocalData();
    panel->ResetFieldParameter();
    EXPECT_EQ(Logged("developer command refused"), 5u);
    EXPECT_EQ(Unit(0)->pointsA, 3);
    EXPECT_EQ(Unit(1)->hitPoints, 5);
    EXPECT_EQ(Game::BattleUnitList::get_Instance()->get_Count(), 2);
    EXPECT_EQ(Pending1309(), 0);
    EXPECT_EQ(Probe(), "kept until a reset");
    EXPECT_EQ(ShownGuides(), "5");
    // A negative wait means that no read-back is pending.
    EXPECT_LT(panel->fieldReloadWait, 0.0f);
}

TEST_F(DebugPanelResetTest, TheRefillFillsBothGaugesTheRequestGoesOutAndTheFieldParameterIsReadBackASecondLater)
{
    DebugCommandPanel* panel = MakePanel();
    panel->RefillUnits();
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(Unit(i)->pointsA, 40) << i;
        EXPECT_EQ(Unit(i)->hitPoints, 90) << i;
    }
    EXPECT_EQ(Logged("developer command: refill units"), 1u);

    ASSERT_TRUE(panel->SendRecordSetRequest());
    // The client holds the request as pending, so its parameters can be read without a server.
    ASSERT_EQ(Pending1309(), 1);
    Game::ServerRequest* request = (*Game::ServerClient::Instance()->FindPendingByCode(1309))[0];
    EXPECT_EQ(Utf8Of(Game::CommonUtil::ToText(request->message->Params->Get(CV_LIT(u"leadNumber")))), "3");
    EXPECT_EQ(Utf8Of(Game::CommonUtil::ToText(request->message->Params->Get(CV_LIT(u"firstText")))), "1");

    // Matches the stored 5, so the later 0 can only come from the read-back.
    field->shownGuides = 5;
    panel->ResetFieldParameter();
    EXPECT_EQ(ShownGuides(), "0");
    EXPECT_EQ(field->shownGuides, 5) << "read back only after the wait";
    // Frames until the given time has passed (the frames' own delta times summed).
    float elapsed = 0.0f;
    // The elapsed time is captured by reference and runs on between calls, so 1.1 means 1.1
    // seconds in total, not 1.1 more. The limit of 100 frames ends the loop even if the frames'
    // delta time were 0.
    auto runUntil = [&](float seconds) {
        for (int32_t frame = 0; frame < 100 && elapsed < seconds; ++frame)
        {
            SteppedFrames::Step(m_Time);
            elapsed += VexraEngine::Time::get_deltaTime();
            panel->Update();
        }
    };
    // The two times lie on either side of the one-second wait. A run can overshoot by up to a
    // frame, so the check holds only while a frame is shorter than 0.1 seconds.
    runUntil(0.9f);
    EXPECT_EQ(field->shownGuides, 5) << elapsed;
    runUntil(1.1f);
    EXPECT_EQ(field->shownGuides, 0) << elapsed;
    EXPECT_LT(panel->fieldReloadWait, 0.0f) << "once";
}

TEST_F(DebugPanelResetTest, TheRecordSetResetClearsTheUnitsForHomeAndTheLocalResetKeepsOnlyTheKeptNumbersForTitle)
{
    DebugCommandPanel* panel = MakePanel();
    panel->ResetRecordSet();
    EXPECT_EQ(Game::BattleUnitList::get_Instance()->get_Count(), 0);
    EXPECT_EQ(Utf8Of(scenes->currentSceneName), "Home");

    panel->ResetLocalData();
    EXPECT_EQ(Probe(), "gone");
    // The fallback is 0, so 42 proves that the number survived the reset.
    EXPECT_EQ(VexraEngine::PlayerPrefs::GetInt(CV_LIT(Game::DeviceInfo::kKeptNumberKeyA), 0), 42);
    EXPECT_EQ(Utf8Of(scenes->currentSceneName), "Title");
    EXPECT_EQ(Logged("developer command: reset local data"), 1u);
    // The reset logs two lines, its own and one for the change to Title.
    EXPECT_EQ(Logged("developer command: mode Title"), 1u);
}
}  // namespace DebugCommandPanelTests
