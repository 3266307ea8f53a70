/*
 * Starts battle routines on the tagged play controller at set frames and logs how they proceed as
 * "RoutineShow:" lines. Update counts frames, finds the controller once, and calls the steps whose
 * frame has come; these prepare units and start coroutines on the controller. Progress is polled:
 * the controller's counters are compared with copies held here, and watched routines are checked
 * for having ended. TraceEffects passes both on to TraceRoutine before Update logs the new lines
 * of the controller's routineTrace. A separate schedule, counted from faultFrame, destroys units
 * while routines involving them may still be running.
 */
#include "Game/Flow/Runs/RoutineShowcase.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/GameLog.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayControllerTypes.h"
#include "Game/Flow/Runs/TestStageBuilder.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
void RoutineShowcase::Update()
{
    // Counted before the search for the controller, so the count advances while there is none. The
    // steps below match their frame exactly: one set for frame 10 does not run if the controller
    // is first found at frame 12.
    ++frame;
    if (controller == nullptr)
    {
        controller = PlayController::FindTagged();
        if (controller == nullptr)
            return;
        // A new list for this run, so loggedLines can count from the list's beginning.
        controller->routineTrace = cv::New<cv::List<cv::Str>>();
    }
    if (frame == duelFrame)
        StartDuel();
    if (frame == hazardFrame)
        controller->StartCoroutine(controller->attacks.CreatePartyHazardRoutine());
    if (frame == pushFrame)
        StartPush();
    if (frame == shotFrame)
        StartShot();
    if (frame == defeatFrame)
        Defeat();
    if (frame == appearFrame)
        Appear();
    if (frame == partnerFrame)
        StartPartnerAttack();
    // Uses >= where the steps above use ==, because the fault schedule spans many frames and
    // RunFaults picks by the offset: with faultFrame 100, frame 110 runs its case 10. A value of 0
    // or less turns the schedule off.
    if (faultFrame > 0 && frame >= faultFrame)
        RunFaults(frame - faultFrame);
    // Comes after the steps and before the log loop, so that what it notices in this frame can be
    // logged with this frame's number.
    TraceEffects();
    cv::List<cv::Str>* trace = controller->routineTrace;
    // loggedLines carries over between frames, so a line is printed once and the loop resumes at
    // the first new one.
    for (; trace != nullptr && loggedLines < trace->get_Count(); ++loggedLines)
        GameLog::Info(cv::Str("RoutineShow: ") + cv::Format(cv::Str("{0} "), frame) + (*trace)[loggedLines]);
    if (duelEntry != nullptr && duelEntry->IsDone && !loggedEntry)
    {
        loggedEntry = true;
        GameLog::Info(CV_LIT(u"RoutineShow: the duel's entry finished"));
    }
}

// Sends the party's first two units against the first engaged enemy, both through the move-attack
// routine. All three have to exist, and the enemy's root must be live, before anything on the
// stage is changed.
void RoutineShowcase::StartDuel()
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    BattleUnit* walker = units->GetAt(0);
    BattleUnit* striker = units->GetAt(1);
    BattleUnit* target = units->EngagedEnemies != nullptr && units->EngagedEnemies->get_Count() > 0
                             ? (*units->EngagedEnemies)[0]
                             : nullptr;
    if (walker == nullptr || striker == nullptr || target == nullptr || !PlayController::IsLive(target->root))
    {
        GameLog::Error(CV_LIT(u"RoutineShow: the stage has no party of two and no enemy to duel"));
        return;
    }
    controller->playPaused = true;
    target->root->get_gameObject()->SetActive(true);
    // The walker's goal is one unit short of the enemy along x: an enemy at (5, 0, 2) gives (4, 0,
    // 2). The striker's goal is only half a unit from where it stands, so its approach is short.
    walker->WalkDestination = target->root->get_position() - Vector3f(1.0f, 0.0f, 0.0f);
    striker->WalkDestination = striker->field.GetWorldPoint() + Vector3f(0.5f, 0.0f, 0.0f);
    striker->LoadController(PlayText(kStrikeController));
    striker->kindKey = PlayText(kStrikeKind);
    // The sound is optional: without the resource or a live audio source on it, the striker keeps
    // the clip it had and the duel still starts.
    if (auto* sound = VexraEngine::Resources::Load<VexraEngine::GameObject>(PlayText(kStrikeSound)))
        if (auto* source = sound->GetComponent<VexraEngine::AudioSource>(); PlayController::IsLive(source))
            striker->hitSoundClip = source->get_clip();
    // Only the striker's routine receives this entry, so the "entry finished" line in Update
    // speaks of the striker and says nothing about the walker.
    duelEntry = cv::New<SequenceEntry>();
    controller->StartCoroutine(controller->attacks.CreateMoveAttackRoutine(walker, target, nullptr));
    controller->StartCoroutine(controller->attacks.CreateMoveAttackRoutine(striker, target, duelEntry));
}

BattleUnit* RoutineShowcase::Enemy(int32_t index) const
{
    // The index-th engaged enemy still on the field.
    cv::List<BattleUnit*>* enemies = BattleUnitList::get_Instance()->EngagedEnemies;
    // index-- stands last in the condition, so it counts live enemies only. With a destroyed enemy
    // followed by A and B, Enemy(1) skips the first uncounted, takes A as 0 and returns B. The
    // index therefore shifts when an enemy is destroyed, and a null result means that too few are
    // left.
    for (int32_t i = 0; enemies != nullptr && i < enemies->get_Count(); ++i)
        if (BattleUnit* enemy = (*enemies)[i]; enemy != nullptr && PlayController::IsLive(enemy->root) && index-- == 0)
            return enemy;
    return nullptr;
}

// Starts a routine and remembers it, so that TraceEffects can report its end. The three lists are
// parallel: one index means the same routine, name and unit in each, so additions and removals
// must touch all three.
void RoutineShowcase::Watch(cv::Str name, BattleUnit* unit, PlayRoutine* routine)
{
    if (watched == nullptr)
    {
        watched = cv::New<cv::List<PlayRoutine*>>();
        watchedNames = cv::New<cv::List<cv::Str>>();
        watchedUnits = cv::New<cv::List<BattleUnit*>>();
    }
    watched->Add(routine);
    watchedNames->Add(name);
    watchedUnits->Add(unit);
    // Traced before the start because StartCoroutine runs a routine up to its first yield at once.
    // Anything traced in that stretch would otherwise come ahead of "start".
    controller->attacks.TraceRoutine(name, unit, CV_LIT(u"start"));
    controller->StartCoroutine(routine);
}

void RoutineShowcase::StartPush() { Push(BattleUnitList::get_Instance()->GetAt(0), Enemy(0), 2); }

void RoutineShowcase::Push(BattleUnit* pusher, BattleUnit* enemy, int32_t cells)
{
    if (pusher == nullptr || enemy == nullptr)
    {
        GameLog::Error(CV_LIT(u"RoutineShow: no unit and enemy for the push"));
        return;
    }
    enemy->root->get_gameObject()->SetActive(true);
    pushed = enemy;
    // The baseline is taken before the knock-back starts, so TraceEffects gives this push only the
    // steps made from here on.
    tracedPushSteps = controller->knockbackSteps;
    controller->attacks.TraceRoutine(CV_LIT(u"knock-back"), enemy, CV_LIT(u"start"));
    controller->attacks.StartKnockback(enemy, pusher, cells, 1);
}

// The second target may be null, which makes the attack a single-target one, as at step 400 of the
// fault schedule. Targets are switched on before the routine receives them.
void RoutineShowcase::MultiAttack(BattleUnit* unit, BattleUnit* first, BattleUnit* second)
{
    if (unit == nullptr || first == nullptr)
    {
        GameLog::Error(CV_LIT(u"RoutineShow: no unit and enemy for the multi-attack"));
        return;
    }
    auto* targets = cv::New<cv::List<BattleUnit*>>();
    for (BattleUnit* target : {first, second})
        if (target != nullptr)
        {
            target->root->get_gameObject()->SetActive(true);
            targets->Add(target);
        }
    // (the chain traces its own start, targets and end)
    controller->StartCoroutine(controller->attacks.CreateMultiAttackRoutine(unit, targets));
}

// Destroys the unit's scene object but leaves the BattleUnit in its lists. Enemy passes over such
// a unit through its IsLive test, while a routine holding the unit has to cope with the root being
// gone. A null or already broken unit is ignored.
void RoutineShowcase::Break(BattleUnit* unit)
{
    if (unit == nullptr || !PlayController::IsLive(unit->root))
        return;
    controller->attacks.TraceRoutine(CV_LIT(u"break"), unit, CV_LIT(u"destroyed"));
    VexraEngine::Object::Destroy(unit->root->get_gameObject());
}

// Records the controller's busy count and whether the knock-back slot is taken. Comparing these
// lines across the fault schedule shows whether a routine that lost its unit still holds either of
// them.
void RoutineShowcase::TraceBattle()
{
    controller->attacks.TraceRoutine(CV_LIT(u"battle"), nullptr,
                             cv::Format(CV_LIT(u"busy {0}, knock-back {1}"), controller->battleBusyHolds,
                                        controller->knockbackRoutine == nullptr ? cv::Str(CV_LIT(u"free"))
                                                                                : cv::Str(CV_LIT(u"held"))));
}

// The steps come in pairs: the multi-attack of step 0 loses its attacker at 10, the push of 60
// loses its enemy at 65, and the hazard routine of 100 is followed by the loss of the first party
// unit at 160. The unit made at 300 then acts at 400. The battle state is traced at 40, 90, 280
// and 520, after each of these groups.
void RoutineShowcase::RunFaults(int32_t at)
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    switch (at)
    {
    case 0:
        controller->playPaused = true;
        MultiAttack(units->GetAt(1), Enemy(0), Enemy(1));
        break;
    case 10:
        Break(units->GetAt(1));
        break;
    case 60:
        Push(units->GetAt(0), Enemy(0), 2);
        break;
    case 65:
        // Enemy(0) is looked up afresh, so this is the enemy pushed at step 60 as long as the
        // engaged list has kept its order and that enemy is still live.
        Break(Enemy(0));
        break;
    case 100:
        controller->StartCoroutine(controller->attacks.CreatePartyHazardRoutine());
        break;
    case 160:
        Break(units->GetAt(0));
        break;
    case 300:
        Appear();
        break;
    case 400:
        // Both actions use the unit from step 300, since the party's two have been broken by now.
        // If that unit could not be made, appeared is null and each call logs its error. Enemy(0)
        // is now the first enemy that survived step 65.
        Push(appeared, Enemy(0), 1);
        MultiAttack(appeared, Enemy(0), nullptr);
        break;
    case 40:
    case 90:
    case 280:
    case 520:
        TraceBattle();
        break;
    default:
        break;
    }
}

// The party's second unit shoots at the second live enemy, so at least two live engaged enemies
// are needed.
void RoutineShowcase::StartShot()
{
    BattleUnit* shooter = BattleUnitList::get_Instance()->GetAt(1);
    BattleUnit* target = Enemy(1);
    VexraEngine::Transform* projectile =
        GameSceneManager::GetInstance()->InstantiateResourceAtRoot(PlayText(kProjectile));
    if (shooter == nullptr || target == nullptr || projectile == nullptr)
    {
        GameLog::Error(CV_LIT(u"RoutineShow: no shooter, second enemy or projectile for the shot"));
        return;
    }
    target->root->get_gameObject()->SetActive(true);
    projectile->get_gameObject()->SetActive(false);
    // The projectile and the partner are assigned before the routine is created, so both are set
    // from its first step on.
    shooter->projectile = projectile;
    shooter->set_Partner(target);
    tracedHits = controller->projectileHits;
    Watch(CV_LIT(u"projectile"), shooter, controller->effects.CreateProjectileRoutine(shooter, target));
}

void RoutineShowcase::Defeat()
{
    BattleUnit* leader = BattleUnitList::get_Instance()->GetAt(0);
    BattleUnit* enemy = Enemy(0);
    if (leader == nullptr || enemy == nullptr)
    {
        GameLog::Error(CV_LIT(u"RoutineShow: no leader and first enemy for the defeat"));
        return;
    }
    GameSceneManager* field = GameSceneManager::GetInstance();
    // Each effect is loaded only if the controller has none, and is kept there for later defeats.
    // A resource that cannot be instantiated leaves the field null.
    if (controller->vanishFlash == nullptr)
        if (VexraEngine::Transform* flash = field->InstantiateResourceAtRoot(PlayText(kVanishFlash)))
            controller->vanishFlash = flash->GetComponent<VexraEngine::ParticleSystem>();
    if (controller->vanishBurst == nullptr)
        if (VexraEngine::Transform* burst = field->InstantiateResourceAtRoot(PlayText(kVanishBurst)))
            controller->vanishBurst = burst->GetComponent<VexraEngine::ParticleSystem>();
    // The stage's enemies carry no ground ring: the vanish dissolves the body's renderer.
    if (!PlayController::IsLive(enemy->groundRing))
        enemy->groundRing = enemy->root->GetComponentInChildren<VexraEngine::Renderer>();
    // Both counters are copied before OnUnitDefeated, so that a step or vanish completed within
    // that call still shows up as new in TraceEffects.
    tracedVanishes = controller->vanishesDone;
    tracedPushSteps = controller->knockbackSteps;
    controller->attacks.TraceRoutine(CV_LIT(u"defeat"), enemy, CV_LIT(u"start"));
    controller->attacks.OnUnitDefeated(leader, enemy, 0, false);
    // A defeat may or may not hold the knock-back slot afterwards. Only when it does is the enemy
    // marked as pushed, which is what makes TraceEffects write the matching "end".
    if (controller->knockbackRoutine != nullptr)
    {
        pushed = enemy;
        controller->attacks.TraceRoutine(CV_LIT(u"knock-back"), enemy, CV_LIT(u"start"));
    }
    controller->attacks.TraceRoutine(CV_LIT(u"vanish"), enemy, CV_LIT(u"start"));
}

// Builds a unit outside the stage's normal setup: body, model, list entry, then stats and
// renderer. The body comes first, so a missing prefab returns null before any list is touched.
// character is a zero-based index into the test party, and prefab must begin with the six
// characters "Stage/", which are cut off for the name.
BattleUnit* RoutineShowcase::MakeUnit(const char16_t* prefab, int32_t character, int32_t key)
{
    VexraEngine::Transform* body = GameSceneManager::GetInstance()->InstantiateResourceAtRoot(PlayText(prefab));
    if (body == nullptr)
        return nullptr;
    BattleUnitList* units = BattleUnitList::get_Instance();
    CharacterUnitModel* model = CharacterUnitModel::Create(0, TestStageBuilder::kPartyCharacters[character], 0, 0, 5, 0);
    if (model != nullptr)
        model->unitKey = key;
    BattleUnit* unit = units->Add(model, 0, GridCell{0, 0});
    // The unit remains registered in the unit list but is kept out of PlayerUnits.
    units->PlayerUnits->Remove(unit);
    unit->hitPoints = unit->maxHitPoints = 100;
    // (the name after the resource folder "Stage/")
    unit->NameText = PlayText(prefab + 6);
    unit->stats.RefreshStats();
    unit->root = body;
    if (auto* renderer = body->GetComponentInChildren<VexraEngine::Renderer>())
    {
        // get_material gives this renderer its own material instance, so BaseMaterial is not
        // shared with other objects drawn with the same asset.
        unit->bodyRenderer = renderer;
        unit->BaseMaterial = renderer->get_material();
    }
    return unit;
}

void RoutineShowcase::Appear()
{
    // The third of the test stage's party characters, its key after the party's two.
    BattleUnit* unit = MakeUnit(kAppearUnit, 2, 3);
    if (unit == nullptr)
    {
        GameLog::Error(CV_LIT(u"RoutineShow: no unit to appear"));
        return;
    }
    // Cleared before the routine is created, so the unit enters it as not yet appeared.
    unit->Appeared = false;
    appeared = unit;
    tracedAppears = controller->appearsDone;
    Watch(CV_LIT(u"appear"), unit, controller->effects.CreateAppearRoutine(unit));
}

void RoutineShowcase::StartPartnerAttack()
{
    // The fourth party character, its key after the appeared unit's.
    BattleUnit* unit = MakeUnit(kPartnerUnit, 3, 4);
    BattleUnit* partner = Enemy(0);
    // The order matters: the animation is attached only once both the unit and the partner are
    // known to exist, and a null result from it counts as a failure as well.
    if (unit == nullptr || partner == nullptr || unit->AttachLegacyAnimation(unit->field.GetModel()) == nullptr)
    {
        GameLog::Error(CV_LIT(u"RoutineShow: no legacy-animated ally and enemy for the partner attack"));
        return;
    }
    partner->root->get_gameObject()->SetActive(true);
    unit->SetCell(kPartnerCell, false);
    // On the cell's tile top, or on the ground where it has none (as the stage's units stand).
    GameSceneManager* field = GameSceneManager::GetInstance();
    // WorldOfCell supplies the position and its default height. Only y is replaced, and only when
    // the cell has a tile.
    Vector3f at = GameSceneManager::WorldOfCell(kPartnerCell);
    if (VexraEngine::Transform* tile = field->GetObjectByIndex(kPartnerCell))
        at.y = tile->get_position().y;
    controller->SetUnitPosition(unit, at, 0.0f);
    unit->onField = true;
    unit->set_Partner(partner);
    // The ally's own aimed action runs while it attacks: the routine shows its area.
    partnerAction = cv::New<SkillAction>();
    partnerAction->unit = unit;
    partnerAction->kind = SkillAction::kAimed;
    // Registered before the routine starts, so the action is already in startedActions at the
    // routine's first step. TraceEffects takes it out again when this unit's watched routine ends.
    controller->startedActions->Add(partnerAction);
    Watch(CV_LIT(u"partner-attack"), unit, controller->attacks.CreatePartnerAttackRoutine(unit));
}

void RoutineShowcase::TraceEffects()
{
    if (controller == nullptr)
        return;
    // One line per step, however many happened since the last frame: a copy at 3 against a count
    // of 5 gives two lines. This loop stands before the end test below so that the final step is
    // traced ahead of "end".
    for (; tracedPushSteps < controller->knockbackSteps; ++tracedPushSteps)
        controller->attacks.TraceRoutine(CV_LIT(u"knock-back"), pushed, CV_LIT(u"step"));
    // An empty knock-back slot with a unit still marked as pushed means that the push is over.
    // Clearing pushed keeps "end" from being traced again in the next frame.
    if (pushed != nullptr && controller->knockbackRoutine == nullptr)
    {
        controller->attacks.TraceRoutine(CV_LIT(u"knock-back"), pushed, CV_LIT(u"end"));
        pushed = nullptr;
    }
    // The controller keeps only a count of hits, so these lines name no unit; the same goes for
    // the vanishes below.
    for (; tracedHits < controller->projectileHits; ++tracedHits)
        controller->attacks.TraceRoutine(CV_LIT(u"projectile"), nullptr, CV_LIT(u"hit"));
    for (; tracedVanishes < controller->vanishesDone; ++tracedVanishes)
        controller->attacks.TraceRoutine(CV_LIT(u"vanish"), nullptr, CV_LIT(u"end"));
    // The index advances only past routines still running. Removing an entry moves the next one
    // into its place: if A at 0 has ended, B becomes 0 and is checked next, where a plain ++i
    // would skip it.
    for (int32_t i = 0; watched != nullptr && i < watched->get_Count();)
    {
        if (!(*watched)[i]->ended)
        {
            ++i;
            continue;
        }
        controller->attacks.TraceRoutine((*watchedNames)[i], (*watchedUnits)[i], CV_LIT(u"end"));
        // Matched by unit, so the end of another watched routine leaves the ally's action in
        // place.
        if (partnerAction != nullptr && partnerAction->unit == (*watchedUnits)[i])
        {
            controller->startedActions->Remove(partnerAction);
            partnerAction = nullptr;
        }
        // All three lists lose the same index together; otherwise later names and units would be
        // traced for the wrong routine.
        watched->RemoveAt(i);
        watchedNames->RemoveAt(i);
        watchedUnits->RemoveAt(i);
    }
}
}  // namespace Game
