#pragma once
// The animation module's service object (IAnimation, Runtime/Objects/AnimationInterface.h),
// published in the module slot while the module runs (InitializeAnimationModule /
// CleanupAnimationModule). Modules reach the animator only through it; every caller checks the
// slot, which is null before the start and after the clean-up.
//
//   - GetAnimatorType: the Animator class.
//   - RegisterPropertyBinding: into the binding cache (AnimationBindingRegistry.h).
//   - GetSkeletonIndices: the avatar skeleton nodes of bone path hashes, only for an animator
//     whose transform hierarchy was optimised away; false (nothing written) for one that keeps
//     its hierarchy, or without an avatar skeleton. A hash no node has logs "The input bones do
//     not match the skeleton of the Avatar(%s)...", entries after it left as they were.
//   - GetEvaluationFence: empty: the animator's passes wait for their own jobs before they
//     return, so nothing is in flight between passes.
//   - ComputeMatrices: the animated pose of an optimised hierarchy is not kept yet: one error
//     "no animated pose. thread failure." and identity matrices.
//   - Add/RemoveEventCallback: the users of an animator, told kAnimatorBindingsCleared when its
//     run-time data is released (NotifyAnimatorBindingsCleared).
// Main thread, but ComputeMatrices (any thread).
// The component class first: the interface header names it by a plain declaration.
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/AnimationInterface.h"

class Animator;

IAnimation& GetOrvaneAnimation();
// Tells the animator's registered users that their bindings to its skeleton are gone.
void NotifyAnimatorBindingsCleared(Animator& animator);
