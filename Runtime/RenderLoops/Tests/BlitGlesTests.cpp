// Blits on the OpenGL ES device on Mesa (surfaceless) into a small back buffer, read back: the
// built-in copy fills the whole target, corners included, the depth copy writes a depth
// texture's depth as grey, and the device copy between alike render textures matches the quad.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Blit.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTest.h"
#include "Runtime/RenderLoops/Tests/BlitGlesWorld.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Lumaform/Tests/FullScreenTriangle.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
constexpr int32_t kGlesSize = BlitGlesWorld::kSize;

class BlitGlesTest : public BlitGlesWorld
{
protected:
    // A created render texture of the format, cleared to colour and depth.
    RenderTexture* MakeCleared(int32_t format, const ColorRGBAf& color, float depth)
    {
        RenderTexture* texture = MakeRenderTexture(format, kGlesSize, kGlesSize);
        texture->SetDepth(format == kRTFormatDepth ? 2 : 0);
        EXPECT_TRUE(texture->Create());
        RenderTexture::SetActive(texture, 0, -1, 0, 0);
        m_Device->Clear(1 | 2, color, depth, 0);
        return texture;
    }
    // The back buffer cleared to black, the source blitted into it with material, read back.
    std::vector<uint8_t> BlitToBackBuffer(RenderTexture* source, Material* material)
    {
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        AimAtBackBuffer(*m_Device, kGlesSize);
        m_Device->Clear(1 | 2, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        Graphics::BlitMaterial(GetDefaultPassContext(), source, nullptr, 0, material, -1, Graphics::kBlitSetTarget, -1,
                               Vector2f(1, 1), Vector2f(0, 0));
        return ReadPixels(0, 0, kGlesSize, kGlesSize);
    }
};
}  // namespace

// The copy covers the whole target, corners included; the depth copy writes the source's depth
// as grey.
TEST_F(BlitGlesTest, TheCopiesFillTheWholeTarget)
{
    ASSERT_TRUE(m_Shader->GetIsSupported());
    const std::vector<uint8_t> copied =
        BlitToBackBuffer(MakeCleared(0, ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f), 1.0f), m_Material);
    for (int32_t y : {0, kGlesSize / 2, kGlesSize - 1})
        for (int32_t x : {0, kGlesSize / 2, kGlesSize - 1})
        {
            const uint8_t* pixel = &copied[(static_cast<size_t>(y) * kGlesSize + x) * 4];
            EXPECT_EQ(255, pixel[0]) << x << "," << y;
            EXPECT_NEAR(128, pixel[1], 1) << x << "," << y;
            EXPECT_EQ(0, pixel[2]) << x << "," << y;
        }

    Shader* depthCopy = ReadBuiltShader("BlitCopyDepth");
    ASSERT_TRUE(depthCopy->GetIsSupported());
    const std::vector<uint8_t> depth =
        BlitToBackBuffer(MakeCleared(kRTFormatDepth, ColorRGBAf(0, 0, 0, 1), 0.25f), MakeMaterial(depthCopy, "Depth"));
    for (int32_t y : {0, kGlesSize - 1})
        for (int32_t x : {0, kGlesSize - 1})
            EXPECT_NEAR(64, depth[(static_cast<size_t>(y) * kGlesSize + x) * 4], 2) << x << "," << y;
}

// A plain copy between alike render textures (the device's framebuffer copy) gives the pixels the
// copy quad draws, the source's lower-left quarter where it was.
TEST_F(BlitGlesTest, ThePlainCopyBetweenAlikeTexturesGivesTheQuadsPixels)
{
    MapCopyShader();
    // Blue with an orange lower-left quarter, drawn by a quad under a quarter viewport.
    RenderTexture* orange = MakeCleared(0, ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f), 1.0f);
    RenderTexture* source = MakeCleared(0, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f);
    m_Device->SetViewport(RectInt{0, 0, kGlesSize / 2, kGlesSize / 2});
    Graphics::BlitMaterial(GetDefaultPassContext(), orange, source, 0, m_Material, -1, Graphics::kBlitKeepViewport, -1,
                           Vector2f(1, 1), Vector2f(0, 0));
    auto blitAndRead = [&](bool viaMaterial) {
        RenderTexture* destination = MakeCleared(0, ColorRGBAf(0, 0, 0, 1), 1.0f);
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        if (viaMaterial)
            Graphics::BlitMaterial(GetDefaultPassContext(), source, destination, 0, m_Material, -1,
                                   Graphics::kBlitSetTarget, -1, Vector2f(1, 1), Vector2f(0, 0));
        else
            Graphics::Blit(GetDefaultPassContext(), source, destination, 0, false);
        EXPECT_EQ(destination, RenderTexture::GetActive(0));
        return ReadPixels(0, 0, kGlesSize, kGlesSize);
    };
    const std::vector<uint8_t> copied = blitAndRead(false);
    EXPECT_EQ(blitAndRead(true), copied);
    const uint8_t* inside = &copied[(static_cast<size_t>(1) * kGlesSize + 1) * 4];
    const uint8_t* outside = &copied[(static_cast<size_t>(kGlesSize - 2) * kGlesSize + kGlesSize - 2) * 4];
    EXPECT_EQ(255, inside[0]);
    EXPECT_EQ(0, inside[2]);
    EXPECT_EQ(0, outside[0]);
    EXPECT_EQ(255, outside[2]);
}
