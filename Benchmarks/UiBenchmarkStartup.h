#pragma once
// The UI framework benchmarks' start: the engine assembly and the framework's (its classes from
// registerUI, RegisterUIFrameworkClasses or a list that adds the benchmark's own), the bindings'
// internal calls, delayed calls on a clock that reads 0.
//
//     if (!StartUiBenchmark("UiFooBenchmark") || !MakeScene())
//         return 1;
#include "Benchmarks/ManagedBenchmarkStartup.h"
#include "Bindings/BindingsCalls.h"
#include "ScriptingAPI/EngineClasses.h"
#include "UI/UIFramework.h"

template <void (*RegisterUI)(cv::Image*) = &RegisterUIFrameworkClasses>
bool StartUiBenchmark(const char* name)
{
    static constexpr cv::ModuleEntry kModules[] = {{"VexraEngine.dll", "VexraEngine", &RegisterEngineScriptingClasses},
                                                   {"VexraUI.dll", "VexraUI", RegisterUI}};
    static const char* const kAssemblies[] = {"VexraEngine.dll", "VexraUI.dll"};
    static constexpr InternalCallInstaller kInstallers[] = {&InstallBindingsInternalCalls};
    ManagedBenchmarkSetup setup{name, kModules, 2, kAssemblies, 2, [] { return DelayedCallClock{0.0, 0.0, 0.0, 0}; }};
    setup.installers = kInstallers;
    setup.installerCount = 1;
    return StartManagedBenchmark(setup);
}

// A new rect transform on a new object kept for the run, under parent when given.
inline VexraEngine::RectTransform* MakeBenchmarkRect(const char* name, VexraEngine::RectTransform* parent)
{
    VexraEngine::GameObject* object = cv::New<VexraEngine::GameObject>();
    cv::NewStrongHandle(object);
    object->Construct(cv::Str(name));
    VexraEngine::RectTransform* rect = object->AddComponent<VexraEngine::RectTransform>();
    if (parent != nullptr)
        rect->SetParent(parent, false);
    return rect;
}
