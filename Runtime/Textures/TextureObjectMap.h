#pragma once
// The texture code's map from a device texture id to the engine texture object that owns it,
// made when the graphics device is created and destroyed with it (the device creation calls
// CreateTextureLookupMap and DestroyTextureLookupMap through its hooks).
//
//     TextureObjectMap::Set(texture->GetTextureID(), texture);   // at upload
//     Texture* owner = TextureObjectMap::Find(id);               // null when none
//
// Main thread only (asserted). Entries are not owned: a texture removes its id before it goes
// away. An id keeps its first owner: a second Set of the same id changes nothing.
#include <cstdint>

class Texture;

void CreateTextureLookupMap();
void DestroyTextureLookupMap();
bool TextureLookupMapExists();

namespace TextureObjectMap
{
// False while the map does not exist, for the ids the map cannot hold, and when the id is
// already present (its entry stays as it was).
bool Set(uint32_t textureID, Texture* texture);
// False when the id was absent.
bool Remove(uint32_t textureID);
// Null when absent.
Texture* Find(uint32_t textureID);
// Every entry removed (tests).
void Clear();
}  // namespace TextureObjectMap
