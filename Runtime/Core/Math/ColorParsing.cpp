/*
 * Turns a text of given length into a four-byte colour. A leading '#' selects the hex path, which
 * settles the result alone; other texts are compared with a table of names. The output starts
 * white and is replaced only once the whole text has been accepted, so a failure never leaves a
 * half-parsed colour.
 */
#include "Runtime/Core/Math/ColorParsing.h"

#include <cstring>
#include <strings.h>

namespace
{
struct NamedColorCode
{
    const char* name;
    uint32_t rgba;   // 0xRRGGBBAA
};
constexpr NamedColorCode kNamedColorCodes[] = {
    {"red", 0xff0000ff},      {"cyan", 0x00ffffff},   {"blue", 0x0000ffff},    {"darkblue", 0x0000a0ff},
    {"lightblue", 0xadd8e6ff}, {"purple", 0x800080ff}, {"yellow", 0xffff00ff},  {"lime", 0x00ff00ff},
    {"fuchsia", 0xff00ffff},  {"white", 0xffffffff},  {"silver", 0xc0c0c0ff},  {"grey", 0x808080ff},
    {"black", 0x000000ff},    {"orange", 0xffa500ff}, {"brown", 0xa52a2aff},   {"maroon", 0x800000ff},
    {"green", 0x008000ff},    {"olive", 0x808000ff},  {"navy", 0x000080ff},    {"teal", 0x008080ff},
    {"aqua", 0x00ffffff},     {"magenta", 0xff00ffff},
};

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
}  // namespace

bool ParseColor(const char* text, size_t length, ColorRGBA32& out)
{
    out = ColorRGBA32(255, 255, 255, 255);
    if (text == nullptr)
        return false;
    if (length > 0 && text[0] == '#')
    {
        // The lengths include the '#', so at most eight digits reach the array below.
        if (length != 4 && length != 5 && length != 7 && length != 9)
            return false;
        int digits[8];
        for (size_t i = 1; i < length; ++i)
            if ((digits[i - 1] = HexDigitValue(text[i])) < 0)
                return false;
        uint8_t channels[4] = {255, 255, 255, 255};
        const size_t count = length - 1;
        // With one digit per channel, multiplying by 17 repeats the digit: 8 becomes 0x88 = 136
        // and f becomes 255. Three or six digits leave alpha at 255.
        if (count <= 4)
            for (size_t i = 0; i < count; ++i)
                channels[i] = static_cast<uint8_t>(digits[i] * 17);
        else
            for (size_t i = 0; i < count / 2; ++i)
                channels[i] = static_cast<uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1]);
        out = ColorRGBA32(channels[0], channels[1], channels[2], channels[3]);
        return true;
    }
    // The length must match as well, because strncasecmp compares only that many characters:
    // without the test "re" would match "red". The text needs no terminator.
    for (const NamedColorCode& named : kNamedColorCodes)
        if (std::strlen(named.name) == length && strncasecmp(named.name, text, length) == 0)
        {
            out = ColorRGBA32(named.rgba >> 24, (named.rgba >> 16) & 0xff, (named.rgba >> 8) & 0xff, named.rgba & 0xff);
            return true;
        }
    return false;
}
