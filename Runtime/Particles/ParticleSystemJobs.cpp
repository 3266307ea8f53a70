// The frame driver: one update job per live system, children after their parents, the raycast
// budget, and the synchronisation every main-thread reader performs.
#include <atomic>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Graphics/RendererTransformSync.h"
#include "Runtime/Particles/ParticleCollision.h"
#include "Runtime/Particles/ParticleLights.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleTrigger.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

// Each frame the main thread gathers an update's input into a heap context, hands that context to
// a job, and takes the results back when the system is next synced. A per-system pending flag and
// fence tie the two halves together: the flag is raised when the context is prepared, and the
// first sync lowers it, waits, then publishes bounds and messages. Sub-emitter links decide the
// order, because a parent's job writes into its children's stores, so a child's job starts from
// its parent's fence. Immediate simulation takes the same preparation, step and release on the
// calling thread without a job.
int32_t GetParticleRaycastBudget();

namespace
{
// Sub-emitter graphs may hold cycles; walks stop at this depth.
constexpr int32_t kMaxSubEmitterDepth = 16;
// Atomic because the main thread may set it while update jobs load it on their own threads.
std::atomic<ParticleUpdateObserver> gUpdateObserver{nullptr};
}  // namespace

void SetParticleUpdateObserver(ParticleUpdateObserver observer) { gUpdateObserver.store(observer); }

// Main thread only. With waitGraphics false just the system's own job is waited for, which suits
// callers that do not go on to write the store.
void ParticleSystem::SyncJobs(bool waitGraphics)
{
    if (m_JobPending)
    {
        // Lowered before the wait and FinishUpdate: a message receiver that reads particle data
        // calls SyncJobs again, and must find nothing pending instead of finishing the same update
        // twice.
        m_JobPending = false;
        if (!m_UpdateFence.IsEmpty())
            JobFence::Sync(m_UpdateFence);
        // With a zero delta on the clock the job is still waited for, but no bounds are published
        // and no messages are sent.
        if (GetParticleClock().deltaTime != 0.0f)
            FinishUpdate();
    }
    if (waitGraphics)
        WaitGraphicsFences();
}

// Slot 0 belongs to the quads and slot 1 to the trails. The device fence covers the render side's
// use of the geometry, the job fence the jobs that build it from the stores; both must be past
// before a store is written.
void ParticleSystem::WaitGraphicsFences()
{
    LiveParticleSystems* live = GetLiveParticleSystems();
    if (live == nullptr)
        return;
    for (int i = 0; i < 2; ++i)
    {
        // The render side's reads of the geometry end before the stores change again.
        if (live->graphicsFencesPending[i] && IsGfxDevice())
            CurrentGraphicsDevice().WaitOnCPUFence(live->graphicsFences[i]);
        // Cleared even when there is no device to wait on, so a later call does not wait for an
        // old fence number.
        live->graphicsFencesPending[i] = false;
        live->graphicsFences[i] = 0;
        if (!live->fences[i].IsEmpty())
            JobFence::Sync(live->fences[i]);
    }
}

void ParticleSystem::SyncAllJobs()
{
    if (LiveParticleSystems* live = GetLiveParticleSystems())
        for (ParticleSystem* system : live->systems)
            system->SyncJobs(false);
}

// The main-thread half of an update, run after the step: it reads the store for the bounds and
// calls out to receivers, so it cannot be done inside the job.
void ParticleSystem::FinishUpdate()
{
    ++m_FinishedUpdates;
    // The renderer on the game object takes the particles' world box; its transform handler moves
    // the box into the scene.
    if (GameObject* go = GetGameObjectPtr())
        if (ParticleSystemRenderer* renderer = go->QueryComponent<ParticleSystemRenderer>())
        {
            renderer->particleWorldBounds = GetWorldBounds();
            if (RendererTransformSync* sync = RendererTransformSync::Get())
                sync->MarkChanged(*renderer);
        }
    m_Playback->transformChangePending = false;
    // Receivers may destroy the system.
    const int32_t id = GetInstanceID();
    // The id is taken before this call because the object may be gone after it. The check below
    // looks the id up and compares pointers without touching a member, and triggers are delivered
    // only if this same object is still registered.
    SendParticleCollisionMessages(*this);
    if (Object::IDToPointer(id) == this)
        DeliverParticleTriggers(*this);
}

// Runs on the main thread before the step, since it follows object references and changes the
// children's playback. It fills one array laid out as births, collisions, deaths; the three counts
// are the offsets by which Births and Deaths find their parts.
void ParticleSystem::BeginModulesUpdate(ParticleUpdateContext& context)
{
    context.subEmitters.clear();
    context.birthCount = context.collisionCount = context.deathCount = 0;
    context.windZones.clear();
    if (m_Modules->externalForces.enabled)
        ExternalForcesModule::GatherWindZones(context.windZones, static_cast<float>(context.clock.time));
    // A sub-emitter child's mesh data is taken by its parent (whose job spawns into it).
    if (m_Modules->shape.enabled && !m_Playback->isSubEmitter)
        m_Modules->shape.PrepareMeshData(m_Playback->worldToLocal);
    const SubModule& sub = m_Modules->sub;
    if (!sub.enabled)
        return;
    // Births, then collisions, then deaths, each by the child's instance id; a child listed
    // again under the same type counts once (with the first entry's properties), and a system
    // never spawns into itself (it would grow the store it is walking).
    for (int32_t type = 0; type < 3; ++type)
    {
        // Start of this type's part. The duplicate search and the sorted insert stay at or above
        // it, so a child may appear once under births and again under deaths.
        const size_t typeStart = context.subEmitters.size();
        for (const SubEmitterData& entry : sub.subEmitters)
        {
            if (entry.type != type)
                continue;
            ParticleSystem* child = entry.emitter.GetIfLoaded();
            if (child == nullptr || child == this)
                continue;
            const GameObject* go = child->GetGameObjectPtr();
            if (go == nullptr || !go->IsActive())
                continue;
            bool listed = false;
            for (size_t k = typeStart; k < context.subEmitters.size() && !listed; ++k)
                listed = context.subEmitters[k].system == child;
            if (listed)
                continue;
            const ParticleSystemSettings& cs = *child->m_Settings;
            SubEmitterEntry e;
            e.startLifetime = child->m_Modules->initial.startLifetime.scalar;
            // The generator is seeded anew from the child's own seed, so a random delay comes out
            // the same in each update instead of jumping from frame to frame.
            e.startDelay = cs.startDelay.Evaluate(0.0f, Rand(cs.randomSeed).GetFloat());
            // A looping child has no end, so it gets the largest finite float as its length.
            e.lengthInSec = cs.looping ? 3.402823466e+38f : cs.lengthInSec;
            e.inheritProperties = entry.properties;
            e.system = child;
            // Insertion by instance id within the type: children 30, 10, 20 arrive in that order
            // and end as 10, 20, 30. The order of spawning then does not hang on the order of the
            // module's list.
            size_t at = context.subEmitters.size();
            while (at > typeStart && context.subEmitters[at - 1].system->GetInstanceID() > child->GetInstanceID())
                --at;
            context.subEmitters.insert(context.subEmitters.begin() + at, e);
            (type == 0 ? context.birthCount : type == 1 ? context.collisionCount : context.deathCount)++;
            // The parent's job adds particles to this child's store, so the child's streams must
            // be configured before that job starts, even if the child has no update of its own
            // this frame.
            child->ConfigureStreams();
            if (child->m_Modules->shape.enabled)
                child->m_Modules->shape.PrepareMeshData(child->m_Playback->worldToLocal);
            // From here the child emits only for its parent's events, and it leaves the
            // closed-form path, as its particles no longer follow from its own settings alone.
            child->m_Playback->stopEmitting = true;
            child->m_Playback->isSubEmitter = true;
            child->m_Playback->proceduralBroken = true;
        }
    }
}

// Needs the context's sub-emitter list, so it runs before the context is freed. A child listed
// under two types had its mesh data prepared twice and is released twice here. The system's own
// shape is released even when nothing was prepared for it.
void ParticleSystem::ReleaseModuleData(ParticleUpdateContext& context)
{
    context.system->m_Modules->shape.ReleaseMeshData();
    for (const SubEmitterEntry& child : context.subEmitters)
        child.system->m_Modules->shape.ReleaseMeshData();
    context.windZones.clear();
}

// The transforms are updated last but still before BeginModulesUpdate, which passes worldToLocal
// to the shape's mesh preparation.
void ParticleSystem::BeginMainThreadUpdate(ParticleUpdateContext& context)
{
    context.system = this;
    context.settings = m_Settings;
    context.playback = m_Playback;
    context.clock = GetParticleClock();
    UpdateTransforms();
}

// Does not look at the pending flag, so the caller must have called SyncJobs first; otherwise this
// step and a running job would write the same store.
void ParticleSystem::SimulateImmediate(uint32_t flags, uint32_t collisionBudget, float dt)
{
    ParticleUpdateContext context;
    BeginMainThreadUpdate(context);
    BeginModulesUpdate(context);
    PrepareCollisionPlanes(*this, context);
    PrepareTriggerColliders(*this, context);
    PrepareParticleLights(*this);
    Update(context, flags, collisionBudget, dt);
    ReleaseModuleData(context);
    FinishUpdate();
}

void ParticleSystem::UpdateJob(void* userData)
{
    ParticleUpdateContext* context = static_cast<ParticleUpdateContext*>(userData);
    // Loaded once, so the start and the end of one job are told to the same observer even if
    // another is installed in between.
    const ParticleUpdateObserver observer = gUpdateObserver.load();
    if (observer != nullptr)
        observer(*context->system, false);
    Update(*context, 0, static_cast<uint32_t>(context->system->m_CollisionBudget), context->frameDelta);
    ReleaseModuleData(*context);
    if (observer != nullptr)
        observer(*context->system, true);
    // The job owns the context from PrepareUpdateJob on and frees it here, after its last use.
    VEXRA_DELETE(context, MemLabel::TempJobAlloc);
}

void ParticleSystem::MarkSubEmitters(ParticleSystem& system, int depth)
{
    if (!system.m_Modules->sub.enabled || depth > kMaxSubEmitterDepth)
        return;
    for (const SubEmitterData& entry : system.m_Modules->sub.subEmitters)
    {
        ParticleSystem* child = entry.emitter.GetIfLoaded();
        if (child == nullptr || child == &system)
            continue;
        child->m_Playback->stopEmitting = true;
        child->m_Playback->proceduralBroken = true;
        child->m_Playback->isSubEmitter = true;
        // A child in the live list is visited by BeginUpdateAll's own loop, so the walk goes
        // deeper only through children that are not listed.
        if (child->m_ListIndex < 0)
            MarkSubEmitters(*child, depth + 1);
    }
}

// Appends the children depth first, each with its parent's entry before it. Recursion adds nothing
// once the depth exceeds the limit, which ends walks through cycles.
void ParticleSystem::CollectSubEmitterHierarchy(ParticleSystem& system, dynamic_array<WorkEntry>& list, int32_t depth)
{
    if (!system.m_Modules->sub.enabled || depth > kMaxSubEmitterDepth)
        return;
    for (const SubEmitterData& entry : system.m_Modules->sub.subEmitters)
    {
        ParticleSystem* child = entry.emitter.GetIfLoaded();
        if (child == nullptr || child == &system)
            continue;
        // A child listed again is updated once, at its deepest place.
        bool keep = true;
        for (WorkEntry& existing : list)
        {
            if (existing.system == child)
            {
                // Example: A lists B and C, and C lists B. B is first entered at depth 1, then met
                // at depth 2 under C; the old entry is blanked and a new one appended, so B waits
                // for C, which waits for A. Blanking, not erasing, leaves the other entries in
                // place.
                if (existing.depth < depth)
                    existing.system = nullptr;
                else
                    keep = false;
                break;
            }
        }
        if (!keep)
            continue;
        // The fence's address is stored, not its value: the parent's job is not scheduled yet, and
        // the fence is read only when the child's turn comes.
        list.push_back(WorkEntry{child, &system.m_UpdateFence, depth});
        CollectSubEmitterHierarchy(*child, list, depth + 1);
    }
}

// Raises the pending flag, so the caller must schedule the returned context and set the system's
// fence before anything syncs this system.
ParticleUpdateContext* ParticleSystem::PrepareUpdateJob(ParticleSystem& system, JobBatchDispatcher* batch,
                                                       const ParticleClock& clock)
{
    ParticleUpdateContext* context = VEXRA_NEW(ParticleUpdateContext, MemLabel::TempJobAlloc)();
    context->system = &system;
    context->settings = system.m_Settings;
    context->playback = system.m_Playback;
    context->frameDelta = GetLiveParticleSystems()->frameDelta;
    context->clock = clock;
    system.BeginModulesUpdate(*context);
    for (const SubEmitterEntry& child : context->subEmitters)
    {
        if (child.system != &system && child.system->m_JobPending)
        {
            VEXRA_REPORT("Sub-emitters must be children of the system that spawns them", kLogModeError,
                         system.GetInstanceID());
            child.system->m_JobPending = false;
            // A job held back in the batch has not been started, so the batch is kicked before
            // waiting on a fence that may belong to it.
            if (batch != nullptr)
                batch->KickJobs();
            JobFence::Sync(child.system->m_UpdateFence);
        }
    }
    if (!system.m_UpdateFence.IsEmpty())
    {
        if (batch != nullptr)
            batch->KickJobs();
        JobFence::Sync(system.m_UpdateFence);
    }
    // After the system's previous job: the module's cache is that job's.
    PrepareCollisionPlanes(system, *context);
    PrepareTriggerColliders(system, *context);
    PrepareParticleLights(system);
    system.m_JobPending = true;
    return context;
}

// Trigger contexts hold plain collider pointers and world collisions query the scene, while
// scripts that run after BeginUpdateAll may move or destroy colliders; such jobs therefore end
// before it returns.
bool ParticleSystem::WaitsInBeginUpdate() const
{
    const ParticleSystemModules& m = *m_Modules;
    return m.trigger.enabled || (m.collision.enabled && m.collision.type == 1);
}

// Uses the same test as CollectSubEmitterHierarchy (loaded and not the system itself), so false
// means that walk would add no entry and the system can go into the plain group.
bool ParticleSystem::HasSubEmitterChildren() const
{
    if (!m_Modules->sub.enabled)
        return false;
    for (const SubEmitterData& entry : m_Modules->sub.subEmitters)
        if (ParticleSystem* child = entry.emitter.GetIfLoaded(); child != nullptr && child != this)
            return true;
    return false;
}

void ParticleSystem::ScheduleUpdateJobs(dynamic_array<WorkEntry>& list, dynamic_array<JobFence*>& waits,
                                        JobBatchDispatcher& batch, const ParticleClock& clock)
{
    CollectSubEmitterHierarchy(*list[0].system, list, 1);
    LiveParticleSystems* live = GetLiveParticleSystems();
    for (size_t i = 0; i < list.size(); ++i)
    {
        ParticleSystem* system = list[i].system;
        if (system == nullptr)
            continue;
        ParticleSystemPlayback& p = *system->m_Playback;
        // Entry 0 is the root, whose playback is left alone. Children active in the hierarchy are
        // put into the live list so that EndUpdateAll syncs them.
        if (i > 0)
        {
            const GameObject* go = system->GetGameObjectPtr();
            if (go != nullptr && go->IsActiveInHierarchy())
            {
                if (p.playState != 1)
                    p.stopEmitting = true;
                p.playState = 1;
                live->Add(*system);
            }
            p.stopEmitting = true;
            p.stopTime = clock.time;
        }
        ParticleUpdateContext* context = PrepareUpdateJob(*system, &batch, clock);
        // Parents come earlier in the list, so their fence already holds this frame's job. The
        // root has no parent and gets an empty fence, which delays nothing.
        const JobFence depends = list[i].parentFence != nullptr ? *list[i].parentFence : JobFence();
        batch.ScheduleJob(system->m_UpdateFence, &ParticleSystem::UpdateJob, context, depends);
        if (system->WaitsInBeginUpdate())
            waits.push_back(&system->m_UpdateFence);
    }
}

// Must run before this frame's jobs are scheduled, because it reads particle counts that those
// jobs change.
void ParticleSystem::DistributeRaycastBudget()
{
    LiveParticleSystems* live = GetLiveParticleSystems();
    dynamic_array<ParticleSystem*> budgeted(MemLabel::TempAlloc);
    for (ParticleSystem* system : live->systems)
    {
        const CollisionModule& collision = system->m_Modules->collision;
        const int32_t q = collision.quality;
        if (q != system->m_CachedCollisionQuality)
        {
            // Quality 2 casts in one update out of five: the countdown goes 4, 3, 2, 1, 0, casts
            // at 0 and starts again at 4. Other qualities keep it at 0 and may cast in each
            // update.
            system->m_RaycastInterval = q == 2 ? 4 : 0;
            system->m_RaycastCountdown = system->m_RaycastInterval;
            system->m_CachedCollisionQuality = q;
        }
        system->m_CollisionBudget = 0;
        const GameObject* go = system->GetGameObjectPtr();
        const bool wants = collision.enabled && collision.type == 1 && system->m_RaycastCountdown == 0 &&
                           go != nullptr && go->IsActiveInHierarchy();
        if (wants)
        {
            // Below quality 1 a system gets one ray per particle, outside the shared budget.
            if (q >= 1)
                budgeted.push_back(system);
            else
                system->m_CollisionBudget = static_cast<int32_t>(system->m_Store->GetCount());
        }
        if (system->m_RaycastCountdown != 0)
            --system->m_RaycastCountdown;
        else
            system->m_RaycastCountdown = system->m_RaycastInterval;
    }
    if (budgeted.empty())
        return;
    int32_t budget = GetParticleRaycastBudget();
    // Example with a budget of 4096 and counts 100, 3000, 3000: the share is 1365, the first pass
    // grants 100, 1365, 1365 and leaves 1266. The second pass gives all of that to the second
    // system, for 2631, and the third stays at 1365. The early return above keeps the divisor from
    // being zero.
    const int32_t share = std::max(budget / static_cast<int32_t>(budgeted.size()), 0);
    for (ParticleSystem* system : budgeted)
    {
        system->m_CollisionBudget = std::min(share, static_cast<int32_t>(system->m_Store->GetCount()));
        budget = std::max(budget - system->m_CollisionBudget, 0);
    }
    for (ParticleSystem* system : budgeted)
    {
        const int32_t extra = std::min(static_cast<int32_t>(system->m_Store->GetCount()) - system->m_CollisionBudget, budget);
        system->m_CollisionBudget += extra;
        budget -= extra;
    }
}

void ParticleSystem::BeginUpdateAll()
{
    LiveParticleSystems* live = GetLiveParticleSystems();
    const ParticleClock clock = GetParticleClock();
    if (live == nullptr || clock.deltaTime == 0.0f || !clock.playing)
        return;
    live->frameDelta = clock.deltaTime;
    // Cleared for the whole list before marking starts; clearing and marking in one loop would
    // wipe the mark of a child that comes after its parent.
    for (ParticleSystem* system : live->systems)
        system->m_Playback->isSubEmitter = false;
    for (size_t i = 0; i < live->systems.size(); ++i)
        MarkSubEmitters(*live->systems[i], 0);
    dynamic_array<ParticleSystem*> roots(MemLabel::TempAlloc);
    for (ParticleSystem* system : live->systems)
    {
        system->UpdateTransforms();
        if (!system->m_Playback->isSubEmitter)
            roots.push_back(system);
    }
    DistributeRaycastBudget();
    WaitGraphicsFences();
    dynamic_array<JobFence*> waits(MemLabel::TempAlloc);
    // Roots without sub-emitter children run as one group with one fence, so that the first sync
    // waits for all of them (helping) and the others find it done; the rest, with their
    // children, as jobs of their own that depend on their parents.
    dynamic_array<JobFunctionAndData> plainJobs(MemLabel::TempAlloc);
    // Kept beside plainJobs because the fence exists only once the whole group is scheduled, and
    // each system is then given a copy of it.
    dynamic_array<ParticleSystem*> plainSystems(MemLabel::TempAlloc);
    dynamic_array<ParticleSystem*> parents(MemLabel::TempAlloc);
    for (ParticleSystem* root : roots)
    {
        if (root->HasSubEmitterChildren())
        {
            parents.push_back(root);
            continue;
        }
        plainJobs.push_back(JobFunctionAndData{&ParticleSystem::UpdateJob, PrepareUpdateJob(*root, nullptr, clock)});
        plainSystems.push_back(root);
    }
    if (!plainJobs.empty())
    {
        JobFence group;
        ScheduleDifferentJobs(group, plainJobs.data(), static_cast<int32_t>(plainJobs.size()), JobFence());
        for (ParticleSystem* system : plainSystems)
        {
            system->m_UpdateFence = group;
            if (system->WaitsInBeginUpdate())
                waits.push_back(&system->m_UpdateFence);
        }
    }
    dynamic_array<WorkEntry> list(MemLabel::TempAlloc);
    {
        JobBatchDispatcher batch(kJobModeQueue, -1);
        for (ParticleSystem* root : parents)
        {
            list.clear();
            list.push_back(WorkEntry{root, nullptr, 0});
            ScheduleUpdateJobs(list, waits, batch, clock);
        }
        // The waits below need these jobs to be running, so the batch is kicked first.
        batch.KickJobs();
    }
    // Waits without lowering the pending flags: FinishUpdate, with its messages, is still left to
    // the next SyncJobs.
    for (size_t i = waits.size(); i-- > 0;)
        WaitForJobFence(*waits[i]);
}

void ParticleSystem::EndUpdateAll()
{
    LiveParticleSystems* live = GetLiveParticleSystems();
    if (live == nullptr)
        return;
    for (size_t i = 0; i < live->systems.size();)
    {
        ParticleSystem* system = live->systems[i];
        system->SyncJobs(false);
        // Tested after the sync, since the job changes the count. Sub-emitter children have
        // stopEmitting set, so they leave the list whenever they are empty, and ScheduleUpdateJobs
        // adds them again in the next frame.
        if (system->m_Store->GetCount() == 0 && system->m_Playback->stopEmitting)
        {
            system->m_Playback->playState = 0;
            system->m_Modules->lights.ratioAccumulator = 0.0f;
            if (ParticleLightState* lights = system->m_Modules->lights.state.Get())
                lights->ClearActive();
            // The index stays put after a removal, so the entry that now holds this position is
            // visited next.
            live->Remove(*system);
        }
        else
            ++i;
    }
}
