#pragma once
// Shared constants and helpers of the game.
#include "Game/Common/GameNamespace.h"
#include <cstdint>
#include <type_traits>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Decimal.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
// The game's static utility class: loosely typed conversions and text tests, time, bytes,
// rounding and clamped arithmetic.
//
// Conversions (ToInt, ToLong, ... ToDateTime) take what server replies and decoded JSON give:
// boxed numbers of any width, bools, texts, dates. "No value" (null, a value whose text form is
// empty, a bare object) gives zero, false or the default date; otherwise a few special cases, then
// the base library's invariant conversion (integers from floating values rounded half to even,
// range-checked). Any failure becomes an ArgumentException whose message is the conversion's own
// text with the caller's value, e.g. "Cannot convert '3.5' to Int32.". Text comparisons without
// ignoring case are ordinal (the game's keys are ASCII identifiers; there is one invariant
// culture), and ignoring case lower-cases ASCII letters.
class CommonUtil final : public System::Object
{
public:
    // 1753-01-01 00:00:00 and 1970-01-01 00:00:00, both of unspecified kind.
    static System::DateTime DefaultDate() { return System::DateTime(552877920000000000); }
    static System::DateTime UnixEpoch() { return System::DateTime(621355968000000000); }

    // The texts ToBool maps to false and true before the general conversion.
    static constexpr const char16_t* kFalseText = u"0";
    static constexpr const char16_t* kTrueText = u"1";

    static bool IsNullOrEmpty(cv::Str text) { return cv::Str::IsNullOrEmpty(text); }
    static bool IsNullValue(System::Object* value);
    static cv::Str ToText(System::Object* value);
    static cv::Str ToText(System::Object* value, cv::Str defaultText);
    static int32_t ToInt(System::Object* value);
    static int64_t ToLong(System::Object* value);
    static int16_t ToShort(System::Object* value);
    static uint8_t ToByte(System::Object* value);
    static uint16_t ToUShort(System::Object* value);
    static uint32_t ToUInt(System::Object* value);
    static uint64_t ToULong(System::Object* value);
    static float ToFloat(System::Object* value);
    static double ToDouble(System::Object* value);
    static System::Decimal ToDecimal(System::Object* value);
    static bool ToBool(System::Object* value);
    static System::DateTime ToDateTime(System::Object* value);
    static System::DateTime ToDateTime(System::Object* value, System::DateTime defaultDate);
    // Rounded up / down; a decimal outside 32 bits raises OverflowException itself, a floating
    // value gives the nearest bound.
    static int32_t ToIntCeiling(System::Object* value);
    static int32_t ToIntFloor(System::Object* value);
    // A boxed member of the enumeration (names ignore case; numbers need no member); the empty text
    // gives a boxed Int32 0, null the enumeration's 0.
    static System::Object* ToEnum(System::Object* value, const cv::Class* enumType);
    // The same as a T: for an enumeration T the result must be a boxed T itself (the empty text's
    // Int32 raises InvalidCastException naming both types; a null result NullReferenceException);
    // for a class T (a pointer) the result is cast, so its failures pass through unchanged.
    template <class T>
    static T ToEnum(System::Object* value)
    {
        if constexpr (std::is_enum_v<T>)
        {
            const cv::Class* wanted = cv::TypeOf<T>();
            System::Object* made = ToEnum(value, wanted);
            if (made == nullptr)
                cv::ThrowNullReference();
            if (made->GetClass() != wanted)
                cv::ThrowInvalidCast(made->GetClass(), wanted);
            return cv::UnboxAs<T>(made);
        }
        else
        {
            using C = std::remove_pointer_t<T>;
            return cv::Cast<C>(ToEnum(value, C::StaticClass()));
        }
    }

    // Time: local now, spans since the Unix epoch and back (a result outside the date range raises
    // ArgumentOutOfRangeException), week numbers (weeks begin on Monday; the week holding 1 January
    // is week 1).
    static System::DateTime Now();
    static System::TimeSpan SinceUnixEpoch();
    static System::TimeSpan SinceUnixEpoch(System::DateTime date);
    static System::DateTime FromUnixSpan(System::TimeSpan span);
    static System::TimeSpan Elapsed(System::DateTime date);
    static System::TimeSpan Difference(System::DateTime first, System::DateTime second) { return first - second; }
    static int32_t WeekOfYear();
    static int32_t WeekOfYear(System::DateTime date);

    // Bytes and text.
    static cv::Array<uint8_t>* ToMinimalBytes(int32_t value);
    static int32_t ReadUInt16(cv::Array<uint8_t>* bytes, int32_t position);
    static cv::Array<uint8_t>* ConcatBytes(cv::Array<cv::Array<uint8_t>*>* parts);
    static int32_t IndexOfBytes(cv::Array<uint8_t>* bytes, cv::Array<uint8_t>* pattern);
    static int32_t IndexOfBytes(cv::Array<uint8_t>* bytes, int32_t start, int32_t end, cv::Array<uint8_t>* pattern);
    static cv::Str ToHex(cv::Array<uint8_t>* bytes);
    static cv::Str ToHex(cv::Array<uint8_t>* bytes, int32_t start, int32_t count);
    static bool TextEquals(cv::Str first, cv::Str second, bool ignoreCase);
    static bool TextStartsWith(cv::Str text, cv::Str prefix, bool ignoreCase);
    // The text in lower case by the invariant simple case mapping (Latin, Greek and Cyrillic
    // letters; other units unchanged); the same string when nothing changes. Null raises
    // NullReferenceException.
    static cv::Str ToLowerInvariant(cv::Str text);
    // The MD5 of the text's UTF-8 bytes as 32 lower-case hexadecimal digits (null raises
    // ArgumentNullException).
    static cv::Str Md5Hex(cv::Str text);
    // Whether the regular expression matches anywhere in the input; false when either is null. The
    // dialect is ECMAScript's over UTF-16 units (no lookbehind, named groups, inline options or
    // Unicode categories; \A and \Z are plain letters); a pattern that does not parse raises
    // ArgumentException.
    static bool IsMatch(cv::Str pattern, cv::Str input);
    // IsMatch with kFixedPattern: a non-empty run of ASCII letters and digits, nothing else.
    static bool MatchesFixedPattern(cv::Str input);
    static constexpr const char16_t* kFixedPattern = u"^[0-9A-Za-z]+$";
    // The default of a value type (a boxed zero), the empty text for any other type.
    static System::Object* DefaultOf(const cv::Class* type);

    // The application's folder (the executable's, ending in '/'), read once; the binary folder is
    // the one set, else the base folder, cached on first use.
    static cv::Str GetBaseDirectory();
    static cv::Str GetBinDirectory();
    static void SetBinDirectory(cv::Str directory);

    // Rounding: halves away from zero after moving a negative value up by half a unit of the last
    // kept digit (-1.25 gives -1.2 at one digit).
    static double RoundHalf(int32_t digits, double value);
    static System::Decimal RoundDecimal(System::Decimal value, int32_t digits);
    static int32_t RoundToInt(System::Decimal value);
    static int32_t RoundToInt(double value);

    // Guarded add and subtract: false (applied 0, the setter not called) when the result leaves the
    // type's range, else the setter gets the new value.
    using Setter32 = cv::Delegate<void(uint32_t)>;
    using Setter16 = cv::Delegate<void(uint16_t)>;
    static bool TryAdd(uint32_t value, uint32_t amount, Setter32* setter, uint32_t& applied);
    static bool TryAdd(uint32_t value, uint32_t amount, Setter32* setter);
    static bool TryAdd(uint16_t value, uint16_t amount, Setter16* setter, uint16_t& applied);
    static bool TryAdd(uint16_t value, uint16_t amount, Setter16* setter);
    static bool TrySubtract(uint32_t value, uint32_t amount, Setter32* setter, uint32_t& applied);
    static bool TrySubtract(uint32_t value, uint32_t amount, Setter32* setter);
    static bool TrySubtract(uint16_t value, uint16_t amount, Setter16* setter, uint16_t& applied);
    static bool TrySubtract(uint16_t value, uint16_t amount, Setter16* setter);

    // A new random 64-bit key: the first 8 bytes of a version-4 identifier, little-endian. Its
    // version bits make it positive, from 2^62 up to (not including) 2^62 + 2^60.
    static int64_t NewRandomId();

    // Clamped add: the sum wraps around in the type's width; a sum below -1 (a wrapped overflow
    // or negative operands) or above the ceiling gives the ceiling. The 8-bit form wraps in 8 bits
    // and tests the ceiling only.
    static int64_t AddClamped(int64_t a, int64_t b, int64_t ceiling = INT64_MAX);
    static int32_t AddClamped(int32_t a, int32_t b, int32_t ceiling = INT32_MAX);
    static int16_t AddClamped(int16_t a, int16_t b, int16_t ceiling = INT16_MAX);
    static uint8_t AddClamped(uint8_t a, uint8_t b, uint8_t ceiling = UINT8_MAX);
    static float AddClamped(float a, float b, float ceiling = 3.4028235e38f);
    static double AddClamped(double a, double b, double ceiling = 1.7976931348623157e308);
    // Clamped subtract: the difference wraps around in the type's width; below the floor (0
    // without one) gives the floor. Floats without a floor give 0 for a difference <= 0.
    static int64_t SubtractClamped(int64_t a, int64_t b, int64_t floor = 0);
    static int32_t SubtractClamped(int32_t a, int32_t b, int32_t floor = 0);
    static int16_t SubtractClamped(int16_t a, int16_t b, int16_t floor = 0);
    static uint8_t SubtractClamped(uint8_t a, uint8_t b, uint8_t floor = 0);
    static float SubtractClamped(float a, float b);
    static float SubtractClamped(float a, float b, float floor);
    static double SubtractClamped(double a, double b);
    static double SubtractClamped(double a, double b, double floor);
    // Decimal forms: a sum or difference beyond the decimal range raises OverflowException.
    static System::Decimal AddClamped(System::Decimal a, System::Decimal b);
    static System::Decimal AddClamped(System::Decimal a, System::Decimal b, System::Decimal ceiling);
    static System::Decimal SubtractClamped(System::Decimal a, System::Decimal b);
    static System::Decimal SubtractClamped(System::Decimal a, System::Decimal b, System::Decimal floor);
    CV_CLASS(CommonUtil, System::Object, CV_METHODS(NewRandomId));
};

// Registers the foundation classes (interfaces, tables, the JSON library's error) into the game's
// image, before the classes built on them.
void RegisterCommonClasses(cv::Image* image);
}  // namespace Game
