#pragma once
// UTF-16 to UTF-8 for the game's byte forms of texts (JSON text, digests): an unpaired surrogate
// becomes U+FFFD, as the base library's UTF-8 encoding does.
#include <cstdint>
#include <string>

#include "Kits/Corvic/AsciiText.h"


namespace Game
{
// The UTF-8 bytes of the non-ASCII unit at i (with its low surrogate, which i then passes; an
// unpaired surrogate gives U+FFFD): at most three bytes a unit.
inline char* PutNonAscii(const char16_t* units, int32_t& i, int32_t length, char* p)
{
    uint32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
        c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    else if (c >= 0xD800 && c <= 0xDFFF)
        c = 0xFFFD;
    if (c < 0x800)
    {
        *p++ = static_cast<char>(0xC0 | (c >> 6));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        *p++ = static_cast<char>(0xE0 | (c >> 12));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        // A pair: two units give four bytes.
        *p++ = static_cast<char>(0xF0 | (c >> 18));
        *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return p;
}

// UTF-16 to UTF-8 (an unpaired surrogate becomes U+FFFD), appended to `out`.
inline void AppendUTF8(std::string& out, const char16_t* units, int32_t length)
{
    const size_t start = out.size();
    // ASCII texts (the common case) take one byte a unit: room for exactly that, copied 16 units
    // at a time; the rest of a text with other units takes at most three bytes a unit.
    out.resize(start + static_cast<size_t>(length));
    const int32_t ascii = static_cast<int32_t>(cv::NarrowAscii(units, static_cast<size_t>(length), out.data() + start));
    if (ascii == length)
        return;
    out.resize(start + static_cast<size_t>(ascii) + static_cast<size_t>(length - ascii) * 3);
    char* p = out.data() + start + ascii;
    for (int32_t i = ascii; i < length; ++i)
    {
        uint32_t c = units[i];
        if (c < 0x80)
        {
            *p++ = static_cast<char>(c);
            continue;
        }
        p = PutNonAscii(units, i, length, p);
    }
    out.resize(static_cast<size_t>(p - out.data()));
}
}  // namespace Game
