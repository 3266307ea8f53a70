// Popup 11's skill list on a small hand-made panel: the level's rate, cost and requirement, the
// locked slot's unlock text, the level rows, the level-up sent once as action 32 (a failed
// outcome or a request error releasing the in-flight state, a success redrawing), the reset's
// refusal and price, and the unit arrows over the roster.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/ActionAnswer.h"
#include "Game/EngineTests/Tests/UnitGrowthFixture.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Character/SkillListPanel.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace SkillListPanelTests
{
using namespace Game;
using VexraEngine::GameObject;
using VexraEngine::Transform;

// Each test builds a popup tree by hand, binds a real panel to it, calls the panel's entry points
// directly and reads labels, active flags and queued requests back. The fixture's unit lives in
// the shared roster, so the panel finds it by key, and tests edit that same unit between calls.
// Nothing answers a request by itself: a test takes the queued request and invokes its Completed
// or Failed listener. Data changed behind the panel shows only after Setup, Refresh or an answer
// redraws it.
constexpr int64_t kUnitKey = 5200;

// Holds the roster and one unit for each test. The panel is not built here, because a test may
// need to change the unit, the party or the profile first.
class SkillListPanelTest : public UnitGrowthTest
{
protected:
    // A failed assertion here ends the setup with a fatal failure, and gtest then skips the test
    // body, so the tests use unit without a null check.
    void SetUp() override
    {
        UnitGrowthTest::SetUp();
        roster = UnitRosterManager::get_Instance();
        unit = MakeUnit(kUnitKey, 0);
        ASSERT_NE(unit, nullptr);
        // Band 1: slots 0 and 1 open, slot 2 needs band 3.
        unit->SetBandAndCap(1, 40, false);
        (*unit->get_UnitData()->SkillLevels())[1] = 3;
        // Above 1 on purpose: the level reset is refused for a unit at level 1, and the reset test
        // lowers this value to reach that refusal.
        unit->get_UnitData()->level = 10;
    }
    // Returns null when the unit can't be created or the roster does not take it, so callers
    // assert on the result. The skills are set after the roster has accepted the unit.
    CharacterUnitModel* MakeUnit(int64_t key, int32_t state)
    {
        CharacterUnitModel* made = CharacterUnitModel::Create(key, 100002, 0, state, 1, 0);
        if (made == nullptr || !roster->AddUnit(made, false))
            return nullptr;
        // Four ids for the four slots that MakePanel builds. The tests rely on slot 1 being of the
        // active kind and slot 0 of the main slot kind.
        auto* ids = cv::New<cv::List<int32_t>>();
        for (int32_t id : {310501, 312269, 310511, 310521})
            ids->Add(id);
        made->SetSkills(ids);
        return made;
    }
    static void Label(GameObject* parent, const char* name) { With<NGUI::UILabel>(Child(parent, name)); }
    static GameObject* Button(GameObject* parent, const char* name)
    {
        GameObject* button = Child(parent, name);
        With<NGUI::UIButton>(button);
        return button;
    }
    // Builds the tree while the popup is inactive and activates it last, so whatever the panel
    // does on activation finds the children and the cursor in place. The order of creation matters
    // as well as the names, because several checks fetch children by index.
    SkillListPanel* MakePanel()
    {
        GameObject* popup = Child(nullptr, "Popup11");
        popup->SetActive(false);
        // The rows must stay the popup's first two children, and Description must come before
        // LevelLabel: RowText reaches them as child 0 or 1 of the popup, then child 0 or 1 of the
        // row.
        for (const char* row : {"LevelRow0", "LevelRow1"})
        {
            GameObject* at = Child(popup, row);
            Label(at, "Description");
            Label(at, "LevelLabel");
        }
        GameObject* slots = Child(popup, "SlotRoot");
        for (int32_t i = 0; i < 4; ++i)
        {
            GameObject* slot = Button(slots, ("Slot" + std::to_string(i)).c_str());
            // The slot's own index travels with the object, so a slot can be told from its
            // siblings without parsing its name.
            With<IntTag>(slot)->set_Value(i);
            // Icon, Unselected and Selected become children 0, 1 and 2, the indexes by which the
            // selection check reads them.
            With<NGUI::UISprite>(Child(slot, "Icon"));
            Child(slot, "Unselected");
            Child(slot, "Selected");
            // The slots stand 100 apart, so comparing x alone shows which slot the cursor is over.
            // With equal positions that check would pass for any slot.
            slot->get_transform()->set_localPosition({100.0f * i, 0, 0});
        }
        GameObject* cursor = Child(popup, "SlotCursor");
        Label(popup, "UnitName");
        GameObject* name = Child(popup, "SkillName");
        With<NGUI::UILabel>(name);
        Label(name, "Kind");
        Label(popup, "PowerLabel");
        Label(Child(popup, "NumberHolder"), "Number");
        GameObject* cost = Child(popup, "CostBlock");
        Label(cost, "CostLabel");
        Label(cost, "RequirementLabel");
        Label(popup, "RateLabel");
        Label(Child(popup, "LockBlock"), "LockLabel");
        for (const char* button : {"LevelUpButton", "ResetButton", "NextButton", "PrevButton", "CloseButton"})
            Button(popup, button);
        auto* panel = With<SkillListPanel>(popup);
        panel->slotCursor = cursor->get_transform();
        popup->SetActive(true);
        return panel;
    }
    static std::string Text(SkillListPanel* panel, const char16_t* name)
    {
        auto* label = ScreenParts::PartOf<NGUI::UILabel>(UIManager::FindNamed(panel->panelTransform, name));
        return label != nullptr ? Utf8Of(label->get_text()) : "<none>";
    }
    // Child 0 is the row's description and child 1 its level label. There is no null check, so
    // this works only on a tree laid out as in MakePanel.
    static std::string RowText(SkillListPanel* panel, int32_t row, int32_t child)
    {
        Transform* at = panel->get_transform()->GetChild(row)->GetChild(child);
        return Utf8Of(at->GetComponent<NGUI::UILabel>()->get_text());
    }
    // Reads the object's own active flag, not that of its parents. A name that isn't found also
    // gives false.
    static bool Shown(SkillListPanel* panel, const char16_t* name)
    {
        Transform* at = UIManager::FindNamed(panel->panelTransform, name);
        return at != nullptr && at->get_gameObject()->get_activeSelf();
    }
    // Needs at least one queued request, since an empty list would be indexed at -1. Callers
    // assert the count first.
    static ServerRequest* LastSent() { return (*Pending())[Pending()->get_Count() - 1]; }
    // Packs the outcome and the unit's skill points as decimal texts, in that order: Answer(32, 1,
    // 12) is an action 32 with outcome 1 and 12 points left.
    static ServerRequest* Answer(int32_t code, int32_t result, int32_t points)
    {
        return GameTests::ActionAnswer(
            UserValueRecord::Make(code, {cv::DecimalText(result), cv::DecimalText(points)}));
    }
    // Holds a strong handle on the answer for the length of the call, so it stays referenced while
    // the listener works, and frees it afterwards. The assertion leaves only this helper: with a
    // null listener the calling test is marked failed but goes on.
    static void Invoke(RequestListener* listener, ServerRequest* answer)
    {
        ASSERT_NE(listener, nullptr);
        const uint32_t kept = cv::NewStrongHandle(answer);
        listener->Invoke(answer);
        cv::FreeHandle(kept);
    }

    UnitRosterManager* roster = nullptr;
    CharacterUnitModel* unit = nullptr;
};

TEST_F(SkillListPanelTest, ALevelThreeSlotShowsItsRateCostAndRequirementAndTheNextLevel)
{
    SkillListPanel* panel = MakePanel();
    struct Case
    {
        int32_t points;
        const char* requirement;
    };
    // At level 3 the slot needs 5 points. With 4 the text is tagged red, with 5 white, so having
    // exactly the required number is enough.
    for (const Case& c : {Case{4, "[ff5050]4 / 5"}, Case{5, "[ffffff]5 / 5"}})
    {
        unit->get_UnitData()->skillPoints = c.points;
        panel->Setup(kUnitKey, 1);
        EXPECT_EQ(Text(panel, u"RateLabel"), "55");
        EXPECT_EQ(Text(panel, u"CostLabel"), "x5000");
        EXPECT_EQ(Text(panel, u"RequirementLabel"), c.requirement);
    }
    EXPECT_TRUE(Shown(panel, u"CostBlock"));
    EXPECT_FALSE(Shown(panel, u"LockBlock"));
    EXPECT_EQ(RowText(panel, 0, 1), "Lv.3");
    EXPECT_EQ(RowText(panel, 1, 1), "Lv.4");
    EXPECT_EQ(Text(panel, u"Kind"), Utf8Of(Localization::Get(CV_LIT(SkillListPanel::kActiveKindKey))));
    EXPECT_TRUE(Shown(panel, u"PowerLabel"));
    // The selected slot: white icon, its marker, the cursor over it; the others grey.
    Transform* slots = UIManager::FindNamed(panel->panelTransform, u"SlotRoot");
    for (int32_t i = 0; i < 4; ++i)
    {
        Transform* slot = slots->GetChild(i);
        EXPECT_FLOAT_EQ(slot->GetChild(0)->GetComponent<NGUI::UISprite>()->get_color().r, i == 1 ? 1.0f : 0.5f);
        EXPECT_EQ(slot->GetChild(2)->get_gameObject()->get_activeSelf(), i == 1) << i;
        EXPECT_EQ(slot->GetChild(1)->get_gameObject()->get_activeSelf(), i != 1) << i;
    }
    EXPECT_FLOAT_EQ(panel->slotCursor->get_position().x, slots->GetChild(1)->get_position().x);

    // The top level still shows the next level's row; a passive class slot its kind.
    (*unit->get_UnitData()->SkillLevels())[0] = 10;
    panel->Setup(kUnitKey, 0);
    // The second row is the current level plus one without a clamp, so 10 gives 11.
    EXPECT_EQ(RowText(panel, 0, 1), "Lv.10");
    EXPECT_EQ(RowText(panel, 1, 1), "Lv.11");
    EXPECT_EQ(Text(panel, u"Kind"), Utf8Of(Localization::Get(CV_LIT(SkillListPanel::kMainSlotKindKey))));
    EXPECT_FALSE(Shown(panel, u"PowerLabel"));
    EXPECT_FALSE(Shown(panel, u"NumberHolder"));

    // A locked slot: the unlock text (the band its slot needs) instead of the cost.
    panel->Setup(kUnitKey, 2);
    EXPECT_FALSE(Shown(panel, u"CostBlock"));
    EXPECT_FALSE(Shown(panel, u"RateLabel"));
    EXPECT_TRUE(Shown(panel, u"LockBlock"));
    EXPECT_EQ(Text(panel, u"LockLabel"), "Rank 3");
    // rfind with position 0 can match only at the start, so this checks that the description opens
    // with the grey colour tag. The whole text is printed on a failure.
    EXPECT_EQ(RowText(panel, 0, 0).rfind("[808080]", 0), 0u) << RowText(panel, 0, 0);
}

TEST_F(SkillListPanelTest, TheLevelUpIsSentOnceAndAFailureOrRequestErrorReleasesIt)
{
    SkillListPanel* panel = MakePanel();
    // Covers both prices met below, 5000 at level 3 and 10000 at level 4, so the first refusals
    // can't come from the currency check.
    UserProfile::get_Instance()->SetCurrencyA(100000);
    panel->Setup(kUnitKey, 1);

    // Client checks: each a message with its key, nothing sent.
    unit->get_UnitData()->skillPoints = 4;
    panel->OnClickLevelUp();
    EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), Utf8Of(CharacterUnitModel::SkillPointsShortMessage()));
    // Written directly, without Setup, so the click has to judge the slot itself and can't lean on
    // what a redraw hid.
    panel->slot = 2;
    panel->OnClickLevelUp();
    EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), Utf8Of(CV_LIT(SkillListPanel::kSlotLockedKey)));
    EXPECT_EQ(Pending()->get_Count(), 0);
    EXPECT_FALSE(panel->levelUpInFlight);

    // Two taps before the answer: one action 32.
    panel->Setup(kUnitKey, 1);
    unit->get_UnitData()->skillPoints = 5;
    panel->OnClickLevelUp();
    // The second tap meets the flag set by the first. It must show the in-flight message and leave
    // the queue at one request.
    panel->OnClickLevelUp();
    ASSERT_EQ(Pending()->get_Count(), 1);
    EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), Utf8Of(CV_LIT(SkillListPanel::kInFlightKey)));
    // The record names the unit by its key and the slot by its index, both as decimal text.
    UserValueRecord* sent = SentRecord(0);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->code, CharacterUnitModel::kSkillLevelUpRequest);
    EXPECT_EQ(Utf8Of(sent->text1), std::to_string(kUnitKey));
    EXPECT_EQ(Utf8Of(sent->text2), "1");
    EXPECT_TRUE(panel->levelUpInFlight);

    // A failed outcome: the flag released, the view kept.
    ServerRequest* request = LastSent();
    // Outcome 0 is the failure. The unit must stay at level 3 although the answer was delivered
    // through Completed and not Failed.
    Invoke(request->message->Completed, Answer(32, 0, 5));
    EXPECT_FALSE(panel->levelUpInFlight);
    EXPECT_EQ(unit->GetSkillLevel(1), 3);
    EXPECT_EQ(RowText(panel, 0, 1), "Lv.3");

    // A request error releases it too (the request layer reports the error).
    panel->OnClickLevelUp();
    // Answered requests stay in this queue, so the count grows by one with each accepted tap: 2
    // here, 3 after the next.
    ASSERT_EQ(Pending()->get_Count(), 2);
    EXPECT_TRUE(panel->levelUpInFlight);
    Invoke(LastSent()->message->Failed, LastSent());
    EXPECT_FALSE(panel->levelUpInFlight);

    // A success redraws at the new level with the server's skill points.
    panel->OnClickLevelUp();
    ASSERT_EQ(Pending()->get_Count(), 3);
    // Outcome 1 moves the slot from level 3 to 4. The redraw then takes the level 4 row, 10000
    // coins and 10 points, and the answer's 12 points meet it, hence the white tag.
    Invoke(LastSent()->message->Completed, Answer(32, 1, 12));
    EXPECT_FALSE(panel->levelUpInFlight);
    EXPECT_EQ(unit->GetSkillLevel(1), 4);
    EXPECT_EQ(RowText(panel, 0, 1), "Lv.4");
    EXPECT_EQ(Text(panel, u"CostLabel"), "x10000");
    EXPECT_EQ(Text(panel, u"RequirementLabel"), "[ffffff]12 / 10");

    // The label shows the price the check charges, also for a row at the lowest int: refused by
    // the currency check, nothing sent.
    SkillLevelCostRecord* row = SkillListPanel::CostRowOfLevel(4);
    // This is the shared record the panel reads too, so the edit below reaches both the label and
    // the check, and has to be undone at the end.
    ASSERT_NE(row, nullptr);
    const int32_t kept = row->currencyCost;
    row->currencyCost = INT32_MIN;
    panel->Refresh();
    // The magnitude of the lowest int, 2147483648, does not fit an int32. The price is expected at
    // the largest int instead, far above the 100000 coins held.
    EXPECT_EQ(Text(panel, u"CostLabel"), "x2147483647");
    panel->OnClickLevelUp();
    EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), Utf8Of(RewardKinds::InsufficientCoinKey()));
    EXPECT_EQ(Pending()->get_Count(), 3);
    EXPECT_FALSE(panel->levelUpInFlight);
    // Only EXPECT checks stand between the edit and this line, so a failed one still gets here and
    // later tests see the original price.
    row->currencyCost = kept;
}

TEST_F(SkillListPanelTest, TheResetIsRefusedAtLevelOneAndAsksWithThePriceItCharges)
{
    SkillListPanel* panel = MakePanel();
    panel->Setup(kUnitKey, 1);
    // The refusal depends on the unit's level, not the skill's: slot 1 is still at skill level 3
    // here.
    unit->get_UnitData()->level = 1;
    panel->OnClickResetLevel();
    EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), Utf8Of(CV_LIT(SkillListPanel::kResetRefusedKey)));

    unit->get_UnitData()->level = 10;
    ModelTable::get_Instance()->Set(cv::Str("skill_slot_reset_cost"), cv::Str("120"));
    panel->OnClickResetLevel();
    MessageDialog* question = MessageBoxManager::LastDialog();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(Utf8Of(question->valueText), "120") << "the price the reset checks";
    // Exactly the price, so a balance equal to it must pass the check.
    UserProfile::get_Instance()->SetCurrencyB(120);
    ConfirmTwice();
    ASSERT_EQ(Pending()->get_Count(), 1) << "one action 85 for two confirmations";
    EXPECT_EQ(SentRecord(0)->code, CharacterUnitModel::kSkillSlotResetRequest);
    EXPECT_TRUE(panel->resetInFlight);
    // Here outcome 2 counts as applied: slot 1 falls from level 3 to 1 and the row is redrawn.
    Invoke(LastSent()->message->Completed, Answer(85, 2, 9));
    EXPECT_FALSE(panel->resetInFlight);
    EXPECT_EQ(unit->GetSkillLevel(1), 1);
    EXPECT_EQ(RowText(panel, 0, 1), "Lv.1");
}

TEST_F(SkillListPanelTest, TheArrowsWrapSkipTheOwnCharacterAndStayForAnotherCategory)
{
    // The profile outside state 3 steps through the current party.
    CharacterUnitModel* own = MakeUnit(5201, UnitRosterManager::kLeaderState);
    CharacterUnitModel* third = MakeUnit(5202, 0);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(third, nullptr);
    auto* party = cv::New<cv::List<CharacterUnitModel*>>();
    for (CharacterUnitModel* member : {own, unit, third})
        party->Add(member);
    roster->set_PartyUnitList(party);
    ASSERT_FALSE(UserProfile::get_Instance()->IsState3());
    struct Case
    {
        int64_t from;
        bool forward;
        int64_t to;
    };
    // Forward from the last wraps to the first, the own character, and steps once more.
    for (const Case& c : {Case{5202, true, kUnitKey}, Case{kUnitKey, false, 5202}, Case{kUnitKey, true, 5202}})
        EXPECT_EQ(SkillListPanel::SteppedUnitKey(c.from, c.forward), c.to) << c.from << (c.forward ? " next" : " prev");
    // A list of the unit and the own character: both arrows land back on the unit.
    party->Remove(third);
    // With only 5201 and 5200 left, either direction meets the own character first and one more
    // step returns to the start.
    EXPECT_EQ(SkillListPanel::SteppedUnitKey(kUnitKey, true), kUnitKey);
    EXPECT_EQ(SkillListPanel::SteppedUnitKey(kUnitKey, false), kUnitKey);

    // The panel shows slot 0 of the unit stepped to; another category does not move.
    party->Add(third);
    SkillListPanel* panel = MakePanel();
    panel->Setup(kUnitKey, 1);
    panel->OnClickNext();
    EXPECT_EQ(panel->unitKey, 5202);
    EXPECT_EQ(panel->slot, 0);
    // Going back from 5202 would lead to 5200. Giving the shown unit a category of its own makes
    // the two differ, so the arrow must leave the panel where it is.
    third->get_UnitData()->category = 11;
    panel->OnClickPrev();
    EXPECT_EQ(panel->unitKey, 5202);
}
}  // namespace SkillListPanelTests
