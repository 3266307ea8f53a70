#pragma once
// CRC-32 of ISO 3309 / IEEE 802.3 (the reflected polynomial 0xEDB88320): Init, any number of
// Update calls, then Finalize give the standard checksum, the one archives and zlib store.
#include <cstddef>
#include <cstdint>

namespace CRC32
{
constexpr uint32_t Init() { return 0xFFFFFFFFu; }
// The state after the bytes; zero bytes (data may then be null) leave it unchanged.
uint32_t Update(uint32_t state, const void* data, size_t length);
constexpr uint32_t Finalize(uint32_t state) { return ~state; }

// Init, Update and Finalize over one buffer.
inline uint32_t Compute(const void* data, size_t length) { return Finalize(Update(Init(), data, length)); }

// The same checksum of a text, bit by bit, for constants made at compile time (a type's tag).
constexpr uint32_t ComputeConstant(const char* text, size_t length)
{
    uint32_t state = Init();
    for (size_t i = 0; i < length; ++i)
    {
        state ^= static_cast<uint8_t>(text[i]);
        for (int bit = 0; bit < 8; ++bit)
            state = (state >> 1) ^ (0xEDB88320u & (0u - (state & 1u)));
    }
    return Finalize(state);
}
}  // namespace CRC32
