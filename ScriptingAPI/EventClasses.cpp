// The managed GUI: the event's and style's construction and finalizers (each native record comes
// from Init and goes through Cleanup), the skin's style lookup, the controls' choice of the skin's
// styles, and the GUI target attribute's lookup (the members that forward to internal calls come
// from the rows: EngineMembers.cpp).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "Kits/Corvic/Convert.h"
#include "Runtime/Core/Startup/Log.h"
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/FinalizerRelease.h"

namespace VexraEngine
{
// The native record exists only once Init has run, so the object must not be handed out between
// the two calls. Finalize gives the record back through Cleanup.
Event* Event::Create(int32_t displayIndex)
{
    Event* event = cv::New<Event>();
    event->Init(displayIndex);
    return event;
}

void Event::Finalize()
{
    // Finalizers run inside the collector's own call: no exception may leave them.
    try
    {
        Cleanup();
    }
    catch (System::Exception*)
    {
        ErrorString("Event: its native record could not be released (Cleanup is not registered).");
    }
}
}  // namespace VexraEngine

namespace VexraEngine
{
// Opens a GUI pass. Clearing s_Skin first makes GUI::get_skin fall back to GUISkin::s_Current,
// which MakeCurrent then sets to the default skin. If there is no default skin, s_Current keeps
// its earlier value.
void GUIUtility::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout)
{
    GUI::s_Skin = nullptr;
    s_OwnerInstanceID = instanceID;
    if (GUISkin* skin = GetDefaultSkin(skinMode))
        skin->MakeCurrent();
    if (useGUILayout != 0)
        GUILayoutUtility::Begin(instanceID);
}

void GUIUtility::EndGUI(int32_t layoutType)
{
    // Internal_ExitGUI has to run once on either path: the catch block calls it before passing the
    // exception on, and the normal path calls it after the block.
    try
    {
        // Raw type 8 is the layout event, and only then are the collected entries laid out. A
        // layoutType of 0 skips this, 2 takes LayoutToScreen, and other values take Layout.
        if (layoutType != 0 && Event::get_current() != nullptr && Event::get_current()->get_rawType() == 8)
        {
            if (layoutType == 2)
                GUILayoutUtility::LayoutToScreen();
            else
                GUILayoutUtility::Layout();
        }
        GUIContent::ClearShared();
    }
    catch (...)
    {
        Internal_ExitGUI();
        throw;
    }
    Internal_ExitGUI();
}

// The engine's call of a window's function: in the skin it passes (none given: the current one),
// the skin before put back afterwards, whatever the function raised.
void GUI::CallWindowDelegate(System::Object* function, int32_t id, int32_t instanceID, System::Object* skin,
                             int32_t forceRect, float width, float height, System::Object* style)
{
    GUISkin* given = cv::Cast<GUISkin>(skin);
    // The initializer reads both skins before set_skin below can change them. Since owner is
    // declared later, its destructor runs first, so the owner's record is selected again before
    // the skin is put back.
    struct RestoreSkin
    {
        GUISkin* set;       // the skin set here (null: the current one came from BeginGUI)
        GUISkin* current;   // the skin the controls drew with
        bool changed;
        ~RestoreSkin()
        {
            if (!changed)
                return;
            GUI::set_skin(current);
            // Written directly after set_skin so that s_Skin ends up exactly as it was found. If
            // it was null, it is null again and get_skin goes on following GUISkin::s_Current.
            GUI::s_Skin = set;
        }
    } restore{s_Skin, get_skin(), given != nullptr};
    if (given != nullptr)
        set_skin(given);
    // The window's function lays out in the window's own record: in the layout event a new one in
    // the window's style (at the window's size when the window fixes its rectangle), laid out at
    // the end; the owner's record is selected again afterwards.
    struct OwnerRecord
    {
        int32_t instanceID;
        ~OwnerRecord() { GUILayoutUtility::SelectIDList(instanceID, false); }
    } owner{instanceID};
    // True selects a window's record by window id, while the false in the guard above selects the
    // owner's record by instance id. This must come before BeginWindow, and the guard must already
    // exist so that a raised exception still switches back.
    GUILayoutUtility::SelectIDList(id, true);
    GUIStyle* windowStyle = cv::Cast<GUIStyle>(style);
    const bool layoutEvent = Event::get_current() != nullptr && Event::get_current()->get_rawType() == 8;
    // Only the layout event passes the real style and size. With forceRect set, width 200 and
    // height 120 become two fixed options; without it the options are null. Other events pass the
    // empty style and no options.
    if (layoutEvent)
        GUILayoutUtility::BeginWindow(
            id, windowStyle != nullptr ? windowStyle : GUIStyle::get_none(),
            forceRect != 0 ? GUILayout::Options({GUILayout::Width(width), GUILayout::Height(height)}) : nullptr);
    else
        GUILayoutUtility::BeginWindow(id, GUIStyle::get_none(), nullptr);
    // A null function is allowed: the window's record is still begun and, in the layout event,
    // laid out with nothing added by a callback.
    if (function != nullptr)
        static_cast<WindowFunction*>(function)->Invoke(id);
    // The window's record is laid out from the window's rectangle, which takes the record's size.
    if (layoutEvent)
        GUILayoutUtility::Layout();
}
}  // namespace VexraEngine

namespace VexraEngine
{
// A null name leaves the name as Init set it, whereas an empty string is still passed to set_name.
// BuildStyleCache relies on the nameless form to fill empty slots, then names them itself.
GUIStyle* GUIStyle::Create(cv::Str name)
{
    GUIStyle* style = cv::New<GUIStyle>();
    style->Init();
    if (!name.IsNull())
        style->set_name(name);
    return style;
}

GUIStyle* GUIStyle::CopyOf(GUIStyle* other)
{
    GUIStyle* style = cv::New<GUIStyle>();
    style->InitCopy(other);
    return style;
}

void GUIStyle::DrawWithTextSelection(const Rectf& position, GUIContent* content, int32_t controlID,
                                     int32_t firstSelectedCharacter, int32_t lastSelectedCharacter,
                                     bool drawSelectionAsComposition, const ColorRGBAf& cursorColor,
                                     const ColorRGBAf& selectionColor)
{
    const int32_t hot = GUIUtility::Internal_GetHotControl();
    // Focus needs both the keyboard control to be this one and s_ShowKeyboardFocus to be on.
    const bool focused = GUIUtility::Internal_GetKeyboardControl() == controlID && s_ShowKeyboardFocus;
    Event* current = Event::get_current();
    bool inside = false;
    if (current != nullptr)
    {
        const Vector2f mouse = current->get_mousePosition();
        // The rectangle includes its left and top edges but not its right and bottom ones. With x
        // 10 and width 100, a mouse at 10 is inside and one at 110 is not, so adjoining controls
        // never both claim the pointer.
        inside = mouse.x >= position.x && mouse.x < position.x + position.width && mouse.y >= position.y &&
                 mouse.y < position.y + position.height;
    }
    // The pointer counts as over the control only while no other control is hot: hot must be this
    // control or 0. During a drag that began elsewhere, this control therefore does not light up.
    Internal_DrawWithTextSelection(Native(), position, content, firstSelectedCharacter, lastSelectedCharacter,
                                   cursorColor, selectionColor, inside && (hot == controlID || hot == 0),
                                   hot == controlID, false, focused, drawSelectionAsComposition);
}

namespace
{
// The kept state objects by native index (normal, hover, active, focused, then the "on" forms) and
// the kept offsets by native index (border, margin, padding, overflow).
constexpr GUIStyleState* GUIStyle::*kStyleStateFields[] = {
    &GUIStyle::m_Normal,   &GUIStyle::m_Hover,   &GUIStyle::m_Active,   &GUIStyle::m_Focused,
    &GUIStyle::m_OnNormal, &GUIStyle::m_OnHover, &GUIStyle::m_OnActive, &GUIStyle::m_OnFocused,
};
constexpr System::Object* GUIStyle::*kStyleOffsetFields[] = {
    &GUIStyle::m_Border,
    &GUIStyle::m_Margin,
    &GUIStyle::m_Padding,
    &GUIStyle::m_Overflow,
};
}  // namespace

// Wraps a pointer without calling any native Init. Recording the source style marks the record as
// belonging to that style, which Finalize checks before it would release anything. The two callers
// differ only in how they fetch the background.
GUIStyleState* GUIStyleState::Over(System::Object* source, intptr_t ptr)
{
    GUIStyleState* state = cv::New<GUIStyleState>();
    state->m_SourceStyle = source;
    state->m_Ptr = reinterpret_cast<void*>(ptr);
    return state;
}

GUIStyleState* GUIStyleState::GetGUIStyleState(System::Object* source, intptr_t ptr)
{
    GUIStyleState* state = Over(source, ptr);
    state->m_Background = state->GetBackgroundInternal();
    return state;
}

GUIStyleState* GUIStyleState::ProduceGUIStyleStateFromDeserialization(System::Object* source, intptr_t ptr)
{
    GUIStyleState* state = Over(source, ptr);
    state->m_Background = state->GetBackgroundInternalFromDeserialization();
    return state;
}

GUIStyleState* GUIStyle::GetState(int32_t index)
{
    // The pointer is asked first: an index outside the states raises there.
    const intptr_t ptr = GetStyleStatePtr(index);
    // A reference to the member itself, so the assignment below fills the style's own field. Once
    // filled, the same object is returned on each later call and the pointer just fetched goes
    // unused.
    GUIStyleState*& kept = this->*kStyleStateFields[index];
    if (kept == nullptr)
        kept = GUIStyleState::GetGUIStyleState(this, ptr);
    return kept;
}

// Works like GetState: the pointer is asked for before the table is indexed, and the wrapper is
// made once and kept. The fields are declared as plain objects, hence the cast on return.
RectOffset* GUIStyle::GetOffset(int32_t index)
{
    const intptr_t ptr = GetRectOffsetPtr(index);
    System::Object*& kept = this->*kStyleOffsetFields[index];
    if (kept == nullptr)
    {
        RectOffset* offset = cv::New<RectOffset>();
        offset->m_Ptr = reinterpret_cast<void*>(ptr);
        offset->m_SourceStyle = this;
        kept = offset;
    }
    return static_cast<RectOffset*>(kept);
}

// Hands over only the native pointer, or 0 for null. The wrapper kept for this index is not
// replaced, so GetState goes on returning the same object as before.
void GUIStyle::SetState(int32_t index, GUIStyleState* state)
{
    AssignStyleState(index, state != nullptr ? reinterpret_cast<intptr_t>(state->m_Ptr) : 0);
}

void GUIStyle::SetOffset(int32_t index, RectOffset* offset)
{
    AssignRectOffset(index, offset != nullptr ? reinterpret_cast<intptr_t>(offset->m_Ptr) : 0);
}

// Uses the loading variants of the font and background getters. Unlike GetState, it replaces all
// eight state wrappers even if some were already kept. The bound of 8 must match the length of
// kStyleStateFields.
void GUIStyle::InternalOnAfterDeserialize()
{
    m_FontInternal = GetFontInternalDuringLoadingThread();
    for (int32_t index = 0; index < 8; ++index)
        this->*kStyleStateFields[index] =
            GUIStyleState::ProduceGUIStyleStateFromDeserialization(this, GetStyleStatePtr(index));
}

void GUIStyle::set_font(Font* value)
{
    SetFontInternal(value);
    m_FontInternal = value;
}

float GUIStyle::get_lineHeight() { return std::nearbyint(Internal_GetLineHeight(Native())); }

// A nonzero fixed size wins outright and ignores content and padding. Otherwise padding is added
// and the sum rounded up: content 50.2 wide with 4 left and 4 right gives 58.2, so 59. Width and
// height are decided separately.
Vector2f GUIStyle::CalcScreenSize(const Vector2f& contentSize)
{
    RectOffset* pad = get_padding();
    const float fixedWidth = get_fixedWidth(), fixedHeight = get_fixedHeight();
    const float width = fixedWidth != 0.0f
                            ? fixedWidth
                            : std::ceil(contentSize.x + static_cast<float>(pad->get_left() + pad->get_right()));
    const float height = fixedHeight != 0.0f
                             ? fixedHeight
                             : std::ceil(contentSize.y + static_cast<float>(pad->get_top() + pad->get_bottom()));
    return Vector2f(width, height);
}

// Resolves the name against GUISkin::s_Current, not against a skin set through GUI::s_Skin. Both
// failures, no skin and an unknown name, yield the shared error style.
GUIStyle* GUIStyle::op_Implicit(cv::Str styleName)
{
    GUISkin* skin = GUISkin::s_Current;
    if (skin == nullptr)
    {
        ErrorString("Unable to use a named GUIStyle without a current skin. Most likely you need to move your "
                    "GUIStyle initialization code to OnGUI");
        return GUISkin::get_error();
    }
    return skin->GetStyle(styleName);
}

cv::Str GUIStyle::ToString()
{
    return cv::StringFormat(CV_LIT(u"GUIStyle '{0}'"), get_name().Get());
}

void GUIStyleState::Finalize()
{
    if (m_SourceStyle != nullptr)
        return;   // the style's record: the style frees it
    ReleaseFromFinalizer("GUIStyleState: its native state could not be released (Cleanup is not registered).",
                         [this] { Cleanup(); });
}

void GUIStyle::Finalize()
{
    ReleaseFromFinalizer("GUIStyle: its native style could not be released (Cleanup is not registered).",
                         [this] { Cleanup(); });
}
}  // namespace VexraEngine

namespace VexraEngine
{
// Walks from the given class up through its parents. The first non-static method with the name
// decides the answer, with or without the attribute: an override lacking it returns -1 even if the
// base method carries 2. A null class raises, while a null method name gives -1.
int32_t GUITargetAttribute::GetGUITargetAttrValue(System::Type* klass, cv::Str method)
{
    if (klass == nullptr)
        cv::ThrowNullReference();
    const cv::Class* type = cv::ClassFromTypeObject(klass);
    if (type == nullptr || method.IsNull())
        return -1;
    for (const cv::Class* walked = type; walked != nullptr; walked = walked->parent)
        for (uint32_t i = 0; i < walked->methodCount; ++i)
        {
            const cv::Method& found = walked->methods[i];
            if ((found.flags & cv::kMethodStatic) != 0 || !(method == found.name))
                continue;
            for (uint32_t k = 0; k < found.attributeCount; ++k)
                if (found.attributes[k].attributeClass == StaticClass())
                    return static_cast<int32_t>(found.attributes[k].number);
            return -1;
        }
    return -1;
}
}  // namespace VexraEngine

namespace VexraEngine
{
namespace
{
// The converter returns a malloc'd buffer, so it is copied into the string first and then freed.
// Null text becomes an empty string.
std::string Utf8(const cv::Str& text)
{
    if (text.IsNull())
        return std::string();
    char* bytes = cv::StringToUTF8Malloc(text.Get());
    std::string result = bytes != nullptr ? bytes : "";
    std::free(bytes);
    return result;
}

// A name folded for the skin's lookup: ordinal, without regard to (ASCII) case.
cv::Str FoldedName(const cv::Str& name)
{
    std::u16string folded(name.Chars(), name.Chars() + name.Length());
    for (char16_t& c : folded)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return cv::Str(cv::NewString(folded.data(), static_cast<int32_t>(folded.size())));
}

// Ties a skin's field to the name its style is given. The key is stored folded in the lookup but
// set on the style as written here.
struct SkinSlot
{
    GUIStyle* GUISkin::*field;
    const char* key;
};
// The slots in the order the lookup is built (window after label).
constexpr SkinSlot kSkinSlots[] = {
    {&GUISkin::m_box, "box"},
    {&GUISkin::m_button, "button"},
    {&GUISkin::m_toggle, "toggle"},
    {&GUISkin::m_label, "label"},
    {&GUISkin::m_window, "window"},
    {&GUISkin::m_textField, "textfield"},
    {&GUISkin::m_textArea, "textarea"},
    {&GUISkin::m_horizontalSlider, "horizontalslider"},
    {&GUISkin::m_horizontalSliderThumb, "horizontalsliderthumb"},
    {&GUISkin::m_verticalSlider, "verticalslider"},
    {&GUISkin::m_verticalSliderThumb, "verticalsliderthumb"},
    {&GUISkin::m_horizontalScrollbar, "horizontalscrollbar"},
    {&GUISkin::m_horizontalScrollbarThumb, "horizontalscrollbarthumb"},
    {&GUISkin::m_horizontalScrollbarLeftButton, "horizontalscrollbarleftbutton"},
    {&GUISkin::m_horizontalScrollbarRightButton, "horizontalscrollbarrightbutton"},
    {&GUISkin::m_verticalScrollbar, "verticalscrollbar"},
    {&GUISkin::m_verticalScrollbarThumb, "verticalscrollbarthumb"},
    {&GUISkin::m_verticalScrollbarUpButton, "verticalscrollbarupbutton"},
    {&GUISkin::m_verticalScrollbarDownButton, "verticalscrollbardownbutton"},
    {&GUISkin::m_ScrollView, "scrollview"},
};
}  // namespace

void GUISkin::Apply()
{
    if (m_CustomStyles == nullptr)
        LogString("GUISkin: customStyles is null; the skin has no custom styles");
    BuildStyleCache();
}

// Fills empty slots, then builds a fresh lookup and publishes it only when complete. Enumerators
// already running keep the old lookup, which is not altered. Call it again after the slots or
// custom styles change, since FindStyle builds only when there is no lookup yet.
void GUISkin::BuildStyleCache()
{
    for (const SkinSlot& slot : kSkinSlots)
        if (this->*slot.field == nullptr)
            this->*slot.field = GUIStyle::Create();
    auto* styles = cv::New<cv::Dictionary<cv::Str, GUIStyle*>>();
    for (const SkinSlot& slot : kSkinSlots)
    {
        GUIStyle* style = this->*slot.field;
        const cv::Str key(slot.key);
        // Setting an item overwrites an equal key. A custom style named "Button" therefore
        // replaces the built-in one in the lookup, though m_button is untouched, and of two custom
        // styles with the same folded name the later wins.
        styles->set_Item(FoldedName(key), style);
        style->set_name(key);
    }
    if (m_CustomStyles != nullptr)
        for (GUIStyle* custom : *m_CustomStyles)
        {
            if (custom == nullptr)
                continue;
            const cv::Str name = custom->get_name();
            // A custom style without a name is filed under the empty string, because FoldedName
            // cannot take null.
            styles->set_Item(FoldedName(name.IsNull() ? cv::Str(cv::EmptyString()) : name), custom);
        }
    m_Styles = styles;
    // The error style is shared by all skins, so each rebuild sets the same stretch and opaque red
    // text on that one object.
    GUIStyle* error = get_error();
    error->set_stretchHeight(true);
    error->get_normal()->set_textColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
}

// Returns null for an unknown or null name, and also logs an error when the skin has no native
// object. Use GetStyle where a usable style is required.
GUIStyle* GUISkin::FindStyle(cv::Str name)
{
    if (m_CachedPtr == nullptr)
    {
        ErrorString("GUISkin is NULL");
        return nullptr;
    }
    if (m_Styles == nullptr)
        BuildStyleCache();
    GUIStyle* found = nullptr;
    if (name.IsNull())
        return nullptr;
    m_Styles->TryGetValue(FoldedName(name), found);
    return found;
}

GUIStyle* GUISkin::GetStyle(cv::Str name)
{
    if (GUIStyle* found = FindStyle(name))
        return found;
    // The message ends with the current event's type, or -1 when there is no current event.
    const std::string text = "Unable to find style '" + Utf8(name) + "' in skin '" +
                             Utf8(get_name()) + "' " +
                             std::to_string(Event::get_current() != nullptr ? Event::get_current()->get_type() : -1);
    WarningString(text.c_str());
    return get_error();
}

// The current skin and the default font are both in place before s_SkinChanged is invoked, so its
// listeners see the new state.
void GUISkin::MakeCurrent()
{
    s_Current = this;
    GUIStyle::SetDefaultFont(m_Font);
    if (s_SkinChanged != nullptr)
        s_SkinChanged->Invoke();
}

void GUISkin::set_font(Font* value)
{
    m_Font = value;
    // The default font belongs to the current skin, so changing the font of another skin leaves it
    // alone until that skin is made current.
    if (s_Current != nullptr && Object::op_Equality(s_Current, this))
        GUIStyle::SetDefaultFont(value);
    Apply();
}

System::Collections::IEnumerator* GUISkin::GetEnumerator()
{
    if (m_Styles == nullptr)
        BuildStyleCache();
    auto* enumerator = cv::New<GUISkinStyleEnumerator>();
    enumerator->m_Styles = m_Styles;
    return enumerator;
}

bool GUISkinStyleEnumerator::MoveNext()
{
    if (m_Styles == nullptr || m_Styles->entries == nullptr)
        return false;
    // The lookup is only ever built, never changed: its entries are in the order they were added.
    const int32_t used = m_Styles->count;
    // The index moves before the test, so it must start one below the first entry. Entries with a
    // negative hash code are unused and skipped. At the end the index equals the count, which
    // makes get_Current raise.
    while (++m_Index < used)
        if (m_Styles->entries->Elements()[m_Index].hashCode >= 0)
            return true;
    return false;
}

System::Object* GUISkinStyleEnumerator::get_Current()
{
    if (m_Styles == nullptr || m_Index < 0 || m_Index >= m_Styles->count)
        cv::ThrowByName("System", "InvalidOperationException", "Enumeration has either not started or has already finished.");
    return m_Styles->entries->Elements()[m_Index].value;
}

// Created on first use and shared from then on; a caller that alters the returned style alters it
// for every later failed lookup.
GUIStyle* GUISkin::get_error()
{
    if (s_Error == nullptr)
        s_Error = GUIStyle::Create();
    return s_Error;
}

GUISettings* GUISkin::get_settings()
{
    if (m_Settings == nullptr)
        m_Settings = cv::New<GUISettings>();
    return m_Settings;
}

GUISkin* GUI::get_skin() { return s_Skin != nullptr ? s_Skin : GUISkin::s_Current; }

// Takes the getter as a member pointer so each control can name its style in one place. Without
// any skin it passes 0 as the style pointer.
intptr_t GUI::SkinStyle(GUIStyle* (GUISkin::*slot)())
{
    GUISkin* skin = get_skin();
    return skin != nullptr ? StyleOf((skin->*slot)()) : 0;
}

Rectf GUI::Window(int32_t id, const Rectf& clientRect, WindowFunction* function, cv::Str text)
{
    return DoWindow(id, clientRect, function, GUIContent::Temp(text), SkinStyle(&GUISkin::get_window));
}

Rectf GUI::ModalWindow(int32_t id, const Rectf& clientRect, WindowFunction* function, cv::Str text)
{
    return ModalWindow(id, clientRect, function, text, nullptr);
}

// RequireGUIPass comes first, before the skin is consulted or anything is drawn. Button and Toggle
// keep the same order.
void GUI::Label(const Rectf& position, GUIContent* content)
{
    GUIUtility::RequireGUIPass();
    DoLabel(position, content, SkinStyle(&GUISkin::get_label));
}

bool GUI::Button(const Rectf& position, GUIContent* content)
{
    GUIUtility::RequireGUIPass();
    return DoButton(position, content, SkinStyle(&GUISkin::get_button));
}

bool GUI::Toggle(const Rectf& position, bool value, cv::Str text)
{
    GUIUtility::RequireGUIPass();
    return DoToggle(position, value, GUIContent::Temp(text), SkinStyle(&GUISkin::get_toggle));
}

// Reads the skin's own settings, which get_settings creates if needed, and falls back to the
// engine's value only when there is no skin.
float GUI::CursorFlashSpeed()
{
    GUISkin* skin = get_skin();
    return skin != nullptr ? skin->get_settings()->get_cursorFlashSpeed() : GUISettings::Internal_GetCursorFlashSpeed();
}

}  // namespace VexraEngine
