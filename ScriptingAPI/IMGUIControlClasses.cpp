// The managed GUI's pass framing, key descriptions and the controls built in managed code (box,
// repeat button, the button grid under toolbars and selection grids, password masking and the
// texture rectangles); the controls that forward whole to the GUI module are in EventClasses.cpp.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

#include "Kits/Unicode/Utf.h"
#include "Runtime/Core/Startup/Log.h"
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/SliderHandler.h"

namespace VexraEngine
{
namespace
{
// Control hints: fixed per kind of control, so that the ids come out the same on every event.
constexpr int32_t kBoxHint = 0x426f7821;
constexpr int32_t kRepeatButtonHint = GUIControlHints::kRepeatButton;
constexpr int32_t kButtonGridHint = 0x42477264;
constexpr int32_t kSliderHint = GUIControlHints::kSlider;
constexpr int32_t kFocusPassive = GUIControlHints::kFocusPassive;
constexpr int32_t kEventMouseDown = GUIControlEvents::kMouseDown, kEventMouseUp = GUIControlEvents::kMouseUp,
                  kEventMouseDrag = GUIControlEvents::kMouseDrag, kEventRepaint = GUIControlEvents::kRepaint,
                  kEventLayout = GUIControlEvents::kLayout;

// Edge rules (whether a point on the border counts) come from GUIRectContains, so hit tests in
// this file agree with those of other callers of that function.
bool Contains(const Rectf& rect, const Vector2f& point) { return GUIRectContains(rect, point); }

// Turns a missing current event into a managed ArgumentException, so callers can take a reference
// and need no null test of their own.
Event& CurrentEvent()
{
    Event* current = Event::get_current();
    if (current == nullptr)
        cv::ThrowByName("System", "ArgumentException", "There is no current GUI event.");
    return *current;
}

// A style's margin edge: 0 left, 1 right, 2 top, 3 bottom.
int32_t Margin(GUIStyle* style, int32_t edge) { return style->Internal_GetOffsetEdge(1, edge); }

// Folds ASCII A to Z alone; every other UTF-16 unit passes through unchanged, and the result
// doesn't depend on the locale.
char16_t Lower(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit; }

// The named keys of key descriptions: what each sets, and whether it sets (+1) or clears (-1) the
// function-key modifier (64).
struct NamedKey
{
    const char16_t* name;
    char16_t character;
    int32_t keyCode;
    int32_t functionKey;
};
// ParseKeyEvent lowers its text before comparing, so a name here must be in lower case or it can
// never match. Several names may share a key code, as "pgup" and "page up" both give 280. A
// character of 0 means the key types nothing and leaves the event's character alone.
constexpr NamedKey kNamedKeys[] = {
    {u"[0]", u'0', 256, 0},       {u"[1]", u'1', 257, 0},      {u"[2]", u'2', 258, 0},
    {u"[3]", u'3', 259, 0},       {u"[4]", u'4', 260, 0},      {u"[5]", u'5', 261, 0},
    {u"[6]", u'6', 262, 0},       {u"[7]", u'7', 263, 0},      {u"[8]", u'8', 264, 0},
    {u"[9]", u'9', 265, 0},       {u"[.]", u'.', 266, 0},      {u"[/]", u'/', 267, 0},
    {u"[-]", u'-', 269, 0},       {u"[+]", u'+', 270, 0},      {u"[=]", u'=', 272, 0},
    {u"[equals]", u'=', 272, 0},  {u"[enter]", u'\n', 271, 0}, {u"up", 0, 273, 1},
    {u"down", 0, 274, 1},         {u"left", 0, 276, 1},        {u"right", 0, 275, 1},
    {u"insert", 0, 277, 1},       {u"home", 0, 278, 1},        {u"end", 0, 279, 1},
    {u"pgdown", 0, 281, 1},       {u"page up", 0, 280, 1},     {u"pgup", 0, 280, 1},
    {u"page down", 0, 281, 1},    {u"backspace", 0, 8, 1},     {u"delete", 0, 127, 1},
    {u"tab", 0, 9, 0},            {u"f1", 0, 282, 1},          {u"f2", 0, 283, 1},
    {u"f3", 0, 284, 1},           {u"f4", 0, 285, 1},          {u"f5", 0, 286, 1},
    {u"f6", 0, 287, 1},           {u"f7", 0, 288, 1},          {u"f8", 0, 289, 1},
    {u"f9", 0, 290, 1},           {u"f10", 0, 291, 1},         {u"f11", 0, 292, 1},
    {u"f12", 0, 293, 1},          {u"f13", 0, 294, 1},         {u"f14", 0, 295, 1},
    {u"f15", 0, 296, 1},          {u"escape", 0, 27, 0},       {u"return", u'\n', 13, -1},
    {u"space", u' ', 32, -1},
};
static_assert(sizeof(kNamedKeys) / sizeof(kNamedKeys[0]) == 49, "one row per key name");
}  // namespace

namespace
{
// Types 4 and 5 are KeyDown and KeyUp in the name table of EventTypeText.
bool IsKeyType(int32_t type) { return type == 4 || type == 5; }
// Covers the press, release, move and drag events (0 to 3), ContextClick (16) and the window enter
// and leave events (20 and 21). ScrollWheel (6) and the touch types (18 and 19) aren't counted, so
// Equals and ToString treat them as plain types without a position.
bool IsMouseType(int32_t type) { return (type >= 0 && type <= 3) || type == 16 || type == 20 || type == 21; }

std::string EventTypeText(int32_t type)
{
    // The index is the numeric event type, so the order is fixed: a name inserted in the middle
    // would relabel every type after it.
    static const char* const kNames[] = {
        "MouseDown",   "MouseUp",       "MouseMove",       "MouseDrag",        "KeyDown",         "KeyUp",
        "ScrollWheel", "Repaint",       "Layout",          "DragUpdated",      "DragPerform",     "Ignore",
        "Used",        "ValidateCommand", "ExecuteCommand", "DragExited",      "ContextClick",    "MouseDownOutside",
        "TouchDown",   "TouchUp",       "MouseEnterWindow", "MouseLeaveWindow",
    };
    if (type >= 0 && type < static_cast<int32_t>(std::size(kNames)))
        return kNames[type];
    // A type outside the table, negative ones included, is shown as its number rather than read
    // past the array.
    return std::to_string(type);
}

// The modifier bits as their flag names joined by ", " ("None" without any, the number for bits
// without a name).
std::string ModifiersText(int32_t modifiers)
{
    static const char* const kNames[] = {"Shift", "Control", "Alt", "Command", "Numeric", "CapsLock", "FunctionKey"};
    if (modifiers == 0)
        return "None";
    // One bit outside the seven named flags turns the whole value into a number: 129 gives "129",
    // not "Shift" plus a remainder.
    if ((modifiers & ~0x7F) != 0)
        return std::to_string(modifiers);
    std::string text;
    // Goes from the lowest bit up, so the names come out in a fixed order: 6 has bits 1 and 2 set
    // and gives "Control, Alt".
    for (int32_t bit = 0; bit < 7; ++bit)
    {
        if ((modifiers & (1 << bit)) == 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += kNames[bit];
    }
    return text;
}

std::string FloatText(float value)
{
    char buffer[32];
    // Gives two decimals, so 12.5 becomes "12.50". The size argument keeps a very long number
    // within the buffer by cutting its text.
    std::snprintf(buffer, sizeof(buffer), "%.2f", static_cast<double>(value));
    return buffer;
}
}  // namespace

void Event::Use()
{
    const int32_t type = get_type();
    // The warning doesn't stop the call: the event is still marked as used below. Repaint and
    // Layout are passes that every control has to see, which is why using one up is reported.
    if (type == kEventRepaint || type == kEventLayout)
        WarningString(("Event.Use() should not be called for events of type " + EventTypeText(type)).c_str());
    Internal_Use();
}

// Builds a key-down event from text such as "&f1": modifier prefixes first, then a named key, a
// single character or a name looked up through Internal_KeyCodeOfName. For "&f1" the prefix sets
// 4, the table row gives key code 282 and adds 64, so the modifiers end as 68. An event is
// returned even when the key isn't recognised.
Event* Event::ParseKeyEvent(cv::Str key)
{
    Event* event = Create(0);
    event->set_type(4);
    // Null or empty text gives a key-down event with no key set and logs no error.
    if (cv::Str::IsNullOrEmpty(key))
        return event;
    const char16_t* chars = key.Chars();
    const int32_t length = key.Length();
    int32_t at = 0;
    // Prefixes may be combined and repeated, and the scan stops at the first unit that isn't one.
    // "^#a" therefore sets 2 and 1 and leaves "a", while a prefix sign after the key name stays
    // part of the name.
    for (; at < length; ++at)
    {
        int32_t bit = 0;
        switch (chars[at])
        {
        case u'&': bit = 4; break;
        case u'^': bit = 2; break;
        case u'#': bit = 1; break;
        case u'%': bit = 8; break;
        default: break;
        }
        if (bit == 0)
            break;
        event->set_modifiers(event->get_modifiers() | bit);
    }
    // Copies the remaining text so that lowering it can't touch the caller's managed string.
    std::u16string rest(chars + at, chars + length);
    for (char16_t& unit : rest)
        unit = Lower(unit);
    for (const NamedKey& named : kNamedKeys)
    {
        if (rest != named.name)
            continue;
        if (named.character != 0)
            event->set_character(named.character);
        event->set_keyCode(named.keyCode);
        // Rows with 0, such as "tab" and "escape", leave the function-key bit as it is.
        if (named.functionKey > 0)
            event->set_modifiers(event->get_modifiers() | 64);
        else if (named.functionKey < 0)
            event->set_modifiers(event->get_modifiers() & ~64);
        return event;
    }
    // A single unit serves as both character and key code, so "a" gives 97 for each. With any
    // modifier the character is cleared again, so "^a" keeps key code 97 but carries no text to
    // type.
    if (rest.size() == 1)
    {
        event->set_character(rest[0]);
        event->set_keyCode(rest[0]);
        if (event->get_modifiers() != 0)
            event->set_character(0);
        return event;
    }
    // Text made of prefixes alone, such as "&", leaves nothing to look up. It gets code 0 directly
    // and ends in the same error as an unknown name.
    const int32_t code = rest.empty() ? 0 : Internal_KeyCodeOfName(cv::Str(cv::NewString(rest.data(), static_cast<int32_t>(rest.size()))));
    if (code == 0)
    {
        // The event returned after the error still holds the modifiers parsed so far, but its key
        // code hasn't been set here.
        ErrorString(("Unable to find key name that matches '" + unicode::Utf8Of(rest) + "'").c_str());
        return event;
    }
    event->set_keyCode(code);
    return event;
}

// Events are equal when type and modifiers agree and, for key events, the key code or, for mouse
// events, the position. Two separate events of other types, Repaint or Layout for instance, are
// never equal; such an event equals only itself.
bool Event::Equals(System::Object* other)
{
    if (other == nullptr)
        return false;
    if (other == this)
        return true;
    if (other->GetClass() != GetClass())
        return false;
    Event* event = static_cast<Event*>(other);
    const int32_t type = get_type();
    // 32 is the CapsLock bit in ModifiersText. Masking it out of the difference makes modifiers 33
    // and 1 count as the same, since 33 ^ 1 is 32.
    constexpr int32_t kIgnoredModifier = 32;
    if (type != event->get_type() || ((get_modifiers() ^ event->get_modifiers()) & ~kIgnoredModifier) != 0)
        return false;
    if (IsKeyType(type))
        return get_keyCode() == event->get_keyCode();
    if (IsMouseType(type))
        return Vector2::op_Equality(get_mousePosition(), event->get_mousePosition());
    return false;
}

int32_t Event::GetHashCode()
{
    // Types with neither a key nor a position keep this starting value, so they differ by their
    // modifiers alone.
    uint32_t hash = 1;
    const int32_t type = get_type();
    if (IsKeyType(type))
        hash = static_cast<uint32_t>(get_keyCode()) & 0xFFFFu;
    else if (IsMouseType(type))
        hash = static_cast<uint32_t>(Vector2::GetHashCode(get_mousePosition()));
    // Unsigned arithmetic lets the product wrap around without undefined behaviour. For key code
    // 97 with modifiers 2 the result is 3589 | 2 = 3591.
    return static_cast<int32_t>((hash * 37u) | static_cast<uint32_t>(get_modifiers()));
}

cv::Str Event::ToString()
{
    const int32_t type = get_type();
    std::string text;
    if (IsKeyType(type))
    {
        // The character is printed as its numeric code, which keeps control characters such as a
        // line feed out of the text. An unmodified "a" gives "Event:KeyDown   Character:97
        // Modifiers:None   KeyCode:97".
        const char16_t character = get_character();
        if (character != 0)
            text = "Event:" + EventTypeText(type) + "   Character:" + std::to_string(static_cast<int32_t>(character)) +
                   "   Modifiers:" + ModifiersText(get_modifiers()) + "   KeyCode:" + std::to_string(get_keyCode());
        else
            text = "Event:" + EventTypeText(type) + "   Modifiers:" + ModifiersText(get_modifiers()) +
                   "   KeyCode:" + std::to_string(get_keyCode());
    }
    else if (IsMouseType(type))
    {
        const Vector2f position = get_mousePosition();
        text = "Event:" + EventTypeText(type) + "   Position:(" + FloatText(position.x) + ", " + FloatText(position.y) +
               ") Modifiers:" + ModifiersText(get_modifiers());
    }
    else if (type == 13 || type == 14)
    {
        // Types 13 and 14 are ValidateCommand and ExecuteCommand. A null command name is printed
        // as an empty pair of quotes instead of being read.
        const cv::Str command = get_commandName();
        text = "Event:" + EventTypeText(type) + "  \"" +
               (command.IsNull() ? std::string() : unicode::Utf8Of(std::u16string_view(command.Chars(), static_cast<size_t>(command.Length())))) +
               "\"";
    }
    else
        text = EventTypeText(type);
    return cv::Str(cv::NewStringUTF8(text.data(), text.size()));
}
}  // namespace VexraEngine

namespace VexraEngine
{
// Looks through any number of nested TargetInvocationException wrappers, as reflection calls
// produce them, and judges the first other exception found. The class must match exactly, so a
// class derived from GUIPassExitException doesn't count. Null, or a wrapper with nothing inside,
// gives false.
bool GUIUtility::IsGUIExitException(System::Exception* exception)
{
    while (exception != nullptr)
    {
        if (exception->GetClass() != System::TargetInvocationException::StaticClass())
            return exception->GetClass() == GUIPassExitException::StaticClass();
        exception = exception->innerException;
    }
    return false;
}

// Internal_ExitGUI runs for every exception, not just for the deliberate exit. The result tells
// the caller which of the two it was, so that a real error can still be reported.
bool GUIUtility::EndGUIFromException(System::Exception* exception)
{
    Internal_ExitGUI();
    return IsGUIExitException(exception);
}

// Controls call this before they ask for an id or touch the current event, so a call from outside
// a pass throws without having changed either.
void GUIUtility::RequireGUIPass()
{
    if (Internal_GetGUIDepth() <= 0)
        cv::ThrowByName("System", "ArgumentException", "You can only call GUI functions from inside OnGUI.");
}

// Leaves the pass by throwing, so code after the call doesn't run. IsGUIExitException recognises
// this class as a deliberate exit rather than an error.
void GUIUtility::ExitGUI() { cv::Throw(cv::NewException(GUIPassExitException::StaticClass(), "Exiting the GUI pass.")); }

// Hands out the same object on every call, so the result holds until the next call and must not be
// stored. All three fields are written each time, which keeps an image or tooltip from an earlier
// use from showing up.
GUIContent* GUIContent::SharedText(cv::Str text)
{
    if (s_Text == nullptr)
        s_Text = cv::New<GUIContent>();
    s_Text->m_Text = text;
    s_Text->m_Image = nullptr;
    s_Text->m_Tooltip = cv::Str(cv::EmptyString());
    return s_Text;
}

// The counterpart for images, with an object of its own, so one shared text and one shared image
// can be in use together. Its text is set once, at creation, and the later calls here rely on
// nobody changing it.
GUIContent* GUIContent::SharedImage(Texture* image)
{
    if (s_Image == nullptr)
    {
        s_Image = cv::New<GUIContent>();
        s_Image->m_Text = cv::Str(cv::EmptyString());
    }
    s_Image->m_Image = image;
    s_Image->m_Tooltip = cv::Str(cv::EmptyString());
    return s_Image;
}

// Lets go of the text and texture so that the two statics don't keep them reachable after use. The
// objects themselves stay for reuse; a null text is harmless because SharedText writes the text
// again before handing the object out.
void GUIContent::ClearShared()
{
    if (s_Text != nullptr)
    {
        s_Text->m_Text = nullptr;
        s_Text->m_Image = nullptr;
    }
    if (s_Image != nullptr)
    {
        s_Image->m_Image = nullptr;
        s_Image->m_Tooltip = cv::Str(cv::EmptyString());
    }
}
}  // namespace VexraEngine

namespace VexraEngine
{
namespace
{
// The skin's style of a slot; without a skin, one plain style per slot made once.
GUIStyle* SkinStyleObject(GUIStyle* (GUISkin::*slot)(), GUIStyle*& fallback, const char* name)
{
    // The skin is asked on every call, so a skin set later takes over from a plain style already
    // made. A skin whose slot is empty falls through to the plain style as well.
    if (GUISkin* skin = GUI::get_skin())
        if (GUIStyle* style = (skin->*slot)())
            return style;
    // The reference is to one of the statics below, so the style made here is kept for later calls
    // until ResetIMGUIManagedState clears it.
    if (fallback == nullptr)
        fallback = GUIStyle::Create(cv::Str(name));
    return fallback;
}
GUIStyle* s_PlainBox = nullptr;
GUIStyle* s_PlainButton = nullptr;
GUIStyle* s_PlainHorizontalSlider = nullptr;
GUIStyle* s_PlainHorizontalThumb = nullptr;
GUIStyle* s_PlainVerticalSlider = nullptr;
GUIStyle* s_PlainVerticalThumb = nullptr;
GUIStyle* s_PlainTextField = nullptr;
GUIStyle* s_PlainTextArea = nullptr;
// Scroll bars without a skin: the bars, their thumbs and buttons, and the scroll view's background.
GUIStyle* s_PlainScrollParts[9] = {};
// Values index s_PlainScrollParts, so a new part needs a larger array too; the nine names fill it
// exactly.
enum PlainScrollPart
{
    kPlainHorizontalBar,
    kPlainHorizontalThumb,
    kPlainLeftButton,
    kPlainRightButton,
    kPlainVerticalBar,
    kPlainVerticalThumb,
    kPlainUpButton,
    kPlainDownButton,
    kPlainScrollView,
};
}  // namespace

GUIStyle* GUITextFieldStyle(bool area)
{
    return area ? SkinStyleObject(&GUISkin::get_textArea, s_PlainTextArea, "textarea")
                : SkinStyleObject(&GUISkin::get_textField, s_PlainTextField, "textfield");
}

// Puts the managed GUI back to its starting state by dropping each cached managed object and
// restoring the plain values. A new static that holds a managed object in this code needs a line
// here as well, or it would go on pointing at an object from before the reset.
void ResetIMGUIManagedState()
{
    Event::s_Current = Event::s_MasterEvent = nullptr;
    GUIContent::s_Text = GUIContent::s_Image = nullptr;
    GUI::s_Skin = nullptr;
    GUISkin::s_Current = nullptr;
    GUISkin::s_Error = nullptr;
    GUISkin::s_SkinChanged = nullptr;
    GUIStyle::s_ShowKeyboardFocus = true;
    s_PlainBox = s_PlainButton = nullptr;
    s_PlainHorizontalSlider = s_PlainHorizontalThumb = s_PlainVerticalSlider = s_PlainVerticalThumb = nullptr;
    s_PlainTextField = s_PlainTextArea = nullptr;
    for (GUIStyle*& plain : s_PlainScrollParts)
        plain = nullptr;
    GUIStyle::s_None = nullptr;
    GUILayoutUtility::ResetState();
    GUIControlStateTable::s_StateCache = nullptr;
    GUI::s_HotTextField = -1;
    GUI::s_NextScrollStepTime = 0;
    GUI::s_TroughClickSide = 0;
    // 0 stands for no scroll bar stepping, so the first press on a step button after a reset moves
    // at once.
    GUI::s_ScrollControlID = 0;
    GUI::s_ScrollViewStates = nullptr;
    SendMouseEvents::s_MouseTaken = false;
    for (int32_t layer = 0; layer < SendMouseEvents::kLayerCount; ++layer)
        SendMouseEvents::s_LastHit[layer] = SendMouseEvents::s_PressHit[layer] = SendMouseEvents::s_CurrentHit[layer] =
            MouseHitInfo();
    SendMouseEvents::s_Cameras = nullptr;
}

// A value that fails the engine object's truth test is replaced by the default skin. If that is
// missing too, the current skin and the default font are cleared, and the controls fall back to
// the plain styles of SkinStyleObject.
void GUI::set_skin(GUISkin* value)
{
    if (!VexraEngine::Object::op_Implicit(value))
        value = GUIUtility::GetDefaultSkin(0);
    s_Skin = value;
    if (value != nullptr)
        value->MakeCurrent();
    else
    {
        GUISkin::s_Current = nullptr;
        GUIStyle::SetDefaultFont(nullptr);
    }
}

void GUI::Box(const Rectf& position, GUIContent* content, GUIStyle* style)
{
    GUIUtility::RequireGUIPass();
    if (style == nullptr)
        style = SkinStyleObject(&GUISkin::get_box, s_PlainBox, "box");
    // Asked for on every event although the id is used for drawing alone: skipping it on some
    // events would shift the ids of the controls that follow.
    const int32_t id = GUIUtility::Internal_GetNextControlID2(kBoxHint, kFocusPassive, position);
    if (CurrentEvent().get_type() == kEventRepaint)
        style->Draw(position, content, id);
}

// Reports true on each Repaint while the button is held with the pointer over it, and once more on
// a release inside. The press itself returns false, so a caller sees the first true on the next
// Repaint.
bool GUI::RepeatButton(const Rectf& position, GUIContent* content, GUIStyle* style)
{
    GUIUtility::RequireGUIPass();
    if (style == nullptr)
        style = SkinStyleObject(&GUISkin::get_button, s_PlainButton, "button");
    const int32_t id = GUIUtility::Internal_GetNextControlID2(kRepeatButtonHint, kFocusPassive, position);
    Event& current = CurrentEvent();
    switch (current.GetTypeForControl(id))
    {
    case kEventMouseDown:
        // A press outside is left unused so that another control can take it.
        if (Contains(position, current.get_mousePosition()))
        {
            GUIUtility::set_hotControl(id);
            current.Use();
        }
        return false;
    case kEventMouseUp:
        // A release counts for the control that took the press and no other. Hot control is given
        // up and the event used even when the pointer has left the button; just the result depends
        // on where it ended.
        if (GUIUtility::get_hotControl() != id)
            return false;
        GUIUtility::set_hotControl(0);
        current.Use();
        return Contains(position, current.get_mousePosition());
    case kEventRepaint:
        style->Draw(position, content, id);
        return GUIUtility::get_hotControl() == id && Contains(position, current.get_mousePosition());
    default: return false;
    }
}

// Swaps the text for mask characters in Repaint and MouseDown events; in other events the real
// password passes through, so edits apply to it. One mask unit stands for each UTF-16 unit, which
// keeps character positions the same in both: "abc" with '*' becomes "***".
cv::Str GUI::MaskPasswordForEvent(cv::Str password, char16_t maskChar)
{
    const int32_t type = CurrentEvent().get_type();
    if (type != kEventRepaint && type != kEventMouseDown)
        return password;
    // A null password is masked as an empty string, though the early return above hands null back
    // unchanged.
    const int32_t length = password.IsNull() ? 0 : password.Length();
    std::u16string masked(static_cast<size_t>(length), maskChar);
    return cv::Str(cv::NewString(masked.data(), length));
}

bool GUI::ComputeTextureRects(const Rectf& position, int32_t scaleMode, float imageAspect, Rectf* screenRect,
                              Rectf* sourceRect)
{
    // Both are width over height, so a < d means the image is narrower in shape than the target
    // and a > d that it is wider.
    const float d = position.width / position.height;
    const float a = imageAspect;
    switch (scaleMode)
    {
    // Stretches the whole image over the target and ignores its proportions.
    case 0:
        *screenRect = position;
        *sourceRect = Rectf(0, 0, 1, 1);
        return true;
    // Fills the target and cuts off what doesn't fit, half on each side. A square image (a = 1) in
    // a 200 by 100 target (d = 2) shows the source from 0.25 with height 0.5, the middle half of
    // the image.
    case 1:
        *screenRect = position;
        *sourceRect = a < d ? Rectf(0, (1 - a / d) * 0.5f, 1, a / d) : Rectf((1 - d / a) * 0.5f, 0, d / a, 1);
        return true;
    // Shows the whole image and leaves bars, half on each side. The same square image in a 200 by
    // 100 target is drawn 100 wide, starting 50 from the left edge.
    case 2:
        *sourceRect = Rectf(0, 0, 1, 1);
        *screenRect = a < d ? Rectf(position.x + (1 - a / d) * position.width * 0.5f, position.y, a / d * position.width,
                                    position.height)
                            : Rectf(position.x, position.y + (1 - d / a) * position.height * 0.5f, position.width,
                                    d / a * position.height);
        return true;
    // An unknown mode leaves both output rectangles unwritten, which the false result signals.
    default: return false;
    }
}

void GUI::DrawTexture(const Rectf& position, Texture* image, int32_t scaleMode, bool alphaBlend, float imageAspect)
{
    GUIUtility::RequireGUIPass();
    // Nothing here reacts to input, so no control id is asked for, and leaving early on other
    // events can't shift the ids of later controls.
    if (CurrentEvent().get_type() != kEventRepaint)
        return;
    if (!VexraEngine::Object::op_Implicit(image))
    {
        WarningString("GUI.DrawTexture: the texture is null.");
        return;
    }
    // 0 stands for the texture's own proportions. The casts come before the division because
    // integers would lose the fraction: 512 by 1024 has to give 0.5, not 0.
    if (imageAspect == 0.0f)
        imageAspect = static_cast<float>(image->get_width()) / static_cast<float>(image->get_height());
    Internal_DrawTextureArguments arguments;
    arguments.color = ColorRGBA32(get_color());
    arguments.texture = image;
    arguments.mat = alphaBlend ? get_blendMaterial() : get_blitMaterial();
    ComputeTextureRects(position, scaleMode, imageAspect, &arguments.screenRect, &arguments.sourceRect);
    Graphics::Internal_DrawTexture(arguments);
}

float GUI::Slider(const Rectf& position, float value, float size, float start, float end, GUIStyle* slider,
                 GUIStyle* thumb, bool horizontal, int32_t id)
{
    GUIUtility::RequireGUIPass();
    // 0 means the caller has no id yet. ScrollbarControl passes its own because it also uses that
    // id to tell which bar its step buttons belong to.
    if (id == 0)
        id = GUIUtility::Internal_GetNextControlID2(kSliderHint, kFocusPassive, position);
    return SliderHandler(position, value, size, start, end, slider, thumb, horizontal, id).RunEvent();
}

float GUI::HorizontalSlider(const Rectf& position, float value, float leftValue, float rightValue)
{
    // Size 0 is what sets a plain slider apart from a scroll bar, which passes the visible length
    // here. The final 0 makes Slider ask for the id itself.
    GUIUtility::RequireGUIPass();
    return Slider(position, value, 0.0f, leftValue, rightValue,
                  SkinStyleObject(&GUISkin::get_horizontalSlider, s_PlainHorizontalSlider, "horizontalslider"),
                  SkinStyleObject(&GUISkin::get_horizontalSliderThumb, s_PlainHorizontalThumb, "horizontalsliderthumb"),
                  true, 0);
}

float GUI::VerticalSlider(const Rectf& position, float value, float topValue, float bottomValue)
{
    GUIUtility::RequireGUIPass();
    return Slider(position, value, 0.0f, topValue, bottomValue,
                  SkinStyleObject(&GUISkin::get_verticalSlider, s_PlainVerticalSlider, "verticalslider"),
                  SkinStyleObject(&GUISkin::get_verticalSliderThumb, s_PlainVerticalThumb, "verticalsliderthumb"),
                  false, 0);
}

// Looks for variants by name: "button" leads to "buttonmid", "buttonleft" and "buttonright". The
// style is taken by reference because a null one is replaced, and the callers go on to use it in
// the grid.
GUI::SegmentStyles GUI::FindSegmentStyles(GUIStyle*& style)
{
    if (style == nullptr)
        style = SkinStyleObject(&GUISkin::get_button, s_PlainButton, "button");
    SegmentStyles segments;
    GUISkin* skin = get_skin();
    const cv::Str base = style->get_name();
    auto find = [&](const char16_t* suffix) -> GUIStyle* {
        // Without a skin every lookup fails, and all three segments end up as the base style.
        if (skin == nullptr)
            return nullptr;
        const std::u16string tail(suffix);
        return skin->FindStyle(cv::Concat({base, cv::Str(cv::NewString(tail.data(), static_cast<int32_t>(tail.size())))}));
    };
    // Has to come first, since a missing left or right variant falls back to the middle one, and a
    // missing middle falls back to the base style.
    segments.middle = find(u"mid");
    if (segments.middle == nullptr)
        segments.middle = style;
    segments.first = find(u"left");
    if (segments.first == nullptr)
        segments.first = segments.middle;
    segments.last = find(u"right");
    if (segments.last == nullptr)
        segments.last = segments.middle;
    return segments;
}

// Adds up the gaps between the buttons of one row. Neighbouring margins overlap, so each gap is
// the larger of the two that meet. With all margins 4 and four columns this is 1 * 4 + 4 + 4 = 12,
// three gaps in all.
int32_t GUI::SegmentSpacingTotal(int32_t columns, GUIStyle*, const SegmentStyles& segments)
{
    if (columns < 2)
        return 0;
    // With two columns the first and last segments touch directly and the middle style plays no
    // part. The formula below would also subtract one gap here.
    if (columns == 2)
        return std::max(Margin(segments.first, 1), Margin(segments.last, 0));
    const int32_t middle = std::max(Margin(segments.middle, 0), Margin(segments.middle, 1));
    return (columns - 3) * middle + std::max(Margin(segments.first, 1), Margin(segments.middle, 0)) +
           std::max(Margin(segments.middle, 1), Margin(segments.last, 0));
}

// Lays the buttons out row by row from the top left corner of the area and returns one rectangle
// for each, in order. The element sizes come in ready made, so this and the size calculation in
// ButtonGridControl have to assume the same gaps.
cv::Array<Rectf>* GUI::ButtonGridRects(const Rectf& position, int32_t count, int32_t columns, float elementWidth,
                                       float elementHeight, GUIStyle* style, const SegmentStyles& segments,
                                       bool addBorders)
{
    cv::Array<Rectf>* rects = cv::Array<Rectf>::New(count);
    float x = position.x, y = position.y;
    int32_t column = 0;
    GUIStyle* current = count < 2 ? style : segments.first;
    // ButtonGridControl takes the same value off the height before sharing it among the rows; if
    // the two differed, the last row would miss the bottom edge.
    const float rowGap = static_cast<float>(std::max(Margin(style, 2), Margin(style, 3)));
    for (int32_t i = 0; i < count; ++i)
    {
        Rectf r(x, y, elementWidth, elementHeight);
        // Grows the rectangle outwards by the margins on all four sides. It works on the copy r,
        // so the positions of the following buttons don't move.
        if (addBorders)
            r = Rectf(r.x - Margin(current, 0), r.y - Margin(current, 2), r.width + Margin(current, 0) + Margin(current, 1),
                      r.height + Margin(current, 2) + Margin(current, 3));
        // Rounds both edges and takes the width from them, so a button ends on a whole unit. For x
        // 10.4 and width 20.3 the edges become 10 and 31, giving width 21. The width must be
        // worked out before r.x is rounded, because it needs the exact left edge.
        r.width = std::nearbyint(r.x + r.width) - std::nearbyint(r.x);
        r.x = std::nearbyint(r.x);
        (*rects)[i] = r;
        GUIStyle* next = i == count - 2 ? segments.last : segments.middle;
        const float gap = static_cast<float>(std::max(Margin(current, 1), Margin(next, 0)));
        // Steps on from the exact x, not from the rounded rectangle, so rounding errors don't add
        // up along a row.
        if (++column < columns)
            x += elementWidth + gap;
        else
        {
            column = 0;
            x = position.x;
            y += elementHeight + rowGap;
        }
    }
    return rects;
}

// Returns the button under the point. With nearest set, a point in a gap or outside the grid gets
// the closest button instead. -1 means no hit, and it is also the answer for an empty array.
int32_t GUI::ButtonGridHitIndex(cv::Array<Rectf>* rects, const Vector2f& point, bool nearest)
{
    for (int32_t i = 0; i < rects->Length(); ++i)
        if (Contains((*rects)[i], point))
            return i;
    if (!nearest || rects->Length() == 0)
        return -1;
    // Distances are squared, so this limit is reached about 3162 units away; a point farther than
    // that from every button still gives -1.
    float best = 10000000.0f;
    int32_t index = -1;
    for (int32_t i = 0; i < rects->Length(); ++i)
    {
        const Rectf& r = (*rects)[i];
        // Clamping the point to the rectangle gives the closest point on it. A point 3 to the
        // right of the edge and level with the button has a squared distance of 9.
        const float cx = std::clamp(point.x, r.x, r.x + r.width), cy = std::clamp(point.y, r.y, r.y + r.height);
        const float distance = (point.x - cx) * (point.x - cx) + (point.y - cy) * (point.y - cy);
        // The strict comparison gives a tie to the button with the lower index.
        if (distance < best)
        {
            best = distance;
            index = i;
        }
    }
    return index;
}

// Runs one event for a whole grid of buttons under a single control id and returns the selected
// index, which changes on a release by the control that took the press. Toolbar and SelectionGrid
// differ in the column count and segment styles they pass in.
int32_t GUI::ButtonGridControl(const Rectf& position, int32_t selected, cv::Array<GUIContent*>* contents,
                               int32_t columns, GUIStyle* style, const SegmentStyles& segments)
{
    GUIUtility::RequireGUIPass();
    const int32_t count = contents != nullptr ? contents->Length() : 0;
    // Must come before the column test: Toolbar passes the count as its columns, so an empty
    // toolbar would otherwise log the warning. No id is asked for in this case.
    if (count == 0)
        return selected;
    if (columns < 1)
    {
        WarningString("You are trying to create a SelectionGrid with zero or less elements to be displayed in the "
                      "horizontal direction. Set xCount to a positive value.");
        return selected;
    }
    const int32_t id = GUIUtility::Internal_GetNextControlID2(kButtonGridHint, kFocusPassive, position);
    // Rounds up so that a partly filled last row counts: 7 buttons in 3 columns give 2 + 1 = 3
    // rows.
    const int32_t rows = count / columns + (count % columns != 0 ? 1 : 0);
    const float spacing = static_cast<float>(SegmentSpacingTotal(columns, style, segments));
    const float rowGap = static_cast<float>(std::max(Margin(style, 2), Margin(style, 3)));
    const float fixedWidth = style->get_fixedWidth(), fixedHeight = style->get_fixedHeight();
    // A fixed size in the style wins; otherwise the buttons share what the gaps leave. A width of
    // 310 with spacing 10 and 3 columns gives 100 each, and a height of 70 with row gap 5 and 3
    // rows gives 20 each.
    const float elementWidth = fixedWidth != 0 ? fixedWidth : (position.width - spacing) / columns;
    const float elementHeight = fixedHeight != 0 ? fixedHeight : (position.height - rowGap * (rows - 1)) / rows;
    Event& current = CurrentEvent();
    // A function rather than a ready array, because mouse events need the rectangles in the grid's
    // outer position, Repaint needs them from (0, 0), and other events need none.
    const auto rectsIn = [&](const Rectf& area) {
        return ButtonGridRects(area, count, columns, elementWidth, elementHeight, style, segments, false);
    };
    switch (current.GetTypeForControl(id))
    {
    case kEventMouseDown:
        // A press in a gap between buttons is accepted as well, since the nearest button stands in
        // for it.
        if (Contains(position, current.get_mousePosition()) &&
            ButtonGridHitIndex(rectsIn(position), current.get_mousePosition(), true) != -1)
        {
            GUIUtility::set_hotControl(id);
            current.Use();
        }
        return selected;
    case kEventMouseDrag:
        // The holder uses up its drags so that controls after it don't react to them.
        if (GUIUtility::get_hotControl() == id)
            current.Use();
        return selected;
    case kEventMouseUp:
    {
        if (GUIUtility::get_hotControl() != id)
            return selected;
        GUIUtility::set_hotControl(0);
        current.Use();
        cv::Array<Rectf>* rects = rectsIn(position);
        // Set on every release by the holder, even if the same button is chosen again. The release
        // picks the nearest button, so letting go outside the grid still selects one.
        set_changed(true);
        return ButtonGridHitIndex(rects, current.get_mousePosition(), true);
    }
    case kEventRepaint:
    {
        // Inside this clip coordinates start at the grid's corner. The pointer is read after the
        // push so that it can be compared with rectangles laid out from (0, 0). The push is paired
        // with the Pop at the end of this case.
        GUIClip::Push(position, Vector2f(0, 0), Vector2f(0, 0), false);
        const Rectf local(0, 0, position.width, position.height);
        cv::Array<Rectf>* rects = rectsIn(local);
        const bool hot = GUIUtility::get_hotControl() == id;
        const Vector2f mouse = current.get_mousePosition();
        // While the grid is held, the nearest button is highlighted, the same one a release would
        // choose. Otherwise the pointer has to be right over a button.
        const int32_t hover = ButtonGridHitIndex(rects, mouse, hot);
        GUIUtility::set_mouseUsed(GUIUtility::get_mouseUsed() || Contains(local, mouse));
        const bool enabled = get_enabled();
        const bool anyHot = GUIUtility::get_hotControl() != 0;
        // The first and last styles go to the ends of the whole list, not of each row. A lone
        // button uses the base style, as in ButtonGridRects.
        auto segmentOf = [&](int32_t index) {
            if (count == 1)
                return style;
            return index == 0 ? segments.first : index == count - 1 ? segments.last : segments.middle;
        };
        // Highlighting is held back while some other control is hot. A disabled grid shows it just
        // when the grid itself holds the mouse.
        auto hovered = [&](int32_t index) { return index == hover && (enabled || hot) && (hot || !anyHot); };
        for (int32_t i = 0; i < count; ++i)
            if (i != selected)
                segmentOf(i)->Draw((*rects)[i], (*contents)[i], hovered(i), hot && enabled, false, false);
        // The selected button is drawn after the others, so where borders overlap it lies on top.
        // An index out of range, such as -1, shows the grid with nothing selected.
        if (selected >= 0 && selected < count)
            segmentOf(selected)->Draw((*rects)[selected], (*contents)[selected], hovered(selected), hot, true, false);
        if (hover >= 0 && (*contents)[hover] != nullptr)
            set_tooltip((*contents)[hover]->get_tooltip());
        GUIClip::Pop();
        return selected;
    }
    default: return selected;
    }
}

int32_t GUI::Toolbar(const Rectf& position, int32_t selected, cv::Array<GUIContent*>* contents, GUIStyle* style)
{
    GUIUtility::RequireGUIPass();
    const SegmentStyles segments = FindSegmentStyles(style);
    // One row: the column count equals the number of buttons. FindSegmentStyles has already
    // replaced a null style, which the grid needs for its margins and fixed size.
    return ButtonGridControl(position, selected, contents, contents != nullptr ? contents->Length() : 0, style,
                             segments);
}

int32_t GUI::Toolbar(const Rectf& position, int32_t selected, cv::Array<System::String*>* texts, GUIStyle* style)
{
    const int32_t count = texts != nullptr ? texts->Length() : 0;
    // Each text gets a content object of its own, as the shared one would end up holding the last
    // text for every button. A null array becomes an empty one, and the grid then returns the
    // selection unchanged.
    cv::Array<GUIContent*>* contents = cv::Array<GUIContent*>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        GUIContent* content = cv::New<GUIContent>();
        content->m_Text = (*texts)[i];
        (*contents)[i] = content;
    }
    return Toolbar(position, selected, contents, style);
}

int32_t GUI::SelectionGrid(const Rectf& position, int32_t selected, cv::Array<GUIContent*>* contents, int32_t xCount,
                           GUIStyle* style)
{
    GUIUtility::RequireGUIPass();
    if (style == nullptr)
        style = SkinStyleObject(&GUISkin::get_button, s_PlainButton, "button");
    SegmentStyles segments;
    // Uses one style for every button, so unlike a toolbar a selection grid looks up no left,
    // middle or right variants.
    segments.first = segments.middle = segments.last = style;
    return ButtonGridControl(position, selected, contents, xCount, style, segments);
}

// --- Scroll bars, scroll views and modal windows --------------------------------------------------

namespace
{
// Milliseconds: a held step button waits the first delay before its second step and the shorter
// one between later steps.
constexpr float kFirstStepDelayMs = 250.0f, kStepRepeatMs = 30.0f;
constexpr float kScrollWheelPixels = 20.0f;

// A part of a scroll bar: the skin's style named the bar's name + suffix (the skin's error style,
// with a warning, for a name it lacks); without a skin, a plain style made once.
GUIStyle* ScrollPartStyle(GUIStyle* bar, const char16_t* suffix, PlainScrollPart plain, const char* plainName)
{
    if (GUISkin* skin = GUI::get_skin())
    {
        const std::u16string tail(suffix);
        return skin->GetStyle(cv::Concat({bar->get_name(), cv::Str(cv::NewString(tail.data(), static_cast<int32_t>(tail.size())))}));
    }
    if (s_PlainScrollParts[plain] == nullptr)
        s_PlainScrollParts[plain] = GUIStyle::Create(cv::Str(plainName));
    return s_PlainScrollParts[plain];
}

// A style passed by the caller wins over the skin's. The plain fallback lives in the same array
// that ScrollPartStyle uses, so each part has its own slot.
GUIStyle* ScrollSlotStyle(GUIStyle* style, GUIStyle* (GUISkin::*slot)(), PlainScrollPart plain, const char* plainName)
{
    return style != nullptr ? style : SkinStyleObject(slot, s_PlainScrollParts[plain], plainName);
}

float ClampToScrollRange(float value, float size, float leftValue, float rightValue)
{
    // A range shorter than the thumb keeps the value at the range's low end.
    const float low = std::min(leftValue, rightValue);
    // The value marks the thumb's near edge, so its size comes off the top: range 0 to 100 with
    // size 30 allows 0 to 70. Taking the smaller and larger end makes a reversed range work too.
    const float high = std::max(leftValue, rightValue) - size;
    return std::clamp(value, low, std::max(low, high));
}

// The three ids a scroll bar asks for (its slider and two buttons), asked for without the bar so
// that the ids after it come out the same in every event.
void SkipScrollbarIDs()
{
    // Hints and order mirror ScrollbarControl, which asks for the slider id and then for one id in
    // each of two RepeatButton calls. A change there has to be made here as well.
    GUIUtility::GetControlID(kSliderHint, kFocusPassive);
    GUIUtility::GetControlID(kRepeatButtonHint, kFocusPassive);
    GUIUtility::GetControlID(kRepeatButtonHint, kFocusPassive);
}
}  // namespace

float GUI::HorizontalScrollbar(const Rectf& position, float value, float size, float leftValue, float rightValue,
                               GUIStyle* style)
{
    GUIUtility::RequireGUIPass();
    // Settled first because the names of the thumb and buttons are built from this style's name,
    // for example "horizontalscrollbar" + "thumb".
    style = ScrollSlotStyle(style, &GUISkin::get_horizontalScrollbar, kPlainHorizontalBar, "horizontalscrollbar");
    return ScrollbarControl(position, value, size, leftValue, rightValue, style,
                            ScrollPartStyle(style, u"thumb", kPlainHorizontalThumb, "horizontalscrollbarthumb"),
                            ScrollPartStyle(style, u"leftbutton", kPlainLeftButton, "horizontalscrollbarleftbutton"),
                            ScrollPartStyle(style, u"rightbutton", kPlainRightButton, "horizontalscrollbarrightbutton"),
                            true);
}

float GUI::VerticalScrollbar(const Rectf& position, float value, float size, float topValue, float bottomValue,
                             GUIStyle* style)
{
    GUIUtility::RequireGUIPass();
    style = ScrollSlotStyle(style, &GUISkin::get_verticalScrollbar, kPlainVerticalBar, "verticalscrollbar");
    return ScrollbarControl(position, value, size, topValue, bottomValue, style,
                            ScrollPartStyle(style, u"thumb", kPlainVerticalThumb, "verticalscrollbarthumb"),
                            ScrollPartStyle(style, u"upbutton", kPlainUpButton, "verticalscrollbarupbutton"),
                            ScrollPartStyle(style, u"downbutton", kPlainDownButton, "verticalscrollbardownbutton"),
                            false);
}

float GUI::ScrollbarControl(const Rectf& position, float value, float size, float leftValue, float rightValue,
                            GUIStyle* slider, GUIStyle* thumb, GUIStyle* leftButton, GUIStyle* rightButton,
                            bool horizontal)
{
    GUIUtility::RequireGUIPass();
    const int32_t id = GUIUtility::Internal_GetNextControlID2(kSliderHint, kFocusPassive, position);
    Rectf track, first, second;
    if (horizontal)
    {
        // The buttons take their fixed size from the two ends and the track gets the rest: 200
        // wide with buttons of 15 leaves a track of 170 that starts at 15.
        const float a = leftButton->get_fixedWidth(), b = rightButton->get_fixedWidth();
        track = Rectf(position.x + a, position.y, position.width - a - b, position.height);
        first = Rectf(position.x, position.y, a, position.height);
        second = Rectf(position.x + position.width - b, position.y, b, position.height);
    }
    else
    {
        const float a = leftButton->get_fixedHeight(), b = rightButton->get_fixedHeight();
        track = Rectf(position.x, position.y + a, position.width, position.height - a - b);
        first = Rectf(position.x, position.y, position.width, a);
        second = Rectf(position.x, position.y + position.height - b, position.width, b);
    }
    // The slider goes first, and button steps are then added to the value it returns.
    value = Slider(track, value, size, leftValue, rightValue, slider, thumb, horizontal, id);
    // Read before the step buttons run, because a button that handles the release turns the event
    // type into Used and the original type is lost.
    const bool mouseUp = CurrentEvent().get_type() == kEventMouseUp;
    // For a range that runs downwards the sign flips, so the first button still moves towards
    // leftValue and the second towards rightValue.
    const float direction = leftValue < rightValue ? 1.0f : -1.0f;
    if (ScrollerStepButton(id, first, leftButton))
        value -= s_ScrollStepSize * direction;
    if (ScrollerStepButton(id, second, rightButton))
        value += s_ScrollStepSize * direction;
    // A step button took the release, so the hold is over. Clearing the id lets the next press
    // step at once, even on the same bar.
    if (mouseUp && CurrentEvent().get_type() == GUIControlEvents::kUsed)
        s_ScrollControlID = 0;
    // Steps are added without regard to the ends of the range, so the limits are applied here,
    // last.
    return ClampToScrollRange(value, size, leftValue, rightValue);
}

// Turns the steady true of a held RepeatButton into timed steps. If held from time 0, it steps at
// 0, from 250 ms on, and then no more often than every 30 ms. The exact times depend on when
// events arrive.
bool GUI::ScrollerStepButton(int32_t scrollerID, const Rectf& position, GUIStyle* style)
{
    if (!RepeatButton(position, GUIContent::Temp(cv::Str(cv::EmptyString())), style))
        return false;
    bool step = false;
    const int64_t now = GUIRepeatClockMs();
    // A different bar id marks the start of a new hold: step straight away and start the long
    // delay.
    if (s_ScrollControlID != scrollerID)
    {
        s_ScrollControlID = scrollerID;
        step = true;
        s_NextScrollStepTime = now + static_cast<int64_t>(kFirstStepDelayMs);
    }
    else if (now >= s_NextScrollStepTime)
    {
        step = true;
        s_NextScrollStepTime = now + static_cast<int64_t>(kStepRepeatMs);
    }
    // A hold is reported during Repaint, so another repaint is requested to keep the steps coming
    // while the mouse stays still.
    if (CurrentEvent().get_type() == kEventRepaint)
        InternalRepaintEditorWindow();
    return step;
}

// Made on first use. BeginScrollView pushes and EndScrollView pops, so nested views each find
// their own state on top.
cv::Stack<System::Object*>* GUI::ScrollViewStates()
{
    if (s_ScrollViewStates == nullptr)
        s_ScrollViewStates = cv::Stack<System::Object*>::New(0);
    return s_ScrollViewStates;
}

// Draws the bars that are needed, opens a clip for the content and returns the new scroll
// position. It leaves a clip and a state entry open, so each call needs one matching
// EndScrollView. The state object is looked up by control id.
Vector2f GUI::BeginScrollView(const Rectf& position, const Vector2f& scrollPosition, const Rectf& viewRect,
                              bool alwaysShowHorizontal, bool alwaysShowVertical, GUIStyle* horizontalScrollbar,
                              GUIStyle* verticalScrollbar, GUIStyle* background)
{
    GUIUtility::RequireGUIPass();
    horizontalScrollbar =
        ScrollSlotStyle(horizontalScrollbar, &GUISkin::get_horizontalScrollbar, kPlainHorizontalBar, "horizontalscrollbar");
    verticalScrollbar =
        ScrollSlotStyle(verticalScrollbar, &GUISkin::get_verticalScrollbar, kPlainVerticalBar, "verticalscrollbar");
    background = ScrollSlotStyle(background, &GUISkin::get_scrollView, kPlainScrollView, "scrollview");
    const int32_t id = GUIUtility::GetControlID(GUIControlHints::kScrollView, kFocusPassive);
    auto* state = cv::Cast<GUIScrollState>(
        GUIUtility::GetControlState(cv::TypeObjectForClass(GUIScrollState::StaticClass()), id));
    Vector2f scroll = scrollPosition;
    // EndScrollView handles the wheel after this method has already returned its position, so it
    // leaves the new one in the state. It is picked up here once, in place of the caller's value.
    if (state->apply)
    {
        scroll = state->scrollPosition;
        state->apply = false;
    }
    state->position = position;
    state->scrollPosition = scroll;
    state->viewRect = viewRect;
    state->visibleRect = Rectf(viewRect.x, viewRect.y, position.width, position.height);
    ScrollViewStates()->Push(state);

    Rectf clip = position;
    GUIStyle* none = GUIStyle::get_none();
    Event& current = CurrentEvent();
    const int32_t type = current.get_type();
    // Layout shows no bars, but the ids of both are still asked for, six in all, so that the
    // content's controls get the same ids as in other events.
    if (type == kEventLayout)
    {
        SkipScrollbarIDs();
        SkipScrollbarIDs();
    }
    else if (type != GUIControlEvents::kUsed)
    {
        bool horizontal = alwaysShowHorizontal, vertical = alwaysShowVertical;
        const float barHeight = horizontalScrollbar->get_fixedHeight();
        const float barTop = static_cast<float>(Margin(horizontalScrollbar, 2));
        const float barWidth = verticalScrollbar->get_fixedWidth();
        const float barLeft = static_cast<float>(Margin(verticalScrollbar, 0));
        const auto makeRoomForHorizontal = [&] {
            state->visibleRect.height = position.height - barHeight + barTop;
            clip.height -= barHeight + barTop;
        };
        // A bar also appears without being forced when the content is larger than the clip. Each
        // bar takes room from the clip, so the vertical test below already sees the height left by
        // this one.
        if (horizontal || viewRect.width > clip.width)
        {
            horizontal = true;
            makeRoomForHorizontal();
        }
        if (vertical || viewRect.height > clip.height)
        {
            vertical = true;
            state->visibleRect.width = position.width - barWidth + barLeft;
            clip.width -= barWidth + barLeft;
            // The vertical bar may have taken the width the content needed. Content 95 by 150 in a
            // 100 by 100 area needs no horizontal bar at first, but a vertical bar of 15 leaves
            // 85, so a horizontal one is added too.
            if (!horizontal && viewRect.width > clip.width)
            {
                horizontal = true;
                makeRoomForHorizontal();
            }
        }
        if (type == kEventRepaint && background != none)
            background->Draw(position, GUIContent::Temp(cv::Str(cv::EmptyString())),
                             Contains(position, current.get_mousePosition()), false, horizontal && vertical, false);
        // The size is capped at the content's width so the thumb never covers more than the range.
        // With content 300 wide and a clip of 100, the bar keeps the scroll between 0 and 200.
        if (horizontal && horizontalScrollbar != none)
            scroll.x = HorizontalScrollbar(Rectf(position.x, position.y + position.height - barHeight, clip.width, barHeight),
                                           scroll.x, std::min(clip.width, viewRect.width), 0.0f, viewRect.width,
                                           horizontalScrollbar);
        else
        {
            // Stands in for the three ids of the bar that isn't shown. A bar that is shown asks
            // for its own, so the count is the same either way.
            SkipScrollbarIDs();
            // With a real bar style, no bar means the content fits, so the scroll returns to 0.
            // The "none" style hides the bar but still allows scrolling, so the position is kept
            // within the content.
            scroll.x = horizontalScrollbar != none
                           ? 0.0f
                           : std::clamp(scroll.x, 0.0f, std::max(viewRect.width - position.width, 0.0f));
        }
        if (vertical && verticalScrollbar != none)
            scroll.y = VerticalScrollbar(Rectf(clip.x + clip.width + barLeft, clip.y, barWidth, clip.height), scroll.y,
                                         std::min(clip.height, viewRect.height), 0.0f, viewRect.height,
                                         verticalScrollbar);
        else
        {
            SkipScrollbarIDs();
            scroll.y = verticalScrollbar != none
                           ? 0.0f
                           : std::clamp(scroll.y, 0.0f, std::max(viewRect.height - position.height, 0.0f));
        }
    }
    // Shifts the content by the scroll and by the origin of viewRect: scroll 30 with an origin of
    // 10 gives -40. Rounding keeps the content on whole units while the returned scroll stays
    // exact.
    GUIClip::Push(clip, Vector2f(std::nearbyint(-scroll.x - viewRect.x), std::nearbyint(-scroll.y - viewRect.y)),
                  Vector2f(0.0f, 0.0f), false);
    return scroll;
}

void GUI::EndScrollView(bool handleScrollWheel)
{
    GUIUtility::RequireGUIPass();
    cv::Stack<System::Object*>* states = ScrollViewStates();
    auto* state = cv::Cast<GUIScrollState>(states->Peek());
    // Closed before the pointer is read below, so the pointer is compared with the view's position
    // in the coordinates that BeginScrollView was called in.
    GUIClip::Pop();
    states->Pop();
    Event& current = CurrentEvent();
    if (!handleScrollWheel || current.get_type() != GUIControlEvents::kScrollWheel ||
        !Contains(state->position, current.get_mousePosition()))
        return;
    const Vector2f delta = current.get_mouseDelta();
    // The farthest scroll is the content that doesn't fit: 300 wide with 100 visible gives 200.
    // Smaller content gives 0, so the wheel has no effect on that axis.
    const float maxX = std::max(state->viewRect.width - state->visibleRect.width, 0.0f);
    const float maxY = std::max(state->viewRect.height - state->visibleRect.height, 0.0f);
    // A wheel delta of 3 moves the content by 60 units, less if the end is reached first.
    state->scrollPosition.x = std::clamp(state->scrollPosition.x + delta.x * kScrollWheelPixels, 0.0f, maxX);
    state->scrollPosition.y = std::clamp(state->scrollPosition.y + delta.y * kScrollWheelPixels, 0.0f, maxY);
    state->apply = true;
    // Using the event keeps an enclosing scroll view from moving as well: its EndScrollView then
    // finds the type Used instead of ScrollWheel.
    current.Use();
}

Rectf GUI::ModalWindow(int32_t id, const Rectf& clientRect, WindowFunction* function, cv::Str text, GUIStyle* style)
{
    GUIUtility::RequireGUIPass();
    // The skin current at the time of this call is passed along with the window, next to its
    // content.
    return ModalWindowControl(id, clientRect, function, GUIContent::Temp(text), style, get_skin());
}

Rectf GUI::ModalWindowControl(int32_t id, const Rectf& clientRect, WindowFunction* function, GUIContent* content,
                              GUIStyle* style, GUISkin* skin)
{
    GUIUtility::RequireGUIPass();
    // With neither style nor skin the style goes on as null; no plain style is made for windows
    // here.
    if (style == nullptr && skin != nullptr)
        style = skin->get_window();
    return Internal_DoModalWindow(id, GUIUtility::s_OwnerInstanceID, clientRect, function, content, style, skin);
}
}  // namespace VexraEngine
