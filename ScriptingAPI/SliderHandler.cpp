// The slider mechanics under GUI.Slider and the scroll bars.
#include "ScriptingAPI/SliderHandler.h"

#include <algorithm>
#include <cmath>

namespace VexraEngine
{
namespace
{
constexpr float kMinimumHitSize = 12.0f;
// A held page press waits 250 ms before its first repeat, then repeats at least 30 ms apart.
constexpr int64_t kFirstRepeatMs = 250, kRepeatMs = 30;

int64_t NowMs() { return GUIRepeatClockMs(); }

// The style's padding edge: 0 left, 1 right, 2 top, 3 bottom.
float Padding(GUIStyle* style, int32_t edge) { return static_cast<float>(style->Internal_GetOffsetEdge(2, edge)); }
}  // namespace

int64_t GUIRepeatClockMs()
{
    return std::llround(static_cast<double>(Time::get_realtimeSinceStartup()) * 1000.0);
}

SliderDragState* SliderHandler::DragState() const
{
    // The state is stored under the control's id, which is how a drag begun in one event is found
    // again in the next.
    return cv::Cast<SliderDragState>(
        GUIUtility::GetControlState(cv::TypeObjectForClass(SliderDragState::StaticClass()), m_ID));
}

SliderHandler::SliderHandler(const Rectf& position, float currentValue, float size, float start, float end,
                             GUIStyle* slider, GUIStyle* thumb, bool horizontal, int32_t id)
    : m_Position(position), m_CurrentValue(currentValue), m_Size(size), m_Start(start), m_End(end), m_Slider(slider),
      m_Thumb(thumb), m_Horizontal(horizontal), m_ID(id), m_Mouse(0.0f, 0.0f)
{
}

// Returns the slider's value after the current event, which is the old value if nothing applies or
// a style is missing. The pointer is read before the dispatch because all handlers work from it.
float SliderHandler::RunEvent()
{
    Event* current = Event::get_current();
    if (m_Slider == nullptr || m_Thumb == nullptr || current == nullptr)
        return m_CurrentValue;
    m_Mouse = current->get_mousePosition();
    switch (current->GetTypeForControl(m_ID))
    {
    case GUIControlEvents::kMouseDown: return HandlePress();
    case GUIControlEvents::kMouseUp: return HandleRelease();
    case GUIControlEvents::kMouseDrag: return HandleDrag();
    case GUIControlEvents::kRepaint: return HandlePaint();
    default: return m_CurrentValue;
    }
}

float SliderHandler::PointerOffset() const
{
    // Measured along the slider's axis from the control's own edge, not from the padded track.
    return m_Horizontal ? m_Mouse.x - m_Position.x : m_Mouse.y - m_Position.y;
}

float SliderHandler::ThumbExtent() const
{
    // A fixed size in the style wins; a fixed size of 0 means unset, and the paddings are added up
    // instead.
    if (m_Horizontal)
        return m_Thumb->get_fixedWidth() != 0.0f ? m_Thumb->get_fixedWidth() : Padding(m_Thumb, 0) + Padding(m_Thumb, 1);
    return m_Thumb->get_fixedHeight() != 0.0f ? m_Thumb->get_fixedHeight() : Padding(m_Thumb, 2) + Padding(m_Thumb, 3);
}

float SliderHandler::TrackPixelsPerUnit() const
{
    const float track = m_Horizontal ? m_Position.width - Padding(m_Slider, 0) - Padding(m_Slider, 1)
                                     : m_Position.height - Padding(m_Slider, 2) - Padding(m_Slider, 3);
    // The thumb's own extent is taken off because it cannot travel that far. A track of 210 with a
    // thumb of 10 over 0 to 100 gives 2 pixels per unit; over 100 to 0 it gives -2, and this sign
    // carries the direction through the other methods.
    return (track - ThumbExtent()) / (m_End - m_Start);
}

float SliderHandler::LowLimit() const { return std::min(m_Start, m_End); }
// The value is the lower end of the visible part, so 0 to 100 with size 20 ends at 80.
float SliderHandler::HighLimit() const { return std::max(m_Start, m_End) - m_Size; }

// A thumb larger than the range leaves the high limit below the low one: the value then stays at
// the low limit (the bounds are never inverted).
float SliderHandler::ClampValue(float value) const
{
    return std::clamp(value, LowLimit(), std::max(LowLimit(), HighLimit()));
}

Rectf SliderHandler::ThumbBox() const
{
    const float p = TrackPixelsPerUnit();
    const float v = ClampedValue();
    const float left = Padding(m_Slider, 0), top = Padding(m_Slider, 2);
    const float across = m_Horizontal ? Padding(m_Slider, 2) + Padding(m_Slider, 3) : Padding(m_Slider, 0) + Padding(m_Slider, 1);
    if (m_Horizontal)
    {
        if (m_Start < m_End)
            return Rectf((v - m_Start) * p + m_Position.x + left, m_Position.y + top, m_Size * p + ThumbExtent(),
                         m_Position.height - across);
        // For a reversed range the pixels per unit are negative, so the edge is computed from
        // value plus size and the length by subtraction. With start 100, size 20, value 30 and -2
        // pixels per unit, the offset is 100 and the thumb is 40 longer than its base extent.
        return Rectf((v + m_Size - m_Start) * p + m_Position.x + left, m_Position.y, ThumbExtent() - m_Size * p,
                     m_Position.height);
    }
    if (m_Start < m_End)
        return Rectf(m_Position.x + left, (v - m_Start) * p + m_Position.y + top, m_Position.width - across,
                     m_Size * p + ThumbExtent());
    return Rectf(m_Position.x + left, (v + m_Size - m_Start) * p + m_Position.y + top, m_Position.width - across,
                 ThumbExtent() - m_Size * p);
}

// Grows a thin thumb evenly on both sides, for hit tests only: a width of 4 moves x back by 4 and
// becomes 12.
Rectf SliderHandler::HitBox() const
{
    Rectf box = ThumbBox();
    if (box.width < kMinimumHitSize)
    {
        box.x -= (kMinimumHitSize - box.width) * 0.5f;
        box.width = kMinimumHitSize;
    }
    if (box.height < kMinimumHitSize)
    {
        box.y -= (kMinimumHitSize - box.height) * 0.5f;
        box.height = kMinimumHitSize;
    }
    return box;
}

// Reverses the thumb placement. With size 0, start 0, a thumb of 10 and 2 pixels per unit, an
// offset of 105 gives 50. The result is not clamped.
float SliderHandler::ValueAtPointer() const
{
    const Rectf thumb = ThumbBox();
    const float extent = m_Horizontal ? thumb.width : thumb.height;
    return (PointerOffset() - 0.5f * extent) / TrackPixelsPerUnit() + m_Start - 0.5f * m_Size;
}

int32_t SliderHandler::ThumbSideOfPointer() const
{
    // Compares with the thumb's near edge, so a pointer over the thumb counts as 1. It never
    // returns 0, which is left to mean that no paging is under way.
    const Rectf thumb = ThumbBox();
    return (m_Horizontal ? m_Mouse.x > thumb.x : m_Mouse.y > thumb.y) ? 1 : -1;
}

float SliderHandler::PageBound() const
{
    const Rectf thumb = ThumbBox();
    return m_Horizontal ? thumb.x + thumb.width - m_Position.x : thumb.y + thumb.height - m_Position.y;
}

float SliderHandler::PageStep() const
{
    const float direction = m_Start > m_End ? -1.0f : 1.0f;
    // A page is nine tenths of the visible size: size 20 moves the value by 18. The sign makes a
    // press beyond the thumb move towards the end value in reversed ranges too.
    const float step = direction * m_Size * 0.9f;
    return ClampValue(PointerOffset() > PageBound() ? m_CurrentValue + step : m_CurrentValue - step);
}

// Records where the drag began; HandleDrag computes from this start each time, so rounding does
// not build up.
void SliderHandler::StartThumbDrag(float value) const
{
    SliderDragState* state = DragState();
    state->dragStartPos = PointerOffset();
    state->dragStartValue = value;
    state->isDragging = true;
}

bool SliderHandler::PagingEnabled() const { return m_Size != 0.0f && GUI::get_usePageScrollbars(); }

float SliderHandler::HandlePress() const
{
    if (!GUIRectContains(m_Position, m_Mouse) || IsDegenerate())
        return m_CurrentValue;
    // Clears the side left by an earlier press. Only the paging branch sets it again, and
    // HandlePaint reads 0 as no paging.
    GUI::s_TroughClickSide = 0;
    GUIUtility::set_hotControl(m_ID);
    Event::get_current()->Use();
    // Grabbing the thumb does not change the value, so the changed flag is set only after this
    // branch.
    if (GUIRectContains(HitBox(), m_Mouse))
    {
        StartThumbDrag(ClampedValue());
        return m_CurrentValue;
    }
    GUI::set_changed(true);
    if (PagingEnabled())
    {
        // Keeps HandleDrag from moving the thumb while the press is paging.
        DragState()->isDragging = false;
        GUI::s_NextScrollStepTime = NowMs() + kFirstRepeatMs;
        GUI::s_TroughClickSide = ThumbSideOfPointer();
        return PageStep();
    }
    const float value = ValueAtPointer();
    // The drag starts from the unclamped value, while the returned one is clamped.
    StartThumbDrag(value);
    return ClampValue(value);
}

float SliderHandler::HandleDrag() const
{
    if (GUIUtility::get_hotControl() != m_ID)
        return m_CurrentValue;
    const SliderDragState* state = DragState();
    if (!state->isDragging)
        return m_CurrentValue;
    GUI::set_changed(true);
    Event::get_current()->Use();
    // With a start value of 50, 20 pixels of movement and 2 pixels per unit, the result is 60.
    return ClampValue(state->dragStartValue + (PointerOffset() - state->dragStartPos) / TrackPixelsPerUnit());
}

float SliderHandler::HandleRelease() const
{
    // Only the control that took the press consumes the release; other sliders leave the event
    // alone.
    if (GUIUtility::get_hotControl() == m_ID)
    {
        Event::get_current()->Use();
        GUIUtility::set_hotControl(0);
    }
    return m_CurrentValue;
}

// Besides drawing, this drives the repeat of a held page press, since no mouse event arrives while
// the pointer rests.
float SliderHandler::HandlePaint() const
{
    m_Slider->Draw(m_Position, GUIContent::Temp(cv::Str()), m_ID);
    if (!IsDegenerate())
        m_Thumb->Draw(ThumbBox(), GUIContent::Temp(cv::Str()), m_ID);
    if (GUIUtility::get_hotControl() != m_ID || !GUIRectContains(m_Position, m_Mouse) || IsDegenerate())
        return m_CurrentValue;
    if (GUIRectContains(ThumbBox(), m_Mouse))
    {
        // The thumb has reached the pointer, so a paging press is over and gives up control. A
        // thumb drag has side 0 and keeps it.
        if (GUI::s_TroughClickSide != 0)
            GUIUtility::set_hotControl(0);
        return m_CurrentValue;
    }
    // Asks for another repaint so that the timer below is looked at again.
    GUI::InternalRepaintEditorWindow();
    const int64_t now = NowMs();
    if (now < GUI::s_NextScrollStepTime)
        return m_CurrentValue;
    // Paging stops when the pointer is on the other side of the thumb than at the press. After a
    // grab or jump the side is 0 and never matches, so a drag does not page.
    if (ThumbSideOfPointer() != GUI::s_TroughClickSide)
        return m_CurrentValue;
    GUI::s_NextScrollStepTime = now + kRepeatMs;
    if (PagingEnabled())
    {
        DragState()->isDragging = false;
        GUI::set_changed(true);
        return PageStep();
    }
    return ClampedValue();
}
}  // namespace VexraEngine
