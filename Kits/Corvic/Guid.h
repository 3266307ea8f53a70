#pragma once
// The core library's 128-bit identifier, in the base library's layout: a 32-bit, two 16-bit
// groups and eight bytes. NewGuid draws a random (version 4) one from the kernel's generator
// (getrandom; uuid-dev's when that fails); ToByteArray gives the 16-byte form, whose first three groups are little-endian.
//
//     System::Guid id = System::Guid::NewGuid();
//     cv::Str text = id.ToString();                    // "0f8fad5b-d9cb-469f-a165-70867728950e"
#include <cstdint>

#include "Kits/Corvic/Class.h"

namespace System
{
struct Guid
{
    int32_t _a = 0;
    int16_t _b = 0;
    int16_t _c = 0;
    uint8_t _d[8] = {};

    static Guid NewGuid();
    static Guid get_Empty() { return Guid(); }
    // From the 16-byte form (ToByteArray's order).
    static Guid FromBytes(const uint8_t (&bytes)[16]) noexcept;

    // The 16-byte form into `out` / as a new managed byte array.
    void CopyBytes(uint8_t (&out)[16]) const noexcept;
    cv::Array<uint8_t>* ToByteArray() const;
    // 32 lower-case hexadecimal digits in groups of 8-4-4-4-12.
    cv::Str ToString() const;
    // The text forms "D" (8-4-4-4-12 groups) and "N" (32 digits), either case, white space around
    // them allowed: false (and `out` untouched) for any other text.
    static bool TryParse(const cv::Str& text, Guid& out) noexcept;

    friend bool operator==(const Guid& a, const Guid& b) noexcept;

    CV_STRUCT(Guid, CV_FIELD(_a, {cv::kFieldAttrPrivate}), CV_FIELD(_b, {cv::kFieldAttrPrivate}),
              CV_FIELD(_c, {cv::kFieldAttrPrivate}), CV_NATIVE(_d));
};
static_assert(sizeof(Guid) == 16, "the identifier is 16 bytes");
}  // namespace System
