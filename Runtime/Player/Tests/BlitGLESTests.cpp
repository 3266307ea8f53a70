// Blits on the OpenGL ES device (Mesa, surfaceless) with the built-in copy shader as the player's
// built-in resources carry it: the copy fills the whole destination with the source's pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Camera/Blit.h"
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
