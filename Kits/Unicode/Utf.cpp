/*
 * Converts between UTF-8 and UTF-16 one code point at a time, turning ill-formed input into U+FFFD
 * instead of reporting an error. The two buffer loops step an index through the input, copy ASCII
 * directly and hand the rest to the decoders, which advance the index themselves. The append
 * functions grow the string to the worst case, convert in place and cut it to the written length,
 * and the functions that return a string are built on them.
 */
#include "Kits/Unicode/Utf.h"

#include <string_view>

namespace unicode
{
char32_t DecodeUtf8(const char* bytes, size_t length, size_t& at) noexcept
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char lead = s[at++];
    if (lead < 0x80)
        return lead;
    // The well-formed sequences (the standard's table 3-7): the lead byte names the count of
    // continuation bytes and the range the first of them must fall in.
    size_t count;
    // E0 and F0 raise the lower bound to shut out overlong forms, ED lowers the upper bound to
    // shut out surrogates, and F4 lowers it to stay within U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    char32_t value;
    if (lead >= 0xC2 && lead <= 0xDF)
        count = 1, value = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        count = 2, value = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        count = 3, value = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    }
    else
        return kReplacementCharacter;  // a continuation byte, C0, C1 or F5 to FF: on its own
    for (size_t k = 0; k < count; ++k, low = 0x80, high = 0xBF)
    {
        // A byte that cannot continue the sequence ends the subpart before it.
        if (at >= length || s[at] < low || s[at] > high)
            return kReplacementCharacter;
        // The index moves only over accepted bytes, so a rejected byte is decoded again as a
        // possible lead: E2 82 41 gives U+FFFD and then "A". For E2 82 AC the value goes 2, 0x82,
        // 0x20AC.
        value = (value << 6) | (s[at++] & 0x3F);
    }
    return value;
}

size_t EncodeUtf8(char32_t c, char* out) noexcept
{
    if (IsSurrogate(c) || c > 0x10FFFF)
        c = kReplacementCharacter;
    if (c < 0x80)
    {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800)
    {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000)
    {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    // U+1F600 becomes F0 9F 98 80.
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

char32_t DecodeUtf16(const char16_t* units, size_t length, size_t& at) noexcept
{
    const char32_t unit = units[at++];
    if (!IsSurrogate(unit))
        return unit;
    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A high surrogate without a low one after
    // it consumes only itself, so the next unit is decoded on its own.
    if (IsHighSurrogate(unit) && at < length && IsLowSurrogate(units[at]))
        return 0x10000 + ((unit - 0xD800) << 10) + (units[at++] - 0xDC00);
    return kReplacementCharacter;
}

size_t Utf8ToUtf16(const char* bytes, size_t length, char16_t* out) noexcept
{
    size_t units = 0;
    size_t at = 0;
    while (at < length)
    {
        if (static_cast<unsigned char>(bytes[at]) < 0x80)
        {
            out[units++] = static_cast<char16_t>(bytes[at++]);
            continue;
        }
        const char32_t c = DecodeUtf8(bytes, length, at);
        if (c >= 0x10000)
        {
            // U+1F600 less 0x10000 is 0xF600: the upper ten bits 0x3D give D83D, the lower ten
            // 0x200 give DE00.
            out[units++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out[units++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        else
            out[units++] = static_cast<char16_t>(c);
    }
    return units;
}

size_t Utf16ToUtf8(const char16_t* units, size_t length, char* out) noexcept
{
    size_t bytes = 0;
    size_t at = 0;
    while (at < length)
    {
        if (units[at] < 0x80)
        {
            out[bytes++] = static_cast<char>(units[at++]);
            continue;
        }
        bytes += EncodeUtf8(DecodeUtf16(units, length, at), out + bytes);
    }
    return bytes;
}

bool IsWellFormedUtf8(const char* bytes, size_t length) noexcept
{
    for (size_t at = 0; at < length;)
    {
        // Both tests are needed: a cut-off EF sequence moves fewer than three bytes, and a
        // three-byte subpart of a four-byte sequence starts with F0 to F4.
        const size_t start = at;
        // U+FFFD from anything but its own three bytes marks a replaced subpart.
        if (DecodeUtf8(bytes, length, at) == kReplacementCharacter && (at - start != 3 || bytes[start] != '\xEF'))
            return false;
    }
    return true;
}

void AppendUtf16(std::u16string& out, const char* bytes, size_t length)
{
    const size_t start = out.size();
    // The input must not point into out, because growing the string may move its storage.
    out.resize(start + length);
    out.resize(start + Utf8ToUtf16(bytes, length, out.data() + start));
}

void AppendUtf8(std::string& out, const char16_t* units, size_t length)
{
    const size_t start = out.size();
    out.resize(start + length * kMaxUtf8BytesPerUnit);
    out.resize(start + Utf16ToUtf8(units, length, out.data() + start));
}

std::u16string Utf16Of(std::string_view bytes)
{
    std::u16string out;
    AppendUtf16(out, bytes.data(), bytes.size());
    return out;
}

std::string Utf8Of(std::u16string_view units)
{
    std::string out;
    AppendUtf8(out, units.data(), units.size());
    return out;
}
}  // namespace unicode
