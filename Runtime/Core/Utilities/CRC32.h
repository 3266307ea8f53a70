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
}  // namespace CRC32
