/*
 * Turns a real-time clock into game time, kept as a frame record and a fixed-step record, with a
 * third, active record holding a copy of whichever applies. A frame calls Update once, then
 * StepFixedTime until it returns false; that last call makes the frame record active again.
 * Resets, level loads and pause changes only set flags and offsets that the next Update acts on.
 * The free functions at the top forward service and camera calls to the manager in the slot and
 * cope with an empty one.
 */
#include "Runtime/TimeAndInput/TimeManager.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/Time.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(TimeManager)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(TimeManager)

namespace
{
constexpr float kDefaultFixedTimestep = 0.02f;
constexpr float kStartDeltaTime = 0.02f;
constexpr double kMinimumStep = 1e-5;

constinit TimeManager::ClockFunction s_Clock = nullptr;

// The zero points in the manager are readings of this clock, so swapping clocks needs a ResetTime
// afterwards, or a swap before the manager is constructed; otherwise the next elapsed time mixes
// two clocks.
double Now() { return s_Clock != nullptr ? s_Clock() : GetTimeSinceStartup(); }

void UpdateInstalled(void*)
{
    if (TimeManager* manager = GetTimeManagerIfExists())
        manager->Update();
}
bool StepFixedInstalled(void*)
{
    TimeManager* manager = GetTimeManagerIfExists();
    return manager != nullptr && manager->StepFixedTime();
}
void ResetTimeInstalled(void*)
{
    if (TimeManager* manager = GetTimeManagerIfExists())
        manager->ResetTime(true);
}
void NotifyPauseInstalled(void*)
{
    if (TimeManager* manager = GetTimeManagerIfExists())
        manager->NotifyPauseChanged();
}
void LevelLoadedInstalled(void*)
{
    if (TimeManager* manager = GetTimeManagerIfExists())
        manager->DidLoadLevel();
}

// What cameras read of the clock: the active record, the level-load offset as the shader time's
// second term (shaders see the time since the level loaded) and the frame delta as both deltas
// (no smoothed delta is kept).
CameraFrameTime ReadCameraTime()
{
    CameraFrameTime out;
    if (TimeManager* manager = GetTimeManagerIfExists())
    {
        out.time = manager->GetCurTime();
        out.shaderTimeTerm = manager->GetLevelLoadOffset();
        out.deltaTime = out.secondDeltaTime = manager->GetDeltaTime();
        out.invDeltaTime = CalcInvDeltaTime(out.deltaTime);
        out.frameCount = manager->GetFrameCount();
    }
    return out;
}

constexpr TimeManagerServices::Operations kOperations = {
    &UpdateInstalled, &StepFixedInstalled, &ResetTimeInstalled, &NotifyPauseInstalled, nullptr, &LevelLoadedInstalled,
};
}  // namespace

const TimeManagerServices::Operations& TimeManagerServices::GetTimeManagerOperations() { return kOperations; }

// Steps of 1e-5 or less give 1 instead of a huge or infinite value: 0.25 gives 4, 0 gives 1.
float CalcInvDeltaTime(float dt) { return dt > 1e-5f ? 1.0f / dt : 1.0f; }

void TimeManager::SetClock(ClockFunction clock) { s_Clock = clock; }

void TimeManager::InitializeClass()
{
    TimeManagerServices::Install(&kOperations);
    SetCameraTimeQuery(&ReadCameraTime);
}
void TimeManager::CleanupClass()
{
    SetCameraTimeQuery(nullptr);
    // Removes the table only while it is still this one, so operations installed by someone else
    // survive.
    if (TimeManagerServices::GetInstalled() == &kOperations)
        TimeManagerServices::Install(nullptr);
}

TimeManager::TimeManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    // Must precede ResetTime, which divides by the fixed step.
    m_FixedTime.deltaTime = kDefaultFixedTimestep;
    ResetTime(GetPlayingFlag());
}

void TimeManager::Reset()
{
    Super::Reset();
    m_FixedTime.deltaTime = kDefaultFixedTimestep;
    m_TimeScale = 1.0f;
    m_MaximumAllowedTimestep = 1.0f / 3.0f;
    m_MaximumParticleTimestep = 0.03f;
}

void TimeManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading may have changed the step, so its inverse is derived again; CheckConsistency has to
    // run earlier to rule out a zero step.
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;
}

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    // A NaN step is replaced by the smallest one rather than carried into every comparison.
    float& fixed = m_FixedTime.deltaTime;
    fixed = std::isnan(fixed) ? 0.0001f : std::fmin(std::fmax(fixed, 0.0001f), 10.0f);
    // The negated comparison also catches a NaN limit. Raising the limit ensures that a clamped
    // frame at scale 1 can still hold one whole fixed step.
    if (!(m_MaximumAllowedTimestep >= fixed))
        m_MaximumAllowedTimestep = fixed;
    if (!(m_MaximumParticleTimestep >= fixed))
        m_MaximumParticleTimestep = fixed;
}

// A value of 0 becomes 0.0001 with inverse 10000. Limits raised for a large step stay raised when
// a smaller one is set later.
void TimeManager::SetFixedDeltaTime(float fixedDeltaTime)
{
    m_FixedTime.deltaTime = fixedDeltaTime;
    CheckConsistency();
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;
}

void TimeManager::ResetTime(bool playing)
{
    m_DynamicTime.time = 0.0;
    m_DynamicTime.unscaledTime = 0.0;
    if (playing)
    {
        m_DynamicTime.deltaTime = kStartDeltaTime;
        m_DynamicTime.unscaledDeltaTime = kStartDeltaTime;
        m_DynamicTime.invDeltaTime = 50.0f;
    }
    else
    {
        m_DynamicTime.deltaTime = 0.0f;
        m_DynamicTime.invDeltaTime = 0.0f;
    }
    m_FixedTime.time = 0.0;
    m_FixedTime.unscaledTime = 0.0;
    m_FixedTime.unscaledDeltaTime = m_FixedTime.deltaTime;
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;
    m_ActiveTime = m_DynamicTime;
    m_FirstFrame = true;
    m_FirstFrameAfterReset = true;
    m_FirstFixedFrame = true;
    m_FrameCount = 0;
    // One reading serves both zero points, so game and unscaled time start from the same instant.
    const double now = Now();
    m_ZeroTime = now;
    m_StartupRealtime = now;
    m_LevelLoadOffset = 0.0;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    const double now = Now();
    const double real = now - m_StartupRealtime;
    // Unscaled time is brought up to date before the early return below, so it also counts the
    // frame in which game time stands still.
    m_DynamicTime.unscaledDeltaTime = static_cast<float>(real - m_DynamicTime.unscaledTime);
    m_DynamicTime.unscaledTime = real;
    // Wherever this flag is set, m_FirstFrameAfterReset is set too. The next update therefore
    // takes the fixed start step and never measures from the zero point left stale by this return.
    if (m_FirstFrame)
    {
        m_FirstFrame = false;
        return;
    }

    // An advancing update leaves m_ZeroTime at now - t, so (now - m_ZeroTime) - old is the real
    // time since that update.
    const double old = m_DynamicTime.time;
    double t;
    // Whatever real time has passed is ignored here, so a long load or pause becomes a single step
    // of 0.02 times the scale.
    if (m_FirstFrameAfterReset)
        t = old + m_TimeScale * kStartDeltaTime;
    else
    {
        // The clamp and the minimum step limit real time; the game step is that times the scale.
        const double elapsed = (now - m_ZeroTime) - old;
        // With a limit of 1/3, a 2 s frame at scale 2 advances 0.667 s. At scale 1 an ordinary
        // frame takes its time straight from the clock, so rounding of float steps does not add
        // up.
        if (elapsed > m_MaximumAllowedTimestep)
            t = old + m_MaximumAllowedTimestep * m_TimeScale;
        else if (elapsed < kMinimumStep)
            t = old + kMinimumStep * m_TimeScale;
        else if (std::fabs(m_TimeScale - 1.0f) <= 1e-6f)
            t = now - m_ZeroTime;
        else
            t = old + static_cast<float>(elapsed) * m_TimeScale;
    }
    m_DynamicTime.time = t;
    m_DynamicTime.deltaTime = static_cast<float>(t - old);
    m_DynamicTime.invDeltaTime = CalcInvDeltaTime(m_DynamicTime.deltaTime);
    m_ActiveTime = m_DynamicTime;
    // Real time cut away by the clamp or lost to the scale is never caught up later.
    m_ZeroTime = now - t;
    m_FirstFrameAfterReset = false;
}

bool TimeManager::StepFixedTime()
{
    const double next = m_FixedTime.time + m_FixedTime.deltaTime;
    // The first step after a reset runs at fixed time 0 without advancing the fixed clock,
    // whatever the frame time is.
    if (!m_FirstFixedFrame)
    {
        // A step that lands exactly on the frame time is still due. Time left over stays as the
        // gap between the two clocks for later frames.
        if (next > m_DynamicTime.time)
        {
            m_ActiveTime = m_DynamicTime;
            m_InsideFixedStep = false;
            return false;
        }
        m_FixedTime.time = next;
        if (m_TimeScale != 0.0f)
        {
            // Maps the step's game time back to real time: at scale 0.5, a step 0.02 behind the
            // frame time lies 0.04 behind in unscaled time. At scale 0 there is no such mapping,
            // and the guard avoids the division.
            const double unscaled = m_DynamicTime.unscaledTime + (next - m_DynamicTime.time) / m_TimeScale;
            m_FixedTime.unscaledDeltaTime = static_cast<float>(unscaled - m_FixedTime.unscaledTime);
            m_FixedTime.unscaledTime = unscaled;
        }
    }
    m_FixedTime.invDeltaTime = CalcInvDeltaTime(m_FixedTime.deltaTime);
    m_ActiveTime = m_FixedTime;
    m_InsideFixedStep = true;
    m_FirstFixedFrame = false;
    return true;
}

// Asks the same question as StepFixedTime without changing state; the two conditions have to stay
// in agreement.
bool TimeManager::IsFixedStepDue() const
{
    return m_FixedTime.time + m_FixedTime.deltaTime <= m_DynamicTime.time || m_FirstFixedFrame;
}

void TimeManager::DidLoadLevel()
{
    // Adding this offset to game time gives the time since the load. Game time itself runs on, and
    // the fixed clock is not touched.
    m_LevelLoadOffset = -m_DynamicTime.time;
    m_FirstFrame = true;
    m_FirstFrameAfterReset = true;
}

// m_FirstFrame stays clear, so the next update advances at once by the start step and moves the
// zero point past the pause. Unscaled time still includes the pause.
void TimeManager::NotifyPauseChanged() { m_FirstFrameAfterReset = true; }

void TimeManager::SetTimeScale(float scale)
{
    // Written as an acceptance test so that NaN falls through to the error and the old scale is
    // kept.
    if (scale >= 0.0f && scale <= 100.0f)
        m_TimeScale = scale;
    else
        ErrorString("Time.timeScale is out of range. Needs to be between 0 and 100.");
}

// Reads the clock on every call, so unlike the recorded times it moves on within a frame.
double TimeManager::GetRealtimeSinceStartup() const { return Now() - m_StartupRealtime; }

TimeManager* GetTimeManagerIfExists() { return static_cast<TimeManager*>(GetGameManagerIfExists(kTimeManager)); }
// Needs a manager in the slot; callers that may run without one use the pointer form.
TimeManager& GetTimeManager() { return *GetTimeManagerIfExists(); }
