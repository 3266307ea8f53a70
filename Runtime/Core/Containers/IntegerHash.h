#pragma once
// The engine's integer hashes, apart from the hash maps so that code probing a table of its own
// (the texture id map's inlined lookup) can use them without the maps' templates.
#include <cstdint>

namespace core
{
// Robert Jenkins' 32-bit integer hash; the bucket is the hash AND (bucket count - 1).
inline uint32_t HashInt32(uint32_t a) noexcept
{
    a = (a + 0x7ed55d16u) + (a << 12);
    a = (a ^ 0xc761c23cu) ^ (a >> 19);
    a = (a + 0x165667b1u) + (a << 5);
    a = (a + 0xd3a2646cu) ^ (a << 9);
    a = (a + 0xfd7046c5u) + (a << 3);
    a = (a ^ 0xb55a4f09u) ^ (a >> 16);
    return a;
}

// 64-bit integer mix (shift, add and exclusive-or steps); every input bit reaches the low bits.
inline uint64_t HashInt64(uint64_t k) noexcept
{
    k = (~k) + (k << 21);
    k = k ^ (k >> 24);
    k = (k + (k << 3)) + (k << 8);
    k = k ^ (k >> 14);
    k = (k + (k << 2)) + (k << 4);
    k = k ^ (k >> 28);
    k = k + (k << 31);
    return k;
}
}  // namespace core
