#pragma once
// The kit's centring of a scroll view on one of its rows: on the object holding the rows (below
// the scroll view), `CenterOn` moves the view so that the given row's centre sits at the clip
// window's centre on the axes the view moves along, gliding there through the view's spring
// (`SpringPanel`, `springStrength`) or at once with a strength of 0 or less, and runs `onCenter`
// with the row's object (`centeredObject`). `Recenter` centres on the active row nearest to the
// window's centre (none: nothing happens).
//
//     centre->CenterOn(rows->GetChild(3));
//
// Main thread only.
#include "Kits/Corvic/Delegate.h"
#include "Kits/NGUI/UIScrollView.h"

namespace NGUI
{
class UICenterOnChild : public VexraEngine::MonoBehaviour
{
public:
    using Centered = cv::Delegate<void(VexraEngine::GameObject* centered)>;

    float springStrength = 8.0f;
    Centered* onCenter = nullptr;
    VexraEngine::GameObject* centeredObject = nullptr;
    UIScrollView* mScroll = nullptr;

    // The scroll view above the object (found once).
    UIScrollView* get_scrollView();
    // False (nothing moved, no callback) without a live row below a scroll view with a panel.
    bool CenterOn(VexraEngine::Transform* target);
    bool Recenter();

    CV_CLASS(UICenterOnChild, VexraEngine::MonoBehaviour, CV_SERIALIZED(springStrength),
             CV_NONSERIALIZED(onCenter, centeredObject, mScroll), CV_METHODS(get_scrollView, CenterOn, Recenter));

private:
    // The window's centre in world space (false without a panel).
    bool WindowCentre(Vector3f& centre);
};
}  // namespace NGUI
