/*
 * Draws and measures GUI styles and runs the controls built on them: labels, buttons, toggles and
 * text fields. A control takes its id, reads the event filtered for that id, and either changes
 * the shared hot and keyboard controls or, on repaint, draws. Drawing picks one state of the
 * style, paints its background, then a text field's highlight, then text and image as
 * PlaceGUIContent arranged them. Measuring and cursor lookup go through the same TextFor as
 * drawing, so positions agree with what is shown. Fonts, image sizes and text drawing come from
 * callbacks that must be set first.
 */
#include "Runtime/IMGUI/GUIStyleDraw.h"

#include <algorithm>
#include <cmath>

#include "Kits/Unicode/Utf.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUITextEditor.h"
#include "Runtime/IMGUI/GUITexture.h"
#include "Runtime/IMGUI/ITextRendering.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Platform/Keyboard.h"
#include "Runtime/TimeAndInput/InputManager.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// The callbacks are tested for null where they are used: without them images and text measure 0
// and no text is drawn, while textures go to DrawGUITexture.
GUIStyleResources s_Resources;

int32_t ClampNonNegative(int32_t value) { return value < 0 ? 0 : value; }
GUIStyleOffset Sanitize(const GUIStyleOffset& offset)
{
    return GUIStyleOffset{ClampNonNegative(offset.left), ClampNonNegative(offset.right), ClampNonNegative(offset.top),
                          ClampNonNegative(offset.bottom)};
}
// NaN, infinite and negative sizes become 0, which the readers of fixedWidth and fixedHeight take
// as "not fixed".
float SanitizeSize(float value) { return std::isfinite(value) && value > 0.0f ? value : 0.0f; }

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3. Controls that cross the origin while scrolling thus keep an even spacing.
float Round(float value) { return std::floor(value + 0.5f); }

Rectf Shrink(const Rectf& r, const GUIStyleOffset& o)
{
    // The result is not clamped: a width of 10 with 6 on both sides gives -2, so callers must cope
    // with negative sizes.
    return Rectf(r.x + o.left, r.y + o.top, r.width - o.left - o.right, r.height - o.top - o.bottom);
}

ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

ColorRGBA32 To32(const ColorRGBAf& c) { return ColorRGBA32(c); }

bool HasBackground(const GUIStyleState& state)
{
    if (state.m_Background.instanceID == 0)
        return false;
    Vector2f size;
    // An id whose size lookup fails counts as no background, which makes SelectGUIStyleState pass
    // over that state. Without a lookup callback a non-zero id is enough.
    return s_Resources.getImageSize == nullptr || s_Resources.getImageSize(state.m_Background.instanceID, size);
}

Vector2f ImageSize(int32_t image, int32_t imagePosition)
{
    Vector2f size(0.0f, 0.0f);
    // Image position 3 places text alone, so its image measures 0 and takes no room in the
    // layouts.
    if (image == 0 || imagePosition == 3 || s_Resources.getImageSize == nullptr)
        return Vector2f(0.0f, 0.0f);
    if (!s_Resources.getImageSize(image, size))
        return Vector2f(0.0f, 0.0f);
    return size;
}
Vector2f ImageSize(const GUIContent& content, int32_t imagePosition) { return ImageSize(content.image, imagePosition); }

int32_t s_ScriptDefaultFont = 0;

// Tries the style's own font, then the scripts' default, then the default of the resources. A font
// id that no longer resolves falls through to the next choice; the result can still be null.
TextRendering::Font* StyleFont(const GUIStyle& style)
{
    if (s_Resources.getFont != nullptr && style.m_Font.instanceID != 0)
        if (TextRendering::Font* font = s_Resources.getFont(style.m_Font.instanceID))
            return font;
    if (s_Resources.getFont != nullptr && s_ScriptDefaultFont != 0)
        if (TextRendering::Font* font = s_Resources.getFont(s_ScriptDefaultFont))
            return font;
    return s_Resources.getDefaultFont != nullptr ? s_Resources.getDefaultFont() : nullptr;
}

// The laid-out text for a rectangle, or null (no text module, no font, or no text).
TextRendering::TextMeshGeneratorCacheEntry* TextFor(const GUIStyle& style, const GUIState& state, const Rectf& rect,
                                                    std::u16string_view content, int32_t contentImage,
                                                    ColorRGBA32 color)
{
    TextRendering::ITextRendering* text = GetITextRendering();
    if (text == nullptr || content.empty())
        return nullptr;
    TextRendering::Font* font = StyleFont(style);
    if (font == nullptr)
        return nullptr;
    const GUIStyleOffsets offsets = GetSanitizedOffsets(style);
    const Rectf contentRect = Shrink(rect, offsets.padding);
    float wrapWidth = 0.0f;
    if (style.m_WordWrap)
    {
        // Position 2 shows the image alone, so there is no text to wrap.
        if (style.m_ImagePosition == 2)
            return nullptr;
        wrapWidth = contentRect.width;
        if (style.m_ImagePosition == 0)
        {
            const Vector2f image = ImageSize(contentImage, style.m_ImagePosition);
            // An image beside the text takes its scaled width from the wrap width. In a 100 by 20
            // content rectangle a 40 by 40 image is scaled by min(0.5, 2.5) = 0.5 to 20 wide,
            // leaving 80 for the text. This mirrors the shrinking by height in PlaceGUIContent.
            if (image.x > 0.0f && image.y > 0.0f)
                wrapWidth -= Round(image.x * std::clamp(std::min(contentRect.height / image.y, contentRect.width / image.x),
                                                        0.0f, 1.0f));
        }
    }
    // The scale joins the display's pixels per point with that of the top clip, so text is laid
    // out for the size at which it will appear.
    const float scale = state.pixelsPerPoint * state.clip.GetTopScale();
    return &text->GetGenerator(reinterpret_cast<const uint16_t*>(content.data()), static_cast<int32_t>(content.size()),
                               *font, style.m_Alignment, 3, style.m_RichText, true, color, offsets.fontSize, wrapWidth,
                               16.0f, 1.0f, scale, style.m_FontStyle);
}
TextRendering::TextMeshGeneratorCacheEntry* TextFor(const GUIStyle& style, const GUIState& state, const Rectf& rect,
                                                    const GUIContent& content, ColorRGBA32 color)
{
    return TextFor(style, state, rect, content.text, content.image, color);
}

Vector2f TextSize(TextRendering::TextMeshGeneratorCacheEntry* entry)
{
    if (entry == nullptr || s_Resources.getTextSize == nullptr)
        return Vector2f(0.0f, 0.0f);
    return s_Resources.getTextSize(*entry);
}

ColorRGBA32 MeasureColor(const GUIStyle& style, const GUIState& state)
{
    // Forms the same product as the text colour in DrawStyleParts, but with the normal state,
    // since measuring does not know which state will be selected.
    ColorRGBAf color = Multiply(Multiply(state.color, state.contentColor), style.m_Normal.m_TextColor);
    if (state.enabled == 0)
        color.a *= 0.5f;
    return To32(color);
}

// Sets one side of an image to value and scales the other by the same factor.
void ScaleTo(float& side, float& other, float value)
{
    // The other side must be scaled first, while side still holds its old value: 40 by 20 set to
    // 20 gives 20 by 10. A side of 0 is not allowed.
    other = other * value / side;
    side = value;
}

// A texture of the style or content, with the blend material unless a test draws it itself.
void DrawStyleTexture(const Rectf& rect, int32_t texture, const GUIStyleOffset& border, const ColorRGBAf& color)
{
    if (s_Resources.drawTexture != nullptr)
    {
        s_Resources.drawTexture(rect, texture, border, color);
        return;
    }
    // A texture that is not loaded draws nothing; drawing does not trigger a load.
    Texture* pointer = PPtr<Texture>::FromInstanceID(texture).GetIfLoaded();
    if (pointer == nullptr)
        return;
    if (Material* blend = GetGUIBlendMaterial())
        DrawGUITexture(rect, pointer, Rectf(0, 0, 1, 1), border.left, border.right, border.top, border.bottom,
                       ColorRGBA32(color), blend, -1);
}

const GUIContent s_NoContent;
}  // namespace

void SetGUIStyleResources(const GUIStyleResources& resources) { s_Resources = resources; }
void SetGUIStyleDefaultFont(int32_t fontInstanceID) { s_ScriptDefaultFont = fontInstanceID; }
int32_t GetGUIStyleDefaultFont() { return s_ScriptDefaultFont; }
const GUIStyleResources& GetGUIStyleResources() { return s_Resources; }

// Drawing and measuring both read the stored offsets and sizes through here, so a negative padding
// cannot make the two disagree. The content and clip offsets are not included because they may be
// negative.
GUIStyleOffsets GetSanitizedOffsets(const GUIStyle& style)
{
    GUIStyleOffsets result;
    result.border = Sanitize(style.m_Border);
    result.margin = Sanitize(style.m_Margin);
    result.padding = Sanitize(style.m_Padding);
    result.overflow = Sanitize(style.m_Overflow);
    result.fontSize = ClampNonNegative(style.m_FontSize);
    result.fixedWidth = SanitizeSize(style.m_FixedWidth);
    result.fixedHeight = SanitizeSize(style.m_FixedHeight);
    return result;
}

const GUIContent& GUIContentOrNone(const GUIContent* content)
{
    if (content != nullptr)
        return *content;
    WarningString("GUIContent is null. Use GUIContent.none.");
    // A static empty content, so the returned reference stays valid after the call.
    return s_NoContent;
}

GUIContentPlacement PlaceGUIContent(const Rectf& contentRect, Vector2f image, Vector2f text, int32_t imagePosition,
                                    int32_t alignment, const Vector2f& offset)
{
    GUIContentPlacement placement;
    float iw = image.x, ih = image.y;
    const float tw = text.x, th = text.y;
    auto scaleImage = [&](float k) {
        iw = Round(iw * k);
        ih = Round(ih * k);
    };
    float W = 0.0f, H = 0.0f;
    switch (imagePosition)
    {
        case 0:
            // Only the image gives way, and it is never enlarged. For a 100 by 20 rectangle, a 40
            // by 40 image and a 50 by 16 text, the factor is min(50/40, 20/40) = 0.5, so the image
            // becomes 20 by 20 and the block 70 by 20.
            if (iw > 0.0f)
                scaleImage(std::clamp(std::min((contentRect.width - tw) / iw, contentRect.height / ih), 0.0f, 1.0f));
            W = iw + tw;
            H = std::max(th, ih);
            break;
        case 1:
            // Stacked, the text's height is set aside before the image is fitted into what
            // remains. With no height left the factor is clamped to 0 and the image disappears.
            if (iw > 0.0f)
                scaleImage(std::clamp(std::min(contentRect.width / iw, (contentRect.height - th) / ih), 0.0f, 1.0f));
            W = std::max(tw, iw);
            H = ih + th;
            break;
        case 2:
            if (iw > 0.0f)
                scaleImage(std::min({contentRect.width / iw, contentRect.height / ih, 1.0f}));
            W = iw;
            H = ih;
            break;
        case 3:
            W = tw;
            H = th;
            break;
        // An unknown image position places nothing.
        default:
            return placement;
    }
    static constexpr float kH[9] = {0, 0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 1};
    static constexpr float kV[9] = {0, 0, 0, 0.5f, 0.5f, 0.5f, 1, 1, 1};
    // The alignment counts through three rows of three: 5 gives h = 1 and v = 0.5, the right edge
    // at middle height. Values outside 0 to 8 fall back to the top left.
    const float h = alignment >= 0 && alignment <= 8 ? kH[alignment] : 0.0f;
    const float v = alignment >= 0 && alignment <= 8 ? kV[alignment] : 0.0f;
    // The block as a whole is aligned and rounded. In the example above with alignment 4, x = 0.5
    // * (100 - 70) = 15 and y = 0. A block wider than the rectangle starts left of it when
    // centred.
    const float x = Round(offset.x + contentRect.x + h * (contentRect.width - W));
    const float y = Round(offset.y + contentRect.y + v * (contentRect.height - H));
    switch (imagePosition)
    {
        case 0:
            if (iw > 0.0f)
                placement.imageRect = Rectf(x, y + (H - ih) * 0.5f, iw, ih);
            // The text begins one unit after the image: at 15 + 20 + 1 = 36 in the example, and 2
            // down, since it is centred in the block's height of 20. That extra unit is not
            // counted in W.
            if (tw > 0.0f)
                placement.textRect = Rectf(iw > 0.0f ? x + iw + 1.0f : x, y + (H - th) * 0.5f, tw, th);
            break;
        case 1:
            // Image and text are each centred in the block's width, whatever the alignment of the
            // block itself.
            if (iw > 0.0f)
                placement.imageRect = Rectf(Round(x + (W - iw) * 0.5f), y, iw, ih);
            if (tw > 0.0f)
                placement.textRect = Rectf(Round(x + (W - tw) * 0.5f), y + ih, tw, th);
            break;
        case 2:
            if (iw > 0.0f)
                placement.imageRect = Rectf(Round(x + (W - iw) * 0.5f), y, iw, ih);
            break;
        default:
            if (tw > 0.0f)
                placement.textRect = Rectf(x, y, tw, th);
            break;
    }
    // The size before clipping, from which DrawStyleParts tells whether the content overflows.
    placement.size = Vector2f(W, H);
    return placement;
}

const GUIStyleState& SelectGUIStyleState(const GUIStyle& style, const GUIState& state, bool hover, bool active,
                                         bool on, bool focused)
{
    const bool disabled = state.enabled == 0;
    const GUIStyleState& hoverState = on ? style.m_OnHover : style.m_Hover;
    const GUIStyleState& focusedState = on ? style.m_OnFocused : style.m_Focused;
    const GUIStyleState& activeState = on ? style.m_OnActive : style.m_Active;
    // The tests below run from weakest to strongest, each one overwriting the last: hover, then
    // focus, then active. A state without a background is never picked by them, so its text colour
    // alone has no effect.
    const GUIStyleState* s = nullptr;
    if (hover && HasBackground(hoverState))
        s = &hoverState;
    if (focused)
    {
        // A focused control whose focused state has no background looks hovered, even when the
        // mouse is elsewhere.
        if (HasBackground(focusedState))
            s = &focusedState;
        else if (HasBackground(hoverState))
            s = &hoverState;
    }
    // A pressed control shows as active only while the mouse is over it, so dragging off a held
    // button lets its look fall back.
    if (hover && active && HasBackground(activeState))
        s = &activeState;
    if (!on)
    {
        if (disabled)
            return style.m_Normal;
        return s != nullptr && HasBackground(*s) ? *s : style.m_Normal;
    }
    // A control that is on falls back in two steps: to the on-normal state, and from there to the
    // plain normal state when that has no background either. The returned reference points into
    // the style, which must outlive it.
    if (disabled || s == nullptr || !HasBackground(*s))
        s = &style.m_OnNormal;
    return HasBackground(*s) ? *s : style.m_Normal;
}

namespace
{
// What a text field draws between its background and its content: the cursor or the selection.
struct TextHighlight
{
    // Equal positions mean a cursor; different ones mean a selection, or the composing text when
    // composition is set. Either may be the larger.
    int32_t cursor = 0, last = 0;
    bool composition = false;
    bool cursorShown = true;
    ColorRGBAf cursorColor, selectionColor;
};
void DrawTextHighlight(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                       const GUIStyleState& selected, const TextHighlight& highlight);

// The padded rectangle shifted by the content and clip offsets, inside the visible rectangle.
Rectf TextClipRect(const GUIStyle& style, const Rectf& contentRect, const Rectf& visible)
{
    // For a scrolled field the two offsets cancel: a scroll of 30 puts -30 in the content offset
    // and +30 in the clip offset, so the text moves while its clip rectangle stays.
    const float x = contentRect.x + style.m_ContentOffset.x + style.m_ClipOffset.x;
    const float y = contentRect.y + style.m_ContentOffset.y + style.m_ClipOffset.y;
    const float x0 = std::max(x, visible.x), y0 = std::max(y, visible.y);
    const float x1 = std::min(x + contentRect.width, visible.x + visible.width);
    const float y1 = std::min(y + contentRect.height, visible.y + visible.height);
    // Rectangles that do not meet give a width or height of 0, which both callers read as nothing
    // to draw.
    return Rectf(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

// The selected state's background, the highlight when given, and the content of rect (already
// rounded), clipped to the visible rectangle (and to the padded rectangle for clipping styles whose
// content does not fit).
void DrawStyleParts(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                    const GUIStyleState& selected, const TextHighlight* highlight)
{
    const GUIStyleOffsets offsets = GetSanitizedOffsets(style);
    const Rectf& visible = state.clip.GetVisibleRect();
    const bool disabled = state.enabled == 0;
    const GUIClipRecord* top = state.clip.GetTop();
    // With no clip pushed there is no matrix to undo, so the identity is used.
    const Matrix4x4f& inverse = top != nullptr ? top->inverseMatrix : Matrix4x4f::identity;
    SetGUIClipTextureMatrix(visible, inverse);
    if (HasBackground(selected))
    {
        ColorRGBAf color = Multiply(state.color, state.backgroundColor);
        if (disabled)
            color.a *= 0.5f;
        // The overflow enlarges the background alone; text and image are still placed from the
        // original rectangle.
        const GUIStyleOffset& o = offsets.overflow;
        DrawStyleTexture(Rectf(rect.x - o.left, rect.y - o.top, rect.width + o.left + o.right,
                               rect.height + o.top + o.bottom),
                         selected.m_Background.instanceID, offsets.border, color);
    }
    // Drawn after the background and before the content, so that a selection lies behind the
    // letters.
    if (highlight != nullptr)
        DrawTextHighlight(style, state, rect, content, selected, *highlight);
    ColorRGBAf contentColor = Multiply(state.color, state.contentColor);
    // The state's text colour tints the text but not the image, which takes only the GUI's own
    // colours.
    ColorRGBAf textColor = Multiply(selected.m_TextColor, contentColor);
    if (disabled)
    {
        contentColor.a *= 0.5f;
        textColor.a *= 0.5f;
    }
    TextRendering::TextMeshGeneratorCacheEntry* text =
        style.m_ImagePosition != 2 ? TextFor(style, state, rect, content, To32(textColor)) : nullptr;
    const Vector2f textSize = TextSize(text);
    const Vector2f imageSize = ImageSize(content, style.m_ImagePosition);
    const Rectf contentRect = Shrink(rect, offsets.padding);
    const GUIContentPlacement placement =
        PlaceGUIContent(contentRect, imageSize, textSize, style.m_ImagePosition, style.m_Alignment, style.m_ContentOffset);
    bool clipChanged = false;
    // Content that fits keeps the wider visible clip. Otherwise text and image are both cut at the
    // padded rectangle: a 120 wide block in a 100 wide rectangle loses what sticks out.
    if (style.m_TextClipping != 0 && (placement.size.x > contentRect.width || placement.size.y > contentRect.height))
    {
        const Rectf clip = TextClipRect(style, contentRect, visible);
        // Returning here needs no restore, because the clip has not been changed yet.
        if (clip.width == 0.0f || clip.height == 0.0f)
            return;
        SetGUIClipTextureMatrix(clip, inverse);
        clipChanged = true;
    }
    if (text != nullptr && placement.textRect.width != 0.0f && s_Resources.drawText != nullptr)
        s_Resources.drawText(style, placement.textRect, *text, textColor);
    if (placement.imageRect.width != 0.0f)
        DrawStyleTexture(placement.imageRect, content.image, GUIStyleOffset{}, contentColor);
    // Later draws rely on the clip of the visible rectangle, so the narrower one must not be left
    // behind.
    if (clipChanged)
        SetGUIClipTextureMatrix(visible, inverse);
}

int32_t WhiteTextureID()
{
    Texture2D* white = GetWhiteTexture();
    return white != nullptr ? white->GetInstanceID() : 0;
}

void DrawHighlightRect(const Rectf& rect, const ColorRGBAf& color)
{
    // A white texture times the colour gives the plain colour, so highlights go through the same
    // drawing path as textures.
    DrawStyleTexture(rect, WhiteTextureID(), GUIStyleOffset{}, color);
}

void DrawTextHighlight(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                       const GUIStyleState& selected, const TextHighlight& highlight)
{
    if (state.enabled == 0)
        return;
    const float lineHeight = GUIStyleOps::GetLineHeight(style);
    const Rectf contentRect = Shrink(rect, GetSanitizedOffsets(style).padding);
    // A clipping style keeps the highlight of a scrolled text inside its padded rectangle.
    const Rectf& visible = state.clip.GetVisibleRect();
    const GUIClipRecord* top = state.clip.GetTop();
    const Matrix4x4f& inverse = top != nullptr ? top->inverseMatrix : Matrix4x4f::identity;
    // The function returns from several places; the destructor puts the visible clip back at each
    // of them. The pointers stay null until the clip is narrowed, so otherwise nothing is
    // restored.
    struct ClipScope
    {
        const Rectf* restore = nullptr;
        const Matrix4x4f* inverse = nullptr;
        ~ClipScope()
        {
            if (restore != nullptr)
                SetGUIClipTextureMatrix(*restore, *inverse);
        }
    } clipScope;
    if (style.m_TextClipping == 1)
    {
        const Rectf clip = TextClipRect(style, contentRect, visible);
        if (clip.width == 0.0f || clip.height == 0.0f)
            return;
        SetGUIClipTextureMatrix(clip, inverse);
        clipScope.restore = &visible;
        clipScope.inverse = &inverse;
    }
    // Positions of the drawn (scrolled) text: the cursor positions less the clip offset.
    auto at = [&](int32_t index) {
        // GetCursorPixelPosition adds both offsets, which cancel for a scrolled style. Taking the
        // clip offset away again leaves the shift of the drawn text, such as -30 for a scroll of
        // 30.
        return GUIStyleOps::GetCursorPixelPosition(style, state, rect, content, index) - style.m_ClipOffset;
    };
    int32_t cursor = highlight.cursor;
    if (highlight.composition)
    {
        // The composition underline: one strip per line from the first to the last position.
        const ColorRGBAf color = Multiply(Multiply(selected.m_TextColor, state.color), state.contentColor);
        // The strip is 3 percent of the line's height but at least 1 thick, with its lower edge at
        // 95 percent. A 20 high line gives a strip from 18 to 19.
        const float thickness = std::max(lineHeight * 0.03f, 1.0f);
        const Vector2f start = at(std::min(highlight.cursor, highlight.last));
        const Vector2f end = at(std::max(highlight.cursor, highlight.last));
        float y = start.y, x = start.x;
        // Each line before the last is underlined to the right edge, and the next starts at the
        // left. The small tolerance keeps a rounding error from adding a line, and the test for a
        // positive line height prevents an endless loop when there is no font.
        while (y < end.y - 0.01f && lineHeight > 0.0f)
        {
            DrawHighlightRect(Rectf(x, y + lineHeight * 0.95f - thickness, contentRect.x + contentRect.width + 1.0f - x,
                                    thickness),
                              color);
            y += std::ceil(lineHeight);
            x = contentRect.x;
        }
        DrawHighlightRect(Rectf(x, y + lineHeight * 0.95f - thickness, end.x + 1.0f - x, thickness), color);
        // Makes both ends equal, so the code below draws a cursor after the composing text and not
        // a selection over it.
        cursor = highlight.last;
    }
    if (cursor == highlight.last)
    {
        if (!highlight.cursorShown)
            return;
        Vector2f position = at(cursor);
        // At the end of the text a cursor on the right edge would fall just outside the field; it
        // is moved back by its own width.
        if (cursor >= static_cast<int32_t>(content.text.size()) && position.x >= rect.x + rect.width)
            position.x -= 1.0f;
        DrawHighlightRect(Rectf(position.x, position.y, 1.0f, lineHeight), Multiply(highlight.cursorColor, state.color));
        return;
    }
    const ColorRGBAf color = Multiply(highlight.selectionColor, state.color);
    const Vector2f start = at(std::min(cursor, highlight.last));
    const Vector2f end = at(std::max(cursor, highlight.last));
    // On one line the selection is a single rectangle, one unit wider than the distance: from 10
    // to 30 it is 21 wide.
    if (start.y == end.y)
    {
        DrawHighlightRect(Rectf(start.x, start.y, end.x - start.x + 1.0f, lineHeight), color);
        return;
    }
    DrawHighlightRect(Rectf(start.x, start.y, contentRect.x + contentRect.width - start.x, lineHeight), color);
    // The full lines between the first and the last. With 20 high lines, a start at 0 and an end
    // at 60, it begins at 20 and is 40 high; for two adjacent lines its height is 0.
    DrawHighlightRect(Rectf(contentRect.x, start.y + lineHeight, contentRect.width, end.y - start.y - lineHeight),
                      color);
    // A selection that ends at the very start of a line leaves no one-unit sliver there.
    if (end.x != contentRect.x)
        DrawHighlightRect(Rectf(contentRect.x, end.y, end.x - contentRect.x + 1.0f, lineHeight), color);
}

// The selected state's background, the highlight when given, and the content, in the rectangle
// rounded point by point (its width and height too).
void DrawHighlighted(const GUIStyle& style, GUIState& state, const Rectf& position, const GUIContent& content,
                     bool isHover, bool isActive, bool on, bool hasKeyboardFocus, const TextHighlight* highlight)
{
    const GUIStyleOffsets offsets = GetSanitizedOffsets(style);
    // Here the width is rounded by itself, where Draw rounds the right edge: x 0.4 with width 10.3
    // becomes 0 and 10 here, but 0 and 11 in Draw.
    const Rectf rect(Round(position.x), Round(position.y),
                     Round(offsets.fixedWidth != 0.0f ? offsets.fixedWidth : position.width),
                     Round(offsets.fixedHeight != 0.0f ? offsets.fixedHeight : position.height));
    const GUIStyleState& selected = SelectGUIStyleState(style, state, isHover, isActive, on, hasKeyboardFocus);
    DrawStyleParts(style, state, rect, content, selected, highlight);
}
}  // namespace

namespace GUIStyleOps
{
void Draw(const GUIStyle& style, GUIState& state, const Rectf& position, const GUIContent& content, bool isHover,
          bool isActive, bool on, bool hasKeyboardFocus)
{
    const GUIStyleOffsets offsets = GetSanitizedOffsets(style);
    const float x = Round(position.x), y = Round(position.y);
    // Rounding the edges and not the width makes two controls that share an edge meet exactly,
    // with no gap or overlap.
    const float right = Round(position.x + (offsets.fixedWidth != 0.0f ? offsets.fixedWidth : position.width));
    const float bottom = Round(position.y + (offsets.fixedHeight != 0.0f ? offsets.fixedHeight : position.height));
    const Rectf& visible = state.clip.GetVisibleRect();
    // Skips controls wholly above or below the visible rectangle, which saves laying out their
    // text in long scrolled lists. One that just touches the edge is still drawn, and horizontal
    // position is not tested.
    if (bottom < visible.y || y > visible.y + visible.height)
        return;
    const GUIStyleState& selected =
        SelectGUIStyleState(style, state, isHover && state.control->canHover, isActive, on, hasKeyboardFocus);
    DrawStyleParts(style, state, Rectf(x, y, right - x, bottom - y), content, selected, nullptr);
}

void DrawWithTextSelection(const GUIStyle& style, GUIState& state, const Rectf& position, const GUIContent& content,
                           bool isHover, bool isActive, bool on, bool hasKeyboardFocus, bool drawSelectionAsComposition,
                           int32_t firstPosition, int32_t lastPosition, const ColorRGBAf& cursorColor,
                           const ColorRGBAf& selectionColor)
{
    TextHighlight highlight;
    highlight.cursor = firstPosition;
    highlight.last = lastPosition;
    highlight.composition = drawSelectionAsComposition;
    highlight.cursorColor = cursorColor;
    highlight.selectionColor = selectionColor;
    // Without keyboard focus no highlight is passed, so neither cursor nor selection appears. The
    // cursor does not blink on this path, as cursorShown keeps its default.
    DrawHighlighted(style, state, position, content, isHover, isActive, on, hasKeyboardFocus,
                    hasKeyboardFocus ? &highlight : nullptr);
}

void DrawCursor(const GUIStyle& style, GUIState& state, const Rectf& position, const GUIContent& content,
                int32_t index, const ColorRGBAf& cursorColor)
{
    if (state.enabled == 0)
        return;
    const Vector2f at = GetCursorPixelPosition(style, state, position, content, index) - style.m_ClipOffset;
    DrawHighlightRect(Rectf(at.x, at.y, 1.0f, GetLineHeight(style)), Multiply(cursorColor, state.color));
}

Vector2f GetCursorPixelPosition(const GUIStyle& style, GUIState& state, const Rectf& position,
                                const GUIContent& content, int32_t index)
{
    TextRendering::TextMeshGeneratorCacheEntry* text = TextFor(style, state, position, content, MeasureColor(style, state));
    const Rectf contentRect = Shrink(position, GetSanitizedOffsets(style).padding);
    const Vector2f offset = style.m_ContentOffset + style.m_ClipOffset;
    // Empty text has no layout, so its cursor stands at the corner of the padded rectangle. This
    // is also the answer without a font or text module.
    if (text == nullptr)
        return Vector2f(contentRect.x, contentRect.y) + offset;
    // An index beyond either end is moved to that end, so a cursor left over from a longer text is
    // accepted.
    const int32_t clamped = std::clamp(index, 0, static_cast<int32_t>(content.text.size()));
    return GetITextRendering()->GetCursorPosition(*text, contentRect, clamped) + offset;
}

int32_t GetCursorStringIndex(const GUIStyle& style, GUIState& state, const Rectf& position, const GUIContent& content,
                             const Vector2f& point)
{
    TextRendering::TextMeshGeneratorCacheEntry* text = TextFor(style, state, position, content, MeasureColor(style, state));
    if (text == nullptr)
        return 0;
    const Rectf contentRect = Shrink(position, GetSanitizedOffsets(style).padding);
    // The reverse of GetCursorPixelPosition: the offsets added there are taken off the point here.
    // A change to one must be made in the other, or clicks land beside the drawn letters.
    const int32_t index = GetITextRendering()->GetCursorIndex(*text, contentRect,
                                                              point - style.m_ContentOffset - style.m_ClipOffset);
    return std::clamp(index, 0, static_cast<int32_t>(content.text.size()));
}

int32_t GetNumCharactersThatFitWithinWidth(const GUIStyle& style, const std::u16string& text, float width)
{
    TextRendering::ITextRendering* rendering = GetITextRendering();
    TextRendering::Font* font = StyleFont(style);
    if (rendering == nullptr || font == nullptr)
        return 0;
    const GUIStyleOffsets offsets = GetSanitizedOffsets(style);
    // The width is that of the whole control, so the padding comes off first: 100 with 4 on both
    // sides leaves 92 for characters.
    return rendering->GetCharacterIndexAtWidth(*font, reinterpret_cast<const uint16_t*>(text.data()),
                                               static_cast<int32_t>(text.size()), offsets.fontSize, style.m_FontStyle,
                                               width - static_cast<float>(offsets.padding.left + offsets.padding.right));
}

void DrawControl(const GUIStyle& style, GUIState& state, const Rectf& position, const GUIContent& content,
                 int32_t controlID, bool on)
{
    const bool mouseInside = GUIRectContains(position, state.event->mousePosition);
    const int32_t hot = state.control->hotControl;
    bool hover = false;
    if (mouseInside && state.clip.IsMouseInside())
    {
        // Set for a mouse over the control even when another control is hot, so the GUI still
        // counts as having taken the mouse.
        state.mouseUsed = 1;
        // While some control is held, no other one lights up under the mouse.
        hover = controlID == hot || hot == 0;
    }
    // Keyboard focus shows only when the GUI is enabled and the display allows it; keyboardControl
    // alone is not enough.
    const bool focus = controlID == state.keyboardControl && state.enabled != 0 && state.keyboardFocusAllowed != 0;
    Draw(style, state, position, content, hover, controlID == hot && mouseInside && state.enabled != 0, on, focus);
    if (!content.tooltip.empty())
    {
        // A held control keeps its tooltip even when the mouse has left it. Later controls
        // overwrite earlier ones, so where they overlap the one drawn last gives the text.
        if (controlID == hot || hover)
            state.mouseTooltip = content.tooltip;
        if (focus)
            state.keyboardTooltip = content.tooltip;
    }
}

void DoLabel(GUIState& state, const Rectf& position, const GUIContent& content, const GUIStyle& style)
{
    // A label takes no control id, so adding or removing one does not shift the ids of the
    // controls around it.
    if (state.event->type != kEventRepaint)
        return;
    Draw(style, state, position, content, false, false, false, false);
    if (!content.tooltip.empty() && GUIRectContains(position, state.event->mousePosition) &&
        GUIRectContains(state.clip.GetVisibleRect(), state.event->mousePosition))
        state.mouseTooltip = content.tooltip;
}

namespace
{
bool DoClickable(GUIState& state, int32_t hint, const Rectf& position, const GUIContent& content,
                 const GUIStyle& style, bool on)
{
    // The id is taken for every event type, before the switch, so that the record cursor moves
    // alike in each pass. The native focus type keeps these controls out of the tab order.
    const int32_t id = state.GetControlID(hint, kGUIFocusNative, position);
    InputEvent& event = *state.event;
    GUIControlState& control = *state.control;
    switch (GetEventTypeForControl(state, id))
    {
        case kEventMouseDown:
            // A press only makes the control hot; the click is reported at the release.
            CaptureMouseIfInside(state, id, position);
            return false;
        case kEventMouseUp:
            if (control.hotControl != id)
                return false;
            // Let go before the position is tested: releasing outside cancels the click, but the
            // control must stop being hot, or it would go on holding the mouse.
            control.hotControl = 0;
            event.type = kEventUsed;
            if (GUIRectContains(position, event.mousePosition))
            {
                state.changed = 1;
                return true;
            }
            return false;
        case kEventMouseDrag:
            // Drags of a held button are used up so that controls behind it do not react to them.
            if (control.hotControl == id)
                event.type = kEventUsed;
            return false;
        case kEventKeyDown:
            // Character 32, the space, presses the control that has the keyboard.
            if (event.character == 32 && state.keyboardControl == id)
            {
                event.type = kEventUsed;
                state.changed = 1;
                return true;
            }
            return false;
        case kEventRepaint:
            DrawControl(style, state, position, content, id, on);
            return false;
        default:
            return false;
    }
}
}  // namespace

bool DoButton(GUIState& state, const Rectf& position, const GUIContent& content, const GUIStyle& style)
{
    // The hint must differ from those of the toggle and the text field, since a record is matched
    // by hint alone and equal hints would let one kind take over another's id.
    constexpr int32_t kButtonHint = 2001146706;
    return DoClickable(state, kButtonHint, position, content, style, false);
}

bool DoToggle(GUIState& state, const Rectf& position, bool value, const GUIContent& content, const GUIStyle& style)
{
    constexpr int32_t kToggleHint = 0x546f676c;
    // The new value is only returned; the caller has to store it and pass it in at the next call,
    // or the toggle springs back.
    return DoClickable(state, kToggleHint, position, content, style, value) ? !value : value;
}
}  // namespace GUIStyleOps

namespace
{
// Text the platform hands over (the on-screen keyboard's, the input method's); false, reported
// once for each such text, when it is not UTF-8.
bool Utf16OfPlatformText(const std::string& utf8, std::u16string& out, const char* what)
{
    // Cleared first, so a failed conversion leaves an empty text and not an old one.
    out.clear();
    if (unicode::IsWellFormedUtf8(utf8.data(), utf8.size()))
    {
        unicode::AppendUtf16(out, utf8.data(), utf8.size());
        return true;
    }
    static std::string s_LastReported;
    // Only the last bad text is remembered. That is enough to keep a field which reads the same
    // text at every repaint from filling the log.
    if (utf8 != s_LastReported)
    {
        s_LastReported = utf8;
        ErrorString((std::string(what) + " is not UTF-8 text; the text field ignores it").c_str());
    }
    return false;
}


void CutToLength(std::u16string& text, int32_t maxLength)
{
    // A negative maximum means no limit, and 0 empties the text. The length is counted in UTF-16
    // units.
    if (maxLength >= 0 && text.size() > static_cast<size_t>(maxLength))
        text.resize(static_cast<size_t>(maxLength));
}

// What a field shows: a password as one mask character per character.
void AssignShown(std::u16string& shown, const std::u16string& text, char16_t mask)
{
    // The mask has the same length as the text, so cursor and selection positions hold for both.
    if (mask != 0)
        shown.assign(text.size(), mask);
    else
        shown = text;
}

bool HoldsScreenKeyboard(const GUIState& state, int32_t id)
{
    return state.control->keyboardFieldDisplay == state.displayIndex && state.control->keyboardFieldID == id;
}

void ReleaseScreenKeyboard(GUIState& state)
{
    state.control->keyboardFieldDisplay = -1;
    state.control->keyboardFieldID = -1;
}

std::u16string CompositionString()
{
    const InputManager* input = GetInputManagerIfExists();
    std::u16string composition;
    // Without an input manager, or when its text is not valid, the result is empty, which the
    // callers read as "nothing is being composed".
    if (input != nullptr)
        Utf16OfPlatformText(std::string(input->GetCompositionString().c_str()), composition,
                            "The input method's composition string");
    return composition;
}

// Scrolls one axis so that [cursor, cursor + extent) lies inside [scroll, scroll + visible); a
// text that fits is not scrolled.
void ScrollAxis(float& scroll, float cursor, float extent, float visible, float textSize)
{
    if (textSize <= visible || visible <= 0.0f)
    {
        scroll = 0.0f;
        return;
    }
    // With 100 visible of a 250 long text and a cursor at 180 of extent 1, the scroll goes from 0
    // to 81. Moving the cursor back to 50 then sets it to 50; between those edges the scroll stays
    // put.
    if (cursor + extent > scroll + visible)
        scroll = cursor + extent - visible;
    if (cursor < scroll)
        scroll = cursor;
    // Pulls the view back when deleting has shortened the text. The added extent leaves room for
    // the cursor behind the last letter; the early return guarantees that the upper bound is above
    // 0.
    scroll = std::clamp(scroll, 0.0f, textSize + extent - visible);
}

// The focused field's scroll offset for its cursor, measured on the unscrolled text.
void UpdateScrollOffset(GUITextEditor& editor, const GUIStyle& style, GUIState& state, const Rectf& position,
                        const GUIContent& shown)
{
    TextRendering::TextMeshGeneratorCacheEntry* text = TextFor(style, state, position, shown, MeasureColor(style, state));
    if (text == nullptr)
    {
        editor.scrollOffset = Vector2f(0.0f, 0.0f);
        return;
    }
    const Rectf contentRect = Shrink(position, GetSanitizedOffsets(style).padding);
    const Vector2f size = TextSize(text);
    const int32_t index = std::clamp(editor.cursor, 0, static_cast<int32_t>(shown.text.size()));
    // Made relative to the content corner, as ScrollAxis counts from the start of the text.
    const Vector2f at = GetITextRendering()->GetCursorPosition(*text, contentRect, index) -
                        Vector2f(contentRect.x, contentRect.y);
    // The cursor is 1 wide across, and one line high in the vertical case below.
    ScrollAxis(editor.scrollOffset.x, at.x, 1.0f, contentRect.width, size.x);
    if (editor.multiline)
        ScrollAxis(editor.scrollOffset.y, at.y, GUIStyleOps::GetLineHeight(style), contentRect.height, size.y);
    else
        editor.scrollOffset.y = 0.0f;
}

bool FontTakes(const GUIStyle& style, char16_t c)
{
    // Without the callback everything from 32 up is accepted, which still keeps control characters
    // out of the text.
    if (s_Resources.fontHasCharacter == nullptr)
        return c >= 32;
    TextRendering::Font* font = StyleFont(style);
    return font != nullptr && s_Resources.fontHasCharacter(*font, c);
}

// The touch form: a press opens the on-screen keyboard, repaints take its text back.
bool DoTouchTextField(GUIState& state, int32_t id, const Rectf& position, std::u16string& text, int32_t maxLength,
                      bool multiline, const GUIStyle& style, const GUITextFieldOptions& options)
{
    InputEvent& event = *state.event;
    GUIControlState& control = *state.control;
    switch (GetEventTypeForControl(state, id))
    {
        case kEventRepaint:
        {
            bool changed = false;
            if (HoldsScreenKeyboard(state, id))
            {
                std::u16string typed;
                if (Utf16OfPlatformText(IOSKeyboardGetText(), typed, "The on-screen keyboard's text"))
                {
                    // Cut before comparing: an overlong keyboard text would otherwise differ from
                    // the stored one at each repaint and report a change every time.
                    CutToLength(typed, maxLength);
                    changed = typed != text;
                    if (changed)
                        text = std::move(typed);
                }
                // The shared changed flag is raised when the keyboard closes, while the return
                // value reports each difference as it is typed.
                if (IOSKeyboardIsDone())
                {
                    ReleaseScreenKeyboard(state);
                    state.changed = 1;
                }
            }
            GUIContent content;
            AssignShown(content.text, text, options.maskCharacter);
            GUIStyleOps::DrawControl(style, state, position, content, id, false);
            return changed;
        }
        case kEventMouseDown:
            if (!GUIRectContains(position, event.mousePosition))
                return false;
            control.hotControl = id;
            control.keyboardFieldDisplay = state.displayIndex;   // a field that held it lets it go
            control.keyboardFieldID = id;
            state.keyboardControl = id;
            IOSKeyboardSetParams(0, 1, multiline ? 1 : 0, options.maskCharacter != 0 ? 1 : 0, 0, unicode::Utf8Of(text).c_str(),
                                 "");
            RequestKeyboardShow();
            event.type = kEventUsed;
            return false;
        case kEventMouseUp:
            // The press made the field hot; holding it past the release would keep every other
            // control from hovering.
            if (control.hotControl == id)
            {
                control.hotControl = 0;
                event.type = kEventUsed;
            }
            return false;
        default:
            return false;
    }
}
}  // namespace

bool GUICursorBlinkShown(float flashSpeed, double now, double lastInputTime)
{
    // Written as a negation so that NaN also gives a steady cursor, as 0 and negative speeds do.
    if (!(flashSpeed > 0.0f))
        return true;
    const double phase = (now - lastInputTime) * static_cast<double>(flashSpeed);
    // Shown for the first half of each cycle, counted from the last input. At speed 2 the phase is
    // 0.4 after 0.2 s (shown), 0.6 after 0.3 s (hidden) and 1.0 after 0.5 s (shown), so typing
    // always brings the cursor back.
    return phase - std::floor(phase) < 0.5;
}

namespace GUIStyleOps
{
bool DoTextField(GUIState& state, const Rectf& position, std::u16string& text, int32_t maxLength, bool multiline,
                 const GUIStyle& style, const GUITextFieldOptions& options)
{
    constexpr int32_t kTextFieldHint = 0x54657874;
    const int32_t id = state.GetControlID(kTextFieldHint, kGUIFocusKeyboard, position);
    CutToLength(text, maxLength);
    GUITextEditor& editor = state.GetTextEditor(id);
    editor.multiline = multiline;
    const bool focused = state.keyboardControl == id;
    // Without focus the editor follows the caller's text. Once it has focus the editor's own text
    // leads, and a different text passed in by the caller is not taken over until the focus is
    // lost.
    if (!focused || !editor.hasFocus)
        editor.SetText(text);
    if (focused && !editor.hasFocus)
        editor.OnFocus();
    else if (!focused && editor.hasFocus)
        editor.OnLostFocus();
    if (IOSKeyboardIsAvailable())
        return DoTouchTextField(state, id, position, text, maxLength, multiline, style, options);
    else if (HoldsScreenKeyboard(state, id))
        ReleaseScreenKeyboard(state);

    GUIContent content;
    InputEvent& event = *state.event;
    GUIControlState& control = *state.control;
    // Read once, because the cases below turn the event into a used one, while the scroll update
    // after the switch still needs to know what it was.
    const int64_t type = GetEventTypeForControl(state, id);
    bool changed = false;
    switch (type)
    {
        case kEventMouseDown:
        {
            if (!GUIRectContains(position, event.mousePosition))
                break;
            control.hotControl = id;
            if (state.keyboardControl != id)
            {
                state.keyboardControl = id;
                // Set directly so that the next pass does not reload the text and call OnFocus
                // after the press has placed the cursor.
                editor.hasFocus = true;
            }
            // The hit test must run on the masked text, since the mask's letters have other widths
            // than the real ones.
            AssignShown(content.text, editor.text, options.maskCharacter);
            // The style passed here is not scrolled, so the scroll is added to the mouse instead:
            // a click at 50 with a scroll of 30 looks up 80. Shift keeps the other end of the
            // selection.
            editor.MoveCursorTo(GetCursorStringIndex(style, state, position, content,
                                                     event.mousePosition + editor.scrollOffset),
                                (event.modifiers & kGUIModifierShift) != 0);
            // Comes after the cursor was moved, as the word is chosen at the new cursor.
            if (event.clickCount == 2)
                editor.SelectWordAtCursor();
            else if (event.clickCount >= 3)
                editor.SelectAll();
            event.type = kEventUsed;
            break;
        }
        case kEventMouseUp:
            if (control.hotControl == id)
            {
                control.hotControl = 0;
                event.type = kEventUsed;
            }
            break;
        case kEventMouseDrag:
            // Only the field that took the press follows the drag, also outside its rectangle, and
            // each move extends the selection.
            if (control.hotControl == id)
            {
                AssignShown(content.text, editor.text, options.maskCharacter);
                editor.MoveCursorTo(GetCursorStringIndex(style, state, position, content,
                                                         event.mousePosition + editor.scrollOffset),
                                    true);
                event.type = kEventUsed;
            }
            break;
        case kEventKeyDown:
        {
            if (state.keyboardControl != id)
                break;
            bool textChanged = false;
            // The editor has the first say on a key; only what it declines is treated as typed
            // text.
            if (editor.HandleKeyEvent(event, textChanged))
            {
                event.type = kEventUsed;
                changed = textChanged;
                break;
            }
            const char16_t c = event.character;
            // Tab is left unused so that it can still move the keyboard control to another field.
            if (event.keyCode == kGUIKeyTab || c == u'\t')
                break;
            // Return in a single-line field stays available to the script. With Alt held it passes
            // this test and is inserted.
            if (c == u'\n' && !multiline && (event.modifiers & kGUIModifierAlt) == 0)
                break;
            // A line break needs no glyph, so it skips the font test. Another character the font
            // lacks is not inserted, and its event stays unused.
            if (c == u'\n' || (c != 0 && FontTakes(style, c)))
            {
                editor.ReplaceSelection(std::u16string(1, c));
                changed = true;
                event.type = kEventUsed;
            }
            else if (c == 0)
            {
                // The input method's composing ends: what it replaces goes.
                if (!CompositionString().empty())
                {
                    editor.ReplaceSelection(std::u16string());
                    changed = true;
                }
                event.type = kEventUsed;
            }
            break;
        }
        case kEventRepaint:
            // An unfocused field draws the caller's text through DrawControl, which also handles
            // its tooltip; a focused one draws the editor's text with the highlight.
            if (state.keyboardControl != id)
            {
                AssignShown(content.text, text, options.maskCharacter);
                DrawControl(style, state, position, content, id, false);
            }
            else
            {
                const std::u16string composition = CompositionString();
                TextHighlight highlight;
                highlight.cursorColor = options.cursorColor;
                highlight.selectionColor = options.selectionColor;
                highlight.cursorShown = options.cursorShown;
                if (composition.empty())
                {
                    AssignShown(content.text, editor.text, options.maskCharacter);
                    highlight.cursor = editor.cursor;
                    highlight.last = editor.selectIndex;
                }
                else
                {
                    // The composing text stands in for the selection, underlined.
                    const size_t from = static_cast<size_t>(std::min(editor.cursor, editor.selectIndex));
                    const size_t to = static_cast<size_t>(std::max(editor.cursor, editor.selectIndex));
                    // With "abcd", positions 1 and 3 and the composing text "xy", the field shows
                    // "axyd" and underlines from 1 to 3. The editor's text is not touched until
                    // the input method delivers characters.
                    AssignShown(content.text,
                                editor.text.substr(0, from) + composition + editor.text.substr(to),
                                options.maskCharacter);
                    highlight.cursor = static_cast<int32_t>(from);
                    highlight.last = static_cast<int32_t>(from + composition.size());
                    highlight.composition = true;
                }
                const bool hover = GUIRectContains(position, event.mousePosition) && state.clip.IsMouseInside();
                const bool scrolled = editor.scrollOffset.x != 0.0f || editor.scrollOffset.y != 0.0f;
                // The caller's style is read-only, so the scroll goes into a copy, filled only
                // when needed. It is declared out here because the draw call below refers to it.
                GUIStyle scrolledStyle;
                if (scrolled)
                {
                    scrolledStyle = style;
                    scrolledStyle.m_ContentOffset = scrolledStyle.m_ContentOffset - editor.scrollOffset;
                    scrolledStyle.m_ClipOffset = scrolledStyle.m_ClipOffset + editor.scrollOffset;
                }
                DrawHighlighted(scrolled ? scrolledStyle : style, state, position, content, hover,
                                control.hotControl == id, false, true, &highlight);
            }
            break;
        default:
            break;
    }
    if (changed)
    {
        state.changed = 1;
        text = editor.text;
        // The limit is applied after the insertion, so letters fall off the end: with a maximum of
        // 3, typing x after the a of "abc" gives "axbc" and then "axb". The editor must get the
        // cut text too, or it would bring the rest back at the next key.
        if (maxLength >= 0 && text.size() > static_cast<size_t>(maxLength))
        {
            CutToLength(text, maxLength);
            editor.SetText(text);
        }
        event.type = kEventUsed;
    }
    // Tests the type read before the switch, so events used above still update the scroll. Repaint
    // and layout leave it alone, and a press that has just given the field focus counts already.
    if (type != kEventRepaint && type != kEventLayout && state.keyboardControl == id)
    {
        AssignShown(content.text, editor.text, options.maskCharacter);
        UpdateScrollOffset(editor, style, state, position, content);
    }
    // Repeated in each pass while the field has the keyboard, also in repaints.
    if (state.keyboardControl == id)
        if (InputManager* input = GetInputManagerIfExists())
            input->SetTextFieldInput(true);
    return changed;
}

float GetLineHeight(const GUIStyle& style)
{
    TextRendering::Font* font = StyleFont(style);
    if (font == nullptr || s_Resources.getFontMetrics == nullptr)
        return 0.0f;
    int32_t fontSize = 0;
    float lineSpacing = 0.0f;
    if (!s_Resources.getFontMetrics(*font, fontSize, lineSpacing))
        return 0.0f;
    const int32_t styleSize = ClampNonNegative(style.m_FontSize);
    // Scales the font's spacing to the style's size, capped at 500: a font of size 16 with spacing
    // 20 and a style size of 32 gives 40. A style size of 0 uses the font's own spacing.
    if (styleSize != 0 && fontSize != 0)
        return static_cast<float>(std::min(styleSize, 500)) * lineSpacing / static_cast<float>(fontSize);
    return lineSpacing;
}

Vector2f CalcSizeWithConstraints(const GUIStyle& style, GUIState& state, const GUIContent& content, float maxWidth,
                                 float maxHeight)
{
    return CalcSizeWithConstraints(style, state, content.text, content.image, maxWidth, maxHeight);
}

Vector2f CalcSizeWithConstraints(const GUIStyle& style, GUIState& state, std::u16string_view text, int32_t contentImage,
                                 float maxWidth, float maxHeight)
{
    const GUIStyleOffsets offsets = GetSanitizedOffsets(style);
    // With both sizes fixed the content cannot matter, so no text is laid out.
    if (offsets.fixedWidth != 0.0f && offsets.fixedHeight != 0.0f)
        return Vector2f(offsets.fixedWidth, offsets.fixedHeight);
    Vector2f textSize(0.0f, 0.0f);
    if (!text.empty() && style.m_ImagePosition != 2)
        textSize = TextSize(TextFor(style, state, Rectf(0, 0, 0, 0), text, contentImage, MeasureColor(style, state)));
    const float tw = textSize.x, th = textSize.y;
    Vector2f image = ImageSize(contentImage, style.m_ImagePosition);
    float iw = image.x, ih = image.y;
    float width = 0.0f, height = 0.0f;
    switch (style.m_ImagePosition)
    {
        case 0:
            if (iw > 0.0f)
            {
                // A maximum of 0 means no limit on that axis, here and in the tests below.
                const bool overHeight = ih > maxHeight && maxHeight > 0.0f;
                const bool overWidth = tw + iw > maxWidth && maxWidth > 0.0f;
                if (overHeight && overWidth)
                {
                    // When both limits are passed, the tighter one decides. With limits of 100 by
                    // 20, an 80 by 40 image and a 40 wide text, 20/40 is less than 100/80, so the
                    // image becomes 40 by 20 and the total 80 by 20.
                    if (maxHeight / ih < maxWidth / iw)
                        ScaleTo(ih, iw, maxHeight);
                    else
                        ScaleTo(iw, ih, maxWidth - tw);
                }
                else if (overHeight)
                    ScaleTo(ih, iw, maxHeight);
                else if (overWidth)
                    ScaleTo(iw, ih, maxWidth - tw);
            }
            width = tw + iw;
            height = std::max(th, ih);
            break;
        case 1:
            if (ih > 0.0f)
            {
                const bool overHeight = th + ih > maxHeight && maxHeight > 0.0f;
                const bool overWidth = iw > maxWidth && maxWidth > 0.0f;
                // Stacked, the text keeps its height and the image gets the rest: with a maximum
                // height of 50 and a 16 high text, a 100 by 68 image shrinks to 50 by 34.
                if ((overHeight && overWidth && maxHeight / ih < maxWidth / iw) || (overHeight && !overWidth))
                    ScaleTo(ih, iw, maxHeight - th);
                else if (overWidth)
                    ScaleTo(iw, ih, maxWidth);
            }
            width = std::max(tw, iw);
            height = th + ih;
            break;
        case 2:
            width = iw;
            height = ih;
            break;
        case 3:
            width = tw;
            height = th;
            break;
        default:
            break;
    }
    // Empty content still takes one line, so that an empty text field does not collapse to its
    // padding.
    if (style.m_ImagePosition != 2 && contentImage == 0 && text.empty())
        height = GetLineHeight(style);
    // A fixed size already includes the padding; a measured one has it added. Margin and overflow
    // belong to neither.
    return Vector2f(offsets.fixedWidth != 0.0f ? offsets.fixedWidth
                                               : width + offsets.padding.left + offsets.padding.right,
                    offsets.fixedHeight != 0.0f ? offsets.fixedHeight
                                                : height + offsets.padding.top + offsets.padding.bottom);
}

Vector2f CalcSize(const GUIStyle& style, GUIState& state, const GUIContent& content)
{
    return CalcSizeWithConstraints(style, state, content.text, content.image, 0.0f, 0.0f);
}

Vector2f CalcSize(const GUIStyle& style, GUIState& state, std::u16string_view text, int32_t image)
{
    return CalcSizeWithConstraints(style, state, text, image, 0.0f, 0.0f);
}

float CalcHeight(const GUIStyle& style, GUIState& state, const GUIContent& content, float width)
{
    const GUIStyleOffsets offsets = GetSanitizedOffsets(style);
    if (offsets.fixedHeight != 0.0f)
        return offsets.fixedHeight;
    // The image counts with its full height here, without the shrinking to the width that drawing
    // may apply.
    const float ih = ImageSize(content, style.m_ImagePosition).y;
    const float th =
        TextSize(TextFor(style, state, Rectf(0, 0, width, 1000.0f), content, MeasureColor(style, state))).y;
    float height = 0.0f;
    switch (style.m_ImagePosition)
    {
        case 0: height = std::max(th, ih); break;
        case 1: height = th + ih; break;
        case 2: height = ih; break;
        case 3: height = th; break;
        default: break;
    }
    return height + offsets.padding.top + offsets.padding.bottom;
}

void CalcMinMaxWidth(const GUIStyle& style, GUIState& state, const GUIContent& content, float& minWidth,
                     float& maxWidth)
{
    const GUIStyleOffsets offsets = GetSanitizedOffsets(style);
    if (offsets.fixedWidth != 0.0f)
    {
        minWidth = maxWidth = offsets.fixedWidth;
        return;
    }
    // Both outputs are left untouched here, so the caller has to set them beforehand.
    if (GetITextRendering() == nullptr)
        return;
    GUIStyle unwrapped = style;
    // The largest width is that of the text on unbroken lines, so it is measured on a copy without
    // wrapping.
    unwrapped.m_WordWrap = false;
    ColorRGBA32 white;
    white.r = white.g = white.b = white.a = 255;
    const float savedScale = state.pixelsPerPoint;
    const float textWidth = TextSize(TextFor(unwrapped, state, Rectf(0, 0, 0, 0), content, white)).x;
    state.pixelsPerPoint = savedScale;
    maxWidth = textWidth;
    // Wrapping text may shrink to 32 at most: a 200 wide text gives 32 and 200, a 20 wide one
    // gives 20 for both. Text that does not wrap has equal limits.
    minWidth = style.m_WordWrap ? std::min(textWidth, 32.0f) : textWidth;
    const Vector2f image = ImageSize(content, style.m_ImagePosition);
    // An image alone replaces the text's widths, one above the text sets a lower bound for both,
    // and one beside it is added to both. Its unscaled width is used throughout.
    if (image.x > 0.0f)
    {
        if (style.m_ImagePosition == 2)
            minWidth = maxWidth = image.x;
        else if (style.m_ImagePosition == 1)
        {
            minWidth = std::max(minWidth, image.x);
            maxWidth = std::max(maxWidth, image.x);
        }
        else if (style.m_ImagePosition == 0)
        {
            minWidth += image.x;
            maxWidth += image.x;
        }
    }
    minWidth += offsets.padding.left + offsets.padding.right;
    maxWidth += offsets.padding.left + offsets.padding.right;
}
}  // namespace GUIStyleOps
