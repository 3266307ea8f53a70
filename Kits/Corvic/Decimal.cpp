/*
 * Does decimal arithmetic on integers: a value's 96-bit mantissa is widened into a 256-bit Wide,
 * worked on there, and brought back by Normalize, which sheds digits until mantissa and scale fit,
 * or by Make when they are known to fit. Signs are handled apart from magnitudes, so Wide is
 * unsigned throughout. Conversions to text and floating point go through the decimal digits, while
 * integer conversions cut the fraction off with IntegerPart. TryParse builds its mantissa in a
 * Wide too and ends in the same Normalize, so parsed text and computed results round alike.
 */
#include "Kits/Corvic/Decimal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Kits/Corvic/CLocaleScope.h"
#include "Kits/Corvic/Corlib.h"

namespace System
{
namespace
{
using U128 = unsigned __int128;

// An unsigned integer of eight 32-bit words, low word first: room for a 96-bit mantissa scaled by
// 10^28 and for the product of two mantissas.
struct Wide
{
    uint32_t w[8] = {};

    // Takes the magnitude only; callers carry sign and scale separately.
    static Wide Of(const Decimal& d)
    {
        Wide x;
        x.w[0] = static_cast<uint32_t>(d.lo);
        x.w[1] = static_cast<uint32_t>(d.lo >> 32);
        x.w[2] = d.hi;
        return x;
    }
    static Wide Of(uint64_t v)
    {
        Wide x;
        x.w[0] = static_cast<uint32_t>(v);
        x.w[1] = static_cast<uint32_t>(v >> 32);
        return x;
    }
    bool IsZero() const
    {
        for (uint32_t word : w)
            if (word != 0)
                return false;
        return true;
    }
    bool Fits96() const
    {
        for (int i = 3; i < 8; ++i)
            if (w[i] != 0)
                return false;
        return true;
    }
    // False when the product does not fit the eight words.
    bool MulSmall(uint32_t m)
    {
        // The largest step, (2^32 - 1)^2 plus a carry of 2^32 - 1, still fits 64 bits. After a
        // false return the words hold only the low 256 bits of the product.
        uint64_t carry = 0;
        for (uint32_t& word : w)
        {
            const uint64_t p = static_cast<uint64_t>(word) * m + carry;
            word = static_cast<uint32_t>(p);
            carry = p >> 32;
        }
        return carry == 0;
    }
    bool MulPow10(int32_t n)
    {
        // 10^9 is the largest power of ten in 32 bits. For n = 28 three such steps leave n = 1 and
        // a last factor of 10. n must not be negative, as it indexes the table.
        for (; n >= 9; n -= 9)
            if (!MulSmall(1000000000u))
                return false;
        static constexpr uint32_t kPowers[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
        return MulSmall(kPowers[n]);
    }
    // Divides in place; returns the remainder.
    uint32_t DivSmall(uint32_t d)
    {
        // Long division from the top word down. rem stays below d, so each partial quotient fits
        // its 32-bit word; d must not be 0.
        uint64_t rem = 0;
        for (int i = 7; i >= 0; --i)
        {
            const uint64_t cur = (rem << 32) | w[i];
            w[i] = static_cast<uint32_t>(cur / d);
            rem = cur % d;
        }
        return static_cast<uint32_t>(rem);
    }
    // Divides in place by a divisor below 2^96; returns the remainder.
    U128 DivWide(U128 d)
    {
        // With d below 2^96 the remainder is too, so shifting it left by 32 still fits 128 bits.
        U128 rem = 0;
        for (int i = 7; i >= 0; --i)
        {
            const U128 cur = (rem << 32) | w[i];
            w[i] = static_cast<uint32_t>(cur / d);
            rem = cur % d;
        }
        return rem;
    }
    void AddOne()
    {
        // A word that wraps to 0 passes the carry on; the first that does not ends the loop.
        for (uint32_t& word : w)
            if (++word != 0)
                return;
    }
    static int Compare(const Wide& a, const Wide& b)
    {
        for (int i = 7; i >= 0; --i)
            if (a.w[i] != b.w[i])
                return a.w[i] < b.w[i] ? -1 : 1;
        return 0;
    }
    void Add(const Wide& b)
    {
        // A carry out of the top word is dropped, so operands must leave room for the sum.
        uint64_t carry = 0;
        for (int i = 0; i < 8; ++i)
        {
            const uint64_t s = static_cast<uint64_t>(w[i]) + b.w[i] + carry;
            w[i] = static_cast<uint32_t>(s);
            carry = s >> 32;
        }
    }
    // Requires this >= b.
    void Subtract(const Wide& b)
    {
        int64_t borrow = 0;
        for (int i = 0; i < 8; ++i)
        {
            int64_t d = static_cast<int64_t>(w[i]) - b.w[i] - borrow;
            borrow = d < 0 ? 1 : 0;
            if (d < 0)
                d += int64_t{1} << 32;
            w[i] = static_cast<uint32_t>(d);
        }
    }
};

[[noreturn]] void ThrowOverflow()
{
    cv::Throw(cv::NewException(OverflowException::StaticClass(), "Value was either too large or too small for a Decimal."));
}

// Reads only the low three words, so m must already fit 96 bits and the scale must lie in 0 to 28.
// lo and hi are set before flags because IsZero reads them: a zero result gets no sign.
Decimal Make(const Wide& m, bool negative, int32_t scale)
{
    Decimal d;
    d.lo = static_cast<uint64_t>(m.w[0]) | (static_cast<uint64_t>(m.w[1]) << 32);
    d.hi = m.w[2];
    d.flags = (static_cast<uint32_t>(scale) << 16) | (negative && !d.IsZero() ? Decimal::kSignBit : 0u);
    return d;
}

// Brings a mantissa into 96 bits and the scale to at most 28, dropping digits with rounding half to
// even (`sticky`: digits already dropped below were not all zero). False when the integer part
// does not fit.
bool Normalize(Wide m, int32_t scale, bool negative, bool sticky, Decimal& out)
{
    for (;;)
    {
        uint32_t digit = 0;
        bool dropped = false;
        while (!m.Fits96() || scale > Decimal::kMaxScale)
        {
            // Only fraction digits may be dropped. At scale 0 the next one would be part of the
            // integer, so the value is too large.
            if (scale == 0)
                return false;
            // The digit dropped earlier joins sticky before being replaced, so digit holds the
            // highest dropped place and sticky tells of anything nonzero below it.
            sticky = sticky || digit != 0;
            digit = m.DivSmall(10);
            --scale;
            dropped = true;
        }
        // An exact half goes to the even neighbour: at scale 29, mantissa 15 becomes 1 and then 2,
        // while 25 stays at 2.
        if (dropped && (digit > 5 || (digit == 5 && (sticky || (m.w[0] & 1) != 0))))
        {
            // Rounding up can carry past 96 bits. The maximum value plus 0.5 reaches 2^96 here
            // with scale 0, so the next pass returns false.
            m.AddOne();
            if (!m.Fits96())
            {
                sticky = false;
                continue;  // 2^96 exactly: one more place goes
            }
        }
        out = Make(m, negative, scale);
        return true;
    }
}

Decimal NormalizeOrThrow(const Wide& m, int32_t scale, bool negative, bool sticky = false)
{
    Decimal out;
    if (!Normalize(m, scale, negative, sticky, out))
        ThrowOverflow();
    return out;
}

// The magnitude's decimal digits, most significant first, into `digits` (at least one).
int DigitsOf(const Decimal& d, char* digits)
{
    Wide m = Wide::Of(d);
    char reversed[40];
    int n = 0;
    // The loop body runs before the test, so zero still yields the digit 0.
    do
        reversed[n++] = static_cast<char>('0' + m.DivSmall(10));
    while (!m.IsZero());
    for (int i = 0; i < n; ++i)
        digits[i] = reversed[n - 1 - i];
    return n;
}

// The invariant text into a buffer of at least 40 bytes; returns its length.
int FormatText(const Decimal& d, char* text)
{
    char digits[40];
    const int n = DigitsOf(d, digits);
    const int scale = d.get_Scale();
    int at = 0;
    if (d.IsNegative())
        text[at++] = '-';
    // The digits do not reach past the point, so zeros fill the gap: mantissa 5 with scale 2 gives
    // 0.05. Otherwise the digits are split, and 150 with scale 2 gives 1.50.
    if (n <= scale)
    {
        text[at++] = '0';
        text[at++] = '.';
        for (int i = 0; i < scale - n; ++i)
            text[at++] = '0';
        std::memcpy(text + at, digits, static_cast<size_t>(n));
        at += n;
    }
    else
    {
        std::memcpy(text + at, digits, static_cast<size_t>(n - scale));
        at += n - scale;
        if (scale > 0)
        {
            text[at++] = '.';
            std::memcpy(text + at, digits + n - scale, static_cast<size_t>(scale));
            at += scale;
        }
    }
    text[at] = '\0';
    return at;
}

// The integer part, and whether a nonzero fraction was dropped.
Wide IntegerPart(const Decimal& d, bool& hadFraction)
{
    Wide m = Wide::Of(d);
    hadFraction = false;
    for (int32_t s = d.get_Scale(); s > 0; --s)
        hadFraction = m.DivSmall(10) != 0 || hadFraction;
    return m;
}

Decimal FromFloating(double value, int significant)
{
    // The literal is the double equal to 2^96, the first magnitude past the range.
    if (!std::isfinite(value) || std::fabs(value) >= 7.9228162514264338e28)
        ThrowOverflow();
    if (value == 0)
        return Decimal();
    char text[48];
    {
        // The loop below skips only '.', so a locale's decimal comma would be read as a digit.
        cv::detail::CLocaleScope c;
        std::snprintf(text, sizeof text, "%.*e", significant - 1, value);
    }
    // "-d.ddddde+XX"
    const char* p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    uint64_t mantissa = 0;
    int count = 0;
    for (; *p != 'e'; ++p)
        if (*p != '.')
        {
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
            ++count;
        }
    // Moves the point behind the last digit. 0.1 prints as 1.00000000000000e-01, so the mantissa
    // is 10^14 and the exponent -1 - 14 = -15; stripping 14 zeros leaves 1 and -1.
    int exponent = std::atoi(p + 1) - (count - 1);
    while (mantissa != 0 && mantissa % 10 == 0)
    {
        mantissa /= 10;
        ++exponent;
    }
    Wide m = Wide::Of(mantissa);
    if (exponent >= 0)
    {
        if (!m.MulPow10(exponent) || !m.Fits96())
            ThrowOverflow();
        return Make(m, negative, 0);
    }
    // Digits past 28 places round away; what is left keeps no trailing zeros (1e-30 is 0, not 0
    // with 28 places).
    const Decimal rounded = NormalizeOrThrow(m, -exponent, negative);
    // Rounding can bring back trailing zeros: 9.96e-28 is 996 at scale 30, rounds to 10 at scale
    // 28 and is reduced to 1 at scale 27.
    Wide reduced = Wide::Of(rounded);
    int32_t scale = rounded.get_Scale();
    for (; scale > 0; --scale)
    {
        // DivSmall works in place, so the division is tried on a copy and kept only when no digit
        // is lost.
        Wide quotient = reduced;
        if (quotient.DivSmall(10) != 0)
            break;
        reduced = quotient;
    }
    return reduced.IsZero() ? Decimal() : Make(reduced, negative, scale);
}

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0xA0; }
}  // namespace

Decimal::Decimal(int64_t value) noexcept
{
    const bool negative = value < 0;
    // Negating as unsigned gives INT64_MIN its magnitude 2^63, which int64 cannot hold.
    lo = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    flags = negative ? kSignBit : 0u;
}

Decimal::Decimal(uint64_t value) noexcept : lo(value) {}

Decimal::Decimal(double value) : Decimal(FromFloating(value, 15)) {}
// Seven digits hide the noise of widening: 0.1f is about 0.10000000149 as a double and still
// becomes 0.1.
Decimal::Decimal(float value) : Decimal(FromFloating(static_cast<double>(value), 7)) {}

Decimal::Decimal(uint64_t low, uint32_t high, bool negative, int32_t scale)
{
    if (scale < 0 || scale > kMaxScale)
        cv::Throw(cv::NewException(ArgumentOutOfRangeException::StaticClass(),
                                   "Decimal's scale value must be between 0 and 28, inclusive.\nParameter name: scale"));
    lo = low;
    hi = high;
    // Unlike Make, this keeps the sign bit on a zero mantissa; Compare allows for such zeros.
    flags = (static_cast<uint32_t>(scale) << 16) | (negative ? kSignBit : 0u);
}

Decimal Decimal::get_MaxValue() noexcept
{
    Decimal d;
    d.lo = ~uint64_t{0};
    d.hi = ~uint32_t{0};
    return d;
}

Decimal Decimal::get_MinValue() noexcept { return Negate(get_MaxValue()); }

Decimal Decimal::Negate(const Decimal& a) noexcept
{
    Decimal d = a;
    // A zero is returned as it came, so negating 0 does not give it a sign.
    if (!d.IsZero())
        d.flags ^= kSignBit;
    return d;
}

Decimal Decimal::Add(const Decimal& a, const Decimal& b)
{
    const int32_t scale = a.get_Scale() > b.get_Scale() ? a.get_Scale() : b.get_Scale();
    Wide ma = Wide::Of(a);
    Wide mb = Wide::Of(b);
    // Both mantissas move to the larger scale: 1.5 + 0.25 becomes 150 + 25 = 175 at scale 2. The
    // results are not tested because 96 bits times 10^28 stays below 2^190.
    ma.MulPow10(scale - a.get_Scale());
    mb.MulPow10(scale - b.get_Scale());
    if (a.IsNegative() == b.IsNegative())
    {
        ma.Add(mb);
        return NormalizeOrThrow(ma, scale, a.IsNegative());
    }
    // With opposite signs the smaller magnitude is taken from the larger, as Wide::Subtract
    // requires, and the larger one gives the sign.
    if (Wide::Compare(ma, mb) >= 0)
    {
        ma.Subtract(mb);
        return NormalizeOrThrow(ma, scale, a.IsNegative());
    }
    mb.Subtract(ma);
    return NormalizeOrThrow(mb, scale, b.IsNegative());
}

Decimal Decimal::Subtract(const Decimal& a, const Decimal& b) { return Add(a, Negate(b)); }

Decimal Decimal::Multiply(const Decimal& a, const Decimal& b)
{
    const Wide ma = Wide::Of(a);
    const Wide mb = Wide::Of(b);
    Wide product;
    for (int i = 0; i < 3; ++i)
    {
        uint64_t carry = 0;
        for (int j = 0; j < 3; ++j)
        {
            // Product, stored word and carry together reach at most 2^64 - 1, so p cannot
            // overflow.
            const uint64_t p = static_cast<uint64_t>(ma.w[i]) * mb.w[j] + product.w[i + j] + carry;
            product.w[i + j] = static_cast<uint32_t>(p);
            carry = p >> 32;
        }
        product.w[i + 3] = static_cast<uint32_t>(carry);
    }
    // The scales may add up to 56; Normalize brings them back to 28, so 1e-28 times itself rounds
    // to 0.
    return NormalizeOrThrow(product, a.get_Scale() + b.get_Scale(), a.IsNegative() != b.IsNegative());
}

Decimal Decimal::Divide(const Decimal& a, const Decimal& b)
{
    if (b.IsZero())
        cv::Throw(cv::NewException(DivideByZeroException::StaticClass(), "Attempted to divide by zero."));
    const bool negative = a.IsNegative() != b.IsNegative();
    int32_t scale = a.get_Scale() - b.get_Scale();
    Wide q = Wide::Of(a);
    // A negative scale cannot be stored, so the dividend is multiplied up instead: 1 / 0.25
    // becomes 100 / 25 = 4 at scale 0.
    if (scale < 0)
    {
        q.MulPow10(-scale);
        scale = 0;
    }
    const U128 divisor = static_cast<U128>(b.lo) | (static_cast<U128>(b.hi) << 64);
    U128 rem = q.DivWide(divisor);
    // More places while the quotient is inexact and still fits.
    while (rem != 0 && scale < kMaxScale)
    {
        // The longer quotient is built in a copy, so when it outgrows 96 bits q and rem still
        // belong together for the rounding below.
        Wide next = q;
        if (!next.MulSmall(10))
            break;
        const U128 r10 = rem * 10;
        Wide digit = Wide::Of(static_cast<uint64_t>(r10 / divisor));
        next.Add(digit);
        if (!next.Fits96())
            break;
        q = next;
        rem = r10 % divisor;
        ++scale;
    }
    if (rem != 0 && q.Fits96())
    {
        // Twice the remainder against the divisor decides the rounding without another digit: 2 /
        // 3 ends with remainder 2, and 4 > 3 rounds the last 6 up to 7.
        const U128 twice = rem * 2;
        if (twice > divisor || (twice == divisor && (q.w[0] & 1) != 0))
            q.AddOne();
        return NormalizeOrThrow(q, scale, negative);
    }
    // Reached with an exact quotient or with one wider than 96 bits. The wide one has scale 0
    // here, so it ends in OverflowException.
    return NormalizeOrThrow(q, scale, negative, rem != 0);
}

Decimal Decimal::Truncate(const Decimal& a)
{
    bool hadFraction;
    return Make(IntegerPart(a, hadFraction), a.IsNegative(), 0);
}

Decimal Decimal::Floor(const Decimal& a)
{
    bool hadFraction;
    Wide m = IntegerPart(a, hadFraction);
    // Rounding down moves a negative value away from zero: -1.5 has integer part 1, which becomes
    // 2 and gives -2. A fraction means at least one digit was cut, so the added one cannot pass 96
    // bits.
    if (hadFraction && a.IsNegative())
        m.AddOne();
    return Make(m, a.IsNegative(), 0);
}

Decimal Decimal::Ceiling(const Decimal& a)
{
    bool hadFraction;
    Wide m = IntegerPart(a, hadFraction);
    // The mirror of Floor: 1.2 goes up to 2, while -0.5 is just cut and becomes an unsigned 0.
    if (hadFraction && !a.IsNegative())
        m.AddOne();
    return Make(m, a.IsNegative(), 0);
}

Decimal Decimal::Round(const Decimal& a, int32_t decimals)
{
    if (decimals < 0 || decimals > kMaxScale)
        cv::Throw(cv::NewException(ArgumentOutOfRangeException::StaticClass(),
                                   "Decimal can only round to between 0 and 28 digits of precision.\nParameter name: decimals"));
    // A value with few enough places comes back unchanged and is not padded: 1.5 rounded to 3
    // places stays 1.5.
    if (a.get_Scale() <= decimals)
        return a;
    Wide m = Wide::Of(a);
    bool sticky = false;
    uint32_t digit = 0;
    for (int32_t s = a.get_Scale(); s > decimals; --s)
    {
        // Same digit and sticky bookkeeping as in Normalize. 2.5 gives 2, but for 2.51 the dropped
        // 1 sets sticky, so the 5 above it rounds up to 3.
        sticky = sticky || digit != 0;
        digit = m.DivSmall(10);
    }
    if (digit > 5 || (digit == 5 && (sticky || (m.w[0] & 1) != 0)))
        m.AddOne();
    return Make(m, a.IsNegative(), decimals);
}

int32_t Decimal::Compare(const Decimal& a, const Decimal& b) noexcept
{
    if (a.IsZero() && b.IsZero())
        return 0;
    // A zero that carries a sign bit must rank as a plain zero against nonzero values.
    const bool aNegative = a.IsNegative() && !a.IsZero();
    const bool bNegative = b.IsNegative() && !b.IsZero();
    if (aNegative != bNegative)
        return aNegative ? -1 : 1;
    const int32_t scale = a.get_Scale() > b.get_Scale() ? a.get_Scale() : b.get_Scale();
    Wide ma = Wide::Of(a);
    Wide mb = Wide::Of(b);
    ma.MulPow10(scale - a.get_Scale());
    mb.MulPow10(scale - b.get_Scale());
    const int c = Wide::Compare(ma, mb);
    // Magnitudes at a common scale make 1.0 and 1.00 equal, as 100 against 100. Between two
    // negatives the larger magnitude is the smaller value.
    return aNegative ? -c : c;
}

double Decimal::ToDouble(const Decimal& a) noexcept
{
    char text[48];
    FormatText(a, text);
    // strtod follows the locale's decimal point, and under one with a comma it would stop at the
    // '.'.
    cv::detail::CLocaleScope c;
    return std::strtod(text, nullptr);
}

float Decimal::ToSingle(const Decimal& a) noexcept
{
    char text[48];
    FormatText(a, text);
    return std::strtof(text, nullptr);
}

int64_t Decimal::ToInt64(const Decimal& a)
{
    bool hadFraction;
    const Wide m = IntegerPart(a, hadFraction);
    const uint64_t magnitude = static_cast<uint64_t>(m.w[0]) | (static_cast<uint64_t>(m.w[1]) << 32);
    // The negative side reaches one further, to 2^63, so INT64_MIN converts. The fraction is gone
    // before the test, so it cannot cause an overflow.
    if (m.w[2] != 0 || magnitude > (a.IsNegative() ? uint64_t{1} << 63 : static_cast<uint64_t>(INT64_MAX)))
        cv::Throw(cv::NewException(OverflowException::StaticClass(), "Value was either too large or too small for an Int64."));
    return a.IsNegative() ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

int32_t Decimal::ToInt32(const Decimal& a)
{
    bool hadFraction;
    const Wide m = IntegerPart(a, hadFraction);
    const uint64_t magnitude = static_cast<uint64_t>(m.w[0]) | (static_cast<uint64_t>(m.w[1]) << 32);
    if (m.w[2] != 0 || magnitude > (a.IsNegative() ? uint64_t{1} << 31 : uint64_t{INT32_MAX}))
        cv::Throw(cv::NewException(OverflowException::StaticClass(), "Value was either too large or too small for an Int32."));
    // Negates in 64 bits, because a magnitude of 2^31 does not fit int32.
    return a.IsNegative() ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
}

uint64_t Decimal::ToUInt64(const Decimal& a)
{
    bool hadFraction;
    const Wide m = IntegerPart(a, hadFraction);
    const uint64_t magnitude = static_cast<uint64_t>(m.w[0]) | (static_cast<uint64_t>(m.w[1]) << 32);
    // Tests the truncated value, so -0.5 is accepted and gives 0.
    if (m.w[2] != 0 || (a.IsNegative() && magnitude != 0))
        cv::Throw(cv::NewException(OverflowException::StaticClass(), "Value was either too large or too small for a UInt64."));
    return magnitude;
}

cv::Str Decimal::ToString() const
{
    char text[48];
    return cv::Str(cv::NewStringUTF8(text, static_cast<size_t>(FormatText(*this, text))));
}

bool Decimal::TryParse(const char16_t* units, int32_t length, Decimal& result, bool& overflow) noexcept
{
    overflow = false;
    int32_t i = 0;
    while (i < length && IsSpace(units[i]))
        ++i;
    // Trims from the end only down to i, so a text of nothing but spaces becomes empty and fails
    // at the anyDigit test.
    while (length > i && IsSpace(units[length - 1]))
        --length;
    bool negative = false;
    if (i < length && (units[i] == u'-' || units[i] == u'+'))
        negative = units[i++] == u'-';
    // Up to 60 significant digits are kept (more than any decimal holds), the rest only round.
    Wide m;
    int32_t kept = 0;
    int32_t scale = 0;
    int32_t integerDigits = 0;
    bool sticky = false;
    bool anyDigit = false;
    bool point = false;
    bool lastWasDigit = false;
    for (; i < length; ++i)
    {
        const char16_t c = units[i];
        if (c >= u'0' && c <= u'9')
        {
            anyDigit = true;
            lastWasDigit = true;
            // Leading zeros use up none of the 60 places, but after the point they still count in
            // the scale: 0.05 gives mantissa 5 and scale 2.
            if (kept == 0 && c == u'0')
            {
                if (point)
                    ++scale;
                continue;
            }
            if (kept < 60)
            {
                // Sixty digits stay below 2^200, so neither this product nor the sum can overflow
                // the Wide.
                m.MulSmall(10);
                m.Add(Wide::Of(static_cast<uint64_t>(c - u'0')));
                ++kept;
                if (point)
                    ++scale;
                else
                    ++integerDigits;
            }
            else if (!point)
            {
                overflow = true;  // more than 60 integer digits
            }
            else if (c != u'0')
                sticky = true;
            continue;
        }
        // A separator needs a digit somewhere before it and no point yet. Group sizes are not
        // checked, so 1,23 reads as 123.
        if (c == u',' && !point && lastWasDigit)
            continue;
        if (c == u'.' && !point)
        {
            point = true;
            lastWasDigit = false;
            continue;
        }
        return false;
    }
    // Refuses texts such as a lone sign or point; 5. and .5 both pass.
    if (!anyDigit)
        return false;
    if (overflow)
        return false;
    (void)integerDigits;
    // The text is well formed by now, so a failure can only mean that the value is too large.
    // result is written only on success.
    if (!Normalize(m, scale, negative, sticky, result))
    {
        overflow = true;
        return false;
    }
    return true;
}

Decimal Decimal::Parse(cv::Str text)
{
    if (text.IsNull())
        cv::Throw(cv::NewException(ArgumentNullException::StaticClass(), "Value cannot be null.\nParameter name: s"));
    Decimal result;
    bool overflow;
    if (!TryParse(text.Chars(), text.Length(), result, overflow))
    {
        // TryParse sets overflow before anything else, so it can be read here whatever the failure
        // was.
        if (overflow)
            ThrowOverflow();
        cv::Throw(cv::NewException(FormatException::StaticClass(), "Input string was not in a correct format."));
    }
    return result;
}
}  // namespace System
