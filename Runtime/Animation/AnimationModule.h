#pragma once
// The animation module: the update lists of the legacy Animation components and their two
// player-loop stages, the network state provider, the clip-change hook, the binder of script-field
// curves (Legacy/AnimationScriptFieldBinding.h), the stored-field renames, and the module's table
// of managed classes.
//
//     InitializeAnimationModule();                         // module start-up
//     SetAnimationStageQueries(&GetFramePlayingFlag, &GetPlayingFlag);   // by the player (above)
//     PlayerLoopSlots[kAnimationFrameStageSlot] = &AnimationFrameStage;   // after Update (56)
//     PlayerLoopSlots[kAnimationFixedStageSlot] = &AnimationFixedStage;   // after FixedUpdate (37)
//     ...
//     CleanupAnimationModule();
//
// Components join the front of the frame list (or the fixed list when they animate physics) while
// they may update; a stage walks a detached copy of its list from the back, putting each
// component back at the front before advancing it, so components run in the order they joined and
// may leave or join during the walk. Main thread only.
#include <cstdint>

class ScriptCache;
namespace cv
{
class Class;
}

inline constexpr int32_t kAnimationFrameStageSlot = 61;
inline constexpr int32_t kAnimationFixedStageSlot = 39;

void InitializeAnimationModule();
void CleanupAnimationModule();
bool IsAnimationModuleInitialized();

// The player's playing flags: the frame's, which the stages read (null: not playing), and the
// player's own, which components read when they wake or join their list (null: the frame's). A
// scene loaded before the first frame (the player's first scene) thus starts its default clips.
void SetAnimationStageQueries(bool (*framePlaying)(), bool (*playerPlaying)() = nullptr);
// The two stages: while the frame plays, advance the fixed list inside a fixed step and the frame
// list otherwise.
void AnimationFrameStage();
void AnimationFixedStage();
// The walk of the list the time manager's state selects, at its current time.
void UpdateAnimationList();
// How many components the frame or fixed list holds (diagnostics and tests).
int32_t CountLinkedAnimations(bool fixed);

// The managed classes animation code needs, looked up by name in "VexraEngine.dll" once and again
// after each rebuild of the scripting runtime's class tables; null entries for classes not found
// (required ones are reported as "Unable to find type [%s]%s.%s").
struct AnimationManagedClassTable
{
    cv::Class* animationEvent;
    cv::Class* animationState;
    cv::Class* animator;
    cv::Class* animatorClipInfo;
    cv::Class* animatorControllerParameter;
    cv::Class* animatorStateInfo;
    cv::Class* animatorTransitionInfo;
    cv::Class* animationClipPlayable;
    cv::Class* animationLayerMixerPlayable;
    cv::Class* animationMixerPlayable;
    cv::Class* animationOffsetPlayable;
    cv::Class* animationPlayable;
    cv::Class* animatorControllerPlayable;
    cv::Class* humanBone;
    cv::Class* sharedBetweenAnimatorsAttribute;
    cv::Class* skeletonBone;
    cv::Class* stateMachineBehaviour;
};
const AnimationManagedClassTable& GetAnimationManagedClassTable();
void BuildAnimationManagedClassTable();
void ClearAnimationManagedClassTable();

// Marks a script cache as a state machine behaviour and as shared between animators from its
// class (the module's callback on the script-cache-built event).
void OnScriptCacheCreated(ScriptCache& cache);

// The stored-field renames of the module: "m_PlayFixedFrameRate" -> "m_AnimatePhysics" and
// "m_AnimateIfVisible" -> "m_AnimateOnlyIfVisible" on "Animation", "m_ID" -> "m_PathID" on
// "StateConstant", "m_HumanLayerArray" -> "m_LayerArray" on "ControllerConstant".
void RegisterAnimationFieldRenames();
