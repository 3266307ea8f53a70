// The active render target on the OpenGL ES device over Mesa: a render texture bound, cleared,
// read back into a texture and from its own device texture, then the back buffer again; a
// read-back encoded as PNG decodes to the same pixels.
#include "Runtime/Textures/ActiveRenderTarget.h"
#include "Runtime/Textures/CopyTexture.h"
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

TEST_F(ActiveRenderTargetOnMesa, ReadBackEncodedAsPngDecodesToTheSamePixels)
{
    // A gradient copied into the render texture on the device, so that every row differs.
    Texture2D* source = MakeRGBA(8, 4, false);
    source->Apply(false, false);
    RenderTexture* texture = Make<RenderTexture>();
    texture->SetWidth(8);
    texture->SetHeight(4);
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_TRUE(texture->Create());
    ASSERT_TRUE(Graphics::CopyTexture(source, 0, 0, 0, 0, 8, 4, texture, 0, 0, 0, 0));
    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0, 0));

    Texture2D* copy = MakeRGBA(8, 4, false);
    copy->ReadPixels(0, 0, 0, 8, 4, 0, 0, false, false);
    const uint8_t* read = copy->GetCPUData()->GetData();
    const uint8_t* made = source->GetCPUData()->GetData();
    ASSERT_EQ(std::vector<uint8_t>(read, read + 8 * 4 * 4), std::vector<uint8_t>(made, made + 8 * 4 * 4));

    dynamic_array<uint8_t> png(MemLabel::Test);
    ASSERT_TRUE(copy->EncodeToPNG(png));
    Texture2D* decoded = Make();
    ASSERT_TRUE(decoded->LoadImage(png.data(), png.size(), false));
    ASSERT_EQ(decoded->GetDataWidth(), 8);
    ASSERT_EQ(decoded->GetDataHeight(), 4);
    std::vector<uint8_t> back(8 * 4 * 4);   // as RGBA bytes, whatever layout the load chose
    ASSERT_TRUE(decoded->GetPixels32(0, reinterpret_cast<ColorRGBA32*>(back.data()), 8 * 4));
    EXPECT_EQ(back, std::vector<uint8_t>(made, made + 8 * 4 * 4));
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
}
}  // namespace
