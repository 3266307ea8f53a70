#pragma once
// The active scene's build index answered by the test: while an override lives, the scene
// binding's build-index call returns BuildIndexOverride::index (-1 at start).
#include <cstdint>

#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/EngineInternalCalls.h"

struct BuildIndexOverride
{
    static inline int32_t index = -1;
    static int32_t Recorded(int32_t) { return index; }
    BuildIndexOverride()
    {
        ICallFn_Scene_GetBuildIndexInternal* recorder = &Recorded;
        kICallSlot_Scene_GetBuildIndexInternal.cached = reinterpret_cast<cv::InternalFunction>(recorder);
    }
    ~BuildIndexOverride()
    {
        kICallSlot_Scene_GetBuildIndexInternal.cached = body;
        index = -1;
    }
    cv::InternalFunction body = kICallSlot_Scene_GetBuildIndexInternal.cached;
};
