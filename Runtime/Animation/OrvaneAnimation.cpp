/*
 * Serves other modules' requests about animators and computes skinning matrices from an animator's
 * pose. One static object holds the event listeners, stored by animator instance id; the
 * bindings-cleared notice walks that list for one animator. Bone matching turns path hashes into
 * 16-bit skeleton node indexes, the form in which the skinning job reads its bone indexes. The job
 * fetches a pose, writes one matrix per bone, gives the pose back and, if the record asks for it,
 * frees the record last.
 */
#include "Runtime/Animation/OrvaneAnimation.h"

#include <algorithm>
#include <vector>

#include "Runtime/Animation/AnimationBindingRegistry.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/AnimationEvaluation/AvatarConstant.h"
#include "Runtime/AnimationEvaluation/Skeleton.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Meshes/SharedMeshData.h"

namespace
{
class OrvaneAnimation final : public IAnimation
{
public:
    const ClassType* GetAnimatorType() const override { return Animator::GetClassTypeStatic(); }

    // The indexes are usable only after true: on a miss, the entries before it are already
    // written.
    bool MatchSkeletonBones(Component& component, const uint32_t* boneHashes, int32_t count, uint16_t* indexes) override
    {
        Animator* animator = dynamic_cast<Animator*>(&component);
        if (animator == nullptr || animator->GetHasTransformHierarchy())
            return false;
        Avatar* avatar = animator->GetAvatar();
        const orvane::animation::AvatarConstant* constant = avatar != nullptr ? avatar->GetAvatarConstant() : nullptr;
        const orvane::skeleton::Skeleton* skeleton = constant != nullptr ? constant->m_AvatarSkeleton.Get() : nullptr;
        if (skeleton == nullptr)
            return false;
        // Tested after the skeleton, so an animator without one answers false even for no bones.
        if (count <= 0)
            return true;
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t node = orvane::skeleton::FindSkeletonNodeIndex(*skeleton, boneHashes[i]);
            indexes[i] = static_cast<uint16_t>(node);
            // Tests the 32-bit value: the stored 16-bit entry is 65535 for a miss and would not
            // equal -1.
            if (node == -1)
            {
                ErrorStringObject(Format("The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the Avatar is "
                                         "generated in optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.",
                                         avatar != nullptr ? avatar->GetName() : "NULL")
                                      .c_str(),
                                  avatar != nullptr ? avatar->GetInstanceID() : 0);
                return false;
            }
        }
        return true;
    }

    void RegisterPropertyBinding(const ClassType& type, int32_t bindingType, const IAnimationBinding& binding) override
    {
        // Only the custom indexes of the binding cache's table.
        if (bindingType < 0 || bindingType > 30)
        {
            ErrorString(Format("A property binding of type %d is outside the animation binding table (0 to 30).", bindingType).c_str());
            return;
        }
        // The table keeps the binding's address, so the binding must outlive its registration.
        GetAnimationBindingRegistry().Register(type, bindingType, binding);
    }

    JobFence GetAnimatorFence(Component&) override { return JobFence{}; }

    void AddEventCallback(Component& animator, AnimatorEventCallback callback, void* userData) override
    {
        // The same callback with other user data is a separate listener; an exact repeat is
        // dropped, so it is told once per notice.
        const Listener listener{animator.GetInstanceID(), callback, userData};
        if (std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end())
            m_Listeners.push_back(listener);
    }

    void RemoveEventCallback(Component& animator, AnimatorEventCallback callback, void* userData) override
    {
        std::erase(m_Listeners, Listener{animator.GetInstanceID(), callback, userData});
    }

    void Notify(int32_t animator)
    {
        // A copy: a user removes itself when told.
        const std::vector<Listener> listeners = m_Listeners;
        // The second look-up in the live list skips a listener that an earlier callback of this
        // walk removed, whose user data may be gone. One added during the walk waits for the next
        // notice.
        for (const Listener& listener : listeners)
            if (listener.animator == animator && std::find(m_Listeners.begin(), m_Listeners.end(), listener) != m_Listeners.end())
                listener.callback(listener.userData, kAnimatorBindingsCleared);
    }

private:
    struct Listener
    {
        // An instance id, not a pointer, so a left-over entry never leads to a dead animator.
        int32_t animator;
        AnimatorEventCallback callback;
        void* userData;
        bool operator==(const Listener&) const = default;
    };
    std::vector<Listener> m_Listeners;
};

OrvaneAnimation& Instance()
{
    // Built on the first call and kept until the process ends, so listeners do not depend on the
    // module's start or clean-up.
    static OrvaneAnimation instance;
    return instance;
}
}  // namespace

IAnimation& GetOrvaneAnimation()
{
    return Instance();
}

void NotifyAnimatorBindingsCleared(Animator& animator)
{
    Instance().Notify(animator.GetInstanceID());
}

void AnimatorSkinningJob(void* jobData)
{
    AnimatorSkinningJobData& job = *static_cast<AnimatorSkinningJobData*>(jobData);
    Animator* animator = dynamic_cast<Animator*>(job.animator);
    Animator::SkeletonGlobalPose pose;
    if (animator == nullptr || !animator->GetSkeletonGlobalPose(job.rootIndex, pose))
    {
        ErrorString("no animated pose. thread failure.");
        // Identity matrices keep the output defined when there is no pose.
        for (int32_t i = 0; i < job.boneCount; ++i)
            job.output[i] = Matrix4x4f::identity;
    }
    else
    {
        // Bones relative to the root node: its rotation undone, then its position.
        Matrix4x4f rootInverse;
        // Undoes rotation and position alone, so a scale in the root's matrix remains in the
        // results.
        rootInverse.SetTRInverse(pose.matrices[job.rootIndex].GetPosition(), pose.nodeRotation);
        const SharedMeshData* mesh = job.skipRoot == 0 ? job.sharedMeshData : nullptr;
        // Bones past the last bind pose go without one: with 4 bones and 3 bind poses, bone 3 gets
        // its root-relative matrix.
        const size_t bindPoses = mesh != nullptr ? mesh->m_BindPose.size() : 0;
        for (int32_t i = 0; i < job.boneCount; ++i)
        {
            Matrix4x4f& out = job.output[i];
            const uint16_t node = job.boneIndexes[i];
            // An index of another skeleton (its bindings are being made again) stays at the root.
            if (node >= pose.count)
                out = Matrix4x4f::identity;
            else if (job.skipRoot != 0)
                out = pose.matrices[node];
            else if (static_cast<size_t>(i) < bindPoses)
            {
                Matrix4x4f bone;
                // The bind pose is the rightmost factor: a vertex goes from mesh space to bone
                // space first, then through the posed bone.
                MultiplyMatrices4x4(rootInverse, pose.matrices[node], bone);
                MultiplyMatrices4x4(bone, mesh->m_BindPose[static_cast<size_t>(i)], out);
            }
            else
                MultiplyMatrices4x4(rootInverse, pose.matrices[node], out);
            out.Get(3, 0) = out.Get(3, 1) = out.Get(3, 2) = 0.0f;
            out.Get(3, 3) = 1.0f;
        }
    }
    // Runs on both paths, also with a pose that was never filled because there was no animator.
    Animator::ReleaseSkeletonPoseCopy(pose);
    if (job.release != 0)
    {
        // The mesh pointer lives in the record, so its reference is dropped before the record is
        // freed. Nothing may use job after that.
        if (job.sharedMeshData != nullptr)
            job.sharedMeshData->Release();
        VEXRA_FREE(MemLabel::TempJobAlloc, &job);
    }
}
