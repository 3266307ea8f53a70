#pragma once
// The one game-wide player of prefab particle effects and one-shot sounds, and the switchboard
// between the scene objects and whichever stage is active: the field overlay screen (field mode)
// or the play controller. The stages set the field mode themselves when they take over; every
// stage-dependent call reads it at the moment of the call.
//
//     Game::EffectManager::GetInstance()->PlayEffect(0, position);     // kicks the stage too
//     Game::EffectManager::GetInstance()->NotifyActionDone(unitObject);
//
// The manager lives on its own object, kept across scene loads; GetInstance finds it in the loaded
// scenes or makes it. Position effects (slot i from EffectNames::kPositionEffectStem + i) go under
// the manager and live with it; target and spot effects stay at the scene root, so a scene load
// destroys them and the next request makes them anew. Index -1 plays nothing; a path that holds
// no prefab plays nothing (the next request tries again) and is logged once per path
// ("EffectManager: no effect prefab at <path>"). Effects 0 and 3 kick the stage (field: the
// screen's shake; play: the camera rig's bump) and play the stage's companion effect.
//
// Preview mode (SetPreviewMode, with a target set by SetPreviewTarget: a screen previewing a skill
// outside a battle) routes the stage-dependent calls to the target (IEffectPreviewTarget) instead:
// the stage model, focus and actor, the state hash, the animation restart, a hit's kick of effects
// 0 and 3 and the action done. Preview mode without a live target routes nothing.
//
// The stages and the battle grid sit above this layer: they are reached through EffectLink, which
// the layer above sets at start-up (Game/UI's registration). An unset entry does nothing and
// answers null, false or zero; unset `instantiate` loads the resource and instantiates it here,
// unset `sceneReady` counts as ready. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/AudioClasses.h"
#include "ScriptingAPI/AnimationClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class SceneObjectHandle;
class IEffectPreviewTarget;

struct EffectLink
{
    // The stage's kick for effects 0 and 3 (field: the overlay screen's shake; play: the camera
    // rig's bump on the main camera).
    void (*kickStage)(bool fieldMode) = nullptr;
    // Play mode, per cell: the play controller applies the cell action, then the camera bumps.
    void (*applyCellAction)(int32_t actionKind, GridCell cell, int32_t step) = nullptr;
    void (*bumpCamera)() = nullptr;
    // The stage hears of a finished action (field: the screen's follow restart; play:
    // OnActionDone with the object).
    void (*actionDone)(bool fieldMode, VexraEngine::GameObject* object) = nullptr;
    void (*restartStageAnimation)(bool fieldMode) = nullptr;
    VexraEngine::GameObject* (*stageActor)() = nullptr;
    VexraEngine::Transform* (*stageFocus)(bool fieldMode) = nullptr;
    VexraEngine::Transform* (*stageModel)(bool fieldMode) = nullptr;
    // The active stage's companion effect (two particle children).
    VexraEngine::Transform* (*companionEffect)(bool fieldMode) = nullptr;
    // The play controller's focus, which the companion faces in either mode.
    VexraEngine::Transform* (*playFocus)() = nullptr;
    // The battle grid: the top of the object standing in a cell, and that object.
    Vector3f (*cellTop)(GridCell cell) = nullptr;
    VexraEngine::GameObject* (*cellObject)(GridCell cell) = nullptr;
    // An instance of the prefab at a resource path (null when none).
    VexraEngine::GameObject* (*instantiate)(cv::Str path) = nullptr;
    bool (*sceneReady)() = nullptr;
    // The acting battle unit (play mode; null without one) and, for the skill effects that change
    // its model, its hand-over of the legacy animation to the effect (`on`) and back.
    System::Object* (*actorUnit)() = nullptr;
    void (*setUnitAnimation)(System::Object* unit, VexraEngine::Animation* animation) = nullptr;
    void (*setEffectControlsAnimation)(System::Object* unit, bool on) = nullptr;
    // The first inactive direct child of a transform (the free slot of a projectile pool); unset,
    // the manager's own search answers.
    VexraEngine::Transform* (*firstInactiveChild)(VexraEngine::Transform* parent) = nullptr;
    // A battle unit's partner and world position (the unit homing effect's aim), and the play
    // controller's continuation with its current actor.
    System::Object* (*unitPartner)(System::Object* unit) = nullptr;
    Vector3f (*unitPosition)(System::Object* unit) = nullptr;
    void (*continueActor)() = nullptr;

    bool IsSceneReady() const { return sceneReady == nullptr || sceneReady(); }
};

class EffectManager final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kSlotCount = 4;
    static constexpr int32_t kNoEffect = -1;
    static constexpr float kFieldCellHeight = 200.0f;
    static constexpr float kCompanionLift = 0.3f;

    // The position and target effects' slots (each a cv::Array<Transform*> of four, made on first
    // use; held as objects so that the class registers in programs without the engine's classes:
    // EffectSlots and TargetEffectSlots give them typed).
    System::Object* effectSlots = nullptr;
    System::Object* targetEffectSlots = nullptr;
    bool fieldMode = false;
    VexraEngine::Transform* spotEffectA = nullptr;
    VexraEngine::Transform* spotEffectB = nullptr;
    bool spotBusyA = false;
    bool spotBusyB = false;
    VexraEngine::Transform* auxEffect = nullptr;
    // The sound manager of the tagged sound object, found on first use.
    VexraEngine::MonoBehaviour* soundManager = nullptr;
    // The paths already logged as holding no prefab.
    cv::List<cv::Str>* missingPaths = cv::New<cv::List<cv::Str>>();

    static EffectManager* GetInstance();
    cv::Array<VexraEngine::Transform*>* EffectSlots();
    cv::Array<VexraEngine::Transform*>* TargetEffectSlots();
    static const EffectLink& Link();
    static void SetLink(const EffectLink& link);

    void Awake();
    void SetFieldMode(bool on) { fieldMode = on; }
    // The manager's flag, which a skill's area shown on the field clears (the effects that raise
    // it are not built yet).
    bool flag = false;
    void set_Flag(bool on) { flag = on; }
    bool get_Flag() const { return flag; }

    // Preview mode and its target (an object implementing IEffectPreviewTarget; held weakly in
    // spirit: a destroyed target routes nothing).
    bool previewMode = false;
    System::Object* previewTarget = nullptr;
    void SetPreviewMode(bool on) { previewMode = on; }
    bool GetPreviewMode() const { return previewMode; }
    void SetPreviewTarget(System::Object* target) { previewTarget = target; }
    // The target while preview mode is on and the target lives; else null.
    IEffectPreviewTarget* PreviewTarget();
    // The indexed position effect played where the transform stands (nothing for a dead one).
    void PlayIndexedEffect(VexraEngine::Transform* at, int32_t index);
    // The previewed model's animator state hash (0 outside preview mode).
    int32_t GetPreviewStateHash();

    void PlayEffect(int32_t index, Vector3f position);
    void PlayEffectAtTarget(VexraEngine::Transform* target, int32_t index);
    void PlaySpotEffectA(Vector3f position) { StartCoroutine(SpotRoutine(false, position)); }
    void PlaySpotEffectB(Vector3f position) { StartCoroutine(SpotRoutine(true, position)); }
    void PlaySound(VexraEngine::AudioClip* clip);
    void PlayEffectOnCells(int32_t index, cv::List<GridCell>* cells, VexraEngine::AudioClip* clip, int32_t actionKind,
                           int32_t step, Vector3f position);
    void PlayEffectOnCell(int32_t index, GridCell cell, VexraEngine::AudioClip* clip, int32_t actionKind, int32_t step,
                          Vector3f position);

    Vector3f GetCellPosition(GridCell cell);
    bool HasCellObject(GridCell cell);

    // The end of an object's action or skill effect: the stage (or preview) hears of it, then the
    // object, when it is active in the hierarchy, gets EffectNames::kDisposeMessage in the field
    // overlay or a screen's preview and EffectNames::kHideMessage in battle (no receiver needed).
    void NotifyActionDone(VexraEngine::GameObject* object);
    void NotifyAfterDelay(VexraEngine::GameObject* object, float seconds) { StartCoroutine(DelayedNotify(object, seconds)); }
    void RestartStageAnimation();
    VexraEngine::GameObject* GetStageActor();
    VexraEngine::Transform* GetStageFocus();
    VexraEngine::Transform* GetStageModel();
    static void SetHandleAnimation(SceneObjectHandle* handle, VexraEngine::Animation* animation);

    // What the skill effect presenters read of the acting unit: its transform (its first child the
    // model; null without an actor), the point its projectiles leave from (the stage's model part,
    // else the model anchor) and its battle unit (null in the field overlay and the previews).
    VexraEngine::Transform* GetActorTransform();
    VexraEngine::Transform* GetActorEffectPoint();
    System::Object* GetActorUnit();
    // The unit's legacy animation handed to the effect (or back with null); nothing for no unit.
    void SetUnitAnimation(System::Object* unit, VexraEngine::Animation* animation);
    void SetEffectControlsAnimation(System::Object* unit, bool on);
    // Whether the preview (field overlay or a screen's) is the stage: no hits reach a battle, every
    // cell counts as occupied and stands at (x, kFieldCellHeight, y).
    bool IsPreviewStage() { return fieldMode || PreviewTarget() != nullptr; }
    static VexraEngine::Transform* FirstInactiveChild(VexraEngine::Transform* parent);

    CV_CLASS(EffectManager, VexraEngine::MonoBehaviour,
             CV_NONSERIALIZED(effectSlots, targetEffectSlots, fieldMode, spotEffectA, spotEffectB, spotBusyA, spotBusyB,
                              auxEffect, soundManager, missingPaths, flag, previewMode, previewTarget),
             CV_METHODS(Awake, SetFieldMode, PlayEffect, PlayEffectAtTarget, PlaySpotEffectA, PlaySpotEffectB,
                        PlaySound, NotifyActionDone, NotifyAfterDelay, RestartStageAnimation, GetStageActor,
                        GetStageFocus, GetStageModel, SetPreviewMode, GetPreviewMode, SetPreviewTarget));

private:
    // An instance of the prefab at the path, or null (logged once per path).
    VexraEngine::Transform* MakeInstance(const char* path);
    VexraEngine::Transform* GetAuxEffect();
    cv::Coroutine SpotRoutine(bool second, Vector3f position);
    cv::Coroutine DelayedNotify(VexraEngine::GameObject* object, float seconds);
};
}  // namespace Game
