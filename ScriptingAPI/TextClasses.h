#pragma once
// The engine assembly's managed classes of one area (TextClasses.h): rect offsets, fonts and characters, the GUI skin and settings, text meshes, GUI elements, texts
// and layers.
// The internal-call members of a class come from its row list (ScriptingAPI/Members/<Class>Members.h,
// declared by including the list in the class); members with managed logic are written here.
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/RenderingClasses.h"
#include "ScriptingAPI/IMGUIClasses.h"

#define VEXRA_ROW VEXRA_ROW_DECLARE

namespace VexraEngine
{
// The offsets of a rectangle's four edges (the GUI styles' borders, margins and paddings) a script
// owns: its one field is the native record of four integers (left, right, top, bottom), made zero
// by Init from the constructor and freed by Cleanup (once), which the finalizer calls. Every edge
// call raises a null-reference exception ("GetRef") once the record is gone. Add grows a rectangle
// by the offsets, Remove shrinks it.
class RectOffset final : public System::Object
{
public:
    void* m_Ptr = nullptr;
    // The style whose record this offset points into (GUIStyle::GetOffset), which owns it: kept
    // alive by this field, never freed here.
    System::Object* m_SourceStyle = nullptr;
#include "ScriptingAPI/Members/RectOffsetMembers.h"
    static RectOffset* Create(int32_t left = 0, int32_t right = 0, int32_t top = 0, int32_t bottom = 0);
    void Construct() { Init(); }
    void Finalize();
    // "RectOffset (l:%d r:%d t:%d b:%d)" with the four edges read through the internal calls.
    cv::Str ToString();
    CV_CLASS(RectOffset, System::Object, CV_NATIVE(m_Ptr), CV_NONSERIALIZED(m_SourceStyle), CV_FINALIZER(),
             CV_METHOD_AS(Construct, ".ctor"));
};
CV_ASSERT_OFFSET(RectOffset, m_Ptr, 16)
}  // namespace VexraEngine

namespace VexraEngine
{
// A glyph of a font's texture as GetCharacterInfo fills it: the character, its rectangle in the
// texture (uv) and in layout space, its advance, the size and style it was made for, and whether it
// is stored rotated.
struct CharacterInfo
{
    int32_t charCode = 0;
    Rectf uvRect{0.0f, 0.0f, 0.0f, 0.0f};
    Rectf glyphRect{0.0f, 0.0f, 0.0f, 0.0f};
    float advanceWidth = 0.0f;
    int32_t size = 0;
    int32_t style = 0;
    bool flipped = false;

    // The layout metrics in whole units (truncated toward zero).
    int32_t get_advance() const { return static_cast<int32_t>(advanceWidth); }
    int32_t get_minX() const { return static_cast<int32_t>(glyphRect.x); }
    int32_t get_maxX() const { return static_cast<int32_t>(glyphRect.x + glyphRect.width); }
    int32_t get_minY() const { return static_cast<int32_t>(glyphRect.y); }
    int32_t get_maxY() const { return static_cast<int32_t>(glyphRect.y + glyphRect.height); }
    // The glyph's corners in the texture; a glyph stored rotated swaps bottom-right and top-left.
    Vector2f get_uvBottomLeft() const { return get_uvBottomLeftUnFlipped(); }
    Vector2f get_uvBottomRight() const { return flipped ? get_uvTopLeftUnFlipped() : get_uvBottomRightUnFlipped(); }
    Vector2f get_uvTopRight() const { return get_uvTopRightUnFlipped(); }
    Vector2f get_uvTopLeft() const { return flipped ? get_uvBottomRightUnFlipped() : get_uvTopLeftUnFlipped(); }

private:
    Vector2f get_uvBottomLeftUnFlipped() const { return Vector2f(uvRect.x, uvRect.y); }
    Vector2f get_uvBottomRightUnFlipped() const { return Vector2f(uvRect.x + uvRect.width, uvRect.y); }
    Vector2f get_uvTopRightUnFlipped() const { return Vector2f(uvRect.x + uvRect.width, uvRect.y + uvRect.height); }
    Vector2f get_uvTopLeftUnFlipped() const { return Vector2f(uvRect.x, uvRect.y + uvRect.height); }

public:
    CV_STRUCT(CharacterInfo, CV_SERIALIZED(charCode), CV_NATIVE(uvRect, glyphRect),
              CV_SERIALIZED(advanceWidth, size, style, flipped),
              CV_METHODS(get_advance, get_minX, get_maxX, get_minY, get_maxY, get_uvBottomLeft, get_uvBottomRight,
                         get_uvTopRight, get_uvTopLeft));
};

// One vertex, character and line of a text generator's layout (the native records' layouts).
struct UIVertex
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f normal{0.0f, 0.0f, -1.0f};
    ColorRGBA32 color{255, 255, 255, 255};
    Vector2f uv0{0.0f, 0.0f};
    Vector2f uv1{0.0f, 0.0f};
    Vector2f uv2{0.0f, 0.0f};
    Vector2f uv3{0.0f, 0.0f};
    Vector4f tangent{1.0f, 0.0f, 0.0f, -1.0f};
    // White; the tangent (1, 0, 0, -1); the vertex at the origin with normal (0, 0, -1), white,
    // texture coordinates (0, 0) and that tangent (what a UIVertex{} is).
    static ColorRGBA32 get_defaultColor() { return ColorRGBA32(255, 255, 255, 255); }
    static Vector4f get_defaultTangent() { return Vector4f(1.0f, 0.0f, 0.0f, -1.0f); }
    static UIVertex get_defaultVertex() { return UIVertex{}; }
    CV_STRUCT(UIVertex, CV_SERIALIZED(position, normal, color, uv0, uv1, uv2, uv3, tangent));
};
static_assert(sizeof(UIVertex) == 76 && offsetof(UIVertex, color) == 24 && offsetof(UIVertex, tangent) == 60);
struct UICharInfo
{
    Vector2f cursorPos{0.0f, 0.0f};
    float charWidth = 0.0f;
    CV_STRUCT(UICharInfo, CV_SERIALIZED(cursorPos, charWidth));
};
struct UILineInfo
{
    int32_t startCharIdx = 0;
    int32_t height = 0;
    float topY = 0.0f;
    float leading = 0.0f;
    CV_STRUCT(UILineInfo, CV_SERIALIZED(startCharIdx, height, topY, leading));
};

// A font asset. The engine calls InvokeTextureRebuilt_Internal when it rebuilt the font's glyph
// texture: the handlers of the static event textureRebuilt run with the font, then the font's own
// rebuild callback, when one is set.
class Font final : public Object
{
public:
    using TextureRebuiltHandler = cv::Delegate<void(Font*)>;
    using TextureRebuildCallback = cv::Delegate<void()>;
    TextureRebuildCallback* m_FontTextureRebuildCallback = nullptr;
#include "ScriptingAPI/Members/FontMembers.h"
    static void add_textureRebuilt(TextureRebuiltHandler* handler);
    static void remove_textureRebuilt(TextureRebuiltHandler* handler);
    static void InvokeTextureRebuilt_Internal(Font* font);
    CV_CLASS(Font, Object, CV_PRIVATE(m_FontTextureRebuildCallback),
             CV_METHODS(add_textureRebuilt, remove_textureRebuilt, InvokeTextureRebuilt_Internal));
};

// A skin's text-editing settings (a serializable nested record of the skin).
class GUISettings final : public System::Object
{
public:
    bool m_DoubleClickSelectsWord = true;
    bool m_TripleClickSelectsLine = true;
    ColorRGBAf m_CursorColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_CursorFlashSpeed = -1.0f;
    ColorRGBAf m_SelectionColor{0.5f, 0.5f, 1.0f, 1.0f};
#include "ScriptingAPI/Members/GUISettingsMembers.h"
    // The skin's flash speed, the engine's (2 a second) where it gives none.
    float get_cursorFlashSpeed() const
    {
        return m_CursorFlashSpeed >= 0.0f ? m_CursorFlashSpeed : Internal_GetCursorFlashSpeed();
    }
    bool get_doubleClickSelectsWord() const { return m_DoubleClickSelectsWord; }
    bool get_tripleClickSelectsLine() const { return m_TripleClickSelectsLine; }
    ColorRGBAf get_cursorColor() const { return m_CursorColor; }
    ColorRGBAf get_selectionColor() const { return m_SelectionColor; }
    CV_CLASS(GUISettings, System::Object, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable),
             CV_SERIALIZED(m_DoubleClickSelectsWord, m_TripleClickSelectsLine, m_CursorColor, m_CursorFlashSpeed,
                           m_SelectionColor));
};

// A GUI skin asset (a scriptable object): a font, twenty built-in styles, custom styles and the
// text-editing settings. BuildStyleCache gives every missing slot a new style, names each slot's
// style by its key and builds the lookup anew: the slots under their keys, then the custom styles
// under their names in array order (a later one replaces an earlier entry of that name, a slot's
// included); names compare without regard to case. FindStyle answers from the lookup, GetStyle
// warns and answers the error style (red text, stretching in height) for a name it does not know.
// MakeCurrent makes the skin the controls' and its font the styles' default, then calls the
// skin-changed callback. The default skin, "GameSkin/GameSkin.guiskin", is a built-in resource
// (GUIUtility.GetDefaultSkin).
class GUISkin final : public ScriptableObject
{
public:
    using SkinChangedDelegate = cv::Delegate<void()>;
    Font* m_Font = nullptr;
    GUIStyle* m_box = nullptr;
    GUIStyle* m_button = nullptr;
    GUIStyle* m_toggle = nullptr;
    GUIStyle* m_label = nullptr;
    GUIStyle* m_textField = nullptr;
    GUIStyle* m_textArea = nullptr;
    GUIStyle* m_window = nullptr;
    GUIStyle* m_horizontalSlider = nullptr;
    GUIStyle* m_horizontalSliderThumb = nullptr;
    GUIStyle* m_verticalSlider = nullptr;
    GUIStyle* m_verticalSliderThumb = nullptr;
    GUIStyle* m_horizontalScrollbar = nullptr;
    GUIStyle* m_horizontalScrollbarThumb = nullptr;
    GUIStyle* m_horizontalScrollbarLeftButton = nullptr;
    GUIStyle* m_horizontalScrollbarRightButton = nullptr;
    GUIStyle* m_verticalScrollbar = nullptr;
    GUIStyle* m_verticalScrollbarThumb = nullptr;
    GUIStyle* m_verticalScrollbarUpButton = nullptr;
    GUIStyle* m_verticalScrollbarDownButton = nullptr;
    GUIStyle* m_ScrollView = nullptr;
    // A new skin has one empty custom-style place.
    cv::Array<GUIStyle*>* m_CustomStyles = cv::Array<GUIStyle*>::New(1);
    GUISettings* m_Settings = nullptr;
    // The lookup by case-folded name, in the order it was built (null until built).
    cv::Dictionary<cv::Str, GUIStyle*>* m_Styles = nullptr;

    static inline GUIStyle* s_Error = nullptr;
    static inline SkinChangedDelegate* s_SkinChanged = nullptr;
    static inline GUISkin* s_Current = nullptr;

    void OnEnable() { Apply(); }
    // Rebuilds the lookup; a null custom-style list is reported first.
    void Apply();
    void BuildStyleCache();
    GUIStyle* FindStyle(cv::Str name);
    GUIStyle* GetStyle(cv::Str name);
    void MakeCurrent();
    // An enumerator over the lookup's styles, in its order (built first when needed).
    System::Collections::IEnumerator* GetEnumerator();
    static GUIStyle* get_error();
    Font* get_font() { return m_Font; }
    // The font; when this skin is current it also becomes the styles' default.
    void set_font(Font* value);
    GUISettings* get_settings();
    cv::Array<GUIStyle*>* get_customStyles() { return m_CustomStyles; }
    void set_customStyles(cv::Array<GUIStyle*>* value)
    {
        m_CustomStyles = value;
        Apply();
    }
#define VEXRA_SKIN_SLOT(name, field)          \
    GUIStyle* get_##name()                    \
    {                                         \
        if (m_Styles == nullptr)              \
            BuildStyleCache();                \
        return field;                         \
    }                                         \
    void set_##name(GUIStyle* value)          \
    {                                         \
        field = value;                        \
        Apply();                              \
    }
    VEXRA_SKIN_SLOT(box, m_box)
    VEXRA_SKIN_SLOT(label, m_label)
    VEXRA_SKIN_SLOT(textField, m_textField)
    VEXRA_SKIN_SLOT(textArea, m_textArea)
    VEXRA_SKIN_SLOT(button, m_button)
    VEXRA_SKIN_SLOT(toggle, m_toggle)
    VEXRA_SKIN_SLOT(window, m_window)
    VEXRA_SKIN_SLOT(horizontalSlider, m_horizontalSlider)
    VEXRA_SKIN_SLOT(horizontalSliderThumb, m_horizontalSliderThumb)
    VEXRA_SKIN_SLOT(verticalSlider, m_verticalSlider)
    VEXRA_SKIN_SLOT(verticalSliderThumb, m_verticalSliderThumb)
    VEXRA_SKIN_SLOT(horizontalScrollbar, m_horizontalScrollbar)
    VEXRA_SKIN_SLOT(horizontalScrollbarThumb, m_horizontalScrollbarThumb)
    VEXRA_SKIN_SLOT(horizontalScrollbarLeftButton, m_horizontalScrollbarLeftButton)
    VEXRA_SKIN_SLOT(horizontalScrollbarRightButton, m_horizontalScrollbarRightButton)
    VEXRA_SKIN_SLOT(verticalScrollbar, m_verticalScrollbar)
    VEXRA_SKIN_SLOT(verticalScrollbarThumb, m_verticalScrollbarThumb)
    VEXRA_SKIN_SLOT(verticalScrollbarUpButton, m_verticalScrollbarUpButton)
    VEXRA_SKIN_SLOT(verticalScrollbarDownButton, m_verticalScrollbarDownButton)
    VEXRA_SKIN_SLOT(scrollView, m_ScrollView)
#undef VEXRA_SKIN_SLOT
    CV_CLASS(GUISkin, ScriptableObject,
             CV_SERIALIZED(m_Font, m_box, m_button, m_toggle, m_label, m_textField, m_textArea, m_window,
                           m_horizontalSlider, m_horizontalSliderThumb, m_verticalSlider, m_verticalSliderThumb,
                           m_horizontalScrollbar, m_horizontalScrollbarThumb, m_horizontalScrollbarLeftButton,
                           m_horizontalScrollbarRightButton, m_verticalScrollbar, m_verticalScrollbarThumb,
                           m_verticalScrollbarUpButton, m_verticalScrollbarDownButton, m_ScrollView, m_CustomStyles,
                           m_Settings),
             CV_NONSERIALIZED(m_Styles), CV_METHODS(GetEnumerator));
};

// The enumerator GUISkin::GetEnumerator answers: the lookup's styles in its order, -1 before the
// first step.
class GUISkinStyleEnumerator final : public System::Object, public System::Collections::IEnumerator
{
public:
    cv::Dictionary<cv::Str, GUIStyle*>* m_Styles = nullptr;
    int32_t m_Index = -1;
    bool MoveNext() override;
    System::Object* get_Current() override;
    void Reset() override { m_Index = -1; }
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(GUISkinStyleEnumerator, System::Object, CV_INTERFACES(System::Collections::IEnumerator),
             CV_PRIVATE(m_Styles, m_Index), CV_METHODS(MoveNext, get_Current, Reset));
};

// A component that shows a string as a mesh in its game object's space (drawn by the game
// object's mesh renderer); setting the text or colour rebuilds the mesh when it changed.
class TextMesh final : public Component
{
public:
#include "ScriptingAPI/Members/TextMeshMembers.h"
    CV_CLASS(TextMesh, Component);
};

// A screen-space element drawn by every camera with a GUI layer.
class GUIElement : public Behaviour
{
public:
    CV_CLASS(GUIElement, Behaviour);
};

// A string drawn on top of every camera with a GUI layer, at its transform's viewport position.
class GUIText final : public GUIElement
{
public:
#include "ScriptingAPI/Members/GUITextMembers.h"
    CV_CLASS(GUIText, GUIElement);
};

// A camera's component that draws the screen-space GUI elements over the camera's image and finds
// the element under a screen position.
class GUILayer final : public Behaviour
{
public:
#include "ScriptingAPI/Members/GUILayerMembers.h"
    CV_CLASS(GUILayer, Behaviour);
};
}  // namespace VexraEngine

#undef VEXRA_ROW
