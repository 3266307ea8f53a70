// The native side of VexraEngine.GUIUtility, VexraEngine.GUI and VexraEngine.GUIStyle: control ids,
// the hot and keyboard controls, the enabled and changed flags, named controls and the tooltip, the
// label, button, toggle, window and text field controls of the current display's GUI state
// (display 0 outside a GUI dispatch), and the styles' records and measurement. Before the GUI
// module started there is no state: ids come from nothing, flags read 0, controls do nothing and
// styles measure (0, 0). A control's content is converted into one reused native record per call;
// a null content is reported and drawn empty.
#include "Bindings/BindingsCalls.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/CopyBuffer.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDraw.h"
#include "Runtime/IMGUI/GUITexture.h"
#include "Runtime/IMGUI/GUIWindows/GUIWindows.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/TimeAndInput/InputManager.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
GUIState* CurrentState() { return GetCurrentGUIState(); }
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
// The styles controls use when given none: a label's text at the upper left, a button's centred
// in its padding, a text field's at the left, clipped to its padding.
enum class DefaultKind
{
    kLabel,
    kButton,
    kTextField,
};
const GUIStyle& DefaultStyle(DefaultKind kind)
{
    static const GUIStyle s_Styles[] = {
        [] {
            GUIStyle style;
            style.m_Name = "label";
            style.m_Normal.m_TextColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
            style.m_Padding = {2, 2, 3, 3};
            return style;
        }(),
        [] {
            GUIStyle style;
            style.m_Name = "button";
            style.m_Normal.m_TextColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
            style.m_Padding = {6, 6, 3, 3};
            style.m_Alignment = 4;
            return style;
        }(),
        [] {
            GUIStyle style;
            style.m_Name = "textfield";
            style.m_Normal.m_TextColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
            style.m_Padding = {3, 3, 3, 3};
            style.m_TextClipping = 1;
            return style;
        }(),
    };
    return s_Styles[static_cast<int>(kind)];
}

const GUIStyle& StyleOf(intptr_t style, DefaultKind kind)
{
    return style != 0 ? *reinterpret_cast<const GUIStyle*>(style) : DefaultStyle(kind);
}

std::u16string TextOf(ScriptingStringPtr text)
{
    return text == nullptr ? std::u16string() : std::u16string(text->Chars(), static_cast<size_t>(text->Length()));
}

void AssignText(std::u16string& target, const cv::Str& text)
{
    if (text.IsNull() || text.Get()->Length() == 0)
        target.clear();   // the common empty tooltip: no copy at all
    else
        target.assign(text.Get()->Chars(), static_cast<size_t>(text.Get()->Length()));
}

ScriptingStringPtr NewText(const std::u16string& text)
{
    return cv::NewString(text.data(), static_cast<int32_t>(text.size()));
}

// The managed content in a reused native record (or the reported empty one).
const GUIContent& ContentInto(ScriptingObject* managed, GUIContent& record)
{
    if (managed == nullptr)
        return GUIContentOrNone(nullptr);
    const auto* content = static_cast<const VexraEngine::GUIContent*>(managed);
    // Assigned in place: the record keeps its strings' storage from call to call.
    AssignText(record.text, content->m_Text);
    AssignText(record.tooltip, content->m_Tooltip);
    record.image = content->m_Image != nullptr ? Scripting::InstanceIDOfWrapper(content->m_Image) : 0;
    return record;
}

// A managed content's text where the string lies and its image's id: what the measuring entries
// read, with no copy (null is reported as the conversion reports it, and empty).
struct ContentText
{
    std::u16string_view text;
    int32_t image = 0;
};
ContentText ContentTextOf(ScriptingObject* managed)
{
    if (managed == nullptr)
    {
        GUIContentOrNone(nullptr);
        return ContentText();
    }
    const auto* content = static_cast<const VexraEngine::GUIContent*>(managed);
    ContentText result;
    if (!content->m_Text.IsNull())
        result.text = std::u16string_view(content->m_Text.Get()->Chars(), static_cast<size_t>(content->m_Text.Get()->Length()));
    result.image = content->m_Image != nullptr ? Scripting::InstanceIDOfWrapper(content->m_Image) : 0;
    return result;
}

// The record every drawing and measuring entry converts into.
const GUIContent& ContentOf(ScriptingObject* managed)
{
    static GUIContent s_Content;
    return ContentInto(managed, s_Content);
}

// The time of the current display's last mouse press, release or key press (0 before the GUI
// module started).
float LastInputTime()
{
    const GUIManager* manager = GetGUIManagerIfExists();
    return manager != nullptr ? manager->GetLastInputTime(GetCurrentGUIDisplayIndex()) : 0.0f;
}
}  // namespace

void GUI_INTERNAL_CALL_DoLabel(const Rectf* position, ScriptingObject* content, intptr_t style)
{
    if (GUIState* state = CurrentState())
        GUIStyleOps::DoLabel(*state, *position, ContentOf(content), StyleOf(style, DefaultKind::kLabel));
}

int32_t GUI_INTERNAL_CALL_DoButton(const Rectf* position, ScriptingObject* content, intptr_t style)
{
    GUIState* state = CurrentState();
    if (state == nullptr)
        return 0;
    return GUIStyleOps::DoButton(*state, *position, ContentOf(content), StyleOf(style, DefaultKind::kButton)) ? 1 : 0;
}

int32_t GUI_INTERNAL_CALL_DoToggle(const Rectf* position, int32_t value, ScriptingObject* content, intptr_t style)
{
    GUIState* state = CurrentState();
    if (state == nullptr)
        return value;
    const GUIStyle& toggle = StyleOf(style, DefaultKind::kButton);
    return GUIStyleOps::DoToggle(*state, *position, value != 0, ContentOf(content), toggle) ? 1 : 0;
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
    ScriptWindowFunction(ScriptingObject* function, intptr_t style, ScriptingObject* skin = nullptr,
                         ScriptingObject* managedStyle = nullptr)
    {
        ScriptingGCHandle::AcquireStrong(m_Function, function);
        if (managedStyle != nullptr)
        {
            ScriptingGCHandle::AcquireStrong(m_ManagedStyle, managedStyle);
            m_HasManagedStyle = true;
        }
        if (skin != nullptr)
        {
            ScriptingGCHandle::AcquireStrong(m_Skin, skin);
            m_HasSkin = true;
        }
        if (style != 0)
        {
            m_Style = *reinterpret_cast<const GUIStyle*>(style);
            m_HasStyle = true;
        }
    }
    ~ScriptWindowFunction() override
    {
        ScriptingGCHandle::Release(m_Function);
        if (m_HasSkin)
            ScriptingGCHandle::Release(m_Skin);
        if (m_HasManagedStyle)
            ScriptingGCHandle::Release(m_ManagedStyle);
    }
    const GUIStyle* GetStyle() override { return m_HasStyle ? &m_Style : nullptr; }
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
        invocation.AddObject(m_HasSkin ? ScriptingGCHandle::Resolve(m_Skin) : static_cast<ScriptingObject*>(nullptr));
        invocation.AddInt(window.forceRect);
        invocation.AddFloat(window.rect.width);
        invocation.AddFloat(window.rect.height);
        // The window's style, when the script gave one, so that its layout takes the style's padding.
        invocation.AddObject(m_HasManagedStyle ? ScriptingGCHandle::Resolve(m_ManagedStyle)
                                               : static_cast<ScriptingObject*>(nullptr));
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
    // The skin the function runs in (a modal window's), when one was given.
    ScriptingGCHandle m_Skin;
    bool m_HasSkin = false;
    // A copy of the window's style (the managed one may go before the window).
    GUIStyle m_Style;
    bool m_HasStyle = false;
    // The script's style object, handed back to its window function.
    ScriptingGCHandle m_ManagedStyle;
    bool m_HasManagedStyle = false;
};
}  // namespace

namespace
{
Rectf DeclareScriptWindow(int32_t id, const Rectf& rect, ScriptingObject* function, ScriptingObject* content,
                          intptr_t style, int32_t flags, ScriptingObject* skin = nullptr, int32_t owner = 0,
                          ScriptingObject* managedStyle = nullptr)
{
    GUIState* state = CurrentState();
    if (state == nullptr)
        return rect;
    GUIWindowFunction* call =
        function != nullptr ? new ScriptWindowFunction(function, style, skin, managedStyle) : nullptr;
    return GUIWindows::DoWindow(*state, id, owner != 0 ? owner : state->instanceID, rect, call, ContentOf(content),
                                flags);
}
}  // namespace

void GUI_INTERNAL_CALL_DoWindow(int32_t id, const Rectf* rect, ScriptingObject* function, ScriptingObject* content,
                                intptr_t style, Rectf* result)
{
    *result = DeclareScriptWindow(id, *rect, function, content, style, 1);   // force rect 1, not modal
}

void GUI_INTERNAL_CALL_DoModalWindow(int32_t id, const Rectf* rect, ScriptingObject* function,
                                     ScriptingObject* content, intptr_t style, Rectf* result)
{
    *result = DeclareScriptWindow(id, *rect, function, content, style, GUIWindows::kModalFlag | 1);
}

// A modal window of the owner behaviour, its function run in the skin given (null: the current one).
void GUI_INTERNAL_CALL_Internal_DoModalWindow(int32_t id, int32_t instanceID, const Rectf* rect,
                                              ScriptingObject* function, ScriptingObject* content,
                                              ScriptingObject* style, ScriptingObject* skin, Rectf* result)
{
    const intptr_t record =
        style != nullptr ? reinterpret_cast<intptr_t>(static_cast<VexraEngine::GUIStyle*>(style)->m_Ptr) : 0;
    *result = DeclareScriptWindow(id, *rect, function, content, record, GUIWindows::kModalFlag | 1, skin, instanceID,
                                  style);
}

// A window whose function gets its style back; without forceRect its layout sizes it.
void GUI_INTERNAL_CALL_Internal_DoWindow(int32_t id, const Rectf* rect, ScriptingObject* function,
                                         ScriptingObject* content, ScriptingObject* style, int32_t forceRect,
                                         Rectf* result)
{
    const intptr_t record =
        style != nullptr ? reinterpret_cast<intptr_t>(static_cast<VexraEngine::GUIStyle*>(style)->m_Ptr) : 0;
    *result = DeclareScriptWindow(id, *rect, function, content, record, forceRect != 0 ? 1 : 0, nullptr, 0, style);
}

void GUI_INTERNAL_CALL_DragWindow(const Rectf* position)
{
    if (GUIState* state = CurrentState())
        GUIWindows::DragWindow(*state, *position);
}

void GUI_SetNextControlName(ScriptingStringPtr name)
{
    if (GUIState* state = CurrentState())
        state->SetNextControlName(name != nullptr ? Scripting::StringToStdString(name).c_str() : nullptr);
}

ScriptingStringPtr GUI_GetNameOfFocusedControl()
{
    GUIState* state = CurrentState();
    return Scripting::NewString(state != nullptr ? state->GetNameOfFocusedControl().c_str() : "");
}

void GUI_FocusControl(ScriptingStringPtr name)
{
    if (GUIState* state = CurrentState())
        state->keyboardControl = name != nullptr ? state->GetNamedControl(Scripting::StringToStdString(name).c_str()) : 0;
}

ScriptingStringPtr GUI_Internal_GetTooltip()
{
    GUIState* state = CurrentState();
    if (state == nullptr)
        return nullptr;
    if (!state->mouseTooltip.empty())
        return NewText(state->mouseTooltip);
    return state->keyboardTooltip.empty() ? nullptr : NewText(state->keyboardTooltip);
}

void GUI_Internal_SetTooltip(ScriptingStringPtr) {}

namespace
{
GUIStyle& Style(ScriptingObject* self)
{
    if (self == nullptr || static_cast<VexraEngine::GUIStyle*>(self)->m_Ptr == nullptr)
        Scripting::RaiseNullReferenceException("GetRef");
    return *static_cast<GUIStyle*>(static_cast<VexraEngine::GUIStyle*>(self)->m_Ptr);
}

// The state of a measurement: the current display's, or none before the module started.
GUIState* MeasureState() { return GetCurrentGUIState(); }
}  // namespace

void GUIStyle_Init(ScriptingObject* self)
{
    void*& field = static_cast<VexraEngine::GUIStyle*>(Scripting::NullCheck(self))->m_Ptr;
    if (field != nullptr)
        VEXRA_DELETE(static_cast<GUIStyle*>(field), MemLabel::Default);
    field = VEXRA_NEW(GUIStyle, MemLabel::Default)();
}

void GUIStyle_Cleanup(ScriptingObject* self)
{
    if (self == nullptr)
        return;
    void*& field = static_cast<VexraEngine::GUIStyle*>(self)->m_Ptr;
    if (field == nullptr)
        return;
    VEXRA_DELETE(static_cast<GUIStyle*>(field), MemLabel::Default);
    field = nullptr;
}

ScriptingStringPtr GUIStyle_get_name(ScriptingObject* self) { return Scripting::NewString(Style(self).m_Name.c_str()); }
void GUIStyle_set_name(ScriptingObject* self, ScriptingStringPtr value)
{
    Style(self).m_Name = Scripting::StringToCoreString(value);
}

#define VEXRA_STYLE_FIELD(Type, Native, name, field)                                            \
    Native GUIStyle_get_##name(ScriptingObject* self) { return static_cast<Native>(Style(self).field); } \
    void GUIStyle_set_##name(ScriptingObject* self, Native value) { Style(self).field = static_cast<Type>(value); }
VEXRA_STYLE_FIELD(int32_t, int32_t, fontSize, m_FontSize)
VEXRA_STYLE_FIELD(int32_t, int32_t, fontStyle, m_FontStyle)
VEXRA_STYLE_FIELD(int32_t, int32_t, alignment, m_Alignment)
VEXRA_STYLE_FIELD(int32_t, int32_t, clipping, m_TextClipping)
VEXRA_STYLE_FIELD(int32_t, int32_t, imagePosition, m_ImagePosition)
VEXRA_STYLE_FIELD(float, float, fixedWidth, m_FixedWidth)
VEXRA_STYLE_FIELD(float, float, fixedHeight, m_FixedHeight)
#undef VEXRA_STYLE_FIELD
#define VEXRA_STYLE_FLAG(name, field)                                                                    \
    int32_t GUIStyle_get_##name(ScriptingObject* self) { return Style(self).field ? 1 : 0; }           \
    void GUIStyle_set_##name(ScriptingObject* self, int32_t value) { Style(self).field = value != 0; }
VEXRA_STYLE_FLAG(wordWrap, m_WordWrap)
VEXRA_STYLE_FLAG(richText, m_RichText)
VEXRA_STYLE_FLAG(stretchWidth, m_StretchWidth)
VEXRA_STYLE_FLAG(stretchHeight, m_StretchHeight)
#undef VEXRA_STYLE_FLAG

// The static form the text editor calls with a style's record (not checked, as drawing's are).
float GUIStyle_Internal_GetLineHeight(intptr_t style)
{
    return GUIStyleOps::GetLineHeight(StyleOf(style, DefaultKind::kLabel));
}

void GUIStyle_INTERNAL_CALL_Internal_SetTextColor(ScriptingObject* self, int32_t stateIndex, const ColorRGBAf* color)
{
    GUIStyle& style = Style(self);
    GUIStyleState* states[] = {&style.m_Normal,   &style.m_Hover,   &style.m_Active,   &style.m_Focused,
                               &style.m_OnNormal, &style.m_OnHover, &style.m_OnActive, &style.m_OnFocused};
    if (stateIndex >= 0 && stateIndex < 8)
        states[stateIndex]->m_TextColor = *color;
}

void GUIStyle_Internal_SetOffset(ScriptingObject* self, int32_t which, int32_t left, int32_t right, int32_t top,
                                 int32_t bottom)
{
    GUIStyle& style = Style(self);
    GUIStyleOffset* offsets[] = {&style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow};
    if (which >= 0 && which < 4)
        *offsets[which] = GUIStyleOffset{left, right, top, bottom};
}

// One edge (0 left, 1 right, 2 top, 3 bottom) of an offset (0 border, 1 margin, 2 padding, 3
// overflow), negative values counted as 0 as the style code does; 0 for numbers out of range.
int32_t GUIStyle_Internal_GetOffsetEdge(ScriptingObject* self, int32_t which, int32_t edge)
{
    const GUIStyle& style = Style(self);
    const GUIStyleOffsets sanitized = GetSanitizedOffsets(style);
    const GUIStyleOffset* offsets[] = {&sanitized.border, &sanitized.margin, &sanitized.padding, &sanitized.overflow};
    if (which < 0 || which > 3 || edge < 0 || edge > 3)
        return 0;
    const GUIStyleOffset& offset = *offsets[which];
    const int32_t edges[] = {offset.left, offset.right, offset.top, offset.bottom};
    return edges[edge];
}

void GUIStyle_INTERNAL_CALL_Internal_CalcSize(ScriptingObject* self, ScriptingObject* content, Vector2f* result)
{
    const GUIStyle& style = Style(self);
    GUIState* state = MeasureState();
    if (state == nullptr)
    {
        *result = Vector2f(0.0f, 0.0f);
        return;
    }
    const ContentText measured = ContentTextOf(content);
    *result = GUIStyleOps::CalcSize(style, *state, measured.text, measured.image);
}

float GUIStyle_Internal_CalcHeight(ScriptingObject* self, ScriptingObject* content, float width)
{
    const GUIStyle& style = Style(self);
    GUIState* state = MeasureState();
    return state != nullptr ? GUIStyleOps::CalcHeight(style, *state, ContentOf(content), width) : 0.0f;
}

void GUIStyle_SetDefaultFont(ScriptingObject* font)
{
    SetGUIStyleDefaultFont(font != nullptr ? Scripting::InstanceIDOfWrapper(font) : 0);
}

// The built-in skin "GameSkin/GameSkin.guiskin" (a script behaviour of the managed GUISkin), looked
// up once and remembered by instance id; only skin mode 0 has one.
ScriptingObject* GUIUtility_Internal_GetDefaultSkin(int32_t skinMode)
{
    static int32_t s_SkinID = 0;
    if (skinMode != 0)
        return nullptr;
    Object* skin = Object::IDToPointer(s_SkinID);
    if (skin == nullptr)
    {
        BuiltinResourceManager* resources = GetBuiltinResourceManagerIfExists();
        if (resources == nullptr)
            return nullptr;
        // The skin's script first: an object's load cannot load what its fields point to.
        resources->GetResource(MonoScript::GetClassTypeStatic(), "GUISkin");
        skin = resources->GetResource(MonoBehaviour::GetClassTypeStatic(), "GameSkin/GameSkin.guiskin");
        s_SkinID = skin != nullptr ? skin->GetInstanceID() : 0;
    }
    return skin != nullptr ? Scripting::WrapperForObject(skin) : nullptr;
}

// --- Style states, copies, offsets and drawing ---------------------------------------------------

namespace
{
GUIStyleState& OwnState(ScriptingObject* self)
{
    if (self == nullptr || static_cast<VexraEngine::GUIStyleState*>(self)->m_Ptr == nullptr)
        Scripting::RaiseNullReferenceException("GetRef");
    return *static_cast<GUIStyleState*>(static_cast<VexraEngine::GUIStyleState*>(self)->m_Ptr);
}

// The style's state or offset at an index the managed side passes (0..7 states, 0..3 offsets);
// any other index is the script's error and touches nothing.
GUIStyleState& StateAt(GUIStyle& style, int32_t index)
{
    GUIStyleState* states[] = {&style.m_Normal,   &style.m_Hover,   &style.m_Active,   &style.m_Focused,
                               &style.m_OnNormal, &style.m_OnHover, &style.m_OnActive, &style.m_OnFocused};
    if (index < 0 || index >= 8)
        Scripting::RaiseIndexOutOfRangeException("GUIStyle state index %d is outside 0..7", index);
    return *states[index];
}
GUIStyleOffset& OffsetAt(GUIStyle& style, int32_t index)
{
    GUIStyleOffset* offsets[] = {&style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow};
    if (index < 0 || index >= 4)
        Scripting::RaiseIndexOutOfRangeException("GUIStyle offset index %d is outside 0..3", index);
    return *offsets[index];
}

// A texture's or font's id as a style stores it: 0 for a null or destroyed object.
int32_t ObjectIDOf(ScriptingObject* object)
{
    return object != nullptr && Scripting::NativePointerOfWrapper(object) != nullptr
               ? Scripting::InstanceIDOfWrapper(object)
               : 0;
}

// The wrapper of a stored id (loaded if need be), or null for 0.
ScriptingObject* WrapperOfID(int32_t id) { return id != 0 ? Scripting::WrapperForInstanceID(id) : nullptr; }

// The loading thread's form: only an object already in memory, never a load of its own.
ScriptingObject* WrapperInMemory(int32_t id)
{
    Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
    return object != nullptr ? Scripting::WrapperForObject(object) : nullptr;
}
}  // namespace

void GUIStyleState_Init(ScriptingObject* self)
{
    void*& field = static_cast<VexraEngine::GUIStyleState*>(Scripting::NullCheck(self))->m_Ptr;
    if (field != nullptr && static_cast<VexraEngine::GUIStyleState*>(self)->m_SourceStyle == nullptr)
        VEXRA_DELETE(static_cast<GUIStyleState*>(field), MemLabel::Default);
    field = VEXRA_NEW(GUIStyleState, MemLabel::Default)();
    static_cast<VexraEngine::GUIStyleState*>(self)->m_SourceStyle = nullptr;
}

void GUIStyleState_Cleanup(ScriptingObject* self)
{
    if (self == nullptr)
        return;
    auto* managed = static_cast<VexraEngine::GUIStyleState*>(self);
    if (managed->m_Ptr == nullptr || managed->m_SourceStyle != nullptr)
        return;   // a state inside a style's record is the style's
    VEXRA_DELETE(static_cast<GUIStyleState*>(managed->m_Ptr), MemLabel::Default);
    managed->m_Ptr = nullptr;
}

void GUIStyleState_SetBackgroundInternal(ScriptingObject* self, ScriptingObject* texture)
{
    OwnState(self).m_Background.instanceID = ObjectIDOf(texture);
}

ScriptingObject* GUIStyleState_GetBackgroundInternal(ScriptingObject* self)
{
    return WrapperOfID(OwnState(self).m_Background.instanceID);
}

ScriptingObject* GUIStyleState_GetBackgroundInternalFromDeserialization(ScriptingObject* self)
{
    return WrapperInMemory(OwnState(self).m_Background.instanceID);
}

void GUIStyleState_INTERNAL_set_textColor(ScriptingObject* self, const ColorRGBAf* color)
{
    OwnState(self).m_TextColor = *color;
}

void GUIStyleState_INTERNAL_get_textColor(ScriptingObject* self, ColorRGBAf* out) { *out = OwnState(self).m_TextColor; }

// A copy of every field of the other style; nothing is allocated when it has no record.
void GUIStyle_InitCopy(ScriptingObject* self, ScriptingObject* other)
{
    void*& field = static_cast<VexraEngine::GUIStyle*>(Scripting::NullCheck(self))->m_Ptr;
    const GUIStyle& source = Style(other);
    GUIStyle* copy = VEXRA_NEW(GUIStyle, MemLabel::Default)(source);
    if (field != nullptr)
        VEXRA_DELETE(static_cast<GUIStyle*>(field), MemLabel::Default);
    field = copy;
}

intptr_t GUIStyle_INTERNAL_CALL_GetStyleStatePtr(ScriptingObject* self, int32_t index)
{
    return reinterpret_cast<intptr_t>(&StateAt(Style(self), index));
}

void GUIStyle_AssignStyleState(ScriptingObject* self, int32_t index, intptr_t state)
{
    GUIStyleState& target = StateAt(Style(self), index);
    if (state == 0)
        Scripting::RaiseNullReferenceException("GetRef");
    target = *reinterpret_cast<const GUIStyleState*>(state);
}

intptr_t GUIStyle_INTERNAL_CALL_GetRectOffsetPtr(ScriptingObject* self, int32_t index)
{
    return reinterpret_cast<intptr_t>(&OffsetAt(Style(self), index));
}

void GUIStyle_AssignRectOffset(ScriptingObject* self, int32_t index, intptr_t offset)
{
    GUIStyleOffset& target = OffsetAt(Style(self), index);
    if (offset == 0)
        Scripting::RaiseNullReferenceException("GetRef");
    target = *reinterpret_cast<const GUIStyleOffset*>(offset);
}

void GUIStyle_INTERNAL_get_contentOffset(ScriptingObject* self, Vector2f* out) { *out = Style(self).m_ContentOffset; }
void GUIStyle_INTERNAL_set_contentOffset(ScriptingObject* self, const Vector2f* value)
{
    Style(self).m_ContentOffset = *value;
}
void GUIStyle_INTERNAL_get_Internal_clipOffset(ScriptingObject* self, Vector2f* out) { *out = Style(self).m_ClipOffset; }
void GUIStyle_INTERNAL_set_Internal_clipOffset(ScriptingObject* self, const Vector2f* value)
{
    Style(self).m_ClipOffset = *value;
}

void GUIStyle_INTERNAL_CALL_Internal_Draw2(intptr_t style, const Rectf* position, ScriptingObject* content,
                                           int32_t controlID, int32_t on)
{
    if (GUIState* state = CurrentState())
        GUIStyleOps::DrawControl(StyleOf(style, DefaultKind::kLabel), *state, *position, ContentOf(content), controlID,
                                 on != 0);
}

void GUIStyle_Internal_Draw(intptr_t style, const Rectf* position, ScriptingObject* content, int32_t isHover,
                            int32_t isActive, int32_t on, int32_t hasKeyboardFocus)
{
    if (GUIState* state = CurrentState())
        GUIStyleOps::Draw(StyleOf(style, DefaultKind::kLabel), *state, *position, ContentOf(content), isHover != 0,
                          isActive != 0, on != 0, hasKeyboardFocus != 0);
}

// Where the cursor's blink starts: the current display's last input.
float GUIStyle_Internal_GetCursorFlashOffset() { return LastInputTime(); }

void GUIStyle_INTERNAL_CALL_SetMouseTooltip(ScriptingObject* self, ScriptingStringPtr tooltip, const Rectf* screenRect)
{
    Style(self);   // a style without its record raises
    if (GUIState* state = CurrentState())
    {
        state->mouseTooltip = TextOf(tooltip);
        state->mouseTooltipRect = *screenRect;
    }
}

// A prefix label converts its content into a record of its own, so that the control's content
// converted before it stays as it was.
void GUIStyle_INTERNAL_CALL_Internal_DrawPrefixLabel(intptr_t style, const Rectf* position, ScriptingObject* content,
                                                     int32_t controlID, int32_t on)
{
    static GUIContent s_PrefixContent;
    if (GUIState* state = CurrentState())
        GUIStyleOps::DrawControl(StyleOf(style, DefaultKind::kLabel), *state, *position,
                                 ContentInto(content, s_PrefixContent), controlID, on != 0);
}

void GUIStyle_Internal_DrawWithTextSelection(intptr_t style, const Rectf* position, ScriptingObject* content,
                                             int32_t firstPosition, int32_t lastPosition, const ColorRGBAf* cursorColor,
                                             const ColorRGBAf* selectionColor, int32_t isHover, int32_t isActive,
                                             int32_t on, int32_t hasKeyboardFocus, int32_t drawSelectionAsComposition)
{
    if (GUIState* state = CurrentState())
        GUIStyleOps::DrawWithTextSelection(StyleOf(style, DefaultKind::kTextField), *state, *position,
                                           ContentOf(content), isHover != 0, isActive != 0, on != 0,
                                           hasKeyboardFocus != 0, drawSelectionAsComposition != 0, firstPosition,
                                           lastPosition, *cursorColor, *selectionColor);
}

int32_t GUIStyle_Internal_GetNumCharactersThatFitWithinWidth(intptr_t style, ScriptingStringPtr text, float width)
{
    return GUIStyleOps::GetNumCharactersThatFitWithinWidth(StyleOf(style, DefaultKind::kLabel), TextOf(text), width);
}

// --- The GUI state's colour, scale and flags, the copy buffer, windows and the clip stack ---------

void GUI_INTERNAL_get_color(ColorRGBAf* out)
{
    GUIState* state = CurrentState();
    *out = state != nullptr ? state->color : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}

void GUI_INTERNAL_set_color(const ColorRGBAf* value)
{
    if (GUIState* state = CurrentState())
        state->color = *value;
}

ScriptingObject* GUI_get_blendMaterial() { return Scripting::WrapperForObject(GetGUIBlendMaterial()); }
ScriptingObject* GUI_get_blitMaterial() { return Scripting::WrapperForObject(GetGUIBlitMaterial()); }
int32_t GUI_get_usePageScrollbars() { return 1; }
void GUI_InternalRepaintEditorWindow() {}

int32_t GUIUtility_INTERNAL_CALL_Internal_GetNextControlID2(int32_t hint, int32_t focusType, const Rectf* rect)
{
    GUIState* state = CurrentState();
    return state != nullptr ? state->GetControlID(hint, focusType, *rect) : 0;
}

float GUIUtility_Internal_GetPixelsPerPoint()
{
    GUIState* state = CurrentState();
    return state != nullptr ? state->pixelsPerPoint : 1.0f;
}

int32_t GUIUtility_get_mouseUsed()
{
    GUIState* state = CurrentState();
    return state != nullptr && state->mouseUsed != 0 ? 1 : 0;
}

void GUIUtility_set_mouseUsed(int32_t value)
{
    if (GUIState* state = CurrentState())
        state->mouseUsed = value != 0 ? 1 : 0;
}

// The process-wide system copy buffer (Runtime/Core/Utilities/CopyBuffer.h), as UTF-8.
ScriptingStringPtr GUIUtility_get_systemCopyBuffer()
{
    const core::string text = ::GUIUtility::GetSystemCopyBuffer();
    return Scripting::NewStringWithLength(text.c_str(), text.size());
}
void GUIUtility_set_systemCopyBuffer(ScriptingStringPtr value)
{
    const std::string text = value != nullptr ? Scripting::StringToStdString(value) : std::string();
    ::GUIUtility::SetSystemCopyBuffer(core::string(text.c_str(), text.size()));
}
void GUIUtility_Internal_ExitGUI() {}

void GUIUtility_set_textFieldInput(int32_t value)
{
    if (InputManager* input = GetInputManagerIfExists())
        input->SetTextFieldInput(value != 0);
}

float GUISettings_Internal_GetCursorFlashSpeed() { return 2.0f; }

void GUILayoutUtility_INTERNAL_CALL_Internal_GetWindowRect(int32_t windowID, Rectf* out)
{
    const GUIState* state = CurrentState();
    *out = state != nullptr ? GUIWindows::GetWindowRect(*state, windowID) : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

void GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow(int32_t windowID, const Rectf* rect)
{
    if (GUIState* state = CurrentState())
        GUIWindows::MoveWindow(*state, windowID, *rect);
}

// A clip needs the event it is relative to: without a current event (outside GUI calls) nothing
// is pushed or popped.
void GUIClip_INTERNAL_CALL_Internal_Push(const Rectf* screenRect, const Vector2f* scrollOffset,
                                         const Vector2f* renderOffset, int32_t resetOffset)
{
    GUIState* state = CurrentState();
    if (state != nullptr && state->event != nullptr)
        state->clip.Push(*state->event, *screenRect, *scrollOffset, *renderOffset, resetOffset != 0);
}

void GUIClip_Internal_Pop()
{
    GUIState* state = CurrentState();
    if (state != nullptr && state->event != nullptr)
        state->clip.Pop(*state->event);
}

// --- Measurement with limits, the text cursor and the font -------------------------------------

void GUIStyle_INTERNAL_CALL_Internal_CalcSizeWithConstraints(ScriptingObject* self, ScriptingObject* content,
                                                             const Vector2f* maximum, Vector2f* result)
{
    const GUIStyle& style = Style(self);
    GUIState* state = MeasureState();
    if (state == nullptr)
    {
        *result = Vector2f(0.0f, 0.0f);
        return;
    }
    const ContentText measured = ContentTextOf(content);
    *result = GUIStyleOps::CalcSizeWithConstraints(style, *state, measured.text, measured.image, maximum->x, maximum->y);
}

void GUIStyle_INTERNAL_CALL_Internal_CalcMinMaxWidth(ScriptingObject* self, ScriptingObject* content, Vector2f* result)
{
    const GUIStyle& style = Style(self);
    GUIState* state = MeasureState();
    float minWidth = 0.0f, maxWidth = 0.0f;
    if (state != nullptr)
        GUIStyleOps::CalcMinMaxWidth(style, *state, ContentOf(content), minWidth, maxWidth);
    *result = Vector2f(minWidth, maxWidth);
}

void GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(ScriptingObject* self, const Rectf* position,
                                                            ScriptingObject* content, int32_t index, Vector2f* result)
{
    const GUIStyle& style = Style(self);
    GUIState* state = MeasureState();
    *result = state != nullptr ? GUIStyleOps::GetCursorPixelPosition(style, *state, *position, ContentOf(content), index)
                               : Vector2f(position->x, position->y);
}

int32_t GUIStyle_INTERNAL_CALL_Internal_GetCursorStringIndex(ScriptingObject* self, const Rectf* position,
                                                             ScriptingObject* content, const Vector2f* point)
{
    const GUIStyle& style = Style(self);
    GUIState* state = MeasureState();
    return state != nullptr ? GUIStyleOps::GetCursorStringIndex(style, *state, *position, ContentOf(content), *point) : 0;
}

void GUIStyle_INTERNAL_CALL_Internal_DrawCursor(ScriptingObject* self, const Rectf* position, ScriptingObject* content,
                                                int32_t index, const ColorRGBAf* color)
{
    const GUIStyle& style = Style(self);
    if (GUIState* state = CurrentState())
        GUIStyleOps::DrawCursor(style, *state, *position, ContentOf(content), index, *color);
}

void GUIStyle_SetFontInternal(ScriptingObject* self, ScriptingObject* font)
{
    Style(self).m_Font.instanceID = ObjectIDOf(font);
}

ScriptingObject* GUIStyle_GetFontInternal(ScriptingObject* self) { return WrapperOfID(Style(self).m_Font.instanceID); }

ScriptingObject* GUIStyle_GetFontInternalDuringLoadingThread(ScriptingObject* self)
{
    return WrapperInMemory(Style(self).m_Font.instanceID);
}
