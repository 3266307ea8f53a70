/*
 * Turns, scales or moves the transform of the object each behaviour sits on, and sets one render
 * queue. The coroutines at the top do the timed work and keep their progress in the transform
 * itself, reading its current value back each frame. The OnEnable and Replay methods hand them to
 * ReplaceRoutine, which holds one running routine per `routine` field. A coroutine that reaches
 * its end sets that field back to null.
 */
#include "Game/Scene/Effects/TransformAnimations.h"

#include <utility>

#include "ScriptingAPI/RendererClasses.h"

namespace Game
{
namespace
{
const Vector3f kUnitScale(1.0f, 1.0f, 1.0f);

// Each frame covers a fraction of the angle still left, so the turn slows as it nears the target.
// At speed 3 and 0.02 s frames the fraction is 0.06, and after the one second about 4 of 90
// degrees remain.
cv::Coroutine TurnToTarget(SceneRoutineBehaviour01* owner)
{
    float timer = 1.0f;
    if (owner->delay > 0.0f)
        co_yield cv::New<VexraEngine::WaitForSeconds>(owner->delay);
    // Read after the delay, so a `targetEuler` changed during the wait still counts, while a later
    // change does not.
    const Quaternionf target = VexraEngine::Quaternion::Euler(owner->targetEuler);
    while (timer > 0.0f)
    {
        const float step = VexraEngine::Time::get_deltaTime();
        timer -= step;
        VexraEngine::Transform* turned = owner->cachedTransform;
        turned->set_rotation(VexraEngine::Quaternion::Lerp(turned->get_rotation(), target, step * owner->speed));
        co_yield nullptr;
    }
    owner->routine = nullptr;
}

cv::Coroutine EaseScale(SceneScaleEaser* owner)
{
    float timer = 2.0f;
    // Yielded even when `delay` is 0, unlike the waits in TurnToTarget and PopScale.
    co_yield owner->delayWait;
    while (timer > 0.0f)
    {
        const float step = VexraEngine::Time::get_deltaTime();
        timer -= step;
        VexraEngine::Transform* scaled = owner->cachedTransform;
        scaled->set_localScale(VexraEngine::Vector3::Lerp(scaled->get_localScale(), owner->targetScale, step * owner->speed));
        co_yield nullptr;
    }
    owner->routine = nullptr;
}

// MoveTowards stops at the target instead of passing it, which lets the equality test end the
// loop; `speed` must be positive to get there. From 0 to (1, 1, 1) is a distance of 1.73, so at
// speed 20 and 0.02 s frames (0.4 a step) it takes five steps.
cv::Coroutine MoveScale(SceneScaleEaser* owner)
{
    co_yield owner->delayWait;
    VexraEngine::Transform* scaled = owner->cachedTransform;
    while (!VexraEngine::Vector3::op_Equality(scaled->get_localScale(), owner->targetScale))
    {
        const float step = VexraEngine::Time::get_deltaTime() * owner->speed;
        scaled->set_localScale(VexraEngine::Vector3::MoveTowards(scaled->get_localScale(), owner->targetScale, step));
        co_yield nullptr;
    }
    owner->routine = nullptr;
}

cv::Coroutine PopScale(SceneRoutineBehaviour04* owner)
{
    VexraEngine::Transform* scaled = owner->cachedTransform;
    // Set ahead of the delay, so the object waits at its start scale.
    scaled->set_localScale(owner->startScale);
    if (owner->delay > 0.0f)
        co_yield cv::New<VexraEngine::WaitForSeconds>(owner->delay);
    co_yield nullptr;
    for (;;)
    {
        // The comparison is approximate, so it can hold a little short of the unit scale; the
        // write below makes the scale exact before the routine ends.
        if (VexraEngine::Vector3::op_Equality(scaled->get_localScale(), kUnitScale))
        {
            scaled->set_localScale(kUnitScale);
            break;
        }
        // The flag picks the clock for the growth alone; the delay above does not look at it.
        const float frame =
            owner->useUnscaledTime ? VexraEngine::Time::get_unscaledDeltaTime() : VexraEngine::Time::get_deltaTime();
        scaled->set_localScale(VexraEngine::Vector3::MoveTowards(scaled->get_localScale(), kUnitScale, frame * owner->speed));
        co_yield nullptr;
    }
    owner->routine = nullptr;
}

// Stops the routine `slot` holds and starts `routine` in its place.
void ReplaceRoutine(VexraEngine::MonoBehaviour* owner, VexraEngine::Coroutine*& slot, cv::Coroutine routine)
{
    if (slot != nullptr)
        owner->StopCoroutine(slot);
    // The coroutines passed here each yield at least once before they finish, so their closing
    // write of null comes after this store and is not overwritten by it.
    slot = owner->StartCoroutine(std::move(routine));
}

}  // namespace

void RepeatingEulerRotator::Begin()
{
    // Without the cancel, Start following OnEnable would leave two schedules, each adding
    // `eulerStep`.
    CancelInvoke(cv::Str(kStepMethod));
    InvokeRepeating(cv::Str(kStepMethod), 0.0f, kRepeatSeconds);
}

// `eulerStep` is degrees a call, not a second: (0, 0, 6) at one call every 0.0167 s turns about
// 359 degrees a second.
void RepeatingEulerRotator::StepRotation()
{
    VexraEngine::Transform* turned = get_transform();
    turned->set_localEulerAngles(turned->get_localEulerAngles() + eulerStep);
}

void SceneRandomBehaviour01::Awake()
{
    cachedTransform = get_transform();
    if (useRight)
        axis = Vector3f(1.0f, 0.0f, 0.0f);
    else if (useUp)
        axis = Vector3f(0.0f, 1.0f, 0.0f);
    else if (useForward)
        axis = Vector3f(0.0f, 0.0f, 1.0f);
    else if (useOne)
        axis = kUnitScale;
}

void SceneRandomBehaviour01::OnEnable()
{
    if (cachedTransform == nullptr)
        Awake();
    // The integer range leaves out 360, so the turn is 0 to 359 degrees. It is added to the
    // present rotation on each enabling, not measured from a fixed pose.
    if (randomStart)
        cachedTransform->Rotate(axis * static_cast<float>(VexraEngine::Random::Range(0, 360)), VexraEngine::Space::Self);
}

void SceneRandomBehaviour01::Update()
{
    const float degrees = VexraEngine::Time::get_deltaTime() * static_cast<float>(speed);
    cachedTransform->Rotate(axis * degrees, VexraEngine::Space::Self);
}

void SceneTimedBehaviour01::Update()
{
    // The frame that turns does not count down, and the test needs a value below zero. With 0.03 s
    // frames the timer goes 0.1, 0.07, 0.04, 0.01, -0.02, so the turns come five frames apart.
    if (timer < 0.0f)
    {
        cachedTransform->Rotate(Vector3f(0.0f, 0.0f, 45.0f), VexraEngine::Space::Self);
        timer = 0.1f;
    }
    else
    {
        timer -= VexraEngine::Time::get_deltaTime();
    }
}

void SceneRoutineBehaviour01::OnEnable()
{
    if (cachedTransform == nullptr)
        Awake();
    cachedTransform->set_rotation(VexraEngine::Quaternion::Euler(startEuler));
    ReplaceRoutine(this, routine, TurnToTarget(this));
}

void SceneScaleEaser::SetUp()
{
    cachedTransform = get_transform();
    // Taken once, before a routine changes the scale; read at each replay, it would pick up
    // wherever the last run was cut off.
    savedScale = cachedTransform->get_localScale();
    delayWait = cv::New<VexraEngine::WaitForSeconds>(delay);
}

void SceneScaleEaser::Replay(cv::Coroutine easing)
{
    if (cachedTransform == nullptr)
        SetUp();
    cachedTransform->set_localScale(savedScale);
    ReplaceRoutine(this, routine, std::move(easing));
}

void SceneRoutineBehaviour02::OnEnable() { Replay(EaseScale(this)); }
void SceneRoutineBehaviour03::OnEnable() { Replay(MoveScale(this)); }

// On the first activation OnEnable and Start both come here; the second call stops the first
// routine, so two never drive the same scale.
void SceneRoutineBehaviour04::Replay()
{
    if (cachedTransform == nullptr)
        Awake();
    ReplaceRoutine(this, routine, PopScale(this));
}

void SceneMaterialBehaviour01::Awake()
{
    auto* renderer = GetComponent<VexraEngine::Renderer>();
    if (!VexraEngine::Object::op_Implicit(renderer))
    {
        VexraEngine::Debug::LogError(cv::Str("SceneMaterialBehaviour01: no renderer to set the render queue of"), this);
        return;
    }
    VexraEngine::Material* material = useSharedMaterial ? renderer->get_sharedMaterial() : renderer->get_material();
    if (VexraEngine::Object::op_Implicit(material))
        material->set_renderQueue(renderQueue);
}

void ForwardMover::Update()
{
    VexraEngine::Transform* moved = get_transform();
    moved->set_position(moved->get_position() + moved->get_forward() * (VexraEngine::Time::get_deltaTime() * kSpeed));
}
}  // namespace Game
