/*
 * Holds one process-wide exit hook in an atomic pointer, so one thread can swap it while another
 * ends the process without a torn read.
 */
#include "Runtime/Core/Startup/ProcessExit.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace
{
constinit std::atomic<ProcessExitHook> s_ExitHook{nullptr};
}

void ExitProcessWithCode(int exitCode)
{
    if (ProcessExitHook hook = s_ExitHook.load(std::memory_order_acquire))
    {
        hook(exitCode);
        return;
    }
    std::fflush(stdout);
    std::exit(exitCode);
}

ProcessExitHook SetProcessExitHook(ProcessExitHook hook)
{
    return s_ExitHook.exchange(hook, std::memory_order_acq_rel);
}
