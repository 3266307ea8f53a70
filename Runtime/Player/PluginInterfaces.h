#pragma once
// The interface registry that native plug-ins reach engine services through. An interface is a
// table of C functions identified by a 128-bit id; a plug-in asks for one by its id and gets the
// table, or registers a table of its own. The engine registers two tables itself at start-up: the
// graphics interface (which renderer runs, and graphics device events) and the VR device
// registration table (Runtime/VR/VRDeviceManager.h: a plug-in registers its device descriptor).
//
// The tables are plain C records of function pointers in a fixed order, so plug-ins built
// separately can call them. Main thread only; no locking.
#include <cstdint>

// A 16-byte interface id: the first 64-bit half at the lower address.
struct VexraInterfaceGUID
{
    uint64_t first;
    uint64_t second;
};
static_assert(sizeof(VexraInterfaceGUID) == 16);

struct IVexraInterfaces
{
    // The interface of an id, or null.
    void* (*GetInterface)(const VexraInterfaceGUID* guid);
    // Registers an interface unless the id has one already (the first registration stays).
    void (*RegisterInterface)(const VexraInterfaceGUID* guid, void* interfacePointer);
    void* (*GetInterfaceSplit)(uint64_t first, uint64_t second);
    void (*RegisterInterfaceSplit)(uint64_t first, uint64_t second, void* interfacePointer);
};

using VexraGfxDeviceEventCallback = void (*)(int32_t eventType);

struct IVexraGraphics
{
    // The active renderer (NativePluginCallbacks.h: 4 until a device reports itself, 16 Metal).
    int32_t (*GetRenderer)();
    // Adds the callback to the global graphicsDeviceEvent array / removes it again.
    void (*RegisterDeviceEventCallback)(VexraGfxDeviceEventCallback callback);
    void (*UnregisterDeviceEventCallback)(VexraGfxDeviceEventCallback callback);
};

inline constexpr VexraInterfaceGUID kVexraGraphicsInterfaceGUID = {0x7CBA0A9CA4DDB544ull, 0x8C5AD4926EB17B11ull};

// The registry's function table; the VR device layer and the Metal back end hand it to plug-ins.
IVexraInterfaces& GetPluginInterfaces();
// The engine's graphics interface table.
IVexraGraphics& GetPluginGraphicsInterface();

// Enters the two start-up records: the interface map (created at start-up, destroyed with all its
// entries at clean-up) and, after it, the registration of the graphics interface.
void RegisterPluginInterfaceStatics();
// The map's start-up and clean-up steps, callable directly (tests, embedding programs).
void CreatePluginInterfaceRegistry();
void DestroyPluginInterfaceRegistry();
void RegisterPluginGraphicsInterface();
void RegisterPluginVRDeviceInterface();
