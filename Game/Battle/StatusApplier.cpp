/*
 * A status is a component carried by an effect on the unit, and for a main status the unit's
 * status field points at that same component. Main statuses share one course: refuse, renew or
 * replace, then carry the new component and set the field last. Status 4 and extra moves use the
 * same carrying step but leave the field alone, so they can stand beside a main status. Ending a
 * status means expiring the effects found under its skill id, which is why the component and its
 * effect must be given the same id.
 */
#include "Game/Battle/StatusApplier.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Support/SkillVariants.h"
#include "Game/Battle/UnitStatusKinds.h"

namespace Game
{
namespace
{
// A unit without a Controller does not count as down, and its hit points are not asked for. With
// one, 1 hit point is still up and 0 is down.
bool IsDown(BattleUnit* target) { return target->Controller != nullptr && target->GetHp() < 1; }
// Having no status is a NormalStatus object, not null. Callers that get false go on to read
// status->SkillId, so the field must hold an object.
bool HasNoStatus(BattleUnit* target) { return cv::As<NormalStatus>(target->status) != nullptr; }

// A new effect carrying the component, added to the target.
UnitEffect* Carry(int32_t id, int32_t value, BattleUnit* target, StatusApplier::Announce* announce, uint16_t turns,
                  float amount, EffectComponent* component)
{
    auto* effect = cv::New<UnitEffect>(id, value, target, cv::Bind<&BattleUnit::OnEffectRemoved>(target), announce, turns,
                                       amount);
    // The component is attached before the effect joins the unit, so AddEffect receives a complete
    // effect. The unit's status field is left to the caller.
    effect->Attach(target, component);
    target->AddEffect(effect);
    return effect;
}

// The effects of the current status's skill id expire, in list order.
void EndCurrentStatus(BattleUnit* target)
{
    // The lookup goes by skill id, not by component, so other effects under the same id expire
    // too.
    cv::List<UnitEffect*>* held = target->GetEffectsById(target->status->SkillId);
    for (UnitEffect* effect : *held)
        effect->Expire();
}

// C decides both what counts as already present and what gets created. A caller whose status needs
// extra fields passes a filled object in made; it is dropped when the target refuses the status or
// is merely renewed.
template <class C>
void MainStatus(bool guard, int32_t id, int32_t value, BattleUnit* target, StatusApplier::Announce* announce,
                uint16_t turns, C* made = nullptr)
{
    if (target == nullptr)
        cv::ThrowNullReference();
    if (IsDown(target) || (guard && target->IsStatusImmune()))
        return;
    if (!HasNoStatus(target))
    {
        if (cv::As<C>(target->status) != nullptr)
        {
            // Only the turns change: a status with 3 turns left that is applied again with 1 has
            // 1, and the new id, value and reporter are ignored.
            if (UnitEffect* effect = target->FindEffect<C>())
                effect->set_Turns(turns);
            return;
        }
        // This must precede Carry: if the new status has the old one's skill id, a later lookup
        // would find the new effect as well and expire it at once.
        EndCurrentStatus(target);
    }
    if (made == nullptr)
        made = cv::New<C>();
    // EndCurrentStatus later finds the effect through this id, so it must equal the one handed to
    // Carry.
    made->SkillId = id;
    Carry(id, value, target, announce, turns, float(turns), made);
    target->status = made;
}
}  // namespace

// With the guard on, an immune target gets nothing, not even a renewal of the same status.
void StatusApplier::ApplyStatus1(int32_t id, int32_t value, BattleUnit* target, Announce* announce, uint16_t turns)
{
    MainStatus<StatusKind1>(true, id, value, target, announce, turns);
}
void StatusApplier::ApplyStatus9(int32_t id, int32_t value, BattleUnit* target, Announce* announce, uint16_t turns)
{
    MainStatus<StatusKind9>(true, id, value, target, announce, turns);
}
void StatusApplier::ApplyStatus10(int32_t id, int32_t value, BattleUnit* target, Announce* announce, uint16_t turns)
{
    MainStatus<StatusKind10>(true, id, value, target, announce, turns);
}
void StatusApplier::ApplyStatus12(int32_t id, int32_t value, BattleUnit* target, Announce* announce, uint16_t turns)
{
    MainStatus<StatusKind12>(true, id, value, target, announce, turns);
}
// The guard is off because status 5 is itself what makes a unit immune; with it on, a running
// status 5 could not be renewed.
void StatusApplier::ApplyStatus5(int32_t id, int32_t value, BattleUnit* target, Announce* announce, uint16_t turns)
{
    MainStatus<StatusKind5>(false, id, value, target, announce, turns);
}

// The object is filled before MainStatus checks the target, so a null target still throws there.
// On renewal the new object is discarded, and the running status keeps its first cause.
void StatusApplier::ApplyStatus6(int32_t id, int32_t value, BattleUnit* target, BattleUnit* cause, Announce* announce,
                                 uint16_t turns)
{
    auto* made = cv::New<StatusKind6>();
    made->source = cause;
    made->carrier = target;
    MainStatus<StatusKind6>(true, id, value, target, announce, turns, made);
}

// This repeats MainStatus's steps because two component classes count as already present. A
// renewal changes the turns only; number and amount matter just for a new status.
void StatusApplier::ApplyStatus5Timed(int32_t id, int32_t value, BattleUnit* target, Announce* announce, uint16_t turns,
                                      int32_t number, float amount)
{
    if (target == nullptr)
        cv::ThrowNullReference();
    if (IsDown(target))
        return;
    if (!HasNoStatus(target))
    {
        if (cv::As<StatusKind5FollowUp>(target->status) != nullptr || cv::As<StatusKind5>(target->status) != nullptr)
        {
            UnitEffect* effect = target->FindEffect<StatusKind5FollowUp>();
            if (effect == nullptr)
                effect = target->FindEffect<StatusKind5>();
            if (effect != nullptr)
                effect->set_Turns(turns);
            return;
        }
        EndCurrentStatus(target);
    }
    // The number is cut to its low eight bits: 5 stays 5, 260 becomes 4.
    auto* made = cv::New<StatusKind5FollowUp>(static_cast<uint8_t>(number), amount);
    made->SkillId = id;
    Carry(id, value, target, announce, turns, float(turns), made);
    target->status = made;
}

// The target comes before the value here, unlike in the other operations. Immunity is not checked,
// and a renewal keeps the callback of the first call.
void StatusApplier::ApplyStatus8(int32_t id, BattleUnit* target, int32_t value, Announce* announce,
                                 cv::Delegate<void(BattleUnit*)>* callback)
{
    if (target == nullptr)
        cv::ThrowNullReference();
    if (IsDown(target))
        return;
    if (!HasNoStatus(target))
    {
        if (cv::As<StatusKind8>(target->status) != nullptr)
        {
            if (UnitEffect* effect = target->FindEffect<StatusKind8>())
                effect->set_Turns(1);
            return;
        }
        EndCurrentStatus(target);
    }
    auto* made = cv::New<StatusKind8>();
    made->SkillId = id;
    // No turns: it ends at the unit's next effect tick.
    Carry(id, value, target, announce, 0, 1.0f, made);
    target->status = made;
    // The callback is set last, so Attach and AddEffect run before the status has it.
    made->callback = callback;
}

void StatusApplier::ApplyStatus4(int32_t id, int32_t value, BattleUnit* target, Announce* announce, uint16_t turns)
{
    if (target == nullptr)
        cv::ThrowNullReference();
    if (IsDown(target))
        return;
    // The search goes by component class, not id: applying it under another id renews the existing
    // effect, which keeps its old id.
    if (UnitEffect* effect = target->FindEffect<Status4>())
    {
        effect->set_Turns(turns);
        return;
    }
    auto* made = cv::New<Status4>();
    made->SkillId = id;
    Carry(id, value, target, announce, turns, float(turns), made);
}

void StatusApplier::ApplyExtraMove(int32_t id, int32_t value, BattleUnit* target, Announce* announce, uint16_t turns,
                                   int32_t count)
{
    if (target == nullptr)
        cv::ThrowNullReference();
    if (IsDown(target))
        return;
    // The list is made before the search, as both the loop and the final Add rely on it.
    if (target->MoveModifiers == nullptr)
        target->MoveModifiers = cv::New<cv::List<UnitStatus*>>();
    for (UnitStatus* entry : *target->MoveModifiers)
        if (entry->SkillId == id)
        {
            UnitEffect* effect = target->FindEffect<ExtraMoveStatus>();
            if (effect == nullptr)
                return;
            effect->set_Turns(turns);
            entry->MoveBonus = count;
            // Adding changes the list being walked, so the return has to follow at once.
            target->MoveModifiers->Add(entry);
            return;
        }
    auto* made = cv::New<ExtraMoveStatus>();
    made->SkillId = id;
    // The amount is the count, not the turns: 2 turns and a count of 3 give an effect of 2 turns
    // with amount 3.0.
    Carry(id, value, target, announce, turns, float(count), made);
    made->MoveBonus = count;
    target->MoveModifiers->Add(made);
}

void StatusApplier::ClearStatus(int32_t id, int32_t value, BattleUnit* target, BattleUnit* source, Announce* announce)
{
    (void)id, (void)value, (void)source, (void)announce;
    if (target == nullptr)
        cv::ThrowNullReference();
    // An immune unit keeps its current status, since the guard stops the clearing as well.
    if (IsDown(target) || target->IsStatusImmune() || HasNoStatus(target))
        return;
    EndCurrentStatus(target);
}

void (*StatusApplier::ForcedMoveStarted)(BattleUnit* target, BattleUnit* source, int32_t amount, int32_t mode) = nullptr;

// The source comes before the target here, while ClearStatus and ForcedMoveStarted take the target
// first. Both are BattleUnit pointers, so swapped arguments still compile.
void StatusApplier::ApplyStatus13(int32_t id, int32_t value, BattleUnit* source, BattleUnit* target,
                                  Announce* announce, int32_t amount)
{
    (void)id, (void)value, (void)announce;
    if (target == nullptr)
        cv::ThrowNullReference();
    if (IsDown(target) || target->IsStatusImmune())
        return;
    if (ForcedMoveStarted != nullptr)
        ForcedMoveStarted(target, source, amount, 1);
}

// Immunity does not stop this state. As with status 6, a renewal keeps the first source.
void StatusApplier::InstallStateKind6(int32_t id, int32_t value, BattleUnit* target, BattleUnit* source,
                                      Announce* announce, uint16_t turns)
{
    auto* made = cv::New<UnitStateKind6>();
    made->source = source;
    made->carrier = target;
    MainStatus<UnitStateKind6>(false, id, value, target, announce, turns, made);
}

// Null is ignored here, where the apply operations throw. The old status's skill id goes with it,
// so EndCurrentStatus can no longer find that status's effects afterwards.
void StatusApplier::ResetStatus(BattleUnit* target)
{
    if (target != nullptr)
        target->status = cv::New<NormalStatus>();
}

// True means the kind is known, not that a status was set: kind 1 on an immune or downed unit also
// answers true.
bool StatusApplier::ApplyKind(int32_t kind, BattleUnit* target, int32_t id, uint16_t turns, BattleUnit* source)
{
    if (target == nullptr)
        return false;
    switch (kind)
    {
    case 1: ApplyStatus1(id, 0, target, nullptr, turns); return true;
    case 5: ApplyStatus5(id, 0, target, nullptr, turns); return true;
    case 6: ApplyStatus6(id, 0, target, source, nullptr, turns); return true;
    case 9: ApplyStatus9(id, 0, target, nullptr, turns); return true;
    case 10: ApplyStatus10(id, 0, target, nullptr, turns); return true;
    case 12: ApplyStatus12(id, 0, target, nullptr, turns); return true;
    default: return false;
    }
}
}  // namespace Game
