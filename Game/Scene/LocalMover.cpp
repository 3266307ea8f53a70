#include "Game/Scene/LocalMover.h"

namespace Game
{
void LocalMoverA::Awake()
{
    moverTransform = get_transform();
    home = moverTransform->get_localPosition();
}

void LocalMoverA::OnEnable()
{
    if (moverTransform == nullptr)
        Awake();
    forward = false;
    moverTransform->set_localPosition(home);
    if (autoStart)
        Move(true);
}

void LocalMoverA::Move(bool toTarget)
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    if (moverTransform == nullptr)
        Awake();
    forward = toTarget;
    if (routine != nullptr)
        StopCoroutine(routine);
    routine = StartCoroutine(Movement(toTarget));
}

cv::Coroutine LocalMoverA::Movement(bool toTarget)
{
    if (delay > 0.0f)
        co_yield cv::New<VexraEngine::WaitForSeconds>(delay);
    else
        co_yield nullptr;
    VexraEngine::Transform* moved = moverTransform;
    for (;;)
    {
        const Vector3f goal = toTarget ? target : home;
        const Vector3f at = moved->get_localPosition();
        if (forward != toTarget || VexraEngine::Vector3::op_Equality(at, goal))
            break;
        const float step = VexraEngine::Time::get_deltaTime() * static_cast<float>(speed);
        moved->set_localPosition(useLerp ? VexraEngine::Vector3::Lerp(at, goal, step)
                                         : VexraEngine::Vector3::MoveTowards(at, goal, step));
        co_yield nullptr;
    }
    routine = nullptr;
    moved->set_localPosition(toTarget ? target : home);
    if (!toTarget && deactivateAtHome)
        get_gameObject()->SetActive(false);
}
}  // namespace Game
