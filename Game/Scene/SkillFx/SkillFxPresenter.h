#pragma once
// The shared part of the skill effect presenters: the behaviour on a skill's effect object (a
// unit's slot marker, "Battle/SlotMarkers/" + the skill's asset name) beside its SkillFxSettings,
// which plays the skill's choreography and hands every hit to the effect manager.
//
//     marker (inactive)                       the play controller places, turns and activates it,
//     + Game.SkillFxSettings HitEffectIndex=0  then sends EffectNames::kTargetsMessage (a
//     + Game.SkillFxStraightShot Projectile=.. cv::List<GridCell>) and kLevelMessage (a boxed int)
//
// Messages (by name, no receiver required): kTargetsMessage stores the cells and starts the
// choreography (OnTargets); a second one while an effect runs starts a second choreography.
// kLevelMessage has receivers only on the presenters that keep the level. kHideMessage, sent by
// EffectManager::NotifyActionDone in battle, deactivates the object; kDisposeMessage (a preview)
// destroys the detached effect objects (DisposeParts: each presenter's own list, with the
// engine's 1 s delayed destroy or at once) and then the object itself.
//
// Start-up (Awake, the engine's first message) caches SelfTransform and Settings and makes each
// delay's wait object once (MakeWait), so a delay changed later does not change its wait. The
// presenters never ask for the mode: the effect manager alone tells battle from preview.
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Player/Stages/GridCell.h"
#include "Game/Scene/SkillFx/SkillFxSettings.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/AnimationClasses.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{

class SkillFxPresenter : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::Transform* SelfTransform = nullptr;
    SkillFxSettings* Settings = nullptr;
    cv::List<GridCell>* Targets = cv::New<cv::List<GridCell>>();

    void Awake();
    void TargetsMessage(System::Object* cells);
    void HideMessage();
    void DisposeMessage();

    // Plays the particle system of each direct child in index order, skipping a child without one
    // (the presenters' prefabs give most children one; a bare child is no fault).
    static void PlayChildParticles(VexraEngine::Transform* parent);
    // The engine's vector comparison (squared distance under 1e-10).
    static bool SamePoint(const Vector3f& a, const Vector3f& b);
    static bool Live(const System::Object* object);
    static Vector3f Up() { return Vector3f(0.0f, 1.0f, 0.0f); }
    // The speed of a legacy clip's state, when the animation has that clip.
    static void SetClipSpeed(VexraEngine::Animation* animation, const char* clip, float speed);
    // Destroys an effect object's game object (1 s later or at once); a missing one is skipped.
    static void DestroyPart(VexraEngine::Transform* part, bool delayed);
    // The homing of an effect object's particles: when a ParticleSplineEmitter is below the
    // object (itself included, active ones only), its target leaves its parent, stands at the
    // anchor's first child facing the anchor's forward, and the emitter launches its particles.
    static void LaunchHoming(VexraEngine::Transform* effect, VexraEngine::Transform* anchor);
    // Detaches an effect object from the presenter (it keeps its world pose) and hides it.
    static void Detach(VexraEngine::Transform* part, bool hide);

    CV_CLASS(SkillFxPresenter, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(SelfTransform, Settings, Targets),
             CV_METHODS(Awake, TargetsMessage, HideMessage, DisposeMessage));

protected:
    // Each presenter's start-up after the shared one, its answer to the targets and the effect
    // objects its disposal destroys before the object itself.
    virtual void OnAwake() {}
    virtual void OnTargets(cv::List<GridCell>* cells) { (void)cells; }
    virtual void DisposeParts() {}
    static VexraEngine::WaitForSeconds* MakeWait(float seconds) { return cv::New<VexraEngine::WaitForSeconds>(seconds); }
    // The cell list a message carries (an empty list for anything else).
    static cv::List<GridCell>* CellsOf(System::Object* cells);
    // Ends the effect on this object through the effect manager (at once or after the seconds).
    void EndEffect();
    void EndEffectAfter(float seconds);
    GridCell FirstTarget() const { return Targets->get_Count() > 0 ? (*Targets)[0] : GridCell{}; }
    int32_t HitEffectIndex() const;
    VexraEngine::AudioClip* CastSound() const;
    VexraEngine::AudioClip* HitSound() const;
};

// The state the two volley presenters share: the shots in flight and whether the last one left;
// Update ends the effect 0.5 s after both say so.
class SkillFxVolley : public SkillFxPresenter
{
public:
    static constexpr float kEndDelay = 0.5f;
    int32_t ActiveShots = 0;
    bool AllLaunched = false;

    void Update();
    CV_CLASS(SkillFxVolley, SkillFxPresenter, CV_NONSERIALIZED(ActiveShots, AllLaunched), CV_METHODS(Update));

protected:
    // A new use: the counters reset, the cells kept.
    void BeginVolley(cv::List<GridCell>* cells);
    // The targets shot at: all of them, or the first only.
    int32_t ShotTargetCount(bool firstOnly) const;
    // One hit of a shot: on its cell, or (first target only) on every target cell.
    void HitShot(bool firstOnly, GridCell cell, int32_t hitCount, int32_t hit, Vector3f at);
    // A free pooled projectile under the presenter, else a new copy of the prefab there.
    VexraEngine::Transform* TakeShot(VexraEngine::GameObject* prefab);
};
}  // namespace Game
