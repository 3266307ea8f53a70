#pragma once
// ParticleSystem (class 198): one particle emitter. It owns its main settings, its 22 modules
// (Modules/ParticleSystemModules.h), its run-time playback record and its ParticleStore, and is
// simulated once per frame in one job per live system on the job queue:
//
//     ParticleSystem::BeginUpdateAll();   // before the scripts' late update: schedules the jobs
//     ...                                  // scripts run; any read of particle data calls SyncJobs
//     ParticleSystem::EndUpdateAll();     // after it: syncs every job, stops finished systems
//
// Sub-emitter children are scheduled after (and depend on the fence of) the systems that list
// them. Every main-thread operation that reads or writes particle data first calls SyncJobs;
// nothing else guards the data. Playback: Play, Stop (0 clears, 1 lets particles finish), Clear,
// Simulate (on demand, with restart and prewarm), culling with catch-up on becoming visible.
//
// Stored as "ParticleSystem" version 5: the settings inline ("lengthInSec" ... "randomSeed"), then
// the 22 module records as child nodes named by their class, in stored order; each module's
// consistency check runs right after its record in every transfer kind.
#include <cstdint>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Float4.h"
#include "Runtime/Core/Threads/JobTypes.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/Modules/ParticleSystemSettings.h"
#include "Runtime/Particles/ParticleStore.h"

class Collider;
class Collider2D;
class JobBatchDispatcher;
class Transform;
class TypeRegistry;
class ParticleSystem;

// What the step needs of the clock. By default from the time manager and the world's playing
// flag; tests and tools may install their own.
struct ParticleClock
{
    float deltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float maximumParticleTimestep = 0.03f;
    double time = 0.0;
    bool playing = false;
};
using ParticleClockSource = ParticleClock (*)();
void SetParticleClockSource(ParticleClockSource source);  // null: the time manager
ParticleClock GetParticleClock();

// The per-frame raycast budget of world collisions (the quality level's "particleRaycastBudget").
using ParticleRaycastBudgetSource = int32_t (*)();
void SetParticleRaycastBudgetSource(ParticleRaycastBudgetSource source);  // null: 4096

// Told when an update job starts (finished false) and ends (true), on the job's thread; for
// diagnostics and tests. Null: nothing is told.
using ParticleUpdateObserver = void (*)(const ParticleSystem& system, bool finished);
void SetParticleUpdateObserver(ParticleUpdateObserver observer);

// One sub-emitter entry of an update.
struct SubEmitterEntry
{
    float startLifetime;
    float startDelay;
    float lengthInSec;
    int32_t inheritProperties;
    ParticleSystem* system;
};

// A collision plane of an update: unit normal, distance (n . x + d = 0 on the plane) and the
// instance id of the plane's Transform; world space until the update carries it into the
// simulation space.
struct ParticleCollisionPlane
{
    Vector3f normal;
    float distance;
    int32_t id;
};

// The input of one update (on the stack for immediate updates, in job memory for jobs).
struct ParticleUpdateContext
{
    ParticleSystem* system = nullptr;
    ParticleSystemSettings* settings = nullptr;
    ParticleSystemPlayback* playback = nullptr;
    dynamic_array<SubEmitterEntry> subEmitters{MemLabel::TempJobAlloc};
    size_t birthCount = 0, collisionCount = 0, deathCount = 0;
    float frameDelta = 0.0f;
    ParticleClock clock;
    // The closed-form path (Update's kUpdateProcedural): the steps emit and age the particles,
    // and the update ends with their motion in closed form.
    bool closedForm = false;
    // The wind zones the external forces read, gathered before the update (freed with the context).
    ParticleWindZones windZones{MemLabel::TempJobAlloc};
    // The collision module's planes (ParticleCollision.h) and the trigger module's colliders
    // (ParticleTrigger.h), resolved on the main thread.
    dynamic_array<ParticleCollisionPlane> collisionPlanes{MemLabel::TempJobAlloc};
    dynamic_array<Collider*> triggerColliders{MemLabel::TempJobAlloc};
    dynamic_array<Collider2D*> triggerColliders2D{MemLabel::TempJobAlloc};
    // Set by the trigger preparation: a child's spawn ages its block in a context of its own,
    // without resolved colliders, and runs no trigger pass.
    bool triggersResolved = false;

    const SubEmitterEntry* Births() const { return subEmitters.data(); }
    const SubEmitterEntry* Deaths() const { return subEmitters.data() + birthCount + collisionCount; }
};

// What a child system emits for one event of a parent particle.
enum SubEmitterEventType : int32_t { kSubEmitterBirth = 0, kSubEmitterCollision = 1, kSubEmitterDeath = 2 };
enum SubEmitterInherit : int32_t { kInheritColor = 1, kInheritSize = 2, kInheritRotation = 4 };
struct SubEmitterEvent
{
    EmissionState* emission = nullptr;
    Vector3f position = Vector3f(0, 0, 0);  // world space
    Vector3f velocity = Vector3f(0, 0, 0);  // world space
    uint32_t color = 0xFFFFFFFFu;
    Vector3f size = Vector3f(1, 1, 1);
    Vector3f rotation = Vector3f(0, 0, 0);
    Vector3f axisOfRotation = Vector3f(0, 0, 0);
    uint64_t count = 0;
    uint32_t spread = 0;
    uint32_t entryIndex = 0;
    float dt = 0.0f;
    float t = 0.0f;             // cycle time for the child's curves
    float remainingAge = 0.0f;  // time between the event and the end of the parent's update
};

// The process-wide list of simulated systems.
struct LiveParticleSystems
{
    dynamic_array<ParticleSystem*> systems{MemLabel::DynamicArray};
    // The device's CPU fences inserted after the camera's geometry jobs (0: quads, 1: trails) and
    // whether one is pending, and the geometry jobs' fences: the next update waits for both
    // before it writes the stores.
    uint32_t graphicsFences[2] = {0, 0};
    bool graphicsFencesPending[2] = {false, false};
    JobFence fences[2];
    Rand random;
    float frameDelta = 1.0f;

    // Seeded from 0, 32 entries reserved, then reseeded from the calendar time in seconds.
    LiveParticleSystems();
    void Add(ParticleSystem& system);
    void Remove(ParticleSystem& system);
};
LiveParticleSystems* GetLiveParticleSystems();

class ParticleSystem : public Vexra::Component
{
    VEXRA_DECLARE_OBJECT_CLASS(ParticleSystem, Vexra::Component)
public:
    enum StopBehavior : int32_t { kStopEmittingAndClear = 0, kStopEmitting = 1 };
    enum SimulateFlags : uint32_t { kSimulateFixedStep = 1, kSimulateRestart = 2 };
    enum UpdateFlags : uint32_t { kUpdateFixedStep = 1, kUpdateProcedural = 2 };
    // Particle random salts shared with the modules.
    static constexpr uint32_t kStartSpeedSalt = 0x96AA4DE3u;
    static constexpr uint32_t kInheritVelocitySalt = 3401255u;
    static constexpr float kMaxAgePercent = 100.00000762939453f;

    // "speed" -> "simulationSpeed", the live-system list.
    static void InitializeClass();
    static void CleanupClass();

    ParticleSystem(MemoryLabel label, ObjectCreationMode mode);
    ~ParticleSystem() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Deactivate(int32_t deactivateMode) override;
    // The "OnTransformChanged" handler: syncs the job; a re-parenting (bit 0x80 without 0x10)
    // gives the root system's playOnAwake to every system of its hierarchy.
    void OnTransformChanged(int32_t mask);
    // The topmost system of the transform parents that carry one (this one when none does).
    ParticleSystem& FindRootSystem();
    void SetPlayOnAwakeRecursive(bool playOnAwake);

    // --- Playback (main thread) ---
    void Play(bool allowPrewarm = true);
    void Stop(int32_t stopBehavior = kStopEmittingAndClear);
    void Clear();
    void ClearParticles();
    // The system is paused afterwards. Restart (flag 2) clears, restarts and prewarms first.
    void Simulate(uint32_t flags, float t);
    bool IsPlaying() const;
    bool IsPaused() const { return m_Playback->playState == 2; }
    // Pauses a playing system where it is; the next Play continues without restarting.
    void Pause();
    // Emits count particles at once with the system's own start values and shape, at the current
    // cycle time and age 0 (a script's Emit): nothing for a count of 0 or below, or on a game object
    // that is not active in the hierarchy. The closed-form path is left until the next play. A
    // stopped system plays on as a stopping one (it emits nothing of itself and stops once these
    // particles are gone); a paused one keeps them paused.
    void EmitFromScript(int32_t count);
    bool IsAlive(double t) const;
    bool CanSimulateProcedurally() const;
    void EnterCulling();
    void LeaveCulling();
    // The renderer went out of view: a playing system whose renderer is in the scene, that is
    // not culled and can be simulated in closed form, enters culling.
    void OnBecameInvisible();
    void ReserveForPlay();
    size_t EstimateMaxParticles() const;
    void ReseedModules();
    static void ConsumeStartDelay(float& delay, float& t);
    // The longest span Simulate steps through at once: one cycle plus the longest start lifetime
    // (clamped lengthInSec and lifetime, so at most 200000 s); earlier time only moves the cycle.
    float GetSimulateSpanCeiling() const;

    // --- Frame driver (main thread) ---
    static void BeginUpdateAll();
    static void EndUpdateAll();
    static void SyncAllJobs();
    void SyncJobs(bool waitGraphics = true);
    void SimulateImmediate(uint32_t flags, uint32_t collisionBudget, float dt);
    static void DistributeRaycastBudget();
    void UpdateTransforms();
    void ComputeTransforms(Matrix4x4f& localToWorld, Matrix3x3f& localRotation, Vector3f& shapeScale,
                           Vector3f& systemScale, Matrix4x4f& emitMatrix) const;

    // --- The step (update job or calling thread) ---
    static void Update(ParticleUpdateContext& context, uint32_t flags, uint32_t collisionBudget, float dt);
    void ConfigureStreams();
    // Builds the context's sub-emitter list.
    void BeginModulesUpdate(ParticleUpdateContext& context);
    // The steps of one update's time debt with nominal step s; returns the number of steps run.
    static int32_t UpdateSteps(ParticleUpdateContext& context, float s, uint32_t flags);
    static void UpdateParticles(ParticleUpdateContext& context, size_t from, size_t* killCount, float dt);
    static void Integrate(ParticleUpdateContext& context, size_t from, float dt, size_t* killCount);
    // The closed-form path's step: ages every particle by dt and removes those past their life.
    static void AgeParticles(ParticleUpdateContext& context, float dt);
    static void KillDeadParticles(ParticleUpdateContext& context, size_t from, size_t* killCount);
    // Returns the number of particles that were added.
    static size_t Emit(ParticleUpdateContext& context, size_t spread, size_t count, float t, float dt,
                       float delayFraction);
    // Room for count more particles from the 4-aligned block start; returns the block start and
    // sets count to what fits (the cap, and what the store could reserve).
    static size_t AddParticles(ParticleSystem& system, size_t& count, size_t& oldCount);
    static void InitializeNewParticles(ParticleUpdateContext& context, EmissionState& emission, bool worldFlag,
                                       const Vector3f& emitterVelocity, const Matrix4x4f& emitMatrix, size_t blockStart,
                                       size_t& count, size_t spread, float dt, float t, float delayFraction);
    bool PreparePrewarm(float& span, float t);

    // --- Sub-emitter spawning (inside the parent's update) ---
    // One event of the parent particle at index particle for the entry at index among the
    // entries of its type: t is the time within the parent's cycle (for a birth, the particle's
    // age less the child's start delay), dt the event's span, duration the curve-time divisor.
    static void EmitSubEmitterParticles(EmissionState& emission, ParticleUpdateContext& context, int32_t type,
                                        size_t index, size_t particle, float t, float dt, float duration);
    // The parent particle's world position and velocity (velocity plus animated velocity).
    static void ComputeSubEmitterSource(Vector3f& position, Vector3f& velocity, const ParticleUpdateContext& context,
                                        size_t particle);
    // Spawns the event's particles into the child, pre-aged over the parent's remaining time.
    static void EmitFromParentParticle(ParticleSystem& child, const SubEmitterEvent& event, const ParticleClock& clock);
    // Birth children for the particles [first, end), every group of four with the lane steps dt.
    static void UpdateSubEmitterBirths(ParticleUpdateContext& context, size_t first, size_t end, const Float4& dt);
    // Death children for the particle at index, before it is removed.
    static void EmitSubEmitterDeaths(ParticleUpdateContext& context, size_t index);
    // Collision children for a collision of the particle at index (each entry's first burst;
    // nothing for a child without bursts).
    static void EmitSubEmitterCollisions(ParticleUpdateContext& context, size_t index);
    // A random integer between min and max from the generator (min above max counts down).
    static int32_t RandomBetween(Rand& random, int32_t min, int32_t max);
    void UpdateBounds();
    AABB GetWorldBounds() const;

    // Emission counting (the emission module's).
    static uint64_t EmitOverTime(EmissionState& state, const EmissionModule& module, float from, float to,
                                 float duration, uint64_t& rateCount);
    static uint64_t EmitOverDistance(EmissionState& state, const EmissionModule& module, const Vector3f& movement,
                                     float time, float step, float duration);

    ParticleStore& GetStore() { return *m_Store; }
    const ParticleStore& GetStore() const { return *m_Store; }
    ParticleSystemSettings& GetSettings() { return *m_Settings; }
    const ParticleSystemSettings& GetSettings() const { return *m_Settings; }
    ParticleSystemPlayback& GetPlayback() { return *m_Playback; }
    const ParticleSystemPlayback& GetPlayback() const { return *m_Playback; }
    ParticleSystemModules& GetModules() { return *m_Modules; }
    const ParticleSystemModules& GetModules() const { return *m_Modules; }
    int32_t GetListIndex() const { return m_ListIndex; }
    bool IsJobPending() const { return m_JobPending; }
    int32_t GetCollisionBudget() const { return m_CollisionBudget; }
    int32_t GetRaycastCountdown() const { return m_RaycastCountdown; }
    // How many times FinishUpdate ran (diagnostics and tests).
    int32_t GetFinishedUpdates() const { return m_FinishedUpdates; }
    // How many simulation steps this system ran (diagnostics and tests).
    int64_t GetStepCount() const { return m_StepCount; }
    // The largest start lifetime the settings allow.
    float GetMaxStartLifetime() const;

    friend struct LiveParticleSystems;

private:
    void ReleaseData();
    // An update on the main thread: the context of this system at the clock's time, its transforms
    // brought up to date.
    void BeginMainThreadUpdate(ParticleUpdateContext& context);
    void FinishUpdate();
    static void UpdateJob(void* userData);
    // The end of an update (on its thread): the mesh references of the system and of the
    // sub-emitter children it spawned into, the wind zones.
    static void ReleaseModuleData(ParticleUpdateContext& context);
    static void MarkSubEmitters(ParticleSystem& system, int depth);
    struct WorkEntry
    {
        ParticleSystem* system;
        JobFence* parentFence;
        int32_t depth;
    };
    static void CollectSubEmitterHierarchy(ParticleSystem& system, dynamic_array<WorkEntry>& list, int32_t depth);
    static void ScheduleUpdateJobs(dynamic_array<WorkEntry>& list, dynamic_array<JobFence*>& waits,
                                   JobBatchDispatcher& batch, const ParticleClock& clock);
    static void WaitGraphicsFences();
    // A job's context with the sub-emitter lists; earlier work on the fences it needs is synced
    // (kicking the batch first when one is given).
    static ParticleUpdateContext* PrepareUpdateJob(ParticleSystem& system, JobBatchDispatcher* batch,
                                                   const ParticleClock& clock);
    // World collisions or triggers: the job is waited for at the end of BeginUpdateAll.
    bool WaitsInBeginUpdate() const;
    bool HasSubEmitterChildren() const;
    // Stop without syncing: the step stops a finished non-looping system from its own job.
    void StopUnsynced(int32_t stopBehavior, double now);
    void ClearUnsynced();
    // Simulates t seconds as steps, at most GetSimulateSpanCeiling() of them scaled by the
    // simulation speed; earlier time only advances the cycle.
    void SimulateSpan(uint32_t flags, float t);
    static void KillParticle(ParticleUpdateContext& context, size_t index, size_t& count);
    void ReportBurstTruncation();

    ParticleStore* m_Store = nullptr;
    ParticleSystemSettings* m_Settings = nullptr;
    ParticleSystemPlayback* m_Playback = nullptr;
    ParticleSystemModules* m_Modules = nullptr;
    int32_t m_CachedCollisionQuality = 0;
    int32_t m_RaycastInterval = 0;
    int32_t m_RaycastCountdown = 0;
    int32_t m_CollisionBudget = 0;
    int32_t m_ListIndex = -1;
    bool m_JobPending = false;
    bool m_ReserveFailureReported = false;
    JobFence m_UpdateFence;
    int32_t m_FinishedUpdates = 0;
    int64_t m_StepCount = 0;
};

void RegisterParticleClasses(TypeRegistry& registry, int32_t particleSystemClassID = 198);
