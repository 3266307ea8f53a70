#pragma once
// The mechanics of one immediate-mode slider for one GUI event, under GUI.Slider. This is their
// least form until the GUI's layout and editing mechanics are built: the drag state is kept here
// by control id (not in the GUI's control-state table, which does not exist yet) and the paging
// repeat reads the system clock directly.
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
constexpr int32_t kMouseDown = 0, kMouseUp = 1, kMouseDrag = 3, kRepaint = 7, kLayout = 8;
}
inline bool GUIRectContains(const Rectf& rect, const Vector2f& point)
{
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y && point.y < rect.y + rect.height;
}
// The current skin's text field (or text area) style; without a skin, a plain one made once.
GUIStyle* GUITextFieldStyle(bool area);

struct SliderDragState
{
    float dragStartPos = 0.0f;
    float dragStartValue = 0.0f;
    bool isDragging = false;
};

// The drag state of a control id, made on first use; Forget drops them all (a runtime started
// again).
SliderDragState& SliderDragStateOf(int32_t controlID);
void ForgetSliderDragStates();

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

private:
    float PointerOffset() const;
    float ThumbExtent() const;
    float TrackPixelsPerUnit() const;
    float ClampedValue() const { return ClampValue(m_CurrentValue); }
    float ValueAtPointer() const;
    int32_t ThumbSideOfPointer() const;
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
