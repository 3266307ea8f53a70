/*
 * Moves a scroll view so that one of its rows sits at the centre of the clip window. Recenter
 * picks the nearest active child and hands it to CenterOn, which does the move and runs the
 * callback; both get the centre in world space from WindowCentre.
 */
#include "Kits/NGUI/UICenterOnChild.h"

#include "Kits/NGUI/SpringPanel.h"

namespace NGUI
{
UIScrollView* UICenterOnChild::get_scrollView()
{
    if (mScroll == nullptr && !CvEqualsNull())
        mScroll = get_gameObject()->GetComponentInParent<UIScrollView>();
    return IsAlive(mScroll) ? mScroll : nullptr;
}

bool UICenterOnChild::WindowCentre(Vector3f& centre)
{
    UIScrollView* scroll = get_scrollView();
    UIPanel* panel = scroll != nullptr ? scroll->get_panel() : nullptr;
    if (panel == nullptr)
        return false;
    const Vector4f clip = panel->get_finalClipRegion();
    // The clip region's x and y are its centre in the panel's own space.
    centre = panel->get_transform()->TransformPoint(Vector3f(clip.x, clip.y, 0.0f));
    return true;
}

bool UICenterOnChild::CenterOn(VexraEngine::Transform* target)
{
    Vector3f centre;
    if (!IsAlive(target) || CvEqualsNull() || !WindowCentre(centre))
        return false;
    UIScrollView* scroll = get_scrollView();
    VexraEngine::Transform* view = scroll->get_transform();
    // The row's offset from the window's centre, in the view's parent's space: the view moves back
    // by it.
    const Vector3f from = view->InverseTransformPoint(target->get_position());
    const Vector3f to = view->InverseTransformPoint(centre);
    const Vector3f scale = view->get_localScale();
    // Both points are in the view's own space, so the scale turns their difference into a change
    // of its local position. A row at x 300, a centre at 100 and a scale of 0.5 give -100.
    Vector3f move((to.x - from.x) * scale.x, (to.y - from.y) * scale.y, 0.0f);
    if (!scroll->get_canMoveHorizontally())
        move.x = 0.0f;
    if (!scroll->get_canMoveVertically())
        move.y = 0.0f;
    scroll->Awake();
    if (springStrength > 0.0f)
    {
        const Vector3f position = view->get_localPosition();
        SpringPanel::Begin(scroll->get_gameObject(), Vector3f(position.x + move.x, position.y + move.y, position.z),
                           springStrength);
    }
    else
    {
        // A spring left from an earlier glide is switched off, so that it does not pull against
        // the direct move.
        if (auto* spring = scroll->GetComponent<SpringPanel>(); IsAlive(spring))
            spring->set_enabled(false);
        scroll->MoveBy(move);
    }
    // With a spring this runs as the glide begins, so the row is not at the centre yet.
    centeredObject = target->get_gameObject();
    if (onCenter != nullptr)
        onCenter->Invoke(centeredObject);
    return true;
}

bool UICenterOnChild::Recenter()
{
    Vector3f centre;
    if (CvEqualsNull() || !WindowCentre(centre))
        return false;
    VexraEngine::Transform* transform = get_transform();
    VexraEngine::Transform* nearest = nullptr;
    float best = 0.0f;
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
    {
        VexraEngine::Transform* child = transform->GetChild(i);
        if (!IsAlive(child) || !child->get_gameObject()->get_activeInHierarchy())
            continue;
        const Vector3f d = VexraEngine::Vector3::op_Subtraction(child->get_position(), centre);
        const float distance = VexraEngine::Vector3::SqrMagnitude(d);
        // Squared distances order the same as real ones. On a tie the earlier child stays.
        if (nearest == nullptr || distance < best)
        {
            nearest = child;
            best = distance;
        }
    }
    return nearest != nullptr && CenterOn(nearest);
}
}  // namespace NGUI
