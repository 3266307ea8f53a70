#pragma once
// The time manager (manager slot 7, class id 5) and the hook through which the player loop drives
// it. Once per frame the player loop's time stage advances the frame clock from the monotonic
// process clock, clamped by the maximum allowed timestep and scaled by the time scale; the
// fixed-step loop then asks StepFixedTime again and again, each yes advancing the fixed clock by
// the fixed timestep and making it the record every reader sees, until the fixed clock has caught
// up with the frame clock. Readers (the managed Time interface included) read the active record:
// fixed-step values inside a fixed step, frame values anywhere else.
//
//     TimeManager& time = GetTimeManager();
//     time.Update();                       // the time stage
//     while (time.StepFixedTime()) { ... } // the fixed-step section
//
// Game time is derived from the real clock in double precision, never summed from float deltas.
// Main thread only; no locks.

#include <cstdint>

#include "Runtime/Objects/GameManager.h"
namespace TimeManagerServices
{
struct Operations
{
    // Advances the per-frame clock (player-loop stage 0).
    void (*update)(void* userData);
    // True, with the current time switched to the next fixed step, while another fixed step is
    // due; false once none is, with the frame's own time values restored.
    bool (*stepFixed)(void* userData);
    // Restarts the clocks (flag 1) before the first scene loads.
    void (*resetTime)(void* userData);
    // The next frame advances by a fixed 0.02 s step times the time scale.
    void (*notifyPause)(void* userData);
    void* userData;
    // A single scene load has finished activating its scene (may be null).
    void (*levelLoaded)(void* userData);
};

inline constinit const Operations* g_Installed = nullptr;

// Installs the operations (null removes them); the record must outlive the installation.
inline void Install(const Operations* operations) { g_Installed = operations; }
inline const Operations* GetInstalled() { return g_Installed; }

inline void Update()
{
    if (g_Installed != nullptr && g_Installed->update != nullptr)
        g_Installed->update(g_Installed->userData);
}
inline bool StepFixed()
{
    return g_Installed != nullptr && g_Installed->stepFixed != nullptr && g_Installed->stepFixed(g_Installed->userData);
}
inline void ResetTime()
{
    if (g_Installed != nullptr && g_Installed->resetTime != nullptr)
        g_Installed->resetTime(g_Installed->userData);
}
inline void NotifyPause()
{
    if (g_Installed != nullptr && g_Installed->notifyPause != nullptr)
        g_Installed->notifyPause(g_Installed->userData);
}
inline void NotifyLevelLoaded()
{
    if (g_Installed != nullptr && g_Installed->levelLoaded != nullptr)
        g_Installed->levelLoaded(g_Installed->userData);
}

// The operations of the time manager in manager slot 7 (each does nothing while the slot is
// empty). The time manager's class start-up installs them.
const Operations& GetTimeManagerOperations();
}  // namespace TimeManagerServices

// 1 / dt when dt > 1e-5, else 1.
float CalcInvDeltaTime(float dt);

// One clock's values.
struct TimeRecord
{
    double time = 0.0;            // game (scaled) seconds
    double unscaledTime = 0.0;    // real seconds since the last reset of the clocks
    float deltaTime = 0.0f;       // game seconds of the last step
    float unscaledDeltaTime = 0.0f;
    float invDeltaTime = 0.0f;
};

class TimeManager : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(TimeManager, GlobalGameManager)
public:
    // The clock the manager reads (seconds, monotonic); GetTimeSinceStartup unless replaced.
    using ClockFunction = double (*)();
    // Replaces the clock of every time manager (null restores the process clock); for tests.
    static void SetClock(ClockFunction clock);

    static void InitializeClass();
    static void CleanupClass();

    TimeManager(MemoryLabel label, ObjectCreationMode mode);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    // Resets both clocks; playing selects the 0.02 s start deltas.
    void ResetTime(bool playing);
    // Advances the frame clock once.
    virtual void Update();
    // True when a fixed step is to run now, with the fixed record active; false, with the frame
    // record active again, once the fixed clock has caught up.
    bool StepFixedTime();
    bool IsFixedStepDue() const;
    void DidLoadLevel();
    void NotifyPauseChanged();
    // Stores scale when it is within 0..100; otherwise reports an error and keeps the old scale.
    void SetTimeScale(float scale);
    double GetRealtimeSinceStartup() const;

    const TimeRecord& GetActiveTime() const { return m_ActiveTime; }
    double GetCurTime() const { return m_ActiveTime.time; }
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    double GetUnscaledTime() const { return m_ActiveTime.unscaledTime; }
    float GetUnscaledDeltaTime() const { return m_ActiveTime.unscaledDeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.invDeltaTime; }
    double GetDynamicTime() const { return m_DynamicTime.time; }
    float GetDynamicUnscaledDeltaTime() const { return m_DynamicTime.unscaledDeltaTime; }
    double GetFixedTime() const { return m_FixedTime.time; }
    float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
    void SetFixedDeltaTime(float fixedDeltaTime);
    int32_t GetFrameCount() const { return m_FrameCount; }
    float GetTimeScale() const { return m_TimeScale; }
    bool IsInsideFixedStep() const { return m_InsideFixedStep; }
    double GetLevelLoadOffset() const { return m_LevelLoadOffset; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.time + m_LevelLoadOffset; }
    float GetMaximumTimestep() const { return m_MaximumAllowedTimestep; }
    void SetMaximumTimestep(float maximum) { m_MaximumAllowedTimestep = maximum; }
    float GetMaximumParticleTimestep() const { return m_MaximumParticleTimestep; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep");
        transfer.Transfer(m_MaximumAllowedTimestep, "Maximum Allowed Timestep");
        transfer.Transfer(m_TimeScale, "m_TimeScale");
        transfer.Transfer(m_MaximumParticleTimestep, "Maximum Particle Timestep");
    }

private:
    TimeRecord m_FixedTime;
    TimeRecord m_DynamicTime;
    TimeRecord m_ActiveTime;
    bool m_FirstFrame = true;
    bool m_FirstFrameAfterReset = true;
    bool m_FirstFixedFrame = true;
    int32_t m_FrameCount = 0;
    double m_ZeroTime = 0.0;
    double m_StartupRealtime = 0.0;
    double m_LevelLoadOffset = 0.0;
    bool m_InsideFixedStep = false;
    float m_TimeScale = 1.0f;
    float m_MaximumAllowedTimestep = 1.0f / 3.0f;
    float m_MaximumParticleTimestep = 0.03f;
};

// The manager of slot 7; GetTimeManager expects it to exist.
TimeManager& GetTimeManager();
TimeManager* GetTimeManagerIfExists();
