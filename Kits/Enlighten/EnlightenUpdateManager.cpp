/*
 * Runs the lighting solver on a background thread, or inline when there is none. Calls that change
 * the worker's lists become commands, copied into a ring buffer and executed in order by
 * UpdateThread before the next solve. Each solve runs systems first and probe sets second, then
 * leaves its results as snapshots in the solution spaces. Update commits those snapshots to the
 * textures on the calling thread and requests another solve. One mutex guards the ring positions,
 * the state flags and the retired lists; the worker's own lists have no lock, and one thread at a
 * time may change them.
 */
#include "Kits/Enlighten/EnlightenUpdateManager.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Enlighten
{
namespace
{
// Appends to a growable array in kit memory; false when memory runs out.
template <typename T>
bool Append(T*& items, int32_t& count, int32_t& capacity, const T& item)
{
    // Capacity goes 8, 16, 32 and so on. Elements move by raw byte copy, so T must be trivially
    // copyable, and item must not refer into the array itself, whose old block is freed before
    // item is stored. On failure the old array stays intact.
    if (count == capacity)
    {
        const int32_t grown = capacity ? capacity * 2 : 8;
        auto* bigger = static_cast<T*>(Geo::GeoAlloc(sizeof(T) * size_t(grown), 16, "EnlightenArray"));
        if (bigger == nullptr)
            return false;
        if (count)
            std::memcpy(static_cast<void*>(bigger), items, sizeof(T) * size_t(count));
        Geo::GeoFree(items);
        items = bigger;
        capacity = grown;
    }
    items[count++] = item;
    return true;
}

template <typename T>
void InsertSorted(T**& items, int32_t& count, int32_t& capacity, T* item)
{
    if (!Append(items, count, capacity, item))
        return;
    // Sifts the new item down to its place by GUID. The strict comparison puts a duplicate GUID
    // behind the existing one, so FindSorted and Unlink pick the one added first.
    for (int32_t i = count - 1; i > 0 && item->GetGuid() < items[i - 1]->GetGuid(); --i)
        std::swap(items[i], items[i - 1]);
}

template <typename T>
T* FindSorted(T* const* items, int32_t count, const Geo::GeoGuid& guid)
{
    T* const* end = items + count;
    // Binary search, valid only while the list is sorted and no listed object changes its GUID.
    T* const* at = std::lower_bound(items, end, guid, [](const T* item, const Geo::GeoGuid& g) { return item->GetGuid() < g; });
    return at != end && (*at)->GetGuid() == guid ? *at : nullptr;
}

template <typename T>
T* Unlink(T** items, int32_t& count, const Geo::GeoGuid& guid)
{
    // A linear search, so it also serves lists that are not sorted, such as m_MainSystems. The
    // memmove keeps the remaining order, which FindSorted needs. The found object is returned, not
    // destroyed.
    for (int32_t i = 0; i < count; ++i)
        if (items[i]->GetGuid() == guid)
        {
            T* found = items[i];
            std::memmove(items + i, items + i + 1, sizeof(T*) * size_t(count - i - 1));
            --count;
            return found;
        }
    return nullptr;
}

constexpr size_t kCommandAlign = 16;
// Rounds up to a multiple of 16: 1 and 16 give 16, 17 gives 32. The mask works only for a power of
// two.
size_t Aligned(size_t n) { return (n + kCommandAlign - 1) & ~(kCommandAlign - 1); }
}  // namespace

// The manager's own changes of the worker's lists, queued like every other command.
class WorkerCallCommand final : public CommandBase<WorkerCallCommand>
{
public:
    enum Op
    {
        kAddSystem,
        kRemoveSystem,
        kAddProbeSet,
        kRemoveProbeSet,
        kRemoveLight,
        kSetEnvironment,
        kClearEnvironment,
        kFullUpdate,
        kUpdateCount,
        kFalloff,
        kIndirectScale
    };
    WorkerCallCommand(MultithreadCpuUpdateManager& manager, Op op) : m_Manager(&manager), m_Op(op) {}
    MultithreadCpuUpdateManager* m_Manager;
    Op m_Op;
    // The system or probe set of an add command. The payload fields below are held by value, so a
    // queued command does not depend on the caller's table or environment staying alive.
    void* m_Pointer = nullptr;
    Geo::GeoGuid m_Guid{};
    Environment m_Environment{};
    int32_t m_Value = 0;
    float m_Float = 0.0f;
    FalloffTable m_Falloff{};

    // Runs on the worker thread, or on the calling thread when unthreaded. The manager's mutex
    // must not be held on entry, since the remove cases lock it themselves.
    void Execute(CpuWorker& worker) const override
    {
        MultithreadCpuUpdateManager& manager = *m_Manager;
        switch (m_Op)
        {
        case kAddSystem: worker.Insert(static_cast<CpuSystem*>(m_Pointer)); break;
        case kAddProbeSet: worker.Insert(static_cast<ProbeSet*>(m_Pointer)); break;
        case kRemoveSystem:
            if (CpuSystem* system = worker.UnlinkSystem(m_Guid))
            {
                // The lock covers only the retired list, which DestroyRetired empties from another
                // thread. The worker's own list needs none here.
                std::lock_guard lock(manager.m_Mutex);
                if (!Append(manager.m_RetiredSystems, manager.m_RetiredSystemCount, manager.m_RetiredSystemCapacity, system))
                    CpuSystem::Destroy(system);  // out of memory: nothing else holds it once unlinked
            }
            break;
        case kRemoveProbeSet:
            if (ProbeSet* set = worker.UnlinkProbeSet(m_Guid))
            {
                std::lock_guard lock(manager.m_Mutex);
                if (!Append(manager.m_RetiredProbeSets, manager.m_RetiredProbeSetCount, manager.m_RetiredProbeSetCapacity, set))
                    ProbeSet::Destroy(set);
            }
            break;
        case kRemoveLight:
            for (int32_t i = 0; i < worker.m_LightCount; ++i)
                if (Geo::GeoGuid{worker.m_Lights[i].guid[0], worker.m_Lights[i].guid[1]} == m_Guid)
                {
                    // The last light fills the gap, so removal does not keep the order. One match
                    // is enough because UpdateLightCommand keeps a single entry per GUID.
                    worker.m_Lights[i] = worker.m_Lights[--worker.m_LightCount];
                    break;
                }
            break;
        case kSetEnvironment:
        case kClearEnvironment:
        {
            // Setting and clearing share this search; i equals the count when the GUID is unknown,
            // in which case clearing does nothing and setting appends.
            int32_t i = 0;
            while (i < worker.m_EnvironmentCount && !(worker.m_Environments[i].guid == m_Guid))
                ++i;
            if (m_Op == kClearEnvironment)
            {
                if (i < worker.m_EnvironmentCount)
                    worker.m_Environments[i] = worker.m_Environments[--worker.m_EnvironmentCount];
            }
            else if (i < worker.m_EnvironmentCount)
                worker.m_Environments[i].environment = m_Environment;
            else
                Append(worker.m_Environments, worker.m_EnvironmentCount, worker.m_EnvironmentCapacity,
                       CpuWorker::EnvironmentEntry{m_Guid, m_Environment});
            break;
        }
        case kFullUpdate: worker.m_FullUpdate = true; break;
        case kUpdateCount: worker.m_UpdateCount = m_Value; break;
        case kFalloff: worker.m_Falloff = m_Falloff; break;
        case kIndirectScale: worker.m_IndirectScale = m_Float; break;
        }
    }
};

void UpdateLightCommand::Execute(CpuWorker& worker) const
{
    // Replaces the light with the same GUID or appends a new one, so sending a light twice does
    // not count it twice.
    for (int32_t i = 0; i < worker.m_LightCount; ++i)
        if (worker.m_Lights[i].guid[0] == m_Light.guid[0] && worker.m_Lights[i].guid[1] == m_Light.guid[1])
        {
            worker.m_Lights[i] = m_Light;
            return;
        }
    Append(worker.m_Lights, worker.m_LightCount, worker.m_LightCapacity, m_Light);
}

// Call it after the system has been initialised, since the snapshot is sized from its cluster
// count. The system and the textures are kept as plain pointers and must outlive the space.
SolutionSpace* SolutionSpace::Create(const CpuSystem& system, IGpuTexture* const textures[4], int32_t outputFormat)
{
    void* memory = Geo::GeoAlloc(sizeof(SolutionSpace), 16, "SolutionSpace");
    if (memory == nullptr)
        return nullptr;
    auto* space = new (memory) SolutionSpace();
    space->m_System = &system;
    // Six floats per cluster: all irradiance first, then all direction. Ten clusters take 60
    // floats, with direction starting at 30.
    const size_t floats = size_t(std::max<uint32_t>(system.ClusterCount(), 1)) * 6;
    space->m_Snapshot = static_cast<float*>(Geo::GeoAlloc(floats * sizeof(float), 16, "SolutionSpace"));
    if (space->m_Snapshot == nullptr)
    {
        Release(space);
        return nullptr;
    }
    std::fill(space->m_Snapshot, space->m_Snapshot + floats, 0.0f);
    for (int i = 0; i < 4; ++i)
        space->m_Textures[i] = textures ? textures[i] : nullptr;
    space->m_OutputFormat = outputFormat;
    return space;
}

// Frees the snapshot but leaves the textures alone. Detach the space from its system, or have the
// system removed and the worker flushed, before calling this, because a running solve may still
// write to the snapshot.
void SolutionSpace::Release(SolutionSpace* space)
{
    if (space == nullptr)
        return;
    Geo::GeoFree(space->m_Snapshot);
    space->~SolutionSpace();
    Geo::GeoFree(space);
}

bool SolutionSpace::AnyOutputPending() const
{
    std::lock_guard lock(m_Mutex);
    return m_Pending;
}

// Copies the results so that the next solve can overwrite the system's buffers while this one
// waits to be committed. A newer solve replaces an uncommitted snapshot.
void SolutionSpace::MarkSolved(const CpuSystem& system)
{
    const size_t n = size_t(system.ClusterCount()) * 3;
    std::lock_guard lock(m_Mutex);
    std::memcpy(m_Snapshot, system.ClusterIrradiance(), n * sizeof(float));
    std::memcpy(m_Snapshot + n, system.ClusterDirection(), n * sizeof(float));
    m_Pending = true;
}

// Returns whether something was pending, not whether writing worked; IsOutputValid tells that. The
// lock is held during the write, so MarkSolved cannot change the snapshot halfway through.
bool SolutionSpace::CommitOutputs()
{
    std::lock_guard lock(m_Mutex);
    if (!m_Pending)
        return false;
    const size_t n = size_t(m_System->ClusterCount()) * 3;
    const bool ok = m_System->WriteOutputsFrom(m_Snapshot, m_Snapshot + n, m_Textures[0], m_Textures[1]);
    m_Valid[0] = ok && m_Textures[0] != nullptr;
    m_Valid[1] = ok && m_Textures[1] != nullptr;
    // Cleared even after a failed write, so the next attempt comes only with the next solve.
    m_Pending = false;
    return true;
}

bool SolutionSpace::IsOutputValid(int output) const
{
    std::lock_guard lock(m_Mutex);
    // Only outputs 0 and 1 are ever written, so other indices are never valid.
    return output >= 0 && output < 2 && m_Valid[output];
}

bool CpuSystem::UpdateOutputTextures()
{
    SolutionSpace* space = GetSolutionSpace();
    return space != nullptr && space->CommitOutputs();
}

// Owns the systems and probe sets still in its lists. Those already unlinked belong to the
// manager's retired lists.
CpuWorker::~CpuWorker()
{
    for (int32_t i = 0; i < m_SystemCount; ++i)
        CpuSystem::Destroy(m_Systems[i]);
    for (int32_t i = 0; i < m_ProbeSetCount; ++i)
        ProbeSet::Destroy(m_ProbeSets[i]);
    Geo::GeoFree(m_Systems);
    Geo::GeoFree(m_ProbeSets);
    Geo::GeoFree(m_Lights);
    Geo::GeoFree(m_Environments);
}

CpuSystem* CpuWorker::FindSystem(const Geo::GeoGuid& guid) const { return FindSorted(m_Systems, m_SystemCount, guid); }
ProbeSet* CpuWorker::FindProbeSet(const Geo::GeoGuid& guid) const { return FindSorted(m_ProbeSets, m_ProbeSetCount, guid); }
void CpuWorker::Insert(CpuSystem* system) { InsertSorted(m_Systems, m_SystemCount, m_SystemCapacity, system); }
void CpuWorker::Insert(ProbeSet* set) { InsertSorted(m_ProbeSets, m_ProbeSetCount, m_ProbeSetCapacity, set); }
CpuSystem* CpuWorker::UnlinkSystem(const Geo::GeoGuid& guid) { return Unlink(m_Systems, m_SystemCount, guid); }
ProbeSet* CpuWorker::UnlinkProbeSet(const Geo::GeoGuid& guid) { return Unlink(m_ProbeSets, m_ProbeSetCount, guid); }

// The pointer leads into the growable array and holds only until the next environment command. An
// unknown GUID gives null, which the solver takes as no environment.
const Environment* CpuWorker::EnvironmentOf(const Geo::GeoGuid& guid) const
{
    for (int32_t i = 0; i < m_EnvironmentCount; ++i)
        if (m_Environments[i].guid == guid)
            return &m_Environments[i].environment;
    return nullptr;
}

// Phase 0 solves a system, phase 1 updates a probe set. Each task writes only its own object and
// just reads the lights and environments, which lets tasks of one phase run in parallel.
void CpuWorker::SolveTask(int32_t task)
{
    if (m_Phase == 0)
    {
        CpuSystem* system = m_Systems[task];
        SolverInputs inputs;
        inputs.lights = m_Lights;
        inputs.lightCount = m_LightCount;
        inputs.falloff = &m_Falloff;
        inputs.environment = EnvironmentOf(system->GetEnvironmentGuid());
        inputs.bounces = m_Bounces;
        inputs.indirectScale = m_IndirectScale;
        system->Solve(inputs);
        if (SolutionSpace* space = system->GetSolutionSpace())
            space->MarkSolved(*system);
    }
    else
    {
        ProbeSet* set = m_ProbeSets[task];
        // A probe set whose system is not in the list keeps its previous output and version.
        if (const CpuSystem* system = FindSystem(set->GetSystemGuid()))
            set->Update(*system, EnvironmentOf(set->GetEnvironmentGuid()));
    }
}

bool RunTaskStep(CpuWorker* worker, int32_t)
{
    const int32_t count = worker->m_Phase == 0 ? worker->m_SystemCount : worker->m_ProbeSetCount;
    // The atomic increment hands each index to exactly one thread. With 3 systems and 4 threads,
    // indices 0 to 2 are solved and any thread drawing 3 or more gets false and stops.
    const int32_t task = worker->m_NextTask.fetch_add(1);
    if (task >= count)
        return false;
    worker->SolveTask(task);
    return true;
}

void CpuWorker::Solve(IThreadGroup* group)
{
    // Zero pauses solving, a positive count allows that many more solves, and a negative one never
    // runs out.
    if (m_UpdateCount == 0)
        return;
    if (m_UpdateCount > 0)
        --m_UpdateCount;
    m_FullUpdate = false;
    // Probe sets read the radiance that phase 0 writes, so the phases may not overlap. This relies
    // on the group's Execute returning only after all tasks are done; the task array is also local
    // to this loop.
    for (m_Phase = 0; m_Phase < 2; ++m_Phase)
    {
        m_NextTask.store(0);
        // The upper limit matches the size of the tasks array. Without a group, the loop below
        // drains all tasks on this thread.
        const int32_t threads = group ? std::clamp(group->GetNumThreads(), 1, 64) : 0;
        if (threads == 0)
        {
            while (RunTaskStep(this, 0))
            {
            }
            continue;
        }
        WorkerTask tasks[64];
        for (int32_t i = 0; i < threads; ++i)
            tasks[i] = {this, nullptr, i};
        group->Execute(tasks, m_Phase == 0 ? "Enlighten Solvers" : "Enlighten Probes");
    }
}

MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties)
    : m_Properties(properties)
{
    m_Worker.m_Bounces = properties.bounces;
    if (IsThreaded())
    {
        // Rounded up to the command alignment, and at least 4096 bytes.
        m_RingBytes = std::max<size_t>(Aligned(properties.commandRingBytes), 4096);
        m_Ring = static_cast<uint8_t*>(Geo::GeoAlloc(m_RingBytes, kCommandAlign, "CommandRing"));
        if (m_Ring == nullptr)
        {
            Geo::ReportError("Enlighten: no memory for the command ring; running unthreaded");
            m_Properties.threadGroup = nullptr;
            return;
        }
        m_Properties.threadGroup->Start();
        // Started last, because UpdateThread uses the ring, the worker settings and the thread
        // group straight away.
        m_Thread = std::thread([this] { UpdateThread(); });
    }
}

MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager()
{
    // The thread has to be joined before its data is freed. The last commands may retire objects,
    // so DestroyRetired comes after it. Systems still registered are destroyed with m_Worker;
    // m_MainSystems holds only pointers to them.
    ShutdownWorker();
    DestroyRetired();
    Geo::GeoFree(m_MainSystems);
    Geo::GeoFree(m_RetiredSystems);
    Geo::GeoFree(m_RetiredProbeSets);
    Geo::GeoFree(m_Ring);
}

// Copies the command into the ring, so the caller's object may go out of scope on return. The call
// blocks while the ring is full, and must not be made from the worker thread, which would then
// wait for itself.
void MultithreadCpuUpdateManager::EnqueueCommand(const Command& command)
{
    if (!IsThreaded() || m_Shutdown)
    {
        command.Execute(m_Worker);
        return;
    }
    const size_t size = Aligned(command.Size());
    if (size > m_RingBytes / 2)
    {
        // Too large for the ring: run it once the worker is idle.
        FlushAndWait();
        command.Execute(m_Worker);
        return;
    }
    std::unique_lock lock(m_Mutex);
    for (;;)
    {
        // Free space: the ring is [m_Read, m_Write) with a wrap marker when the writer went back to 0.
        if (m_Write >= m_Read && m_Wrap == 0)
        {
            if (m_Write + size <= m_RingBytes)
                break;
            // Not enough room at the end, so the writer goes back to the start. In a ring of 4096
            // with m_Write = 4000 and m_Read = 1024, a 160-byte command sets m_Wrap = 4000 and
            // lands at 0. m_Write is above 0 here, which lets m_Wrap = 0 mean that there is no
            // wrap.
            if (size < m_Read)
            {
                m_Wrap = m_Write;  // the reader goes back to 0 here
                m_Write = 0;
                break;
            }
        }
        else if (m_Write + size < m_Read)
            break;
        m_Event.notify_all();
        // Releases the mutex while waiting; the worker signals m_Idle after each command, and the
        // loop then measures the space afresh.
        m_Idle.wait(lock);
    }
    command.CopyTo(m_Ring + m_Write);
    m_Write += size;
    m_Event.notify_all();
}

// Enter with the lock held; it is held again on return, but released while each command executes.
void MultithreadCpuUpdateManager::RunRingCommands(std::unique_lock<std::mutex>& lock)
{
    while (m_Read != m_Write || m_Wrap != 0)
    {
        // The reader has reached the point where the writer turned back, so it continues at 0.
        if (m_Wrap != 0 && m_Read == m_Wrap)
        {
            m_Read = 0;
            m_Wrap = 0;
            continue;
        }
        auto* command = reinterpret_cast<Command*>(m_Ring + m_Read);
        // Read before the command is destroyed, since the size is needed afterwards to move on.
        const size_t size = Aligned(command->Size());
        // Unlocked so that callers can go on queueing and so that remove commands can take the
        // same mutex without a deadlock.
        lock.unlock();
        command->Execute(m_Worker);
        command->~Command();
        lock.lock();
        // Advanced only after execution, so the writer cannot reuse the bytes of a command that is
        // still running.
        m_Read += size;
        // An empty ring restarts at 0, giving the next command the full length without a wrap.
        if (m_Read == m_Write && m_Wrap == 0)
            m_Read = m_Write = 0;
        m_Idle.notify_all();
    }
}

void MultithreadCpuUpdateManager::UpdateThread()
{
    std::unique_lock lock(m_Mutex);
    for (;;)
    {
        m_Event.wait(lock, [this] { return m_Quit || m_SolveRequested || m_Read != m_Write || m_Wrap != 0; });
        // Stays set through commands and solve, so waiters do not take a momentarily empty ring
        // for an idle worker.
        m_Working = true;
        RunRingCommands(lock);
        if (m_SolveRequested && !m_Quit)
        {
            // Cleared before the solve starts, so a request made during it leads to another one.
            // Several requests made before this point merge into a single solve.
            m_SolveRequested = false;
            lock.unlock();
            m_Worker.Solve(m_Properties.threadGroup);
            m_SolveCount.fetch_add(1);
            lock.lock();
            // Handles commands queued during the solve before the worker reports itself idle.
            RunRingCommands(lock);
        }
        m_Working = false;
        m_Idle.notify_all();
        if (m_Quit)
            return;
    }
}

// Returns once the queue is empty and any requested solve has finished, then destroys what was
// retired. Never call it from a command or the worker thread, which would wait for its own end.
void MultithreadCpuUpdateManager::FlushAndWait()
{
    if (IsThreaded() && !m_Shutdown)
    {
        std::unique_lock lock(m_Mutex);
        m_Event.notify_all();
        m_Idle.wait(lock, [this] { return m_Read == m_Write && m_Wrap == 0 && !m_Working && !m_SolveRequested; });
    }
    DestroyRetired();
}

// Like FlushAndWait with a time limit: false when the deadline passes first, and retired objects
// are left in place.
bool MultithreadCpuUpdateManager::WaitUntilIdle(std::chrono::steady_clock::time_point deadline)
{
    if (!IsThreaded() || m_Shutdown)
        return true;
    std::unique_lock lock(m_Mutex);
    m_Event.notify_all();
    return m_Idle.wait_until(lock, deadline,
                             [this] { return m_Read == m_Write && m_Wrap == 0 && !m_Working && !m_SolveRequested; });
}

void MultithreadCpuUpdateManager::ShutdownWorker()
{
    if (!IsThreaded() || m_Shutdown)
    {
        m_Shutdown = true;
        return;
    }
    {
        std::lock_guard lock(m_Mutex);
        // Drops a solve that has not begun, so shutdown waits only for a running one and the
        // queued commands.
        m_SolveRequested = false;
    }
    FlushAndWait();
    {
        std::lock_guard lock(m_Mutex);
        m_Quit = true;
    }
    m_Event.notify_all();
    m_Thread.join();
    m_Properties.threadGroup->Stop();
    // Set last, because FlushAndWait skips its waiting once this is true. From here on commands
    // execute directly and Update solves on the calling thread.
    m_Shutdown = true;
}

bool MultithreadCpuUpdateManager::IsBusy() const
{
    std::lock_guard lock(m_Mutex);
    return m_Working || m_SolveRequested || m_Read != m_Write || m_Wrap != 0;
}

void MultithreadCpuUpdateManager::DestroyRetired()
{
    // Takes the mutex itself, so callers must not hold it. The arrays keep their capacity for
    // later removals.
    std::lock_guard lock(m_Mutex);
    for (int32_t i = 0; i < m_RetiredSystemCount; ++i)
        CpuSystem::Destroy(m_RetiredSystems[i]);
    for (int32_t i = 0; i < m_RetiredProbeSetCount; ++i)
        ProbeSet::Destroy(m_RetiredProbeSets[i]);
    m_RetiredSystemCount = m_RetiredProbeSetCount = 0;
}

// When threaded, this commits what earlier solves finished and then asks for the next, so a change
// shows up one or more calls later. Unthreaded, the solve and its commit happen in the same call.
void MultithreadCpuUpdateManager::Update()
{
    DestroyRetired();
    if (!IsThreaded() || m_Shutdown)
    {
        m_Worker.Solve(nullptr);
        m_SolveCount.fetch_add(1);
    }
    // The commit point: outputs solved so far reach the engine's texture memory here.
    for (int32_t i = 0; i < m_MainSystemCount; ++i)
        m_MainSystems[i]->UpdateOutputTextures();
    if (IsThreaded() && !m_Shutdown)
    {
        std::lock_guard lock(m_Mutex);
        m_SolveRequested = true;
        m_Event.notify_all();
    }
}

CpuSystem* MultithreadCpuUpdateManager::CreateSystem(const InputWorkspace& workspace, const RadSystemCore& core,
                                                     const void* visibility, int32_t visibilityBytes)
{
    return CpuSystem::Create(workspace, core, visibility, visibilityBytes);
}

CpuSystem* MultithreadCpuUpdateManager::AllocateSystem(const InputWorkspace& workspace, const RadSystemCore& core,
                                                       const void* visibility, int32_t visibilityBytes)
{
    return CreateSystem(workspace, core, visibility, visibilityBytes);
}

// The system goes into two lists: m_MainSystems for commits on the calling thread and, by command,
// the worker's list for solving. On true the manager owns it; on false the caller still does.
bool MultithreadCpuUpdateManager::AddSystem(CpuSystem* system)
{
    if (system == nullptr || !Append(m_MainSystems, m_MainSystemCount, m_MainSystemCapacity, system))
        return false;
    WorkerCallCommand command(*this, WorkerCallCommand::kAddSystem);
    command.m_Pointer = system;
    EnqueueCommand(command);
    return true;
}

void MultithreadCpuUpdateManager::RemoveSystem(const Geo::GeoGuid& guid)
{
    // Dropped from the commit list at once, but the worker may still solve it until the queued
    // command runs. Keep its workspace, core and solution space alive until a FlushAndWait has
    // returned.
    if (Unlink(m_MainSystems, m_MainSystemCount, guid) == nullptr)
        return;
    WorkerCallCommand command(*this, WorkerCallCommand::kRemoveSystem);
    command.m_Guid = guid;
    EnqueueCommand(command);
}

SolutionSpace* MultithreadCpuUpdateManager::AllocateSystemSolutionSpace(const CpuSystem& system,
                                                                       IGpuTexture* const textures[4], int32_t format)
{
    return SolutionSpace::Create(system, textures, format);
}

ProbeSet* MultithreadCpuUpdateManager::AllocateProbeSet(const RadProbeSetCore& core, uint32_t clusterCount,
                                                       const Geo::GeoGuid& guid)
{
    ProbeSet* set = ProbeSet::Create(core, clusterCount);
    // The GUID has to be set before AddProbeSet, because the worker sorts and finds probe sets by
    // it.
    if (set)
        set->SetGuid(guid);
    return set;
}

bool MultithreadCpuUpdateManager::AddProbeSet(ProbeSet* set)
{
    if (set == nullptr)
        return false;
    WorkerCallCommand command(*this, WorkerCallCommand::kAddProbeSet);
    command.m_Pointer = set;
    EnqueueCommand(command);
    return true;
}

void MultithreadCpuUpdateManager::RemoveProbeSet(const Geo::GeoGuid& guid)
{
    WorkerCallCommand command(*this, WorkerCallCommand::kRemoveProbeSet);
    command.m_Guid = guid;
    EnqueueCommand(command);
}

void MultithreadCpuUpdateManager::RemoveLight(const Geo::GeoGuid& guid)
{
    WorkerCallCommand command(*this, WorkerCallCommand::kRemoveLight);
    command.m_Guid = guid;
    EnqueueCommand(command);
}

void MultithreadCpuUpdateManager::UpdateEnvironment(const Geo::GeoGuid& guid, int32_t resolution, const float* texels)
{
    WorkerCallCommand command(*this, WorkerCallCommand::kSetEnvironment);
    command.m_Guid = guid;
    // Averaged on the calling thread, so the texels may be released on return and the command
    // carries just six colours. An unusable cube is stored as black.
    EnvironmentFromCube(resolution, texels, command.m_Environment);
    EnqueueCommand(command);
}

void MultithreadCpuUpdateManager::ClearEnvironment(const Geo::GeoGuid& guid)
{
    WorkerCallCommand command(*this, WorkerCallCommand::kClearEnvironment);
    command.m_Guid = guid;
    EnqueueCommand(command);
}

void MultithreadCpuUpdateManager::SetAllSystemsForFullUpdate()
{
    EnqueueCommand(WorkerCallCommand(*this, WorkerCallCommand::kFullUpdate));
}

void MultithreadCpuUpdateManager::SetFalloffTable(const FalloffTable& table)
{
    WorkerCallCommand command(*this, WorkerCallCommand::kFalloff);
    command.m_Falloff = table;
    EnqueueCommand(command);
}

void MultithreadCpuUpdateManager::SetIndirectScale(float scale)
{
    WorkerCallCommand command(*this, WorkerCallCommand::kIndirectScale);
    command.m_Float = scale;
    EnqueueCommand(command);
}

// With a count of 3 the next three solves run and later ones are skipped until a new count
// arrives.
void MultithreadCpuUpdateManager::SetUpdateCount(int32_t count)
{
    WorkerCallCommand command(*this, WorkerCallCommand::kUpdateCount);
    command.m_Value = count;
    EnqueueCommand(command);
}
}  // namespace Enlighten
