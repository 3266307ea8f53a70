/*
 * Keeps the records of the GUI windows and passes GUI events to them. DoWindow files or refreshes
 * a record while scripts run, BeginWindows hands an input event to at most one window, and
 * EndWindows lays out or paints them afterwards. All share the GUIWindowState held by GUIState,
 * which the first DoWindow makes; until then BeginWindows and EndWindows do nothing. A layout
 * event needs both calls around the declarations: BeginWindows clears the used marks, DoWindow
 * sets them, and EndWindows deletes the windows left unmarked. A window's function is run through
 * CallWindow.
 */
#include "Runtime/IMGUI/GUIWindows/GUIWindows.h"

#include <algorithm>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/IMGUI/GUIStyleDraw.h"

GUIWindow::~GUIWindow()
{
    // The handles are let go before the delete, since the base destructor releases nothing by
    // itself.
    if (function != nullptr)
        function->ReleaseHandles();
    delete function;
}

GUIWindowState::~GUIWindowState()
{
    // The modal window sits outside the vector, so it is deleted separately and each record is
    // freed once.
    for (GUIWindow* window : windows)
        VEXRA_DELETE(window, MemLabel::Default);
    VEXRA_DELETE(modal, MemLabel::Default);
}

GUIWindow* GUIWindowState::Find(int32_t id) const
{
    for (GUIWindow* window : windows)
        if (window->id == id)
            return window;
    return modal != nullptr && modal->id == id ? modal : nullptr;
}

// Orders the windows front to back and renumbers them from 0. With A, B, C at depths 0, 1, 2, a
// press on C sets its depth to -1, the sort gives C, A, B, and these become 0, 1, 2. New windows
// also start at -1 and so come to the front; several with the same depth land in no fixed order,
// as std::sort is not stable.
void GUIWindowState::Sort()
{
    std::sort(windows.begin(), windows.end(), [](const GUIWindow* a, const GUIWindow* b) { return a->depth < b->depth; });
    for (size_t i = 0; i < windows.size(); ++i)
        windows[i]->depth = static_cast<int32_t>(i);
    needsSort = false;
}

void DestroyGUIWindowState(GUIWindowState* state) { VEXRA_DELETE(state, MemLabel::Default); }

namespace
{
// What a window pass changes of the GUI state, saved around it.
struct SavedGUIState
{
    Matrix4x4f matrix;
    ColorRGBAf color, backgroundColor, contentColor;
    int32_t enabled;

    explicit SavedGUIState(const GUIState& state)
        : matrix(state.clip.GetMatrix()), color(state.color), backgroundColor(state.backgroundColor),
          contentColor(state.contentColor), enabled(state.enabled)
    {
    }
    void Restore(GUIState& state) const
    {
        // The event is passed along because the mouse position in it depends on the matrix.
        state.clip.SetMatrix(*state.event, matrix);
        state.color = color;
        state.backgroundColor = backgroundColor;
        state.contentColor = contentColor;
        state.enabled = enabled;
    }
};

// Runs one window for the current event with the colours, enabled state and matrix captured at its
// declaration. Those stay changed on return, and BeginWindows and EndWindows undo them through
// SavedGUIState; the clip, object state, window id and focus permission are put back here.
void CallWindow(GUIState& state, GUIWindow& window)
{
    GUIWindowState& windows = *state.windows;
    InputEvent& event = *state.event;
    state.color = window.color;
    state.backgroundColor = window.backgroundColor;
    state.contentColor = window.contentColor;
    state.enabled = window.enabled ? 1 : 0;
    state.clip.SetMatrix(event, window.matrix);
    // While current is set, DoWindow refuses further windows and DragWindow knows which window to
    // move.
    windows.current = &window;
    // Must follow SetMatrix: the rectangle is in the space of the window's matrix, and so must the
    // mouse be.
    const bool mouseInside = GUIRectContains(window.rect, event.mousePosition);
    if (event.type == kEventRepaint && mouseInside)
        state.mouseUsed = 1;
    const int32_t previousFocusAllowed = state.keyboardFocusAllowed;
    const bool focused = window.id == windows.focusedWindowID;
    state.keyboardFocusAllowed = previousFocusAllowed != 0 && focused ? 1 : 0;
    // The frame is drawn before the clip is pushed, because window.rect is given in the outer
    // coordinates.
    if (window.function != nullptr && event.type == kEventRepaint)
        if (const GUIStyle* style = window.function->GetStyle())
            GUIStyleOps::Draw(*style, state, window.rect, window.title, mouseInside, false, focused, false);
    state.clip.Push(event, window.rect, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);

    ObjectGUIState* previousObject = state.objectGUIState;
    const int32_t previousWindowID = state.currentWindowID;
    state.BeginOnGUI(window.objectGUIState);
    state.currentWindowID = window.id;
    state.keyboardFocusAllowed = focused ? 1 : 0;
    if (window.function != nullptr)
        window.function->Call(window);
    // EndOnGUI comes before the previous object state is put back, so that it closes the window's
    // pass and not the outer one.
    state.EndOnGUI();
    state.objectGUIState = previousObject;
    state.currentWindowID = previousWindowID;
    state.clip.Pop(event);
    windows.current = nullptr;
    state.keyboardFocusAllowed = previousFocusAllowed;
}
}  // namespace

namespace GUIWindows
{
// Finds or makes the record for id and refreshes it; the function is stored here and run later by
// CallWindow. Ownership of function passes in with the call, so the paths that refuse the window
// delete it as well.
Rectf DoWindow(GUIState& state, int32_t id, int32_t instanceID, const Rectf& rect, GUIWindowFunction* function,
               const GUIContent& title, int32_t flags)
{
    if (state.windows == nullptr)
        state.windows = VEXRA_NEW(GUIWindowState, MemLabel::Default)();
    GUIWindowState& windows = *state.windows;
    if (windows.current != nullptr)
    {
        ErrorString("GUI Error: You called GUI.Window inside a another window's function. Ensure to call it in a "
                    "OnGUI code path.");
        delete function;
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // Values from 256 up ask for a modal window, and the low byte is kept as forceRect: 257 gives
    // a modal window with forceRect 1, while 1 gives an ordinary window with the same forceRect.
    const bool modalRequested = flags >= kModalFlag;
    GUIWindow* window = windows.Find(id);
    if (window == nullptr)
    {
        if (modalRequested && windows.modal != nullptr)
        {
            ErrorString("You cannot show two modal windows at once");
            delete function;
            return rect;
        }
        window = VEXRA_NEW(GUIWindow, MemLabel::Default)();
        window->id = id;
        window->instanceID = instanceID;
        if (modalRequested)
            windows.modal = window;
        else
        {
            windows.windows.push_back(window);
            windows.needsSort = true;
        }
    }
    else if (modalRequested)
    {
        // An ordinary window that turns modal has to leave the vector, or it would be called twice
        // in a layout and deleted twice by the state's destructor.
        if (windows.modal == nullptr)
        {
            auto found = std::find(windows.windows.begin(), windows.windows.end(), window);
            if (found != windows.windows.end())
            {
                windows.windows.erase(found);
                windows.needsSort = true;
            }
            windows.modal = window;
        }
        else if (windows.modal != window)
            ErrorString("Attempting to show modal windows at once; the newer windows will not be modal");
    }
    // A rectangle set by MoveWindow wins over the passed one for a single declaration. The caller
    // gets it back as the result and has to pass it next time, or the window returns to the old
    // place.
    if (window->moved)
        window->moved = false;
    else
        window->rect = rect;
    window->title = title;
    // Declaring again with the same function object must not delete it, hence the pointer
    // comparison.
    if (window->function != function)
    {
        if (window->function != nullptr)
            window->function->ReleaseHandles();
        delete window->function;
        window->function = function;
    }
    window->used = true;
    window->enabled = state.enabled != 0;
    window->color = state.color;
    window->backgroundColor = state.backgroundColor;
    window->contentColor = state.contentColor;
    // Kept because the window is called later, when the clip may hold another matrix.
    window->matrix = state.clip.GetMatrix();
    window->forceRect = static_cast<uint8_t>(flags & 0xFF);
    return window->rect;
}

// An unknown id or an unchanged rectangle leaves moved as it was, so the next declaration can
// still set the rectangle.
void MoveWindow(GUIState& state, int32_t id, const Rectf& rect)
{
    if (state.windows == nullptr)
        return;
    GUIWindow* window = state.windows->Find(id);
    if (window == nullptr || window->rect == rect)
        return;
    window->rect = rect;
    window->moved = true;
}

Rectf GetWindowRect(const GUIState& state, int32_t id)
{
    const GUIWindow* window = state.windows != nullptr ? state.windows->Find(id) : nullptr;
    return window != nullptr ? window->rect : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

// Returns the frontmost window that holds the mouse, or null. The vector is expected in depth
// order, so the first hit ends the search. The caller must have checked that state.windows is not
// null.
GUIWindow* FindWindowUnderMouse(GUIState& state)
{
    GUIWindowState& windows = *state.windows;
    InputEvent& event = *state.event;
    if (windows.modal != nullptr && GUIRectContains(windows.modal->rect, event.mousePosition))
        return windows.modal;
    // The windows' matrices map the mouse into each window's space; the event itself is kept.
    const InputEvent saved = event;
    const Matrix4x4f matrix = state.clip.GetMatrix();
    GUIWindow* hit = nullptr;
    for (GUIWindow* window : windows.windows)
    {
        state.clip.SetMatrix(event, window->matrix);
        if (GUIRectContains(window->rect, event.mousePosition))
        {
            hit = window;
            break;
        }
    }
    // The event is copied back last, so that it is exactly as before whatever the changes of
    // matrix did to its mouse position.
    state.clip.SetMatrix(event, matrix);
    event = saved;
    return hit;
}

GUIWindow* FindFocusedWindow(const GUIState& state)
{
    if (state.windows == nullptr)
        return nullptr;
    const GUIWindowState& windows = *state.windows;
    for (GUIWindow* window : windows.windows)
        if (window->id == windows.focusedWindowID)
            return window;
    if (windows.modal != nullptr && windows.modal->id == windows.focusedWindowID)
        return windows.modal;
    return nullptr;
}

// Input events are dispatched here; layout and repaint only prepare marks and hover, and their
// windows run in EndWindows.
void BeginWindows(GUIState& state, bool resetClip, bool ignoreModal)
{
    if (state.windows == nullptr)
        return;
    GUIWindowState& windows = *state.windows;
    InputEvent& event = *state.event;
    const SavedGUIState saved(state);
    if (resetClip)
        state.clip.BeginOnEvent(event);
    if (windows.needsSort)
        windows.Sort();
    GUIWindow* modal = !ignoreModal ? windows.modal : nullptr;
    GUIWindow* chosen = nullptr;
    bool stop = false;
    switch (event.type)
    {
        case kEventMouseDown:
            // A press outside the windows leaves none focused. A press on one focuses it and
            // brings it to the front, and a modal window taken from the local modal is chosen even
            // when the press misses its rectangle.
            windows.focusedWindowID = -1;
            chosen = modal != nullptr ? modal : FindWindowUnderMouse(state);
            if (chosen == nullptr)
                stop = true;
            else
            {
                chosen->depth = -1;
                windows.focusedWindowID = chosen->id;
                windows.Sort();
            }
            break;
        case kEventMouseUp:
        case kEventMouseMove:
        case kEventMouseDrag:
            if (modal != nullptr)
                chosen = modal;
            else if (state.control->hotControl == 0)
                chosen = FindWindowUnderMouse(state);
            else
                chosen = FindFocusedWindow(state);
            break;
        case kEventScrollWheel:
        case 9:
        case 10:
        case 15:
            chosen = modal != nullptr ? modal : FindWindowUnderMouse(state);
            break;
        case kEventRepaint:
            // Hover outside the windows is allowed only where none of them covers the mouse.
            state.control->canHover = windows.modal != nullptr && !ignoreModal ? false : FindWindowUnderMouse(state) == nullptr;
            break;
        case kEventLayout:
            for (GUIWindow* window : windows.windows)
                window->used = false;
            // With ignoreModal the modal window keeps its mark, just as EndWindows then leaves it
            // out of the removal.
            if (windows.modal != nullptr && !ignoreModal)
                windows.modal->used = false;
            break;
        default:
            // Events not listed above go by focus and not by mouse position.
            chosen = modal != nullptr ? modal : FindFocusedWindow(state);
            break;
    }
    if (!stop && chosen != nullptr && chosen->function != nullptr)
    {
        CallWindow(state, *chosen);
        if (!ignoreModal && windows.modal != nullptr)
        {
            // The type is read after the call, so an event the window has used matches none of the
            // cases. Otherwise the mouse event is ignored from here on, which keeps it from the
            // GUI beneath the modal window. Up, move and drag still pass while a control is hot,
            // so that this control can finish.
            const int64_t type = event.type;
            const bool noHot = state.control->hotControl == 0;
            if (type == kEventMouseDown || type == kEventScrollWheel ||
                ((type == kEventMouseUp || type == kEventMouseMove || type == kEventMouseDrag) && noHot))
                event.type = kEventIgnore;
        }
    }
    saved.Restore(state);
    if (resetClip)
        state.clip.EndOnEvent(event);
}

void EndWindows(GUIState& state, bool ignoreModal)
{
    if (state.windows == nullptr)
        return;
    GUIWindowState& windows = *state.windows;
    InputEvent& event = *state.event;
    const SavedGUIState saved(state);
    if (event.type == kEventRepaint)
    {
        GUIWindow* hover = windows.modal != nullptr ? windows.modal : FindWindowUnderMouse(state);
        // Painted from back to front, so that the front window covers the others.
        for (size_t i = windows.windows.size(); i-- > 0;)
        {
            GUIWindow* window = windows.windows[i];
            state.control->canHover = window == hover && windows.modal == nullptr;
            CallWindow(state, *window);
        }
        state.control->canHover = !(!ignoreModal && windows.modal != nullptr);
    }
    else if (event.type == kEventLayout)
    {
        // Counting down keeps the indices valid while erasing: with windows 0, 1, 2 and 1 unused,
        // 2 moves into slot 1 after it was already looked at.
        for (size_t i = windows.windows.size(); i-- > 0;)
            if (!windows.windows[i]->used)
            {
                VEXRA_DELETE(windows.windows[i], MemLabel::Default);
                windows.windows.erase(windows.windows.begin() + static_cast<std::ptrdiff_t>(i));
                windows.needsSort = true;
            }
        if (!ignoreModal && windows.modal != nullptr && !windows.modal->used)
        {
            VEXRA_DELETE(windows.modal, MemLabel::Default);
            windows.modal = nullptr;
        }
        // A stale id would give the focus to a later window that happens to be declared with the
        // same id.
        if (windows.Find(windows.focusedWindowID) == nullptr)
            windows.focusedWindowID = -1;
        if (windows.needsSort)
            windows.Sort();
        if (!ignoreModal && windows.modal != nullptr)
            CallWindow(state, *windows.modal);
        for (size_t i = 0; i < windows.windows.size(); ++i)
            CallWindow(state, *windows.windows[i]);
    }
    saved.Restore(state);
    // After a layout the handles stay held, so the functions can be called again without a new
    // declaration. With a modal window still to be painted, the release is left to
    // RepaintModalWindow.
    if (event.type != kEventLayout && (ignoreModal || windows.modal == nullptr))
        ReleaseHandles(&windows);
}

// Paints the modal window in a step of its own, to be called after EndWindows so that it lands on
// top of the others. Hover is switched on for it, since EndWindows may have left it off.
void RepaintModalWindow(GUIState& state)
{
    if (state.windows == nullptr)
        return;
    GUIWindowState& windows = *state.windows;
    if (state.event->type == kEventRepaint)
    {
        state.control->canHover = true;
        if (windows.modal != nullptr)
            CallWindow(state, *windows.modal);
    }
    if (state.event->type != kEventLayout)
        ReleaseHandles(&windows);
}

namespace
{
// Mouse position and window rectangle at the press. One pair serves all windows, because a single
// control can be hot at a time.
Vector2f s_DragStart{0.0f, 0.0f};
Rectf s_DragStartRect;
}  // namespace

void DragWindow(GUIState& state, const Rectf& position)
{
    constexpr int32_t kDragHint = 0x44726167;
    GUIWindow* window = state.windows != nullptr ? state.windows->current : nullptr;
    // Asked for before the early return, so that the same id request is made whatever the event or
    // the window.
    const int32_t id = state.GetControlID(kDragHint, kGUIFocusPassive);
    if (window == nullptr)
        return;
    InputEvent& event = *state.event;
    GUIControlState& control = *state.control;
    switch (GetEventTypeForControl(state, id))
    {
        case kEventMouseDown:
            if (CaptureMouseIfInside(state, id, position))
            {
                s_DragStart = state.clip.GetAbsoluteMousePosition();
                s_DragStartRect = window->rect;
            }
            break;
        case kEventMouseDrag:
            if (control.hotControl == id)
            {
                // The new place is worked out from the press and not from the last drag, so no
                // error adds up. Pressed at (100, 50) with the window at (20, 10), a mouse at
                // (130, 45) puts it at (50, 5). Absolute positions are needed because the window's
                // own coordinates travel with it.
                const Vector2f now = state.clip.GetAbsoluteMousePosition();
                MoveWindow(state, window->id,
                           Rectf(s_DragStartRect.x + now.x - s_DragStart.x, s_DragStartRect.y + now.y - s_DragStart.y,
                                 s_DragStartRect.width, s_DragStartRect.height));
                event.type = kEventUsed;
            }
            break;
        case kEventMouseUp:
            if (control.hotControl == id)
            {
                // With no hot control, BeginWindows chooses by mouse position again.
                control.hotControl = 0;
                event.type = kEventUsed;
            }
            break;
        default:
            break;
    }
}

// Only the handles go; the records and their function objects stay for the next declaration.
void ReleaseHandles(GUIWindowState* windows)
{
    if (windows == nullptr)
        return;
    for (GUIWindow* window : windows->windows)
        if (window->function != nullptr)
            window->function->ReleaseHandles();
    if (windows->modal != nullptr && windows->modal->function != nullptr)
        windows->modal->function->ReleaseHandles();
}
}  // namespace GUIWindows
