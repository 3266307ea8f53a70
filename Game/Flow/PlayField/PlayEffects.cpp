// The play controller's effect routines: the projectile, the impact, the vanish of a removed unit
// and the appear of a new one (PlayController.h, "The effect routines and the skill effect
// display"). The hit flash is the damage's (PlayControllerDamage.cpp).
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Battle/BattleCalc.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayBattleLink.h"
#include "Game/Flow/UserOptions.h"
#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Scene/Effects/UnitEffectParts.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
namespace
{
float EffectFrameTime() { return VexraEngine::Time::get_deltaTime(); }

void PlayVanishSystem(VexraEngine::ParticleSystem* particles, Vector3f position, Quaternionf rotation)
{
    if (!PlayController::IsLive(particles))
        return;
    VexraEngine::Transform* holder = particles->get_transform();
    holder->set_position(position);
    holder->set_rotation(rotation);
    VexraEngine::ParticleSystem::Internal_Play(particles);
}

void RemoveVanished(VexraEngine::GameObject* object, bool destroy)
{
    if (!PlayController::IsLive(object))
        return;
    if (destroy)
        VexraEngine::Object::Destroy(object);
    else
        object->SetActive(false);
}
}  // namespace

// The impact: the unit it froze runs again and the sweep trail goes off however the routine ends.
class ImpactRoutine final : public PlayRoutine
{
public:
    BattleUnit* unit = nullptr;
    SweepTrail* sweep = nullptr;
    // Raised only once the animator has been stopped, so a routine that ends before that leaves
    // the unit's speed alone.
    bool frozen = false;
    void OnEnd() override
    {
        if (PlayController::IsLive(sweep) && sweep->active)
            sweep->SetOff();
        // Does its work only for a routine stopped during the wait: ImpactSteps restores the speed
        // itself and clears frozen when it runs to its end. The unit may have left the field
        // meanwhile, hence the checks.
        if (frozen && unit != nullptr && !unit->field.IsGone() && unit->HasAnimator())
            unit->SetAnimatorSpeed(1.0f);
        frozen = false;
    }
    void BindSteps(cv::Coroutine steps) { Bind(steps); }
    CV_CLASS(ImpactRoutine, PlayRoutine, CV_NONSERIALIZED(unit, sweep, frozen));
};

// The vanish: the body is removed (destroyed or hidden) however the routine ends, so a disposed or
// failed vanish leaves no half-dissolved unit standing on the field.
class VanishRoutine final : public PlayRoutine
{
public:
    // Set by CreateVanishRoutine and read by VanishSteps when it starts; OnEnd clears it, so a
    // second end removes nothing.
    VexraEngine::Transform* body = nullptr;
    bool destroy = false;
    void OnEnd() override
    {
        if (PlayController::IsLive(body))
            RemoveVanished(body->get_gameObject(), destroy);
        body = nullptr;
    }
    void BindSteps(cv::Coroutine steps) { Bind(steps); }
    CV_CLASS(VanishRoutine, PlayRoutine, CV_NONSERIALIZED(body, destroy));
};

// The appear: what it holds (the serialising flag, the halted walk, the input lock) is released
// however it ends, so a disposed or failed appear neither blocks every later one nor leaves the
// player without input.
class AppearRoutine final : public PlayRoutine
{
public:
    PlayController* owner = nullptr;
    BattleUnit* unit = nullptr;
    // Each flag is raised right after AppearSteps takes what it stands for, so OnEnd gives back
    // only what this routine holds. An appear stopped while it waits for another one has only
    // halted set: it leaves that one's appearInProgress and input lock untouched.
    bool serialising = false, halted = false, locked = false, dissolving = false;
    void OnEnd() override
    {
        // Stopped while fading in: the unit's own look and speed come back.
        if (dissolving && unit != nullptr && !unit->field.IsGone())
        {
            if (auto* body = cv::As<VexraEngine::Renderer>(unit->get_BodyRenderer()); PlayController::IsLive(body))
                body->set_material(unit->BaseMaterial);
            if (unit->HasAnimator())
                unit->SetAnimatorSpeed(1.0f);
        }
        dissolving = false;
        if (!PlayController::IsLive(owner))
            return;
        if (serialising)
            owner->appearInProgress = false;
        if (halted)
            owner->walkHalted = false;
        if (locked)
            owner->stage.SetInputLocked(false);
        serialising = halted = locked = false;
    }
    void BindSteps(cv::Coroutine steps) { Bind(steps); }
    CV_CLASS(AppearRoutine, PlayRoutine, CV_NONSERIALIZED(owner, unit, serialising, halted, locked, dissolving));
};

void RegisterPlayEffectClasses(cv::Image* image)
{
    cv::RegisterClass<ImpactRoutine>(image);
    cv::RegisterClass<VanishRoutine>(image);
    cv::RegisterClass<AppearRoutine>(image);
}

namespace
{
// The centre of the target's body bounds; its position without a live body renderer.
Vector3f AimPointOf(BattleUnit* target)
{
    if (auto* body = cv::As<VexraEngine::Renderer>(target->get_BodyRenderer()); PlayController::IsLive(body))
        return body->get_bounds().GetCenter();
    return target->root->get_position();
}

// Flies the projectile to a point fixed at launch: the aim is read once, so a target that moves
// during the flight is not followed. The attack is made only after the flight loop has ended.
cv::Coroutine ProjectileSteps(PlayController* owner, BattleUnit* unit, BattleUnit* target)
{
    if (unit == nullptr || target == nullptr || !PlayController::IsLive(target->root))
        co_return;
    VexraEngine::Transform* projectile = unit->projectile;
    if (!PlayController::IsLive(projectile))
        co_return;
    const Vector3f aimPoint = AimPointOf(target);
    VexraEngine::Transform* muzzle =
        unit->get_IsKind2() && PlayController::IsLive(unit->muzzle) ? unit->muzzle : nullptr;
    const Vector3f up = VexraEngine::Vector3::get_up();
    const Vector3f start = muzzle != nullptr ? muzzle->get_position()
                                             : unit->field.GetWorldPoint() + up * PlayEffects::kProjectileLift;
    // Placed and turned while still to be activated, so it does not show up where its last flight
    // ended.
    projectile->set_position(start);
    projectile->set_forward(aimPoint - start);
    projectile->get_gameObject()->SetActive(true);
    int32_t kind = 0;
    if (auto* source = projectile->GetComponent<ProjectileKind>(); PlayController::IsLive(source))
        kind = source->get_Kind();
    float distance = PlayEffects::kProjectileReach;
    if (kind == ProjectileKind::kArc)
    {
        // The eased point is kept apart from the height added to it; reading the projectile's
        // position back each frame would feed the height into the next Lerp.
        Vector3f arcPoint = projectile->get_position();
        float climb = PlayEffects::kArcClimb;
        float height = 0.0f;
        // The climb test keeps the loop going when the projectile starts below the aim. With
        // kArcClimb 20 and kArcFall -40 the climb speed reaches 0 after about 0.5 seconds, at a
        // height of about 5; from then on the loop ends as soon as the projectile is no longer
        // above the aim.
        while (projectile->get_position().y > aimPoint.y || climb > 0.0f)
        {
            const float dt = EffectFrameTime();
            climb += dt * PlayEffects::kArcFall;
            height += climb * dt;
            arcPoint = VexraEngine::Vector3::Lerp(arcPoint, aimPoint, dt * PlayEffects::kArcEase);
            projectile->set_position(arcPoint + up * height);
            co_yield nullptr;
        }
        EffectManager* effects = EffectManager::GetInstance();
        effects->set_Flag(false);
        effects->PlayEffect(PlayEffects::kLandingEffect, aimPoint);
    }
    else
    {
        do
        {
            const Vector3f at = projectile->get_position();
            // Measured before the move, so the hit is noticed one frame late. From 0.7 away with a
            // move of 0.4, the loop still sees 0.7 and goes on; the next frame sees 0.3, within
            // kHitDistance, and is the last.
            distance = VexraEngine::Vector3::Distance(at, aimPoint);
            projectile->set_position(
                VexraEngine::Vector3::MoveTowards(at, aimPoint, EffectFrameTime() * unit->projectileSpeed));
            co_yield nullptr;
        } while (distance > PlayEffects::kHitDistance);
    }
    projectile->get_gameObject()->SetActive(false);
    owner->attacks.AttackWithActive(unit, target);
    unit->set_Marker(true);
    ++owner->projectileHits;
}

// The steps note in the routine what they have changed (frozen, sweep), which is how OnEnd knows
// what to undo if they are stopped during the wait.
cv::Coroutine ImpactSteps(PlayController* owner, ImpactRoutine* routine, BattleUnit* unit, Vector3f point)
{
    if (unit == nullptr || !unit->HasAnimator())
        co_return;
    if (VexraEngine::Transform* impact = owner->impactEffectObject; PlayController::IsLive(impact))
    {
        impact->set_position(point);
        if (VexraEngine::Transform* model = unit->field.GetModel(); PlayController::IsLive(model))
            impact->set_forward(model->get_forward());
        if (impact->get_childCount() > 0)
            PlayStage::PlayParticles(impact->GetChild(0));
    }
    unit->SetAnimatorSpeed(0.0f);
    routine->frozen = true;
    // The trail is looked up afresh for each impact; with no arrow, no child or no SweepTrail on
    // it, the impact runs without one.
    if (PlayController::IsLive(owner->arrowTransform) && owner->arrowTransform->get_childCount() > 0)
        routine->sweep = owner->arrowTransform->GetChild(0)->GetComponent<SweepTrail>();
    if (PlayController::IsLive(routine->sweep))
        routine->sweep->SetOn();
    co_yield cv::New<VexraEngine::WaitForSeconds>(PlayEffects::kImpactSeconds);
    if (PlayController::IsLive(routine->sweep))
        routine->sweep->SetOff();
    if (PlayController::IsLive(owner->cameraRig))
        owner->cameraRig->NarrowView();
    // Checked again because the unit can have left the field or lost its animator during the wait.
    if (!unit->field.IsGone() && unit->HasAnimator())
        unit->SetAnimatorSpeed(1.0f);
    routine->frozen = false;
    ++owner->impactsShown;
}

// Plays the flash, waits, plays the burst and dissolves the renderer. The body itself stays until
// OnEnd, while extraObject goes as soon as the dissolve begins.
cv::Coroutine VanishSteps(PlayController* owner, VanishRoutine* routine, int32_t useMaterialA,
                          VexraEngine::Renderer* renderer, VexraEngine::GameObject* extraObject, bool destroy)
{
    VexraEngine::Transform* body = routine->body;
    if (!PlayController::IsLive(body))
        co_return;
    // The pose is copied before the wait, so the burst plays where the flash did even if the body
    // has moved or been destroyed by then.
    const Vector3f position = body->get_position();
    const Quaternionf rotation = body->get_rotation();
    PlayVanishSystem(owner->vanishFlash, position, rotation);
    co_yield cv::New<VexraEngine::WaitForSeconds>(PlayEffects::kVanishFlashSeconds);
    PlayVanishSystem(owner->vanishBurst, position, rotation);
    if (PlayController::IsLive(renderer))
        renderer->set_material(useMaterialA != 0 ? owner->dissolveMaterialA : owner->dissolveMaterial);
    RemoveVanished(extraObject, destroy);
    float fade = 0.0f;
    // At kVanishRate 0.5 the fade takes about two seconds. The last value can pass 1 slightly:
    // 0.98 plus a frame of 0.1 seconds gives 1.03. The renderer is tested on each pass because it
    // can be destroyed between frames, which ends the fade early.
    while (PlayController::IsLive(renderer) && fade < 1.0f)
    {
        fade += EffectFrameTime() * PlayEffects::kVanishRate;
        if (VexraEngine::Material* material = renderer->get_material(); PlayController::IsLive(material))
            material->SetFloat(owner->fadePropertyId, fade);
        co_yield nullptr;
    }
    // The body's removal is the routine's end (VanishRoutine::OnEnd).
    ++owner->vanishesDone;
}

void ShowAppearHud(BattleUnit* unit, bool shown)
{
    // The link's functions are optional; while one is unset its step is skipped.
    if (PlayEffectLink::Get().showUnitHud != nullptr)
        PlayEffectLink::Get().showUnitHud(unit, shown);
}

void ShowAppearRing(BattleUnit* unit, bool shown)
{
    if (PlayController::IsLive(unit->groundRing))
        unit->groundRing->get_gameObject()->SetActive(shown);
}

void SetAppearMaterial(BattleUnit* unit, VexraEngine::Material* material)
{
    if (auto* renderer = cv::As<VexraEngine::Renderer>(unit->get_BodyRenderer()); PlayController::IsLive(renderer))
        renderer->set_material(material);
}

// Adds the cells to those already collected, so several lists can be gathered into one; a null
// list adds nothing and null entries are skipped.
void CollectUnitCells(cv::List<BattleUnit*>* units, cv::List<GridCell>* cells)
{
    for (int32_t i = 0; units != nullptr && i < units->get_Count(); ++i)
        if (BattleUnit* other = (*units)[i])
            cells->Add(other->GetCell());
}

// The cell an appearing unit takes: the first cell of the area around the leader that holds a
// field object and no unit; else the leader's own cell.
GridCell AppearCell(BattleUnit* unit)
{
    BattleUnitList* list = BattleUnitList::get_Instance();
    BattleUnit* first = list->GetAt(0);
    // The first entry of the unit list serves as the leader. With no such entry the search is
    // centred on the unit's own cell.
    const GridCell leaderCell = first != nullptr ? first->GetCell() : unit->GetCell();
    auto* occupied = cv::New<cv::List<GridCell>>();
    // Player units and both enemy lists block a cell. A unit that is already in one of them blocks
    // its own cell too.
    CollectUnitCells(list->PlayerUnits, occupied);
    CollectUnitCells(list->FieldEnemies, occupied);
    CollectUnitCells(list->EngagedEnemies, occupied);
    GameSceneManager* manager = GameSceneManager::GetExisting();
    if (manager == nullptr)
        return leaderCell;
    cv::List<GridCell>* area = BattleCalc::get_Instance()->GetArea(PlayEffects::kAppearArea, leaderCell);
    for (int32_t i = 0; area != nullptr && i < area->get_Count(); ++i)
    {
        const GridCell cell = (*area)[i];
        // The order of the area decides between free cells. If its first cell has no field object,
        // the second holds a unit and the third has an object and no unit, the third is taken.
        if (manager->GetObjectByIndex(cell) != nullptr && !occupied->Contains(cell))
            return cell;
    }
    return leaderCell;
}

// Brings a unit into the party in three stages: wait for its turn and take the locks, place and
// register the unit, then fade it in and hand control back. The order of the waits matters, since
// each lock is taken only after the wait before it has passed.
cv::Coroutine AppearSteps(PlayController* owner, AppearRoutine* routine, BattleUnit* unit)
{
    while (owner->battleMode)
        co_yield nullptr;
    owner->walkHalted = true;
    routine->halted = true;
    owner->walk.PlayLeaderWalk(unit, false);
    unit->set_Flag2(false);
    co_yield nullptr;
    // Nothing yields between the end of this wait and the setting of the flag, so when several
    // appears are waiting, the first to resume takes the flag and the others keep waiting.
    while (owner->appearInProgress)
        co_yield nullptr;
    owner->appearInProgress = true;
    routine->serialising = true;
    // Waited for with appearInProgress already held, so later appears queue behind this one. Input
    // is locked only afterwards, so this routine does not hold it while a popup is open. An unset
    // count function counts as no popup.
    while (PlayStageLink::Get().openPopupCount != nullptr && PlayStageLink::Get().openPopupCount() > 0)
        co_yield nullptr;
    owner->stage.SetInputLocked(true);
    routine->locked = true;

    const GridCell cell = AppearCell(unit);
    // The cell is always recorded, but the unit is moved in the scene only if a field object gives
    // it a height to stand on; the fallback to the leader's cell does not promise one.
    unit->SetCell(cell, false);
    if (GameSceneManager* manager = GameSceneManager::GetExisting(); manager != nullptr && manager->GetObjectByIndex(cell))
        owner->SetUnitPosition(unit, manager->GetCellTopPosition(cell), 0.0f);
    cv::List<BattleUnit*>* party = BattleUnitList::get_Instance()->PlayerUnits;
    // Guards against a second entry for a unit that is already in the party.
    if (!party->Contains(unit))
        party->Add(unit);
    unit->stats.RefreshStats();
    if (PlayBattleLink::Get().registerUnit != nullptr)
        PlayBattleLink::Get().registerUnit(unit);
    // The whole party is numbered by list position, and a null entry still uses up its number: for
    // A, null, B the indexes are 0 and 2.
    for (int32_t i = 0; i < party->get_Count(); ++i)
        if (BattleUnit* member = (*party)[i])
            member->set_PartyIndex(i);
    owner->effects.PlaySpawnEffect(unit);

    PlayActions::SwapStrikeClip(unit, cv::Str(CV_LIT(PlayEffects::kAppearClip)));
    if (unit->HasAnimator())
        unit->SetAnimatorSpeed(PlayEffects::kAppearSpeed);
    ShowAppearHud(unit, true);
    ShowAppearRing(unit, false);
    SetAppearMaterial(unit, owner->dissolveMaterial);
    // From here until it is cleared, a stop makes OnEnd put back the base material and the
    // animator speed.
    routine->dissolving = true;
    float fade = 1.0f;
    // From 1 down at kAppearRate 0.8 a second, the fade takes about 1.25 seconds. The material is
    // fetched anew on each pass, and a unit without one skips or ends the fade.
    while (fade > 0.0f && PlayController::UnitMaterial(unit) != nullptr)
    {
        fade -= EffectFrameTime() * PlayEffects::kAppearRate;
        PlayController::UnitMaterial(unit)->SetFloat(owner->fadePropertyId, fade);
        co_yield nullptr;
    }

    // The lines below restore speed and material themselves, so OnEnd no longer has to.
    routine->dissolving = false;
    if (unit->HasAnimator())
        unit->SetAnimatorSpeed(1.0f);
    unit->EndAppear();
    ShowAppearHud(unit, false);
    ShowAppearRing(unit, true);
    SetAppearMaterial(unit, unit->BaseMaterial);
    if (PlayController::IsLive(owner->spawnEffectTransform))
    {
        owner->spawnEffectTransform->set_position(unit->field.GetWorldPoint() +
                                                  VexraEngine::Vector3::get_up() * PlayEffects::kAppearEffectLift);
        PlayStage::PlayParticles(owner->spawnEffectTransform);
    }
    if (PlayEffectLink::Get().addUnitPanel != nullptr)
        PlayEffectLink::Get().addUnitPanel(unit);
    if (PlayEffectLink::Get().refreshPartyPanel != nullptr)
        PlayEffectLink::Get().refreshPartyPanel();
    owner->effects.RefreshLeader(true);
    owner->turns.FocusCameraOn(PlayController::GetLeadUnitTransform(), PlayEffects::kAppearFocus);
    owner->appearInProgress = false;
    owner->walkHalted = false;
    // Both shared flags have just been released, and AfterAppear unlocks input next with no yield
    // between. Clearing the routine's own flags keeps OnEnd from releasing them again, when
    // another appear could already hold them.
    routine->serialising = routine->halted = routine->locked = false;
    owner->effects.AfterAppear();
    ++owner->appearsDone;
}
}  // namespace

PlayRoutine* PlayEffects::CreateProjectileRoutine(BattleUnit* unit, BattleUnit* target)
{
    return PlayRoutine::Make(ProjectileSteps(&play, unit, target));
}

PlayRoutine* PlayEffects::CreateImpactRoutine(BattleUnit* unit, Vector3f point)
{
    auto* routine = cv::New<ImpactRoutine>();
    routine->unit = unit;
    // The routine is created first because the steps keep a pointer to it, and its fields are
    // filled in before the steps are bound so that they are there when the steps first run.
    routine->BindSteps(ImpactSteps(&play, routine, unit, point));
    return routine;
}

PlayRoutine* PlayEffects::CreateVanishRoutine(int32_t useMaterialA, VexraEngine::Transform* body,
                                                 VexraEngine::Renderer* renderer, VexraEngine::GameObject* extraObject,
                                                 bool destroy)
{
    auto* routine = cv::New<VanishRoutine>();
    routine->body = body;
    // The same flag goes to the steps for extraObject and to the routine for the body, so both are
    // destroyed or both hidden.
    routine->destroy = destroy;
    routine->BindSteps(VanishSteps(&play, routine, useMaterialA, renderer, extraObject, destroy));
    return routine;
}

PlayRoutine* PlayEffects::CreateAppearRoutine(BattleUnit* unit)
{
    // Thrown at the call rather than from inside the started routine; AppearSteps uses the unit
    // without testing it.
    if (unit == nullptr)
        cv::ThrowNullReference();
    auto* routine = cv::New<AppearRoutine>();
    routine->owner = &play;
    routine->unit = unit;
    routine->BindSteps(AppearSteps(&play, routine, unit));
    return routine;
}

// Runs as the last act of a completed appear. One that is stopped early gets its input unlocked by
// AppearRoutine::OnEnd instead, which leaves automatic play as it is.
void PlayEffects::AfterAppear()
{
    play.stage.SetInputLocked(false);
    UserOptions::get_Instance()->StopAuto();
}
}  // namespace Game
