#pragma once
// A glyph source of fixed metrics for the label tests (NGUIText::SetGlyphSource): every glyph
// advances half the size, its box from 0 to one less across and from 0.2 of the size below the
// baseline to 0.7 above, the whole texture.
#include <cstdint>

#include "Kits/NGUI/NGUIText.h"

namespace kittest
{
inline bool FixedGlyph(VexraEngine::Font*, char16_t, int32_t size, int32_t, NGUI::NGUIGlyph& glyph)
{
    const float s = static_cast<float>(size);
    glyph.minX = 0;
    glyph.maxX = s / 2 - 1;
    glyph.minY = -0.2f * s;
    glyph.maxY = 0.7f * s;
    glyph.advance = s / 2;
    glyph.uvBottomLeft = Vector2f(0, 0);
    glyph.uvTopLeft = Vector2f(0, 1);
    glyph.uvTopRight = Vector2f(1, 1);
    glyph.uvBottomRight = Vector2f(1, 0);
    return true;
}
}  // namespace kittest
