/*
 * Carries one input event at a time through the registered behaviours and GUI windows of a
 * display. DoGUIEventsFromQueue feeds in the queued events and drops the used ones; Repaint
 * replays a display's newest event as a repaint. DoGUIEvent moves the display's kept data into its
 * GUIState, calls behaviours without layout, runs a layout pass that also finds each participant's
 * depth, then delivers the real event: front to back for input, back to front for painting.
 * Afterwards the data moves back to the display's record. CallOnGUI brackets a single script call
 * with the clip stack and state set-up it needs.
 */
#include "Runtime/IMGUI/GUIManager.h"

#include <algorithm>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIWindows/GUIWindows.h"
#include "Runtime/Textures/ScreenManager.h"

namespace
{
GUIManager* s_GUIManager = nullptr;

constexpr uint16_t kTab = 9;
constexpr uint16_t kBackTab = 25;
}  // namespace

// Gives true only when the script call leaves the event used. Blocked GUI, a display without
// state, and an exception that EndGUIFromException does not handle all give false. The instance id
// is saved and put back on both paths, so a nested call leaves the outer one's id in place.
bool CallOnGUI(int32_t display, ObjectGUIState& object, bool useLayout, int32_t skinMode, GUIScriptCall& call,
               int32_t instanceID)
{
    if (GetGUIControlState().blocked)
        return false;
    GUIState* state = GetGUIStateForDisplay(display);
    if (state == nullptr)
        return false;
    state->clip.BeginOnEvent(*state->event);
    state->BeginOnGUI(object);
    const int32_t previousInstanceID = state->instanceID;
    state->instanceID = instanceID;
    call.BeginGUI(skinMode, instanceID, useLayout);
    if (call.OnGUI())
    {
        call.EndGUI(useLayout);
        state->EndOnGUI();
        state->instanceID = previousInstanceID;
        state->clip.EndOnEvent(*state->event);
        return state->event->type == kEventUsed;
    }
    const bool handled = call.EndGUIFromException();
    // After an exception, pushed clip records may be left without their pops, so the stack is
    // emptied rather than checked for balance as EndOnEvent does.
    state->clip.Clear();
    state->EndOnGUI();
    state->instanceID = previousInstanceID;
    if (!handled)
    {
        call.LogException(instanceID);
        return false;
    }
    return state->event->type == kEventUsed;
}

GUIManager::GUIManager()
{
    for (int32_t display = 0; display < kGUIDisplayCount; ++display)
        m_LastEvent[display].displayIndex = display;
}

GUIManager::~GUIManager()
{
    for (int32_t display = kGUIDisplayCount; display-- > 0;)
    {
        DestroyGUIWindowState(m_Displays[display].windows);
        VEXRA_DELETE(m_Displays[display].namedControls, MemLabel::Default);
    }
}

// Removing first keeps each behaviour in the list once and moves a re-added one to the end.
void GUIManager::AddGUIBehaviour(GUIBehaviour& behaviour)
{
    RemoveGUIBehaviour(behaviour);
    m_Behaviours.push_back(&behaviour);
}

void GUIManager::RemoveGUIBehaviour(GUIBehaviour& behaviour)
{
    auto found = std::find(m_Behaviours.begin(), m_Behaviours.end(), &behaviour);
    if (found != m_Behaviours.end())
        m_Behaviours.erase(found);
    // A behaviour that leaves during a walk is not called after it left.
    std::replace(m_Walk.begin(), m_Walk.end(), &behaviour, static_cast<GUIBehaviour*>(nullptr));
    // The slot is emptied, not erased, because DoGUIEvent walks the participants by index and
    // still reads the slot's depth.
    for (Participant& participant : m_Participants)
        if (participant.behaviour == &behaviour)
            participant.behaviour = nullptr;
}

float GUIManager::GetLastInputTime(int32_t display) const
{
    return display >= 0 && display < kGUIDisplayCount ? m_LastInputTime[display] : 0.0f;
}

void GUIManager::DoGUIEventsFromQueue(float realtimeSinceStartup)
{
    GUIEventManager& queue = GetGUIEventManager();
    // Mouse moves count here although the loop below skips them, so Repaint gets the newest mouse
    // position. A display without queued events keeps its earlier event.
    for (int32_t display = 0; display < kGUIDisplayCount; ++display)
        if (const InputEvent* last = queue.FindLastForDisplay(display))
            m_LastEvent[display] = *last;
    std::vector<size_t> used;
    for (size_t i = 0; i < queue.GetCount(); ++i)
    {
        InputEvent copy = queue.GetAt(i);
        if (copy.type == kEventMouseMove)
            continue;
        if ((copy.type == kEventMouseDown || copy.type == kEventMouseUp || copy.type == kEventKeyDown) &&
            copy.displayIndex >= 0 && copy.displayIndex < kGUIDisplayCount)
            m_LastInputTime[copy.displayIndex] = realtimeSinceStartup;
        DoGUIEvent(copy, true);
        if (copy.type == kEventUsed)
            used.push_back(i);
    }
    // Highest index first, so the remaining ones stay valid: for used {1, 3}, removing 1 first
    // would shift 3 to 2.
    for (size_t i = used.size(); i-- > 0;)
        queue.RemoveAt(used[i]);
}

void GUIManager::Repaint(int32_t display)
{
    if (display < 0 || display >= kGUIDisplayCount)
        return;
    InputEvent copy = m_LastEvent[display];
    copy.type = kEventRepaint;
    copy.displayIndex = display;
    DoGUIEvent(copy, false);
}

// Hands the display's windows and named controls to the state. The record's pointers are nulled so
// that only one side owns them; the destructor frees what the records hold, so each MoveIn needs
// its MoveOut.
void GUIManager::MoveIn(GUIState& state, DisplayRecord& record)
{
    state.keyboardControl = record.keyboardControl;
    state.namedControls = record.namedControls;
    state.windows = record.windows;
    state.keyboardFocusAllowed = record.keyboardFocusAllowed;
    record.windows = nullptr;
    record.namedControls = nullptr;
    state.pixelsPerPoint = 1.0f;
    state.clip.SetPixelsPerPoint(1.0f);
}

void GUIManager::MoveOut(GUIState& state, DisplayRecord& record)
{
    record.keyboardControl = state.keyboardControl;
    record.namedControls = state.namedControls;
    record.windows = state.windows;
    record.keyboardFocusAllowed = state.keyboardFocusAllowed;
    state.namedControls = nullptr;
    state.windows = nullptr;
    GUIWindows::ReleaseHandles(record.windows);
}

void GUIManager::DoGUIEvent(InputEvent& callerEvent, bool fromQueue)
{
    const int32_t display = callerEvent.displayIndex;
    GUIState* statePtr = GetGUIStateForDisplay(display);
    if (statePtr == nullptr)
        return;
    GUIState& state = *statePtr;
    DisplayRecord& record = m_Displays[display];
    // Every way out below must undo this with PopGUIDisplay, and MoveIn with MoveOut, as the early
    // return does.
    PushGUIDisplay(display);
    if (m_MasterEventHook != nullptr)
        m_MasterEventHook(display);
    *state.event = callerEvent;
    InputEvent& event = *state.event;
    MoveIn(state, record);
    if (m_Behaviours.empty())
    {
        MoveOut(state, record);
        m_MouseUsed = false;
        PopGUIDisplay();
        return;
    }
    if (GetScreenManager().GetLockCursorState() == 1)  // locked: no control is under the mouse
        event.mousePosition = Vector2f(-10000.0f, -10000.0f);

    int32_t tabDirection = 0;
    // Or-ing in 0x10 maps 9 to 25 and leaves 25 alone, so both tab characters pass; modifier bit 0
    // picks the backward direction.
    if (event.type == kEventKeyDown && (event.character == kTab || (event.character | 0x10) == kBackTab))
        tabDirection = (event.modifiers & 1) != 0 ? -1 : 1;

    // The walk runs on a copy: behaviours may leave (or join) while it runs.
    m_Walk = m_Behaviours;
    std::vector<GUIBehaviour*> collected;
    collected.reserve(m_Walk.size());
    bool used = false;
    for (size_t i = 0; i < m_Walk.size(); ++i)
    {
        GUIBehaviour* behaviour = m_Walk[i];
        if (behaviour == nullptr || (behaviour->GetDisplayMask() & (1u << display)) == 0)
            continue;
        if (behaviour->GetUseGUILayout())
            collected.push_back(behaviour);
        else if (!used)
            used = behaviour->DoGUI(false, 0, display);
    }
    m_Walk.clear();

    const bool hasModal = state.windows != nullptr && state.windows->modal != nullptr;
    m_Participants.clear();
    if (!collected.empty())
    {
        const int64_t type = event.type;
        event.type = kEventLayout;
        GUIWindows::BeginWindows(state, true, !hasModal);
        for (GUIBehaviour* behaviour : collected)
        {
            // m_Walk is already cleared, so collected may hold a behaviour that has since left.
            // Membership is tested before IsAlive so that a stale pointer is not dereferenced.
            if (std::find(m_Behaviours.begin(), m_Behaviours.end(), behaviour) == m_Behaviours.end())
                continue;
            if (!behaviour->IsAlive())
                continue;
            behaviour->DoGUI(true, 0, display);
            m_Participants.push_back(Participant{state.depth, behaviour, behaviour->GetInstanceID()});
        }
        state.clip.BeginOnEvent(event);
        GUIWindows::EndWindows(state, false);
        state.clip.EndOnEvent(event);
        // Stable, so behaviours of equal depth keep the order in which they were added.
        std::stable_sort(m_Participants.begin(), m_Participants.end(),
                         [](const Participant& a, const Participant& b) { return a.depth < b.depth; });
        event.type = type;
    }

    auto callParticipant = [&](Participant& participant) {
        if (participant.behaviour == nullptr || !participant.behaviour->IsAlive())
            return false;
        return participant.behaviour->DoGUI(true, 0, display);
    };

    if (!fromQueue)
    {
        state.mouseUsed = 0;
        m_MouseUsed = false;
        GUIWindows::BeginWindows(state, true, false);
        bool windowsPainted = false;
        // Paints from the greatest depth down, so smaller depths end on top. The windows go in
        // once the next depth is below 1 or no participant is left: with depths -1, 0, 2 the order
        // is 2, windows, 0, -1.
        for (size_t i = m_Participants.size(); i-- > 0;)
        {
            callParticipant(m_Participants[i]);
            if (!windowsPainted && (i == 0 || m_Participants[i - 1].depth < 1))
            {
                windowsPainted = true;
                state.clip.BeginOnEvent(event);
                GUIWindows::EndWindows(state, false);
                state.clip.EndOnEvent(event);
            }
        }
        if (state.windows != nullptr && state.windows->modal != nullptr)
        {
            state.clip.BeginOnEvent(event);
            GUIWindows::RepaintModalWindow(state);
            state.clip.EndOnEvent(event);
        }
    }
    else
    {
        const int32_t previousMouseUsed = m_MouseUsed ? 1 : 0;
        state.mouseUsed = previousMouseUsed;
        if (!used)
        {
            bool windowsHadEvent = false;
            const bool modal = state.windows != nullptr && state.windows->modal != nullptr;
            for (size_t i = 0; i < m_Participants.size() && !used; ++i)
            {
                const bool last = i + 1 == m_Participants.size();
                // The reverse of painting: of depths -1, 0, 2, the first two are asked, then the
                // windows, then 2. A modal window moves the windows ahead of everyone, and with no
                // depth of 1 or more they come just before the last participant.
                if (!windowsHadEvent && (modal || last || m_Participants[i].depth >= 1))
                {
                    windowsHadEvent = true;
                    GUIWindows::BeginWindows(state, true, false);
                    if (event.type == kEventUsed)
                    {
                        used = true;
                        break;
                    }
                }
                used = callParticipant(m_Participants[i]);
            }
        }
        if (event.type == kEventUsed)
            used = true;
        if (callerEvent.type == kEventMouseDown && !used)
            state.keyboardControl = 0;
        // Once a press or release is used, m_MouseUsed carries the flag over to later queued
        // events, until a repaint or an event that finds no behaviours clears it.
        if (callerEvent.type == kEventMouseDown || callerEvent.type == kEventMouseUp)
            state.mouseUsed = used || previousMouseUsed != 0 ? 1 : 0;
    }

    if (tabDirection != 0 && !used && !m_Participants.empty())
    {
        // With a focused window, Tab moves only among that window's controls; otherwise the
        // participants are offered in depth order.
        std::vector<ObjectGUIState*> objects;
        if (GUIWindow* focused = GUIWindows::FindFocusedWindow(state))
            objects.push_back(&focused->objectGUIState);
        else
            for (Participant& participant : m_Participants)
                if (participant.behaviour != nullptr)
                    objects.push_back(&participant.behaviour->GetObjectGUIState());
        state.keyboardControl = FindNextKeyboardControl(objects, tabDirection > 0);
    }

    MoveOut(state, record);
    m_Participants.clear();
    m_MouseUsed = state.mouseUsed != 0;
    if (m_MouseUsed && m_MouseMovedHook != nullptr)
        m_MouseMovedHook();
    // Only the type goes back, which is how DoGUIEventsFromQueue learns that the event was used.
    callerEvent.type = event.type;
    PopGUIDisplay();
}

GUIManager* GetGUIManagerIfExists() { return s_GUIManager; }

namespace
{
void BlockGUI() { GetGUIControlState().blocked = true; }
void UnblockGUI() { GetGUIControlState().blocked = false; }
}  // namespace

void InitGUIManager()
{
    // The guard also keeps the two callbacks from being registered twice.
    if (s_GUIManager != nullptr)
        return;
    CreateGUIStates();
    s_GUIManager = VEXRA_NEW(GUIManager, MemLabel::Default)();
    GetGlobalCallbackArrays().guiBlocked.Register(&BlockGUI);
    GetGlobalCallbackArrays().guiUnblocked.Register(&UnblockGUI);
}

void CleanupGUIManager()
{
    GetGlobalCallbackArrays().guiBlocked.Unregister(&BlockGUI);
    GetGlobalCallbackArrays().guiUnblocked.Unregister(&UnblockGUI);
    DestroyGUIStates();
    VEXRA_DELETE(s_GUIManager, MemLabel::Default);
    s_GUIManager = nullptr;
}
