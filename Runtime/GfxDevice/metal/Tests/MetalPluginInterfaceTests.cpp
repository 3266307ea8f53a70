#include <gtest/gtest.h>

#include <vector>

#include "Kits/Metal/MTLObject.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/MetalPlatform.h"
#include "Runtime/GfxDevice/metal/MetalPluginInterface.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceFixture.h"

namespace
{
using PluginInterfaceTest = MetalDeviceTest;

// What a native plug-in sees through the nine entries, in their order, while a pass is open and
// after it ends; then with no Metal device at all.
TEST_F(PluginInterfaceTest, TheTableAnswersForTheCurrentMetalDeviceAndNullWithoutOne)
{
    const IVexraGraphicsMetal& table = GetMetalPluginInterface();
    ASSERT_EQ(mtl::MTLFrameworkBundle(), table.MetalBundle());
    EXPECT_EQ(mtl::MTLBundleClassNamed("MTLRenderPassDescriptor"), table.MetalBundle()->classNamed("MTLRenderPassDescriptor"));
    EXPECT_EQ(device->GetMetalDevice(), table.MetalDevice());

    RenderSurfaceHandle msaa = device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 4, 2, 0, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 8, 8, 1, 4, 2, 2, 0, 0);
    ASSERT_TRUE(msaa && depth);
    device->BeginFrame();
    GfxRenderTargetSetup setup;
    setup.color[0] = msaa;
    setup.depth = depth;
    setup.colorCount = 1;
    device->SetRenderTargets(setup);
    device->BeforeDrawCall();
    ASSERT_NE(nullptr, device->GetRenderEncoder());
    EXPECT_EQ(device->GetCommandBuffer(), table.CurrentCommandBuffer());
    EXPECT_EQ(device->GetRenderEncoder(), table.CurrentCommandEncoder());

    // A direct device: the caller's handle is the device's surface.
    RenderSurfaceBase* color = table.RenderBufferFromHandle(msaa);
    RenderSurfaceBase* depthSurface = table.RenderBufferFromHandle(depth);
    EXPECT_EQ(msaa, color);
    const auto* metalColor = static_cast<RenderSurfaceMetal*>(msaa);
    const auto* metalDepth = static_cast<RenderSurfaceMetal*>(depth);
    EXPECT_EQ(metalColor->texture, table.TextureFromRenderBuffer(color));
    ASSERT_NE(nullptr, metalColor->resolveTexture);
    EXPECT_EQ(metalColor->resolveTexture, table.AATextureFromRenderBuffer(color));
    EXPECT_EQ(nullptr, table.StencilTextureFromRenderBuffer(color));
    EXPECT_EQ(metalDepth->texture, table.TextureFromRenderBuffer(depthSurface));
    EXPECT_EQ(nullptr, table.AATextureFromRenderBuffer(depthSurface));
    ASSERT_NE(nullptr, metalDepth->stencilTexture);
    EXPECT_EQ(metalDepth->stencilTexture, table.StencilTextureFromRenderBuffer(depthSurface));
    EXPECT_EQ(nullptr, table.TextureFromRenderBuffer(nullptr));

    // Ending the encoder is the device's own end of the pass.
    table.EndCurrentCommandEncoder();
    EXPECT_EQ(nullptr, device->GetRenderEncoder());
    EXPECT_EQ(nullptr, table.CurrentCommandEncoder());
    device->EndFrame();
    device->PresentFrame(0);
    device->DestroyRenderSurface(msaa);
    device->DestroyRenderSurface(depth);

    // Without a current Metal device every entry that needs one answers null or does nothing.
    SetGfxDevice(nullptr);
    EXPECT_EQ(nullptr, table.MetalDevice());
    EXPECT_EQ(nullptr, table.CurrentCommandBuffer());
    EXPECT_EQ(nullptr, table.CurrentCommandEncoder());
    table.EndCurrentCommandEncoder();
    SetGfxDevice(device);
}

using FrameStatisticsTest = MetalDeviceTest;

// A setup equal to the active one (load and store actions aside) is no change; every other one is
// counted once in the frame's statistics.
TEST_F(FrameStatisticsTest, OnlyRenderTargetSetupsThatDifferAreCounted)
{
    RenderSurfaceHandle color = device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 1, 2, 0, 0, 0);
    ASSERT_NE(nullptr, color);
    device->BeginFrame();
    device->ResetFrameStats();
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    device->SetRenderTargets(setup);
    EXPECT_EQ(1u, device->GetFrameStats().frame.renderTargetChanges);
    setup.colorLoadAction[0] = kLoadActionDontCare;
    device->SetRenderTargets(setup);
    EXPECT_EQ(1u, device->GetFrameStats().frame.renderTargetChanges);
    setup.mipLevel = 1;
    device->SetRenderTargets(setup);
    EXPECT_EQ(2u, device->GetFrameStats().frame.renderTargetChanges);
    device->ResetFrameStats();
    EXPECT_EQ(0u, device->GetFrameStats().frame.renderTargetChanges);
    device->EndFrame();
    device->PresentFrame(0);
    device->DestroyRenderSurface(color);
}

// Every presented frame hands the platform a snapshot of its statistics, taken before the next
// frame starts counting.
TEST_F(FrameStatisticsTest, EveryPresentedFrameHandsItsStatisticsToThePlatform)
{
    static std::vector<uint32_t> seen;
    seen.clear();
    MetalPlatformSetPresentNotification(
        [](const GfxDeviceStats::Frame& frame, double, float) { seen.push_back(frame.renderTargetChanges); });
    RenderSurfaceHandle color = device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 1, 2, 0, 0, 0);
    ASSERT_NE(nullptr, color);
    for (int32_t i = 0; i < 2; ++i)
    {
        device->BeginFrame();
        device->ResetFrameStats();
        if (i == 1)
        {
            GfxRenderTargetSetup setup;
            setup.color[0] = color;
            setup.colorCount = 1;
            device->SetRenderTargets(setup);
        }
        device->EndFrame();
        device->PresentFrame(0);
        CompleteAll();
    }
    MetalPlatformSetPresentNotification(nullptr);
    device->DestroyRenderSurface(color);
    EXPECT_EQ((std::vector<uint32_t>{0, 1}), seen);
}
}  // namespace
