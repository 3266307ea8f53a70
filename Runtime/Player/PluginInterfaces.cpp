/*
 * Keeps a map from 128-bit ids to interface pointers and offers it through a table of plain C
 * functions. The forms taking an id pointer check it for null and forward to the split forms,
 * which do the map work. At start-up the map is created first, then the graphics and VR tables are
 * entered through the same function table that plug-ins call. While no map exists, lookups answer
 * null and registrations are dropped silently.
 */
#include "Runtime/Player/PluginInterfaces.h"

#include "Runtime/VR/VRDeviceManager.h"

#include <map>

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Player/NativePluginCallbacks.h"

namespace
{
// Compares the first halves and uses the second only to break a tie: {1, 9} sorts before {2, 0},
// and {1, 3} before {1, 9}.
struct GUIDLess
{
    bool operator()(const VexraInterfaceGUID& a, const VexraInterfaceGUID& b) const
    {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    }
};

using InterfaceMap = std::map<VexraInterfaceGUID, void*, GUIDLess,
                              stl_allocator<std::pair<const VexraInterfaceGUID, void*> > >;

constinit InterfaceMap* s_Interfaces = nullptr;

void* GetInterfaceSplit(uint64_t first, uint64_t second)
{
    if (s_Interfaces == nullptr)
        return nullptr;
    const auto found = s_Interfaces->find(VexraInterfaceGUID{first, second});
    return found != s_Interfaces->end() ? found->second : nullptr;
}

void RegisterInterfaceSplit(uint64_t first, uint64_t second, void* interfacePointer)
{
    // std::map::insert leaves an existing entry alone, which is how the first registration wins;
    // the caller gets no sign that a later one was ignored.
    if (s_Interfaces != nullptr)
        s_Interfaces->insert(InterfaceMap::value_type(VexraInterfaceGUID{first, second}, interfacePointer));
}

void* GetInterface(const VexraInterfaceGUID* guid)
{
    return guid != nullptr ? GetInterfaceSplit(guid->first, guid->second) : nullptr;
}

void RegisterInterface(const VexraInterfaceGUID* guid, void* interfacePointer)
{
    if (guid != nullptr)
        RegisterInterfaceSplit(guid->first, guid->second, interfacePointer);
}

void RegisterDeviceEventCallback(VexraGfxDeviceEventCallback callback)
{
    GetGlobalCallbackArrays().graphicsDeviceEvent.Register(callback);
}

void UnregisterDeviceEventCallback(VexraGfxDeviceEventCallback callback)
{
    GetGlobalCallbackArrays().graphicsDeviceEvent.Unregister(callback);
}

constinit IVexraInterfaces s_InterfacesTable = {&GetInterface, &RegisterInterface, &GetInterfaceSplit,
                                                &RegisterInterfaceSplit};
// Filled by position. The last two members have the same type, so swapping them would still
// compile and would exchange adding and removing.
constinit IVexraGraphics s_GraphicsTable = {&GetGfxDeviceRendererType, &RegisterDeviceEventCallback,
                                            &UnregisterDeviceEventCallback};

void CreateRegistryRecord(void*) { CreatePluginInterfaceRegistry(); }
void DestroyRegistryRecord(void*) { DestroyPluginInterfaceRegistry(); }
void RegisterGraphicsRecord(void*) { RegisterPluginGraphicsInterface(); }
void RegisterVRDeviceRecord(void*) { RegisterPluginVRDeviceInterface(); }
}  // namespace

IVexraInterfaces& GetPluginInterfaces()
{
    return s_InterfacesTable;
}

IVexraGraphics& GetPluginGraphicsInterface()
{
    return s_GraphicsTable;
}

void CreatePluginInterfaceRegistry()
{
    if (s_Interfaces == nullptr)
        s_Interfaces = VEXRA_NEW(InterfaceMap, MemLabel::Permanent)(
            GUIDLess(), stl_allocator<InterfaceMap::value_type>(MemLabel::Permanent));
}

// Frees the map with its nodes but not the tables its values point to, which the registry does not
// own. Clearing the pointer lets a later create call build a fresh map.
void DestroyPluginInterfaceRegistry()
{
    if (s_Interfaces == nullptr)
        return;
    VEXRA_DELETE(s_Interfaces, MemLabel::Permanent);
    s_Interfaces = nullptr;
}

void RegisterPluginGraphicsInterface()
{
    s_InterfacesTable.RegisterInterface(&kVexraGraphicsInterfaceGUID, &s_GraphicsTable);
}

void RegisterPluginVRDeviceInterface()
{
    // The table is the VR area's constant one; plug-ins only call through it.
    s_InterfacesTable.RegisterInterfaceSplit(kVRDeviceRegistrationKeyHigh, kVRDeviceRegistrationKeyLow,
                                             const_cast<VRDeviceRegistrationInterface*>(&GetVRDeviceRegistrationInterface()));
}

void RegisterPluginInterfaceStatics()
{
    // The graphics and VR interfaces go in after the map exists: a larger order value, because
    // records of equal order run in no particular order.
    RegisterInitCleanupCallbacks(&CreateRegistryRecord, &DestroyRegistryRecord, 0);
    // No clean-up function is needed for this record or the next: their entries go when the map is
    // destroyed.
    RegisterInitCleanupCallbacks(&RegisterGraphicsRecord, nullptr, 1);
    RegisterInitCleanupCallbacks(&RegisterVRDeviceRecord, nullptr, 1);
}
