/*
 * Builds random GUIDs from libuuid bytes and prints them as hex; the string overload goes through
 * the buffer overload.
 */
#include "Runtime/Core/Utilities/GUID.h"

#include <uuid/uuid.h>

GUID GUID::Generate()
{
    uuid_t bytes;
    uuid_generate_random(bytes);
    GUID guid;
    for (int word = 0; word < 4; ++word)
    {
        const unsigned char* b = bytes + word * 4;
        // Bytes 01 02 03 04 become 0x04030201, whatever the machine's byte order.
        guid.data[word] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    return guid;
}

void GUIDToString(const GUID& guid, char (&out)[kGUIDStringLength + 1])
{
    static const char kHex[] = "0123456789abcdef";
    for (int word = 0; word < 4; ++word)
    {
        uint32_t value = guid.data[word];
        for (int nibble = 0; nibble < 8; ++nibble)
        {
            // Low nibble first, so 0x04030201 prints as "10203040", not in the usual reading
            // order.
            out[word * 8 + nibble] = kHex[value & 0xF];
            value >>= 4;
        }
    }
    out[kGUIDStringLength] = '\0';
}

core::string GUIDToString(const GUID& guid)
{
    char text[kGUIDStringLength + 1];
    GUIDToString(guid, text);
    return core::string(text, size_t(kGUIDStringLength));
}
