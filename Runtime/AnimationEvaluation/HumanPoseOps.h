#pragma once
// Operations on humanoid poses in muscle space (HumanPose.h): reset, copy (whole or masked),
// composition and difference, scaling, mirroring, weighted sums and masked blending and additive
// layering. Pure functions of their arguments; nothing allocates. The root and the goals' m_X
// combine as transforms (Skeleton.h's composition), muscles and translation offsets as numbers;
// goal weights and hints, the look-at values and the hands' grab records are left alone.
//
// HumanPoseMask: 70 bits in three words (bit i in word i / 32): 0 root, 1..55 body muscles,
// 56..59 goals, 60 and 61 the left and right hands' finger muscles, 62..69 translation offsets.
#include <cstdint>

#include "Runtime/AnimationEvaluation/HumanPose.h"

namespace orvane::human
{
struct HumanPoseMask
{
    uint32_t word[3] = {0, 0, 0};

    bool Test(int bit) const { return (word[bit / 32] >> (bit % 32)) & 1u; }
    void Set(int bit) { word[bit / 32] |= 1u << (bit % 32); }
    bool operator==(const HumanPoseMask& o) const { return word[0] == o.word[0] && word[1] == o.word[1] && word[2] == o.word[2]; }
};
HumanPoseMask FullHumanPoseMask();

void HumanPoseSetIdentity(HumanPose& pose);
void HumanPoseClearForSum(HumanPose& pose);
// With bit 0 of the flag set, the root and goals stay as they are.
void HumanPoseCopy(HumanPose& destination, const HumanPose& source, int flag);
void HumanPoseCopyMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
void HumanPoseClearUnmasked(HumanPose& pose, const HumanPoseMask& mask);
void HumanPoseCompose(HumanPose& destination, const HumanPose& a, const HumanPose& b);
void HumanPoseRelative(HumanPose& destination, const HumanPose& a, const HumanPose& b);
void HumanPoseScale(HumanPose& destination, const HumanPose& source, float weight);
void HumanPoseMirror(HumanPose& pose);
void HumanPoseAccumulate(HumanPose& sum, const HumanPose& source, float weight);
void HumanPoseFinishSum(HumanPose& sum, const float* totalWeight);
void HumanPoseBlendMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float weight);
void HumanPoseAddMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float weight);
}  // namespace orvane::human
