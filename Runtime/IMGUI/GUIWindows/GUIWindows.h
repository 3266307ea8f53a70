#pragma once
// GUI windows: floating panels that scripts declare from OnGUI every frame. One record per window
// id and display, kept in depth order; the window under the mouse or with focus gets the event,
// one window may be modal, a window may move itself, and a window not declared between two layout
// passes is removed. The GUI manager calls these around its participants.
//
// A window's function is supplied by its declarer (the managed delegate call); the window owns it
// and releases its handles when the dispatch of an event ends. Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"

struct GUIStyle;
struct GUIWindow;

class GUIWindowFunction
{
public:
    virtual ~GUIWindowFunction() = default;
    // Runs the window function (width and height are the window's); an exception is ended and
    // logged by the callee.
    virtual void Call(GUIWindow& window) = 0;
    // Lets the held handles go (the function may be called again after the next declaration).
    virtual void ReleaseHandles() {}
    // The window's style, or null (no frame is drawn).
    virtual const GUIStyle* GetStyle() { return nullptr; }
};

struct GUIWindow
{
    int32_t id = 0;
    int32_t instanceID = 0;
    ObjectGUIState objectGUIState;
    Rectf rect;
    int32_t depth = -1;
    GUIContent title;
    bool used = false;
    bool moved = false;
    uint8_t forceRect = 0;
    GUIWindowFunction* function = nullptr;   // owned (made with new)
    ColorRGBAf color{1, 1, 1, 1}, backgroundColor{1, 1, 1, 1}, contentColor{1, 1, 1, 1};
    Matrix4x4f matrix = Matrix4x4f::identity;
    bool enabled = true;

    GUIWindow() = default;
    ~GUIWindow();
    GUIWindow(const GUIWindow&) = delete;
    GUIWindow& operator=(const GUIWindow&) = delete;
};

struct GUIWindowState
{
    std::vector<GUIWindow*> windows;   // in depth order
    int32_t focusedWindowID = -1;
    bool needsSort = false;
    GUIWindow* current = nullptr;
    GUIWindow* modal = nullptr;        // not in windows

    ~GUIWindowState();
    GUIWindow* Find(int32_t id) const;
    void Sort();
};
void DestroyGUIWindowState(GUIWindowState* state);

namespace GUIWindows
{
constexpr int32_t kModalFlag = 256;
// Declares (or updates) a window; takes ownership of function. Returns the window's rectangle.
Rectf DoWindow(GUIState& state, int32_t id, int32_t instanceID, const Rectf& rect, GUIWindowFunction* function,
               const GUIContent& title, int32_t flags);
void MoveWindow(GUIState& state, int32_t id, const Rectf& rect);
Rectf GetWindowRect(const GUIState& state, int32_t id);

void BeginWindows(GUIState& state, bool resetClip, bool ignoreModal);
void EndWindows(GUIState& state, bool ignoreModal);
void RepaintModalWindow(GUIState& state);
void ReleaseHandles(GUIWindowState* windows);
// Inside a window's function: a mouse press in position (window coordinates) starts dragging the
// window, drags move it by the mouse's travel, the release ends it.
void DragWindow(GUIState& state, const Rectf& position);
GUIWindow* FindFocusedWindow(const GUIState& state);
GUIWindow* FindWindowUnderMouse(GUIState& state);
}  // namespace GUIWindows
