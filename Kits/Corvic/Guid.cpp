#include "Kits/Corvic/Guid.h"

#include <pthread.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <uuid/uuid.h>

namespace System
{
namespace
{
// The kernel's random bytes, taken a block at a time and handed out 16 at a time: one call
// serves kIdsPerBlock identifiers. Each thread keeps its own block; a forked child forgets its
// copy of the parent's (so the two never hand out the same identifiers).
constexpr size_t kIdsPerBlock = 16;
struct RandomBlock
{
    uint8_t bytes[16 * kIdsPerBlock];
    size_t used = sizeof bytes;  // all used: the next identifier fetches a block
};
thread_local RandomBlock t_Random;

void ForgetRandomBlock() { t_Random.used = sizeof t_Random.bytes; }

// 16 bytes from the kernel's generator; false when it cannot give them.
bool KernelRandom(uint8_t (&out)[16])
{
    static const int forgetOnFork = pthread_atfork(nullptr, nullptr, &ForgetRandomBlock);
    (void)forgetOnFork;
    RandomBlock& block = t_Random;
    if (block.used == sizeof block.bytes)
    {
        size_t got = 0;
        while (got < sizeof block.bytes)
        {
            const ssize_t r = ::getrandom(block.bytes + got, sizeof block.bytes - got, 0);
            if (r > 0)
                got += static_cast<size_t>(r);
            else if (r < 0 && errno != EINTR)
                return false;
        }
        block.used = 0;
    }
    std::memcpy(out, block.bytes + block.used, sizeof out);
    // (Handed-out bytes are not kept.)
    std::memset(block.bytes + block.used, 0, sizeof out);
    block.used += sizeof out;
    return true;
}
}  // namespace

Guid Guid::NewGuid()
{
    // Straight from the kernel's generator (no library generator seeded per identifier), as
    // version 4 of the identifier layout asks; uuid's own generator otherwise.
    uint8_t id[16];
    if (KernelRandom(id))
    {
        id[6] = static_cast<uint8_t>((id[6] & 0x0F) | 0x40);
        id[8] = static_cast<uint8_t>((id[8] & 0x3F) | 0x80);
    }
    else
        uuid_generate_random(id);
    // The generator gives the identifier in network order (the groups big-endian).
    Guid g;
    g._a = static_cast<int32_t>((uint32_t{id[0]} << 24) | (uint32_t{id[1]} << 16) | (uint32_t{id[2]} << 8) | id[3]);
    g._b = static_cast<int16_t>((id[4] << 8) | id[5]);
    g._c = static_cast<int16_t>((id[6] << 8) | id[7]);
    std::memcpy(g._d, id + 8, 8);
    return g;
}

Guid Guid::FromBytes(const uint8_t (&bytes)[16]) noexcept
{
    Guid g;
    g._a = static_cast<int32_t>(uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) |
                                (uint32_t{bytes[3]} << 24));
    g._b = static_cast<int16_t>(bytes[4] | (bytes[5] << 8));
    g._c = static_cast<int16_t>(bytes[6] | (bytes[7] << 8));
    std::memcpy(g._d, bytes + 8, 8);
    return g;
}

void Guid::CopyBytes(uint8_t (&out)[16]) const noexcept
{
    const uint32_t a = static_cast<uint32_t>(_a);
    const uint16_t b = static_cast<uint16_t>(_b);
    const uint16_t c = static_cast<uint16_t>(_c);
    out[0] = static_cast<uint8_t>(a);
    out[1] = static_cast<uint8_t>(a >> 8);
    out[2] = static_cast<uint8_t>(a >> 16);
    out[3] = static_cast<uint8_t>(a >> 24);
    out[4] = static_cast<uint8_t>(b);
    out[5] = static_cast<uint8_t>(b >> 8);
    out[6] = static_cast<uint8_t>(c);
    out[7] = static_cast<uint8_t>(c >> 8);
    std::memcpy(out + 8, _d, 8);
}

cv::Array<uint8_t>* Guid::ToByteArray() const
{
    uint8_t bytes[16];
    CopyBytes(bytes);
    cv::Array<uint8_t>* array = cv::Array<uint8_t>::New(16);
    std::memcpy(array->Data(), bytes, 16);
    return array;
}

cv::Str Guid::ToString() const
{
    char text[40];
    const int n = std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                                static_cast<uint32_t>(_a), static_cast<uint16_t>(_b), static_cast<uint16_t>(_c), _d[0],
                                _d[1], _d[2], _d[3], _d[4], _d[5], _d[6], _d[7]);
    return cv::Str(cv::NewStringUTF8(text, static_cast<size_t>(n)));
}

bool Guid::TryParse(const cv::Str& text, Guid& out) noexcept
{
    if (text.IsNull())
        return false;
    const char16_t* units = text.Get()->Chars();
    int32_t begin = 0, end = text.Length();
    auto space = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (begin < end && space(units[begin]))
        ++begin;
    while (end > begin && space(units[end - 1]))
        --end;
    const int32_t length = end - begin;
    const bool grouped = length == 36;
    if (!grouped && length != 32)
        return false;
    uint8_t bytes[16];  // in text order
    int32_t digit = 0;
    for (int32_t i = begin; i < end; ++i)
    {
        const int32_t at = i - begin;
        if (grouped && (at == 8 || at == 13 || at == 18 || at == 23))
        {
            if (units[i] != u'-')
                return false;
            continue;
        }
        const char16_t c = units[i];
        int value;
        if (c >= u'0' && c <= u'9')
            value = c - u'0';
        else if (c >= u'a' && c <= u'f')
            value = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            value = c - u'A' + 10;
        else
            return false;
        if (digit % 2 == 0)
            bytes[digit / 2] = static_cast<uint8_t>(value << 4);
        else
            bytes[digit / 2] = static_cast<uint8_t>(bytes[digit / 2] | value);
        ++digit;
    }
    out._a = static_cast<int32_t>((uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
                                  uint32_t{bytes[3]});
    out._b = static_cast<int16_t>((bytes[4] << 8) | bytes[5]);
    out._c = static_cast<int16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(out._d, bytes + 8, 8);
    return true;
}

bool operator==(const Guid& a, const Guid& b) noexcept
{
    return a._a == b._a && a._b == b._b && a._c == b._c && std::memcmp(a._d, b._d, 8) == 0;
}
}  // namespace System
