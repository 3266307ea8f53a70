#pragma once
// The mechanics of one immediate-mode slider for one GUI event, under GUI.Slider and the scroll
// bars. The drag state lives in the GUI's control-state table (GUIUtility.GetControlState) under
// the control id; the paging repeat reads the time manager's real-time clock (Time.
// realtimeSinceStartup, in whole milliseconds), so a test moving that clock by hand sees exact steps.
//
// A press on the thumb (or within 12 pixels around its centre) starts a drag; a press on the track
// pages by 90 % of the thumb size when the size is not 0 and page scroll bars are on (again after
// 250 ms, then every 30 ms of repaints while the button stays down on the same side of the thumb),
// otherwise it centres the thumb under the pointer and starts a drag there. Values stay inside
// [min(start, end), max(start, end) - size]; start = end draws the track only and never changes.
#include <cstdint>

#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
// What the managed controls share: the event types they react to, and whether a rectangle holds a
// point (x <= point x < x + width, the same for y).
namespace GUIControlEvents
{
constexpr int32_t kMouseDown = 0, kMouseUp = 1, kMouseDrag = 3, kKeyDown = 4, kScrollWheel = 6, kRepaint = 7,
                  kLayout = 8, kUsed = 12;
}
// Control hints: fixed per kind of control, so that the ids come out the same on every event.
namespace GUIControlHints
{
constexpr int32_t kRepeatButton = 0x52707442, kSlider = 0x536c6472, kScrollView = 0x5363726c;
constexpr int32_t kFocusPassive = 2;
}
inline bool GUIRectContains(const Rectf& rect, const Vector2f& point)
{
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y && point.y < rect.y + rect.height;
}
// The current skin's text field (or text area) style; without a skin, a plain one made once.
GUIStyle* GUITextFieldStyle(bool area);

// A slider's drag between events: where along the axis the drag began and the value then.
class SliderDragState final : public System::Object
{
public:
    float dragStartPos = 0.0f;
    float dragStartValue = 0.0f;
    bool isDragging = false;
    CV_CLASS(SliderDragState, System::Object, CV_NONSERIALIZED(dragStartPos, dragStartValue, isDragging));
};

// A scroll view's state between events, under its control id: its rectangle, the part of the view
// rectangle it shows, the view rectangle, the scroll position, and whether a scroll wheel moved
// that position (the next BeginScrollView hands it to the caller then).
class GUIScrollState final : public System::Object
{
public:
    Rectf position{0.0f, 0.0f, 0.0f, 0.0f};
    Rectf visibleRect{0.0f, 0.0f, 0.0f, 0.0f};
    Rectf viewRect{0.0f, 0.0f, 0.0f, 0.0f};
    Vector2f scrollPosition{0.0f, 0.0f};
    bool apply = false;
    CV_CLASS(GUIScrollState, System::Object, CV_NONSERIALIZED(position, visibleRect, viewRect, scrollPosition, apply));
};

// The real-time clock the paging repeats read, in milliseconds.
int64_t GUIRepeatClockMs();

class SliderHandler
{
public:
    SliderHandler(const Rectf& position, float currentValue, float size, float start, float end, GUIStyle* slider,
                  GUIStyle* thumb, bool horizontal, int32_t id);
    // The value after the current event.
    float RunEvent();

    // The geometry (public for tests): thumb rectangle, its hit rectangle and the clamped value.
    Rectf ThumbBox() const;
    Rectf HitBox() const;
    float ClampValue(float value) const;
    float LowLimit() const;
    float HighLimit() const;
    // The control id's drag state (InvalidCastException when the id holds a state of another type).
    SliderDragState* DragState() const;

private:
    float PointerOffset() const;
    float ThumbExtent() const;
    float TrackPixelsPerUnit() const;
    float ClampedValue() const { return ClampValue(m_CurrentValue); }
    float ValueAtPointer() const;
    int32_t ThumbSideOfPointer() const;
    float PageBound() const;
    float PageStep() const;
    void StartThumbDrag(float value) const;
    bool PagingEnabled() const;
    bool IsDegenerate() const { return m_Start == m_End; }
    float HandlePress() const;
    float HandleRelease() const;
    float HandleDrag() const;
    float HandlePaint() const;

    Rectf m_Position;
    float m_CurrentValue;
    float m_Size;
    float m_Start;
    float m_End;
    GUIStyle* m_Slider;
    GUIStyle* m_Thumb;
    bool m_Horizontal;
    int32_t m_ID;
    Vector2f m_Mouse;
};
}  // namespace VexraEngine
