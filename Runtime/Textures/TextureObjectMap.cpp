/*
 * Finds the texture object behind a device texture id through one hash map shared by the whole
 * process. The map lives between CreateTextureLookupMap and DestroyTextureLookupMap; outside that
 * span, setting and removing report false and a search finds null, so callers need no check of
 * their own.
 */
#include "Runtime/Textures/TextureObjectMap.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
using ObjectMap = core::dense_hash_map<uint32_t, Texture*, core::IntHashFunction>;
constinit ObjectMap* s_Map = nullptr;
}  // namespace

void CreateTextureLookupMap()
{
    // The two highest ids are reserved as the hash map's own marker keys, which is why Set, Remove
    // and Find turn them away.
    if (s_Map == nullptr)
        s_Map = VEXRA_NEW(ObjectMap, MemLabel::Texture)(0xFFFFFFFFu, 0xFFFFFFFEu, MemLabel::Texture);
}

void DestroyTextureLookupMap()
{
    VEXRA_DELETE(s_Map, MemLabel::Texture);
    s_Map = nullptr;
}

bool TextureLookupMapExists()
{
    return s_Map != nullptr;
}

namespace TextureObjectMap
{
bool Set(uint32_t textureID, Texture* texture)
{
    VEXRA_ASSERT(CurrentThreadIsMainThread());
    if (s_Map == nullptr || textureID >= 0xFFFFFFFEu)
        return false;
    return s_Map->insert({textureID, texture}).second;
}

bool Remove(uint32_t textureID)
{
    VEXRA_ASSERT(CurrentThreadIsMainThread());
    return s_Map != nullptr && textureID < 0xFFFFFFFEu && s_Map->erase(textureID) != 0;
}

void Clear()
{
    if (s_Map != nullptr)
        s_Map->clear();
}

Texture* Find(uint32_t textureID)
{
    VEXRA_ASSERT(CurrentThreadIsMainThread());
    if (s_Map == nullptr || textureID >= 0xFFFFFFFEu)
        return nullptr;
    const auto it = s_Map->find(textureID);
    return it != s_Map->end() ? it->second : nullptr;
}
}  // namespace TextureObjectMap
