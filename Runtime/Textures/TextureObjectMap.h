#pragma once
// The texture code's map from a device texture id to the engine texture object that owns it,
// made when the graphics device is created and destroyed with it (the device creation calls
// CreateTextureLookupMap and DestroyTextureLookupMap through its hooks).
//
// Main thread only. Entries are not owned: a texture removes its id before it goes away.
#include <cstdint>

class Texture;

void CreateTextureLookupMap();
void DestroyTextureLookupMap();
bool TextureLookupMapExists();

namespace TextureObjectMap
{
// False while the map does not exist.
bool Set(uint32_t textureID, Texture* texture);
void Remove(uint32_t textureID);
// Null when absent.
Texture* Find(uint32_t textureID);
}  // namespace TextureObjectMap
