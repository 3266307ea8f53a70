/*
 * Launches volleys of shots in which each shot runs as its own chain of coroutines. A launcher
 * walks the targets and starts a flight per shot; the flight hands over to an impact coroutine
 * that strikes, waits and puts the shot away. ActiveShots rises before a shot starts and falls at
 * the end of its impact, and AllLaunched is set once the launcher is through, so together they
 * show whether work is still pending. Any new exit from a flight or impact must keep that count
 * balanced.
 */
#include "Game/Scene/SkillFx/SkillFxVolleys.h"

#include <cmath>

#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Scene/SceneObjects.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace Game
{
namespace
{
using VexraEngine::Vector3;

float FrameTime() { return VexraEngine::Time::get_deltaTime(); }
}  // namespace

// --- the homing volley -------------------------------------------------------------------------------

void SkillFxHomingVolley::OnAwake()
{
    // GroupOf divides by VolleySize, so zero must not reach it.
    if (VolleySize == 0)
        VolleySize = 1;
    if (Live(CastFx))
    {
        CastFxOffset = CastFx->get_localPosition();
        Detach(CastFx, false);
    }
    Detach(BurstFx, false);
    launchWait = MakeWait(LaunchDelay);
    volleyWait = MakeWait(VolleyInterval);
    holdWait = MakeWait(HitHold);
}

void SkillFxHomingVolley::OnTargets(cv::List<GridCell>* cells)
{
    // FireVolley takes no cells and reads Targets instead, so BeginVolley has to run first.
    BeginVolley(cells);
    StartCoroutine(FireVolley());
}

void SkillFxHomingVolley::DisposeParts()
{
    DestroyPart(CastFx, true);
    DestroyPart(BurstFx, true);
}

cv::Coroutine SkillFxHomingVolley::FireVolley()
{
    EffectManager* effects = EffectManager::GetInstance();
    Actor = effects->GetActorTransform();
    if (Actor == nullptr || Actor->get_childCount() == 0)
    {
        EndEffect();
        co_return;
    }
    VexraEngine::Transform* anchor = Actor->GetChild(0);
    // Position and axes are read once before the launch wait, so all shots of this use leave from
    // the same point even if the actor moves meanwhile.
    const Vector3f anchorAt = anchor->get_position();
    const Vector3f forward = anchor->get_forward();
    const Vector3f right = anchor->get_right();
    Vector3f from;
    VexraEngine::Transform* point = FromEffectPoint ? effects->GetActorEffectPoint() : nullptr;
    if (point != nullptr)
        from = point->get_position() + Up() * -0.1f;
    else
        from = anchorAt + forward * (LaunchForward + 0.2f) + Up() * (LaunchUp + 0.6f);
    const int32_t count = ShotTargetCount(FirstTargetOnly);
    ActiveShots = 0;
    if (Live(CastFx))
    {
        // The offset is turned to the actor's facing: its z runs along forward and its y upward,
        // while its x is not used.
        CastFx->set_position(Actor->get_position() + forward * CastFxOffset.z + Up() * CastFxOffset.y);
        CastFx->get_gameObject()->SetActive(true);
        CastFx->set_forward(forward);
        PlayChildParticles(CastFx);
        LaunchHoming(CastFx, anchor);
    }
    co_yield launchWait;
    // No group is -1, so the first shot launched takes the branch with the sound and the longer
    // wait.
    int32_t lastGroup = -1;
    for (int32_t i = 0; i < count; ++i)
    {
        const GridCell cell = (*Targets)[i];
        // An empty cell starts no shot and costs no wait, but its index still counts in the
        // grouping.
        if (!effects->HasCellObject(cell))
            continue;
        for (int32_t w = 0; w < ShotsPerTarget; ++w)
        {
            // With VolleySize 2 and two shots per target, target 0 gives groups 0, 0, target 1
            // gives 0, 1 and target 2 gives 1, 2. The longer wait therefore follows shot 0 at
            // target 0, shot 1 at target 1 and shot 1 at target 2.
            const int32_t group = GroupOf(i, w, VolleySize);
            const Vector3f aim = effects->GetCellPosition(cell) + Up() * 0.3f;
            // Counted before the start because a flight without a projectile and with HitHold 0
            // never yields and may count itself down inside StartCoroutine.
            ++ActiveShots;
            StartCoroutine(FlyShot(cell, w, from, right, aim - from, aim));
            if (group == lastGroup)
                co_yield nullptr;
            else
            {
                effects->PlaySound(CastSound());
                co_yield volleyWait;
                lastGroup = group;
            }
        }
    }
    // ActiveShots can fall to zero between two volleys when flights are short, so the count alone
    // does not mean the launcher is done.
    AllLaunched = true;
}

cv::Coroutine SkillFxHomingVolley::FlyShot(GridCell cell, int32_t shot, Vector3f from, Vector3f right, Vector3f dir, Vector3f aim)
{
    EffectManager::GetInstance()->PlaySound(CastSound());
    VexraEngine::Transform* projectile = TakeShot(ShotPrefab);
    // With ArcUp 8, ArcSide 5, ArcBack -2 and SideSign 1 the shot leaves 8 up, 5 to the right and
    // twice dir backward. dir is not normalised, so a farther target gives a stronger backward
    // part.
    const Vector3f heading = ArcUp > 0.0f ? Up() * ArcUp + right * (ArcSide * SideSign) + dir * ArcBack
                                          : dir + right * (ArcSide * SideSign);
    // Successive shots swing to alternate sides and ever less: an ArcSide of 5 gives 5, -4, 3.2,
    // -2.56.
    SideSign *= -0.8f;
    if (projectile != nullptr)
    {
        projectile->set_position(from);
        projectile->set_forward(heading);
        projectile->get_gameObject()->SetActive(true);
        projectile->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
        PlayChildParticles(projectile);
        ShotFlight flight;
        flight.position = from;
        flight.forward = projectile->get_forward();
        // A negative start delays the steering: from -1 at a SteerRate of 10 the shot flies
        // straight for about 0.1 s before it begins to turn.
        flight.steer = static_cast<float>(SteerStart);
        flight.speed = static_cast<float>(ShotSpeed);
        const Vector3f target = aim + Up() * 0.4f;
        const Vector3f start = target - from;
        Vector3f rest = start;
        // The flight ends when the shot passes the plane through the target at right angles to the
        // starting line, not when it touches the target. With start (0, 0, 5) and rest (0.3, 0,
        // -0.1) the dot product is -0.5, so a shot 0.3 to the side still ends instead of circling.
        while (Vector3::Dot(start, rest) > 0.0f)
        {
            rest = StepShot(projectile, target, FrameTime(), SteerRate, ShotAcceleration, flight);
            co_yield nullptr;
        }
    }
    // The hit uses aim, not the flight target 0.4 above it, and takes place even when there was no
    // projectile to fly.
    StartCoroutine(ImpactShot(cell, projectile, shot, aim));
}

Vector3f SkillFxHomingVolley::StepShot(VexraEngine::Transform* projectile, Vector3f target, float dt, int32_t steerRate,
                                       int32_t acceleration, ShotFlight& flight)
{
    const Vector3f rest = target - flight.position;
    flight.steer += dt * static_cast<float>(steerRate);
    if (flight.steer > 0.0f)
    {
        // rest keeps its full length, so a distant target pulls harder. With dt 0.02 and steer 5
        // the weight is 0.1: forward (0, 0, 1) and rest (10, 0, 0) give (1, 0, 0.9), a turn of
        // about 48 degrees in one frame.
        const Vector3f heading = flight.forward + (rest - flight.forward) * (dt * flight.steer);
        projectile->set_forward(heading);
        // The forward the write leaves: the heading's direction (a heading too short to turn to
        // keeps the rotation, which is read back then).
        const float length = Vector3::Magnitude(heading);
        flight.forward = length > kMinHeading ? heading * (1.0f / length) : projectile->get_forward();
    }
    if (acceleration > 0)
        flight.speed += dt * static_cast<float>(acceleration);
    // The absolute value keeps a shot with negative speed moving along its heading rather than
    // backward.
    flight.position = flight.position + flight.forward * (dt * std::fabs(flight.speed));
    projectile->set_position(flight.position);
    return rest;
}

cv::Coroutine SkillFxHomingVolley::ImpactShot(GridCell cell, VexraEngine::Transform* projectile, int32_t shot, Vector3f aim)
{
    if (Live(BurstFx))
    {
        BurstFx->set_position(SelfTransform->get_position());
        PlayChildParticles(BurstFx);
        LaunchHoming(BurstFx, Live(Actor) && Actor->get_childCount() > 0 ? Actor->GetChild(0) : nullptr);
    }
    HitShot(FirstTargetOnly, cell, ShotsPerTarget, shot, aim);
    if (HitHold > 0.0f)
        co_yield holdWait;
    if (Live(projectile))
        projectile->get_gameObject()->SetActive(false);
    // Falls only after the hold, so a lingering shot keeps the effect open, and falls whether or
    // not there was a projectile.
    --ActiveShots;
}

// --- the dropping volley ----------------------------------------------------------------------------

void SkillFxDropVolley::OnAwake()
{
    if (VolleySize <= 0)
        VolleySize = 1;
    if (Live(CastFx))
    {
        CastFxOffset = CastFx->get_localPosition();
        Detach(CastFx, true);
    }
    Detach(HitFx, true);
    launchWait = MakeWait(LaunchDelay);
    volleyWait = MakeWait(VolleyInterval);
    impactWait = MakeWait(ImpactDelay);
    hideWait = MakeWait(HideWait);
    if (HitCount <= 0)
        HitCount = 1;
    // In this mode the object itself is moved from cell to cell, so it is unparented to stop the
    // presenter's own movement from carrying it along.
    if (DirectMode && Live(ShotPrefab))
        ShotPrefab->get_transform()->set_parent(nullptr);
}

void SkillFxDropVolley::OnTargets(cv::List<GridCell>* cells)
{
    BeginVolley(cells);
    StartCoroutine(LaunchAll());
}

void SkillFxDropVolley::DisposeParts()
{
    DestroyPart(CastFx, true);
    DestroyPart(HitFx, true);
}

cv::Coroutine SkillFxDropVolley::LaunchAll()
{
    EffectManager* effects = EffectManager::GetInstance();
    const int32_t count = ShotTargetCount(FirstTargetOnly);
    if (Live(CastFx))
    {
        CastFx->set_position(SelfTransform->get_position() + CastFxOffset);
        CastFx->get_gameObject()->SetActive(true);
        CastFx->set_rotation(VexraEngine::Quaternion::get_identity());
        PlayChildParticles(CastFx);
    }
    if (LaunchDelay > 0.0f)
        co_yield launchWait;
    int32_t lastGroup = -1;
    for (int32_t i = 0; i < count; ++i)
    {
        const GridCell cell = (*Targets)[i];
        if (!effects->HasCellObject(cell))
            continue;
        const Vector3f position = effects->GetCellPosition(cell);
        ++ActiveShots;
        if (DirectMode && Live(ShotPrefab))
        {
            ShotPrefab->SetActive(true);
            ShotPrefab->get_transform()->set_position(position);
            PlayChildParticles(ShotPrefab->get_transform());
            StartCoroutine(ImpactDrop(cell, ShotPrefab->get_transform(), position));
        }
        else
            StartCoroutine(FlyDrop(cell, position));
        // With VolleySize 3, targets 0 to 2 form group 0 and 3 to 5 group 1. If target 3 is empty,
        // target 4 is the first of its group and brings the sound and the wait.
        const int32_t group = i / VolleySize;
        if (group == lastGroup)
            co_yield nullptr;
        else
        {
            effects->PlaySound(CastSound());
            co_yield volleyWait;
            lastGroup = group;
        }
    }
    AllLaunched = true;
}

cv::Coroutine SkillFxDropVolley::FlyDrop(GridCell cell, Vector3f position)
{
    VexraEngine::Transform* projectile = TakeShot(ShotPrefab);
    if (RandomSpawn)
    {
        const int32_t x = VexraEngine::Random::Range(-3, 3);
        const int32_t z = VexraEngine::Random::Range(-3, 3);
        // This overwrites a field shared by all drops, which works because the offset is used
        // below before this coroutine yields. x and z are whole numbers from -3 to 2, as the upper
        // bound is left out.
        SpawnOffset = Vector3f(static_cast<float>(x), 7.0f, static_cast<float>(z));
    }
    if (projectile != nullptr)
    {
        projectile->set_position(position + SpawnOffset);
        if (FaceDown)
            projectile->set_forward(SpawnOffset * -1.0f);
        else
            projectile->set_rotation(VexraEngine::Quaternion::Euler(0.0f, static_cast<float>(VexraEngine::Random::Range(0, 360)), 0.0f));
        projectile->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
        projectile->get_gameObject()->SetActive(true);
        PlayChildParticles(projectile);
        float speed = static_cast<float>(ShotSpeed);
        while (!SamePoint(projectile->get_position(), position))
        {
            const float dt = FrameTime();
            // Speed grows before the move: ShotSpeed 10, ShotAcceleration 5 and a 0.02 s frame
            // give 10.1 and a first step of 0.202.
            speed += dt * static_cast<float>(ShotAcceleration);
            projectile->set_position(Vector3::MoveTowards(projectile->get_position(), position, dt * speed));
            co_yield nullptr;
        }
    }
    StartCoroutine(ImpactDrop(cell, projectile, position));
}

void SkillFxDropVolley::HitOnce(GridCell cell, int32_t hit, Vector3f position)
{
    if (Live(HitFx))
    {
        HitFx->set_position(position);
        HitFx->get_gameObject()->SetActive(true);
        PlayChildParticles(HitFx);
    }
    HitShot(FirstTargetOnly, cell, HitCount, hit, position);
}

cv::Coroutine SkillFxDropVolley::ImpactDrop(GridCell cell, VexraEngine::Transform* projectile, Vector3f position)
{
    // Read before any wait, because in DirectMode the launcher may have moved the shared object to
    // the next target by the time the delay is over.
    const Vector3f at = Live(projectile) ? projectile->get_position() : position;
    if (ImpactDelay > 0.0f)
        co_yield impactWait;
    if (HitCount > 1)
        for (int32_t k = 0; k < HitCount; ++k)
        {
            HitOnce(cell, k, at);
            co_yield volleyWait;
        }
    else
        HitOnce(cell, 0, at);
    VexraEngine::Transform* blink = BlinkChild && Live(projectile) && projectile->get_childCount() > 0 ? projectile->GetChild(0) : nullptr;
    if (blink != nullptr)
        blink->get_gameObject()->SetActive(false);
    co_yield hideWait;
    // The child is shown again before the shot is put away, so a pooled copy does not return with
    // it still hidden.
    if (blink != nullptr && Live(blink))
        blink->get_gameObject()->SetActive(true);
    // The shared object is neither shrunk nor hidden, since other targets may be using it; only
    // the count falls.
    if (DirectMode)
    {
        --ActiveShots;
        co_return;
    }
    // A ShrinkSpeed of zero would never reach EndScale, so shrinking is skipped then. From (1, 1,
    // 1) to zero is a distance of about 1.73, roughly 0.17 s at speed 10; FlyDrop restores the
    // full scale on reuse.
    if (Live(projectile) && ShrinkSpeed > 0.0f)
        while (Live(projectile) && !SamePoint(projectile->get_localScale(), EndScale))
        {
            co_yield nullptr;
            projectile->set_localScale(Vector3::MoveTowards(projectile->get_localScale(), EndScale, ShrinkSpeed * FrameTime()));
        }
    if (Live(projectile))
        projectile->get_gameObject()->SetActive(false);
    --ActiveShots;
}
}  // namespace Game
