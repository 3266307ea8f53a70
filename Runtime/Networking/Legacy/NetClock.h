#pragma once
// The network layer's small services: the millisecond clock of its time stamps, the one
// process-wide random generator, and the counter record of a connection.
#include <cstdint>

// The engine clock's seconds since its origin times 1000, truncated to 32 bits (wraps after
// about 49.7 days; callers use it as an unsigned time stamp).
uint32_t GetNetworkTimeMs();

// The process-wide xorshift128 generator, seeded once from the wall clock's whole seconds on the
// first call (the engine's Rand, Runtime/Core/Math/Random.h). Only the seeding is synchronised: the network thread is its one caller after that.
uint32_t NetworkRandom();


// Five words of a connection record: word 0 survives a reset, words 1 to 4 are counters.
struct NetCounterRecord
{
    uint32_t words[5] = {};
    void Clear();
};
