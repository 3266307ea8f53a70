#pragma once
// The sprite widget: a Graphic that draws its sprite in one of four modes.
//
// - Stretch: one quad over the drawing rectangle (the rect less the sprite's transparent padding,
//   optionally shrunk to the sprite's aspect about the pivot).
// - NineSlice: the sprite's borders kept at their size, the edges and centre stretched (up to 9
//   quads; the centre only with drawCentre). A sprite without border draws a stretched quad.
// - TileRepeat: the inside of the borders repeated; a border-less, unpacked, repeat-wrapped sprite
//   is one quad whose uvs let the texture repeat. More than 65000 vertices of tiles is logged and
//   the tiles are enlarged until the image fits.
// - PartialFill: a part of the sprite across x or y or swept about a corner, an edge's midpoint
//   or the centre (fillShape, fillFraction, sweepClockwise, fillStart).
//
//     image->set_sourceSprite(sprite);          // the same sprite again marks nothing
//     image->set_drawMode(ImageDrawMode::NineSlice);
//
// The image is a layout size source (its sprite's size, or the border's least size for sliced and
// tiled images) and a hit filter: with alphaHitTestMinimumThreshold above 0 a hit needs that much
// sprite alpha under the pointer (above 1 nothing hits; an unreadable texture logs and accepts).
// The geometry builders share class-wide scratch arrays: main thread only (asserted).
#include <cstdint>

#include "ScriptingAPI/ComponentMenuAttribute.h"
#include "ScriptingAPI/CameraClasses.h"
#include "ScriptingAPI/MarkerClasses.h"
#include "UI/Graphics/MaskedGraphic.h"
#include "UI/Layout/LayoutQueries.h"

namespace VexraEngine::UI
{
enum class ImageDrawMode : int32_t
{
    Stretch = 0,
    NineSlice = 1,
    TileRepeat = 2,
    PartialFill = 3,
};
CV_ENUM(ImageDrawMode)

// What fillStart means for each shape (corners in quad order: 0 bottom-left, 1 top-left,
// 2 top-right, 3 bottom-right): AcrossX 0 left, 1 right; AcrossY 0 bottom, 1 top; QuarterSweep
// the corner swept about; HalfSweep the edge whose midpoint is the centre (0 bottom, 1 left,
// 2 top, 3 right); FullSweep the start line's direction (0 bottom, 1 right, 2 top, 3 left).
enum class FillShape : int32_t
{
    AcrossX = 0,
    AcrossY = 1,
    QuarterSweep = 2,
    HalfSweep = 3,
    FullSweep = 4,
};
CV_ENUM(FillShape)

class Image : public MaskedGraphic, public ILayoutSizeSource, public ICanvasHitFilter
{
public:
    // The tiled mode's geometry limit, kept below the mesh's 64999 vertices by the cap.
    static constexpr int64_t kMaxTileVertices = 65000;

    Sprite* sourceSprite = nullptr;
    Sprite* swapSprite = nullptr;
    ImageDrawMode drawMode = ImageDrawMode::Stretch;
    bool keepSpriteAspect = false;
    bool drawCentre = true;
    FillShape fillShape = FillShape::FullSweep;
    float fillFraction = 1.0f;
    bool sweepClockwise = true;
    int32_t fillStart = 0;
    float alphaHitTestMinimumThreshold = 0.0f;

    void Construct();
    System::Object* CvObject() noexcept override { return this; }

    Sprite* get_sourceSprite() const { return sourceSprite; }
    void set_sourceSprite(Sprite* value);
    // The sprite drawn: the swap sprite while it is alive.
    Sprite* get_swapSprite() { return ActiveSprite(); }
    void set_swapSprite(Sprite* value);
    ImageDrawMode get_drawMode() const { return drawMode; }
    void set_drawMode(ImageDrawMode value);
    bool get_keepSpriteAspect() const { return keepSpriteAspect; }
    void set_keepSpriteAspect(bool value);
    bool get_drawCentre() const { return drawCentre; }
    void set_drawCentre(bool value);
    FillShape get_fillShape() const { return fillShape; }
    // A new shape starts from fillStart 0.
    void set_fillShape(FillShape value);
    float get_fillFraction() const { return fillFraction; }
    // Clamped to [0, 1].
    void set_fillFraction(float value);
    bool get_sweepClockwise() const { return sweepClockwise; }
    void set_sweepClockwise(bool value);
    int32_t get_fillStart() const { return fillStart; }
    void set_fillStart(int32_t value);
    float get_alphaHitTestMinimumThreshold() const { return alphaHitTestMinimumThreshold; }
    void set_alphaHitTestMinimumThreshold(float value) { alphaHitTestMinimumThreshold = value; }
    // The former form of the threshold: the greatest alpha that still misses.
    float get_eventAlphaThreshold() const { return 1.0f - alphaHitTestMinimumThreshold; }
    void set_eventAlphaThreshold(float value) { alphaHitTestMinimumThreshold = 1.0f - value; }

    Sprite* ActiveSprite();
    bool HasBorder();
    // The sprite's pixels per unit over the canvas's reference pixels per unit (100 each without).
    float PixelsPerUnit();
    // The border (left, bottom, right, top) scaled from the own rect to r, then shrunk so that the
    // two borders of an axis do not overlap inside r.
    Vector4f AdjustedBorders(Vector4f border, const Rectf& r);
    // The active sprite's border in canvas units, adjusted for r.
    Vector4f AdjustedSpriteBorders(const Rectf& r);

    Material* get_Material() override;
    static Material* SplitAlphaDefaultMaterial();
    Texture* DrawTexture() override;
    void ApplyMaterial() override;
    // Anchors together and the size delta at the sprite's size in canvas units.
    void SizeToContent() override;
    void OnPopulateMesh(VertexHelper* builder) override;
    using Graphic::OnPopulateMesh;

    void ComputeInputHorizontal() override {}
    void ComputeInputVertical() override {}
    float GetWidthMin() override { return 0.0f; }
    float GetWidthPreferred() override { return PreferredSize(0); }
    float GetWidthFlexible() override { return -1.0f; }
    float GetHeightMin() override { return 0.0f; }
    float GetHeightPreferred() override { return PreferredSize(1); }
    float GetHeightFlexible() override { return -1.0f; }
    int32_t GetPriority() override { return 0; }

    bool IsHitLocationValid(Vector2f screenPoint, Camera* eventCamera) override;

    void OnBeforeSerialize() {}
    // Out-of-range fill settings of stored data come back in range.
    void OnAfterDeserialize();

    // The geometry builders (the shared scratch arrays; each clears the target first).
    void BuildStretched(VertexHelper* target, bool keepAspect);
    void BuildNineSliced(VertexHelper* target);
    void BuildTiled(VertexHelper* target);
    void BuildFilled(VertexHelper* target, bool keepAspect);
    // The opaque part of the sprite over the drawing rect: xLo, yLo, xHi, yHi.
    Vector4f DrawingRect(bool keepAspect);

    CV_CLASS(Image, MaskedGraphic,
             CV_FIELD(sourceSprite, {cv::kFieldAttrPublic, "m_Frame"}),
             CV_NONSERIALIZED(swapSprite),
             CV_SERIALIZED(drawMode, keepSpriteAspect, drawCentre, fillShape, fillFraction, sweepClockwise, fillStart),
             CV_NONSERIALIZED(alphaHitTestMinimumThreshold), CV_METHOD_AS(Construct, ".ctor"),
             CV_METHODS(OnBeforeSerialize, OnAfterDeserialize), VEXRA_SERIALIZATION_CALLBACKS,
             CV_INTERFACES(ILayoutSizeSource, ICanvasHitFilter), VEXRA_COMPONENT_MENU("UI/Image", 11));

private:
    float PreferredSize(int axis);
    Vector2f MapToSpriteSpace(Vector2f point, const Rectf& r);
};
}  // namespace VexraEngine::UI
