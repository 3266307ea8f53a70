#include "Runtime/Textures/TextureObjectMap.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/HashMap.h"

namespace
{
using ObjectMap = core::dense_hash_map<uint32_t, Texture*, core::IntHashFunction>;
constinit ObjectMap* s_Map = nullptr;
}  // namespace

void CreateTextureLookupMap()
{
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
    if (s_Map == nullptr || textureID >= 0xFFFFFFFEu)
        return false;
    (*s_Map)[textureID] = texture;
    return true;
}

void Remove(uint32_t textureID)
{
    if (s_Map != nullptr && textureID < 0xFFFFFFFEu)
        s_Map->erase(textureID);
}

Texture* Find(uint32_t textureID)
{
    if (s_Map == nullptr || textureID >= 0xFFFFFFFEu)
        return nullptr;
    const auto it = s_Map->find(textureID);
    return it != s_Map->end() ? it->second : nullptr;
}
}  // namespace TextureObjectMap
