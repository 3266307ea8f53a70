// Popup 12's skill inheritance on a small panel of the test's own: the candidates by target slot
// (other units of the character's class only, enabled slots only, never the character itself), the
// six pooled rows and their texts, the client's refusals (each a message with its key and nothing
// sent), the cost bounds, action 33 sent once, its answer giving the skill and level and showing
// popup 43, and the answers that change nothing.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>
#include <vector>

#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTablePatch.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/EngineTests/Tests/ActionAnswer.h"
#include "Game/EngineTests/Tests/BuildIndexOverride.h"
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/EngineTests/Tests/UnitGrowthFixture.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Popups/EffectPopups.h"
#include "Game/UI/Screens/Character/SkillInheritancePanel.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace SkillInheritanceTests
{
using namespace Game;
using VexraEngine::GameObject;
using VexraEngine::Transform;

constexpr int64_t kLeaderKey = 4100;  // character 100000, class 101001
constexpr int64_t kUnitA = 5001;      // character 100003, class 101001, band 3: slots 0-2 enabled
constexpr int64_t kUnitB = 5002;      // character 100004, class 101001, band 5: every slot enabled
constexpr int64_t kOtherClass = 5003; // character 100002, class 101014
constexpr int64_t kUnitD = 5004;      // character 100011, class 101001, band 1: slots 0 and 1

struct Listed
{
    int64_t key;
    int32_t slot, skill;
    bool operator==(const Listed&) const = default;
};

class SkillInheritanceTest : public UnitGrowthTest
{
protected:
    void SetUp() override
    {
        UnitGrowthTest::SetUp();
        BuildIndexOverride::index = 0;
        roster = UnitRosterManager::get_Instance();
        PlayerProfile* profile = PlayerProfile::get_Instance();
        profile->classId = 101001;
        for (int32_t i = 0; i < profile->leaderSkillIds->get_Count(); ++i)
            (*profile->leaderSkillIds)[i] = 0;
        leader = Add(kLeaderKey, 100000, UnitRosterManager::kLeaderState, 1);
        Add(kUnitA, 100003, 0, 3);
        unitB = Add(kUnitB, 100004, 0, 5);
        Add(kOtherClass, 100002, 0, 5);
        Add(kUnitD, 100011, 0, 1);
        ASSERT_NE(leader, nullptr);
        leader->get_UnitData()->level = 10;
        // Every main unit is listed while the profile's state is 3.
        UserProfile::get_Instance()->SetStateCode(3, false);
        UserProfile::get_Instance()->SetCurrencyA(100000);
    }
    void TearDown() override
    {
        UserProfile::get_Instance()->SetStateCode(0, false);
        UnitGrowthTest::TearDown();
    }
    CharacterUnitModel* Add(int64_t key, int32_t character, int32_t state, int32_t band)
    {
        CharacterUnitModel* unit = CharacterUnitModel::Create(key, character, 0, state, band, 0);
        EXPECT_NE(unit, nullptr) << key;
        if (unit != nullptr)
        {
            EXPECT_TRUE(roster->AddUnit(unit, false)) << key;
        }
        return unit;
    }
    static void SetLevels(CharacterUnitModel* unit, std::vector<int32_t> levels)
    {
        cv::List<int32_t>* list = unit->get_UnitData()->SkillLevels();
        for (size_t i = 0; i < levels.size(); ++i)
            (*list)[static_cast<int32_t>(i)] = levels[i];
    }
    // The own character's chosen skills of slots 1-3.
    void Choose(std::vector<int32_t> ids)
    {
        for (size_t i = 0; i < ids.size(); ++i)
            (*PlayerProfile::get_Instance()->leaderSkillIds)[static_cast<int32_t>(i)] = ids[i];
        leader->BuildSkillSlots();
    }
    // One candidate row as the prefab lays it out.
    GameObject* RowPrefab()
    {
        GameObject* row = Child(nullptr, "CandidateRow");
        GameObject* icon = Child(row, "Icon");
        With<NGUI::UISprite>(icon);
        With<NGUI::UILabel>(Child(icon, "Kind"));
        With<NGUI::UILabel>(Child(Child(icon, "NumberHolder"), "Number"));
        for (const char* name : {"Name", "Level", "Description", "Power"})
            With<NGUI::UILabel>(Child(row, name));
        Child(row, "Frame");
        With<NGUI::UISprite>(Child(row, "OwnerIcon"));
        GameObject* button = Child(row, "InheritButton");
        With<NGUI::UIButton>(button);
        With<IntTag>(button);
        With<NGUI::UILabel>(Child(button, "CostLabel"));
        return row;
    }
    SkillInheritancePanel* MakePanel()
    {
        GameObject* popup = Child(nullptr, "Popup12");
        popup->SetActive(false);
        Child(popup, "Window");
        With<NGUI::UISprite>(Child(With<NGUI::UILabel>(Child(popup, "Header"))->get_gameObject(), "ClassIcon"));
        GameObject* view = Child(Child(popup, "Body"), "Scroll");
        view->AddComponent<NGUI::UIPanel>()->set_clipping(NGUI::UIPanel::kSoftClip);
        view->AddComponent<NGUI::UIScrollView>()->movement = NGUI::UIScrollView::kVertical;
        auto* wrap = With<NGUI::UIWrapContent>(Child(view, "Rows"));
        wrap->itemSize = 100;
        GameObject* empty = Child(popup, "Empty");
        Child(popup, "GuideTarget");
        auto* panel = With<SkillInheritancePanel>(popup);
        panel->wrapContent = wrap;
        panel->itemPrefab = RowPrefab();
        panel->emptyObject = empty;
        EXPECT_TRUE(PopupManager::GetInstance()->OpenPopup(SkillInheritancePanel::kPopupId, 0, 11, popup->get_transform(),
                                                           panel, cv::EmptyString(), cv::EmptyString(), false, 1));
        PopupManager::GetInstance()->ActivatePopup(SkillInheritancePanel::kPopupId, 0);
        popup->SetActive(true);
        panel->Start();
        return panel;
    }
    // Popup 43 with its picture and its success part's label.
    EffectPopupC* MakeResultPopup()
    {
        GameObject* popup = Child(nullptr, "Popup43");
        popup->SetActive(false);
        auto* effect = With<EffectPopupC>(popup);
        effect->mainPicture = With<NGUI::UISprite>(Child(popup, "Picture"));
        GameObject* success = Child(popup, "Success");
        With<NGUI::UILabel>(Child(success, "Label"));
        effect->successPart = success->get_transform();
        EXPECT_TRUE(PopupManager::GetInstance()->OpenPopup(EffectPopupC::kPopupId, 0, 1, popup->get_transform(), effect,
                                                           cv::EmptyString(), cv::EmptyString(), false, 1));
        return effect;
    }
    static std::vector<Listed> ListOf(SkillInheritancePanel* panel)
    {
        std::vector<Listed> got;
        for (SkillInheritCandidate* e : *panel->otherSkills)
            got.push_back({e->unitKey, e->slot, e->skill->id});
        return got;
    }
    static Transform* RowOf(SkillInheritancePanel* panel, int32_t index)
    {
        for (Transform* row : *panel->wrapContent->Rows())
            if (row->get_gameObject()->get_activeSelf() && Utf8Of(row->get_name()) == "Candidate" + std::to_string(index))
                return row;
        return nullptr;
    }
    static int32_t IndexOf(SkillInheritancePanel* panel, int64_t key, int32_t slot)
    {
        for (int32_t i = 0; i < panel->otherSkills->get_Count(); ++i)
            if ((*panel->otherSkills)[i]->unitKey == key && (*panel->otherSkills)[i]->slot == slot)
                return i;
        return -1;
    }
    // A click on the row of the unit's slot.
    static void Click(SkillInheritancePanel* panel, int64_t key, int32_t slot)
    {
        Transform* row = RowOf(panel, IndexOf(panel, key, slot));
        ASSERT_NE(row, nullptr) << key << " slot " << slot;
        NGUI::UIButton::current = row->GetChild(7)->GetComponent<NGUI::UIButton>();
        panel->OnClickItem();
    }
    static std::string Text(Transform* at) { return Utf8Of(at->GetComponent<NGUI::UILabel>()->get_text()); }
    static std::string Loc(const char16_t* key) { return Utf8Of(Localization::Get(UIManager::TextOf(key))); }

    BuildIndexOverride scene;
    UnitRosterManager* roster = nullptr;
    CharacterUnitModel* leader = nullptr;
    CharacterUnitModel* unitB = nullptr;
};

TEST_F(SkillInheritanceTest, CandidatesComeFromTheOtherUnitsOfTheClassByTargetSlot)
{
    SkillInheritancePanel* panel = MakePanel();
    EXPECT_FLOAT_EQ(panel->costPerLevel, SkillInheritancePanel::kDefaultCostPerLevel);
    // Slots 1-3 take the others' slots 1-3 in list order: the disabled slots (A's 3, D's 2 and 3),
    // the other class and the character itself give none. The opening reads the cost and the
    // header before it draws.
    panel->Setup(kLeaderKey, 1);
    EXPECT_FLOAT_EQ(panel->costPerLevel, 2000.0f);
    EXPECT_EQ(Text(panel->get_transform()->GetChild(1)), Utf8Of(Localization::Get(cv::Str("101001_class_name"))));
    const std::vector<Listed> sub = {{kUnitA, 1, 312104}, {kUnitA, 2, 312105}, {kUnitB, 1, 312107},
                                     {kUnitB, 2, 312108}, {kUnitB, 3, 312109}, {kUnitD, 1, 312128}};
    EXPECT_EQ(ListOf(panel), sub);
    EXPECT_FALSE(panel->emptyObject->get_activeSelf());
    // The class skill's slot takes their slot 0 alone.
    panel->Setup(kLeaderKey, 0);
    const std::vector<Listed> main = {{kUnitA, 0, 312001}, {kUnitB, 0, 312001}, {kUnitD, 0, 312001}};
    EXPECT_EQ(ListOf(panel), main);
    // Outside state 3 only the current party is looked at.
    UserProfile::get_Instance()->SetStateCode(0, false);
    roster->get_PartyUnitList()->Add(leader);
    roster->get_PartyUnitList()->Add(unitB);
    panel->Setup(kLeaderKey, 2);
    const std::vector<Listed> party = {{kUnitB, 1, 312107}, {kUnitB, 2, 312108}, {kUnitB, 3, 312109}};
    EXPECT_EQ(ListOf(panel), party);
    roster->get_PartyUnitList()->Clear();
    panel->Setup(kLeaderKey, 1);
    EXPECT_EQ(panel->otherSkills->get_Count(), 0);
    EXPECT_TRUE(panel->emptyObject->get_activeSelf());
    for (Transform* row : *panel->wrapContent->Rows())
        EXPECT_FALSE(row->get_gameObject()->get_activeSelf());
}

TEST_F(SkillInheritanceTest, SixPooledRowsShowTheSkillTheLevelTheOwnerAndTheTruncatedCost)
{
    Add(5005, 100004, 0, 5);
    Add(5006, 100004, 0, 5);
    SetLevels(unitB, {1, 3, 2, 1});
    CharacterUnitModel* unitD = roster->TryGet(kUnitD);
    SetLevels(unitD, {1, 3, 1, 1});
    SkillInheritancePanel* panel = MakePanel();
    panel->Setup(kLeaderKey, 1);
    ASSERT_EQ(panel->otherSkills->get_Count(), 12);
    EXPECT_EQ(panel->wrapContent->Rows()->get_Count(), SkillInheritancePanel::kRowCount);

    // B's slot 1: an active skill at level 3, costing 2000 x 3.
    Transform* active = RowOf(panel, IndexOf(panel, kUnitB, 1));
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(Utf8Of(active->GetChild(0)->GetComponent<NGUI::UISprite>()->get_spriteName()), "chara_skill_312107");
    EXPECT_EQ(Text(active->GetChild(0)->GetChild(0)), Loc(SkillInheritancePanel::kActiveKindKey));
    EXPECT_EQ(Text(active->GetChild(2)), "Lv.3");
    EXPECT_TRUE(active->GetChild(4)->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(active->GetChild(0)->GetChild(1)->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Text(active->GetChild(0)->GetChild(1)->GetChild(0)), "6") << "the skill's recharge";
    EXPECT_EQ(Text(active->GetChild(7)->GetChild(0)), "x6000");
    EXPECT_EQ(active->GetChild(7)->GetComponent<IntTag>()->get_Value(), IndexOf(panel, kUnitB, 1));
    EXPECT_EQ(Utf8Of(active->GetChild(6)->GetComponent<NGUI::UISprite>()->get_spriteName()),
              Utf8Of(unitB->GetDisplayName()));
    // B's slot 2: a passive skill at level 2: no power, no number, the sub-slot kind.
    Transform* passive = RowOf(panel, IndexOf(panel, kUnitB, 2));
    ASSERT_NE(passive, nullptr);
    EXPECT_FALSE(passive->GetChild(4)->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(passive->GetChild(0)->GetChild(1)->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Text(passive->GetChild(0)->GetChild(0)), Loc(SkillInheritancePanel::kSubSlotKindKey));
    EXPECT_EQ(Text(passive->GetChild(7)->GetChild(0)), "x4000");

    // D's slot 1: its power at level 3 is the base plus two steps (100 + 2 x 15).
    Transform* powered = RowOf(panel, IndexOf(panel, kUnitD, 1));
    ASSERT_NE(powered, nullptr);
    EXPECT_EQ(Text(powered->GetChild(4)), "130");
    // The last candidate lies past the six rows; scrolled to the end the rows show it.
    EXPECT_EQ(RowOf(panel, 11), nullptr);
    panel->wrapContent->RepositionChildren(false, 6);
    Transform* last = RowOf(panel, 11);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(IndexOf(panel, 5006, 3), 11);
    EXPECT_EQ(Text(last->GetChild(2)), "Lv.1");
    EXPECT_EQ(last->GetChild(7)->GetComponent<IntTag>()->get_Value(), 11);
    // An index outside the list hides the row it is asked for.
    GameObject* row = (*panel->wrapContent->Rows())[0]->get_gameObject();
    for (int32_t index : {-1, 12})
    {
        row->SetActive(true);
        panel->OnInitializeItem(row, 0, index);
        EXPECT_FALSE(row->get_activeSelf()) << index;
    }
}

TEST_F(SkillInheritanceTest, RefusalsEndInTheirMessageAndSendNothing)
{
    SetLevels(unitB, {1, 3, 2, 1});
    SetLevels(roster->TryGet(kUnitD), {1, 2, 1, 1});
    struct Case
    {
        const char* what;
        std::vector<int32_t> chosen, ownLevels;
        int32_t target;
        int64_t key;
        int32_t slot;
        const char16_t* refusal;  // null: the confirmation opens
    };
    const Case cases[] = {
        {"held at the same level", {312107, 0, 0}, {1, 3, 1, 1}, 1, kUnitB, 1, SkillInheritancePanel::kAlreadyLearntKey},
        {"held higher", {0, 312107, 0}, {1, 1, 5, 1}, 1, kUnitB, 1, SkillInheritancePanel::kAlreadyLearntKey},
        {"held lower", {312107, 0, 0}, {1, 2, 1, 1}, 1, kUnitB, 1, nullptr},
        {"a second active skill", {0, 312104, 0}, {1, 1, 1, 1}, 1, kUnitD, 1, SkillInheritancePanel::kOneActiveSkillKey},
        {"the active skill's own slot", {0, 312104, 0}, {1, 1, 1, 1}, 2, kUnitD, 1, nullptr},
        {"a passive beside the active", {0, 312104, 0}, {1, 1, 1, 1}, 1, kUnitB, 2, nullptr},
    };
    SkillInheritancePanel* panel = MakePanel();
    for (const Case& c : cases)
    {
        Choose(c.chosen);
        SetLevels(leader, c.ownLevels);
        DismissDialogs();
        panel->pending = nullptr;
        panel->Setup(kLeaderKey, c.target);
        Click(panel, c.key, c.slot);
        MessageDialog* dialog = MessageBoxManager::LastDialog();
        if (c.refusal != nullptr)
        {
            EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), Utf8Of(UIManager::TextOf(c.refusal))) << c.what;
            EXPECT_EQ(panel->pending, nullptr) << c.what;
        }
        else
        {
            ASSERT_NE(dialog, nullptr) << c.what;
            EXPECT_TRUE(dialog->open && dialog->onConfirm != nullptr) << c.what;
            EXPECT_NE(panel->pending, nullptr) << c.what;
        }
        EXPECT_EQ(Pending()->get_Count(), 0) << c.what;
    }

    // A balance one short of 6000: the currency check refuses (it shows its own prompt).
    Choose({0, 0, 0});
    UserProfile::get_Instance()->SetCurrencyA(5999);
    panel->pending = nullptr;
    panel->Setup(kLeaderKey, 1);
    Click(panel, kUnitB, 1);
    EXPECT_EQ(panel->pending, nullptr);
    EXPECT_EQ(Pending()->get_Count(), 0);
}

TEST_F(SkillInheritanceTest, ACostOutsideTheCurrencyRangeRefusesWithTheShortageMessage)
{
    UserProfile::get_Instance()->SetCurrencyA(INT32_MAX);
    SkillInheritancePanel* panel = MakePanel();
    // The cost parameter's row as a patch of the server's may leave it.
    CharacterParameterRecord* row = MasterDataRegistry::get_Instance()->get_CharacterParameterTable()->Get(105036);
    ASSERT_NE(row, nullptr);
    const float kept = row->value;
    struct Case
    {
        float perLevel;
        int32_t level;
    };
    const Case cases[] = {{1e30f, 1}, {std::numeric_limits<float>::quiet_NaN(), 1},
                          {std::numeric_limits<float>::infinity(), 1}, {-2000.0f, 1}, {2000.0f, INT32_MAX}};
    for (const Case& c : cases)
    {
        row->value = c.perLevel;
        SetLevels(unitB, {1, c.level, 1, 1});
        panel->Setup(kLeaderKey, 1);
        DismissDialogs();
        Transform* row = RowOf(panel, IndexOf(panel, kUnitB, 1));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(Text(row->GetChild(7)->GetChild(0)), "-") << c.perLevel << " x " << c.level;
        Click(panel, kUnitB, 1);
        EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), Utf8Of(RewardKinds::InsufficientCoinKey()))
            << c.perLevel << " x " << c.level;
        EXPECT_EQ(panel->pending, nullptr);
        EXPECT_EQ(Pending()->get_Count(), 0);
    }
    // The same tunables as the server's master-data patch brings them: a patch the table refuses
    // keeps the row's 2000, one it takes leaves a cost outside the range; neither sends anything.
    row->value = kept;
    SetLevels(unitB, {1, 3, 1, 1});
    for (const char* value : {"1e30", "NaN", "-1"})
    {
        auto* patch = cv::New<MasterTablePatch>();
        patch->tableName = cv::Str("CharacterParameterRecord");
        patch->mode = MasterTablePatch::kOneRecord;
        patch->json = cv::Str(
            (std::string(R"({"id":105036,"nameKey":"skill_panel_item_price","no":36,"value":)") + value + "}").c_str());
        auto* patches = cv::New<cv::List<MasterTablePatch*>>();
        patches->Add(patch);
        ServerResultHandlers::ApplyMasterPatches(patches);
        panel->Setup(kLeaderKey, 1);
        DismissDialogs();
        Click(panel, kUnitB, 1);
        if (panel->costPerLevel == 2000.0f)
        {
            EXPECT_NE(panel->pending, nullptr) << value << ": refused by the table, the row kept";
            panel->pending = nullptr;
        }
        else
        {
            EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), Utf8Of(RewardKinds::InsufficientCoinKey())) << value;
            EXPECT_EQ(panel->pending, nullptr) << value;
        }
        EXPECT_EQ(Pending()->get_Count(), 0) << value;
        if (CharacterParameterRecord* now = MasterDataRegistry::get_Instance()->get_CharacterParameterTable()->Get(105036))
            now->value = kept;
    }
}

TEST_F(SkillInheritanceTest, TheInheritanceIsSentOnceAndItsAnswerGivesTheSkillAndShowsTheResult)
{
    EffectPopupC* result = MakeResultPopup();
    SetLevels(unitB, {4, 3, 2, 1});
    UserProfile::get_Instance()->SetCurrencyA(6000);  // exactly the cost
    SkillInheritancePanel* panel = MakePanel();
    panel->Setup(kLeaderKey, 1);
    Click(panel, kUnitB, 1);
    ConfirmTwice();
    ASSERT_EQ(Pending()->get_Count(), 1) << "one command for two confirmations";
    EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), Utf8Of(CV_LIT(SkillInheritancePanel::kInFlightKey)));
    UserValueRecord* sent = SentRecord(0);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->code, CharacterUnitModel::kSkillInheritRequest);
    EXPECT_EQ(Utf8Of(sent->text1), "4100");
    EXPECT_EQ(Utf8Of(sent->text2), "1");
    EXPECT_EQ(Utf8Of(sent->text3), "5002");
    EXPECT_EQ(Utf8Of(sent->text4), "1");
    // A click while the command is in flight is refused too.
    DismissDialogs();
    Click(panel, kUnitB, 2);
    EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), Utf8Of(CV_LIT(SkillInheritancePanel::kInFlightKey)));

    // Answers that change nothing: each is logged and closes popup 12 as a request error does.
    struct Bad
    {
        std::vector<const char*> texts;
        const char* log;
    };
    const Bad bad[] = {{{"4100", "1", "312107"}, "The skill inheritance answer lacks its slot, skill or level"},
                       {{"4100", "2", "312107", "3"}, "The skill inheritance answer names slot 2, not 1"},
                       {{"4100", "1", "999999", "3"}, "The skill inheritance answer's skill 999999 at level 3"},
                       {{"4100", "1", "312107", "0"}, "The skill inheritance answer's skill 312107 at level 0"}};
    ServerRequest* request = (*Pending())[0];
    for (const Bad& b : bad)
    {
        panel->inheritInFlight = true;
        if (!PopupManager::GetInstance()->IsRegisteredOpen(SkillInheritancePanel::kPopupId))
            PopupManager::GetInstance()->ActivatePopup(SkillInheritancePanel::kPopupId, 0);
        ASSERT_TRUE(PopupManager::GetInstance()->IsRegisteredOpen(SkillInheritancePanel::kPopupId));
        auto* record = UserValueRecord::Make(33, {});
        cv::Str* fields[] = {&record->text1, &record->text2, &record->text3, &record->text4};
        for (size_t i = 0; i < b.texts.size(); ++i)
            *fields[i] = cv::Str(b.texts[i]);
        CapturedLog::Lines().clear();
        ServerRequest* answer = GameTests::ActionAnswer(record);
        const uint32_t kept = cv::NewStrongHandle(answer);
        request->message->Completed->Invoke(answer);
        cv::FreeHandle(kept);
        EXPECT_EQ(CapturedLog::Count(b.log), 1u) << b.log;
        EXPECT_FALSE(panel->inheritInFlight) << b.log;
        EXPECT_FALSE(PopupManager::GetInstance()->IsRegisteredOpen(SkillInheritancePanel::kPopupId)) << b.log;
        EXPECT_EQ(leader->GetSkill(1), nullptr) << b.log;
        EXPECT_EQ(leader->GetSkillLevel(1), 1) << b.log;
    }
    // A request error closes the popup as well.
    panel->inheritInFlight = true;
    PopupManager::GetInstance()->ActivatePopup(SkillInheritancePanel::kPopupId, 0);
    request->message->Failed->Invoke(request);
    EXPECT_FALSE(panel->inheritInFlight);
    EXPECT_FALSE(PopupManager::GetInstance()->IsRegisteredOpen(SkillInheritancePanel::kPopupId));

    // The answer naming the slot, skill and level: the profile's skill of slot 1, the level, and
    // popup 43 with the skill's icon and the result text.
    ServerRequest* answer =
        GameTests::ActionAnswer(UserValueRecord::Make(33, {cv::Str("4100"), cv::Str("1"), cv::Str("312107"), cv::Str("3")}));
    const uint32_t kept = cv::NewStrongHandle(answer);
    request->message->Completed->Invoke(answer);
    cv::FreeHandle(kept);
    EXPECT_EQ((*PlayerProfile::get_Instance()->leaderSkillIds)[0], 312107);
    ASSERT_NE(leader->GetSkill(1), nullptr);
    EXPECT_EQ(leader->GetSkill(1)->id, 312107);
    EXPECT_EQ(leader->GetSkillLevel(1), 3);
    EXPECT_TRUE(PopupManager::GetInstance()->IsRegisteredOpen(EffectPopupC::kPopupId));
    EXPECT_EQ(Utf8Of(result->mainPicture->get_spriteName()), "chara_skill_312107");
    const std::string expected = Utf8Of(cv::Format(Localization::Get(CV_LIT(SkillInheritancePanel::kResultKey)), 3,
                                                   Localization::Get(cv::Str("312107_name"))));
    EXPECT_EQ(Text(result->successPart->get_transform()->GetChild(0)), expected);

    // The class skill's slot keeps its id and takes the level alone.
    EXPECT_TRUE(leader->ApplyInheritAnswer(0, 312001, 4));
    EXPECT_EQ(leader->GetSkill(0)->id, 312001);
    EXPECT_EQ(leader->GetSkillLevel(0), 4);
    EXPECT_EQ((*PlayerProfile::get_Instance()->leaderSkillIds)[0], 312107);
    // Another unit than the own character neither sends nor takes an inheritance.
    EXPECT_FALSE(unitB->SendSkillInherit(1, kUnitA, 1, nullptr, nullptr));
    EXPECT_FALSE(unitB->ApplyInheritAnswer(1, 312107, 3));
    EXPECT_EQ(Pending()->get_Count(), 1);
}
}  // namespace SkillInheritanceTests
