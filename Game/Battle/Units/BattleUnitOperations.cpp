// The battle unit's operations around its turn: leaving play and coming back, the regeneration of
// a return, the turn mode and end, the skill usability check, the evasion roll, reach and the
// target cycle, barriers, the condition value and facing.
#include "Game/Battle/BattleUnit.h"

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Battle/Flow/BattleCommand.h"
#include "Game/Battle/Skills/DamageSkill.h"
#include "Game/Battle/StatusApplier.h"
#include "Game/Battle/UnitStatusKinds.h"
#include "Game/Common/Conversions.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Model/AccountBonusTable.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Scene/SceneNames.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Records/UserUnitData.h"

namespace Game
{
namespace
{
constexpr int32_t kHpRegenerationEntry = 35, kSpRegenerationEntry = 36;
// A missing row reads as 0, so callers cannot tell it from a stored zero.
float ParameterValue(cv::Str name)
{
    SystemParameterRecord* row = MasterDataRegistry::get_Instance()->get_SystemParameterTable()->Find(
        [&](SystemParameterRecord* r) { return r->nameKey == name; });
    return row == nullptr ? 0.0f : row->value;
}
}  // namespace

// Null until it is set; ReviveAt then leaves the object's position as it is.
Vector3f (*BattleUnit::CellPosition)(GridCell cell) = nullptr;

// --- leaving play and coming back ---------------------------------------------------------------

void BattleUnit::LeavePlay()
{
    KeepSequenceEntry = false;
    if (cv::Ref<VexraEngine::Transform>(root) != nullptr)
    {
        PlayClip(cv::Str(SceneNames::kIdleClip));
        PlayClip(CV_LIT(kLeaveClip));
    }
    // False asks for the full reset, which also detaches effects, regenerates the unit and raises
    // event 1; true would return at once.
    ResetForReentry(false);
    SetSkillCountdown(0);
    ClearAllKinds();
    skills.ReleaseSkills();
    BattleUnitList* list = BattleUnitList::get_Instance();
    // The two sides part here. A unit for which GetTeam is true leaves the action queue and the
    // enemy list. Any other unit moves to the fallen list and its object is only deactivated,
    // which lets ReviveAt switch it on again.
    if (GetTeam())
    {
        AreaCells->Clear();
        if (sequenceEntry != nullptr)
            ActionSequencer::get_Instance()->RemoveFromQueue(sequenceEntry);
        list->RemoveDefeatedEnemy(this);
        if (HasKind1Record())
            list->ClearLeadEnemy();
        return;
    }
    list->MoveToFallen(this);
    if (cv::Ref<VexraEngine::Transform>(root) != nullptr)
        GetGameObject()->SetActive(false);
    if (sequenceEntry != nullptr)
        ActionSequencer::get_Instance()->Unregister(sequenceEntry);
}

void BattleUnit::ResetForReentry(bool skip)
{
    if (skip)
        return;
    // The listener hears of each effect while it is still attached. The list itself is emptied
    // only after the loop, so the loop does not remove entries under its own index.
    for (int32_t i = 0; i < effects->get_Count(); ++i)
    {
        UnitEffect* effect = (*effects)[i];
        if (EffectListener != nullptr)
            EffectListener->Invoke(this, effect->SkillId, effect->Value, effect);
        effect->Detach(this);
    }
    // Walks backwards because RemoveAt shifts the later entries down; a forward walk would skip
    // the neighbour of a removed one. Modifiers with the kept skill id survive the reset.
    for (int32_t i = MoveModifiers->get_Count() - 1; i >= 0; --i)
        if ((*MoveModifiers)[i]->SkillId != kKeptMoveSkillId)
            MoveModifiers->RemoveAt(i);
    StatusApplier::ResetStatus(this);
    EvadeAllSource = nullptr;
    effects->Clear();
    Barriers->Clear();
    RegenerateForReentry();
    // Raised last, so handlers see the unit with its status, effects and barriers already cleared
    // and its regeneration applied.
    Raise<1>(this);
}

void BattleUnit::RegenerateForReentry()
{
    // Each share is truncated on its own before it is added. Own 12.7, team 5 and side 3.9 give 12
    // + 5 + 3 = 20, not the 21 that truncating the sum would give. The team share counts only for
    // player characters of element 1.
    int32_t hp = TruncToInt32(OwnBonuses()->GetAt(kHpRegenerationEntry));
    CharacterUnitModel* character = GetControllerKind1();
    if (GetTeamCode() == TeamPlayer && character != nullptr && character->elementCode == kElement1)
    {
        int32_t team = 0;
        if (AccountBonusTable::get_Instance()->others->TryGetValue(CV_LIT(u"team_regeneration_element1"), team) && team > 0)
            hp = team + TruncToInt32(OwnBonuses()->GetAt(kHpRegenerationEntry));
    }
    const float sideHp = SideBonuses()->GetAt(kHpRegenerationEntry);
    if (sideHp > 0)
        hp += TruncToInt32(sideHp);
    if (hp > 0)
        RecoverHp(hp, false);

    // Characters take their own battle extra plus the side bonus, while enemies, extras and units
    // without a character read their own bonuses instead.
    int32_t sp;
    if (IsEnemy || IsExtra || character == nullptr)
        sp = TruncToInt32(OwnBonuses()->GetAt(kSpRegenerationEntry));
    else
        sp = character->GetBattleExtraB() + TruncToInt32(SideBonuses()->GetAt(kSpRegenerationEntry));
    if (sp > 0)
        RecoverSp(sp, false);
}

void BattleUnit::ReviveAt(GridCell cell)
{
    KeepSequenceEntry = true;
    defeated = false;
    Controller->ChangeHp(true, 1.0f);
    const bool placed = cv::Ref<VexraEngine::Transform>(root) != nullptr;
    // LeavePlay may have deactivated the object, so it is switched on before it is moved and plays
    // its clip.
    if (placed)
        GetGameObject()->SetActive(true);
    SetCell(cell, false);
    if (placed)
    {
        if (CellPosition != nullptr)
            SetPosition(CellPosition(cell));
        // By its name, so that a legacy animation plays it too.
        PlayClip(cv::Str(HashedNames::NameOf(HashedNames::kRevive)));
    }
}

bool BattleUnit::RemoveFromAllLists()
{
    // The result is true whether or not the unit stood in a list.
    BattleUnitList::get_Instance()->RemoveEverywhere(this);
    return true;
}

// --- the turn -------------------------------------------------------------------------------------

void BattleUnit::SetTurnMode(int32_t mode)
{
    TurnMode = mode;
    if (ModeListener != nullptr)
        ModeListener->Invoke(this, mode);
}

void BattleUnit::RaiseTurnEvent(BattleUnit* a, BattleUnit* b)
{
    // Modes 1 and 2 share event 7, mode 0 raises event 6, and other modes raise nothing.
    if (TurnMode == 1 || TurnMode == 2)
        Raise<7>(a, b);
    else if (TurnMode == 0)
        Raise<6>(a, b);
}

bool BattleUnit::EndTurn()
{
    PendingCount = 0;
    if (TurnCallback != nullptr)
        TurnCallback->Invoke();
    // The countdown is read after the turn callback, so a change the callback makes to it is kept
    // and then lowered by one. Turns in other modes, or with KeepCountdown set, do not count.
    if (!KeepCountdown && TurnMode == 0)
        SetSkillCountdown(GetSkillCountdown() - 1);
    if (sequenceEntry != nullptr)
        sequenceEntry->Finish();
    return true;
}

// PlaySlotEffect binds this as its completion call. Ready is set before the turn ends, so the turn
// callback already finds the unit ready.
bool BattleUnit::EndTurnReady()
{
    Ready = true;
    return EndTurn();
}

bool BattleUnitSkills::PlaySlotEffect(BattleUnit* target)
{
    SlotEffect* effect = nullptr;
    if (unit.CurrentSlot >= 0 && unit.SlotMarkers != nullptr && unit.CurrentSlot < unit.SlotMarkers->Length())
        if (auto* marker = cv::As<VexraEngine::GameObject>((*unit.SlotMarkers)[unit.CurrentSlot]);
            cv::Ref<VexraEngine::GameObject>(marker) != nullptr)
            effect = marker->GetComponent<SlotEffect>();
    // Cleared before the effect starts, so an effect that completes at once leaves the unit ready.
    unit.Ready = false;
    // False means that no effect was started, so EndTurnReady will not be called from here and the
    // caller has to end the turn by other means.
    if (cv::Ref<SlotEffect>(effect) == nullptr)
        return false;
    auto* targets = cv::New<cv::List<BattleUnit*>>();
    targets->Add(target);
    return effect->Play(&unit, targets, cv::Bind<&BattleUnit::EndTurnReady>(&unit));
}

void BattleUnit::NotifyPair(BattleUnit* other)
{
    if (PairListener != nullptr)
        PairListener->Invoke(this, other);
}

// --- the skill check --------------------------------------------------------------------------------

int32_t BattleUnitSkills::GetSkillCost(int32_t slot)
{
    SkillRecord* skill = unit.Controller == nullptr ? nullptr : unit.Controller->GetSkill(slot);
    if (skill == nullptr)
        return 0;
    const int32_t level = unit.Controller->GetSkillLevel(slot);
    // Growth counts from the second level: base 20 and growth 5 cost 20 at level 1 and 20 + 5 * 2
    // = 30 at level 3. The sum is formed in 64 bits before it is brought back to 32.
    return WrapToInt32(skill->costBase + int64_t(skill->costGrowth) * (level > 1 ? level - 1 : 0));
}

// Answers 0 for a usable skill, otherwise the code of the first check that fails: 4 slot missing
// or disabled, 2 countdown running, 6 no skill, 5 blocked or no uses left, 1 cost not met, 3 no
// targets. Reordering the checks changes which reason is reported.
int32_t BattleUnitSkills::GetSkillUsability()
{
    if (unit.CurrentSlot < 0 || !IsSlotEnabled(unit.CurrentSlot))
        return 4;
    if (unit.GetSkillCountdown() > 0)
        return 2;
    if (unit.ActiveSkill == nullptr)
        return 6;
    if (unit.IsSideSwapped() || unit.HasStatusCode9())
        return 5;
    SkillRecord* record = unit.Controller->GetSkill(unit.CurrentSlot);
    if (record == nullptr)
        return 6;
    if (record->kindKey == cv::Str(CV_LIT(u"skill_limited")))
        if (auto* limited = cv::As<LimitedUseSkill>(unit.ActiveSkill->CvObject()); limited == nullptr || !limited->HasUsesLeft())
            return 5;
    const int32_t cost = GetSkillCost(unit.CurrentSlot);
    // An HP cost binds enemies and extras too, while they are exempt from the SP cost below.
    // Holding exactly the cost is enough in both cases.
    if (record->kindKey == cv::Str(CV_LIT(u"skill_hp_cost")))
    {
        if (unit.GetHp() < cost)
            return 1;
    }
    else if (unit.GetSp() < cost && !(unit.IsEnemy || unit.IsExtra))
        return 1;
    // Has to precede the target count, which depends on the prepared skill. The check therefore
    // has a side effect: the active skill is left prepared for this unit.
    unit.ActiveSkill->Prepare(record, &unit);
    return unit.ActiveSkill->GetTargetCount() <= 0 ? 3 : 0;
}

// --- chance and rates -------------------------------------------------------------------------------

bool BattleUnitStats::RollEvasion(bool noRoll)
{
    if (!unit.IsActiveUnit())
        return false;
    const float p = float(TruncToInt32(unit.OwnBonuses()->GetAt(BattleUnit::kEvasionEntry)));
    // The hook runs before the outcome is settled, so its handlers are called even when the
    // evasion turns out to be certain or impossible.
    const float b = BattleUnit::HookDelta(unit.OnModifyEvasion, p);
    // Certain evasion outranks both noRoll and a disabling status, so this test must stay above
    // the next one.
    if (unit.EvadeAllSource != nullptr)
        return true;
    if (noRoll || unit.HasDisablingStatus())
        return false;
    // The percentages become a fraction: p = 15 with a hook delta of 5 gives a chance of 0.2.
    return RandomUtil::Chance(double((b + p) * 0.01f));
}

float BattleUnitStats::ComputeRate()
{
    // The two system parameters by their name keys.
    const float a = ParameterValue(CV_LIT(u"unit_rate_base")), b = ParameterValue(CV_LIT(u"unit_rate_bonus"));
    const float s = float(unit.GetScalingStat2());
    // For a positive a, the quotient falls from 100 towards 10 as s grows, so the rate climbs from
    // b towards b + 90. With a = 100, b = 5 and s = 50 it is 5 + (100 - 15000 / 600) = 80.
    return b + (100.0f - ((a + s) * 100.0f) / (a + s * 10.0f));
}

// --- reach and targets ------------------------------------------------------------------------------

bool BattleUnit::IsInReach(BattleUnit* other)
{
    if (other == nullptr)
        cv::ThrowNullReference();
    // The reach is tested cell by cell, never made as a list: a decision asks this every turn.
    if (other->HasKind1Record())
        for (GridCell c : *BattleCalc::get_Instance()->GetArea(2, other->cell))
            if (BattleCalc::AreaContains(AreaCode, cell, c))
                return true;
    return BattleCalc::AreaContains(AreaCode, cell, other->cell);
}

// Steps to the entry after Partner and wraps at the end: with three entries, index 0 leads to 1
// and index 2 back to 0. A missing or unlisted partner counts as index 0, so entry 1 is returned,
// or entry 0 when it is the only one.
BattleUnit* BattleUnit::NextTargetCandidate()
{
    const int32_t count = TargetCycle->get_Count();
    if (count == 0)
        return nullptr;
    int32_t at = Partner == nullptr ? -1 : TargetCycle->IndexOf(Partner);
    if (at < 0)
        at = 0;
    if (at + 1 < count)
        return (*TargetCycle)[at + 1];
    return (*TargetCycle)[0];
}

// --- barriers -------------------------------------------------------------------------------------

Barrier* BattleUnit::FindBarrier(Barrier* barrier)
{
    for (Barrier* held : *Barriers)
        if (held->SkillId == barrier->SkillId)
            return held;
    return nullptr;
}

void BattleUnit::SetBarrier(Barrier* barrier, bool add)
{
    if (barrier == nullptr)
        cv::ThrowNullReference();
    // Removal looks for the given barrier itself, while adding matches by SkillId. A second
    // barrier of a held id is merged into the held one and does not join the list.
    if (!add)
        Barriers->Remove(barrier);
    else if (Barrier* held = FindBarrier(barrier))
        held->Merge(barrier);
    else
        Barriers->Add(barrier);
    if (GaugesRedrawn != nullptr)
        GaugesRedrawn(this);
}

// --- the condition value ----------------------------------------------------------------------------

int32_t BattleUnitStats::GetConditionValue()
{
    if (CharacterUnitModel* character = unit.GetControllerKind1())
        if (character->data != nullptr)
            return character->data->get_Property17();
    return ModelTable::get_Instance()->GetInt(CV_LIT(u"unit_condition_initial"), 1000);
}

float BattleUnitStats::GetThresholdRatio()
{
    return MasterDataRegistry::get_Instance()->get_BattleThresholdTable()->PenaltyFactor(GetConditionValue());
}

void BattleUnitStats::ChangeConditionValue(int32_t delta)
{
    CharacterUnitModel* character = unit.GetControllerKind1();
    if (character == nullptr || character->data == nullptr)
        cv::ThrowNullReference();
    const int32_t next = WrapToInt32(int64_t(character->data->condition) + delta);
    // The value never drops below 0: a condition of 3 changed by -5 is stored as 0.
    character->data->condition = next < 1 ? 0 : next;
    const float ratio = GetThresholdRatio();
    // The stats are recomputed only when the ratio has moved, so most small changes of the
    // condition within one threshold cost nothing.
    if (ratio != unit.CachedRatio)
    {
        ApplyThresholdPenalty(ratio);
        unit.CachedRatio = ratio;
    }
}

void BattleUnitStats::ApplyThresholdPenalty(float ratio)
{
    CharacterUnitModel* character = unit.GetControllerKind1();
    if (character == nullptr)
        cv::ThrowNullReference();
    int32_t* adjustments[] = {&character->battleAdjust1, &character->battleAdjust2, &character->battleAdjust3};
    // All three totals are read before the first adjustment is written, so no new penalty can
    // influence another total.
    const int32_t totals[] = {character->GetParam1Total(), character->GetParam2Total(), character->GetParam3Total()};
    // The previous adjustment is taken out first, which keeps repeated penalties from compounding.
    // A total of 90 that holds an adjustment of -10 stands for 100, so a ratio of 0.2 sets the new
    // adjustment to -20.
    for (int32_t i = 0; i < 3; ++i)
        *adjustments[i] = TruncToInt32(-ratio * float(totals[i] - *adjustments[i]));
    RefreshStats();
}

}  // namespace Game
