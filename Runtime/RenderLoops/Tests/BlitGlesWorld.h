#pragma once
// The blit test world on the OpenGL ES device on a surfaceless context, drawing into a 16 x 16
// back buffer; the temporary pool is emptied before the world stops.
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTest.h"
#include "Runtime/RenderLoops/Tests/BlitTestWorld.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/ScreenManager.h"

class BlitGlesWorld : public GlesDevice, protected BlitTestWorld
{
public:
    static constexpr int32_t kSize = 16;

protected:
    void SetUp() override
    {
        GlesDevice::SetUp();
        if (IsSkipped())
            return;
        InstallGfxDeviceGLESFactory();
        ASSERT_NE(&MakeDevice(), nullptr);
        UseRenderbufferBackBuffer(kSize, kSize);
        SetGfxDevice(m_Device);
        GetFixedSizeScreenManager().SetSize(kSize, kSize);
        Start();
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
            GetRenderBufferManager().Cleanup();
            Stop();
            GetFixedSizeScreenManager().SetSize(0, 0);
            SetGfxDevice(nullptr);
            ReleaseBackBuffer();
        }
        GlesDevice::TearDown();
    }
};
