/*
 * Chooses one step for an automatically driven unit and reports it through a callback. Update
 * first asks whether the unit may decide at all, then searches for a target or an action entry and
 * invokes the matching callback; while a combat or marker decision is held it invokes none and the
 * choice falls to a later call. Prepare must run for the current unit before a combat or support
 * Update, since both read the shared Units list it fills. Some choices are rolled at random, so
 * the same position can give different results.
 */
#include "Game/Battle/Flow/DecisionStates.h"

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/CellAction.h"
#include "Game/Battle/UnitStatusKinds.h"
#include "Game/Common/RandomUtil.h"

namespace Game
{
namespace
{
// Counts cell steps without diagonals and ignores obstacles: (1, 2) and (4, 0) are 3 + 2 = 5
// apart.
int32_t DecisionDistance(GridCell a, GridCell b) { return GridCell::ManhattanDistance(a, b); }
}  // namespace

cv::Str CombatDecisionState::ToString() { return cv::Concat({UnitActionState::ToString(), CV_LIT(u" combat")}); }
cv::Str SupportDecisionState::ToString() { return cv::Concat({UnitActionState::ToString(), CV_LIT(u" support")}); }
cv::Str MarkerDecisionState::ToString() { return cv::Concat({UnitActionState::ToString(), CV_LIT(u" marker")}); }

int32_t CombatDecisionState::RecordIdOf(BattleUnit* unit)
{
    // The 0 for a unit without a character view differs from kPairCharacterId, so such a unit
    // never falls under the pair rules.
    CharacterUnitModel* view = unit->GetControllerKind1();
    return view == nullptr ? 0 : view->GetMasterId();
}

// The decisions refill their one list every turn rather than make a new one.
void CombatDecisionState::Prepare()
{
    Units->Clear();
    for (BattleUnit* unit : *BattleUnitList::get_Instance()->GetOpponents(Unit))
        Units->Add(unit);
}

void SupportDecisionState::Prepare()
{
    Units->Clear();
    for (BattleUnit* unit : *BattleUnitList::get_Instance()->GetAllies(Unit))
        if (!unit->IsExtra)
            Units->Add(unit);
}

BattleUnit* CombatDecisionState::NearestUnitTo(GridCell cell)
{
    // Stays null when Units is empty or holds only null or marked units, so callers must test the
    // result.
    BattleUnit* nearest = nullptr;
    int32_t best = 10000;
    for (BattleUnit* unit : *Units)
    {
        if (unit == nullptr || unit->HasMarkEffect())
            continue;
        const int32_t distance = DecisionDistance(unit->get_Cell(), cell);
        if (distance < best)
            best = distance, nearest = unit;
    }
    return nearest;
}

BattleUnit* CombatDecisionState::FindCombatTarget(BattleUnit* unit, bool inReachOnly)
{
    BattleUnit* result = inReachOnly ? nullptr : unit->Partner;
    // Status 6 overrides the search altogether: its source is returned without a test of mark,
    // distance or reach, even with inReachOnly. Callers that care must check the result
    // themselves.
    if (unit->HasStatusCode6())
    {
        auto* status = cv::As<StatusKind6>(unit->get_Status());
        return status == nullptr ? nullptr : status->source;
    }
    int32_t best = 10000;
    for (BattleUnit* other : *BattleUnitList::get_Instance()->GetOpponents(unit))
    {
        if (other == nullptr || other->HasMarkEffect())
            continue;
        if (inReachOnly && !BattleCalc::AreaContains(unit->AreaCode, unit->get_Cell(), other->get_Cell()))
            continue;
        const int32_t distance = DecisionDistance(other->get_Cell(), unit->get_Cell());
        // The first opponent found under the bound replaces the Partner, however near the Partner
        // is. With distances 4, 2, 2 the second opponent is returned, as the third is not strictly
        // nearer.
        if (distance < best)
            best = distance, result = other;
    }
    return result;
}

BattleUnit* CombatDecisionState::NearestAlly(BattleUnit* unit)
{
    BattleUnit* nearest = nullptr;
    int32_t best = 1000;
    for (BattleUnit* other : *BattleUnitList::get_Instance()->GetAllies(unit))
    {
        if (other == nullptr || other == unit || other->IsSideSwapped())
            continue;
        const int32_t distance = DecisionDistance(other->get_Cell(), unit->get_Cell());
        if (distance < best)
            best = distance, nearest = other;
    }
    return nearest;
}

void CombatDecisionState::Wait()
{
    // Ready is set before the callback, so the handler already sees the unit as ready.
    Unit->Ready = true;
    OnWait->Invoke(Unit);
}

bool CombatDecisionState::HoldsOrLeaves()
{
    // The order matters: a paused decision holds even for a unit out of play, while such a unit
    // ends its turn even during a special action.
    if (Paused)
        return true;
    if (!Unit->KeepSequenceEntry)
    {
        Done->Invoke(Unit);
        return true;
    }
    return Owner->IsSpecialActionActive();
}

void CombatDecisionState::Update()
{
    if (HoldsOrLeaves())
        return;
    // The roll comes last, so a random number is drawn only when the other conditions hold. In
    // that case the unit waits in about half of its decisions.
    if (Owner->IsEventReady() && !Unit->IsEnemy && RecordIdOf(Unit) == kPairCharacterId &&
        BattleUnitList::get_Instance()->get_Count() > 1 && RandomUtil::ChancePercent(50))
    {
        Wait();
        return;
    }
    BattleUnit* target = FindCombatTarget(Unit, false);
    // The target may be the Partner or a status source, neither of which the search filtered, so
    // mark and activity are tested here. A rejected target leads to the nearest unit of the
    // prepared list.
    if (target != nullptr && !target->HasMarkEffect() && target->IsActiveUnit())
    {
        // Reach is tested before movement, so a unit that can already strike does not walk first.
        if (Unit->IsInReach(target))
            OnAct->Invoke(target);
        else if (Unit->CanAct(true))
            OnApproach->Invoke(Unit, target, target->get_Cell());
        else
            Wait();
        return;
    }
    target = NearestUnitTo(Unit->get_Cell());
    if (target == nullptr || target == Unit)
    {
        Wait();
        return;
    }
    // Here the order is reversed: a unit that can still act approaches even when the target is in
    // reach, and strikes from its place only when it cannot.
    if (Unit->CanAct(true))
    {
        Units->Remove(Unit);
        OnApproach->Invoke(Unit, target, target->get_Cell());
    }
    else if (Unit->IsInReach(target))
        OnAct->Invoke(target);
    else
        Wait();
}

BattleUnit* SupportDecisionState::LowestHpUnit()
{
    BattleUnit* lowest = nullptr;
    int32_t best = 9999999;
    for (BattleUnit* unit : *Units)
    {
        if (unit == nullptr || unit->HasMarkEffect() || unit->IsExtra)
            continue;
        // Hit points are compared as absolute values, not as a share of a maximum: 40 of 50 ranks
        // below 60 of 600.
        if (unit->GetHp() < best)
            best = unit->GetHp(), lowest = unit;
    }
    return lowest;
}

void SupportDecisionState::Update()
{
    if (Unit->KeepSequenceEntry)
    {
        BattleUnit* weakest = LowestHpUnit();
        // A unit that is itself the weakest does not act on itself; its turn ends instead.
        if (weakest != nullptr && weakest != Unit)
        {
            OnAct->Invoke(weakest);
            return;
        }
    }
    Done->Invoke(Unit);
}

void MarkerDecisionState::Update()
{
    if (HoldsOrLeaves())
        return;
    // A side-swapped unit ignores its action entries: it strikes an opponent within its area or
    // ends its turn.
    if (Unit->IsSideSwapped())
    {
        BattleUnit* target = FindCombatTarget(Unit, true);
        if (target != nullptr)
            OnAct->Invoke(target);
        else
            Done->Invoke(Unit);
        return;
    }
    BattleUnit* ally = NearestAlly(Unit);
    const int32_t recordId = RecordIdOf(Unit);
    const bool hasView = Unit->GetControllerKind1() != nullptr;
    // The four groups: kind 8, kinds 11 to 30, kind 6, kind 5.
    CellAction* kept[4] = {nullptr, nullptr, nullptr, nullptr};
    int32_t bestDistance[4] = {999, 999, 999, 999};
    const auto consider = [&](int32_t group, CellAction* entry, int32_t distance) {
        // The bound is inclusive, so an entry at 999 still counts and one at 1000 does not.
        // Distances 3, 2, 2 keep the third entry.
        if (distance <= bestDistance[group])
            bestDistance[group] = distance, kept[group] = entry;
    };
    cv::List<CellAction*>* actions = Unit->Actions;
    const int32_t count = actions == nullptr ? 0 : actions->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        CellAction* entry = (*actions)[i];
        if (entry == nullptr)
            continue;
        const int32_t kind = entry->kind;
        if (kind == 8)
        {
            if (!Unit->GetTeam() && !Owner->GetRecordFlag())
                continue;
            // An enemy rolls separately for each entry, so two entries give about a 19% chance
            // that at least one is kept (1 - 0.9 x 0.9).
            if (Unit->IsEnemy && !RandomUtil::ChancePercent(10))
                continue;
            consider(0, entry, DecisionDistance(entry->cell, Unit->get_Cell()));
        }
        else if (kind >= 11 && kind <= 30)
        {
            if (hasView && recordId == kPairCharacterId)
            {
                // The pair character measures from its nearest ally, not from itself, so it heads
                // for entries close to that ally. Without an ally, or with one that is an enemy or
                // the same character, these entries are skipped.
                if (ally == nullptr || ally->IsEnemy || RecordIdOf(ally) == kPairCharacterId)
                    continue;
                consider(1, entry, DecisionDistance(entry->cell, ally->get_Cell()));
                continue;
            }
            if (!hasView && kind == 29 && !RandomUtil::Chance(5.0))
                continue;
            consider(1, entry, DecisionDistance(entry->cell, Unit->get_Cell()));
        }
        else if (kind == 6)
            consider(2, entry, DecisionDistance(entry->cell, Unit->get_Cell()));
        else if (kind == 5)
        {
            // Without a combat target a kind-5 entry does not count.
            if (BattleUnit* target = FindCombatTarget(Unit, false))
                consider(3, entry, DecisionDistance(entry->cell, target->get_Cell()));
        }
    }
    // A kept kind-8 entry beats the other groups at any distance. It is consumed where the unit
    // stands, and the turn ends without a move.
    if (kept[0] != nullptr)
    {
        kept[0]->Consume();
        Done->Invoke(Unit);
        return;
    }
    // Group order outranks distance: an entry of kind 11 at distance 9 is chosen over one of kind
    // 6 at distance 1.
    for (int32_t group = 1; group < 4; ++group)
        if (kept[group] != nullptr)
        {
            OnMoveToCell->Invoke(Unit, kept[group]->cell);
            return;
        }
    Done->Invoke(Unit);
}
}  // namespace Game
