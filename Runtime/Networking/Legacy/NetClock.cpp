/*
 * Supplies millisecond time stamps and shared random numbers, and resets connection counters.
 */
#include "Runtime/Networking/Legacy/NetClock.h"

#include <ctime>
#include <mutex>

#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Utilities/Time.h"

uint32_t GetNetworkTimeMs()
{
    // The 64-bit step makes the wrap well defined; casting a too large double straight to uint32_t
    // is undefined.
    return static_cast<uint32_t>(static_cast<uint64_t>(GetTimeSinceStartup() * 1000.0));
}

uint32_t NetworkRandom()
{
    static Rand s_Generator;
    static std::once_flag s_Seeded;
    std::call_once(s_Seeded, [] { s_Generator.SetSeed(static_cast<uint32_t>(std::time(nullptr))); });
    return s_Generator.Get();
}

void NetCounterRecord::Clear()
{
    for (int i = 1; i < 5; ++i)
        words[i] = 0;
}
