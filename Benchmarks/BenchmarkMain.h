#pragma once
// The main of the benchmark programs that need only the engine's memory manager on the main thread:
// attaches it, runs the benchmarks given on the command line, and detaches it after a last frame's
// maintenance.
#include <benchmark/benchmark.h>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

inline int RunEngineBenchmarks(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    GetMemoryManager().RunFrameMaintenance(true);
    GetMemoryManager().DetachThread();
    return 0;
}
