/*
 * Hands a fixed list of registration functions to the start-up runner, behind a flag that turns
 * every call after the first into a no-op.
 */
#include "Runtime/Player/PlayerStartup.h"

#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Player/AssetReferenceStorage.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Player/NativePluginCallbacks.h"
#include "Runtime/Player/PluginInterfaces.h"

namespace
{
constinit bool s_Registered = false;

constexpr StartupRegistrationFunction kPlayerStartupRegistrations[] = {
    &RegisterModuleCallbacksStatic,
    &RegisterNativePluginListStatic,
    &RegisterPluginInterfaceStatics,
    &RegisterAssetReferenceStorageStatic,
};
}  // namespace

void RegisterPlayerStartupRecords()
{
    if (s_Registered)
        return;
    // Set before the list runs, so a nested call returns at once.
    s_Registered = true;
    RunStartupRegistrations(kPlayerStartupRegistrations);
}
