/*
 * Owns the process-wide generator and seeds it during static initialisation.
 */
#include "Runtime/Core/Math/Random.h"

#include <ctime>

namespace
{
Rand s_GlobalRand;

struct GlobalRandInit
{
    GlobalRandInit() { InitGlobalRand(); }
};
// Must stay below s_GlobalRand, whose constructor would otherwise run later and reset the seed to
// 0.
GlobalRandInit s_GlobalRandInit;
}  // namespace

Rand& GetGlobalRand() { return s_GlobalRand; }

void InitGlobalRand() { s_GlobalRand.SetSeed(static_cast<uint32_t>(std::time(nullptr))); }
