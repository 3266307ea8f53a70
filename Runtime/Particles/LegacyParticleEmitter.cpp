/*
 * Advances particle emitters by one frame. UpdateLegacyParticles hands each emitter its placement
 * and companions, and the emitter then runs three steps in a fixed order: emission, animation,
 * collision. All three work on the emitter's one particle array and one frame info, which carries
 * the emission flags to the animator and the bounds from the animator to the collider. The
 * collider rebuilds each particle's move from the velocity the animator has just applied, so it
 * has to run after it. Random draws come from two generators shared by all emitters, so the order
 * of updates affects the results.
 */
#include "Runtime/Particles/LegacyParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Modules/IRaycast.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"

namespace
{
Rand s_EmitterRandom(5);
Rand s_AnimatorRandom(2);

// Steps of 0.00001 or less give 1, which keeps the emitter velocity finite when Emit runs with a
// zero step.
float SafeReciprocal(float dt) { return dt <= 0.00001f ? 1.0f : 1.0f / dt; }

// T_j + floor((T_j+1 - T_j) x w / 256) on the byte pairs (red, blue) and (green, alpha) at once,
// as (a (256 - w) + b w) >> 8: each 16-bit lane holds at most 255 x 256.
uint32_t LerpPairs(uint32_t a, uint32_t b, uint32_t w)
{
    const uint32_t rbA = a & 0x00FF00FFu, gaA = (a & 0xFF00FF00u) >> 8;
    const uint32_t rbB = b & 0x00FF00FFu, gaB = (b & 0xFF00FF00u) >> 8;
    const uint32_t rb = ((rbA * (256 - w) + rbB * w) >> 8) & 0x00FF00FFu;
    // The bytes were moved down by 8, so their weighted sum already lies in the green and alpha
    // places and needs a mask but no shift.
    const uint32_t ga = (gaA * (256 - w) + gaB * w) & 0xFF00FF00u;
    return rb | ga;
}
}  // namespace

Rand& GetLegacyEmitterRandom() { return s_EmitterRandom; }
Rand& GetLegacyAnimatorRandom() { return s_AnimatorRandom; }
// Restarts the emission sequence only; the animators' generator runs on.
void ReseedLegacyEmitterRandom() { s_EmitterRandom.SetSeed(5); }

size_t LegacyParticleEmitter::ComputeCapacity() const
{
    // The rounding terms are added in double precision: in single precision 16250 + 0.99999994
    // rounds up to 16251, one past the limit.
    const float limit = static_cast<float>(kMaxLegacyParticles);
    // A one-shot batch rounds to nearest, a continuous rate rounds up: 50 per second living 3.01 s
    // needs 150.5, so 151 places. Clamping the energy keeps an infinite lifetime times a zero rate
    // from becoming not a number.
    const double c = oneShot ? static_cast<double>(std::min(maxEmission, limit)) + 0.5
                             : static_cast<double>(std::min(maxEmission * std::clamp(maxEnergy, 0.0f, 1e20f), limit)) +
                                   static_cast<double>(0.99999994f);
    // Not a number or negative reads as no room.
    return c > 0.0 ? static_cast<size_t>(c) : 0;
}

bool LegacyParticleEmitter::Update(float dt, const LegacyEmitterPlacement& placement, LegacyParticleAnimation* animator,
                                   LegacyParticleWorldCollision* collider, bool playerPlaying)
{
    if (!enabled)
        return false;
    m_FrameInfo.maxSize = m_FrameInfo.maxGrownSize = maxSize;
    m_FrameInfo.maxEnergy = std::clamp(maxEnergy, 0.0f, 1e20f);
    m_FrameInfo.useWorldSpace = useWorldSpace;
    // Latches on the emit flag, not on particles made, and is never cleared here; autodestruct
    // state 1 depends on it.
    m_FrameInfo.hasEmitted = m_FrameInfo.hasEmitted || emit;
    m_FrameInfo.emitting = emit;
    // With emit on, only autodestruct state 2 can pass this test. Without it an empty one-shot
    // emitter would refill before the animator ran, and its destruction would never be reported.
    if (emit && !(oneShot && animator != nullptr && m_Particles.empty() &&
                  animator->ShouldAutodestruct(m_FrameInfo, playerPlaying)))
        TimedEmit(dt, placement);
    const bool destroy = animator != nullptr && animator->Update(m_Particles, m_FrameInfo, dt, playerPlaying);
    if (collider != nullptr)
        collider->Update(m_Particles, m_FrameInfo, dt, placement);
    return destroy;
}

void LegacyParticleEmitter::TimedEmit(float dt, const LegacyEmitterPlacement& placement)
{
    const size_t capacity = ComputeCapacity();
    m_Particles.reserve(capacity);
    // Drawn on every call, even when nothing is emitted, so each call advances the shared sequence
    // by one here. A draw of 0 gives maxEmission, a draw of 1 minEmission.
    const float u = s_EmitterRandom.GetFloat();
    float rate = minEmission * u + maxEmission * (1.0f - u);
    if (static_cast<float>(capacity) < rate)
        rate = static_cast<float>(capacity);
    size_t n = 0;
    if (oneShot)
    {
        // For a one-shot emitter the rate is the batch size, and a new batch waits until the array
        // is empty.
        n = m_Particles.empty() && rate > 0.0f ? static_cast<size_t>(rate + 0.5f) : 0;
    }
    else
    {
        // The fraction carries over: rate 50 and dt 0.05 give 2.5, so 2 now with 0.5 kept, and 3
        // on the next call. It is taken before the room limit, so particles that find no room are
        // dropped, not owed.
        const float a = rate * dt + m_EmissionAccumulator;
        const float whole = a > 0.0f ? std::floor(a) : 0.0f;
        n = static_cast<size_t>(whole);
        m_EmissionAccumulator = a - whole;
    }
    // The settings can shrink the capacity below the current count; the test keeps the unsigned
    // subtraction from wrapping.
    const size_t room = capacity > m_Particles.size() ? capacity - m_Particles.size() : 0;
    n = std::min(n, room);
    if (useWorldSpace)
    {
        // Shifted on every call, with or without emission, so the difference covers one step only.
        m_PreviousPosition = m_CurrentPosition;
        m_CurrentPosition = placement.worldPosition;
    }
    else
    {
        m_PreviousPosition = m_CurrentPosition = Vector3f(0, 0, 0);
    }
    if (n >= 1)
        Emit(n, SafeReciprocal(dt), placement);
}

void LegacyParticleEmitter::Emit(size_t n, float invDt, const LegacyEmitterPlacement& placement)
{
    if (n == 0)
        return;
    // Makes both positions equal so the jump from the origin doesn't count as motion. An emitter
    // first placed 100 units out would otherwise add 100 x 0.05 x 50 = 250 to the velocity at dt
    // 0.02.
    if (m_FirstEmissionPending)
    {
        ResetEmitterPosition(placement);
        m_FirstEmissionPending = false;
    }
    const size_t old = m_Particles.size();
    const size_t count = std::min(old + n, kMaxLegacyParticles);
    if (count == old)
        return;
    m_Particles.resize_initialized(count, LegacyParticle{});
    Vector3f velocity;
    Matrix3x3f rotation;
    // SetupParticles gets the start of the whole array plus the range [old, count), with the
    // pointer taken after the resize, which may move the storage.
    ComputeEmitterVelocity(invDt, placement, velocity, rotation);
    SetupParticles(m_Particles.data(), velocity, rotation, old, count);
}

void LegacyParticleEmitter::ResetEmitterPosition(const LegacyEmitterPlacement& placement)
{
    m_PreviousPosition = m_CurrentPosition = useWorldSpace ? placement.worldPosition : Vector3f(0, 0, 0);
}

void LegacyParticleEmitter::ComputeEmitterVelocity(float invDt, const LegacyEmitterPlacement& placement,
                                                   Vector3f& velocity, Matrix3x3f& rotation)
{
    if (useWorldSpace)
    {
        m_CurrentPosition = placement.worldPosition;
        rotation = placement.worldRotation;
        velocity = rotation.MultiplyVector3(localVelocity) + worldVelocity +
                   (m_CurrentPosition - m_PreviousPosition) * (emitterVelocityScale * invDt);
    }
    else
    {
        rotation = Matrix3x3f::identity;
        // In the emitter's own space the world velocity is turned back by the transpose, the
        // inverse of a pure rotation, and the emitter's motion adds nothing.
        velocity = localVelocity + placement.worldRotation.MultiplyVector3Transpose(worldVelocity);
    }
}

// Doesn't check for remaining particles; both callers do that first. State 2 is enough by itself,
// state 1 also needs emission to have been on and now be off.
bool LegacyParticleAnimation::ShouldAutodestruct(const LegacyParticleFrameInfo& info, bool playerPlaying) const
{
    return autodestruct != 0 && playerPlaying && (autodestruct == 2 || (info.hasEmitted && !info.emitting));
}

bool LegacyParticleAnimation::Update(dynamic_array<LegacyParticle>& particles, LegacyParticleFrameInfo& info, float dt,
                                     bool playerPlaying)
{
    if (particles.empty())
        return ShouldAutodestruct(info, playerPlaying);
    // Comes before the stopSimulation test, so a stopped animator still notes that particles
    // existed. When the last particle dies, this pass returns false; a later call that finds the
    // array empty reports it.
    if (autodestruct == 1)
        autodestruct = 2;
    if (stopSimulation)
        return false;
    // Inverted bounds let the first survivor set both corners. They stay inverted if no particle
    // survives.
    info.boundsMin = Vector3f(INFINITY, INFINITY, INFINITY);
    info.boundsMax = Vector3f(-INFINITY, -INFINITY, -INFINITY);
    const Vector3f axis = info.useWorldSpace ? worldRotationAxis + rotation.MultiplyVector3(localRotationAxis)
                                             : rotation.MultiplyVector3Transpose(worldRotationAxis) + localRotationAxis;
    // Powers of dt make the result independent of the step: damping 0.5 halves the velocity over
    // one second, in one step or in many.
    const float damp = std::pow(damping, dt);
    const float grow = std::pow(sizeGrow + 1.0f, dt);
    Rand& random = s_AnimatorRandom;
    for (size_t i = 0; i < particles.size();)
    {
        LegacyParticle& p = particles[i];
        p.energy -= dt;
        // The negated test also removes an energy that is not a number.
        if (!(p.energy > 0.0f))
        {
            // The last particle fills the gap, so order is not kept, and i stays put so that the
            // moved particle is aged too.
            particles[i] = particles[particles.size() - 1];
            particles.resize_uninitialized(particles.size() - 1);
            continue;
        }
        if (doesAnimateColor)
        {
            // The cap just below 4 keeps j at 3 or less, so the key index 3 - j can't wrap.
            const float k = std::min(4.0f * p.energy / p.startEnergy, 3.99999f);
            const float kk = k > 0.0f ? k : 0.0f;  // a start energy of 0 or not a number
            const uint32_t j = static_cast<uint32_t>(kk);
            // With 1.125 s left of 3, kk is 1.5: j = 1 and w = 128, halfway between keys 3 and 2.
            const uint32_t w = static_cast<uint32_t>((kk - static_cast<float>(j)) * 255.0f + 0.5f);
            // Keys in reverse: T0 = key 4 (death) ... T4 = key 0 (birth).
            p.color = LerpPairs(colorAnimation[4 - j], colorAnimation[3 - j], w);
        }
        float* v[3] = {&p.velocity.x, &p.velocity.y, &p.velocity.z};
        const float f[3] = {force.x, force.y, force.z}, rf[3] = {randomForce.x, randomForce.y, randomForce.z};
        for (int a = 0; a < 3; ++a)
        {
            // Three draws per living particle, even with no random force, so changing that force
            // doesn't shift the sequence.
            const float r = random.GetFloat();
            *v[a] = damp * *v[a] + f[a] * dt + rf[a] * dt * (1.0f - 2.0f * r);
        }
        // A first-order turn about the axis, whose length is the angular speed in radians per
        // second.
        p.velocity = p.velocity + Cross(axis * dt, p.velocity);
        p.position = p.position + p.velocity * dt;
        p.size *= grow;
        // The bounds hold particle centres only, without their sizes.
        info.boundsMin = Vector3f(std::min(info.boundsMin.x, p.position.x), std::min(info.boundsMin.y, p.position.y),
                                  std::min(info.boundsMin.z, p.position.z));
        info.boundsMax = Vector3f(std::max(info.boundsMax.x, p.position.x), std::max(info.boundsMax.y, p.position.y),
                                  std::max(info.boundsMax.z, p.position.z));
        p.rotation += p.angularVelocity * dt;
        ++i;
    }
    // The largest size a particle can reach over a full life: 0.1 growing by 1 for 3 s gives 0.8.
    // Shrinking particles never exceed their start size.
    info.maxGrownSize = sizeGrow < 0.0f ? info.maxSize : info.maxSize * std::pow(sizeGrow + 1.0f, info.maxEnergy);
    return false;
}

void LegacyParticleWorldCollision::Update(dynamic_array<LegacyParticle>& particles, LegacyParticleFrameInfo& info,
                                          float dt, const LegacyEmitterPlacement& placement)
{
    IRaycast* raycast = GetRaycastInterface();
    if (raycast == nullptr)
        return;
    const bool local = !info.useWorldSpace;
    const auto toWorldPoint = [&](const Vector3f& p) {
        return local ? placement.worldRotation.MultiplyVector3(p) + placement.worldPosition : p;
    };
    const auto toWorldVector = [&](const Vector3f& v) { return local ? placement.worldRotation.MultiplyVector3(v) : v; };
    // The transpose undoes the rotation only while the placement has no scale.
    const auto toLocalPoint = [&](const Vector3f& p) {
        return local ? placement.worldRotation.MultiplyVector3Transpose(p - placement.worldPosition) : p;
    };
    const auto toLocalVector = [&](const Vector3f& v) {
        return local ? placement.worldRotation.MultiplyVector3Transpose(v) : v;
    };
    dynamic_array<GameObject*> hits(MemLabel::TempAlloc);
    for (size_t i = 0; i < particles.size();)
    {
        LegacyParticle& particle = particles[i];
        const Vector3f position = toWorldPoint(particle.position);
        Vector3f velocity = toWorldVector(particle.velocity);
        const Vector3f d = velocity * dt;
        const Vector3f start = position - d;
        const float length = Magnitude(d);
        // Also skips a length that is not a number, and protects the division by length below.
        if (!(length >= 0.00001f))
        {
            ++i;
            continue;
        }
        Vector3f point, normal;
        GameObject* hit = nullptr;
        if (!raycast->RaycastNearestHit(Ray(start, d / length), length + 0.5f * particle.size, collidesWith, point, normal,
                                 hit))
        {
            ++i;
            continue;
        }
        // Scaled, then mirrored: a fall of -4 on a floor with bounce 0.5 becomes -2, then +2.
        velocity = velocity * bounceFactor;
        velocity = velocity - normal * (2.0f * Dot(velocity, normal));
        particle.velocity = toLocalVector(velocity);
        // 0.51 of the size is slightly more than the half size added to the ray.
        particle.position = toLocalPoint(point + normal * (0.51f * particle.size));
        // Recorded before the removal test, so a particle that dies on impact still reports its
        // hit.
        hits.push_back(hit);
        particle.energy -= collisionEnergyLoss;
        if (!(particle.energy > 0.0f) || SqrMagnitude(velocity) < minKillVelocity * minKillVelocity)
        {
            // The next particle slides into slot i, so i is not advanced.
            particles.erase(particles.data() + i);
            continue;
        }
        const Vector3f& p = particle.position;
        // Only widens the bounds; the position before the bounce stays included.
        info.boundsMin = Vector3f(std::min(info.boundsMin.x, p.x), std::min(info.boundsMin.y, p.y),
                                  std::min(info.boundsMin.z, p.z));
        info.boundsMax = Vector3f(std::max(info.boundsMax.x, p.x), std::max(info.boundsMax.y, p.y),
                                  std::max(info.boundsMax.z, p.z));
        ++i;
    }
    if (!hits.empty())
        OnParticlesHit(hits.data(), hits.size());
}

void UpdateLegacyParticles(LegacyParticleEmitter* const* emitters, const LegacyEmitterPlacement* placements,
                           LegacyParticleAnimation* const* animators, LegacyParticleWorldCollision* const* colliders,
                           size_t count, float dt, bool playerPlaying)
{
    if (dt < 0.0001f || !playerPlaying)
        return;
    // The arrays run in parallel by index. Emitter entries must not be null, unlike the
    // companions.
    for (size_t i = 0; i < count; ++i)
        emitters[i]->Update(dt, placements[i], animators != nullptr ? animators[i] : nullptr,
                            colliders != nullptr ? colliders[i] : nullptr, playerPlaying);
}
