/*
 * Turns a failed assertion into one text, logs it, then hands the same text to an optional
 * process-wide hook.
 */
#include "Runtime/Core/Startup/Assert.h"

#include <atomic>
#include <cstdio>

#include "Runtime/Core/Startup/Log.h"

namespace
{
constinit std::atomic<AssertionHook> gAssertionHook{nullptr};
}  // namespace

void SetAssertionHook(AssertionHook hook)
{
    // Pairs with the acquire load in GetAssertionHook: a thread that sees the hook also sees what
    // was written before it was set.
    gAssertionHook.store(hook, std::memory_order_release);
}

AssertionHook GetAssertionHook()
{
    return gAssertionHook.load(std::memory_order_acquire);
}

void ReportAssertionFailure(const char* condition, const char* message, const char* file, int32_t line)
{
    // A fixed buffer: the report may come from inside the allocators.
    char text[1024];
    // snprintf cuts longer text to 1023 characters plus the terminator.
    if (message != nullptr)
        std::snprintf(text, sizeof(text), "Assertion failed: %s (%s)", condition, message);
    else
        std::snprintf(text, sizeof(text), "Assertion failed: %s", condition);
    ReportMessage(text, 0, file, line, kLogModeAssert, 0);
    if (AssertionHook hook = GetAssertionHook())
        hook(text, file, line);
}
