#pragma once
// The start-up of the benchmark programs that run script behaviours: the player's classes, the
// object model and its messages, the managed runtime over the program's modules (with the internal
// calls the installers add), the scripting manager with its assemblies, the class callbacks, and
// the delayed-call manager reading the given clock. Main thread, once, before the benchmarks run;
// false when the runtime does not start. The process ends with the objects and the runtime alive.
#include <cstddef>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/PlayerClasses.h"

struct ManagedBenchmarkSetup
{
    const char* program;
    const cv::ModuleEntry* modules;
    size_t moduleCount;
    const char* const* assemblies;
    size_t assemblyCount;
    DelayedCallClock (*clock)();
    const InternalCallInstaller* installers = nullptr;
    size_t installerCount = 0;
};

inline bool StartManagedBenchmark(const ManagedBenchmarkSetup& setup)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    LogCapture quiet;
    TypeRegistryStartup();
    RegisterPlayerClasses(*GetTypeRegistry());
    InitializeTypes(*GetTypeRegistry());
    Object::InitializeObjectModel();
    RegisterBuiltinMessages();
    MessageHandler::Get().InitializeMessages(GetTypeRegistry(), GetObjectClassType());
    SetScriptingModules(setup.modules, setup.moduleCount);
    if (setup.installers != nullptr)
        SetInternalCallInstallers(setup.installers, setup.installerCount);
    const char* runtimeArgs[] = {setup.program};
    if (!InitializeScriptingRuntime("Data/Managed", "Data/Managed", 1, runtimeArgs))
        return false;
    MonoManager* manager = Object::Produce<MonoManager>();
    manager->SetAssemblyNames(setup.assemblies, setup.assemblyCount);
    manager->AwakeFromLoad(kDidLoadFromDisk);
    CallInitializeClassCallbacks(*GetTypeRegistry());
    CallPostInitializeClassCallbacks(*GetTypeRegistry());
    SetGameManager(kDelayedCallManager, Object::Produce<DelayedCallManager>());
    SetDelayedCallClockSource(setup.clock);
    return true;
}

// The start-up of a benchmark of the engine assembly's internal calls: that assembly alone, its
// classes registered by registerClasses, the bindings installed by installer, a clock that stands
// still.
inline bool StartEngineAssemblyBenchmark(const char* program, cv::ModuleRegistration registerClasses,
                                         InternalCallInstaller installer)
{
    static cv::ModuleEntry modules[1];
    modules[0] = {"VexraEngine.dll", "VexraEngine", registerClasses};
    static const char* const kAssemblies[] = {"VexraEngine.dll"};
    static InternalCallInstaller installers[1];
    installers[0] = installer;
    ManagedBenchmarkSetup setup{program, modules, 1, kAssemblies, 1,
                                [] { return DelayedCallClock{0.0, 0.0, 0.0, 0}; }};
    setup.installers = installers;
    setup.installerCount = 1;
    return StartManagedBenchmark(setup);
}
