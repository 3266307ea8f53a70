/*
 * Draws one unit's skill slots in a popup and starts the level-up and reset requests for the
 * selected slot. ReceiveCall turns the opener's arguments into a unit key and a slot for Setup,
 * which redraws the panel from the unit model; slot clicks, the arrows and successful requests
 * come back through Setup too. The shared state is unitKey and slot: handlers look the unit up
 * again by its key instead of keeping a pointer, so an action on a unit that is gone simply ends.
 * Each kind of request has an in-flight flag that holds back a second one until the answer.
 */
#include "Game/UI/Screens/Character/SkillListPanel.h"

#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/Character/SkillScreenRules.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
// The selected icon keeps its own colours under white; the half grey darkens the others.
const ColorRGBAf kSkillSlotSelectedTint(1.0f, 1.0f, 1.0f, 1.0f);
const ColorRGBAf kSkillSlotOtherTint(0.5f, 0.5f, 0.5f, 1.0f);

// Nothing is written when no label is found, so callers need not test for the part first.
void SkillListText(VexraEngine::Transform* at, cv::Str text)
{
    if (auto* label = ScreenParts::PartOf<NGUI::UILabel>(at))
        label->set_text(text);
}

// Joins the row id and the suffix into a localization key: id 120 with a suffix "_name" gives
// "120_name".
cv::Str SkillListKey(int32_t id, const char16_t* suffix)
{
    return cv::ConcatParts({cv::DecimalDigits(id), UIManager::TextOf(suffix)});
}

cv::Str SkillListValue(float value)
{
    return cv::StringFormat(cv::Str(CV_LIT(SkillListPanel::kValueFormat)), cv::BoxValue(value));
}

// Add appends to the button's handlers, so it does not replace ones the prefab already set.
void SkillListWire(VexraEngine::Transform* at, cv::Delegate<void()>* handler)
{
    if (auto* button = ScreenParts::PartOf<NGUI::UIButton>(at))
        NGUI::EventDelegate::Add(button->onClick, handler);
}
}  // namespace

// Two entries, for the shown level and the one after it; Awake fills them, and ShowLevelRows skips
// an entry that is not live.
SkillListPanel::SkillListPanel() : levelRows(cv::Array<VexraEngine::Transform*>::New(2)) {}

// The unit may come as a model, as a boxed 64-bit key or as a narrower number, tried in that
// order. Without a usable unit the call is logged and dropped, before Setup can overwrite the
// current key.
void SkillListPanel::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    if (call != cv::Str(CV_LIT(kSetupCall)))
        return;
    System::Object* first = ScreenParts::ArgAt(args, 0);
    int64_t key = 0;
    // The exact type is tested before unboxing, because the cast reads a full 64 bits from the
    // boxed value.
    if (auto* model = cv::As<CharacterUnitModel>(first))
        key = model->GetUnitKey();
    else if (first != nullptr && first->GetClass() == cv::TypeOf<int64_t>())
        key = *static_cast<int64_t*>(cv::Unbox(first));
    else if (int32_t narrow = 0; ScreenParts::ArgNumber(args, 0, narrow))
        key = narrow;
    else
    {
        GameLog::Error(CV_LIT(u"The skill list was opened without a unit"));
        return;
    }
    // Unlike the unit, a missing, non-numeric or out-of-range slot is no reason to refuse: it
    // falls back to slot 0.
    int32_t s = 0;
    if (!ScreenParts::ArgNumber(args, 1, s) || s < 0 || s >= kSlotCount)
        s = 0;
    Setup(key, s);
}

// Searches below panelTransform, so it depends on Awake having set that field.
VexraEngine::Transform* SkillListPanel::Named(const char16_t* name) const
{
    return UIManager::FindNamed(panelTransform, name);
}

// Also called by Setup when the panel is used before the engine has run it. panelTransform comes
// first because every lookup after it starts there, and slotRoot must be found before the loop
// that wires its children.
void SkillListPanel::Awake()
{
    panelTransform = get_transform();
    slotRoot = Named(kSlotRootName);
    (*levelRows)[0] = ScreenParts::ChildAt(panelTransform, 0);
    (*levelRows)[1] = ScreenParts::ChildAt(panelTransform, 1);
    // The buttons: the prefab names them; the slot buttons carry their index in an IntTag.
    for (int32_t i = 0; i < kSlotCount; ++i)
        SkillListWire(ScreenParts::ChildAt(slotRoot, i), cv::Bind<&SkillListPanel::OnClickSlot>(this));
    SkillListWire(Named(kLevelUpButtonName), cv::Bind<&SkillListPanel::OnClickLevelUp>(this));
    SkillListWire(Named(kResetButtonName), cv::Bind<&SkillListPanel::OnClickResetLevel>(this));
    SkillListWire(Named(kNextButtonName), cv::Bind<&SkillListPanel::OnClickNext>(this));
    SkillListWire(Named(kPrevButtonName), cv::Bind<&SkillListPanel::OnClickPrev>(this));
    SkillListWire(Named(kCloseButtonName), cv::Bind<&SkillListPanel::OnClickClose>(this));
}

void SkillListPanel::Start() {}

SkillLevelCostRecord* SkillListPanel::CostRowOfLevel(int32_t level)
{
    return MasterDataRegistry::get_Instance()->get_SkillLevelCostTable()->FindLevel(level);
}

// Repeats Setup with the stored key and slot, so a changed level, price and effect values are read
// from the model again.
void SkillListPanel::Refresh() { Setup(unitKey, slot); }

void SkillListPanel::Setup(int64_t key, int32_t s)
{
    // An opener's call can arrive before Awake; without this the named lookups would have no root.
    if (panelTransform == nullptr)
        Awake();
    // Both are stored before any drawing, since the helpers below read slot from the field and the
    // click handlers later act on this pair.
    unitKey = key;
    slot = s;
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(key);
    if (unit == nullptr)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The skill list has no unit {0}"), key));
        return;
    }
    SetSlotIcons(unit);
    HighlightSlot(s);
    SkillRecord* skill = unit->GetSkill(slot);
    // ShowKindAndPower and ShowLevelRows use the slot's skill without a null test, so this return
    // has to stay ahead of them. The icons and the highlight are already drawn for an empty slot.
    if (skill == nullptr)
        return;
    SkillListText(Named(kUnitNameName), unit->GetDisplayText());
    const int32_t level = unit->GetSkillLevel(slot);
    ShowCostOrLock(unit, level);
    VexraEngine::Transform* name = Named(kSkillNameName);
    SkillListText(name, Localization::Get(SkillListKey(skill->id, kNameSuffix)));
    ShowKindAndPower(unit, level);
    ShowLevelRows(unit, level);
    // While this panel's guide is the current one and may be interacted with, each completed Setup
    // starts it again at step 4.
    GameFieldManager* field = GameFieldManager::GetInstance();
    if (field != nullptr && field->CanInteract(kGuideId) && field->GetCurrentGuide() == kGuideId)
    {
        guideStep = 4;
        NextGuideStep();
    }
}

// The path {i, 0} is the first child of slot button i. An empty slot's sprite name is written as
// well, so the icon of a unit shown earlier does not stay.
void SkillListPanel::SetSlotIcons(CharacterUnitModel* unit)
{
    for (int32_t i = 0; i < kSlotCount; ++i)
    {
        SkillRecord* skill = unit->GetSkill(i);
        if (auto* icon = ScreenParts::PartAt<NGUI::UISprite>(slotRoot, {i, 0}))
            icon->set_spriteName(skill != nullptr ? skill->assetName : cv::Str(cv::EmptyString()));
    }
}

// Under each button, child 0 is the icon, child 1 shows while the slot is not selected and child 2
// while it is. The cursor is optional and takes the selected button's position.
void SkillListPanel::HighlightSlot(int32_t index)
{
    for (int32_t i = 0; i < kSlotCount; ++i)
    {
        VexraEngine::Transform* button = ScreenParts::ChildAt(slotRoot, i);
        if (button == nullptr)
            continue;
        const bool selected = i == index;
        if (auto* icon = ScreenParts::PartAt<NGUI::UISprite>(button, {0}))
            icon->set_color(selected ? kSkillSlotSelectedTint : kSkillSlotOtherTint);
        ScreenParts::SetShown(ScreenParts::ChildAt(button, 1), !selected);
        ScreenParts::SetShown(ScreenParts::ChildAt(button, 2), selected);
        if (selected && ScreenParts::IsLive(slotCursor))
            slotCursor->set_position(button->get_position());
    }
}

// An enabled slot shows its cost block and rate, a disabled one the lock block with its condition.
// That condition is a level for a unit in kOwnUnitState and a band for other units, both given by
// the roster for this slot.
void SkillListPanel::ShowCostOrLock(CharacterUnitModel* unit, int32_t level)
{
    const bool enabled = unit->IsSlotEnabled(slot);
    VexraEngine::Transform* costBlock = Named(kCostBlockName);
    VexraEngine::Transform* rate = Named(kRateLabelName);
    VexraEngine::Transform* lock = Named(kLockBlockName);
    ScreenParts::SetShown(costBlock, enabled);
    ScreenParts::SetShown(rate, enabled);
    ScreenParts::SetShown(lock, !enabled);
    if (!enabled)
    {
        UnitRosterManager* roster = UnitRosterManager::get_Instance();
        SkillListText(ScreenParts::ChildAt(lock, 0),
                      unit->GetState() == kOwnUnitState
                          ? cv::ConcatParts({CV_LIT(kLevelPrefix), cv::DecimalDigits(roster->GetLeaderSlotLevel(slot))})
                          : cv::ConcatParts({CV_LIT(kBandPrefix), cv::DecimalDigits(roster->GetSlotBand(slot))}));
        return;
    }
    // The row is found by the current level, not the next: at level 3 the rate, price and
    // requirement come from row 3.
    SkillLevelCostRecord* row = CostRowOfLevel(level);
    if (row == nullptr)
    {
        // The table ends below the level (a server cap past the rows): no rate, cost or need.
        SkillListText(rate, CV_LIT(u"-"));
        SkillListText(UIManager::FindNamed(costBlock, kCostLabelName), CV_LIT(u"-"));
        SkillListText(UIManager::FindNamed(costBlock, kRequirementLabelName), cv::EmptyString());
        return;
    }
    SkillListText(rate, cv::DecimalText(row->shownRate));
    SkillListText(UIManager::FindNamed(costBlock, kCostLabelName),
                  cv::ConcatParts({CV_LIT(kCostPrefix), cv::DecimalDigits(CharacterUnitModel::SkillLevelUpPrice(row))}));
    // Kept in a named local so that the buffer behind c_str() is still alive when TextOf reads it.
    const std::u16string requirement =
        SkillScreenRules::RequirementText(unit->get_UnitData()->get_SkillPoints(), row->requiredLevelUps);
    SkillListText(UIManager::FindNamed(costBlock, kRequirementLabelName), UIManager::TextOf(requirement.c_str()));
}

// Needs a filled slot, which Setup has checked. Power and recharge are shown for active skills
// only; other skills hide both and take their kind label from the slot, with slot 0 having its own
// key.
void SkillListPanel::ShowKindAndPower(CharacterUnitModel* unit, int32_t)
{
    SkillRecord* skill = unit->GetSkill(slot);
    VexraEngine::Transform* kind = ScreenParts::ChildAt(Named(kSkillNameName), 0);
    VexraEngine::Transform* power = Named(kPowerLabelName);
    VexraEngine::Transform* number = Named(kNumberHolderName);
    const bool active = skill->activeFlag >= 1;
    ScreenParts::SetShown(power, active);
    ScreenParts::SetShown(number, active);
    if (active)
    {
        SkillListText(kind, Localization::Get(CV_LIT(kActiveKindKey)));
        SkillListText(power, cv::DecimalText(unit->GetSkillScaledValue(slot)));
        SkillListText(ScreenParts::ChildAt(number, 0), cv::DecimalText(skill->recharge));
        return;
    }
    SkillListText(kind, Localization::Get(slot == 0 ? cv::Str(CV_LIT(kMainSlotKindKey)) : cv::Str(CV_LIT(kSubSlotKindKey))));
}

// Fills the two rows with the same description, each with the effect values of its own level, so
// the player can compare them. Both effects are asked for by number, 1 and 2.
void SkillListPanel::ShowLevelRows(CharacterUnitModel* unit, int32_t level)
{
    SkillRecord* skill = unit->GetSkill(slot);
    const bool enabled = unit->IsSlotEnabled(slot);
    const cv::Str description = Localization::Get(SkillListKey(skill->id, kDescriptionSuffix));
    GameSceneManager* scenes = GameSceneManager::GetInstance();
    for (int32_t i = 0; i < 2; ++i)
    {
        VexraEngine::Transform* row = (*levelRows)[i];
        if (!ScreenParts::IsLive(row))
            continue;
        // At level 3 the first row shows level 3 and the second level 4.
        const int32_t at = level + i;
        const cv::Str e1 = SkillListValue(unit->GetSkillEffect(slot, 1, at));
        const cv::Str e2 = SkillListValue(unit->GetSkillEffect(slot, 2, at));
        // In an enabled slot each value gets its own colour tag before it goes into the
        // description. In a disabled slot the values stay plain and one tag wraps the whole text,
        // so it appears in the locked colour throughout; kValueSuffix closes the tag in both
        // cases.
        cv::Str text;
        if (enabled)
        {
            const cv::Str v1 = cv::ConcatParts({CV_LIT(kValuePrefix), e1, CV_LIT(kValueSuffix)});
            const cv::Str v2 = cv::ConcatParts({CV_LIT(kValuePrefix), e2, CV_LIT(kValueSuffix)});
            text = scenes->FormatIfPlaceholders(description, v1.Get(), v2.Get());
        }
        else
            text = cv::ConcatParts({CV_LIT(kLockedColour), scenes->FormatIfPlaceholders(description, e1.Get(), e2.Get()),
                                    CV_LIT(kValueSuffix)});
        SkillListText(ScreenParts::ChildAt(row, 0), text);
        SkillListText(UIManager::FindNamed(row, kLevelLabelName), cv::ConcatParts({CV_LIT(kLevelPrefix), cv::DecimalDigits(at)}));
    }
}

// Runs as a short chain: with guideStep at 4 it shows step 5 on the first target and passes itself
// as the callback, so the next call finds 5 and shows step 6, which has no callback and ends the
// chain. The counter moves on before Show, so that a callback sees the new step.
void SkillListPanel::NextGuideStep()
{
    const int32_t s = guideStep;
    guideStep = s + 1;
    GameFieldManager* field = GameFieldManager::GetInstance();
    if (field == nullptr)
        return;
    if (s == 4)
        field->Show(kGuideId, 5, Named(kGuideTargetAName), cv::Bind<&SkillListPanel::NextGuideStep>(this));
    else if (s == 5)
        field->Show(kGuideId, 6, Named(kGuideTargetBName), nullptr);
}

// One handler serves all slot buttons; the clicked one is known from UIButton::current, which NGUI
// sets only while the click is dispatched, and its IntTag gives the slot.
void SkillListPanel::OnClickSlot()
{
    const int32_t s = IntTag::ValueOn(NGUI::UIButton::current, 0);
    if (s < 0 || s >= kSlotCount)
        return;
    slot = s;
    HighlightSlot(s);
    Setup(unitKey, s);
}

// Null means "stop here" for both reasons: a missing unit ends silently, a request in flight shows
// a message first. The caller passes the flag of its own kind of request.
CharacterUnitModel* SkillListPanel::ActionUnit(bool inFlight) const
{
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(unitKey);
    if (unit != nullptr && inFlight)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kInFlightKey));
        return nullptr;
    }
    return unit;
}

// Sends the level-up for the selected slot after the local lock test. levelUpInFlight is set only
// if LevelUpSkill returns true, so a refusal there leaves the button usable.
void SkillListPanel::OnClickLevelUp()
{
    CharacterUnitModel* unit = ActionUnit(levelUpInFlight);
    if (unit == nullptr)
        return;
    if (!unit->IsSlotEnabled(slot))
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kSlotLockedKey));
        return;
    }
    SkillListPanel* self = this;
    // The answer may come after the popup has closed, so the callback tests that the panel is live
    // before it touches a member.
    auto* done = cv::Delegate<void()>::FromLambda([self] {
        if (!ScreenParts::IsLive(self))
            return;
        self->levelUpInFlight = false;
        self->Refresh();
    });
    // A failed level-up keeps the old view (the level has not changed).
    auto* failed = cv::Delegate<void()>::FromLambda([self] {
        if (ScreenParts::IsLive(self))
            self->levelUpInFlight = false;
    });
    // The model's checks (cap, skill points, the currency) show their own messages.
    if (unit->LevelUpSkill(slot, done, failed))
        levelUpInFlight = true;
}

// Only asks the question; the request itself waits for OnResetConfirmed, so cancelling the box
// changes nothing.
void SkillListPanel::OnClickResetLevel()
{
    CharacterUnitModel* unit = ActionUnit(resetInFlight);
    if (unit == nullptr)
        return;
    if (unit->GetLevel() <= 1)
    {
        MessageBoxManager::ShowMessageKey(CV_LIT(kResetRefusedKey));
        return;
    }
    // The price shown is the one the reset checks and charges.
    MessageBoxManager::Show(2, Localization::Get(CV_LIT(kResetQuestionKey)),
                            cv::Bind<&SkillListPanel::OnResetConfirmed>(this), nullptr, CV_LIT(kResetCurrencyIcon),
                            cv::DecimalText(CharacterUnitModel::SkillSlotResetPrice()), cv::EmptyString(),
                            cv::EmptyString());
}

// The unit and the flag are checked again, because the unit may have gone or a reset may have
// started while the question was open.
void SkillListPanel::OnResetConfirmed()
{
    CharacterUnitModel* unit = ActionUnit(resetInFlight);
    if (unit == nullptr)
        return;
    SkillListPanel* self = this;
    // The flag is cleared before OnResetDone, so the panel accepts another reset by the time the
    // result is shown.
    auto* done = cv::Delegate<void(int32_t)>::FromLambda([self](int32_t n) {
        if (!ScreenParts::IsLive(self))
            return;
        self->resetInFlight = false;
        self->OnResetDone(n);
    });
    auto* failed = cv::Delegate<void()>::FromLambda([self] {
        if (ScreenParts::IsLive(self))
            self->resetInFlight = false;
    });
    if (unit->ResetSkillSlot(slot, done, failed))
        resetInFlight = true;
}

// The message names the skill and puts n after it. Without a unit or skill there is no message,
// but Setup still runs.
void SkillListPanel::OnResetDone(int32_t n)
{
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(unitKey);
    if (SkillRecord* skill = unit != nullptr ? unit->GetSkill(slot) : nullptr)
        MessageBoxManager::ShowMessageText(cv::Format(Localization::Get(CV_LIT(kResetResultKey)),
                                                      Localization::Get(SkillListKey(skill->id, kNameSuffix)), n));
    Setup(unitKey, slot);
}

// Finds the unit an arrow leads to, or 0 when there is none: the unit is unknown, its category
// does not allow arrows, or StepUnit finds no target. The list walked is roster list 0 in state 3
// and the party otherwise; a null list counts as empty.
int64_t SkillListPanel::SteppedUnitKey(int64_t key, bool forward)
{
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    CharacterUnitModel* unit = roster->TryGet(key);
    if (unit == nullptr || !SkillScreenRules::ArrowsMove(unit->get_UnitData()->category))
        return 0;
    cv::List<CharacterUnitModel*>* list =
        UserProfile::get_Instance()->IsState3() ? roster->GetList(0) : roster->get_PartyUnitList();
    const int32_t count = list != nullptr ? list->get_Count() : 0;
    std::vector<bool> isOwn(static_cast<size_t>(count), false);
    int32_t index = -1;
    // The loop runs to the end even once the key is found, since StepUnit needs the own-unit mark
    // of every position. The index keeps the first match and stays -1 if the key is not in the
    // list.
    for (int32_t i = 0; i < count; ++i)
    {
        CharacterUnitModel* at = (*list)[i];
        isOwn[static_cast<size_t>(i)] = at != nullptr && at->GetState() == kOwnUnitState;
        if (index < 0 && at != nullptr && at->GetUnitKey() == key)
            index = i;
    }
    const int32_t j = SkillScreenRules::StepUnit(index, count, forward, isOwn);
    CharacterUnitModel* next = j >= 0 ? (*list)[j] : nullptr;
    return next != nullptr ? next->GetUnitKey() : 0;
}

// A key of 0 leaves the panel as it is. A new unit opens at slot 0, whichever slot was selected
// before.
void SkillListPanel::Step(bool forward)
{
    const int64_t next = SteppedUnitKey(unitKey, forward);
    if (next != 0)
        Setup(next, 0);
}

void SkillListPanel::OnClickNext() { Step(true); }
void SkillListPanel::OnClickPrev() { Step(false); }
// A request still in flight is not cancelled here; its callbacks test IsLive for this case.
void SkillListPanel::OnClickClose() { PopupManager::GetInstance()->ClosePopup(kPopupId, false); }
}  // namespace Game
