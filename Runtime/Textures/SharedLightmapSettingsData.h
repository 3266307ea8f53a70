#pragma once
// What drawing reads of the scene's lightmaps: the lightmap mode, the directional mode and the
// static and dynamic lightmap entries by index. A read-only snapshot for the frame; the lightmap
// settings (LightmapSettings.h) make it once they hold the scene's lightmaps.
#include <cstdint>

struct LightmapTextureEntry
{
    uint32_t lightmap = 0;      // device texture ids; 0 = none
    uint32_t directional = 0;
    uint32_t shadowMask = 0;
};

struct SharedLightmapSettingsData
{
    int32_t lightmapMode = 0;
    int32_t directional = 0;
    const LightmapTextureEntry* staticEntries = nullptr;
    int32_t staticCount = 0;
    const LightmapTextureEntry* dynamicEntries = nullptr;
    int32_t dynamicCount = 0;

    // The entry at index; an index outside the array selects an all-zero entry.
    static LightmapTextureEntry At(const LightmapTextureEntry* entries, int32_t count, uint32_t index)
    {
        return index < static_cast<uint32_t>(count) ? entries[index] : LightmapTextureEntry{};
    }
};
