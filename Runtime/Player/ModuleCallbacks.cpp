/*
 * Holds one lazily created block of module callbacks and runs its initialise or clean-up array,
 * each time making sure first that the player's modules have registered into that block.
 */
#include "Runtime/Player/ModuleCallbacks.h"

#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Utilities/RegisteredStatic.h"
#include "Runtime/Player/PlayerModules.h"

namespace
{
constinit RegisteredStatic<ModuleCallbacks> s_ModuleCallbacks(MemLabel::Default, 16, "", "",
                                                              kRegisteredStaticCreateOnFirstUse, 0);
}

ModuleCallbacks& GetModuleCallbacks()
{
    return *s_ModuleCallbacks.GetOrCreate();
}

void RunModuleRegistration(ModuleCallbacks& block)
{
    if (block.registrationDone)
        return;
    RegisterPlayerModules(block);
    RunInitCallbacks();
    block.registrationDone = true;
}

void InitializeModules()
{
    ModuleCallbacks& block = GetModuleCallbacks();
    RunModuleRegistration(block);
    block.moduleInitialize.Invoke();
}

void CleanupModules()
{
    ModuleCallbacks& block = GetModuleCallbacks();
    // After a start-up without InitializeModules the registration happens here, and the clean-up
    // callbacks then run with no initialise callback before them.
    RunModuleRegistration(block);
    block.moduleCleanup.Invoke();
}

void RegisterModuleCallbacksStatic()
{
    s_ModuleCallbacks.Register();
}

void DestroyModuleCallbacks()
{
    RegisteredStatic<ModuleCallbacks>::Destroy(&s_ModuleCallbacks);
}
