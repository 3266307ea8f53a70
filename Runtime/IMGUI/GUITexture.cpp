/*
 * Draws a texture into a screen rectangle, either stretched whole or as a nine-slice whose borders
 * keep their size, and keeps the process-wide GUI materials. DrawGUITexture turns the rectangles
 * into vertices and indices through BuildGUITextureGeometry, copies them into a dynamic vertex
 * buffer chunk and draws that chunk once for each chosen material pass. The materials sit in
 * static slots that are filled on first request and emptied by ReleaseGUIMaterials; a later
 * request fills them again.
 */
#include "Runtime/IMGUI/GUITexture.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/VertexData/VertexChannelLayout.h"

namespace
{
// A process-wide material and its instance id: the object model may destroy it first (at
// shutdown), so it is used and freed only while the id still names it.
struct MaterialSlot
{
    Material* material = nullptr;
    int32_t instanceID = 0;
    Material* Live() const
    {
        // The stored pointer is only compared, not dereferenced, until the id lookup confirms it,
        // so a material destroyed elsewhere reads as null here.
        return material != nullptr && Object::IDToPointer(instanceID) == material ? material : nullptr;
    }
};
MaterialSlot s_TextureMaterial, s_BlendMaterial, s_BlitMaterial, s_TextMaterial;

constexpr uint32_t kGUIMaterialHideFlags = 61;

Material* MaterialFromShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(core::string(name)) : nullptr;
    if (shader == nullptr)
        return nullptr;
    return Material::CreateMaterial(shader, kGUIMaterialHideFlags);
}

// Lazily made (again once gone); a material whose shader is missing is looked for again on the
// next call. The clip-aware ones make sure of the clip texture.
Material* SlotMaterial(MaterialSlot& slot, const char* shader, bool clipAware)
{
    if (Material* live = slot.Live())
        return live;
    slot.material = MaterialFromShader(shader);
    // Id 0 goes with a null material, so a failed creation leaves the slot empty and Live returns
    // null.
    slot.instanceID = slot.material != nullptr ? slot.material->GetInstanceID() : 0;
    if (clipAware)
        EnsureGUIClipTexture();
    return slot.material;
}

// The offsets must match GUITextureVertex, whose size is the stride when drawing: three position
// floats take bytes 0 to 11, the four colour bytes 12 to 15, and the two texture coordinates start
// at 16.
VertexChannelLayout GUITextureLayout()
{
    VertexChannelLayout layout{};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kVertexChannelColor] = ChannelInfo{0, 12, kChannelFormatUNorm8, 4};
    layout.channels[kVertexChannelTexCoord0] = ChannelInfo{0, 16, kChannelFormatFloat, 2};
    return layout;
}

// The 9-slice's triangles: each cell with lower-left vertex i gives (i, i+4, i+1), (i+1, i+4, i+5).
constexpr uint16_t kNineSliceIndices[54] = {
    0, 4, 1, 1, 4, 5,   1, 5, 2, 2, 5, 6,     2, 6, 3, 3, 6, 7,
    4, 8, 5, 5, 8, 9,   5, 9, 6, 6, 9, 10,    6, 10, 7, 7, 10, 11,
    8, 12, 9, 9, 12, 13, 9, 13, 10, 10, 13, 14, 10, 14, 11, 11, 14, 15,
};
// The nine-slice pattern with two vertices to a row instead of four, which keeps the same winding.
constexpr uint16_t kQuadIndices[6] = {0, 2, 1, 1, 2, 3};
}  // namespace

GUITextureGeometry BuildGUITextureGeometry(const Rectf& screen, const Rectf& source, float tx, float ty, float uScale,
                                           float vScale, int32_t left, int32_t right, int32_t top, int32_t bottom,
                                           ColorRGBA32 color)
{
    // Both edges are rounded to whole pixels, not the width, so rectangles that share an edge
    // still meet: x 10.4 and width 20.3 give 10 and 31, and a neighbour starting at 30.7 also
    // starts at 31.
    const float x0 = std::floor(screen.x + 0.5f), x1 = std::floor(screen.x + screen.width + 0.5f);
    const float y0 = std::floor(screen.y + 0.5f), y1 = std::floor(screen.y + screen.height + 0.5f);
    const float uLeft = uScale * source.x, uRight = uScale * (source.x + source.width);
    // The low v belongs to y1, the larger screen y, so the source's lower edge lands at the bottom
    // when y grows downwards.
    const float vLow = vScale * source.y, vHigh = vScale * (source.y + source.height);
    GUITextureGeometry geometry;
    // One non-zero border is enough for the nine-slice. Cells of a zero border then have no area
    // and draw nothing.
    if (left == 0 && right == 0 && top == 0 && bottom == 0)
    {
        geometry.vertices = {{x0, y1, 0, color, uLeft, vLow},
                             {x1, y1, 0, color, uRight, vLow},
                             {x0, y0, 0, color, uLeft, vHigh},
                             {x1, y0, 0, color, uRight, vHigh}};
        geometry.indices.assign(std::begin(kQuadIndices), std::end(kQuadIndices));
        return geometry;
    }
    const float xs[4] = {x0, x0 + left, x1 - right, x1};
    // Borders count pixels on screen and texels in the texture, so corners are drawn one texel to
    // a pixel while the middle stretches: left 4 with tx 1/64 moves u by 0.0625.
    const float us[4] = {uLeft, uLeft + left * tx, uRight - right * tx, uRight};
    // Rows run from the bottom edge up, in step with vs, so the bottom border comes before the top
    // one. The index table relies on this order.
    const float ys[4] = {y1, y1 - bottom, y0 + top, y0};
    const float vs[4] = {vLow, vLow + bottom * ty, vHigh - top * ty, vHigh};
    geometry.vertices.reserve(16);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            geometry.vertices.push_back({xs[column], ys[row], 0, color, us[column], vs[row]});
    geometry.indices.assign(std::begin(kNineSliceIndices), std::end(kNineSliceIndices));
    return geometry;
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int32_t left, int32_t right,
                    int32_t top, int32_t bottom, ColorRGBA32 color, Material* material, int32_t pass)
{
    Material* defaultMaterial = GetGUITextureMaterial();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    if (material == nullptr)
        material = defaultMaterial;
    if (material == nullptr || !IsGfxDevice())
        return;
    float tx = 1.0f, ty = 1.0f;
    texture->GetTexelSize(tx, ty);
    // Texel size times data size is 1 when the two agree. Otherwise it scales the source rectangle
    // to the part holding data: a tx of 1/128 with width 100 gives about 0.78.
    const float uScale = tx * static_cast<float>(texture->GetDataWidth());
    const float vScale = ty * static_cast<float>(texture->GetDataHeight());
    const int32_t passCount = material->GetPassCount();
    // A negative pass gets through this check and means every pass in the loop below.
    if (pass >= passCount)
    {
        ErrorString(Format("Invalid pass number (%d) for Graphics.DrawTexture. Material=%s, npasses=%d", pass,
                           material->GetName(), passCount)
                        .c_str());
        return;
    }
    const GUITextureGeometry geometry = BuildGUITextureGeometry(screenRect, sourceRect, tx, ty, uScale, vScale, left,
                                                                right, top, bottom, color);
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    const uint32_t vertexCount = static_cast<uint32_t>(geometry.vertices.size());
    const uint32_t indexCount = static_cast<uint32_t>(geometry.indices.size());
    if (!vbo.GetChunk(sizeof(GUITextureVertex), vertexCount, indexCount, kPrimitiveTriangles, &chunk))
        return;
    // Vertices and indices must be written before ReleaseChunk ends the writing; the handle is
    // still used for drawing afterwards.
    std::memcpy(chunk.vertexData, geometry.vertices.data(), vertexCount * sizeof(GUITextureVertex));
    std::memcpy(chunk.indexData, geometry.indices.data(), indexCount * sizeof(uint16_t));
    vbo.ReleaseChunk(chunk, vertexCount, indexCount);
    static const int32_t s_MainTex = ShaderPropertyName::Find("_MainTex");
    // This changes the material itself, which may be shared between draws, so the texture is set
    // again on each call and before SetPass.
    material->SetTexture(s_MainTex, texture);
    // The vertices already carry the final texture coordinates, so a scale or offset left on the
    // material would shift the image.
    material->SetTextureScaleAndOffset(s_MainTex, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    constexpr uint32_t kPositionColorUV0 = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) |
                                           (1u << kVertexChannelTexCoord0);
    VertexDeclaration* declaration = device.GetVertexDeclaration(GUITextureLayout());
    for (int32_t i = 0; i < passCount; ++i)
    {
        if (pass >= 0 && pass != i)
            continue;
        // A pass that cannot be set is skipped, and the remaining ones are still drawn from the
        // same chunk.
        if (material->SetPass(i, GetDefaultPassContext()) < 0)
            continue;
        vbo.DrawChunk(chunk, kPositionColorUV0, sizeof(GUITextureVertex), declaration, nullptr, 0);
    }
}

Material* GetGUITextureMaterial() { return SlotMaterial(s_TextureMaterial, "Hidden/Internal-GUITexture", false); }
Material* GetGUIBlendMaterial() { return SlotMaterial(s_BlendMaterial, "Hidden/Internal-GUITextureClip", true); }
Material* GetGUIBlitMaterial() { return SlotMaterial(s_BlitMaterial, "Hidden/Internal-GUITextureBlit", true); }
Material* GetGUITextMaterial() { return SlotMaterial(s_TextMaterial, "Hidden/Internal-GUITextureClipText", true); }

void FillGUIClipTexture(uint8_t* alpha, int32_t width, int32_t height)
{
    // The outermost ring of texels gets 0 and the inside 255: at 4 by 4 only the middle four are
    // 255, and at a width or height of 2 or less none are. The buffer must hold width * height
    // bytes.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            alpha[y * width + x] = x != 0 && y != 0 && x != width - 1 && y != height - 1 ? 255 : 0;
}

void EnsureGUIClipTexture()
{
    // The texture object (FillGUIClipTexture's alpha, set as "_GUIClipTexture") is not made yet:
    // the GUI shaders that sample it are not among the built-in resources.
}

void ReleaseGUIMaterials()
{
    for (MaterialSlot* slot : {&s_TextureMaterial, &s_BlendMaterial, &s_BlitMaterial, &s_TextMaterial})
    {
        // Only a material that still exists is deleted, but each slot is reset either way, so
        // calling this twice does no harm.
        if (Material* live = slot->Live())
            Object::Delete(live);
        *slot = MaterialSlot();
    }
}
