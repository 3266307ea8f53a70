#pragma once
// A camera's shadow-map cache: the shadow data of the lights whose maps one camera render has
// already drawn (by light instance id), so that later lists of the same render reuse them instead
// of rendering again. It lives for one camera render; the render loop context holds it.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

class Texture;

struct ShadowMapCacheEntry
{
    int32_t lightInstanceID = 0;
    Texture* texture = nullptr;          // the map, or the screen-space texture collected from it
    Matrix4x4f worldToShadow[4];
    float splitDistances[5] = {};
    Vector4f splitSpheres[4] = {};
    Vector4f splitSqRadii = Vector4f(0, 0, 0, 0);
    int32_t cascadeCount = 1;
};

struct ShadowMapCache
{
    dynamic_array<ShadowMapCacheEntry> entries;

    ShadowMapCache() : entries(MemLabel::TempAlloc) {}
    // The light's entry, or null.
    const ShadowMapCacheEntry* Find(int32_t lightInstanceID) const;
    // Stores (or replaces) the light's entry.
    void Store(const ShadowMapCacheEntry& entry);
    void Clear() { entries.clear(); }
};
