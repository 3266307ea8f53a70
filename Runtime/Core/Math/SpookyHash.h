#pragma once
// SpookyHash version 2 (Bob Jenkins' 128-bit non-cryptographic hash), bit for bit as published.
// Content keys chain calls: each call seeds from the previous result.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Hash128.h"

class SpookyHash
{
public:
    // Hashes length bytes; the seeds are read from hash1 and hash2 and the result written back.
    // Messages shorter than 192 bytes go through Short.
    static void Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);
    // The algorithm's short form (any length; the long form switches over at 192 bytes).
    static void Short(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);
    // Hash128 with both seeds equal to seed, low 64 / 32 bits of the first word.
    static uint64_t Hash64(const void* message, size_t length, uint64_t seed);
    static uint32_t Hash32(const void* message, size_t length, uint32_t seed);

    static constexpr size_t kNumVars = 12;
    static constexpr size_t kBlockSize = kNumVars * 8;  // 96
    static constexpr size_t kBufSize = 2 * kBlockSize;  // 192
    static constexpr uint64_t kConst = 0xdeadbeefdeadbeefull;
};

// Continues a chained hash: result = SpookyHash::Hash128 of the bytes seeded with hash.
inline void SpookyHashAppend(const void* data, size_t length, ::Hash128& hash)
{
    SpookyHash::Hash128(data, length, &hash.hash1, &hash.hash2);
}
