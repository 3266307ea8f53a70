#pragma once
// View controllers: the orientations a controller supports (a mask: 2 portrait, 4 upside down,
// 8 landscape right, 16 landscape left) and the rotation callback that carries the transition's
// transform (Transform.h).
//
//     struct Game : uikit::ViewController { uint32_t SupportedInterfaceOrientations() const override; ... };
//     controller.TransitionToOrientation(3);   // a rotation event of the scenario
//
// A controller shows one view (set by its owner; null when none) and may present another
// controller over itself; a window's root view controller is the bottom of that chain (View.h).
//
// Main thread.
#include <cstdint>

#include "Kits/UIKit/Transform.h"

namespace uikit
{
class View;

enum : uint32_t
{
    kOrientationMaskPortrait = 2,
    kOrientationMaskPortraitUpsideDown = 4,
    kOrientationMaskLandscapeRight = 8,
    kOrientationMaskLandscapeLeft = 16,
};

class ViewController
{
public:
    virtual ~ViewController() = default;
    virtual uint32_t SupportedInterfaceOrientations() const { return kOrientationMaskPortrait; }
    virtual bool ShouldAutorotate() const { return true; }
    virtual bool PrefersStatusBarHidden() const { return false; }
    // 0 the default status-bar style, 1 light content.
    virtual int32_t PreferredStatusBarStyle() const { return 0; }
    virtual bool PrefersHomeIndicatorAutoHidden() const { return false; }
    // Edge bits: 1 top, 2 left, 4 bottom, 8 right.
    virtual uint32_t PreferredScreenEdgesDeferringSystemGestures() const { return 0; }
    virtual void ViewWillAppear() {}
    // The transition's transform turns the current interface orientation into the new one.
    virtual void WillTransition(const AffineTransform& targetTransform) { (void)targetTransform; }

    int32_t GetInterfaceOrientation() const { return m_Orientation; }
    void SetInterfaceOrientation(int32_t orientation) { m_Orientation = orientation; }
    // A rotation of the device to `orientation` (1..4): the callback with the rotation between
    // the two; the interface follows when the mask allows it. False when nothing turned.
    bool TransitionToOrientation(int32_t orientation);

    View* GetView() const { return m_View; }
    void SetView(View* view) { m_View = view; }
    // The controller presented over this one (null when none); the caller keeps it alive.
    ViewController* GetPresentedViewController() const { return m_Presented; }
    void PresentViewController(ViewController* controller) { m_Presented = controller; }
    void DismissPresentedViewController() { m_Presented = nullptr; }

private:
    int32_t m_Orientation = 1;
    View* m_View = nullptr;
    ViewController* m_Presented = nullptr;
};
}  // namespace uikit
