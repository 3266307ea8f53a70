#pragma once
// The engine assembly's managed classes of one area (IMGUIClasses.h): the immediate-mode GUI: events, GUI utilities and state, mouse events, contents, styles, GUI and
// its clip.
// The internal-call members of a class come from its row list (ScriptingAPI/Members/<Class>Members.h,
// declared by including the list in the class); members with managed logic are written here.
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/RenderingClasses.h"
#include "ScriptingAPI/CameraClasses.h"

#define VEXRA_ROW VEXRA_ROW_DECLARE

namespace VexraEngine
{
// One immediate-mode GUI event: a plain object whose one field is its native record (allocated by
// Init, let go by Cleanup or the finalizer). PopEvent moves the next queued input event into an
// event's record. Types: 0 mouse down, 1 up, 2 move, 3 drag, 4 key down, 5 key up, 6 scroll wheel,
// 7 repaint, 8 layout, 11 ignore, 12 used; modifier bits 1 shift, 4 alt.
class Event final : public System::Object
{
public:
    void* m_Ptr = nullptr;
#include "ScriptingAPI/Members/EventMembers.h"
    // A new event of type ignore for the given display.
    static Event* Create(int32_t displayIndex = 0);
    Vector2f get_mousePosition() { return Internal_GetMousePosition(); }
    Vector2f get_mouseDelta() { return Internal_GetMouseDelta(); }
    bool get_shift() { return (get_modifiers() & 1) != 0; }
    bool get_alt() { return (get_modifiers() & 4) != 0; }
    bool get_isKeyEvent()
    {
        const int32_t type = get_type();
        return type == 4 || type == 5;
    }
    bool get_isMouseEvent()
    {
        const int32_t type = get_type();
        return (type >= 0 && type <= 3) || type == 16 || type == 20 || type == 21;
    }
    // Marks the event used (type 12); on a repaint or layout event it warns first and still marks it.
    void Use();
    void Finalize();
    // A new key-down event from a key description: prefixes "&" alt, "^" and "%" the two further
    // modifier keys, "#" shift, then a key name (digits and keypad signs, arrows, navigation and
    // editing keys, "f1".."f15", "escape", "return", "space", ...), a single character, or a key
    // named as the input vocabulary names it (ignoring case; an unknown one logs and yields no
    // key code).
    static Event* ParseKeyEvent(cv::Str key);
    // Value equality: the same type and modifiers (bit 32 aside), then the key code for key events
    // and the mouse position (approximately) for mouse events; other events equal only themselves.
    bool Equals(System::Object* other);
    int32_t GetHashCode();
    cv::Str ToString();
    // The event the GUI dispatches (null outside GUI calls until the first dispatch): the master
    // event, whose record the engine makes the current display's (Internal_MakeMasterEventCurrent,
    // called by name before each dispatch).
    static inline Event* s_Current = nullptr;
    static inline Event* s_MasterEvent = nullptr;
    static Event* get_current() { return s_Current; }
    static void set_current(Event* value) { s_Current = value; }
    static void Internal_MakeMasterEventCurrent(int32_t displayIndex)
    {
        if (s_MasterEvent == nullptr)
            s_MasterEvent = Create(displayIndex);
        s_MasterEvent->set_displayIndex(displayIndex);
        s_Current = s_MasterEvent;
        Internal_SetNativeEvent(reinterpret_cast<intptr_t>(s_MasterEvent->m_Ptr));
    }
    CV_CLASS(Event, System::Object, CV_NATIVE(m_Ptr), CV_FINALIZER(),
             CV_METHODS(Internal_MakeMasterEventCurrent, Equals, GetHashCode, ToString));
};
CV_ASSERT_OFFSET(Event, m_Ptr, 16)

// Forgets the managed GUI's static objects (the current and master events, the shared content,
// the current skin and error style, the plain styles, the mouse messages' hits and camera buffer):
// the engine's classes call it as they register, so that a runtime started again in the same
// process never reaches the objects of the one before.
void ResetIMGUIManagedState();

// The signal that quietly ends a GUI pass (GUIUtility.ExitGUI): the engine logs nothing for it.
class GUIPassExitException final : public System::Exception
{
public:
    CV_CLASS(GUIPassExitException, System::Exception);
};

// The immediate-mode GUI's utilities: control ids and the hot and keyboard controls of the current
// display, the default skin, and the calls the engine makes around every OnGUI by name. BeginGUI
// starts the behaviour's automatic layout record and EndGUI of a layout event runs its layout pass;
// both end in Internal_ExitGUI. EndGUIFromException answers whether the exception was the quiet
// exit signal (true: nothing is logged), looking through target-invocation wrappers.
class GUIUtility final : public System::Object
{
public:
#include "ScriptingAPI/Members/GUIUtilityMembers.h"
    // The behaviour whose OnGUI runs (its instance id, from BeginGUI): the owner of its windows.
    static inline int32_t s_OwnerInstanceID = 0;
    static int32_t get_hotControl() { return Internal_GetHotControl(); }
    static void set_hotControl(int32_t value) { Internal_SetHotControl(value); }
    static int32_t get_keyboardControl() { return Internal_GetKeyboardControl(); }
    static void set_keyboardControl(int32_t value) { Internal_SetKeyboardControl(value); }
    // The built-in skin of the mode (only 0 has one); null when it is not there.
    static GUISkin* GetDefaultSkin(int32_t skinMode) { return Internal_GetDefaultSkin(skinMode); }
    // The start of every OnGUI: the script's own skin is dropped and the default skin made current.
    static void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout);
    static void EndGUI(int32_t layoutType);
    static bool EndGUIFromException(System::Exception* exception);
    // The same answer for a container's GUI, without ending the pass.
    static bool EndContainerGUIFromException(System::Exception* exception) { return IsGUIExitException(exception); }
    static bool IsGUIExitException(System::Exception* exception);
    // Events the engine offers the managed GUI first: none is taken here.
    static bool ProcessEvent(int32_t, intptr_t) { return false; }
    // Raises ArgumentException outside a GUI pass (the GUI depth is 0 there).
    static void RequireGUIPass();
    // Ends the current GUI pass quietly.
    [[noreturn]] static void ExitGUI();
    // The state object a control keeps from event to event (GUIControlStateTable::GetState).
    static System::Object* GetControlState(System::Type* type, int32_t controlID);
    CV_CLASS(GUIUtility, System::Object,
             CV_METHODS(BeginGUI, EndGUI, EndGUIFromException, EndContainerGUIFromException, ProcessEvent));
};

// The controls' state objects by control id: an entry is added or replaced, never removed. GetState
// answers the object stored for the id when its class is exactly the type's, otherwise a new
// instance made with its parameterless constructor, stored in its place.
class GUIControlStateTable final : public System::Object
{
public:
    static inline cv::Dictionary<int32_t, System::Object*>* s_StateCache = nullptr;
    static System::Object* GetState(System::Type* type, int32_t controlID);
    CV_CLASS(GUIControlStateTable, System::Object);
};

// The displays a behaviour's GUI method draws on: a script marks its OnGUI with it (the method
// listed with CV_METHODS, private so that the message list does not add it again, then
// cvb.MemberAttribute(GUITargetAttribute::StaticClass(), nullptr, mask)); bit n is display n.
// GetGUITargetAttrValue, which the engine calls by name, answers the mask of the instance method of
// that name whose own attributes carry exactly this class, -1 without the method or the attribute.
class GUITargetAttribute final : public System::Attribute
{
public:
    int32_t displayMask = 0;
    static int32_t GetGUITargetAttrValue(System::Type* klass, cv::Str method);
    CV_CLASS(GUITargetAttribute, System::Attribute, CV_NONSERIALIZED(displayMask), CV_METHODS(GetGUITargetAttrValue));
};

// The mouse messages to scene objects under the pointer, per layer (0 the cameras' GUI-element
// layers, 1 3D physics, 2 2D physics): "OnMouseEnter", "OnMouseOver" and "OnMouseExit" to the
// object under the pointer, "OnMouseDown", "OnMouseDrag", "OnMouseUpAsButton" (released over the
// same object) and "OnMouseUp" to the object the press hit. The engine calls DoSendMouseEvents once
// a frame and SetMouseMoved when a GUI event used the mouse: that frame's pass then finds no hits.
// Cameras are taken in the engine's order, so a later camera's hit wins.
// A hit of one layer: the object and the camera it was hit through.
struct MouseHitInfo
{
    GameObject* target = nullptr;
    Camera* camera = nullptr;
    // Both the object and the camera are live.
    bool IsSet() const;
    static bool Same(const MouseHitInfo& a, const MouseHitInfo& b);
    void Notify(cv::Str message) const;
};
class SendMouseEvents final : public System::Object
{
public:
    using HitInfo = MouseHitInfo;
    static constexpr int32_t kLayerCount = 3;
    static void SetMouseMoved() { s_MouseTaken = true; }
    static void DoSendMouseEvents(int32_t skipRenderTargetCameras);
    static void DeliverForLayer(int32_t layer, const HitInfo& hit);
    static inline bool s_MouseTaken = false;
    static inline HitInfo s_LastHit[kLayerCount];
    static inline HitInfo s_PressHit[kLayerCount];
    static inline HitInfo s_CurrentHit[kLayerCount];
    static inline cv::Array<Camera*>* s_Cameras = nullptr;
    CV_CLASS(SendMouseEvents, System::Object, CV_METHODS(SetMouseMoved, DoSendMouseEvents));
};

// What a control shows: a text, an image and a tooltip. The controls that take a string use one
// shared content (SharedText: the latest text, an empty tooltip), cleared at the end of every
// pass (ClearShared), so a caller must not keep it.
class GUIContent final : public System::Object
{
public:
    cv::Str m_Text;
    Texture* m_Image = nullptr;
    cv::Str m_Tooltip;
    static inline GUIContent* s_Text = nullptr;
    static inline GUIContent* s_Image = nullptr;
    static GUIContent* SharedText(cv::Str text);
    // The shared image content with that image and an empty tooltip.
    static GUIContent* SharedImage(Texture* image);
    static GUIContent* Temp(cv::Str text) { return SharedText(text); }
    static void ClearShared();
    cv::Str get_text() { return m_Text; }
    void set_text(cv::Str value) { m_Text = value; }
    cv::Str get_tooltip() { return m_Tooltip; }
    void set_tooltip(cv::Str value) { m_Tooltip = value; }
    CV_CLASS(GUIContent, System::Object, CV_NONSERIALIZED(m_Text, m_Image, m_Tooltip));
};

// One state of a GUI style: its background texture and text colour. A state made by its
// constructor owns its native record (Init; Cleanup from the finalizer frees it once); a state
// made over a style's record (GetGUIStyleState, ProduceGUIStyleStateFromDeserialization) points
// into that record, keeps the style alive through m_SourceStyle and frees nothing. m_Background
// caches the texture last read or set.
class GUIStyleState final : public System::Object
{
public:
    void* m_Ptr = nullptr;
    System::Object* m_SourceStyle = nullptr;
    Texture2D* m_Background = nullptr;
#include "ScriptingAPI/Members/GUIStyleStateMembers.h"
    void Construct() { Init(); }
    void Finalize();
    // A state over the record at source's native pointer (no texture read).
    static GUIStyleState* Over(System::Object* source, intptr_t ptr);
    // The state over a style's record with its background read now; the second form while the
    // style is being loaded.
    static GUIStyleState* GetGUIStyleState(System::Object* source, intptr_t ptr);
    static GUIStyleState* ProduceGUIStyleStateFromDeserialization(System::Object* source, intptr_t ptr);
    Texture2D* get_background() { return GetBackgroundInternal(); }
    void set_background(Texture2D* value)
    {
        SetBackgroundInternal(value);
        m_Background = value;
    }
    ColorRGBAf get_textColor() { return INTERNAL_get_textColor(); }
    void set_textColor(const ColorRGBAf& value) { INTERNAL_set_textColor(value); }
    CV_CLASS(GUIStyleState, System::Object, CV_NATIVE(m_Ptr), CV_NONSERIALIZED(m_SourceStyle, m_Background),
             CV_FINALIZER(), CV_METHOD_AS(Construct, ".ctor"),
             CV_METHODS(GetGUIStyleState, ProduceGUIStyleStateFromDeserialization));
};
CV_ASSERT_OFFSET(GUIStyleState, m_Ptr, 16)

// How a kind of GUI control looks and measures: its one field is the native style record (name,
// the eight states' backgrounds and text colours, the four offsets, font and text options, fixed
// sizes and stretch flags), made by Init from the constructor and freed by Cleanup (once), which
// the finalizer calls; a style read from a script field or skin gets its record the same way and
// is then filled by the script-field serialization. States: 0 normal, 1 hover, 2 active, 3
// focused, 4..7 their "on" forms; offsets: 0 border, 1 margin, 2 padding, 3 overflow. The state
// and offset objects are made on first read and kept (the same object on every read; assigning
// one copies its data into the record, which the kept object shows); the font set or loaded last
// is kept beside the record.
class GUIStyle final : public System::Object
{
public:
    void* m_Ptr = nullptr;
    GUIStyleState* m_Normal = nullptr;
    GUIStyleState* m_Hover = nullptr;
    GUIStyleState* m_Active = nullptr;
    GUIStyleState* m_Focused = nullptr;
    GUIStyleState* m_OnNormal = nullptr;
    GUIStyleState* m_OnHover = nullptr;
    GUIStyleState* m_OnActive = nullptr;
    GUIStyleState* m_OnFocused = nullptr;
    // The kept offsets (RectOffset) and font (Font), declared by their bases: the classes are
    // defined later in the family headers.
    System::Object* m_Border = nullptr;
    System::Object* m_Padding = nullptr;
    System::Object* m_Margin = nullptr;
    System::Object* m_Overflow = nullptr;
    Object* m_FontInternal = nullptr;
    // Whether text fields draw their keyboard focus (DrawWithTextSelection).
    static inline bool s_ShowKeyboardFocus = true;
#include "ScriptingAPI/Members/GUIStyleMembers.h"
    static GUIStyle* Create(cv::Str name = cv::Str());
    void Construct() { Init(); }
    void Finalize();
    // Called by the script-field serialization after it filled the record: keeps the loaded font
    // and puts new state objects over the loaded states in place of the kept ones.
    void InternalOnAfterDeserialize();
    void SetTextColor(int32_t stateIndex, const ColorRGBAf& color) { Internal_SetTextColor(stateIndex, color); }
    void SetPadding(int32_t left, int32_t right, int32_t top, int32_t bottom)
    {
        Internal_SetOffset(2, left, right, top, bottom);
    }
    void SetMargin(int32_t left, int32_t right, int32_t top, int32_t bottom)
    {
        Internal_SetOffset(1, left, right, top, bottom);
    }
    // State 0..7 and offset 0..3 as the kept objects over this style's record (others raise
    // IndexOutOfRangeException); Set* copies a state's or offset's data into the record (null
    // raises NullReferenceException).
    GUIStyleState* GetState(int32_t index);
    RectOffset* GetOffset(int32_t index);
    void SetState(int32_t index, GUIStyleState* state);
    void SetOffset(int32_t index, RectOffset* offset);
#define VEXRA_STYLE_STATE(name, index)                            \
    GUIStyleState* get_##name() { return GetState(index); }       \
    void set_##name(GUIStyleState* value) { SetState(index, value); }
    VEXRA_STYLE_STATE(normal, 0)
    VEXRA_STYLE_STATE(hover, 1)
    VEXRA_STYLE_STATE(active, 2)
    VEXRA_STYLE_STATE(onNormal, 4)
    VEXRA_STYLE_STATE(onHover, 5)
    VEXRA_STYLE_STATE(onActive, 6)
    VEXRA_STYLE_STATE(focused, 3)
    VEXRA_STYLE_STATE(onFocused, 7)
#undef VEXRA_STYLE_STATE
#define VEXRA_STYLE_OFFSET(name, index)                           \
    RectOffset* get_##name() { return GetOffset(index); }         \
    void set_##name(RectOffset* value) { SetOffset(index, value); }
    VEXRA_STYLE_OFFSET(border, 0)
    VEXRA_STYLE_OFFSET(margin, 1)
    VEXRA_STYLE_OFFSET(padding, 2)
    VEXRA_STYLE_OFFSET(overflow, 3)
#undef VEXRA_STYLE_OFFSET
    // The line height of the style's font, rounded to the nearest whole point (halves to even).
    float get_lineHeight();
    // Its height changes with its width: no fixed height, word wrap on and not an image only.
    bool get_isHeightDependantOnWidth()
    {
        return get_fixedHeight() == 0.0f && get_wordWrap() && get_imagePosition() != 2;
    }
    // The screen size of content of contentSize: each fixed size where one is set, else the
    // content with the padding, rounded up.
    Vector2f CalcScreenSize(const Vector2f& contentSize);
    // The style of that name in the current skin; without a current skin an error is logged and
    // the skin's error style answered.
    static GUIStyle* op_Implicit(cv::Str styleName);
    static bool get_showKeyboardFocus() { return s_ShowKeyboardFocus; }
    static void set_showKeyboardFocus(bool value) { s_ShowKeyboardFocus = value; }
    // Drops the shared empty style: the next read makes a new one.
    static void ClearNoneStyle() { s_None = nullptr; }
    // "GUIStyle 'NAME'".
    cv::Str ToString();
    // A new style with a copy of every field of another one.
    static GUIStyle* CopyOf(GUIStyle* other);
    // Draws the style for a control (hover and active from the mouse, the hot and keyboard controls).
    void Draw(const Rectf& position, GUIContent* content, int32_t controlID, bool on = false)
    {
        Internal_Draw2(Native(), position, content, controlID, on);
    }
    void Draw(const Rectf& position, GUIContent* content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
    {
        Internal_Draw(Native(), position, content, isHover, isActive, on, hasKeyboardFocus);
    }
    // The forms with a text or an image draw it through the shared content.
    void Draw(const Rectf& position, cv::Str text, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
    {
        Draw(position, GUIContent::SharedText(text), isHover, isActive, on, hasKeyboardFocus);
    }
    void Draw(const Rectf& position, Texture* image, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
    {
        Draw(position, GUIContent::SharedImage(image), isHover, isActive, on, hasKeyboardFocus);
    }
    Vector2f CalcSize(GUIContent* content) { return Internal_CalcSize(content); }
    // The size within a maximum (a component of 0 or less is no limit).
    Vector2f CalcSizeWithConstraints(GUIContent* content, const Vector2f& maximum)
    {
        return Internal_CalcSizeWithConstraints(content, maximum);
    }
    // The narrowest and widest the content lays out in (x minimum, y maximum).
    Vector2f CalcMinMaxWidth(GUIContent* content) { return Internal_CalcMinMaxWidth(content); }
    Vector2f GetCursorPixelPosition(const Rectf& position, GUIContent* content, int32_t cursorStringIndex)
    {
        return Internal_GetCursorPixelPosition(position, content, cursorStringIndex);
    }
    int32_t GetCursorStringIndex(const Rectf& position, GUIContent* content, const Vector2f& cursorPixelPosition)
    {
        return Internal_GetCursorStringIndex(position, content, cursorPixelPosition);
    }
    // The text with its cursor (first equals last) or selection, or its composition underlined.
    void DrawWithTextSelection(const Rectf& position, GUIContent* content, int32_t controlID, int32_t firstSelectedCharacter,
                               int32_t lastSelectedCharacter, bool drawSelectionAsComposition,
                               const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor);
    // A label before a control: drawn for the control as Draw does.
    void DrawPrefixLabel(const Rectf& position, GUIContent* content, int32_t controlID)
    {
        Internal_DrawPrefixLabel(Native(), position, content, controlID, false);
    }
    // How many characters of text fit in width inside the padding.
    int32_t GetNumCharactersThatFitWithinWidth(cv::Str text, float width)
    {
        return Internal_GetNumCharactersThatFitWithinWidth(Native(), text, width);
    }
    Font* get_font() { return GetFontInternal(); }
    void set_font(Font* value);
    float CalcHeight(GUIContent* content, float width) { return Internal_CalcHeight(content, width); }
    intptr_t Native() const { return reinterpret_cast<intptr_t>(m_Ptr); }
    // The shared empty style (made once).
    static inline GUIStyle* s_None = nullptr;
    static GUIStyle* get_none();
    CV_CLASS(GUIStyle, System::Object, CV_NATIVE(m_Ptr),
             CV_NONSERIALIZED(m_Normal, m_Hover, m_Active, m_Focused, m_OnNormal, m_OnHover, m_OnActive, m_OnFocused,
                              m_Border, m_Padding, m_Margin, m_Overflow, m_FontInternal),
             CV_FINALIZER(), CV_METHOD_AS(Construct, ".ctor"),
             CV_METHODS(InternalOnAfterDeserialize, ClearNoneStyle, op_Implicit, CalcScreenSize, ToString));
};
CV_ASSERT_OFFSET(GUIStyle, m_Ptr, 16)

// The immediate-mode GUI's controls. A control given no style (or a null one) draws with the
// engine's default style for its kind (the style argument 0). A window's function receives its id;
// the engine calls it through CallWindowDelegate (by name), which ignores the skin and style it is
// given. Named controls: SetNextControlName binds a name to the next control id, FocusControl gives
// that control keyboard control, GetNameOfFocusedControl names the keyboard control (empty for
// none). The tooltip is the one the controls drawn so far in this OnGUI set (mouse over them, else
// keyboard focus); setting it does nothing.
class GUI final : public System::Object
{
public:
    using WindowFunction = cv::Delegate<void(int32_t)>;
#include "ScriptingAPI/Members/GUIMembers.h"
    static intptr_t StyleOf(GUIStyle* style) { return style != nullptr ? style->Native() : 0; }
    // The skin the controls draw with: the one set here, else the default skin BeginGUI made
    // current (null without one: the engine's default styles).
    static inline GUISkin* s_Skin = nullptr;
    static GUISkin* get_skin();
    // The skin made current (its font the styles' default); null or a destroyed skin is the
    // default skin, and without one no skin is current.
    static void set_skin(GUISkin* value);
    // A slot of the current skin (0 without one), by its accessor.
    static intptr_t SkinStyle(GUIStyle* (GUISkin::*slot)());
    // The current skin's cursor flash speed (the settings' default without a skin).
    static float CursorFlashSpeed();
    static void Label(const Rectf& position, cv::Str text, GUIStyle* style)
    {
        GUIUtility::RequireGUIPass();
        DoLabel(position, GUIContent::Temp(text), StyleOf(style));
    }
    static bool Button(const Rectf& position, cv::Str text, GUIStyle* style)
    {
        GUIUtility::RequireGUIPass();
        return DoButton(position, GUIContent::Temp(text), StyleOf(style));
    }
    static bool Toggle(const Rectf& position, bool value, cv::Str text, GUIStyle* style)
    {
        GUIUtility::RequireGUIPass();
        return DoToggle(position, value, GUIContent::Temp(text), StyleOf(style));
    }
    // A single-line text field: the text as edited (cut to maxLength when that is not negative).
    static cv::Str TextField(const Rectf& position, cv::Str text, int32_t maxLength = -1, GUIStyle* style = nullptr);
    static cv::Str TextArea(const Rectf& position, cv::Str text, int32_t maxLength = -1, GUIStyle* style = nullptr);
    // A single-line field that shows maskChar for each character of the password.
    static cv::Str PasswordField(const Rectf& position, cv::Str password, char16_t maskChar, int32_t maxLength = -1,
                                 GUIStyle* style = nullptr);
    static ColorRGBAf get_color() { return INTERNAL_get_color(); }
    static void set_color(const ColorRGBAf& value) { INTERNAL_set_color(value); }
    static cv::Str get_tooltip() { return Internal_GetTooltip(); }
    static void set_tooltip(cv::Str value) { Internal_SetTooltip(value); }
    // A window framed by the skin's window style.
    static Rectf Window(int32_t id, const Rectf& clientRect, WindowFunction* function, cv::Str text);
    // A modal window: while it is shown only it gets input (one at a time; a second one is reported).
    static Rectf ModalWindow(int32_t id, const Rectf& clientRect, WindowFunction* function, cv::Str text);
    static void CallWindowDelegate(System::Object* function, int32_t id, int32_t instanceID, System::Object* skin,
                                   int32_t forceRect, float width, float height, System::Object* style);
    static void Label(const Rectf& position, cv::Str text) { Label(position, GUIContent::Temp(text)); }
    static void Label(const Rectf& position, GUIContent* content);
    static bool Button(const Rectf& position, cv::Str text) { return Button(position, GUIContent::Temp(text)); }
    static bool Button(const Rectf& position, GUIContent* content);
    static bool Toggle(const Rectf& position, bool value, cv::Str text);
    // A framed area in the style (the skin's box without one), drawn on repaint.
    static void Box(const Rectf& position, GUIContent* content, GUIStyle* style = nullptr);
    static void Box(const Rectf& position, cv::Str text, GUIStyle* style = nullptr)
    {
        Box(position, GUIContent::Temp(text), style);
    }
    // True while the button is held with the mouse over it.
    static bool RepeatButton(const Rectf& position, GUIContent* content, GUIStyle* style = nullptr);
    // The selected index after one row of buttons, one per content; a null style is the skin's
    // button, its "left", "mid" and "right" named forms (style name + suffix) the segments.
    static int32_t Toolbar(const Rectf& position, int32_t selected, cv::Array<GUIContent*>* contents,
                           GUIStyle* style = nullptr);
    static int32_t Toolbar(const Rectf& position, int32_t selected, cv::Array<System::String*>* texts, GUIStyle* style = nullptr);
    // A grid of buttons in rows of xCount: fewer than 1 column warns and keeps the selection.
    static int32_t SelectionGrid(const Rectf& position, int32_t selected, cv::Array<GUIContent*>* contents,
                                 int32_t xCount, GUIStyle* style = nullptr);
    // The mask characters for the password on repaint and mouse-down events, the password on others.
    static cv::Str MaskPasswordForEvent(cv::Str password, char16_t maskChar);
    // The screen and source rectangles of a texture drawn in position (scale modes: 0 stretch,
    // 1 scale and crop, 2 scale to fit); false for an unknown mode, the rectangles untouched.
    static bool ComputeTextureRects(const Rectf& position, int32_t scaleMode, float imageAspect, Rectf* screenRect,
                                    Rectf* sourceRect);
    // The texture in position on repaint events, in the GUI colour: scale mode as above, alpha
    // blended (the GUI blend material) or copied (the blit material), imageAspect 0 taking the
    // texture's own; a null or destroyed texture warns and draws nothing.
    static void DrawTexture(const Rectf& position, Texture* image, int32_t scaleMode = 0, bool alphaBlend = true,
                            float imageAspect = 0.0f);
    // The paging repeat shared by sliders and scroll bars: the next step's moment (milliseconds of
    // the time manager's real-time clock) and the side of the thumb the press was on (-1, 0 none, 1).
    static inline int64_t s_NextScrollStepTime = 0;
    static inline int32_t s_TroughClickSide = 0;
    // Scroll bars and scroll views (IMGUIControlClasses.cpp). A scroll bar is a slider between two
    // step buttons (its style's name + "leftbutton"/"rightbutton" or "upbutton"/"downbutton", its
    // thumb the name + "thumb", looked up in the skin); a held button steps by s_ScrollStepSize at
    // once, after 250 ms, then every 30 ms (s_ScrollControlID: the scroll bar whose button is held).
    // The value is clamped to [left, right - size], or [right, left - size] for a reversed range.
    static inline float s_ScrollStepSize = 10.0f;
    static inline int32_t s_ScrollControlID = 0;
    static float HorizontalScrollbar(const Rectf& position, float value, float size, float leftValue,
                                     float rightValue, GUIStyle* style = nullptr);
    static float VerticalScrollbar(const Rectf& position, float value, float size, float topValue, float bottomValue,
                                   GUIStyle* style = nullptr);
    static float ScrollbarControl(const Rectf& position, float value, float size, float leftValue, float rightValue,
                                  GUIStyle* slider, GUIStyle* thumb, GUIStyle* leftButton, GUIStyle* rightButton,
                                  bool horizontal);
    // Whether a scroll bar's step button steps in this event (held: at once, then by the repeat).
    static bool ScrollerStepButton(int32_t scrollerID, const Rectf& position, GUIStyle* style);
    // A scroll view: its contents drawn and hit inside position, offset by the scroll position,
    // with scroll bars where the view rectangle does not fit (or where always asked). Its state
    // (GUIScrollState) is kept under its control id and pushed on s_ScrollViewStates until
    // EndScrollView, which pops it (InvalidCastException when the top is not a scroll view's
    // state) and, when asked, scrolls by 20 pixels per unit of a scroll wheel's delta over it. A
    // null style is the skin's (horizontalScrollbar, verticalScrollbar, scrollView).
    static inline cv::Stack<System::Object*>* s_ScrollViewStates = nullptr;
    static cv::Stack<System::Object*>* ScrollViewStates();
    static Vector2f BeginScrollView(const Rectf& position, const Vector2f& scrollPosition, const Rectf& viewRect,
                                    bool alwaysShowHorizontal = false, bool alwaysShowVertical = false,
                                    GUIStyle* horizontalScrollbar = nullptr, GUIStyle* verticalScrollbar = nullptr,
                                    GUIStyle* background = nullptr);
    static void EndScrollView(bool handleScrollWheel = true);
    // A modal window in the style given (the skin's window style without one); its function runs in
    // the skin given.
    static Rectf ModalWindow(int32_t id, const Rectf& clientRect, WindowFunction* function, cv::Str text,
                             GUIStyle* style);
    static Rectf ModalWindowControl(int32_t id, const Rectf& clientRect, WindowFunction* function,
                                    GUIContent* content, GUIStyle* style, GUISkin* skin);
    // A slider of value between start and end (size: the thumb's extent in value units, 0 for a
    // plain slider) in the two styles; id 0 takes the next control id.
    static float Slider(const Rectf& position, float value, float size, float start, float end, GUIStyle* slider,
                        GUIStyle* thumb, bool horizontal, int32_t id);
    static float HorizontalSlider(const Rectf& position, float value, float leftValue, float rightValue);
    static float VerticalSlider(const Rectf& position, float value, float topValue, float bottomValue);
    // The button grid's pieces (public for its tests).
    struct SegmentStyles
    {
        GUIStyle* first = nullptr;
        GUIStyle* middle = nullptr;
        GUIStyle* last = nullptr;
    };
    static SegmentStyles FindSegmentStyles(GUIStyle*& style);
    static int32_t SegmentSpacingTotal(int32_t columns, GUIStyle* style, const SegmentStyles& segments);
    static int32_t ButtonGridControl(const Rectf& position, int32_t selected, cv::Array<GUIContent*>* contents,
                                     int32_t columns, GUIStyle* style, const SegmentStyles& segments);
    static cv::Array<Rectf>* ButtonGridRects(const Rectf& position, int32_t count, int32_t columns, float elementWidth,
                                             float elementHeight, GUIStyle* style, const SegmentStyles& segments,
                                             bool addBorders);
    static int32_t ButtonGridHitIndex(cv::Array<Rectf>* rects, const Vector2f& point, bool nearest);
    // Text fields (TextEditorClasses.cpp): the content's text edited in the field for the current
    // event through the id's text editor, by the on-screen keyboard where the device has one, else
    // by the mouse and keys. A password field passes its password as the secure text with its
    // mask character. s_HotTextField is the field holding the on-screen keyboard (-1: none).
    static inline int32_t s_HotTextField = -1;
    static void TextFieldControl(const Rectf& position, int32_t id, GUIContent* content, bool multiline,
                                 int32_t maxLength, GUIStyle* style, cv::Str secureText = cv::Str(),
                                 char16_t maskChar = 0);
    static void HandleTextFieldTouch(const Rectf& position, int32_t id, GUIContent* content, bool multiline,
                                     int32_t maxLength, GUIStyle* style, cv::Str secureText, char16_t maskChar,
                                     GUITextEditor* editor);
    static void HandleTextFieldKeyboardMouse(const Rectf& position, int32_t id, GUIContent* content, bool multiline,
                                             int32_t maxLength, GUIStyle* style, GUITextEditor* editor);
    CV_CLASS(GUI, System::Object, CV_METHODS(CallWindowDelegate));
};

// The clip stack of the current display: a pushed clip's contents are drawn and hit in its own
// coordinates (offset by the scroll and render offsets; resetOffset starts them from the screen).
class GUIClip final : public System::Object
{
public:
#include "ScriptingAPI/Members/GUIClipMembers.h"
    static void Push(const Rectf& screenRect, const Vector2f& scrollOffset, const Vector2f& renderOffset,
                     bool resetOffset)
    {
        Internal_Push(screenRect, scrollOffset, renderOffset, resetOffset);
    }
    static void Pop() { Internal_Pop(); }
    CV_CLASS(GUIClip, System::Object);
};
}  // namespace VexraEngine

#undef VEXRA_ROW
