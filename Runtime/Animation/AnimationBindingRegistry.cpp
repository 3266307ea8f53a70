#include "Runtime/Animation/AnimationBindingRegistry.h"

#include "Runtime/Objects/AnimationBinding.h"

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
