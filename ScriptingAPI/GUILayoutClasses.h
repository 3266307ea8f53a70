#pragma once
// Automatic layout of the immediate-mode GUI: the recorded requests (entries), the horizontal and
// vertical runs that hold them (groups), scroll groups and word-wrapped entries, the layout caches
// per owner and per window (GUILayoutUtility) and the controls that ask for rectangles (GUILayout).
//
// A GUI pass with automatic layout runs the script's GUI code once per event. In the layout event
// every request becomes an entry of the open group and is answered with a dummy rectangle; the end
// of that event runs a width pass and a height pass over the tree (CalcWidth, SetHorizontal,
// CalcHeight, SetVertical); every later event answers the same requests, in the same order, with
// the rectangles computed for them (GetNext walks each group's cursor). Positions and sizes that a
// run hands along its own axis are rounded half to even; nothing else is rounded.
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/RenderingClasses.h"
#include "ScriptingAPI/IMGUIClasses.h"
#include "ScriptingAPI/TextClasses.h"

#define VEXRA_ROW VEXRA_ROW_DECLARE

namespace VexraEngine
{
// One layout option: its kind and a boxed value (a float for sizes, an integer for stretch weights
// and spacing). A value of the wrong boxed type raises InvalidCastException where it is applied.
class GUILayoutOption final : public System::Object
{
public:
    enum Type : int32_t
    {
        fixedWidth = 0,
        fixedHeight = 1,
        minWidth = 2,
        maxWidth = 3,
        minHeight = 4,
        maxHeight = 5,
        stretchWidth = 6,
        stretchHeight = 7,
        alignStart = 8,
        alignMiddle = 9,
        alignEnd = 10,
        alignJustify = 11,
        equalSize = 12,
        spacing = 13,
    };
    int32_t type = 0;
    System::Object* value = nullptr;
    static GUILayoutOption* Create(int32_t type, System::Object* value);
    CV_CLASS(GUILayoutOption, System::Object, CV_NONSERIALIZED(type, value));
};
using GUILayoutOptions = cv::Array<GUILayoutOption*>;

// The four edges of a margin as the passes read them.
struct GUILayoutMargin
{
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    float Horizontal() const { return left + right; }
    float Vertical() const { return top + bottom; }
};

// One recorded request: its size limits, its stretch weights (0: it does not stretch), its style
// and the rectangle the layout pass gave it.
class GUILayoutEntry : public System::Object
{
public:
    float minWidth = 0.0f, maxWidth = 0.0f, minHeight = 0.0f, maxHeight = 0.0f;
    Rectf rect{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t stretchWidth = 0, stretchHeight = 0;
    GUIStyle* m_Style = nullptr;
    // The margin the passes read: the style's, taken when the style is set (the passes read it
    // several times per entry); a group's own margin, which its passes change.
    int32_t marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
    // The indentation of the debugging text.
    static inline int32_t indent = 0;

    // The five-argument form: a null style is the none style.
    static GUILayoutEntry* Create(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style);
    // The six-argument form: the style as given (null raises NullReferenceException), then the options.
    static GUILayoutEntry* Create(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                                  GUILayoutOptions* options);
    void Construct(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style);
    void Construct(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                   GUILayoutOptions* options);
    GUIStyle* get_style() { return m_Style; }
    void set_style(GUIStyle* value)
    {
        m_Style = value;
        ApplyStyleSettings(value);
    }
    virtual cv::Str ToString();
    virtual RectOffset* get_margin();
    GUILayoutMargin Margin() const
    {
        return GUILayoutMargin{static_cast<float>(marginLeft), static_cast<float>(marginRight),
                               static_cast<float>(marginTop), static_cast<float>(marginBottom)};
    }
    virtual void CalcWidth() {}
    virtual void CalcHeight() {}
    virtual void SetHorizontal(float x, float width)
    {
        rect.x = x;
        rect.width = width;
    }
    virtual void SetVertical(float y, float height)
    {
        rect.y = y;
        rect.height = height;
    }
    virtual void ApplyStyleSettings(GUIStyle* style);
    virtual void ApplyOptions(GUILayoutOptions* options);
    CV_CLASS(GUILayoutEntry, System::Object,
             CV_NONSERIALIZED(minWidth, maxWidth, minHeight, maxHeight, rect, stretchWidth, stretchHeight, m_Style,
                              marginLeft, marginRight, marginTop, marginBottom));
};

// A horizontal or vertical run of entries. The two user-specified flags are set crosswise: width
// options set the one the height pass reads, height options the one the width pass reads.
class GUILayoutGroup : public GUILayoutEntry
{
public:
    cv::List<GUILayoutEntry*>* entries = nullptr;
    bool isVertical = true;
    bool resetCoords = false;
    float spacing = 0.0f;
    bool isWindow = false;
    int32_t windowID = -1;
    int32_t cursor = 0;
    int32_t stretchableCountX = 100;
    int32_t stretchableCountY = 100;
    bool userSpecifiedWidthFlag = false;
    bool userSpecifiedHeightFlag = false;
    float childMinWidth = 100.0f, childMaxWidth = 100.0f;
    float childMinHeight = 100.0f, childMaxHeight = 100.0f;

    static GUILayoutGroup* Create();
    void ConstructGroup();
    // A new offset with the group's own margin.
    RectOffset* get_margin() override;
    void ApplyOptions(GUILayoutOptions* options) override;
    void ApplyStyleSettings(GUIStyle* style) override;
    void ResetCursor() { cursor = 0; }
    // The next recorded entry in a later event (ArgumentException past the recorded ones).
    GUILayoutEntry* GetNext();
    void Add(GUILayoutEntry* entry) { entries->Add(entry); }
    void CalcWidth() override;
    void SetHorizontal(float x, float width) override;
    void CalcHeight() override;
    void SetVertical(float y, float height) override;
    cv::Str ToString() override;
    CV_CLASS(GUILayoutGroup, GUILayoutEntry,
             CV_NONSERIALIZED(entries, isVertical, resetCoords, spacing, isWindow, windowID, cursor, stretchableCountX,
                              stretchableCountY, userSpecifiedWidthFlag, userSpecifiedHeightFlag, childMinWidth,
                              childMaxWidth, childMinHeight, childMaxHeight));
};

// A group whose content may be larger than its slot: it reports a small minimum to its parent and
// lays its content out at the content's own size, with scrollbars where the slot is smaller.
class GUIScrollGroup final : public GUILayoutGroup
{
public:
    float calcMinWidth = 0.0f, calcMaxWidth = 0.0f, calcMinHeight = 0.0f, calcMaxHeight = 0.0f;
    float clientWidth = 0.0f, clientHeight = 0.0f;
    bool allowHorizontalScroll = true, allowVerticalScroll = true;
    bool needsHorizontalScrollbar = false, needsVerticalScrollbar = false;
    GUIStyle* horizontalScrollbar = nullptr;
    GUIStyle* verticalScrollbar = nullptr;

    static GUIScrollGroup* Create();
    void CalcWidth() override;
    void SetHorizontal(float x, float width) override;
    void CalcHeight() override;
    void SetVertical(float y, float height) override;
    CV_CLASS(GUIScrollGroup, GUILayoutGroup,
             CV_NONSERIALIZED(calcMinWidth, calcMaxWidth, calcMinHeight, calcMaxHeight, clientWidth, clientHeight,
                              allowHorizontalScroll, allowVerticalScroll, needsHorizontalScrollbar,
                              needsVerticalScrollbar, horizontalScrollbar, verticalScrollbar));
};

// An entry whose height depends on its width (word-wrapped text): measured in the width pass and
// again, at the width it was given, in the height pass.
class GUIWordWrapSizer final : public GUILayoutEntry
{
public:
    GUIContent* content = nullptr;
    float forcedMinHeight = 0.0f, forcedMaxHeight = 0.0f;
    static GUIWordWrapSizer* Create(GUIStyle* style, GUIContent* content, GUILayoutOptions* options);
    void CalcWidth() override;
    void CalcHeight() override;
    CV_CLASS(GUIWordWrapSizer, GUILayoutEntry, CV_NONSERIALIZED(content, forcedMinHeight, forcedMaxHeight));
};

class GUILayoutCache;

// Recording, replay and the layout passes. Event types: 8 layout, 12 used, every other type replays.
class GUILayoutUtility final : public System::Object
{
public:
#include "ScriptingAPI/Members/GUILayoutUtilityMembers.h"
    static inline cv::Dictionary<int32_t, GUILayoutCache*>* s_StoredLayouts = nullptr;
    static inline cv::Dictionary<int32_t, GUILayoutCache*>* s_StoredWindows = nullptr;
    static inline GUILayoutCache* s_Current = nullptr;
    // The cache SelectIDList picked last (the one the layout passes lay out).
    static inline GUILayoutCache* s_Selected = nullptr;
    static inline GUIStyle* s_SpaceStyle = nullptr;
    // Forgets the caches and the space style (a runtime started again never reaches the old ones).
    static void ResetState();
    static GUILayoutCache* get_current();
    // A window's rectangle on the current display ((0, 0, 0, 0) for one it does not know).
    static Rectf GetWindowRect(int32_t windowID) { return Internal_GetWindowRect(windowID); }
    static void MoveWindow(int32_t windowID, const Rectf& rect) { Internal_MoveWindow(windowID, rect); }
    // Picks (and makes on first use) the cache of an owner or window and points the current cache at it.
    static GUILayoutCache* SelectIDList(int32_t id, bool isWindow);
    // The start of an owner's GUI pass with automatic layout: a new record in the layout event; in
    // the others the recorded one, rewound (its open groups back to the root).
    static void Begin(int32_t instanceID);
    static void BeginWindow(int32_t windowID, GUIStyle* style, GUILayoutOptions* options);
    // The layout passes at the end of a layout event: within the top-level group's own limits and
    // the screen, or exactly the screen.
    static void Layout();
    static void LayoutToScreen();
    static void LayoutFreeGroup(GUILayoutGroup* group);
    static void LayoutSingleGroup(GUILayoutGroup* group);
    static GUILayoutGroup* CreateGUILayoutGroupInstanceOfType(System::Type* type);
    static GUILayoutGroup* BeginLayoutGroup(GUIStyle* style, GUILayoutOptions* options, const cv::Class* groupClass);
    static void EndLayoutGroup();
    // A group outside the flow (an area): recorded in the cache's windows group.
    static GUILayoutGroup* BeginLayoutArea(GUIStyle* style, const cv::Class* groupClass);
    static Rectf GetRect(GUIContent* content, GUIStyle* style) { return DoGetRect(content, style, nullptr); }
    static Rectf GetRect(GUIContent* content, GUIStyle* style, GUILayoutOptions* options)
    {
        return DoGetRect(content, style, options);
    }
    static Rectf GetRect(float width, float height, GUIStyle* style = nullptr, GUILayoutOptions* options = nullptr)
    {
        return DoGetRect(width, width, height, height, style, options);
    }
    static Rectf DoGetRect(GUIContent* content, GUIStyle* style, GUILayoutOptions* options);
    static Rectf DoGetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                           GUILayoutOptions* options);
    // The style of spaces (its stretch-width flag cleared on every read).
    static GUIStyle* get_spaceStyle();
    // A space of pixels along the open group's axis, or a flexible one (stretch weight 10000).
    static void Space(float pixels, bool flexible);
    CV_CLASS(GUILayoutUtility, System::Object);
};

// The layout of one owner or window: the group that receives new entries, the stack of open groups
// and the group of its windows and areas.
class GUILayoutCache final : public System::Object
{
public:
    GUILayoutGroup* topLevel = nullptr;
    cv::Stack<GUILayoutGroup*>* layoutGroups = nullptr;
    GUILayoutGroup* windows = nullptr;
    static GUILayoutCache* Create();
    CV_CLASS_NAMED(GUILayoutCache, "LayoutCache", System::Object,
                   cvb.SetDeclaringClass(GUILayoutUtility::StaticClass()), CV_NONSERIALIZED(topLevel, layoutGroups, windows));
};

// A layout window's function with its options, applied to the window's record in the layout event.
class GUILayoutWindowFunction final : public System::Object
{
public:
    GUI::WindowFunction* function = nullptr;
    GUILayoutOptions* options = nullptr;
    void DoWindow(int32_t id);
    CV_CLASS(GUILayoutWindowFunction, System::Object, CV_NONSERIALIZED(function, options), CV_METHODS(DoWindow));
};

// The controls with automatic layout, in the current skin's styles where none is given. Options
// are managed arrays (Options builds one).
class GUILayout final : public System::Object
{
public:
    static GUILayoutOptions* Options(std::initializer_list<GUILayoutOption*> options);
    static GUILayoutOption* Width(float width);
    static GUILayoutOption* Height(float height);
    static GUILayoutOption* MinWidth(float width);
    static GUILayoutOption* MaxWidth(float width);
    static GUILayoutOption* MinHeight(float height);
    static GUILayoutOption* ExpandWidth(bool expand);
    static GUILayoutOption* ExpandHeight(bool expand);

    static void Label(cv::Str text, GUIStyle* style = nullptr, GUILayoutOptions* options = nullptr);
    static void Label(cv::Str text, GUILayoutOptions* options) { Label(text, nullptr, options); }
    static void Label(GUIContent* content, GUILayoutOptions* options);
    static void DoLabel(GUIContent* content, GUIStyle* style, GUILayoutOptions* options);
    static void Box(cv::Str text, GUIStyle* style = nullptr, GUILayoutOptions* options = nullptr);
    static void Box(Texture* image, GUILayoutOptions* options);
    static void DoBox(GUIContent* content, GUIStyle* style, GUILayoutOptions* options);
    static bool Button(cv::Str text, GUIStyle* style = nullptr, GUILayoutOptions* options = nullptr);
    static bool Button(cv::Str text, GUILayoutOptions* options) { return Button(text, nullptr, options); }
    static bool DoButton(GUIContent* content, GUIStyle* style, GUILayoutOptions* options);
    static bool RepeatButton(cv::Str text, GUIStyle* style = nullptr, GUILayoutOptions* options = nullptr);
    static bool Toggle(bool value, cv::Str text, GUIStyle* style = nullptr, GUILayoutOptions* options = nullptr);
    static cv::Str TextField(cv::Str text, int32_t maxLength = -1, GUIStyle* style = nullptr,
                             GUILayoutOptions* options = nullptr);
    static cv::Str TextField(cv::Str text, GUIStyle* style, GUILayoutOptions* options = nullptr)
    {
        return DoTextField(text, -1, false, style, options);
    }
    static cv::Str TextArea(cv::Str text, GUIStyle* style = nullptr, GUILayoutOptions* options = nullptr);
    // A password field: measured by its mask characters, so the field's size does not tell the password's letters.
    static cv::Str PasswordField(cv::Str password, char16_t maskChar, int32_t maxLength = -1, GUIStyle* style = nullptr,
                                 GUILayoutOptions* options = nullptr);
    static cv::Str DoTextField(cv::Str text, int32_t maxLength, bool multiline, GUIStyle* style,
                               GUILayoutOptions* options);
    static int32_t Toolbar(int32_t selected, cv::Array<System::String*>* texts, GUIStyle* style = nullptr,
                           GUILayoutOptions* options = nullptr);
    static int32_t DoToolbar(int32_t selected, cv::Array<GUIContent*>* contents, GUIStyle* style,
                             GUILayoutOptions* options);
    // A grid of buttons in rows of xCount, asking for xCount of its largest content across and as
    // many rows as the contents fill, with the style's margins between them.
    static int32_t SelectionGrid(int32_t selected, cv::Array<GUIContent*>* contents, int32_t xCount,
                                 GUIStyle* style = nullptr, GUILayoutOptions* options = nullptr);
    static float HorizontalSlider(float value, float leftValue, float rightValue, GUILayoutOptions* options = nullptr);
    static float VerticalSlider(float value, float topValue, float bottomValue, GUILayoutOptions* options = nullptr);
    static void Space(float pixels) { GUILayoutUtility::Space(pixels, false); }
    static void FlexibleSpace() { GUILayoutUtility::Space(0.0f, true); }
    static void BeginHorizontal(GUILayoutOptions* options = nullptr) { BeginHorizontal(nullptr, nullptr, options); }
    static void BeginHorizontal(GUIContent* content, GUIStyle* style, GUILayoutOptions* options = nullptr);
    static void EndHorizontal() { GUILayoutUtility::EndLayoutGroup(); }
    static void BeginVertical(GUILayoutOptions* options = nullptr) { BeginVertical(nullptr, nullptr, options); }
    static void BeginVertical(GUIContent* content, GUIStyle* style, GUILayoutOptions* options = nullptr);
    static void EndVertical() { GUILayoutUtility::EndLayoutGroup(); }
    // A scroll view laid out as a scroll group: its contents' own size is the view rectangle.
    static Vector2f BeginScrollView(const Vector2f& scrollPosition, GUILayoutOptions* options = nullptr);
    static Vector2f BeginScrollView(const Vector2f& scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                    GUIStyle* horizontalScrollbar, GUIStyle* verticalScrollbar, GUIStyle* background,
                                    GUILayoutOptions* options);
    static void EndScrollView(bool handleScrollWheel = true);
    // A window sized by its layout: its options limit the window's record, its style (the skin's
    // window without one) frames it and pads its contents.
    static Rectf Window(int32_t id, const Rectf& screenRect, GUI::WindowFunction* function, cv::Str text,
                        GUIStyle* style = nullptr, GUILayoutOptions* options = nullptr);
    // A fixed screen area whose contents are laid out inside it, outside the flow.
    static void BeginArea(const Rectf& screenRect, GUIContent* content = nullptr, GUIStyle* style = nullptr);
    static void EndArea();
    CV_CLASS(GUILayout, System::Object);
};
}  // namespace VexraEngine

#undef VEXRA_ROW
