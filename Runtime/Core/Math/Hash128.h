#pragma once
// A 128-bit hash value: two 64-bit words, hash1 then hash2, in memory order. Its serialized form is
// the 16 bytes "bytes[0]" ... "bytes[15]" in memory order (little-endian words).
#include <cstddef>
#include <cstdint>

struct Hash128
{
    uint64_t hash1 = 0;
    uint64_t hash2 = 0;

    constexpr Hash128() = default;
    constexpr Hash128(uint64_t h1, uint64_t h2) : hash1(h1), hash2(h2) {}

    bool IsValid() const { return hash1 != 0 || hash2 != 0; }
    const uint8_t* GetBytes() const { return reinterpret_cast<const uint8_t*>(&hash1); }

    constexpr bool operator==(const Hash128& o) const { return hash1 == o.hash1 && hash2 == o.hash2; }
    constexpr bool operator!=(const Hash128& o) const { return !(*this == o); }
    constexpr bool operator<(const Hash128& o) const { return hash1 != o.hash1 ? hash1 < o.hash1 : hash2 < o.hash2; }
};

static_assert(sizeof(Hash128) == 16);
static_assert(offsetof(Hash128, hash2) == 8);
