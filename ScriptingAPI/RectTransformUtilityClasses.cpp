// The managed logic of RectTransformUtility: the screen-point ray without a camera, the plane test
// behind the screen-to-rect conversions, and the layout flips (the members that forward to
// internal calls come from the rows: EngineMembers.cpp).
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
namespace
{
// The Vector2 indexer: 0 is x, 1 is y, anything else raises.
float& Axis(Vector2f& v, int32_t axis)
{
    // The result refers to v itself, so an assignment through it changes the caller's local; the
    // property must then be set from that local to take effect.
    if (axis == 0)
        return v.x;
    if (axis == 1)
        return v.y;
    cv::Throw(cv::NewException(System::IndexOutOfRangeException::StaticClass(), "Invalid Vector2 index!"));
}

// A live rect transform child, or null (a child of another transform class is skipped).
RectTransform* RectChild(RectTransform* rect, int32_t index)
{
    RectTransform* child = cv::As<RectTransform>(rect->GetChild(index));
    return child != nullptr && !child->CvEqualsNull() ? child : nullptr;
}

bool IsLive(RectTransform* rect)
{
    return rect != nullptr && !rect->CvEqualsNull();
}
}  // namespace

Ray RectTransformUtility::ScreenPointToRay(Camera* camera, Vector2f screenPosition)
{
    // A camera that compares equal to null is treated like a missing one, so the call goes on with
    // the fixed ray below.
    if (camera != nullptr && !camera->CvEqualsNull())
        return camera->ScreenPointToRay(Vector3f(screenPosition.x, screenPosition.y, 0.0f));
    return Ray(Vector3f(screenPosition.x, screenPosition.y, -100.0f), Vector3f(0.0f, 0.0f, 1.0f));
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(RectTransform* rect, Vector2f screenPoint,
                                                              Camera* camera, Vector3f& worldPoint)
{
    // Gives worldPoint a defined value on the paths that return false.
    worldPoint = Vector3f(0.0f, 0.0f, 0.0f);
    const Ray ray = ScreenPointToRay(camera, screenPoint);
    cv::Ref<RectTransform> target(rect);
    // The plane through the rect's position, its normal the rect's -z.
    const Vector3f normal = Normalize(RotateVectorByQuat(target->get_rotation(), Vector3f(0.0f, 0.0f, -1.0f)));
    // With this sign, a point p is on the plane when Dot(normal, p) + distance is 0.
    const float distance = -Dot(normal, target->get_position());
    const float along = Dot(ray.m_Direction, normal);
    if (Mathf::Approximately(along, 0.0f))
        return false;
    // Solves for the length along the ray at which it meets the plane. An unrotated rect at z = 0
    // without a camera gives (-100 - 0) / -1 = 100, the way from z = -100 to the rect.
    const float enter = (-Dot(ray.m_Origin, normal) - distance) / along;
    // False for a plane behind the ray's start, at it, or for a NaN length, which an ordinary
    // enter <= 0 test would let through.
    if (!(enter > 0.0f))
        return false;
    worldPoint = ray.GetPoint(enter);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(RectTransform* rect, Vector2f screenPoint,
                                                              Camera* camera, Vector2f& localPoint)
{
    localPoint = Vector2f(0.0f, 0.0f);
    Vector3f worldPoint;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, worldPoint))
        return false;
    // rect needs no test of its own here: the world conversion has already used it and succeeded.
    const Vector3f local = rect->InverseTransformPoint(worldPoint);
    localPoint = Vector2f(local.x, local.y);
    return true;
}

void RectTransformUtility::FlipLayoutOnAxis(RectTransform* rect, int32_t axis, bool keepPositioning, bool recursive)
{
    if (!IsLive(rect))
        return;
    // Children are handled before the rect itself, and always with keepPositioning false, so they
    // mirror inside a parent that may itself keep its position and anchors.
    if (recursive)
        for (int32_t i = 0; i < rect->get_childCount(); ++i)
            if (RectTransform* child = RectChild(rect, i))
                FlipLayoutOnAxis(child, axis, false, true);

    Vector2f pivot = rect->get_pivot();
    Axis(pivot, axis) = 1.0f - Axis(pivot, axis);
    rect->set_pivot(pivot);
    // At this point only the pivot has changed; the position and anchors stay as they were.
    if (keepPositioning)
        return;

    Vector2f position = rect->get_anchoredPosition();
    Axis(position, axis) = -Axis(position, axis);
    rect->set_anchoredPosition(position);

    Vector2f anchorMin = rect->get_anchorMin();
    Vector2f anchorMax = rect->get_anchorMax();
    // Both new anchors depend on the old pair, so the minimum is saved before it is overwritten.
    // Anchors 0 and 0.3 become 0.7 and 1.
    const float oldMin = Axis(anchorMin, axis);
    Axis(anchorMin, axis) = 1.0f - Axis(anchorMax, axis);
    Axis(anchorMax, axis) = 1.0f - oldMin;
    rect->set_anchorMin(anchorMin);
    rect->set_anchorMax(anchorMax);
}

// Unlike FlipLayoutOnAxis this takes no axis and also changes sizeDelta. A missing or destroyed
// rect is ignored without an error.
void RectTransformUtility::FlipLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive)
{
    if (!IsLive(rect))
        return;
    if (recursive)
        for (int32_t i = 0; i < rect->get_childCount(); ++i)
            if (RectTransform* child = RectChild(rect, i))
                FlipLayoutAxes(child, false, true);

    rect->set_pivot(GetTransposed(rect->get_pivot()));
    rect->set_sizeDelta(GetTransposed(rect->get_sizeDelta()));
    // The pivot and size are already transposed here, even for a rect that keeps its position and
    // anchors.
    if (keepPositioning)
        return;
    rect->set_anchoredPosition(GetTransposed(rect->get_anchoredPosition()));
    rect->set_anchorMin(GetTransposed(rect->get_anchorMin()));
    rect->set_anchorMax(GetTransposed(rect->get_anchorMax()));
}
}  // namespace VexraEngine
