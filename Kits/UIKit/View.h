#pragma once
// Screens, windows and views: the tree the shell builds and scripted touches land on.
//
// Sizes are in points; a screen's scale turns points into pixels (`-screen 667x375@2` is a
// 667 x 375 point screen of 1334 x 750 pixels). A view's frame is in its parent's points, its
// bounds in its own (origin 0, 0). A view does not own its children (the creator does); a
// destroyed view leaves its parent. Touches reach a view's responder; a view without one passes
// them to its parent's.
//
// Main thread only; no locks.
#include <cstdint>
#include <vector>

#include "Kits/UIKit/Scenario.h"
#include "Kits/UIKit/Transform.h"

namespace uikit
{
struct Point
{
    float x = 0, y = 0;
};

struct Size
{
    float width = 0, height = 0;
};

struct Rect
{
    Point origin;
    Size size;
};

class Screen
{
public:
    Screen(Size pointSize, float scale) : m_Bounds{{0, 0}, pointSize}, m_Scale(scale), m_NativeScale(scale) {}
    Rect GetBounds() const { return m_Bounds; }
    float GetScale() const { return m_Scale; }
    // The panel's own scale (0 where the screen reports none).
    float GetNativeScale() const { return m_NativeScale; }
    void SetNativeScale(float scale) { m_NativeScale = scale; }
    int32_t GetPixelWidth() const { return static_cast<int32_t>(m_Bounds.size.width * m_Scale + 0.5f); }
    int32_t GetPixelHeight() const { return static_cast<int32_t>(m_Bounds.size.height * m_Scale + 0.5f); }
    // Force touch: 2 available (the platform's value), 1 unavailable.
    int32_t GetForceTouchCapability() const { return m_ForceTouch; }
    void SetForceTouchCapability(int32_t capability) { m_ForceTouch = capability; }

private:
    Rect m_Bounds;
    float m_Scale;
    float m_NativeScale;
    int32_t m_ForceTouch = 1;
};

class View;

// One finger on the screen: the same object from its began to its end, as the platform keeps it.
struct Touch
{
    View* view = nullptr;
    TouchPhase phase = TouchPhase::Began;
    TouchType type = TouchType::Direct;
    Point location;          // in the view's points
    Point previousLocation;  // the location of the touch's previous event
    double timestamp = 0;    // seconds
    int32_t tapCount = 1;
    float force = 1, maximumPossibleForce = 1;
    float majorRadius = 0, majorRadiusTolerance = 0;

    // The location in another view of the same window (the views' origins differ).
    Point LocationInView(const View* other) const;
    Point PreviousLocationInView(const View* other) const;
};

class TouchResponder
{
public:
    virtual ~TouchResponder() = default;
    // `changed`: the touches of this phase; `all`: every touch of the event (the changed ones too).
    virtual void TouchesBegan(const std::vector<Touch*>& changed, const std::vector<Touch*>& all) = 0;
    virtual void TouchesMoved(const std::vector<Touch*>& changed, const std::vector<Touch*>& all) = 0;
    virtual void TouchesEnded(const std::vector<Touch*>& changed, const std::vector<Touch*>& all) = 0;
    virtual void TouchesCancelled(const std::vector<Touch*>& changed, const std::vector<Touch*>& all) = 0;
};

class View
{
public:
    explicit View(Rect frame) : m_Frame(frame) {}
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    Rect GetFrame() const { return m_Frame; }
    void SetFrame(Rect frame) { m_Frame = frame; }
    Rect GetBounds() const { return {{0, 0}, m_Frame.size}; }
    // A new bounds size keeps the view's centre.
    void SetBoundsSize(Size size);
    // The turn the view is drawn with about its centre (hit tests ignore it).
    const AffineTransform& GetTransform() const { return m_Transform; }
    void SetTransform(const AffineTransform& transform) { m_Transform = transform; }
    float GetContentScaleFactor() const { return m_ContentScale; }
    void SetContentScaleFactor(float scale) { m_ContentScale = scale; }
    // Flexible width 2, flexible height 16 (the platform's bits).
    void SetAutoresizingMask(uint32_t mask) { m_AutoresizingMask = mask; }
    uint32_t GetAutoresizingMask() const { return m_AutoresizingMask; }

    void AddSubview(View* child);
    void RemoveFromSuperview();
    void BringSubviewToFront(View* child);
    View* GetSuperview() const { return m_Superview; }
    const std::vector<View*>& GetSubviews() const { return m_Subviews; }
    // The origin in the root view's points.
    Point OriginInRoot() const;

    void SetTouchResponder(TouchResponder* responder) { m_Responder = responder; }
    // This view's responder or the nearest parent's.
    TouchResponder* FindTouchResponder();
    // The deepest visible view under the point (root points), or null.
    View* HitTest(Point rootPoint);
    void SetHidden(bool hidden) { m_Hidden = hidden; }
    bool IsHidden() const { return m_Hidden; }

private:
    Rect m_Frame;
    AffineTransform m_Transform;
    float m_ContentScale = 1;
    uint32_t m_AutoresizingMask = 0;
    bool m_Hidden = false;
    View* m_Superview = nullptr;
    std::vector<View*> m_Subviews;
    TouchResponder* m_Responder = nullptr;
};

class ViewController;

class Window : public View
{
public:
    explicit Window(Rect frame) : View(frame) {}
    void MakeKeyAndVisible() { m_Visible = true; }
    bool IsKeyAndVisible() const { return m_Visible; }
    void SetRootView(View* view) { m_RootView = view; }
    View* GetRootView() const { return m_RootView; }

    // The root view controller (null when none); the caller keeps it alive. Every change is
    // recorded with the window's bounds size at that moment, for tests to read.
    struct RootControllerChange
    {
        ViewController* controller;
        Size bounds;
    };
    void SetRootViewController(ViewController* controller);
    ViewController* GetRootViewController() const { return m_RootController; }
    const std::vector<RootControllerChange>& GetRootControllerChanges() const { return m_RootChanges; }

private:
    bool m_Visible = false;
    View* m_RootView = nullptr;
    ViewController* m_RootController = nullptr;
    std::vector<RootControllerChange> m_RootChanges;
};
}  // namespace uikit
