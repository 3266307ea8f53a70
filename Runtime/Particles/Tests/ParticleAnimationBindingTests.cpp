// Particle properties as a custom animation binding: resolution by the hash of the exact name,
// the value types, reading and writing through the module tables, object-reference curves, and a
// curve driving the emission rate frame by frame through the animation module's registry, and a
// legacy animation clip driving it through the animation module's curve binder.
#include <array>
#include <string>

// The fixture first: the animation interface's header declares Component ahead of its definition.
#include "Runtime/Particles/Tests/ParticleTestFixture.h"
#include "Runtime/Animation/AnimationBindingRegistry.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Objects/AnimationBinding.h"
#include "Runtime/Objects/AnimationInterface.h"
#include "Runtime/Objects/ClassList.h"
#include "Runtime/Particles/ParticleAnimationBinding.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/LegacyAnimation/AnimationClip.h"
#include "Runtime/LegacyAnimation/AnimationCurveBinding.h"
#include "Runtime/LegacyAnimation/AnimationState.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/TimeAndInput/TimeManager.h"

namespace
{
// An animation interface whose registrations go to the registry.
class ForwardingAnimation final : public IAnimation
{
public:
    const ClassType* GetAnimatorType() const override { return nullptr; }
    bool MatchSkeletonBones(Component&, const uint32_t*, int32_t, uint16_t*) override { return false; }
    void RegisterPropertyBinding(const ClassType& type, int32_t bindingType, const IAnimationBinding& binding) override
    {
        GetAnimationBindingRegistry().Register(type, bindingType, binding);
    }
    JobFence GetAnimatorFence(Component&) override { return JobFence(); }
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

// A legacy clip on the system's game object animates "EmissionModule.rateOverTime.scalar": the
// animation module's curve binder finds the particle binding for the curve's class, and each
// frame's emitted count follows the curve's value at that frame.
class ParticleClipEmissionTest : public ParticleAnimationBindingTest
{
protected:
    std::vector<ClassListEntry> ExtraClasses() const override
    {
        return {
            {207, "Motion", "", 130, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr, &Motion::MakeRegistration},
            {74, "AnimationClip", "", 207, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
             &AnimationClip::MakeRegistration},
            {111, "Animation", "", 8, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr, &Animation::MakeRegistration},
            {5, "TimeManager", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &TimeManager::MakeRegistration},
        };
    }
    void SetUp() override
    {
        ParticleAnimationBindingTest::SetUp();
        s_Now = 0.0;
        TimeManager::SetClock([] { return s_Now; });
        m_Time = Object::Produce<TimeManager>();
        SetGameManager(kTimeManager, m_Time);
        m_Time->ResetTime(true);
        InitializeAnimationModule();
    }
    void TearDown() override
    {
        if (m_Clip != nullptr)
            Object::Delete(m_Clip);
        CleanupAnimationModule();
        SetGameManager(kTimeManager, nullptr);
        Object::Delete(m_Time);
        TimeManager::SetClock(nullptr);
        ParticleAnimationBindingTest::TearDown();
    }
    // A legacy clip with one float curve of the particle system's class through the keys given
    // (time, value, slope on both sides).
    AnimationClip& RateClip(const char* attribute, std::initializer_list<std::array<float, 3>> keys)
    {
        m_Clip = Object::Produce<AnimationClip>();
        m_Clip->SetName("Rate");
        m_Clip->SetLegacy(true);
        FloatCurve curve;
        curve.attribute = attribute;
        curve.path = "";
        curve.classID = ParticleSystem::GetClassTypeStatic();
        for (const std::array<float, 3>& k : keys)
        {
            Keyframe key(k[0], k[1]);
            key.inSlope = key.outSlope = k[2];
            curve.curve.AddKey(key);
        }
        m_Clip->GetFloatCurves().push_back(curve);
        m_Clip->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *m_Clip;
    }

    static inline double s_Now = 0.0;
    TimeManager* m_Time = nullptr;
    AnimationClip* m_Clip = nullptr;
};

TEST_F(ParticleClipEmissionTest, AClipOnTheEmissionRateChangesTheEmittedCountFrameByFrameAsItsCurveSays)
{
    ParticleSystemModules& m = system->GetModules();
    m.initial.startLifetime.SetScalarAndMode(kMinMaxConstant, 100.0f);
    m.emission.rateOverTime.SetScalarAndMode(kMinMaxConstant, 0.0f);
    // Up from 0 to 500 per second over 0.5 s, then down to 100 at 1 s.
    AnimationClip& clip = RateClip("EmissionModule.rateOverTime.scalar",
                                   {{0.0f, 0.0f, 1000.0f}, {0.5f, 500.0f, 0.0f}, {1.0f, 100.0f, 0.0f}});
    Animation& animation = *static_cast<Animation*>(AddComponent(system->GetGameObject(), Animation::GetClassTypeStatic()));
    animation.AddClip(clip);
    ASSERT_TRUE(animation.Play("Rate", kPlayStopSameLayer));
    system->Play();

    const AnimationCurve& curve = clip.GetFloatCurves()[0].curve;
    size_t before = 0;
    double emitted = 0.0, expected = 0.0;
    for (int frame = 1; frame <= 10; ++frame)
    {
        const float t = 0.1f * static_cast<float>(frame);
        s_Now = t;
        m_Time->Update();
        animation.UpdateAnimation(m_Time->GetCurTime());
        const float rate = curve.Evaluate(static_cast<float>(m_Time->GetCurTime()));
        EXPECT_FLOAT_EQ(m.emission.rateOverTime.scalar, rate) << frame;
        particletest::Frame(0.1f);
        const size_t now = system->GetStore().GetCount();
        // Fractions carry to the next frame: the counts agree within one a frame, the sums within one.
        EXPECT_NEAR(static_cast<double>(now - before), rate * 0.1, 1.0) << frame;
        emitted += static_cast<double>(now - before);
        expected += rate * 0.1;
        EXPECT_NEAR(emitted, expected, 1.0) << frame;
        before = now;
    }
    EXPECT_GT(before, 200u);
    ASSERT_EQ(animation.GetBoundCurves().size(), 1u);
    EXPECT_EQ(animation.GetBoundCurves()[0].target, system);
}

// A curve of a name the particle binding does not have binds nothing and writes nothing.
TEST_F(ParticleClipEmissionTest, AnUnknownPropertyCurveBindsNothing)
{
    AnimationClip& clip = RateClip("EmissionModule.rateOverTime.Scalar", {{0.0f, 50.0f, 0.0f}, {1.0f, 50.0f, 0.0f}});
    Animation& animation = *static_cast<Animation*>(AddComponent(system->GetGameObject(), Animation::GetClassTypeStatic()));
    animation.AddClip(clip);
    ASSERT_TRUE(animation.Play("Rate", kPlayStopSameLayer));
    s_Now = 0.1;
    m_Time->Update();
    animation.UpdateAnimation(m_Time->GetCurTime());
    ASSERT_EQ(animation.GetBoundCurves().size(), 1u);
    EXPECT_EQ(animation.GetBoundCurves()[0].kind, kBoundNone);
    EXPECT_EQ(system->GetModules().emission.rateOverTime.scalar, 10.0f);  // the default
}
}  // namespace
