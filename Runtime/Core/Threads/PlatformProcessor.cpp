#include "Runtime/Core/Threads/PlatformProcessor.h"

#include <sched.h>
#include <unistd.h>

namespace
{
constinit int32_t s_ProcessorCount = 0;   // 0: not read yet; accessed atomically

int32_t ReadProcessorCount()
{
    // The processors the scheduler lets this process use; that is what the job workers can
    // actually occupy (a container or a taskset may hand out fewer than the machine has).
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
    {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (online > 0)
        return online > INT32_MAX ? INT32_MAX : static_cast<int32_t>(online);
    return 1;
}
}

int32_t GetProcessorCount()
{
    int32_t count = __atomic_load_n(&s_ProcessorCount, __ATOMIC_ACQUIRE);
    if (count == 0)
    {
        // Two threads racing here both read the same value; either store wins.
        count = ReadProcessorCount();
        __atomic_store_n(&s_ProcessorCount, count, __ATOMIC_RELEASE);
    }
    return count;
}
