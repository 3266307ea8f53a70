#pragma once
// Gzip members (RFC 1952) in memory, over zlib: the server's compressed replies and the
// protocol-buffer codec's compressed payloads.
//
//     std::string plain;
//     if (!Game::Gzip::Inflate(bytes, length, plain, Game::Gzip::kMaxInflatedBytes))
//         ...  // not gzip, damaged (header, CRC or length check failed), cut short, or too large
//
// Inflate reads one member: its header, the deflate data and the trailer whose CRC-32 and length
// must match what came out. Output beyond the cap fails the call (a small input that inflates to
// gigabytes stops at the cap, never allocating past it). Stateless; any thread.
#include <cstddef>
#include <cstdint>
#include <string>

namespace Game::Gzip
{
inline constexpr size_t kMaxInflatedBytes = size_t{64} << 20;

// True when the bytes start with the gzip magic and deflate method (1F 8B 08).
bool HasGzipMagic(const uint8_t* data, size_t length);
// The member's content into out (replaced); false on any fault or past maxOutput bytes.
bool Inflate(const uint8_t* data, size_t length, std::string& out, size_t maxOutput);
// The content's size as the member's trailer states it (modulo 2^32; a hint only, 0 when too short).
size_t StatedSize(const uint8_t* data, size_t length);
// Inflates a member whose content is exactly size bytes into out; false for anything else (the
// caller then takes the general path).
bool InflateExact(const uint8_t* data, size_t length, uint8_t* out, size_t size);
// One gzip member of the bytes, appended to out.
void Deflate(const uint8_t* data, size_t length, std::string& out);
}  // namespace Game::Gzip
