#pragma once
// The kit's sound bank: one file holding several encoded sounds (its sub-sounds).
//
// Layout (little-endian): a 16-byte header "VXSB", uint32 version (1), uint32 entry count,
// uint32 0; then one 24-byte entry per sub-sound: uint64 offset (from the bank's first byte),
// uint64 size, uint32 kind (0 encoded audio that the kit's decoders read, 1 tracker module),
// uint32 0; then the data. Readers check the count against the bytes that follow the header and
// every range against the data area before they use it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fmodkit
{
enum : uint32_t { kBankMagic = 0x42535856u /* "VXSB" */, kBankVersion = 1, kBankHeaderSize = 16, kBankEntrySize = 24 };
enum : uint32_t { kBankEntryEncoded = 0, kBankEntryTracker = 1 };

struct BankEntry
{
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t kind = kBankEntryEncoded;
};

// True when the first bytes name a bank.
bool IsBank(const uint8_t* bytes, size_t size);
// Checks the header (`header` holds kBankHeaderSize bytes) against the bank's total size and
// answers the entry count; false for a damaged header or a count the bank cannot hold.
bool ReadBankHeader(const uint8_t* header, uint64_t bankSize, uint32_t* count);
// Decodes and checks one entry (kBankEntrySize bytes): its range must lie in the data area.
bool ReadBankEntry(const uint8_t* bytes, uint32_t count, uint64_t bankSize, BankEntry* entry);
// The bank's bytes for these payloads, in order.
std::vector<uint8_t> WriteBank(const std::vector<std::vector<uint8_t>>& payloads, const std::vector<uint32_t>& kinds);
}  // namespace fmodkit
