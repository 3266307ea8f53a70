// Frames through the OpenGL ES device and the shell's display surface on Mesa's software renderer
// (surfaceless EGL, a 667 x 375 point screen at scale 2: 1334 x 750 pixels), each against raw GL
// doing the same work in the same run:
//   - a frame with 4 samples: the device's clear of the back buffer, the surface's resolve,
//     discards and present into the null sink, glFinish; against binding, clearing, resolving
//     with one glBlitFramebuffer and glFinish;
//   - the surface's resolve-free copy of a 667 x 375 rendering size to the screen (through the
//     copy program) against one glBlitFramebuffer of the same sizes.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "Classes/DisplayManager.h"
#include "Classes/DisplaySurfaceGLES.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/ShellFlags.h"
#include "Classes/VexraAppControllerRendering.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

namespace
{
constexpr int32_t kWidth = 1334, kHeight = 750;
uikit::Screen s_Screen{uikit::Size{667, 375}, 2};
uikit::Window s_Window{uikit::Rect{{0, 0}, {667, 375}}};
uikit::View s_View{uikit::Rect{{0, 0}, {667, 375}}};

GfxDeviceGLES& Device() { return static_cast<GfxDeviceGLES&>(GetRealGfxDevice()); }
DisplayConnection& Main() { return *DisplayManager::Instance().MainDisplay(); }

void Build(const RenderingSurfaceParams& params)
{
    Main().RecreateSurface(params);
    IOSUpdateMainSurface(Main().Surface()->engineColorBuffer, Main().Surface()->engineDepthBuffer);
}

void ClearBackBuffer()
{
    GfxDeviceGLES& device = Device();
    device.SetRenderTargets(InitRenderTargetSetup(device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface()));
    device.Clear(1 | 2 | 4, ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f), 1.0f, 0);
}

void BM_DeviceFrameMSAA(benchmark::State& state)
{
    Build(RenderingSurfaceParams{4, -1, -1, 0, 0, 0});
    for (auto _ : state)
    {
        {
            GlesContextScope scope(Main().Surface());
            ClearBackBuffer();
        }
        Device().PresentFrame(-1);
        Device().GetApi().gl.glFinish();
    }
}

void BM_RawFrameMSAA(benchmark::State& state)
{
    Build(RenderingSurfaceParams{4, -1, -1, 0, 0, 0});
    GlesContextScope scope(Main().Surface());
    const VexraDisplaySurfaceGLES& s = *Main().SurfaceGLES();
    const GlEntryPoints& gl = Device().GetApi().gl;
    static constexpr GLenum kDepthStencil[2] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    for (auto _ : state)
    {
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.msaaFB);
        gl.glViewport(0, 0, kWidth, kHeight);
        gl.glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, s.msaaFB);
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.systemFB);
        gl.glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 2, kDepthStencil);
        gl.glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl.glFinish();
    }
    // The scope's end gives the device its context back, which resets the cached bindings.
}

void BM_SurfaceCopyToScreen(benchmark::State& state)
{
    Build(RenderingSurfaceParams{0, 667, 375, 0, 0, 0});
    {
        GlesContextScope scope(Main().Surface());
        ClearBackBuffer();
    }
    for (auto _ : state)
    {
        Device().PresentFrame(-1);
        Device().GetApi().gl.glFinish();
    }
}

void BM_RawBlitToScreen(benchmark::State& state)
{
    Build(RenderingSurfaceParams{0, 667, 375, 0, 0, 0});
    GlesContextScope scope(Main().Surface());
    const VexraDisplaySurfaceGLES& s = *Main().SurfaceGLES();
    const GlEntryPoints& gl = Device().GetApi().gl;
    for (auto _ : state)
    {
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, s.targetFB);
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.systemFB);
        gl.glBlitFramebuffer(0, 0, 667, 375, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        gl.glFinish();
    }
}
}  // namespace

BENCHMARK(BM_DeviceFrameMSAA)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawFrameMSAA)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceCopyToScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawBlitToScreen)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    SetSystemVersionFlags("10.0");
    SetScreenManager(&GetScreenManagerIPhone());
    IOSUpdateSurfaceSize(kWidth, kHeight, 3);
    SelectRenderingAPI();
    s_View.SetContentScaleFactor(2);
    DisplayManager::Initialize(s_Screen);
    Main().CreateWithWindow(&s_Window, &s_View);
    if (!IOSCreateGraphicsDevice())
    {
        fprintf(stderr, "GlesDisplayBenchmark: no OpenGL ES device: %s\n", RenderingAPIFailure());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    IOSShutdownGraphics();
    SetScreenManager(nullptr);
    GetMemoryManager().DetachThread();
    return 0;
}
