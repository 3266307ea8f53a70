#include "Runtime/Camera/ShadowMapCache.h"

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
            existing = entry;
            return;
        }
    }
    entries.push_back(entry);
}
