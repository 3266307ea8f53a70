#pragma once
// A generator for the game's rolls that a seed decides completely (splitmix64), so that a run of
// draws can be repeated: install it with RandomUtil::SetSource. The game's default generator is
// one of these, seeded from the clock.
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
    double NextDouble() override { return static_cast<double>(Next64() >> 11) * 0x1.0p-53; }
    // Uniform in [low, high) for low < high: the span scaled by one NextDouble.
    int32_t Next(int32_t low, int32_t high) override
    {
        const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low);
        return static_cast<int32_t>(low + static_cast<int64_t>(NextDouble() * static_cast<double>(span)));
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
