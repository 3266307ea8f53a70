// Sub-emitter spawning: a parent particle's birth (while it lives), collision or death makes its
// child systems emit at the particle, facing along its velocity, with the colour, size and
// rotation the entry inherits. Runs inside the parent's update job; the child's own job is
// scheduled after it, so nothing else touches the child's store meanwhile.
#include <cmath>

#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Particles/ParticleSystem.h"

namespace
{
// The entries of one event type inside the context's list.
const SubEmitterEntry* EntriesOfType(const ParticleUpdateContext& context, int32_t type, size_t& first)
{
    // The context's list holds births first, then collisions, then deaths. With 2 births and 1
    // collision the collision entries begin at 2 and the death entries at 3, so callers pass an
    // index counted within the type.
    first = type == kSubEmitterBirth ? 0 : type == kSubEmitterCollision ? context.birthCount
                                                                        : context.birthCount + context.collisionCount;
    return context.subEmitters.data() + first;
}
}  // namespace

// Draws exactly one number whatever the range, then folds it in with a modulo. Both ends are
// included when min is not above max: 2 and 4 give a modulus of 3 and so 2, 3 or 4.
int32_t ParticleSystem::RandomBetween(Rand& random, int32_t min, int32_t max)
{
    const uint32_t r = random.Get();
    const int64_t lo = min, hi = max;
    if (lo <= hi)
        return static_cast<int32_t>(lo + static_cast<int64_t>(r % static_cast<uint64_t>(hi - lo + 1)));
    // The modulus below would be lo - hi - 1 = 0 here, so this case has to leave first.
    if (lo == hi + 1)
        return min;
    return static_cast<int32_t>(lo - static_cast<int64_t>(r % static_cast<uint64_t>(lo - hi - 1)));
}

// Hands back world-space values whatever space the parent simulates in: mode 1 stores its
// particles in world space already, the other modes go through localToWorld. The velocity includes
// the animated part, as integration does.
void ParticleSystem::ComputeSubEmitterSource(Vector3f& position, Vector3f& velocity, const ParticleUpdateContext& context,
                                             size_t particle)
{
    const ParticleStore& store = *context.system->m_Store;
    position = Vector3f(store.positionX[particle], store.positionY[particle], store.positionZ[particle]);
    velocity = Vector3f(store.velocityX[particle] + store.animatedVelocityX[particle],
                        store.velocityY[particle] + store.animatedVelocityY[particle],
                        store.velocityZ[particle] + store.animatedVelocityZ[particle]);
    if (context.settings->moveWithTransform != 1)
    {
        position = context.playback->localToWorld.MultiplyPoint3(position);
        velocity = context.playback->localToWorld.MultiplyVector3(velocity);
    }
}

// Collects what the child needs from the parent particle into one event. A collision or death
// emits one block from the child's first burst. A birth emits twice, for distance and for time,
// and leaves the new remainder in emission for the caller to store.
void ParticleSystem::EmitSubEmitterParticles(EmissionState& emission, ParticleUpdateContext& context, int32_t type,
                                             size_t index, size_t particle, float t, float dt, float duration)
{
    size_t first;
    const SubEmitterEntry& entry = EntriesOfType(context, type, first)[index];
    ParticleSystem& child = *entry.system;
    const ParticleStore& store = *context.system->m_Store;
    SubEmitterEvent event;
    event.emission = &emission;
    ComputeSubEmitterSource(event.position, event.velocity, context, particle);
    event.entryIndex = static_cast<uint32_t>(first + index);
    if ((entry.inheritProperties & kInheritColor) != 0)
        event.color = store.color[particle];
    if ((entry.inheritProperties & kInheritSize) != 0)
    {
        const float x = store.sizeX[particle];
        event.size = store.has3DSize ? Vector3f(x, store.sizeY[particle], store.sizeZ[particle]) : Vector3f(x, x, x);
    }
    if ((entry.inheritProperties & kInheritRotation) != 0)
    {
        const float z = store.rotationZ[particle];
        event.rotation = store.has3DRotation ? Vector3f(store.rotationX[particle], store.rotationY[particle], z)
                                             : Vector3f(z, z, z);
        if (store.hasAxisOfRotation)
            event.axisOfRotation = Vector3f(store.axisOfRotationX[particle], store.axisOfRotationY[particle],
                                            store.axisOfRotationZ[particle]);
    }
    event.dt = dt;
    event.t = t;
    // UpdateSteps reduces timeDebt at the end of a step, so here it still counts the step in
    // progress. The child's new particles are aged by this much to catch up with the parent.
    event.remainingAge = context.playback->timeDebt;
    const EmissionModule& childEmission = child.m_Modules->emission;
    if (type != kSubEmitterBirth)
    {
        if (childEmission.burstCount <= 0)
            return;
        const ParticleSystemEmissionBurst& burst = childEmission.bursts[0];
        const int32_t n = RandomBetween(emission.random, static_cast<int32_t>(burst.minCount),
                                        static_cast<int32_t>(burst.maxCount));
        event.count = n > 0 ? static_cast<uint64_t>(n) : 0;
        event.spread = 0;
        EmitFromParentParticle(child, event, context.clock);
        return;
    }
    const float from = std::fmax(t - dt, 0.0f);
    const uint64_t distance = EmitOverDistance(emission, childEmission, event.velocity, t, dt, duration);
    // The distance block goes out before EmitOverTime runs, because both share the remainder and
    // interval in emission, and the start of new particles reads them to place each one within the
    // step.
    event.count = distance;
    event.spread = static_cast<uint32_t>(distance);
    EmitFromParentParticle(child, event, context.clock);
    uint64_t rate = 0;
    event.count = EmitOverTime(emission, childEmission, from, t, duration, rate);
    EmitFromParentParticle(child, event, context.clock);
}

void ParticleSystem::EmitFromParentParticle(ParticleSystem& child, const SubEmitterEvent& event, const ParticleClock& clock)
{
    const ParticleSystemSettings& cs = *child.m_Settings;
    ParticleSystemPlayback& cp = *child.m_Playback;
    InitialModule& initial = child.m_Modules->initial;
    // Particles that would use up their whole life while catching up are not made: with 6 s left
    // and a start lifetime of 5 nothing is emitted.
    if (event.count == 0 || event.remainingAge >= initial.startLifetime.scalar)
        return;
    ParticleUpdateContext context;
    context.system = &child;
    context.settings = child.m_Settings;
    context.playback = child.m_Playback;
    context.clock = clock;

    // The emitter faces along the parent particle's velocity, at its position.
    const float speed = Magnitude(event.velocity);
    const Vector3f d = speed > 0.00001f ? event.velocity / speed : Vector3f(0, 0, 0);
    // The up vector swings from z to y as the direction nears the z axis: (1, 0, 0) gets (0, 0, 1)
    // and (0, 0, 1) gets (0, 1, 0). When no rotation comes out, the identity is used.
    const Vector3f up(0.0f, std::fabs(d.z), 1.0f - std::fabs(d.z));
    Matrix3x3f look = Matrix3x3f::identity;
    if (!LookRotationToMatrix(d, up, look))
        look = Matrix3x3f::identity;
    Matrix4x4f emit(look * cp.localRotation);
    emit.SetPosition(event.position);
    Vector3f velocity = event.velocity;
    if (cs.moveWithTransform != 1)
    {
        emit = cp.worldToLocal * emit;
        velocity = cp.worldToLocal.MultiplyVector3(velocity);
    }
    emit.Scale(cp.systemScale);

    float step = clock.playing ? clock.fixedDeltaTime : 0.02f;
    // A long catch-up takes coarser steps to save work: 12 s at 0.02 would need 600 steps, at 1 s
    // it needs 12. A step already above the limit stays as it is.
    if (event.remainingAge > 10.0f && step <= 1.0f)
        step = std::fmin(cs.lengthInSec, 1.0f);
    else if (event.remainingAge > 5.0f && step <= 0.2f)
        step = std::fmin(cs.lengthInSec, 0.2f);
    const float t = cs.looping ? std::fmod(event.t, cs.lengthInSec) : event.t;

    // The overrides sit in the child's own module, so they must be cleared once the block has
    // started, or the child's own particles would inherit them too.
    initial.startOverrides.color = event.color;
    initial.startOverrides.sizeScale = event.size;
    initial.startOverrides.rotationOffset = event.rotation;
    initial.startOverrides.rotationAxis = event.axisOfRotation;
    size_t count = static_cast<size_t>(std::min<uint64_t>(event.count, ParticleStore::kMaxParticles));
    size_t oldCount;
    const size_t blockStart = AddParticles(child, count, oldCount);
    if (count > 0)
        InitializeNewParticles(context, *event.emission, true, velocity, emit, blockStart, count, event.spread, event.dt,
                               t, 0.0f);
    initial.startOverrides = InitialModule::StartOverrides();

    // Only the new block ages through the rest of the parent's update.
    ParticleStore& store = *child.m_Store;
    store.Resize(blockStart + count);
    float remaining = event.remainingAge;
    if (step > 0.0001f)
    {
        // Time shorter than a step is left over: 0.5 s at 0.2 gives two steps. The loop ends early
        // once the whole block has died, and the check above keeps a near-zero step from looping
        // without end.
        while (remaining >= step && store.GetCount() > blockStart)
        {
            remaining -= step;
            UpdateParticles(context, blockStart, nullptr, step);
        }
    }
    const size_t added = store.GetCount() > blockStart ? store.GetCount() - blockStart : 0;
    // The block starts at a multiple of four, so up to three unused slots may lie before it: 5 old
    // particles and a block at 8 leave 5 to 7 to close.
    store.CloseGap(blockStart, oldCount, added);
    VEXRA_ASSERT(store.GetCount() == oldCount + added && ((oldCount + 3) & ~size_t(3)) == blockStart);
}

void ParticleSystem::UpdateSubEmitterBirths(ParticleUpdateContext& context, size_t first, size_t end, const Float4& dt)
{
    if (first >= end || context.birthCount == 0)
        return;
    ParticleStore& store = *context.system->m_Store;
    const uint32_t seed = context.playback->emission.random.x;
    for (size_t i = 0; i < context.birthCount; ++i)
    {
        const SubEmitterEntry& entry = context.Births()[i];
        const EmissionModule& childEmission = entry.system->m_Modules->emission;
        const float rate = childEmission.rateOverTime.scalar + childEmission.rateOverDistance.scalar;
        for (size_t group = first & ~size_t(3); group < end; group += 4)
        {
            for (size_t k = 0; k < 4; ++k)
            {
                const size_t p = group + k;
                if (p < first || p >= end)
                    continue;
                // Seconds since the entry's delay ended: 50 percent of a 5 s life (inverse 0.2) is
                // 2.5 s, and a delay of 0.5 leaves 2.
                const float t = store.agePercent[p] * 0.01f / store.invStartLifetime[p] - entry.startDelay;
                if (!(t >= 0.0f && t < entry.lengthInSec))
                    continue;
                EmissionState emission;
                emission.Reset(seed);
                // At most two entries keep their remainder per particle in the store. For later
                // ones it is rebuilt from the age: 0.75 s at rate 10 is 7.5 particles, so 0.5
                // carries over.
                emission.emitRemainder = i < 2 && static_cast<int32_t>(i) < store.emitAccumulatorCount
                                             ? store.emitAccumulator[i][p]
                                             : t * rate - std::floor(t * rate);
                EmitSubEmitterParticles(emission, context, kSubEmitterBirth, i, p, t, dt[static_cast<int>(k)],
                                        entry.lengthInSec);
                if (i < 2 && static_cast<int32_t>(i) < store.emitAccumulatorCount)
                    store.emitAccumulator[i][p] = emission.emitRemainder;
            }
        }
    }
}

namespace
{
void EmitBurstEntries(ParticleUpdateContext& context, int32_t type, size_t entries, size_t index)
{
    // The seed is read from the parent's random state without drawing, which leaves the parent's
    // own sequence as it was.
    const uint32_t seed = context.playback->emission.random.x;
    for (size_t i = 0; i < entries; ++i)
    {
        EmissionState emission;
        emission.Reset(seed);
        ParticleSystem::EmitSubEmitterParticles(emission, context, type, i, index, 0.0001f, 0.0001f, 1.0f);
    }
}
}  // namespace

void ParticleSystem::EmitSubEmitterDeaths(ParticleUpdateContext& context, size_t index)
{
    EmitBurstEntries(context, kSubEmitterDeath, context.deathCount, index);
}

void ParticleSystem::EmitSubEmitterCollisions(ParticleUpdateContext& context, size_t index)
{
    EmitBurstEntries(context, kSubEmitterCollision, context.collisionCount, index);
}
