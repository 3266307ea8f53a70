#pragma once
// The player's VR module: what the VR area needs of the player (its services), the build's
// enabled devices handed to the device manager at graphics start-up, the manager's engine-event
// handlers, and the player-loop slots that drive the device each frame.
//
// Slots: 4 the manager's frame start, 26 the device's update, 40 its fixed step (inside the
// fixed-step loop, while playing), and the hooks 117 (after the late-update scripts), 118 (after
// rendering) and 96 (near the frame's end), which the player's own stages call. With no device
// every one of them returns at once.
struct ModuleCallbacks;

inline constexpr int kVRFrameStartSlot = 4;
inline constexpr int kVRUpdateSlot = 26;
inline constexpr int kVRFixedUpdateSlot = 40;

void RegisterVRModule(ModuleCallbacks& block);

// The first scene load's VR step, after the before-first-scene-load event: true when the device's
// splash took over the first scene's load (the player then does not load it itself).
bool VRSplashTakesOverFirstSceneLoad();
