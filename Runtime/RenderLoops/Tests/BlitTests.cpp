// Blits with the built-in copy shaders on the recording device: one quad per pass, the plain copy
// between alike render textures as the device's surface copy (and a quad in every other case), a
// pass index out of range refused with its message, the device's matrices and wireframe state put back, the copy
// shader each kind of source takes, and multi-tap blits with their offset coordinate sets. (The
// blit code lives with the cameras; its shader-reading fixture is this area's.)
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Tests/CameraTestClasses.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/RenderLoops/Tests/BlitTestWorld.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsFixtureShaders.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureObjectMap.h"

namespace
{
// A recording device that keeps the texture coordinates of each immediate vertex.
class TexCoordDevice final : public SpyGfxDevice
{
public:
    using SpyGfxDevice::SpyGfxDevice;
    void ImmediateTexCoord(int32_t unit, float x, float y, float z) override
    {
        SpyGfxDevice::ImmediateTexCoord(unit, x, y, z);
        m_Pending.push_back({unit, x, y});
    }
    void ImmediateVertex(float x, float y, float z) override
    {
        SpyGfxDevice::ImmediateVertex(x, y, z);
        m_Vertices.push_back(m_Pending);
        m_Pending.clear();
    }
    // The viewport kept, as render-target activation sets it; the surface copy recorded and
    // answered with m_CopiesSurfaces.
    void SetViewport(const RectInt& rect) override
    {
        SpyGfxDevice::SetViewport(rect);
        m_Viewport = rect;
    }
    RectInt GetViewport() const override { return m_Viewport; }
    bool CopyColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override
    {
        SpyGfxDevice::CopyColorSurface(source, destination);
        return m_CopiesSurfaces;
    }
    struct TexCoord
    {
        int32_t unit;
        float u, v;
    };
    bool m_CopiesSurfaces = true;
    RectInt m_Viewport{};
    // Per vertex, the coordinate sets given before it.
    std::vector<std::vector<TexCoord>> m_Vertices;

private:
    std::vector<TexCoord> m_Pending;
};

// The blit test world on the recording device, every GLSL kind made as an empty recorded program.
class BlitTest : public ::testing::Test, protected BlitTestWorld
{
protected:
    void SetUp() override
    {
        m_SavedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.supportedShaderTypeCount = 0;
        for (int32_t type = kShaderGpuProgramGLSLFirst; type <= kShaderGpuProgramGLSLLast; ++type)
            caps.supportedShaderTypes[caps.supportedShaderTypeCount++] = type;
        SetGfxDevice(&m_Device);
        SetGpuProgramFactories(&GetRecordedProgramFactories());
        Start();
    }
    void TearDown() override
    {
        Stop();
        SetGpuProgramFactories(nullptr);
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
    }

    TexCoordDevice m_Device{kGfxRendererOpenGLES3x};
    GraphicsCaps m_SavedCaps;
};

TEST_F(BlitTest, EveryPassDrawsOneQuadAndTheDeviceStateComesBack)
{
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    m_Device.SetProjectionMatrix(projection);
    m_Device.SetRecording(true);
    Graphics::BlitMaterial(GetDefaultPassContext(), nullptr, nullptr, 0, m_Material, -1, 0, -1, Vector2f(1, 1),
                           Vector2f(0, 0));
    m_Device.SetRecording(false);
    EXPECT_EQ(1u, m_Device.CountCalls("ImmediateBegin"));
    EXPECT_EQ(4u, m_Device.CountCalls("ImmediateVertex"));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(projection.GetPtr()[i], m_Device.GetProjectionMatrix().GetPtr()[i]) << "element " << i;
    EXPECT_FALSE(m_Device.GetWireframe());
}

TEST_F(BlitTest, APassOutOfRangeIsRefusedWithItsMessage)
{
    LogCapture log;
    m_Device.SetRecording(true);
    for (int32_t pass : {1, -2})
        Graphics::BlitMaterial(GetDefaultPassContext(), nullptr, nullptr, 0, m_Material, pass, 0, -1, Vector2f(1, 1),
                               Vector2f(0, 0));
    m_Device.SetRecording(false);
    EXPECT_EQ(1u, log.CountOf("Invalid pass number (1) for Graphics.Blit (Material \"Copy\" with 1 passes)"));
    EXPECT_EQ(1u, log.CountOf("Invalid pass number (-2) for Graphics.Blit (Material \"Copy\" with 1 passes)"));
    EXPECT_EQ(0u, m_Device.CountCalls("ImmediateBegin"));
    EXPECT_EQ(0u, m_Device.CountCalls("SetProjectionMatrix")) << "nothing saved or changed";
}

TEST_F(BlitTest, EachSourceTakesItsCopyShaderAndAMissingOneIsNamed)
{
    ScriptMapper* mapper = &MapCopyShader();
    RenderTexture* plain = MakeRenderTexture(0, 8, 8);
    RenderTexture* depth = MakeRenderTexture(kRTFormatDepth, 8, 8);
    RenderTexture* array = MakeRenderTexture(0, 8, 8, kTexDim2DArray);
    struct Case
    {
        const char* what;
        RenderTexture* source;
        const char* missing;   // the error while only the plain copy shader is mapped
    };
    const Case cases[] = {
        {"2D", plain, nullptr},
        {"depth", depth, "Unable to use Blit. Shader is not yet initialized!"},
        {"texture array", array, "Unable to use Blit from Texture Array. Shader is not yet initialized!"},
    };
    // Blits each source with a copy of the log: the quads drawn and whether the case's error came.
    auto blitEach = [&](bool mapped) {
        for (const Case& c : cases)
        {
            LogCapture log;
            m_Device.ClearCalls();
            m_Device.SetRecording(true);
            Graphics::Blit(GetDefaultPassContext(), c.source, nullptr, 0, false);
            m_Device.SetRecording(false);
            const bool missing = !mapped && c.missing != nullptr;
            EXPECT_EQ(missing ? 0u : 1u, m_Device.CountCalls("ImmediateBegin")) << c.what;
            EXPECT_EQ(missing ? 1u : 0u, log.Count()) << c.what;
            if (missing)
            {
                EXPECT_EQ(1u, log.CountOf(c.missing)) << c.what;
            }
        }
    };
    blitEach(false);
    // With the built-in texture-array and depth copies mapped, each draws its quad.
    for (const char* file : {"BlitCopyFromTexArray", "BlitCopyDepth"})
    {
        Shader* shader = ReadBuiltShader(file);
        mapper->Insert(PPtr<Shader>(shader), core::string(shader->GetName()));
    }
    blitEach(true);
    EXPECT_STREQ("Hidden/BlitCopyDepth", Graphics::GetBlitCopyDepthMaterial()->GetShader()->GetName());
    EXPECT_STREQ("Hidden/VR/BlitCopyFromTexArray", Graphics::GetBlitCopyMaterial(true)->GetShader()->GetName());
}

// The built-in copy is the device's surface copy exactly when that copies the texels as they are:
// alike 2D render textures, a whole-target viewport and a device that copies; otherwise the quad.
TEST_F(BlitTest, APlainCopyIsTheDeviceSurfaceCopyExactlyWhenItGivesTheSamePixels)
{
    MapCopyShader();
    GetGraphicsCaps().supportsRenderTextureFormat[2] = true;
    GetGraphicsCaps().supports2DArrayTextures = true;
    auto make = [&](int32_t format, int32_t width, int32_t height, int32_t dimension = kTexDim2D) {
        RenderTexture* texture = MakeRenderTexture(format, width, height, dimension);
        EXPECT_TRUE(texture->Create());
        return texture;
    };
    RenderTexture* source = make(0, 8, 8);
    RenderTexture* flipped = make(0, 8, 8);
    flipped->SetTexelHeightSign(false);
    enum Setup { kPlain, kPartialViewport, kDeviceRefuses, kScriptMaterial };
    struct Case
    {
        const char* what;
        RenderTexture* source;
        RenderTexture* destination;
        bool lastCameraTarget;
        Setup setup;
        bool copies;
    };
    const Case cases[] = {
        {"alike textures", source, make(0, 8, 8), false, kPlain, true},
        {"the camera's target with a whole viewport", source, make(0, 8, 8), true, kPlain, true},
        {"the camera's target with a part viewport", source, make(0, 8, 8), true, kPartialViewport, false},
        {"another size", source, make(0, 8, 4), false, kPlain, false},
        {"another format", source, make(2, 8, 8), false, kPlain, false},
        {"a texture-array destination", source, make(0, 8, 8, kTexDim2DArray), false, kPlain, false},
        {"a flipped source", flipped, make(0, 8, 8), false, kPlain, false},
        {"the back buffer", source, nullptr, false, kPlain, false},
        {"a device without the copy", source, make(0, 8, 8), false, kDeviceRefuses, false},
        {"a script material", source, make(0, 8, 8), false, kScriptMaterial, false},
    };
    for (const Case& c : cases)
    {
        // A camera's last blit finds its target active, with the camera's viewport.
        RenderTexture::SetActive(c.destination, 0, -1, 0, 0);
        if (c.setup == kPartialViewport)
            m_Device.SetViewport(RectInt{0, 0, 4, 4});
        if (!c.lastCameraTarget)
            RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        m_Device.m_CopiesSurfaces = c.setup != kDeviceRefuses;
        LogCapture log;
        m_Device.ClearCalls();
        m_Device.SetRecording(true);
        if (c.setup == kScriptMaterial)
            Graphics::BlitMaterial(GetDefaultPassContext(), c.source, c.destination, 0, m_Material, -1,
                                   Graphics::kBlitSetTarget, -1, Vector2f(1, 1), Vector2f(0, 0));
        else
            Graphics::Blit(GetDefaultPassContext(), c.source, c.destination, 0, c.lastCameraTarget);
        m_Device.SetRecording(false);
        EXPECT_EQ(c.copies ? 0u : 1u, m_Device.CountCalls("ImmediateBegin")) << c.what;
        EXPECT_EQ(c.copies || c.setup == kDeviceRefuses ? 1u : 0u, m_Device.CountCalls("CopyColorSurface")) << c.what;
        EXPECT_EQ(c.destination, RenderTexture::GetActive(0)) << c.what;
        EXPECT_EQ(0u, log.Count()) << c.what;
    }
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
}

TEST_F(BlitTest, AMultiTapBlitShiftsEachCoordinateSetByItsOffsetInSourceTexels)
{
    RenderTexture* source = MakeRenderTexture(0, 8, 4);
    const Vector2f offsets[3] = {{1.0f, 2.0f}, {-2.0f, 1.0f}, {4.0f, -4.0f}};
    m_Device.SetRecording(true);
    Graphics::BlitMultiTap(GetDefaultPassContext(), source, nullptr, 0, m_Material, 3, offsets, -1);
    m_Device.SetRecording(false);
    EXPECT_EQ(1u, m_Device.CountCalls("ImmediateBegin"));
    EXPECT_EQ(0u, m_Device.CountCalls("SetWireframe")) << "a multi-tap blit leaves the wireframe state alone";
    // Corners (0, 0), (0, 1), (1, 1), (1, 0) with base coordinates equal to them (no flip).
    const float base[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    ASSERT_EQ(4u, m_Device.m_Vertices.size());
    for (size_t vertex = 0; vertex < 4; ++vertex)
    {
        ASSERT_EQ(3u, m_Device.m_Vertices[vertex].size()) << vertex;
        for (int32_t k = 0; k < 3; ++k)
        {
            const TexCoordDevice::TexCoord& c = m_Device.m_Vertices[vertex][k];
            EXPECT_EQ(k, c.unit);
            EXPECT_FLOAT_EQ(base[vertex][0] + offsets[k].x / 8.0f, c.u) << vertex << " " << k;
            EXPECT_FLOAT_EQ(base[vertex][1] + offsets[k].y / 4.0f, c.v) << vertex << " " << k;
        }
    }
    // The first offset lands in the material; the depth textures' scale-offsets in the pass's sheet.
    const ColorRGBAf blur = m_Material->GetColor(ShaderPropertyName::Find("_BlurOffsets"));
    EXPECT_EQ(1.0f, blur.r);
    EXPECT_EQ(2.0f, blur.g);
    EXPECT_EQ(0.0f, blur.a);
    ASSERT_FALSE(m_Device.GetAppliedSheets().empty());
    const SpyGfxDevice::AppliedSheet& sheet = m_Device.GetAppliedSheets().back();
    for (const char* name : {"_CameraDepthTexture_ST", "_CameraDepthNormalsTexture_ST", "_LastCameraDepthTexture_ST",
                             "_LastCameraDepthNormalsTexture_ST", "_MainTex_ST"})
    {
        const auto it = sheet.values.find({ShaderPropertyName::Find(name), kShaderPropertyVector});
        ASSERT_NE(it, sheet.values.end()) << name;
        Vector4f value;
        ASSERT_EQ(sizeof(value), it->second.second.size()) << name;
        std::memcpy(&value, it->second.second.data(), sizeof(value));
        EXPECT_EQ(value, Vector4f(1, 1, 0, 0)) << name;
    }

    // Without a source the offsets are not scaled into texels (their inverse sizes are 0); no
    // material or a negative count draw nothing or no sets.
    m_Device.m_Vertices.clear();
    Graphics::BlitMultiTap(GetDefaultPassContext(), nullptr, nullptr, 0, m_Material, 1, offsets, -1);
    ASSERT_EQ(4u, m_Device.m_Vertices.size());
    for (size_t vertex = 0; vertex < 4; ++vertex)
    {
        ASSERT_EQ(1u, m_Device.m_Vertices[vertex].size());
        EXPECT_EQ(base[vertex][0], m_Device.m_Vertices[vertex][0].u);
        EXPECT_EQ(base[vertex][1], m_Device.m_Vertices[vertex][0].v);
    }
    LogCapture log;
    m_Device.m_Vertices.clear();
    Graphics::BlitMultiTap(GetDefaultPassContext(), source, nullptr, 0, nullptr, 1, offsets, -1);
    EXPECT_EQ(1u, log.CountOf("Graphics.Blit: material is null"));
    EXPECT_TRUE(m_Device.m_Vertices.empty());
    Graphics::BlitMultiTap(GetDefaultPassContext(), source, nullptr, 0, m_Material, -1, offsets, -1);
    ASSERT_EQ(4u, m_Device.m_Vertices.size());
    EXPECT_TRUE(m_Device.m_Vertices[0].empty());
}
}  // namespace
