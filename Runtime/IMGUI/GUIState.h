#pragma once
// The immediate-mode GUI's state: the process-wide control state (id counter, hot control), one
// GUIState per display (keyboard control, colours, enabled and changed flags, named controls,
// tooltips, the clip stack and the current event) and one ObjectGUIState per behaviour or window
// that issues control ids. Control ids are matched by hint from a moving cursor, so a script that
// issues its controls in the same order gets the same ids in every pass and frame.
//
// GetGUIState answers the state of the display on top of the current-display stack (display 0
// when it is empty); every script-facing call goes through it. Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/InputEvent.h"

constexpr int32_t kGUIDisplayCount = 8;

// Focus types of GetControlID: 1 and above 2 are focusable, 2 (passive) never binds a name.
enum GUIFocusType : int32_t
{
    kGUIFocusNative = 0,
    kGUIFocusKeyboard = 1,
    kGUIFocusPassive = 2,
};

struct GUIControlState
{
    int32_t nextControlID = 1;
    int32_t hotControl = 0;
    bool canHover = true;
    bool blocked = false;
    // The text field that opened the on-screen keyboard (-1, -1: none); one field holds it.
    int32_t keyboardFieldDisplay = -1;
    int32_t keyboardFieldID = -1;
};
GUIControlState& GetGUIControlState();

struct GUIControlIDRecord
{
    int32_t hint = 0;
    int32_t id = 0;
    bool focusable = false;
    Rectf rect{-1.0f, -1.0f, -1.0f, -1.0f};
};

struct ObjectGUIState
{
    enum TabState : int32_t
    {
        kSearching = 1,
        kFoundCurrent = 2,
        kFoundNext = 3,
    };
    int32_t tabState = kSearching;
    int32_t firstID = -1, lastID = -1, previousID = -1, nextID = -1;
    bool hasKeyboardControl = false;
    std::vector<GUIControlIDRecord> ids;
    size_t cursor = 0;

    // The start of a GUI call: the cursor and the tab fields reset.
    void BeginPass();
};

struct GUIWindowState;
struct GUITextEditors;
struct GUITextEditor;
struct GUINamedControl
{
    int32_t id = 0;
    int32_t windowID = -1;
};
using GUINamedControls = std::map<std::string, GUINamedControl>;

struct GUIState
{
    int32_t keyboardControl = 0;
    GUINamedControls* namedControls = nullptr;
    GUIWindowState* windows = nullptr;
    // The text fields' editors, made on the first field (GetTextEditor).
    GUITextEditors* textEditors = nullptr;
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf backgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf contentColor{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t enabled = 1;
    int32_t changed = 0;
    int32_t depth = 1;
    int32_t keyboardFocusAllowed = 1;
    bool hasNextControlName = false;
    std::string nextControlName;
    std::u16string mouseTooltip, keyboardTooltip;
    // The screen rectangle a script's style gave its mouse tooltip for (GUIStyle.SetMouseTooltip).
    Rectf mouseTooltipRect{0.0f, 0.0f, 0.0f, 0.0f};
    ObjectGUIState* objectGUIState = nullptr;
    GUIClipState clip;
    int32_t mouseUsed = 0;
    GUIControlState* control = nullptr;
    InputEvent* event = nullptr;
    bool ownsEvent = false;
    int32_t displayIndex = 0;
    int32_t guiNesting = 0;
    float pixelsPerPoint = 1.0f;
    // The id of the window whose function runs (-1 outside windows), for named controls.
    int32_t currentWindowID = -1;
    // The instance id of the behaviour whose OnGUI runs (0 between calls): windows it declares.
    int32_t instanceID = 0;

    explicit GUIState(int32_t display);
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    // A fresh id outside GUI calls; inside one, the object's id for this hint at the cursor.
    int32_t GetControlID(int32_t hint, int32_t focusType);
    int32_t GetControlID(int32_t hint, int32_t focusType, const Rectf& rect);
    // Makes a managed event's record current (the owned one is freed).
    void SetEvent(InputEvent& record);
    // Colours white, enabled, not changed, depth 1, the object's pass begun, nesting + 1.
    void BeginOnGUI(ObjectGUIState& object);
    // Tooltips and the pending control name freed, no object, nesting - 1.
    void EndOnGUI();
    void SetNextControlName(const char* name);
    // The id bound to the name, 0 when none.
    int32_t GetNamedControl(const char* name) const;
    // The name of the keyboard control, empty when it has none.
    std::string GetNameOfFocusedControl() const;
    // The editor of a text field's control id (made on first use, kept while the display lives).
    GUITextEditor& GetTextEditor(int32_t controlID);

private:
    int32_t IssueControlID(int32_t hint, int32_t focusType, const Rectf* rect);
};

// The filtered event type: with the GUI disabled only repaint, layout and used read as
// themselves; outside the visible clip rectangle mouse presses read as ignore.
int64_t GetEventType(const GUIState& state);
// As GetEventType, but while a control is hot mouse and key events outside the visible rectangle
// reach only the hot (and, for keys, the keyboard) control.
int64_t GetEventTypeForControl(const GUIState& state, int32_t controlID);

// A mouse press inside position makes the control hot and uses the event; false elsewhere.
bool CaptureMouseIfInside(GUIState& state, int32_t controlID, const Rectf& position);

// The keyboard control after (or before) the current one, over the objects in call order,
// wrapping; 0 when no object has a focusable control.
int32_t FindNextKeyboardControl(const std::vector<ObjectGUIState*>& states, bool forward);

// The per-display states (made by the GUI manager's start-up) and the current-display stack.
GUIState* GetGUIStateForDisplay(int32_t display);
GUIState& GetGUIState();
int32_t GetCurrentGUIDisplayIndex();
// The current display's state, null before the states are made (one call for the bindings).
GUIState* GetCurrentGUIState();
void PushGUIDisplay(int32_t display);
void PopGUIDisplay();
void CreateGUIStates();
void DestroyGUIStates();
