#include "Kits/Corvic/Convert.h"

#include <atomic>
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
bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0xA0; }

void Trim(const char16_t* units, int32_t& begin, int32_t& end)
{
    while (begin < end && IsSpace(units[begin]))
        ++begin;
    while (end > begin && IsSpace(units[end - 1]))
        --end;
}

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

// printf's "%.*g" in the base library's spelling: "E+20" for "e+20".
void GeneralText(double value, int significant, char* text, size_t size)
{
    if (std::isnan(value))
    {
        std::snprintf(text, size, "NaN");
        return;
    }
    if (std::isinf(value))
    {
        std::snprintf(text, size, value > 0 ? "Infinity" : "-Infinity");
        return;
    }
    {
        cv::detail::CLocaleScope c;
        std::snprintf(text, size, "%.*g", significant, value);
    }
    for (char* p = text; *p != '\0'; ++p)
        if (*p == 'e')
            *p = 'E';
    if (std::strcmp(text, "-0") == 0)
        std::snprintf(text, size, "0");
}

void DateText(const System::DateTime& date, char* text, size_t size)
{
    std::snprintf(text, size, "%02d/%02d/%04d %02d:%02d:%02d", date.get_Month(), date.get_Day(), date.get_Year(),
                  date.get_Hour(), date.get_Minute(), date.get_Second());
}

void SpanText(const System::TimeSpan& span, char* text, size_t size)
{
    int64_t ticks = span.get_Ticks();
    const bool negative = ticks < 0;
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
    const Class* klass = nullptr;
    bool boolean = false;
    int64_t integer = 0;
    uint64_t unsignedInteger = 0;
    double real = 0;
    System::Decimal decimal;
    System::String* text = nullptr;
    System::DateTime date;
};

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

int64_t Checked(const Integral& v, const IntegerTarget& target)
{
    if (v.negative)
    {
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
        if (!(r > -18446744073709551616.0 && r < 18446744073709551616.0))
            ThrowIntegerOverflow(target);
        const bool negative = r < 0;
        return Checked({negative, static_cast<uint64_t>(negative ? -r : r)}, target);
    }
    case Value::Kind::Decimal:
    {
        const System::Decimal rounded = System::Decimal::Round(v.decimal, 0);
        const System::Decimal magnitude = rounded.IsNegative() ? -rounded : rounded;
        uint64_t m;
        try
        {
            m = System::Decimal::ToUInt64(magnitude);
        }
        catch (System::OverflowException*)
        {
            ThrowIntegerOverflow(target);
        }
        return Checked({rounded.IsNegative(), m}, target);
    }
    case Value::Kind::Text:
    {
        bool negative;
        uint64_t magnitude;
        bool overflow;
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

std::atomic<FormatErrorReporter> g_FormatErrorReporter{nullptr};

void ReportFormatError(const char* message)
{
    if (FormatErrorReporter reporter = g_FormatErrorReporter.load(std::memory_order_acquire))
        reporter(message);
    else
        std::fprintf(stderr, "%s\n", message);
}

void AppendNumberText(std::u16string& out, const char* text)
{
    for (; *text != '\0'; ++text)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
}

// Inserts ',' every three digits of the integer part of a plain number text.
void Group(std::string& text)
{
    size_t start = text[0] == '-' ? 1 : 0;
    size_t end = text.find('.');
    if (end == std::string::npos)
        end = text.size();
    for (size_t at = end; at > start + 3; at -= 3)
        text.insert(at - 3, 1, ',');
}

// A plain number text ("-12.345") with exactly `places` fraction digits, halves away from zero;
// a zero result loses its sign.
std::string RoundPlainText(const char* plain, int places)
{
    std::string text = plain;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.erase(0, 1);
    size_t point = text.find('.');
    if (point == std::string::npos)
    {
        point = text.size();
        text.push_back('.');
    }
    std::string digits = text.substr(0, point) + text.substr(point + 1);
    const size_t keep = point + static_cast<size_t>(places);
    while (digits.size() <= keep)
        digits.push_back('0');
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    size_t integerDigits = point;
    if (up)
    {
        size_t i = digits.size();
        for (; i > 0; --i)
        {
            if (digits[i - 1] != '9')
            {
                ++digits[i - 1];
                break;
            }
            digits[i - 1] = '0';
        }
        if (i == 0)
        {
            digits.insert(digits.begin(), '1');
            ++integerDigits;
        }
    }
    std::string out = integerDigits == 0 ? "0" : digits.substr(0, integerDigits);
    if (places > 0)
        out += "." + digits.substr(integerDigits);
    if (negative && out.find_first_not_of("0.") != std::string::npos)
        out.insert(out.begin(), '-');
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
        const Class* type = (v.klass->flags & kClassEnum) != 0 ? v.klass->enumBase : v.klass;
        uint64_t bits = v.kind == Value::Kind::Signed ? static_cast<uint64_t>(v.integer) : v.unsignedInteger;
        if (type->valueSize < 8)
            bits &= (uint64_t{1} << (8 * type->valueSize)) - 1;
        std::snprintf(text, sizeof text, letter == u'X' ? "%0*" PRIX64 : "%0*" PRIx64, precision < 0 ? 1 : precision,
                      bits);
        out = text;
        return true;
    }
    case u'F':
    case u'f':
    case u'N':
    case u'n':
    {
        const int places = precision < 0 ? 2 : precision;
        if (isInteger)
        {
            std::snprintf(text, sizeof text, v.kind == Value::Kind::Signed ? "%" PRId64 : "%" PRIu64,
                          v.kind == Value::Kind::Signed ? v.integer : static_cast<int64_t>(v.unsignedInteger));
            out = RoundPlainText(text, places);
        }
        else if (v.kind == Value::Kind::Decimal)
        {
            char* utf8 = StringToUTF8Malloc(v.decimal.ToString().Get());
            out = RoundPlainText(utf8, places);
            std::free(utf8);
        }
        else if (!std::isfinite(v.real))
        {
            GeneralText(v.real, 15, text, sizeof text);
            out = text;
        }
        else if (std::fabs(v.real) < 7.9e28)
        {
            // The base library rounds the 15 significant digits it shows, halves away from zero.
            char* utf8 = StringToUTF8Malloc(System::Decimal(v.real).ToString().Get());
            out = RoundPlainText(utf8, places);
            std::free(utf8);
        }
        else
        {
            cv::detail::CLocaleScope c;
            std::snprintf(text, sizeof text, "%.*f", places, v.real);
            out = text;
        }
        if (letter == u'N' || letter == u'n')
            Group(out);
        return true;
    }
    case u'G':
    case u'g':
        if (precision > 0 && v.kind == Value::Kind::Real)
        {
            GeneralText(v.real, precision, text, sizeof text);
            out = text;
            return true;
        }
        out.clear();  // the plain text form
        return true;
    default: return false;
    }
}
}  // namespace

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
            for (uint32_t i = 0; i < v.klass->enumCount; ++i)
                if (v.klass->enumValues[i] == number)
                    return Ascii(v.klass->enumNames[i]);
        }
        if (v.kind == Value::Kind::Signed)
            std::snprintf(text, sizeof text, "%" PRId64, v.integer);
        else
            std::snprintf(text, sizeof text, "%" PRIu64, v.unsignedInteger);
        return Ascii(text);
    case Value::Kind::Real:
        GeneralText(v.real, v.klass->elementKind == ElementKind::R4 ? 7 : 15, text, sizeof text);
        return Ascii(text);
    case Value::Kind::Decimal: return v.decimal.ToString();
    case Value::Kind::Date: DateText(v.date, text, sizeof text); return Ascii(text);
    case Value::Kind::Other: break;
    }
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
        System::Object* result = Invoke(method, object, nullptr, &exception);
        if (exception != nullptr)
            Throw(exception);
        if (result == nullptr || result->GetClass() == corlib::String())
            return Str(static_cast<System::String*>(result));
    }
    return Ascii(FullName(v.klass).c_str());
}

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
            overflow = false;
            return false;
        }
        const uint64_t digit = static_cast<uint64_t>(units[i] - u'0');
        if (magnitude > (UINT64_MAX - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    return !overflow;
}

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
        cv::detail::CLocaleScope c;
        result = std::strtod(ascii.c_str(), nullptr);
    }
    if (errno == ERANGE && std::isinf(result))
    {
        overflow = true;
        return false;
    }
    return true;
}

bool ParseBoolean(const char16_t* units, int32_t length, bool& result) noexcept
{
    if (units == nullptr)
        return false;
    int32_t i = 0;
    Trim(units, i, length);
    while (length > i && units[length - 1] == 0)
        --length;
    if (EqualsIgnoreCase(units + i, length - i, "True"))
        return result = true, true;
    if (EqualsIgnoreCase(units + i, length - i, "False"))
        return result = false, true;
    return false;
}

bool ParseDateTime(const char16_t* units, int32_t length, System::DateTime& result) noexcept
{
    if (units == nullptr)
        return false;
    int32_t begin = 0;
    Trim(units, begin, length);
    const char16_t* t = units + begin;
    const int32_t n = length - begin;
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
    if (month < 1 || month > 12 || day < 1 || day > System::DateTime::DaysInMonth(year < 1 ? 1 : year, month) ||
        year < 1 || hour > 23 || minute > 59 || second > 59)
        return false;
    System::DateTime date(year, month, day, hour, minute, second);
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
        if ((t[at] != u'+' && t[at] != u'-') || at + 6 != n || !number(at + 1, 2, oh) || t[at + 3] != u':' ||
            !number(at + 4, 2, om))
            return false;
        offset = (int64_t{oh} * 60 + om) * System::TimeSpan::TicksPerMinute * (t[at] == u'-' ? -1 : 1);
    }
    const int64_t utc = date.get_Ticks() - offset;
    if (utc < 0 || utc > System::DateTime::MaxTicks)
        return false;
    result = System::DateTime(utc, System::DateTimeKind::Utc).ToLocalTime();
    return true;
}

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
    if (!number.empty())
        AppendNumberText(piece, number.c_str());
    else
    {
        const Str plain = ToText(argument);
        piece.assign(plain.Chars(), plain.Chars() + plain.Length());
    }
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

Str StringFormatObjects(Str format, System::Object* const* arguments, int32_t count)
{
    if (format.IsNull())
        Throw(NewException(System::ArgumentNullException::StaticClass(), "Value cannot be null.\nParameter name: format"));
    std::u16string out;
    out.reserve(static_cast<size_t>(format.Length()) + 16);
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
constexpr cv::IntegerTarget kByte{"System.Byte", "an unsigned byte", 0, UINT8_MAX};
constexpr cv::IntegerTarget kInt16{"System.Int16", "an Int16", INT16_MIN, INT16_MAX};
constexpr cv::IntegerTarget kUInt16{"System.UInt16", "a UInt16", 0, UINT16_MAX};
constexpr cv::IntegerTarget kInt32{"System.Int32", "an Int32", INT32_MIN, INT32_MAX};
constexpr cv::IntegerTarget kUInt32{"System.UInt32", "a UInt32", 0, UINT32_MAX};
constexpr cv::IntegerTarget kInt64{"System.Int64", "an Int64", INT64_MIN, INT64_MAX};
constexpr cv::IntegerTarget kUInt64{"System.UInt64", "a UInt64", 0, UINT64_MAX};
}  // namespace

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
    return static_cast<float>(cv::ToDoubleValue(value, "System.Single"));
}

double Convert::ToDouble(Object* value)
{
    const cv::Value v = cv::Classify(value);
    if (v.kind == cv::Value::Kind::Char)
        cv::ThrowInvalidConversion(v, "System.Double");
    return cv::ToDoubleValue(value, "System.Double");
}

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
        return v.klass->elementKind == cv::ElementKind::R4 ? Decimal(static_cast<float>(v.real)) : Decimal(v.real);
    case cv::Value::Kind::Decimal: return v.decimal;
    case cv::Value::Kind::Text: return Decimal::Parse(cv::Str(v.text));
    default: cv::ThrowInvalidConversion(v, "System.Decimal");
    }
}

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
