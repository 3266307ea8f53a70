#pragma once
// What the player needs of the time manager (manager slot 7) until the time area lands: the
// per-frame update, the fixed-step question of the player loop, the restart before the first
// scene, the pause notification and the notice that a level was loaded. The time area installs
// its manager's operations here; with nothing installed time does not advance and no fixed step
// is ever due.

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
}  // namespace TimeManagerServices

// The time manager (manager slot 7): the project's fixed time step and time scale; no stored
// fields yet, its area adds them and its transfer.
class TimeManager : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(TimeManager, GlobalGameManager)
public:
    TimeManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};
