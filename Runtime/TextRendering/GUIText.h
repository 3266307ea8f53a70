#pragma once
// GUIText (class 132): one string drawn on top of every camera with a GUI layer. Its position is
// its transform's world x and y as a viewport position (0..1 of the camera's pixel rectangle); in
// pixel-correct mode it snaps to whole pixels (plus its pixel offset) and draws at the font's own
// pixel size, otherwise it is scaled with the transform and the font's pixel scale. The string is
// laid out through the laid-out text cache (so two cameras in one frame share one entry) and
// drawn with the element's material, else the font's, else the built-in font's.
//
//     GUIText::Placement p;
//     if (text.Place(cameraPixelRect, p))        // what RenderGUIElement hands the draw hook
//         ... p.view, p.projection, p.entry->mesh, p.material
//
// The drawing itself (matrices saved, the projection and view loaded, every pass of the material
// set and the entry's mesh drawn immediately, matrices restored) needs the device's mesh drawing,
// which the player reaches, and is reached through the draw hook. Main thread only.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/IMGUI/GUIElement.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/TextRendering/Font.h"

class Material;

namespace TextRendering
{
struct TextMeshGeneratorCacheEntry;
}

namespace TextRenderingPrivate
{
class GUIText : public GUIElement
{
    VEXRA_DECLARE_OBJECT_CLASS(GUIText, GUIElement)
public:
    GUIText(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    void Reset() override;

    // Where and with what the text draws in a camera's pixel rectangle.
    struct Placement
    {
        const TextRendering::TextMeshGeneratorCacheEntry* entry = nullptr;
        TextRendering::Font* font = nullptr;
        Material* material = nullptr;
        // Pixel-correct: the projection is the camera's pixel matrix of (0, 0, width, height) of
        // pixelRect; otherwise `projection`.
        bool usePixelMatrix = false;
        Rectf pixelRect;
        Matrix4x4f projection;
        Matrix4x4f view;
    };

    // The font and material to draw with, both or neither: the element's own, the font's
    // material when only a font is set, else the built-in font's (reported when it is missing).
    bool GetFontAndMaterial(TextRendering::Font*& font, Material*& material);
    // False when nothing would be drawn (empty text, no font or material, an empty layout).
    bool Place(const Rectf& cameraPixelRect, Placement& placement);
    void RenderGUIElement(const Rectf& cameraPixelRect, PassApplyContext& renderContext) override;
    // In screen pixels (the screen's size, not the camera's rectangle); (0, 0, 0, 0) for an empty
    // text or without a font.
    Rectf GetScreenRect(const Rectf& cameraPixelRect) override;

    core::string m_Text;
    int16_t m_Alignment = 0;   // 0 left, 1 centre, 2 right, 3 the anchor's column
    int16_t m_Anchor = 0;      // 0..8
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    bool m_PixelCorrect = true;
    bool m_RichText = true;
    Vector2f m_PixelOffset = Vector2f(0.0f, 0.0f);
    int32_t m_FontSize = 0;    // 0: the font's size
    int32_t m_FontStyle = 0;
    ColorRGBA32 m_Color{255, 255, 255, 255};
    PPtr<TextRendering::Font> m_Font;
    PPtr<Material> m_Material;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    const TextRendering::TextMeshGeneratorCacheEntry& Layout(TextRendering::Font& font);
};

// Draws a placed GUI text with the render context: set by the player while the text module runs
// (Runtime/Player/GUITextDrawing.h); while unset GUI text is placed but not drawn.
using GUITextDrawHook = void (*)(const GUIText::Placement& placement, PassApplyContext& renderContext);
void SetGUITextDrawHook(GUITextDrawHook hook);
}  // namespace TextRenderingPrivate
