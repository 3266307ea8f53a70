/*
 * Darkens a rectangle around an opening. A fill takes the sprite's own first quad as a template
 * and stretches copies over the strips outside the opening, which is worked out afresh from the
 * border each time. Changing the border only marks the widget changed.
 */
#include "Game/UI/Guide/FocusSpotlight.h"

#include <algorithm>

namespace Game
{
void FocusShade::set_border(Vector4f value)
{
    if (value.x == border.x && value.y == border.y && value.z == border.z && value.w == border.w)
        return;
    border = value;
    MarkAsChanged();
}

Vector4f FocusShade::GetHole() const
{
    const Vector4f rect = get_drawingDimensions();
    const float left = std::clamp(rect.x + border.x, rect.x, rect.z);
    const float bottom = std::clamp(rect.y + border.y, rect.y, rect.w);
    // Clamping from left keeps crossing borders from reversing the hole: in a rectangle from 0 to
    // 100, borders 70 and 60 give left 70 and right 70.
    const float right = std::clamp(rect.z - border.z, left, rect.z);
    const float top = std::clamp(rect.w - border.w, bottom, rect.w);
    return Vector4f(left, bottom, right, top);
}

void FocusShade::OnFill(std::vector<NGUI::SpriteQuad>& quads)
{
    quads.clear();
    std::vector<NGUI::SpriteQuad> whole;
    FillGeometry(whole);
    if (whole.empty())
        return;
    const NGUI::SpriteQuad& sprite = whole.front();
    const Vector4f rect = get_drawingDimensions();
    const Vector4f hole = GetHole();
    const auto add = [&](float x0, float y0, float x1, float y1) {
        if (x1 <= x0 || y1 <= y0)
            return;
        NGUI::SpriteQuad quad = sprite;
        quad.x0 = x0, quad.y0 = y0, quad.x1 = x1, quad.y1 = y1;
        quads.push_back(quad);
    };
    add(rect.x, rect.y, rect.z, hole.y);    // below the hole
    add(rect.x, hole.w, rect.z, rect.w);    // above
    add(rect.x, hole.y, hole.x, hole.w);    // left
    add(hole.z, hole.y, rect.z, hole.w);    // right
}
}  // namespace Game
