#pragma once
// The GUI manager: the behaviours that have an OnGUI method, and the dispatch of each queued
// input event and of one repaint per display to them (and to the GUI windows): a layout pass
// first, then input in depth order (front first) until one uses the event, or repaint from the
// back. Tab and Shift+Tab move the display's keyboard control between focusable controls; a
// mouse-down nobody used clears it.
//
// A behaviour joins through its GUIBehaviour record (the scripting side's adapter, or a test's):
// the record says on which displays it draws, whether it uses layout, and makes the call that
// runs its OnGUI (CallOnGUI below wraps the script's calls). Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/IMGUI/GUIState.h"

class GUIBehaviour
{
public:
    virtual ~GUIBehaviour() = default;
    virtual int32_t GetInstanceID() const = 0;
    // False once the behaviour's object is gone (its entry is skipped).
    virtual bool IsAlive() const { return true; }
    // Bit n: OnGUI is called for display n.
    virtual uint32_t GetDisplayMask() const { return 1u; }
    virtual bool GetUseGUILayout() const { return true; }
    // Runs OnGUI for the current event of the display; true when the event was used.
    virtual bool DoGUI(bool useLayout, int32_t skinMode, int32_t display) = 0;
    virtual ObjectGUIState& GetObjectGUIState() = 0;
};

// The script's side of one OnGUI call, in the order CallOnGUI makes them.
class GUIScriptCall
{
public:
    virtual ~GUIScriptCall() = default;
    virtual void BeginGUI(int32_t skinMode, int32_t instanceID, bool useLayout) = 0;
    // The OnGUI method; false when it raised an exception.
    virtual bool OnGUI() = 0;
    virtual void EndGUI(bool useLayout) = 0;
    // Ends the GUI after the exception; true when it handled it (nothing is logged then).
    virtual bool EndGUIFromException() = 0;
    // Logs the exception against the behaviour.
    virtual void LogException(int32_t instanceID) = 0;
};

// Runs one OnGUI: resets the clip stack, begins the object's pass, makes the script's calls and
// ends them; an exception ends through EndGUIFromException with the clip stack emptied. True when
// the event was used. Nothing runs while the GUI is blocked.
bool CallOnGUI(int32_t display, ObjectGUIState& object, bool useLayout, int32_t skinMode, GUIScriptCall& call,
               int32_t instanceID);

class GUIManager
{
public:
    // Appends (or moves to the end) a behaviour; Remove unlinks it. The record stays the
    // caller's.
    void AddGUIBehaviour(GUIBehaviour& behaviour);
    void RemoveGUIBehaviour(GUIBehaviour& behaviour);
    bool HasGUIBehaviours() const { return !m_Behaviours.empty(); }

    // The player-loop stage: every queued event (mouse moves skipped) is dispatched, and the
    // events the GUI used are removed from the queue.
    void DoGUIEventsFromQueue(float realtimeSinceStartup);
    // The repaint of a display after its cameras: the display's newest event as a repaint.
    void Repaint(int32_t display);
    // One event through layout and input (fromQueue) or repaint; its type comes back (12 when used).
    void DoGUIEvent(InputEvent& event, bool fromQueue);

    float GetLastInputTime(int32_t display) const;
    bool GetMouseUsed() const { return m_MouseUsed; }

    // Called when a used mouse event should count as moved for the scripts' mouse events.
    void SetMouseMovedHook(void (*hook)()) { m_MouseMovedHook = hook; }
    // Called at the start of each dispatch with the display: makes the scripts' master event the
    // display state's event record (GUIState::SetEvent).
    void SetMasterEventHook(void (*hook)(int32_t display)) { m_MasterEventHook = hook; }

private:
    struct Participant
    {
        int32_t depth;
        GUIBehaviour* behaviour;
        int32_t instanceID;
    };
    struct DisplayRecord
    {
        int32_t keyboardControl = 0;
        int32_t keyboardFocusAllowed = 1;
        GUIWindowState* windows = nullptr;
        GUINamedControls* namedControls = nullptr;
    };
    void MoveIn(GUIState& state, DisplayRecord& record);
    void MoveOut(GUIState& state, DisplayRecord& record);

    std::vector<GUIBehaviour*> m_Behaviours;
    std::vector<GUIBehaviour*> m_Walk;
    std::vector<Participant> m_Participants;
    bool m_MouseUsed = false;
    float m_LastInputTime[kGUIDisplayCount] = {};
    InputEvent m_LastEvent[kGUIDisplayCount];
    DisplayRecord m_Displays[kGUIDisplayCount];
    void (*m_MouseMovedHook)() = nullptr;
    void (*m_MasterEventHook)(int32_t display) = nullptr;

public:
    GUIManager();
    ~GUIManager();
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;
};

// The process's manager (with the per-display states), made and freed by the IMGUI module.
GUIManager* GetGUIManagerIfExists();
void InitGUIManager();
void CleanupGUIManager();
