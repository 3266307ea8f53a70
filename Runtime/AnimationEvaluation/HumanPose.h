#pragma once
// The humanoid pose records of the animation constants: a limb's IK goal (HumanGoal), a hand's
// finger pose (HandPose) and a whole pose or pose delta (HumanPose). Their arrays have fixed
// capacities (4 goals LeftFoot, RightFoot, LeftHand, RightHand; 20 finger values finger-major,
// fingers Thumb..Little, degrees "1 Stretched", "Spread", "2 Stretched", "3 Stretched"; 55 muscles;
// 8 translation degrees of freedom of Spine, Chest, UpperChest, Neck, LeftUpperLeg,
// RightUpperLeg, LeftShoulder, RightShoulder), so a pose copies bytewise and lives in blobs.
//
// Stored form: fields in declaration order; each array a "staticvector" whose write emits the
// full capacity as its count; a read keeps at most the capacity (surplus stored elements are
// passed over) and leaves the elements past a shorter stored count as they were. Stored sizes:
// HumanGoal 64, HandPose 140, HumanPose 932 bytes.
#include <cstdint>

#include "Runtime/AnimationEvaluation/AnimationMath.h"

namespace orvane::human
{
constexpr int kGoalCount = 4;
constexpr int kHandDoFCount = 20;
constexpr int kMuscleCount = 55;
constexpr int kTDoFCount = 8;

struct HumanGoal
{
    math::xform m_X;
    float m_WeightT = 0.0f;
    float m_WeightR = 0.0f;
    math::float3 m_HintT;
    float m_HintWeightT = 0.0f;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "HumanGoal"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct HandPose
{
    math::xform m_GrabX;
    float m_DoFArray[kHandDoFCount] = {};
    float m_Override = 0.0f;
    float m_CloseOpen = 0.0f;
    float m_InOut = 0.0f;
    float m_Grab = 0.0f;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "HandPose"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct HumanPose
{
    math::xform m_RootX;
    math::float3 m_LookAtPosition;
    math::float4 m_LookAtWeight;
    HumanGoal m_GoalArray[kGoalCount];
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    float m_DoFArray[kMuscleCount] = {};
    math::float3 m_TDoFArray[kTDoFCount];

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "HumanPose"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Every transform identity, every weight and value 0 (the default construction).
void ResetHumanPose(HumanPose& pose);
}  // namespace orvane::human
