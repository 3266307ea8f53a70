#pragma once
// One draw of a panel: the geometry of a run of the panel's widgets that share a material and a
// texture, in the panel's space, drawn through a canvas renderer on a child object of the panel
// (under the panel's canvas, which the cameras that see the panel's layer draw, the UI camera
// among them). The panel fills it (`Begin`, `AddQuad`) and hands it to the engine (`Apply`): the
// renderer gets a mesh of the quads (two triangles each, positions, texture coordinates and
// colours), the material and the texture, and the panel's clip as its rect clipping. Without an
// engine object under the panel (the kit's own tests) it keeps the geometry and draws nothing.
// The draw's object is the panel's: one switched off from outside is shown again at the next
// apply, which the panel makes at its next update (UIPanel::NeedsRebuild).
// Main thread only.
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/NGUINamespace.h"
#include "Kits/NGUI/UIWidget.h"
#include "ScriptingAPI/UIClasses.h"

namespace NGUI
{
class UIDrawCall : public System::Object
{
public:
    VexraEngine::Material* material = nullptr;
    // The run's texture; none: the material's own main texture.
    VexraEngine::Texture* mainTexture = nullptr;
    // The depths of the first and last widget of the run, and how many widgets it holds.
    int32_t depthStart = 0;
    int32_t depthEnd = 0;
    int32_t widgetCount = 0;
    // The run's widgets in draw order (those that gave no quads too).
    cv::List<UIWidget*>* widgets = nullptr;
    cv::List<Vector3f>* verts = nullptr;
    cv::List<Vector2f>* uvs = nullptr;
    cv::List<ColorRGBA32>* cols = nullptr;
    cv::List<int32_t>* indices = nullptr;
    // The clip the renderer cuts with, in the panel's space (x, y, width, height); clipped false:
    // nothing is cut.
    bool clipped = false;
    Rectf clipRect;
    // The panel's clip softness (kept, not drawn: the renderers' rect clipping has a hard edge).
    Vector2f clipSoftness = Vector2f(0.0f, 0.0f);
    // How often the geometry was filled, and how often the engine side was given it.
    int32_t fillCount = 0;
    int32_t applyCount = 0;
    VexraEngine::GameObject* mObject = nullptr;
    VexraEngine::CanvasRenderer* mRenderer = nullptr;
    VexraEngine::Mesh* mMesh = nullptr;

    UIDrawCall();
    // Empties the geometry for a new run of that material and texture.
    void Begin(VexraEngine::Material* runMaterial, VexraEngine::Texture* runTexture, int32_t depth);
    // One quad: corners (x0, y0)-(x1, y1) in the panel's space, texture rectangle, colour.
    void AddQuad(const Vector3f corners[4], const Vector2f texCoords[4], ColorRGBA32 color);
    int32_t get_quadCount() const { return verts->get_Count() / 4; }
    // Gives the geometry, material, texture and clip to the renderer on the panel's child object
    // "_UIDrawCall", made on first use under `parent` (none: kept here only), and shows that object
    // again when something switched it off (a list's refresh that hides every child of its root).
    void Apply(VexraEngine::GameObject* parent);
    // The draw's object exists and was switched off from outside: its renderer draws nothing new
    // (the canvas skips inactive renderers) until the panel applies the draw again.
    bool IsSwitchedOff() const;
    // Whether the object is one of the panel's draw objects (for code that walks a panel's
    // children as its own entries).
    static bool IsDrawCallObject(VexraEngine::Transform* child);
    // Gives the renderer the clip alone (none made yet: kept here only).
    void ApplyClip();
    // Destroys the renderer's object and the mesh.
    void Release();

    CV_CLASS(UIDrawCall, System::Object,
             CV_NONSERIALIZED(material, mainTexture, depthStart, depthEnd, widgetCount, widgets, verts, uvs, cols, indices,
                              clipped, clipRect, clipSoftness, fillCount, applyCount, mObject, mRenderer, mMesh));
};
}  // namespace NGUI
