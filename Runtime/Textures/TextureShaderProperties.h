#pragma once
// Texture objects as shader texture properties: the binding and derived vectors a texture gives a
// property sheet (ShaderPropertySheet.h keeps the records; this side knows the textures).
//
//     SetTextureProperty(sheet, mainTex, texture);                       // binding, "_TexelSize", "_HDR"
//     SetTexturePropertyWithScaleOffset(sheet, mainTex, texture, 2, 2, 0, 0, false);
//     SetPropertyBlockTexture(block, mainTex, texture);                  // no "_ST" vector made
//
// Main thread only, like the sheets being written.
#include <cstdint>

#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

class Texture;

// With storedID the texture's own device id and data size; otherwise the id it is sampled under
// (a padded 2D texture's unscaled copy) and its image size. The texel size is (texel width, texel
// height, width, height); the decode vector follows the usage mode and, in linear rendering, the
// stored colour space.
ShaderTextureDescription DescribeTextureForShaders(const Texture& texture, bool storedID);
// Null binds none and writes the default vectors; the "_ST" vector is left as it is.
void SetTextureProperty(ShaderPropertySheet& sheet, int32_t id, const Texture* texture);
void SetTexturePropertyWithScaleOffset(ShaderPropertySheet& sheet, int32_t id, const Texture* texture, float scaleX,
                                       float scaleY, float offsetX, float offsetY, bool byImageSize);
// A property block adds a missing property without derived vectors, so it gets "_TexelSize" and
// "_HDR" with its first texture and "_ST" only when scale and offset are set.
void SetPropertyBlockTexture(ShaderPropertySheet& block, int32_t id, const Texture* texture);
