#pragma once
// The UI kit's panel: it draws the enabled widgets at or below its object that have no nearer
// panel. The widgets are sorted by depth (equal depths keep the order they joined in) and each run
// of neighbours sharing a material and a texture becomes one draw call (`UIDrawCall`): one mesh,
// material and texture for a canvas renderer under the panel's canvas, a canvas the panel adds to
// its own object, sorted among the other panels' canvases by the panel's depth. The draw calls are
// rebuilt in `LateUpdate` when a widget joined or left, changed (its `changeCount`) or moved on the
// panel, or when the panel's alpha or clipping mode changed; otherwise nothing is touched. A
// rebuild fills again only the draw calls whose widgets changed, moved, joined or left (all of them
// after an alpha or clipping mode change); the others keep their geometry and mesh. A moved widget
// is one whose transform changed; after the panel's scroll view moved the panel's object with its
// widgets (`MarkMovedWithWidgets`), only one whose rectangle's corners in the panel's space moved
// by more than a thousandth of a unit since its fill: a drag refills nothing.
//
// A change of the clip's rectangle alone (its offset, as a scroll view moves, its softness or
// `SetRect`) fills nothing either: the next `LateUpdate` hands every draw call the new clip
// (`UIDrawCall::ApplyClip`, counted in `clipUpdateCount`), or the rebuild does when one is due.
//
// Alpha (0 to 1) multiplies into every widget's colour; it also still goes to the alpha of the
// material colour ("_Color") of the plain renderers below the panel (inactive ones too), which the
// game's fade covers are drawn with. Not a number is stored as 0 (a ratio over a maximum of 0
// upstream would otherwise reach every renderer).
//
// Clipping: none (0), soft clip (3) or constrain-but-do-not-clip (4; nothing is cut). A soft clip
// cuts every draw call to the clip region, `SetRect`'s centre and size moved by the clip offset
// (`finalClipRegion`), through the renderers' rect clipping. The edge is hard: the softness is
// kept but not drawn yet. Main thread only.
#include <cstdint>
#include <vector>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/NGUINamespace.h"
#include "Kits/NGUI/UIDrawCall.h"
#include "Kits/NGUI/UIWidget.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace NGUI
{

class UIPanel : public VexraEngine::MonoBehaviour
{
public:
    enum Clipping : int32_t
    {
        kNoClipping = 0,
        kSoftClip = 3,
        kConstrainButDontClip = 4,
    };

    float mAlpha = 1.0f;
    int32_t mDepth = 0;
    int32_t mClipping = kNoClipping;
    // Centre (x, y) and size (z, w) of the clip before the offset.
    Vector4f mClipRange = Vector4f(0.0f, 0.0f, 300.0f, 200.0f);
    Vector2f mClipOffset = Vector2f(0.0f, 0.0f);
    Vector2f mClipSoftness = Vector2f(4.0f, 4.0f);
    // A soft-clipping panel keeps the content it constrains inside its soft border.
    bool softBorderPadding = true;
    cv::List<UIWidget*>* widgets = nullptr;
    cv::List<UIDrawCall*>* drawCalls = nullptr;
    bool mRebuild = true;
    // The alpha or the clipping mode changed: every draw call fills again (else only those of a
    // changed, moved, joined or left widget).
    bool mRefillAll = true;
    // The clip's rectangle (offset, softness, centre or size) changed since the draw calls got it.
    bool mClipMoved = false;
    // The panel's scroll view moved the panel's object with its widgets since the last update.
    bool mMovedWithWidgets = false;
    // How often the draw calls were rebuilt, and how often only their clip was updated.
    int32_t rebuildCount = 0;
    int32_t clipUpdateCount = 0;

    UIPanel();
    float get_alpha() const { return mAlpha; }
    // Clamped to 0..1, passed to the plain renderers below and marked for a rebuild when it changed.
    void set_alpha(float value);
    int32_t get_depth() const { return mDepth; }
    // Re-sorts the panel's canvas among the others.
    void set_depth(int32_t value);
    int32_t get_clipping() const { return mClipping; }
    // An unknown mode is refused (the panel keeps its clipping).
    void set_clipping(int32_t value);
    Vector2f get_clipOffset() const { return mClipOffset; }
    void set_clipOffset(Vector2f value);
    Vector2f get_clipSoftness() const { return mClipSoftness; }
    void set_clipSoftness(Vector2f value);
    // The clip's centre and size; sizes below 2 are raised to 2.
    void SetRect(float x, float y, float width, float height);
    Vector4f get_baseClipRegion() const { return mClipRange; }
    // The clip's centre moved by the offset, and its size.
    Vector4f get_finalClipRegion() const;
    bool get_hasClipping() const { return mClipping == kSoftClip; }
    // The offset that brings the content rectangle (min, max, in the panel's space) inside the
    // final clip region (less the softness on each side when the panel soft-clips and keeps its
    // soft border), as NGUIMath::ConstrainRect gives it.
    Vector2f CalculateConstrainOffset(Vector2f min, Vector2f max);
    // The same rule on a given region (centre x, y, width, height) in place of the clip region.
    Vector2f ConstrainOffsetWithin(Vector4f region, Vector2f min, Vector2f max);
    // The clip's size when the panel clips; else the screen's in interface units of the root
    // above the panel (the screen's pixels without one).
    Vector2f GetWindowSize();

    void AddWidget(UIWidget* widget);
    void RemoveWidget(UIWidget* widget);
    // A widget joined, left, changed or moved on the panel, or the panel's alpha or clipping mode
    // changed.
    bool NeedsRebuild();
    void Rebuild();
    // Hands every draw call the present clip without filling any.
    void UpdateClip();
    // Called by the scroll view on the panel's object after it moved that object: until the next
    // update a widget whose transform changed counts as moved only when its corners moved on the
    // panel (any other change mark counts as a move).
    void MarkMovedWithWidgets() { mMovedWithWidgets = true; }
    void LateUpdate();
    // The stored alpha reaches the renderers when the panel starts.
    void Start();
    void OnEnable();
    // The draw calls' objects go with the panel.
    void OnDisable();

    CV_CLASS(UIPanel, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(mAlpha, mDepth, mClipping, mClipRange, mClipOffset, mClipSoftness, softBorderPadding),
             CV_NONSERIALIZED(widgets, drawCalls, mRebuild, mRefillAll, mClipMoved, mMovedWithWidgets, rebuildCount,
                              clipUpdateCount),
             CV_METHODS(get_alpha, set_alpha, get_depth, set_depth, get_clipping, set_clipping, get_clipOffset,
                        set_clipOffset, get_clipSoftness, set_clipSoftness, SetRect, get_finalClipRegion,
                        CalculateConstrainOffset,
                        GetWindowSize, LateUpdate, Start, OnEnable, OnDisable));

private:
    void ApplyDepth();
    // Whether a widget whose transform changed lies elsewhere on the panel than where it was filled
    // (`toPanel`: the panel's world-to-local matrix).
    static bool MovedOnPanel(UIWidget* widget, const Matrix4x4f& toPanel);
    void ReleaseDrawCalls();
};
}  // namespace NGUI
