#pragma once
// The two volley presenters, whose projectiles fly as coroutines of their own and are pooled as
// inactive children of the presenter (reused across uses); both end through SkillFxVolley's
// per-frame check, 0.5 s after the last shot landed.
//
// SkillFxHomingVolley fires ShotsPerTarget shots from the actor at each occupied target, in
// volleys of VolleySize: shot w at target i belongs to group ((i + 1) * (w + 1) - 1) / VolleySize;
// the first shot of a group is followed by the cast sound and VolleyInterval, the others by one
// frame. A shot leaves on an arc (its side SideSign, which is multiplied by -0.8 after every
// launch and never reset), steers toward its aim with a weight growing by SteerRate a second,
// hits (HitCell, or HitCells on every target with FirstTargetOnly), lingers HitHold and returns
// to the pool. No acting unit: the effect ends at once.
//
// SkillFxDropVolley drops a copy of ShotPrefab from SpawnOffset above each occupied target (group
// i / VolleySize), hits it HitCount times (VolleyInterval after each when more than one), waits
// HideWait and shrinks it to EndScale; in DirectMode the one ShotPrefab object jumps from target
// to target and stays shown.
//
// A presenter without a projectile prefab still hits every target where the shot would land, so
// the battle goes on.
#include <cstdint>

#include "Game/Scene/SkillFx/SkillFxPresenter.h"

namespace Game
{
class SkillFxHomingVolley final : public SkillFxVolley
{
public:
    int32_t ShotSpeed = 10;
    int32_t ShotAcceleration = 0;
    int32_t SteerStart = -1;
    int32_t SteerRate = 10;
    int32_t ShotsPerTarget = 1;
    float VolleyInterval = 0.12f;
    float LaunchDelay = 0.0f;
    float HitHold = 1.0f;
    bool FirstTargetOnly = false;
    bool FromEffectPoint = true;
    float LaunchUp = 0.0f;
    float LaunchForward = 0.0f;
    int32_t VolleySize = 1;
    VexraEngine::Transform* CastFx = nullptr;
    VexraEngine::Transform* BurstFx = nullptr;
    float ArcUp = 8.0f;
    float ArcSide = 5.0f;
    float ArcBack = -2.0f;
    VexraEngine::GameObject* ShotPrefab = nullptr;
    VexraEngine::WaitForSeconds* launchWait = nullptr;
    VexraEngine::WaitForSeconds* volleyWait = nullptr;
    VexraEngine::WaitForSeconds* holdWait = nullptr;
    Vector3f CastFxOffset = Vector3f::zero;
    VexraEngine::Transform* Actor = nullptr;
    float SideSign = 1.0f;

    // The volley group of shot w at target i.
    static int32_t GroupOf(int32_t target, int32_t shot, int32_t volleySize) { return ((target + 1) * (shot + 1) - 1) / volleySize; }
    // A shot in flight as its coroutine keeps it: where it is, its unit heading (the transform's
    // forward), the steering weight and the speed. The shot's transform is only written during
    // the flight (nothing else moves a pooled shot), so a frame reads no transform.
    // The shortest heading the forward write turns to (the engine's look rotation's).
    static constexpr float kMinHeading = 1e-5f;
    struct ShotFlight
    {
        Vector3f position;
        Vector3f forward;
        float steer = 0.0f;
        float speed = 0.0f;
    };
    // One frame of a shot's flight: the steering weight grows, the heading blends toward the
    // remaining vector (unclamped, then written as the forward, which normalises it), the speed
    // grows while the acceleration is positive, and the shot moves along its heading. The
    // remaining vector as measured before the move is the answer (the flight ends once it turns
    // against the first).
    static Vector3f StepShot(VexraEngine::Transform* projectile, Vector3f target, float dt, int32_t steerRate,
                             int32_t acceleration, ShotFlight& flight);

    CV_CLASS(SkillFxHomingVolley, SkillFxVolley,
             CV_SERIALIZED(ShotSpeed, ShotAcceleration, SteerStart, SteerRate, ShotsPerTarget, VolleyInterval, LaunchDelay,
                           HitHold, FirstTargetOnly, FromEffectPoint, LaunchUp, LaunchForward, VolleySize, CastFx, BurstFx,
                           ArcUp, ArcSide, ArcBack, ShotPrefab),
             CV_NONSERIALIZED(launchWait, volleyWait, holdWait, CastFxOffset, Actor, SideSign));

protected:
    void OnAwake() override;
    void OnTargets(cv::List<GridCell>* cells) override;
    void DisposeParts() override;

private:
    cv::Coroutine FireVolley();
    cv::Coroutine FlyShot(GridCell cell, int32_t shot, Vector3f from, Vector3f right, Vector3f dir, Vector3f aim);
    cv::Coroutine ImpactShot(GridCell cell, VexraEngine::Transform* projectile, int32_t shot, Vector3f aim);
};

class SkillFxDropVolley final : public SkillFxVolley
{
public:
    VexraEngine::GameObject* ShotPrefab = nullptr;
    float LaunchDelay = 0.0f;
    float VolleyInterval = 0.12f;
    int32_t HitCount = 1;
    float ImpactDelay = 0.0f;
    float HideWait = 0.2f;
    int32_t ShotSpeed = 10;
    int32_t ShotAcceleration = 5;
    bool FirstTargetOnly = false;
    bool FaceDown = false;
    bool BlinkChild = false;
    bool RandomSpawn = false;
    bool DirectMode = false;
    int32_t VolleySize = 1;
    VexraEngine::Transform* CastFx = nullptr;
    VexraEngine::Transform* HitFx = nullptr;
    Vector3f SpawnOffset{0.0f, 5.0f, 0.0f};
    float ShrinkSpeed = 10.0f;
    Vector3f EndScale{0.0f, 0.0f, 0.0f};
    Vector3f CastFxOffset = Vector3f::zero;
    VexraEngine::WaitForSeconds* launchWait = nullptr;
    VexraEngine::WaitForSeconds* volleyWait = nullptr;
    VexraEngine::WaitForSeconds* impactWait = nullptr;
    VexraEngine::WaitForSeconds* hideWait = nullptr;

    CV_CLASS(SkillFxDropVolley, SkillFxVolley,
             CV_SERIALIZED(ShotPrefab, LaunchDelay, VolleyInterval, HitCount, ImpactDelay, HideWait, ShotSpeed,
                           ShotAcceleration, FirstTargetOnly, FaceDown, BlinkChild, RandomSpawn, DirectMode, VolleySize,
                           CastFx, HitFx, SpawnOffset, ShrinkSpeed, EndScale),
             CV_NONSERIALIZED(CastFxOffset, launchWait, volleyWait, impactWait, hideWait));

protected:
    void OnAwake() override;
    void OnTargets(cv::List<GridCell>* cells) override;
    void DisposeParts() override;

private:
    cv::Coroutine LaunchAll();
    cv::Coroutine FlyDrop(GridCell cell, Vector3f position);
    cv::Coroutine ImpactDrop(GridCell cell, VexraEngine::Transform* projectile, Vector3f position);
    void HitOnce(GridCell cell, int32_t hit, Vector3f position);
};
}  // namespace Game
