#pragma once
// The kit's update manager: systems, probe sets, lights and environments on one worker, changed
// only through commands, and solved per frame.
//
// Threaded (the properties name a thread group): the manager runs its own update thread; each
// command is copied into the worker's command ring and the worker's event signalled; the update
// thread runs the commands, then a solve in which the engine's thread group runs the kit's task
// step on each of its threads (one system or probe set per step). Solved outputs stay pending in
// each solution space: the texture memory the engine handed over is written only inside Update()
// on the caller's thread (the engine's commit point), never by the worker.
// Unthreaded (no thread group): a command runs inside Enqueue; Update() solves on the caller.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>
#include <type_traits>

#include "Kits/Enlighten/EnlightenSolver.h"

namespace Enlighten
{
class CpuWorker;
class MultithreadCpuUpdateManager;

struct WorkerTask
{
    CpuWorker* worker;
    const std::atomic<bool>* stop;  // null when absent
    int32_t index;
};

// Implemented by the engine: its worker threads.
class IThreadGroup
{
public:
    virtual void Release() = 0;
    virtual ~IThreadGroup() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual int32_t GetNumThreads() const = 0;
    // Runs tasks[i] on thread i and returns when every thread has finished.
    virtual void Execute(WorkerTask* tasks, const char* phase) = 0;
};

// The kit's task step: runs one task of the current phase; false when none was left.
bool RunTaskStep(CpuWorker* worker, int32_t threadIndex);

// Pending outputs of one system and the texture memory they are committed to.
class SolutionSpace
{
public:
    // textures: four slots (0 irradiance, 1 directionality, 2 and 3 unused); null slots are skipped.
    static SolutionSpace* Create(const CpuSystem& system, IGpuTexture* const textures[4], int32_t outputFormat);
    static void Release(SolutionSpace* space);
    bool AnyOutputPending() const;
    // Writes the pending outputs into the texture memory; returns whether any was written.
    bool CommitOutputs();
    bool IsOutputValid(int output) const;
    int32_t OutputFormat() const { return m_OutputFormat; }

private:
    friend class CpuWorker;
    SolutionSpace() = default;
    void MarkSolved(const CpuSystem& system);
    mutable std::mutex m_Mutex;
    const CpuSystem* m_System = nullptr;
    IGpuTexture* m_Textures[4] = {};
    int32_t m_OutputFormat = 0;
    float* m_Snapshot = nullptr;  // cluster irradiance then direction, 3 floats each
    bool m_Pending = false;
    bool m_Valid[2] = {};
};

// Commands: copied into the worker's ring when threaded, so every command is copyable into raw
// memory (CopyTo) and knows its size.
class Command
{
public:
    virtual ~Command() = default;
    virtual void Execute(CpuWorker& worker) const = 0;
    virtual size_t Size() const = 0;
    virtual Command* CopyTo(void* memory) const = 0;
};

template <typename Derived>
class CommandBase : public Command
{
public:
    size_t Size() const override { return sizeof(Derived); }
    Command* CopyTo(void* memory) const override { return new (memory) Derived(static_cast<const Derived&>(*this)); }
};

using BaseSystem = CpuSystem;
using BaseProbeSet = ProbeSet;

// Finds the target by GUID on the worker and calls the member with the value; an unknown GUID
// does nothing.
template <typename Target, typename Value>
class SetParameterCommand final : public CommandBase<SetParameterCommand<Target, Value>>
{
public:
    using Member = void (Target::*)(const Value&);
    SetParameterCommand(const Geo::GeoGuid& guid, const Value& value, Member member)
        : m_Guid(guid), m_Value(value), m_Member(member) {}
    void Execute(CpuWorker& worker) const override;

private:
    Geo::GeoGuid m_Guid;
    Value m_Value;
    Member m_Member;
};

// Adds the light or replaces the light of the same GUID.
class UpdateLightCommand final : public CommandBase<UpdateLightCommand>
{
public:
    explicit UpdateLightCommand(const LightRecord& light) : m_Light(light) {}
    void Execute(CpuWorker& worker) const override;

private:
    LightRecord m_Light;
};

struct UpdateManagerProperties
{
    IThreadGroup* threadGroup = nullptr;  // null: unthreaded
    int32_t irradianceOutputFormat = kOutputFormatRGB9E5;
    int32_t bounces = 2;
    size_t commandRingBytes = 64 << 10;
};

// The worker: the sorted system and probe-set lists, lights and environments.
class CpuWorker
{
public:
    CpuSystem* FindSystem(const Geo::GeoGuid& guid) const;
    ProbeSet* FindProbeSet(const Geo::GeoGuid& guid) const;
    template <typename Target>
    Target* Find(const Geo::GeoGuid& guid) const;

private:
    friend class MultithreadCpuUpdateManager;
    friend class UpdateLightCommand;
    friend class WorkerCallCommand;
    friend bool RunTaskStep(CpuWorker*, int32_t);
    CpuWorker() = default;
    ~CpuWorker();
    // Runs one solve: every system, then every probe set, through the thread group when given.
    void Solve(IThreadGroup* group);
    void SolveTask(int32_t task);
    const Environment* EnvironmentOf(const Geo::GeoGuid& guid) const;
    void Insert(CpuSystem* system);
    void Insert(ProbeSet* set);
    CpuSystem* UnlinkSystem(const Geo::GeoGuid& guid);
    ProbeSet* UnlinkProbeSet(const Geo::GeoGuid& guid);

    CpuSystem** m_Systems = nullptr;  // sorted by GUID
    int32_t m_SystemCount = 0, m_SystemCapacity = 0;
    ProbeSet** m_ProbeSets = nullptr;  // sorted by GUID
    int32_t m_ProbeSetCount = 0, m_ProbeSetCapacity = 0;
    LightRecord* m_Lights = nullptr;
    int32_t m_LightCount = 0, m_LightCapacity = 0;
    struct EnvironmentEntry
    {
        Geo::GeoGuid guid;
        Environment environment;
    };
    EnvironmentEntry* m_Environments = nullptr;
    int32_t m_EnvironmentCount = 0, m_EnvironmentCapacity = 0;
    FalloffTable m_Falloff = DefaultFalloffTable();
    int32_t m_UpdateCount = -1;  // solves left (-1 unlimited)
    bool m_FullUpdate = false;
    // The phase's task cursor: phase 0 the systems, phase 1 the probe sets.
    std::atomic<int32_t> m_NextTask{0};
    int32_t m_Phase = 0;
    int32_t m_Bounces = 2;
    float m_IndirectScale = 1.0f;
};

class MultithreadCpuUpdateManager
{
public:
    explicit MultithreadCpuUpdateManager(const UpdateManagerProperties& properties);
    virtual ~MultithreadCpuUpdateManager();
    MultithreadCpuUpdateManager(const MultithreadCpuUpdateManager&) = delete;
    MultithreadCpuUpdateManager& operator=(const MultithreadCpuUpdateManager&) = delete;

    // Copies the command into the worker's ring (threaded) or runs it here (unthreaded).
    void EnqueueCommand(const Command& command);
    void FlushAndWait();
    // Waits, as FlushAndWait does, until the worker has run every queued command and the solve
    // asked for, or until the deadline; false when the deadline came first. Destroys nothing.
    bool WaitUntilIdle(std::chrono::steady_clock::time_point deadline);
    void ShutdownWorker();
    bool IsBusy() const;
    // Commits the outputs solved since the last call (writing the engine's texture memory here),
    // then asks the worker for the next solve.
    virtual void Update();
    // Makes a system from kit objects; the factory lets the engine make its own system class.
    CpuSystem* AllocateSystem(const InputWorkspace& workspace, const RadSystemCore& core, const void* visibility,
                              int32_t visibilityBytes);
    // Hands the system to the worker (which owns and destroys it from then on).
    bool AddSystem(CpuSystem* system);
    void RemoveSystem(const Geo::GeoGuid& guid);
    SolutionSpace* AllocateSystemSolutionSpace(const CpuSystem& system, IGpuTexture* const textures[4], int32_t format);
    ProbeSet* AllocateProbeSet(const RadProbeSetCore& core, uint32_t clusterCount, const Geo::GeoGuid& guid);
    bool AddProbeSet(ProbeSet* set);
    void RemoveProbeSet(const Geo::GeoGuid& guid);
    void RemoveLight(const Geo::GeoGuid& guid);
    // texels: six faces of resolution x resolution float RGBA.
    void UpdateEnvironment(const Geo::GeoGuid& guid, int32_t resolution, const float* texels);
    void ClearEnvironment(const Geo::GeoGuid& guid);
    void SetAllSystemsForFullUpdate();
    void SetUpdateCount(int32_t count);
    // The falloff table of point and spot lights, and the scale of the indirect output.
    void SetFalloffTable(const FalloffTable& table);
    void SetIndirectScale(float scale);
    bool IsThreaded() const { return m_Properties.threadGroup != nullptr; }
    // Solves completed (for tests and statistics).
    uint64_t SolveCount() const { return m_SolveCount.load(); }

protected:
    // The system factory: memory from the kit allocator, construct, Initialise.
    virtual CpuSystem* CreateSystem(const InputWorkspace& workspace, const RadSystemCore& core, const void* visibility,
                                    int32_t visibilityBytes);

private:
    void UpdateThread();
    // Runs the commands waiting in the ring (update thread, m_Mutex held on entry and exit).
    void RunRingCommands(std::unique_lock<std::mutex>& lock);
    void DestroyRetired();

    UpdateManagerProperties m_Properties;
    CpuWorker m_Worker;
    // The main thread's view: systems added and not removed, whose outputs Update() commits.
    CpuSystem** m_MainSystems = nullptr;
    int32_t m_MainSystemCount = 0, m_MainSystemCapacity = 0;
    // Unlinked by the worker, destroyed by the main thread (Update, FlushAndWait, destruction).
    CpuSystem** m_RetiredSystems = nullptr;
    int32_t m_RetiredSystemCount = 0, m_RetiredSystemCapacity = 0;
    ProbeSet** m_RetiredProbeSets = nullptr;
    int32_t m_RetiredProbeSetCount = 0, m_RetiredProbeSetCapacity = 0;
    // The command ring: byte storage with a read and write offset; a command never wraps (the
    // writer skips to the start when it does not fit before the end).
    uint8_t* m_Ring = nullptr;
    size_t m_RingBytes = 0, m_Read = 0, m_Write = 0, m_Wrap = 0;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Event, m_Idle;
    bool m_Quit = false, m_SolveRequested = false, m_Working = false, m_Shutdown = false;
    std::thread m_Thread;
    std::atomic<uint64_t> m_SolveCount{0};
    friend class WorkerCallCommand;
};

template <typename Target>
Target* CpuWorker::Find(const Geo::GeoGuid& guid) const
{
    if constexpr (std::is_same_v<Target, CpuSystem>)
        return FindSystem(guid);
    else
        return FindProbeSet(guid);
}

template <typename Target, typename Value>
void SetParameterCommand<Target, Value>::Execute(CpuWorker& worker) const
{
    if (Target* target = worker.Find<Target>(m_Guid))
        (target->*m_Member)(m_Value);
}
}  // namespace Enlighten
