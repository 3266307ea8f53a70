#pragma once
// The 161 animated values of a muscle clip by name: "MotionT.x" … "MotionQ.w" (0-6), "RootT.x" …
// "RootQ.w" (7-13), the goals' "LeftFootT.x" … "RightHandQ.w" (14-41), the 55 muscles (42-96),
// "LeftHand.Thumb.1 Stretched" … (97-116), "RightHand…" (117-136) and "SpineTDOF.x" …
// "RightShoulderTDOF.z" (137-160). Curves name them by the CRC-32 of the name.
#include <cstdint>

namespace orvane::animation
{
// The index of the value whose name has this CRC-32, or -1. The table is built on first use
// (safe from any thread) and is constant afterwards.
int32_t FindAnimatedValueIndex(uint32_t nameHash);
// The name of an index below 161 (null otherwise), written into buffer (at least 64 bytes).
const char* GetAnimatedValueName(int32_t index, char* buffer);
}  // namespace orvane::animation
