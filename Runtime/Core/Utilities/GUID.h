#pragma once
// GUID: four 32-bit words. The serialized form is the four words in order.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

struct GUID
{
    uint32_t data[4];

    constexpr GUID() : data{0, 0, 0, 0} {}
    constexpr GUID(uint32_t a, uint32_t b, uint32_t c, uint32_t d) : data{a, b, c, d} {}

    // A new random GUID from the system: the 16 bytes of a new UUID in memory order, so data[0]
    // holds bytes 0-3 as a little-endian word.
    static GUID Generate();

    constexpr bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }
    constexpr void Init() { data[0] = data[1] = data[2] = data[3] = 0; }

    friend constexpr bool operator==(const GUID& a, const GUID& b)
    {
        return a.data[0] == b.data[0] && a.data[1] == b.data[1] && a.data[2] == b.data[2] && a.data[3] == b.data[3];
    }
    friend constexpr bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
    // Word by word, data[0] first.
    friend constexpr bool operator<(const GUID& a, const GUID& b)
    {
        for (int i = 0; i < 4; ++i)
            if (a.data[i] != b.data[i])
                return a.data[i] < b.data[i];
        return false;
    }
};
static_assert(sizeof(GUID) == 16, "GUID is four 32-bit words");

enum { kGUIDStringLength = 32 };

// 32 lowercase hex digits, 8 per word in word order; within a word the least significant
// nibble comes first. The buffer receives the digits and a terminating NUL.
void GUIDToString(const GUID& guid, char (&out)[kGUIDStringLength + 1]);
core::string GUIDToString(const GUID& guid);
