// The registry of custom property bindings: registration by class and type (a later one
// replaces), lookup, and binding through the claim and bind steps.
#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationBindingRegistry.h"
#include "Runtime/Objects/AnimationBinding.h"

namespace
{
// Claims attributes starting with "ok" (the hash 7) and binds them with a fixed value type.
class StubBinding final : public IAnimationBinding
{
public:
    explicit StubBinding(const ClassType* valueType) : m_ValueType(valueType) {}
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const core::string& attribute, bool, GenericBinding& binding) const override
    {
        binding.attribute = 7;
        return attribute.size() >= 2 && attribute[0] == 'o' && attribute[1] == 'k';
    }
    const ClassType* BindValue(Object&, const GenericBinding& binding, BoundCurve& bound) const override
    {
        bound.targetPtr = reinterpret_cast<void*>(uintptr_t(binding.attribute));
        return m_ValueType;
    }
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return {}; }
    core::string CurveAttributeToSerializedPath(const GenericBinding&) const override { return {}; }

private:
    const ClassType* m_ValueType;
};

TEST(AnimationBindingRegistry, RegistersByClassAndTypeAndBindsThroughTheBinding)
{
    // Any distinct addresses serve as class records: the registry only compares them.
    alignas(8) static const char records[3][8] = {};
    const ClassType& classA = *reinterpret_cast<const ClassType*>(records[0]);
    const ClassType& classB = *reinterpret_cast<const ClassType*>(records[1]);
    const ClassType* valueType = reinterpret_cast<const ClassType*>(records[2]);
    StubBinding first(valueType), second(valueType), unbindable(nullptr);
    AnimationBindingRegistry registry;
    registry.Register(classA, 27, first);
    registry.Register(classA, 27, second);
    registry.Register(classB, 20, unbindable);
    EXPECT_EQ(registry.Find(classA, 27), &second);
    EXPECT_EQ(registry.Find(classA, 20), nullptr);

    Object* target = reinterpret_cast<Object*>(const_cast<char*>(records[0]));
    GenericBinding binding;
    BoundCurve bound;
    EXPECT_EQ(registry.Bind(*target, classA, 27, "ok.value", false, binding, bound), valueType);
    EXPECT_EQ(binding.attribute, 7u);
    EXPECT_EQ(bound.customBinding, &second);
    EXPECT_EQ(bound.bindType, 27);
    EXPECT_EQ(bound.targetObject, target);

    BoundCurve untouched;
    EXPECT_EQ(registry.Bind(*target, classA, 27, "no.value", false, binding, untouched), nullptr);
    EXPECT_EQ(untouched.customBinding, nullptr);
    EXPECT_EQ(registry.Bind(*target, classB, 20, "ok", false, binding, untouched), nullptr);
    EXPECT_EQ(untouched.customBinding, nullptr);
    registry.Unregister(classA, 27);
    EXPECT_EQ(registry.Find(classA, 27), nullptr);
}
}  // namespace
