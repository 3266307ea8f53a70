// The sprite widget: its setters' dirty marking, stored data brought back in range, layout sizes
// and sizing to the sprite, the four geometry builders (borders, tiles and their vertex cap,
// fills and sweeps) and the alpha hit test.
#include <cmath>
#include <string>

#include "Bindings/UIEventTests/Tests/UIEventTestSupport.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "UI/Graphics/Image.h"

namespace UIEventTests
{
using namespace VexraEngine::UI;
using VexraEngine::UIVertex;

namespace
{
// An aggregate, so a test braces only the leading fields it needs: {32, 16} keeps 100 pixels per
// unit, no border and an unpacked sprite. The order of the fields is therefore part of every call.
// In border, x and z are the horizontal pair and y and w the vertical one.
struct SpriteShape
{
    float width = 64.0f;
    float height = 64.0f;
    float pixelsPerUnit = 100.0f;
    Vector4f border{0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t settings = 0;  // bit 0: packed
};

// Reads each image's vertices straight from the geometry builder, with no frame drawn. Images sit
// at the origin about a central pivot, so a rect of width w runs from -w/2 to w/2, which is where
// the expected corners come from.
class ImageTest : public UIEventTest
{
protected:
    // A sprite over the whole of a texture of its size.
    VexraEngine::Sprite* MakeSprite(const SpriteShape& shape, ::Texture2D** made = nullptr)
    {
        VexraEngine::Texture2D* managed = Keep(cv::New<VexraEngine::Texture2D>());
        managed->Construct(static_cast<int32_t>(shape.width), static_cast<int32_t>(shape.height), 4, false, false);
        auto* texture = static_cast<::Texture2D*>(Native(managed));
        ::Sprite* sprite = Object::Produce<::Sprite>();
        sprite->Reset();
        sprite->SetName("Sprite");
        m_Made.push_back(sprite->GetInstanceID());
        sprite->SetRect(Rectf(0, 0, shape.width, shape.height));
        sprite->SetBorder(shape.border);
        sprite->SetPixelsToUnits(shape.pixelsPerUnit);
        SpriteRenderData& data = sprite->GetRenderData();
        data.texture = PPtr<::Texture2D>::FromInstanceID(texture->GetInstanceID());
        // The cast assigns just the rectangle part of textureRect. It spans the whole texture, so
        // a fraction of the sprite is the same fraction of the texture's uv.
        static_cast<Rectf&>(data.textureRect) = Rectf(0, 0, shape.width, shape.height);
        data.settingsRaw = shape.settings;
        if (made != nullptr)
            *made = texture;
        return static_cast<VexraEngine::Sprite*>(Wrap(sprite));
    }
    // An image of the size at the origin, under a canvas when given.
    Image* MakeImage(float width, float height, VexraEngine::Sprite* sprite, VexraEngine::Canvas* canvas = nullptr)
    {
        Image* image = MakeGraphicObject<Image>("Image", Vector2f(width, height),
                                                canvas != nullptr ? canvas->get_gameObject() : nullptr);
        image->set_sourceSprite(sprite);
        return image;
    }
    VertexHelper* Build(Image* image) { return BuildGeometry(image); }
    static UIVertex At(VertexHelper* builder, int32_t index) { return VertexAt(builder, index); }
    static bool Dirty(Image* image) { return image->m_GeometryDirty || image->m_MaterialDirty; }
    // Clears both flags by hand, without a rebuild, so that a mark found afterwards can only come
    // from the setters called since.
    static void Clean(Image* image)
    {
        image->m_GeometryDirty = false;
        image->m_MaterialDirty = false;
    }
};

TEST_F(ImageTest, SettersMarkOnlyRealChangesAndKeepTheFillInRange)
{
    VexraEngine::Sprite* sprite = MakeSprite({});
    Image* image = MakeImage(100, 100, sprite);
    EXPECT_FALSE(image->get_UseMeshPath());
    Clean(image);
    image->set_sourceSprite(sprite);
    // Neither the shape nor the fraction has been set on this image before, so these two lines
    // also pin the defaults: a full sweep, filled to 1.
    image->set_fillShape(FillShape::FullSweep);
    image->set_fillFraction(1.0f);
    EXPECT_FALSE(Dirty(image));

    image->set_fillStart(3);
    // Setting the shape it already has must leave the start alone, while a real change of shape
    // puts it back to 0, because a start means a different edge or corner in each shape.
    image->set_fillShape(FillShape::FullSweep);
    EXPECT_EQ(image->get_fillStart(), 3);
    image->set_fillShape(FillShape::QuarterSweep);
    EXPECT_EQ(image->get_fillStart(), 0);
    EXPECT_TRUE(image->m_GeometryDirty);

    image->set_fillFraction(1.5f);
    EXPECT_EQ(image->get_fillFraction(), 1.0f);
    image->set_fillFraction(-0.2f);
    EXPECT_EQ(image->get_fillFraction(), 0.0f);
    // The event threshold is the complement of the hit test minimum: 1 - 0.25 = 0.75. Both numbers
    // are exact in binary, so plain equality holds.
    image->set_eventAlphaThreshold(0.25f);
    EXPECT_EQ(image->get_alphaHitTestMinimumThreshold(), 0.75f);

    // The swap sprite is drawn while alive and its getter answers the sprite drawn.
    VexraEngine::Sprite* swap = MakeSprite({32, 16});
    image->set_swapSprite(swap);
    EXPECT_EQ(image->ActiveSprite(), swap);
    EXPECT_EQ(image->get_swapSprite(), swap);
    // With no swap sprite the getter falls back to the source sprite instead of answering null.
    image->set_swapSprite(nullptr);
    EXPECT_EQ(image->get_swapSprite(), sprite);
}

TEST_F(ImageTest, StoredFillSettingsComeBackInRange)
{
    // The across shapes have starts 0 and 1, the sweeps 0 to 3. A start outside its range goes to
    // 0, not to the nearest valid one: FullSweep with 4 gives 0, not 3. The fraction is clamped
    // instead, so 2 becomes 1 and -1 becomes 0.
    struct Case
    {
        FillShape shape;
        int32_t start;
        float fraction;
        int32_t wantStart;
        float wantFraction;
    } cases[] = {
        {FillShape::AcrossY, 2, 0.5f, 0, 0.5f},   {FillShape::AcrossX, 1, 2.0f, 1, 1.0f},
        {FillShape::QuarterSweep, 3, -1.0f, 3, 0.0f}, {FillShape::FullSweep, 4, 0.3f, 0, 0.3f},
        {FillShape::HalfSweep, -1, 0.3f, 0, 0.3f},
    };
    Image* image = MakeImage(10, 10, nullptr);
    for (const Case& c : cases)
    {
        // Writes the fields directly, as loading would, since the setters would clamp the fraction
        // before OnAfterDeserialize had anything to repair.
        image->fillShape = c.shape;
        image->fillStart = c.start;
        image->fillFraction = c.fraction;
        image->OnAfterDeserialize();
        EXPECT_EQ(image->fillStart, c.wantStart) << static_cast<int>(c.shape) << " " << c.start;
        EXPECT_EQ(image->fillFraction, c.wantFraction) << static_cast<int>(c.shape) << " " << c.start;
    }
}

TEST_F(ImageTest, LayoutSizesFollowTheSpriteAndSizeToContentPinsTheAnchors)
{
    VexraEngine::GameObject* canvasObject = Make("Canvas");
    canvasObject->AddComponent<VexraEngine::RectTransform>();
    VexraEngine::Canvas* canvas = canvasObject->AddComponent<VexraEngine::Canvas>();
    // Equal to the sprite's own pixels per unit, so the ratio is 1 and the preferred size is the
    // sprite's 200 x 100 texels.
    canvas->set_referencePixelsPerUnit(100.0f);
    Image* image = MakeImage(10, 10, MakeSprite({200, 100, 100, Vector4f(10, 20, 30, 40)}), canvas);
    EXPECT_EQ(image->GetWidthPreferred(), 200.0f);
    EXPECT_EQ(image->GetHeightPreferred(), 100.0f);
    EXPECT_EQ(image->GetWidthFlexible(), -1.0f);
    // A nine-slice prefers no more than its borders need: 10 + 30 = 40 across and 20 + 40 = 60 up.
    image->set_drawMode(ImageDrawMode::NineSlice);
    EXPECT_EQ(image->GetWidthPreferred(), 40.0f);
    EXPECT_EQ(image->GetHeightPreferred(), 60.0f);
    // The ratio is the sprite's value over the canvas's, 100 / 50 = 2, and sizes are divided by
    // it, so the 40 of border becomes 20.
    canvas->set_referencePixelsPerUnit(50.0f);
    EXPECT_EQ(image->PixelsPerUnit(), 2.0f);
    EXPECT_EQ(image->GetWidthPreferred(), 20.0f);
    canvas->set_referencePixelsPerUnit(100.0f);

    // Still in nine-slice mode, yet the result is the full sprite size and not the 40 x 60 of the
    // borders.
    image->SizeToContent();
    VexraEngine::RectTransform* rect = image->GetRectTransform();
    EXPECT_EQ(rect->get_sizeDelta(), Vector2f(200.0f, 100.0f));
    // With both anchors at one point the size delta is the rect's actual size, whatever the parent
    // measures.
    EXPECT_EQ(rect->get_anchorMax(), rect->get_anchorMin());

    // An image without a sprite asks for no room in a layout but still draws a plain quad.
    Image* empty = MakeImage(10, 10, nullptr);
    EXPECT_EQ(empty->GetWidthPreferred(), 0.0f);
    EXPECT_EQ(Build(empty)->get_vertexCount(), 4);
}

TEST_F(ImageTest, NineSlicesKeepTheirBordersAndDrawTheCentreOnlyWhenAsked)
{
    Image* image = MakeImage(50, 100, MakeSprite({100, 100, 100, Vector4f(40, 10, 40, 10)}));
    image->set_drawMode(ImageDrawMode::NineSlice);
    // The side borders need 40 + 40 = 80 in a width of 50, so both shrink by 50 / 80 to 25. The
    // vertical pair needs 20 of 100 and stays at 10: each axis is scaled on its own.
    const Vector4f adjusted = image->AdjustedBorders(Vector4f(40, 10, 40, 10), image->SnappedRect());
    EXPECT_EQ(adjusted, Vector4f(25, 10, 25, 10));
    // Nine quads of four vertices. The side borders now meet at x = 0, so the middle column has no
    // width, but its quads are still counted; dropping the centre removes one quad and leaves 32.
    EXPECT_EQ(Build(image)->get_vertexCount(), 36);
    image->set_drawCentre(false);
    VertexHelper* hollow = Build(image);
    ASSERT_EQ(hollow->get_vertexCount(), 32);
    // The first column's bottom quad: from the rect's corner to the adjusted borders.
    EXPECT_EQ(At(hollow, 0).position, Vector3f(-25, -50, 0));
    EXPECT_EQ(At(hollow, 2).position, Vector3f(0, -40, 0));

    // Without a border: the stretched quad over the whole rect, whatever the aspect flag says.
    Image* plain = MakeImage(50, 100, MakeSprite({100, 100}));
    plain->set_drawMode(ImageDrawMode::NineSlice);
    plain->set_keepSpriteAspect(true);
    VertexHelper* quad = Build(plain);
    ASSERT_EQ(quad->get_vertexCount(), 4);
    EXPECT_EQ(At(quad, 0).position, Vector3f(-25, -50, 0));
    EXPECT_EQ(At(quad, 2).position, Vector3f(25, 50, 0));

    // The stretched mode keeps the aspect about the pivot when asked.
    plain->set_drawMode(ImageDrawMode::Stretch);
    // A square sprite in a 50 x 100 rect is limited by the width, giving 50 x 50 centred on the
    // pivot.
    VertexHelper* kept = Build(plain);
    EXPECT_EQ(At(kept, 0).position, Vector3f(-25, -25, 0));
    EXPECT_EQ(At(kept, 2).position, Vector3f(25, 25, 0));
}

TEST_F(ImageTest, TilesRepeatThroughTheTextureOrAsClippedQuadsWithinTheVertexCap)
{
    VexraEngine::Sprite* sprite = MakeSprite({64, 64});
    Image* image = MakeImage(320, 160, sprite);
    image->set_drawMode(ImageDrawMode::TileRepeat);
    // The single quad repeats the sprite through its uv: 320 / 64 = 5 times across and 160 / 64 =
    // 2.5 times up, so the far corner's uv is the inner maximum times those counts.
    const Vector4f inner = VexraEngine::Sprites::DataUtility::GetInnerUV(sprite);
    VertexHelper* single = Build(image);
    ASSERT_EQ(single->get_vertexCount(), 4);
    EXPECT_EQ(At(single, 2).uv0, Vector2f(inner.z * 5.0f, inner.w * 2.5f));

    // A clamped texture: 5 x 3 explicit tiles, the top row half a tile high in place and in uv.
    sprite->get_texture()->set_wrapMode(1);
    // The wrap mode belongs to the texture, so the image is marked by hand before it is built
    // again.
    image->MarkGeometryDirty();
    VertexHelper* tiles = Build(image);
    ASSERT_EQ(tiles->get_vertexCount(), 4 * 15);
    // Vertex 2 of a quad is its top right corner, and the last of the 15 quads is the top right
    // tile whether tiles are laid out by rows or by columns.
    const UIVertex topRight = At(tiles, 4 * 14 + 2);
    EXPECT_EQ(topRight.position, Vector3f(160, 80, 0));
    EXPECT_FLOAT_EQ(topRight.uv0.y, inner.y + (inner.w - inner.y) * 0.5f);
    // A sprite without borders consists of centre alone, so nothing remains to draw.
    image->set_drawCentre(false);
    EXPECT_EQ(Build(image)->get_vertexCount(), 0);
    image->set_drawCentre(true);

    // Tiles of 1 texel on a 3000 x 3000 rect: 9 million quads asked for, cut to what fits.
    Image* huge = MakeImage(3000, 3000, MakeSprite({1, 1, 100, Vector4f(0, 0, 0, 0), 1}));
    huge->set_drawMode(ImageDrawMode::TileRepeat);
    huge->GetRectTransform()->set_sizeDelta(Vector2f(3000, 3000));
    // Must exist before the build, as the warning about the cut is logged while the geometry is
    // made.
    LogCapture log;
    VertexHelper* capped = Build(huge);
    // 65000 vertices make 16250 quads. The rect is square, so each axis gets the whole part of the
    // root, 127, and 4 * 127 * 127 = 64516 stays under the cap.
    const int32_t across = static_cast<int32_t>(std::floor(std::sqrt(16250.0)));
    EXPECT_EQ(capped->get_vertexCount(), 4 * across * across);
    EXPECT_LE(capped->get_vertexCount(), 65000);
    EXPECT_EQ(log.Count(), 1u) << log.Console();
    EXPECT_NE(log.Console().find("Image"), std::string::npos) << log.Console();
}

TEST_F(ImageTest, FillsCutAcrossOrSweepAboutTheirStart)
{
    Image* image = MakeImage(100, 100, MakeSprite({64, 64}));
    image->set_drawMode(ImageDrawMode::PartialFill);
    // A fraction this close to zero gives no geometry at all rather than a sliver.
    image->set_fillFraction(0.0005f);
    EXPECT_EQ(Build(image)->get_vertexCount(), 0);

    image->set_fillShape(FillShape::AcrossX);
    image->set_fillFraction(0.5f);
    // Set after the shape, because changing the shape resets the start. Start 1 fills from the
    // right, so half keeps x from 0 to 50 and the uv begins at 0.5.
    image->set_fillStart(1);
    VertexHelper* half = Build(image);
    ASSERT_EQ(half->get_vertexCount(), 4);
    EXPECT_EQ(At(half, 0).position, Vector3f(0, -50, 0));
    EXPECT_EQ(At(half, 2).position, Vector3f(50, 50, 0));
    EXPECT_EQ(At(half, 0).uv0.x, 0.5f);

    // A quarter of a full sweep from the bottom, clockwise: the lower-left quarter whole.
    image->set_fillShape(FillShape::FullSweep);
    image->set_fillFraction(0.25f);
    VertexHelper* quarter = Build(image);
    ASSERT_EQ(quarter->get_vertexCount(), 4);
    EXPECT_EQ(At(quarter, 0).position, Vector3f(-50, -50, 0));
    EXPECT_EQ(At(quarter, 2).position, Vector3f(0, 0, 0));

    // Nearly full quarter sweeps: whole when the direction and the corner agree, else cut.
    image->set_fillShape(FillShape::QuarterSweep);
    image->set_fillFraction(0.9995f);
    struct Case
    {
        bool clockwise;
        int32_t start;
        bool whole;
    } cases[] = {{true, 1, true}, {false, 0, true}, {true, 0, false}, {false, 3, false}};
    for (const Case& c : cases)
    {
        image->set_sweepClockwise(c.clockwise);
        image->set_fillStart(c.start);
        VertexHelper* swept = Build(image);
        // Whole and cut sweeps both come out as one quad, so the vertex count cannot tell them
        // apart and the area has to.
        ASSERT_EQ(swept->get_vertexCount(), 4);
        float area = 0.0f;  // the quad's area by the shoelace formula
        for (int32_t i = 0; i < 4; ++i)
        {
            const Vector3f a = At(swept, i).position;
            const Vector3f b = At(swept, (i + 1) % 4).position;
            area += a.x * b.y - b.x * a.y;
        }
        // The sum is twice the signed area, and fabs drops the sign the winding gives. A whole
        // quad has corners at exactly 50 or -50, so 10000 is reached without rounding and the
        // exact comparison is sound.
        EXPECT_EQ(std::fabs(area) / 2.0f == 10000.0f, c.whole) << c.clockwise << " " << c.start << " " << area;
    }

    // A start out of range (the setter takes any number) picks a corner all the same.
    for (FillShape shape : {FillShape::QuarterSweep, FillShape::HalfSweep, FillShape::FullSweep})
    {
        image->set_fillShape(shape);
        // Follows the shape for the same reason as above: a later change of shape would replace -7
        // with 0.
        image->set_fillStart(-7);
        image->set_fillFraction(0.6f);
        EXPECT_GT(Build(image)->get_vertexCount(), 0) << static_cast<int>(shape);
    }
}

TEST_F(ImageTest, TheAlphaTestReadsTheSpriteUnderThePointer)
{
    ::Texture2D* native = nullptr;
    VexraEngine::Sprite* sprite = MakeSprite({4, 4}, &native);
    VexraEngine::Texture2D* texture = sprite->get_texture();
    // The two left columns are transparent and the two right ones opaque. At 40 units for 4
    // texels, x = -15 falls at (-15 + 20) / 10 = 0.5, in column 0, and x = 15 at 3.5, in column 3.
    // The rows are alike, so y does not matter.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            texture->SetPixel(x, y, ColorRGBAf(1, 1, 1, x < 2 ? 0.0f : 1.0f));
    texture->Apply(false, false);
    Image* image = MakeImage(40, 40, sprite);
    const Vector2f transparent(-15, 0);
    const Vector2f opaque(15, 0);
    // Until a threshold is set, alpha is ignored and a transparent point still counts as a hit.
    EXPECT_TRUE(image->IsHitLocationValid(transparent, nullptr));
    image->set_alphaHitTestMinimumThreshold(0.5f);
    EXPECT_FALSE(image->IsHitLocationValid(transparent, nullptr));
    EXPECT_TRUE(image->IsHitLocationValid(opaque, nullptr));
    // No alpha can reach 1.5, so even an opaque point is refused.
    image->set_alphaHitTestMinimumThreshold(1.5f);
    EXPECT_FALSE(image->IsHitLocationValid(opaque, nullptr));

    // Back to a threshold that consults the texels, otherwise the unreadable texture would not
    // come into play.
    image->set_alphaHitTestMinimumThreshold(0.5f);
    native->SetIsReadable(false);
    LogCapture log;
    // When the texels cannot be read the point counts as a hit, although the same point was
    // refused above. The error is logged on each call, not just the first, hence two entries.
    EXPECT_TRUE(image->IsHitLocationValid(transparent, nullptr));
    EXPECT_TRUE(image->IsHitLocationValid(transparent, nullptr));
    EXPECT_EQ(log.Count(), 2u) << log.Console();
    EXPECT_NE(log.Console().find("is not readable"), std::string::npos) << log.Console();
}
}  // namespace
}  // namespace UIEventTests
