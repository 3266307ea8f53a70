#pragma once
// The kit's widget: a rectangle of the interface drawn in a colour (its alpha is the colour's),
// with a depth that orders it among its panel's widgets, a pivot (0..8, top-left to
// bottom-right, row by row) that anchors the rectangle at the transform, and a width and height
// of at least kMinSize. Every change that alters what is drawn counts in `changeCount`, which the
// panel's draw calls read to know they must be rebuilt. An enabled widget belongs to the nearest
// panel at or above its object (`get_panel`), which draws it: its material (none: nothing drawn),
// its texture (none: the material's) and the quads `OnFill` gives in the widget's own space. After
// the panel wrote a widget's quads into its draw call (positions, texture coordinates, colours), it
// runs the widget's post-fill callback (`onPostFill`, a multicast delegate) with the index of the
// widget's first vertex in those lists, so that a widget can change what it just wrote (a grid of
// quads recoloured cell by cell). Main thread only.
#include <cstdint>
#include <vector>

#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/RenderingClasses.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/NGUI/UIRect.h"

namespace NGUI
{
class UIPanel;

// One quad of a widget's geometry: the rectangle in the widget's space, its texture coordinates
// (0..1, from the texture's bottom; `rotated`: a glyph stored turned, its left edge along the
// texture's bottom) and a tint over the widget's colour.
struct SpriteQuad
{
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
    bool rotated = false;
    ColorRGBAf tint = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
};

class UIWidget : public UIRect
{
public:
    // (widget, index of its first vertex in the lists, positions, texture coordinates, colours).
    using PostFill = cv::Delegate<void(UIWidget* widget, int32_t bufferOffset, cv::List<Vector3f>* verts,
                                       cv::List<Vector2f>* uvs, cv::List<ColorRGBA32>* cols)>;
    enum Pivot : int32_t
    {
        kTopLeft,
        kTop,
        kTopRight,
        kLeft,
        kCenter,
        kRight,
        kBottomLeft,
        kBottom,
        kBottomRight,
    };
    static constexpr int32_t kMinSize = 2;

    ColorRGBAf mColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    int32_t mPivot = kCenter;
    int32_t mWidth = 100;
    int32_t mHeight = 100;
    int32_t mDepth = 0;
    int32_t changeCount = 0;
    // The panel drawing the widget (none while disabled; kept as its base, `get_panel` gives it)
    // and the change count it last drew.
    VexraEngine::MonoBehaviour* mPanel = nullptr;
    int32_t drawnChangeCount = -1;
    // Where the panel last filled the widget: three corners of its rectangle (bottom-left,
    // bottom-right, top-left) in the panel's space, x, y and z each; valid only with
    // `drawnPlaced`. A moved transform whose corners stay within a thousandth of a unit of these
    // (its panel moved with it) is no move on the panel (kept for a widget without a material too,
    // whose move on the panel rebuilds in case it has one since).
    float drawnCorners[9] = {};
    bool drawnPlaced = false;
    // Run by the panel after it wrote the widget's quads (none: nothing runs). Not stored with the
    // widget: its users add themselves when enabled and remove themselves when disabled.
    PostFill* onPostFill = nullptr;

    float get_alpha() const override { return mColor.a; }
    void set_alpha(float value) override;
    ColorRGBAf get_color() const { return mColor; }
    void set_color(const ColorRGBAf& value);
    // The alphas of the widgets above this one, up to its panel, multiplied: a group widget's alpha
    // dims every widget it holds, as its panel's does (1 without an engine object). A change of a
    // widget's alpha marks the widgets below it for a refill.
    float GetParentAlpha();
    int32_t get_depth() const { return mDepth; }
    void set_depth(int32_t value);
    int32_t get_pivot() const { return mPivot; }
    // A pivot outside 0..8 is refused (the widget keeps its pivot).
    // A new pivot moves the widget so that its rectangle stays where it was.
    void set_pivot(int32_t value);
    int32_t get_width() const { return mWidth; }
    void set_width(int32_t value) { SetDimensions(value, mHeight); }
    int32_t get_height() const { return mHeight; }
    void set_height(int32_t value) { SetDimensions(mWidth, value); }
    // Each side raised to kMinSize at least.
    void SetDimensions(int32_t width, int32_t height);
    // The pivot as a fraction of the size from the bottom-left: (0, 1) top-left .. (1, 0)
    // bottom-right.
    Vector2f get_pivotOffset() const;
    // The rectangle in the widget's own space: left, bottom, right, top.
    Vector4f get_drawingDimensions() const;
    // Whole-unit placement: the local position rounded, the local scale 1 (its sign kept).
    // Sprites and labels first take their content's size.
    virtual void MakePixelPerfect();
    void MarkAsChanged() { ++changeCount; }
    UIPanel* get_panel() const;
    // What the panel draws the widget with: none by default.
    virtual VexraEngine::Material* get_material() { return nullptr; }
    // The texture drawn with the material; none (the default): the material's own main texture.
    virtual VexraEngine::Texture* get_mainTexture() { return nullptr; }
    // The colour the panel draws the widget's quads with (before the alphas above it): its colour
    // by default.
    virtual ColorRGBAf GetDrawColor() const { return mColor; }
    // The widget's quads in its own space (none by default).
    virtual void OnFill(std::vector<SpriteQuad>& quads) { quads.clear(); }
    // Whether what the widget last filled went stale without a change of its own (a label's
    // glyphs after its font's texture was rebuilt).
    virtual bool IsFillStale() const { return false; }
    // Joins the nearest panel at or above the object, and leaves it.
    void OnEnable();
    void OnDisable();
    // A new parent may bring another nearest panel: an enabled widget moves to it (or leaves its
    // panel when none is above). A copy is enabled before it is parented (the kit's add-child),
    // so this is where it joins the panel of its parent.
    void OnTransformParentChanged();

    CV_CLASS(UIWidget, UIRect, CV_SERIALIZED(mColor, mPivot, mWidth, mHeight, mDepth),
             CV_NONSERIALIZED(changeCount, mPanel, drawnChangeCount, onPostFill), CV_NATIVE(drawnCorners, drawnPlaced),
             CV_METHODS(get_alpha, set_alpha, get_color, set_color, get_depth, set_depth, get_pivot, set_pivot,
                        get_width, set_width, get_height, set_height, SetDimensions, MakePixelPerfect, OnEnable,
                        OnDisable));

protected:
    // Stores a setting and marks the widget changed when it differs.
    void ChangeSetting(int32_t& setting, int32_t value);
};
}  // namespace NGUI
