#pragma once
// The engine assembly's managed classes of one area (UIClasses.h): canvas UI: canvases, canvas renderers and groups, rect transform utilities and the text generator.
// The internal-call members of a class come from its row list (ScriptingAPI/Members/<Class>Members.h,
// declared by including the list in the class); members with managed logic are written here.
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/RenderingClasses.h"
#include "ScriptingAPI/CameraClasses.h"
#include "ScriptingAPI/TextClasses.h"

#define VEXRA_ROW VEXRA_ROW_DECLARE

namespace VexraEngine
{
// The component that batches and draws the canvas renderers below it. "SendWillRenderCanvases"
// (called by the engine before the canvases update each frame) raises willRenderCanvases, where
// the UI framework lays out and rebuilds its graphics.
class Canvas final : public Behaviour
{
public:
    using WillRenderCanvases = cv::Delegate<void()>;
#include "ScriptingAPI/Members/CanvasMembers.h"
    static void add_willRenderCanvases(WillRenderCanvases* handler);
    static void remove_willRenderCanvases(WillRenderCanvases* handler);
    static void SendWillRenderCanvases();
    static void ForceUpdateCanvases() { SendWillRenderCanvases(); }
    CV_CLASS(Canvas, Behaviour,
             CV_METHODS(add_willRenderCanvases, remove_willRenderCanvases, SendWillRenderCanvases, ForceUpdateCanvases));
};

// What one UI element draws for its canvas; the UI framework fills it.
class CanvasRenderer final : public Component
{
public:
#include "ScriptingAPI/Members/CanvasRendererMembers.h"
    using Vertices = System::Collections::Generic::List<UIVertex>;
    using Vector3List = System::Collections::Generic::List<Vector3f>;
    using Vector2List = System::Collections::Generic::List<Vector2f>;
    using Vector4List = System::Collections::Generic::List<Vector4f>;
    using ColorList = System::Collections::Generic::List<ColorRGBA32>;
    using IndexList = System::Collections::Generic::List<int32_t>;
    // Slot 0 takes the material (a renderer without slots gets one; the others stay), then the
    // main texture.
    void SetMaterial(Material* material, Texture* texture);
    // The vertex list as attribute streams, one element per vertex; the index list is not touched.
    static void SplitUIVertexStreamsWithoutIndices(Vertices* verts, Vector3List* positions, ColorList* colors,
                                                   Vector2List* uv0S, Vector2List* uv1S, Vector3List* normals,
                                                   Vector4List* tangents)
    {
        SplitUIVertexStreamsInternal(verts, positions, colors, uv0S, uv1S, normals, tangents);
    }
    // The vertex list as attribute streams with one index per vertex (every list filled, none null).
    static void SplitUIVertexStreams(Vertices* verts, Vector3List* positions, ColorList* colors, Vector2List* uv0S,
                                     Vector2List* uv1S, Vector3List* normals, Vector4List* tangents,
                                     IndexList* indices)
    {
        SplitUIVertexStreamsInternal(verts, positions, colors, uv0S, uv1S, normals, tangents);
        SplitIndiciesStreamsInternal(verts, indices);
    }
    // One vertex per index, from the streams' elements at that index; an index outside any stream
    // raises IndexOutOfRangeException and leaves the vertex list as it was.
    static void CreateUIVertexStream(Vertices* verts, Vector3List* positions, ColorList* colors, Vector2List* uv0S,
                                     Vector2List* uv1S, Vector3List* normals, Vector4List* tangents,
                                     IndexList* indices)
    {
        CreateUIVertexStreamInternal(verts, positions, colors, uv0S, uv1S, normals, tangents, indices);
    }
    CV_CLASS(CanvasRenderer, Component);
};

// Fades a subtree of UI elements (its alpha multiplies into every canvas renderer below it) and
// tells the UI framework whether the elements below are interactable and block raycasts.
class CanvasGroup final : public Behaviour
{
public:
#include "ScriptingAPI/Members/CanvasGroupMembers.h"
    // The UI framework's raycast filter: valid wherever the group blocks raycasts.
    bool IsRaycastLocationValid(Vector2f /*screenPoint*/, Camera* /*eventCamera*/) { return get_blocksRaycasts(); }
    CV_CLASS(CanvasGroup, Behaviour);
};

// Screen points against UI rectangles, pixel snapping on canvases, and layout flips.
// Screen points are pixels (origin bottom-left); without a live camera a screen point is taken as
// the world point (x, y) of an overlay canvas, looked at along +z.
//
//     Vector2f local;
//     if (RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) ...
//     RectTransformUtility::FlipLayoutOnAxis(rect, 0, false, true);   // mirror horizontally, children too
//
// Flips: a null or destroyed root does nothing; an axis other than 0 or 1 raises
// IndexOutOfRangeException; children (exactly rect transforms) are always flipped with their
// positioning. Every read and write is one native call, in the order the members describe.
class RectTransformUtility final : public System::Object
{
public:
#include "ScriptingAPI/Members/RectTransformUtilityMembers.h"
    // The camera's ray through (x, y, 0), or from (x, y, -100) along (0, 0, 1) without a live camera.
    static Ray ScreenPointToRay(Camera* camera, Vector2f screenPosition);
    // Where the ray through the screen point meets the rect's plane (through its position, facing
    // its rotation's -z); false (and (0, 0, 0)) when it misses or runs parallel. A null rect raises
    // NullReferenceException.
    static bool ScreenPointToWorldPointInRectangle(RectTransform* rect, Vector2f screenPoint, Camera* camera,
                                                   Vector3f& worldPoint);
    // That point in the rect's local space (x and y); (0, 0) and false when it misses.
    static bool ScreenPointToLocalPointInRectangle(RectTransform* rect, Vector2f screenPoint, Camera* camera,
                                                   Vector2f& localPoint);
    // Mirrors the pivot on the axis and, unless keepPositioning, the anchored position and anchors.
    static void FlipLayoutOnAxis(RectTransform* rect, int32_t axis, bool keepPositioning, bool recursive);
    // Swaps x and y of the pivot and size delta and, unless keepPositioning, of the anchored
    // position and anchors.
    static void FlipLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive);
    CV_CLASS(RectTransformUtility, System::Object);

private:
    static Vector2f GetTransposed(Vector2f v) { return Vector2f(v.y, v.x); }
};

// One layout request of a text generator. Equals compares every field but generationFlagA, floats
// and colours approximately (Mathf.Approximately) and fonts by the engine-object rule (a destroyed
// font equals none). generationFlagA and generationFlagB reach the layout as its keep-out-of-bounds
// and geometry-bounds flags.
struct TextGenerationSettings
{
    cv::Ref<Font> font;
    ColorRGBAf color{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t fontSize = 0;
    float lineSpacing = 0.0f;
    bool richText = false;
    float scaleFactor = 0.0f;
    int32_t fontStyle = 0;   // FontStyle: 0 normal, 1 bold, 2 italic, 3 both
    int32_t textAnchor = 0;  // TextAnchor: 0..8, upper/middle/lower × left/centre/right
    bool generationFlagB = false;
    bool bestFit = false;
    int32_t bestFitMinSize = 0;
    int32_t bestFitMaxSize = 0;
    bool updateBounds = false;
    int32_t verticalOverflow = 0;    // 0 limited by the height, 1 unlimited
    int32_t horizontalOverflow = 0;  // 0 wrap at the width, 1 unlimited
    Vector2f extents{0.0f, 0.0f};
    Vector2f pivot{0.0f, 0.0f};
    bool generationFlagA = false;

    bool Equals(const TextGenerationSettings& other) const;
    CV_STRUCT(TextGenerationSettings,
              CV_SERIALIZED(font, color, fontSize, lineSpacing, richText, scaleFactor, fontStyle, textAnchor,
                            generationFlagB, bestFit, bestFitMinSize, bestFitMaxSize, updateBounds, verticalOverflow,
                            horizontalOverflow, extents, pivot, generationFlagA),
              CV_METHODS(Equals));
};

// A layout engine a script owns: its first field is the native generator (created by Init from the
// constructor, destroyed by Dispose or the finalizer, which also clear the field). A generator
// whose native generator is gone raises a null-reference exception ("GetRef") on every call.
//
//     TextGenerator* generator = TextGenerator::Create();
//     if (generator->Populate(text, settings))            // lays out again only when text or settings changed
//         for (const UIVertex& v : *generator->get_verts()) ...  // one list object, refilled per layout
//     float width = generator->GetPreferredWidth(text, settings);
//
// The last string, settings and error are kept, so a request equal to the last one answers its
// error without a layout; Invalidate forces the next one. The three lists are filled from the native
// generator on first use after each layout.
class TextGenerator final : public System::Object
{
public:
    void* m_Ptr = nullptr;
    cv::Str m_LastString;
    TextGenerationSettings m_LastSettings;
    bool m_HasGenerated = false;
    uint32_t m_LastError = 0;
    cv::List<UIVertex>* m_VertexList = nullptr;
    cv::List<UICharInfo>* m_CharacterList = nullptr;
    cv::List<UILineInfo>* m_LineList = nullptr;
    bool m_VertexListFilled = false;
    bool m_CharacterListFilled = false;
    bool m_LineListFilled = false;
#include "ScriptingAPI/Members/TextGeneratorMembers.h"
    // A generator whose lists start with room for `capacity` characters.
    static TextGenerator* Create(int32_t capacity = 50);
    void Construct() { ConstructWithCapacity(50); }
    void ConstructWithCapacity(int32_t capacity);
    void Dispose() { Dispose_cpp(); }
    void Invalidate() { m_HasGenerated = false; }
    void Finalize();

    bool Populate(cv::Str text, TextGenerationSettings settings) { return PopulateWithError(text, settings) == 0; }
    // As Populate; a size or style refused by a static font is logged as an error with `context`.
    bool PopulateWithErrors(cv::Str text, TextGenerationSettings settings, GameObject* context);
    // The width of the text on one unbounded line, and its height wrapped at the settings' width.
    float GetPreferredWidth(cv::Str text, TextGenerationSettings settings);
    float GetPreferredHeight(cv::Str text, TextGenerationSettings settings);

    void GetVertices(cv::List<UIVertex>* vertices) { GetVerticesInternal(cv::ObjectOf(vertices)); }
    void GetCharacters(cv::List<UICharInfo>* characters) { GetCharactersInternal(cv::ObjectOf(characters)); }
    void GetLines(cv::List<UILineInfo>* lines) { GetLinesInternal(cv::ObjectOf(lines)); }
    cv::List<UIVertex>* get_verts();
    cv::List<UICharInfo>* get_characters();
    cv::List<UILineInfo>* get_lines();
    int32_t get_characterCountVisible() { return get_characterCount() - 1; }

private:
    uint32_t PopulateWithError(cv::Str text, const TextGenerationSettings& settings);
    uint32_t PopulateAlways(cv::Str text, const TextGenerationSettings& settings);
    TextGenerationSettings ValidatedSettings(TextGenerationSettings settings) const;

public:
    CV_CLASS(TextGenerator, System::Object, CV_NATIVE(m_Ptr),
             CV_PRIVATE(m_LastString, m_LastSettings, m_HasGenerated, m_LastError, m_VertexList, m_CharacterList,
                        m_LineList, m_VertexListFilled, m_CharacterListFilled, m_LineListFilled),
             CV_FINALIZER(), CV_METHOD_AS(Construct, ".ctor"),
             CV_METHODS(Dispose, Invalidate, Populate, PopulateWithErrors, GetPreferredWidth, GetPreferredHeight,
                        GetVertices, GetCharacters, GetLines, get_verts, get_characters, get_lines,
                        get_characterCountVisible));
};
CV_ASSERT_OFFSET(TextGenerator, m_Ptr, 16)

// --- Culling groups -----------------------------------------------------------------------------
}  // namespace VexraEngine

#undef VEXRA_ROW
