#pragma once
// Creating and destroying the graphics device, once per process: how it runs (directly on the
// main thread, or behind a client that executes calls at once or records them for a render
// thread), which device is current and which is the real device behind a client.
//
//     ParseGfxThreadingModeArguments();          // at process start, from the arguments
//     SetGfxRenderingInterface(shellChoice);     // the shell's rendering interface
//     GfxDevice* device = InitializeGfxDevice(0);
//     if (device == nullptr) ... "gfx device intialization failed" ...
//     ...
//     DestroyGfxDevice();                        // at player shutdown
//
// The back ends and the threaded client live in areas above this one: they install their
// factories (SetGfxDeviceFactories) at start-up. Tests install a spy device. Everything here runs
// on the main thread.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Startup/CallbackArray.h"

class GfxDevice;

enum GfxThreadingMode : int32_t
{
    kGfxThreadingModeDirect = 0,
    kGfxThreadingModeMultiThreaded = 1,
    kGfxThreadingModeSingleThreaded = 2,
    kGfxThreadingModeAuto = 3,
};

// Bits of the flags word of CreateClientGfxDevice.
enum GfxCreateDeviceFlags : uint32_t
{
    kGfxCreateDeviceThreaded = 1,
    kGfxCreateDevicePassThrough = 2,
    kGfxCreateDeviceDirect = 4,
    kGfxCreateDeviceClientOnly = 8,
    kGfxCreateDeviceNoRenderThread = 0x10,
    kGfxCreateDeviceSecondary = 0x20,   // not made current, no start-up hooks
};

// Client modes, as the capability report reads them.
enum : int32_t
{
    kGfxClientModeNone = 0,
    kGfxClientModeThreaded = 1,
    kGfxClientModeNonThreaded = 2,
};

// The rendering interfaces the shell chooses from: 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal.
enum : int32_t
{
    kShellRenderingOpenGLES2 = 2,
    kShellRenderingOpenGLES3 = 3,
    kShellRenderingMetal = 4,
};

struct GfxDeviceFactories
{
    // A new back end for renderer 8, 11 or 17 (OpenGL ES) or 16 (Metal), made with
    // VEXRA_NEW(..., MemLabel::GfxDevice); null when it cannot be created.
    GfxDevice* (*createOpenGLES)(int32_t renderer) = nullptr;
    GfxDevice* (*createMetal)() = nullptr;
    // A client in front of real (made with the graphics-device label); threaded: it records for a
    // render thread it starts unless flags has kGfxCreateDeviceNoRenderThread.
    GfxDevice* (*createClient)(GfxDevice* real, bool threaded, uint32_t flags) = nullptr;
};
// Null restores the empty record (no back end: no device can be created).
void SetGfxDeviceFactories(const GfxDeviceFactories* factories);
// The record installed (a back end's installer and the client's complete each other's).
const GfxDeviceFactories& GetGfxDeviceFactories();

// The first of "force-gfx-direct", "force-gfx-st" and "force-gfx-mt" given sets the mode and is
// recorded with its dash; later ones are not examined. Without any the mode stays Auto.
void ParseGfxThreadingModeArguments();
GfxThreadingMode GetGfxThreadingMode();
// The shell may force the mode just before graphics start-up.
void SetGfxThreadingMode(GfxThreadingMode mode);
const dynamic_array<core::string>& GetRecognisedGfxArguments();

void SetGfxRenderingInterface(int32_t shellInterface);
int32_t GetGfxRenderingInterface();

// The device for the shell's interface, or null (nothing changed) when it cannot be created.
GfxDevice* InitializeGfxDevice(uint32_t extraFlags);
// The same with the processor count given (InitializeGfxDevice passes GetProcessorCount).
GfxDevice* InitializeGfxDeviceWithProcessors(uint32_t extraFlags, int32_t processorCount);

// The back end for a renderer id; null for other ids or when the back end fails.
GfxDevice* CreateRealGfxDevice(int32_t renderer);
// Direct (flags bit 2): the back end itself. Otherwise a client in front of a new back end; a
// back end that fails leaves no client behind (client mode back to none) and gives null.
GfxDevice* CreateClientGfxDevice(int32_t renderer, uint32_t flags);

// Destroys and clears the real device behind a client (the render thread's shutdown).
void DestroyRealGfxDevice();
// Destroys the current device, then releases the shader-side device data and destroys the
// texture id map and the texture lookup map.
void DestroyGfxDevice();

void SetGfxClientMode(int32_t mode);
int32_t GetGfxClientMode();

// Callbacks run just before a (primary) device is created.
CallbackArray<void()>& GetBeforeGfxDeviceCreationCallbacks();

// The engine's graphics-jobs sync hook (installed once a device exists, null before): when the
// current device does not skip job syncs, waits for its asynchronous jobs and resets its dynamic
// resources with the meshes' frame value.
using GraphicsJobsSyncHook = void (*)();
GraphicsJobsSyncHook GetGraphicsJobsSyncHook();
void SyncGraphicsJobsHook();

// The device area's start-up records (the texture id map).
void RegisterGfxDeviceStartupRecords();
