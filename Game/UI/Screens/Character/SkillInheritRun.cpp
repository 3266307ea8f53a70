/*
 * Drives the skill inheritance panel from two scripted keys and logs what came of each. Update
 * makes the test units once, then hands ScriptedRunKeys two callbacks, Press and Report. Press
 * goes through the screens' own buttons: key 1 opens the panel, and key 2 picks a candidate and
 * confirms it, so key 2 needs the panel that key 1 left open. It sets reportKey only after the
 * lookups it checks have succeeded. Report reads the panel, the leader and the player's coins
 * without changing them.
 */
#include "Game/UI/Screens/Character/SkillInheritRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Flow/GameSceneManager.h"
#include "Game/Player/PlayerProfile.h"
#include "Game/Player/UnitRosterManager.h"
#include "Game/Player/UserProfile.h"
#include "Game/Server/ModelTable.h"
#include "Game/Server/UserUnitData.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/Popups/EffectPopups.h"
#include "Game/UI/ScreenParts.h"
#include "Game/UI/ScriptedRunKeys.h"
#include "Game/UI/Screens/Character/SkillInheritancePanel.h"
#include "Game/UI/UIManager.h"
#include "Game/UI/Units/UnitDetailScreen.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
namespace
{
// Goes through the popup's record to the component on its root object. A popup without a record,
// or with a root that is no longer live, gives null.
template <class T>
T* InheritRunScreen(int32_t id)
{
    PopupRecord* record = PopupManager::GetInstance()->FindPopup(id);
    VexraEngine::Transform* root = record != nullptr ? record->root.Get() : nullptr;
    return ScreenParts::IsLive(root) ? root->GetComponent<T>() : nullptr;
}

int32_t InheritRunShown(int32_t id) { return PopupManager::GetInstance()->IsRegisteredOpen(id) ? 1 : 0; }

// The row showing the source unit's candidate of the target slot; null when none does.
VexraEngine::Transform* InheritRunRow(SkillInheritancePanel* panel)
{
    // The loop runs to the end, so the last match wins. The index is the candidate's place in
    // otherSkills, which is also the number OnInitializeItem puts in the row's name.
    int32_t index = -1;
    for (int32_t i = 0; panel != nullptr && i < panel->otherSkills->get_Count(); ++i)
        if ((*panel->otherSkills)[i]->unitKey == SkillInheritRun::kSourceKey &&
            (*panel->otherSkills)[i]->slot == SkillInheritRun::kTargetSlot)
            index = i;
    if (index < 0 || !ScreenParts::IsLive(panel->wrapContent))
        return nullptr;
    // Succeeds only for a row the panel has already filled, because that is when a row gets its
    // numbered name.
    return panel->wrapContent->get_transform()->Find(
        cv::ConcatParts({CV_LIT(SkillInheritancePanel::kRowNamePrefix), cv::DecimalDigits(index)}));
}

// A click as the kit delivers it to the button's object.
void InheritRunClick(VexraEngine::Transform* button)
{
    auto* click = ScreenParts::PartOf<NGUI::UIButton>(button);
    if (click == nullptr)
    {
        GameLog::Error(CV_LIT(u"SkillInheritRun: no button to click"));
        return;
    }
    click->OnClick();
}
}  // namespace

void SkillInheritRun::MakeUnits()
{
    // Set before the work, so a setup that fails is logged once and not tried again on each frame.
    made = true;
    // The scene manager loads the prefabs the interface root takes.
    GameSceneManager::GetInstance();
    UserProfile* profile = UserProfile::get_Instance();
    // A session that already has profile data keeps it.
    if (profile->levelInfo == nullptr || profile->levelInfo->get_ProfileData() == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    profile->SetCurrencyA(6000);
    PlayerProfile::get_Instance()->classId = 101001;
    // The own character's first skill slot opens at level 1, the others later.
    ModelTable::get_Instance()->Set(CV_LIT(u"skill_slot1_level"), CV_LIT(u"1"));
    ModelTable::get_Instance()->Set(CV_LIT(u"skill_slot2_level"), CV_LIT(u"20"));
    ModelTable::get_Instance()->Set(CV_LIT(u"skill_slot3_level"), CV_LIT(u"30"));
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    leader = CharacterUnitModel::Create(kLeaderKey, 100000, 0, UnitRosterManager::kLeaderState, 1, 0);
    // The order matters: units[1], the source unit, has its skill level raised at the end.
    CharacterUnitModel* units[] = {CharacterUnitModel::Create(5001, 100003, 0, 0, 3, 0),
                                   CharacterUnitModel::Create(kSourceKey, 100004, 0, 0, 5, 0),
                                   CharacterUnitModel::Create(5003, 100002, 0, 0, 5, 0)};
    if (leader == nullptr || !roster->AddUnit(leader, false))
    {
        GameLog::Error(CV_LIT(u"SkillInheritRun: the units could not be made"));
        return;
    }
    // Level 10 lies above the first slot's level of 1 and below the 20 and 30 set for the other
    // two.
    leader->get_UnitData()->level = 10;
    roster->get_PartyUnitList()->Add(leader);
    for (CharacterUnitModel* unit : units)
    {
        // Stops at the first failure; units added before it stay in the roster and the party.
        if (unit == nullptr || !roster->AddUnit(unit, false))
        {
            GameLog::Error(CV_LIT(u"SkillInheritRun: the units could not be made"));
            return;
        }
        roster->get_PartyUnitList()->Add(unit);
    }
    (*units[1]->get_UnitData()->SkillLevels())[kTargetSlot] = 3;
}

void SkillInheritRun::Report(int32_t key)
{
    // Null while the panel is not open; key 1 then logs -1 as the target slot, which tells this
    // case from an open panel without candidates.
    auto* panel = InheritRunScreen<SkillInheritancePanel>(SkillInheritancePanel::kPopupId);
    if (key == 1)
    {
        cv::Str rows = cv::EmptyString();
        for (int32_t i = 0; panel != nullptr && i < panel->otherSkills->get_Count(); ++i)
        {
            SkillInheritCandidate* e = (*panel->otherSkills)[i];
            rows = cv::Concat({rows, i > 0 ? cv::Str(CV_LIT(u",")) : cv::Str(cv::EmptyString()),
                               cv::Format(CV_LIT(u"{0}:{1}:{2}"), e->unitKey, e->slot, e->skill->id)});
        }
        // Reads the label as drawn instead of computing the cost again, so the log shows what a
        // player would see.
        auto* cost = ScreenParts::PartOf<NGUI::UILabel>(
            UIManager::FindNamed(InheritRunRow(panel), SkillInheritancePanel::kCostLabelName));
        GameLog::Info(cv::Format(CV_LIT(u"SkillInheritRun: key 1 popup 2 shown {0} popup 12 shown {1} target slot {2} "
                                        u"candidates {3} cost of {4}:{5} {6}"),
                                 InheritRunShown(2), InheritRunShown(SkillInheritancePanel::kPopupId),
                                 panel != nullptr ? panel->targetSlot : -1, rows, kSourceKey, kTargetSlot,
                                 cost != nullptr ? cost->get_text() : cv::Str(CV_LIT(u"-"))));
        return;
    }
    // Looks at the leader's own slot, the one that receives the inherited skill; skill 0 means the
    // slot is empty or there is no leader.
    SkillRecord* skill = leader != nullptr ? leader->GetSkill(kTargetSlot) : nullptr;
    GameLog::Info(cv::Format(CV_LIT(u"SkillInheritRun: key 2 slot {0} skill {1} level {2} coins {3} in flight {4} "
                                    u"popup 43 shown {5}"),
                             kTargetSlot, skill != nullptr ? skill->id : 0,
                             leader != nullptr ? leader->GetSkillLevel(kTargetSlot) : 0,
                             UserProfile::get_Instance()->GetCurrencyA(),
                             panel != nullptr && panel->inheritInFlight ? 1 : 0, InheritRunShown(EffectPopupC::kPopupId)));
}

void SkillInheritRun::Press(int32_t key)
{
    if (leader == nullptr)
        return;
    PopupManager* popups = PopupManager::GetInstance();
    switch (key)
    {
        case 1:
        {
            popups->ShowPopup2(leader->GetUnitKey());
            auto* detail = InheritRunScreen<UnitDetailScreen>(2);
            if (detail == nullptr)
            {
                GameLog::Error(CV_LIT(u"SkillInheritRun: popup 2 did not open"));
                return;
            }
            detail->ShowTab(UnitDetailScreen::kSkillTab);
            VexraEngine::Transform* slot = UIManager::FindNamed(detail->get_transform(), u"Skill1");
            InheritRunClick(UIManager::FindNamed(slot, u"Button"));
            break;
        }
        case 2:
        {
            // Needs the panel still open from key 1, with the source unit's row filled.
            VexraEngine::Transform* row =
                InheritRunRow(InheritRunScreen<SkillInheritancePanel>(SkillInheritancePanel::kPopupId));
            if (row == nullptr)
            {
                GameLog::Error(CV_LIT(u"SkillInheritRun: no row of the candidate"));
                return;
            }
            // The click runs the panel's OnClickItem, which raises the confirmation; accepting
            // that is what runs SendInherit, so the two calls cannot change places.
            InheritRunClick(UIManager::FindNamed(row, SkillInheritancePanel::kRowButtonName));
            ScriptedRunKeys::AcceptConfirmation();
            break;
        }
        default:
            return;
    }
    reportKey = key;
}

void SkillInheritRun::Update()
{
    if (!made)
        MakeUnits();
    // The lambdas capture nothing: the object travels as the void pointer and is cast back to
    // reach its private methods.
    ScriptedRunKeys::Update(
        2, reportKey, this, [](void* self, int32_t key) { static_cast<SkillInheritRun*>(self)->Press(key); },
        [](void* self, int32_t key) { static_cast<SkillInheritRun*>(self)->Report(key); });
}
}  // namespace Game
