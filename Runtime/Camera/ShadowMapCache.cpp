/*
 * Keeps one entry per light in a flat array searched linearly, and returns the textures it owns to
 * the pool when they are replaced or released.
 */
#include "Runtime/Camera/ShadowMapCache.h"

#include "Runtime/Textures/RenderBufferManager.h"

// The pointer leads into the array, so a later Store, Clear or ReleaseTextures can invalidate it.
const ShadowMapCacheEntry* ShadowMapCache::Find(int32_t lightInstanceID) const
{
    for (const ShadowMapCacheEntry& entry : entries)
        if (entry.lightInstanceID == lightInstanceID)
            return &entry;
    return nullptr;
}

void ShadowMapCache::Store(const ShadowMapCacheEntry& entry)
{
    for (ShadowMapCacheEntry& existing : entries)
    {
        if (existing.lightInstanceID == entry.lightInstanceID)
        {
            // An entry stored again with the same texture still uses it, so it is not released.
            if (existing.texture != nullptr && existing.texture != entry.texture)
                GetRenderBufferManager().ReleaseTempBuffer(existing.texture);
            existing = entry;
            return;
        }
    }
    entries.push_back(entry);
}

void ShadowMapCache::ReleaseTextures()
{
    for (const ShadowMapCacheEntry& entry : entries)
        if (entry.texture != nullptr)
            GetRenderBufferManager().ReleaseTempBuffer(entry.texture);
    entries.clear();
}
