#pragma once
// The managed runtime the kit's tests share: the engine's and the kit's assemblies, opened once a
// process whichever suite comes first.
#include <mutex>

#include "Kits/Corvic/Runtime.h"
#include "Kits/NGUI/UICamera.h"
#include "ScriptingAPI/EngineClasses.h"

inline void StartKitTestRuntime()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static constexpr cv::ModuleEntry kModules[] = {
            {"VexraEngine.dll", "VexraEngine", &RegisterEngineScriptingClasses},
            {"NGUI.dll", "NGUI", &NGUI::RegisterClasses}};
        cv::SetModules(kModules, 2);
        cv::Initialize("NGUI Tests");
        cv::OpenAssembly("VexraEngine.dll");
        cv::OpenAssembly("NGUI.dll");
    });
}
