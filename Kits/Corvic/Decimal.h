#pragma once
// The core library's decimal number: a 96-bit unsigned integer, a sign and a power-of-ten scale
// from 0 to 28, so that 1.50 keeps its two places. In the base library's layout (flags with the
// scale in bits 16-23 and the sign in bit 31, the high 32 bits, then the low 64 bits).
//
//     System::Decimal price = System::Decimal::Parse(CV_LIT(u"19.99"));
//     System::Decimal total = price * System::Decimal(3);          // 59.97
//     double d = System::Decimal::ToDouble(total);
//
// Arithmetic is exact while the result fits; a result with more digits than 96 bits hold is
// rounded half to even at the largest scale that fits, and one whose integer part does not fit
// raises OverflowException. Addition keeps the larger scale, multiplication adds the scales,
// division gives the smallest scale that holds the exact quotient (rounded at 28 places or where
// 96 bits run out). Equality and ordering compare values (1.0 equals 1.00). Texts are in the
// invariant culture: an optional sign, digits with optional ',' group separators, an optional
// '.' and fraction, surrounded by optional white space.
#include <compare>
#include <cstdint>

#include "Kits/Corvic/Class.h"

namespace System
{
struct Decimal
{
    static constexpr uint32_t kSignBit = 0x80000000u;
    static constexpr int32_t kMaxScale = 28;

    uint32_t flags = 0;
    uint32_t hi = 0;
    uint64_t lo = 0;

    constexpr Decimal() = default;
    Decimal(int32_t value) noexcept : Decimal(static_cast<int64_t>(value)) {}
    Decimal(uint32_t value) noexcept : Decimal(static_cast<uint64_t>(value)) {}
    Decimal(int64_t value) noexcept;
    Decimal(uint64_t value) noexcept;
    // 15 significant digits of a double (7 of a float), trailing zeros dropped; NaN, infinities
    // and magnitudes of 2^96 and above raise OverflowException.
    explicit Decimal(double value);
    explicit Decimal(float value);
    // From its parts; a scale above 28 raises ArgumentOutOfRangeException.
    Decimal(uint64_t low, uint32_t high, bool negative, int32_t scale);

    int32_t get_Scale() const noexcept { return static_cast<int32_t>((flags >> 16) & 0xFF); }
    bool IsNegative() const noexcept { return (flags & kSignBit) != 0; }
    bool IsZero() const noexcept { return lo == 0 && hi == 0; }

    static Decimal get_MaxValue() noexcept;  // 79228162514264337593543950335
    static Decimal get_MinValue() noexcept;
    static Decimal get_Zero() noexcept { return Decimal(); }
    static Decimal get_One() noexcept { return Decimal(1); }

    static Decimal Add(const Decimal& a, const Decimal& b);
    static Decimal Subtract(const Decimal& a, const Decimal& b);
    static Decimal Multiply(const Decimal& a, const Decimal& b);
    // DivideByZeroException for a zero divisor.
    static Decimal Divide(const Decimal& a, const Decimal& b);
    static Decimal Negate(const Decimal& a) noexcept;
    static Decimal Truncate(const Decimal& a);
    static Decimal Floor(const Decimal& a);
    static Decimal Ceiling(const Decimal& a);
    // Half to even at the given places (0 to 28, else ArgumentOutOfRangeException).
    static Decimal Round(const Decimal& a, int32_t decimals = 0);
    // -1, 0 or 1.
    static int32_t Compare(const Decimal& a, const Decimal& b) noexcept;

    // The nearest double (through the exact decimal text).
    static double ToDouble(const Decimal& a) noexcept;
    static float ToSingle(const Decimal& a) noexcept;
    // Truncated toward zero; OverflowException outside the target's range.
    static int32_t ToInt32(const Decimal& a);
    static int64_t ToInt64(const Decimal& a);
    static uint64_t ToUInt64(const Decimal& a);

    // The invariant text, all stored places kept ("1.50", "-0.001").
    cv::Str ToString() const;
    // FormatException for a malformed text, OverflowException for a value beyond the range,
    // ArgumentNullException for null.
    static Decimal Parse(cv::Str text);
    // False for a malformed text; overflow tells a well-formed text whose value is beyond the range.
    static bool TryParse(const char16_t* units, int32_t length, Decimal& result, bool& overflow) noexcept;

    friend Decimal operator+(const Decimal& a, const Decimal& b) { return Add(a, b); }
    friend Decimal operator-(const Decimal& a, const Decimal& b) { return Subtract(a, b); }
    friend Decimal operator*(const Decimal& a, const Decimal& b) { return Multiply(a, b); }
    friend Decimal operator/(const Decimal& a, const Decimal& b) { return Divide(a, b); }
    friend Decimal operator-(const Decimal& a) noexcept { return Negate(a); }
    friend bool operator==(const Decimal& a, const Decimal& b) noexcept { return Compare(a, b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) noexcept
    {
        return Compare(a, b) <=> 0;
    }

    CV_STRUCT(Decimal, CV_FIELD(flags, {cv::kFieldAttrPrivate}), CV_FIELD(hi, {cv::kFieldAttrPrivate}),
              CV_FIELD(lo, {cv::kFieldAttrPrivate}));
};
static_assert(sizeof(Decimal) == 16, "the decimal is 16 bytes");
}  // namespace System
