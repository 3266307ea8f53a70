#pragma once
// The main of the GL benchmark programs: a surfaceless context of Mesa's EGL made current, the
// process's GlApi initialised at the highest OpenGL ES level with its state reset, and the texture
// handle map, all freed after the run. A program that sets engine work against raw GL names its
// pairs: the run is then interleaved and prints each pair's ratio (InterleavedComparison.h).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>

#include "Benchmarks/InterleavedComparison.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/EglSurfacelessContext.h"
#include "Runtime/GfxDevice/opengles/GlApi.h"

// The main thread attached to the memory manager and the context made current; false, with the
// reason printed and the thread detached again, when there is none.
inline bool OpenGlBenchmarkContext(const char* program, EglSurfacelessContext& context)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    if (context.Create())
        return true;
    fprintf(stderr, "%s: no surfaceless OpenGL ES context: %s\n", program, context.GetError());
    GetMemoryManager().DetachThread();
    return false;
}

inline int RunGlBenchmarks(const char* program, int argc, char** argv, GlApi*& api,
                           std::initializer_list<BenchmarkPair> pairs = {})
{
    EglSurfacelessContext context;
    if (!OpenGlBenchmarkContext(program, context))
        return 1;
    TextureHandleMap::Create();
    api = VEXRA_NEW(GlApi, MemLabel::GfxDevice)();
    int32_t level = kGlLevelES31AEP;
    api->Init(GetGraphicsCaps(), &level);
    api->ResetState(GlContextObject{0, api->GetCurrentContext()});
    int result = 0;
    if (pairs.size() != 0)
        result = RunInterleavedComparisons(program, argc, argv, pairs);
    else
    {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    DestroyBufferPool();
    VEXRA_DELETE(api, MemLabel::GfxDevice);
    api = nullptr;
    TextureHandleMap::Destroy();
    context.Destroy();
    GetMemoryManager().DetachThread();
    return result;
}
