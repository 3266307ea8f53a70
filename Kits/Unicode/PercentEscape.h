#pragma once
// The one percent encoding of the code base: bytes outside the printable ASCII range (below 0x20,
// above 0x7E) and the rule's reserved characters become the escape character and two hexadecimal
// digits; a space becomes the rule's space character (or is escaped when it has none); every other
// byte stays. A UTF-16 text is escaped as its UTF-8 bytes (Utf.h: an unpaired surrogate as U+FFFD).
//
//     constexpr unicode::PercentEscape kForm("&=+%", '+');
//     kForm.Append(out, "a b&c");                       // "a+b%26c"
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Kits/Unicode/Utf.h"

namespace unicode
{
class PercentEscape
{
public:
    constexpr PercentEscape(std::string_view reserved, char space, char escape = '%', bool upperCase = true) noexcept
        : m_Space(space), m_Escape(escape), m_Digits(upperCase ? "0123456789ABCDEF" : "0123456789abcdef")
    {
        for (int b = 0; b < 256; ++b)
            m_Escaped[b] = b < 0x20 || b > 0x7E;
        for (char c : reserved)
            m_Escaped[static_cast<uint8_t>(c)] = true;
        m_Escaped[static_cast<uint8_t>(' ')] = space == 0;
        m_Escaped[static_cast<uint8_t>(escape)] = true;
    }

    bool Escapes(uint8_t byte) const noexcept { return m_Escaped[byte]; }

    // Writes the byte's form at out (one or three units); returns the units written.
    template <class Unit>
    size_t Put(uint8_t byte, Unit* out) const noexcept
    {
        if (!m_Escaped[byte])
        {
            out[0] = static_cast<Unit>(byte == ' ' ? static_cast<uint8_t>(m_Space) : byte);
            return 1;
        }
        out[0] = static_cast<Unit>(m_Escape);
        out[1] = static_cast<Unit>(m_Digits[byte >> 4]);
        out[2] = static_cast<Unit>(m_Digits[byte & 15]);
        return 3;
    }

    size_t EncodedLength(const char* bytes, size_t length) const noexcept
    {
        size_t total = 0;
        for (size_t i = 0; i < length; ++i)
            total += m_Escaped[static_cast<uint8_t>(bytes[i])] ? 3 : 1;
        return total;
    }

    template <class Unit>
    Unit* Encode(const char* bytes, size_t length, Unit* out) const noexcept
    {
        for (size_t i = 0; i < length; ++i)
            out += Put(static_cast<uint8_t>(bytes[i]), out);
        return out;
    }

    // The escaped UTF-8 of UTF-16 units: its length, and the text itself at out.
    size_t EncodedLengthOfUtf16(const char16_t* units, size_t length) const noexcept
    {
        size_t total = 0;
        char bytes[4];
        for (size_t at = 0; at < length;)
        {
            if (units[at] < 0x80)
            {
                total += m_Escaped[units[at++]] ? 3 : 1;
                continue;
            }
            const size_t count = EncodeUtf8(DecodeUtf16(units, length, at), bytes);
            total += EncodedLength(bytes, count);
        }
        return total;
    }

    template <class Unit>
    Unit* EncodeUtf16(const char16_t* units, size_t length, Unit* out) const noexcept
    {
        char bytes[4];
        for (size_t at = 0; at < length;)
        {
            if (units[at] < 0x80)
            {
                out += Put(static_cast<uint8_t>(units[at++]), out);
                continue;
            }
            const size_t count = EncodeUtf8(DecodeUtf16(units, length, at), bytes);
            out = Encode(bytes, count, out);
        }
        return out;
    }

    void Append(std::string& out, std::string_view bytes) const
    {
        const size_t start = out.size();
        out.resize(start + EncodedLength(bytes.data(), bytes.size()));
        Encode(bytes.data(), bytes.size(), out.data() + start);
    }

    std::string Encoded(std::string_view bytes) const
    {
        std::string out;
        Append(out, bytes);
        return out;
    }

private:
    bool m_Escaped[256] = {};
    char m_Space;
    char m_Escape;
    const char* m_Digits;
};
}  // namespace unicode
