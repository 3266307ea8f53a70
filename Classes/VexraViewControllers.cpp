/*
 * Answers the platform's questions about orientation, status bar, home indicator and gesture edges
 * for the root controllers, and holds the rotation arithmetic behind them. A single controller
 * class serves the fixed and the autorotating kinds: a fixed kind reads its mask and code from a
 * small table, the default kind asks its hooks. A transition is turned from a transform into an
 * orientation code, checked against the mask and then reported through the hooks. Status bar
 * answers are cached in file-level state that SetStatusBarInfo resets. The last part ties
 * listeners to the notification centre, with a notification's index doubling as its bit in the
 * answer mask.
 */
#include "Classes/VexraViewControllers.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <numbers>
#include <optional>

#include "Kits/UIKit/NotificationCenter.h"
#include "Kits/UIKit/PropertyList.h"
#include "Runtime/Core/Startup/Assert.h"

// The mapping is spelled out because codes and enum values differ: code 3 is landscape right, but
// the enum puts landscape left third, so a plain cast would swap the two. A code outside 1 to 4,
// such as 5, selects the autorotating kind.
RootControllerKind RootControllerKindForOrientation(int32_t orientation)
{
    switch (orientation)
    {
        case 1: return RootControllerKind::kPortraitOnly;
        case 2: return RootControllerKind::kPortraitUpsideDownOnly;
        case 3: return RootControllerKind::kLandscapeRightOnly;
        case 4: return RootControllerKind::kLandscapeLeftOnly;
        default: return RootControllerKind::kDefault;
    }
}

const char* RootControllerClassName(RootControllerKind kind)
{
    // The names stand in the order of the enum values, so a new kind needs its name at the same
    // position.
    static constexpr const char* kNames[] = {"VexraDefaultViewController", "VexraPortraitOnlyViewController",
                                             "VexraPortraitUpsideDownOnlyViewController",
                                             "VexraLandscapeLeftOnlyViewController", "VexraLandscapeRightOnlyViewController"};
    // A negative value becomes a huge index through the unsigned cast, so the one comparison below
    // catches both ends of the range.
    const auto index = static_cast<size_t>(kind);
    VEXRA_ASSERT_MSG(index < std::size(kNames), "bad UIInterfaceOrientation provided");
    return kNames[index];
}

namespace
{
struct FixedController
{
    uint32_t mask;
    int32_t orientation;
};

// Gives the mask and the orientation code of a fixed kind. The default kind has neither and gets
// zeros, which is why both callers test for kDefault first.
FixedController FixedControllerOf(RootControllerKind kind)
{
    switch (kind)
    {
        case RootControllerKind::kPortraitOnly: return {uikit::kOrientationMaskPortrait, 1};
        case RootControllerKind::kPortraitUpsideDownOnly: return {uikit::kOrientationMaskPortraitUpsideDown, 2};
        case RootControllerKind::kLandscapeLeftOnly: return {uikit::kOrientationMaskLandscapeLeft, 4};
        case RootControllerKind::kLandscapeRightOnly: return {uikit::kOrientationMaskLandscapeRight, 3};
        default: return {0, 0};
    }
}
}  // namespace

uint32_t VexraViewControllerBase::SupportedInterfaceOrientations() const
{
    if (m_Kind != RootControllerKind::kDefault)
        return FixedControllerOf(m_Kind).mask;
    // An unset engineAutorotates hook passes this check; a set one has to return true.
    VEXRA_ASSERT_MSG(!m_Hooks.engineAutorotates || m_Hooks.engineAutorotates(),
                     "VexraDefaultViewController should be used only if vexra is set to autorotate");
    // Bit 0 stays clear because codes start at 1. With orientations 3 and 4 enabled the mask is 8
    // + 16 = 24; without an orientationEnabled hook it is 0, and WillTransition then finds no
    // permitted target.
    uint32_t mask = 0;
    for (int32_t o = 1; o <= 4; ++o)
        if (m_Hooks.orientationEnabled && m_Hooks.orientationEnabled(o))
            mask |= 1u << o;
    return mask;
}

bool VexraViewControllerBase::PrefersStatusBarHidden() const
{
    return IOSPrefersStatusBarHidden();
}

int32_t VexraViewControllerBase::PreferredStatusBarStyle() const { return IOSPreferredStatusBarStyle(); }

bool VexraViewControllerBase::PrefersHomeIndicatorAutoHidden() const
{
    return m_Hooks.hideHomeIndicator && m_Hooks.hideHomeIndicator();
}

uint32_t VexraViewControllerBase::PreferredScreenEdgesDeferringSystemGestures() const
{
    return DeferredSystemGestureEdges(m_Hooks.deferSystemGesturesMode ? m_Hooks.deferSystemGesturesMode() : 0);
}

// Reports the fixed orientation when the view is about to show. The default kind reports nothing
// here, as it has no single orientation to give.
void VexraViewControllerBase::ViewWillAppear()
{
    if (m_Kind != RootControllerKind::kDefault && m_Hooks.updateAppOrientation)
        m_Hooks.updateAppOrientation(FixedControllerOf(m_Kind).orientation);
}

void VexraViewControllerBase::WillTransition(const uikit::AffineTransform& targetTransform)
{
    // The starting orientation is read before any hook runs, because it is needed again for the
    // did-change hook at the end.
    const int32_t current = ClampOrientation(GetInterfaceOrientation());
    const int32_t target = OrientationAfterTransform(current, targetTransform);
    // Portrait turned by +90 degrees gives target 3, so the mask must contain 1 << 3 = 8 for the
    // hooks to run.
    if ((SupportedInterfaceOrientations() & (1u << target)) == 0)
        return;
    if (m_Hooks.keyboardStartReorientation)
        m_Hooks.keyboardStartReorientation();
    if (m_Hooks.interfaceWillChangeOrientation)
        m_Hooks.interfaceWillChangeOrientation(ClampOrientation(target));
    // This hook receives the orientation that was left, while the will-change hook above receives
    // the one being entered.
    if (m_Hooks.interfaceDidChangeOrientation)
        m_Hooks.interfaceDidChangeOrientation(current);
    if (m_Hooks.keyboardFinishReorientation)
        m_Hooks.keyboardFinishReorientation();
}

std::unique_ptr<VexraViewControllerBase> MakeRootViewController(RootControllerKind kind, ViewControllerHooks hooks)
{
    return std::make_unique<VexraViewControllerBase>(kind, std::move(hooks));
}

int32_t ClampOrientation(int32_t orientation)
{
    return orientation <= 4 ? orientation : 1;
}

// Angles are measured from portrait, so code 1 and unknown codes give the identity. They must
// agree with the turn tables in OrientationAfterTransform, where +90 degrees from 1 leads to 3.
uikit::AffineTransform RotationForOrientation(int32_t orientation)
{
    switch (orientation)
    {
        case 2: return uikit::MakeRotation(std::numbers::pi);
        case 3: return uikit::MakeRotation(std::numbers::pi / 2);
        case 4: return uikit::MakeRotation(-std::numbers::pi / 2);
        default: return {};
    }
}

// Undoes the first rotation and then applies the second. From 3 to 4 that is -90 and another -90
// degrees, a half turn.
uikit::AffineTransform RotationBetweenOrientations(int32_t from, int32_t to)
{
    return uikit::Concat(uikit::Invert(RotationForOrientation(from)), RotationForOrientation(to));
}

int32_t OrientationAfterTransform(int32_t orientation, const uikit::AffineTransform& transform)
{
    // Rounding to whole degrees absorbs floating-point error, so the angle can be compared exactly
    // below.
    const int32_t angle = static_cast<int32_t>(std::lround(std::atan2(transform.b, transform.a) * 180.0 / std::numbers::pi));
    // Tested before the range check, so an unknown orientation with no rotation comes back
    // unchanged and without a message.
    if (angle == 0)
        return orientation;
    if (orientation < 1 || orientation > 4)
    {
        std::printf("rotation unhandled: %d\n", angle);
        return orientation;
    }
    // Each table is indexed by the orientation code minus 1. The two quarter tables undo one
    // another: +90 takes 1 to 3 and -90 takes 3 back to 1.
    static constexpr int32_t kHalfTurn[4] = {2, 1, 4, 3};
    static constexpr int32_t kPlusQuarter[4] = {3, 4, 2, 1};
    static constexpr int32_t kMinusQuarter[4] = {4, 3, 1, 2};
    const int32_t i = orientation - 1;
    // atan2 may report a half turn with either sign, depending on the sign of a tiny b component,
    // so both are accepted.
    if (angle == 180 || angle == -180)
        return kHalfTurn[i];
    if (angle == 90)
        return kPlusQuarter[i];
    VEXRA_ASSERT_MSG(angle == -90, "a transition turns by whole quarter turns");
    return kMinusQuarter[i];
}

void ReorientView(int32_t controllerOrientation, uikit::View& view, int32_t orientation)
{
    const uikit::AffineTransform turn = RotationBetweenOrientations(ClampOrientation(controllerOrientation), orientation);
    // The rotation still to be made, relative to the transform the view has now. It must be
    // computed before SetTransform replaces that transform.
    const uikit::AffineTransform m = uikit::Concat(uikit::Invert(view.GetTransform()), turn);
    const uikit::Size size = view.GetBounds().size;
    // The size is carried through the matrix and stripped of its sign. For a quarter turn a and d
    // are about 0 and b and c are 1 and -1 in some order, so 320 by 480 becomes 480 by 320.
    const float width = static_cast<float>(std::fabs(size.width * m.a + size.height * m.c));
    const float height = static_cast<float>(std::fabs(size.width * m.b + size.height * m.d));
    view.SetTransform(turn);
    view.SetBoundsSize({width, height});
}

namespace
{
// A borrowed pointer: the property list has to stay alive until both status bar answers have been
// computed. The optionals tell "not computed yet" apart from a computed false or 0.
const uikit::PropertyValue* g_StatusBarInfo = nullptr;
std::optional<bool> g_StatusBarHidden;
std::optional<int32_t> g_StatusBarStyle;
}  // namespace

bool StatusBarHiddenFromInfo(const uikit::PropertyValue& info)
{
    const uikit::PropertyValue* value = info.Find("UIStatusBarHidden");
    if (!value || value->IsNone())
        return true;
    return value->GetBoolean();
}

int32_t StatusBarStyleFromInfo(const uikit::PropertyValue& info)
{
    const uikit::PropertyValue* value = info.Find("UIStatusBarStyle");
    // A value of another kind counts as absent and gives style 0.
    if (!value || value->GetKind() != uikit::PropertyValue::Kind::String)
        return 0;
    const std::string& style = value->GetString();
    return style == "UIStatusBarStyleBlackOpaque" || style == "UIStatusBarStyleBlackTranslucent" ? 1 : 0;
}

// Dropping both cached answers makes the next queries read the new list, even when the same
// pointer is passed again after its contents changed.
void SetStatusBarInfo(const uikit::PropertyValue* info)
{
    g_StatusBarInfo = info;
    g_StatusBarHidden.reset();
    g_StatusBarStyle.reset();
}

bool IOSPrefersStatusBarHidden()
{
    // The fallback used without a list is cached as well, so a list has to arrive through
    // SetStatusBarInfo, which clears it.
    if (!g_StatusBarHidden)
        g_StatusBarHidden = g_StatusBarInfo ? StatusBarHiddenFromInfo(*g_StatusBarInfo) : true;
    return *g_StatusBarHidden;
}

int32_t IOSPreferredStatusBarStyle()
{
    if (!g_StatusBarStyle)
        g_StatusBarStyle = g_StatusBarInfo ? StatusBarStyleFromInfo(*g_StatusBarInfo) : 0;
    return *g_StatusBarStyle;
}

// Bits above the four edges are dropped: a mode of 21 (binary 10101) gives 5.
uint32_t DeferredSystemGestureEdges(int32_t deferSystemGesturesMode)
{
    // The player setting's bits are the platform's edge bits.
    return static_cast<uint32_t>(deferSystemGesturesMode) & 15u;
}

// A name's position is both its bit in Answers and the index given to the listener, so the order
// must match the kAnswers constants.
const char* const kViewControllerNotificationNames[8] = {
    "kVexraViewWillLayoutSubviews", "kVexraViewDidLayoutSubviews",         "kVexraViewWillDisappear",
    "kVexraViewDidDisappear",       "kVexraViewWillAppear",                "kVexraViewDidAppear",
    "kVexraInterfaceWillChangeOrientation", "kVexraInterfaceDidChangeOrientation",
};

namespace
{
// The centre hands back the listener as userData. Names are compared by text, so a poster may use
// its own copy of the string.
void DeliverViewControllerNotification(const char* name, const char* payload, void* userData)
{
    for (int32_t i = 0; i < 8; ++i)
        if (std::strcmp(name, kViewControllerNotificationNames[i]) == 0)
            static_cast<ViewControllerListener*>(userData)->OnViewControllerNotification(i, payload);
}
}  // namespace

// The derived part is already destroyed here, so the removal works from the stored tokens and
// makes no virtual call.
ViewControllerListener::~ViewControllerListener() { IOSRemoveViewControllerListener(this); }

void IOSAddViewControllerListener(ViewControllerListener* listener)
{
    VEXRA_ASSERT(listener != nullptr);
    // The answers are read once, at registration; a listener whose answers change later must be
    // removed and added again.
    const uint32_t answers = listener->Answers();
    for (int32_t i = 0; i < 8; ++i)
        if ((answers & (1u << i)) != 0)
            listener->m_Observations.push_back(uikit::NotificationCenter::Default().AddObserver(
                kViewControllerNotificationNames[i], &DeliverViewControllerNotification, listener));
}

void IOSRemoveViewControllerListener(ViewControllerListener* listener)
{
    VEXRA_ASSERT(listener != nullptr);
    for (uint64_t token : listener->m_Observations)
        uikit::NotificationCenter::Default().RemoveObserver(token);
    // Clearing the tokens makes a second removal harmless, as happens when an explicit removal is
    // followed by the destructor.
    listener->m_Observations.clear();
}
