// The text widget: its settings, its two generators, its geometry and its layout sizes.
#include "UI/Graphics/Text.h"

#include "UI/Core/CanvasRebuildQueue.h"
#include "UI/Graphics/VertexHelper.h"

namespace VexraEngine::UI
{
void Text::Construct()
{
    // The settings must exist before the font is read or set, since both go through this object.
    fontSettings = FontSettings::Defaults();
    content = CV_LIT(u"");
    renderGenerator = nullptr;
    layoutGenerator = nullptr;
    suppressFontNotice = false;
    quadScratch = cv::Array<UIVertex>::New(4);
    MaskedGraphic::Construct();
    set_UseMeshPath(false);
}

void Text::set_fontAsset(Font* value)
{
    // Engine-object equality: a destroyed font equals none.
    Font* current = fontSettings->m_FontAsset;
    const bool currentLive = cv::Ref<Font>(current) != nullptr;
    const bool valueLive = cv::Ref<Font>(value) != nullptr;
    // Two fonts that are both missing or destroyed count as the same, so swapping one for the
    // other marks nothing.
    if (currentLive == valueLive && (!currentLive || current == value))
        return;
    // Untracked while the settings still hold the old font and tracked again once they hold the
    // new one, so that the tracker sees the right font each time.
    FontRebuildTracker::Untrack(this);
    fontSettings->m_FontAsset = value;
    FontRebuildTracker::Track(this);
    MarkAllDirty();
}

void Text::set_content(cv::Str value)
{
    // Null and empty text are treated as one, and null is stored as the empty string.
    const bool empty = value.Get() == nullptr || value.Get()->Length() == 0;
    const bool wasEmpty = content.Get() == nullptr || content.Get()->Length() == 0;
    if (empty)
    {
        if (wasEmpty)
            return;
        content = CV_LIT(u"");
        MarkGeometryDirty();
        return;
    }
    if (!wasEmpty && content == value)
        return;
    content = value;
    MarkGeometryDirty();
    // New text changes the preferred width and height as well as the glyphs.
    MarkLayoutDirty();
}

TextGenerator* Text::get_renderGenerator()
{
    if (renderGenerator == nullptr)
    {
        const int32_t length = content.Get() != nullptr ? content.Get()->Length() : 0;
        // The text's length at first use only sizes the generator; later texts reuse the same one.
        renderGenerator = length > 0 ? TextGenerator::Create(length) : TextGenerator::Create();
    }
    return renderGenerator;
}

TextGenerator* Text::get_layoutGenerator()
{
    // Kept apart from the render generator, so that measuring with other extents does not replace
    // the glyphs meant for drawing.
    if (layoutGenerator == nullptr)
        layoutGenerator = TextGenerator::Create();
    return layoutGenerator;
}

Texture* Text::DrawTexture()
{
    Font* font = get_fontAsset();
    // The glyphs live in the font material's texture, so that one comes first; any missing link in
    // the chain falls through to the next choice.
    if (cv::Ref<Font>(font) != nullptr)
        if (Material* material = font->get_material(); cv::Ref<Material>(material) != nullptr)
            if (Texture* texture = material->get_mainTexture(); cv::Ref<Texture>(texture) != nullptr)
                return texture;
    if (cv::Ref<Material>(customMaterial) != nullptr)
        return customMaterial->get_mainTexture();
    return Graphic::DrawTexture();
}

float Text::get_pixelsPerUnit()
{
    Canvas* canvas = OwningCanvas();
    if (cv::Ref<Canvas>(canvas) == nullptr)
        return 1.0f;
    Font* font = get_fontAsset();
    // A dynamic font's glyphs are made at the canvas scale, so that scale is also the ratio of
    // generated pixels to local units.
    if (cv::Ref<Font>(font) == nullptr || font->get_dynamic())
        return canvas->get_scaleFactor();
    const int32_t fontSize = font->get_fontSize();
    if (fontSettings->m_PointSize <= 0 || fontSize <= 0)
        return 1.0f;
    // A fixed font keeps the size it was made at: 32 drawn at a point size of 16 gives 2 pixels
    // per unit, which OnPopulateMesh divides out again.
    return static_cast<float>(fontSize) / static_cast<float>(fontSettings->m_PointSize);
}

TextGenerationSettings Text::BuildSettings(Vector2f extents)
{
    TextGenerationSettings settings;
    settings.extents = extents;
    Font* font = get_fontAsset();
    // Sizes are passed only for dynamic fonts; a fixed font is scaled through scaleFactor alone.
    if (cv::Ref<Font>(font) != nullptr && font->get_dynamic())
    {
        settings.fontSize = fontSettings->m_PointSize;
        settings.bestFitMinSize = fontSettings->m_AutoFitMin;
        settings.bestFitMaxSize = fontSettings->m_AutoFitMax;
    }
    settings.textAnchor = fontSettings->m_Anchor;
    settings.generationFlagA = fontSettings->m_GeometryAlign;
    settings.scaleFactor = get_pixelsPerUnit();
    settings.color = get_Tint();
    settings.font = font;
    settings.pivot = GetRectTransform()->get_pivot();
    settings.richText = fontSettings->m_Markup;
    settings.lineSpacing = fontSettings->m_LineGap;
    settings.fontStyle = fontSettings->m_Style;
    settings.bestFit = fontSettings->m_AutoFit;
    settings.updateBounds = false;
    settings.horizontalOverflow = fontSettings->m_HorizontalWrap;
    settings.verticalOverflow = fontSettings->m_VerticalWrap;
    return settings;
}

Vector2f Text::AnchorPivot(TextAnchor anchor)
{
    const int32_t code = static_cast<int32_t>(anchor);
    if (code < 0 || code > 8)
        return Vector2f(0.0f, 0.0f);
    // The codes run row by row from the top left: 5 is column 2, row 1, which gives (1, 0.5), and
    // 0 gives (0, 1).
    return Vector2f(static_cast<float>(code % 3) * 0.5f, 1.0f - static_cast<float>(code / 3) * 0.5f);
}

void Text::OnFontAtlasRebuilt()
{
    // The flag is up while OnPopulateMesh generates, so a rebuild set off by that very text does
    // not start its geometry again from within.
    if (cv::Ref<Text>(this) == nullptr || suppressFontNotice)
        return;
    // Done even when inactive, because the cached glyph uvs refer to the atlas as it was.
    get_renderGenerator()->Invalidate();
    if (!IsActive())
        return;
    // The rebuild queue is already running, so the geometry is applied at once and not queued.
    if (CanvasRebuildQueue::IsRebuildingGraphics() || CanvasRebuildQueue::IsRebuildingLayout())
        ApplyGeometry();
    else
        MarkAllDirty();
}

void Text::ApplyGeometry()
{
    if (cv::Ref<Font>(get_fontAsset()) == nullptr)
        return;
    Graphic::ApplyGeometry();
}

void Text::OnPopulateMesh(VertexHelper* builder)
{
    if (cv::Ref<Font>(get_fontAsset()) == nullptr)
        return;
    suppressFontNotice = true;
    const Rectf r = GetRectTransform()->get_rect();
    const TextGenerationSettings settings = BuildSettings(Vector2f(r.width, r.height));
    TextGenerator* generator = get_renderGenerator();
    generator->PopulateWithErrors(content, settings, get_gameObject());
    cv::List<UIVertex>* verts = generator->get_verts();
    // The generator's last four vertices are left out, so an output of four or fewer draws
    // nothing.
    const int32_t n = verts->get_Count() - 4;
    const float unit = 1.0f / get_pixelsPerUnit();
    builder->Clear();
    if (n > 0)
    {
        const UIVertex& first = (*verts)[0];
        const Vector2f origin(first.position.x * unit, first.position.y * unit);
        // Only the first vertex is snapped, and its shift is applied to all: 10.3 snapped to 10
        // moves every glyph by -0.3 and keeps their spacing.
        const Vector2f snapped = SnapPointToPixels(origin);
        const Vector2f offset(snapped.x - origin.x, snapped.y - origin.y);
        const bool moves = offset.x * offset.x + offset.y * offset.y >= 9.9999994e-11f;
        for (int32_t i = 0; i < n; ++i)
        {
            const int32_t k = i & 3;
            UIVertex vertex = (*verts)[i];
            vertex.position.x *= unit;
            vertex.position.y *= unit;
            vertex.position.z *= unit;
            if (moves)
            {
                vertex.position.x += offset.x;
                vertex.position.y += offset.y;
            }
            (*quadScratch)[k] = vertex;
            // Vertices arrive four to a glyph quad, and the scratch is handed over when its fourth
            // is filled.
            if (k == 3)
                builder->AppendQuad(quadScratch);
        }
    }
    // Must be reached on every path that raised the flag, or later atlas rebuilds would be
    // ignored.
    suppressFontNotice = false;
}

void Text::OnEnable()
{
    MaskedGraphic::OnEnable();
    // Atlas rebuilds are not followed while disabled, so glyphs cached before then may be out of
    // date.
    get_renderGenerator()->Invalidate();
    FontRebuildTracker::Track(this);
}

void Text::OnDisable()
{
    FontRebuildTracker::Untrack(this);
    MaskedGraphic::OnDisable();
}

void Text::Reset()
{
    // Goes through the setter, so that tracking and the dirty marks follow the font.
    set_fontAsset(Resources::GetBuiltinResource<Font>(CV_LIT(u"Arial.ttf")));
}

float Text::GetWidthPreferred()
{
    // The generator measures in its scaled pixels, so the result is divided back: 200 at 2 pixels
    // per unit is 100.
    return get_layoutGenerator()->GetPreferredWidth(content, BuildSettings(Vector2f(0.0f, 0.0f))) /
           get_pixelsPerUnit();
}

float Text::GetHeightPreferred()
{
    // The height depends on where lines wrap, so the current width is passed and only the height
    // is left at zero.
    return get_layoutGenerator()->GetPreferredHeight(content, BuildSettings(Vector2f(SnappedRect().width, 0.0f))) /
           get_pixelsPerUnit();
}
}  // namespace VexraEngine::UI
