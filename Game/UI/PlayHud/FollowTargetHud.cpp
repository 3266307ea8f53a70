/*
 * Projects a scene point into the view each frame, moves the element there and switches its
 * children on or off when the inside test changes. Within the class only SetVisible writes
 * `visible`, so Start, Hide and OnDisable share the path Update takes. The children are switched
 * rather than the element's own object, so hiding them does not stop Update.
 */
#include "Game/UI/PlayHud/FollowTargetHud.h"

#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayRoutine.h"

namespace Game
{
namespace
{
cv::Coroutine FollowPopInSteps(VexraEngine::Transform* element)
{
    const Vector3f one(1.0f, 1.0f, 1.0f);
    cv::Ref<VexraEngine::Transform>(element)->set_localScale(Vector3f(0.0f, 0.0f, 0.0f));
    for (;;)
    {
        cv::Ref<VexraEngine::Transform> ref(element);
        const Vector3f scale = ref->get_localScale();
        if (VexraEngine::Vector3::op_Equality(scale, one))
            break;
        // The step follows frame time: a 0.02 s frame moves the scale by 0.2, so the growth takes
        // five such frames.
        const float step = UIFollowTargetHud::kPopInSpeed * VexraEngine::Time::get_deltaTime();
        ref->set_localScale(VexraEngine::Vector3::MoveTowards(scale, one, step));
        co_yield nullptr;
    }
    cv::Ref<VexraEngine::Transform>(element)->set_localScale(one);
}
}  // namespace

VexraEngine::Transform* UIFollowTargetHud::Own()
{
    // Looks the transform up again when the cached one is null, so SetVisible and PopIn do not
    // depend on Awake having run.
    if (cv::Ref<VexraEngine::Transform>(ownTransform).IsNull())
        ownTransform = get_transform();
    return ownTransform;
}

void UIFollowTargetHud::Awake() { ownTransform = get_transform(); }

void UIFollowTargetHud::Start()
{
    if (cv::Ref<VexraEngine::Camera>(worldCamera).IsNull())
        worldCamera = VexraEngine::Camera::get_main();
    if (GameSceneManager* manager = GameSceneManager::GetExisting())
    {
        referenceWidth = manager->screenWidth;
        referenceHeight = manager->screenHeight;
    }
    SetVisible(false);
}

bool UIFollowTargetHud::IsInsideView(Vector3f point)
{
    return point.y > 0.0f && point.x > 0.0f && point.x < 1.0f && point.y < 1.0f;
}

void UIFollowTargetHud::Update()
{
    cv::Ref<VexraEngine::Transform> followed(target);
    if (!followed.IsNull())
    {
        const Vector3f at = followed->get_position();
        lastWorldPosition = Vector3f(at.x + offset.x, at.y + offset.y, at.z + offset.z);
    }
    cv::Ref<VexraEngine::Camera> camera(worldCamera);
    if (camera.IsNull())
        return;
    const Vector3f view = camera->WorldToViewportPoint(lastWorldPosition);
    const bool inside = IsInsideView(view);
    if (inside != visible)
        SetVisible(inside);
    // Tests the flag after SetVisible, so an element that has just appeared is placed in the same
    // frame. With 1280 x 800, a view point of (0.75, 0.5) gives (320, 0).
    if (visible)
        Own()->set_localPosition(Vector3f((view.x - 0.5f) * static_cast<float>(referenceWidth),
                                          (view.y - 0.5f) * static_cast<float>(referenceHeight), 0.0f));
}

void UIFollowTargetHud::OnDisable() { Hide(); }

void UIFollowTargetHud::SetVisible(bool shown)
{
    visible = shown;
    // Runs before the children are switched, for hiding as well as showing.
    if (popIn)
        PopIn();
    VexraEngine::Transform* own = Own();
    const int32_t count = own->get_childCount();
    for (int32_t i = 0; i < count; ++i)
        own->GetChild(i)->get_gameObject()->SetActive(shown);
}

void UIFollowTargetHud::PopIn()
{
    // Coroutines run only on an active, enabled behaviour; a hidden element just takes its size.
    if (!get_isActiveAndEnabled())
    {
        Own()->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
        return;
    }
    StartCoroutine(PlayRoutine::Make(FollowPopInSteps(Own())));
}
}  // namespace Game
