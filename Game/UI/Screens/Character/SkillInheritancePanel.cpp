/*
 * Lists the skills a unit can take over from other units of its class, and sends the one the
 * player confirms. Setup stores the unit and target slot, and RefreshList gathers the candidates
 * into otherSkills; the wrapped list then has OnInitializeItem draw a row by its index. A click
 * finds its candidate through that index, checks it against the rules and keeps it in pending
 * until the confirmation calls SendInherit. From there inheritInFlight stays set until
 * OnInheritDone or OnInheritFailed, and blocks further clicks and sends meanwhile.
 */
#include "Game/UI/Screens/Character/SkillInheritancePanel.h"

#include <climits>

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Character/SkillScreenRules.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
void InheritText(VexraEngine::Transform* at, cv::Str text)
{
    if (auto* label = ScreenParts::PartOf<NGUI::UILabel>(at))
        label->set_text(text);
}

void InheritSprite(VexraEngine::Transform* at, cv::Str name)
{
    if (auto* sprite = ScreenParts::PartOf<NGUI::UISprite>(at))
        sprite->set_spriteName(name);
}

cv::Str InheritKey(int32_t id, const char16_t* suffix)
{
    return cv::ConcatParts({cv::DecimalDigits(id), UIManager::TextOf(suffix)});
}

bool InheritActiveKind(SkillRecord* skill) { return skill != nullptr && skill->activeFlag == 1; }

// The product is taken in single precision, as the tunable is stored, and then truncated by the
// rules' range check (a product past the float range is infinite and refused).
SkillScreenRules::InheritCost InheritCostOf(float perLevel, int32_t level)
{
    // The level is already in the product, hence the 1: 2000 per level at level 3 goes in as 6000.
    // Row and click both use this function, so the cost shown is the cost checked.
    return SkillScreenRules::ComputeInheritCost(static_cast<double>(perLevel * static_cast<float>(level)), 1);
}

// A wrapped effect value of the owning unit's skill at the candidate's slot and level.
cv::Str InheritEffectText(CharacterUnitModel* owner, int32_t slot, int32_t formula, int32_t level)
{
    // A unit that has left the roster shows 0 here instead of failing.
    const int32_t value = owner != nullptr ? owner->GetSkillEffectValueAt(slot, formula, level) : 0;
    return cv::ConcatParts({CV_LIT(SkillInheritancePanel::kValuePrefix), cv::DecimalDigits(value),
                            CV_LIT(SkillInheritancePanel::kValueSuffix)});
}
}  // namespace

SkillInheritancePanel::SkillInheritancePanel() : otherSkills(cv::New<cv::List<SkillInheritCandidate*>>()) {}

void SkillInheritancePanel::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    if (call != cv::Str(CV_LIT(kSetupCall)))
        return;
    System::Object* key = ScreenParts::ArgAt(args, 0);
    int32_t slot = 0;
    // The class is compared exactly because the unboxed storage is read as 64 bits; a boxed 32-bit
    // key is refused, not widened.
    if (key == nullptr || key->GetClass() != cv::TypeOf<int64_t>() || !ScreenParts::ArgNumber(args, 1, slot))
    {
        GameLog::Error(CV_LIT(u"The skill inheritance panel was opened without a unit key and a slot"));
        return;
    }
    Setup(*static_cast<int64_t*>(cv::Unbox(key)), slot);
}

void SkillInheritancePanel::Awake()
{
    panelTransform = get_transform();
    InitList();
}

void SkillInheritancePanel::InitList()
{
    if (!ScreenParts::IsLive(wrapContent))
        return;
    // Without a prefab, the active rows already under the list are still collected and used.
    if (ScreenParts::IsLive(itemPrefab))
        for (int32_t i = 0; i < kRowCount; ++i)
        {
            VexraEngine::GameObject* row = NGUI::NGUITools::AddChild(wrapContent->get_gameObject(), itemPrefab);
            VexraEngine::Transform* button = UIManager::FindNamed(row->get_transform(), kRowButtonName);
            // One handler serves all the rows added here: OnClickItem learns which row was hit
            // from the button's tag, so a row given a new index needs no new binding.
            if (auto* click = ScreenParts::PartOf<NGUI::UIButton>(button))
                NGUI::EventDelegate::Add(click->onClick, cv::Bind<&SkillInheritancePanel::OnClickItem>(this));
        }
    // Comes after the loop, so that the new rows are among the children collected.
    wrapContent->CollectActiveChildren();
    wrapContent->onInitializeItem = cv::Bind<&SkillInheritancePanel::OnInitializeItem>(this);
}

float SkillInheritancePanel::CostPerLevelFromTable()
{
    // The first row with the name wins. Setup runs this scan once for each opening and keeps the
    // result in costPerLevel.
    for (auto* row : *MasterDataRegistry::get_Instance()->get_CharacterParameterTable()->GetAll())
        if (row != nullptr && row->nameKey == cv::Str(CV_LIT(kCostParameterName)))
            return row->value;
    GameLog::Error(cv::Format(CV_LIT(u"No character parameter {0}: the skill inheritance costs {1} per level"),
                              cv::Str(CV_LIT(kCostParameterName)), static_cast<int32_t>(kDefaultCostPerLevel)));
    return kDefaultCostPerLevel;
}

void SkillInheritancePanel::ShowHeader()
{
    const int32_t classId = PlayerProfile::get_Instance()->classId;
    VexraEngine::Transform* header = ScreenParts::ChildAt(panelTransform, 1);
    InheritText(header, Localization::Get(InheritKey(classId, kClassNameSuffix)));
    InheritSprite(ScreenParts::ChildAt(header, 0), cv::DecimalText(classId));
}

void SkillInheritancePanel::Start()
{
    GameFieldManager* field = GameFieldManager::GetInstance();
    // The guide starts only when it is both allowed and the current one; otherwise guideStep is
    // left alone.
    if (field != nullptr && field->CanInteract(kGuideId) && field->GetCurrentGuide() == kGuideId)
    {
        guideStep = kFirstGuideStep;
        NextGuideStep();
    }
}

void SkillInheritancePanel::NextGuideStep()
{
    // Show gets the step already advanced: entering with 4 shows step 5 on the named target, and
    // its callback then enters with 5 to show step 6 on the top row's button. Other steps pass a
    // null target.
    const int32_t s = guideStep;
    guideStep = s + 1;
    VexraEngine::Transform* target = nullptr;
    if (s == 4)
        target = UIManager::FindNamed(panelTransform, kGuideTargetName);
    else if (s == 5 && ScreenParts::IsLive(wrapContent))
    {
        // The topmost shown row's button (the first one found wins a tie).
        VexraEngine::Transform* top = nullptr;
        VexraEngine::Transform* list = wrapContent->get_transform();
        // Heights are compared because the order of the children need not be the order on screen.
        for (int32_t i = 0; i < list->get_childCount(); ++i)
        {
            VexraEngine::Transform* row = list->GetChild(i);
            if (row->get_gameObject()->get_activeInHierarchy() &&
                (top == nullptr || row->get_localPosition().y > top->get_localPosition().y))
                top = row;
        }
        target = top != nullptr ? UIManager::FindNamed(top, kRowButtonName) : nullptr;
    }
    if (GameFieldManager* field = GameFieldManager::GetInstance())
        field->Show(kGuideId, guideStep, target, cv::Bind<&SkillInheritancePanel::NextGuideStep>(this));
}

void SkillInheritancePanel::Setup(int64_t unitKey, int32_t slot)
{
    // Each opening reads the cost and the header before the rows are drawn: the opener calls this
    // right after the activation, before the first frame's Start.
    costPerLevel = CostPerLevelFromTable();
    ShowHeader();
    targetSlot = slot;
    // A unit that is not in the roster leaves the list empty, and OnClickItem then does nothing.
    unitModel = UnitRosterManager::get_Instance()->TryGet(unitKey);
    if (unitModel == nullptr)
        GameLog::Error(cv::Format(CV_LIT(u"The skill inheritance panel has no unit {0}"), unitKey));
    RefreshList();
}

void SkillInheritancePanel::RefreshList()
{
    otherSkills->Clear();
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    cv::List<CharacterUnitModel*>* units =
        UserProfile::get_Instance()->IsState3() ? roster->mainUnits : roster->get_PartyUnitList();
    CharacterClassRecord* ownClass = unitModel != nullptr ? unitModel->get_ClassRecord() : nullptr;
    const int64_t ownKey = unitModel != nullptr ? unitModel->GetUnitKey() : 0;
    for (int32_t i = 0; unitModel != nullptr && ownClass != nullptr && units != nullptr && i < units->get_Count(); ++i)
    {
        CharacterUnitModel* unit = (*units)[i];
        // Leaves out the unit itself and units of another class; classes are matched by id.
        if (unit == nullptr || unit->GetUnitKey() == ownKey || unit->get_ClassRecord() == nullptr ||
            unit->get_ClassRecord()->id != ownClass->id)
            continue;
        // The range depends on the target slot, and one unit can give several candidates, one for
        // each enabled slot in it that holds a skill.
        for (int32_t s = SkillScreenRules::FirstCandidateSlot(targetSlot); s <= SkillScreenRules::LastCandidateSlot(targetSlot); ++s)
        {
            SkillRecord* skill = unit->GetSkill(s);
            if (skill == nullptr || !unit->IsSlotEnabled(s))
                continue;
            // Copies the level now, so the row, the cost and the result text agree even if the
            // source unit changes later.
            auto* candidate = cv::New<SkillInheritCandidate>();
            candidate->unitKey = unit->GetUnitKey();
            candidate->characterId = unit->GetMasterId();
            candidate->slot = s;
            candidate->level = unit->GetSkillLevel(s);
            candidate->skill = skill;
            candidate->iconName = unit->GetDisplayName();
            otherSkills->Add(candidate);
        }
    }
    const int32_t count = otherSkills->get_Count();
    ScreenParts::SetShown(ScreenParts::IsLive(emptyObject) ? emptyObject->get_transform() : nullptr, count == 0);
    if (!ScreenParts::IsLive(wrapContent))
        return;
    wrapContent->ShowFirstItems(count);
    wrapContent->RepositionChildren();
}

void SkillInheritancePanel::OnInitializeItem(VexraEngine::GameObject* rowObject, int32_t, int32_t realIndex)
{
    if (!ScreenParts::IsLive(rowObject))
        return;
    VexraEngine::Transform* row = rowObject->get_transform();
    // An index outside the candidates hides its row; the next valid index given to that row turns
    // it on again.
    if (realIndex < 0 || realIndex >= otherSkills->get_Count())
    {
        rowObject->SetActive(false);
        return;
    }
    rowObject->SetActive(true);
    // The name carries the index into otherSkills, and the scripted run finds its row by it.
    rowObject->set_name(cv::ConcatParts({CV_LIT(kRowNamePrefix), cv::DecimalDigits(realIndex)}));
    // A row can be filled more than once, so parts that an earlier candidate hid are shown again
    // before this one is drawn.
    for (int32_t part : {0, 1, 2, 4, 6, 7})
        ScreenParts::SetShown(ScreenParts::ChildAt(row, part), true);
    // OnClickItem reads this tag back as the index into otherSkills.
    if (IntTag* tag = ScreenParts::PartOf<IntTag>(UIManager::FindNamed(row, kRowButtonName)))
        tag->set_Value(realIndex);
    SkillInheritCandidate* e = (*otherSkills)[realIndex];
    SkillRecord* skill = e->skill;
    VexraEngine::Transform* icon = ScreenParts::ChildAt(row, 0);
    InheritSprite(icon, skill->assetName);
    VexraEngine::Transform* holder = UIManager::FindNamed(row, kNumberHolderName);
    // Active skills show a value at the candidate's level and a recharge; the rest hide both and
    // name their kind by the target slot, 0 being the main one.
    if (skill->activeFlag >= 1)
    {
        InheritText(ScreenParts::ChildAt(icon, 0), Localization::Get(CV_LIT(kActiveKindKey)));
        ScreenParts::SetShown(ScreenParts::ChildAt(row, 4), true);
        InheritText(ScreenParts::ChildAt(row, 4), cv::DecimalText(CharacterUnitModel::GetSkillValueAt(skill, e->level)));
        ScreenParts::SetShown(holder, true);
        InheritText(ScreenParts::ChildAt(holder, 0), cv::DecimalText(skill->recharge));
    }
    else
    {
        ScreenParts::SetShown(ScreenParts::ChildAt(row, 4), false);
        InheritText(ScreenParts::ChildAt(icon, 0),
                    Localization::Get(targetSlot == 0 ? CV_LIT(kMainSlotKindKey) : CV_LIT(kSubSlotKindKey)));
        ScreenParts::SetShown(holder, false);
    }
    InheritText(ScreenParts::ChildAt(row, 1), Localization::Get(InheritKey(skill->id, kNameSuffix)));
    InheritText(ScreenParts::ChildAt(row, 2), cv::ConcatParts({CV_LIT(kLevelPrefix), cv::DecimalDigits(e->level)}));
    CharacterUnitModel* owner = UnitRosterManager::get_Instance()->TryGet(e->unitKey);
    const cv::Str description = Localization::Get(InheritKey(skill->id, kDescriptionSuffix));
    // Formula 1 supplies the first value and formula 2 the second, both taken at the candidate's
    // own slot and level, not the target's.
    InheritText(ScreenParts::ChildAt(row, 3),
                GameSceneManager::GetInstance()->FormatIfPlaceholders(description,
                                                                      InheritEffectText(owner, e->slot, 1, e->level).Get(),
                                                                      InheritEffectText(owner, e->slot, 2, e->level).Get()));
    InheritSprite(UIManager::FindNamed(row, kOwnerIconName), e->iconName);
    // A cost the rules refuse is shown as a dash.
    const SkillScreenRules::InheritCost cost = InheritCostOf(costPerLevel, e->level);
    InheritText(UIManager::FindNamed(row, kCostLabelName),
                cost.valid ? cv::ConcatParts({CV_LIT(kCostPrefix), cv::DecimalDigits(cost.amount)})
                           : cv::Str(CV_LIT(u"-")));
}

void SkillInheritancePanel::OnClickItem()
{
    if (inheritInFlight)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kInFlightKey));
        return;
    }
    // The button being clicked carries its row's index; -1 stands for a missing tag and fails the
    // range test below.
    selectedRow = IntTag::ValueOn(NGUI::UIButton::current, -1);
    if (unitModel == nullptr || selectedRow < 0 || selectedRow >= otherSkills->get_Count())
        return;
    SkillInheritCandidate* e = (*otherSkills)[selectedRow];
    // Slots without a skill keep the default entry.
    SkillScreenRules::EquippedSlot equipped[4];
    for (int32_t s = 0; s < 4; ++s)
        if (SkillRecord* held = unitModel->GetSkill(s))
            equipped[s] = {held->id, unitModel->GetSkillLevel(s), InheritActiveKind(held)};
    const SkillScreenRules::InheritCost cost = InheritCostOf(costPerLevel, e->level);
    // The balance is RewardKinds::Apply's to check below: it shows its own shortage prompt.
    switch (SkillScreenRules::CheckInherit(equipped, targetSlot, unitModel->FindFirstActiveSlot(), e->skill->id,
                                           e->level, InheritActiveKind(e->skill), cost, INT64_MAX))
    {
    case SkillScreenRules::InheritRefusal::AlreadyLearnt:
        MessageBoxManager::ShowMessageKey(CV_LIT(kAlreadyLearntKey));
        return;
    case SkillScreenRules::InheritRefusal::OneActiveSkill:
        MessageBoxManager::ShowMessageKey(CV_LIT(kOneActiveSkillKey));
        return;
    case SkillScreenRules::InheritRefusal::Shortage:
        // A cost outside the currency range (a patched tunable, a huge level).
        MessageBoxManager::ShowMessageKey(RewardKinds::InsufficientCoinKey());
        return;
    case SkillScreenRules::InheritRefusal::None:
        break;
    }
    if (!RewardKinds::Apply(RewardKinds::kCoin, nullptr, -cost.amount, true))
        return;
    // Set only after the checks have passed. SendInherit works from this and not from selectedRow,
    // which the next click overwrites.
    pending = e;
    const cv::Str text = cv::Format(Localization::Get(CV_LIT(kConfirmKey)),
                                    Localization::Get(InheritKey(e->characterId, kNameSuffix)),
                                    Localization::Get(InheritKey(e->skill->id, kNameSuffix)));
    // Nothing is sent yet: the request goes out when this box calls SendInherit.
    MessageBoxManager::Show(2, text, cv::Bind<&SkillInheritancePanel::SendInherit>(this), nullptr, cv::EmptyString(),
                            cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
}

void SkillInheritancePanel::SendInherit()
{
    // Checked again because a request may have started between the click and the confirmation.
    if (inheritInFlight)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kInFlightKey));
        return;
    }
    if (unitModel == nullptr || pending == nullptr)
        return;
    // Raised before the call, so that an answer arriving during it can lower the flag without this
    // line raising it again afterwards.
    inheritInFlight = true;
    if (!unitModel->SendSkillInherit(targetSlot, pending->unitKey, pending->slot,
                                     cv::Bind<&SkillInheritancePanel::OnInheritDone>(this),
                                     cv::Bind<&SkillInheritancePanel::OnInheritFailed>(this)))
    {
        // With nothing sent, no answer would come to clear the flag, and each later click would be
        // refused.
        inheritInFlight = false;
        GameLog::Error(cv::Format(CV_LIT(u"The skill inheritance of unit {0} was not sent"), unitModel->GetUnitKey()));
    }
}

void SkillInheritancePanel::OnInheritDone()
{
    // Cleared before the null test, so an early return cannot leave the panel blocked.
    inheritInFlight = false;
    if (unitModel == nullptr || pending == nullptr)
        return;
    // The battle unit (while the character fights) takes the new skill, and the HUD its icon.
    if (BattleUnit* fighter = BattleUnitList::get_Instance()->FindByModel(unitModel))
    {
        // The skills are refreshed before the target slot's assets are loaded, and the HUD icon
        // comes last, after the selection. A unit that is not fighting skips all of this.
        fighter->skills.Refresh();
        fighter->skills.LoadSkillAssets(targetSlot);
        fighter->skills.SelectCurrentSlot();
        UIManager::GetInstance()->RefreshSlotIcon(fighter);
    }
    const cv::Str text = cv::Format(Localization::Get(CV_LIT(kResultKey)), pending->level,
                                    Localization::Get(InheritKey(pending->skill->id, kNameSuffix)));
    PopupManager::GetInstance()->ShowPopup43(cv::BoxValue<bool>(true), pending->skill->assetName.Get(),
                                             cv::BoxValue<int32_t>(0), text.Get());
}

void SkillInheritancePanel::OnInheritFailed()
{
    // Cleared before closing: the flag belongs to the panel, and would still block clicks if the
    // same panel were opened again.
    inheritInFlight = false;
    PopupManager::GetInstance()->ClosePopup(kPopupId, false);
}

// Leaves inheritInFlight and pending alone, so closing does not take back a request already sent.
void SkillInheritancePanel::OnClickClose() { PopupManager::GetInstance()->ClosePopup(kPopupId, false); }

void SkillInheritancePanel::OnClickBack() { PopupManager::GetInstance()->ClosePopup(kPopupId, false); }
}  // namespace Game
