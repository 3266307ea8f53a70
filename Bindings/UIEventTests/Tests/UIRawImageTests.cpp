// The texture widget: its texture choice, the region's uvs (mirrored by a negative size), sizing
// to the texture, and its setters' dirty marking.
#include "Bindings/UIEventTests/Tests/UIEventTestSupport.h"
#include "UI/Graphics/RawImage.h"

namespace UIEventTests
{
using namespace VexraEngine::UI;
using VexraEngine::UIVertex;

namespace
{
// Checks which texture a raw image draws, the uvs its region gives, its sizing to the texture and
// its dirty flags. The tests set properties on one image, then either build its geometry and read
// the quad's corners or look at the flags directly. Textures are made blank at chosen sizes, since
// only their identity and dimensions matter here.
class RawImageTest : public UIEventTest
{
protected:
    VexraEngine::Texture2D* MakeTexture(int32_t width, int32_t height)
    {
        VexraEngine::Texture2D* texture = Keep(cv::New<VexraEngine::Texture2D>());
        texture->Construct(width, height, 4, false, false);
        return texture;
    }
    RawImage* MakeRawImage(float width, float height)
    {
        return MakeGraphicObject<RawImage>("Raw", Vector2f(width, height));
    }
    static Vector2f Uv(VertexHelper* builder, int32_t index) { return VertexAt(builder, index).uv0; }
};

TEST_F(RawImageTest, TheRegionGivesTheQuadsUvsAndANegativeWidthMirrorsIt)
{
    RawImage* raw = MakeRawImage(100, 50);
    EXPECT_FALSE(raw->get_UseMeshPath());
    EXPECT_EQ(raw->get_sourceRect(), Rectf(0, 0, 1, 1));
    // Without texture or material texture the white texture is drawn (where the player has one:
    // without it nothing is drawn).
    VexraEngine::Texture2D* white = VexraEngine::Texture2D::get_whiteTexture();
    EXPECT_EQ(raw->DrawTexture(), white);
    EXPECT_EQ(BuildGeometry(raw)->get_vertexCount(), cv::Ref<VexraEngine::Texture2D>(white) != nullptr ? 4 : 0);

    VexraEngine::Texture2D* texture = MakeTexture(8, 8);
    raw->set_sourceTexture(texture);
    EXPECT_EQ(raw->DrawTexture(), texture);
    // The first corner takes (x, y) and the third (x + width, y + height). For the region (1, 0,
    // -1, 1) that is (1, 0) and (0, 1), so u runs backwards.
    struct Case
    {
        Rectf region;
        Vector2f first, third;  // the uvs of the lower-left and upper-right corners
    } cases[] = {
        {Rectf(0.5f, 0, 0.5f, 1), Vector2f(0.5f, 0), Vector2f(1, 1)},
        {Rectf(1, 0, -1, 1), Vector2f(1, 0), Vector2f(0, 1)},
        {Rectf(0, 1, 1, -1), Vector2f(0, 1), Vector2f(1, 0)},
    };
    for (const Case& c : cases)
    {
        raw->set_sourceRect(c.region);
        VertexHelper* quad = BuildGeometry(raw);
        ASSERT_EQ(quad->get_vertexCount(), 4);
        EXPECT_EQ(Uv(quad, 0), c.first) << c.region.x << " " << c.region.width;
        EXPECT_EQ(Uv(quad, 2), c.third) << c.region.x << " " << c.region.width;
    }
}

TEST_F(RawImageTest, SizingToTheTextureAndSettersMarkOnlyRealChanges)
{
    RawImage* raw = MakeRawImage(10, 10);
    VexraEngine::Texture2D* texture = MakeTexture(256, 128);
    raw->set_sourceTexture(texture);
    raw->set_sourceRect(Rectf(0, 0, 0.5f, 0.5f));
    raw->SizeToTexture();
    VexraEngine::RectTransform* rect = raw->GetRectTransform();
    // The texture's size times the region's: 256 * 0.5 by 128 * 0.5.
    EXPECT_EQ(rect->get_sizeDelta(), Vector2f(128, 64));
    // The anchors must coincide, because sizeDelta is the rect's actual size only when they do.
    EXPECT_EQ(rect->get_anchorMax(), rect->get_anchorMin());

    // Cleared by hand, since the setters above have already marked the image; no rebuild runs in
    // this test.
    raw->m_GeometryDirty = false;
    raw->m_MaterialDirty = false;
    raw->set_sourceTexture(texture);
    raw->set_sourceRect(Rectf(0, 0, 0.5f, 0.5f));
    EXPECT_FALSE(raw->m_GeometryDirty || raw->m_MaterialDirty);
    // A new region changes only the uvs, so the material stays unmarked.
    raw->set_sourceRect(Rectf(0, 0, 0.5f, 0.25f));
    EXPECT_TRUE(raw->m_GeometryDirty);
    EXPECT_FALSE(raw->m_MaterialDirty);
    // Only the material flag is checked, because the geometry flag is still set from the region
    // change.
    raw->set_sourceTexture(MakeTexture(4, 4));
    EXPECT_TRUE(raw->m_MaterialDirty);
}
}  // namespace
}  // namespace UIEventTests
