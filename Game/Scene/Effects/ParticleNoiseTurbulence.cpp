/*
 * Pushes live particles about with a scrolling noise field. Update measures the frame, scrolls the
 * offset and decides from the rate and vertical sync whether this frame applies the force.
 * ApplyTurbulence then reads the particles, changes the current chunk, writes them back and moves
 * on to the next chunk. The two share the frame time, carried time and chunk index through fields,
 * so Update has to set the times before the call. Start must have run first, since it supplies the
 * system and the buffer.
 */
#include "Game/Scene/Effects/ParticleNoiseTurbulence.h"

#include <cmath>
#include <limits>

#include "ScriptingAPI/ApplicationClasses.h"

namespace Game
{
namespace
{
// The noise samples |x| and repeats every period there, so a shift by whole periods keeps the
// field wherever the sampled argument keeps its sign: past two periods the offset steps back by
// whole periods into one to two periods, where position less offset stays negative for every
// position within a period of the origin, as it was.
float WrapNoiseOffset(float offset)
{
    constexpr float kPeriod = ParticleNoiseTurbulence::kOffsetWrap;
    // An offset of 600 becomes 256 + fmod(344, 256) = 344, exactly one period less; fmod keeps the
    // sign of its first argument, so the negative branch mirrors this and -600 becomes -344.
    if (offset > 2.0f * kPeriod)
        return kPeriod + std::fmod(offset - kPeriod, kPeriod);
    if (offset < -2.0f * kPeriod)
        return -kPeriod + std::fmod(offset + kPeriod, kPeriod);
    return offset;
}
}  // namespace

void ParticleNoiseTurbulence::ApplyUpdateRate()
{
    static constexpr int32_t kRates[] = {0, 60, 30};
    // A value outside 0 to 2 leaves the previous rate and chunk count in force; before any valid
    // value both are zero, which means every frame and all particles in one pass.
    if (updateRate >= 0 && updateRate <= 2)
    {
        targetRate = kRates[updateRate];
        chunkCount = 2;
    }
    // Infinity stands in for a division by zero; Update returns for rate 0 before it compares the
    // interval.
    interval = targetRate != 0 ? 1.0f / static_cast<float>(targetRate) : std::numeric_limits<float>::infinity();
}

void ParticleNoiseTurbulence::Start()
{
    system = GetComponent<VexraEngine::ParticleSystem>();
    if (lifetimeCurve == nullptr)
        lifetimeCurve = VexraEngine::AnimationCurve::EaseInOut(1.0f, 1.0f, 1.0f, 1.0f);
    if (VexraEngine::Object::op_Implicit(system))
    {
        const int32_t most = system->get_main().get_maxParticles();
        if (buffer == nullptr || buffer->Length() < most)
            buffer = cv::Array<Particle>::New(most);
    }
    // Recording the mode here keeps the first Update from taking it for a change.
    appliedRateMode = updateRate;
    ApplyUpdateRate();
}

void ParticleNoiseTurbulence::Update()
{
    // Outside play the time comes from the real-time clock, the offset does not scroll and the
    // rate is ignored.
    if (!VexraEngine::Application::get_isPlaying())
    {
        const float now = VexraEngine::Time::get_realtimeSinceStartup();
        frameDelta = now - lastRealTime;
        lastRealTime = now;
        ApplyTurbulence();
        return;
    }
    frameDelta = VexraEngine::Time::get_deltaTime();
    noiseOffset = noiseOffset + noiseSpeed * frameDelta;
    noiseOffset = Vector3f(WrapNoiseOffset(noiseOffset.x), WrapNoiseOffset(noiseOffset.y), WrapNoiseOffset(noiseOffset.z));
    if (updateRate != appliedRateMode)
    {
        appliedRateMode = updateRate;
        ApplyUpdateRate();
    }
    elapsedSinceApply += frameDelta;
    if (targetRate == 0)
    {
        ApplyTurbulence();
        return;
    }
    switch (VexraEngine::QualitySettings::get_vSyncCount())
    {
    case 2:
        ApplyTurbulence();
        break;
    case 1:
        if (updateRate == 2)
        {
            // The flag starts false, so the first frame in this mode is skipped and the second
            // applies.
            if (alternateFrame)
                ApplyTurbulence();
            alternateFrame = !alternateFrame;
        }
        else if (updateRate == 1)
        {
            ApplyTurbulence();
        }
        break;
    case 0:
        // At 0.01 s a frame and a 60 rate, the first frame carries 0.01 and the second reaches
        // 0.02, past 0.0167, and applies the force for 0.02 s. The excess is dropped, so this
        // gives 50 applications a second. The carried time is cleared after the call because
        // ApplyTurbulence reads it.
        if (elapsedSinceApply >= interval)
        {
            elapsedSinceApply = 0.0f;
            ApplyTurbulence();
            carriedTime = 0.0f;
        }
        else
        {
            carriedTime += frameDelta;
        }
        break;
    default:
        break;
    }
}

Vector3f ParticleNoiseTurbulence::NoiseForce(const Vector3f& position, float seconds) const
{
    const float nx = position.x / noiseScale.x, ny = position.y / noiseScale.y, nz = position.z / noiseScale.z;
    const float ox = noiseOffset.x, oy = noiseOffset.y, oz = noiseOffset.z;
    using VexraEngine::Mathf;
    // Each axis samples the two other coordinates, and 2n - 1 turns noise of 0 to 1 into a push
    // either way: a sample of 0.75 with amplitude 5 over 0.02 s gives 0.05. The scale components
    // divide the position, so they must not be zero.
    return Vector3f(seconds * (constantForce.x + amplitude.x * (2.0f * Mathf::PerlinNoise(nz - oz, ny - oy) - 1.0f)),
                    seconds * (constantForce.y + amplitude.y * (2.0f * Mathf::PerlinNoise(nx - ox, nz - oz) - 1.0f)),
                    seconds * (constantForce.z + amplitude.z * (2.0f * Mathf::PerlinNoise(ny - oy, nx - ox) - 1.0f)));
}

void ParticleNoiseTurbulence::ApplyTurbulence()
{
    if (!VexraEngine::Object::op_Implicit(system) || buffer == nullptr)
        return;
    const int32_t count = system->GetParticles(buffer);
    int32_t first = 0, end = count;
    float chunkFactor = 1.0f;
    if (chunkCount >= 2)
    {
        // With 101 particles the share is 50: the chunks cover 0 to 49 and 50 to 99. The factor of
        // 2 makes up for a particle being reached on every second application.
        const int32_t share = count / chunkCount;
        first = share * chunkIndex;
        end = share * (chunkIndex + 1);
        chunkFactor = static_cast<float>(chunkCount);
    }
    const float seconds = frameDelta + carriedTime;
    Particle* particles = buffer->begin();
    for (int32_t i = first; i < end; ++i)
    {
        Particle& particle = particles[i];
        float life = 1.0f;
        if (useLifetimeCurve && lifetimeCurve != nullptr)
            life = lifetimeCurve->Evaluate(1.0f - particle.get_remainingLifetime() / particle.get_startLifetime());
        // The curve is evaluated at the fraction of life spent: 1 s left of 4 gives 0.75.
        const Vector3f force = NoiseForce(particle.get_position(), seconds) * (life * strength * chunkFactor);
        const Vector3f direction = VexraEngine::Vector3::Normalize(force);
        switch (static_cast<TurbulenceForceMode>(forceMode))
        {
        case TurbulenceForceMode::MovePosition:
            particle.set_position(particle.get_position() + force);
            break;
        case TurbulenceForceMode::AddVelocity:
            particle.set_velocity(particle.get_velocity() + force);
            break;
        case TurbulenceForceMode::MoveAndSteer:
        case TurbulenceForceMode::MoveAndSteerSoft:
        {
            const float keep = forceMode == static_cast<int32_t>(TurbulenceForceMode::MoveAndSteer) ? 0.5f : 0.9f;
            particle.set_position(particle.get_position() + force);
            // The steering has a fixed length of 0.1 whatever the force or frame time, so under a
            // constant direction the speed settles at 0.1 / (1 - keep): 0.2 for the first mode, 1
            // for the soft one.
            particle.set_velocity(particle.get_velocity() * keep + direction / 10.0f);
            break;
        }
        default:
            break;
        }
    }
    // The full count goes back, so particles outside the chunk are kept as they were read.
    system->SetParticles(buffer, count);
    chunkIndex = chunkIndex + 1 >= chunkCount ? 0 : chunkIndex + 1;
}
}  // namespace Game
