#pragma once
// Conversion between UTF-8 and UTF-16 after the Unicode reference conversion (the trailing-byte
// table, the offsets from UTF-8, the first-byte marks and the UTF-8 legality test), with the
// engine's rules: code points above U+FFFF become one U+FFFD unit (no surrogate pairs are made);
// the player runs both directions in lenient mode.
#include <cstddef>
#include <cstdint>

enum ConversionResult : int32_t
{
    kConversionOK = 0,
    kSourceExhausted = 1,  // a sequence runs past the end of the source
    kTargetExhausted = 2,
    kSourceIllegal = 3,
};

enum ConversionFlags : int32_t
{
    kStrictConversion = 0,
    kLenientConversion = 1,
};

// The loops: advance *source and *target; return the reference results.
ConversionResult ConvertUTF8toUTF16Loop(const uint8_t** source, const uint8_t* sourceEnd, uint16_t** target,
                                        uint16_t* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF16toUTF8Loop(const uint16_t** source, const uint16_t* sourceEnd, uint8_t** target,
                                        uint8_t* targetEnd, ConversionFlags flags);

// UTF-8 to UTF-16 (lenient): target has room for one unit per source byte. True with the units
// written; false with count 0 when the source holds an illegal sequence. A sequence cut off by the
// end keeps what came before it and succeeds.
bool ConvertUTF8ToUTF16(const char* source, size_t byteCount, uint16_t* target, size_t* unitCount);
// UTF-16 to UTF-8 (lenient): target has room for four bytes per source unit. Unpaired surrogates
// are encoded on their own.
bool ConvertUTF16ToUTF8(const uint16_t* source, size_t unitCount, char* target, size_t* byteCount);
