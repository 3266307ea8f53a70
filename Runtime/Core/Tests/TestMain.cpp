// The main of every test program: the engine core starts as the player starts it.
#include <gtest/gtest.h>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CommandLine.h"

namespace
{
// A failed engine assertion fails the test that hit it, at the assertion's file and line.
void FailRunningTest(const char* text, const char* file, int32_t line)
{
    ADD_FAILURE_AT(file, line) << text;
}
}  // namespace

int main(int argc, char** argv)
{
    // Engine start-up order: arguments, main thread, memory manager.
    SetCommandLineArguments(argc, argv);
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();

    SetAssertionHook(&FailRunningTest);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();

    // Engine shutdown: the final maintenance, then the main thread's detach tears the manager
    // down. What the static destructors of the test framework and the standard library free
    // afterwards is served by the fallback heap (blocks of the torn-down allocators are left).
    GetMemoryManager().RunFrameMaintenance(true);
    GetMemoryManager().DetachThread();
    return result;
}
