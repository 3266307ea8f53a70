/*
 * Translates between the index of an animated value, its text name and the CRC-32 of that name.
 * One flat string table supplies the parts, and GetAnimatedValueName puts them together by index
 * range. The hash table is filled by running that function over the indices and hashing the
 * results, so both directions follow the same naming rules. Changing a string or the order of the
 * table therefore changes which hashes are found.
 */
#include "Runtime/AnimationEvaluation/AnimatedValueNames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/AnimationEvaluation/ClipMuscle.h"
#include "Runtime/AnimationEvaluation/Human.h"
#include "Runtime/AnimationEvaluation/HumanNames.h"
#include "Runtime/Core/Utilities/CRC32.h"

namespace orvane::animation
{
namespace
{
// Fingers (0), phalanges (5), finger muscles (8), human bones (12), body muscles (37).
constexpr const char* kHumanNames[92] = {
    "Thumb", "Index", "Middle", "Ring", "Little", "Proximal", "Intermediate", "Distal", "1 Stretched", "Spread",
    "2 Stretched", "3 Stretched", "Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",
    "RightFoot", "Spine", "Chest", "UpperChest", "Neck", "Head", "LeftShoulder", "RightShoulder", "LeftUpperArm",
    "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand", "RightHand", "LeftToes", "RightToes", "LeftEye",
    "RightEye", "Jaw", "Spine Front-Back", "Spine Left-Right", "Spine Twist Left-Right", "Chest Front-Back",
    "Chest Left-Right", "Chest Twist Left-Right", "UpperChest Front-Back", "UpperChest Left-Right",
    "UpperChest Twist Left-Right", "Neck Nod Down-Up", "Neck Tilt Left-Right", "Neck Turn Left-Right",
    "Head Nod Down-Up", "Head Tilt Left-Right", "Head Turn Left-Right", "Left Eye Down-Up", "Left Eye In-Out",
    "Right Eye Down-Up", "Right Eye In-Out", "Jaw Close", "Jaw Left-Right", "Left Upper Leg Front-Back",
    "Left Upper Leg In-Out", "Left Upper Leg Twist In-Out", "Left Lower Leg Stretch", "Left Lower Leg Twist In-Out",
    "Left Foot Up-Down", "Left Foot Twist In-Out", "Left Toes Up-Down", "Right Upper Leg Front-Back",
    "Right Upper Leg In-Out", "Right Upper Leg Twist In-Out", "Right Lower Leg Stretch",
    "Right Lower Leg Twist In-Out", "Right Foot Up-Down", "Right Foot Twist In-Out", "Right Toes Up-Down",
    "Left Shoulder Down-Up", "Left Shoulder Front-Back", "Left Arm Down-Up", "Left Arm Front-Back",
    "Left Arm Twist In-Out", "Left Forearm Stretch", "Left Forearm Twist In-Out", "Left Hand Down-Up",
    "Left Hand In-Out", "Right Shoulder Down-Up", "Right Shoulder Front-Back", "Right Arm Down-Up",
    "Right Arm Front-Back", "Right Arm Twist In-Out", "Right Forearm Stretch", "Right Forearm Twist In-Out",
    "Right Hand Down-Up", "Right Hand In-Out"};
// The order fixes the goal ranges: each bone takes seven consecutive indices from 14 on, three for
// translation and four for rotation.
constexpr int kGoalBones[4] = {human::kLeftFoot, human::kRightFoot, human::kLeftHand, human::kRightHand};
constexpr const char* kAxes[4] = {".x", ".y", ".z", ".w"};

struct HashEntry
{
    int32_t index;
    uint32_t hash;
};

// Sorted by hash with a stable sort, so if two names shared a hash, the lower index would stay
// first and be the one a front-to-back scan returns.
struct HashTable
{
    HashEntry entries[kMuscleClipValueCount];

    HashTable()
    {
        // Has the 64 bytes that GetAnimatedValueName assumes when it writes.
        char name[64];
        for (int32_t i = 0; i < kMuscleClipValueCount; ++i)
        {
            GetAnimatedValueName(i, name);
            // The hash covers the characters without the terminating zero.
            entries[i] = {i, CRC32::Compute(name, std::strlen(name))};
        }
        std::stable_sort(entries, entries + kMuscleClipValueCount,
                         [](const HashEntry& a, const HashEntry& b) { return a.hash < b.hash; });
    }
};
}  // namespace
}  // namespace orvane::animation

namespace orvane::human
{
// These accessors add the start of their section to the argument and do not check it. A finger of
// 5 would read "Proximal" from the next section; muscles run from 0 to 54, ending at entry 91.
const char* FingerName(int finger) { return animation::kHumanNames[finger]; }
const char* PhalangeName(int phalange) { return animation::kHumanNames[5 + phalange]; }
const char* FingerDoFName(int dof) { return animation::kHumanNames[8 + dof]; }
const char* HumanBoneName(int bone) { return animation::kHumanNames[12 + bone]; }
const char* MuscleName(int muscle) { return animation::kHumanNames[37 + muscle]; }

int TDoFBoneIndex(int i)
{
    constexpr int kBones[kTDoFCount] = {kSpine, kChest, kUpperChest, kNeck, kLeftUpperLeg, kRightUpperLeg, kLeftShoulder, kRightShoulder};
    // The cast turns a negative i into a large unsigned number, so one comparison rejects both
    // ends of the range.
    return static_cast<unsigned>(i) < static_cast<unsigned>(kTDoFCount) ? kBones[i] : -1;
}

// One list shared by the whole process and created on the first call. It is returned by reference,
// so a change made by one caller is seen by the others.
dynamic_array<core::string>& HumanCurveNames()
{
    static dynamic_array<core::string> s_Names(MemLabel::DynamicArray);
    return s_Names;
}
}  // namespace orvane::human

namespace orvane::animation
{
const char* GetAnimatedValueName(int32_t index, char* buffer)
{
    if (index < 0 || index >= kMuscleClipValueCount)
        return nullptr;
    if (index < 14)
    {
        const char* node = index < 7 ? "Motion" : "Root";
        // Within a group of seven, 0 to 2 are translation axes and 3 to 6 rotation axes. Index 10
        // gives k = 3, so the name is "RootQ.x".
        const int32_t k = index % 7;
        std::snprintf(buffer, 64, "%s%s%s", node, k < 3 ? "T" : "Q", kAxes[k < 3 ? k : k - 3]);
    }
    else if (index < 42)
    {
        // For index 41 the offset is 27: 27 / 7 = 3 picks the right hand and 27 % 7 = 6 picks Q
        // and ".w", giving "RightHandQ.w".
        const int32_t k = (index - 14) % 7;
        std::snprintf(buffer, 64, "%s%s%s", human::HumanBoneName(kGoalBones[(index - 14) / 7]), k < 3 ? "T" : "Q", kAxes[k < 3 ? k : k - 3]);
    }
    else if (index < 97)
        std::snprintf(buffer, 64, "%s", human::MuscleName(index - 42));
    else if (index < 137)
    {
        // Each hand has 20 values, four for each of five fingers. Index 102 gives k = 5, finger 1
        // and muscle 1, so "LeftHand.Index.Spread".
        const int32_t k = (index - 97) % 20;
        std::snprintf(buffer, 64, "%s.%s.%s", index < 117 ? "LeftHand" : "RightHand", human::FingerName(k / 4), human::FingerDoFName(k % 4));
    }
    else
        std::snprintf(buffer, 64, "%sTDOF%s", human::HumanBoneName(human::TDoFBoneIndex((index - 137) / 3)), kAxes[(index - 137) % 3]);
    // The last range has three axes per bone: 160 - 137 = 23 gives bone entry 7 and axis 2,
    // "RightShoulderTDOF.z".
    return buffer;
}

int32_t FindAnimatedValueIndex(uint32_t nameHash)
{
    static const HashTable table;
    // A linear scan of all entries; the sorted order is not used to stop early.
    for (const HashEntry& entry : table.entries)
        if (entry.hash == nameHash)
            return entry.index;
    return -1;
}
}  // namespace orvane::animation
