// The step of one system (time debt, step lengths, integration, ageing, killing), its emission
// (rate over time and distance, bursts, new particle blocks, prewarm bookkeeping) and the bounds.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Particles/Modules/ParticleModuleEffects.h"
#include "Runtime/Particles/ParticleCollision.h"
#include "Runtime/Particles/ParticleCustomData.h"
#include "Runtime/Particles/ParticleLights.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleTrails.h"
#include "Runtime/Particles/ParticleTrigger.h"

namespace
{
size_t RoundUp4(size_t n) { return (n + 3) & ~size_t(3); }
size_t RoundUp32(size_t n) { return (n + 31) & ~size_t(31); }

void AddScaled(ParticleFloats& target, const ParticleFloats& a, const ParticleFloats& b, size_t i, const Float4& dt)
{
    (Float4::Load(target.data() + i) + (Float4::Load(a.data() + i) + Float4::Load(b.data() + i)) * dt)
        .Store(target.data() + i);
}

// Burst count of one window (the emission module's burst table).
uint32_t CountBursts(EmissionState& state, const EmissionModule& module, bool withRepeats, float from, float to)
{
    uint32_t total = 0;
    // Loading and the binding keep the count within the slots; a count set any other way must not
    // walk past them either.
    const int32_t slots = std::clamp<int32_t>(module.burstCount, 0, EmissionModule::kMaxBursts);
    for (int32_t i = 0; i < slots; ++i)
    {
        const ParticleSystemEmissionBurst& burst = module.bursts[i];
        // The window includes from and excludes to, so a burst lying on the border of two steps
        // fires in one of them only.
        bool fires = from <= burst.time && burst.time < to;
        if (!fires && withRepeats && burst.time < from && burst.cycleCount != 1)
        {
            // k is how many repeat intervals have passed at the window's start. With time 0,
            // interval 1 and a window of 0.95 to 1.05 the truncated count goes from 0 to 1, so the
            // burst fires. A cycle count of 3 allows repeats while k is below 2, and 0 sets no
            // limit.
            const float k = (from - burst.time) / burst.repeatInterval;
            if (burst.cycleCount == 0 || k < static_cast<float>(burst.cycleCount) - 1.0f)
                fires = std::trunc((to - burst.time) / burst.repeatInterval) > std::trunc(k);
        }
        if (!fires)
            continue;
        total += static_cast<uint32_t>(ParticleSystem::RandomBetween(state.random, static_cast<int32_t>(burst.minCount),
                                                                     static_cast<int32_t>(burst.maxCount)));
    }
    return total;
}

// Turns a fractional amount into whole particles and carries the rest to the next call: remainder
// 0.5 plus 2.75 gives 3 particles and leaves 0.25. The interval, 1 / 2.75, is the share of the
// step between two particles. n must not be negative, because the sum is cast to unsigned.
void Accumulate(EmissionState& state, float n, uint64_t& whole)
{
    const float total = state.emitRemainder + n;
    whole = static_cast<uint64_t>(total);
    state.emitRemainder = total - static_cast<float>(whole);
    state.emitInterval = n < 0.0001f ? 1.0f : 1.0f / n;
}
}  // namespace

// Emission of one window of the cycle, where to below from means the cycle wrapped. The random
// number is drawn even at rate 0. The result counts rate and burst particles together; rateCount
// holds the rate part alone, so that a caller can spread just those over the step.
uint64_t ParticleSystem::EmitOverTime(EmissionState& state, const EmissionModule& module, float from, float to,
                                      float duration, uint64_t& rateCount)
{
    const float u = state.random.GetFloat();
    const float a = std::fmax(from, 0.0f), b = std::fmax(to, 0.0f);
    float n = 0.0f;
    if (module.rateOverTime.scalar > 0.0f)
    {
        const float rb = std::fmax(module.rateOverTime.Evaluate(b / duration, u), 0.0f);
        // A wrapped window is the tail of the old cycle plus the head of the new one: from 4.9 to
        // 0.1 in a 5 s cycle at rate 10 gives 1 + 1 = 2 particles. The tail uses the rate at the
        // cycle's end.
        if (b < a)
            n = b * rb + (duration - a) * std::fmax(module.rateOverTime.Evaluate(1.0f, u), 0.0f);
        else
            n = (b - a) * rb;
    }
    uint64_t bursts;
    // The small excess over duration lets a burst set exactly at the cycle's end fire, since the
    // window excludes its upper end.
    if (b < a)
        bursts = CountBursts(state, module, true, 0.0f, b) + CountBursts(state, module, false, a, duration + 0.0001f);
    else
        bursts = CountBursts(state, module, true, a, b);
    Accumulate(state, n, rateCount);
    return rateCount + bursts;
}

uint64_t ParticleSystem::EmitOverDistance(EmissionState& state, const EmissionModule& module, const Vector3f& movement,
                                          float time, float step, float duration)
{
    if (module.rateOverDistance.scalar == 0.0f)
        return 0;
    const float u = state.random.GetFloat();
    const float d = module.rateOverDistance.Evaluate(time / duration, u);
    uint64_t whole;
    // movement is a velocity, so step turns it into a distance: rate 2 at speed 3 for 0.5 s adds 3
    // particles.
    Accumulate(state, std::fmax(d, 0.0f) * step * Magnitude(movement), whole);
    return whole;
}

// ---- Streams and bounds ----------------------------------------------------------------------------

void ParticleSystem::ConfigureStreams()
{
    // Matches the store's optional arrays to what the enabled modules need. Update calls this
    // before any particle is stepped or emitted, because Integrate and InitializeNewParticles go
    // by these flags to decide which arrays to touch.
    ParticleStore& store = *m_Store;
    const ParticleSystemModules& m = *m_Modules;
    bool need3DRotation = false, need3DSize = false;
    auto want3DRotation = [&] {
        need3DRotation = true;
        if (!store.has3DRotation)
            store.Enable3DRotation();
    };
    auto want3DSize = [&] {
        need3DSize = true;
        if (!store.has3DSize)
            store.Enable3DSize();
    };
    if (m.initial.enabled)
    {
        if (m.initial.rotation3D)
            want3DRotation();
        if (m.initial.size3D)
            want3DSize();
    }
    if (m.shape.enabled && m.shape.alignToDirection)
        want3DRotation();
    if (m.rotation.enabled && m.rotation.separateAxes)
        want3DRotation();
    if (m.rotationBySpeed.enabled && m.rotationBySpeed.separateAxes)
        want3DRotation();
    if ((m.rotation.enabled || m.rotationBySpeed.enabled) && !store.hasAngularVelocity)
        store.EnableAngularVelocity();
    if ((m.size.enabled && m.size.separateAxes) || (m.sizeBySpeed.enabled && m.sizeBySpeed.separateAxes))
        want3DSize();
    // For a curve, InitializeNewParticles keeps the emitter's velocity per particle instead of
    // adding it once at birth, which needs these arrays.
    if (m.inheritVelocity.enabled && m.inheritVelocity.mode == 0 && m.inheritVelocity.curve.IsCurveMode() &&
        !store.hasBirthEmitterVelocity)
        store.EnableBirthEmitterVelocity();
    if (m.trail.enabled)
        store.EnableTrails();
    else
        store.DisableTrails();
    if (m.lights.enabled)
        store.EnableLightFlags();
    if (m.customData.enabled)
        for (int s = 0; s < 2; ++s)
            if (m.customData.mode[s] != 0 && !store.hasCustomData[s])
                store.EnableCustomData(s);
    // The extra axes go away only when no module asked for them in this pass and the playback's
    // keep flag is off; otherwise values held per axis would be lost.
    if (!need3DSize && !m_Playback->keep3DSize)
        store.Disable3DSize();
    if (!need3DRotation && !m_Playback->keep3DRotation)
        store.Disable3DRotation();
}

void ParticleSystem::UpdateBounds()
{
    ParticleStore& store = *m_Store;
    ParticleSystemPlayback& p = *m_Playback;
    const ParticleSystemModules& m = *m_Modules;
    // Must come before the scan: 5 particles are read as 8 lanes, and unfilled ones could stretch
    // the box.
    store.FillTail();
    const size_t count = store.GetCount();
    Vector3f lo(INFINITY, INFINITY, INFINITY), hi(-INFINITY, -INFINITY, -INFINITY);
    if (count > 0)
    {
        // Four lanes per axis over whole groups (the tail holds copies of the last particle).
        const ParticleFloats* axes[3] = {&store.positionX, &store.positionY, &store.positionZ};
        float* los[3] = {&lo.x, &lo.y, &lo.z};
        float* his[3] = {&hi.x, &hi.y, &hi.z};
        const size_t end = RoundUp4(count);
        for (int c = 0; c < 3; ++c)
        {
            const float* v = axes[c]->data();
            Float4 low = Float4::Load(v), high = low;
            for (size_t i = 4; i < end; i += 4)
            {
                const Float4 q = Float4::Load(v + i);
                low = Min(low, q);
                high = Max(high, q);
            }
            *los[c] = std::min(std::min(low[0], low[1]), std::min(low[2], low[3]));
            *his[c] = std::max(std::max(high[0], high[1]), std::max(high[2], high[3]));
        }
    }
    else
    {
        // Without particles the infinities above would reach the bounds, so the box starts from a
        // single point: the system's world position in mode 1, the origin otherwise.
        lo = hi = m_Settings->moveWithTransform == 1 ? p.localToWorld.GetPosition() : Vector3f(0, 0, 0);
    }
    float margin = m.initial.startSize.GetMax();
    if (store.has3DSize)
        margin = std::fmax(margin, std::fmax(m.initial.startSizeY.GetMax(), m.initial.startSizeZ.GetMax()));
    margin *= 0.7099999785423279f;
    // The size modules multiply the start size, so the margin takes their peaks the same way:
    // start size 2 and a curve peak of 1.5 give 2 * 0.71 * 1.5 = 2.13.
    if (m.size.enabled)
    {
        float top = m.size.curve.GetMax();
        if (store.has3DSize)
            top = std::fmax(top, std::fmax(m.size.y.GetMax(), m.size.z.GetMax()));
        margin *= top;
    }
    if (m.sizeBySpeed.enabled)
    {
        float top = m.sizeBySpeed.curve.GetMax();
        if (store.has3DSize)
            top = std::fmax(top, std::fmax(m.sizeBySpeed.y.GetMax(), m.sizeBySpeed.z.GetMax()));
        margin *= top;
    }
    margin = std::fmax(margin, p.scriptMaxSize);
    if (m.lights.enabled)
        margin *= std::fmax(m.lights.rangeCurve.scalar, 1.0f);
    if (m_Settings->moveWithTransform == 1)
        margin *= std::fmax(p.systemScale.x, std::fmax(p.systemScale.y, p.systemScale.z));
    const Vector3f grow(margin, margin, margin);
    p.boundsMin = lo - grow;
    p.boundsMax = hi + grow;
}

// ---- Emission ---------------------------------------------------------------------------------------

size_t ParticleSystem::AddParticles(ParticleSystem& system, size_t& count, size_t& oldCount)
{
    // Makes room for a block that begins on a group border, lowering count to what fits: a cap of
    // 10 with 8 alive and 5 wanted leaves 2. The store's count then includes any gap and padding,
    // so callers must end with CloseGap even when count comes back as 0.
    ParticleStore& store = *system.m_Store;
    const size_t a = store.GetCount();
    const size_t cap = static_cast<size_t>(std::max(system.m_Modules->initial.maxNumParticles, 0));
    // The test comes first because cap - a is unsigned and would wrap if the cap was lowered below
    // the live count.
    count = a >= cap ? 0 : std::min(count, cap - a);
    const size_t blockStart = RoundUp4(a);
    size_t newSize = RoundUp4(blockStart + count);
    if (!store.Reserve(RoundUp32(newSize)))
    {
        // The 3 slots held back cover the rounding below: capacity 32 and blockStart 8 leave room
        // for 21, and 29 rounded up is 32, still within the capacity.
        const size_t room = store.GetCapacity() > blockStart + 3 ? store.GetCapacity() - blockStart - 3 : 0;
        if (!system.m_ReserveFailureReported)
        {
            system.m_ReserveFailureReported = true;
            char text[320];
            std::snprintf(text, sizeof(text),
                          "Particle system '%s' could not reserve room for %llu particles (maxNumParticles %d); it "
                          "emits only the %llu particles it could reserve.",
                          system.GetName(), static_cast<unsigned long long>(a + count),
                          static_cast<int>(system.m_Modules->initial.maxNumParticles),
                          static_cast<unsigned long long>(a + std::min(count, room)));
            ErrorStringObject(text, system.GetInstanceID());
        }
        count = std::min(count, room);
        newSize = RoundUp4(blockStart + count);
    }
    store.Resize(newSize);
    oldCount = a;
    return blockStart;
}

// Adds count particles to the context's system; the first spread of them are distributed over dt
// and the rest start at age 0. Returns how many survived the start, which the particle limit, a
// failed reservation or an early death can make fewer than asked.
size_t ParticleSystem::Emit(ParticleUpdateContext& context, size_t spread, size_t count, float t, float dt,
                            float delayFraction)
{
    if (count == 0)
        return 0;
    ParticleSystem& system = *context.system;
    const ParticleSystemSettings& s = *context.settings;
    ParticleSystemPlayback& p = *context.playback;
    size_t oldCount;
    const size_t blockStart = AddParticles(system, count, oldCount);
    const Matrix4x4f& emitMatrix = s.moveWithTransform == 0 ? Matrix4x4f::identity : p.emitMatrix;
    if (count > 0)
        InitializeNewParticles(context, p.emission, s.moveWithTransform == 1, p.emitterVelocity, emitMatrix, blockStart,
                               count, spread, dt, t, delayFraction);
    system.m_Store->CloseGap(blockStart, oldCount, count);
    return count;
}

// Fills the raw slots from blockStart, which must be a group border, since whole groups of four
// are written. The order matters: the shape leaves a direction in the velocity arrays, the start
// speed scales it, then the inherited velocity is added. Particles that die at once lower count
// for the caller.
void ParticleSystem::InitializeNewParticles(ParticleUpdateContext& context, EmissionState& emission, bool worldFlag,
                                            const Vector3f& emitterVelocity, const Matrix4x4f& emitMatrix,
                                            size_t blockStart, size_t& count, size_t spread, float dt, float t,
                                            float delayFraction)
{
    ParticleSystem& system = *context.system;
    ParticleStore& store = *system.m_Store;
    ParticleSystemModules& m = *system.m_Modules;
    const ParticleSystemSettings& s = *context.settings;
    const ParticleSystemPlayback& p = *context.playback;
    size_t end = blockStart + count;
    InitialModuleStart(m, s, store, blockStart, end, t);
    ShapeModuleStart(m, p, emission, spread, emitMatrix, store, blockStart, end);
    if (m.lights.enabled)
        SelectLightParticles(m.lights, store, blockStart, count);

    // Start speed along the emission direction, then the inherited emitter velocity.
    const Float4 t4(t / s.lengthInSec);
    for (size_t i = blockStart; i < end; i += 4)
    {
        const Float4 speed = m.initial.startSpeed.EvaluateFour(t4, RandomFromSeeds(store.randomSeed.data() + i, kStartSpeedSalt));
        for (ParticleFloats* v : {&store.velocityX, &store.velocityY, &store.velocityZ})
            (Float4::Load(v->data() + i) * speed).Store(v->data() + i);
    }
    if (worldFlag && m.inheritVelocity.enabled && m.inheritVelocity.mode == 0)
    {
        if (!m.inheritVelocity.curve.IsCurveMode())
        {
            for (size_t i = blockStart; i < end; i += 4)
            {
                const Float4 w = m.inheritVelocity.curve.EvaluateFour(t4, RandomFromSeeds(store.randomSeed.data() + i,
                                                                                          kInheritVelocitySalt));
                (Float4::Load(store.velocityX.data() + i) + w * Float4(emitterVelocity.x)).Store(store.velocityX.data() + i);
                (Float4::Load(store.velocityY.data() + i) + w * Float4(emitterVelocity.y)).Store(store.velocityY.data() + i);
                (Float4::Load(store.velocityZ.data() + i) + w * Float4(emitterVelocity.z)).Store(store.velocityZ.data() + i);
            }
        }
        else if (store.hasBirthEmitterVelocity)
        {
            for (size_t i = blockStart; i < end; ++i)
            {
                store.birthEmitterVelocityX[i] = emitterVelocity.x;
                store.birthEmitterVelocityY[i] = emitterVelocity.y;
                store.birthEmitterVelocityZ[i] = emitterVelocity.z;
            }
        }
    }

    // Spread the rate-emitted particles back over the step; bursts start at age 0. On the closed-form
    // path they only age: their motion comes at the end of the update.
    const Vector3f gravity = GetParticleGravity(m);
    for (size_t i = blockStart; i < end; i += 4)
    {
        Float4 f, age;
        for (int k = 0; k < 4; ++k)
        {
            const size_t n = i - blockStart + static_cast<size_t>(k);
            // The share of the step each particle has already lived, read from the last Accumulate
            // call. With interval 0.364 and remainder 0.25 the first three get 0.09, 0.455 and
            // 0.82, so the first one is the youngest. Another accumulation in between would
            // misplace them.
            f[k] = n < spread ? std::fmin(1.0f, std::fmax(0.0f, emission.emitInterval * (emission.emitRemainder + static_cast<float>(n))))
                              : 0.0f;
            age[k] = dt * f[k];
        }
        if (context.closedForm)
        {
            (Float4::Load(store.agePercent.data() + i) + age * Float4(100.0f) * Float4::Load(store.invStartLifetime.data() + i))
                .Store(store.agePercent.data() + i);
            continue;
        }
        UpdateModulesGroup(m, s, p, store, i, age, gravity);
        if (m.noise.enabled)  // the catch-up of new particles: no scroll
            m.noise.Update(s, store, i, i + 4, 0.0f, false, p.cycleTime);
        // The emitter stands at its end position, so a particle is moved to where the emitter was
        // at its birth: the share f of this step back, plus the delayFraction steps that are still
        // to come.
        const Float4 back = (Float4(delayFraction) + f) * Float4(dt);
        const ParticleFloats* vel[3] = {&store.velocityX, &store.velocityY, &store.velocityZ};
        const ParticleFloats* anim[3] = {&store.animatedVelocityX, &store.animatedVelocityY, &store.animatedVelocityZ};
        ParticleFloats* pos[3] = {&store.positionX, &store.positionY, &store.positionZ};
        const float ev[3] = {emitterVelocity.x, emitterVelocity.y, emitterVelocity.z};
        for (int c = 0; c < 3; ++c)
        {
            (Float4::Load(pos[c]->data() + i) - Float4(ev[c]) * back).Store(pos[c]->data() + i);
            AddScaled(*pos[c], *vel[c], *anim[c], i, age);
        }
        (Float4::Load(store.agePercent.data() + i) + age * Float4(100.0f) * Float4::Load(store.invStartLifetime.data() + i))
            .Store(store.agePercent.data() + i);
        if (store.hasAngularVelocity)
        {
            (Float4::Load(store.rotationZ.data() + i) + Float4::Load(store.angularVelocityZ.data() + i) * age)
                .Store(store.rotationZ.data() + i);
            if (store.has3DRotation)
            {
                (Float4::Load(store.rotationX.data() + i) + Float4::Load(store.angularVelocityX.data() + i) * age)
                    .Store(store.rotationX.data() + i);
                (Float4::Load(store.rotationY.data() + i) + Float4::Load(store.angularVelocityY.data() + i) * age)
                    .Store(store.rotationY.data() + i);
            }
        }
        UpdateSubEmitterBirths(context, i, std::min(i + 4, end), age);
    }
    // Particles already past their life die before the gap closes.
    for (size_t i = blockStart; i < end;)
    {
        // i stays put after a kill, because the last particle of the block has been copied into
        // this slot and needs the same test. KillParticle lowers end, and count follows it.
        if (store.agePercent[i] > 100.0f)
        {
            KillParticle(context, i, end);
            --count;
        }
        else
            ++i;
    }
}

// Works out where in time a start at t has to begin so that about the last lifetime is simulated.
// It sets cycleTime, the emission remainder and span, the time left to simulate. It returns false
// when there is nothing to simulate or the values are too large to step through.
bool ParticleSystem::PreparePrewarm(float& span, float t)
{
    const ParticleClock clock = GetParticleClock();
    const float step = clock.fixedDeltaTime > 0.0f ? clock.fixedDeltaTime : 0.02f;
    const float L = GetMaxStartLifetime();
    const float D = m_Settings->lengthInSec;
    // A one-shot system whose last particle is dead before t has nothing to show: duration 5 and
    // lifetime 2 end at 7, so t = 8 returns here.
    if (!m_Settings->looping && L + D < t)
        return false;
    const float len = L;
    const float g = std::fmod(t, step);
    // Particles born more than a lifetime before t are gone, so the start lies one lifetime back,
    // with g taking off the part of t that does not fill a step. With g = 0, t = 10 and lifetime 2
    // give h = 8 and span 2.
    float h = t - len - g;
    span = g + len;
    if (!m_Settings->prewarm)
    {
        h = std::fmax(h, 0.0f);
        span = std::fmin(span, t);
    }
    // Update multiplies its time by the simulation speed, so the span is divided by it; the floor
    // avoids a division by zero.
    span = span / std::fmax(m_Settings->simulationSpeed, 0.001f);
    const float sign = h < 0.0f ? -1.0f : 1.0f;
    const float a = std::fabs(h);
    // A start before 0 is moved forward by whole cycles: -1 with a duration of 5 becomes 4.
    if (h < 0.0f)
        h += D * std::ceil(-h / D);
    const float end = a + h;
    m_Playback->cycleTime = std::fmod(h, D);
    // With large values a float can no longer resolve one step: 1048576 + 0.02 is still 1048576.
    // The replay loop adds step to k and would never end, so this has to be ruled out first.
    if (!(step + end > end) || !(step + h > h))
    {
        VEXRA_REPORT("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too "
                     "large value.",
                     kLogModeError, GetInstanceID());
        return false;
    }
    EmissionState replay;
    replay.Reset(m_Settings->randomSeed);
    if (m_Modules->emission.enabled)
    {
        // The replayed span is at most one cycle plus a lifetime of fixed steps.
        for (float k = h; k + 0.0001f < end; k += step)
        {
            uint64_t rate;
            EmitOverDistance(replay, m_Modules->emission, Vector3f(0, 0, 0), std::fmod(k, D), step, D);
            EmitOverTime(replay, m_Modules->emission, std::fmod(k, D), std::fmod(k + step, D), D, rate);
        }
    }
    m_Playback->emission.emitRemainder = (sign > 0.0f ? replay.emitRemainder : 1.0f - replay.emitRemainder) + 0.0001f;
    return true;
}

// ---- The step ----------------------------------------------------------------------------------------

void ParticleSystem::KillParticle(ParticleUpdateContext& context, size_t index, size_t& count)
{
    // The death sub-emitters read the particle, so they run before the last particle is copied
    // over it. The copy changes the order of the store, and count must be above 0. Only the
    // caller's count drops here; the store itself keeps its size until the caller adjusts it.
    if (context.deathCount > 0)
        EmitSubEmitterDeaths(context, index);
    ParticleStore& store = *context.system->m_Store;
    store.CopyParticle(index, count - 1);
    --count;
}

// Removes the particles past 100 percent, from index from onward, except those held for their
// trail, and resizes the store. Exactly 100 still lives. killCount, when given, is counted down
// once per kill and stops at 0.
void ParticleSystem::KillDeadParticles(ParticleUpdateContext& context, size_t from, size_t* killCount)
{
    ParticleStore& store = *context.system->m_Store;
    size_t count = store.GetCount();
    for (size_t group = from; group < count;)
    {
        bool removed = false;
        const size_t last = std::min(group + 4, count);
        for (size_t i = last; i-- > group;)
        {
            if (i < count && store.agePercent[i] > 100.0f)
            {
                if (KeepsDeadParticleForItsTrail(context.system->m_Modules->trail, store, i))
                {
                    // Still, without new points, until its trail has expired.
                    store.velocityX[i] = store.velocityY[i] = store.velocityZ[i] = 0.0f;
                    store.animatedVelocityX[i] = store.animatedVelocityY[i] = store.animatedVelocityZ[i] = 0.0f;
                    // A held particle must not set removed, or the loop would visit this group
                    // again without end.
                    continue;
                }
                KillParticle(context, i, count);
                removed = true;
                if (killCount != nullptr && *killCount > 0)
                    --*killCount;
            }
        }
        // After a kill the same group is visited again, since the particle copied in from the end
        // may be dead too.
        if (!removed)
            group += 4;
    }
    store.Resize(count);
}

namespace
{
void AdvanceAge(ParticleStore& store, size_t i, const Float4& dt4)
{
    // Age is a percentage of life: a step of 0.02 in a 5 s life (inverse 0.2) adds 0.4. The cap
    // keeps a dead particle held for its trail from ageing without limit.
    const Float4 age =
        Min(Float4::Load(store.agePercent.data() + i) + dt4 * Float4(100.0f) * Float4::Load(store.invStartLifetime.data() + i),
            Float4(ParticleSystem::kMaxAgePercent));
    age.Store(store.agePercent.data() + i);
}
}  // namespace

void ParticleSystem::AgeParticles(ParticleUpdateContext& context, float dt)
{
    ParticleStore& store = *context.system->m_Store;
    const size_t count = store.GetCount();
    const Float4 dt4(dt);
    for (size_t i = 0; i < count; i += 4)
        AdvanceAge(store, i, dt4);
    KillDeadParticles(context, 0, nullptr);
}

// Moves and ages first, then kills, then turns the survivors. A dying particle has already been
// moved, so its death emitters spawn where the step took it.
void ParticleSystem::Integrate(ParticleUpdateContext& context, size_t from, float dt, size_t* killCount)
{
    ParticleStore& store = *context.system->m_Store;
    const size_t count = store.GetCount();
    const Float4 dt4(dt);
    for (size_t i = from; i < count; i += 4)
    {
        AdvanceAge(store, i, dt4);
        AddScaled(store.positionX, store.velocityX, store.animatedVelocityX, i, dt4);
        AddScaled(store.positionY, store.velocityY, store.animatedVelocityY, i, dt4);
        AddScaled(store.positionZ, store.velocityZ, store.animatedVelocityZ, i, dt4);
    }
    KillDeadParticles(context, from, killCount);
    if (store.hasAngularVelocity)
    {
        const size_t alive = store.GetCount();
        for (size_t i = from; i < alive; i += 4)
        {
            (Float4::Load(store.rotationZ.data() + i) + Float4::Load(store.angularVelocityZ.data() + i) * dt4)
                .Store(store.rotationZ.data() + i);
            if (store.has3DRotation)
            {
                (Float4::Load(store.rotationX.data() + i) + Float4::Load(store.angularVelocityX.data() + i) * dt4)
                    .Store(store.rotationX.data() + i);
                (Float4::Load(store.rotationY.data() + i) + Float4::Load(store.angularVelocityY.data() + i) * dt4)
                    .Store(store.rotationY.data() + i);
            }
        }
    }
}

void ParticleSystem::UpdateParticles(ParticleUpdateContext& context, size_t from, size_t* killCount, float dt)
{
    ParticleSystem& system = *context.system;
    ParticleStore& store = *system.m_Store;
    store.FillTail();
    const size_t count = store.GetCount();
    const Float4 dt4(dt);
    const Vector3f gravity = GetParticleGravity(*system.m_Modules);
    UpdateModules(*system.m_Modules, *context.settings, *context.playback, store, from, count, dt, gravity);
    // The noise and wind fields, after the whole velocity pass: the step of the live particles
    // (from 0) advances the noise scroll, a catch-up of new particles does not.
    ParticleSystemModules& modules = *system.m_Modules;
    if (modules.noise.enabled)
        modules.noise.Update(*context.settings, store, from, count, dt, from == 0, context.playback->cycleTime);
    if (modules.externalForces.enabled)
        modules.externalForces.Update(context.windZones, *context.settings, *context.playback, store, from, count, dt);
    if (system.m_Modules->customData.enabled)
        UpdateParticleCustomData(system.m_Modules->customData, store, from, count);
    // Every velocity change has to be in place by now, as this moves the particles. It may also
    // remove some, so the births below read the store's count anew instead of using count.
    Integrate(context, from, dt, killCount);
    UpdateSubEmitterBirths(context, from, store.GetCount(), dt4);
    if (system.m_Modules->collision.enabled)
        UpdateParticleCollisions(context, from, dt);
    if (system.m_Modules->trigger.enabled)
        UpdateParticleTriggers(context, from, dt);
    if (system.m_Modules->lights.enabled && from == 0)
        UpdateParticleLights(context);
    if (system.m_Modules->trail.enabled)
        UpdateParticleTrails(context, from, dt);
    if (!system.m_Modules->trail.enabled && store.trailPoints.particleCapacity > 0)
        store.trailPoints.Reset();
}

// Runs whole steps until the debt is smaller than one step and returns their number. What is left
// stays in timeDebt for the next update: a debt of 0.05 at step 0.02 makes two steps and keeps
// 0.01.
int32_t ParticleSystem::UpdateSteps(ParticleUpdateContext& context, float s, uint32_t flags)
{
    ParticleSystem& system = *context.system;
    ParticleSystemPlayback& p = *context.playback;
    const ParticleSystemSettings& settings = *context.settings;
    const float length = settings.lengthInSec;
    if (p.timeDebt < s)
        return 0;
    float h = s;
    const float c0 = p.cycleTime;
    int32_t steps = 0;
    do
    {
        // Large debts take coarser steps, and an enlarged step of 1 s is kept until the debt is
        // down to 5. With s = 0.02, length 5 and a debt of 12, seven steps of 1 s come first, then
        // 0.02 again.
        if (p.timeDebt > 10.0f)
            h = h > 1.0f ? h : std::fmin(length, 1.0f);
        else if (p.timeDebt > 5.0f)
            h = h > 0.2f ? h : std::fmin(length, 0.2f);
        else
            h = s;
        const float before = p.cycleTime;
        if (p.startDelayLeft == 0.0f)
            p.AdvanceTime(settings, h);
        const float after = p.cycleTime;
        if (after >= length && !settings.looping)
            system.StopUnsynced(kStopEmitting, context.clock.time);
        if (system.m_Modules->shape.enabled)
            system.m_Modules->shape.Update(p.cycleTime / length, h);
        if ((flags & kUpdateProcedural) != 0)
            AgeParticles(context, h);
        else
            UpdateParticles(context, 0, nullptr, h);
        // Emission follows the update of the older particles; otherwise the new ones would be
        // stepped a full h on top of the part of the step they have lived.
        if (!p.stopEmitting)
        {
            float e = h;
            if (c0 == 0.0f)
                ConsumeStartDelay(p.startDelayLeft, e);
            if (e > 0.0f && system.m_Modules->emission.enabled)
            {
                uint64_t spread = 0;
                const uint64_t count = EmitOverTime(p.emission, system.m_Modules->emission, before, after, length, spread);
                // The last argument is the number of steps still to come: a debt of 0.06 at h =
                // 0.02 gives 2. New positions are moved back along the emitter's path by that
                // much.
                Emit(context, spread, count, after, e, std::fmax(p.timeDebt / h - 1.0f, 0.0f));
            }
        }
        // Must come after the work above, because the sub-emitters and the delay fraction read the
        // debt with this step still in it.
        p.timeDebt -= h;
        ++steps;
    } while (p.timeDebt >= h);
    system.m_StepCount += steps;
    return steps;
}

void ParticleSystem::Update(ParticleUpdateContext& context, uint32_t flags, uint32_t collisionBudget, float dt)
{
    ParticleSystem& system = *context.system;
    ParticleSystemPlayback& p = *context.playback;
    const ParticleSystemSettings& s = *context.settings;
    ParticleStore& store = *system.m_Store;
    const ParticleSystemModules& m = *system.m_Modules;
    // Only the first two birth entries keep their remainder per particle; UpdateSubEmitterBirths
    // uses the same limit.
    if (m.sub.enabled && context.birthCount > 0)
        store.SetEmitAccumulatorCount(static_cast<int>(std::min<size_t>(context.birthCount, 2)));
    p.collisionBudget = (static_cast<uint64_t>(collisionBudget) + 3) & ~uint64_t(3);
    if (p.firstUpdate)
    {
        // Without this the emitter would seem to have jumped here from elsewhere and could pass
        // that speed on to its particles.
        p.previousEmitterPosition = p.localToWorld.GetPosition();
        if (p.cycleTime == 0.0f && p.playStartTime == 0.0)
            p.startDelayLeft = s.startDelay.Evaluate(0.0f, RandomFromSeed(s.randomSeed, 0));
        p.firstUpdate = false;
    }
    if (dt > 0.0001f && p.playState == 1)
    {
        if (s.moveWithTransform == 1)
            p.emitterVelocity = (p.localToWorld.GetPosition() - p.previousEmitterPosition) / dt;
        else
            p.emitterVelocity = Vector3f(0, 0, 0);
    }
    store.collisionEvents.clear();
    system.ConfigureStreams();
    if (m.collision.enabled)
        CollisionPlanesToSimulationSpace(context);
    const float scaled = std::fmax(s.simulationSpeed, 0.0f) * dt;
    float step;
    if ((flags & kUpdateFixedStep) != 0)
        step = context.clock.playing ? context.clock.fixedDeltaTime : 0.02f;
    else
    {
        const float maximum = context.clock.maximumParticleTimestep;
        // Equal parts, none longer than the maximum: 0.1 with a maximum of 0.03 gives 4 steps of
        // 0.025.
        step = maximum >= scaled ? scaled : scaled / std::ceil(scaled / maximum);
    }
    // A step near zero would hardly use up the debt in UpdateSteps, so nothing runs and the old
    // bounds stay.
    if (step >= 0.00001f)
    {
        if (p.playState == 1)
        {
            p.timeDebt += scaled;
            if (!p.stopEmitting && m.emission.enabled && m.emission.rateOverDistance.scalar > 0.0f)
            {
                float t = p.timeDebt + p.cycleTime;
                t = s.looping ? std::fmod(t, s.lengthInSec) : std::fmin(t, s.lengthInSec);
                const uint64_t count = EmitOverDistance(p.emission, m.emission, p.emitterVelocity, t, scaled, s.lengthInSec);
                Emit(context, count, count, t, scaled, 0.0f);
            }
        }
        // InitializeNewParticles reads this flag to leave out motion. ApplyClosedFormMotion must
        // follow all the steps, and the flag is then cleared so that a later use of the context
        // takes the normal path.
        context.closedForm = (flags & kUpdateProcedural) != 0;
        UpdateSteps(context, step, flags);
        if (context.closedForm)
            ApplyClosedFormMotion(m, s, p, store, GetParticleGravity(m));
        context.closedForm = false;
        system.UpdateBounds();
        if (m.trail.enabled)
            system.m_Modules->trail.vertexCount = CountTrailVertices(store);
    }
}
