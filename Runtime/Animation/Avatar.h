#pragma once
// Avatar (class 90, on NamedObject): the rig an animator drives. Its constant (AvatarConstant.h)
// lives in the avatar's own chained allocator: the avatar skeleton and poses, the root-motion
// chain of a generic rig and, for a humanoid, the Human with its maps onto the avatar skeleton.
//
// Stored form: "m_Name", "m_AvatarSize" (the constant's blob size, reserved as the first block
// before a read), "m_Avatar". Stored data is checked as it is read: a constant whose skeletons,
// poses, counts or indexes do not fit each other is dropped (the avatar loads empty, one error
// naming it); a human whose indexes do not fit or that lacks a required bone is not used (the
// avatar stays generic, one error naming it), so the humanoid kernels' preconditions always hold.
//
// Users (animators, by instance id, each once) hear "OnDidModifyAvatar" when the avatar loads,
// when its constant is replaced and when it goes away.
#include "Runtime/AnimationEvaluation/AnimationValues.h"
#include "Runtime/AnimationEvaluation/AvatarConstant.h"
#include "Runtime/AnimationEvaluation/BlobMemory.h"
#include "Runtime/AnimationEvaluation/MotionOutput.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/NamedObject.h"

struct MessageIdentifier;

class Avatar : public NamedObject
{
    VEXRA_DECLARE_OBJECT_CLASS(Avatar, NamedObject)
public:
    Avatar(MemoryLabel label, ObjectCreationMode mode);
    ~Avatar() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void CheckConsistency() override;
    bool HasPersistentData() const override { return true; }

    const orvane::animation::AvatarConstant* GetAvatarConstant() const { return m_Avatar; }
    // Humanoid: a constant whose human has a skeleton with nodes, and that passed its checks.
    bool IsHuman() const;
    // A constant carved from GetAllocator(), with its blob's byte size; the constant is checked
    // as a read one would be, and the users are told.
    void SetAvatarConstant(orvane::animation::AvatarConstant* constant, uint32_t size);
    orvane::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }
    uint32_t GetAvatarSize() const { return m_AvatarSize; }

    void AddUser(Object& user);
    void RemoveUser(Object& user);
    size_t GetUserCount() const { return m_Users.size(); }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Root-motion bone compensation of a generic rig (no human, a root-motion bone): the chain's
    // values under a root moved by motion keep the root-motion bone where it was, so the motion
    // is taken out of the bone; the root's own values are never touched. indexes is the value
    // index triple of each avatar skeleton node; poseA and poseB are scratch poses of the
    // root-motion skeleton. A chain of the root alone has nothing to compensate.
    static void RootMotionBoneCompensation(const orvane::animation::AvatarConstant& constant,
                                           const orvane::animation::SkeletonTQSMap* indexes, const orvane::math::xform& motion,
                                           orvane::animation::TransformValues& values, orvane::skeleton::SkeletonPose& poseA,
                                           orvane::skeleton::SkeletonPose& poseB);
    // The current values with the root motion's motionX and, with withStartStop, first the start
    // and stop values with its motionStartX and motionStopX.
    static void RootMotionBoneCompensationSet(const orvane::animation::AvatarConstant& constant,
                                              const orvane::animation::SkeletonTQSMap* indexes,
                                              const orvane::animation::MotionOutput& motion,
                                              orvane::animation::TransformValues& current,
                                              orvane::animation::TransformValues& start,
                                              orvane::animation::TransformValues& stop, orvane::skeleton::SkeletonPose& poseA,
                                              orvane::skeleton::SkeletonPose& poseB, bool withStartStop);

private:
    void NotifyUsers(const MessageIdentifier& message);
    void ClearConstant();
    // Drops a damaged constant and refuses a damaged human, with one error each.
    void CheckConstant();

    orvane::memory::ChainedAllocator m_Allocator;
    orvane::animation::AvatarConstant* m_Avatar = nullptr;
    uint32_t m_AvatarSize = 0;
    bool m_HumanRefused = false;
    dynamic_array<int32_t> m_Users;
};
