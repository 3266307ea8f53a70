#pragma once
// The engine's pseudo-random generator: Marsaglia's xorshift-128, and a four-wide variant whose
// four generators sit side by side (all x words, then all y, z and w words).
#include <cstddef>
#include <cstdint>

class Rand
{
public:
    explicit Rand(uint32_t seed = 0) { SetSeed(seed); }

    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }

    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // The low 23 bits scaled by the float just above 2^-23 (bits 0x34000001): [0, 1], 1.0 included.
    float GetFloat() { return static_cast<float>(Get() & 0x7FFFFFu) * kFloatScale; }

    // value in [min, max] from GetFloat.
    float GetRange(float min, float max) { return min + GetFloat() * (max - min); }

    static constexpr float kFloatScale = 1.19209303e-07f;  // bit pattern 0x34000001

    uint32_t x, y, z, w;
};

static_assert(sizeof(Rand) == 16);
static_assert(offsetof(Rand, x) == 0 && offsetof(Rand, w) == 12);

struct RandX4
{
    uint32_t x[4], y[4], z[4], w[4];

    // Generator k is seeded as Rand::SetSeed(seed + 367 * k).
    void SetSeed(uint32_t seed)
    {
        for (uint32_t k = 0; k < 4; ++k)
        {
            const Rand r(seed + 367u * k);
            x[k] = r.x;
            y[k] = r.y;
            z[k] = r.z;
            w[k] = r.w;
        }
    }

    // Steps the four generators at once; out[k] is generator k's next Rand::Get.
    void Get(uint32_t out[4])
    {
        for (int k = 0; k < 4; ++k)
        {
            const uint32_t t = x[k] ^ (x[k] << 11);
            x[k] = y[k];
            y[k] = z[k];
            z[k] = w[k];
            w[k] = w[k] ^ (w[k] >> 19) ^ t ^ (t >> 8);
            out[k] = w[k];
        }
    }
    void GetFloat(float out[4])
    {
        uint32_t v[4];
        Get(v);
        for (int k = 0; k < 4; ++k)
            out[k] = static_cast<float>(v[k] & 0x7FFFFFu) * Rand::kFloatScale;
    }
};

static_assert(sizeof(RandX4) == 64);

// The process-wide generator behind the scripting interface's random functions; seeded from the
// calendar time at static initialisation. Not locked: main thread only.
Rand& GetGlobalRand();
// Seeds the process-wide generator with the current calendar time in seconds.
void InitGlobalRand();
