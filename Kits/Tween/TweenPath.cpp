/*
 * Turns the children of a named path object into an array of world positions and carries another
 * object along them. GetPath picks the path and Nodes reads the positions once, so children that
 * move later do not bend a running tween. MoveAlongPath stops unfinished tweeners on the object
 * and adds a new one; from then on Update adds up the frame time and Place sets position and
 * rotation, using PointAlong. When the fraction reaches 1 the tweener marks itself finished and
 * destroys itself.
 */
#include "Kits/Tween/TweenPath.h"
#include "ScriptingAPI/ApplicationClasses.h"

#include <algorithm>



namespace Tween
{
namespace
{
// Upper and lower case lie 32 apart in both ranges, so 0xC9 becomes 0xE9. 0xD7 is the
// multiplication sign and has no lower case.
char16_t LowerLetter(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<char16_t>(c + 32);
    return c;
}
}  // namespace

bool TweenPath::SameName(cv::Str a, cv::Str b)
{
    // Null matches null alone, so a null name does not match an empty one.
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    const int32_t length = a.Length();
    if (length != b.Length())
        return false;
    const char16_t* x = a.Chars();
    const char16_t* y = b.Chars();
    for (int32_t i = 0; i < length; ++i)
        if (LowerLetter(x[i]) != LowerLetter(y[i]))
            return false;
    return true;
}

cv::Array<Vector3f>* TweenPath::Nodes()
{
    VexraEngine::Transform* own = get_transform();
    const int32_t count = own->get_childCount();
    auto* nodes = cv::Array<Vector3f>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*nodes)[i] = own->GetChild(i)->get_position();
    return nodes;
}

cv::Array<Vector3f>* TweenPath::GetPath(cv::Str name)
{
    cv::Array<VexraEngine::Object*>* paths =
        VexraEngine::Object::FindObjectsOfType(cv::TypeObjectForClass(TweenPath::StaticClass()));
    if (paths == nullptr)
        return nullptr;
    for (int32_t i = 0; i < paths->Length(); ++i)
    {
        auto* path = cv::As<TweenPath>((*paths)[i]);
        // The active check belongs to the search: an inactive path does not hide an active one of
        // the same name further on.
        if (path != nullptr && path->get_isActiveAndEnabled() && SameName(path->pathName, name))
            return path->Nodes();
    }
    return nullptr;
}

Vector3f PathTweener::PointAlong(cv::Array<Vector3f>* nodes, float fraction)
{
    const int32_t count = nodes != nullptr ? nodes->Length() : 0;
    if (count == 0)
        return Vector3f(0, 0, 0);
    float total = 0.0f;
    for (int32_t i = 1; i < count; ++i)
        total += VexraEngine::Vector3::Magnitude((*nodes)[i] - (*nodes)[i - 1]);
    // One node, or nodes that all coincide, leave no length to travel.
    if (total <= 0.0f)
        return (*nodes)[0];
    // Nodes at 0, 3 and 10 on a line have a total of 10. Fraction 0.5 leaves 5 to go; the first
    // run takes 3, and the point lies 2/7 along the second run, at 5.
    float remaining = std::clamp(fraction, 0.0f, 1.0f) * total;
    for (int32_t i = 1; i < count; ++i)
    {
        const Vector3f run = (*nodes)[i] - (*nodes)[i - 1];
        const float length = VexraEngine::Vector3::Magnitude(run);
        // A run between two equal nodes is passed over, as dividing by its length would give no
        // usable number.
        if (remaining <= length && length > 0.0f)
            return (*nodes)[i - 1] + run * (remaining / length);
        remaining -= length;
    }
    // Rounding in the subtractions can leave a small remainder after the last run; the path then
    // ends on its last node.
    return (*nodes)[count - 1];
}

void PathTweener::Place(float fraction, float dt)
{
    VexraEngine::Transform* own = get_transform();
    own->set_position(PointAlong(nodes, fraction));
    if (!lookTarget)
        return;
    // Measured from the position just set, so the object turns from where it now stands.
    const Vector3f toward = lookTarget->get_position() - own->get_position();
    if (VexraEngine::Vector3::Magnitude(toward) <= 0.0f)
        return;
    const Quaternionf facing = VexraEngine::Quaternion::LookRotation(toward);
    // Each frame covers a share of the turn still left: with a look time of 0.1 and a frame of
    // 0.02 that is a fifth.
    own->set_rotation(lookTime > 0.0f ? VexraEngine::Quaternion::Slerp(own->get_rotation(), facing, dt / lookTime) : facing);
}

void PathTweener::Update()
{
    if (finished)
        return;
    const float dt = VexraEngine::Time::get_deltaTime();
    elapsed += dt;
    // A duration of 0 or less finishes on the first Update, at the last node.
    const float fraction = duration > 0.0f ? elapsed / duration : 1.0f;
    Place(fraction, dt);
    if (fraction >= 1.0f)
    {
        finished = true;
        VexraEngine::Object::Destroy(this);
    }
}

PathTweener* MoveAlongPath(VexraEngine::GameObject* target, cv::Array<Vector3f>* nodes, float duration, int32_t easeType,
                           VexraEngine::Transform* lookTarget, float lookTime)
{
    // Checked before anything is stopped, so a refused call leaves a running tween alone.
    if (!VexraEngine::Object::op_Implicit(target) || nodes == nullptr || nodes->Length() == 0)
        return nullptr;
    // Every earlier tweener of the object stops (a finished one may still await its removal).
    cv::Array<VexraEngine::Component*>* earlier =
        target->GetComponents(cv::TypeObjectForClass(PathTweener::StaticClass()));
    for (int32_t i = 0; earlier != nullptr && i < earlier->Length(); ++i)
        if (auto* previous = cv::As<PathTweener>((*earlier)[i]); previous != nullptr && !previous->finished)
        {
            // The flag makes Update return at once should it still be called before the removal.
            previous->finished = true;
            VexraEngine::Object::Destroy(previous);
        }
    auto* tweener = target->AddComponent<PathTweener>();
    // The tweener keeps the caller's array itself, so later changes to its elements shift the
    // path.
    tweener->nodes = nodes;
    tweener->duration = duration;
    tweener->easeType = easeType;
    tweener->lookTarget = lookTarget;
    tweener->lookTime = lookTime;
    target->get_transform()->set_position((*nodes)[0]);
    return tweener;
}

void RegisterClasses(cv::Image* image)
{
    cv::RegisterClass<TweenPath>(image);
    cv::RegisterClass<PathTweener>(image);
}
}  // namespace Tween
