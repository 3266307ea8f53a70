// The unit panels of the play HUD (UIManager.h, "Unit panels"): attaching a unit's panel, its
// views, bars, labels and markers, the column layout, the flash, the XP display with its level-up
// laps and a fallen unit's countdown.
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"

#include <cmath>
#include <cstdint>

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/UnscaledClock.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
// Goes through cv::Ref so that a destroyed engine object counts as null too; a plain pointer
// comparison would let it pass.
template <class T>
bool IsGone(T* object)
{
    return cv::Ref<T>(object).IsNull();
}

// The unit's live panel, or null (no unit, no panel, or a destroyed one).
VexraEngine::Transform* PanelOf(BattleUnit* unit)
{
    if (unit == nullptr || IsGone(unit->hudPanel))
        return nullptr;
    return unit->hudPanel;
}

// The screens' shared lookups (a batch may hold this file beside screens that name them).
using ScreenParts::ChildAt;
using ScreenParts::SetShown;

// Answers null for a null or destroyed object, which lets callers chain a lookup and test only the
// final component.
template <class T>
T* ComponentOf(VexraEngine::Transform* object)
{
    return IsGone(object) ? nullptr : object->GetComponent<T>();
}

template <class T>
T* ChildComponent(VexraEngine::Transform* parent, int32_t index)
{
    return ComponentOf<T>(ChildAt(parent, index));
}

void SetBar(NGUI::UIProgressBar* bar, float value)
{
    if (!IsGone(bar))
        bar->set_value(value);
}

// The order of the panel's children matters: child 0 is the full view and child 1 the reduced one,
// and the two show methods below switch one on and the other off.
VexraEngine::Transform* FullView(BattleUnit* unit) { return ChildAt(PanelOf(unit), 0); }
VexraEngine::Transform* ReducedView(BattleUnit* unit) { return ChildAt(PanelOf(unit), 1); }

VexraEngine::Transform* PanelPart(BattleUnit* unit, const char16_t* name)
{
    return UIManager::FindNamed(PanelOf(unit), name);
}

// Without a controller the maximum is 0, which BarRatio handles as a case of its own instead of
// dividing by it.
int32_t MaxStatA(BattleUnit* unit) { return unit->get_Controller() == nullptr ? 0 : unit->get_Controller()->GetMaxHp(); }
int32_t MaxStatB(BattleUnit* unit) { return unit->get_Controller() == nullptr ? 0 : unit->get_Controller()->GetMaxSp(); }

// The stat text label under the full view's stat display.
NGUI::UILabel* StatLabel(BattleUnit* unit)
{
    return ChildComponent<NGUI::UILabel>(UIManager::FindNamed(FullView(unit), UIManager::kStatDisplayName), 0);
}

// Runs beside the game as a coroutine: waits out the stagger delay, shows the XP group, starts the
// gauge and the percent label, holds the group and then fades it. The panel can be destroyed
// during any of the waits, so what is used after a wait is looked up or tested again.
cv::Coroutine XpGainSteps(BattleUnit* unit, int32_t levels, float before, float after, float delay)
{
    if (PanelOf(unit) == nullptr)
        co_return;
    if (delay > 0.0f)
        co_yield cv::New<VexraEngine::WaitForSeconds>(delay);
    // Looked up only after the delay; if the panel went away meanwhile, the search finds nothing
    // and the routine ends here.
    VexraEngine::Transform* group = PanelPart(unit, UIManager::kXpGroupName);
    if (group == nullptr)
        co_return;
    auto* groupPanel = ComponentOf<NGUI::UIPanel>(group);
    // A fade from an earlier gain may have left the group transparent, so showing it alone would
    // not be enough.
    if (groupPanel != nullptr)
        groupPanel->set_alpha(1.0f);
    SetShown(group, true);
    GameSceneManager* flow = GameSceneManager::GetInstance();
    VexraEngine::Transform* bar = UIManager::FindNamed(group, UIManager::kXpBarName);
    // The unit is passed to the lap callback as its boxed controller key, not as a pointer, so
    // OnUnitLevelUp finds the unit afresh on each lap and copes with one that has left.
    if (auto* xpBar = ComponentOf<NGUI::UIProgressBar>(bar))
        flow->FillGauge(xpBar, levels, cv::Bind<&UIManager::OnUnitLevelUpLap>(UIManager::GetInstance()),
                           cv::BoxValue<int64_t>(unit->GetControllerData()), 0.0f, 0.5f, before, after);
    // The gauge takes `before` and `after` as fractions while the label counts in percent: 0.25 to
    // 0.8 runs from 25 to 80 over the same half second.
    if (auto* percent = ChildComponent<NGUI::UILabel>(bar, 2))
        flow->StartSequenceCoroutine(percent, cv::EmptyString(), nullptr, cv::EmptyString(), cv::EmptyString(), nullptr,
                                     0.0f, 0.5f, before * 100.0f, after * 100.0f);
    // Nothing above waits for the gauge or the label, so these two seconds start together with
    // them and include their half second.
    for (float left = 2.0f; left > 0.0f; left -= VexraEngine::Time::get_deltaTime())
        co_yield nullptr;
    if (groupPanel != nullptr && !IsGone(groupPanel))
        GameSceneManager::GetInstance()->FadeOutPanel(groupPanel, 3, 0.0f);
}

// The seconds of the count left at now, rounded to whole seconds.
int32_t WholeSecondsLeft(float endTime) { return static_cast<int32_t>(std::floor(endTime - UnscaledClock::get_Time() + 0.5f)); }

// Counts down on the reduced view and then hands the unit to the play controller. The end time is
// fixed once and the number is worked out from it on each pass, so a late wake-up skips a number
// instead of lengthening the count.
cv::Coroutine UnitCountdownSteps(BattleUnit* unit)
{
    const float endTime = UnscaledClock::get_Time() + static_cast<float>(UIManager::kUnitCountdownSeconds);
    // The holder and its parts are looked up once. The loop tests the parts on each pass, and if
    // the panel is destroyed the count goes on without a display and still reaches
    // StartUnitRoutine.
    VexraEngine::Transform* holder = UIManager::FindNamed(ReducedView(unit), UIManager::kCountdownName);
    SetShown(holder, true);
    auto* fill = ChildComponent<NGUI::UISprite>(holder, 0);
    auto* seconds = ChildComponent<NGUI::UILabel>(holder, 1);
    for (int32_t left = WholeSecondsLeft(endTime); left >= 0; left = WholeSecondsLeft(endTime))
    {
        // The fill grows as the count falls: 10 left gives 0, 3 left gives 0.7 and 0 left gives 1.
        if (!IsGone(fill))
            fill->set_fillAmount(1.0f - 0.1f * static_cast<float>(left));
        if (!IsGone(seconds))
            seconds->set_text(cv::DecimalText(left));
        // Until the next whole second of the count (late frames do not add up).
        const float wait = endTime - UnscaledClock::get_Time() - (static_cast<float>(left) - 1.0f);
        // With 2.9 seconds remaining, `left` is 3 and the wait is 2.9 - 2 = 0.9, which wakes near
        // 2.0. At `left` 0 the wait reaches about a second past the end time, so the zero stays
        // visible before -1 ends the loop. An overdue wait becomes 0 but still yields.
        co_yield cv::New<VexraEngine::WaitForSeconds>(wait > 0.0f ? wait : 0.0f);
    }
    if (!IsGone(seconds))
        seconds->set_text(cv::EmptyString());
    if (PlayController* controller = UIManager::GetInstance()->GetPlayController())
        controller->StartUnitRoutine(unit);
}
}  // namespace

// Searches breadth first and includes the root itself, so of several objects with the same name
// the one nearest the root wins. Null when the root is gone or nothing matches.
VexraEngine::Transform* UIManager::FindNamed(VexraEngine::Transform* root, const char16_t* name)
{
    if (IsGone(root))
        return nullptr;
    const cv::Str wanted = UIManager::TextOf(name);
    auto* queue = cv::New<cv::List<VexraEngine::Transform*>>();
    queue->Add(root);
    // The count is read again on each pass because the body appends children to the list it walks;
    // an index stays valid while the list grows, and the loop ends once no object adds more.
    for (int32_t next = 0; next < queue->get_Count(); ++next)
    {
        VexraEngine::Transform* at = (*queue)[next];
        if (at->get_name() == wanted)
            return at;
        for (int32_t i = 0; i < at->get_childCount(); ++i)
            queue->Add(at->GetChild(i));
    }
    return nullptr;
}

// The fraction a bar shows: 50 of 200 gives 0.25. It is not clamped, so 250 of 200 gives 1.25.
float UIManager::BarRatio(int32_t current, int32_t maximum)
{
    // Avoids the division by zero: with no maximum the bar is full for a positive value and empty
    // otherwise.
    if (maximum == 0)
        return current > 0 ? 1.0f : 0.0f;
    return static_cast<float>(current) / static_cast<float>(maximum);
}

// Builds "current of total" for stat A (slot 1) or stat B (slot 2); another slot or a null model
// gives an empty text. Missing data counts as a current value of 0, while the total is still
// computed from the model.
cv::Str UIManager::UnitStatText(CharacterUnitModel* model, int32_t slot)
{
    if (model == nullptr || (slot != 1 && slot != 2))
        return cv::EmptyString();
    const int32_t current = model->data == nullptr ? 0 : (slot == 1 ? model->data->get_StatA() : model->data->get_StatB());
    const int32_t total = slot == 1 ? model->ComputeStatA() : model->ComputeStatB();
    return cv::Concat({UIManager::TextOf(slot == 1 ? kStatAPrefix : kStatBPrefix), cv::DecimalText(current), UIManager::TextOf(kStatSeparator),
                       cv::DecimalText(total), UIManager::TextOf(kStatSuffix)});
}

void UIManager::AttachUnitPanelByData(VexraEngine::Transform* panel, int64_t data)
{
    if (BattleUnit* unit = BattleUnitList::get_Instance()->FindPlayerUnitByData(data))
        AttachUnitPanel(panel, unit, data);
}

// Binds the panel to the unit and draws the view that fits it. The panel's tag takes the
// controller's object, or null when there is none, so a reused panel does not keep its former
// target.
void UIManager::AttachUnitPanel(VexraEngine::Transform* panel, BattleUnit* unit, int64_t data)
{
    (void)data;
    if (unit == nullptr)
        return;
    if (auto* tag = ComponentOf<ObjectTag>(panel))
        tag->set_Target(unit->get_Controller() == nullptr ? nullptr : unit->get_Controller()->CvObject());
    // Has to come before the show calls: they read the panel back through PanelOf and would return
    // at once without it.
    unit->hudPanel = panel;
    if (unit->hasFullPanel)
        ShowFullUnitPanel(unit);
    else
        ShowReducedUnitPanel(unit);
}

void UIManager::ShowFullUnitPanel(BattleUnit* unit)
{
    if (PanelOf(unit) == nullptr)
        return;
    SetShown(FullView(unit), true);
    SetShown(ReducedView(unit), false);
    if (auto* portrait = ChildComponent<NGUI::UISprite>(FullView(unit), 0))
    {
        CharacterUnitModel* model = unit->GetControllerKind1();
        // A unit without this kind of controller gets an empty sprite name, which replaces the
        // portrait the panel showed before.
        portrait->set_spriteName(model == nullptr ? cv::Str(cv::EmptyString()) : model->GetDisplayName());
    }
    RefreshSlotIcon(unit);
    RefreshUnitBars(unit);
    RefreshGrowthMarker(unit);
}

void UIManager::ShowReducedUnitPanel(BattleUnit* unit)
{
    if (PanelOf(unit) == nullptr)
        return;
    SetShown(FullView(unit), false);
    SetShown(ReducedView(unit), true);
    // The countdown starts hidden and UnitCountdownSteps shows it, so this method has to run
    // before StartUnitCountdown; called afterwards it would hide a running count.
    SetShown(FindNamed(ReducedView(unit), kCountdownName), false);
}

void UIManager::RefreshSlotIcon(BattleUnit* unit)
{
    if (PanelOf(unit) == nullptr)
        return;
    auto* icon = ChildComponent<NGUI::UISprite>(PanelPart(unit, kSlotIconName), 0);
    if (icon == nullptr)
        return;
    CharacterUnitModel* model = unit->GetControllerKind1();
    // The name starts empty and is set in every case below, so a disabled slot, a missing skill or
    // a null asset name clears the icon instead of leaving the last one.
    cv::Str name = cv::EmptyString();
    if (model != nullptr && model->IsSlotEnabled(unit->slotIndex))
        if (SkillRecord* skill = model->GetSkillRow(unit->slotIndex); skill != nullptr && !skill->assetName.IsNull())
            name = skill->assetName;
    icon->set_spriteName(name);
}

void UIManager::RefreshUnitBars(BattleUnit* unit)
{
    RefreshStatABar(unit);
    RefreshStatBBar(unit);
}

// Stat A (slot 1: the full view's child 1) or stat B (slot 2: child 2): the bar, then the stat
// text while that slot's picker is open.
void UIManager::RefreshStatBar(BattleUnit* unit, int32_t slot)
{
    if (PanelOf(unit) == nullptr)
        return;
    const int32_t current = slot == 1 ? unit->GetHp() : unit->GetSp();
    SetBar(ChildComponent<NGUI::UIProgressBar>(FullView(unit), slot),
           BarRatio(current, slot == 1 ? MaxStatA(unit) : MaxStatB(unit)));
    // Both stats share one text label, so only the slot whose picker is open may write it;
    // otherwise a change of stat B would overwrite the text of stat A.
    if (pickerSlot == slot)
        if (NGUI::UILabel* label = StatLabel(unit))
            label->set_text(UnitStatText(unit->GetControllerKind1(), slot));
}

void UIManager::RefreshStatABar(BattleUnit* unit) { RefreshStatBar(unit, 1); }
void UIManager::RefreshStatBBar(BattleUnit* unit) { RefreshStatBar(unit, 2); }

// A key without a unit gives null here, which RefreshStatBar drops at its PanelOf test; the two
// methods below rely on the same.
void UIManager::RefreshUnitBarsByData(int64_t data) { RefreshUnitBars(BattleUnitList::get_Instance()->FindByController(data)); }
void UIManager::RefreshStatABarByData(int64_t data) { RefreshStatABar(BattleUnitList::get_Instance()->FindByController(data)); }
void UIManager::RefreshStatBBarByData(int64_t data) { RefreshStatBBar(BattleUnitList::get_Instance()->FindByController(data)); }

// Draws the unit's own status bar object, not the HUD panel, so it works for units without a
// panel. The maximum comes from the unit's field here, not from its controller as in
// RefreshStatBar.
void UIManager::RefreshStatusBar(BattleUnit* unit)
{
    if (unit == nullptr || IsGone(unit->statusBarObject))
        return;
    VexraEngine::Transform* bars = ChildAt(unit->statusBarObject, 0);
    SetBar(ChildComponent<NGUI::UIProgressBar>(bars, 0), BarRatio(unit->GetHp(), unit->maxStatA));
    const int32_t shield = unit->GetShieldTotal();
    VexraEngine::Transform* shieldBar = ChildAt(bars, 1);
    SetShown(shieldBar, shield > 0);
    // The shield is measured against the maximum of stat A: a shield of 50 with a maximum of 200
    // fills a quarter. At 0 the bar is hidden above and its value left alone.
    if (shield > 0)
        SetBar(ComponentOf<NGUI::UIProgressBar>(shieldBar), BarRatio(shield, unit->maxStatA));
}

void UIManager::RefreshGrowthMarker(BattleUnit* unit)
{
    if (PanelOf(unit) == nullptr)
        return;
    CharacterUnitModel* model = unit->GetControllerKind1();
    SetShown(PanelPart(unit, kGrowthMarkerName), model != nullptr && model->data != nullptr && model->data->get_GrowthBonus() > 0);
}

void UIManager::RefreshGrowthMarkerIfActive(BattleUnit* unit)
{
    if (PanelOf(unit) != nullptr && unit->IsActiveUnit())
        RefreshGrowthMarker(unit);
}

void UIManager::RefreshLevelLabel(BattleUnit* unit)
{
    if (PanelOf(unit) == nullptr || unit->get_Controller() == nullptr)
        return;
    if (auto* label = ComponentOf<NGUI::UILabel>(PanelPart(unit, kLevelLabelName)))
        label->set_text(cv::DecimalText(unit->GetLevel()));
}

void UIManager::LayoutUnitPanels()
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    const int32_t main = units->get_Count();
    const int32_t total = main + units->GetReserveCount();
    for (int32_t i = 0; i < total; ++i)
    {
        // Reserve units follow the main ones in one running index: with 3 main and 2 reserve
        // units, index 3 is reserve 0 and index 4 is reserve 1.
        BattleUnit* unit = i < main ? units->GetAt(i) : units->GetReserveAt(i - main);
        // A unit without a live panel is still part of `total` and keeps its index, so its place
        // in the column stays empty.
        if (VexraEngine::Transform* panel = PanelOf(unit))
            panel->set_localPosition(GameSceneManager::CenteredColumnOffset(total, i, kUnitPanelSpacing));
    }
}

void UIManager::FlashUnitMarkers()
{
    cv::List<BattleUnit*>* units = BattleUnitList::get_Instance()->PlayerUnits;
    for (int32_t i = 0; i < units->get_Count(); ++i)
    {
        BattleUnit* unit = (*units)[i];
        if (unit == nullptr || unit->GetRosterState() <= 0)
            continue;
        VexraEngine::Transform* marker = PanelPart(unit, kFlashMarkerName);
        if (marker == nullptr)
            continue;
        SetShown(marker, true);
        if (auto* panel = ComponentOf<NGUI::UIPanel>(marker))
        {
            // Back to full before each fade, since the last flash may have left the marker
            // transparent.
            panel->set_alpha(1.0f);
            GameSceneManager::GetInstance()->FadeOutPanel(panel, 3, 2.0f);
        }
    }
}

// Records the gain, then shows it if the unit is in the list and the profile is in state 3. The
// record is added before those tests, so a gain that is not displayed is kept as well.
void UIManager::ShowXpGain(int64_t unitKey, int32_t levels, int32_t value, float before, float after)
{
    auto* gain = cv::New<XpGainRecord>();
    gain->unitKey = unitKey;
    gain->levels = levels;
    gain->value = value;
    gain->before = before;
    gain->after = after;
    xpGains->Add(gain);
    // The unit first: a gain of a unit off the field asks nothing of the profile.
    BattleUnit* unit = BattleUnitList::get_Instance()->FindByController(unitKey);
    if (unit == nullptr || !UserProfile::get_Instance()->IsState3())
        return;
    // Spreads simultaneous gains over time: stagger index 0 starts at once, index 3 after 0.6
    // seconds.
    const float delay = 0.2f * static_cast<float>(unit->GetStaggerIndex());
    GameSceneManager::GetInstance()->StartCoroutine(PlayRoutine::Make(XpGainSteps(unit, levels, before, after, delay)));
    // The unit's stats and skills are brought up to date in this call, not when the coroutine's
    // display has finished, so nothing depends on the animation reaching its end.
    if (levels > 0)
    {
        unit->stats.RecomputeStats();
        unit->skills.Refresh();
        RefreshGrowthMarker(unit);
    }
}

// Fits OnUnitLevelUp to the gauge's lap callback. The type unboxed here must stay the int64_t that
// XpGainSteps boxes.
void UIManager::OnUnitLevelUpLap(System::Object* data, int32_t lapsLeft)
{
    (void)lapsLeft;
    OnUnitLevelUp(cv::UnboxAs<int64_t>(data));
}

void UIManager::OnUnitLevelUp(int64_t data)
{
    BattleUnit* unit = BattleUnitList::get_Instance()->FindByController(data);
    VexraEngine::Transform* panel = PanelOf(unit);
    if (panel == nullptr)
        return;
    RefreshLevelLabel(unit);
    if (VexraEngine::Transform* effect = PanelPart(unit, kLevelUpEffectName))
        GameSceneManager::GetInstance()->PlayLevelUpEffect(effect->get_gameObject(), 1.0f, 0.0f);
    GameFieldManager* field = GameFieldManager::GetInstance();
    // The walk is stopped only together with opening the field's panel. When a panel is already
    // shown, for example on a later lap, both are skipped, while the bars below are refreshed in
    // either case.
    if (field != nullptr && field->CanInteract(4) && !field->IsPanelShown())
    {
        field->ShowSimple(4, panel);
        if (PlayController* controller = GetPlayController())
            controller->StopRouteWalk(false);
    }
    RefreshUnitBars(unit);
}

// Without a live panel no coroutine starts, so the StartUnitRoutine call at the count's end does
// not happen either.
void UIManager::StartUnitCountdown(BattleUnit* unit)
{
    if (PanelOf(unit) == nullptr)
        return;
    GameSceneManager::GetInstance()->StartCoroutine(PlayRoutine::Make(UnitCountdownSteps(unit)));
}

void UIManager::OnStatAChanged(int64_t unitKey)
{
    // Recorded before the refresh, so the change is noted even when the key has no unit or the
    // unit no panel.
    Record(kStatAChanged, 0, nullptr, unitKey);
    RefreshStatABarByData(unitKey);
}

void UIManager::OnStatBChanged(int64_t unitKey)
{
    Record(kStatBChanged, 0, nullptr, unitKey);
    RefreshStatBBarByData(unitKey);
}
}  // namespace Game
