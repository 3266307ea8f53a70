#pragma once
// What the VR area needs of the player, which sits above it: the player fills this table at
// start-up (and tests fill it with their own functions). Every entry may be null; the defaults
// read as "no player settings" (stereo path 0, not running in the background, nothing to pause).
#include <cstdint>

struct ClassType;
class Object;
class Texture2D;

struct VRPlayerServices
{
    // The player settings' stereo rendering path.
    int32_t (*stereoRenderingPath)() = nullptr;
    // The player settings' "runInBackground".
    bool (*runInBackground)() = nullptr;
    // Pause (1) or resume (0) the player.
    void (*setPause)(int32_t state) = nullptr;
    // The sleep while the device keeps the player paused, in seconds.
    void (*sleep)(double seconds) = nullptr;
    // The player settings' Cardboard VR settings.
    int32_t (*cardboardDepthFormat)() = nullptr;
    bool (*cardboardEnableTransitionView)() = nullptr;
    // The player settings' "use32BitDisplayBuffer" (null: true, the settings' default).
    bool (*use32BitDisplayBuffer)() = nullptr;

    // The VR splash's needs. The monotonic clock in seconds (null: the splash never advances).
    double (*timeSinceStartup)() = nullptr;
    // The player settings' splash record: show the engine's splash, and the VR splash texture
    // (null when it does not resolve).
    bool (*showSplashScreen)() = nullptr;
    Texture2D* (*vrSplashTexture)() = nullptr;
    // A built-in resource by class and name ("VexraSplash-cube.png", "Quad.fbx",
    // "Hidden/Internal-GUITexture"), null when missing.
    Object* (*findBuiltinResource)(const ClassType* type, const char* name) = nullptr;
    // The first scene's load: started asynchronously with activation held (an opaque operation),
    // its status (1: loaded, waiting for activation), activation allowed, done, released; or
    // loaded at once after the current scene's objects are unloaded.
    void* (*beginFirstSceneLoad)() = nullptr;
    int32_t (*firstSceneLoadStatus)(void* operation) = nullptr;
    void (*allowFirstSceneActivation)(void* operation) = nullptr;
    bool (*isFirstSceneLoadDone)(void* operation) = nullptr;
    void (*releaseFirstSceneLoad)(void* operation) = nullptr;
    void (*loadFirstSceneNow)() = nullptr;
};

void SetVRPlayerServices(const VRPlayerServices& services);
const VRPlayerServices& GetVRPlayerServices();
