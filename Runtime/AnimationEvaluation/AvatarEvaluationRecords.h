#pragma once
// The run-time records an animator keeps beside its avatar's constant: the per-evaluation input,
// the memory that survives from frame to frame and the workspace reused every frame. Everything
// is allocated through the caller's allocator; creators initialize all they allocate and the
// destroyers accept null.
#include <cstdint>

#include "Runtime/AnimationEvaluation/AnimationMath.h"
#include "Runtime/AnimationEvaluation/AvatarConstant.h"
#include "Runtime/AnimationEvaluation/MotionOutput.h"
#include "Runtime/AnimationEvaluation/ValueArray.h"

namespace orvane::animation
{
struct AvatarInput
{
    float deltaTime = 0.0f;
    int32_t targetIndex = -1;  // the goal a target match follows; −1 none
    float targetTime = 1.0f;   // normalized time of the target match
    float pivotFactor = 1.0f;
    bool stabilizeFeet = false;
    bool linearVelocityBlending = false;  // mixing blends velocities rather than displacements
    bool excludeBasePose = false;
    bool runFootStabilization = false;  // written by the animator every frame before use
};

struct alignas(16) AvatarMemory
{
    math::xform m_AvatarX;
    math::xform m_LeftFootX;
    math::xform m_RightFootX;
    math::float4 m_Pivot;
    float m_PivotWeight = 0.5f;
    bool m_FirstEval = true;
    bool m_SkeletonPoseOutputReady = false;
};

// Scratch of one animator's evaluation: the values, their mask and the root motion (filled for one
// value layout), a pose of the avatar skeleton with a second one as scratch, and two human poses
// (the first for the copies retargeting takes, the second the evaluated pose whose goals drive IK).
struct AvatarWorkspace
{
    ValueArray* values = nullptr;
    ValueArrayMask* mask = nullptr;
    skeleton::SkeletonPose* skeletonPose = nullptr;
    skeleton::SkeletonPose* skeletonScratch = nullptr;
    MotionOutput* motion = nullptr;
    human::HumanPose* humanPoses[2] = {nullptr, nullptr};
};

// What an animator's evaluation hands on: three poses of the human's skeleton (a humanoid avatar
// with an avatar skeleton only), the avatar's new root transform and the pass flags.
struct AvatarOutput
{
    skeleton::SkeletonPose* skeletonPoses[3] = {nullptr, nullptr, nullptr};
    math::xform rootX;
    bool ikPass = false;
    bool writeSkeletonPose = false;
    bool flags[2] = {false, false};
};

AvatarInput* CreateAvatarInput(memory::Allocator& allocator);
AvatarMemory* CreateAvatarMemory(memory::Allocator& allocator);
// Without humanOnly the skeleton pose and its scratch whenever the avatar skeleton has nodes; with
// it only a humanoid avatar's skeleton pose (no scratch). A humanoid avatar also gets both human
// poses (identity).
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& avatar, bool humanOnly, memory::Allocator& allocator);
AvatarOutput* CreateAvatarOutput(const AvatarConstant& avatar, memory::Allocator& allocator);
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator);
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator);
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator);
// Clears the workspace first, then frees its poses.
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator);

// Values and mask from the layout; with withMotion a reset motion output too.
void FillAvatarWorkspace(AvatarWorkspace& workspace, bool withMotion, const ValueArrayConstant& valueConstant,
                         memory::Allocator& allocator);
void ClearAvatarWorkspace(AvatarWorkspace& workspace, memory::Allocator& allocator);

// An avatar constant over blobs the caller keeps (null arguments give null pointers): with a human
// and an avatar skeleton, the maps between the human's skeleton and the avatar skeleton; without a
// human but with a root-motion bone, the map from the root-motion skeleton to the avatar skeleton.
// An animator without an avatar asset uses one made from nothing (no skeletons, bone −1).
AvatarConstant* CreateAvatarConstant(const skeleton::Skeleton* avatarSkeleton, const skeleton::SkeletonPose* avatarSkeletonPose,
                                     const skeleton::SkeletonPose* defaultPose, const human::Human* human,
                                     const skeleton::Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex,
                                     const math::xform& rootMotionBoneX, memory::Allocator& allocator);
// Frees the index arrays it made and the record; the blobs stay the caller's.
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);

// A request to jump a layer's state machine to a state (zero: none).
struct GotoStateRequest
{
    int32_t stateID = 0;
    float normalizedTime = 0.0f;
    float transitionDuration = 0.0f;
    float transitionOffset = 0.0f;
    float fixedTime = 0.0f;
    bool fixedTimeFlag = false;
};

// What a controller playable takes each evaluation besides its parameters: the animator's speed
// and one GotoState request per layer (null for a controller without layers).
struct ControllerInput
{
    float speed = 1.0f;
    uint64_t reserved[2] = {};
    uint32_t layerCount = 0;
    GotoStateRequest* gotoStates = nullptr;
};

ControllerInput* CreateControllerInput(uint32_t layerCount, memory::Allocator& allocator);
void DestroyControllerInput(ControllerInput* input, memory::Allocator& allocator);

// m_FirstEval stays set only while every delta time has been 0.
void UpdateFirstEval(AvatarMemory& memory, float deltaTime);
}  // namespace orvane::animation
