#pragma once
// The OpenGL ES device made on a surfaceless context (tests skip where none can be made), with
// the texture id map and an optional renderbuffer back buffer; the capabilities are restored after
// each test.
#include <gtest/gtest.h>
#include <GLES3/gl3.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/EglSurfacelessContext.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlTestSupport.h"

// A surfaceless context, the texture id map, and the device made on them.
class GlesDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedCaps = GetGraphicsCaps();
        if (!m_Context.Create())
            GTEST_SKIP() << "no surfaceless OpenGL ES context: " << m_Context.GetError();
        if (!TextureHandleMap::Exists())
        {
            TextureHandleMap::Create();
            m_OwnsMap = true;
        }
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
            VEXRA_DELETE(m_Device, MemLabel::GfxDevice);
        m_Device = nullptr;
        SetGlesPlatformHooks(nullptr);
        m_Context.Destroy();
        if (m_OwnsMap)
            TextureHandleMap::Destroy();
        GetGraphicsCaps() = m_SavedCaps;
    }
    GfxDeviceGLES& MakeDevice()
    {
        m_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
        EXPECT_NE(m_Device, nullptr);
        return *m_Device;
    }
    // A colour renderbuffer and a depth renderbuffer as the device's back buffer.
    void UseRenderbufferBackBuffer(int32_t width, int32_t height)
    {
        GlApi& api = m_Device->GetApi();
        m_ColorRB = api.CreateRenderbuffer(1, GlTranslation::RowOfGlFormat(GL_RGBA8), width, height);
        m_DepthRB = api.CreateRenderbuffer(1, GlTranslation::RowOfGlFormat(GL_DEPTH24_STENCIL8), width, height);
        m_Color = m_Device->CreateRenderSurfaceGLES(nullptr, true, 0, m_ColorRB, GL_RGBA8, width, height, 1, true);
        m_Depth = m_Device->CreateRenderSurfaceGLES(nullptr, false, 0, m_DepthRB, GL_DEPTH24_STENCIL8, width, height, 1, true);
        m_Device->SetBackBufferSurfaces(m_Color, m_Depth);
    }
    void ReleaseBackBuffer()
    {
        GlApi& api = m_Device->GetApi();
        m_Device->DestroyRenderSurfacePlatform(m_Color);
        m_Device->DestroyRenderSurfacePlatform(m_Depth);
        m_Device->DeleteTexture(m_Color->textureID);
        m_Device->DeleteTexture(m_Depth->textureID);
        m_Device->DeallocRenderSurface(m_Color);
        m_Device->DeallocRenderSurface(m_Depth);
        api.DeleteRenderbuffer(m_ColorRB);
        api.DeleteRenderbuffer(m_DepthRB);
    }
    // The back buffer as the target, its whole size the viewport, no culling, cleared to grey
    // 0.25 and depth 1.
    void BeginBackBufferFrame(int32_t width, int32_t height)
    {
        m_Device->SetRenderTargets(InitRenderTargetSetup(m_Device->GetBackBufferColorSurface(), m_Device->GetBackBufferDepthSurface()));
        m_Device->SetViewport(RectInt{0, 0, width, height});
        m_Device->SetRasterState(m_Device->CreateRasterState(GfxRasterState{0, 0, 0.0f}));
        m_Device->Clear(1 | 2, ColorRGBAf(0.25f, 0.25f, 0.25f, 1.0f), 1.0f, 0);
    }
    // The program of a GLSL file (both stages), bound as the vertex stage's program; null (with a
    // failure) when it cannot be built. Unbind with UseProgram(nullptr) before it goes.
    std::unique_ptr<GlslGpuProgramGLES> LoadProgram(const char* path, const char* name)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        auto program = std::make_unique<GlslGpuProgramGLES>(m_Device->GetApi(), core::string(text.str().c_str()), name);
        EXPECT_TRUE(program->IsSupported()) << path;
        if (!program->IsSupported())
            return nullptr;
        UseProgram(program.get());
        return program;
    }
    void UseProgram(GpuProgram* program)
    {
        GpuProgram* programs[kShaderStageCount] = {program};
        m_Device->SetShadersThreadable(programs, nullptr, nullptr);
    }
    std::vector<uint8_t> ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height)
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        EXPECT_TRUE(m_Device->CaptureScreenshot(x, y, width, height, pixels.data()));
        return pixels;
    }

    EglSurfacelessContext m_Context;
    GraphicsCaps m_SavedCaps;
    bool m_OwnsMap = false;
    GfxDeviceGLES* m_Device = nullptr;
    uint32_t m_ColorRB = 0, m_DepthRB = 0;
    RenderSurfaceGLES* m_Color = nullptr;
    RenderSurfaceGLES* m_Depth = nullptr;
};

// The device made, and its GL table counting calls from here on.
class GlesDeviceState : public GlesDevice
{
protected:
    void SetUp() override
    {
        GlesDevice::SetUp();
        if (IsSkipped())
            return;
        ASSERT_NE(&MakeDevice(), nullptr);
        CountGlCalls(m_Device->GetApi().gl);
        GlCallLog::Reset();
    }
    static GfxBlendState Blending(uint8_t src, uint8_t dst)
    {
        GfxBlendState blend = OpaqueBlendDescription();
        blend.renderTarget[0].srcBlend = blend.renderTarget[0].srcBlendAlpha = src;
        blend.renderTarget[0].dstBlend = blend.renderTarget[0].dstBlendAlpha = dst;
        return blend;
    }
    static float PolygonOffsetUnits()
    {
        GLfloat units = -1.0f;
        glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
        return units;
    }
};
