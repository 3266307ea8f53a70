// The managed logic of RectTransform and RectTransformUtility: offsets, edges, sizes along an axis,
// corners and the driven-properties event (kept in the assembly's statics); the screen-point ray
// without a camera, the plane test behind the screen-to-rect conversions, and the layout flips. The
// members that forward to internal calls come from the rows (EngineMembers.cpp).
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
namespace
{
// The Vector2 indexer: 0 is x, 1 is y, anything else raises.
float& At(Vector2f& v, int32_t axis)
{
    // Returns a reference into v, so callers can assign through it; v must therefore be a named,
    // non-const vector, which is why the methods below copy property values into locals first.
    if (axis == 0)
        return v.x;
    if (axis == 1)
        return v.y;
    cv::Throw(cv::NewException(System::IndexOutOfRangeException::StaticClass(), "Vector2 has only the indexes 0 and 1."));
}

// A live rect transform child, or null (a child of another transform class is skipped).
RectTransform* RectChild(RectTransform* rect, int32_t index)
{
    RectTransform* child = cv::As<RectTransform>(rect->GetChild(index));
    return child != nullptr && !child->CvEqualsNull() ? child : nullptr;
}

// Both tests are needed: a pointer that isn't null can still compare equal to null through
// CvEqualsNull, and the pointer test must come first because the second is a call through it.
bool IsLive(RectTransform* rect)
{
    return rect != nullptr && !rect->CvEqualsNull();
}

struct RectTransformStatics
{
    cv::Event<void(RectTransform*)> reapplyDrivenProperties;
};
RectTransformStatics& GetRectTransformStatics()
{
    return cv::Statics<RectTransformStatics>();
}

// False (with the error logged) for a missing or short corner array.
bool CheckCorners(cv::Array<Vector3f>* corners, cv::Str error)
{
    // A longer array is accepted; the corner methods write its first four elements and leave the
    // rest alone.
    if (corners != nullptr && corners->Length() >= 4)
        return true;
    Debug::LogError(error);
    return false;
}
}  // namespace

// --- RectTransform --------------------------------------------------------------------------------

void RectTransform::set_offsetMin(Vector2f value)
{
    // The current lower corner is anchoredPosition - sizeDelta * pivot, and offset is how far it
    // has to move. It is computed before either setter runs, since both change what it is derived
    // from.
    const Vector2f offset = value - (get_anchoredPosition() - Scale(get_sizeDelta(), get_pivot()));
    // Moving the lower corner up shrinks the size, and the position follows by 1 - pivot, so the
    // upper corner stays put. On one axis with position 50, size 100 and pivot 0.5, the corner is
    // at 0; a value of 10 gives size 90 and position 55, so the edges are 10 and 100.
    set_sizeDelta(get_sizeDelta() - offset);
    set_anchoredPosition(get_anchoredPosition() + Scale(offset, Vector2f(1.0f, 1.0f) - get_pivot()));
}

void RectTransform::set_offsetMax(Vector2f value)
{
    // The mirror of set_offsetMin: the upper corner is anchoredPosition + sizeDelta * (1 - pivot),
    // and the lower one stays put. With position 50, size 100 and pivot 0.5, moving the upper
    // corner from 100 to 120 gives size 120 and position 60, so the lower corner is still 0.
    const Vector2f offset = value - (get_anchoredPosition() + Scale(get_sizeDelta(), Vector2f(1.0f, 1.0f) - get_pivot()));
    set_sizeDelta(get_sizeDelta() + offset);
    set_anchoredPosition(get_anchoredPosition() + Scale(offset, get_pivot()));
}

void RectTransform::GetLocalCorners(cv::Array<Vector3f>* corners)
{
    if (!CheckCorners(corners, CV_LIT(u"GetLocalCorners needs an array of at least 4 elements.")))
        return;
    // The corners start at (x, y), go along the height first and then around the rectangle;
    // callers index them by this order.
    const Rectf r = get_rect();
    (*corners)[0] = Vector3f(r.x, r.y, 0.0f);
    (*corners)[1] = Vector3f(r.x, r.y + r.height, 0.0f);
    (*corners)[2] = Vector3f(r.x + r.width, r.y + r.height, 0.0f);
    (*corners)[3] = Vector3f(r.x + r.width, r.y, 0.0f);
}

void RectTransform::GetWorldCorners(cv::Array<Vector3f>* corners)
{
    // Checked here as well as in GetLocalCorners, so that the error names the method called and
    // the loop below never indexes a null or short array.
    if (!CheckCorners(corners, CV_LIT(u"GetWorldCorners needs an array of at least 4 elements.")))
        return;
    // The array serves as its own scratch space: it is filled with local corners, which are then
    // replaced one by one by their world positions.
    GetLocalCorners(corners);
    Transform* transform = get_transform();
    for (int32_t i = 0; i < 4; ++i)
        (*corners)[i] = transform->TransformPoint((*corners)[i]);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size)
{
    // Top and Bottom work on y, the other edges on x. The end edges, Top and Right, anchor at 1
    // and the others at 0.
    const int32_t axis = edge == Edge::Top || edge == Edge::Bottom ? 1 : 0;
    const bool end = edge == Edge::Top || edge == Edge::Right;
    const float anchor = end ? 1.0f : 0.0f;
    // Both anchors go to the same value on this axis, so the parent's size adds nothing and
    // sizeDelta below is the size itself. Each property is read whole and written back with one
    // component changed, which keeps the other axis as it was.
    Vector2f value = get_anchorMin();
    At(value, axis) = anchor;
    set_anchorMin(value);
    value = get_anchorMax();
    At(value, axis) = anchor;
    set_anchorMax(value);
    value = get_sizeDelta();
    At(value, axis) = size;
    set_sizeDelta(value);
    value = get_anchoredPosition();
    Vector2f pivot = get_pivot();
    // The position is that of the pivot, so the part of the size between pivot and edge is added
    // to the inset. With inset 10, size 100 and pivot 0.25, Left gives 10 + 25 = 35, and Right
    // gives -10 - 75 = -85, which puts the right edge 10 inside the parent's.
    At(value, axis) = end ? -inset - (1.0f - At(pivot, axis)) * size : inset + At(pivot, axis) * size;
    set_anchoredPosition(value);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    // The enum value is used directly as the vector index; anything but 0 or 1 raises in At before
    // the size is written.
    const int32_t index = static_cast<int32_t>(axis);
    Vector2f parentSize = GetParentSize();
    Vector2f value = get_sizeDelta();
    Vector2f anchorMax = get_anchorMax();
    Vector2f anchorMin = get_anchorMin();
    // The size is sizeDelta plus the part of the parent that the anchors span, so that part is
    // taken off. With a parent of 800, anchors 0.25 and 0.75 and a size of 500, sizeDelta becomes
    // 500 - 400 = 100.
    At(value, index) = size - At(parentSize, index) * (At(anchorMax, index) - At(anchorMin, index));
    set_sizeDelta(value);
}

Vector2f RectTransform::GetParentSize()
{
    // Without a live rect transform as parent the size is zero, and SetSizeWithCurrentAnchors then
    // stores the requested size unchanged.
    RectTransform* parent = cv::As<RectTransform>(get_parentInternal());
    if (!IsLive(parent))
        return Vector2f(0.0f, 0.0f);
    const Rectf r = parent->get_rect();
    return Vector2f(r.width, r.height);
}

void RectTransform::add_reapplyDrivenProperties(ReapplyDrivenProperties* handler)
{
    GetRectTransformStatics().reapplyDrivenProperties.Add(handler);
}

void RectTransform::remove_reapplyDrivenProperties(ReapplyDrivenProperties* handler)
{
    GetRectTransformStatics().reapplyDrivenProperties.Remove(handler);
}

void RectTransform::SendReapplyDrivenProperties(RectTransform* driven)
{
    // The handlers are fetched once, then tested and invoked through the same pointer; with none
    // there is nothing to do.
    if (ReapplyDrivenProperties* handlers = GetRectTransformStatics().reapplyDrivenProperties.Get())
        handlers->Invoke(driven);
}

// --- RectTransformUtility -------------------------------------------------------------------------

Ray RectTransformUtility::ScreenPointToRay(Camera* camera, Vector2f screenPosition)
{
    if (camera != nullptr && !camera->CvEqualsNull())
        return camera->ScreenPointToRay(Vector3f(screenPosition.x, screenPosition.y, 0.0f));
    // Without a camera, screen coordinates are taken as world x and y, and the ray runs along +z
    // from z = -100, so a plane at or behind that start is not hit.
    return Ray(Vector3f(screenPosition.x, screenPosition.y, -100.0f), Vector3f(0.0f, 0.0f, 1.0f));
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(RectTransform* rect, Vector2f screenPoint,
                                                              Camera* camera, Vector3f& worldPoint)
{
    // Set first, so that the caller gets a zero point with every false result.
    worldPoint = Vector3f(0.0f, 0.0f, 0.0f);
    const Ray ray = ScreenPointToRay(camera, screenPoint);
    cv::Ref<RectTransform> target(rect);
    // The plane through the rect's position, its normal the rect's -z.
    const Vector3f normal = Normalize(RotateVectorByQuat(target->get_rotation(), Vector3f(0.0f, 0.0f, -1.0f)));
    // The plane is the set of points p where Dot(normal, p) + distance is 0. The rect's width and
    // height play no part, so a point outside its edges still converts.
    const float distance = -Dot(normal, target->get_position());
    const float along = Dot(ray.m_Direction, normal);
    // A ray nearly parallel to the plane would make the division below blow up.
    if (Mathf::Approximately(along, 0.0f))
        return false;
    // For an unrotated rect at z = 5 and no camera, distance is 5, along is -1 and the origin's
    // dot is 100, so enter is (-100 - 5) / -1 = 105, which leads from z = -100 to z = 5.
    const float enter = (-Dot(ray.m_Origin, normal) - distance) / along;
    // Written as a negated test so that NaN is rejected too, along with planes behind the ray's
    // start or exactly at it.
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
    // The point lies on the plane through the rect's position, so its local z is zero but for
    // rounding and can be dropped.
    const Vector3f local = rect->InverseTransformPoint(worldPoint);
    localPoint = Vector2f(local.x, local.y);
    return true;
}

// Mirrors the layout along one axis. keepPositioning applies to the rect passed in only: its
// descendants are always flipped in full, since the recursive call passes false.
void RectTransformUtility::FlipLayoutOnAxis(RectTransform* rect, int32_t axis, bool keepPositioning, bool recursive)
{
    if (!IsLive(rect))
        return;
    if (recursive)
        for (int32_t i = 0; i < rect->get_childCount(); ++i)
            if (RectTransform* child = RectChild(rect, i))
                FlipLayoutOnAxis(child, axis, false, true);

    Vector2f pivot = rect->get_pivot();
    // A pivot of 0.25 becomes 0.75; 0.5 stays as it is.
    At(pivot, axis) = 1.0f - At(pivot, axis);
    rect->set_pivot(pivot);
    if (keepPositioning)
        return;

    Vector2f position = rect->get_anchoredPosition();
    At(position, axis) = -At(position, axis);
    rect->set_anchoredPosition(position);

    Vector2f anchorMin = rect->get_anchorMin();
    Vector2f anchorMax = rect->get_anchorMax();
    // Kept because the next line overwrites the minimum. The two anchors swap roles as they are
    // mirrored, which keeps the minimum below the maximum: 0.1 and 0.4 become 0.6 and 0.9.
    const float oldMin = At(anchorMin, axis);
    At(anchorMin, axis) = 1.0f - At(anchorMax, axis);
    At(anchorMax, axis) = 1.0f - oldMin;
    rect->set_anchorMin(anchorMin);
    rect->set_anchorMax(anchorMax);
}

// Transposes the layout vectors instead of mirroring them. The pivot and sizeDelta change even
// with keepPositioning, which spares only the position and anchors, and only those of the rect
// passed in.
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
    if (keepPositioning)
        return;
    rect->set_anchoredPosition(GetTransposed(rect->get_anchoredPosition()));
    rect->set_anchorMin(GetTransposed(rect->get_anchorMin()));
    rect->set_anchorMax(GetTransposed(rect->get_anchorMax()));
}
}  // namespace VexraEngine
