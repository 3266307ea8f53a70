// The play controller's unit events: a unit's defeat and its removal from the field, its
// appearance, the marks, duels and shots (PlayController.h, "Unit events and knock-back").
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/Flow/SequenceEntry.h"
#include "Game/Player/Stages/StageEnemyManager.h"
#include "Game/Scene/Audio/SoundManager.h"

namespace Game
{
namespace
{
// A unit that may still act: not defeated, with hit points left.
bool StillStands(BattleUnit* unit) { return unit != nullptr && !unit->defeated && unit->GetHp() > 0; }

// The unit's current action is dropped; the next pending action whose unit still stands starts
// and becomes current (the ones before it whose unit fell are dropped). The defeated unit's own
// pending actions leave the queue first.
void HandOverActions(PlayController* owner, BattleUnit* unit)
{
    // The purge walks from the back so that RemoveAt does not shift entries still to be visited.
    // Null entries go with the unit's own, which is why the loop below can read next->unit
    // unchecked.
    cv::List<SkillAction*>* waiting = owner->waitingActions;
    if (waiting != nullptr)
        for (int32_t i = waiting->get_Count() - 1; i >= 0; --i)
            if (SkillAction* action = (*waiting)[i]; action == nullptr || action->unit == unit)
                waiting->RemoveAt(i);
    // When the fallen unit does not own the current action, only the queue is cleaned and the
    // action in progress goes on undisturbed.
    if (owner->currentAction == nullptr || owner->currentAction->unit != unit)
        return;
    owner->currentAction = nullptr;
    // With A (fallen), B (standing) and C waiting, A is dropped, B leaves the queue and starts,
    // and C stays queued. When no waiting unit stands, the queue ends empty and currentAction
    // stays null.
    while (waiting != nullptr && waiting->get_Count() > 0)
    {
        SkillAction* next = (*waiting)[0];
        waiting->RemoveAt(0);
        if (!StillStands(next->unit))
            continue;
        // The action is current and listed before Start runs, so whatever Start sets off already
        // finds it in both places.
        owner->currentAction = next;
        if (!owner->startedActions->Contains(next))
            owner->startedActions->Add(next);
        next->Start();
        return;
    }
}
}  // namespace

// The attacker and destroyNow matter only to a unit of the second kind, which goes to RemoveUnit;
// any other goes to RemoveFallenUnit, which takes neither. The unnamed number is ignored.
void PlayAttacks::OnUnitDefeated(BattleUnit* attacker, BattleUnit* unit, int32_t, bool destroyNow)
{
    // Every hit of a unit's last frame reports its fall: the first one is handled.
    if (unit == nullptr || unit->defeated)
        return;
    // Set before anything else, because the check above reads this flag to turn away repeated
    // reports of the same fall.
    unit->defeated = true;
    if (play.defeatedUnits == nullptr)
        play.defeatedUnits = cv::New<cv::List<BattleUnit*>>();
    play.defeatedUnits->Add(unit);
    unit->FallenMark = true;
    unit->KeepSequenceEntry = false;
    // One particle object serves all defeats: it is moved over the unit that fell last and played
    // there.
    if (PlayController::IsLive(play.defeatParticles))
    {
        play.defeatParticles->set_position(unit->field.GetWorldPoint() + Vector3f(0.0f, kDefeatParticleLift, 0.0f));
        PlayStage::PlayParticles(play.defeatParticles);
    }
    HandOverActions(&play, unit);
    // An entry that has not begun, or is done already, is left as it is.
    if (unit->sequenceEntry != nullptr && !unit->sequenceEntry->IsDone && unit->sequenceEntry->IsRunning)
        unit->sequenceEntry->Finish();
    // A defeated enemy is one the turn report names.
    if (EnemyUnitModel* enemy = unit->Controller != nullptr ? unit->GetControllerKind2() : nullptr)
    {
        StageEnemyManager* store = StageEnemyManager::get_Instance();
        if (!store->get_RemovedEnemies()->Contains(enemy))
            store->Remove(enemy, false);
    }
    // Out of the lists, so that no look-up by cell finds it there any more.
    BattleUnitList* units = BattleUnitList::get_Instance();
    // The list decides here, not the unit's kind or team: a party member moves to the fallen
    // units, where StartUnitAppear can look it up again, and any other unit is taken from the
    // enemies.
    const bool member = units->PlayerUnits->Contains(unit);
    if (member)
        units->MoveToFallen(unit);
    else
        units->RemoveEnemy(unit);
    if (unit->get_IsKind2())
        RemoveUnit(attacker, unit, destroyNow);
    else
        RemoveFallenUnit(unit);
}

void PlayAttacks::RemoveFallenUnit(BattleUnit* unit)
{
    if (unit == nullptr)
        return;
    // A unit without a body (the headless battles') has nothing to vanish.
    if (PlayController::IsLive(unit->root))
        play.StartCoroutine(play.effects.CreateVanishRoutine(0, unit->root, unit->groundRing, nullptr, false));
    const PlayStageLink& link = PlayStageLink::Get();
    // A unit of another category than 0 has just its entry cleared. The badge, the new places and
    // the party panel below belong to category 0.
    if (unit->GetCategory() != 0)
    {
        if (link.clearUnitEntry != nullptr)
            link.clearUnitEntry(unit);
        return;
    }
    if (link.showUnitBadge != nullptr)
        link.showUnitBadge(unit);
    // The party's members take their new places, from the last to the first.
    BattleUnitList::IndexedAction* renumber = PlayTurns::RenumberPlayerUnitHandler();
    // Each member is given its own index: with three left, the handler is invoked for places 2, 1
    // and 0. OnUnitDefeated takes the fallen unit out of the list before it calls here, so that
    // unit gets no place.
    BattleUnitList* units = BattleUnitList::get_Instance();
    for (int32_t i = units->get_Count() - 1; i >= 0; --i)
        if (BattleUnit* member = units->GetAt(i))
            renumber->Invoke(member, i);
    if (link.refreshPartyPanel != nullptr)
        link.refreshPartyPanel();
    if (!PlayStage::IsPartyEmpty())
        play.effects.RefreshLeader(false);
}

void PlayAttacks::RemoveUnit(BattleUnit* attacker, BattleUnit* unit, bool destroyNow)
{
    // Without a live body nothing below runs, the list removals included. OnUnitDefeated has done
    // its own list removal by then.
    if (unit == nullptr || !PlayController::IsLive(unit->root))
        return;
    const PlayStageLink& link = PlayStageLink::Get();
    if (link.clearUnitEntry != nullptr)
        link.clearUnitEntry(unit);
    if (destroyNow)
    {
        VexraEngine::Object::Destroy(unit->root->get_gameObject());
    }
    else
    {
        // The knock-back is started before the vanishing, and just for a known attacker and a unit
        // without a kind 1 record.
        if (attacker != nullptr && !unit->HasKind1Record())
            StartKnockback(unit, attacker, 1, 0);
        play.StartCoroutine(play.effects.CreateVanishRoutine(1, unit->root, unit->groundRing, nullptr, true));
    }
    // Out of the enemy lists or the party, whichever holds it.
    BattleUnitList* units = BattleUnitList::get_Instance();
    // Both removals are tried because the method is not told the unit's side. On a call from
    // OnUnitDefeated they repeat what was done there.
    units->RemoveEnemy(unit);
    units->RemovePlayerUnitIfPresent(unit);
    if (unit->HasKind1Record() && link.writeUnitLabels != nullptr)
        link.writeUnitLabels(unit);
}

void PlayAttacks::RemoveUnitObjects(BattleUnit* unit, int32_t fade)
{
    if (unit == nullptr)
        return;
    // Setting the flags here makes a later OnUnitDefeated for this unit return at once. The unit
    // lists and the action queue are not touched.
    unit->defeated = true;
    unit->FallenMark = true;
    if (!PlayController::IsLive(unit->root))
        return;
    // The number serves as a switch, not as a duration: 0 or less destroys the body at once, while
    // 1 and 5 start the same vanish routine.
    if (fade <= 0)
        VexraEngine::Object::Destroy(unit->root->get_gameObject());
    else
        play.StartCoroutine(play.effects.CreateVanishRoutine(1, unit->root, unit->groundRing, nullptr, true));
}

void PlayAttacks::StartUnitAppear(CharacterUnitModel* model)
{
    if (model == nullptr)
        return;
    BattleUnitList* units = BattleUnitList::get_Instance();
    // The units on the field are searched first, and the fallen ones by the model's key when that
    // finds nothing.
    BattleUnit* unit = units->FindByModel(model);
    if (unit == nullptr)
        unit = units->FindFallenByOwner(model->GetKey());
    if (unit != nullptr)
        StartAppearRoutine(unit);
}

void PlayAttacks::StartAppearRoutine(BattleUnit* unit)
{
    if (unit != nullptr)
        play.StartCoroutine(play.effects.CreateAppearRoutine(unit));
}

void PlayAttacks::TryMarkTarget(BattleUnit* unit, BattleUnit* other)
{
    if (unit == nullptr || other == nullptr)
        return;
    // The area is laid out from the unit's own cell by its move type. When the other unit stands
    // outside it, the partner set earlier stays.
    cv::List<GridCell>* reach = BattleCalc::get_Instance()->GetAreaCells(unit->moveType, unit->GetCell(), true);
    if (reach == nullptr || !reach->Contains(other->GetCell()))
        return;
    unit->set_Partner(other);
    MaterialEffectManager::get_Instance()->Start(unit->get_BodyRenderer(), kMarkMaterialEffect);
}

void PlayAttacks::SetUnitLink(BattleUnit* unit, System::Object* object)
{
    if (unit == nullptr)
        return;
    unit->linkedObject = object;
    MaterialEffectManager::get_Instance()->Start(unit->get_BodyRenderer(), kLinkMaterialEffect);
}

void PlayAttacks::LinkPartner(BattleUnit* unit, BattleUnit* partner, int32_t value)
{
    // The acting unit is just a condition here: without one no link is made, but nothing is read
    // from it. The partner is passed on unchecked, null included.
    if (play.actingUnit == nullptr || unit == nullptr)
        return;
    unit->set_Partner(partner);
    unit->ActionValue = value;
}

void PlayAttacks::StartDuel(BattleUnit* unit, BattleUnit* target, BattleUnit* sharedTarget, SequenceEntry* endRecord)
{
    if (unit == nullptr || target == nullptr)
        return;
    if (SoundManager* sounds = SoundManager::FindInScene())
        sounds->PlayImpactCue();
    // The duel display is left out as soon as one of the two is of the second kind; the attacks
    // below run either way.
    if (!unit->get_IsKind2() && !target->get_IsKind2() && PlayStageLink::Get().showDuel != nullptr)
        PlayStageLink::Get().showDuel(unit, target);
    // Both routines aim at sharedTarget and not at each other, and run side by side. The end
    // record goes with the second one alone.
    play.StartCoroutine(CreateMoveAttackRoutine(unit, sharedTarget, nullptr));
    play.StartCoroutine(CreateMoveAttackRoutine(target, sharedTarget, endRecord));
}

void PlayAttacks::OnShot(int64_t unitData, int32_t slot)
{
    BattleUnit* unit = BattleUnitList::get_Instance()->FindAnyByData(unitData);
    if (unit == nullptr)
        return;
    // Kept on the unit because AttackWithActive reads it later as the kind of its attack.
    unit->shotSlot = slot;
    const PlayActionLink& link = PlayActionLink::Get();
    if (unit->shotSound != nullptr && link.playSound != nullptr)
        link.playSound(PlayActionLink::kShotSound, unit->shotSound);
    // With a live projectile the attack is left to the projectile's routine; without one it is
    // performed at once on the partner.
    if (PlayController::IsLive(unit->projectile))
        play.StartCoroutine(play.effects.CreateProjectileRoutine(unit, unit->get_Partner()));
    else
        PerformAttack(unit, unit->get_Partner(), 0, slot);
}

void PlayAttacks::AttackWithActive(BattleUnit* unit, BattleUnit* target)
{
    // A null unit stands for the acting one, so a caller need not know whose turn it is.
    if (unit == nullptr)
        unit = play.actingUnit;
    if (unit == nullptr)
        return;
    PerformAttack(unit, target, 0, unit->shotSlot);
}

void PlayAttacks::PerformAttack(BattleUnit* unit, BattleUnit* target, int32_t flag, int32_t kind)
{
    // Any flag other than 0 counts as set.
    PerformBasicAction(unit, target, flag != 0, kind);
}
}  // namespace Game
