#pragma once
// The engine's main thread of a fuzz target: the calling thread is named the main thread and
// attached to the memory manager, once, before the target starts the areas it reads through.
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

inline void StartFuzzMainThread()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
}
