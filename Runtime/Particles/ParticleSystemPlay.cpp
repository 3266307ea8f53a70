// Playback: play, stop, clear, simulate on demand, prewarm and culling.
#include <cmath>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Particles/ParticleLights.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

namespace
{
bool ActiveInHierarchy(const ParticleSystem& system)
{
    const GameObject* go = system.GetGameObjectPtr();
    return go != nullptr && go->IsActiveInHierarchy();
}

uint32_t NextAutoSeed()
{
    LiveParticleSystems* live = GetLiveParticleSystems();
    return live != nullptr ? live->random.Get() : 0u;
}

void AddToLive(ParticleSystem& system)
{
    if (LiveParticleSystems* live = GetLiveParticleSystems())
        live->Add(system);
}

void RemoveFromLive(ParticleSystem& system)
{
    if (LiveParticleSystems* live = GetLiveParticleSystems())
        live->Remove(system);
}
}  // namespace

float ParticleSystem::GetMaxStartLifetime() const { return m_Modules->initial.startLifetime.GetMax(); }

float ParticleSystem::GetSimulateSpanCeiling() const { return m_Settings->lengthInSec + GetMaxStartLifetime(); }

void ParticleSystem::ReserveForPlay()
{
    // The estimate is capped by maxNumParticles, where a negative value counts as 0, and by 50000,
    // then rounded up to a multiple of 32: 33 becomes 64, and 0 stays 0.
    const size_t cap = static_cast<size_t>(std::max(m_Modules->initial.maxNumParticles, 0));
    const size_t want = std::min(cap, std::min(EstimateMaxParticles(), size_t(50000)));
    m_Store->Reserve((want + 31) & ~size_t(31));
}

// Estimates how many particles live at once: the longest lifetime times the summed peak rates,
// rounded up, plus the heaviest group of bursts within one lifetime. A lifetime of 2 with rates
// adding up to 10 and no bursts gives 20.
size_t ParticleSystem::EstimateMaxParticles() const
{
    const ParticleSystemModules& m = *m_Modules;
    const float L = GetMaxStartLifetime();
    const float R = m.emission.rateOverTime.GetMax() + m.emission.rateOverDistance.GetMax();
    const double product = static_cast<double>(L) * static_cast<double>(R);
    // The negated comparison also sends NaN and infinity out here, before the cast to size_t,
    // which is undefined for them.
    if (!(product < 1e9))
        return size_t(1000000000);
    size_t base = static_cast<size_t>(product);
    if (static_cast<double>(base) < product)
        ++base;
    size_t overlap = 0;
    const int32_t bursts = std::min<int32_t>(m.emission.burstCount, EmissionModule::kMaxBursts);
    // The window of a burst is one lifetime long, and the inner loop ends at the first later burst
    // outside it, so the bursts have to be sorted by time. With a lifetime of 2 and bursts of 10,
    // 20 and 30 at times 0, 1 and 3, the sums are 30, 50 and 30, and overlap becomes 50.
    for (int32_t i = 0; i < bursts; ++i)
    {
        size_t sum = m.emission.bursts[i].maxCount;
        for (int32_t j = i + 1; j < bursts && m.emission.bursts[j].time <= m.emission.bursts[i].time + L; ++j)
            sum += m.emission.bursts[j].maxCount;
        overlap = std::max(overlap, sum);
    }
    return base + overlap;
}

// Goes one level down: a loaded sub emitter is reseeded from its own seed, but its own sub
// emitters are not visited. An entry that points back at this system is skipped, since the first
// line has reseeded it.
void ParticleSystem::ReseedModules()
{
    m_Modules->Reseed(m_Settings->randomSeed);
    for (const SubEmitterData& entry : m_Modules->sub.subEmitters)
        if (ParticleSystem* child = entry.emitter.GetIfLoaded(); child != nullptr && child != this)
            child->m_Modules->Reseed(child->m_Settings->randomSeed);
}

// Takes the step t out of the delay and leaves in t what remains to be simulated. A delay of 3 and
// a step of 1 give 2 and 0; a delay of 1 and a step of 3 give 0 and 2.
void ParticleSystem::ConsumeStartDelay(float& delay, float& t)
{
    if (!(delay > 0.0f))
        return;
    delay -= t;
    t = delay > -0.0f ? 0.0f : -delay;
    if (delay < 0.0f)
        delay = 0.0f;
}

bool ParticleSystem::CanSimulateProcedurally() const
{
    const ParticleSystemModules& m = *m_Modules;
    if (m_Settings->moveWithTransform != 0 || m.emission.rateOverDistance.scalar != 0.0f)
        return false;
    if (m.externalForces.enabled || m.clampVelocity.enabled || m.rotationBySpeed.enabled || m.collision.enabled ||
        m.trigger.enabled || m.sub.enabled || m.noise.enabled || m.trail.enabled)
        return false;
    if (m.initial.enabled && m.initial.gravityModifier.minMaxState != kMinMaxConstant)
        return false;
    if (m.shape.enabled && (m.shape.radius.mode != 0 || m.shape.arc.mode != 0))
        return false;
    // The x and y curves matter only with separateAxes; without it the main curve decides alone.
    if (m.rotation.enabled &&
        (!m.rotation.curve.SupportsPolynomialForm() || (m.rotation.separateAxes && (!m.rotation.x.SupportsPolynomialForm() || !m.rotation.y.SupportsPolynomialForm()))))
        return false;
    if (m.velocity.enabled && (!m.velocity.x.SupportsPolynomialForm() || !m.velocity.y.SupportsPolynomialForm() || !m.velocity.z.SupportsPolynomialForm()))
        return false;
    if (m.force.enabled &&
        (!m.force.x.SupportsPolynomialForm() || !m.force.y.SupportsPolynomialForm() || !m.force.z.SupportsPolynomialForm() || m.force.randomizePerFrame))
        return false;
    return true;
}

// needRestart picks one of two paths: when set, the seed, delay, cycle and modules start afresh;
// after Pause or Simulate it is false, and the system goes on from its present state.
void ParticleSystem::Play(bool allowPrewarm)
{
    if (!ActiveInHierarchy(*this))
        return;
    SyncJobs(true);
    ReserveForPlay();
    ParticleSystemPlayback& p = *m_Playback;
    if (p.isSubEmitter)
    {
        if (p.playState == 1)
            return;
        p.playState = 1;
        p.needRestart = true;
        AddToLive(*this);
        if (m_Settings->autoRandomSeed)
            m_Settings->randomSeed = NextAutoSeed();
        return;
    }
    if (p.needRestart)
    {
        if (m_Settings->autoRandomSeed)
            m_Settings->randomSeed = NextAutoSeed();
        p.playState = 1;
        if (m_Settings->prewarm)
        {
            // Simulate restarts through Play(false), so allowPrewarm is what ends the recursion.
            // The particles it made stay in the store while the cycle state below goes back to
            // zero.
            if (allowPrewarm && m_Settings->looping)
                Simulate(kSimulateFixedStep | kSimulateRestart, 0.0f);
        }
        else
            p.startDelayLeft = m_Settings->startDelay.Evaluate(0.0f, RandomFromSeed(m_Settings->randomSeed, 0));
        p.cycleTime = 0.0f;
        p.loopCount = 0;
        p.proceduralBroken = false;
        p.keep3DRotation = false;
        p.keep3DSize = false;
        p.canBeProcedural = CanSimulateProcedurally();
        p.timeDebt = 0.0f;
        p.emission.Reset(m_Settings->randomSeed);
        ReseedModules();
    }
    p.playState = 1;
    p.stopEmitting = false;
    p.firstUpdate = true;
    if (p.culled && p.canBeProcedural && !p.proceduralBroken)
        EnterCulling();
    else
        AddToLive(*this);
}

void ParticleSystem::Pause()
{
    SyncJobs(true);
    if (m_Playback->playState != 1)
        return;
    // State 2 with needRestart false lets a later Play resume with the same particles and cycle
    // position.
    m_Playback->playState = 2;
    m_Playback->needRestart = false;
    RemoveFromLive(*this);
}

void ParticleSystem::EmitFromScript(int32_t count)
{
    if (count <= 0 || !ActiveInHierarchy(*this))
        return;
    SyncJobs(true);
    ParticleSystemPlayback& p = *m_Playback;
    ParticleUpdateContext context;
    BeginMainThreadUpdate(context);
    ConfigureStreams();
    if (m_Modules->shape.enabled)
        m_Modules->shape.PrepareMeshData(p.worldToLocal);
    // No spread: every particle is born at the end of the step, so a step of 0 ages none.
    Emit(context, 0, static_cast<size_t>(count), p.cycleTime, 0.0f, 0.0f);
    ReleaseModuleData(context);
    // Particles added by hand do not follow from the emission settings, so the closed form is
    // ruled out until a restart in Play resets the flag.
    p.proceduralBroken = true;
    UpdateBounds();
    // A stopped system has to become live for the new particles to age. stopTime starts the
    // lifetime count that IsAlive checks.
    if (p.playState == 0 && m_Store->GetCount() > 0)
    {
        p.playState = 1;
        p.stopEmitting = true;
        p.stopTime = context.clock.time;
        AddToLive(*this);
    }
}

// The caller must have synced the jobs. stopEmitting has to be set before the clear, because
// ClearUnsynced drops playState to 0 only when it finds the flag set.
void ParticleSystem::StopUnsynced(int32_t stopBehavior, double now)
{
    ParticleSystemPlayback& p = *m_Playback;
    p.needRestart = true;
    p.stopEmitting = true;
    p.stopTime = now;
    if (stopBehavior == kStopEmittingAndClear || m_Store->GetCount() == 0)
        ClearUnsynced();
}

void ParticleSystem::Stop(int32_t stopBehavior)
{
    SyncJobs(true);
    StopUnsynced(stopBehavior, GetParticleClock().time);
}

void ParticleSystem::ClearParticles()
{
    ParticleStore& store = *m_Store;
    store.Resize(0);
    for (auto& list : store.triggerLists)
        list.clear();
    if (store.hasTriggerState)
        store.triggerState.ClearAll();
    m_Playback->emissionBatches.clear();
    m_Playback->playStartTime = 0.0;
    m_Playback->stopTime = 0.0;
    if (ParticleLightState* lights = m_Modules->lights.state.Get())
        lights->ClearActive();
}

void ParticleSystem::ClearUnsynced()
{
    ClearParticles();
    if (m_Playback->stopEmitting)
    {
        m_Playback->playState = 0;
        m_Modules->lights.ratioAccumulator = 0.0f;
    }
    UpdateBounds();
}

void ParticleSystem::Clear()
{
    SyncJobs(true);
    ClearUnsynced();
}

// With a length of 5, a lifetime of 2, a start at 10 and a cycle time of 1, a system that does not
// loop is dead once t passes 16. A looping one ends only through the second test, one lifetime
// after its stop.
bool ParticleSystem::IsAlive(double t) const
{
    const ParticleSystemPlayback& p = *m_Playback;
    const double L = GetMaxStartLifetime();
    if (!m_Settings->looping && t - p.playStartTime + p.cycleTime > m_Settings->lengthInSec + L)
        return false;
    if (p.stopEmitting && t - p.stopTime > L)
        return false;
    return true;
}

bool ParticleSystem::IsPlaying() const
{
    // A culled system is out of the live list, so its playState can be out of date and the clock
    // has to confirm it.
    if (m_Playback->culled)
        return IsAlive(GetParticleClock().time) && m_Playback->playState == 1;
    return m_Playback->playState == 1;
}

void ParticleSystem::SimulateSpan(uint32_t flags, float t)
{
    // Every particle alive at the end was born within the last lifetime, and the cycle repeats:
    // time before the last cycle plus lifetime moves the cycle position only.
    const float speed = std::fmax(m_Settings->simulationSpeed, 0.001f);
    const float ceiling = GetSimulateSpanCeiling() / speed;
    if (t > ceiling)
    {
        ParticleSystemPlayback& p = *m_Playback;
        // The ceiling is in caller time and the skipped part in system time. With length 5,
        // lifetime 2 and speed 2 the ceiling is 3.5, so t = 10 skips 13; from cycle time 1 that is
        // position 14, two more loops and cycle time 4.
        const double skipped = (static_cast<double>(t) - ceiling) * speed;
        const double length = m_Settings->lengthInSec;
        if (m_Settings->looping)
        {
            const double position = static_cast<double>(p.cycleTime) + skipped;
            p.loopCount += static_cast<int32_t>(std::fmin(std::floor(position / length), 1e9));
            p.cycleTime = static_cast<float>(std::fmod(position, length));
        }
        else
            p.cycleTime = static_cast<float>(std::fmin(static_cast<double>(p.cycleTime) + skipped, length));
        m_Store->Resize(0);
        t = ceiling;
    }
    SimulateImmediate(flags, 0, t);
}

void ParticleSystem::Simulate(uint32_t flags, float t)
{
    SyncJobs(true);
    ParticleSystemPlayback& p = *m_Playback;
    if (!std::isfinite(t) || t < 0.0f)
        t = 0.0f;
    // Without the restart flag the present particles are carried forward by t, and the system ends
    // up paused and off the live list.
    if ((flags & kSimulateRestart) == 0)
    {
        p.playState = 1;
        SimulateSpan(flags & kSimulateFixedStep, t);
        p.playState = 2;
        p.needRestart = false;
        RemoveFromLive(*this);
        return;
    }
    const double now = GetParticleClock().time;
    ReseedModules();
    // These three fields put the system in the stopped state, so that ClearUnsynced resets
    // playState and Play takes its restart path.
    p.needRestart = true;
    p.stopEmitting = true;
    p.stopTime = now;
    ClearUnsynced();
    Play(false);
    // A looping system with t above 0 is prepared with a start of 0 and then stepped by t in a
    // second span; otherwise t goes into the preparation, less the start delay.
    const bool whole = t == 0.0f || !m_Settings->looping;
    float start = 0.0f;
    if (whole)
    {
        start = t;
        if (p.cycleTime == 0.0f)
            ConsumeStartDelay(p.startDelayLeft, start);
    }
    float span = 0.0f;
    if (!PreparePrewarm(span, start))
    {
        p.needRestart = true;
        p.stopEmitting = true;
        p.stopTime = now;
        ClearUnsynced();
        return;
    }
    // A predictable system reaches the end of the span in closed form: its steps only emit and
    // age the particles.
    const bool closedForm = p.canBeProcedural && !p.proceduralBroken;
    SimulateSpan((flags & kSimulateFixedStep) | (closedForm ? kUpdateProcedural : 0u), span);
    if (!whole)
        SimulateSpan(flags & kSimulateFixedStep, t);
    p.playState = 2;
    p.needRestart = false;
    RemoveFromLive(*this);
}

// Takes the system off the live list and notes the time, from which LeaveCulling works out how
// much to catch up.
void ParticleSystem::EnterCulling()
{
    if (!GetParticleClock().playing)
        return;
    m_Playback->culled = true;
    m_Playback->playStartTime = GetParticleClock().time;
    RemoveFromLive(*this);
}

void ParticleSystem::OnBecameInvisible()
{
    const GameObject* go = GetGameObjectPtr();
    const ParticleSystemRenderer* renderer = go != nullptr ? go->QueryComponent<ParticleSystemRenderer>() : nullptr;
    const ParticleSystemPlayback& p = *m_Playback;
    if (renderer == nullptr || renderer->GetSceneHandle() == -1 || p.culled || !p.canBeProcedural || p.proceduralBroken)
        return;
    EnterCulling();
}

void ParticleSystem::LeaveCulling()
{
    ParticleSystemPlayback& p = *m_Playback;
    if (!p.culled)
        return;
    // Cleared first, so that the Play below puts the system back on the live list instead of
    // culling it again.
    p.culled = false;
    const ParticleClock clock = GetParticleClock();
    if (p.playState != 1 || !clock.playing)
        return;
    const double now = clock.time;
    if (!IsAlive(now))
    {
        p.needRestart = true;
        p.stopEmitting = true;
        p.stopTime = now;
        Clear();
        return;
    }
    const double elapsed = now - p.playStartTime;
    const bool stopEmitting = p.stopEmitting;
    const double stopTime = p.stopTime;
    const double length = m_Settings->lengthInSec;
    auto wrap = [&](double v) { return static_cast<float>(m_Settings->looping ? std::fmod(v, length) : v); };
    // A stop that came while culled splits the catch-up in two, emitting up to the stop and only
    // ageing after it. Without looping, a start at 10, a stop at 12 and a return at 13 give spans
    // of 2 and 1.
    if (p.stopTime > p.playStartTime)
    {
        p.stopEmitting = false;
        const float t1 = wrap(p.stopTime - p.playStartTime);
        p.playState = 1;
        SimulateSpan(kSimulateFixedStep, t1);
        p.playState = 2;
        p.needRestart = false;
        RemoveFromLive(*this);
        p.stopEmitting = true;
        const float t2 = wrap(elapsed - t1);
        p.playState = 1;
        SimulateSpan(kSimulateFixedStep, t2);
        p.playState = 2;
    }
    else
    {
        p.playState = 1;
        SimulateSpan(kSimulateFixedStep, wrap(elapsed));
        p.playState = 2;
    }
    // With needRestart left true, Play would start over and lose the caught-up cycle position.
    p.needRestart = false;
    RemoveFromLive(*this);
    Play(true);
    // Play has cleared stopEmitting; without this a stopped system would begin to emit again.
    p.stopEmitting = stopEmitting;
    p.stopTime = stopTime;
}
