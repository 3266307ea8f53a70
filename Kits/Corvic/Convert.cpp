/*
 * Turns boxed values into numbers, booleans, dates and text, reads those kinds back from text, and
 * fills composite format strings. A conversion first goes through Classify, which unpacks the
 * object into a tagged Value; a switch on its kind then converts, parses or throws. Integer
 * results pass as sign and magnitude through one range check, and formatted numbers pass through
 * NumberDigits, which is built, then rounded, then laid out in one of the number styles.
 * StringFormatObjects gives the scanner a callback that tries FormatNumber first and falls back to
 * ToText. The one piece of shared mutable state is the atomic pointer to the format error
 * reporter.
 */
#include "Kits/Corvic/Convert.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Kits/Corvic/CLocaleScope.h"
#include "Kits/Corvic/FormatScan.h"
#include "Kits/Corvic/Guid.h"
#include "Kits/Corvic/Runtime.h"

namespace cv
{
namespace
{
// The range from tab to carriage return also takes in line feed, vertical tab and form feed, and
// 0xA0 is the no-break space. Other Unicode spaces do not count and make a parse fail.
bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0xA0; }

// Narrows the half-open range [begin, end) in place; a range of nothing but spaces ends with begin
// equal to end. Callers pass their length as end, so after the call that variable is an end index
// and no longer a count.
void Trim(const char16_t* units, int32_t& begin, int32_t& end)
{
    while (begin < end && IsSpace(units[begin]))
        ++begin;
    while (end > begin && IsSpace(units[end - 1]))
        --end;
}

// Folds only A to Z on both sides, so the result does not depend on any locale. The whole range
// must match: "Truest" is not "True", because the lengths are compared first.
bool EqualsIgnoreCase(const char16_t* units, int32_t length, const char* word)
{
    const size_t n = std::strlen(word);
    if (static_cast<size_t>(length) != n)
        return false;
    for (size_t i = 0; i < n; ++i)
    {
        char16_t c = units[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        char w = word[i];
        if (w >= 'A' && w <= 'Z')
            w = static_cast<char>(w - 'A' + 'a');
        if (c != static_cast<char16_t>(w))
            return false;
    }
    return true;
}

Str Ascii(const char* text) { return Str(NewStringUTF8(text, std::strlen(text))); }

// Month first, 24-hour clock, fixed widths. The fraction of a second and the date's kind are not
// written, so reading the text back with ParseDateTime gives whole seconds and an unspecified
// kind.
void DateText(const System::DateTime& date, char* text, size_t size)
{
    std::snprintf(text, size, "%02d/%02d/%04d %02d:%02d:%02d", date.get_Month(), date.get_Day(), date.get_Year(),
                  date.get_Hour(), date.get_Minute(), date.get_Second());
}

// Writes [-][days.]hh:mm:ss[.fffffff]: minus one day, two hours, three minutes and 4.5 seconds
// becomes "-1.02:03:04.5000000". Days and fraction appear only when they are not zero.
void SpanText(const System::TimeSpan& span, char* text, size_t size)
{
    int64_t ticks = span.get_Ticks();
    const bool negative = ticks < 0;
    // Negating in unsigned arithmetic keeps the most negative tick count valid, since its
    // magnitude does not fit in int64_t.
    const uint64_t t = negative ? 0 - static_cast<uint64_t>(ticks) : static_cast<uint64_t>(ticks);
    const uint64_t days = t / System::TimeSpan::TicksPerDay;
    const uint64_t rest = t % System::TimeSpan::TicksPerDay;
    int n = std::snprintf(text, size, "%s", negative ? "-" : "");
    if (days != 0)
        n += std::snprintf(text + n, size - static_cast<size_t>(n), "%" PRIu64 ".", days);
    n += std::snprintf(text + n, size - static_cast<size_t>(n), "%02d:%02d:%02d",
                       static_cast<int>(rest / System::TimeSpan::TicksPerHour),
                       static_cast<int>(rest / System::TimeSpan::TicksPerMinute % 60),
                       static_cast<int>(rest / System::TimeSpan::TicksPerSecond % 60));
    if (rest % System::TimeSpan::TicksPerSecond != 0)
        std::snprintf(text + n, size - static_cast<size_t>(n), ".%07d",
                      static_cast<int>(rest % System::TimeSpan::TicksPerSecond));
}

// A boxed value as one of the kinds the conversions know.
struct Value
{
    enum class Kind
    {
        Null,
        Boolean,
        Char,
        Signed,
        Unsigned,
        Real,
        Decimal,
        Text,
        Date,
        Other,
    };
    Kind kind = Kind::Null;
    // The object's own class, so an enum stays an enum here even though its kind is that of its
    // base type. It is null for Kind::Null, so handle that kind before reading it.
    const Class* klass = nullptr;
    bool boolean = false;
    int64_t integer = 0;
    uint64_t unsignedInteger = 0;
    double real = 0;
    System::Decimal decimal;
    // Points at the boxed string itself and not at a copy, so the object must outlive the Value.
    System::String* text = nullptr;
    System::DateTime date;
};

// Unpacks by element kind, replacing an enum with its base type for the choice only. Decimal and
// DateTime have no case in the switch and are recognised by class afterwards; whatever is left,
// TimeSpan and Guid included, becomes Other.
Value Classify(System::Object* object)
{
    Value v;
    if (object == nullptr)
        return v;
    v.klass = object->GetClass();
    const Class* type = v.klass;
    if ((type->flags & kClassEnum) != 0)
        type = type->enumBase;
    const void* slot = Unbox(object);
    switch (type->elementKind)
    {
    case ElementKind::String:
        v.kind = Value::Kind::Text;
        v.text = static_cast<System::String*>(object);
        return v;
    case ElementKind::Boolean:
        v.kind = Value::Kind::Boolean;
        v.boolean = *static_cast<const bool*>(slot);
        return v;
    case ElementKind::Char:
        v.kind = Value::Kind::Char;
        v.unsignedInteger = *static_cast<const char16_t*>(slot);
        return v;
    // Each slot is read at its exact width and then widened, so signed values are sign-extended to
    // 64 bits. The "X" format has to mask those extra bits off again.
    case ElementKind::I1: v.kind = Value::Kind::Signed; v.integer = *static_cast<const int8_t*>(slot); return v;
    case ElementKind::I2: v.kind = Value::Kind::Signed; v.integer = *static_cast<const int16_t*>(slot); return v;
    case ElementKind::I4: v.kind = Value::Kind::Signed; v.integer = *static_cast<const int32_t*>(slot); return v;
    case ElementKind::I8: v.kind = Value::Kind::Signed; v.integer = *static_cast<const int64_t*>(slot); return v;
    case ElementKind::U1: v.kind = Value::Kind::Unsigned; v.unsignedInteger = *static_cast<const uint8_t*>(slot); return v;
    case ElementKind::U2: v.kind = Value::Kind::Unsigned; v.unsignedInteger = *static_cast<const uint16_t*>(slot); return v;
    case ElementKind::U4: v.kind = Value::Kind::Unsigned; v.unsignedInteger = *static_cast<const uint32_t*>(slot); return v;
    case ElementKind::U8: v.kind = Value::Kind::Unsigned; v.unsignedInteger = *static_cast<const uint64_t*>(slot); return v;
    case ElementKind::R4: v.kind = Value::Kind::Real; v.real = *static_cast<const float*>(slot); return v;
    case ElementKind::R8: v.kind = Value::Kind::Real; v.real = *static_cast<const double*>(slot); return v;
    default: break;
    }
    if (type == System::Decimal::StaticClass())
    {
        v.kind = Value::Kind::Decimal;
        v.decimal = *static_cast<const System::Decimal*>(slot);
    }
    else if (type == System::DateTime::StaticClass())
    {
        v.kind = Value::Kind::Date;
        v.date = *static_cast<const System::DateTime*>(slot);
    }
    else
        v.kind = Value::Kind::Other;
    return v;
}

std::string FullName(const Class* klass)
{
    char name[256];
    GetFullName(klass, name, sizeof name);
    return name;
}

// Needs a Value with a class, so callers deal with Null first. The target name is used only for
// kinds the conversions know; an object of kind Other gets the IConvertible wording instead.
[[noreturn]] void ThrowInvalidConversion(const Value& v, const char* target)
{
    char message[512];
    if (v.kind == Value::Kind::Other)
        std::snprintf(message, sizeof message, "Unable to cast object of type '%s' to type 'System.IConvertible'.",
                      FullName(v.klass).c_str());
    else
        std::snprintf(message, sizeof message, "Invalid cast from '%s' to '%s'.", FullName(v.klass).c_str(), target);
    Throw(NewException(System::InvalidCastException::StaticClass(), message));
}

[[noreturn]] void ThrowFormat(const char* message = "Input string was not in a correct format.")
{
    Throw(NewException(System::FormatException::StaticClass(), message));
}

// One integer target: its range and the base library's names.
struct IntegerTarget
{
    const char* typeName;
    const char* article;  // the overflow message's "an Int32", "an unsigned byte", ...
    int64_t minimum;
    uint64_t maximum;
};

[[noreturn]] void ThrowIntegerOverflow(const IntegerTarget& target)
{
    char message[160];
    std::snprintf(message, sizeof message, "Value was either too large or too small for %s.", target.article);
    Throw(NewException(System::OverflowException::StaticClass(), message));
}

// Sign and magnitude of an integral value, range-checked.
struct Integral
{
    bool negative;
    uint64_t magnitude;
};

// Returns the value's bits as int64_t or throws an overflow. For UInt64 a large magnitude comes
// back looking negative: 18446744073709551615 is returned as -1 and the caller's cast restores it.
int64_t Checked(const Integral& v, const IntegerTarget& target)
{
    if (v.negative)
    {
        // The largest magnitude allowed below zero: 32768 for Int16, and 0 for unsigned targets.
        // "-0" therefore still converts to a Byte, while "-1" overflows.
        const uint64_t limit = target.minimum < 0 ? 0 - static_cast<uint64_t>(target.minimum) : 0;
        if (v.magnitude > limit)
            ThrowIntegerOverflow(target);
        return static_cast<int64_t>(0 - v.magnitude);
    }
    if (v.magnitude > target.maximum)
        ThrowIntegerOverflow(target);
    return static_cast<int64_t>(v.magnitude);
}

// The integral value of a boxed value for an integer target (the result's bits; for UInt64 the
// caller reinterprets).
int64_t ToIntegerBits(System::Object* object, const IntegerTarget& target)
{
    const Value v = Classify(object);
    switch (v.kind)
    {
    case Value::Kind::Null: return 0;
    case Value::Kind::Boolean: return v.boolean ? 1 : 0;
    case Value::Kind::Char:
    case Value::Kind::Unsigned: return Checked({false, v.unsignedInteger}, target);
    case Value::Kind::Signed:
        return Checked({v.integer < 0, v.integer < 0 ? 0 - static_cast<uint64_t>(v.integer) : static_cast<uint64_t>(v.integer)},
                       target);
    case Value::Kind::Real:
    {
        const double r = std::nearbyint(v.real);  // half to even in the default rounding mode
        // Casting a double outside the uint64_t range is undefined, so the limits of plus and
        // minus 2^64 are tested before the cast. The test is written as a negated "inside" so that
        // NaN, which fails every comparison, also ends up as an overflow. Checked then applies the
        // target's narrower range.
        if (!(r > -18446744073709551616.0 && r < 18446744073709551616.0))
            ThrowIntegerOverflow(target);
        const bool negative = r < 0;
        return Checked({negative, static_cast<uint64_t>(negative ? -r : r)}, target);
    }
    case Value::Kind::Decimal:
    {
        const System::Decimal rounded = System::Decimal::Round(v.decimal, 0);
        // The unsigned conversion below needs a value that is not negative; the sign is taken from
        // the rounded number again afterwards.
        const System::Decimal magnitude = rounded.IsNegative() ? -rounded : rounded;
        uint64_t m;
        try
        {
            m = System::Decimal::ToUInt64(magnitude);
        }
        catch (System::OverflowException*)
        {
            // Replaces the decimal conversion's own overflow with one whose message names the type
            // the caller asked for.
            ThrowIntegerOverflow(target);
        }
        return Checked({rounded.IsNegative(), m}, target);
    }
    case Value::Kind::Text:
    {
        bool negative;
        uint64_t magnitude;
        bool overflow;
        // A failed parse has two meanings: well-formed digits beyond 64 bits give an overflow,
        // anything else a format error. A number that fits 64 bits but not the target, such as
        // "300" for a Byte, is caught by Checked.
        if (!ParseInteger(v.text->Chars(), v.text->Length(), negative, magnitude, overflow))
        {
            if (overflow)
                ThrowIntegerOverflow(target);
            ThrowFormat();
        }
        return Checked({negative, magnitude}, target);
    }
    default: ThrowInvalidConversion(v, target.typeName);
    }
}

// Serves both Single and Double; the target name only goes into the invalid cast message. Char,
// dates and other objects reach the default branch and throw.
double ToDoubleValue(System::Object* object, const char* target)
{
    const Value v = Classify(object);
    switch (v.kind)
    {
    case Value::Kind::Null: return 0;
    case Value::Kind::Boolean: return v.boolean ? 1 : 0;
    case Value::Kind::Signed: return static_cast<double>(v.integer);
    case Value::Kind::Unsigned: return static_cast<double>(v.unsignedInteger);
    case Value::Kind::Real: return v.real;
    case Value::Kind::Decimal: return System::Decimal::ToDouble(v.decimal);
    case Value::Kind::Text:
    {
        double result;
        bool overflow;
        if (!ParseDouble(v.text->Chars(), v.text->Length(), result, overflow))
        {
            if (overflow)
                Throw(NewException(System::OverflowException::StaticClass(),
                                   "Value was either too large or too small for a Double."));
            ThrowFormat();
        }
        return result;
    }
    default: ThrowInvalidConversion(v, target);
    }
}

// Null means that messages go to stderr. The release store in SetFormatErrorReporter pairs with
// the acquire load, so data the setter prepared before the call is visible to the thread that
// calls the reporter.
std::atomic<FormatErrorReporter> g_FormatErrorReporter{nullptr};

void ReportFormatError(const char* message)
{
    if (FormatErrorReporter reporter = g_FormatErrorReporter.load(std::memory_order_acquire))
        reporter(message);
    else
        std::fprintf(stderr, "%s\n", message);
}

// Treats the text as Latin-1, one byte per UTF-16 unit. Without the step through unsigned char,
// the currency sign's byte 0xA4 could be sign-extended to U+FFA4 where char is signed.
void AppendNumberText(std::u16string& out, const char* text)
{
    for (; *text != '\0'; ++text)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
}

// A number as the standard formats see it: its sign, its significant digits and where the point
// sits (the value is 0.DIGITS x 10^scale); no digits is zero, which has no sign.
struct NumberDigits
{
    bool negative = false;
    int scale = 0;
    std::string digits;
};

// From a "d.ddde+x" text (printf's "%e", to_chars' scientific form); trailing zeros dropped.
NumberDigits FromExponentText(bool negative, const char* text)
{
    NumberDigits number;
    const char* p = text;
    for (; *p != '\0' && *p != 'e' && *p != 'E'; ++p)
        if (*p >= '0' && *p <= '9')
            number.digits.push_back(*p);
    const int exponent = *p != '\0' ? std::atoi(p + 1) : 0;
    while (!number.digits.empty() && number.digits.back() == '0')
        number.digits.pop_back();
    number.negative = negative && !number.digits.empty();
    number.scale = number.digits.empty() ? 0 : exponent + 1;
    return number;
}

// The value's first `significant` digits, correctly rounded from its exact binary value.
NumberDigits BinaryDigits(double value, int significant)
{
    char text[64];
    {
        cv::detail::CLocaleScope c;
        std::snprintf(text, sizeof text, "%.*e", significant - 1, std::fabs(value));
    }
    return FromExponentText(std::signbit(value), text);
}

// The fewest digits that read back as the value (a float's as a float).
template <class T>
NumberDigits ShortestDigits(T value)
{
    char text[64];
    // to_chars does not terminate its output, so one byte is held back for the terminator written
    // below.
    char* end = std::to_chars(text, text + sizeof text - 1, std::fabs(value), std::chars_format::scientific).ptr;
    *end = '\0';
    return FromExponentText(std::signbit(value), text);
}

// 1200 becomes digits "12" with scale 4. The scale is taken from the full length before the
// trailing zeros are dropped.
NumberDigits IntegerDigits(bool negative, uint64_t magnitude)
{
    char text[24];
    char* end = std::to_chars(text, text + sizeof text, magnitude).ptr;
    NumberDigits number;
    number.scale = static_cast<int>(end - text);
    number.digits.assign(text, end);
    while (!number.digits.empty() && number.digits.back() == '0')
        number.digits.pop_back();
    // Zero was written as "0" and has just lost that digit, so its scale goes back to 0 as for
    // other zeros.
    if (number.digits.empty())
        number.scale = 0;
    number.negative = negative && !number.digits.empty();
    return number;
}

// A decimal's digits from its plain text ("-0.0120"); its trailing zeros stay, as its scale keeps them.
NumberDigits DigitsOfDecimal(const System::Decimal& value)
{
    // The buffer comes from malloc and is released with free below. If it is null, the loop runs
    // over an empty text and the result is zero.
    char* utf8 = StringToUTF8Malloc(value.ToString().Get());
    NumberDigits number;
    bool point = false;
    int whole = 0;
    for (const char* p = utf8 != nullptr ? utf8 : ""; *p != '\0'; ++p)
    {
        if (*p == '.')
            point = true;
        else if (*p >= '0' && *p <= '9')
        {
            if (number.digits.empty() && *p == '0')
            {
                // Leading zeros are not digits, but after the point each one lowers the scale. In
                // "0.0120" the zero before the point changes nothing, the next one makes the scale
                // -1, and the digits are "120".
                whole -= point ? 1 : 0;
                continue;
            }
            number.digits.push_back(*p);
            whole += point ? 0 : 1;
        }
    }
    std::free(utf8);
    number.scale = number.digits.empty() ? 0 : whole;
    number.negative = value.IsNegative() && !number.digits.empty();
    return number;
}

// Keeps the first `position` digits, rounding halves away from zero; a number that rounds to zero
// loses its sign.
void RoundDigits(NumberDigits& number, int position)
{
    std::string& digits = number.digits;
    const size_t keep = static_cast<size_t>(std::clamp(position, 0, static_cast<int>(digits.size())));
    // A negative position means that the first dropped digit is a zero ahead of all stored digits,
    // so nothing may round up. 0.06 with no places has scale -1 and position -1; testing its 6
    // would wrongly carry. A position beyond the digits is clamped and drops nothing.
    if (position >= 0 && keep == static_cast<size_t>(position) && keep < digits.size() && digits[keep] >= '5')
    {
        size_t at = keep;
        // A carry turns trailing nines into zeros, and these are simply cut off, as DigitAt
        // supplies them again.
        while (at > 0 && digits[at - 1] == '9')
            --at;
        if (at > 0)
        {
            digits.resize(at);
            ++digits[at - 1];
        }
        else
        {
            // Every kept digit was a nine, or none was kept: 9.96 to one place goes from "996"
            // with scale 1 to "1" with scale 2, which prints as 10.0. In the same way 0.5 with no
            // places becomes 1.
            digits = "1";
            ++number.scale;
        }
    }
    else
    {
        digits.resize(keep);
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
    }
    if (digits.empty())
    {
        number.scale = 0;
        number.negative = false;
    }
}

// Indexes outside the stored digits read as zero. This is what lets the other functions drop
// trailing zeros without changing the value.
char DigitAt(const NumberDigits& number, int index)
{
    return index >= 0 && static_cast<size_t>(index) < number.digits.size() ? number.digits[static_cast<size_t>(index)] : '0';
}

// The integer part (',' every three digits when grouped) and exactly `places` fraction digits.
void FixedText(const NumberDigits& number, int places, bool group, std::string& out)
{
    if (number.scale > 0)
    {
        for (int i = 0; i < number.scale; ++i)
        {
            // The condition counts the integer digits still to come, so with scale 7 the commas
            // fall before the second and the fifth digit: 1,234,567.
            if (group && i > 0 && (number.scale - i) % 3 == 0)
                out.push_back(',');
            out.push_back(DigitAt(number, i));
        }
    }
    else
        out.push_back('0');
    if (places <= 0)
        return;
    out.push_back('.');
    int index = std::max(number.scale, 0);
    // Zeros between the point and the first digit do not use up an index. For 0.012, with scale -1
    // and three places, the first place is such a zero and the next two take "1" and "2".
    for (int i = 0; i < places; ++i)
        out.push_back(number.scale + i < 0 ? '0' : DigitAt(number, index++));
}

// The sign is written even for positive exponents, and the width is a minimum: with two digits 5
// gives "E+05" and 100 gives "E+100".
void ExponentText(int exponent, char letter, int minimumDigits, std::string& out)
{
    char text[16];
    std::snprintf(text, sizeof text, "%c%c%0*d", letter, exponent < 0 ? '-' : '+', minimumDigits, std::abs(exponent));
    out += text;
}

// d.ddd with `count` digits in all, then the exponent with at least three digits.
void ScientificText(const NumberDigits& number, int count, char letter, std::string& out)
{
    out.push_back(DigitAt(number, 0));
    if (count != 1)
        out.push_back('.');
    for (int i = 1; i < count; ++i)
        out.push_back(DigitAt(number, i));
    // The scale is one more than the exponent of the d.ddd form. Zero has scale 0 and would show
    // an exponent of -1, so it is given 0.
    ExponentText(number.digits.empty() ? 0 : number.scale - 1, letter, 3, out);
}

// The shorter of the fixed and scientific forms: scientific when the exponent is below -5 or not
// below `most`; only the digits there are, two exponent digits at least.
void GeneralText(const NumberDigits& number, int most, char letter, std::string& out)
{
    int position = number.scale;
    // 0.0001 has scale -3 and stays fixed, while 0.00001 has scale -4 and becomes "1E-05". At the
    // upper end with `most` at 15, 1e14 has scale 15 and is written out, and 1e15 becomes "1E+15".
    const bool scientific = position > most || position < -3;
    if (scientific)
        position = 1;
    int index = 0;
    if (position > 0)
        for (; index < position; ++index)
            out.push_back(DigitAt(number, index));
    else
        out.push_back('0');
    // A fraction is written only when digits remain after the integer part or zeros must precede
    // them. 1200 has used up its digits and gets no point; 0.0012 with scale -2 writes two zeros
    // and then "12".
    if (static_cast<size_t>(index) < number.digits.size() || position < 0)
    {
        out.push_back('.');
        for (int i = position; i < 0; ++i)
            out.push_back('0');
        out.append(number.digits, static_cast<size_t>(index), std::string::npos);
    }
    if (scientific)
        ExponentText(number.scale - 1, letter, 2, out);
}

// A float's or double's plain text: its 7 or 15 significant digits in the general form.
std::string RealText(double value, bool single)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    const int significant = single ? 7 : 15;
    NumberDigits number = BinaryDigits(value, significant);
    RoundDigits(number, significant);
    std::string out = number.negative ? "-" : "";
    GeneralText(number, significant, 'E', out);
    return out;
}

// The text of a value under a standard number format; false when the value cannot take it.
bool FormatNumber(const Value& v, const char16_t* spec, int32_t specLength, std::string& out)
{
    if (specLength == 0)
        return false;
    const char16_t letter = spec[0];
    int precision = -1;
    if (specLength > 1)
    {
        if (specLength > 3)
            return false;
        precision = 0;
        for (int32_t i = 1; i < specLength; ++i)
        {
            if (spec[i] < u'0' || spec[i] > u'9')
                return false;
            precision = precision * 10 + (spec[i] - u'0');
        }
    }
    const bool isInteger = v.kind == Value::Kind::Signed || v.kind == Value::Kind::Unsigned;
    const bool isNumber = isInteger || v.kind == Value::Kind::Real || v.kind == Value::Kind::Decimal;
    if (!isNumber)
        return false;
    char text[400];
    switch (letter)
    {
    case u'D':
    case u'd':
        if (!isInteger)
            return false;
        if (v.kind == Value::Kind::Signed)
        {
            const uint64_t magnitude = v.integer < 0 ? 0 - static_cast<uint64_t>(v.integer) : static_cast<uint64_t>(v.integer);
            // The precision counts digits and not the sign, so -42 under "D5" is "-00042". The
            // magnitude is computed unsigned so that the Int64 minimum works.
            std::snprintf(text, sizeof text, "%s%0*" PRIu64, v.integer < 0 ? "-" : "", precision < 0 ? 1 : precision,
                          magnitude);
        }
        else
            std::snprintf(text, sizeof text, "%0*" PRIu64, precision < 0 ? 1 : precision, v.unsignedInteger);
        out = text;
        return true;
    case u'X':
    case u'x':
    {
        if (!isInteger)
            return false;
        // Hex shows the value at its own width, so an enum's size is taken from its base type.
        const Class* type = (v.klass->flags & kClassEnum) != 0 ? v.klass->enumBase : v.klass;
        uint64_t bits = v.kind == Value::Kind::Signed ? static_cast<uint64_t>(v.integer) : v.unsignedInteger;
        // Removes the sign extension added by Classify: an SByte of -1 prints as "FF" and not as
        // sixteen F's. Eight-byte types skip this because a shift by 64 is undefined.
        if (type->valueSize < 8)
            bits &= (uint64_t{1} << (8 * type->valueSize)) - 1;
        std::snprintf(text, sizeof text, letter == u'X' ? "%0*" PRIX64 : "%0*" PRIx64, precision < 0 ? 1 : precision,
                      bits);
        out = text;
        return true;
    }
    default: break;
    }
    // Turns non-ASCII units away before the narrowing cast below, which could otherwise map one
    // onto a valid letter.
    if (letter > 0x7F)
        return false;
    const bool isReal = v.kind == Value::Kind::Real;
    const bool single = isReal && v.klass->elementKind == ElementKind::R4;
    const char upper = static_cast<char>(letter >= u'a' ? letter - (u'a' - u'A') : letter);
    if (upper != 'F' && upper != 'N' && upper != 'E' && upper != 'G' && upper != 'P' && upper != 'C' && upper != 'R')
        return false;
    if (upper == 'R' && !isReal)
        return false;
    // Must come before any digits are taken, because a NaN or an infinity would be read as a
    // number without digits and print as zero. The precision is ignored for them.
    if (isReal && !std::isfinite(v.real))
    {
        out = RealText(v.real, single);
        return true;
    }
    // The significant digits a float or double shows: 7 or 15, or 9 or 17 where the format asks
    // for more places than those give ("E" past 6 or 14, "G" past 7 or 15).
    const int normal = single ? 7 : 15;
    const int wide = single ? 9 : 17;
    // The digit count applies to floats and doubles only; decimals and integers give all their
    // digits and leave the cutting to RoundDigits.
    auto digitsOf = [&](int significant) {
        if (isReal)
            return BinaryDigits(v.real, significant);
        if (v.kind == Value::Kind::Decimal)
            return DigitsOfDecimal(v.decimal);
        if (v.kind == Value::Kind::Signed)
            return IntegerDigits(v.integer < 0, v.integer < 0 ? 0 - static_cast<uint64_t>(v.integer) : static_cast<uint64_t>(v.integer));
        return IntegerDigits(false, v.unsignedInteger);
    };
    const char exponentLetter = letter >= u'a' ? 'e' : 'E';
    out.clear();
    if (upper == 'R')
    {
        const NumberDigits number = single ? ShortestDigits(static_cast<float>(v.real)) : ShortestDigits(v.real);
        if (number.negative)
            out.push_back('-');
        // Raising the limit to the digit count keeps a 16- or 17-digit integer part in fixed form,
        // where the usual limit would turn it into scientific form.
        GeneralText(number, std::max(static_cast<int>(number.digits.size()), normal), exponentLetter, out);
        return true;
    }
    if (upper == 'G')
    {
        // out is empty at this point. WriteObjectItem then uses ToText, so an enum under "G" shows
        // its name.
        if (!isReal && precision <= 0)
            return true;  // an integer's or a decimal's plain text form
        const int most = precision > 0 ? precision : normal;
        NumberDigits number = digitsOf(precision > normal ? wide : normal);
        RoundDigits(number, most);
        if (number.negative)
            out.push_back('-');
        GeneralText(number, most, exponentLetter, out);
        return true;
    }
    if (upper == 'E')
    {
        const int places = precision < 0 ? 6 : precision;
        NumberDigits number = digitsOf(places > normal - 1 ? wide : normal);
        // One digit stands before the point, so "E2" keeps three: 12345.678 becomes "1.23E+004".
        RoundDigits(number, places + 1);
        if (number.negative)
            out.push_back('-');
        ScientificText(number, places + 1, exponentLetter, out);
        return true;
    }
    // "F", "N", "P" and "C": two places unless given, halves away from zero.
    const int places = precision < 0 ? 2 : precision;
    // Reals are first cut to 7 or 15 digits and then rounded to the places. The double 2.675 lies
    // slightly below that value, but its 15 digits read 2.675 and "F2" gives 2.68.
    NumberDigits number = digitsOf(normal);
    // Multiplying by 100 is only a move of the point, so no precision is lost: 0.125 goes from
    // scale 0 to 2 and prints as "12.50 %". Zero keeps its scale of 0.
    if (upper == 'P' && !number.digits.empty())
        number.scale += 2;
    RoundDigits(number, number.scale + places);
    if (upper == 'C')
    {
        // The invariant currency sign U+00A4, one Latin-1 byte; a negative amount in parentheses.
        out = number.negative ? "(\xA4" : "\xA4";
        FixedText(number, places, true, out);
        if (number.negative)
            out.push_back(')');
        return true;
    }
    if (number.negative)
        out.push_back('-');
    FixedText(number, places, upper != 'F', out);
    if (upper == 'P')
        out += " %";
    return true;
}
}  // namespace

// The plain text of any object: null gives the empty string, known kinds are formatted here, and
// other objects are asked through their own ToString, with the class name as the last resort.
Str ToText(System::Object* object)
{
    const Value v = Classify(object);
    char text[400];
    switch (v.kind)
    {
    case Value::Kind::Null: return Str(EmptyString());
    case Value::Kind::Text: return Str(v.text);
    case Value::Kind::Boolean: return v.boolean ? Str(CV_LIT(u"True")) : Str(CV_LIT(u"False"));
    case Value::Kind::Char:
    {
        const char16_t unit = static_cast<char16_t>(v.unsignedInteger);
        return Str(NewString(&unit, 1));
    }
    case Value::Kind::Signed:
    case Value::Kind::Unsigned:
        if ((v.klass->flags & kClassEnum) != 0)
        {
            const int64_t number = v.kind == Value::Kind::Signed ? v.integer : static_cast<int64_t>(v.unsignedInteger);
            // The first entry with an equal value wins when several names share it. A value with
            // no entry, such as a combination of flags that has no name, falls through to its
            // number.
            for (uint32_t i = 0; i < v.klass->enumCount; ++i)
                if (v.klass->enumValues[i] == number)
                    return Ascii(v.klass->enumNames[i]);
        }
        if (v.kind == Value::Kind::Signed)
            std::snprintf(text, sizeof text, "%" PRId64, v.integer);
        else
            std::snprintf(text, sizeof text, "%" PRIu64, v.unsignedInteger);
        return Ascii(text);
    case Value::Kind::Real: return Ascii(RealText(v.real, v.klass->elementKind == ElementKind::R4).c_str());
    case Value::Kind::Decimal: return v.decimal.ToString();
    case Value::Kind::Date: DateText(v.date, text, sizeof text); return Ascii(text);
    case Value::Kind::Other: break;
    }
    // Classify reports these two value types as Other, so they are recognised by class before the
    // search for a ToString method.
    if (v.klass == System::TimeSpan::StaticClass())
    {
        SpanText(*static_cast<const System::TimeSpan*>(Unbox(object)), text, sizeof text);
        return Ascii(text);
    }
    if (v.klass == System::Guid::StaticClass())
        return static_cast<const System::Guid*>(Unbox(object))->ToString();
    if (const Method* method = FindMethod(v.klass, "ToString", 0))
    {
        System::Exception* exception = nullptr;
        // Invoke hands a managed exception back through the pointer, and it is thrown on here so
        // that the caller of ToText sees it.
        System::Object* result = Invoke(method, object, nullptr, &exception);
        if (exception != nullptr)
            Throw(exception);
        // A null result is passed on as a null Str. A result that is not a string is ignored and
        // the class name is used.
        if (result == nullptr || result->GetClass() == corlib::String())
            return Str(static_cast<System::String*>(result));
    }
    return Ascii(FullName(v.klass).c_str());
}

// Takes optional spaces, one sign and decimal digits; group separators and points are refused. The
// sign is returned apart from the magnitude, so the full UInt64 range is readable and the caller
// applies its own limits.
bool ParseInteger(const char16_t* units, int32_t length, bool& negative, uint64_t& magnitude, bool& overflow) noexcept
{
    negative = false;
    magnitude = 0;
    overflow = false;
    if (units == nullptr)
        return false;
    int32_t i = 0;
    Trim(units, i, length);
    if (i < length && (units[i] == u'-' || units[i] == u'+'))
        negative = units[i++] == u'-';
    if (i >= length)
        return false;
    for (; i < length; ++i)
    {
        if (units[i] < u'0' || units[i] > u'9')
        {
            // A bad character outranks an earlier overflow, so twenty nines followed by "x" is
            // malformed and not too large. This is also why the loop goes on after an overflow.
            overflow = false;
            return false;
        }
        const uint64_t digit = static_cast<uint64_t>(units[i] - u'0');
        // The test is rearranged so that it cannot wrap itself. After 1844674407370955161 a digit
        // 5 still fits and gives the UInt64 maximum, while a 6 sets overflow.
        if (magnitude > (UINT64_MAX - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    return !overflow;
}

// The text is checked against its own grammar and copied to plain ASCII before strtod sees it,
// which keeps out forms strtod would accept, such as hexadecimal. A false return with overflow set
// means a well-formed number too large for a double.
bool ParseDouble(const char16_t* units, int32_t length, double& result, bool& overflow) noexcept
{
    result = 0;
    overflow = false;
    if (units == nullptr)
        return false;
    int32_t i = 0;
    Trim(units, i, length);
    const char16_t* t = units + i;
    const int32_t n = length - i;
    if (EqualsIgnoreCase(t, n, "NaN"))
    {
        result = NAN;
        return true;
    }
    if (EqualsIgnoreCase(t, n, "Infinity") || EqualsIgnoreCase(t, n, "+Infinity"))
    {
        result = INFINITY;
        return true;
    }
    if (EqualsIgnoreCase(t, n, "-Infinity"))
    {
        result = -INFINITY;
        return true;
    }
    // [sign] digits with ',' groups, [. digits], [e [sign] digits]: copied without the groups.
    std::string ascii;
    ascii.reserve(static_cast<size_t>(n));
    int32_t at = 0;
    if (at < n && (t[at] == u'-' || t[at] == u'+'))
        ascii.push_back(static_cast<char>(t[at++]));
    bool digits = false;
    // A comma is accepted only after a digit, and the group sizes are not checked, so "1,2,3"
    // reads as 123. Commas after the point or in the exponent end the number and make the parse
    // fail.
    for (; at < n && ((t[at] >= u'0' && t[at] <= u'9') || (t[at] == u',' && digits)); ++at)
        if (t[at] != u',')
        {
            ascii.push_back(static_cast<char>(t[at]));
            digits = true;
        }
    if (at < n && t[at] == u'.')
    {
        ascii.push_back('.');
        for (++at; at < n && t[at] >= u'0' && t[at] <= u'9'; ++at)
        {
            ascii.push_back(static_cast<char>(t[at]));
            digits = true;
        }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, while "." and a lone
    // sign do not.
    if (!digits)
        return false;
    if (at < n && (t[at] == u'e' || t[at] == u'E'))
    {
        ascii.push_back('e');
        ++at;
        if (at < n && (t[at] == u'-' || t[at] == u'+'))
            ascii.push_back(static_cast<char>(t[at++]));
        bool exponentDigits = false;
        for (; at < n && t[at] >= u'0' && t[at] <= u'9'; ++at)
        {
            ascii.push_back(static_cast<char>(t[at]));
            exponentDigits = true;
        }
        if (!exponentDigits)
            return false;
    }
    if (at != n)
        return false;
    errno = 0;
    {
        // strtod expects the current locale's decimal point, while the copied text uses '.', so
        // the call runs inside the scope.
        cv::detail::CLocaleScope c;
        result = std::strtod(ascii.c_str(), nullptr);
    }
    // strtod also reports ERANGE for results too close to zero. Those are accepted as they come;
    // only an infinite result counts as an overflow.
    if (errno == ERANGE && std::isinf(result))
    {
        overflow = true;
        return false;
    }
    return true;
}

// Accepts True and False in any case, and writes the result only on success.
bool ParseBoolean(const char16_t* units, int32_t length, bool& result) noexcept
{
    if (units == nullptr)
        return false;
    int32_t i = 0;
    Trim(units, i, length);
    // Trailing NUL units are dropped after the spaces, so "True" followed by NULs is accepted.
    while (length > i && units[length - 1] == 0)
        --length;
    if (EqualsIgnoreCase(units + i, length - i, "True"))
        return result = true, true;
    if (EqualsIgnoreCase(units + i, length - i, "False"))
        return result = false, true;
    return false;
}

// Reads yyyy-MM-dd, yyyy/MM/dd or MM/dd/yyyy, then an optional time with optional seconds and
// fraction. A zone is allowed only after a time in the dashed form, and converts the result to
// local time. The result is written only on success.
bool ParseDateTime(const char16_t* units, int32_t length, System::DateTime& result) noexcept
{
    if (units == nullptr)
        return false;
    int32_t begin = 0;
    Trim(units, begin, length);
    const char16_t* t = units + begin;
    const int32_t n = length - begin;
    // Reads exactly count digits at a fixed place. It checks the end of the text itself, so
    // callers may ask for positions past it and simply get false.
    auto number = [&](int32_t at, int32_t count, int32_t& out) {
        if (at + count > n)
            return false;
        out = 0;
        for (int32_t i = at; i < at + count; ++i)
        {
            if (t[i] < u'0' || t[i] > u'9')
                return false;
            out = out * 10 + (t[i] - u'0');
        }
        return true;
    };
    int32_t year, month, day, at;
    bool iso = false;
    // The length is tested before t[4] and t[7] are read, and both separators must be the same. A
    // month-first text fails at once, because its third character is a slash and not a digit.
    if (number(0, 4, year) && n >= 10 && (t[4] == u'-' || t[4] == u'/') && t[7] == t[4] && number(5, 2, month) &&
        number(8, 2, day))
    {
        iso = t[4] == u'-';
        at = 10;
    }
    else if (number(0, 2, month) && n >= 10 && t[2] == u'/' && t[5] == u'/' && number(3, 2, day) && number(6, 4, year))
        at = 10;
    else
        return false;
    int32_t hour = 0, minute = 0, second = 0;
    int64_t fraction = 0;
    if (at < n)
    {
        // The order keeps each read inside the text: t[at + 3] is looked at only once at + 3 is
        // known to be below n. The hour and the minute are both required as soon as a time begins.
        if ((t[at] != u' ' && t[at] != u'T') || !number(at + 1, 2, hour) || at + 3 >= n || t[at + 3] != u':' ||
            !number(at + 4, 2, minute))
            return false;
        at += 6;
        if (at < n && t[at] == u':')
        {
            if (!number(at + 1, 2, second))
                return false;
            at += 3;
            if (at < n && t[at] == u'.')
            {
                int places = 0;
                for (++at; at < n && t[at] >= u'0' && t[at] <= u'9'; ++at)
                    if (places < 7)
                    {
                        fraction = fraction * 10 + (t[at] - u'0');
                        ++places;
                    }
                if (places == 0)
                    return false;
                for (; places < 7; ++places)
                    fraction *= 10;
            }
        }
    }
    // The month is checked first because DaysInMonth needs a valid one, and year 0 is replaced by
    // 1 for that call before it is refused. Lower limits for the time are not needed, as number
    // yields no negative values.
    if (month < 1 || month > 12 || day < 1 || day > System::DateTime::DaysInMonth(year < 1 ? 1 : year, month) ||
        year < 1 || hour > 23 || minute > 59 || second > 59)
        return false;
    System::DateTime date(year, month, day, hour, minute, second);
    // The constructor above takes whole seconds, so the fraction is added in ticks.
    date = System::DateTime(date.get_Ticks() + fraction, System::DateTimeKind::Unspecified);
    if (at == n)
    {
        result = date;
        return true;
    }
    if (!iso)
        return false;
    int64_t offset = 0;
    if (t[at] == u'Z' && at + 1 == n)
        offset = 0;
    else
    {
        int32_t oh, om;
        // The suffix must be exactly six characters such as "+02:00" and end the text; the length
        // test comes before the colon is read.
        if ((t[at] != u'+' && t[at] != u'-') || at + 6 != n || !number(at + 1, 2, oh) || t[at + 3] != u':' ||
            !number(at + 4, 2, om))
            return false;
        offset = (int64_t{oh} * 60 + om) * System::TimeSpan::TicksPerMinute * (t[at] == u'-' ? -1 : 1);
    }
    // The written time is ahead of UTC by the offset, so it is subtracted: 12:00+02:00 is 10:00
    // UTC. Near the first or last representable day this can leave the DateTime range, hence the
    // check before construction.
    const int64_t utc = date.get_Ticks() - offset;
    if (utc < 0 || utc > System::DateTime::MaxTicks)
        return false;
    result = System::DateTime(utc, System::DateTimeKind::Utc).ToLocalTime();
    return true;
}

// A null reporter brings back the stderr output.
void SetFormatErrorReporter(FormatErrorReporter reporter)
{
    g_FormatErrorReporter.store(reporter, std::memory_order_release);
}

namespace
{
// String.Format's item: the argument's text, or its number under a standard format, aligned.
bool WriteObjectItem(void* context, const FormatItem& item, std::u16string& out)
{
    System::Object* argument = static_cast<System::Object* const*>(context)[item.index];
    std::u16string piece;
    std::string number;
    if (item.spec != nullptr && item.specLength > 0)
    {
        if (!FormatNumber(Classify(argument), item.spec, item.specLength, number))
            return false;
    }
    // Empty text means that no format was given or that FormatNumber asked for the plain form.
    if (!number.empty())
        AppendNumberText(piece, number.c_str());
    else
    {
        const Str plain = ToText(argument);
        piece.assign(plain.Chars(), plain.Chars() + plain.Length());
    }
    // Widened before negation so that the most negative alignment still has a magnitude. Positive
    // alignments pad on the left and negative ones on the right: 42 with alignment 5 gets three
    // spaces before it. Longer text is never cut.
    const int64_t width = item.alignment < 0 ? -int64_t{item.alignment} : item.alignment;
    const size_t pad = static_cast<size_t>(width) > piece.size() ? static_cast<size_t>(width) - piece.size() : 0;
    if (item.alignment > 0)
        out.append(pad, u' ');
    out += piece;
    if (item.alignment < 0)
        out.append(pad, u' ');
    return true;
}
}  // namespace

// Only a null format throws here. When the scan refuses the format, the reason is reported and the
// caller gets its format string back unfilled, without the text built so far. Exceptions from an
// argument's own ToString pass through.
Str StringFormatObjects(Str format, System::Object* const* arguments, int32_t count)
{
    if (format.IsNull())
        Throw(NewException(System::ArgumentNullException::StaticClass(), "Value cannot be null.\nParameter name: format"));
    std::u16string out;
    out.reserve(static_cast<size_t>(format.Length()) + 16);
    // The scan's context is an untyped mutable pointer, so const is cast away here;
    // WriteObjectItem casts it back and only reads. A null return means success, otherwise it is
    // the reason.
    const char* why = ScanCompositeFormat(format.Chars(), format.Length(), count, &WriteObjectItem,
                                          const_cast<System::Object**>(arguments), out);
    if (why == nullptr)
        return Str(NewString(out.data(), static_cast<int32_t>(out.size())));
    char* utf8 = StringToUTF8Malloc(format.Get());
    const std::string message = "String.Format: " + std::string(why) + " in \"" + (utf8 != nullptr ? utf8 : "") + "\"";
    std::free(utf8);
    ReportFormatError(message.c_str());
    return format;
}
}  // namespace cv

namespace System
{
namespace
{
// The article fields follow the wording of the overflow messages, which is why Byte reads "an
// unsigned byte" and not "a Byte".
constexpr cv::IntegerTarget kByte{"System.Byte", "an unsigned byte", 0, UINT8_MAX};
constexpr cv::IntegerTarget kInt16{"System.Int16", "an Int16", INT16_MIN, INT16_MAX};
constexpr cv::IntegerTarget kUInt16{"System.UInt16", "a UInt16", 0, UINT16_MAX};
constexpr cv::IntegerTarget kInt32{"System.Int32", "an Int32", INT32_MIN, INT32_MAX};
constexpr cv::IntegerTarget kUInt32{"System.UInt32", "a UInt32", 0, UINT32_MAX};
constexpr cv::IntegerTarget kInt64{"System.Int64", "an Int64", INT64_MIN, INT64_MAX};
constexpr cv::IntegerTarget kUInt64{"System.UInt64", "a UInt64", 0, UINT64_MAX};
}  // namespace

// Numbers are true when they are not zero, which makes NaN true. Text must spell True or False, so
// "1" is a format error, and Char and dates are invalid casts.
bool Convert::ToBoolean(Object* value)
{
    const cv::Value v = cv::Classify(value);
    switch (v.kind)
    {
    case cv::Value::Kind::Null: return false;
    case cv::Value::Kind::Boolean: return v.boolean;
    case cv::Value::Kind::Signed: return v.integer != 0;
    case cv::Value::Kind::Unsigned: return v.unsignedInteger != 0;
    case cv::Value::Kind::Real: return v.real != 0;
    case cv::Value::Kind::Decimal: return !v.decimal.IsZero();
    case cv::Value::Kind::Text:
    {
        bool result;
        if (!cv::ParseBoolean(v.text->Chars(), v.text->Length(), result))
            cv::ThrowFormat("String was not recognized as a valid Boolean.");
        return result;
    }
    default: cv::ThrowInvalidConversion(v, "System.Boolean");
    }
}

// The narrowing casts here and below lose nothing, because ToIntegerBits has already checked the
// value against the same target's range.
uint8_t Convert::ToByte(Object* value) { return static_cast<uint8_t>(cv::ToIntegerBits(value, kByte)); }
int16_t Convert::ToInt16(Object* value) { return static_cast<int16_t>(cv::ToIntegerBits(value, kInt16)); }
uint16_t Convert::ToUInt16(Object* value) { return static_cast<uint16_t>(cv::ToIntegerBits(value, kUInt16)); }
int32_t Convert::ToInt32(Object* value) { return static_cast<int32_t>(cv::ToIntegerBits(value, kInt32)); }
uint32_t Convert::ToUInt32(Object* value) { return static_cast<uint32_t>(cv::ToIntegerBits(value, kUInt32)); }
int64_t Convert::ToInt64(Object* value) { return cv::ToIntegerBits(value, kInt64); }
uint64_t Convert::ToUInt64(Object* value) { return static_cast<uint64_t>(cv::ToIntegerBits(value, kUInt64)); }

float Convert::ToSingle(Object* value)
{
    const cv::Value v = cv::Classify(value);
    if (v.kind == cv::Value::Kind::Char)
        cv::ThrowInvalidConversion(v, "System.Single");
    // Text and decimals become a double first and are then narrowed to float.
    return static_cast<float>(cv::ToDoubleValue(value, "System.Single"));
}

double Convert::ToDouble(Object* value)
{
    const cv::Value v = cv::Classify(value);
    if (v.kind == cv::Value::Kind::Char)
        cv::ThrowInvalidConversion(v, "System.Double");
    return cv::ToDoubleValue(value, "System.Double");
}

// Text follows the rules and the exceptions of Decimal::Parse, not those of the parsers above.
Decimal Convert::ToDecimal(Object* value)
{
    const cv::Value v = cv::Classify(value);
    switch (v.kind)
    {
    case cv::Value::Kind::Null: return Decimal();
    case cv::Value::Kind::Boolean: return Decimal(v.boolean ? 1 : 0);
    case cv::Value::Kind::Signed: return Decimal(v.integer);
    case cv::Value::Kind::Unsigned: return Decimal(v.unsignedInteger);
    case cv::Value::Kind::Real:
        // A float was widened in Classify; casting it back selects the constructor for float, so
        // it is converted with a float's precision.
        return v.klass->elementKind == cv::ElementKind::R4 ? Decimal(static_cast<float>(v.real)) : Decimal(v.real);
    case cv::Value::Kind::Decimal: return v.decimal;
    case cv::Value::Kind::Text: return Decimal::Parse(cv::Str(v.text));
    default: cv::ThrowInvalidConversion(v, "System.Decimal");
    }
}

// Only null, dates and text convert; numbers throw an invalid cast, so ticks are not accepted.
// Null gives the default DateTime.
DateTime Convert::ToDateTime(Object* value)
{
    const cv::Value v = cv::Classify(value);
    switch (v.kind)
    {
    case cv::Value::Kind::Null: return DateTime();
    case cv::Value::Kind::Date: return v.date;
    case cv::Value::Kind::Text:
    {
        DateTime result;
        if (!cv::ParseDateTime(v.text->Chars(), v.text->Length(), result))
            cv::ThrowFormat("String was not recognized as a valid DateTime.");
        return result;
    }
    default: cv::ThrowInvalidConversion(v, "System.DateTime");
    }
}

cv::Str Convert::ToString(Object* value) { return cv::ToText(value); }
}  // namespace System
