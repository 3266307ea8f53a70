#pragma once
// A camera's shadow-map cache: the shadow data of the lights whose maps one camera render has
// already drawn (by light instance id), so that later lists of the same render reuse them instead
// of rendering again. The camera holds it; its entries live for one camera render. The cache owns
// the entries' textures (temporary render textures): a replaced entry's texture and, when the
// render ends (ReleaseTextures), every texture goes back to the temporary pool.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

class RenderTexture;

struct ShadowMapCacheEntry
{
    int32_t lightInstanceID = 0;
    RenderTexture* texture = nullptr;    // the map, or the screen-space texture collected from it
    Matrix4x4f worldToShadow[4];
    float splitDistances[5] = {};
    Vector4f splitSpheres[4] = {};
    Vector4f splitSqRadii = Vector4f(0, 0, 0, 0);
    int32_t cascadeCount = 1;
    bool screenSpace = false;            // texture is the collected "Screenspace ShadowMap"
};

struct ShadowMapCache
{
    dynamic_array<ShadowMapCacheEntry> entries;

    explicit ShadowMapCache(MemoryLabel label = MemLabel::TempAlloc) : entries(label) {}
    // The light's entry, or null.
    const ShadowMapCacheEntry* Find(int32_t lightInstanceID) const;
    // Stores (or replaces) the light's entry; a replaced entry's other texture goes back to the pool.
    void Store(const ShadowMapCacheEntry& entry);
    // Forgets every entry without touching the textures.
    void Clear() { entries.clear(); }
    // Gives every entry's texture back to the temporary pool and forgets the entries.
    void ReleaseTextures();
};
