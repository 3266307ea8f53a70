#pragma once
// Module callbacks: how the engine's optional modules (audio, physics, animation, particles, text,
// canvases, VR, web requests, online services ...) hook into the player. Each module has one
// registration function in the player build's module list (PlayerModules.h); it adds an
// initialise and a clean-up callback here. The engine's no-graphics initialisation runs the
// registrations once and invokes the initialise callbacks, which install the modules' player-loop
// stages; the player's shutdown invokes the clean-up callbacks, which remove them. Callbacks run
// in registration order, the order of the module list.
//
// The block is created on first use (GetModuleCallbacks) and freed by its record in the start-up
// and clean-up list (RegisterModuleCallbacksStatic).
#include "Runtime/Core/Startup/CallbackArray.h"

struct ModuleCallbacks
{
    CallbackArray<void()> moduleInitialize;
    CallbackArray<void()> moduleCleanup;
    bool registrationDone = false;
};

// The block, created empty on the first call.
ModuleCallbacks& GetModuleCallbacks();
// Once per block: runs the player build's module registrations, then the start-up list's pending
// init callbacks, then marks the block. Later calls do nothing.
void RunModuleRegistration(ModuleCallbacks& block);

// The start-up step: registration (once), then the initialise callbacks.
void InitializeModules();
// The shutdown step: registration (a no-op by then), then the clean-up callbacks.
void CleanupModules();

// Enters the block's clean-up record (no name, no area, created on first use) in the start-up
// and clean-up list; the record's clean-up frees the block.
void RegisterModuleCallbacksStatic();
// Frees the block now (its clean-up record does this at shutdown); the next GetModuleCallbacks
// creates a new empty one.
void DestroyModuleCallbacks();
