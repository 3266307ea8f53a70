// Module defaults, the curve-or-constant value and the gradient value.
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
// Compares a freshly built module set with literal expected values: initial, shape and emission
// start enabled, the nineteen modules in the list start disabled, and selected fields hold their
// default numbers. Nothing is played or simulated, so the values come straight from construction
// and are compared exactly, without a tolerance.
TEST(ParticleModuleDefaults, NewSetHasTheDefaultsOfEveryModule)
{
    ParticleSystemModules m;
    EXPECT_TRUE(m.initial.enabled);
    EXPECT_TRUE(m.shape.enabled);
    EXPECT_TRUE(m.emission.enabled);
    for (const ParticleSystemModule* other : std::initializer_list<const ParticleSystemModule*>{&m.size, &m.rotation, &m.color, &m.uv, &m.velocity, &m.inheritVelocity,
          &m.force, &m.externalForces, &m.clampVelocity, &m.noise, &m.sizeBySpeed, &m.rotationBySpeed, &m.colorBySpeed,
          &m.collision, &m.trail, &m.trigger, &m.sub, &m.lights, &m.customData})
        EXPECT_FALSE(other->enabled);
    EXPECT_EQ(m.initial.startLifetime.scalar, 5.0f);
    EXPECT_EQ(m.initial.startSpeed.scalar, 5.0f);
    EXPECT_EQ(m.initial.maxNumParticles, 1000);
    EXPECT_EQ(m.shape.type, 4);
    EXPECT_EQ(m.shape.angle, 25.0f);
    EXPECT_EQ(m.shape.radius.value, 1.0f);
    EXPECT_EQ(m.shape.arc.value, 360.0f);
    EXPECT_EQ(m.emission.rateOverTime.scalar, 10.0f);
    EXPECT_EQ(m.emission.burstCount, 0);
    // In radians: pi / 4, which is 45 degrees.
    EXPECT_EQ(m.rotation.curve.scalar, 0.7853982f);
    EXPECT_EQ(m.uv.frameOverTime.GetMode(), kMinMaxCurve);
    EXPECT_EQ(m.uv.frameOverTime.scalar, 0.9999f);
    // As a signed mask, -1 has every bit set, so no channel is left out.
    EXPECT_EQ(m.uv.uvChannelMask, -1);
    // All 32 bits are set, so by default no layer is excluded.
    EXPECT_EQ(m.collision.collidesWith.m_Bits, 0xFFFFFFFFu);
    EXPECT_EQ(m.collision.maxKillSpeed, 10000.0f);
    EXPECT_EQ(m.trigger.inside, 1);
    EXPECT_EQ(m.lights.maxLights, 20);
    EXPECT_EQ(m.customData.vectorComponentCount[1], 4);
    EXPECT_EQ(m.color.gradient.GetMode(), 1);
    ASSERT_NE(m.color.gradient.GetMaxGradient(), nullptr);
    EXPECT_EQ(m.initial.startColor.GetMode(), 0);
}
}  // namespace
