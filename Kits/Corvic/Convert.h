#pragma once
// The base library's conversions in the one invariant culture: text forms of values, parsing of
// texts, System.Convert over boxed values, and String.Format over objects.
//
//     int32_t n = System::Convert::ToInt32(box);            // a boxed 2.5 gives 2 (half to even)
//     cv::Str t = cv::ToText(cv::BoxValue(0.8f));           // "0.8"
//     cv::Str s = cv::StringFormat(CV_LIT(u"{0} of {1,4}"), a, b);
//
// Text forms: integers in decimal, bool "True"/"False", floats with 7 and doubles with 15
// significant digits ("1E+20", "NaN", "Infinity"), decimals with their stored places, dates as
// "MM/dd/yyyy HH:mm:ss", enums by member name (the number when no member has it), texts as they
// are; any other object through its registered parameterless ToString, else its full type name.
//
// Convert: null gives zero (false, DateTime.MinValue, the empty text); numbers convert with a range
// check (OverflowException), floating values and decimals to integers rounded half to even; bool
// gives 1 or 0 and a number is true when not zero; texts are parsed (integers: white space, an
// optional sign and digits; floating numbers and decimals also ',' groups, a '.', and for floating
// numbers an exponent; bools "True"/"False" in any case; dates in the forms ParseDateTime reads),
// FormatException when malformed; a value of a kind that has no conversion raises
// InvalidCastException.
#include <cstdint>

#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Decimal.h"

namespace cv
{
// The text form of a value (see above); the empty text for null.
Str ToText(System::Object* value);

// Invariant parsing of UTF-16 text. Each returns false for a malformed text; `overflow` is set
// when the text is well-formed but its value does not fit.
bool ParseInteger(const char16_t* units, int32_t length, bool& negative, uint64_t& magnitude, bool& overflow) noexcept;
bool ParseDouble(const char16_t* units, int32_t length, double& result, bool& overflow) noexcept;
bool ParseBoolean(const char16_t* units, int32_t length, bool& result) noexcept;
// "yyyy-MM-dd", "yyyy/MM/dd" or "MM/dd/yyyy", optionally followed by ' ' or 'T' and "HH:mm",
// ":ss" and a fraction of a second; after an ISO date "Z" or "+hh:mm"/"-hh:mm" gives the instant
// in local time (kind Local), else the kind is Unspecified.
bool ParseDateTime(const char16_t* units, int32_t length, System::DateTime& result) noexcept;

// Reports a format that String.Format could not read (set by the embedder to reach its log; unset,
// the report goes to standard error).
using FormatErrorReporter = void (*)(const char* message);
void SetFormatErrorReporter(FormatErrorReporter reporter);

// String.Format: "{index[,alignment][:format]}" items replaced by the text of the argument, "{{"
// and "}}" for one brace. Number formats: D[n] (integers), F[n], N[n] (',' groups), X[n]/x[n]
// (integers, two's complement in the value's width), G; a date or another value takes its text
// form. A malformed format, an index without argument or a format the value cannot take is
// reported and the format text itself is returned.
Str StringFormatObjects(Str format, System::Object* const* arguments, int32_t count);
template <class... A>
Str StringFormat(Str format, A... arguments)
{
    if constexpr (sizeof...(A) == 0)
        return StringFormatObjects(format, nullptr, 0);
    else
    {
        System::Object* const list[] = {static_cast<System::Object*>(arguments)...};
        return StringFormatObjects(format, list, static_cast<int32_t>(sizeof...(A)));
    }
}
}  // namespace cv

namespace System
{
class Convert final : public Object
{
public:
    static bool ToBoolean(Object* value);
    static uint8_t ToByte(Object* value);
    static int16_t ToInt16(Object* value);
    static uint16_t ToUInt16(Object* value);
    static int32_t ToInt32(Object* value);
    static uint32_t ToUInt32(Object* value);
    static int64_t ToInt64(Object* value);
    static uint64_t ToUInt64(Object* value);
    static float ToSingle(Object* value);
    static double ToDouble(Object* value);
    static Decimal ToDecimal(Object* value);
    static DateTime ToDateTime(Object* value);
    static cv::Str ToString(Object* value);
    CV_CLASS(Convert, Object);
};
}  // namespace System
