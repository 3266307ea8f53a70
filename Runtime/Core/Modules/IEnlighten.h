#pragma once
// The realtime GI module's slot (GetIEnlighten / SetIEnlighten of ModuleInterfaces.h): what the
// lightmap settings and the material animation binding ask of it. Null while the module is not
// running; main thread only.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

struct ColorRGBAf;

class IEnlighten
{
public:
    virtual ~IEnlighten() = default;
    // Fast emissive colour change of one renderer; false when the scene mapping does not list it.
    virtual bool SetRendererEmissiveColor(int32_t rendererInstanceID, const ColorRGBAf& color) = 0;
    // Marks the renderer's GI system for a full albedo and emissive update; false when it has none.
    virtual bool MarkRendererSystemDirty(int32_t rendererInstanceID) = 0;
    // The scene's GI data folder: the scene path's directory, "GI", the file name without extension.
    virtual void LoadSceneGI(const core::string& scenePath) = 0;
    // Loads, registers and releases GI data so that it follows the scene mapping; an empty folder
    // (a scene unload) only removes what the mapping no longer names.
    virtual void SyncSceneSystems(const core::string& folder) = 0;
    virtual void MarkAllSystemsDirty() = 0;
    // True when the realtime lightmaps are in the shared-exponent format (22), which holds the
    // irradiance itself; false for RGBM (4).
    virtual bool IsRealtimeGIOutputSharedExponent() const = 0;
};
