#pragma once
// A generator for the game's rolls that a seed decides completely (splitmix64), so that a run of
// draws can be repeated: install it with RandomUtil::SetSource.
//
//     Game::SeededRandomSource source(42);
//     Game::RandomUtil::SetSource(&source);   // every roll from here on follows seed 42
//     ...
//     Game::RandomUtil::SetSource(nullptr);
#include <cstdint>

#include "Game/Common/RandomUtil.h"

namespace Game
{
class SeededRandomSource final : public RandomSource
{
public:
    explicit SeededRandomSource(uint64_t seed) : m_State(seed) {}
    double NextDouble() override { return double(Next64() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [low, high) for low < high (the remainder's bias is below 2^-32 for int ranges).
    int32_t Next(int32_t low, int32_t high) override
    {
        return low + static_cast<int32_t>(Next64() % static_cast<uint64_t>(int64_t(high) - low));
    }

private:
    uint64_t Next64()
    {
        uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint64_t m_State;
};
}  // namespace Game
