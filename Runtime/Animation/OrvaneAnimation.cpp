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

namespace
{
class OrvaneAnimation final : public IAnimation
{
public:
    const ClassType* GetAnimatorType() const override { return Animator::GetClassTypeStatic(); }

    bool GetSkeletonIndices(Component& component, const uint32_t* nameHashes, int32_t count, int32_t* indices) override
    {
        Animator* animator = dynamic_cast<Animator*>(&component);
        if (animator == nullptr || animator->GetHasTransformHierarchy())
            return false;
        Avatar* avatar = animator->GetAvatar();
        const orvane::animation::AvatarConstant* constant = avatar != nullptr ? avatar->GetAvatarConstant() : nullptr;
        const orvane::skeleton::Skeleton* skeleton = constant != nullptr ? constant->m_AvatarSkeleton.Get() : nullptr;
        if (skeleton == nullptr)
            return false;
        for (int32_t i = 0; i < count; ++i)
        {
            const uint32_t* ids = skeleton->m_ID.Get();
            const uint32_t* end = ids + skeleton->m_Count;
            const uint32_t* at = std::find(ids, end, nameHashes[i]);
            if (at == end)
            {
                ErrorStringObject(Format("The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the Avatar is "
                                         "generated in optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.",
                                         avatar->GetName())
                                      .c_str(),
                                  avatar->GetInstanceID());
                return false;
            }
            indices[i] = static_cast<int32_t>(at - ids);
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
        GetAnimationBindingRegistry().Register(type, bindingType, binding);
    }

    JobFence GetEvaluationFence(Component&) override { return JobFence{}; }

    void ComputeMatrices(const AnimatorMatrixJobData& data) override
    {
        ErrorString("no animated pose. thread failure.");
        if (data.output != nullptr)
            for (int32_t i = 0; i < data.matrixCount; ++i)
                data.output[i] = Matrix4x4f::identity;
    }

    void AddEventCallback(Component& animator, AnimatorEventCallback callback, void* userData) override
    {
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
        for (const Listener& listener : listeners)
            if (listener.animator == animator && std::find(m_Listeners.begin(), m_Listeners.end(), listener) != m_Listeners.end())
                listener.callback(listener.userData, kAnimatorBindingsCleared);
    }

private:
    struct Listener
    {
        int32_t animator;
        AnimatorEventCallback callback;
        void* userData;
        bool operator==(const Listener&) const = default;
    };
    std::vector<Listener> m_Listeners;
};

OrvaneAnimation& Instance()
{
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
