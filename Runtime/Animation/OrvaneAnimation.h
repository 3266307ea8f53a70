#pragma once
// The animation module's service object (IAnimation, Runtime/Objects/AnimationInterface.h),
// published in the module slot while the module runs (InitializeAnimationModule /
// CleanupAnimationModule). Modules reach the animator only through it; every caller checks the
// slot, which is null before the start and after the clean-up.
//
//   - GetAnimatorType: the Animator class.
//   - RegisterPropertyBinding: into the binding cache (AnimationBindingRegistry.h).
//   - MatchSkeletonBones: the avatar skeleton nodes of bone path hashes (the first node of each
//     id, 16 bits), only for an animator whose transform hierarchy was optimised away; false
//     (nothing written) for one that keeps its hierarchy, or without an avatar skeleton; true for
//     count 0. The first hash no node has is written as -1 and logs "The input bones do not match
//     the skeleton of the Avatar(%s)..." (the avatar's name, "NULL" without one, on its id);
//     entries after it are left as they were.
//   - GetAnimatorFence: empty: the animator's passes wait for their own jobs before they
//     return, so nothing is in flight between passes.
//   - Add/RemoveEventCallback: the users of an animator, told kAnimatorBindingsCleared when its
//     run-time data is released (NotifyAnimatorBindingsCleared).
//
// AnimatorSkinningJob, published beside it (SetAnimatorSkinningJob), fills a skinning record from
// the animator's global skeleton pose (Animator::GetSkeletonGlobalPose): with skipRoot the nodes'
// global matrices; otherwise each node relative to the root node ([R⁻¹ | R⁻¹ · −t] of the root's
// global rotation and position) times the bone's bind pose when the record holds shared mesh
// data. Every matrix's last row is (0, 0, 0, 1). Without a pose: "no animated pose. thread
// failure." and identity matrices. With release set it drops the mesh data's reference and frees
// the record.
// Main thread, but the skinning job (any thread, behind the animator's fence).
// The component class first: the interface header names it by a plain declaration.
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/AnimationInterface.h"

class Animator;

IAnimation& GetOrvaneAnimation();
// Tells the animator's registered users that their bindings to its skeleton are gone.
void NotifyAnimatorBindingsCleared(Animator& animator);
// The skinning job (an AnimatorSkinningJobData).
void AnimatorSkinningJob(void* jobData);
