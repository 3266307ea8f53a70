#include "Runtime/Player/PlayerModules.h"

#include "Runtime/Networking/VexraWebRequest.h"
#include "Runtime/Player/ModuleCallbacks.h"

namespace
{
void RegisterWebRequestModule(ModuleCallbacks& block)
{
    block.moduleInitialize.Register(&InitializeWebRequestModule);
    block.moduleCleanup.Register(&CleanupWebRequestModule);
}

constexpr PlayerModuleEntry kPlayerModules[kPlayerModuleCount] = {
    {"Animation", nullptr},
    {"Audio", nullptr},
    {"CloudWebServices", nullptr},
    {"ParticleSystem", nullptr},
    {"ParticlesLegacy", nullptr},
    {"PerformanceReporting", nullptr},
    {"Physics", nullptr},
    {"Physics2D", nullptr},
    {"TextRendering", nullptr},
    {"UI", nullptr},
    {"VexraAds", nullptr},
    {"VexraAnalytics", nullptr},
    {"VexraConnect", nullptr},
    {"IMGUI", nullptr},
    {"JSONSerialize", nullptr},
    {"VexraWebRequest", &RegisterWebRequestModule},
    {"VR", nullptr},
    {"", nullptr},
};

void ModuleNothing() {}
}  // namespace

const PlayerModuleEntry* GetPlayerModuleEntries()
{
    return kPlayerModules;
}

void RegisterPlayerModules(ModuleCallbacks& block)
{
    for (const PlayerModuleEntry& entry : kPlayerModules)
    {
        if (entry.registration != nullptr)
        {
            entry.registration(block);
            continue;
        }
        block.moduleInitialize.Register(&ModuleNothing);
        block.moduleCleanup.Register(&ModuleNothing);
    }
}
