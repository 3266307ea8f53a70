// The main surface's update with the Metal interface selected, for each way the engine reaches
// the device: directly, through a client on this thread and through a threaded client whose render
// thread owns the real device. The real device is told of the new back buffer by the thread that
// owns it, the client's own back-buffer records follow, a bound back buffer is bound again at its
// new size, and a threaded client's render thread owns the device again afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "Classes/ScreenManagerIPhone.h"
#include "Classes/VexraAppControllerRendering.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// A device that counts the back-buffer updates and target bindings made by a thread that did not
// own it.
class OwnerCheckingDevice final : public SpyGfxDevice
{
public:
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override
    {
        ++updates;
        if (!IsRealGfxDeviceThreadOwner())
            ++foreignCalls;
        SpyGfxDevice::SetBackBufferColorDepthSurface(color, depth);
    }
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override
    {
        if (!IsRealGfxDeviceThreadOwner())
            ++foreignCalls;
        SpyGfxDevice::SetRenderTargetsImpl(setup);
    }

    std::atomic<int32_t> updates{0};
    std::atomic<int32_t> foreignCalls{0};
};

RenderSurfaceBase Surface(int32_t width, int32_t height, bool color)
{
    RenderSurfaceBase surface{};
    surface.width = width;
    surface.height = height;
    surface.depth = 1;
    surface.samples = 1;
    surface.dimension = 2;
    surface.colorSurface = color ? 1 : 0;
    return surface;
}

class MainSurfaceUpdate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("VEXRA_METAL_KIT", "1", 1);
        SetSystemVersionFlags("10.0");
        SetScreenManager(&GetScreenManagerIPhone());
        ResetIOSScreenState();
        IOSUpdateSurfaceSize(160, 120, 3);
        ResetRenderingAPISelection();
        SelectRenderingAPI();
        ASSERT_EQ(4, IOSGetRenderingAPI());
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        SetScreenManager(nullptr);
        ResetRenderingAPISelection();
        unsetenv("VEXRA_METAL_KIT");
    }
};
}  // namespace

TEST_F(MainSurfaceUpdate, TheOwnerOfTheRealDeviceTakesTheNewBackBufferAndABoundBackBufferFollows)
{
    enum class Reach
    {
        kDirect,
        kClient,
        kThreadedClient
    };
    struct Case
    {
        const char* name;
        Reach reach;
        bool backBufferBound;   // else an offscreen target is bound, which must stay
    };
    const Case cases[] = {
        {"direct, back buffer bound", Reach::kDirect, true},
        {"direct, offscreen target bound", Reach::kDirect, false},
        {"client on this thread, back buffer bound", Reach::kClient, true},
        {"threaded client, back buffer bound", Reach::kThreadedClient, true},
        {"threaded client, offscreen target bound", Reach::kThreadedClient, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetIOSScreenState();
        IOSUpdateSurfaceSize(160, 120, 3);
        RenderSurfaceBase oldColor = Surface(160, 120, true), oldDepth = Surface(160, 120, false);
        RenderSurfaceBase newColor = Surface(120, 160, true), newDepth = Surface(120, 160, false);
        auto* real = VEXRA_NEW(OwnerCheckingDevice, MemLabel::GfxDevice)();
        real->SetBackBufferColorDepthSurface(&oldColor, &oldDepth);
        GfxDevice* device = real;
        if (c.reach != Reach::kDirect)
            device = CreateGfxDeviceClient(real, c.reach == Reach::kThreadedClient, 0);
        SetGfxDevice(device);
        RenderSurfaceHandle offscreen = nullptr, offscreenDepth = nullptr;
        if (c.backBufferBound)
            RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        else
        {
            offscreen = device->CreateRenderColorSurface(0, 64, 32, 1, 1, 2, 0, 0, 0);
            offscreenDepth = device->CreateRenderDepthSurface(0, 64, 32, 1, 1, 2, 0, 0, 0);
            RenderSurfaceHandle colors[1] = {offscreen};
            RenderTexture::SetActiveSurfaces(1, colors, offscreenDepth, nullptr, 0, -1, 0, 0);
        }
        const RectInt viewportBefore = device->GetViewport();
        real->updates = 0;
        real->foreignCalls = 0;

        IOSUpdateMainSurface(&newColor, &newDepth);

        EXPECT_EQ(1, real->updates.load());
        EXPECT_EQ(0, real->foreignCalls.load());
        // A threaded client's render thread has the device back; without one this thread owns it.
        EXPECT_EQ(c.reach != Reach::kThreadedClient, IsRealGfxDeviceThreadOwner());
        // What the engine asks of its device describes the new back buffer.
        const RenderSurfaceBase* backBuffer = device->GetBackBufferColorSurface();
        ASSERT_NE(nullptr, backBuffer);
        EXPECT_EQ(120, backBuffer->width);
        EXPECT_EQ(160, backBuffer->height);
        EXPECT_EQ(120, device->GetBackBufferDepthSurface()->width);
        if (c.backBufferBound)
        {
            EXPECT_EQ(backBuffer, device->GetActiveRenderColorSurface(0));
            EXPECT_EQ((RectInt{0, 0, 120, 160}), device->GetViewport());
        }
        else
        {
            EXPECT_EQ(offscreen, device->GetActiveRenderColorSurface(0));
            EXPECT_EQ(viewportBefore, device->GetViewport());
        }
        if (offscreen != nullptr)
        {
            RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
            device->DestroyRenderSurface(offscreen);
            device->DestroyRenderSurface(offscreenDepth);
        }
        SetGfxDevice(nullptr);
        // A client destroys its real device with itself.
        VEXRA_DELETE(device, MemLabel::GfxDevice);
        SetRealGfxDevice(nullptr);
    }
}
