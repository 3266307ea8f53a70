// The native side of VexraEngine.GUIUtility and VexraEngine.GUI: control ids, the hot and keyboard
// controls, the enabled and changed flags, and the label and button controls of the current
// display's GUI state (display 0 outside a GUI dispatch). Before the GUI module started there is
// no state: ids come from nothing, flags read 0 and controls do nothing. A control's content is
// converted into one reused native record per call; a null content is reported and drawn empty.
#include "Bindings/BindingsCalls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDraw.h"
#include "Runtime/IMGUI/GUIWindows/GUIWindows.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
GUIState* CurrentState() { return GetGUIStateForDisplay(GetCurrentGUIDisplayIndex()); }
}  // namespace

int32_t GUIUtility_GetControlID(int32_t hint, int32_t focusType)
{
    GUIState* state = CurrentState();
    return state != nullptr ? state->GetControlID(hint, focusType) : 0;
}

int32_t GUIUtility_Internal_GetHotControl() { return GetGUIControlState().hotControl; }

void GUIUtility_Internal_SetHotControl(int32_t value) { GetGUIControlState().hotControl = value; }

int32_t GUIUtility_Internal_GetKeyboardControl()
{
    GUIState* state = CurrentState();
    return state != nullptr ? state->keyboardControl : 0;
}

void GUIUtility_Internal_SetKeyboardControl(int32_t value)
{
    if (GUIState* state = CurrentState())
        state->keyboardControl = value;
}

int32_t GUIUtility_Internal_GetGUIDepth()
{
    GUIState* state = CurrentState();
    return state != nullptr ? state->guiNesting : 0;
}

namespace
{
// The styles controls use until scripts have skins: a label's text at the upper left, a button's
// centred in its padding.
const GUIStyle& DefaultStyle(bool button)
{
    static const GUIStyle s_Label = [] {
        GUIStyle style;
        style.m_Name = "label";
        style.m_Normal.m_TextColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        style.m_Padding = {2, 2, 3, 3};
        return style;
    }();
    static const GUIStyle s_Button = [] {
        GUIStyle style;
        style.m_Name = "button";
        style.m_Normal.m_TextColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        style.m_Padding = {6, 6, 3, 3};
        style.m_Alignment = 4;
        return style;
    }();
    return button ? s_Button : s_Label;
}

const GUIStyle& StyleOf(intptr_t style, bool button)
{
    return style != 0 ? *reinterpret_cast<const GUIStyle*>(style) : DefaultStyle(button);
}

std::u16string TextOf(const cv::Str& text)
{
    return text.IsNull() ? std::u16string() : std::u16string(text.Get()->Chars(), static_cast<size_t>(text.Get()->Length()));
}

// The managed content in the reused native record (or the reported empty one).
const GUIContent& ContentOf(ScriptingObject* managed)
{
    static GUIContent s_Content;
    if (managed == nullptr)
        return GUIContentOrNone(nullptr);
    const auto* content = static_cast<const VexraEngine::GUIContent*>(managed);
    s_Content.text = TextOf(content->m_Text);
    s_Content.tooltip = TextOf(content->m_Tooltip);
    s_Content.image = content->m_Image != nullptr ? Scripting::InstanceIDOfWrapper(content->m_Image) : 0;
    return s_Content;
}
}  // namespace

void GUI_INTERNAL_CALL_DoLabel(const Rectf* position, ScriptingObject* content, intptr_t style)
{
    if (GUIState* state = CurrentState())
        GUIStyleOps::DoLabel(*state, *position, ContentOf(content), StyleOf(style, false));
}

int32_t GUI_INTERNAL_CALL_DoButton(const Rectf* position, ScriptingObject* content, intptr_t style)
{
    GUIState* state = CurrentState();
    return state != nullptr && GUIStyleOps::DoButton(*state, *position, ContentOf(content), StyleOf(style, true)) ? 1 : 0;
}

int32_t GUI_INTERNAL_CALL_DoToggle(const Rectf* position, int32_t value, ScriptingObject* content, intptr_t style)
{
    GUIState* state = CurrentState();
    if (state == nullptr)
        return value;
    return GUIStyleOps::DoToggle(*state, *position, value != 0, ContentOf(content), StyleOf(style, true)) ? 1 : 0;
}

int32_t GUI_get_enabled()
{
    GUIState* state = CurrentState();
    return state != nullptr && state->enabled != 0 ? 1 : 0;
}

void GUI_set_enabled(int32_t value)
{
    if (GUIState* state = CurrentState())
        state->enabled = value != 0 ? 1 : 0;
}

int32_t GUI_get_changed()
{
    GUIState* state = CurrentState();
    return state != nullptr && state->changed != 0 ? 1 : 0;
}

void GUI_set_changed(int32_t value)
{
    if (GUIState* state = CurrentState())
        state->changed = value != 0 ? 1 : 0;
}

namespace
{
// A script's window function: its delegate held by a strong handle while the window keeps it,
// called through the managed GUI.CallWindowDelegate; an exception is ended through
// GUIUtility.EndGUIFromException and logged unless that handled it.
class ScriptWindowFunction final : public GUIWindowFunction
{
public:
    explicit ScriptWindowFunction(ScriptingObject* function) { ScriptingGCHandle::AcquireStrong(m_Function, function); }
    ~ScriptWindowFunction() override { ScriptingGCHandle::Release(m_Function); }
    void Call(GUIWindow& window) override
    {
        static ScriptingMethodPtr s_Call = Scripting::FindMethodOrReport("VexraEngine.dll", "VexraEngine", "GUI",
                                                                         "CallWindowDelegate");
        if (s_Call == nullptr)
            return;
        ScriptingInvocation invocation(s_Call);
        invocation.AddObject(ScriptingGCHandle::Resolve(m_Function));
        invocation.AddInt(window.id);
        invocation.AddInt(window.instanceID);
        invocation.AddObject(static_cast<ScriptingObject*>(nullptr));
        invocation.AddInt(window.forceRect);
        invocation.AddFloat(window.rect.width);
        invocation.AddFloat(window.rect.height);
        invocation.AddObject(static_cast<ScriptingObject*>(nullptr));
        invocation.instanceID = window.instanceID;
        invocation.logException = false;
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        if (exception == nullptr)
            return;
        static ScriptingMethodPtr s_End = Scripting::FindMethodOrReport("VexraEngine.dll", "VexraEngine", "GUIUtility",
                                                                        "EndGUIFromException");
        bool handled = false;
        if (s_End != nullptr)
        {
            ScriptingInvocation end(s_End);
            end.AddObject(reinterpret_cast<ScriptingObject*>(exception));
            handled = end.InvokeBool();
        }
        if (!handled)
            Scripting::LogException(exception, 0, nullptr);
    }

private:
    ScriptingGCHandle m_Function;
};
}  // namespace

void GUI_INTERNAL_CALL_DoWindow(int32_t id, const Rectf* rect, ScriptingObject* function, ScriptingObject* content,
                                Rectf* result)
{
    GUIState* state = CurrentState();
    if (state == nullptr)
    {
        *result = *rect;
        return;
    }
    GUIWindowFunction* call = function != nullptr ? new ScriptWindowFunction(function) : nullptr;
    *result = GUIWindows::DoWindow(*state, id, state->instanceID, *rect, call, ContentOf(content),
                                   1);   // a plain window: the low byte (force rect) 1, not modal
}

void GUI_INTERNAL_CALL_DragWindow(const Rectf* position)
{
    if (GUIState* state = CurrentState())
        GUIWindows::DragWindow(*state, *position);
}
