// The cube blend on the OpenGL ES device on Mesa (surfaceless), read back face by face: its
// weights, clamped to [0, 1], on every face.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Runtime/Camera/CubemapFiltering.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTest.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/RenderLoops/Tests/BlitTestWorld.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/ScreenManager.h"

namespace
{
constexpr int32_t kCubeSize = 16;

const ColorRGBAf kFaceColors[6] = {
    {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f},
    {1.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 1.0f, 1.0f},
};

class CubemapFilteringGlesTest : public GlesDevice, protected BlitTestWorld
{
protected:
    void SetUp() override
    {
        GlesDevice::SetUp();
        if (IsSkipped())
            return;
        InstallGfxDeviceGLESFactory();
        ASSERT_NE(&MakeDevice(), nullptr);
        UseRenderbufferBackBuffer(kCubeSize, kCubeSize);
        SetGfxDevice(m_Device);
        GetFixedSizeScreenManager().SetSize(kCubeSize, kCubeSize);
        Start();
        ScriptMapper& mapper = MapCopyShader();
        mapper.Insert(PPtr<Shader>(ReadBuiltShader("CubeBlend")), core::string("Hidden/CubeBlend"));
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            CleanupCubemapFilteringMaterials();
            RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
            Stop();
            GetFixedSizeScreenManager().SetSize(0, 0);
            SetGfxDevice(nullptr);
            ReleaseBackBuffer();
        }
        GlesDevice::TearDown();
    }
    RenderTexture* MakeCube(bool mips)
    {
        RenderTexture* cube = MakeRenderTexture(0, kCubeSize, kCubeSize, kTexDimCube);
        cube->SetDepth(0);
        cube->SetMipMap(mips);
        cube->SetGenerateMips(false);
        EXPECT_TRUE(cube->Create());
        return cube;
    }
    void FillFaces(RenderTexture* cube, const ColorRGBAf (&colors)[6])
    {
        for (int32_t face = 0; face < 6; ++face)
        {
            RenderTexture::SetActive(cube, 0, face, 0, 0);
            m_Device->Clear(1, colors[face], 1.0f, 0);
        }
    }
    // One face of one mip, read back as 8-bit RGBA rows.
    std::vector<uint8_t> ReadFace(RenderTexture* cube, int32_t mip, int32_t face)
    {
        RenderTexture::SetActive(cube, mip, face, 0, 0);
        const int32_t size = std::max(kCubeSize >> mip, 1);
        return ReadPixels(0, 0, size, size);
    }
};
}  // namespace

TEST_F(CubemapFilteringGlesTest, BlendWeightsAreClamped)
{
    RenderTexture* a = MakeCube(false);
    RenderTexture* b = MakeCube(false);
    RenderTexture* target = MakeCube(false);
    ColorRGBAf black[6], white[6];
    std::fill(std::begin(black), std::end(black), ColorRGBAf(0, 0, 0, 1));
    std::fill(std::begin(white), std::end(white), ColorRGBAf(1, 1, 1, 1));
    FillFaces(a, black);
    FillFaces(b, white);
    struct Case
    {
        float t;
        int32_t value;
    };
    for (const Case& c : {Case{0.25f, 64}, Case{1.5f, 255}, Case{-1.0f, 0}})
    {
        ASSERT_TRUE(BlendCubemaps(a, b, target, c.t));
        for (int32_t face = 0; face < 6; ++face)
        {
            const std::vector<uint8_t> pixels = ReadFace(target, 0, face);
            EXPECT_NEAR(pixels[0], c.value, 1) << "t " << c.t << " face " << face;
            EXPECT_NEAR(pixels[size_t(pixels.size() - 4)], c.value, 1);
        }
    }
}
