#pragma once
// An axis-aligned rectangle: its minimum corner (x, y) and its size, 16 bytes (the layout of the
// managed VexraEngine.Rect).

struct Rectf
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rectf() = default;
    constexpr Rectf(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}

    constexpr bool operator==(const Rectf& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};
static_assert(sizeof(Rectf) == 16, "four floats");
