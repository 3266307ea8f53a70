#pragma once
// The engine's entry points, called by the platform layer on the main thread in this order:
//
//     GetTimeSinceStartup(); ParseCommandLine(argc, argv); RuntimeInitialize();
//     (the platform starts the managed runtime on Data/Managed)
//     PlayerInitEngineNoGraphics(dataFolder, applicationFolder)   false: "engine intialization failed", exit 1
//     (the platform creates the graphics device)
//     PlayerInitEngineGraphics()                                  false: "gfx intialization failed", exit 1
//     LoadFirstScene(async), or PlayerLoadFirstScene()               false: exit 1 (already ended)
//     PlayerLoop() once per frame
//     PlayerCleanup(forced); (the platform's own clean-up); RuntimeCleanup();
//
// Failures of the two initialisations print their message to the console (not the engine log)
// and return false.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"

class AsyncOperation;
class TypeRegistry;

// Once; a second call does nothing. Records the main thread, attaches it to the memory manager,
// creates the file system and runs the first pass over the start-up list.
void RuntimeInitialize();
bool IsRuntimeInitialized();

bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* applicationFolder);
// Never fails; the batch-deletion thread, the classes, the messages, the modules and the player's
// stages are in place afterwards.
bool InitializeEngineNoGraphics();
// Its module and class step: the modules start (publishing their services, IAnimation among them)
// before the classes' set-up, so that a class registering with a service there (a property binding
// of the particle system or the skinned mesh renderer) finds it.
void StartModulesThenClasses(TypeRegistry& registry);

bool PlayerInitEngineGraphics();
// Once; later calls return true at once.
bool InitializeEngineGraphics();
bool IsEngineGraphicsInitialized();

// The first scene of the build settings: the load operation when asynchronous, else null after
// the load has finished.
AsyncOperation* LoadFirstScene(bool async);
// The same load without the before-first-scene-load event (the VR splash's own load of it).
AsyncOperation* StartFirstSceneLoad(bool async);
// The player's start-up step for its first scene: loads it synchronously; when it cannot be read
// (the loader has logged why) prints "The first scene '<path>' could not be loaded, quitting
// player!" and ends the process with 1 through ExitProcessWithCode, answering false should the
// exit hook return. True when the scene loaded or the build settings list none. With a VR device
// whose splash shows, the splash loads the scene behind it over the next frames instead.
bool PlayerLoadFirstScene();

// At start-up, before the global managers are read: puts the player data archive at archivePath
// in front of the disk for the data folder (FileSystem::InstallPlayerDataArchive); its absence or
// a failed mount is only printed.
bool MountPlayerDataArchive(const core::string& dataFolder, const core::string& archivePath);

// True when the process may end; an unforced quit that scripts cancel leaves the engine running.
bool PlayerCleanup(bool forced);
void CleanupEngine();
void DestroyAllObjects();
// Once, only after RuntimeInitialize.
void RuntimeCleanup();

// The game objects that a single scene load unloads: neither persistent nor hide-flag value 4.
void CollectGameObjectsToUnload(dynamic_array<int32_t, alignof(int32_t)>& instanceIDs);
// After a single (non-additive) scene load finished.
void OnSingleSceneLoaded();

// The main thread's wait for loads: 0.01 s.
void SleepTenMilliseconds();
// The data folder the player was started on (empty before PlayerInitEngineNoGraphics); the
// scene files are read from it. Set by PlayerInitEngineNoGraphics (and by tests that load scenes
// without starting the engine).
core::string GetPlayerDataFolder();
void SetPlayerDataFolder(const char* folder);
