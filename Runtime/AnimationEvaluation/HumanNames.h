#pragma once
// The names of the humanoid numbers, from one constant table of 92 strings in five groups:
// fingers (Thumb … Little), phalanges (Proximal, Intermediate, Distal), finger muscles
// ("1 Stretched", "Spread", "2 Stretched", "3 Stretched"; finger f's muscle k is entry 4f + k of
// a HandPose's m_DoFArray), the 25 human bones (Human.h's order) and the 55 body muscles
// (HumanPose's m_DoFArray order). The animated-value names (AnimatedValueNames.h) are built from
// the same table. The accessors trust their index to be inside its group.
//
// Also here: the bone of each translation degree of freedom, the two foot-goal bits of a pose mask
// (HumanPoseOps.h) and the process's humanoid curve names.
#include "Runtime/AnimationEvaluation/HumanPoseOps.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"

namespace orvane::human
{
constexpr int kFingerCount = 5;
constexpr int kPhalangeCount = 3;
constexpr int kFingerDoFCount = 4;

const char* FingerName(int finger);
const char* PhalangeName(int phalange);
const char* FingerDoFName(int dof);
const char* HumanBoneName(int bone);
const char* MuscleName(int muscle);

// The human bone of translation degree of freedom i (Spine, Chest, UpperChest, Neck,
// LeftUpperLeg, RightUpperLeg, LeftShoulder, RightShoulder), −1 outside 0..7.
int TDoFBoneIndex(int i);

// Bits 56 and 57 of a mask: the left and right feet's goals.
inline bool HumanPoseMaskLeftFootGoal(const HumanPoseMask& mask) { return mask.Test(56); }
inline bool HumanPoseMaskRightFootGoal(const HumanPoseMask& mask) { return mask.Test(57); }

// The humanoid curve names of the process (label DynamicArray): empty, without storage, until the
// animator's curve-name builder fills them; released at exit. Main thread only.
dynamic_array<core::string>& HumanCurveNames();
}  // namespace orvane::human
