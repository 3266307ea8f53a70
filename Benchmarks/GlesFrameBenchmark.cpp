// OpenGL ES frame work on Mesa's software renderer (surfaceless context, 1334x750): the framebuffer
// cache's switch between two render targets, applied as before a draw, against binding the two
// framebuffers and setting the viewport with raw GL; a 4-sample resolve through GlApi's blit into
// a target of half the size (the two-step resolve) against the same raw glBlitFramebuffer calls.
// Interleaved repetitions; the run ends with each pair's ratio of medians.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

#include "Benchmarks/GlBenchmarkMain.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/EglSurfacelessContext.h"
#include "Runtime/GfxDevice/opengles/GlApi.h"
#include "Runtime/GfxDevice/opengles/GlFramebufferCache.h"

namespace
{
// Nothing in the functions here assigns this pointer. Main hands it to RunGlBenchmarks while it is
// still null, and the benchmark bodies dereference it unchecked, so it has to be set before the
// first of them runs.
GlApi* s_Api = nullptr;
constexpr int32_t kWidth = 1334, kHeight = 750;
constexpr int32_t kRgba8Row = 3;
// Switches per timed iteration. Both switch benchmarks multiply their item count by it, so the
// reported rate is per switch and not per iteration.
constexpr int kSwitches = 1000;

// Value-initialised first, so the fields not named here are zero. The caller owns the renderbuffer
// and has to delete it, since the surface is a plain record here.
RenderSurfaceGLES RenderbufferSurface(int32_t samples, int32_t width, int32_t height)
{
    RenderSurfaceGLES s{};
    s.width = width;
    s.height = height;
    s.samples = samples;
    s.dimension = kGlTexDim2D;
    s.formatRow = kGlFormatUnsupported;
    s.renderbuffer = s_Api->CreateRenderbuffer(samples, kRgba8Row, width, height);
    return s;
}

// The setup stores the address of colour, so the surface has to outlive every use of the setup.
// The caller's surfaces are locals that live past the loop for this reason.
GfxRenderTargetSetup Setup(RenderSurfaceGLES& colour)
{
    GfxRenderTargetSetup setup;
    setup.color[0] = &colour;
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    return setup;
}

// Odd steps pick a and even steps pick b, so no step asks for the target already in place. This
// holds across iterations too: step 999 ends on a and the next iteration's step 0 starts on b.
void BM_FramebufferCacheSwitch(benchmark::State& state)
{
    GlContextMap contexts;
    GlFramebufferCache& cache = *contexts.MakeCurrent(*s_Api, s_Api->GetCurrentContext()).cache;
    RenderSurfaceGLES a = RenderbufferSurface(1, kWidth, kHeight), b = RenderbufferSurface(1, kWidth / 2, kHeight / 2);
    for (auto _ : state)
        for (int i = 0; i < kSwitches; ++i)
        {
            cache.SetPendingRenderTargets(Setup((i & 1) != 0 ? a : b));
            // Applied inside the loop, so the cost of each switch is timed and not left pending.
            cache.ApplyPending();
        }
    // Moves the cache off the two surfaces before their renderbuffers are deleted.
    cache.ResetToBackBuffer();
    s_Api->DeleteRenderbuffer(a.renderbuffer);
    s_Api->DeleteRenderbuffer(b.renderbuffer);
    state.SetItemsProcessed(state.iterations() * kSwitches);
}

void BM_RawFramebufferSwitch(benchmark::State& state)
{
    const GlApi& api = *s_Api;
    GLuint fbo[2] = {};
    GLuint rb[2] = {};
    api.gl.glGenFramebuffers(2, fbo);
    api.gl.glGenRenderbuffers(2, rb);
    // The shift gives the same two sizes as the cached form: 1334 x 750 for index 0 and 667 x 375
    // for index 1.
    for (int i = 0; i < 2; ++i)
    {
        api.gl.glBindRenderbuffer(GL_RENDERBUFFER, rb[i]);
        api.gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth >> i, kHeight >> i);
        api.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo[i]);
        api.gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[i]);
    }
    for (auto _ : state)
        for (int i = 0; i < kSwitches; ++i)
        {
            const int k = i & 1;
            api.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo[k]);
            api.gl.glViewport(0, 0, kWidth >> k, kHeight >> k);
            api.gl.glScissor(0, 0, kWidth >> k, kHeight >> k);
        }
    api.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    api.gl.glDeleteFramebuffers(2, fbo);
    api.gl.glDeleteRenderbuffers(2, rb);
    state.SetItemsProcessed(state.iterations() * kSwitches);
}

// Owns the three framebuffers of a two-step resolve and one renderbuffer for each. The constructor
// uses the current context, and the destructor must run with a context current as well.
struct ResolveTargets
{
    GlContextObject source, intermediate, destination;
    uint32_t rb[3] = {};
    ResolveTargets()
    {
        // Each row is samples, width, height, in the order of the fbos array below: a 4-sample
        // source, a single-sample copy of the same size, and a 667 x 375 destination.
        const int32_t sizes[3][3] = {{4, kWidth, kHeight}, {1, kWidth, kHeight}, {1, kWidth / 2, kHeight / 2}};
        GlContextObject* fbos[3] = {&source, &intermediate, &destination};
        for (int i = 0; i < 3; ++i)
        {
            rb[i] = s_Api->CreateRenderbuffer(sizes[i][0], kRgba8Row, sizes[i][1], sizes[i][2]);
            *fbos[i] = s_Api->GenFramebuffer();
            // The attach call acts on whatever is bound to GL_DRAW_FRAMEBUFFER, so the new
            // framebuffer has to be bound first.
            s_Api->BindFramebuffer(0, *fbos[i]);
            s_Api->gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[i]);
        }
        s_Api->BindFramebuffer(0, GlContextObject{0, s_Api->GetCurrentContext()});
    }
    ~ResolveTargets()
    {
        const GlContextObject none{0, s_Api->GetCurrentContext()};
        // Framebuffers go before renderbuffers, so no attachment still refers to a renderbuffer
        // when it is deleted.
        for (GlContextObject* fbo : {&source, &intermediate, &destination})
            s_Api->DeleteFramebuffer(*fbo, none);
        for (uint32_t& r : rb)
            s_Api->DeleteRenderbuffer(r);
    }
};

void BM_ResolveThroughGlApi(benchmark::State& state)
{
    // With this capability off, the resolve takes the two-step way through t.intermediate, which
    // matches the two blits of the raw form. The setting is global and is not restored afterwards.
    GetGraphicsCaps().gles.hasScaledResolveBlit = false;
    ResolveTargets t;
    for (auto _ : state)
    {
        s_Api->BlitFramebuffer(t.source, 3, t.destination, t.intermediate, GlRect{0, 0, kWidth, kHeight},
                               GlRect{0, 0, kWidth / 2, kHeight / 2}, 0);
        // Waits for the queued work, so the time covers the blits themselves and not just their
        // submission.
        s_Api->gl.glFinish();
    }
}

void BM_ResolveRaw(benchmark::State& state)
{
    ResolveTargets t;
    const GlApi& api = *s_Api;
    for (auto _ : state)
    {
        api.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, t.source.name);
        api.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.intermediate.name);
        // OpenGL ES does not let a multisample resolve change size, so this first blit keeps 1334
        // x 750. The second one reads single-sample pixels and may scale them with linear
        // filtering.
        api.gl.glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        api.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, t.intermediate.name);
        api.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.destination.name);
        api.gl.glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth / 2, kHeight / 2, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        api.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        api.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        api.gl.glFinish();
    }
}
}  // namespace

BENCHMARK(BM_FramebufferCacheSwitch)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawFramebufferSwitch)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ResolveThroughGlApi)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ResolveRaw)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    // These names must match the registered functions. The engine's form comes first in each pair
    // and the raw GL form second.
    return RunGlBenchmarks("GlesFrameBenchmark", argc, argv, s_Api,
                           {{"BM_FramebufferCacheSwitch", "BM_RawFramebufferSwitch"},
                            {"BM_ResolveThroughGlApi", "BM_ResolveRaw"}});
}
