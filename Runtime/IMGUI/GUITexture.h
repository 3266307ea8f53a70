#pragma once
// Screen-space texture drawing: a texture into a screen rectangle as one quad, or as a 9-slice
// grid when borders are given, with a vertex colour and a material, through the device's dynamic
// vertex buffer (no buffer is made per draw). Coordinates are those of the current projection
// (GUI points during a GUI repaint). The GUI materials are made from their built-in hidden shaders
// on first use and kept for the process; the clip texture (16 x 16 alpha, transparent outer ring)
// is made with the first clip-aware material.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"

class Material;
class Texture;

// One vertex as drawn: position (z 0), 8-bit colour, texture coordinate.
struct GUITextureVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(GUITextureVertex) == 24, "interleaved position, colour and uv");

// The quad or 9-slice of a draw. texelSize and uvScale are the texture's (uvScale is 1 for an
// unpadded texture); borders in texture pixels.
struct GUITextureGeometry
{
    std::vector<GUITextureVertex> vertices;
    std::vector<uint16_t> indices;
};
GUITextureGeometry BuildGUITextureGeometry(const Rectf& screenRect, const Rectf& sourceRect, float texelSizeX,
                                           float texelSizeY, float uScale, float vScale, int32_t left, int32_t right,
                                           int32_t top, int32_t bottom, ColorRGBA32 color);

// Draws the texture (a null one is reported); material null: the GUI texture material; pass -1:
// every pass, a pass past the material's count is reported and nothing is drawn.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int32_t left, int32_t right,
                    int32_t top, int32_t bottom, ColorRGBA32 color, Material* material, int32_t pass);

// The GUI materials (null while their shader is not found) and the clip texture.
Material* GetGUITextureMaterial();
Material* GetGUIBlendMaterial();
Material* GetGUIBlitMaterial();
Material* GetGUITextMaterial();
void EnsureGUIClipTexture();
// Deletes the GUI materials (the module's clean-up and tests, before the object model stops).
void ReleaseGUIMaterials();
// The clip texture's alpha: 255 inside, 0 on the outermost ring.
void FillGUIClipTexture(uint8_t* alpha, int32_t width, int32_t height);
