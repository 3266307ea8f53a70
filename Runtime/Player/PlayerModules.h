#pragma once
// The player build's module list: the 18 module registrations, in the order in which the
// modules' initialise and clean-up callbacks run. The list is data (PlayerModules.cpp): a module
// that has nothing to do at start-up or shutdown registers empty callbacks; a module that lands
// puts its own registration function into its entry.
#include <cstdint>

struct ModuleCallbacks;

// A module's registration: adds its initialise and clean-up callbacks to the block.
using ModuleRegistrationFunction = void (*)(ModuleCallbacks& block);

struct PlayerModuleEntry
{
    const char* name;
    // Null: the module registers empty callbacks.
    ModuleRegistrationFunction registration;
};

inline constexpr int32_t kPlayerModuleCount = 18;
const PlayerModuleEntry* GetPlayerModuleEntries();

// Runs the registrations in list order.
void RegisterPlayerModules(ModuleCallbacks& block);
