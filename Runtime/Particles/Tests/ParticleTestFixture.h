#pragma once
// The object model with the particle system class registered, a clock the test sets, and helpers
// that make systems on game objects.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Particles/Tests/ParticleObjectModel.h"
#include "Runtime/Particles/ParticleSystem.h"

namespace particletest
{
inline ParticleClock gClock;
inline ParticleClock TestClock() { return gClock; }

// One frame of the driver at the clock's delta: schedule, (scripts), finish; the clock advances.
inline void Frame(float dt)
{
    gClock.deltaTime = dt;
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::EndUpdateAll();
    gClock.time += dt;
}

// n particles at rest at x = 100 + i, alive, living 100 s.
inline void SeedParticles(ParticleSystem& system, size_t n)
{
    ParticleStore& store = system.GetStore();
    ASSERT_TRUE(store.Reserve(32));
    store.Resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        store.positionX[i] = 100.0f + static_cast<float>(i);
        for (ParticleFloats* a : {&store.positionY, &store.positionZ, &store.velocityX, &store.velocityY, &store.velocityZ,
                                  &store.animatedVelocityX, &store.animatedVelocityY, &store.animatedVelocityZ})
            (*a)[i] = 0.0f;
        store.agePercent[i] = 1.0f;
        store.invStartLifetime[i] = 0.01f;
    }
}
// An emitter's matrices turned a quarter about z (its x axis along world y), scaled by scale.
inline void QuarterTurnAboutZ(float scale, Matrix4x4f& toWorld, Matrix4x4f& toLocal)
{
    toWorld = Matrix4x4f::identity;
    toWorld.Get(0, 0) = 0.0f;
    toWorld.Get(1, 0) = scale;
    toWorld.Get(0, 1) = -scale;
    toWorld.Get(1, 1) = 0.0f;
    toWorld.Get(2, 2) = scale;
    Matrix4x4f::Invert(toWorld, toLocal);
}
}  // namespace particletest

class ParticleTest : public testing::Test
{
protected:
    // Class-list rows a fixture adds to the particle object model.
    virtual std::vector<ClassListEntry> ExtraClasses() const { return {}; }

    void SetUp() override
    {
        StartParticleObjectModel(ExtraClasses());
        particletest::gClock = ParticleClock();
        particletest::gClock.playing = true;
        SetParticleClockSource(&particletest::TestClock);
    }

    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        m_Objects.clear();
        SetParticleClockSource(nullptr);
        StopObjectModel();
    }

    // A stopped system with the defaults on a new active game object (added while the clock does
    // not play, so that it does not play on awake); the test configures it and plays it.
    ParticleSystem* MakeSystem(const char* name = "Sparks")
    {
        GameObject* go = CreateGameObject(name);
        m_Objects.push_back(go);
        const bool playing = particletest::gClock.playing;
        particletest::gClock.playing = false;
        ParticleSystem* system = static_cast<ParticleSystem*>(AddComponent(*go, ParticleSystem::GetClassTypeStatic()));
        particletest::gClock.playing = playing;
        return system;
    }

    // An update context for the system at the test clock.
    static void ContextFor(ParticleSystem& system, ParticleUpdateContext& context)
    {
        context.system = &system;
        context.settings = &system.GetSettings();
        context.playback = &system.GetPlayback();
        context.clock = particletest::gClock;
    }

    // Frames of dt until the clock has advanced by seconds.
    static void RunFor(float seconds, float dt = 0.02f)
    {
        const int frames = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < frames; ++i)
            particletest::Frame(dt);
    }

    std::vector<GameObject*> m_Objects;
};
