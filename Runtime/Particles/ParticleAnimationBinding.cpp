/*
 * Lets animation curves read and write particle system properties through a property table keyed
 * by hash. GenerateBinding turns a property name into its hash, and BindValue stores that hash in
 * the bound curve and reports the value's type. Each later read or write looks the hash up again
 * and takes the component from the curve's target object, so the binding itself holds no state and
 * one shared instance is registered.
 */
#include "Runtime/Particles/ParticleAnimationBinding.h"

#include <cstring>

// The component's definition before the animation interface, which declares it ahead.
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Objects/AnimationBinding.h"
#include "Runtime/Objects/AnimationInterface.h"
#include "Runtime/Objects/ClassList.h"
#include "Runtime/Particles/Modules/ParticleModuleBindings.h"

namespace
{
constexpr int32_t kBoolTypeID = 100001;
constexpr int32_t kFloatTypeID = 100002;

// Undoes the cast in BindValue: the target pointer is a widened 32-bit hash, not an address, so it
// must not be dereferenced.
uint32_t KeyOf(const BoundCurve& bound)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bound.targetPtr) & 0xFFFFFFFFu);
}

// Gives null when the target is null or not a particle system, so callers test the result.
ParticleSystem* SystemOf(const BoundCurve& bound)
{
    return dynamic_cast<ParticleSystem*>(bound.targetObject);
}

class ParticleSystemAnimationBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override
    {
        const PropertyBindingRecord* r = GetParticlePropertyBindings().Find(KeyOf(bound));
        ParticleSystem* system = SystemOf(bound);
        return r != nullptr && system != nullptr ? r->bindings->Get(*system, r->index) : 0.0f;
    }
    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        const PropertyBindingRecord* r = GetParticlePropertyBindings().Find(KeyOf(bound));
        if (ParticleSystem* system = SystemOf(bound); r != nullptr && system != nullptr)
            r->bindings->Set(*system, r->index, value);
    }
    // BindValue refuses object-reference curves, which leaves these two with nothing to do.
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const core::string& attribute, bool, GenericBinding& binding) const override
    {
        // The exact bytes up to the first zero.
        const char* text = attribute.c_str();
        binding.attribute = CRC32::Compute(text, std::strlen(text));
        // The hash is written even when this answers false.
        return GetParticlePropertyBindings().Find(binding.attribute) != nullptr;
    }
    const ClassType* BindValue(Object&, const GenericBinding& binding, BoundCurve& bound) const override
    {
        if (binding.isPPtrCurve != 0)
            return nullptr;
        // Stored before the lookup, so a failed bind still leaves the key behind; reads through it
        // then find no record and give 0.
        bound.targetPtr = reinterpret_cast<void*>(static_cast<uintptr_t>(binding.attribute));
        const PropertyBindingRecord* r = GetParticlePropertyBindings().Find(binding.attribute);
        if (r == nullptr)
            return nullptr;
        // Anything that isn't a bool is reported as float.
        return GetClassRecord(r->valueType == ParticlePropertyType::kBool ? kBoolTypeID : kFloatTypeID);
    }
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return core::string(); }
    core::string CurveAttributeToSerializedPath(const GenericBinding&) const override { return core::string(); }
};
}  // namespace

const IAnimationBinding& GetParticleSystemAnimationBinding()
{
    // Built on the first call and kept until exit, so the registered reference stays valid.
    static const ParticleSystemAnimationBinding binding;
    return binding;
}

void RegisterParticleSystemAnimationBinding()
{
    if (IAnimation* animation = GetIAnimation())
        animation->RegisterPropertyBinding(*ParticleSystem::GetClassTypeStatic(), kParticleSystemBindingType,
                                           GetParticleSystemAnimationBinding());
}
