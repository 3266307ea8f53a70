/*
 * Turns one on-screen string into a placement (font, material, laid-out mesh, projection and view)
 * and hands it to a draw hook. RenderGUIElement calls Place, which resolves font and material,
 * lays the text out through the cache and builds the matrices; GetScreenRect goes through the same
 * first steps but answers with a rectangle in screen pixels. Both branch on m_PixelCorrect:
 * whole-pixel positions, or viewport units scaled by the transform. The hook is the one piece of
 * state the elements share here, and it must be set before anything is drawn.
 */
#include "Runtime/TextRendering/GUIText.h"

#include <cmath>

#include "Runtime/Core/Containers/Utf16Text.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/TextRendering/StoredColor32.h"
#include "Runtime/TextRendering/TextMeshGeneratorCache.h"
#include "Runtime/Textures/ScreenManager.h"

namespace TextRenderingPrivate
{
namespace
{
// Constant-initialised, so a hook set from another file's static initialiser is not overwritten
// later.
constinit GUITextDrawHook s_DrawHook = nullptr;

// Null when the element has no game object; the callers then fall back to the origin or to a scale
// of one.
Transform* TransformOf(const GUIText& text)
{
    GameObject* go = text.GetGameObjectPtr();
    return go != nullptr ? static_cast<Transform*>(go->GetTransform()) : nullptr;
}

Vector3f WorldPosition(const GUIText& text)
{
    const Transform* transform = TransformOf(text);
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

// The transform's scale times the font's pixel scale, a twentieth, with y turned down.
Vector2f TransformScale(const GUIText& text, const TextRendering::Font& font)
{
    const Transform* transform = TransformOf(text);
    const Vector3f s = transform != nullptr ? transform->GetLossyScale() : Vector3f(1.0f, 1.0f, 1.0f);
    const float k = font.GetImpl().m_PixelScale;
    // A transform scale of 2 and a pixel scale of 1 give (0.1, -0.1).
    return Vector2f(s.x * k * 0.05f, s.y * k * -0.05f);
}

Matrix4x4f Translation(float x, float y)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, 0.0f));
    return m;
}

Matrix4x4f Scale(float x, float y)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, 1.0f));
    return m;
}
}  // namespace

// A second call replaces the first hook, and null turns drawing off again.
void SetGUITextDrawHook(GUITextDrawHook hook) { s_DrawHook = hook; }

VEXRA_IMPLEMENT_OBJECT_CLASS(GUIText)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(GUIText)

void GUIText::Reset()
{
    // Text, font, material, font size, style, colour and the rich-text flag are not touched here
    // and keep their values.
    Super::Reset();
    m_Anchor = 0;
    m_Alignment = 0;
    m_PixelCorrect = true;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
    m_PixelOffset = Vector2f(0.0f, 0.0f);
}

// Go by the return value: on false, font may already hold the element's own font while material is
// still null.
bool GUIText::GetFontAndMaterial(TextRendering::Font*& font, Material*& material)
{
    font = m_Font.Get();
    material = m_Material.Get();
    if (font != nullptr && material == nullptr)
        material = font->GetDefaultMaterial();
    if (font == nullptr || material == nullptr)
    {
        TextRendering::Font* builtin = TextRendering::GetBuiltinFont();
        if (builtin == nullptr)
        {
            VEXRA_REPORT("Couldn't load default font!", kLogModeLog, 0);
            return false;
        }
        Material* builtinMaterial = builtin->GetDefaultMaterial();
        if (builtinMaterial == nullptr)
        {
            VEXRA_REPORT("Couldn't load default font material!", kLogModeLog, 0);
            return false;
        }
        // Only the missing half is replaced, so an element with a material but no font draws the
        // built-in font with its own material.
        if (font == nullptr)
            font = builtin;
        if (material == nullptr)
            material = builtinMaterial;
    }
    return true;
}

// Every property that shapes the layout is part of the request, so a change to one of them asks
// for a different layout. The converted text lives only until the return; the reference is to the
// cache's entry.
const TextRendering::TextMeshGeneratorCacheEntry& GUIText::Layout(TextRendering::Font& font)
{
    const Utf16Text text(m_Text.c_str(), MemLabel::Font);
    return TextRendering::TextMeshGeneratorCache::Get(text.text(), text.length(), &font.GetImpl(), m_Anchor, m_Alignment,
                                                      m_RichText, m_PixelCorrect, m_Color, m_FontSize, 0.0f,
                                                      m_TabSize, m_LineSpacing, 1.0f, m_FontStyle);
}

bool GUIText::Place(const Rectf& r, Placement& placement)
{
    // The text is tested first, so an empty element never reports a missing built-in font.
    if (m_Text.empty() || !GetFontAndMaterial(placement.font, placement.material))
        return false;
    const TextRendering::TextMeshGeneratorCacheEntry& entry = Layout(*placement.font);
    if (entry.mesh == nullptr || entry.mesh->GetVertexCount() == 0)
        return false;
    // Borrowed from the cache, not owned by the placement.
    placement.entry = &entry;
    const Vector2f o = TextRendering::TextMeshGeneratorCacheEntry::GetBlockOffset(entry, m_Alignment, m_PixelCorrect);
    const Vector3f p = WorldPosition(*this);
    placement.usePixelMatrix = m_PixelCorrect;
    if (m_PixelCorrect)
    {
        placement.pixelRect = Rectf(0.0f, 0.0f, r.width, r.height);
        placement.projection.SetOrtho(0.0f, r.width, 0.0f, r.height, -1.0f, 100.0f);
        // Adding a half before floor rounds to the nearest pixel: 0.5 of a width of 801 is 400.5
        // and lands on 401.
        const float x = std::floor(p.x * r.width + m_PixelOffset.x + 0.5f);
        const float y = std::floor(p.y * r.height + m_PixelOffset.y + 0.5f);
        // The rightmost factor acts first: shift by the block offset, flip y because the layout
        // runs downwards, then move to the snapped position.
        placement.view = Translation(x, y) * Scale(1.0f, -1.0f) * Translation(o.x, -o.y);
    }
    else
    {
        // One unit spans the whole viewport, so the transform's position serves as it is; the
        // rectangle and m_PixelOffset play no part in this mode.
        placement.projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        const Vector2f s = TransformScale(*this, *placement.font);
        placement.view = Translation(p.x + o.x * s.x, p.y - o.y * s.y) * Scale(s.x, s.y);
    }
    return true;
}

void GUIText::RenderGUIElement(const Rectf& cameraPixelRect, PassApplyContext& renderContext)
{
    Placement placement;
    // Place runs even without a hook, so the text is still laid out. The placement is a local, so
    // a hook must not keep a reference to it.
    if (Place(cameraPixelRect, placement) && s_DrawHook != nullptr)
        s_DrawHook(placement, renderContext);
}

Rectf GUIText::GetScreenRect(const Rectf&)
{
    TextRendering::Font* font = nullptr;
    Material* material = nullptr;
    if (m_Text.empty() || !GetFontAndMaterial(font, material))
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const TextRendering::TextMeshGeneratorCacheEntry& entry = Layout(*font);
    const float w = entry.textRect.width, h = entry.textRect.height;
    const Vector2f o = TextRendering::TextMeshGeneratorCacheEntry::GetBlockOffset(entry, 0, false);
    const float W = static_cast<float>(GetScreenManager().GetWidth());
    const float H = static_cast<float>(GetScreenManager().GetHeight());
    const Vector3f p = WorldPosition(*this);
    if (m_PixelCorrect)
    {
        const float x = std::floor(W * p.x + m_PixelOffset.x + 0.5f) + o.x;
        const float y = std::floor(H * p.y + m_PixelOffset.y + 0.5f) + o.y;
        // The position is the block's top and a Rectf starts at its bottom: a top of 300 and a
        // height of 20 give y = 280.
        return Rectf(x, y - h, w, h);
    }
    const Vector2f s = TransformScale(*this, *font);
    const float x = (o.x * s.x + p.x) * W;
    const float y = (p.y - o.y * s.y) * H;
    const float width = w * s.x * W;
    const float b = h * s.y * H;
    // The scale's y is normally negative, so b is too, and the rectangle is turned to a positive
    // height: y = 300 and b = -60 become y = 240, height 60.
    return b < 0.0f ? Rectf(x, y + b, width, -b) : Rectf(x, y, width, b);
}

template <class TransferFunction>
void GUIText::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text");
    // The string's length is arbitrary, so the stream is realigned before the fixed-size fields.
    // The order of these calls is the stored layout and must not change.
    transfer.Align();
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_PixelOffset, "m_PixelOffset", kTransferAsCompactValue);
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    // Wraps m_Color by reference, so reading writes straight into the member.
    TextRendering::StoredColor32 color{m_Color};
    transfer.Transfer(color, "m_Color");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText");
}
}  // namespace TextRenderingPrivate
