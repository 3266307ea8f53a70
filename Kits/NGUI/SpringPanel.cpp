/*
 * Glides a panel to a target while its clip offset moves the other way. Begin sets the goal and
 * enables the component; Update then steps it by the frame's time until it lands and disables
 * itself. A live scroll view is handed the move, otherwise the transform and the panel's clip are
 * set here.
 */
#include "Kits/NGUI/SpringPanel.h"

#include "Kits/NGUI/NGUIMath.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"

namespace NGUI
{
namespace
{
constexpr float kSpringLandDistance = 0.01f;
}

SpringPanel* SpringPanel::Begin(VexraEngine::GameObject* gameObject, Vector3f position, float strength)
{
    if (!IsAlive(gameObject))
        return nullptr;
    SpringPanel* spring = gameObject->GetComponent<SpringPanel>();
    if (!IsAlive(spring))
        spring = gameObject->AddComponent<SpringPanel>();
    spring->target = position;
    spring->strength = strength;
    spring->onFinished = nullptr;
    spring->set_enabled(true);
    return spring;
}

void SpringPanel::FindParts()
{
    if (!IsAlive(mPanel))
        mPanel = GetComponent<UIPanel>();
    if (!IsAlive(mDrag))
        mDrag = GetComponent<UIScrollView>();
}

void SpringPanel::Start() { FindParts(); }

void SpringPanel::Update() { AdvanceTowardsPosition(VexraEngine::Time::get_deltaTime()); }

void SpringPanel::AdvanceTowardsPosition(float seconds)
{
    if (CvEqualsNull())
        return;
    FindParts();
    VexraEngine::Transform* transform = get_transform();
    const Vector3f before = transform->get_localPosition();
    // At strength 10 a step of 0.02 s covers 1 - e^(-0.2), about 0.18: some 18 units of 100.
    Vector3f after = VexraEngine::Vector3::Lerp(before, target, NGUIMath::SpringFactor(strength, seconds));
    bool landed = false;
    if (VexraEngine::Vector3::Distance(after, target) < kSpringLandDistance)
    {
        after = target;
        landed = true;
    }
    // Taken after the snap to the target, so the last step moves the clip by the full remainder.
    const Vector3f offset = VexraEngine::Vector3::op_Subtraction(after, before);
    if (IsAlive(mDrag))
    {
        mDrag->MoveBy(offset);
        if (landed)
            transform->set_localPosition(target);  // the sum may miss it by a rounding
    }
    else
    {
        transform->set_localPosition(after);
        if (IsAlive(mPanel))
        {
            const Vector2f clip = mPanel->get_clipOffset();
            mPanel->set_clipOffset(Vector2f(clip.x - offset.x, clip.y - offset.y));
        }
    }
    if (landed)
    {
        set_enabled(false);
        if (cv::Delegate<void()>* finished = onFinished)
        {
            // Cleared and disabled before the call, so a callback may call Begin again and its new
            // goal, callback and enabled state survive.
            onFinished = nullptr;
            finished->Invoke();
        }
    }
}
}  // namespace NGUI
