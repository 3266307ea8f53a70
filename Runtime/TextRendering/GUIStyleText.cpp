// What the immediate-mode GUI's styles need of fonts and laid-out text: the font of an instance
// id, the built-in default font, a font's size and line spacing, a layout's text size, an image's
// size, whether a font has a character, and the drawing of a laid-out text with the GUI text material. Installed while the text
// module runs.
#include "Runtime/BatchRendering/MeshDrawing.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/IMGUI/GUITexture.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/VertexData/VertexChannelLayout.h"
#include "Runtime/IMGUI/GUIStyleDraw.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGeneratorCache.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Textures/Texture.h"

namespace TextRendering
{
namespace
{
Font* FontOf(int32_t instanceID) { return PPtr<Font>::FromInstanceID(instanceID).GetIfLoaded(); }

// Logs the failure and still returns null, so callers have to handle a missing font.
Font* DefaultFont()
{
    Font* font = GetBuiltinFont();
    if (font == nullptr)
        ErrorString("Couldn't load default font or font material!");
    return font;
}

// Succeeds unconditionally, since the caller already holds the font; ImageSize, which has to
// resolve an id first, can fail.
bool FontMetrics(Font& font, int32_t& size, float& lineSpacing)
{
    size = font.m_FontSize;
    lineSpacing = font.m_LineSpacing;
    return true;
}

Vector2f TextSize(const TextMeshGeneratorCacheEntry& entry)
{
    return Vector2f(entry.textRect.width, entry.textRect.height);
}

// Takes a single UTF-16 unit, so characters outside the 16-bit range cannot be asked for here.
bool FontHasCharacter(Font& font, char16_t character) { return font.GetImpl().HasCharacter(character); }

// When the id resolves to no texture the result is false and size is left untouched.
bool ImageSize(int32_t instanceID, Vector2f& size)
{
    Texture* texture = PPtr<Texture>::FromInstanceID(instanceID).GetIfLoaded();
    if (texture == nullptr)
        return false;
    size = Vector2f(static_cast<float>(texture->GetDataWidth()), static_cast<float>(texture->GetDataHeight()));
    return true;
}
// The laid-out mesh, moved to the text rectangle by the view matrix, pass by pass.
void DrawText(const GUIStyle& style, const Rectf& rect, TextMeshGeneratorCacheEntry& text, const ColorRGBAf& color)
{
    // Without a material, a mesh or a graphics device nothing is drawn, and no state has been
    // changed yet.
    Material* material = GetGUITextMaterial();
    if (material == nullptr || text.mesh == nullptr || !IsGfxDevice())
        return;
    // The property ids are looked up on the first draw and kept for later ones.
    static const int32_t s_Color = ShaderPropertyName::Find("_Color");
    static const int32_t s_MainTex = ShaderPropertyName::Find("_MainTex");
    // The text material is shared between draws, so colour and font texture are set for each text,
    // and before SetPass applies the material.
    material->SetColor(s_Color, color);
    // An instance id of 0 means the style names no font, and the built-in font's texture is used.
    if (Font* font = style.m_Font.instanceID != 0 ? FontOf(style.m_Font.instanceID) : GetBuiltinFont())
        material->SetTexture(s_MainTex, font->GetImpl().GetTexturePointer());
    GfxDevice& device = GetGfxDevice();
    // Both matrices are saved before the first change and restored after the last pass, so later
    // drawing sees the same state. A return added in between would have to restore them too.
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    const Vector2f offset = TextMeshGeneratorCacheEntry::GetRawTextOffset(text, rect);
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(offset.x, offset.y, 0.0f));
    // The translation replaces the view matrix rather than being multiplied onto it. The mesh's
    // vertices stay as they are, so one cached layout can be drawn at different positions.
    device.SetViewMatrix(moved);
    constexpr uint32_t kPositionColorUV0 = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) |
                                           (1u << kVertexChannelTexCoord0);
    // A negative result from SetPass means the pass was not applied, and the mesh is not drawn for
    // it.
    for (int32_t pass = 0; pass < material->GetPassCount(); ++pass)
        if (material->SetPass(pass, GetDefaultPassContext()) >= 0)
            DrawMeshThroughDynamicVBO(kPositionColorUV0, *text.mesh);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}
}  // namespace

void InstallGUIStyleText()
{
    // The current table is copied, changed and set again, so that entries belonging to others
    // survive.
    GUIStyleResources resources = GetGUIStyleResources();
    resources.getFont = &FontOf;
    resources.getDefaultFont = &DefaultFont;
    resources.getFontMetrics = &FontMetrics;
    resources.getTextSize = &TextSize;
    resources.getImageSize = &ImageSize;
    resources.drawText = &DrawText;
    resources.fontHasCharacter = &FontHasCharacter;
    SetGUIStyleResources(resources);
}

// Clears exactly the callbacks that InstallGUIStyleText sets; one added there must be added here
// too, or it would stay reachable after the text module has stopped.
void RemoveGUIStyleText()
{
    GUIStyleResources resources = GetGUIStyleResources();
    resources.getFont = nullptr;
    resources.getDefaultFont = nullptr;
    resources.getFontMetrics = nullptr;
    resources.getTextSize = nullptr;
    resources.getImageSize = nullptr;
    resources.drawText = nullptr;
    resources.fontHasCharacter = nullptr;
    SetGUIStyleResources(resources);
}
}  // namespace TextRendering
