// CommonUtil's loosely typed conversions and text tests.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/Conversions.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Unicode/CaseMap.h"

namespace Game
{
namespace
{
// Runs one conversion; any failure becomes an ArgumentException with the conversion's text and
// the caller's value (the failure itself is not attached).
template <class F>
auto Guarded(System::String* format, System::Object* value, F&& convert) -> decltype(convert())
{
    try
    {
        return convert();
    }
    catch (System::Exception*)
    {
    }
    System::Object* shown = value;
    cv::Str message = cv::StringFormat(cv::Str(format), shown);
    char* utf8 = cv::StringToUTF8Malloc(message.Get());
    System::Exception* exception = cv::NewException(System::ArgumentException::StaticClass(), utf8);
    std::free(utf8);
    cv::Throw(exception);
}

// The value the numeric conversions read: a boxed 32-bit zero for no value.
System::Object* OrZero(System::Object* value)
{
    return CommonUtil::IsNullValue(value) ? cv::BoxValue(int32_t{0}) : value;
}

bool IsExactly(System::Object* value, const cv::Class* klass) { return value != nullptr && value->GetClass() == klass; }

// The value of a boxed integer, enum, char or bool.
bool ReadIntegral(System::Object* value, int64_t& number)
{
    const cv::Class* klass = value->GetClass();
    if ((klass->flags & cv::kClassEnum) != 0)
        klass = klass->enumBase;
    const void* slot = cv::Unbox(value);
    switch (klass->elementKind)
    {
    case cv::ElementKind::I1: number = *static_cast<const int8_t*>(slot); return true;
    case cv::ElementKind::I2: number = *static_cast<const int16_t*>(slot); return true;
    case cv::ElementKind::I4: number = *static_cast<const int32_t*>(slot); return true;
    case cv::ElementKind::I8: number = *static_cast<const int64_t*>(slot); return true;
    case cv::ElementKind::U1: number = *static_cast<const uint8_t*>(slot); return true;
    case cv::ElementKind::U2: number = *static_cast<const uint16_t*>(slot); return true;
    case cv::ElementKind::Char: number = *static_cast<const char16_t*>(slot); return true;
    case cv::ElementKind::U4: number = *static_cast<const uint32_t*>(slot); return true;
    case cv::ElementKind::U8: number = static_cast<int64_t>(*static_cast<const uint64_t*>(slot)); return true;
    case cv::ElementKind::Boolean: number = *static_cast<const bool*>(slot) ? 1 : 0; return true;
    default: return false;
    }
}

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }
// Equal bytes but for the case of ASCII letters.
bool SameIgnoringCase(const char* a, const char* b, size_t length)
{
    return std::equal(a, a + length, b, [](char x, char y) {
        return Lower(static_cast<unsigned char>(x)) == Lower(static_cast<unsigned char>(y));
    });
}
}  // namespace

namespace
{
// A value's text form; an object whose own ToString fails counts as having none (these tests
// never fail).
cv::Str TextFormOrNull(System::Object* value)
{
    try
    {
        return cv::ToText(value);
    }
    catch (System::Exception*)
    {
        return cv::Str();
    }
}
}  // namespace

bool CommonUtil::IsNullValue(System::Object* value)
{
    if (value == nullptr || value->GetClass() == cv::corlib::Object())
        return true;
    return cv::Str::IsNullOrEmpty(TextFormOrNull(value));
}

cv::Str CommonUtil::ToText(System::Object* value) { return ToText(value, cv::EmptyString()); }

cv::Str CommonUtil::ToText(System::Object* value, cv::Str defaultText)
{
    if (IsNullValue(defaultText.Get()))
        defaultText = cv::EmptyString();
    if (value == nullptr || value->GetClass() == cv::corlib::Object())
        return defaultText;
    const cv::Str text = TextFormOrNull(value);
    return cv::Str::IsNullOrEmpty(text) ? defaultText : text;
}

int32_t CommonUtil::ToInt(System::Object* value)
{
    return Guarded(CV_LIT(u"Cannot convert '{0}' to Int32."), value, [&] {
        System::Object* v = OrZero(value);
        if (IsExactly(v, cv::corlib::Boolean()))
            return cv::UnboxAs<bool>(v) ? 1 : 0;
        return System::Convert::ToInt32(v);
    });
}

int64_t CommonUtil::ToLong(System::Object* value)
{
    return Guarded(CV_LIT(u"Cannot convert '{0}' to Int64."), value,
                   [&] { return System::Convert::ToInt64(OrZero(value)); });
}

int16_t CommonUtil::ToShort(System::Object* value)
{
    return Guarded(CV_LIT(u"Cannot convert '{0}' to Int16."), value,
                   [&] { return System::Convert::ToInt16(OrZero(value)); });
}

uint8_t CommonUtil::ToByte(System::Object* value)
{
    return Guarded(CV_LIT(u"Cannot convert '{0}' to Byte."), value,
                   [&] { return System::Convert::ToByte(OrZero(value)); });
}

uint16_t CommonUtil::ToUShort(System::Object* value)
{
    return Guarded(CV_LIT(u"Cannot convert '{0}' to UInt16."), value,
                   [&] { return System::Convert::ToUInt16(OrZero(value)); });
}

uint32_t CommonUtil::ToUInt(System::Object* value)
{
    return Guarded(CV_LIT(u"Cannot convert '{0}' to UInt32."), value,
                   [&] { return System::Convert::ToUInt32(OrZero(value)); });
}

uint64_t CommonUtil::ToULong(System::Object* value)
{
    return Guarded(CV_LIT(u"Cannot convert '{0}' to UInt64."), value,
                   [&] { return System::Convert::ToUInt64(OrZero(value)); });
}

// The float and the decimal conversions share one text, as the game's always did.
float CommonUtil::ToFloat(System::Object* value)
{
    return Guarded(CV_LIT(u"Cannot convert '{0}' to a decimal number."), value,
                   [&] { return System::Convert::ToSingle(OrZero(value)); });
}

System::Decimal CommonUtil::ToDecimal(System::Object* value)
{
    return Guarded(CV_LIT(u"Cannot convert '{0}' to a decimal number."), value,
                   [&] { return System::Convert::ToDecimal(OrZero(value)); });
}

double CommonUtil::ToDouble(System::Object* value)
{
    return Guarded(CV_LIT(u"Cannot convert '{0}' to Double."), value,
                   [&] { return System::Convert::ToDouble(OrZero(value)); });
}

bool CommonUtil::ToBool(System::Object* value)
{
    return Guarded(CV_LIT(u"Cannot convert '{0}' to Boolean."), value, [&] {
        if (IsNullValue(value))
            return false;
        if (IsExactly(value, cv::corlib::String()))
        {
            const cv::Str text(static_cast<System::String*>(value));
            if (text == cv::Str(CV_LIT(u"0")))
                return false;
            if (text == cv::Str(CV_LIT(u"1")))
                return true;
        }
        return System::Convert::ToBoolean(value);
    });
}

System::DateTime CommonUtil::ToDateTime(System::Object* value) { return ToDateTime(value, DefaultDate()); }

System::DateTime CommonUtil::ToDateTime(System::Object* value, System::DateTime defaultDate)
{
    return Guarded(CV_LIT(u"Cannot convert '{0}' to DateTime."), value, [&] {
        if (IsNullValue(value))
            return defaultDate;
        return System::Convert::ToDateTime(value);
    });
}

namespace
{
int32_t RoundedToInt(System::Object* value, bool up)
{
    if (IsExactly(value, System::Decimal::StaticClass()))
    {
        const System::Decimal d = cv::UnboxAs<System::Decimal>(value);
        return System::Decimal::ToInt32(up ? System::Decimal::Ceiling(d) : System::Decimal::Floor(d));
    }
    double d;
    if (IsExactly(value, cv::corlib::Double()))
        d = cv::UnboxAs<double>(value);
    else if (IsExactly(value, cv::corlib::Single()))
        d = cv::UnboxAs<float>(value);
    else
        d = CommonUtil::ToDouble(value);
    return ClampToInt32(up ? std::ceil(d) : std::floor(d));
}
}  // namespace

int32_t CommonUtil::ToIntCeiling(System::Object* value) { return RoundedToInt(value, true); }
int32_t CommonUtil::ToIntFloor(System::Object* value) { return RoundedToInt(value, false); }

System::Object* CommonUtil::ToEnum(System::Object* value, const cv::Class* enumType)
{
    auto box = [&](int64_t number) {
        // The member value in the enumeration's own width.
        const int64_t stored = number;
        return cv::BoxRaw(enumType, &stored);
    };
    try
    {
        if (enumType == nullptr || (enumType->flags & cv::kClassEnum) == 0)
            cv::Throw(cv::NewException(System::ArgumentException::StaticClass(), "Type provided must be an Enum."));
        if (IsExactly(value, cv::corlib::String()))
        {
            const cv::Str text = ToText(value);
            if (cv::Str::IsNullOrEmpty(text))
                return cv::BoxValue(int32_t{0});
            // Member names ignoring case, or a number.
            char* utf8 = cv::StringToUTF8Malloc(text.Get());
            const char* begin = utf8;
            while (*begin == ' ')
                ++begin;
            size_t length = std::strlen(begin);
            while (length > 0 && begin[length - 1] == ' ')
                --length;
            for (uint32_t i = 0; i < enumType->enumCount; ++i)
                if (std::strlen(enumType->enumNames[i]) == length && SameIgnoringCase(enumType->enumNames[i], begin, length))
                {
                    const int64_t number = enumType->enumValues[i];
                    std::free(utf8);
                    return box(number);
                }
            std::free(utf8);
            return box(System::Convert::ToInt64(value));
        }
        if (value == nullptr)
            return box(0);
        int64_t number;
        if (!ReadIntegral(value, number))
            cv::Throw(cv::NewException(System::ArgumentException::StaticClass(),
                                       "The value passed in must be an enum base or an underlying type for an enum."));
        return box(number);
    }
    catch (System::Exception*)
    {
    }
    char name[256] = "<null>";
    if (enumType != nullptr)
        cv::GetFullName(enumType, name, sizeof name);
    cv::Str message = cv::StringFormat(cv::Str(CV_LIT(u"Cannot convert '{0}' to the enumeration {1}.")), value,
                                       static_cast<System::Object*>(cv::NewStringUTF8(name)));
    char* utf8 = cv::StringToUTF8Malloc(message.Get());
    System::Exception* exception = cv::NewException(System::ArgumentException::StaticClass(), utf8);
    std::free(utf8);
    cv::Throw(exception);
}

bool CommonUtil::TextEquals(cv::Str first, cv::Str second, bool ignoreCase)
{
    if (!ignoreCase)
        return first == second;
    const int32_t length = first.Length();  // null raises NullReferenceException
    if (second.Length() != length)
        return false;
    for (int32_t i = 0; i < length; ++i)
        if (Lower(first.Chars()[i]) != Lower(second.Chars()[i]))
            return false;
    return true;
}

bool CommonUtil::TextStartsWith(cv::Str text, cv::Str prefix, bool ignoreCase)
{
    if (text.IsNull())
        cv::Throw(cv::NewException(System::ArgumentNullException::StaticClass(), "Value cannot be null.\nParameter name: text"));
    if (prefix.IsNull())
        cv::Throw(cv::NewException(System::ArgumentNullException::StaticClass(), "Value cannot be null.\nParameter name: value"));
    if (prefix.Length() > text.Length())
        return false;
    for (int32_t i = 0; i < prefix.Length(); ++i)
    {
        const char16_t a = text.Chars()[i], b = prefix.Chars()[i];
        if (ignoreCase ? Lower(a) != Lower(b) : a != b)
            return false;
    }
    return true;
}

cv::Str CommonUtil::ToLowerInvariant(cv::Str text)
{
    const int32_t length = text.Length();  // null raises NullReferenceException
    const char16_t* units = text.Chars();
    int32_t first = 0;
    while (first < length && unicode::ToLowerInvariant(units[first]) == units[first])
        ++first;
    if (first == length)
        return text;
    System::String* lowered = cv::NewStringToFill(length);
    std::copy(units, units + length, lowered->Chars());
    unicode::LowerInvariantInPlace(lowered->Chars() + first, static_cast<size_t>(length - first));
    return lowered;
}

System::Object* CommonUtil::DefaultOf(const cv::Class* type)
{
    if (type != nullptr && (type->flags & cv::kClassValueType) != 0)
    {
        std::vector<char> zeros(static_cast<size_t>(type->valueSize), 0);
        return cv::BoxRaw(type, zeros.data());
    }
    return cv::EmptyString();
}
}  // namespace Game
