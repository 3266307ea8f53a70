/*
 * Gives a humanoid description its defaults, moves it to and from its stored form and checks its
 * indexes against a skeleton. The constructors mark finger, bone and collider slots as absent with
 * -1 and share out the bone masses. Each Transfer visits its record's fields in stored order, and
 * the one for Human also brings an older bone table up to the present numbering. No Transfer calls
 * CheckHuman, so code that loads a Human has to call it before using the indexes.
 */
#include "Runtime/AnimationEvaluation/Human.h"

#include <algorithm>

#include "Runtime/AnimationEvaluation/BlobTransfer.h"

namespace orvane::human
{
using blob::TransferBlobArray;
using blob::TransferOffsetPtr;
using blob::TransferStaticArray;

namespace
{
// Relative weights in HumanBone order; they add up to 82.5, and the Human constructor divides by
// that sum. Both eyes and the jaw weigh zero, so with the default masses they do not move the
// centre of mass.
constexpr float kRawBoneMass[kHumanBoneCount] = {12.0f, 10.0f, 10.0f, 4.0f, 4.0f, 0.8f, 0.8f, 2.5f, 12.0f,
                                                 12.0f, 1.0f,  4.0f,  0.5f, 0.5f, 2.0f, 2.0f, 1.5f, 1.5f,
                                                 0.5f,  0.5f,  0.2f,  0.2f, 0.0f, 0.0f, 0.0f};
}  // namespace

Hand::Hand() { std::fill(std::begin(m_HandBoneIndex), std::end(m_HandBoneIndex), -1); }

Human::Human()
{
    // Zero is a valid node index, so absence needs -1. A default Human therefore fails CheckHuman
    // until its required bones are assigned.
    std::fill(std::begin(m_HumanBoneIndex), std::end(m_HumanBoneIndex), -1);
    std::fill(std::begin(m_ColliderIndex), std::end(m_ColliderIndex), -1);
    float sum = 0.0f;
    for (float mass : kRawBoneMass)
        sum += mass;
    // The hips get 12 / 82.5, about 0.145. Taking the sum from the table keeps the total at 1,
    // within rounding, when a raw entry changes.
    for (int i = 0; i < kHumanBoneCount; ++i)
        m_HumanBoneMass[i] = kRawBoneMass[i] / sum;
}

template <class TransferFunction>
void Hand::Transfer(TransferFunction& transfer)
{
    TransferStaticArray(transfer, m_HandBoneIndex, "m_HandBoneIndex");
}

template <class TransferFunction>
void Handle::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_X, "m_X");
    transfer.Transfer(m_ParentHumanIndex, "m_ParentHumanIndex");
    transfer.Transfer(m_ID, "m_ID");
}

template <class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_X, "m_X");
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_XMotionType, "m_XMotionType");
    transfer.Transfer(m_YMotionType, "m_YMotionType");
    transfer.Transfer(m_ZMotionType, "m_ZMotionType");
    transfer.Transfer(m_MinLimitX, "m_MinLimitX");
    transfer.Transfer(m_MaxLimitX, "m_MaxLimitX");
    transfer.Transfer(m_MaxLimitY, "m_MaxLimitY");
    transfer.Transfer(m_MaxLimitZ, "m_MaxLimitZ");
}

// The calls run in stored order, so moving one changes the layout that the streamed kinds read and
// write.
template <class TransferFunction>
void Human::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_RootX, "m_RootX");
    TransferOffsetPtr(transfer, m_Skeleton, "m_Skeleton");
    TransferOffsetPtr(transfer, m_SkeletonPose, "m_SkeletonPose");
    TransferOffsetPtr(transfer, m_LeftHand, "m_LeftHand");
    TransferOffsetPtr(transfer, m_RightHand, "m_RightHand");
    TransferBlobArray(transfer, m_Handles, m_HandlesCount, "m_Handles");
    // The count is the array's only record of its length, and CheckHuman bounds the collider
    // indexes by it.
    TransferBlobArray(transfer, m_ColliderArray, m_ColliderCount, "m_ColliderArray");
    TransferStaticArray(transfer, m_HumanBoneIndex, "m_HumanBoneIndex");
    // The stored version matters only to the checked reader. The other kinds drop this block at
    // compile time and need no IsStoredVersionAtMost.
    if constexpr (std::is_same_v<TransferFunction, CheckedBinaryReader>)
    {
        // Version 1 had 24 bones: UpperChest was inserted at 9.
        if (transfer.IsStoredVersionAtMost(1))
        {
            // Runs from the top down so that each entry is copied before it is overwritten: 23
            // goes to 24 first, and 9, the old Neck, goes to 10 last. Going upwards would spread
            // entry 9 over all the later slots.
            for (int i = kHumanBoneCount - 1; i > kUpperChest; --i)
                m_HumanBoneIndex[i] = m_HumanBoneIndex[i - 1];
            // Until this line the slot still holds the old Neck's node.
            m_HumanBoneIndex[kUpperChest] = -1;
        }
    }
    TransferStaticArray(transfer, m_HumanBoneMass, "m_HumanBoneMass");
    TransferStaticArray(transfer, m_ColliderIndex, "m_ColliderIndex");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_ArmTwist, "m_ArmTwist");
    transfer.Transfer(m_ForeArmTwist, "m_ForeArmTwist");
    transfer.Transfer(m_UpperLegTwist, "m_UpperLegTwist");
    transfer.Transfer(m_LegTwist, "m_LegTwist");
    transfer.Transfer(m_ArmStretch, "m_ArmStretch");
    transfer.Transfer(m_LegStretch, "m_LegStretch");
    transfer.Transfer(m_FeetSpacing, "m_FeetSpacing");
    transfer.Transfer(m_HasLeftHand, "m_HasLeftHand");
    transfer.Transfer(m_HasRightHand, "m_HasRightHand");
    transfer.Transfer(m_HasTDoF, "m_HasTDoF");
    transfer.Align();
}

// Other code reads bones of this set without a presence test: HumanBodyRotation, for one, takes
// both upper legs and upper arms. Making one of those optional would let it index a pose with -1.
bool IsRequiredHumanBone(int bone)
{
    switch (bone)
    {
        case kHips:
        case kLeftUpperLeg:
        case kRightUpperLeg:
        case kLeftLowerLeg:
        case kRightLowerLeg:
        case kLeftFoot:
        case kRightFoot:
        case kSpine:
        case kHead:
        case kLeftUpperArm:
        case kRightUpperArm:
        case kLeftLowerArm:
        case kRightLowerArm:
        case kLeftHand:
        case kRightHand:
            return true;
        default:
            return false;
    }
}

// Stops at the first failure and returns a string literal, so the caller has nothing to free.
const char* CheckHuman(const Human& human, const skeleton::Skeleton& skeleton)
{
    // -1 means absent and passes. With 50 nodes, 0 to 49 pass, while 50 and -2 fail.
    auto inside = [&](int32_t index) { return index == -1 || (index >= 0 && static_cast<uint32_t>(index) < skeleton.m_Count); };
    for (int i = 0; i < kHumanBoneCount; ++i)
    {
        if (!inside(human.m_HumanBoneIndex[i]))
            return "a human bone index is past the skeleton";
        if (IsRequiredHumanBone(i) && human.m_HumanBoneIndex[i] == -1)
            return "a required human bone is absent";
        const int32_t collider = human.m_ColliderIndex[i];
        // With no colliders the count is 0, so -1 is the only value that passes.
        if (collider != -1 && (collider < 0 || static_cast<uint32_t>(collider) >= human.m_ColliderCount))
            return "a collider index is past the collider array";
    }
    for (const OffsetPtr<Hand>* hand : {&human.m_LeftHand, &human.m_RightHand})
    {
        // A null hand has no finger indexes to check; the m_HasLeftHand and m_HasRightHand flags
        // play no part here.
        if (hand->IsNull())
            continue;
        for (int32_t index : (*hand)->m_HandBoneIndex)
            if (!inside(index))
                return "a finger bone index is past the skeleton";
    }
    return nullptr;
}
}  // namespace orvane::human

// The Transfer templates are defined in this source file, so every kind used elsewhere must be
// instantiated here; one left out fails at link time.
#define VEXRA_INSTANTIATE_HUMAN_TRANSFERS(Kind)                 \
    template void orvane::human::Hand::Transfer(Kind&);         \
    template void orvane::human::Handle::Transfer(Kind&);       \
    template void orvane::human::Collider::Transfer(Kind&);     \
    template void orvane::human::Human::Transfer(Kind&);
VEXRA_INSTANTIATE_HUMAN_TRANSFERS(StreamedBinaryRead)
VEXRA_INSTANTIATE_HUMAN_TRANSFERS(StreamedBinaryWrite)
VEXRA_INSTANTIATE_HUMAN_TRANSFERS(CheckedBinaryReader)
VEXRA_INSTANTIATE_HUMAN_TRANSFERS(TypeTreeBuilder)
#undef VEXRA_INSTANTIATE_HUMAN_TRANSFERS
