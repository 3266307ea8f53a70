// The cube passes on the OpenGL ES device on Mesa (surfaceless), read back face by face: the
// blurred mip chain of a cube of six plain faces against the same chain computed here on the CPU
// (the blur's taps, the cube's face selection and nearest sampling), and the blend's weights.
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
using Texel = std::array<float, 4>;
// One mip of a cube on the CPU: six faces of size x size texels, row 0 first.
struct CpuCube
{
    int32_t size = 0;
    std::vector<Texel> texels;
    Texel& At(int32_t face, int32_t x, int32_t y) { return texels[size_t((face * size + y) * size + x)]; }
    const Texel& At(int32_t face, int32_t x, int32_t y) const { return texels[size_t((face * size + y) * size + x)]; }
};

// Nearest sampling of a cube along a direction, by the cube map face selection of OpenGL ES. A
// direction exactly between two faces (past a cube corner) is the device's to place: tiesToLater
// picks the later axis where the earlier one ties with it.
Texel SampleNearest(const CpuCube& cube, const Vector3f& d, bool tiesToLater)
{
    float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (tiesToLater)
    {
        // Nudge the later axes up, so that a tie goes to them.
        ay = ay == ax ? std::nextafter(ay, 2.0f * ay) : ay;
        az = (az == ax || az == ay) ? std::nextafter(az, 2.0f * az) : az;
    }
    int32_t face;
    float sc, tc, ma;
    if (ax >= ay && ax >= az)
    {
        face = d.x > 0 ? 0 : 1;
        sc = d.x > 0 ? -d.z : d.z;
        tc = -d.y;
        ma = ax;
    }
    else if (ay >= az)
    {
        face = d.y > 0 ? 2 : 3;
        sc = d.x;
        tc = d.y > 0 ? d.z : -d.z;
        ma = ay;
    }
    else
    {
        face = d.z > 0 ? 4 : 5;
        sc = d.z > 0 ? d.x : -d.x;
        tc = -d.y;
        ma = az;
    }
    const float s = 0.5f * (sc / ma + 1.0f), t = 0.5f * (tc / ma + 1.0f);
    const int32_t x = std::clamp(int32_t(std::floor(s * float(cube.size))), 0, cube.size - 1);
    const int32_t y = std::clamp(int32_t(std::floor(t * float(cube.size))), 0, cube.size - 1);
    return cube.At(face, x, y);
}

// The direction the face quad carries at (u, v) of the face (corner 0 at (0, 0), 1 at (1, 0)).
Vector3f FaceDirection(int32_t face, float u, float v)
{
    const Vector3f (&c)[4] = GetCubeFaceCorners(face);
    return c[0] * ((1 - u) * (1 - v)) + c[1] * (u * (1 - v)) + c[2] * (u * v) + c[3] * ((1 - u) * v);
}

// The next mip: the blur shader's 6 x 6 taps around each texel's direction, one source texel apart
// at odd multiples of half a texel, stored as 8-bit values like the render target.
CpuCube BlurNext(const CpuCube& source, bool tiesToLater)
{
    CpuCube out;
    out.size = source.size / 2;
    out.texels.resize(size_t(6 * out.size * out.size));
    const float step = 2.0f / float(source.size);
    for (int32_t face = 0; face < 6; ++face)
        for (int32_t y = 0; y < out.size; ++y)
            for (int32_t x = 0; x < out.size; ++x)
            {
                const Vector3f d = FaceDirection(face, (x + 0.5f) / out.size, (y + 0.5f) / out.size);
                const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
                Vector3f n, u, v;
                if (ax >= ay && ax >= az)
                    n = d / ax, u = Vector3f(0, 0, 1), v = Vector3f(0, 1, 0);
                else if (ay >= az)
                    n = d / ay, u = Vector3f(1, 0, 0), v = Vector3f(0, 0, 1);
                else
                    n = d / az, u = Vector3f(1, 0, 0), v = Vector3f(0, 1, 0);
                Texel sum{};
                for (int32_t j = -3; j < 3; ++j)
                    for (int32_t i = -3; i < 3; ++i)
                    {
                        const Texel t = SampleNearest(source, n + u * ((i + 0.5f) * step) + v * ((j + 0.5f) * step), tiesToLater);
                        for (int32_t k = 0; k < 4; ++k)
                            sum[k] += t[k];
                    }
                for (int32_t k = 0; k < 4; ++k)
                    out.At(face, x, y)[k] = std::round(sum[k] / 36.0f * 255.0f) / 255.0f;
            }
    return out;
}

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
        for (const char* name : {"CubeCopy", "CubeBlur", "CubeBlend"})
            mapper.Insert(PPtr<Shader>(ReadBuiltShader(name)), core::string("Hidden/") + name);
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

TEST_F(CubemapFilteringGlesTest, BlurredMipChainMatchesTheCpuReference)
{
    RenderTexture* a = MakeCube(true);
    RenderTexture* b = MakeCube(true);
    FillFaces(a, kFaceColors);
    // Mip 0 as written, read back before the chain.
    CpuCube above;
    above.size = kCubeSize;
    above.texels.resize(size_t(6 * kCubeSize * kCubeSize));
    auto readMip = [&](int32_t mip, CpuCube& out) {
        out.size = std::max(kCubeSize >> mip, 1);
        out.texels.resize(size_t(6 * out.size * out.size));
        for (int32_t face = 0; face < 6; ++face)
        {
            const std::vector<uint8_t> pixels = ReadFace(a, mip, face);
            for (int32_t i = 0; i < out.size * out.size; ++i)
                for (int32_t k = 0; k < 4; ++k)
                    out.texels[size_t(face * out.size * out.size + i)][k] = pixels[size_t(i * 4 + k)] / 255.0f;
        }
    };
    readMip(0, above);
    EXPECT_EQ(ConvolveCubemap(a, b, 1, 63, 1, -1, false), 0) << "no final pass, and the last copy is not into 1 x 1";

    // Every mip of a down to 1 x 1 (the even ones blurred into a, the odd ones into b and copied
    // back) is the blur of the mip above it as the device left that one.
    for (int32_t mip = 1; (kCubeSize >> mip) >= 1; ++mip)
    {
        const CpuCube expected[2] = {BlurNext(above, false), BlurNext(above, true)};
        CpuCube got;
        readMip(mip, got);
        for (int32_t face = 0; face < 6; ++face)
        {
            int32_t worst = 0;
            for (int32_t y = 0; y < got.size; ++y)
                for (int32_t x = 0; x < got.size; ++x)
                {
                    int32_t error = 255;
                    for (const CpuCube& reference : expected)
                    {
                        int32_t texelError = 0;
                        for (int32_t k = 0; k < 4; ++k)
                            texelError = std::max(texelError, int32_t(std::abs(std::lround(reference.At(face, x, y)[k] * 255.0f) -
                                                                               std::lround(got.At(face, x, y)[k] * 255.0f))));
                        error = std::min(error, texelError);
                    }
                    worst = std::max(worst, error);
                }
            EXPECT_LE(worst, 2) << "mip " << mip << " face " << face;
        }
        above = got;
    }
}

TEST_F(CubemapFilteringGlesTest, FinalPassResultsAndCubesWithoutAChain)
{
    // The probes' two steps: the first mip, then the rest with the final pass. The result is in a
    // (face mask bit 5), which then filters trilinearly; every mip stays within the faces' colours.
    RenderTexture* a = MakeCube(true);
    RenderTexture* b = MakeCube(true);
    FillFaces(a, kFaceColors);
    EXPECT_EQ(ConvolveCubemap(a, b, 1, 63, 1, 1, false), 0);
    EXPECT_EQ(ConvolveCubemap(a, b, 1, 63, 2, -1, true), 1);
    EXPECT_EQ(a->GetFilterMode(), 2);
    EXPECT_EQ(b->GetFilterMode(), 2);
    for (int32_t mip = 1; (kCubeSize >> mip) >= 1; ++mip)
    {
        const std::vector<uint8_t> pixels = ReadFace(a, mip, 0);
        EXPECT_EQ(pixels[3], 255) << "mip " << mip;
        EXPECT_GT(int32_t(pixels[0]) + pixels[1] + pixels[2], 0) << "mip " << mip << " was drawn";
    }
    // Without bit 5 in the mask the result is 0.
    EXPECT_EQ(ConvolveCubemap(a, b, 1, 31, 2, -1, true), 0);

    // A cube of width 1 has no chain: nothing is blurred and the result is 0.
    RenderTexture* tiny = MakeRenderTexture(0, 1, 1, kTexDimCube);
    tiny->SetMipMap(true);
    ASSERT_TRUE(tiny->Create());
    EXPECT_EQ(ConvolveCubemap(tiny, tiny, 1, 63, 1, -1, true), 0);
    EXPECT_EQ(ConvolveCubemap(nullptr, b, 1, 63, 1, -1, true), 0);
}
