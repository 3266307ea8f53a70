// The older emitter family: capacity from the emission and energy, the random rate, one-shot
// batches only once the particles are gone, a paused frame, and the animator's ageing, colour
// keys, forces and bounds.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Modules/IRaycast.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Particles/LegacyParticleEmitter.h"
#include "Runtime/Particles/Tests/RecordingFloor.h"

namespace
{
// Starts particles at the emitter with its velocity, size 1, energy maxEnergy.
class PointEmitter final : public LegacyParticleEmitter
{
protected:
    void SetupParticles(LegacyParticle* particles, const Vector3f& velocity, const Matrix3x3f&, size_t first,
                        size_t count) override
    {
        for (size_t i = first; i < count; ++i)
        {
            particles[i].velocity = velocity;
            particles[i].size = 1.0f;
            particles[i].energy = particles[i].startEnergy = maxEnergy;
            particles[i].color = 0xFFFFFFFFu;
        }
    }
};

TEST(LegacyParticleEmitter, CapacityFollowsTheEmissionAndEnergy)
{
    struct Case
    {
        float maxEmission, maxEnergy;
        bool oneShot;
        size_t capacity;
    };
    const Case cases[] = {
        {10000.0f, 5.0f, false, 16250}, {100.0f, 5.0f, false, 500}, {10.0f, 0.25f, false, 3},
        {10000.0f, 5.0f, true, 10000}, {20000.0f, 5.0f, true, 16250},  {99.6f, 1.0f, true, 100},    {-4.0f, 5.0f, false, 0},
    };
    for (const Case& c : cases)
    {
        PointEmitter e;
        e.maxEmission = c.maxEmission;
        e.maxEnergy = c.maxEnergy;
        e.oneShot = c.oneShot;
        EXPECT_EQ(e.ComputeCapacity(), c.capacity) << c.maxEmission << " " << c.maxEnergy << " " << c.oneShot;
    }
}

TEST(LegacyParticleEmitter, EmitsAtItsRateAndNothingInAPausedFrame)
{
    PointEmitter e;
    e.minEmission = e.maxEmission = 100.0f;
    LegacyEmitterPlacement placement;
    LegacyParticleEmitter* list[1] = {&e};
    UpdateLegacyParticles(list, &placement, nullptr, nullptr, 1, 0.00005f, true);  // paused: nothing
    EXPECT_EQ(e.GetParticles().size(), 0u);
    UpdateLegacyParticles(list, &placement, nullptr, nullptr, 1, 0.1f, false);  // not playing: nothing
    EXPECT_EQ(e.GetParticles().size(), 0u);
    for (int frame = 0; frame < 10; ++frame)
        UpdateLegacyParticles(list, &placement, nullptr, nullptr, 1, 0.025f, true);
    EXPECT_EQ(e.GetParticles().size(), 25u);  // 2.5 a frame, the fraction carried over
}

TEST(LegacyParticleEmitter, AOneShotEmitterEmitsAgainOnlyWhenItsParticlesAreGone)
{
    PointEmitter e;
    e.oneShot = true;
    e.minEmission = e.maxEmission = 20.0f;
    e.maxEnergy = 0.5f;
    LegacyParticleAnimation animator;
    LegacyEmitterPlacement placement;
    e.Update(0.1f, placement, &animator);
    EXPECT_EQ(e.GetParticles().size(), 20u);
    e.Update(0.1f, placement, &animator);
    EXPECT_EQ(e.GetParticles().size(), 20u);  // alive: no second batch
    for (int frame = 0; frame < 4; ++frame)
        e.Update(0.1f, placement, &animator);
    // Their 0.5 s are over in the sixth frame's ageing; the next frame emits the next batch.
    EXPECT_EQ(e.GetParticles().size(), 0u);
    e.Update(0.1f, placement, &animator);
    EXPECT_EQ(e.GetParticles().size(), 20u);

    // With autodestruct armed and seen, an empty one-shot emitter emits nothing more.
    animator.autodestruct = 2;
    e.GetParticles().clear();
    e.Update(0.1f, placement, &animator);
    EXPECT_EQ(e.GetParticles().size(), 0u);
}

TEST(LegacyParticleAnimation, AgesColoursPushesAndBoundsItsParticles)
{
    LegacyParticleAnimation animator;
    animator.force = Vector3f(0, -10, 0);
    for (int k = 0; k < 5; ++k)
        animator.colorAnimation[k] = 0xFF000000u | (static_cast<uint32_t>(k * 60) << 0);  // red 0, 60, ... 240
    dynamic_array<LegacyParticle> particles(MemLabel::Particles);
    LegacyParticle p{};
    p.energy = p.startEnergy = 2.0f;
    p.size = 1.0f;
    particles.push_back(p);
    p.energy = 0.05f;  // dies this frame
    particles.push_back(p);
    LegacyParticleFrameInfo info;
    info.maxSize = 1.0f;
    EXPECT_FALSE(animator.Update(particles, info, 0.1f));
    ASSERT_EQ(particles.size(), 1u);
    // Energy 1.9 of 2: k = 3.8, between key 1 (60) and key 0 (0) at weight trunc(0.8 x 255 + 0.5) = 204.
    EXPECT_EQ(particles[0].color & 0xFFu, (60u * (256 - 204) + 0u * 204) >> 8);
    EXPECT_FLOAT_EQ(particles[0].velocity.y, -1.0f);
    EXPECT_FLOAT_EQ(particles[0].position.y, -0.1f);
    EXPECT_EQ(info.boundsMin.y, particles[0].position.y);
    EXPECT_EQ(info.boundsMax.y, particles[0].position.y);

    // Empty: autodestruct once particles were seen.
    animator.autodestruct = 1;
    animator.Update(particles, info, 0.1f);
    EXPECT_EQ(animator.autodestruct, 2);
    particles.clear();
    EXPECT_TRUE(animator.Update(particles, info, 0.1f));
    EXPECT_FALSE(animator.Update(particles, info, 0.1f, false));  // not while the player is stopped
}
}  // namespace

namespace
{
TEST(LegacyParticleWorldCollision, ParticlesBounceOffTheWorldAndDieOfTheirEnergyLoss)
{
    LegacyParticleWorldCollision collider;
    collider.bounceFactor = 0.5f;
    collider.collidesWith = 0x5u;
    dynamic_array<LegacyParticle> particles(MemLabel::Particles);
    LegacyParticle p{};
    p.size = 0.2f;
    p.energy = 1.0f;
    p.position = Vector3f(0, -0.05f, 0);  // moved below the floor this frame
    p.velocity = Vector3f(1, -2, 0);
    particles.push_back(p);
    p.position = Vector3f(5, 3, 0);  // far above: no hit
    particles.push_back(p);
    LegacyParticleFrameInfo info;
    info.useWorldSpace = true;
    LegacyEmitterPlacement placement;

    collider.Update(particles, info, 0.1f, placement);  // no ray-cast interface: nothing
    EXPECT_EQ(particles[0].velocity, Vector3f(1, -2, 0));

    RecordingFloor floor;
    SetRaycastInterface(&floor);
    collider.Update(particles, info, 0.1f, placement);
    ASSERT_EQ(floor.rays.size(), 2u);
    EXPECT_EQ(floor.rays[0].mask, 0x5u);
    EXPECT_NEAR(floor.rays[0].distance, std::sqrt(0.05f) + 0.1f, 1e-5f);  // the move plus half the size
    EXPECT_TRUE(CompareApproximately(particles[0].velocity, Vector3f(0.5f, 1.0f, 0.0f), 1e-5f));
    EXPECT_NEAR(particles[0].position.y, 0.51f * 0.2f, 1e-5f);
    EXPECT_EQ(particles[1].velocity, Vector3f(1, -2, 0));

    // An energy loss above the energy removes the particle at once; the other keeps its place.
    collider.collisionEnergyLoss = 2.0f;
    particles[0].position = Vector3f(0, -0.05f, 0);
    particles[0].velocity = Vector3f(0, -1, 0);
    collider.Update(particles, info, 0.1f, placement);
    ASSERT_EQ(particles.size(), 1u);
    EXPECT_EQ(particles[0].position.x, 5.0f);
    SetRaycastInterface(nullptr);
}
}  // namespace
