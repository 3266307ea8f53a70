// Blits and draw-based clears on the OpenGL ES device (Mesa, surfaceless) with the built-in copy and
// clear shaders as the player's built-in resources carry them: the copy fills the whole destination
// with the source's pixels, a clear of part of the target stays inside its viewport.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/BatchRendering/ImmediateGraphics.h"
#include "Runtime/Camera/Blit.h"
#include "Runtime/Player/Tests/GoldenImage.h"
#include "Runtime/Player/Tests/PlayerFrameTest.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsFixtureShaders.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
constexpr int32_t kSize = 64;

class BlitGLES : public PlayerFrameTest
{
protected:
    BlitGLES() : PlayerFrameTest(kSize) {}

    void ReleaseScene() override
    {
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        for (Object* object : m_Objects)
            Object::Delete(object);
        DeleteFixtureBuiltinShaders();
    }
    RenderTexture* MakeTarget()
    {
        RenderTexture* texture = Object::Produce<RenderTexture>();
        texture->Reset();
        texture->SetWidth(kSize);
        texture->SetHeight(kSize);
        texture->SetDepth(0);
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Objects.insert(m_Objects.begin(), texture);
        EXPECT_TRUE(texture->Create());
        return texture;
    }

    std::vector<Object*> m_Objects;
};

// The quad spans 0..1 under the blit's orthographic projection: every corner of the destination
// gets the source's colour, none of the cleared black is left.
TEST_F(BlitGLES, TheCopyShaderFillsTheWholeDestination)
{
    Shader* copy = ReadFixtureShader(std::string(VEXRA_BUILT_SHADERS_DIR) + "/BlitCopy.bin");
    ASSERT_NE(copy, nullptr);
    copy->AwakeFromLoad(kDidLoadFromDisk);
    m_Objects.push_back(copy);
    Material* material = Material::CreateMaterial(copy, 0);
    m_Objects.insert(m_Objects.begin(), material);
    RenderTexture* source = MakeTarget();
    RenderTexture* destination = MakeTarget();
    RenderTexture::SetActive(source, 0, -1, 0, 0);
    m_Device->Clear(1, ColorRGBAf(0.75f, 0.25f, 0.125f, 1.0f), 1.0f, 0);
    RenderTexture::SetActive(destination, 0, -1, 0, 0);
    m_Device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);

    Graphics::BlitMaterial(GetDefaultPassContext(), source, destination, 0, material, -1, Graphics::kBlitSetTarget, -1,
                           Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));

    RenderTexture::SetActive(destination, 0, -1, 0, 0);
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, kSize, kSize);
    int32_t copied = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        copied += std::abs(pixels[i] - 191) <= 2 && std::abs(pixels[i + 1] - 64) <= 2 && std::abs(pixels[i + 2] - 32) <= 2 ? 1 : 0;
    EXPECT_EQ(copied, kSize * kSize);
}
}  // namespace

namespace
{
// A clear of part of the target: the device's clear would take the whole target, so it is drawn
// with the built-in clear shader and leaves everything outside the viewport as it was.
TEST_F(BlitGLES, AClearOfAPartialViewportClearsOnlyThatViewport)
{
    ASSERT_NE(Shader::GetClearShader(), nullptr);
    RenderTexture* target = MakeTarget();
    RenderTexture::SetActive(target, 0, -1, 0, 0);
    m_Device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    m_Device->SetViewport(RectInt{16, 8, 32, 24});
    GL::Clear(1, ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f), 0, GetDefaultPassContext().m_GlobalProperties, 1.0f);
    m_Device->SetViewport(RectInt{0, 0, kSize, kSize});
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, kSize, kSize);
    int32_t wrong = 0;
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
        {
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
            const bool inside = x >= 16 && x < 48 && y >= 8 && y < 32;
            const int32_t r = inside ? 255 : 0, g = inside ? 128 : 0, b = inside ? 64 : 0;
            wrong += std::abs(p[0] - r) > 2 || std::abs(p[1] - g) > 2 || std::abs(p[2] - b) > 2 ? 1 : 0;
        }
    EXPECT_EQ(wrong, 0);
    golden::Expect(pixels, kSize, "ClearPartialViewport.ppm.txt", 2);
}
}  // namespace
