// Particle properties as a custom animation binding: resolution by the hash of the exact name,
// the value types, reading and writing through the module tables, object-reference curves, and a
// curve driving the emission rate frame by frame through the animation module's registry.
#include <string>

// The fixture first: the animation interface's header declares Component ahead of its definition.
#include "Runtime/Particles/Tests/ParticleTestFixture.h"
#include "Runtime/Animation/AnimationBindingRegistry.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Objects/AnimationBinding.h"
#include "Runtime/Objects/AnimationInterface.h"
#include "Runtime/Objects/ClassList.h"
#include "Runtime/Particles/ParticleAnimationBinding.h"

namespace
{
// An animation interface whose registrations go to the registry.
class ForwardingAnimation final : public IAnimation
{
public:
    const ClassType* GetAnimatorType() const override { return nullptr; }
    bool GetSkeletonIndices(Component&, const uint32_t*, int32_t, int32_t*) override { return false; }
    void RegisterPropertyBinding(const ClassType& type, int32_t bindingType, const IAnimationBinding& binding) override
    {
        GetAnimationBindingRegistry().Register(type, bindingType, binding);
    }
    JobFence GetEvaluationFence(Component&) override { return JobFence(); }
    void ComputeMatrices(const AnimatorMatrixJobData&) override {}
    void AddEventCallback(Component&, AnimatorEventCallback, void*) override {}
    void RemoveEventCallback(Component&, AnimatorEventCallback, void*) override {}
};

class ParticleAnimationBindingTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        SetIAnimation(&animation);
        RegisterParticleSystemAnimationBinding();
        system = MakeSystem();
    }
    void TearDown() override
    {
        SetIAnimation(nullptr);
        GetAnimationBindingRegistry().Clear();
        ParticleTest::TearDown();
    }

    const ClassType* Bind(const char* attribute, BoundCurve& bound, bool pptr = false)
    {
        GenericBinding binding;
        return GetAnimationBindingRegistry().Bind(*system, *ParticleSystem::GetClassTypeStatic(),
                                                  kParticleSystemBindingType, attribute, pptr, binding, bound);
    }

    ForwardingAnimation animation;
    ParticleSystem* system = nullptr;
};

TEST_F(ParticleAnimationBindingTest, NamesResolveByTheHashOfTheirExactBytesToBoolOrFloat)
{
    struct Case
    {
        const char* attribute;
        int32_t valueType;  // 0: does not bind
    };
    const Case cases[] = {
        {"ClampVelocityModule.enabled", 100001},
        {"EmissionModule.rateOverTime.scalar", 100002},
        {"emissionmodule.rateOverTime.scalar", 0},
        {"EmissionModule.rateOverTime.scalar ", 0},
        {"NoSuchModule.enabled", 0},
    };
    for (const Case& c : cases)
    {
        BoundCurve bound;
        const ClassType* type = Bind(c.attribute, bound);
        EXPECT_EQ(type, c.valueType == 0 ? nullptr : GetClassRecord(c.valueType)) << c.attribute;
        EXPECT_EQ(bound.customBinding != nullptr, c.valueType != 0) << c.attribute;
    }
    BoundCurve reference;
    EXPECT_EQ(Bind("ClampVelocityModule.enabled", reference, true), nullptr);  // never for references

    // The binding answers 0 for a key nothing registered.
    BoundCurve stray;
    stray.targetPtr = reinterpret_cast<void*>(uintptr_t(0x1234));
    stray.targetObject = system;
    EXPECT_EQ(GetParticleSystemAnimationBinding().GetFloatValue(stray), 0.0f);
}

TEST_F(ParticleAnimationBindingTest, BoundCurvesReadAndWriteTheModules)
{
    BoundCurve enabled, rate;
    ASSERT_NE(Bind("ClampVelocityModule.enabled", enabled), nullptr);
    ASSERT_NE(Bind("EmissionModule.rateOverTime.scalar", rate), nullptr);
    EXPECT_FALSE(system->GetModules().clampVelocity.enabled);
    enabled.customBinding->SetFloatValue(enabled, 1.0f);
    EXPECT_TRUE(system->GetModules().clampVelocity.enabled);
    EXPECT_EQ(enabled.customBinding->GetFloatValue(enabled), 1.0f);
    rate.customBinding->SetFloatValue(rate, 42.0f);
    EXPECT_EQ(system->GetModules().emission.rateOverTime.scalar, 42.0f);
    EXPECT_EQ(rate.customBinding->GetFloatValue(rate), 42.0f);
}

TEST_F(ParticleAnimationBindingTest, ACurveOnTheEmissionRateChangesTheEmittedCountFrameByFrame)
{
    BoundCurve rate;
    ASSERT_NE(Bind("EmissionModule.rateOverTime.scalar", rate), nullptr);
    ParticleSystemModules& m = system->GetModules();
    m.initial.startLifetime.SetScalarAndMode(kMinMaxConstant, 100.0f);
    m.emission.rateOverTime.SetScalarAndMode(kMinMaxConstant, 0.0f);
    system->Play();
    // Rate 0, 100, 200, 300, 400 per second over frames of 0.1 s: 0, 10, 20, 30, 40 new each frame.
    size_t before = 0;
    for (int frame = 0; frame < 5; ++frame)
    {
        rate.customBinding->SetFloatValue(rate, 100.0f * static_cast<float>(frame));
        particletest::Frame(0.1f);
        const size_t now = system->GetStore().GetCount();
        EXPECT_NEAR(static_cast<double>(now - before), 10.0 * frame, 1.0) << frame;
        before = now;
    }
}
}  // namespace
