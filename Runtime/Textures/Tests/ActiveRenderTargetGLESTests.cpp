// The active render target on the OpenGL ES device over Mesa: a render texture bound, cleared,
// read back into a texture and from its own device texture, then the back buffer again.
#include "Runtime/Textures/ActiveRenderTarget.h"
#include "Runtime/Textures/Tests/TextureOnMesa.h"

namespace
{
class ActiveRenderTargetOnMesa : public TextureOnMesaTest
{
};

TEST_F(ActiveRenderTargetOnMesa, BoundTextureIsClearedAndReadBack)
{
    RenderTexture* texture = Make<RenderTexture>();
    texture->SetWidth(8);
    texture->SetHeight(4);
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0, 0));
    ASSERT_TRUE(texture->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(0), texture);
    EXPECT_EQ(m_Device->GetViewport(), (RectInt{0, 0, 8, 4}));
    EXPECT_FALSE(m_Device->GetInvertProjectionMatrix());   // the origin is at the bottom here

    m_Device->Clear(1, ColorRGBAf(1.0f, 0.0f, 0.2f, 1.0f), 1.0f, 0);
    Texture2D* copy = MakeRGBA(8, 4, false);
    copy->ReadPixels(0, 0, 0, 8, 4, 0, 0, false, false);
    const std::vector<uint8_t> expected = [] {
        std::vector<uint8_t> texels;
        for (int32_t i = 0; i < 8 * 4; ++i)
            texels.insert(texels.end(), {255, 0, 51, 255});
        return texels;
    }();
    const uint8_t* read = copy->GetCPUData()->GetData();
    EXPECT_EQ(std::vector<uint8_t>(read, read + 8 * 4 * 4), expected);
    EXPECT_EQ(ReadLevel(texture->GetTextureID(), 0, 8, 4), expected);

    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr);
}
}  // namespace
