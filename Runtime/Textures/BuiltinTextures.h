#pragma once
// The small textures the engine makes in code once the graphics device exists: plain colours for
// missing shader textures, the default texture of each dimension, the light and specular lookup
// tables, the random-rotation table and the level-of-detail dither mask. Made once: later calls
// of InitializeBuiltinTextures do nothing until CleanupBuiltinTextures.
//
//     InitializeBuiltinTextures();                    // after the device is created
//     TextureID fallback = GetDefaultTextureID(4);    // the grey cube
//
// Main thread only. The textures are never saved and never unloaded with a scene.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Texture2D;
class Cubemap;

void InitializeBuiltinTextures();
// Destroys the textures and clears the once-flag (shutdown and tests).
void CleanupBuiltinTextures();

// Null before initialisation.
Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetHaloTexture();
Texture2D* GetAttenuationTexture();
Cubemap* GetBlackCubeTexture();
// The built-in texture of that name; null when there is none.
Texture2D* FindBuiltinTexture(const char* name);
TextureID GetBlackTextureID();
TextureID GetBlackCubeTextureID();
// The default texture of a dimension (0-6); 0 where none exists (3D, arrays and cube arrays are
// not made here).
TextureID GetDefaultTextureID(int32_t dimension);
