// The play controller's action resolution and damage: the basic blow or heal, a resolved action,
// a trap's blow and the application of damage (PlayController.h, "Action resolution and damage").
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Battle/BattleHit.h"
#include "Game/Battle/SlotMotion.h"
#include "Game/Battle/TimedEffectManager.h"
#include "Game/Flow/Scene/ScreenEffects.h"
#include "Game/Scene/Effects/DamageCalculator.h"
#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Player/Results/BattleLog.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Server/Stores/HashedNames.h"
#include "ScriptingAPI/YieldInstructions.h"
#include "Game/Common/Conversions.h"
#include "Kits/Corvic/Convert.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/ExternalTables.h"

#include <cstdlib>

namespace Game
{
namespace
{
// Looks the ratio up by name key in the system parameter table, under one key for bosses and
// another for the rest. A missing row or a value of zero or less gives -1, which the caller's test
// for a ratio above 0 reads as no overkill.
float OverkillRatio(bool boss)
{
    const cv::Str key = boss ? CV_LIT(PlayAttacks::kOverkillBossKey) : CV_LIT(PlayAttacks::kOverkillKey);
    SystemParameterRecord* row = MasterDataRegistry::get_Instance()->get_SystemParameterTable()->Find(
        [&](SystemParameterRecord* r) { return r->nameKey == key; });
    return row == nullptr || row->value <= 0 ? -1.0f : row->value;
}

// The test to make before reading a unit's root: it accepts null and is false for a unit that has
// left the field, so callers need no null check of their own.
bool HasTransform(BattleUnit* unit) { return unit != nullptr && unit->root != nullptr && !unit->field.IsGone(); }

// The unit of the healer's own side nearest to it by walking distance (the last of equally near
// ones), skipping the healer and second-kind units; null when none qualifies.
BattleUnit* NearestOwnSide(BattleUnit* healer)
{
    BattleUnit* best = nullptr;
    int32_t bestDistance = 999;
    cv::List<BattleUnit*>* own = BattleUnitList::get_Instance()->GetAllies(healer);
    for (int32_t i = 0; i < own->get_Count(); ++i)
    {
        BattleUnit* unit = (*own)[i];
        if (unit == nullptr || unit == healer || unit->get_IsKind2())
            continue;
        const GridCell a = healer->GetCell(), b = unit->GetCell();
        // Columns plus rows, so a diagonal step costs two: from (1,1) to (3,4) is 2 + 3 = 5, where
        // PlayAttacks::GridDistance gives 3.
        const int32_t distance = std::abs(a.x - b.x) + std::abs(a.y - b.y);
        // With units at 3, 2 and 2 the best goes to the first, the second, then the third, since
        // an equal distance also replaces it. The start value of 999 lets the first ordinary
        // distance in.
        if (distance <= bestDistance)
        {
            bestDistance = distance;
            best = unit;
        }
    }
    return best;
}

// The hit flash: the unit renderer's material lit up for a moment, then back (the material
// effects' flash look). A unit without a live renderer has nothing to flash.
cv::Coroutine HitFlashSteps(BattleUnit* unit)
{
    auto* renderer = cv::As<VexraEngine::Renderer>(unit->get_BodyRenderer());
    if (!PlayController::IsLive(renderer))
        co_return;
    VexraEngine::Material* material = renderer->get_material();
    if (!PlayController::IsLive(material))
        co_return;
    MaterialEffectManager::SetHitFlash(material, true);
    co_yield cv::New<VexraEngine::WaitForSeconds>(PlayAttacks::kHitFlashSeconds);
    MaterialEffectManager::SetHitFlash(material, false);
}

// The hit stop: the attacker's animator stands still while the impact effect plays at the point
// and the main camera's screen effect is on; then the view narrows and the animator runs again.
cv::Coroutine HitStopSteps(PlayController* owner, BattleUnit* attacker, Vector3f point)
{
    // Without an animator nothing of the stop happens: no impact effect, no screen effect and no
    // narrowed view.
    if (attacker == nullptr || !attacker->HasAnimator())
        co_return;
    if (PlayController::IsLive(owner->impactEffectObject))
    {
        owner->impactEffectObject->set_position(point);
        if (VexraEngine::Transform* model = attacker->field.GetModel())
            owner->impactEffectObject->set_rotation(
                VexraEngine::Quaternion::LookRotation(model->get_forward(), Vector3f(0, 1, 0)));
        PlayStage::PlayParticles(owner->impactEffectObject);
    }
    attacker->SetAnimatorSpeed(0.0f);
    ScreenEffect* effect = PlayController::IsLive(owner->mainCamera) ? owner->mainCamera->GetComponent<ScreenEffect>()
                                                                     : nullptr;
    if (PlayController::IsLive(effect))
        effect->set_enabled(true);
    co_yield cv::New<VexraEngine::WaitForSeconds>(PlayAttacks::kHitStopSeconds);
    // The wait spans several frames, so the screen effect, the camera rig and the animator are
    // each tested again before they are touched.
    if (PlayController::IsLive(effect))
        effect->set_enabled(false);
    if (PlayController::IsLive(owner->cameraRig))
        owner->cameraRig->NarrowView();
    if (attacker->HasAnimator())
        attacker->SetAnimatorSpeed(1.0f);
}

// The texture flash: the renderer's material takes the flash texture, then the one of the
// field's lighting at the flash's end (lit or dark, as the field is then).
cv::Coroutine TextureFlashSteps(PlayController* owner, BattleUnit* unit, int32_t textureIndex)
{
    if (owner->unitTextures == nullptr || PlayController::UnitMaterial(unit) == nullptr)
        co_return;
    owner->SetUnitTexture(unit, textureIndex);
    co_yield cv::New<VexraEngine::WaitForSeconds>(PlayAttacks::kTextureFlashSeconds);
    // The lighting is read after the wait, so a lantern switched during the flash still gives the
    // right texture.
    owner->SetUnitTexture(unit, owner->lanternLit ? PlayAttacks::kLitTexture : PlayAttacks::kDarkTexture);
}

// The charge: the timed effects and the machine's state pause while the unit runs at its first
// target and its charge motion plays; its blows meanwhile repeat its last one.
cv::Coroutine ChargeSteps(PlayController* owner, BattleUnit* unit, cv::List<BattleUnit*>* targets)
{
    // The timed effects pause first and the machine second; the end of the routine undoes this in
    // reverse. Each Pause here has its Resume below, and steps added between them must not leave
    // the coroutine early.
    TimedEffectManager* timed = TimedEffectManager::get_Instance();
    timed->Pause();
    UnitActionMachine* machine = owner->commandStateMachine;
    if (machine != nullptr)
        machine->PauseCurrent();
    // While this is set, PerformBasicAction takes LastDamage and LastCritical instead of computing
    // a new blow, and raises none of the events that belong to a new one.
    unit->RepeatLastHit = true;
    BattleUnit* first = targets != nullptr && targets->get_Count() > 0 ? (*targets)[0] : nullptr;
    // The target's position is read anew each frame, so a moving target is followed. The run also
    // ends when either unit leaves the field, and the motion below is still played.
    while (first != nullptr && HasTransform(first) && HasTransform(unit))
    {
        const Vector3f to = first->root->get_position();
        Vector3f at = unit->root->get_position();
        Vector3f gap = to - at;
        // Height is left out of the gap, so a target on higher or lower ground can still come
        // within reach. The squares are compared, which spares a square root.
        gap.y = 0;
        if (gap.x * gap.x + gap.z * gap.z <= PlayAttacks::kChargeReach * PlayAttacks::kChargeReach)
            break;
        // The goal keeps the runner's own height. The step is scaled by the frame time, which
        // makes the speed independent of the frame rate, and MoveTowards does not overshoot its
        // goal.
        unit->root->set_position(
            VexraEngine::Vector3::MoveTowards(at, Vector3f(to.x, at.y, to.z),
                                              VexraEngine::Time::get_deltaTime() * PlayAttacks::kChargeSpeed));
        unit->field.MoveTowards(to, 12.0f);
        co_yield nullptr;
    }
    if (SlotMotion* motion = unit->GetSlotMotion(unit->CurrentSlot))
    {
        auto* reach = cv::New<ChargeReach>();
        motion->Play(targets, cv::Bind<&ChargeReach::Reach>(reach));
        // Checks once a frame until the callback object's flag is set; the pauses are lifted only
        // after that. A slot without a motion skips the wait.
        while (!reach->reached)
            co_yield nullptr;
    }
    unit->RepeatLastHit = false;
    if (machine != nullptr)
        machine->ResumeCurrent();
    timed->Resume();
}

// Stage kind 3 keeps a play log (the battle log); a profile not made yet is no stage kind.
bool LogsPlay()
{
    UserProfile* profile = UserProfile::GetExisting();
    return profile != nullptr && profile->GetModeCode() == 3;
}

// The play log's result record of a resolved action.
void LogResult(BattleUnit* attacker, BattleUnit* target, int32_t kind, int32_t damage, bool critical, float power)
{
    if (!LogsPlay())
        return;
    auto* result = cv::New<DamageResult>();
    // A result without an attacker is logged under key 0. The target has no such fallback, so
    // callers must pass one.
    result->attackerKey = attacker != nullptr ? attacker->GetControllerData() : 0;
    result->defenderKey = target->GetControllerData();
    result->kind = kind;
    result->amount = damage;
    result->critical = critical;
    result->power = power;
    BattleLog::get_Instance()->AddHit(result);
}

// The sound goes through an optional hook of the action link; while none is set, the call does
// nothing.
void PlayHitSound(int32_t kind, System::Object* clip)
{
    const PlayActionLink& link = PlayActionLink::Get();
    if (link.playSound != nullptr)
        link.playSound(kind, clip);
}
}  // namespace

// The larger of the column and row differences, so a diagonal neighbour is at distance 1: from
// (1,1) to (3,4) is max(2, 3) = 3. Both units must be non-null.
int32_t PlayAttacks::GridDistance(BattleUnit* a, BattleUnit* b)
{
    const GridCell p = a->GetCell(), q = b->GetCell();
    return std::max(std::abs(p.x - q.x), std::abs(p.y - q.y));
}

// Resolves one action as a blow that always lands: attack and defence are built for the grid
// distance, the calculator's float damage is cut to an integer, then the events, the target's hook
// and the minimum of 1 follow before ApplyDamage. A target that is gone or has no hit points left
// is skipped without a log entry.
void PlayController::ResolveAction(BattleUnit* attacker, BattleUnit* target, int32_t kind, int32_t slot, float fixedPower)
{
    if (attacker == nullptr || target == nullptr || target->field.IsGone() || target->GetHp() < 1)
        return;
    const int32_t distance = PlayAttacks::GridDistance(attacker, target);
    // A fixed power above 0 replaces the slot as the source of the attack; at 0 or below the slot
    // decides.
    AttackInfo* attack = fixedPower > 0 ? attacker->stats.BuildAttackInfoWithBase(kind, distance, fixedPower)
                                        : attacker->stats.BuildAttackInfo(kind, distance, slot, 1);
    DefenseInfo* defence = target->stats.BuildDefenseInfo(kind, distance);
    const HitResult hit = BattleHitCalculator::Compute(target, attack, defence);
    int32_t damage = TruncToInt32(hit.floatDamage);
    // Only kinds 1 and 5 raise the hit events, and they do so before the target's hook changes the
    // damage.
    if (!suppressHitEvents && (kind == 1 || kind == 5))
    {
        attacker->Raise<8>(attacker, damage);
        target->Raise<10>(attacker, target, damage);
    }
    damage = TruncToInt32(target->ApplyDamageTakenHook(float(damage)));
    int32_t amount = oneDamageMode ? 1 : damage;
    // The minimum comes after the hook: if the hook turns 3 into 0.4, the cut gives 0 and the
    // target still loses 1.
    if (amount < 1)
        amount = 1;
    attacks.ApplyDamage(kind, amount, false, attacker, target, false, false, 0);
    // The log gets the calculator's own figures, from before the hook, the one-damage mode and the
    // minimum.
    LogResult(attacker, target, kind, hit.damage, hit.critical, hit.floatDamage);
}

// Carries out a unit's basic action in one pass: a heal returns early, while a blow goes through
// the hit check, the damage, ApplyDamage, the counter and the camera. A null target means the
// attacker's partner; the attacker itself must not be null. Type 1 asks ApplyDamage to halve the
// blow, type 2 deals half of the attacker's last one.
void PlayAttacks::PerformBasicAction(BattleUnit* attacker, BattleUnit* target, bool impactEffect, int32_t type)
{
    if (target == nullptr)
        target = attacker->get_Partner();
    if (target == nullptr || target->field.IsGone())
        return;
    const int32_t distance = GridDistance(attacker, target);

    if (!attacker->actionName.IsNull() && attacker->actionName == cv::Str(CV_LIT(kHealActionName)))
    {
        BattleUnitList* list = BattleUnitList::get_Instance();
        // Sides are told apart by comparing the lists GetAllies returns. A target of the healer's
        // own side is kept; one from the other side gives way to the nearest unit of the healer's.
        if (list->GetAllies(attacker) != list->GetAllies(target))
            if (BattleUnit* nearest = NearestOwnSide(attacker))
                target = nearest;
        // The healed amount is the Power of the basic attack as it stands: this path has no hit
        // check, no defence and no blow events.
        const int32_t power = attacker->stats.BuildAttackInfo(1, distance, 0, 1)->Power;
        target->RecoverHp(power, false);
        if (PlayController::IsLive(play.healEffect) && HasTransform(target))
        {
            play.healEffect->set_position(target->root->get_position());
            PlayStage::PlayParticles(play.healEffect);
        }
        const PlayActionLink& link = PlayActionLink::Get();
        if (link.refreshUnitPanel != nullptr)
            link.refreshUnitPanel(target);
        return;
    }

    // Any result other than 0 counts as a miss. Repeated and half blows make this check too, so
    // they can miss on their own.
    const bool missed = BattleHitCalculator::CheckHit(target, attacker->stats.BuildAttackInfo(1, distance, 0, 1),
                                                      target->stats.BuildDefenseInfo(1, distance)) != 0;
    if (missed)
    {
        target->Raise<14>(attacker);
        attacker->ConsumeAttackEffect();
    }
    int32_t damage = 0;
    bool critical = false;
    if (!missed)
    {
        if (type == 2 || attacker->RepeatLastHit)
        {
            // A last blow of 15 gives 7 for type 2. The result is stored as LastDamage again
            // below, so with a hook that changes nothing a second type 2 blow gives 3.
            damage = type == 2 ? attacker->LastDamage / 2 : attacker->LastDamage;
            critical = attacker->LastCritical;
        }
        else
        {
            // These events come before the attack and defence are built for the calculation, so a
            // change a handler makes to the stats counts in this very blow.
            if (attacker->attackType == 0)
                attacker->Raise<6>(attacker, target);
            else if (attacker->attackType == 1 || attacker->attackType == 2)
                attacker->Raise<7>(attacker, target);
            target->Raise<9>(attacker, target);
            const HitResult hit = BattleHitCalculator::Compute(target, attacker->stats.BuildAttackInfo(1, distance, 0, 1),
                                                               target->stats.BuildDefenseInfo(1, distance));
            damage = hit.damage;
            critical = hit.critical;
            attacker->Raise<8>(target, damage);
            target->Raise<10>(attacker, target, damage);
            if (hit.guard > 0)
                target->Raise<19>(attacker, damage);
        }
        damage = TruncToInt32(target->ApplyDamageTakenHook(float(damage)));
        // Stored only for a blow that landed, so a miss leaves the earlier values for the next
        // repeat. It is stored before DamageFactor is applied; otherwise a repeated blow would be
        // multiplied twice.
        attacker->LastDamage = damage;
        attacker->LastCritical = critical;
    }
    if (critical)
        attacker->Raise<13>(attacker, target);
    // Tested a second time because the handlers of the events above may have taken the target off
    // the field.
    if (target->field.IsGone())
        return;
    // Attack type 4 replaces the computed damage with the unit's fixed blow and is never critical.
    // It plays no hit or miss sound here, but DamageFactor still applies to it.
    if (attacker->attackType == 4)
    {
        damage = attacker->FixedBlow;
        critical = false;
    }
    else if (missed)
        PlayHitSound(PlayActionLink::kMissSound, nullptr);
    else if (attacker->hitSoundClip != nullptr)
        PlayHitSound(PlayActionLink::kHitSound, attacker->hitSoundClip);
    // The product is cut, not rounded: 15 at a factor of 1.5 is 22.5 and deals 22.
    damage = TruncToInt32(attacker->DamageFactor * float(damage));
    ApplyDamage(1, damage, missed, attacker, target, critical, type == 1, type);
    LogResult(attacker, target, 1, damage, critical, float(damage));
    if (target->Controller != nullptr && target->CheckCounter(attacker->attackType))
        SetCounterTarget(target, attacker);
    if (impactEffect)
    {
        ++play.impactEffects;
        if (HasTransform(target))
            if (EffectManager* effects = EffectManager::GetInstance())
                effects->PlayEffect(kImpactEffect, target->root->get_position());
    }
    // A miss ends here, without hit stop or shake. The number, the counter and the impact effect
    // above follow a miss as well.
    if (missed)
        return;
    // Only an attacker that has no prop object and is not of the second kind gets the hit stop and
    // the strong shake; the others shake the camera lightly.
    if (attacker->propObject == nullptr && !attacker->get_IsKind2())
    {
        ++play.hitStops;
        if (PlayController::IsLive(&play))
            play.StartCoroutine(CreateHitStop(attacker, PlayController::IsLive(play.hitEffect) ? play.hitEffect->get_position()
                                                                     : target->root->get_position()));
        play.shakeAmplitude = kShakeStrong;
    }
    else
        play.shakeAmplitude = kShakeLight;
    ShakeCamera(play.shakeAmplitude);
}

// A reach of 0 is raised to 1, and by GridDistance a diagonal neighbour is at 1, so adjacent
// attackers can be countered from any side. An attacker out of range leaves an earlier counter
// target in place.
void PlayAttacks::SetCounterTarget(BattleUnit* target, BattleUnit* attacker)
{
    // The counter range is the target's own strike reach (at least the next cell): a unit counters
    // only what it could strike from where it stands.
    if (target == nullptr || attacker == nullptr || GridDistance(target, attacker) > std::max(target->GetReach(), 1))
        return;
    target->counterTarget = attacker;
    ++play.counterStarts;
    MaterialEffectManager::get_Instance()->Start(target->get_BodyRenderer(), kCounterMaterialEffect);
}

void PlayAttacks::ShakeCamera(float amplitude)
{
    // Counts the requests, also those that end up shaking nothing.
    ++play.cameraShakes;
    // The scene manager's shake on the main camera, run by the controller (a play without either
    // has nothing to shake).
    GameSceneManager* manager = GameSceneManager::GetExisting();
    // The amplitude goes into the x component alone, so the shake is sideways.
    if (manager != nullptr && PlayController::IsLive(&play) && PlayController::IsLive(play.mainCamera))
        play.StartCoroutine(manager->CreateShakeRoutine(play.mainCamera->get_transform(), kShakeRate, kShakeCount, nullptr, false,
                                                   Vector3f(amplitude, 0.0f, 0.0f), kShakeDamping));
}

// Only builds the routine; it is the caller that hands it to StartCoroutine. The same holds for
// the other Create methods here.
PlayRoutine* PlayAttacks::CreateHitFlashRoutine(BattleUnit* unit) { return PlayRoutine::Make(HitFlashSteps(unit)); }

PlayRoutine* PlayAttacks::CreateHitStop(BattleUnit* attacker, Vector3f point)
{
    return PlayRoutine::Make(HitStopSteps(&play, attacker, point));
}

PlayRoutine* PlayAttacks::CreateTextureFlash(BattleUnit* unit, int32_t textureIndex)
{
    return PlayRoutine::Make(TextureFlashSteps(&play, unit, textureIndex));
}

void PlayAttacks::StartChargeSequence(BattleUnit* unit, cv::List<BattleUnit*>* targets)
{
    ++play.chargeStarts;
    play.StartCoroutine(CreateChargeSequence(unit, targets));
}

// A null unit throws here, at the call, instead of later inside the running coroutine. A null or
// empty target list is accepted: the steps then skip the run.
PlayRoutine* PlayAttacks::CreateChargeSequence(BattleUnit* unit, cv::List<BattleUnit*>* targets)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    return PlayRoutine::Make(ChargeSteps(&play, unit, targets));
}

// Takes the damage as a positive amount and carries it through to the end: shield, flash, hit
// points, number, facing, fall and hit effect. Blows, resolved actions and traps all come through
// here. Halving applies to kind 1 only, and the attacker may be null.
void PlayAttacks::ApplyDamage(int32_t kind, int32_t amount, bool missed, BattleUnit* attacker, BattleUnit* target,
                                 bool critical, bool halve, int32_t)
{
    if (target == nullptr || target->field.IsGone())
        return;
    const int32_t hpBefore = target->GetHp();
    // Read before AbsorbDamage, which may use the shield up; the number's style and the hit effect
    // depend on whether there was one when the blow came.
    const int32_t shield = target->GetShieldTotal();
    const int32_t blow = kind == 1 && halve ? amount / 2 : amount;
    // Hit point changes are signed, so damage goes in negative and the remainder comes back
    // negative: if the shield takes 4 of a blow of 10, rest is -6 and dealt is 6.
    const int32_t rest = target->AbsorbDamage(-blow);
    const int32_t dealt = -rest;
    const bool player = target->GetCategory() == 0;
    if (player)
    {
        ++play.playerFlashes;
        if (PlayController::IsLive(&play) && play.unitTextures != nullptr)
            play.StartCoroutine(CreateTextureFlash(target, kHitFlashTexture));
    }
    else
    {
        ++play.enemyFlashes;
        if (PlayController::IsLive(&play) && PlayController::IsLive(cv::As<VexraEngine::Renderer>(target->get_BodyRenderer())))
            play.StartCoroutine(CreateHitFlashRoutine(target));
    }
    // A blow the shield takes whole does not use up the attack effect here. For a miss,
    // PerformBasicAction has already consumed it.
    if (dealt >= 1 && attacker != nullptr)
        attacker->ConsumeAttackEffect();
    const int32_t hpPrevious = target->GetHp();
    target->ChangeHpAndRefresh(false, float(rest));
    const PlayActionLink& link = PlayActionLink::Get();
    if (player && link.refreshUnitPanel != nullptr)
        link.refreshUnitPanel(target);
    // The first match wins: a critical blow on a shielded target shows as absorbed, even if it
    // broke through the shield.
    ShowDamageNumber(target, dealt,
                     missed         ? kStyleMissed
                     : shield > 0   ? kStyleAbsorbed
                     : critical     ? kStyleCritical
                     : halve        ? kStyleHalved
                                    : kStyleNormal);
    if (attacker != nullptr && HasTransform(attacker) && HasTransform(target))
        if (VexraEngine::Transform* model = target->field.GetModel())
        {
            // Turns the target towards its attacker. Height is dropped to keep the model upright,
            // and two units on the same spot are left as they are, because a zero vector gives no
            // direction to look in.
            Vector3f d = attacker->root->get_position() - target->root->get_position();
            d.y = 0;
            if (d.x * d.x + d.z * d.z > 1e-10f)
                model->set_rotation(VexraEngine::Quaternion::LookRotation(d, Vector3f(0, 1, 0)));
        }
    // A unit whose defeat is handled already (an earlier hit of its last frame) falls no more: its
    // fall event, kill and defeat come once.
    bool fell = target->GetHp() <= 0 && !target->defeated;
    // A halved blow raises no fall event, and further down no kill or defeat either, so these are
    // left to a blow that is not halved.
    if (fell && !halve)
    {
        target->Raise<22>(hpPrevious, dealt);
        // A fall handler may keep the unit standing (a passive skill's survival at one hit point):
        // then it does not fall.
        fell = target->GetHp() <= 0;
    }
    if (!fell)
    {
        // Kinds above 4, such as the 6 of a trap, cause no reaction, nor does any blow while an
        // action is under way. The hit point test keeps a unit that was already down from reacting
        // again.
        if (kind <= 4 && hpPrevious >= 1 && play.currentAction == nullptr)
            PlayHitReaction(target);
    }
    else
    {
        if (link.releaseGauge != nullptr)
            link.releaseGauge(target);
        bool overkill = false;
        if (target->get_IsKind2())
        {
            // Overkill is measured on the amount before halving and shield: at 200 maximum hit
            // points and a ratio of 1.5, a blow needs 300. It applies to second-kind units only.
            const float ratio = OverkillRatio(target->IsBoss());
            if (ratio > 0 && double(amount) >= double(ratio) * double(target->Controller == nullptr ? 0 : target->Controller->GetMaxHp()))
            {
                target->destroyedOutright = true;
                if (link.showOverkill != nullptr)
                    link.showOverkill(target);
                overkill = true;
            }
        }
        else
        {
            if (player)
            {
                // A stage of kind 6, or play records already in their final state, lose the unit
                // for good.
                if (PlayWalk::PlayMode() == 6 || DataRecordSet::get_Instance()->IsFinalState())
                {
                    play.playLostPending = true;
                    target->MarkLost(true);
                }
                else if (play.guideActive && target->GetRosterState() == 0)
                    play.playLostPending = true;
            }
            // Tested only when a unit that is not of the second kind falls.
            if (BattleUnitList::get_Instance()->get_Count() == 0)
                play.turns.LosePlay();
        }
        if (!halve)
        {
            if (attacker != nullptr)
                attacker->OnKill(target);
            OnUnitDefeated(attacker, target, 0, overkill);
        }
        // Logged only if the unit still had hit points when the blow came, so further hits on a
        // fallen unit add no second entry. A halved blow that brings it down is logged too.
        if (hpBefore >= 1 && attacker != nullptr && LogsPlay())
            BattleLog::get_Instance()->LogOut(attacker->GetControllerData(), target->GetControllerData());
    }
    // The shield counts as well as the damage, so a blow that was absorbed whole still shows the
    // hit effect and moves the camera.
    if (shield > 0 || dealt >= 1)
    {
        if (PlayController::IsLive(play.hitEffect) && HasTransform(target))
        {
            const Vector3f at = target->root->get_position();
            play.hitEffect->set_position(at + Vector3f(0.0f, 0.3f, 0.0f));
            // The effect looks from the target towards the attacker. Without an attacker on the
            // field it takes the direction opposite to the target's forward.
            const Vector3f facing = HasTransform(attacker) ? attacker->root->get_position() - at
                                                           : target->root->get_forward() * -1.0f;
            if (facing.x * facing.x + facing.y * facing.y + facing.z * facing.z > 1e-10f)
                play.hitEffect->set_rotation(VexraEngine::Quaternion::LookRotation(facing, Vector3f(0, 1, 0)));
            PlayStage::PlayParticles(play.hitEffect);
        }
        ++play.hitEffectPlays;
        ++play.cameraHits;
        if (PlayController::IsLive(play.cameraRig))
            play.cameraRig->OnHit();
        // One number out of 1 to 3 matches, so the voice is heard on about a third of the blows,
        // and never on a halved one.
        if (!halve && RandomUtil::RangeInclusive(1, 3) == 2 && target->damageVoiceClip != nullptr)
            PlayHitSound(PlayActionLink::kVoiceSound, target->damageVoiceClip);
    }
}

void PlayAttacks::PlayHitReaction(BattleUnit* target)
{
    ++play.hitReactions;
    const int32_t pick = RandomUtil::RangeInclusive(0, 2);
    // The pick runs from 0 to 2, so at least three clip names are needed; with fewer there is no
    // reaction.
    if (play.hitClipNames == nullptr || play.hitClipNames->Length() < 3 || !HasTransform(target))
        return;
    // The first clip is always passed along with the picked one, and a pick of 0 passes the same
    // clip twice.
    target->PlayHitReaction((*play.hitClipNames)[0], (*play.hitClipNames)[pick], play.oneShotStateId, cv::Str(CV_LIT(kHitFallbackClip)));
}

// Deals nothing itself: the action is packed into a deferred resolve whose Run is the motion's
// callback, so the blow falls when the motion calls it. A null unit throws.
void PlayAttacks::PerformSlotAction(BattleUnit* unit, BattleUnit* target, int32_t kind, int32_t slot,
                                       int32_t fixedPower)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    DeferredResolve* resolve = play.attacks.CreateDeferredResolve(unit, target, kind, slot, float(fixedPower));
    MaterialEffectManager::get_Instance()->Start(unit->get_BodyRenderer(), kSlotActionMaterialEffect);
    SlotMotion* motion = unit->GetSlotMotion(slot);
    // A slot without a motion has nothing to call Run, so the unit gets the material effect but
    // the action is not resolved.
    if (motion == nullptr)
        return;
    auto* targets = cv::New<cv::List<BattleUnit*>>();
    targets->Add(target);
    motion->Play(targets, cv::Bind<&DeferredResolve::Run>(resolve));
}

// Springs at most one trap: the first in the list on the unit's cell. The method does not take the
// trap out of the list.
void PlayAttacks::TriggerCellTraps(BattleUnit* unit)
{
    if (play.cellTraps == nullptr || unit == nullptr)
        return;
    for (int32_t i = 0; i < play.cellTraps->get_Count(); ++i)
    {
        CellTrapRecord* trap = (*play.cellTraps)[i];
        if (trap == nullptr || !(trap->cell == unit->GetCell()))
            continue;
        // A trap without an owner has no stats to attack with. It also ends the search, so a
        // second trap on the same cell is not reached.
        if (trap->owner == nullptr)
            return;
        AttackInfo* attack = trap->owner->stats.BuildAttackInfoWithBase(2, 0, trap->power);
        DefenseInfo* defence = unit->stats.BuildDefenseInfo(2, 1);
        HitResult hit = BattleHitCalculator::Compute(unit, attack, defence);
        // Written into the hit itself, so both the blow and the logged amount become 1; the logged
        // power keeps the computed value.
        if (play.oneDamageMode)
            hit.damage = 1;
        // Kind 6 goes to ApplyDamage, while the attack, the defence and the log use kind 2.
        ApplyDamage(6, hit.damage, false, trap->owner, unit, false, false, 0);
        LogResult(trap->owner, unit, 2, hit.damage, hit.critical, hit.floatDamage);
        return;
    }
}

void PlayAttacks::ShowDamageNumber(BattleUnit* unit, int32_t amount, int32_t style)
{
    if (play.shownNumbers == nullptr)
        play.shownNumbers = cv::New<cv::List<int32_t>>();
    // The list is flat, two entries to a number: the first has its amount at 0 and its style at 1,
    // the next at 2 and 3. Both must be added together, and they are kept even when no hook shows
    // them.
    play.shownNumbers->Add(amount);
    play.shownNumbers->Add(style);
    const PlayActionLink& link = PlayActionLink::Get();
    if (link.showNumber != nullptr)
        link.showNumber(unit, amount, style, unit->field.GetWorldPoint());
}

void PlayAttacks::ShowFieldMessageAtUnit(BattleUnit* unit, int32_t amount, int32_t critical, int32_t missed,
                                            int32_t halved, int32_t absorbed)
{
    // Passes the values on unchanged, with the unit's place on the field; while no hook is set,
    // nothing is shown.
    const PlayActionLink& link = PlayActionLink::Get();
    if (link.showMessage != nullptr)
        link.showMessage(unit, amount, critical, missed, halved, absorbed, unit->field.GetWorldPoint());
}

void PlayAttacks::ShowValueLabel(BattleUnit* unit, bool variant, float value)
{
    if (unit == nullptr || play.fieldMessages == nullptr)
        return;
    cv::Str number = cv::StringFormat(cv::Str(CV_LIT(kValueLabelFormat)), cv::BoxValue(value));
    cv::Str text = cv::Concat({variant ? cv::Str(CV_LIT(kValueLabelPrefix)) : cv::Str(CV_LIT(kValueLabelPrefixOther)),
                               number, cv::Str(CV_LIT(kValueLabelSuffix))});
    play.fieldMessages->ShowFloatingText(unit->GetControllerData(), unit->root, text, ColorRGBAf(0.0f, 1.0f, 1.0f, 1.0f));
    // Only the variant label also refreshes the boss gauge, and only for a boss that has a
    // controller and for which GetTeam is true.
    if (variant && unit->Controller != nullptr && unit->GetTeam() && unit->IsBoss())
        play.fieldMessages->SetBossGauge(unit->Controller->GetKey(), unit->GetDisplayName(), unit->GetHp(),
                                    unit->Controller->GetMaxHp());
}

// OnUnitDefeated and LosePlay: with the turns (PlayControllerTurns.cpp).
}  // namespace Game
