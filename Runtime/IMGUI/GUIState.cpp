/*
 * Holds the control state shared by the displays and one GUIState for each, and issues control ids
 * while an OnGUI runs. BeginOnGUI attaches an object's id records and rewinds them; each control
 * then asks for an id, which also notes its place in the tab order on key-downs.
 * FindNextKeyboardControl later reads those notes, so it needs a finished key-down pass. Controls
 * read the event through the filters here, which hide input meant for others. CreateGUIStates must
 * run before GetGUIState, and display pushes and pops must pair.
 */
#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/IMGUI/GUITextEditor.h"
#include "Runtime/IMGUI/GUIWindows/GUIWindows.h"

namespace
{
GUIControlState* s_ControlState = nullptr;
GUIState* s_States[kGUIDisplayCount] = {};
constexpr int32_t kDisplayStackSize = 128;
int32_t s_DisplayStack[kDisplayStackSize];
int32_t s_DisplayTop = -1;
const ColorRGBAf kWhite{1.0f, 1.0f, 1.0f, 1.0f};
}  // namespace

GUIControlState& GetGUIControlState()
{
    // Made on first use because each GUIState keeps this pointer from its constructor on; the
    // object must therefore outlive the states.
    if (s_ControlState == nullptr)
        s_ControlState = VEXRA_NEW(GUIControlState, MemLabel::Default)();
    return *s_ControlState;
}

void ObjectGUIState::BeginPass()
{
    // The id records themselves stay: rewinding the cursor is what lets the next pass find the
    // same ids again.
    cursor = 0;
    firstID = lastID = previousID = nextID = -1;
    hasKeyboardControl = false;
    tabState = kSearching;
}

GUIState::GUIState(int32_t display) : control(&GetGUIControlState()), displayIndex(display)
{
    event = VEXRA_NEW(InputEvent, MemLabel::Input)(display);
    ownsEvent = true;
}

GUIState::~GUIState()
{
    // A record given through SetEvent belongs to its giver and is not freed here.
    if (ownsEvent)
        VEXRA_DELETE(event, MemLabel::Input);
    VEXRA_DELETE(namedControls, MemLabel::Default);
    VEXRA_DELETE(textEditors, MemLabel::Default);
    DestroyGUIWindowState(windows);
}

GUITextEditor& GUIState::GetTextEditor(int32_t controlID)
{
    if (textEditors == nullptr)
        textEditors = VEXRA_NEW(GUITextEditors, MemLabel::Default)();
    return textEditors->byControl[controlID];
}

void GUIState::SetEvent(InputEvent& record)
{
    // Without this return, passing the owned record again would free it and then keep a pointer to
    // it.
    if (event == &record)
        return;
    if (ownsEvent)
        VEXRA_DELETE(event, MemLabel::Input);
    ownsEvent = false;
    event = &record;
}

void GUIState::BeginOnGUI(ObjectGUIState& object)
{
    color = backgroundColor = contentColor = kWhite;
    enabled = 1;
    changed = 0;
    depth = 1;
    objectGUIState = &object;
    object.BeginPass();
    ++guiNesting;
}

void GUIState::EndOnGUI()
{
    mouseTooltip.clear();
    keyboardTooltip.clear();
    hasNextControlName = false;
    nextControlName.clear();
    objectGUIState = nullptr;
    --guiNesting;
}

void GUIState::SetNextControlName(const char* name)
{
    hasNextControlName = name != nullptr;
    nextControlName = name != nullptr ? name : "";
}

int32_t GUIState::GetNamedControl(const char* name) const
{
    if (namedControls == nullptr || name == nullptr)
        return 0;
    const auto found = namedControls->find(name);
    return found != namedControls->end() ? found->second.id : 0;
}

std::string GUIState::GetNameOfFocusedControl() const
{
    if (namedControls == nullptr || keyboardControl == 0)
        return std::string();
    // The map is ordered by name, so when several names carry the same id the alphabetically first
    // one is returned.
    for (const auto& [name, named] : *namedControls)
        if (named.id == keyboardControl)
            return name;
    return std::string();
}

int32_t GUIState::GetControlID(int32_t hint, int32_t focusType) { return IssueControlID(hint, focusType, nullptr); }

int32_t GUIState::GetControlID(int32_t hint, int32_t focusType, const Rectf& rect)
{
    return IssueControlID(hint, focusType, &rect);
}

int32_t GUIState::IssueControlID(int32_t hint, int32_t focusType, const Rectf* rect)
{
    // Outside an OnGUI there are no records to match, so each call takes a new number from the
    // shared counter.
    if (objectGUIState == nullptr)
        return control->nextControlID++;
    ObjectGUIState& object = *objectGUIState;
    // A used event ends id matching for the pass: the cursor stays where it is and a pending
    // control name is not consumed.
    if (event->type == kEventUsed)
        return -1;
    const bool focusable = focusType == kGUIFocusKeyboard || focusType > kGUIFocusPassive;
    int32_t id = 0;
    size_t matched = object.ids.size();
    // The search goes forward only. With records A=1, B=2, C=3, a pass asking A, X, B gives 1,
    // then appends X=4, and finds no B after it, so it appends B=5. The next pass in that order
    // gets 1, 4 and 5 again.
    for (size_t i = object.cursor; i < object.ids.size(); ++i)
        if (object.ids[i].hint == hint)
        {
            matched = i;
            break;
        }
    if (matched < object.ids.size() && object.ids[matched].id != 0)
    {
        object.cursor = matched + 1;
        id = object.ids[matched].id;
    }
    else
    {
        id = control->nextControlID++;
        object.ids.push_back(GUIControlIDRecord{hint, id, focusable, Rectf(-1.0f, -1.0f, -1.0f, -1.0f)});
        matched = object.ids.size() - 1;
        object.cursor = object.ids.size();
    }
    // Notes the neighbours of the keyboard control. For focusable ids 5, 6, 7 with 6 current,
    // firstID and previousID become 5, nextID and lastID 7. Disabled controls are left out, so Tab
    // passes over them.
    if (event->type == kEventKeyDown && enabled == 1 && focusable)
    {
        if (object.tabState == ObjectGUIState::kFoundCurrent)
        {
            object.nextID = id;
            object.tabState = ObjectGUIState::kFoundNext;
        }
        else if (object.tabState == ObjectGUIState::kSearching)
        {
            if (object.firstID == -1)
                object.firstID = id;
            if (id == keyboardControl)
            {
                object.tabState = ObjectGUIState::kFoundCurrent;
                object.hasKeyboardControl = true;
            }
            else
                object.previousID = id;
        }
        object.lastID = id;
    }
    // The rectangle passed during layout is not stored; the record keeps the one from an earlier
    // event.
    if (rect != nullptr && event->type != kEventLayout && event->type != kEventUsed && focusable)
        object.ids[matched].rect = *rect;

    // A passive control leaves the pending name in place for the next control that can take it.
    if (focusType != kGUIFocusPassive && hasNextControlName)
    {
        if (namedControls == nullptr)
            namedControls = VEXRA_NEW(GUINamedControls, MemLabel::Default)();
        (*namedControls)[nextControlName] = GUINamedControl{id, currentWindowID};
        hasNextControlName = false;
        nextControlName.clear();
    }
    return id;
}

namespace
{
bool IsMouseInsideVisible(const GUIState& state) { return state.clip.IsMouseInside(); }
}  // namespace

int64_t GetEventType(const GUIState& state)
{
    const int64_t type = state.event->type;
    if (state.enabled == 0)
        return type == kEventRepaint || type == kEventLayout || type == kEventUsed ? type : kEventIgnore;
    if (IsMouseInsideVisible(state))
        return type;
    switch (type)
    {
        case 0: case 1: case 9: case 10: case 16:
            return kEventIgnore;
        default:
            return type;
    }
}

int64_t GetEventTypeForControl(const GUIState& state, int32_t controlID)
{
    const int32_t hot = state.control->hotControl;
    if (hot == 0)
        return GetEventType(state);
    const int64_t type = state.event->type;
    switch (type)
    {
        case 0: case 1: case 2: case 3: case 20: case 21:
            if (state.enabled == 0)
                return kEventIgnore;
            if (IsMouseInsideVisible(state))
                return type;
            return controlID == hot ? type : kEventIgnore;
        case 4: case 5: case 6:
            if (state.enabled == 0)
                return kEventIgnore;
            if (IsMouseInsideVisible(state))
                return type;
            return controlID == hot || controlID == state.keyboardControl ? type : kEventIgnore;
        // Types listed in neither group come back unchanged here, even while the GUI is disabled.
        default:
            return type;
    }
}

bool CaptureMouseIfInside(GUIState& state, int32_t controlID, const Rectf& position)
{
    if (!GUIRectContains(position, state.event->mousePosition))
        return false;
    state.control->hotControl = controlID;
    state.event->type = kEventUsed;
    return true;
}

int32_t FindNextKeyboardControl(const std::vector<ObjectGUIState*>& states, bool forward)
{
    const int32_t count = static_cast<int32_t>(states.size());
    if (count == 0)
        return 0;
    int32_t current = -1;
    for (int32_t i = 0; i < count; ++i)
        if (states[i]->hasKeyboardControl)
        {
            current = i;
            break;
        }
    if (forward)
    {
        // The neighbour inside the same object comes first; other objects are tried only when the
        // current control was the last one of its own.
        if (current >= 0 && states[current]->nextID != -1)
            return states[current]->nextID;
        const int32_t start = current >= 0 ? current + 1 : 0;
        for (int32_t step = 0; step < count; ++step)
        {
            // The walk starts at the object after the current one and ends with the current one
            // itself. With 3 objects and current 2 it visits 0, 1, 2.
            const ObjectGUIState& object = *states[(start + step) % count];
            if (object.firstID != -1)
                return object.firstID;
        }
        return 0;
    }
    if (current >= 0 && states[current]->previousID != -1)
        return states[current]->previousID;
    const int32_t start = current >= 0 ? current - 1 : count - 1;
    for (int32_t step = 0; step < count; ++step)
    {
        // The remainder of a negative number is negative in C++, hence the added count: with 3
        // objects and current 0, start is -1 and the first index is 2.
        const ObjectGUIState& object = *states[((start - step) % count + count) % count];
        if (object.lastID != -1)
            return object.lastID;
    }
    return 0;
}

GUIState* GetGUIStateForDisplay(int32_t display)
{
    return display >= 0 && display < kGUIDisplayCount ? s_States[display] : nullptr;
}

int32_t GetCurrentGUIDisplayIndex() { return s_DisplayTop >= 0 ? s_DisplayStack[s_DisplayTop] : 0; }

GUIState* GetCurrentGUIState() { return GetGUIStateForDisplay(GetCurrentGUIDisplayIndex()); }

GUIState& GetGUIState()
{
    // Indexes without a range check, unlike GetGUIStateForDisplay, so a pushed display must lie
    // between 0 and kGUIDisplayCount - 1.
    GUIState* state = s_States[GetCurrentGUIDisplayIndex()];
    VEXRA_ASSERT(state != nullptr);
    return *state;
}

void PushGUIDisplay(int32_t display)
{
    VEXRA_ASSERT(s_DisplayTop + 1 < kDisplayStackSize);
    s_DisplayStack[++s_DisplayTop] = display;
}

void PopGUIDisplay()
{
    VEXRA_ASSERT(s_DisplayTop >= 0);
    --s_DisplayTop;
}

void CreateGUIStates()
{
    // Existing states are kept, so a second call changes nothing.
    for (int32_t display = 0; display < kGUIDisplayCount; ++display)
        if (s_States[display] == nullptr)
            s_States[display] = VEXRA_NEW(GUIState, MemLabel::Default)(display);
}

void DestroyGUIStates()
{
    for (GUIState*& state : s_States)
    {
        VEXRA_DELETE(state, MemLabel::Default);
        state = nullptr;
    }
    // Freed after the states, which hold pointers to it. Clearing the pointer lets
    // GetGUIControlState make a new one later.
    VEXRA_DELETE(s_ControlState, MemLabel::Default);
    s_ControlState = nullptr;
    s_DisplayTop = -1;
}
