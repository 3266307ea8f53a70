/*
 * Geometry and motion helpers for widgets: the shift that brings a rectangle back to its area, the
 * box around the widgets below a transform, and an exponential spring step. The functions keep no
 * state; SpringDampen builds on SpringFactor and changes the momentum it is given.
 */
#include "Kits/NGUI/NGUIMath.h"

#include <cmath>
#include <limits>

#include "Kits/NGUI/UIWidget.h"

namespace NGUI
{
Vector2f NGUIMath::ConstrainRect(Vector2f minRect, Vector2f maxRect, Vector2f minArea, Vector2f maxArea)
{
    Vector2f offset(0.0f, 0.0f);
    const float contentX = maxRect.x - minRect.x, contentY = maxRect.y - minRect.y;
    const float areaX = maxArea.x - minArea.x, areaY = maxArea.y - minArea.y;
    // Content larger than the area may move as far as its edges still cover the area's.
    if (contentX > areaX)
    {
        // With content 10 wide and an area from 0 to 6, spare is 4 and the limits become -4 and
        // 10. Content at 3 to 13 is then moved by -3 to 0 to 10, which still covers the area.
        const float spare = contentX - areaX;
        minArea.x -= spare;
        maxArea.x += spare;
    }
    if (contentY > areaY)
    {
        const float spare = contentY - areaY;
        minArea.y -= spare;
        maxArea.y += spare;
    }
    if (minRect.x < minArea.x)
        offset.x += minArea.x - minRect.x;
    if (maxRect.x > maxArea.x)
        offset.x -= maxRect.x - maxArea.x;
    if (minRect.y < minArea.y)
        offset.y += minArea.y - minRect.y;
    if (maxRect.y > maxArea.y)
        offset.y -= maxRect.y - maxArea.y;
    return offset;
}

AABB NGUIMath::CalculateRelativeWidgetBounds(VexraEngine::Transform* relativeTo, VexraEngine::Transform* content)
{
    if (!IsAlive(relativeTo) || !IsAlive(content))
        return AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    auto* widgets = cv::New<System::Collections::Generic::List<UIWidget*>>();
    content->get_gameObject()->GetComponentsInChildren<UIWidget>(false, widgets);
    constexpr float kLargest = std::numeric_limits<float>::max();
    // Inverted limits, so the first point replaces both.
    Vector3f low(kLargest, kLargest, kLargest), high(-kLargest, -kLargest, -kLargest);
    bool found = false;
    const Matrix4x4f toRelative = relativeTo->get_worldToLocalMatrix();
    for (int32_t i = 0; i < widgets->get_Count(); ++i)
    {
        UIWidget* widget = widgets->get_Item(i);
        if (!IsAlive(widget) || !widget->get_enabled())
            continue;
        const Vector4f rect = widget->get_drawingDimensions();
        VexraEngine::Transform* transform = widget->get_transform();
        const Vector3f corners[4] = {Vector3f(rect.x, rect.y, 0.0f), Vector3f(rect.x, rect.w, 0.0f),
                                     Vector3f(rect.z, rect.w, 0.0f), Vector3f(rect.z, rect.y, 0.0f)};
        // All four corners are converted, since a rotated widget can have its extremes at any of
        // them.
        for (const Vector3f& corner : corners)
        {
            const Vector3f point =
                VexraEngine::Matrix4x4::MultiplyPoint3x4(toRelative, transform->TransformPoint(corner));
            low = VexraEngine::Vector3::Min(low, point);
            high = VexraEngine::Vector3::Max(high, point);
        }
        found = true;
    }
    // Without this the inverted limits would go into the box.
    if (!found)
        return AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    // Starts as a box of no size at the low corner and grows to take in the high one.
    AABB bounds(low, Vector3f(0.0f, 0.0f, 0.0f));
    VexraEngine::Bounds::Encapsulate(&bounds, high);
    return bounds;
}

float NGUIMath::SpringFactor(float strength, float seconds)
{
    // Written as negated comparisons so that NaN gives 0 too.
    if (!(seconds > 0.0f) || !(strength > 0.0f))
        return 0.0f;
    // The share stays below 1 apart from rounding, and two half steps cover as much as one whole
    // step. Strength 10 over 0.1 seconds gives about 0.63.
    return 1.0f - std::exp(-strength * seconds);
}

// Returns the part to move now and leaves the rest in momentum: with a share of 0.63, a momentum
// of 100 moves 63 and keeps 37.
Vector3f NGUIMath::SpringDampen(Vector3f& momentum, float strength, float seconds)
{
    const float share = SpringFactor(strength, seconds);
    const Vector3f moved = VexraEngine::Vector3::op_Multiply(momentum, share);
    momentum = VexraEngine::Vector3::op_Subtraction(momentum, moved);
    return moved;
}
}  // namespace NGUI
