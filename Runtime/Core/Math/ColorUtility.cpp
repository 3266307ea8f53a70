/*
 * Keeps the callback that reports the active colour space, converts a colour temperature to RGB
 * with rational functions fitted per channel, and parses colour texts. In the parser, short and
 * long hex forms are first brought to two digits per channel and then share one decoding step,
 * while texts without a leading '#' are looked up by name. Neither the conversion nor the parser
 * depends on the callback.
 */
#include "Runtime/Core/Math/ColorUtility.h"

#include <algorithm>

#include "Runtime/Core/Containers/StringUtility.h"

namespace
{
// constinit guarantees null before any dynamic initializer runs, so an early GetActiveColorSpace()
// gives -1.
constinit ActiveColorSpaceQuery s_ColorSpaceQuery = nullptr;

inline bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

struct NamedColor
{
    const char* name;
    ColorRGBA32 color;
};

constexpr NamedColor kNamedColors[] = {
    {"red", {255, 0, 0, 255}},         {"cyan", {0, 255, 255, 255}},      {"blue", {0, 0, 255, 255}},
    {"darkblue", {0, 0, 160, 255}},    {"lightblue", {173, 216, 230, 255}}, {"purple", {128, 0, 128, 255}},
    {"yellow", {255, 255, 0, 255}},    {"lime", {0, 255, 0, 255}},        {"fuchsia", {255, 0, 255, 255}},
    {"white", {255, 255, 255, 255}},   {"silver", {192, 192, 192, 255}},  {"grey", {128, 128, 128, 255}},
    {"black", {0, 0, 0, 255}},         {"orange", {255, 165, 0, 255}},    {"brown", {165, 42, 42, 255}},
    {"maroon", {128, 0, 0, 255}},      {"green", {0, 128, 0, 255}},       {"olive", {128, 128, 0, 255}},
    {"navy", {0, 0, 128, 255}},        {"teal", {0, 128, 128, 255}},      {"aqua", {0, 255, 255, 255}},
    {"magenta", {255, 0, 255, 255}},
};
}

void SetActiveColorSpaceQuery(ActiveColorSpaceQuery query) { s_ColorSpaceQuery = query; }

int32_t GetActiveColorSpace() { return s_ColorSpaceQuery != nullptr ? s_ColorSpaceQuery() : kUninitializedColorSpace; }

ColorRGBAf CorrelatedColorTemperatureToRGB(float kelvin)
{
    // x is in thousands of kelvin, already clamped: 500 gives 1, 6500 gives 6.5 and 50000 gives
    // 40.
    const float x = kelvin < 1000.0f ? 1.0f : std::min(kelvin, 40000.0f) / 1000.0f;
    const float x2 = x * x;
    float r, g, b;
    // Below the split red is full and blue is fitted; above it red is fitted and blue is full. At
    // exactly 6.57 both are fitted, since this test excludes the split and the one for blue
    // includes it.
    if (x < 6.57f)
    {
        r = 1.0f;
        g = Clamp01((414.271f * x - 399.809f + 111.543f * x2) / (164.143f * x + 2779.24f + 84.7356f * x2));
    }
    else
    {
        r = Clamp01((0.216422f * x + 1.35651f + 6.33715e-4f * x2) / (0.918711f * x - 3.24223f));
        g = Clamp01((734.616f * x + 1370.38f + 0.689955f * x2) / (1699.87f * x - 4625.69f));
    }
    if (x <= 6.57f)
        b = Clamp01((348.963f - 523.53f * x + 183.62f * x2) / (2848.82f - 214.52f * x + 78.8614f * x2));
    else
        b = 1.0f;
    return ColorRGBAf(r, g, b, 1.0f);
}

bool ColorFromString(const core::string& text, ColorRGBA32& out)
{
    out = ColorRGBA32(255, 255, 255, 255);
    const size_t length = text.size();
    const char* s = text.c_str();
    if (length > 0 && s[0] == '#')
    {
        if (length > 9)
            return false;
        for (size_t i = 1; i < length; ++i)
            if (!IsHexDigit(s[i]))
                return false;
        char hex[8];
        size_t bytes;
        if (length == 4 || length == 5)
        {
            bytes = length - 1;
            // Each digit is written twice: "#f80" fills hex with ff8800 and bytes is 3.
            for (size_t i = 0; i < bytes; ++i)
                hex[2 * i] = hex[2 * i + 1] = s[1 + i];
        }
        else if (length == 7 || length == 9)
        {
            bytes = (length - 1) / 2;
            std::copy(s + 1, s + length, hex);
        }
        else
            return false;
        // Alpha starts at 255 and keeps it when only three bytes are decoded.
        uint8_t decoded[4] = {255, 255, 255, 255};
        // The count passed is in bytes, not digits; hex has no terminator, and its digits were
        // checked above.
        HexStringToBytes(hex, bytes, decoded);
        out = ColorRGBA32(decoded[0], decoded[1], decoded[2], decoded[3]);
        return true;
    }
    for (const NamedColor& named : kNamedColors)
    {
        if (StrICmp(text, named.name) == 0)
        {
            out = named.color;
            return true;
        }
    }
    return false;
}
