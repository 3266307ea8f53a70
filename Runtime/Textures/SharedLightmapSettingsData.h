#pragma once
// What drawing reads of the scene's lightmaps: the lightmap mode, the directional flag and the
// static (baked) and dynamic (realtime GI) lightmap entries by index. The lightmap settings
// (LightmapSettings.h) own one, shared by reference with the render jobs that read it
// (LightmapSettings::GetSharedData retains it, the job releases it), and copy it before every
// change while anyone else holds it: a job sees one consistent snapshot for its whole frame.
//
// A plain record on the stack is a valid view too (the render loop's tests fill one by hand): the
// entry views point at the owned arrays after SetStaticEntries / SetDynamicEntries, or at whatever
// a test points them at.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"

struct LightmapTextureEntry
{
    uint32_t lightmap = 0;      // device texture ids; 0 = none
    uint32_t directional = 0;
    uint32_t shadowMask = 0;
};

struct SharedLightmapSettingsData : public ThreadSharedObject
{
    explicit SharedLightmapSettingsData(MemoryLabel label = MemLabel::Renderer)
        : ThreadSharedObject(label), m_Static(label), m_Dynamic(label)
    {
    }
    // A copy of the values (count 1, its own arrays): the copy-on-write step.
    SharedLightmapSettingsData(const SharedLightmapSettingsData& other);

    int32_t lightmapMode = 0;   // the stored mode: 0 "Non-Directional", 1 "Directional"
    int32_t directional = 0;    // 1 when the mode is directional
    bool hasShadowMasks = false;
    const LightmapTextureEntry* staticEntries = nullptr;
    int32_t staticCount = 0;
    const LightmapTextureEntry* dynamicEntries = nullptr;
    int32_t dynamicCount = 0;

    void SetMode(int32_t mode)
    {
        lightmapMode = mode;
        directional = mode == 1 ? 1 : 0;
    }
    // Replace the owned entries and point the views at them.
    void SetStaticEntries(const LightmapTextureEntry* entries, size_t count);
    void SetDynamicEntries(const LightmapTextureEntry* entries, size_t count);

    // The entry at index; an index outside the array selects an all-zero entry.
    static LightmapTextureEntry At(const LightmapTextureEntry* entries, int32_t count, uint32_t index)
    {
        return index < static_cast<uint32_t>(count) ? entries[index] : LightmapTextureEntry{};
    }

private:
    dynamic_array<LightmapTextureEntry> m_Static;
    dynamic_array<LightmapTextureEntry> m_Dynamic;
};
