#pragma once
// The engine-wide event arrays: one static block of 55 callback arrays (64 entries each) through
// which modules learn of start-up steps, scene loads and unloads, shutdown, pause, low memory,
// graphics device events and rendering stages. The code that raises an event invokes its array;
// subscribers register plain functions, or functions that take user data first.
//
//     GetGlobalCallbackArrays().playerPaused.Register(&OnPause);          // void OnPause(bool)
//     GetGlobalCallbackArrays().sceneUnloaded.Register(&OnUnload, this);  // void OnUnload(const void*, int32_t)
//     GetGlobalCallbackArrays().playerPaused.Invoke(true);
//
// Every index is fixed; arrays that nothing raises stay in the block ("spare"). The block is
// zero-initialised static data (no constructor runs), so registrations made before any static
// initialiser of another unit cannot be lost. No locking: registration, removal and invocation
// happen on the main thread, except loadingThreadTick, which the loading thread invokes and which
// is filled only at start-up.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Startup/CallbackArray.h"

class AwakeFromLoadQueue;
class Camera;
class GarbageCollectorState;
class ScriptCache;
class VexraScene;

struct GlobalCallbacks
{
    using Plain = CallbackArray<void()>;

    Plain sceneActivatedSingle;                                            // 0: end of a single or first scene's activation
    Plain spare01;                                                         // 1
    CallbackArray<void(int32_t sceneHandle)> sceneUnloaded;                // 2
    Plain previousWorldUnloaded;                                           // 3: end of the previous-world unload
    Plain loadingThreadTick;                                               // 4: loading thread, before each operation
    CallbackArray<void(int32_t sceneHandle, AwakeFromLoadQueue& queue, int32_t loadMode)> beforeSceneAwake;  // 5
    CallbackArray<void(int32_t sceneHandle, AwakeFromLoadQueue& queue, int32_t loadMode)> afterSceneAwake;   // 6
    CallbackArray<void(GarbageCollectorState& collector)> collectGarbageRoots;  // 7: unused-asset marking
    CallbackArray<void(ScriptCache& cache)> scriptCacheBuilt;              // 8
    Plain levelLoaded;                                                     // 9: post-load step of a single load
    Plain spare10;                                                         // 10
    Plain engineInitialized;                                               // 11: end of the no-graphics initialisation
    Plain graphicsDeviceReady;                                             // 12
    Plain engineGraphicsInitialized;                                       // 13
    Plain playerGraphicsInitialized;                                       // 14
    Plain graphicsDeviceCreated;                                           // 15
    Plain beforeShutdown;                                                  // 16: before the player's objects are destroyed
    Plain afterShutdown;                                                   // 17
    Plain spare18;                                                         // 18
    Plain spare19;                                                         // 19
    Plain spare20;                                                         // 20
    Plain scriptingManagerReady;                                           // 21
    Plain scriptAssembliesLoaded;                                          // 22: the script assemblies are open
    Plain spare23;                                                         // 23
    Plain audioConfigurationChanged;                                       // 24
    CallbackArray<void(int32_t state, uint64_t sessionID, uint64_t elapsed)> analyticsSessionEvent;  // 25
    CallbackArray<void(bool paused)> playerPaused;                         // 26
    Plain spare27;                                                         // 27
    Plain lowMemory;                                                       // 28
    Plain playerQuit;                                                      // 29
    Plain exitPlayMode;                                                    // 30: play ends (the sound manager resets its clips)
    Plain guiBlocked;                                                      // 31: no OnGUI runs until the next
    Plain guiUnblocked;                                                    // 32
    Plain spare33;                                                         // 33
    Plain spare34;                                                         // 34
    Plain beforeFirstSceneLoad;                                            // 35
    CallbackArray<void(Camera& camera)> cameraPreRender;                   // 36
    CallbackArray<void(Camera& camera)> cameraPreCull;                     // 37
    // 38: the two arguments are the render loop's; their meaning belongs to it.
    CallbackArray<void(void* first, void* second)> renderLoopEvent;
    // 39..48: one array per render stage, with that stage's arguments.
    CallbackArray<void(void* stageArguments)> renderStage[10];
    Plain spare49;                                                         // 49
    CallbackArray<void(VexraScene* previous, VexraScene* next)> activeSceneChanged;       // 50
    CallbackArray<void(VexraScene* source, VexraScene* destination)> scenesMerged;        // 51
    CallbackArray<void(void* cullingArguments)> cameraCullingStage;        // 52
    Plain lightingDataChanged;                                             // 53
    CallbackArray<void(int32_t eventType)> graphicsDeviceEvent;            // 54
};

inline constexpr int32_t kGlobalCallbackArrayCount = 55;
static_assert(sizeof(GlobalCallbacks) == kGlobalCallbackArrayCount * sizeof(GlobalCallbacks::Plain),
              "every array of the block has the same layout");
static_assert(offsetof(GlobalCallbacks, renderStage) == 39 * sizeof(GlobalCallbacks::Plain));
static_assert(offsetof(GlobalCallbacks, graphicsDeviceEvent) == 54 * sizeof(GlobalCallbacks::Plain));

GlobalCallbacks& GetGlobalCallbackArrays();
