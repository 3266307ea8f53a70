/*
 * Plays the burst as nested coroutines: one paces the spawns, and each spawn starts another that
 * moves a single copy and hides it at the end. The active flag is the shared state: a copy hidden
 * by its own coroutine is what the next spawn can pick up again. Awake has to run before Start,
 * because it finds the template and makes the wait that the streaks share.
 */
#include "Game/Scene/Support/ChildPopper.h"

#include <cmath>

namespace Game
{
namespace
{
// The first child of `parent` whose own object is inactive, or null.
VexraEngine::Transform* FirstInactiveStreakChild(VexraEngine::Transform* parent)
{
    const int32_t children = parent->get_childCount();
    for (int32_t i = 0; i < children; ++i)
    {
        VexraEngine::Transform* child = parent->GetChild(i);
        if (!child->get_gameObject()->get_activeSelf())
            return child;
    }
    return nullptr;
}

void ClearStreakTrail(VexraEngine::Transform* copy)
{
    // The trail sits on child index 1, so a copy with fewer than two children has none to clear.
    if (copy->get_childCount() < 2)
        return;
    if (auto* trail = copy->GetChild(1)->GetComponent<VexraEngine::TrailRenderer>())
        trail->Clear();
}

Vector3f CirclePoint(float angle)
{
    return Vector3f(std::cos(angle), 0.0f, std::sin(angle)) * ChildPopper::kRadius;
}
}  // namespace

void ChildPopper::Awake()
{
    root = get_transform();
    templateChild = root->get_childCount() > 0 ? root->GetChild(0) : nullptr;
    endWait = cv::New<VexraEngine::WaitForSeconds>(0.5f);
}

void ChildPopper::Start()
{
    if (templateChild == nullptr)
    {
        VexraEngine::Debug::LogWarning(
            cv::Concat({cv::Str("ChildPopper: "), get_gameObject()->get_name(), cv::Str(" has no child to copy; no burst")}),
            this);
        return;
    }
    StartCoroutine(Burst());
}

cv::Coroutine ChildPopper::Burst()
{
    angle = 0.0f;
    templateChild->get_gameObject()->SetActive(false);
    for (int32_t i = 0; i < count; ++i)
    {
        // The first streak appears at once. With `count` at 10 the last one starts after about 0.9
        // s and the final drop after about 1 s.
        if (i > 0)
            co_yield cv::New<VexraEngine::WaitForSeconds>(kStreakInterval);
        SpawnStreak();
        if (VexraEngine::Camera* camera = VexraEngine::Camera::get_main())
            camera->SendMessage(cv::Str(kStreakMessage), VexraEngine::SendMessageOptions::DontRequireReceiver);
    }
    co_yield cv::New<VexraEngine::WaitForSeconds>(kStreakInterval);
    FinalDrop();
}

void ChildPopper::SpawnStreak()
{
    // A streak keeps its copy for about 0.104 s of travel (5.2 units at 50 a second) plus the 0.5
    // s wait, so several copies are made before hidden ones come free.
    VexraEngine::Transform* copy = FirstInactiveStreakChild(root);
    if (copy != nullptr)
        copy->get_gameObject()->SetActive(true);
    else
        copy = VexraEngine::Object::Instantiate(templateChild, root);
    copy->get_gameObject()->SetActive(true);
    ClearStreakTrail(copy);
    const Vector3f start = CirclePoint(angle - 2.5f);
    const Vector3f from = CirclePoint(angle);
    // The angle can grow without wrapping, since cosine and sine repeat.
    angle += 4.0f;
    copy->set_localPosition(start);
    StartCoroutine(Streak(copy, from, from * -1.0f));
}

void ChildPopper::FinalDrop()
{
    if (finalCopy == nullptr)
    {
        // Placed beside the root, not under it, so the search for inactive streak children cannot
        // hand it out. Later drops reuse it.
        finalCopy = VexraEngine::Object::Instantiate(templateChild, root->get_parent());
        const int32_t children = finalCopy->get_childCount();
        for (int32_t i = 0; i < children; ++i)
        {
            if (i == 0)
                finalCopy->GetChild(i)->get_gameObject()->SetActive(false);
            else
                finalCopy->GetChild(i)->set_localPosition(Vector3f(0.0f, 0.0f, 0.0f));
        }
    }
    // The template may be hidden when it is copied, and the copy takes over that state.
    finalCopy->get_gameObject()->SetActive(true);
    ClearStreakTrail(finalCopy);
    StartCoroutine(Streak(finalCopy, Vector3f(0.0f, 10.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)));
}

cv::Coroutine ChildPopper::Streak(VexraEngine::Transform* copy, Vector3f from, Vector3f to)
{
    co_yield nullptr;
    copy->set_localPosition(from);
    // A zero vector gives no direction to face.
    if (!VexraEngine::Vector3::op_Equality(from, Vector3f(0.0f, 0.0f, 0.0f)))
        copy->set_forward(from);
    // MoveTowards stops at the target instead of passing it, which lets the loop end. While delta
    // time is 0 the copy waits in place.
    while (!VexraEngine::Vector3::op_Equality(copy->get_localPosition(), to))
    {
        const float step = VexraEngine::Time::get_deltaTime() * kStreakSpeed;
        copy->set_localPosition(VexraEngine::Vector3::MoveTowards(copy->get_localPosition(), to, step));
        co_yield nullptr;
    }
    co_yield endWait;
    copy->get_gameObject()->SetActive(false);
}
}  // namespace Game
