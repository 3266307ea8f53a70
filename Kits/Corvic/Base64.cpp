#include "Kits/Corvic/Base64.h"

#include <immintrin.h>

#include <bit>
#include <cstring>

namespace cv::Base64
{
namespace
{
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two digits for each 12-bit value, in memory order: a group of three bytes is two look-ups.
struct DigitPairTable
{
    uint16_t pairs[4096];
    constexpr DigitPairTable() : pairs()
    {
        for (uint32_t v = 0; v < 4096; ++v)
            pairs[v] = static_cast<uint16_t>(uint8_t(kAlphabet[v >> 6]) | (uint8_t(kAlphabet[v & 63]) << 8));
    }
};
constexpr DigitPairTable kDigitPairs;
static_assert(std::endian::native == std::endian::little, "the digit pairs are laid out for little-endian words");

// The value of each digit; -1 for other characters.
struct DigitTable
{
    int8_t value[256];
    constexpr DigitTable() : value()
    {
        for (int32_t c = 0; c < 256; ++c)
            value[c] = -1;
        for (int32_t d = 0; d < 64; ++d)
            value[static_cast<uint8_t>(kAlphabet[d])] = static_cast<int8_t>(d);
    }
};
constexpr DigitTable kDigits;

bool HasVectorInstructions()
{
    static const bool has = [] {
        __builtin_cpu_init();  // in case this runs before the start-up constructors
        return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1");
    }();
    return has;
}

// 12 bytes a step into 16 digits (each step reads 16 bytes, so it stops 4 before the end): the
// bytes are spread into four 32-bit lanes of three, the 6-bit fields moved into place with two
// multiplies, and each field turned into its digit by adding the offset of its range (A-Z, a-z,
// 0-9, "+", "/"), found by a look-up on the range.
__attribute__((target("ssse3,sse4.1"))) size_t EncodeVector(const uint8_t* in, size_t size, char* out)
{
    const __m128i spread = _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
    const __m128i offsets = _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                          '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    size_t done = 0;
    for (; done + 16 <= size; done += 12, out += 16)
    {
        const __m128i bytes = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done)), spread);
        // Fields 0 and 2 of each lane (bits 10-15 and 4-9 of its words) to the low bits of their
        // bytes, fields 1 and 3 likewise.
        const __m128i high = _mm_mulhi_epu16(_mm_and_si128(bytes, _mm_set1_epi32(0x0FC0FC00)), _mm_set1_epi32(0x04000040));
        const __m128i low = _mm_mullo_epi16(_mm_and_si128(bytes, _mm_set1_epi32(0x003F03F0)), _mm_set1_epi32(0x01000010));
        const __m128i fields = _mm_or_si128(high, low);
        // Range: 0 for 26-51, 1-10 for the digits, 11 "+", 12 "/", 13 for 0-25.
        __m128i range = _mm_subs_epu8(fields, _mm_set1_epi8(51));
        range = _mm_or_si128(range, _mm_and_si128(_mm_cmpgt_epi8(_mm_set1_epi8(26), fields), _mm_set1_epi8(13)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi8(_mm_shuffle_epi8(offsets, range), fields));
    }
    return done;
}

// 16 digits a step into 12 bytes (each step writes 16): a step that holds anything but digits
// (white space, padding, a bad character) stops the run where it starts, for the plain form to
// take over. A character's class is found from its two nibbles (a bit per class set in both
// look-ups means it is not a digit); the digit's value is the character plus the offset of its
// range.
__attribute__((target("ssse3,sse4.1"))) size_t DecodeVector(const char* text, size_t length, char* out)
{
    const __m128i lowClasses = _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B,
                                             0x1B, 0x1B, 0x1A);
    const __m128i highClasses = _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10,
                                              0x10, 0x10, 0x10);
    const __m128i rangeOffsets = _mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i slash = _mm_set1_epi8(0x2F);
    const __m128i pack = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    size_t done = 0;
    for (; done + 16 <= length; done += 16, out += 12)
    {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + done));
        const __m128i highNibbles = _mm_and_si128(_mm_srli_epi32(chars, 4), slash);
        const __m128i lowNibbles = _mm_and_si128(chars, slash);
        const __m128i low = _mm_shuffle_epi8(lowClasses, lowNibbles);
        const __m128i high = _mm_shuffle_epi8(highClasses, highNibbles);
        if (!_mm_testz_si128(low, high))
            break;
        const __m128i isSlash = _mm_cmpeq_epi8(chars, slash);
        const __m128i values = _mm_add_epi8(chars, _mm_shuffle_epi8(rangeOffsets, _mm_add_epi8(isSlash, highNibbles)));
        // Four 6-bit values into 24 bits per lane, then the three bytes of each lane in order.
        const __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
        const __m128i lanes = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(lanes, pack));
    }
    return done;
}
}  // namespace

void Encode(const uint8_t* bytes, size_t size, char* out, bool portable)
{
    size_t i = !portable && HasVectorInstructions() ? EncodeVector(bytes, size, out) : 0;
    out += i / 3 * 4;
    for (const size_t whole = size / 3 * 3; i < whole; i += 3, out += 4)
    {
        const uint32_t group = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        const uint32_t four = uint32_t(kDigitPairs.pairs[group >> 12]) | (uint32_t(kDigitPairs.pairs[group & 4095]) << 16);
        std::memcpy(out, &four, sizeof four);
    }
    if (i < size)
    {
        const bool two = size - i == 2;
        const uint32_t group = (uint32_t(bytes[i]) << 16) | (two ? uint32_t(bytes[i + 1]) << 8 : 0u);
        out[0] = kAlphabet[group >> 18];
        out[1] = kAlphabet[(group >> 12) & 63];
        out[2] = two ? kAlphabet[(group >> 6) & 63] : '=';
        out[3] = '=';
    }
}

bool Decode(const char* text, size_t length, std::string& bytes, bool portable)
{
    // Room for the vector run's whole 16-byte stores.
    bytes.resize(length / 4 * 3 + 16);
    char* const start = bytes.data();
    size_t i = !portable && HasVectorInstructions() ? DecodeVector(text, length, start) : 0;
    char* out = start + i / 4 * 3;
    const auto* units = reinterpret_cast<const uint8_t*>(text);
    // Whole groups of four digits, then character by character (white space, padding).
    for (; i + 4 <= length; i += 4)
    {
        const int32_t d0 = kDigits.value[units[i]], d1 = kDigits.value[units[i + 1]];
        const int32_t d2 = kDigits.value[units[i + 2]], d3 = kDigits.value[units[i + 3]];
        if ((d0 | d1 | d2 | d3) < 0)
            break;
        const uint32_t quad = (uint32_t(d0) << 18) | (uint32_t(d1) << 12) | (uint32_t(d2) << 6) | uint32_t(d3);
        out[0] = static_cast<char>(quad >> 16);
        out[1] = static_cast<char>((quad >> 8) & 255);
        out[2] = static_cast<char>(quad & 255);
        out += 3;
    }
    uint32_t group = 0;
    int32_t count = 0, padding = 0;
    for (; i < length; ++i)
    {
        const uint8_t c = units[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        const int8_t digit = kDigits.value[c];
        if (c == '=' && count >= 2)
            ++padding, group <<= 6;
        else if (digit < 0 || padding != 0)
            return false;
        else
            group = (group << 6) | static_cast<uint32_t>(digit);
        if (++count == 4)
        {
            for (int32_t k = 0; k < 3 - padding; ++k)
                *out++ = static_cast<char>((group >> (16 - 8 * k)) & 255);
            if (padding != 0)
                count = 5;  // nothing may follow the padding
            else
                count = 0, group = 0;
        }
        else if (count > 4)
            return false;
    }
    if (count != 0 && count != 5)
        return false;
    bytes.resize(static_cast<size_t>(out - start));
    return true;
}
}  // namespace cv::Base64
