#include "Runtime/Animation/AnimationBindingRegistry.h"

#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/LegacyAnimation/AnimationCurveBinding.h"
#include "Runtime/LegacyAnimation/AnimationScriptFieldBinding.h"
#include "Runtime/Objects/AnimationBinding.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

void AnimationBindingRegistry::Register(const ClassType& type, int32_t bindingType, const IAnimationBinding& binding)
{
    for (Entry& e : m_Entries)
        if (e.type == &type && e.bindingType == bindingType)
        {
            e.binding = &binding;
            return;
        }
    m_Entries.push_back({&type, bindingType, &binding});
}

void AnimationBindingRegistry::Unregister(const ClassType& type, int32_t bindingType)
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].type == &type && m_Entries[i].bindingType == bindingType)
        {
            m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

const IAnimationBinding* AnimationBindingRegistry::Find(const ClassType& type, int32_t bindingType) const
{
    for (const Entry& e : m_Entries)
        if (e.type == &type && e.bindingType == bindingType)
            return e.binding;
    return nullptr;
}

const IAnimationBinding* AnimationBindingRegistry::FindForClass(const ClassType& type, const ClassType*& registeredType,
                                                                int32_t& bindingType) const
{
    for (const Entry& e : m_Entries)
        if (type.IsDerivedFrom(e.type))
        {
            registeredType = e.type;
            bindingType = e.bindingType;
            return e.binding;
        }
    return nullptr;
}

const ClassType* AnimationBindingRegistry::Bind(Object& target, const ClassType& type, int32_t bindingType,
                                                const core::string& attribute, bool isPPtrCurve,
                                                GenericBinding& binding, BoundCurve& bound) const
{
    const IAnimationBinding* custom = Find(type, bindingType);
    if (custom == nullptr)
        return nullptr;
    binding.isPPtrCurve = isPPtrCurve ? 1 : 0;
    binding.customType = static_cast<uint8_t>(bindingType);
    if (!custom->GenerateBinding(attribute, isPPtrCurve, binding))
        return nullptr;
    BoundCurve result;
    const ClassType* valueType = custom->BindValue(target, binding, result);
    if (valueType == nullptr)
        return nullptr;
    result.bindType = bindingType;
    result.customBinding = const_cast<IAnimationBinding*>(custom);
    result.targetObject = &target;
    bound = result;
    return valueType;
}

AnimationBindingRegistry& GetAnimationBindingRegistry()
{
    static AnimationBindingRegistry registry;
    return registry;
}

bool BindAnimatedComponentCurve(Transform& transform, const ClassType* type, const core::string& attribute,
                                MonoScript* script, AnimationBoundCurve& bound)
{
    if (BindScriptFieldCurve(transform, type, attribute, script, bound))
        return true;
    bound = AnimationBoundCurve{};
    if (type == nullptr || attribute.empty())
        return false;
    const AnimationBindingRegistry& registry = GetAnimationBindingRegistry();
    const ClassType* registered = nullptr;
    int32_t bindingType = 0;
    if (registry.FindForClass(*type, registered, bindingType) == nullptr)
        return false;
    Component* component = transform.GetGameObject().QueryComponentByType(type);
    if (component == nullptr)
        return false;
    GenericBinding binding;
    BoundCurve custom;
    if (registry.Bind(*component, *registered, bindingType, attribute, false, binding, custom) == nullptr)
        return false;
    // The float kind with the binding: the component writes each blended value through it.
    bound.kind = kBoundFloat;
    bound.value = custom.targetPtr;
    bound.customBinding = custom.customBinding;
    bound.target = component;
    bound.targetInstanceID = component->GetInstanceID();
    return true;
}
