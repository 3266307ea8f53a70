/*
 * Packs sounds into a bank and checks a bank's bytes on the way back in. A reader calls
 * ReadBankHeader first, because the count it gives fixes where the data area starts, and
 * ReadBankEntry needs that count to judge each range. Numbers are put together byte by byte, so
 * neither the host's byte order nor the buffer's alignment matters.
 */
#include "Kits/FMOD/SoundBank.h"

#include <cstring>

namespace fmodkit
{
namespace
{
uint32_t Read32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t Read64(const uint8_t* p) { return uint64_t(Read32(p)) | uint64_t(Read32(p + 4)) << 32; }
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
void Put64(std::vector<uint8_t>& out, uint64_t v)
{
    Put32(out, uint32_t(v));
    Put32(out, uint32_t(v >> 32));
}
}  // namespace

bool IsBank(const uint8_t* bytes, size_t size) { return size >= 4 && Read32(bytes) == kBankMagic; }

bool ReadBankHeader(const uint8_t* header, uint64_t bankSize, uint32_t* count)
{
    if (bankSize < kBankHeaderSize || Read32(header) != kBankMagic || Read32(header + 4) != kBankVersion)
        return false;
    const uint32_t n = Read32(header + 8);
    // A 100-byte bank leaves 84 bytes after the header, so a count of 3 passes and 4 fails.
    if (n == 0 || uint64_t(n) > (bankSize - kBankHeaderSize) / kBankEntrySize)
        return false;
    *count = n;
    return true;
}

bool ReadBankEntry(const uint8_t* bytes, uint32_t count, uint64_t bankSize, BankEntry* entry)
{
    const uint64_t dataStart = kBankHeaderSize + uint64_t(count) * kBankEntrySize;
    entry->offset = Read64(bytes);
    entry->size = Read64(bytes + 8);
    entry->kind = Read32(bytes + 16);
    if (entry->kind != kBankEntryEncoded && entry->kind != kBankEntryTracker)
        return false;
    // The size is compared with what is left after the offset, because offset + size could wrap in
    // 64 bits.
    if (entry->size == 0 || entry->offset < dataStart || entry->offset > bankSize || entry->size > bankSize - entry->offset)
        return false;
    return true;
}

std::vector<uint8_t> WriteBank(const std::vector<std::vector<uint8_t>>& payloads, const std::vector<uint32_t>& kinds)
{
    std::vector<uint8_t> out;
    Put32(out, kBankMagic);
    Put32(out, kBankVersion);
    Put32(out, uint32_t(payloads.size()));
    Put32(out, 0);
    // Payloads of 10 and 5 bytes start at 16 + 2 * 24 = 64 and at 74.
    uint64_t offset = kBankHeaderSize + uint64_t(payloads.size()) * kBankEntrySize;
    for (size_t i = 0; i < payloads.size(); ++i)
    {
        Put64(out, offset);
        Put64(out, payloads[i].size());
        // A payload without a kind counts as encoded audio.
        Put32(out, i < kinds.size() ? kinds[i] : kBankEntryEncoded);
        Put32(out, 0);
        offset += payloads[i].size();
    }
    for (const std::vector<uint8_t>& p : payloads)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
}  // namespace fmodkit
