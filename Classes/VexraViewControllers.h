#pragma once
// The root view controllers of the game view and the orientation functions shared with the splash
// screen. The default controller autorotates within the orientations the screen manager enables;
// the four fixed controllers each allow one orientation and tell the application controller about
// it when they appear. Orientation codes: 1 portrait, 2 upside down, 3 landscape right, 4 landscape
// left; masks: bit (1 << code).
//
//     auto controller = MakeRootViewController(GetRootControllerKind(autorotate, orientation), hooks);
//     int32_t after = OrientationAfterTransform(3, uikit::MakeRotation(M_PI / 2));   // 2
//
// Main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Kits/UIKit/View.h"
#include "Kits/UIKit/ViewController.h"

namespace uikit
{
class PropertyValue;
}

enum class RootControllerKind : int32_t
{
    kDefault = 0,  // autorotating
    kPortraitOnly,
    kPortraitUpsideDownOnly,
    kLandscapeLeftOnly,
    kLandscapeRightOnly,
};

// The controller for an engine orientation setting: 5 (autorotate) the default, 1..4 the fixed one.
RootControllerKind RootControllerKindForOrientation(int32_t orientation);
// "VexraDefaultViewController", "VexraPortraitOnlyViewController", ...
const char* RootControllerClassName(RootControllerKind kind);

// What the controllers tell the application controller and the keyboard; unset hooks are skipped.
struct ViewControllerHooks
{
    std::function<void(int32_t)> updateAppOrientation;            // a fixed controller appears
    std::function<void(int32_t)> interfaceWillChangeOrientation;  // to
    std::function<void(int32_t)> interfaceDidChangeOrientation;   // from
    std::function<void()> keyboardStartReorientation, keyboardFinishReorientation;
    // The default controller's mask: whether the screen manager enables an orientation.
    std::function<bool(int32_t)> orientationEnabled;
    std::function<bool()> engineAutorotates;
    // The player settings' deferSystemGesturesMode and hideHomeButton (unset: 0 and false).
    std::function<int32_t()> deferSystemGesturesMode;
    std::function<bool()> hideHomeIndicator;
};

class VexraViewControllerBase : public uikit::ViewController
{
public:
    VexraViewControllerBase(RootControllerKind kind, ViewControllerHooks hooks) : m_Kind(kind), m_Hooks(std::move(hooks)) {}
    RootControllerKind GetKind() const { return m_Kind; }
    uint32_t SupportedInterfaceOrientations() const override;
    bool PrefersStatusBarHidden() const override;
    // The property list's style; the player settings' home indicator and deferred gesture edges.
    int32_t PreferredStatusBarStyle() const override;
    bool PrefersHomeIndicatorAutoHidden() const override;
    uint32_t PreferredScreenEdgesDeferringSystemGestures() const override;
    void ViewWillAppear() override;
    // A transition whose target is outside the mask notifies nobody; otherwise the keyboard and
    // the application controller hear of it before and after (no animation runs here, so the
    // completion follows at once).
    void WillTransition(const uikit::AffineTransform& targetTransform) override;

private:
    RootControllerKind m_Kind;
    ViewControllerHooks m_Hooks;
};

std::unique_ptr<VexraViewControllerBase> MakeRootViewController(RootControllerKind kind, ViewControllerHooks hooks);

// The view-controller notifications, in bit order of ViewControllerListener::Answers: six offered
// to listeners ("kVexraViewWillLayoutSubviews" ... "kVexraViewDidAppear") and the two the legacy
// rotation path posts ("kVexraInterfaceWillChangeOrientation", "kVexraInterfaceDidChangeOrientation").
extern const char* const kViewControllerNotificationNames[8];
enum : uint32_t
{
    kAnswersViewWillLayoutSubviews = 1u << 0,
    kAnswersViewDidLayoutSubviews = 1u << 1,
    kAnswersViewWillDisappear = 1u << 2,
    kAnswersViewDidDisappear = 1u << 3,
    kAnswersViewWillAppear = 1u << 4,
    kAnswersViewDidAppear = 1u << 5,
    kAnswersInterfaceWillChangeOrientation = 1u << 6,
    kAnswersInterfaceDidChangeOrientation = 1u << 7,
};
// An object that hears the view-controller notifications it answers (the platform's
// respondsToSelector:), each with the notification's index and payload. Its observations end
// with it.
class ViewControllerListener
{
public:
    virtual ~ViewControllerListener();
    virtual uint32_t Answers() const = 0;
    virtual void OnViewControllerNotification(int32_t index, const char* payload) = 0;

private:
    friend void IOSAddViewControllerListener(ViewControllerListener* listener);
    friend void IOSRemoveViewControllerListener(ViewControllerListener* listener);
    std::vector<uint64_t> m_Observations;
};
// Observes, on the default notification centre with no sender filter, each of the eight names the
// listener answers; Remove ends every observation of the listener.
void IOSAddViewControllerListener(ViewControllerListener* listener);
void IOSRemoveViewControllerListener(ViewControllerListener* listener);

// Values above 4 read as 1 (engine and platform codes are the same numbers).
int32_t ClampOrientation(int32_t orientation);
uikit::AffineTransform RotationForOrientation(int32_t orientation);
uikit::AffineTransform RotationBetweenOrientations(int32_t from, int32_t to);
// The orientation reached from `orientation` by the rotation of `transform`.
int32_t OrientationAfterTransform(int32_t orientation, const uikit::AffineTransform& transform);
// Shows `view` in `orientation` inside a controller whose interface is in
// `controllerOrientation`: the view takes the rotation between the two, and its bounds the size its
// current bounds have under the change of rotation (a quarter turn swaps width and height).
void ReorientView(int32_t controllerOrientation, uikit::View& view, int32_t orientation);

// The status bar answers from the application's property list, computed at the first call and
// kept ("UIStatusBarHidden", hidden when absent; "UIStatusBarStyle": 1 for the black styles).
bool StatusBarHiddenFromInfo(const uikit::PropertyValue& info);
int32_t StatusBarStyleFromInfo(const uikit::PropertyValue& info);
void SetStatusBarInfo(const uikit::PropertyValue* info);
bool IOSPrefersStatusBarHidden();
int32_t IOSPreferredStatusBarStyle();
// The player setting's edge bits (1 top, 2 left, 4 bottom, 8 right) as the platform's.
uint32_t DeferredSystemGestureEdges(int32_t deferSystemGesturesMode);
