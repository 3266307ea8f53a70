// The native side of VexraEngine.Canvas and VexraEngine.CanvasRenderer: every entry unwraps `this`
// (System.NullReferenceException with an empty message for a null or destroyed component) and
// forwards to the canvas or the renderer; material, texture and mesh arguments may be null. The
// stream calls convert between the UI framework's vertex lists and attribute lists through the
// canvas area's conversion (Runtime/UI/UIVertexStreams.h), filling lists by the list-output rule;
// lists too short for the vertices or indices they are read at are refused before anything is
// written. The sorting order is a signed 16-bit value: a setter's integer is cut to it.
#include "Bindings/BindingsCalls.h"
#include "Bindings/ListOutput.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UIVertexStreams.h"
#include "ScriptingAPI/EngineClasses.h"

// Connects scripts and the canvas system in both directions: property entries call in through two
// unwrapping helpers, and a registered callback calls out to managed code. The vertex stream
// entries take no `this`. They check their lists, let one list decide the element count, size the
// output lists to it and hand raw element pointers to the conversion. Those pointers are cast
// between the managed and the native vertex type, which is sound only while the two layouts agree.
static_assert(sizeof(VexraEngine::UIVertex) == 76 && sizeof(UI::UIVertex) == 76);
// Equal size keeps array steps equal, so vertex 10 starts at byte 760 in both types; equal offsets
// keep the fields in place within a step. A change to one struct must be mirrored in the other or
// the build stops here.
static_assert(offsetof(VexraEngine::UIVertex, color) == offsetof(UI::UIVertex, color) &&
              offsetof(VexraEngine::UIVertex, uv0) == offsetof(UI::UIVertex, uv0) &&
              offsetof(VexraEngine::UIVertex, tangent) == offsetof(UI::UIVertex, tangent));

namespace
{
// As with the other bindings, it takes the address of the entry's `self` and raises for a null or
// destroyed canvas, so the reference returned can be used without a test.
UI::Canvas& SelfCanvas(ScriptingObject* const* self) { return *ScriptingObjectToNative<UI::Canvas>(self); }
// The renderer's counterpart. In the entries that also take a material, texture or mesh, only
// `this` is required to be a live object.
UI::CanvasRenderer& ThisCanvasRenderer(ScriptingObject* const* self) { return *ScriptingObjectToNative<UI::CanvasRenderer>(self); }

// The managed "SendWillRenderCanvases"; nothing while no engine assembly is loaded. The method
// comes from the core table (looked up once a domain load), not by name every frame: the name
// lookup walked the assembly's classes by string and cost about a third of a small UI frame.
void InvokeWillRenderCanvases()
{
    // Fetched from the table on each call and not kept in a static, so the method of a previous
    // domain load is never used.
    ScriptingMethodPtr method = GetCoreScriptingClasses().canvas_SendWillRenderCanvases;
    if (method == nullptr)
        return;
    // Neither an instance nor an argument is added: the managed method is called with nothing but
    // itself.
    ScriptingInvocation invocation(method);
    invocation.Invoke();
}
}  // namespace

// The callback has internal linkage, so this registration is the only way the canvas code can
// reach it. Until it has run, scripts are not told that canvases are about to render.
void InstallUIScriptingHooks() { UI::SetWillRenderCanvasesCallback(&InvokeWillRenderCanvases); }

// --- Canvas ------------------------------------------------------------------------------------

int32_t Canvas_get_renderMode(ScriptingObject* self) { return SelfCanvas(&self).GetRenderMode(); }
// Booleans are returned to scripts as 1 or 0 in a 32-bit integer; the setters accept any non-zero
// value as true.
int32_t Canvas_get_isRootCanvas(ScriptingObject* self) { return SelfCanvas(&self).IsRootCanvas() ? 1 : 0; }
ScriptingObject* Canvas_get_worldCamera(ScriptingObject* self)
{
    return Scripting::WrapperForObject(SelfCanvas(&self).GetCamera());
}
float Canvas_get_scaleFactor(ScriptingObject* self) { return SelfCanvas(&self).GetScaleFactor(); }
void Canvas_set_scaleFactor(ScriptingObject* self, float value) { SelfCanvas(&self).SetScaleFactor(value); }
float Canvas_get_referencePixelsPerUnit(ScriptingObject* self) { return SelfCanvas(&self).GetReferencePixelsPerUnit(); }
void Canvas_set_referencePixelsPerUnit(ScriptingObject* self, float value)
{
    SelfCanvas(&self).SetReferencePixelsPerUnit(value);
}
int32_t Canvas_get_pixelPerfect(ScriptingObject* self) { return SelfCanvas(&self).GetPixelPerfect() ? 1 : 0; }
int32_t Canvas_get_renderOrder(ScriptingObject* self) { return SelfCanvas(&self).GetRenderOrder(); }
// Reads the stored flag directly, while the setter below goes through SetOverrideSorting; code
// that must react to a change belongs in that method.
int32_t Canvas_get_overrideSorting(ScriptingObject* self) { return SelfCanvas(&self).m_OverrideSorting ? 1 : 0; }
void Canvas_set_overrideSorting(ScriptingObject* self, int32_t value) { SelfCanvas(&self).SetOverrideSorting(value != 0); }
int32_t Canvas_get_sortingOrder(ScriptingObject* self) { return SelfCanvas(&self).GetSortingOrder(); }
void Canvas_set_sortingOrder(ScriptingObject* self, int32_t value)
{
    // Only the low 16 bits survive: 32767 is kept, 32768 becomes -32768 and 40000 becomes 40000 -
    // 65536 = -25536. A script that reads the property back sees the cut value.
    SelfCanvas(&self).SetSortingOrder(static_cast<int16_t>(value));
}
int32_t Canvas_get_sortingLayerID(ScriptingObject* self) { return SelfCanvas(&self).GetSortingLayerID(); }
// Unlike the sorting order, the layer ID keeps its full 32 bits.
void Canvas_set_sortingLayerID(ScriptingObject* self, int32_t value) { SelfCanvas(&self).SetSortingLayerID(value); }
int32_t Canvas_get_targetDisplay(ScriptingObject* self) { return SelfCanvas(&self).GetTargetDisplay(); }
ScriptingObject* Canvas_get_rootCanvas(ScriptingObject* self)
{
    // GetRootCanvas returns a reference, so there is always a canvas to wrap.
    return Scripting::WrapperForObject(&SelfCanvas(&self).GetRootCanvas());
}
ScriptingObject* Canvas_GetDefaultCanvasMaterial()
{
    // A static property on the script side, so there is no `this` to unwrap; the same holds for
    // the ETC1 variant below.
    return Scripting::WrapperForObject(UI::Canvas::GetDefaultCanvasMaterial());
}
ScriptingObject* Canvas_GetETC1SupportedCanvasMaterial()
{
    return Scripting::WrapperForObject(UI::Canvas::GetETC1SupportedCanvasMaterial());
}

// --- CanvasRenderer ----------------------------------------------------------------------------

void CanvasRenderer_INTERNAL_CALL_SetColor(ScriptingObject* self, const ColorRGBAf* color) { ThisCanvasRenderer(&self).SetColor(*color); }
void CanvasRenderer_INTERNAL_CALL_GetColor(ScriptingObject* self, ColorRGBAf* color) { *color = ThisCanvasRenderer(&self).GetColor(); }
void CanvasRenderer_INTERNAL_CALL_EnableRectClipping(ScriptingObject* self, const Rectf* rect)
{
    // The rectangle is passed by value of its slot, in whatever space the renderer expects;
    // nothing is converted here.
    ThisCanvasRenderer(&self).EnableRectClipping(*rect);
}
void CanvasRenderer_DisableRectClipping(ScriptingObject* self) { ThisCanvasRenderer(&self).DisableRectClipping(); }
void CanvasRenderer_set_hasPopInstruction(ScriptingObject* self, int32_t value) { ThisCanvasRenderer(&self).SetHasPopInstruction(value != 0); }
int32_t CanvasRenderer_get_materialCount(ScriptingObject* self) { return ThisCanvasRenderer(&self).GetMaterialCount(); }
// The count is not checked here, and neither are the indices given to SetMaterial.
void CanvasRenderer_set_materialCount(ScriptingObject* self, int32_t count) { ThisCanvasRenderer(&self).SetMaterialCount(count); }
void CanvasRenderer_SetMaterial(ScriptingObject* self, ScriptingObject* material, int32_t index)
{
    // NativeOrNull lets a null material through as a null pointer instead of raising, so a script
    // can empty a slot this way.
    ThisCanvasRenderer(&self).SetMaterial(NativeOrNull<::Material>(material), index);
}
void CanvasRenderer_set_popMaterialCount(ScriptingObject* self, int32_t count) { ThisCanvasRenderer(&self).SetPopMaterialCount(count); }
void CanvasRenderer_SetPopMaterial(ScriptingObject* self, ScriptingObject* material, int32_t index)
{
    // Pop materials have a count and index of their own, separate from those of the ordinary
    // materials.
    ThisCanvasRenderer(&self).SetPopMaterial(NativeOrNull<::Material>(material), index);
}
void CanvasRenderer_SetTexture(ScriptingObject* self, ScriptingObject* texture)
{
    ThisCanvasRenderer(&self).SetTexture(NativeOrNull<::Texture>(texture));
}
void CanvasRenderer_SetAlphaTexture(ScriptingObject* self, ScriptingObject* texture)
{
    ThisCanvasRenderer(&self).SetAlphaTexture(NativeOrNull<::Texture>(texture));
}
// A null mesh is handed on as null and does not raise, as with the materials and textures above.
void CanvasRenderer_SetMesh(ScriptingObject* self, ScriptingObject* mesh) { ThisCanvasRenderer(&self).SetMesh(NativeOrNull<::Mesh>(mesh)); }
void CanvasRenderer_Clear(ScriptingObject* self) { ThisCanvasRenderer(&self).Clear(); }
int32_t CanvasRenderer_get_cull(ScriptingObject* self) { return ThisCanvasRenderer(&self).GetCull() ? 1 : 0; }
void CanvasRenderer_set_cull(ScriptingObject* self, int32_t value) { ThisCanvasRenderer(&self).SetCull(value != 0); }
int32_t CanvasRenderer_get_absoluteDepth(ScriptingObject* self) { return ThisCanvasRenderer(&self).GetAbsoluteDepth(); }
int32_t CanvasRenderer_get_hasMoved(ScriptingObject* self) { return ThisCanvasRenderer(&self).GetHasMoved() ? 1 : 0; }

// --- Vertex streams ----------------------------------------------------------------------------

namespace
{
using ListOutput::ListOf;
using ManagedVertex = VexraEngine::UIVertex;
// Shortens the managed list type for the helpers below. These are the scripts' own lists, not
// copies, so resizing one is seen by the caller.
template <class T>
using List = System::Collections::Generic::List<T>;

// The attribute lists of one call, each checked not null.
struct AttributeLists
{
    // References into the scripts' lists, valid for the length of one call and owning nothing. The
    // member order matters to ListsOf, which fills them by position: uv0 and uv1 share a type, as
    // do positions and normals, so swapping either pair would still compile.
    List<Vector3f>& positions;
    List<ColorRGBA32>& colors;
    List<Vector2f>& uv0;
    List<Vector2f>& uv1;
    List<Vector3f>& normals;
    List<Vector4f>& tangents;
};
// Gathers the six lists and checks them all before the caller resizes or reads one.
AttributeLists ListsOf(ScriptingObject* positions, ScriptingObject* colors, ScriptingObject* uv0S,
                       ScriptingObject* uv1S, ScriptingObject* normals, ScriptingObject* tangents)
{
    // Braced initialisers are evaluated from left to right, so when several lists are null the
    // first in this order is the one reported.
    return {ListOf<Vector3f>(positions, "positions"), ListOf<ColorRGBA32>(colors, "colors"),
            ListOf<Vector2f>(uv0S, "uv0S"),           ListOf<Vector2f>(uv1S, "uv1S"),
            ListOf<Vector3f>(normals, "normals"),     ListOf<Vector4f>(tangents, "tangents")};
}

template <class T>
size_t CountOf(const List<T>& list)
{
    // Counts the elements in use, which can be fewer than the backing array has room for.
    return static_cast<size_t>(list._size);
}
}  // namespace

// Takes interleaved vertices apart into six parallel lists, one element per vertex in each.
void CanvasRenderer_SplitUIVertexStreamsInternal(ScriptingObject* verts, ScriptingObject* positions,
                                                 ScriptingObject* colors, ScriptingObject* uv0S, ScriptingObject* uv1S,
                                                 ScriptingObject* normals, ScriptingObject* tangents)
{
    auto& vertices = ListOf<ManagedVertex>(verts, "verts");
    // Done before the first Resize, so a null list raises while the other lists still have their
    // old contents.
    const AttributeLists lists = ListsOf(positions, colors, uv0S, uv1S, normals, tangents);
    const int32_t count = vertices._size;
    // The order here is positions, normals, colors, uv0, uv1, tangents, which is not that of
    // AttributeLists. Every list is set to the vertex count: 6 vertices leave each with 6
    // elements, whatever it held before, and an empty vertex list leaves them all with none.
    const UI::UIVertexStreamsOut out{ListOutput::Resize(lists.positions, count), ListOutput::Resize(lists.normals, count),
                                     ListOutput::Resize(lists.colors, count),    ListOutput::Resize(lists.uv0, count),
                                     ListOutput::Resize(lists.uv1, count),       ListOutput::Resize(lists.tangents, count)};
    // Reads the managed vertices in place through the native type; the layout asserts at the top
    // are what allow this cast.
    UI::SplitUIVertexStreams(reinterpret_cast<const UI::UIVertex*>(ListOutput::Elements(vertices)),
                             static_cast<size_t>(count), out);
}

void CanvasRenderer_SplitIndiciesStreamsInternal(ScriptingObject* verts, ScriptingObject* indices)
{
    // Only the length of the vertex list is used; no vertex is read. Four vertices give an index
    // list of length 4.
    const int32_t count = ListOf<ManagedVertex>(verts, "verts")._size;
    // Checked before the Resize below, so a null index list raises with nothing changed.
    auto& indexList = ListOf<int32_t>(indices, "indices");
    UI::FillSequentialIndices(ListOutput::Resize(indexList, count), static_cast<size_t>(count));
}

// The reverse of the split: builds one vertex for each entry of the index list. Attributes may be
// shared, so 4 positions with 6 indices give 6 vertices.
void CanvasRenderer_CreateUIVertexStreamInternal(ScriptingObject* verts, ScriptingObject* positions,
                                                 ScriptingObject* colors, ScriptingObject* uv0S, ScriptingObject* uv1S,
                                                 ScriptingObject* normals, ScriptingObject* tangents,
                                                 ScriptingObject* indices)
{
    auto& vertices = ListOf<ManagedVertex>(verts, "verts");
    const AttributeLists lists = ListsOf(positions, colors, uv0S, uv1S, normals, tangents);
    auto& indexList = ListOf<int32_t>(indices, "indices");
    // Each pointer is paired with its own list's count because the lists may differ in length; the
    // index check needs every count to find the shortest reach. The order is again positions,
    // normals, colors, uv0, uv1, tangents.
    const UI::UIVertexStreamsIn streams{
        ListOutput::Elements(lists.positions), CountOf(lists.positions), ListOutput::Elements(lists.normals),
        CountOf(lists.normals),                ListOutput::Elements(lists.colors), CountOf(lists.colors),
        ListOutput::Elements(lists.uv0),       CountOf(lists.uv0),                 ListOutput::Elements(lists.uv1),
        CountOf(lists.uv1),                    ListOutput::Elements(lists.tangents), CountOf(lists.tangents),
    };
    // The index list, not an attribute list, decides how many vertices are written.
    const int32_t count = indexList._size;
    const int32_t* indexElements = ListOutput::Elements(indexList);
    // Gives the place of an offending entry in the index list, or a negative value when there is
    // none. Indices 0, 1, 7 with lists of 4 elements give 2, and the message names index 7 at 2.
    const ptrdiff_t bad = UI::FindIndexOutsideStreams(streams, indexElements, static_cast<size_t>(count));
    // Raised before the vertex list is resized, so a failed call leaves the script's vertices as
    // they were.
    if (bad >= 0)
        Scripting::RaiseIndexOutOfRangeException("Index %d (at %d of the index list) is outside the attribute lists",
                                                 indexElements[bad], static_cast<int32_t>(bad));
    // Written straight into the vertex list: its array holds UI vertices, so it is none of the
    // attribute lists' arrays, and every index was checked above.
    ManagedVertex* out = ListOutput::Resize(vertices, count);
    // The list was resized to the index count, so earlier vertices are replaced and not appended
    // to. The cast to the native vertex type rests on the layout asserts, as in the split.
    UI::CreateUIVertexStream(streams, indexElements, static_cast<size_t>(count), reinterpret_cast<UI::UIVertex*>(out));
}
