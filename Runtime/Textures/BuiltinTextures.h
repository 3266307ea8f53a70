#pragma once
// The small textures the engine makes in code once the graphics device exists: plain colours for
// missing shader textures, the default texture of each dimension, the light and specular lookup
// tables, the random-rotation table and the level-of-detail dither masks. Made once: later calls
// of InitializeBuiltinTextures do nothing until CleanupBuiltinTextures. The 3D, 2D-array and
// cube-array defaults (and the 3D dither mask) exist only where the device has the kind. The
// textures are published as the device's built-in shader texture values ("white", "bump", ...),
// as the default texture record of each dimension and as the device's default texture of each
// dimension (GfxDeviceHooks::defaultTextureForDimension, set here and cleared at clean-up), which
// a texture parameter without a texture reads.
//
//     InitializeBuiltinTextures();                    // after the device is created
//     TextureID fallback = GetDefaultTextureID(4);    // the grey cube
//
// Main thread only. The textures are never saved and never unloaded with a scene.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

class Texture;
class Texture2D;
class Cubemap;

void InitializeBuiltinTextures();
// Destroys the textures, clears the device's built-in texture values and the default records, and
// clears the once-flag (shutdown and tests).
void CleanupBuiltinTextures();

// Null before initialisation; FindBuiltinTexture and FindBuiltinTextureOfAnyKind by name.
Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetHaloTexture();
Texture2D* GetAttenuationTexture();
Cubemap* GetBlackCubeTexture();
// The built-in texture of that name; null when there is none.
Texture2D* FindBuiltinTexture(const char* name);
Texture* FindBuiltinTextureOfAnyKind(const char* name);
TextureID GetBlackTextureID();
TextureID GetBlackCubeTextureID();
// The default texture of a dimension (0-6); 0 where none exists.
TextureID GetDefaultTextureID(int32_t dimension);
// The default texture record of a dimension (0-6) for texture properties without a texture: the
// dimension's default texture as it was when the records were made (dimension 1 holds none).
const ShaderTextureValue& GetDefaultTexEnv(int32_t dimension);
// Built-in shader texture k (0-20) as published: "white", "black", "red", "gray", "grey",
// "grayscaleRamp", "greyscaleRamp", "bump", "blackCube", "lightmap", "vexra_Lightmap",
// "vexra_LightmapInd", "vexra_ShadowMask", "vexra_DynamicLightmap", "vexra_DynamicDirectionality",
// "vexra_DynamicNormal", "_DitherMaskLOD", "_DitherMaskLOD2D", "vexra_RandomRotation16",
// "vexra_NHxRoughness", "vexra_SpecCube0"; SetBuiltinShaderTextureDefaults writes them again on
// the current device.
void SetBuiltinShaderTextureDefaults();
