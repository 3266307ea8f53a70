/*
 * Converts text between UTF-8 and UTF-16 with two loops that advance the caller's pointers, and
 * two wrappers that run them leniently over a whole buffer and report a count. The UTF-8 reader
 * takes the length from the lead byte, checks the sequence and only then decodes it. The UTF-8
 * writer joins surrogate pairs first, then picks a byte count. A loop that stops early leaves the
 * source pointer at the start of the sequence it could not finish.
 */
#include "Runtime/Core/Containers/ConvertUTF.h"

namespace
{
constexpr uint8_t kTrailingBytesForUTF8[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
// What the marker bits add up to when whole bytes are summed with 6-bit shifts. For two bytes,
// (0xC0 << 6) + 0x80 = 0x3080; C3 A9 sums to 0x3169, and the difference is 0xE9.
constexpr uint32_t kOffsetsFromUTF8[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                          0x03C82080u, 0xFA082080u, 0x82082080u};
constexpr uint8_t kFirstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
constexpr uint32_t kReplacementChar = 0xFFFD;
constexpr uint32_t kMaxBMP = 0xFFFF;
constexpr uint32_t kMaxLegalUTF32 = 0x10FFFF;
constexpr uint32_t kSurHighStart = 0xD800, kSurHighEnd = 0xDBFF, kSurLowStart = 0xDC00, kSurLowEnd = 0xDFFF;

// Checks one sequence of the given length, all of which must be readable. It walks back from the
// last byte, falling through to the shorter cases, and ends at the lead byte; lengths outside 1 to
// 4 fail.
bool IsLegalUTF8(const uint8_t* source, int length)
{
    uint8_t a;
    const uint8_t* srcptr = source + length;
    switch (length)
    {
    default:
        return false;
    case 4:
        if ((a = (*--srcptr)) < 0x80 || a > 0xBF)
            return false;
        [[fallthrough]];
    case 3:
        if ((a = (*--srcptr)) < 0x80 || a > 0xBF)
            return false;
        [[fallthrough]];
    case 2:
        if ((a = (*--srcptr)) > 0xBF)
            return false;
        // The second byte's range depends on the lead: E0 and F0 shut out overlong forms, ED the
        // surrogates D800 to DFFF, and F4 values above 10FFFF.
        switch (*source)
        {
        case 0xE0:
            if (a < 0xA0)
                return false;
            break;
        case 0xED:
            if (a > 0x9F)
                return false;
            break;
        case 0xF0:
            if (a < 0x90)
                return false;
            break;
        case 0xF4:
            if (a > 0x8F)
                return false;
            break;
        default:
            if (a < 0x80)
                return false;
        }
        [[fallthrough]];
    case 1:
        // 80 to BF are continuation bytes and cannot start a sequence; C0 and C1 could only begin
        // overlong forms.
        if (*source >= 0x80 && *source < 0xC2)
            return false;
    }
    return *source <= 0xF4;
}
}  // namespace

ConversionResult ConvertUTF8toUTF16Loop(const uint8_t** sourceStart, const uint8_t* sourceEnd, uint16_t** targetStart,
                                        uint16_t* targetEnd, ConversionFlags flags)
{
    ConversionResult result = kConversionOK;
    const uint8_t* source = *sourceStart;
    uint16_t* target = *targetStart;
    while (source < sourceEnd)
    {
        const int extraBytes = kTrailingBytesForUTF8[*source];
        // Must come before the legality test, which reads the trailing bytes. A C3 as the last
        // byte wants 1 more with 1 byte left, so 1 >= 1 stops here.
        if (extraBytes >= sourceEnd - source)
        {
            result = kSourceExhausted;
            break;
        }
        if (!IsLegalUTF8(source, extraBytes + 1))
        {
            result = kSourceIllegal;
            break;
        }
        const uint8_t* sequenceStart = source;
        uint32_t ch = 0;
        for (int i = extraBytes; i > 0; --i)
        {
            ch += *source++;
            ch <<= 6;
        }
        ch += *source++;
        ch -= kOffsetsFromUTF8[extraBytes];
        // A sequence yields a single unit, so one free slot is enough. Without the step back to
        // sequenceStart the decoded character would be lost.
        if (target >= targetEnd)
        {
            source = sequenceStart;
            result = kTargetExhausted;
            break;
        }
        if (ch <= kMaxBMP)
        {
            if (ch >= kSurHighStart && ch <= kSurLowEnd)
            {
                if (flags == kStrictConversion)
                {
                    source = sequenceStart;
                    result = kSourceIllegal;
                    break;
                }
                *target++ = static_cast<uint16_t>(kReplacementChar);
            }
            else
                *target++ = static_cast<uint16_t>(ch);
        }
        else if (ch > kMaxLegalUTF32)
        {
            if (flags == kStrictConversion)
            {
                source = sequenceStart;
                result = kSourceIllegal;
                break;
            }
            *target++ = static_cast<uint16_t>(kReplacementChar);
        }
        else
        {
            // No surrogate pairs: one replacement unit for every character above the BMP.
            *target++ = static_cast<uint16_t>(kReplacementChar);
        }
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

ConversionResult ConvertUTF16toUTF8Loop(const uint16_t** sourceStart, const uint16_t* sourceEnd, uint8_t** targetStart,
                                        uint8_t* targetEnd, ConversionFlags flags)
{
    ConversionResult result = kConversionOK;
    const uint16_t* source = *sourceStart;
    uint8_t* target = *targetStart;
    while (source < sourceEnd)
    {
        const uint16_t* oldSource = source;
        uint32_t ch = *source++;
        if (ch >= kSurHighStart && ch <= kSurHighEnd)
        {
            if (source < sourceEnd)
            {
                // Only peeked at: a unit that is no low surrogate is read as a character of its
                // own in the next round. In lenient mode the unpaired one stays in ch and becomes
                // three bytes; D800 gives ED A0 80, which IsLegalUTF8 rejects on the way back.
                const uint32_t ch2 = *source;
                if (ch2 >= kSurLowStart && ch2 <= kSurLowEnd)
                {
                    // D83D DE00 gives (0x3D << 10) + 0x200 + 0x10000 = 0x1F600.
                    ch = ((ch - kSurHighStart) << 10) + (ch2 - kSurLowStart) + 0x10000;
                    ++source;
                }
                else if (flags == kStrictConversion)
                {
                    --source;
                    result = kSourceIllegal;
                    break;
                }
            }
        }
        else if (flags == kStrictConversion && ch >= kSurLowStart && ch <= kSurLowEnd)
        {
            --source;
            result = kSourceIllegal;
            break;
        }
        int bytesToWrite;
        if (ch < 0x80)
            bytesToWrite = 1;
        else if (ch < 0x800)
            bytesToWrite = 2;
        else if (ch < 0x10000)
            bytesToWrite = 3;
        else if (ch < 0x200000)
            bytesToWrite = 4;
        else
        {
            bytesToWrite = 3;
            ch = kReplacementChar;
        }
        if (bytesToWrite > targetEnd - target)
        {
            // Going back to oldSource also returns the second half of a pair, so a pair is not
            // split between calls.
            source = oldSource;
            result = kTargetExhausted;
            break;
        }
        // Bytes are filled in backwards, since the low six bits come off ch first; target ends on
        // the first byte and is advanced again after the switch. 0x20AC writes AC, then 82, then
        // E2.
        target += bytesToWrite;
        switch (bytesToWrite)
        {
        case 4:
            *--target = static_cast<uint8_t>((ch | 0x80) & 0xBF);
            ch >>= 6;
            [[fallthrough]];
        case 3:
            *--target = static_cast<uint8_t>((ch | 0x80) & 0xBF);
            ch >>= 6;
            [[fallthrough]];
        case 2:
            *--target = static_cast<uint8_t>((ch | 0x80) & 0xBF);
            ch >>= 6;
            [[fallthrough]];
        case 1:
            *--target = static_cast<uint8_t>(ch | kFirstByteMark[bytesToWrite]);
        }
        target += bytesToWrite;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

bool ConvertUTF8ToUTF16(const char* source, size_t byteCount, uint16_t* target, size_t* unitCount)
{
    const uint8_t* from = reinterpret_cast<const uint8_t*>(source);
    uint16_t* to = target;
    // Each sequence takes at least one byte and yields one unit, so byteCount units suffice. A
    // cut-off tail returns kSourceExhausted, which counts as success here.
    const ConversionResult result =
        ConvertUTF8toUTF16Loop(&from, from + byteCount, &to, target + byteCount, kLenientConversion);
    if (result == kSourceIllegal)
    {
        *unitCount = 0;
        return false;
    }
    *unitCount = static_cast<size_t>(to - target);
    return true;
}

bool ConvertUTF16ToUTF8(const uint16_t* source, size_t unitCount, char* target, size_t* byteCount)
{
    const uint16_t* from = source;
    uint8_t* to = reinterpret_cast<uint8_t*>(target);
    // A single unit needs at most three bytes and a pair four, so four per unit cannot run out.
    const ConversionResult result =
        ConvertUTF16toUTF8Loop(&from, source + unitCount, &to, to + unitCount * 4, kLenientConversion);
    if (result == kSourceIllegal)
    {
        *byteCount = 0;
        return false;
    }
    *byteCount = static_cast<size_t>(to - reinterpret_cast<uint8_t*>(target));
    return true;
}
