#pragma once
// The humanoid description of an avatar: which skeleton node plays each of the 25 human bones
// (0 Hips … 9 UpperChest … 24 Jaw), the human skeleton and its default pose, both hands (15
// phalanges each, finger-major: Thumb, Index, Middle, Ring, Little × Proximal, Intermediate,
// Distal), attachment handles, colliders, the bone masses (the defaults add up to 1) and the
// twist, stretch and foot-spacing settings.
//
// Stored form "Human" (version 2): "m_RootX", "m_Skeleton", "m_SkeletonPose", "m_LeftHand",
// "m_RightHand" (offset pointers whose targets are stored in place; a null one is created with
// its defaults by every transfer kind, so a written record is always whole), "m_Handles",
// "m_ColliderArray" (vectors), "m_HumanBoneIndex", "m_HumanBoneMass", "m_ColliderIndex"
// (staticvectors of 25), eight floats, three bool flags, then aligned to 4. A default Human
// stores as 540 bytes. Version-1 data (24 bones, no UpperChest) read against its type tree gains
// UpperChest as −1 (entries 9..23 move to 10..24).
//
// The indexes are stored data: CheckHuman says whether they fit a skeleton before the humanoid
// kernels use them.
#include <cstdint>

#include "Runtime/AnimationEvaluation/Skeleton.h"

namespace orvane::human
{
constexpr int kHumanBoneCount = 25;
constexpr int kHandBoneCount = 15;

enum HumanBone
{
    kHips = 0,
    kLeftUpperLeg,
    kRightUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
    kLeftFoot,
    kRightFoot,
    kSpine,
    kChest,
    kUpperChest,
    kNeck,
    kHead,
    kLeftShoulder,
    kRightShoulder,
    kLeftUpperArm,
    kRightUpperArm,
    kLeftLowerArm,
    kRightLowerArm,
    kLeftHand,
    kRightHand,
    kLeftToes,
    kRightToes,
    kLeftEye,
    kRightEye,
    kJaw,
};

#define VEXRA_BLOB_RECORD(name)                                     \
    static constexpr bool kMightContainPPtr = false;                \
    static const char* GetTypeString() { return name; }             \
    template <class TransferFunction>                               \
    void Transfer(TransferFunction& transfer);

struct Hand
{
    int32_t m_HandBoneIndex[kHandBoneCount];
    Hand();
    VEXRA_BLOB_RECORD("Hand")
};

struct alignas(16) Handle
{
    math::xform m_X;
    uint32_t m_ParentHumanIndex = 0xFFFFFFFFu;
    uint32_t m_ID = 0xFFFFFFFFu;
    VEXRA_BLOB_RECORD("Handle")
};

struct alignas(16) Collider
{
    math::xform m_X;
    uint32_t m_Type = 1;
    uint32_t m_XMotionType = 0;
    uint32_t m_YMotionType = 0;
    uint32_t m_ZMotionType = 0;
    float m_MinLimitX = 0.0f;
    float m_MaxLimitX = 0.0f;
    float m_MaxLimitY = 0.0f;
    float m_MaxLimitZ = 0.0f;
    VEXRA_BLOB_RECORD("Collider")
};

struct alignas(16) Human
{
    math::xform m_RootX;
    OffsetPtr<skeleton::Skeleton> m_Skeleton;
    OffsetPtr<skeleton::SkeletonPose> m_SkeletonPose;
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    uint32_t m_HandlesCount = 0;
    OffsetPtr<Handle> m_Handles;
    uint32_t m_ColliderCount = 0;
    OffsetPtr<Collider> m_ColliderArray;
    int32_t m_HumanBoneIndex[kHumanBoneCount];
    float m_HumanBoneMass[kHumanBoneCount];
    int32_t m_ColliderIndex[kHumanBoneCount];
    float m_Scale = 1.0f;
    float m_ArmTwist = 0.5f;
    float m_ForeArmTwist = 0.5f;
    float m_UpperLegTwist = 0.5f;
    float m_LegTwist = 0.5f;
    float m_ArmStretch = 0.05f;
    float m_LegStretch = 0.05f;
    float m_FeetSpacing = 0.0f;
    bool m_HasLeftHand = false;
    bool m_HasRightHand = false;
    bool m_HasTDoF = false;

    Human();
    VEXRA_BLOB_RECORD("Human")
};
#undef VEXRA_BLOB_RECORD

// The bones a humanoid cannot do without: Hips, both legs and feet, Spine, Head, both upper and
// lower arms and hands. Chest, UpperChest, Neck, shoulders, toes, eyes and jaw may be absent.
bool IsRequiredHumanBone(int bone);

// Null when every bone, finger and collider index of the human fits the skeleton (and its
// collider array) and every required bone is present; else the reason.
const char* CheckHuman(const Human& human, const skeleton::Skeleton& skeleton);
}  // namespace orvane::human
