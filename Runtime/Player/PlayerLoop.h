#pragma once
// The player loop: one call of PlayerLoop runs one frame as a fixed sequence of stage slots.
//
// PlayerLoopSlots is one static table of 120 function pointers, zero at program start:
//   0..109   the frame's stages, called in the fixed order of PlayerLoop (empty slots skipped);
//   110..119 auxiliary hooks that one of the player's stages calls at a fixed point.
// The player stores its 48 stages with PlayerLoop::InstallPlayerStages during the engine's
// no-graphics initialisation; a module stores its stage into its slot from its initialise
// callback and zero from its clean-up. A slot is read at the moment of its call, so a stage that
// fills or clears a later slot affects the same frame.
//
// Main thread only; the table and the frame-state variables are plain memory without locks.
#include <cstdint>

using PlayerLoopFunction = void (*)();

enum : int32_t
{
    kPlayerLoopStageCount = 110,
    kPlayerLoopSlotCount = 120,
    // Auxiliary hooks.
    kPlayerLoopHookCanvasBeforeRenderBegin = 111,  // slot 71, then 112
    kPlayerLoopHookCanvasBeforeRenderEnd = 112,
    kPlayerLoopHookCanvasFrameEnd = 113,           // slot 89 calls 114, then 113
    kPlayerLoopHookCanvasFrameBegin = 114,
    kPlayerLoopHookDisplayCanvases = 115,          // the render stage, once per display
    kPlayerLoopHookDisplayGUI = 116,               // the display overlay
    kPlayerLoopHookVRLate = 117,                   // slot 69
    kPlayerLoopHookVRDelayed = 118,                // slot 92
    kPlayerLoopHookTextRendering = 119,            // slot 21
    kPlayerLoopSlotVRPostPresent = 96,             // called only by slot 107
};

// The table. Display hooks 115 and 116 are stored as PlayerLoopFunction and called through the
// typed accessors below.
extern constinit PlayerLoopFunction PlayerLoopSlots[kPlayerLoopSlotCount];

using PlayerLoopDisplayHook = void (*)(int32_t display);
using PlayerLoopDisplayGUIHook = void (*)(int32_t display, int32_t state);
void SetPlayerLoopDisplayHook(PlayerLoopDisplayHook hook);
void SetPlayerLoopDisplayGUIHook(PlayerLoopDisplayGUIHook hook);
// The platform shell's per-frame work, set by the shell at start-up (null: nothing): its pending
// events (display list, pause and resume messages) at stage 29, the messages native code queued
// for scripts at stage 84.
void SetPlayerLoopHostHooks(PlayerLoopFunction processEvents, PlayerLoopFunction deliverMessages);
// The platform layer's pending host requests at stage 18 (the streamed asset-bundle loads of web
// downloads whose bytes have all arrived), set by that layer at start-up (null: nothing).
void SetPlayerLoopHostRequestsHook(PlayerLoopFunction hostRequests);

// One frame.
void PlayerLoop();

namespace PlayerLoopStages
{
// Stores the player's 48 stages into their slots; overwrites only those.
void InstallPlayerStages();
// The slots InstallPlayerStages fills, ascending.
inline constexpr int32_t kPlayerStageSlots[48] = {0,  1,  7,  12, 13, 15, 16, 17, 18, 19, 20, 21, 24, 27, 29, 34,
                                                  37, 44, 49, 51, 56, 58, 63, 64, 68, 69, 71, 75, 79, 80, 81, 84,
                                                  89, 90, 91, 92, 93, 94, 95, 97, 98, 99, 100, 101, 104, 105, 106, 107};
// Clears all 120 slots (tests; shutdown of the player's own slots happens by overwriting).
void ClearAllSlots();

// The first stage of the frame, while some camera needs motion vectors: the renderers' frame
// advances (their last frame's matrices become the previous ones) and every camera stores its
// view-projection as the previous one, before scripts move anything.
void UpdateCameraMotionVectors();

// The frame's rendering: the render stage and the present step (RenderFrame / PresentFrame).
void RenderFrame(bool present);
void PresentFrame();
}  // namespace PlayerLoopStages

// Frame-state variables (one load or one store each).
bool GetFramePlayingFlag();
// The number of player-loop frames run so far.
int32_t GetPlayerLoopFrameCount();
// The delayed calls' clock until a time area installs its own: the player-loop frame count, with
// every time at 0 (calls for the next frame come due, timed ones only at delay 0 or less).
struct DelayedCallClock;
DelayedCallClock PlayerLoopFrameClock();
bool GetFrameRenderingEnabled();
void SetFrameRenderingEnabled(bool enabled);
bool GetFrameAwaitingPresent();
void SetFrameAwaitingPresent(bool awaiting);
bool GetFramePresentRequested();
void SetFramePresentRequested(bool requested);
int32_t GetTargetFrameRate();
void SetTargetFrameRate(int32_t frameRate);
// 0 running, 1 paused by the VR device, 2 paused by the platform layer.
int32_t GetPlayerPauseState();
void SetPlayerPauseState(int32_t state);

// The platform's frame-rate observer (the frame timer of the shell); called with the new rate.
using TargetFrameRateObserver = void (*)(int32_t frameRate);
void SetTargetFrameRateObserver(TargetFrameRateObserver observer);
